// The Atom reader: maps an Atom 0.3 or 1.0 feed (its own data under `head` or directly under
// `feed`) and its entries onto the RSS-shaped model, and accepts the RSS elements that the RDF
// reader reads beside the entries and inside them.
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "feed/feed_component.h"
#include "feed/model/text.h"
#include "feed/read/blocks_p.h"
#include "feed/read/item_parts_p.h"
#include "feed/read/reader_helpers.h"
#include "feed/read/values_p.h"
#include "feed/xml/namespaces.h"

namespace simplerss {

namespace {

// Links ----------------------------------------------------------------------------------------

// The rel attribute's value; nothing when the link has none.
std::optional<std::string_view> Rel(TElement link) {
  const TAttribute rel = link.Attribute("rel");
  return rel ? std::optional<std::string_view>(rel.Value()) : std::nullopt;
}

// Whether a link's type names a web page.
bool IsPageType(TElement link) {
  const TAttribute type = link.Attribute("type");
  return type && (EqualsIgnoreCase(type.Value(), "text/html") ||
                  EqualsIgnoreCase(type.Value(), "application/xhtml+xml"));
}

// Among first and the links after it (its siblings of the same name), the first alternate one
// (rel="alternate" or no rel) whose type names a web page, else the first with
// rel="alternate", else the first without rel; a false handle when none. A page wins over a
// video or feed offered as another alternate.
TElement AlternateLink(TElement first) {
  TElement withRel;
  TElement withoutRel;
  for (TElement link = first; link; link = link.NextNamesake()) {
    const std::optional<std::string_view> rel = Rel(link);
    if (rel && rel != "alternate") continue;
    if (IsPageType(link)) return link;
    TElement& kept = rel ? withRel : withoutRel;
    if (!kept) kept = link;
  }
  return withRel ? withRel : withoutRel;
}

// A link's address: its href, else its text as some Atom 0.3 feeds write it (without the
// blanks around it, when not empty); nothing without either.
std::optional<TAddress> LinkAddress(TElement link) {
  if (const TAttribute href = link.Attribute("href")) return ReadAddress(href);
  if (link.HasChildElement()) return std::nullopt;
  std::string text = TrimmedText(link);
  if (text.empty()) return std::nullopt;
  return ReadAddress(std::move(text), link);
}

// The address of the alternate link among first and its siblings: nothing when there is no
// such link or it has no address (the link is then left alone), the empty text for an empty
// href.
std::optional<std::string> AlternateHref(TElement first) {
  const TElement link = AlternateLink(first);
  if (!link) return std::nullopt;
  std::optional<TAddress> address = LinkAddress(link);
  return address ? std::optional<std::string>(std::move(address->Resolved)) : std::nullopt;
}

// The first link with the given rel among first and its siblings; a false handle when none.
TElement LinkWithRel(TElement first, std::string_view rel) {
  for (TElement link = first; link; link = link.NextNamesake())
    if (Rel(link) == rel) return link;
  return {};
}

// LinkAddress, kept by keep.
std::optional<TKeptAddress> KeptLinkAddress(TElement link, const TKeep& keep) {
  if (const TAttribute href = link.Attribute("href")) return keep.Address(href);
  if (link.HasChildElement()) return std::nullopt;
  std::string text = TrimmedText(link);
  if (text.empty()) return std::nullopt;
  return keep.Address(text, link);
}

// One link into links: every attribute, the href resolved against the base in force; the
// link stored, null for a link without an address.
TRSSLink* ReadLinkInto(TElement link, TRSSLinks* links, const TKeep& keep) {
  const std::string_view names[] = {"href", "rel", "type", "hreflang", "title", "length"};
  TAttribute found[std::size(names)];
  link.FindAttributes(names, found);
  std::optional<TKeptAddress> written = KeptLinkAddress(link, keep);
  if (!written) return nullptr;
  TRSSLink* entry = links->Add();
  TKeptAddress& address = *written;
  entry->SetHref(std::move(address.Resolved));
  entry->SetWrittenHref(std::move(address.Written));
  if (found[1]) entry->SetRel(keep.Value(found[1]));
  if (found[2]) entry->SetType(keep.Value(found[2]));
  if (found[3]) entry->SetHrefLang(keep.Value(found[3]));
  if (found[4]) entry->SetTitle(keep.Value(found[4]));
  if (found[5]) {
    if (const std::optional<std::int64_t> length = ByteCount(found[5].Value()))
      entry->SetLength(*length);
  }
  return entry;
}

// Every link of the entry, from first on: each kept in the entry's Links; the alternate one
// (see AlternateLink) is the item's link; each with rel="enclosure" an enclosure, the first
// of them also Enclosure (URL from href, required; Length and EnclosureType when there); the
// first with rel="replies" not of type text/html the comments feed.
void ReadEntryLinks(TElement first, TRSSItem* item) {
  const TKeep keep(item);
  const TElement alternate = AlternateLink(first);
  TRSSLinks* links = item->Parts()->Links();
  ForEachNamesake(first, [&](TElement link) {
    const TRSSLink* read = ReadLinkInto(link, links, keep);
    // The alternate link's address is the item's link too, viewing the same text.
    if (!read || link != alternate) return;
    if (read->WrittenHref() != read->Href())
      item->Parts()->SetWrittenLink(keep.Again(read->WrittenHref()));
    item->SetLink(keep.Again(read->Href()));
  });
  bool firstEnclosure = true;
  for (const TRSSLink* link : *links) {
    // A feed of the replies (RFC 4685); text/html ones are pages.
    if (link->Rel() == "replies" && !EqualsIgnoreCase(link->Type(), "text/html") &&
        !item->Details()->HasCommentsFeed())
      item->Details()->SetCommentsFeed(link->Href());
    if (link->Rel() != "enclosure") continue;
    TRSSFile* file = item->Parts()->Enclosures()->Add();
    file->SetURL(keep.Again(link->Href()));
    if (link->WrittenHref() != link->Href()) file->SetWrittenURL(keep.Again(link->WrittenHref()));
    file->SetType(keep.Again(link->Type()));
    file->SetLength(link->Length());
    if (firstEnclosure) {
      TRSSItemEnclosure* enclosure = item->Enclosure();
      enclosure->SetURL(keep.Again(link->Href()));
      enclosure->SetEnclosureType(keep.Again(link->Type()));
      enclosure->SetInclude(true);
      enclosure->SetLength(link->Length().value_or(0));
      firstEnclosure = false;
    }
  }
  // An enclosure link without href.
  if (firstEnclosure && LinkWithRel(first, "enclosure")) throw RequiredFieldMissing("link", "href");
}

// Texts ----------------------------------------------------------------------------------------

// Content, summary and the like: Base64 decoded for mode "base64" (spelled exactly so; the
// decoding's malformed UTF-8 shown as U+FFFD), inner markup for type "xhtml" (inside its
// wrapping div) or inline markup, the text otherwise.
std::string ContentText(TElement element) {
  const TAttribute mode = element.Attribute("mode");
  if (mode && mode.Value() == "base64") return ValidUtf8(DecodeAtomContent(0, element.Text()));
  const TAttribute type = element.Attribute("type");
  if (type && type.Value() == "xhtml") {
    // The div that RFC 4287 wraps XHTML content in, in the XHTML namespace, is no content.
    const TElement div = element.FirstChild();
    if (div && div.LocalName() == "div") return div.InnerMarkupDeclared();
  }
  return MarkupText(element);
}

// Whether a content type names text: none, "text", "html", "xhtml", text/*, XML.
bool IsTextType(std::string_view type) {
  return type.empty() || type == "text" || type == "html" || type == "xhtml" ||
         type.starts_with("text/") || type.ends_with("+xml") || type.ends_with("/xml");
}

// The kind of an Atom text construct or content: "text", "html", "xhtml" (Atom 0.3's
// text/plain, text/html and application/xhtml+xml given their Atom 1.0 names), or the media
// type as written.
TText TextKind(TElement element, const TKeep& keep) {
  const TAttribute type = element.Attribute("type");
  if (!type) return TText::Literal("text");
  const std::string_view written = type.Value();
  if (written == "text" || written == "text/plain") return TText::Literal("text");
  if (written == "html" || written == "text/html") return TText::Literal("html");
  if (written == "xhtml" || written == "application/xhtml+xml") return TText::Literal("xhtml");
  return keep(written);
}

// Fills text from an Atom text construct or content: its kind and value. Content of a media
// type that is not text is Base64 (RFC 4287 4.1.3.3): its bytes are kept, Binary.
void ReadAtomText(TElement element, TRSSText* text, const TKeep& keep) {
  text->SetType(TextKind(element, keep));
  text->SetInclude(true);
  const TAttribute mode = element.Attribute("mode");
  const bool base64 =
      !mode ? !IsTextType(text->Type()) && !element.Attribute("src") : mode.Value() == "base64";
  if (base64 && !IsTextType(text->Type())) {
    text->SetValue(keep(DecodeAtomContent(0, element.Text())));
    text->SetBinary(true);
    return;
  }
  const bool markup =
      text->Type() == "html" || text->Type() == "xhtml" || element.HasChildElement();
  // The usual texts, taken from the document without a copy between.
  if (!base64 && text->Type() != "xhtml") {
    text->SetValue(markup ? keep.Markup(element) : keep.Text(element));
    return;
  }
  std::string value = ContentText(element);
  // The addresses inside HTML and XHTML, and inside inline markup, are resolved.
  if (markup) value = ResolveMarkupAddresses(std::move(value), element);
  text->SetValue(keep(value));
}

// Feed data ------------------------------------------------------------------------------------

// A title, tagline, rights or source title text: its Text, Base64-decoded (the decoding's
// malformed UTF-8 shown as U+FFFD) for mode "base64" or, without a mode, for a type that
// names no text (application/octet-stream); of type "html", with the addresses inside
// resolved.
std::string PlainText(TElement element) {
  const TAttribute mode = element.Attribute("mode");
  const TText kind = TextKind(element, TKeep(nullptr));
  if (mode ? mode.Value() == "base64" : !IsTextType(kind))
    return ValidUtf8(DecodeAtomContent(0, element.Text()));
  if (kind == "html") return ResolveMarkupAddresses(element.Text(), element);
  return element.Text();
}

// PlainText, kept: the usual plain text taken from the document without a copy between.
TText KeptPlainText(TElement element, const TKeep& keep) {
  if (!element.Attribute("mode") && !element.Attribute("type")) return keep.Text(element);
  return keep(PlainText(element));
}

// A text construct with its kind, language and base into text, its value as written: the
// markup of "html" and "xhtml" (inside XHTML's wrapping div) and of Atom 0.3's inline markup
// (child elements, kind "xhtml" when no other is stated), Base64 decoded. The addresses inside
// markup are resolved.
void ReadTextDetail(TElement element, TRSSTextDetail* text) {
  const TAttribute mode = element.Attribute("mode");
  TText kind = TextKind(element, TKeep(nullptr));
  const bool inlineMarkup = element.HasChildElement();
  if (inlineMarkup && kind == "text") kind = TText::Literal("xhtml");
  std::string value;
  if (mode ? mode.Value() == "base64" : !IsTextType(kind))
    value = ValidUtf8(DecodeAtomContent(0, element.Text()));
  else if (kind == "html" || kind == "xhtml")
    value = ResolveMarkupAddresses(inlineMarkup ? ContentText(element) : element.Text(), element);
  else
    value = element.Text();
  text->SetValue(value);
  text->SetType(std::move(kind));
  text->SetLanguage(std::string(element.Language()));
  text->SetBase(StatedBase(element));
  text->SetInclude(true);
}

// Whether a title or subtitle says more than its text: a kind other than plain text, inline
// markup, or a language or base of its own. Only such texts are kept beside the plain one.
bool HasTextDetail(TElement element) {
  const std::string_view names[] = {"type", "xml:lang", "xml:base"};
  TAttribute found[std::size(names)];
  element.FindAttributes(names, found);
  return (found[0] && TextKind(element, TKeep(nullptr)) != "text") || found[1] || found[2] ||
         element.HasChildElement();
}

TRSSChannelReq* Req(TReading& r) { return r.Channel()->Required(); }
TRSSChannelOpt* Opt(TReading& r) { return r.Channel()->Optional(); }
TRSSChannelDetails* Details(TReading& r) { return r.Channel()->Details(); }

// The subtitle: the description, given even when empty.
void ReadSubtitle(TElement e, TReading& r) {
  Req(r)->SetDesc(PlainText(e));
  Details(r)->SetDescriptionGiven(true);
  if (HasTextDetail(e)) ReadTextDetail(e, Details(r)->Subtitle());
}

// The rights: the text, and always with its kind.
void ReadRights(TElement e, TReading& r) {
  Opt(r)->SetCopyright(PlainText(e));
  ReadTextDetail(e, Details(r)->Rights());
}

// The generator's name (its text), and its address (Atom 0.3: url) and version.
void ReadGenerator(TElement e, TReading& r) {
  Opt(r)->SetGenerator(e.Text());
  TRSSGenerator* generator = Details(r)->Generator();
  generator->SetName(TrimmedText(e));
  const std::string_view names[] = {"uri", "url", "version"};
  TAttribute found[std::size(names)];
  e.FindAttributes(names, found);
  if (const TAttribute uri = found[0] ? found[0] : found[1])
    generator->SetURI(ReadAddress(uri).Resolved);
  if (found[2]) generator->SetVersion(found[2].Text());
}

// Every child of head is visited, so a repeated element's last occurrence wins; the link is
// chosen among all of them, once, by the row of the first.
constexpr TElementRow kHeadRows[] = {
    {"title",
     [](TElement e, TReading& r) {
       Req(r)->SetTitle(PlainText(e));
       if (HasTextDetail(e)) ReadTextDetail(e, Details(r)->Title());
     }},
    {"link",
     [](TElement e, TReading& r) {
       ForEachNamesake(
           e, [&](TElement link) { ReadLinkInto(link, r.Channel()->Links(), TKeep(nullptr)); });
       const TElement alternate = AlternateLink(e);
       if (std::optional<TAddress> address = alternate ? LinkAddress(alternate) : std::nullopt)
         StoreChannelLink(*address, r);
     },
     false, true},
    {"tagline", ReadSubtitle},
    {"subtitle", ReadSubtitle},
    {"author",
     [](TElement e, TReading& r) { ReadPerson(e, r.Channel()->Authors()->Add(), TKeep(nullptr)); }},
    {"contributor",
     [](TElement e, TReading& r) {
       ReadPerson(e, Details(r)->Contributors()->Add(), TKeep(nullptr));
     }},
    {"copyright", ReadRights},
    {"generator", ReadGenerator},
    {"modified", [](TElement e, TReading& r) { ReadW3CDate(e, Opt(r)->PubDate()); }},
    {"updated", [](TElement e, TReading& r) { ReadW3CDate(e, Opt(r)->PubDate()); }},
    {"rights", ReadRights},
    {"category", [](TElement e, TReading& r) { ReadChannelCategory(e, r.Channel()); }},
    {"id", [](TElement e, TReading& r) { Details(r)->SetId(TrimmedText(e)); }},
    {"info", [](TElement e, TReading& r) { ReadTextDetail(e, Details(r)->Info()); }},
};

// Entries --------------------------------------------------------------------------------------

// Author texts go straight into the author, so the item's IncludeAuthor stays false. Atom 1.0
// calls the address uri, Atom 0.3 url.
// Every author from the first on goes into Authors; the first is also the Author.
void ReadAuthor(TElement author, TRSSItem* item) {
  const TKeep keep(item);
  ForEachNamesake(author,
                  [&](TElement node) { ReadPerson(node, item->Parts()->Authors()->Add(), keep); });
  const TRSSPerson* first = item->Parts()->Authors()->Items(0);
  if (!first->Name().empty()) item->Author()->SetName(keep.Again(first->Name()));
  if (!first->EMail().empty()) item->Author()->SetEMail(keep.Again(first->EMail()));
  if (!first->URI().empty()) item->Author()->SetURL(keep.Again(first->URI()));
}

void ReadContributors(TElement first, TRSSItem* item) {
  ForEachNamesake(first, [&](TElement node) {
    ReadPerson(node, item->Parts()->Contributors()->Add(), TKeep(item));
  });
}

// The description from an Atom text or content already read into text: the same text, kept
// once, unless text holds the decoded bytes of a media type (the description then takes the
// element's text).
void SetDescription(TElement e, TRSSText* text, TRSSItem* item) {
  if (text->Binary())
    item->SetDescription(TKeep(item)(ContentText(e)));
  else
    item->ShareDescription(text);
}

// The content: the description (as before), and the content with its kind.
void ReadContent(TElement e, TRSSItem* item) {
  TRSSText* content = item->Parts()->Content();
  ReadAtomText(e, content, TKeep(item));
  SetDescription(e, content, item);
}

// The whole source feed goes into the item's details: its title, links, id, date of change,
// rights and authors.
void ReadSourceFeed(TElement element, TRSSSourceFeed* feed) {
  const std::string_view names[] = {"title",  "link",   "id",       "updated",
                                    "rights", "author", "modified", "copyright"};
  TElement found[std::size(names)];
  FindChildren(element, names, found);
  const auto& [title, link, id, updated, rights, author, modified, copyright] = found;
  if (title) ReadTextDetail(title, feed->Title());
  if (link)
    ForEachNamesake(link,
                    [&](TElement node) { ReadLinkInto(node, feed->Links(), TKeep(nullptr)); });
  if (id) feed->SetId(TrimmedText(id));
  if (rights || copyright) ReadTextDetail(rights ? rights : copyright, feed->Rights());
  if (author)
    ForEachNamesake(
        author, [&](TElement node) { ReadPerson(node, feed->Authors()->Add(), TKeep(nullptr)); });
  if (updated || modified) ReadW3CDate(updated ? updated : modified, feed->Updated());
}

// Atom 1.0's source holds the source feed's own elements: its title, and its address as the
// link rel="self" (else its alternate link); the whole of it goes into the item's details, even
// without title and link (an id and authors name a feed too). The RSS form, a url attribute
// around the title, and a source holding no element are read as the RSS reader reads them.
void ReadEntrySource(TElement element, TRSSItem* item) {
  if (element.Attribute("url") || !element.HasChildElement()) return ReadSource(element, item);
  const TElement title = FindChild(element, "title");
  const TElement link = FindChild(element, "link");
  if (title || link) {
    TRSSItemSource* source = item->Source();
    const TKeep keep(item);
    source->SetInclude(true);
    if (title) source->SetTitle(KeptPlainText(title, keep));
    const TElement self = link ? LinkWithRel(link, "self") : TElement();
    const TAttribute href = self ? self.Attribute("href") : TAttribute();
    if (href)
      source->SetURL(keep.Value(href));
    else if (std::optional<std::string> alternate = link ? AlternateHref(link) : std::nullopt)
      source->SetURL(keep(*alternate));
  }
  // Last: a date it cannot read fails only the date.
  ReadSourceFeed(element, item->Details()->SourceFeed());
}

// The date of publication, read after that of the last change (updated, modified), which is
// kept beside it (TRSSItem::Extras) when the entry has both.
void ReadPublished(TElement element, TRSSItem* item) {
  TRFC822DateTime* date = item->PubDate();
  if (date->IncludeDate()) {
    TRFC822DateTime* modified = item->Extras()->Modified();
    modified->SetDateTime(date->DateTime());
    modified->SetTimeZone(date->TimeZone());
  }
  ReadW3CDate(element, date);
}

// Each row reads the first child of its name; later rows win: the date of publication (Atom
// 1.0 published, Atom 0.3 issued) over that of the last change (updated, modified), an RSS
// pubDate over both, an RSS enclosure over an enclosure link. A summary is the description
// only where the content gives none, so it is not read for nothing.
constexpr TItemRow kEntryRows[] = {
    {"title",
     [](TElement e, TRSSItem* item) {
       item->SetTitle(KeptPlainText(e, TKeep(item)));
       if (HasTextDetail(e)) ReadTextDetail(e, item->Details()->Title());
     }},
    {"link", ReadEntryLinks},
    {"content", ReadContent},
    {"summary",
     [](TElement e, TRSSItem* item) {
       TRSSText* summary = item->Parts()->Summary();
       ReadAtomText(e, summary, TKeep(item));
       if (!item->IncludeDescription()) SetDescription(e, summary, item);
     }},
    {"author", ReadAuthor},
    {"contributor", ReadContributors},
    {"comments", ReadComments},
    {"modified", [](TElement e, TRSSItem* item) { ReadW3CDate(e, item->PubDate()); }},
    {"updated", [](TElement e, TRSSItem* item) { ReadW3CDate(e, item->PubDate()); }},
    {"issued", ReadPublished},
    {"published", ReadPublished},
    {"enclosure", ReadEnclosure},
    // An id is no address, so IsPermaLink is left false.
    {"id",
     [](TElement e, TRSSItem* item) {
       item->GUID()->SetInclude(true);
       item->GUID()->SetGUID(TKeep(item).Trimmed(e));
     }},
    {"pubDate", [](TElement e, TRSSItem* item) { ReadRFC822Date(e, item->PubDate()); }},
    {"source", ReadEntrySource},
    {"rights", [](TElement e, TRSSItem* item) { ReadTextDetail(e, item->Details()->Rights()); }},
    {"content:encoded", ReadEncodedContent},
    {"dc:creator", ReadCreators},
    {"media:content", ReadMediaContents},
    {"media:thumbnail", ReadMediaThumbnails},
    {"media:description", ReadMediaDescription},
    {"media:group", ReadMediaGroups},
    {"media:title", ReadTitleAlias},
    {"media:category", ReadMediaCategories},
    {"wfw:commentRss", ReadCommentsFeed},
    {"georss:point", ReadGeoPoint},
};

constexpr TItemTable kEntryTable = {"entry", {"title", "content"}, kEntryRows};

// The feed root's own rows: entries and the RSS channel elements accepted beside them, each
// read as the other readers read it.
std::vector<TElementRow> FeedRows() {
  // Some Atom 0.3 feeds call their entries item.
  std::vector<TElementRow> rows = {
      {"entry", [](TElement e, TReading& r) { ReadItem(e, r, kEntryTable); }, true},
      {"item", [](TElement e, TReading& r) { ReadItem(e, r, kEntryTable); }, true}};
  for (const std::string_view accepted :
       {"language", "ttl", "image", "rating", "textInput", "skipHours", "skipDays"}) {
    for (const TElementRow& row : ChannelRows())
      if (row.Name == accepted) rows.push_back(row);
  }
  return rows;
}

}  // namespace

void TSimpleParserAtom::Parse() {
  static const std::vector<TElementRow> feedRows = FeedRows();
  // Without a head, the feed's own data sit among the entries: one pass reads both.
  static const std::vector<TElementRow> allRows = [] {
    std::vector<TElementRow> rows(std::begin(kHeadRows), std::end(kHeadRows));
    rows.insert(rows.begin(), feedRows.begin(), feedRows.end());
    return rows;
  }();
  TReading reading(FSimpleRSS, Warnings(), FSimpleRSS->Strict());
  const TElement root = reading.Root();
  // Atom 1.0 states no version: its namespace tells it.
  if (!root.Attribute("version") && root.NamespaceURI() == AtomNamespace)
    FSimpleRSS->SetVersion("1.0");
  // The feed's xml:lang is its language, unless a language element says otherwise.
  if (const std::string_view lang = root.Language(); !lang.empty())
    ReadLanguageCode(std::string(lang), reading.Channel());
  // An Atom 0.3 head comes before the entries: it is looked for there, so the entries are
  // not read to find it.
  constexpr std::string_view kHead[] = {"head"};
  constexpr std::string_view kEntries[] = {"entry", "item"};
  TElement head;
  FindChildrenBefore(root, kHead, std::span<TElement>(&head, 1), kEntries);
  if (head) {
    ReadChildren(head, reading, kHeadRows);
    ReadChildren(root, reading, feedRows);
  } else {
    ReadChildren(root, reading, allRows);
  }
}

}  // namespace simplerss
