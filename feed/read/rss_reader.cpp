// The RSS 0.9x / 2.0 reader, and the table-driven walk over an RSS channel that the iTunes
// reader shares.
#include "feed/read/rss_reader_p.h"

#include <algorithm>

#include "feed/read/feed_component.h"

namespace simplerss {

namespace {

void SetBody(TXMLNode e, TRSSItem* item) { item->SetDescription(BodyText(e)); }

// Steps 5 to 7 all store the description, so the last one found wins: description over
// content:encoded over content.
constexpr TItemRow kItemRowsToLink[] = {
    {"title", [](TXMLNode e, TRSSItem* item) { item->SetTitle(NodeText(e)); }},
    {"link", [](TXMLNode e, TRSSItem* item) { item->SetLink(NodeText(e)); }},
};
constexpr TItemRow kItemRowsAfterLink[] = {
    {"content", SetBody},
    {"content:encoded", SetBody},
    {"description", SetBody},
    {"author", [](TXMLNode e, TRSSItem* item) { item->Author()->SetName(NodeText(e)); }},
    {"comments", [](TXMLNode e, TRSSItem* item) { item->SetComments(NodeText(e)); }},
    {"dc:date", [](TXMLNode e, TRSSItem* item) { item->PubDate()->ParseISO8601(NodeText(e)); }},
    {"enclosure", ReadEnclosure},
    {"guid", [](TXMLNode e, TRSSItem* item) { ReadGUID(e, item, true); }},
    {"pubDate", [](TXMLNode e, TRSSItem* item) { item->PubDate()->ParseRFC822(NodeText(e)); }},
    {"source", ReadSource},
};

template <class TRow>
void InsertAfter(std::vector<TRow>& rows, std::string_view name, std::span<const TRow> extra) {
  auto at =
      std::find_if(rows.begin(), rows.end(), [name](const TRow& r) { return r.Name == name; });
  rows.insert(at + 1, extra.begin(), extra.end());
}

void ReadPlainRSSItem(TXMLNode itemElement, TSimpleRSS* simpleRSS) {
  static const std::vector<TItemRow> rows = RSSItemRows();
  ReadRSSItem(itemElement, simpleRSS, rows);
}

}  // namespace

std::vector<TElementRow> RSSChannelRows(void (*readItem)(TXMLNode, TSimpleRSS*),
                                        std::span<const TElementRow> afterDocs) {
  std::span<const TElementRow> shared = ChannelRows();
  std::vector<TElementRow> rows(shared.begin(), shared.end());
  const TElementRow item[] = {{"item", readItem}};
  InsertAfter<TElementRow>(rows, "category", item);
  InsertAfter(rows, "docs", afterDocs);
  return rows;
}

std::vector<TItemRow> RSSItemRows(std::span<const TItemRow> afterLink) {
  std::vector<TItemRow> rows(std::begin(kItemRowsToLink), std::end(kItemRowsToLink));
  rows.insert(rows.end(), afterLink.begin(), afterLink.end());
  rows.insert(rows.end(), std::begin(kItemRowsAfterLink), std::end(kItemRowsAfterLink));
  return rows;
}

void ReadRSSItem(TXMLNode itemElement, TSimpleRSS* simpleRSS, std::span<const TItemRow> rows) {
  // Appended before any test, so a failing item stays in the collection.
  TRSSItem* item = simpleRSS->Items()->Add();
  // Every lookup of the item in one pass over its children: the rows, then title and
  // description for the check.
  TXMLNode found[kMaxRows];
  FindRowChildren(itemElement, rows, {"title", "description"}, found);
  if (!found[rows.size()] && !found[rows.size() + 1]) throw RequiredFieldMissing("item", "title");
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (found[i]) rows[i].Action(found[i], item);
  ReadItemCategories(itemElement, item);
}

void ReadRSSDocument(TSimpleRSS* simpleRSS, std::span<const TElementRow> channelRows) {
  TXMLNode channel = GetChild(simpleRSS->XMLFile()->DocumentElement(), "channel");
  TXMLNodeList children = channel.ChildNodes();
  for (std::string_view required : {"title", "link", "description"})
    if (!children.FindNode(required)) throw RequiredFieldMissing(required);
  // A channel with neither items nor categories is left at its defaults.
  if (!children.FindNode("item") && !children.FindNode("category")) return;
  for (int i = 0; i < children.Count(); ++i) {
    TXMLNode child = children.Nodes(i);
    if (const TElementRow* row = FindRow(channelRows, child.NodeName()))
      row->Action(child, simpleRSS);
  }
}

void TSimpleParserRSS::Parse() {
  static const std::vector<TElementRow> rows = RSSChannelRows(ReadPlainRSSItem);
  ReadRSSDocument(FSimpleRSS, rows);
}

}  // namespace simplerss
