// The RDF (RSS 1.0) reader: a flat scan of the root's children. The channel's elements are
// read inside `channel` and, as some documents place them, as root children too; items are
// root children. The RDF structure itself (rdf:about, the items sequence) is not read.
#include <optional>
#include <string_view>
#include <vector>

#include "feed/read/element_readers_p.h"
#include "feed/feed_component.h"

namespace simplerss {

namespace {

// Item children, each read from the first child of that name when there is one.
constexpr TItemRow kItemRows[] = {
    {"title", [](TXMLNode e, TRSSItem* item) { item->SetTitle(Text(e)); }},
    {"link", [](TXMLNode e, TRSSItem* item) { item->SetLink(Text(e)); }},
    {"description", [](TXMLNode e, TRSSItem* item) { item->SetDescription(MarkupText(e)); }},
    {"author", [](TXMLNode e, TRSSItem* item) { item->Author()->SetName(Text(e)); }},
    {"comments", [](TXMLNode e, TRSSItem* item) { item->SetComments(Text(e)); }},
    {"dc:date", [](TXMLNode e, TRSSItem* item) { ReadW3CDate(e, item->PubDate()); }},
    {"enclosure", ReadEnclosure},
    // Without isPermaLink the flag keeps its default (false), unlike RSS.
    {"guid", [](TXMLNode e, TRSSItem* item) { ReadGUID(e, item, std::nullopt); }},
    // After dc:date, so pubDate wins when an item has both.
    {"pubDate", [](TXMLNode e, TRSSItem* item) { ReadRFC822Date(e, item->PubDate()); }},
    {"source", ReadSource},
};

constexpr TItemTable kItemTable = {"item", {"title", "description"}, kItemRows};

// Inside `channel`, an image or text input that only points at the root's element
// (rdf:resource, no content) is a reference, not the element itself.
bool IsReference(TXMLNode element) {
  return !element.HasChildNodes() && FindAttribute(element, "rdf:resource");
}

void ReadChannelElement(TXMLNode channel, TReading& reading) {
  static const std::vector<TElementRow> rows = [] {
    std::vector<TElementRow> inside(ChannelRows().begin(), ChannelRows().end());
    for (TElementRow& row : inside) {
      if (row.Name == "image") {
        row.Action = [](TXMLNode e, TReading& r) {
          if (!IsReference(e)) ReadImage(e, r);
        };
      } else if (row.Name == "textInput") {
        row.Action = [](TXMLNode e, TReading& r) {
          if (!IsReference(e)) ReadTextInput(e, r.Channel());
        };
      }
    }
    return inside;
  }();
  ReadChildren(channel, reading, rows);
}

// The root's rows: channel and item first, then the channel rows.
std::vector<TElementRow> RootRows() {
  std::vector<TElementRow> rows = {
      {"channel", ReadChannelElement},
      {"item", [](TXMLNode e, TReading& r) { ReadItem(e, r, kItemTable); }, true},
  };
  rows.insert(rows.end(), ChannelRows().begin(), ChannelRows().end());
  return rows;
}

}  // namespace

void TSimpleParserRDF::Parse() {
  static const std::vector<TElementRow> rows = RootRows();
  TReading reading(FSimpleRSS, Warnings(), FSimpleRSS->Strict());
  ReadChildren(FSimpleRSS->XMLFile()->DocumentElement(), reading, rows);
}

}  // namespace simplerss
