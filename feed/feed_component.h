/// @file
/// TSimpleRSS, the feed component: owns a channel, its items and the document they are read
/// from or written to (an XML document, or the text of a JSON Feed); fetches or takes a
/// document, detects its format (the root element, or a JSON object) and runs that format's
/// reader.
#pragma once

#include <ctime>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "feed/export.h"
#include "feed/http/http_client.h"
#include "feed/model/channel.h"
#include "feed/model/errors.h"
#include "feed/model/item.h"
#include "feed/model/persistent.h"
#include "feed/xml/xml_document.h"

namespace simplerss {

/// A feed's format, as the root element (or a JSON object) tells it and as each reader and
/// writer handles it.
enum TXMLType : int {
  xtRDF,       ///< RDF Site Summary (RSS 1.0)
  xtRSS,       ///< RSS 0.9x and 2.0
  xtAtom,      ///< Atom 0.3 and 1.0
  xtiTunes,    ///< RSS 2.0 with the iTunes podcast extension
  xtJSONFeed,  ///< JSON Feed 1.0 and 1.1
};

/// The enumerator's name ("xtRSS").
SIMPLERSS_API std::string XMLTypeName(TXMLType type);

class TSimpleRSS;
/// A component's event handler: called with the component that fires it.
using TNotifyEvent = std::function<void(TSimpleRSS* sender)>;

/// What an item event asks of the read that called it: go on, or end the read there.
enum class TItemAction { iaContinue, iaStop };
/// Called by a read with each item once it is read (TSimpleRSS::SetOnItem).
using TItemEvent = std::function<TItemAction(const TRSSItem& item)>;

/// The feed component: one feed's channel, items and XML document, loaded from a file, a
/// stream, memory or HTTP (the format found from the root element), and written back by the
/// parser classes of feed_formats.h.
///
/// Threads: separate components may be used in separate threads at the same time, each
/// reading, writing and fetching (each with an HTTP client of its own); what the library
/// shares between them (the language table, the source of new identifiers, date conversion)
/// is safe for that. One component may be read through const access (const TSimpleRSS&, and
/// the const objects it gives) from any number of threads at once: const getters never create
/// data. Loading, setting or any mutable access needs the component to itself.
/// Changing the environment (setenv of TZ or SOURCE_DATE_EPOCH) or the locale while another
/// thread reads or writes a feed is not safe, as for any code that reads them.
///
/// A component moves (never throwing) but does not copy. A moved-from component holds no
/// channel, items or document: it may only be destroyed or assigned to.
class SIMPLERSS_API TSimpleRSS : public TPersistent {
 public:
  /// owner is optional and not used beyond Owner(). Fires onCreate as the last step when
  /// given (the event cannot be assigned before a constructor runs otherwise).
  explicit TSimpleRSS(TPersistent* owner = nullptr, TNotifyEvent onCreate = {});
  /// Takes other's channel, items, document, settings and events; the items' Owner() becomes
  /// this component.
  TSimpleRSS(TSimpleRSS&& other) noexcept;
  /// As the move constructor, after destroying what this component held.
  TSimpleRSS& operator=(TSimpleRSS&& other) noexcept;
  ~TSimpleRSS() override;

