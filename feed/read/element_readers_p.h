// What the four readers share: one read's warnings and where it is, how a reader sees element
// names (vocabularies), texts, markup and numbers of nodes, the blocks several formats read
// the same way (image, text input, cloud, enclosure, source, guid, categories, language,
// dates), the channel rows, and the one item walk that each format drives with its table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "feed/model/channel.h"
#include "feed/model/errors.h"
#include "feed/model/item.h"
#include "feed/xml/xml_document.h"

namespace simplerss {

class TSimpleRSS;

// Failures -----------------------------------------------------------------------------------

// ESimpleRSSException "Required Field Missing. Field: <path>"; path is written as the reader
// names it ("title", "item -> title").
ESimpleRSSException RequiredFieldMissing(std::string_view path);
// The same with the path "<parent> -> <field>".
ESimpleRSSException RequiredFieldMissing(std::string_view parent, std::string_view field);

// One read ------------------------------------------------------------------------------------

// The namespace lookups of one read of a document, remembered: the URI a prefix has at an
// element above the children being named (a feed's channel, its root), and the vocabulary a
// URI names. Items name their children against the same few ancestors thousands of times;
// each lookup walks those ancestors' attributes once. Valid while the document does not
// change, which it does not while it is read.
class TNamespaceMemo {
 public:
  // What a namespace URI is to the readers: the RSS 1.0 or 0.90 vocabulary (named plainly), or
  // one of the vocabularies named by their usual prefix (Known), or neither.
  struct TVocabulary {
    bool Own = false;
    std::string_view Known;
  };

  // TXMLNode(element).LookupNamespaceURI(prefix).
  std::string_view Lookup(pugi::xml_node element, std::string_view prefix);
  // The vocabulary uri (a view into the document) names.
  TVocabulary Classify(std::string_view uri);

 private:
  struct TBinding {
    const void* Element;
    std::string_view Prefix;
    std::string_view URI;
  };
  struct TClassified {
    std::string_view URI;
    TVocabulary Vocabulary;
  };
  // Few: one per ancestor and prefix, one per declared URI; past the bound nothing is added.
  static constexpr std::size_t kMaxEntries = 64;
  std::vector<TBinding> FBindings;
  std::vector<TClassified> FClassified;
};

struct TItemTable;

// The names one FindChildren call looks for (see Names below), indexed by local name once,
// for the calls that look for the same names again and again (an item table's). Of the names
// from firstEvery on, every child so named is wanted, not only the first.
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

// A child FindChildren found for a name every child of is wanted: the name's index, the child.
struct TNamedChild {
  std::size_t Name;
  TXMLNode Node;
};

// One read of a component's document: the component, where in the document the read is, and
// what becomes of a failure confined to one optional field or part.
class TReading {
 public:
  // warnings receives the warnings, newest last; strict passes every such failure on instead.
  TReading(TSimpleRSS* simpleRSS, std::vector<std::string>& warnings, bool strict);

  TSimpleRSS* SimpleRSS() const { return FSimpleRSS; }
  TRSSChannel* Channel() const;

  // A failure of a part the format requires, which lenient reading gets over: strict mode
  // throws failure; otherwise the warning "<place>: <message>" is recorded.
  void Lenient(const ESimpleRSSException& failure);
  bool Strict() const { return FStrict; }
  // The namespace lookups of this read.
  TNamespaceMemo& Namespaces() { return FNamespaces; }
  // The names an item of table is read by (its rows', then its two required ones), indexed
  // once per read: tables are told apart by their rows' storage, which outlives the read.
  // Then the item categories' two ("category", "dc:subject"), of which every child is wanted.
  const TChildNames& ItemNames(const TItemTable& table);
  // Room for the categories of the item being read, kept from item to item.
  std::vector<TNamedChild>& Categories() { return FCategories; }

