// The item parts made on first use, and the split of RSS author texts.
#include "feed/model/item_parts.h"

#include <string_view>

#include "feed/model/text.h"

namespace simplerss {

TRSSItemParts::TRSSItemParts() = default;

TRSSItemParts::~TRSSItemParts() = default;

const TRSSText* TRSSItemParts::Content() const { return PartOrEmpty<TRSSText>(FContent); }
TRSSText* TRSSItemParts::Content() { return PartMadeOnUse<TRSSText>(FContent); }
const TRSSText* TRSSItemParts::Summary() const { return PartOrEmpty<TRSSText>(FSummary); }
TRSSText* TRSSItemParts::Summary() { return PartMadeOnUse<TRSSText>(FSummary); }
const TRSSPeople* TRSSItemParts::Authors() const { return PartOrEmpty<TRSSPeople>(FAuthors); }
TRSSPeople* TRSSItemParts::Authors() { return PartMadeOnUse<TRSSPeople>(FAuthors); }
const TRSSPeople* TRSSItemParts::Contributors() const {
  return PartOrEmpty<TRSSPeople>(FContributors);
}
TRSSPeople* TRSSItemParts::Contributors() { return PartMadeOnUse<TRSSPeople>(FContributors); }
const TRSSFiles* TRSSItemParts::Enclosures() const { return PartOrEmpty<TRSSFiles>(FEnclosures); }
TRSSFiles* TRSSItemParts::Enclosures() { return PartMadeOnUse<TRSSFiles>(FEnclosures); }
const TRSSLinks* TRSSItemParts::Links() const { return PartOrEmpty<TRSSLinks>(FLinks); }
TRSSLinks* TRSSItemParts::Links() { return PartMadeOnUse<TRSSLinks>(FLinks); }
const TRSSFiles* TRSSItemParts::MediaContents() const {
  return PartOrEmpty<TRSSFiles>(FMediaContents);
}
TRSSFiles* TRSSItemParts::MediaContents() { return PartMadeOnUse<TRSSFiles>(FMediaContents); }
const TRSSFiles* TRSSItemParts::MediaThumbnails() const {
  return PartOrEmpty<TRSSFiles>(FMediaThumbnails);
}
TRSSFiles* TRSSItemParts::MediaThumbnails() { return PartMadeOnUse<TRSSFiles>(FMediaThumbnails); }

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
