// The item parts made on first use, and the split of RSS author texts.
#include "feed/model/item_parts.h"

#include <string_view>

namespace simplerss {

namespace {

std::string Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

}  // namespace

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
  const std::string whole = Trimmed(text);
  // "mail@example.org (Name)"
  const std::size_t open = whole.find('(');
  if (open != std::string::npos && whole.back() == ')') {
    const std::string address = Trimmed(std::string_view(whole).substr(0, open));
    if (address.find('@') != std::string::npos && address.find(' ') == std::string::npos) {
      person->SetEMail(address);
      person->SetName(Trimmed(std::string_view(whole).substr(open + 1, whole.size() - open - 2)));
      return;
    }
  }
  // "Name <mail@example.org>"
  const std::size_t angle = whole.find('<');
  if (angle != std::string::npos && whole.back() == '>') {
    const std::string address =
        Trimmed(std::string_view(whole).substr(angle + 1, whole.size() - angle - 2));
    if (address.find('@') != std::string::npos) {
      person->SetEMail(address);
      person->SetName(Trimmed(std::string_view(whole).substr(0, angle)));
      return;
    }
  }
  if (whole.find('@') != std::string::npos && whole.find(' ') == std::string::npos) {
    person->SetEMail(whole);
    return;
  }
  person->SetName(whole);
}

}  // namespace simplerss