  ///@{
  /// The channel; never null (a fresh one after construction and at each parse).
  const TRSSChannel* Channel() const { return FChannel.get(); }
  TRSSChannel* Channel() { return FChannel.get(); }
  ///@}
  /// Holds the given channel in place of its own (destroying the one replaced) and destroys it
  /// later like its own. Throws EArgumentError "TSimpleRSS::SetChannel: no channel" for a null
  /// channel.
  void SetChannel(std::unique_ptr<TRSSChannel> value);
  ///@{
  /// The item collection; never null, owned by the component.
  const TRSSItems* Items() const { return FItems.get(); }
  TRSSItems* Items() { return FItems.get(); }
  ///@}
  /// As SetChannel, for the item collection ("TSimpleRSS::SetItems: no item collection");
  /// Owner() of the collection becomes this component.
  void SetItems(std::unique_ptr<TRSSItems> value);
  /// "2.0" until set or read from a root's version attribute.
  const std::string& Version() const { return FVersion; }
  /// Sets the version the RSS and iTunes writers write out.
  void SetVersion(std::string value) { FVersion = std::move(value); }
  /// Format of the last document parsed; xtRSS at first.
  TXMLType XMLType() const { return FXMLType; }
  /// Sets the format; the writers do not read it.
  void SetXMLType(TXMLType value) { FXMLType = value; }
  ///@{
  /// The document read from or written to; never null. ClearXML and each load replace it.
  /// After a JSON Feed is loaded or written it is a fresh, empty, active document: no
  /// DocumentElement (the feed is in JSONDocument()), so ParseXML() on it fails with
  /// "unkown format: ".
  const TXMLDocument* XMLFile() const { return FXMLFile.get(); }
  TXMLDocument* XMLFile() { return FXMLFile.get(); }
  ///@}
  /// The JSON Feed document: the bytes as loaded, after a load that read one (a document whose
  /// first byte after blanks and a UTF-8 byte-order mark is '{'), or the text the JSON Feed
  /// writer made. Empty otherwise: ClearXML, and so each load and each XML writer, empties it.
  const std::string& JSONDocument() const { return FJSONDocument; }
  /// Not owned; must outlive its use by LoadFromHTTP.
  THTTPClient* IndyHTTP() const { return FIndyHTTP; }
  /// Links the HTTP client LoadFromHTTP fetches with; nullptr unlinks it.
  void SetIndyHTTP(THTTPClient* value) { FIndyHTTP = value; }
  /// The library's version, SIMPLERSS_VERSION ("0.9.0"), the package's. The historical
  /// text "ver 0.4 (ZovaVudav) Release 1" is SimpleRSSConst::LibraryVersion.
  std::string SimpleRSSVersion() const;

  /// What the last load repaired or left out, newest last, each "<where>: <message>": a field
  /// or optional part that could not be read ("item 3: Required Field Missing. Field: source
  /// -> url"), an unreadable date, a document not in its declared encoding (UTF-8 under a
  /// Latin-1 declaration, UTF-8 encoded twice: both read as UTF-8), an undeclared entity or a
  /// character reference XML forbids ("line 12: ..."). Cleared at each load.
  const std::vector<std::string>& Warnings() const { return FWarnings; }
  /// Off by default. On, the first of those problems fails the load instead, with the exception
  /// it is reported by (the message without the place), as a feed that must be read whole
  /// needs. Off, a document that stops being well-formed after some complete element (a
  /// truncated download, a stray "<") is read up to the fault (TXMLDocument::Recover): the
  /// channel and every item whose end tag comes before the fault, with the last load warning
  /// "line <n>, column <c>, byte <offset>: <reason>, read up to there". An
  /// element the fault cuts short is left out (an item, a channel element), though the
  /// channel (Atom: the feed) the fault lies in is read for what ends before it.
  bool Strict() const { return FStrict; }
  /// Sets strict mode for the next load.
  void SetStrict(bool value) { FStrict = value; }
  /// On by default: the writers put a comment naming the library and the time of writing at
  /// the top of the document ("XML Generated by SimpleRSS <address> at <time>"), the time
  /// being SOURCE_DATE_EPOCH in UTC when that variable is set, so that a build writes the
  /// same document each time. Off, they leave that comment out (the RSS writer's licence
  /// comments stay), and the same model always gives the same document.
  bool WriteGeneratorComment() const { return FWriteGeneratorComment; }
  /// Sets whether the writers add the generator comment.
  void SetWriteGeneratorComment(bool value) { FWriteGeneratorComment = value; }
  /// Unset by default. Set, the generator comment names this moment, in local time, instead
  /// of the current time; it wins over SOURCE_DATE_EPOCH (which is then not read). For a
  /// program with a clock of its own, such as a server whose tests set the time. Kept across
  /// loads and writes.
  std::optional<std::time_t> GeneratorTime() const { return FGeneratorTime; }
  /// Sets (or, with std::nullopt, clears) the moment the generator comment names.
  void SetGeneratorTime(std::optional<std::time_t> moment) { FGeneratorTime = moment; }
  ///@{
  /// The document's own address: relative addresses in it (links, enclosures, images) are
  /// resolved against it where no xml:base applies. LoadFromHTTP sets it to the final URL
  /// after redirections; empty until set (a load from a file leaves it so, and addresses
  /// then stay relative); kept across loads.
  const std::string& DocumentURL() const { return FDocumentURL; }
  void SetDocumentURL(std::string url) { FDocumentURL = std::move(url); }
  ///@}
  /// The owner given to the constructor, or nullptr.
  TPersistent* Owner() const { return FOwner; }

