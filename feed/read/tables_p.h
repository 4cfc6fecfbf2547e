// The readers' tables and the walk they drive: how a row names the element it reads, the
// channel rows RSS, RDF and Atom share, the one item walk each format drives with its item
// table, and splicing a format's rows into another's.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "feed/model/item.h"
#include "feed/read/reading_p.h"

namespace simplerss {

// Names ---------------------------------------------------------------------------------------

// A row names the elements of the document's own vocabulary plainly ("title") and those of
// another by the vocabulary's reader prefix ("dc:date", "content:encoded", "itunes:author"),
// whatever prefix the document binds it to (see xml::TChildElements): a child is named
// "dc:date" when its local name is "date" and it is in the Dublin Core namespace. A prefix
// bound to a namespace no reader knows names nothing; an unbound prefix names as written. So
// atom:link or media:content never stand in for, or hide, an RSS link or content.

// The names one FindChildren call looks for, indexed by local name once, for the calls that
// look for the same names again and again (an item table's). Of the names from firstEvery on,
// every child so named is wanted, not only the first.
class TChildNames {
 public:
  // Throws std::logic_error "FindChildren: too many names" for 65,535 names or more.
  explicit TChildNames(std::span<const std::string_view> names,
                       std::size_t firstEvery = static_cast<std::size_t>(-1));
  // It points into itself.
  TChildNames(const TChildNames&) = delete;
  TChildNames& operator=(const TChildNames&) = delete;

  std::size_t Size() const { return FSize; }
  // The names before FirstEvery() that are not empty (an empty name is never found).
  std::size_t Wanted() const { return FWanted; }
  std::size_t FirstEvery() const { return FFirstEvery; }
  bool IsEvery(std::size_t i) const { return i >= FFirstEvery; }
  // Calls visit(i, prefix) for each name i whose local name is local, in the order of names.
  template <class TVisit>
  void ForEachLocal(std::string_view local, TVisit&& visit) const {
    for (std::uint16_t i = FHeads[Bucket(local)]; i != kNone; i = FNext[i])
      if (FNames[i].Local == local) visit(i, FNames[i].Prefix);
  }

 private:
  struct TSplit {
    std::string_view Prefix;
    std::string_view Local;
  };
  static constexpr std::uint16_t kNone = 0xFFFF;
  static constexpr std::size_t kBuckets = 64;
  static std::size_t Bucket(std::string_view local);
  // The few names of a one-off lookup fit in the object itself: no allocation per call.
  static constexpr std::size_t kRoom = 8;

