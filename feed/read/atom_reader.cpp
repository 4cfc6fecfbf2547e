// The Atom reader: maps an Atom feed (its own data under `head` or directly under `feed`) and
// its entries onto the RSS-shaped model, and accepts the RSS elements that the RDF reader
// reads beside the entries and inside them.
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "feed/read/reader_helpers.h"
#include "feed/read/element_readers_p.h"
#include "feed/read/feed_component.h"

namespace simplerss {

namespace {

// A link's href: nothing when the attribute is absent (the link is then left alone), the
// empty text when it is present but empty.
std::optional<std::string> Href(TXMLNode link) {
  const TXMLNode href = FindAttribute(link, "href");
  if (!href) return std::nullopt;
  const TXMLValue value = href.NodeValue();
  return value.IsNull() ? std::string() : value.AsString();
}

// Feed data ----------------------------------------------------------------------------------

struct THeadRow {
  std::string_view Name;
  void (*Action)(TXMLNode element, TRSSChannel* channel);
};

constexpr THeadRow kHeadRows[] = {
    {"title", [](TXMLNode e, TRSSChannel* c) { c->Required()->SetTitle(NodeText(e)); }},
    {"link",
     [](TXMLNode e, TRSSChannel* c) {
       if (std::optional<std::string> href = Href(e)) c->Required()->SetLink(std::move(*href));
     }},
    {"tagline", [](TXMLNode e, TRSSChannel* c) { c->Required()->SetDesc(NodeText(e)); }},
    {"generator", [](TXMLNode e, TRSSChannel* c) { c->Optional()->SetGenerator(NodeText(e)); }},
    {"modified",
     [](TXMLNode e, TRSSChannel* c) { c->Optional()->PubDate()->ParseISO8601(NodeText(e)); }},
};

// Every child of head is visited, so a repeated element's last occurrence wins.
void ReadAtomHead(TXMLNode head, TRSSChannel* channel) {
  const TXMLNodeList children = head.ChildNodes();
  for (int i = 0; i < children.Count(); ++i) {
    const TXMLNode child = children.Nodes(i);
    for (const THeadRow& row : kHeadRows) {
      if (child.NodeName() == row.Name) {
        row.Action(child, channel);
      }
    }
  }
}

// Entries ------------------------------------------------------------------------------------

// Only the first child node of content is read (inline markup after it is ignored); mode
// "base64", spelled exactly so, is decoded.
void ReadContent(TXMLNode content, TRSSItem* item) {
  item->SetDescription(BodyText(content));
  if (const TXMLValue mode = content.Attributes("mode");
      !mode.IsNull() && mode.AsString() == "base64") {
    item->SetDescription(DecodeAtomContent(0, item->Description()));
  }
}

// Author texts go straight into the author, so the item's IncludeAuthor stays false.
void ReadAuthor(TXMLNode author, TRSSItem* item) {
  if (const TXMLNode name = FindChild(author, "name")) {
    item->Author()->SetName(NodeText(name));
  }
  if (const TXMLNode email = FindChild(author, "email")) {
    item->Author()->SetEMail(NodeText(email));
  }
  if (const TXMLNode url = FindChild(author, "url")) {
    item->Author()->SetURL(NodeText(url));
  }
}

// Each row reads the first child of its name only.
constexpr TItemRow kEntryRows[] = {
    {"title", [](TXMLNode e, TRSSItem* item) { item->SetTitle(NodeText(e)); }},
    {"link",
     [](TXMLNode e, TRSSItem* item) {
       if (std::optional<std::string> href = Href(e)) item->SetLink(std::move(*href));
     }},
    {"content", ReadContent},
    {"author", ReadAuthor},
    {"comments", [](TXMLNode e, TRSSItem* item) { item->SetComments(NodeText(e)); }},
    {"modified", [](TXMLNode e, TRSSItem* item) { item->PubDate()->ParseISO8601(NodeText(e)); }},
    {"enclosure", ReadEnclosure},
    // An id is no address, so IsPermaLink is left false.
    {"id",
     [](TXMLNode e, TRSSItem* item) {
       item->GUID()->SetInclude(true);
       item->GUID()->SetGUID(NodeText(e));
     }},
    // After modified, so pubDate's clock time wins while modified's zone text stays.
    {"pubDate", [](TXMLNode e, TRSSItem* item) { item->PubDate()->ParseRFC822(NodeText(e)); }},
    {"source", ReadSource},
};

// The item is appended before anything is checked, so a failing entry stays in the collection.
void ReadEntry(TXMLNode entry, TSimpleRSS* simpleRSS) {
  TRSSItem* item = simpleRSS->Items()->Add();
  // Every lookup of the entry in one pass over its children: the rows, then title and
  // content for the check.
  constexpr std::size_t kRows = std::size(kEntryRows);
  TXMLNode found[kRows + 2];
  FindRowChildren(entry, kEntryRows, {"title", "content"}, found);
  if (!found[kRows] && !found[kRows + 1]) {
    throw RequiredFieldMissing("entry", "title");
  }
  for (std::size_t i = 0; i < kRows; ++i) {
    if (found[i]) {
      kEntryRows[i].Action(found[i], item);
    }
  }
  ReadItemCategories(entry, item);
}

// The RSS channel elements accepted beside the entries; each is read as the other readers
// read it.
constexpr std::string_view kAcceptedChannelElements[] = {
    "language", "ttl", "image", "rating", "textInput", "skipHours", "skipDays",
};

const TElementRow* FindFeedRow(std::string_view name) {
  if (name == "entry") {
    static constexpr TElementRow kEntryRow{"entry", ReadEntry};
    return &kEntryRow;
  }
  for (const std::string_view accepted : kAcceptedChannelElements) {
    if (name == accepted) {
      return FindRow(ChannelRows(), name);
    }
  }
  return nullptr;
}

}  // namespace

void TSimpleParserAtom::Parse() {
  const TXMLNode root = FSimpleRSS->XMLFile()->DocumentElement();
  const TXMLNode head = FindChild(root, "head");
  ReadAtomHead(head ? head : root, FSimpleRSS->Channel());

  const TXMLNodeList children = root.ChildNodes();
  for (int i = 0; i < children.Count(); ++i) {
    const TXMLNode child = children.Nodes(i);
    if (const TElementRow* row = FindFeedRow(child.NodeName())) {
      row->Action(child, FSimpleRSS);
    }
  }
}

}  // namespace simplerss
