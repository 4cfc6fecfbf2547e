// The RDF (RSS 1.0) reader: a flat scan of the root's children. Channel title, link and
// description come from inside `channel`; items and every other channel element are root
// children. The RDF structure itself (rdf:about, rdf:resource, the items sequence) is not read.
#include <iterator>
#include <optional>
#include <string_view>

#include "feed/read/reader_helpers.h"
#include "feed/read/element_readers_p.h"
#include "feed/read/feed_component.h"

namespace simplerss {

namespace {

// Only the three required texts are taken from inside `channel`; nothing there is required.
void ReadChannelElement(TXMLNode channel, TSimpleRSS* simpleRSS) {
  TRSSChannelReq* required = simpleRSS->Channel()->Required();
  const TXMLNodeList children = channel.ChildNodes();
  for (int i = 0; i < children.Count(); ++i) {
    const TXMLNode child = children.Nodes(i);
    const std::string_view name = child.NodeName();
    if (name == "title") {
      required->SetTitle(NodeText(child));
    } else if (name == "link") {
      required->SetLink(NodeText(child));
    } else if (name == "description") {
      required->SetDesc(NodeText(child));
    }
  }
}

// Item children, each read from the first child of that name when there is one. An item's
// description is read whole: unlike RSS, markup inside it is an error, not cut off.
constexpr TItemRow kItemRows[] = {
    {"title", [](TXMLNode e, TRSSItem* item) { item->SetTitle(NodeText(e)); }},
    {"link", [](TXMLNode e, TRSSItem* item) { item->SetLink(NodeText(e)); }},
    {"description", [](TXMLNode e, TRSSItem* item) { item->SetDescription(NodeText(e)); }},
    {"author", [](TXMLNode e, TRSSItem* item) { item->Author()->SetName(NodeText(e)); }},
    {"comments", [](TXMLNode e, TRSSItem* item) { item->SetComments(NodeText(e)); }},
    {"dc:date", [](TXMLNode e, TRSSItem* item) { item->PubDate()->ParseISO8601(NodeText(e)); }},
    {"enclosure", ReadEnclosure},
    // Without isPermaLink the flag keeps its default (false), unlike RSS.
    {"guid", [](TXMLNode e, TRSSItem* item) { ReadGUID(e, item, std::nullopt); }},
    // After dc:date, so pubDate's clock time wins while dc:date's zone text stays.
    {"pubDate", [](TXMLNode e, TRSSItem* item) { item->PubDate()->ParseRFC822(NodeText(e)); }},
    {"source", ReadSource},
};

// The item is appended before anything is checked, so a failing item stays in the collection.
void ReadItemElement(TXMLNode element, TSimpleRSS* simpleRSS) {
  TRSSItem* item = simpleRSS->Items()->Add();
  // Every lookup of the item in one pass over its children: the rows, then title and
  // description for the check.
  constexpr std::size_t kRows = std::size(kItemRows);
  TXMLNode found[kRows + 2];
  FindRowChildren(element, kItemRows, {"title", "description"}, found);
  if (!found[kRows] && !found[kRows + 1]) {
    throw RequiredFieldMissing("item", "title");
  }
  for (std::size_t i = 0; i < kRows; ++i) {
    if (found[i]) {
      kItemRows[i].Action(found[i], item);
    }
  }
  ReadItemCategories(element, item);
}

// Root children that are not plain channel elements.
constexpr TElementRow kRootRows[] = {
    {"channel", ReadChannelElement},
    {"item", ReadItemElement},
};

}  // namespace

void TSimpleParserRDF::Parse() {
  const TXMLNode root = FSimpleRSS->XMLFile()->DocumentElement();
  const TXMLNodeList children = root.ChildNodes();
  for (int i = 0; i < children.Count(); ++i) {
    const TXMLNode child = children.Nodes(i);
    const std::string_view name = child.NodeName();
    const TElementRow* row = FindRow(kRootRows, name);
    if (row == nullptr) {
      row = FindRow(ChannelRows(), name);
    }
    if (row != nullptr) {
      row->Action(child, FSimpleRSS);
    }
  }
}

}  // namespace simplerss