  std::size_t FSize;
  TSplit FRoomNames[kRoom];
  std::uint16_t FRoomNext[kRoom];
  std::vector<TSplit> FHeapNames;
  std::vector<std::uint16_t> FHeapNext;
  TSplit* FNames = FRoomNames;
  std::uint16_t* FNext = FRoomNext;
  std::uint16_t FHeads[kBuckets];
  std::size_t FFirstEvery;
  std::size_t FWanted = 0;
};

// For each of names, the first child element of element that is so named: found[i] answers
// names[i] (a false handle when none), all in one pass over the children. found must hold
// names.size() handles.
void FindChildren(TElement element, std::span<const std::string_view> names,
                  std::span<TElement> found);
// The same with the names indexed beforehand; the children named one of those every child of
// is wanted go, in document order, into every (when given) instead of found. remember: the
// namespace lookups above element are remembered for the next call (items).
void FindChildren(TElement element, const TChildNames& names, std::span<TElement> found,
                  bool remember = false, std::vector<TNamedChild>* every = nullptr);
// The first child named name; a false handle when none.
TElement FindChild(TElement element, std::string_view name);
// FindChildren among the children before the first one named one of stops (all of them when
// none is): a walk over a channel's own elements that need not read its items first. Returns
// whether it stopped at one.
bool FindChildrenBefore(TElement element, std::span<const std::string_view> names,
                        std::span<TElement> found, std::span<const std::string_view> stops);
// Each element from first on among its namesakes (the siblings of its namespace and local
// name).
template <class TVisit>
void ForEachNamesake(TElement first, TVisit&& visit) {
  for (TElement element = first; element; element = element.NextNamesake()) visit(element);
}

// Tables ----------------------------------------------------------------------------------------

// One row of a reader's channel table: the name it matches (see Names) and what it does. A row
// that reads an item (ReadsItem) handles its own failures: what defines the feed stays fatal.
// A row that reads its element's namesakes itself (Namesakes) runs on the first of them only.
struct TElementRow {
  std::string_view Name;
  void (*Action)(TElement element, TReading& reading);
  bool ReadsItem = false;
  bool Namesakes = false;
};

// One step of a reader's item table: the child it looks for (the first so named) and what it
// stores.
struct TItemRow {
  std::string_view Name;
  void (*Action)(TElement element, TRSSItem* item);
};

// What a format's items are: the element name ("item", "entry", for places and the required
// message), the two children of which one is required (the message names the first), the
// rows, run in order on the first child of each name, and the rows run on every child of
// their name, in document order (Every). Categories (the format's own "category" children and
// dc:subject) are read after the rows, the Every rows after them. The rows are in storage that
// outlives every read (a static array or list): a reading knows a table by it.
struct TItemTable {
  std::string_view Element;
  std::string_view Required[2];
  std::span<const TItemRow> Rows;
  std::span<const TItemRow> Every = {};
};
// Most rows an item table may have, and most Every rows.
inline constexpr std::size_t kMaxItemRows = 48;
inline constexpr std::size_t kMaxEveryRows = 8;

// Inserts extra into rows after the row named anchor. Throws std::logic_error "No row named
// <anchor> to insert after" when rows has none: a renamed row must not move others silently.
template <class TRow>
void InsertAfter(std::vector<TRow>& rows, std::string_view anchor, std::span<const TRow> extra) {
  const auto at =
      std::find_if(rows.begin(), rows.end(), [anchor](const TRow& r) { return r.Name == anchor; });
  if (at == rows.end())
    throw std::logic_error("No row named " + std::string(anchor) + " to insert after");
  rows.insert(at + 1, extra.begin(), extra.end());
}

// Appends an item (it stays, whatever happens next), moves the reading's place to it, throws
// RequiredFieldMissing(table.Element, table.Required[0]) when neither required child is there
// nor a row's dc:title, dc:description or media:title stands in for one,
// then runs each row whose child is found, each as an Optional of the reading, appends an
// item category for each own "category" child (each Optional on its own) and each dc:subject,
// in document order, then runs the Every rows on their children, each an Optional. An item left
// without a date gets a PubDate of DateTime 0 (not the moment of reading), still not included.
// Last, the item event hears of the item (TReading::ItemRead).
void ReadItem(TElement element, TReading& reading, const TItemTable& table);

// The channel rows RSS, RDF and Atom read alike, in this order: category, title, link,
// description (its markup as text), language, copyright, managingEditor, webMaster, pubDate,
// lastBuildDate (RFC 822 dates), dc:date (a W3C date into PubDate), generator, docs, cloud,
// ttl, image, rating, textInput, skipHours, skipDays, then the Dublin Core ones: dc:creator
// (an author), author (an author, as some publishers write it on the channel), dc:title and
// dc:description (the title and description while those are blank), dcterms:issued (PubDate
// when there is none), media:category (a category, its scheme the domain), dc:publisher,
// dc:rights (the copyright when there is none), dc:subject (a category), dcterms:modified
// (PubDate when there is none). Link and image URL are resolved.
std::span<const TElementRow> ChannelRows();
// Runs, for each child element of parent in document order, the first row of rows that names
// it, as an Optional of the reading (rows that read an item place the reading themselves; the
// place is the channel for every other row). A child that is not Complete (a fault in the
// document cut it short) is passed over. Reads nothing once the reading is Stopped.
void ReadChildren(TElement parent, TReading& reading, std::span<const TElementRow> rows);

}  // namespace simplerss