  /// The event fired at the end of construction, if any.
  const TNotifyEvent& OnCreate() const { return FOnCreate; }
  /// Replaces the construction event (only useful before copying it elsewhere).
  void SetOnCreate(TNotifyEvent value) { FOnCreate = std::move(value); }
  /// Held for callers of the writers; no operation of the library fires it.
  const TNotifyEvent& OnGenerateXML() const { return FOnGenerateXML; }
  /// Replaces the writing event; nothing fires it.
  void SetOnGenerateXML(TNotifyEvent value) { FOnGenerateXML = std::move(value); }
  /// Fired after a document has been read successfully.
  const TNotifyEvent& OnParseXML() const { return FOnParseXML; }
  /// Replaces the event fired after each successful read.
  void SetOnParseXML(TNotifyEvent value) { FOnParseXML = std::move(value); }
  /// The item event; empty unless set.
  const TItemEvent& OnItem() const { return FOnItem; }
  /// Sets the event each read calls with each item once the item is read whole (its fields,
  /// parts, categories and the date it defaults to) and is the last of Items(), in document
  /// order, in every format. Never called for an item left out (one a fault in the document cuts
  /// short), nor by a load that fails before the items are walked (a document that is not
  /// well-formed and not recovered, an unknown format); a read that fails further on (in strict
  /// mode, on what defines the feed) has called it for each item before the failure. iaStop ends
  /// the read after that item, and the read succeeds (OnParseXML fires) with the channel and
  /// Items() as read so far: a channel element after the item is not read (a JSON Feed's own keys
  /// are, wherever they stand beside its items), and Warnings() hold what was found up to there.
  /// The document is loaded whole all the same. An exception the event throws ends the read and is
  /// passed on, the model keeping what was read. Kept across loads; an empty event lets every item
  /// be read.
  void SetOnItem(TItemEvent value) { FOnItem = std::move(value); }

