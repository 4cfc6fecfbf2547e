// The Atom reader: maps an Atom 0.3 or 1.0 feed (its own data under `head` or directly under
// `feed`) and its entries onto the RSS-shaped model, and accepts the RSS elements that the RDF
// reader reads beside the entries and inside them.
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "feed/model/text.h"
#include "feed/read/element_readers_p.h"
#include "feed/feed_component.h"
#include "feed/read/reader_helpers.h"

namespace simplerss {

namespace {

// Links ----------------------------------------------------------------------------------------

// The rel attribute's value; nothing when the link has none.
std::optional<std::string> Rel(TXMLNode link) {
  const TXMLNode rel = FindAttribute(link, "rel");
  return rel ? std::optional<std::string>(Text(rel)) : std::nullopt;
}

// Among first and the links after it (its siblings of the same name), the first with
// rel="alternate", else the first without rel; a false handle when neither.
TXMLNode AlternateLink(TXMLNode first) {
  const std::string_view name = first.NodeName();
  TXMLNode withoutRel;
  for (pugi::xml_node raw = first.Raw(); raw; raw = raw.next_sibling()) {
    if (raw.type() != pugi::node_element || name != raw.name()) continue;
    const TXMLNode link(raw);
    const std::optional<std::string> rel = Rel(link);
    if (rel == "alternate") return link;
    if (!rel && !withoutRel) withoutRel = link;
  }
  return withoutRel;
}

// The href of the alternate link among first and its siblings: nothing when there is no such
// link or it has no href (the link is then left alone), the empty text for an empty href.
std::optional<std::string> AlternateHref(TXMLNode first) {
  const TXMLNode link = AlternateLink(first);
  const TXMLNode href = link ? FindAttribute(link, "href") : TXMLNode();
  return href ? std::optional<std::string>(Text(href)) : std::nullopt;
}

// Whether an earlier sibling has link's name: a feed's links are chosen among, once.
bool FollowsALink(TXMLNode link) {
  const std::string_view name = link.NodeName();
  for (pugi::xml_node raw = link.Raw().previous_sibling(); raw; raw = raw.previous_sibling())
    if (raw.type() == pugi::node_element && name == raw.name()) return true;
  return false;
}

// The first link with the given rel among first and its siblings; a false handle when none.
TXMLNode LinkWithRel(TXMLNode first, std::string_view rel) {
  const std::string_view name = first.NodeName();
  for (pugi::xml_node raw = first.Raw(); raw; raw = raw.next_sibling()) {
    if (raw.type() == pugi::node_element && name == raw.name() && Rel(TXMLNode(raw)) == rel)
      return TXMLNode(raw);
  }
  return {};
}

// The first link with rel="enclosure" among first and its siblings becomes the enclosure: URL
// from href (required), Length and EnclosureType from length and type when there.
void ReadEnclosureLink(TXMLNode first, TRSSItem* item) {
  if (const TXMLNode link = LinkWithRel(first, "enclosure")) {
    const TXMLNode href = FindAttribute(link, "href");
    if (!href) throw RequiredFieldMissing("link", "href");
    TRSSItemEnclosure* enclosure = item->Enclosure();
    enclosure->SetURL(Text(href));
    const TXMLNode type = FindAttribute(link, "type");
    enclosure->SetEnclosureType(type ? Text(type) : std::string());
    enclosure->SetInclude(true);
    if (const TXMLNode length = FindAttribute(link, "length"))
      enclosure->SetLength(Number64(length));
  }
}

// Texts ----------------------------------------------------------------------------------------

// Content, summary and the like: Base64 decoded for mode "base64" (spelled exactly so; the
// decoding's malformed UTF-8 shown as U+FFFD), inner markup for type "xhtml" (inside its
// wrapping div) or inline markup, the text otherwise.
std::string ContentText(TXMLNode element) {
  const TXMLValue mode = element.Attributes("mode");
  if (!mode.IsNull() && mode.AsString() == "base64")
    return ValidUtf8(DecodeAtomContent(0, Text(element)));
  const TXMLValue type = element.Attributes("type");
  if (!type.IsNull() && type.AsString() == "xhtml") {
    // The div that RFC 4287 wraps XHTML content in, in the XHTML namespace, is no content.
    const pugi::xml_node div = element.Raw().find_child(
        [](pugi::xml_node child) { return child.type() == pugi::node_element; });
    if (div && TXMLNode(div).LocalName() == "div") return InnerMarkup(TXMLNode(div));
  }
  return MarkupText(element);
}

// Feed data ------------------------------------------------------------------------------------

TRSSChannelReq* Req(TReading& r) { return r.Channel()->Required(); }
TRSSChannelOpt* Opt(TReading& r) { return r.Channel()->Optional(); }

// Every child of head is visited, so a repeated element's last occurrence wins; the link is
// chosen among all of them.
constexpr TElementRow kHeadRows[] = {
    {"title", [](TXMLNode e, TReading& r) { Req(r)->SetTitle(Text(e)); }},
    {"link",
     [](TXMLNode e, TReading& r) {
       if (FollowsALink(e)) return;
       if (std::optional<std::string> href = AlternateHref(e)) Req(r)->SetLink(std::move(*href));
     }},
    {"tagline", [](TXMLNode e, TReading& r) { Req(r)->SetDesc(Text(e)); }},
    {"subtitle", [](TXMLNode e, TReading& r) { Req(r)->SetDesc(Text(e)); }},
    {"generator", [](TXMLNode e, TReading& r) { Opt(r)->SetGenerator(Text(e)); }},
    {"modified", [](TXMLNode e, TReading& r) { ReadW3CDate(e, Opt(r)->PubDate()); }},
    {"updated", [](TXMLNode e, TReading& r) { ReadW3CDate(e, Opt(r)->PubDate()); }},
    {"rights", [](TXMLNode e, TReading& r) { Opt(r)->SetCopyright(Text(e)); }},
    {"category", [](TXMLNode e, TReading& r) { ReadChannelCategory(e, r.Channel()); }},
};

// Entries --------------------------------------------------------------------------------------

// Author texts go straight into the author, so the item's IncludeAuthor stays false. Atom 1.0
// calls the address uri, Atom 0.3 url.
void ReadAuthor(TXMLNode author, TRSSItem* item) {
  const std::string_view names[] = {"name", "email", "uri", "url"};
  TXMLNode found[std::size(names)];
  FindChildren(author, names, found);
  if (found[0]) item->Author()->SetName(Text(found[0]));
  if (found[1]) item->Author()->SetEMail(Text(found[1]));
  if (const TXMLNode address = found[2] ? found[2] : found[3])
    item->Author()->SetURL(Text(address));
}

void SetDescription(TXMLNode e, TRSSItem* item) { item->SetDescription(ContentText(e)); }

// Atom 1.0's source holds the source feed's own elements: its title, and its address as the
// link rel="self" (else its alternate link). The RSS form, a url attribute around the title,
// and a source holding neither are read as the RSS reader reads them.
void ReadEntrySource(TXMLNode element, TRSSItem* item) {
  const TXMLNode title = FindChild(element, "title");
  const TXMLNode link = FindChild(element, "link");
  if (FindAttribute(element, "url") || (!title && !link)) return ReadSource(element, item);
  TRSSItemSource* source = item->Source();
  source->SetInclude(true);
  if (title) source->SetTitle(Text(title));
  if (!link) return;
  const TXMLNode self = LinkWithRel(link, "self");
  const TXMLNode href = self ? FindAttribute(self, "href") : TXMLNode();
  if (href)
    source->SetURL(Text(href));
  else if (std::optional<std::string> alternate = AlternateHref(link))
    source->SetURL(std::move(*alternate));
}

// Each row reads the first child of its name; later rows win: the date of publication (Atom
// 1.0 published, Atom 0.3 issued) over that of the last change (updated, modified), an RSS
// pubDate over both, an RSS enclosure over an enclosure link. A summary is the description
// only where the content gives none, so it is not read for nothing.
constexpr TItemRow kEntryRows[] = {
    {"title", [](TXMLNode e, TRSSItem* item) { item->SetTitle(Text(e)); }},
    {"link",
     [](TXMLNode e, TRSSItem* item) {
       if (std::optional<std::string> href = AlternateHref(e)) item->SetLink(std::move(*href));
     }},
    {"content", SetDescription},
    {"summary",
     [](TXMLNode e, TRSSItem* item) {
       if (!item->IncludeDescription()) SetDescription(e, item);
     }},
    {"author", ReadAuthor},
    {"comments", [](TXMLNode e, TRSSItem* item) { item->SetComments(Text(e)); }},
    {"modified", [](TXMLNode e, TRSSItem* item) { ReadW3CDate(e, item->PubDate()); }},
    {"updated", [](TXMLNode e, TRSSItem* item) { ReadW3CDate(e, item->PubDate()); }},
    {"issued", [](TXMLNode e, TRSSItem* item) { ReadW3CDate(e, item->PubDate()); }},
    {"published", [](TXMLNode e, TRSSItem* item) { ReadW3CDate(e, item->PubDate()); }},
    {"link", ReadEnclosureLink},
    {"enclosure", ReadEnclosure},
    // An id is no address, so IsPermaLink is left false.
    {"id",
     [](TXMLNode e, TRSSItem* item) {
       item->GUID()->SetInclude(true);
       item->GUID()->SetGUID(Text(e));
     }},
    {"pubDate", [](TXMLNode e, TRSSItem* item) { ReadRFC822Date(e, item->PubDate()); }},
    {"source", ReadEntrySource},
};

constexpr TItemTable kEntryTable = {"entry", {"title", "content"}, kEntryRows};

// The feed root's own rows: entries and the RSS channel elements accepted beside them, each
// read as the other readers read it.
std::vector<TElementRow> FeedRows() {
  std::vector<TElementRow> rows = {
      {"entry", [](TXMLNode e, TReading& r) { ReadItem(e, r, kEntryTable); }, true}};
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
  const TXMLNode root = FSimpleRSS->XMLFile()->DocumentElement();
  if (const TXMLNode head = FindChild(root, "head")) {
    ReadChildren(head, reading, kHeadRows);
    ReadChildren(root, reading, feedRows);
  } else {
    ReadChildren(root, reading, allRows);
  }
}

}  // namespace simplerss
