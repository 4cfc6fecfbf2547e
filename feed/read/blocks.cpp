// The blocks several readers share: channel blocks, item blocks and people.
#include <algorithm>
#include <exception>

#include "feed/model/item_parts.h"
#include "feed/model/languages.h"
#include "feed/model/simple_rss_const.h"
#include "feed/model/text.h"
#include "feed/read/blocks_p.h"
#include "feed/read/tables_p.h"
#include "feed/read/values_p.h"

namespace simplerss {

namespace {

// Fills the model's channel, item and person objects from XML elements that a caller has already
// located. Channel readers write straight to the channel, while item and person readers pass their
// texts through a TKeep and store what it returns. Failures leave as exceptions: some readers
// check first and store nothing, others store what they found and throw last, so a caller that
// catches still has the partial block. CategoryText, ReadPersonParts and SplitKeptPerson are
// building blocks that other readers here call.
constexpr const char* kNullInteger = "Could not convert variant of type (Null) into type (Integer)";

// Index of the first of values equal to the child's one text; -1 for none or no text.
template <std::size_t N>
int MatchValue(TElement child, const std::array<std::string_view, N>& values) {
  // The index returned is itself the hour or day number handed to SetHour and SetDay, so the order
  // of the tables matters. The comparison is exact: "7" is found, "07" gives -1.
  const std::optional<std::string> value = child.SingleText();
  if (!value) return -1;
  const auto it = std::find(values.begin(), values.end(), *value);
  return it == values.end() ? -1 : static_cast<int>(it - values.begin());
}

}  // namespace

// Channel blocks -------------------------------------------------------------------------------

void ReadLanguage(TElement element, TRSSChannel* channel) {
  ReadLanguageCode(element.Text(), channel);
}

void ReadLanguageCode(std::string code, TRSSChannel* channel) {
  // "en_US" is how some write the tag "en-US" (BCP 47 separates subtags with "-").
  std::replace(code.begin(), code.end(), '_', '-');
  TRSSChannelOpt* optional = channel->Optional();
  optional->SetLanguage(StrToLanguage(code));
  // Language is read back after being set, so this must follow SetLanguage. Writing an empty
  // string for a known code clears an XLang left by an earlier language element.
  optional->SetXLang(optional->Language() == langX ? std::move(code) : std::string());
}

void ReadCloud(TElement element, TRSSChannel* channel) {
  TRSSCloud* cloud = channel->Optional()->Cloud();
  if (!element.FirstAttribute()) {
    cloud->SetInclude(false);
    return;
  }
  // Everything that can throw runs into locals before the first setter, so a bad cloud never
  // leaves a mix of old and new fields.
  std::string domain = RequiredAttributeText(element, "domain");
  const TAttribute portAttribute = element.Attribute("port");
  // Checked apart from the other attributes because a missing port is reported as a failed
  // Integer, not a failed String.
  if (!portAttribute) throw EVariantTypeCastError(kNullInteger);
  const int port = Number(portAttribute);
  std::string path = RequiredAttributeText(element, "path");
  std::string procedure = RequiredAttributeText(element, "registerProcedure");
  std::string protocol = RequiredAttributeText(element, "protocol");
  cloud->SetDomain(domain);
  cloud->SetPort(port);
  cloud->SetPath(path);
  cloud->SetRegisterProcedure(procedure);
  cloud->SetProtocol(protocol);
  cloud->SetInclude(true);
}

void ReadImage(TElement element, TReading& reading) {
  // Order matters: found[i] answers names[i], the first three are the required ones, and the
  // closing loop starts at 1 because url is checked before it.
  const std::string_view names[] = {"url", "title", "link", "description", "width", "height"};
  TElement found[std::size(names)];
  FindChildren(element, names, found);
  // Thrown before Image is touched, so an image without an address does not switch Include on.
  if (!found[0]) throw RequiredFieldMissing("image", names[0]);
  TRSSImage* image = reading.Channel()->Optional()->Image();
  image->SetInclude(true);
  image->Required()->SetURL(ReadAddress(found[0]).Resolved);
  if (found[1]) image->Required()->SetTitle(found[1].Text());
  if (found[2]) image->Required()->SetLink(ReadAddress(found[2]).Resolved);
  TRSSImageOpt* optional = image->Optional();
  if (found[3]) optional->SetDescription(found[3].Text());
  // Width and height are wrapped separately, so a width such as "wide" does not keep the height
  // from being read.
  if (found[4]) reading.Optional([&] { optional->SetWidth(Number(found[4])); });
  if (found[5]) reading.Optional([&] { optional->SetHeight(Number(found[5])); });
  // An image is worth keeping for its address alone; what it lacks is still told.
  for (std::size_t i = 1; i < 3; ++i)
    if (!found[i]) throw RequiredFieldMissing("image", names[i]);
}

void ReadTextInput(TElement element, TRSSChannel* channel) {
  // This order decides which missing child is reported: with both name and link absent, the
  // exception names "name".
  const std::string_view names[] = {"title", "description", "name", "link"};
  TElement found[std::size(names)];
  FindChildren(element, names, found);
  TRSSTextInput* textInput = channel->Optional()->TextInput();
  textInput->SetInclude(true);
  if (found[0]) textInput->SetTitle(found[0].Text());
  if (found[1]) textInput->SetDescription(found[1].Text());
  if (found[3]) textInput->SetLink(ReadAddress(found[3]).Resolved);
  if (found[2]) textInput->SetTextInputName(found[2].Text());
  // What it has is kept; what it lacks is still told.
  for (std::size_t i = 0; i < std::size(names); ++i)
    if (!found[i]) throw RequiredFieldMissing("textInput", names[i]);
}

TCategoryText CategoryText(TElement element, const TKeep& keep) {
  TCategoryText category;
  const std::string_view names[] = {"term", "scheme", "domain"};
  TAttribute found[std::size(names)];
  element.FindAttributes(names, found);
  const auto& [term, scheme, domain] = found;
  category.Name = term ? keep.Value(term) : keep.Text(element);
  // The presence of term picks the pair. With term "a" and domain "d" but no scheme, Name is "a"
  // and Domain stays empty; without term, the element's text goes with "d".
  if (const TAttribute& given = term ? scheme : domain) category.Domain = keep.Value(given);
  return category;
}

void ReadChannelCategory(TElement element, TRSSChannel* channel) {
  // Read before Add, so an exception while reading leaves no blank category in the list.
  TCategoryText text = CategoryText(element, TKeep(nullptr));
  TRSSChannelCategory* category = channel->Optional()->Categories()->Add();
  category->SetCategory(std::move(text.Name));
  if (text.Domain) category->SetDomain(std::move(*text.Domain));
}

void ReadSkipHours(TElement element, TRSSChannel* channel) {
  TRSSChannelSkipHours* hours = channel->Optional()->SkipHours();
  for (TElement child = element.FirstChild(); child; child = child.NextSibling()) {
    const int hour = MatchValue(child, SimpleRSSConst::HourValues);
    // Text outside the table, such as "24", is skipped without an error and the walk goes on.
    if (hour >= 0) hours->SetHour(hour, true);
  }
}

void ReadSkipDays(TElement element, TRSSChannel* channel) {
  TRSSChannelSkipDays* days = channel->Optional()->SkipDays();
  for (TElement child = element.FirstChild(); child; child = child.NextSibling()) {
    const int day = MatchValue(child, SimpleRSSConst::DayValues);
    if (day >= 0) days->SetDay(day, true);
  }
}

void StoreChannelLink(const TAddress& address, TReading& reading) {
  if (!address.Written.empty()) reading.Channel()->SetWrittenLink(address.Written);
  reading.Channel()->Required()->SetLink(address.Resolved);
}

// Item blocks ----------------------------------------------------------------------------------

void ReadEnclosure(TElement element, TRSSItem* item) {
  // Stays true until one enclosure is stored. A first element without url throws, while a later
  // one is merely skipped.
  bool first = true;
  std::exception_ptr lengthFailure;  // the first enclosure's, passed on once all is stored
  ForEachNamesake(element, [&](TElement node) {
    const std::string_view names[] = {"url", "length", "type"};
    TAttribute found[std::size(names)];
    node.FindAttributes(names, found);
    const auto& [url, length, type] = found;
    if (!url) {
      if (first) throw RequiredFieldMissing("enclosure", "url");
      return;
    }
    TRSSFile* file = item->Parts()->Enclosures()->Add();
    const TKeep keep(item);
    TKeptAddress address = keep.Address(url);
    file->SetURL(std::move(address.Resolved));
    file->SetWrittenURL(std::move(address.Written));
    if (type) file->SetType(keep.Value(type));
    std::optional<std::int64_t> bytes;
    if (length) {
      // Caught here so that a bad length ends neither this enclosure nor the walk over the rest.
      // With lengths "x" and "12" both files are stored and the error for "x" is rethrown at the
      // end; with "12" and "x" nothing is thrown.
      try {
        bytes = Number64(length);
      } catch (const EVariantTypeCastError&) {
        if (first) lengthFailure = std::current_exception();
      } catch (const EConvertError&) {
        if (first) lengthFailure = std::current_exception();
      }
    }
    // An absent or unreadable length is stored as an empty optional. Enclosure has no such state
    // and gets 0, so only the file tells an unknown length from a real 0.
    file->SetLength(bytes);
    if (first) {
      TRSSItemEnclosure* enclosure = item->Enclosure();
      // Copied from the file just filled, so this has to come after its URL and type are set.
      enclosure->SetURL(keep.Again(file->URL()));
      enclosure->SetEnclosureType(keep.Again(file->Type()));
      enclosure->SetInclude(true);
      enclosure->SetLength(bytes.value_or(0));
    }
    first = false;
  });
  if (lengthFailure) std::rethrow_exception(lengthFailure);
}

void ReadSource(TElement element, TRSSItem* item) {
  const TAttribute url = element.Attribute("url");
  // Checked before Include is set, so a source without url leaves the item's Source unchanged.
  if (!url) throw RequiredFieldMissing("source", "url");
  TRSSItemSource* source = item->Source();
  source->SetInclude(true);
  const TKeep keep(item);
  source->SetTitle(keep.Text(element));
  source->SetURL(keep.Value(url));
}

void ReadGUID(TElement element, TRSSItem* item, std::optional<bool> permaLinkWithoutAttribute) {
  TRSSItemGUID* guid = item->GUID();
  guid->SetInclude(true);
  guid->SetGUID(TKeep(item).Trimmed(element));
  // An attribute that is present wins over the caller's default whatever it says: "TRUE" or "1"
  // gives false, even when the default is true.
  if (const TAttribute permaLink = element.Attribute("isPermaLink"))
    guid->SetIsPermaLink(permaLink.Value() == SimpleRSSConst::TrueText);
  else if (permaLinkWithoutAttribute)
    guid->SetIsPermaLink(*permaLinkWithoutAttribute);
}

// People ---------------------------------------------------------------------------------------

bool ReadPersonParts(TElement element, TRSSPerson* person, const TKeep& keep) {
  // Atom 0.3 writers call the address url or homepage.
  const std::string_view names[] = {"name", "email", "uri", "url", "homepage"};
  TElement found[std::size(names)];
  FindChildren(element, names, found);
  // Returns before any setter runs, which lets ReadPerson fall back to the bare text with an
  // untouched person. An empty name element still counts as found.
  if (std::none_of(std::begin(found), std::end(found), [](TElement e) { return bool(e); }))
    return false;
  if (found[0]) person->SetName(keep.Trimmed(found[0]));
  if (found[1]) person->SetEMail(keep.Trimmed(found[1]));
  // When several are present, uri wins over url, and url over homepage.
  const TElement address = found[2] ? found[2] : found[3] ? found[3] : found[4];
  if (address) {
    // Uses a view of the text where the element can give one, otherwise builds a trimmed string.
    // Both paths trim before resolving, and only the resolved form is stored.
    if (const std::optional<std::string_view> text = address.TextView())
      person->SetURI(keep.Address(TrimBlanks(*text), address).Resolved);
    else
      person->SetURI(keep.Address(TrimmedText(address), address).Resolved);
  }
  return true;
}

void ReadPerson(TElement element, TRSSPerson* person, const TKeep& keep) {
  // A bare text, as RSS modules and some Atom 0.3 feeds write a person.
  if (!ReadPersonParts(element, person, keep)) SplitKeptPerson(keep.Text(element), person, keep);
}

void SplitKeptPerson(const TText& kept, TRSSPerson* person, const TKeep& keep) {
  // The parts are views into kept, so kept must stay alive until both setters have run.
  const TPersonParts parts = SplitPersonParts(kept);
  // With Both set, the two fields are written even if one is empty. Otherwise just one is: the
  // address if there is one, else the name, so a text without an address ends up as the name and
  // EMail keeps its value.
  if (parts.Both || !parts.EMail.empty()) person->SetEMail(keep.Again(parts.EMail));
  if (parts.Both || parts.EMail.empty()) person->SetName(keep.Again(parts.Name));
}

}  // namespace simplerss