  /// Fetches url with IndyHTTP into memory and loads what arrived (LoadFromStream).
  /// Without a client throws ESimpleRSSException "Required Component Missing. Component:
  /// idHTTP" and does nothing else. A failed fetch throws the client's EHTTPError (an error
  /// status as EHTTPStatusError, a connection failure, a time-out...) and loads nothing: the
  /// model, the document and DocumentURL stay as they were. A body that is not a feed fails
  /// as LoadFromStream does.
  /// The answer's address after redirections, or the Content-Location it names (resolved
  /// against that address), becomes DocumentURL (the base of relative links) before the
  /// document is read; a failed load puts the previous one back. The
  /// charset of an XML Content-Type (application/rss+xml; charset=...) overrides the XML
  /// declaration's encoding, a byte-order mark overriding both (RFC 7303); other types are
  /// read as a file is.
  /// With validators in known, the request is conditional (THTTPClient::GetIfChanged): a 304
  /// answer loads nothing, changes nothing and returns NotModified.
  /// Returns what the client said of the answer: final URL, validators, a permanent move.
  THTTPResponse LoadFromHTTP(const std::string& url, const THTTPValidators& known = {});
  /// Clears the warnings, ClearXML, loads the stream from its first byte (a stream that cannot
  /// seek, such as a pipe, from where it stands) to its end, then ParseXML. A document that is
  /// not well-formed (in strict mode, or with nothing complete before the fault: see Strict),
  /// the empty stream included, throws EDOMParseError, leaves the document inactive and
  /// channel, items, Version and XMLType as they were.
  /// A document whose first byte after blanks (space, tab, line feed, carriage return) and a
  /// UTF-8 byte-order mark is '{' is read as a JSON Feed instead (TSimpleParserJSONFeed, whose
  /// header comment gives its limits and errors): its bytes become JSONDocument(), XMLFile()
  /// stays empty, XMLType becomes xtJSONFeed and Version "1" or "1.1". Text that is not JSON,
  /// or JSON that is not a JSON Feed, throws ESimpleRSSException and leaves channel, items,
  /// Version and XMLType as they were.
  void LoadFromStream(std::istream& stream);
  /// LoadFromStream over a caller's buffer holding a whole document: the same checks, warnings
  /// and strictness (an undefined entity, bytes not in the declared encoding, a reader's
  /// repair: each a warning, or in strict mode the failure), the same errors with the same
  /// messages, and the same model after failure. The bytes are copied once, into the document
  /// (whose names and values point into its own text); the buffer need not outlive the call.
  void LoadFromMemory(std::string_view document);
  /// The same over raw bytes.
  void LoadFromMemory(std::span<const std::byte> document);
  /// Replaces the XML document by a new, empty, active one with the default options, and
  /// empties JSONDocument().
  void ClearXML();
  /// Reads XMLFile() only (a JSON Feed is read by the loads). Replaces channel and items by
  /// fresh ones and the warnings by the document's load
  /// warnings, then detects the format from the root name with
  /// A-Z lower-cased: "rdf:rdf", "rss" (xtiTunes when the root has an attribute named itunes or
  /// declares xmlns:itunes), "feed". Any other root (or none) throws ESimpleRSSException
  /// "unkown format: <root name as written>", keeping XMLType and Version. Otherwise sets
  /// XMLType, takes Version from a version attribute (an empty one too), runs that format's
  /// reader and, when it succeeds, fires OnParseXML. A reader failure (what defines the feed,
  /// or in strict mode any warning) is passed on and the model keeps what was read before it.
  void ParseXML();

 private:
  friend class TSimpleParserBase;

  // The load of a document whose first byte after blanks is '{'; text is its whole content.
  void LoadJSONFeed(std::string text);

  TPersistent* FOwner;
  std::unique_ptr<TRSSChannel> FChannel;
  std::unique_ptr<TRSSItems> FItems;
  std::string FVersion;
  TXMLType FXMLType;
  std::unique_ptr<TXMLDocument> FXMLFile;
  std::string FJSONDocument;
  THTTPClient* FIndyHTTP = nullptr;
  TNotifyEvent FOnParseXML;
  TNotifyEvent FOnCreate;
  TNotifyEvent FOnGenerateXML;
  TItemEvent FOnItem;
  std::vector<std::string> FWarnings;
  bool FStrict = false;
  bool FWriteGeneratorComment = true;
  std::optional<std::time_t> FGeneratorTime;
  std::string FDocumentURL;
};

/// Base of the per-format reader/writer classes; one object serves one run on one component.
class SIMPLERSS_API TSimpleParserBase {
 public:
  /// Binds the reader or writer to simpleRSS, which must outlive it.
  explicit TSimpleParserBase(TSimpleRSS* simpleRSS) : FSimpleRSS(simpleRSS) {}
  virtual ~TSimpleParserBase() = default;
  /// Writes the component's model into a fresh XML document of the component. The writers
  /// throw ESimpleRSSException "SOURCE_DATE_EPOCH is not a number of seconds since 1970:
  /// '<value>'" when that variable is set to anything but whole seconds and the component
  /// writes its generator comment (WriteGeneratorComment).
  virtual void Generate() = 0;
  /// Reads the component's XML document into its (freshly reset) model.
  virtual void Parse() = 0;

 protected:
  /// The component's warnings, for a reader to add to.
  std::vector<std::string>& Warnings() { return FSimpleRSS->FWarnings; }
  /// The component's JSON Feed text, for the JSON Feed writer to fill.
  std::string& JSONDocument() { return FSimpleRSS->FJSONDocument; }