  // Where the read is: the channel, or the number-th (from 1) element named element.
  void AtChannel() { FElement = {}; }
  void At(std::string_view element, int number) {
    FElement = element;
    FNumber = number;
  }
  // "channel", "item 3".
  std::string Place() const;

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
  TNamespaceMemo FNamespaces;
  struct TIndexedTable {
    const void* Rows;
    std::size_t Count;
    std::string_view Required[2];
    std::unique_ptr<TChildNames> Names;
  };
  std::vector<TIndexedTable> FItemNames;
  std::vector<TNamedChild> FCategories;
  std::string_view FElement;
  int FNumber = 0;
};

// Names ---------------------------------------------------------------------------------------

// A reader names the elements of the document's own vocabulary plainly ("title") and those of
// another by its usual prefix ("dc:date", "content:encoded", "itunes:author"). A child is
// named "title" when it is unprefixed (and declares no other default namespace) or its prefix
// binds the namespace of the element being read; it is named "dc:date" when its local name is
// "date" and its prefix binds the Dublin Core namespace, whatever the prefix (likewise content,
// atom, media, dcterms, itunes, podcast), or, for an unknown or unbound namespace, when it is written
// so ("it:author" bound to the iTunes namespace is "itunes:author"). Elements of the RSS 1.0
// and 0.90 namespaces are named plainly whatever their prefix ("rss:item" is "item"). So
// atom:link or media:content never stand in for, or hide, an RSS link or content.

// For each of names, the first child element of element that is so named: found[i] answers
// names[i] (a false handle when none), all in one pass over the children. found must hold
// names.size() handles. Never changes the document. With a memo, the namespace lookups are
// remembered there for the next call.
void FindChildren(TXMLNode element, std::span<const std::string_view> names,
                  std::span<TXMLNode> found, TNamespaceMemo* memo = nullptr);
// The same with the names indexed beforehand; the children named one of those every child of
// is wanted go, in document order, into every (when given) instead of found.
void FindChildren(TXMLNode element, const TChildNames& names, std::span<TXMLNode> found,
                  TNamespaceMemo* memo = nullptr, std::vector<TNamedChild>* every = nullptr);
// The first child named name; a false handle when none.
TXMLNode FindChild(TXMLNode element, std::string_view name);
// The first attribute whose full or local name is name; a false handle when none.
TXMLNode FindAttribute(TXMLNode element, std::string_view name);
// The text of that attribute; throws EVariantTypeCastError "Could not convert variant of type
// (Null) into type (String)" when the element has none.
std::string RequiredAttributeText(TXMLNode element, std::string_view name);
// The text of the first child named name; throws the same when there is none.
std::string RequiredChildText(TXMLNode element, std::string_view name);

// Values --------------------------------------------------------------------------------------

// The text of an element whose content may be HTML: without child elements its Text(); with
// them, its InnerMarkup(). Never throws.
std::string MarkupText(TXMLNode element);
// The number in a node (blanks around it allowed). Each message starts with the field's name,
// "ttl: " or "enclosure -> length: " for an attribute. Throws EXMLDocError "<field>: Element
// does not contain a single text node" for an element holding child elements,
// EVariantTypeCastError "<field>: Could not convert variant of type (Null) into type
// (Integer)" for an empty one and EConvertError "<field>: '<text>' is not a valid integer
// value" for anything else that is not a 32-bit (Number64: 64-bit) whole number.
int Number(TXMLNode node);
std::int64_t Number64(TXMLNode node);
// date->ParseRFC822 (ParseISO8601) of the node's text. A blank text leaves the date alone;
// an unreadable one leaves it alone and throws EConvertError "'<text>' is not a valid date
// and time".
void ReadRFC822Date(TXMLNode node, TRFC822DateTime* date);
void ReadW3CDate(TXMLNode node, TRFC822DateTime* date);

// Blocks shared by several readers ------------------------------------------------------------

// Language := StrToLanguage(text); XLang := the text when the code is outside the table
// (langX), else empty.
void ReadLanguage(TXMLNode element, TRSSChannel* channel);
// The same for a code given as text (Atom's xml:lang).
void ReadLanguageCode(std::string code, TRSSChannel* channel);
// Without attributes: Cloud.Include false, nothing read. Otherwise domain, port (number),
// path, registerProcedure, protocol are all read first; a missing one throws
// EVariantTypeCastError (Null into String, or Integer for the port) and a bad port the
// number's error, and nothing is stored; then the five and Include := true.
void ReadCloud(TXMLNode element, TRSSChannel* channel);
// Requires image -> url, title, link (in this order); then Image.Include := true and the three
// texts. Description, Width and Height, when found, are each optional on their own.
void ReadImage(TXMLNode element, TReading& reading);
// Requires textInput -> title, description, name, link (in this order); then Include := true
// and Title, Description, Link, TextInputName.
void ReadTextInput(TXMLNode element, TRSSChannel* channel);
// Appends a channel category: Category := the text (or an Atom category's term), Domain := the
// domain attribute (or its scheme) when there is one.
void ReadChannelCategory(TXMLNode element, TRSSChannel* channel);

// Every enclosure from element on (its namesakes): each is appended to the item's Enclosures
// (url required, length and type when given); the first also fills Enclosure: URL,
// EnclosureType, Include := true and Length. A missing url throws RequiredFieldMissing
// ("enclosure", "url") before anything is stored; a length that is not a number is left out
// on its own (Length stays 0) after the rest is stored: the reading's Optional records it.
void ReadEnclosure(TXMLNode element, TRSSItem* item);
// Requires source -> url among the attributes; then Source.Include := true, Title := text of
// the element, URL := the attribute.
void ReadSource(TXMLNode element, TRSSItem* item);
// GUID.Include := true; GUID := text of the element. IsPermaLink := whether an "isPermaLink"
// attribute, when found, is exactly "true"; without the attribute it becomes
// permaLinkWithoutAttribute, or stays as it is when that is empty.
void ReadGUID(TXMLNode element, TRSSItem* item, std::optional<bool> permaLinkWithoutAttribute);

// Addresses, people, files ------------------------------------------------------------------

// The feed component an item belongs to; null for an item outside a component's collection.
const TSimpleRSS* ComponentOf(const TRSSItem* item);
// Its DocumentURL; empty without a component.
const std::string& DocumentURLOf(const TRSSItem* item);
// reference resolved against base as RFC 3986 section 5 says (an absolute reference stays as
// it is, dot segments removed). An empty or relative base leaves reference as it is.
std::string ResolveReference(std::string_view base, std::string_view reference);
// An address as a reader keeps it: resolved, and as written when resolving changed it.
struct TAddress {
  std::string Resolved;
  std::string Written;  // empty when the address was kept as written
};
// The address written in node (an element's text, an attribute's value) resolved against
// the xml:base in force there (the attribute on node's element or its nearest ancestor's,
// each resolved against the one above), else against documentURL. An absolute address, the
// usual case, is moved through without a copy.
TAddress ReadAddress(TXMLNode node, const std::string& documentURL);
// The channel's link from node (ReadAddress against the component's DocumentURL); the
// written text kept as WrittenLink when it differs.
void ReadChannelLink(TXMLNode node, TReading& reading);
// An Atom person construct: name, email and uri (Atom 0.3: url).
void ReadPerson(TXMLNode element, TRSSPerson* person);
// Each element from first on among its namesakes (the siblings named alike as written).
template <class TVisit>
void ForEachNamesake(TXMLNode first, TVisit&& visit) {
  for (TXMLNode node = first; node; node = node.NextNamesake()) visit(node);
}

// Item parts several readers share: the full content (content:encoded, as HTML), every
// dc:creator as an author (the first also the item's Author when it has none), the Dublin
// Core terms dates (into PubDate), the link (resolved, the written text kept when it
// differs), every author (split into Authors; the first is also the item's Author, as
// written, or the name of one written as a person construct), and Media RSS (content files,
// thumbnails, description: the item's Description when it has none; each inside media:group
// too, and a media:content's own description when the item has none).
void ReadEncodedContent(TXMLNode element, TRSSItem* item);
void ReadCreators(TXMLNode element, TRSSItem* item);
void ReadTermsDate(TXMLNode element, TRSSItem* item);
void ReadItemLink(TXMLNode element, TRSSItem* item);
void ReadItemAuthor(TXMLNode element, TRSSItem* item);
void ReadMediaContents(TXMLNode element, TRSSItem* item);
void ReadMediaThumbnails(TXMLNode element, TRSSItem* item);
void ReadMediaDescription(TXMLNode element, TRSSItem* item);
void ReadMediaGroups(TXMLNode element, TRSSItem* item);

// Channel and item tables ---------------------------------------------------------------------

// One row of a reader's channel table: the name it matches (see Names) and what it does. A row
// that reads an item (ReadItem) handles its own failures: what defines the feed stays fatal.
struct TElementRow {
  std::string_view Name;
  void (*Action)(TXMLNode element, TReading& reading);
  bool ReadsItem = false;
};

// One step of a reader's item table: the child it looks for (the first so named) and what it
// stores.
struct TItemRow {
  std::string_view Name;
  void (*Action)(TXMLNode element, TRSSItem* item);
};

// The rows of the item parts above, for the RSS and RDF item tables (the dcterms dates only
// fill a date not read otherwise).
std::span<const TItemRow> SharedItemRows();

// What a format's items are: the element name ("item", "entry", for places and the required
// message), the two children of which one is required (the message names the first), and
// the rows, run in order on the first child of each name. Categories (the format's own
// "category" children and dc:subject) are read after the rows. The rows are in storage that
// outlives every read (a static array or list): a reading knows a table by it.
struct TItemTable {
  std::string_view Element;
  std::string_view Required[2];
  std::span<const TItemRow> Rows;
};
// Most rows an item table may have.
inline constexpr std::size_t kMaxItemRows = 48;

// Appends an item (it stays, whatever happens next), moves the reading's place to it, throws
// RequiredFieldMissing(table.Element, table.Required[0]) when neither required child is there,
// then runs each row whose child is found, each as an Optional of the reading, and appends an
// item category for each own "category" child (each Optional on its own) and each dc:subject,
// in document order. An item left
// without a date gets a PubDate of DateTime 0 (not the moment of reading), still not included.
void ReadItem(TXMLNode element, TReading& reading, const TItemTable& table);

// The channel rows RSS, RDF and Atom read alike, in this order: category, title, link,
// description (its markup as text), language, copyright, managingEditor, webMaster, pubDate,
// lastBuildDate (RFC 822 dates), dc:date (a W3C date into PubDate), generator, docs, cloud,
// ttl, image, rating, textInput, skipHours, skipDays, then the Dublin Core ones: dc:creator
// (an author), dc:publisher, dc:rights (the copyright when there is none), dc:subject (a
// category), dcterms:modified (PubDate when there is none). Link and image URL are resolved.
std::span<const TElementRow> ChannelRows();
// Runs, for each child element of parent in document order, the first row of rows that names
// it, as an Optional of the reading (rows that read an item place the reading themselves; the
// place is the channel for every other row).
void ReadChildren(TXMLNode parent, TReading& reading, std::span<const TElementRow> rows);

}  // namespace simplerss
