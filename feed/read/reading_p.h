// One read of a component's document: the component, the document's elements (its address
// included, so a row needs nothing beyond the element it reads), where in the document the
// read is, and what becomes of a failure confined to one optional field or part.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "feed/model/channel.h"
#include "feed/model/errors.h"
#include "feed/model/item.h"
#include "feed/xml/element_p.h"

namespace simplerss {

class TSimpleRSS;

using xml::TAttribute;
using xml::TElement;

// ESimpleRSSException "Required Field Missing. Field: <path>"; path is written as the reader
// names it ("title", "item -> title").
ESimpleRSSException RequiredFieldMissing(std::string_view path);
// The same with the path "<parent> -> <field>".
ESimpleRSSException RequiredFieldMissing(std::string_view parent, std::string_view field);

struct TItemTable;
class TChildNames;
// A child FindChildren found for a name every child of is wanted: the name's index, the child.
struct TNamedChild {
  std::size_t Name;
  TElement Element;
};

// What the component's load gives the reads it runs (TSimpleRSS::ParseXML): the stream the
// document is read from (null: the document layer's tree), and how many items the item event
// has been told of, counting those of a streamed read given up for the tree (whose events are
// not told again).
struct TReadSource {
  const TSimpleRSS* Component = nullptr;
  xml::TStreamTree* Stream = nullptr;
  std::size_t Told = 0;
  // Whether the item event stopped the read.
  bool Stopped = false;
};

// Makes source the one that the reads of its component on this thread take while the scope
// lives (the readers make their TReading themselves, from the component alone).
class TReadSourceScope {
 public:
  explicit TReadSourceScope(TReadSource& source);
  ~TReadSourceScope();
  TReadSourceScope(const TReadSourceScope&) = delete;
  TReadSourceScope& operator=(const TReadSourceScope&) = delete;

 private:
  TReadSource* FPrevious;
};

class TReading {
 public:
  // Reads simpleRSS's document, from its DocumentURL. warnings receives the warnings, newest
  // last; strict passes every such failure on instead.
  TReading(TSimpleRSS* simpleRSS, std::vector<std::string>& warnings, bool strict);
  ~TReading();
  TReading(const TReading&) = delete;
  TReading& operator=(const TReading&) = delete;

  TSimpleRSS* SimpleRSS() const { return FSimpleRSS; }
  TRSSChannel* Channel() const;
  // The document's root element.
  TElement Root() const { return FTree->Root(); }

  // A failure of a part the format requires, which lenient reading gets over: strict mode
  // throws failure; otherwise the warning "<place>: <message>" is recorded.
  void Lenient(const ESimpleRSSException& failure);
  bool Strict() const { return FStrict; }
  // The names an item of table is read by (its rows', then its two required ones), indexed
  // once per read: tables are told apart by their rows' storage, which outlives the read.
  // Then the item categories' two ("category", "dc:subject") and the table's Every rows', of
  // which every child is wanted.
  const TChildNames& ItemNames(const TItemTable& table);
  // Room for the children of the item being read of which every one is wanted, kept from item
  // to item.
  std::vector<TNamedChild>& EveryChild() { return FEveryChild; }

  // Where the read is: the channel, or the number-th (from 1) element named element.
  void AtChannel() { FElement = {}; }
  void At(std::string_view element, int number) {
    FElement = element;
    FNumber = number;
  }
  // "channel", "item 3".
  std::string Place() const;

  // Tells the component's item event (TSimpleRSS::SetOnItem) that item has been read whole
  // from element (unless a read given up before told it); when it answers iaStop, the read is
  // Stopped from then on. The read is done with element and what it holds.
  void ItemRead(TElement element, const TRSSItem& item);
  // Whether the item event has ended the read: the walks read nothing more.
  bool Stopped() const { return FStopped; }

  // Runs read(). When it throws one of the failures an optional field or part can have
  // (ESimpleRSSException, EVariantTypeCastError, EConvertError, EXMLDocError), strict mode
  // passes the exception on unchanged; otherwise the warning "<place>: <message>" is recorded
  // and the read goes on. Whatever read stored before it threw stays: a read stores a part
  // only once all of it has been read.
  template <class TRead>
  void Optional(TRead&& read) {
    try {
      read();
    } catch (const ESimpleRSSException& failure) {
      Recover(failure);
    } catch (const EVariantTypeCastError& failure) {
      Recover(failure);
    } catch (const EConvertError& failure) {
      Recover(failure);
    } catch (const EXMLDocError& failure) {
      Recover(failure);
    }
  }

 private:
  // In a handler only: rethrows in strict mode, records the warning otherwise.
  void Recover(const std::exception& failure);

  TSimpleRSS* FSimpleRSS;
  std::vector<std::string>& FWarnings;
  bool FStrict;
  TReadSource* FSource;
  std::unique_ptr<xml::TElementTree> FTree;
  std::size_t FItemsRead = 0;
  struct TIndexedTable {
    const void* Rows;
    std::size_t Count;
    const void* Every;
    std::string_view Required[2];
    std::unique_ptr<TChildNames> Names;
  };
  std::vector<TIndexedTable> FItemNames;
  std::vector<TNamedChild> FEveryChild;
  std::string_view FElement;
  int FNumber = 0;
  bool FStopped = false;
};

}  // namespace simplerss
