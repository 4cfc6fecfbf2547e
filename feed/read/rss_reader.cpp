// The RSS 0.9x / 2.0 reader, and the table-driven walk over an RSS channel that the iTunes
// reader shares.
#include <algorithm>

#include "feed/feed_component.h"
#include "feed/model/text.h"
#include "feed/read/blocks_p.h"
#include "feed/read/item_parts_p.h"
#include "feed/read/rss_reader_p.h"
#include "feed/read/values_p.h"
#include "feed/xml/namespaces.h"

namespace simplerss {

namespace {

void SetBody(TElement e, TRSSItem* item) { item->SetDescription(TKeep(item).Markup(e)); }

// A full body under another name (body, fullitem; xhtml:body, its XHTML markup): the content,
// as content:encoded is.
void ReadBody(TElement e, TRSSItem* item) {
  TRSSText* content = item->Parts()->Content();
  const TKeep keep(item);
  const bool xhtml = e.Is(XHTMLNamespace, "body");
  content->SetValue(xhtml ? keep(ResolveMarkupAddresses(e.InnerMarkupDeclared(), e))
                          : keep.Markup(e));
  content->SetType(xhtml ? TText::Literal("xhtml") : TText::Literal("html"));
  content->SetInclude(true);
  item->ShareDescription(content);
}

// A summary beside the description: the summary, and the description when there is none.
void ReadSummary(TElement e, TRSSItem* item) {
  TRSSText* summary = item->Parts()->Summary();
  const TKeep keep(item);
  summary->SetValue(keep.Markup(e));
  summary->SetType(TText::Literal("html"));
  summary->SetInclude(true);
  if (!item->IncludeDescription()) item->SetDescription(keep.Again(summary->Value()));
}

// Tags written as one comma-separated list: an item category each.
void ReadTags(TElement e, TRSSItem* item) {
  const TKeep keep(item);
  const TText text = keep.Text(e);
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    const std::string_view tag = TrimBlanks(rest.substr(0, comma));
    if (!tag.empty()) item->Categories()->Add()->SetTitle(keep.Again(tag));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
  }
}

constexpr TItemRow kItemRowsToLink[] = {
    {"title", [](TElement e, TRSSItem* item) { item->SetTitle(TKeep(item).Text(e)); }},
    {"link", ReadItemLink},
};
// content, the bodies, content:encoded and description all store the description, so the
// last one found wins: description over content:encoded over the bodies over content.
// content:encoded and the bodies are also the content; a summary is read after them.
constexpr TItemRow kItemRowsAfterLink[] = {
    {"content", SetBody},
    {"body", ReadBody},
    {"fullitem", ReadBody},
    {"xhtml:body", ReadBody},
    {"content:encoded", ReadEncodedContent},
    {"description", SetBody},
    {"summary", ReadSummary},
    {"tags", ReadTags},
    {"author", ReadItemAuthor},
    {"comments", ReadComments},
    {"dc:date", [](TElement e, TRSSItem* item) { ReadW3CDate(e, item->PubDate()); }},
    {"enclosure", ReadEnclosure},
    {"guid", [](TElement e, TRSSItem* item) { ReadGUID(e, item, true); }},
    // After dc:date, so pubDate wins when an item has both.
    {"pubDate", [](TElement e, TRSSItem* item) { ReadRFC822Date(e, item->PubDate()); }},
    {"source", ReadSource},
};

void ReadPlainRSSItem(TElement element, TReading& reading) {
  static const std::vector<TItemRow> rows = RSSItemRows();
  ReadItem(element, reading, RSSItemTable(rows));
}

}  // namespace

std::vector<TElementRow> RSSChannelRows(void (*readItem)(TElement, TReading&),
                                        std::span<const TElementRow> afterDocs) {
  std::span<const TElementRow> shared = ChannelRows();
  std::vector<TElementRow> rows(shared.begin(), shared.end());
  const TElementRow item[] = {{"item", readItem, true}};
  InsertAfter<TElementRow>(rows, "category", item);
  InsertAfter(rows, "docs", afterDocs);
  return rows;
}

std::vector<TItemRow> RSSItemRows(std::span<const TItemRow> afterLink) {
  std::vector<TItemRow> rows(std::begin(kItemRowsToLink), std::end(kItemRowsToLink));
  rows.insert(rows.end(), afterLink.begin(), afterLink.end());
  rows.insert(rows.end(), std::begin(kItemRowsAfterLink), std::end(kItemRowsAfterLink));
  rows.insert(rows.end(), SharedItemRows().begin(), SharedItemRows().end());
  return rows;
}

TItemTable RSSItemTable(std::span<const TItemRow> rows, std::span<const TItemRow> every) {
  return {"item", {"title", "description"}, rows, every};
}

void ReadRSSDocument(TReading& reading, std::span<const TElementRow> channelRows) {
  TElement channel = FindChild(reading.Root(), "channel");
  // The required three, then what stands in for them or shows a channel without its element.
  const std::string_view required[] = {"title", "link",     "description",
                                       "item",  "dc:title", "dc:description"};
  TElement found[std::size(required)];
  if (!channel) {
    // Some RSS 0.92 to 2.0 documents leave the channel out and put its elements and items
    // straight under the root: the root is then the channel, when it holds a title or an item.
    FindChildren(reading.Root(), required, found);
    if (!found[0] && !found[3] && !found[4]) throw RequiredFieldMissing("title");
    channel = reading.Root();
  } else {
    // Feeds give them before their items, where a walk finds them without reading the items
    // (a stream reads no further than it is asked); a channel without them there is searched
    // whole, as they may follow the items.
    constexpr std::string_view kItem[] = {"item"};
    FindChildrenBefore(channel, required, found, kItem);
    if (!(found[0] || found[4]) || !found[1] || !(found[2] || found[5]))
      FindChildren(channel, required, found);
  }
  // A channel without one of them is read on, with a warning.
  reading.AtChannel();
  // Dublin Core's title and description stand in for the channel's own.
  const bool given[] = {found[0] || found[4], bool(found[1]), found[2] || found[5]};
  for (std::size_t i = 0; i < std::size(given); ++i)
    if (!given[i]) reading.Lenient(RequiredFieldMissing(required[i]));
  ReadChildren(channel, reading, channelRows);
}

void TSimpleParserRSS::Parse() {
  static const std::vector<TElementRow> rows = RSSChannelRows(ReadPlainRSSItem);
  TReading reading(FSimpleRSS, Warnings(), FSimpleRSS->Strict());
  ReadRSSDocument(reading, rows);
}

}  // namespace simplerss
