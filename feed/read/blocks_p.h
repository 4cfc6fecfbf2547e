// The blocks several readers read the same way: image, cloud, text input, categories, the
// language, skip hours and days, enclosures, source, guid, people and the channel's link.
#pragma once

#include <optional>
#include <string>

#include "feed/model/channel.h"
#include "feed/model/item.h"
#include "feed/read/addresses_p.h"
#include "feed/read/kept_texts_p.h"
#include "feed/read/reading_p.h"

namespace simplerss {

// Channel blocks -------------------------------------------------------------------------------

// Language := StrToLanguage(text, its "_" written "-"); XLang := that text when the code is
// outside the table (langX), else empty.
void ReadLanguage(TElement element, TRSSChannel* channel);
// The same for a code given as text (Atom's xml:lang).
void ReadLanguageCode(std::string code, TRSSChannel* channel);
// Without attributes: Cloud.Include false, nothing read. Otherwise domain, port (number),
// path, registerProcedure, protocol are all read first; a missing one throws
// EVariantTypeCastError (Null into String, or Integer for the port) and a bad port the
// number's error, and nothing is stored; then the five and Include := true.
void ReadCloud(TElement element, TRSSChannel* channel);
// Requires image -> url; then Image.Include := true and the url (resolved), title and link
// (resolved) that are there. Description, Width and Height, when found, are each optional on
// their own. Then a missing title or link (in this order) throws RequiredFieldMissing: the
// image stays.
void ReadImage(TElement element, TReading& reading);
// Include := true and the Title, Description, Link (resolved) and TextInputName there are;
// then the first of title, description, name, link (in this order) that is missing throws
// RequiredFieldMissing: what was read stays.
void ReadTextInput(TElement element, TRSSChannel* channel);
// A category's name and domain: an Atom category's term and scheme, any other's text and
// domain attribute. The domain is empty when there is none.
// An item's texts are kept by keep (a channel's: TKeep(nullptr), copies of their own).
struct TCategoryText {
  TText Name;
  std::optional<TText> Domain;
};
TCategoryText CategoryText(TElement element, const TKeep& keep);
// Appends a channel category: Category := the text (or an Atom category's term), Domain := the
// domain attribute (or its scheme) when there is one.
void ReadChannelCategory(TElement element, TRSSChannel* channel);
// The hour flag for every child element whose one text is exactly "0".."23" (the day flag
// for "Monday".."Sunday"), whatever its name; sets, never clears. A child holding markup
// throws EXMLDocError "Element does not contain a single text node"; flags set before it stay.
void ReadSkipHours(TElement element, TRSSChannel* channel);
void ReadSkipDays(TElement element, TRSSChannel* channel);
// The channel's link: the address resolved, the written text kept as WrittenLink when it
// differs.
void StoreChannelLink(const TAddress& address, TReading& reading);

// Item blocks ----------------------------------------------------------------------------------

// Every enclosure from element on (its namesakes): each is appended to the item's Enclosures
// (url required, length and type when given); the first also fills Enclosure: URL,
// EnclosureType, Include := true and Length. A missing url throws RequiredFieldMissing
// ("enclosure", "url") before anything is stored; a length that is not a number is left out
// on its own (Length stays 0) after the rest is stored: the reading's Optional records it.
void ReadEnclosure(TElement element, TRSSItem* item);
// Requires source -> url among the attributes; then Source.Include := true, Title := text of
// the element, URL := the attribute.
void ReadSource(TElement element, TRSSItem* item);
// GUID.Include := true; GUID := text of the element, without the blanks around it. IsPermaLink :=
// whether an "isPermaLink" attribute, when found, is exactly "true"; without the attribute it
// becomes permaLinkWithoutAttribute, or stays as it is when that is empty.
void ReadGUID(TElement element, TRSSItem* item, std::optional<bool> permaLinkWithoutAttribute);

// People ---------------------------------------------------------------------------------------

// A person construct's parts from its name, email and uri (Atom 0.3: url or homepage)
// children, without the blanks around them, the address resolved; false when it has none of
// them.
bool ReadPersonParts(TElement element, TRSSPerson* person, const TKeep& keep);
// An Atom person construct (name, email, uri; Atom 0.3: url), or a bare text as RSS modules
// write a person.
void ReadPerson(TElement element, TRSSPerson* person, const TKeep& keep);
// SplitPersonText of kept, a text keep kept: the parts view it.
void SplitKeptPerson(const TText& kept, TRSSPerson* person, const TKeep& keep);

}  // namespace simplerss
