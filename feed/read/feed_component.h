// TSimpleRSS, the feed component: owns a channel, its items and the XML document they are
// read from or written to; fetches or takes a document, detects its format by the root
// element and runs that format's reader.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "feed/export.h"
#include "feed/http/http_client.h"
#include "feed/model/channel.h"
#include "feed/model/errors.h"
#include "feed/model/item.h"
#include "feed/model/persistent.h"
#include "feed/xml/xml_document.h"

namespace simplerss {

enum TXMLType : int { xtRDF, xtRSS, xtAtom, xtiTunes };

// The enumerator's name ("xtRSS").
SIMPLERSS_API std::string XMLTypeName(TXMLType type);

class TSimpleRSS;
using TNotifyEvent = std::function<void(TSimpleRSS* sender)>;

class SIMPLERSS_API TSimpleRSS : public TPersistent {
 public:
  // owner is optional and not used beyond Owner(). Fires onCreate as the last step when
  // given (the event cannot be assigned before a constructor runs otherwise).
  explicit TSimpleRSS(TPersistent* owner = nullptr, TNotifyEvent onCreate = {});
  ~TSimpleRSS() override;

  TRSSChannel* Channel() const { return FChannel.get(); }
  // Holds the given channel in place of its own (destroying the one replaced) and destroys it
  // later like its own. Throws std::invalid_argument for a null channel.
  void SetChannel(std::unique_ptr<TRSSChannel> value);
  TRSSItems* Items() const { return FItems.get(); }
  // As SetChannel, for the item collection.
  void SetItems(std::unique_ptr<TRSSItems> value);
  // "2.0" until set or read from a root's version attribute.
  const std::string& Version() const { return FVersion; }
  void SetVersion(std::string value) { FVersion = std::move(value); }
  // Format of the last document parsed; xtRSS at first.
  TXMLType XMLType() const { return FXMLType; }
  void SetXMLType(TXMLType value) { FXMLType = value; }
  TXMLDocument* XMLFile() const { return FXMLFile.get(); }
  // Not owned; must outlive its use by LoadFromHTTP.
  THTTPClient* IndyHTTP() const { return FIndyHTTP; }
  void SetIndyHTTP(THTTPClient* value) { FIndyHTTP = value; }
  // Always "ver 0.4 (ZovaVudav) Release 1".
  std::string SimpleRSSVersion() const;

  // What the last load repaired or left out, newest last, each "<where>: <message>": a field
  // or optional part that could not be read ("item 3: Required Field Missing. Field: source
  // -> url"), an unreadable date, a document not in its declared encoding, an undeclared
  // entity or a character reference XML forbids ("line 12: ..."). Cleared at each load.
  const std::vector<std::string>& Warnings() const { return FWarnings; }
  // Off by default. On, the first of those problems fails the load instead, with the exception
  // it is reported by (the message without the place), as a feed that must be read whole
  // needs.
  bool Strict() const { return FStrict; }
  void SetStrict(bool value) { FStrict = value; }
  /// The document's own address: relative addresses in it (links, enclosures, images) are
  /// resolved against it where no xml:base applies. Empty until set (a load from a file
  /// leaves it so, and addresses then stay relative); kept across loads.
  const std::string& DocumentURL() const { return FDocumentURL; }
  void SetDocumentURL(std::string url) { FDocumentURL = std::move(url); }
  TPersistent* Owner() const { return FOwner; }

  const TNotifyEvent& OnCreate() const { return FOnCreate; }
  void SetOnCreate(TNotifyEvent value) { FOnCreate = std::move(value); }
  // Held for callers of the writers; no operation of the library fires it.
  const TNotifyEvent& OnGenerateXML() const { return FOnGenerateXML; }
  void SetOnGenerateXML(TNotifyEvent value) { FOnGenerateXML = std::move(value); }
  // Fired after a document has been read successfully.
  const TNotifyEvent& OnParseXML() const { return FOnParseXML; }
  void SetOnParseXML(TNotifyEvent value) { FOnParseXML = std::move(value); }

