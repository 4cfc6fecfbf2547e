// The iTunes podcast reader: the RSS reader with the iTunes rows added to its channel table
// (after "docs") and to its item steps (after "link").
#include "feed/model/simple_rss_const.h"
#include "feed/read/rss_reader_p.h"
#include "feed/read/feed_component.h"

namespace simplerss {

namespace {

// Category := the text attribute (got by name, so a missing one fails the conversion); a
// single nested element gives SubCategory the same way.
void ReadiTunesCategory(TXMLNode element, TiTunesCategory* category) {
  category->SetCategory(NodeText(GetAttribute(element, "text")));
  const TXMLNodeList children = element.ChildNodes();
  if (children.Count() == 1 && children.Nodes(0).NodeType() == TNodeType::ntElement)
    category->SetSubCategory(NodeText(GetAttribute(children.Nodes(0), "text")));
}

// Exactly "yes"; an empty element is simply not "yes".
bool IsYes(TXMLNode element) {
  TXMLValue value = element.NodeValue();
  return !value.IsNull() && value.AsString() == SimpleRSSConst::YesText;
}

TiTunesChannelExtra* Extra(TSimpleRSS* simpleRSS) { return simpleRSS->Channel()->iTunes(); }

constexpr TElementRow kChannelRows[] = {
    {"itunes:block", [](TXMLNode, TSimpleRSS* r) { Extra(r)->SetBlock(true); }},
    {"itunes:category",
     [](TXMLNode e, TSimpleRSS* r) { ReadiTunesCategory(e, Extra(r)->Category()); }},
    {"itunes:explicit", [](TXMLNode e, TSimpleRSS* r) { Extra(r)->SetExplict(IsYes(e)); }},
    {"itunes:keywords", [](TXMLNode e, TSimpleRSS* r) { Extra(r)->SetKeyWordsText(NodeText(e)); }},
    {"itunes:owner",
     [](TXMLNode e, TSimpleRSS* r) {
       TiTunesOwner* owner = Extra(r)->Owner();
       owner->SetName(NodeText(GetChild(e, "itunes:name")));
       owner->SetEmailAddress(NodeText(GetChild(e, "itunes:email")));
     }},
    {"itunes:subtitle", [](TXMLNode e, TSimpleRSS* r) { Extra(r)->SetSubtitle(NodeText(e)); }},
    {"itunes:summary", [](TXMLNode e, TSimpleRSS* r) { Extra(r)->SetSummary(NodeText(e)); }},
    {"itunes:image", [](TXMLNode e, TSimpleRSS* r) { Extra(r)->SetImage(NodeText(e)); }},
};

constexpr TItemRow kItemRows[] = {
    {"itunes:author", [](TXMLNode e, TRSSItem* i) { i->iTunes()->SetAuthor(NodeText(e)); }},
    {"itunes:block", [](TXMLNode, TRSSItem* i) { i->iTunes()->SetBlock(true); }},
    {"itunes:category",
     [](TXMLNode e, TRSSItem* i) { ReadiTunesCategory(e, i->iTunes()->Category()); }},
    {"itunes:explicit", [](TXMLNode e, TRSSItem* i) { i->iTunes()->SetExplict(IsYes(e)); }},
    {"itunes:keywords", [](TXMLNode e, TRSSItem* i) { i->iTunes()->SetKeyWordsText(NodeText(e)); }},
    {"itunes:subtitle", [](TXMLNode e, TRSSItem* i) { i->iTunes()->SetSubtitle(NodeText(e)); }},
    {"itunes:summary", [](TXMLNode e, TRSSItem* i) { i->iTunes()->SetSummary(NodeText(e)); }},
};

void ReadiTunesItem(TXMLNode itemElement, TSimpleRSS* simpleRSS) {
  static const std::vector<TItemRow> rows = RSSItemRows(kItemRows);
  ReadRSSItem(itemElement, simpleRSS, rows);
}

}  // namespace

void TSimpleParseriTunes::Parse() {
  static const std::vector<TElementRow> rows = RSSChannelRows(ReadiTunesItem, kChannelRows);
  ReadRSSDocument(FSimpleRSS, rows);
}

}  // namespace simplerss
