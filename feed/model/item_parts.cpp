// The item parts made on first use, and the split of RSS author texts.
#include "feed/model/item_parts.h"

#include <memory>
#include <new>
#include <string_view>

#include "feed/model/item.h"
#include "feed/model/text.h"

namespace simplerss {

TRSSItemParts::TRSSItemParts() = default;

// Gives back the part already in the slot or builds one into it, so repeated calls return the same
// object. The body is in this source file, so only code here can instantiate it.
template <class T>
T* TRSSItemParts::Made(TPartPtr<T>& part) {
  if (part) return part.get();
  // FBlocks has to be set before a part is first asked for; a part made earlier stays on the heap.
  if (FBlocks)
    part = TPartPtr<T>::InPlace(new (FBlocks->PartRoom(sizeof(T), alignof(T))) T());
  else
    part = TPartPtr<T>(std::make_unique<T>());
  return part.get();
}

TRSSItemParts::~TRSSItemParts() = default;

// Overload choice follows the constness of the object, not the intent: reading through a non-const
// pointer picks the mutable getter and creates the part.
const TRSSText* TRSSItemParts::Content() const { return PartOrEmpty<TRSSText>(FContent); }
TRSSText* TRSSItemParts::Content() { return Made<TRSSText>(FContent); }
const TRSSText* TRSSItemParts::Summary() const { return PartOrEmpty<TRSSText>(FSummary); }
TRSSText* TRSSItemParts::Summary() { return Made<TRSSText>(FSummary); }
const TRSSPeople* TRSSItemParts::Authors() const { return PartOrEmpty<TRSSPeople>(FAuthors); }
TRSSPeople* TRSSItemParts::Authors() { return Made<TRSSPeople>(FAuthors); }
const TRSSPeople* TRSSItemParts::Contributors() const {
  return PartOrEmpty<TRSSPeople>(FContributors);
}
TRSSPeople* TRSSItemParts::Contributors() { return Made<TRSSPeople>(FContributors); }
const TRSSFiles* TRSSItemParts::Enclosures() const { return PartOrEmpty<TRSSFiles>(FEnclosures); }
TRSSFiles* TRSSItemParts::Enclosures() { return Made<TRSSFiles>(FEnclosures); }
const TRSSLinks* TRSSItemParts::Links() const { return PartOrEmpty<TRSSLinks>(FLinks); }
TRSSLinks* TRSSItemParts::Links() { return Made<TRSSLinks>(FLinks); }
const TRSSFiles* TRSSItemParts::MediaContents() const {
  return PartOrEmpty<TRSSFiles>(FMediaContents);
}
TRSSFiles* TRSSItemParts::MediaContents() { return Made<TRSSFiles>(FMediaContents); }
const TRSSFiles* TRSSItemParts::MediaThumbnails() const {
  return PartOrEmpty<TRSSFiles>(FMediaThumbnails);
}
TRSSFiles* TRSSItemParts::MediaThumbnails() { return Made<TRSSFiles>(FMediaThumbnails); }

// Tries brackets, then angle brackets, then a bare address, and falls back to a name. The results
// view the caller's text, which must outlive them.
TPersonParts SplitPersonParts(std::string_view text) {
  const std::string_view whole = TrimBlanks(text);
  // "mail@example.org (Name)", or "Name (mail@example.org)"
  const std::size_t open = whole.find('(');
  // Finding '(' first proves the text is not empty, which back() requires.
  if (open != std::string_view::npos && whole.back() == ')') {
    const std::string_view before = TrimBlanks(whole.substr(0, open));
    const std::string_view inside = TrimBlanks(whole.substr(open + 1, whole.size() - open - 2));
    const auto isAddress = [](std::string_view part) {
      return part.find('@') != std::string_view::npos && part.find(' ') == std::string_view::npos;
    };
    if (isAddress(before) || (isAddress(inside) && !before.empty())) {
      const bool addressFirst = isAddress(before);
      return {addressFirst ? inside : before, addressFirst ? before : inside, true};
    }
  }
  // "Name <mail@example.org>"
  const std::size_t angle = whole.find('<');
  if (angle != std::string_view::npos && whole.back() == '>') {
    const std::string_view address = TrimBlanks(whole.substr(angle + 1, whole.size() - angle - 2));
    if (address.find('@') != std::string_view::npos)
      return {TrimBlanks(whole.substr(0, angle)), address, true};
  }
  if (whole.find('@') != std::string_view::npos && whole.find(' ') == std::string_view::npos)
    return {{}, whole, false};
  return {whole, {}, false};
}

void SplitPersonText(std::string_view text, TRSSPerson* person) {
  const TPersonParts parts = SplitPersonParts(text);
  // Without Both exactly one setter runs and the other field keeps its value; an empty text sets
  // an empty name.
  if (parts.Both || !parts.EMail.empty()) person->SetEMail(parts.EMail);
  if (parts.Both || parts.EMail.empty()) person->SetName(parts.Name);
}

}  // namespace simplerss