  // Fetches url with IndyHTTP into memory and loads what arrived, even after a failed fetch.
  // Without a client throws ESimpleRSSException "Required Component Missing. Component:
  // idHTTP" and does nothing else. A load failure is passed on in place of the fetch failure
  // (after an error status the empty body gives the parser's EDOMParseError); when the load
  // succeeds, a fetch failure is passed on after it.
  void LoadFromHTTP(const std::string& url);
  // Clears the warnings, ClearXML, loads the stream from its first byte (a stream that cannot
  // seek, such as a pipe, from where it stands) to its end, then ParseXML. A document that is
  // not well-formed, the empty stream included, throws EDOMParseError, leaves the document
  // inactive and channel, items, Version and XMLType as they were.
  void LoadFromStream(std::istream& stream);
  // Replaces the XML document by a new, empty, active one with the default options.
  void ClearXML();
  // Replaces channel and items by fresh ones and the warnings by the document's load
  // warnings, then detects the format from the root name with
  // A-Z lower-cased: "rdf:rdf", "rss" (xtiTunes when the root has an attribute named itunes or
  // declares xmlns:itunes), "feed". Any other root (or none) throws ESimpleRSSException
  // "unkown format: <root name as written>", keeping XMLType and Version. Otherwise sets
  // XMLType, takes Version from a version attribute (an empty one too), runs that format's
  // reader and, when it succeeds, fires OnParseXML. A reader failure (what defines the feed,
  // or in strict mode any warning) is passed on and the model keeps what was read before it.
  void ParseXML();

 private:
  friend class TSimpleParserBase;

  TPersistent* FOwner;
  std::unique_ptr<TRSSChannel> FChannel;
  std::unique_ptr<TRSSItems> FItems;
  std::string FVersion;
  TXMLType FXMLType;
  std::unique_ptr<TXMLDocument> FXMLFile;
  THTTPClient* FIndyHTTP = nullptr;
  TNotifyEvent FOnParseXML;
  TNotifyEvent FOnCreate;
  TNotifyEvent FOnGenerateXML;
  std::vector<std::string> FWarnings;
  bool FStrict = false;
  std::string FDocumentURL;
};

// Base of the per-format reader/writer classes; one object serves one run on one component.
class SIMPLERSS_API TSimpleParserBase {
 public:
  explicit TSimpleParserBase(TSimpleRSS* simpleRSS) : FSimpleRSS(simpleRSS) {}
  virtual ~TSimpleParserBase() = default;
  // Writes the component's model into a fresh XML document of the component.
  virtual void Generate() = 0;
  // Reads the component's XML document into its (freshly reset) model.
  virtual void Parse() = 0;

 protected:
  // The component's warnings, for a reader to add to.
  std::vector<std::string>& Warnings() { return FSimpleRSS->FWarnings; }

  TSimpleRSS* FSimpleRSS;
};

// RSS 0.9x / 2.0. Parse: feed/read/rss_reader.cpp; Generate: feed/write/rss_writer.cpp.
class SIMPLERSS_API TSimpleParserRSS : public TSimpleParserBase {
 public:
  using TSimpleParserBase::TSimpleParserBase;
  void Generate() override;
  void Parse() override;
};

// RSS 2.0 with the iTunes podcast extension.
class SIMPLERSS_API TSimpleParseriTunes : public TSimpleParserBase {
 public:
  using TSimpleParserBase::TSimpleParserBase;
  void Generate() override;
  void Parse() override;
};

// RDF Site Summary (RSS 1.0).
class SIMPLERSS_API TSimpleParserRDF : public TSimpleParserBase {
 public:
  using TSimpleParserBase::TSimpleParserBase;
  void Generate() override;
  void Parse() override;
};

// Atom 0.3 and 1.0. Generate writes Atom 1.0 (RFC 4287): feed/write/atom_writer.cpp.
class SIMPLERSS_API TSimpleParserAtom : public TSimpleParserBase {
 public:
  using TSimpleParserBase::TSimpleParserBase;
  void Generate() override;
  void Parse() override;
};

}  // namespace simplerss
