// The RDF (RSS 1.0) reader: a flat scan of the root's children. The channel's elements are
// read inside `channel` and, as some documents place them, as root children too; items are
// root children. An item's rdf:about is kept; the items sequence is not read.
#include <optional>
#include <string_view>
#include <vector>

#include "feed/feed_component.h"
#include "feed/read/addresses_p.h"
#include "feed/read/blocks_p.h"
#include "feed/read/item_parts_p.h"
#include "feed/read/values_p.h"
#include "feed/xml/namespaces.h"

namespace simplerss {

namespace {

// Item children, each read from the first child of that name when there is one.
constexpr TItemRow kOwnItemRows[] = {
    {"title", [](TElement e, TRSSItem* item) { item->SetTitle(TKeep(item).Text(e)); }},
    {"link", ReadItemLink},
    {"content:encoded", ReadEncodedContent},
    {"description",
     [](TElement e, TRSSItem* item) { item->SetDescription(TKeep(item).Markup(e)); }},
    {"author", ReadItemAuthor},
    {"comments", ReadComments},
    {"dc:date", [](TElement e, TRSSItem* item) { ReadW3CDate(e, item->PubDate()); }},
    {"enclosure", ReadEnclosure},
    // Without isPermaLink the flag keeps its default (false), unlike RSS.
    {"guid", [](TElement e, TRSSItem* item) { ReadGUID(e, item, std::nullopt); }},
    // After dc:date, so pubDate wins when an item has both.
    {"pubDate", [](TElement e, TRSSItem* item) { ReadRFC822Date(e, item->PubDate()); }},
    {"source", ReadSource},
};

// An RDF attribute (rdf:about, rdf:resource) under whatever prefix binds the RDF namespace;
// written "rdf:" with that prefix unbound, as some documents leave it.
TAttribute RDFAttribute(TElement element, std::string_view local) {
  if (const TAttribute bound = element.Attribute(RDFNamespace, local)) return bound;
  if (!element.LookupNamespace("rdf").empty()) return {};
  return element.Attribute("rdf:" + std::string(local));
}

const std::vector<TItemRow>& ItemRows() {
  static const std::vector<TItemRow> rows = [] {
    std::vector<TItemRow> all(std::begin(kOwnItemRows), std::end(kOwnItemRows));
    all.insert(all.end(), SharedItemRows().begin(), SharedItemRows().end());
    return all;
  }();
  return rows;
}

// An item, and its rdf:about address: the item's identifier in RDF, kept as About.
void ReadRDFItem(TElement element, TReading& reading) {
  const TAttribute about = RDFAttribute(element, "about");
  TRSSItems* items = reading.SimpleRSS()->Items();
  const std::size_t index = items->Count();
  try {
    ReadItem(element, reading, {"item", {"title", "description"}, ItemRows()});
  } catch (...) {
    if (about && items->Count() > index) {
      TRSSItem* item = items->Items(index);
      item->Parts()->SetAbout(TKeep(item).Value(about));
    }
    throw;
  }
  if (about) {
    TRSSItem* item = items->Items(index);
    item->Parts()->SetAbout(TKeep(item).Value(about));
  }
}

// Inside `channel`, an image or text input that only points at the root's element
// (rdf:resource, no content) is a reference, not the element itself.
bool IsReference(TElement element) {
  return !element.HasChildNodes() && RDFAttribute(element, "resource");
}

void ReadChannelElement(TElement channel, TReading& reading) {
  static const std::vector<TElementRow> rows = [] {
    std::vector<TElementRow> inside(ChannelRows().begin(), ChannelRows().end());
    for (TElementRow& row : inside) {
      if (row.Name == "image") {
        row.Action = [](TElement e, TReading& r) {
          if (!IsReference(e)) ReadImage(e, r);
        };
      } else if (row.Name == "textInput") {
        row.Action = [](TElement e, TReading& r) {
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
      {"item", ReadRDFItem, true},
  };
  rows.insert(rows.end(), ChannelRows().begin(), ChannelRows().end());
  return rows;
}

}  // namespace

void TSimpleParserRDF::Parse() {
  static const std::vector<TElementRow> rows = RootRows();
  TReading reading(FSimpleRSS, Warnings(), FSimpleRSS->Strict());
  FSimpleRSS->SetVersion("1.0");
  ReadChildren(reading.Root(), reading, rows);
}

}  // namespace simplerss
