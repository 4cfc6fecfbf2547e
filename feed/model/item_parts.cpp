// The item parts made on first use, and the split of RSS author texts.
#include "feed/model/item_parts.h"

#include <string_view>

#include "feed/model/text.h"

namespace simplerss {

TRSSItemParts::TRSSItemParts() = default;

TRSSItemParts::~TRSSItemParts() = default;

TRSSText* TRSSItemParts::Content() const {
  if (!FContent) FContent = std::make_unique<TRSSText>();
  return FContent.get();
}
TRSSText* TRSSItemParts::Summary() const {
  if (!FSummary) FSummary = std::make_unique<TRSSText>();
  return FSummary.get();
}
TRSSPeople* TRSSItemParts::Authors() const {
  if (!FAuthors) FAuthors = std::make_unique<TRSSPeople>(nullptr);
  return FAuthors.get();
}
TRSSPeople* TRSSItemParts::Contributors() const {
  if (!FContributors) FContributors = std::make_unique<TRSSPeople>(nullptr);
  return FContributors.get();
}
TRSSFiles* TRSSItemParts::Enclosures() const {
  if (!FEnclosures) FEnclosures = std::make_unique<TRSSFiles>(nullptr);
  return FEnclosures.get();
}
TRSSLinks* TRSSItemParts::Links() const {
  if (!FLinks) FLinks = std::make_unique<TRSSLinks>(nullptr);
  return FLinks.get();
}
TRSSFiles* TRSSItemParts::MediaContents() const {
  if (!FMediaContents) FMediaContents = std::make_unique<TRSSFiles>(nullptr);
  return FMediaContents.get();
}
TRSSFiles* TRSSItemParts::MediaThumbnails() const {
  if (!FMediaThumbnails) FMediaThumbnails = std::make_unique<TRSSFiles>(nullptr);
  return FMediaThumbnails.get();
}

void SplitPersonText(const std::string& text, TRSSPerson* person) {
  // Views into text until a part is stored: an author is split for every item read.
  const std::string_view whole = TrimBlanks(text);
  // "mail@example.org (Name)", or "Name (mail@example.org)"
  const std::size_t open = whole.find('(');
  if (open != std::string_view::npos && whole.back() == ')') {
    const std::string_view before = TrimBlanks(whole.substr(0, open));
    const std::string_view inside = TrimBlanks(whole.substr(open + 1, whole.size() - open - 2));
    const auto isAddress = [](std::string_view part) {
      return part.find('@') != std::string_view::npos && part.find(' ') == std::string_view::npos;
    };
    if (isAddress(before) || (isAddress(inside) && !before.empty())) {
      const bool addressFirst = isAddress(before);
      person->SetEMail(std::string(addressFirst ? before : inside));
      person->SetName(std::string(addressFirst ? inside : before));
      return;
    }
  }
  // "Name <mail@example.org>"
  const std::size_t angle = whole.find('<');
  if (angle != std::string_view::npos && whole.back() == '>') {
    const std::string_view address = TrimBlanks(whole.substr(angle + 1, whole.size() - angle - 2));
    if (address.find('@') != std::string_view::npos) {
      person->SetEMail(std::string(address));
      person->SetName(std::string(TrimBlanks(whole.substr(0, angle))));
      return;
    }
  }
  if (whole.find('@') != std::string_view::npos && whole.find(' ') == std::string_view::npos) {
    person->SetEMail(std::string(whole));
    return;
  }
  person->SetName(std::string(whole));
}

}  // namespace simplerss