  /// The component this object reads into or writes from.
  TSimpleRSS* FSimpleRSS;
};

/// RSS 0.9x / 2.0. Parse: feed/read/rss_reader.cpp; Generate: feed/write/rss_writer.cpp.
class SIMPLERSS_API TSimpleParserRSS : public TSimpleParserBase {
 public:
  using TSimpleParserBase::TSimpleParserBase;
  void Generate() override;
  void Parse() override;
};

/// RSS 2.0 with the iTunes podcast extension.
class SIMPLERSS_API TSimpleParseriTunes : public TSimpleParserBase {
 public:
  using TSimpleParserBase::TSimpleParserBase;
  void Generate() override;
  void Parse() override;
};

/// RDF Site Summary (RSS 1.0).
class SIMPLERSS_API TSimpleParserRDF : public TSimpleParserBase {
 public:
  using TSimpleParserBase::TSimpleParserBase;
  void Generate() override;
  void Parse() override;
};

/// Atom 0.3 and 1.0. Generate writes Atom 1.0 (RFC 4287): feed/write/atom_writer.cpp.
class SIMPLERSS_API TSimpleParserAtom : public TSimpleParserBase {
 public:
  using TSimpleParserBase::TSimpleParserBase;
  void Generate() override;
  void Parse() override;
};

/// JSON Feed 1.0 and 1.1. Parse: feed/read/json_feed_reader.cpp reads JSONDocument();
/// Generate: feed/write/json_feed_writer.cpp writes JSON Feed 1.1 into JSONDocument().
///
/// Reading: the document must be at most 64 MiB, nest at most 64 levels and be JSON (RFC 8259)
/// whose numbers fit 64 bits, its root an object whose version is a JSON Feed version URL
/// ("https://jsonfeed.org/version/1", ".../1.1"; http too). Each failure throws
/// ESimpleRSSException before the model is touched: "JSON Feed: the document is larger than
/// 64 MiB", "JSON Feed: nested deeper than 64 levels", "JSON Feed: not valid JSON: <what the
/// parser found>", "unkown format: JSON without a JSON Feed version", "unkown format: JSON
/// Feed version <url>". Bytes that are not UTF-8 are read as U+FFFD with the warning "JSON
/// Feed: bytes that are not UTF-8 read as U+FFFD" (strict: the failure "JSON Feed: bytes that
/// are not UTF-8"). A fault of one key is a warning "<channel|item N>: <message>" and loses
/// only that key: a missing title, items or item id ("Required Field Missing. Field: item ->
/// id"), a value of the wrong type ("title is a number, not a string"), a number out of its
/// range ("attachment 1 -> size_in_bytes: -5 is not a number of bytes"), a date that is not
/// one, a key repeated in its object (the first is read). Strict mode makes the first warning
/// the failure, with its message. Keys beginning with "_" (extensions) of the feed object and
/// of each item are kept as compact JSON text (TRSSChannel::Extras, TRSSItem::Extras) and
/// written back; those inside authors, attachments and hubs, whose parts in the model have no
/// room for them, are passed over, as are keys no version defines and null values, without a
/// warning, as JSON Feed asks of readers.
/// Writing: JSON Feed 1.1, indented by two blanks, into JSONDocument(); XMLFile() is emptied.
/// The first of the authors goes out as author too, for readers of 1.0; the kept extensions
/// after the keys JSON Feed defines. An extension whose key does not begin with "_" or whose
/// value is not JSON fails the write with ESimpleRSSException "JSON Feed: the extension key
/// '<key>' does not begin with _" or "JSON Feed: the extension <key> is not JSON: <value>".
/// JSON has no comments: the generator comment (and SOURCE_DATE_EPOCH) play no part.
class SIMPLERSS_API TSimpleParserJSONFeed : public TSimpleParserBase {
 public:
  using TSimpleParserBase::TSimpleParserBase;
  void Generate() override;
  void Parse() override;
};

}  // namespace simplerss
