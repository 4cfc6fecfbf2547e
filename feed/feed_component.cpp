// The feed component: construction, loading over HTTP or from a stream, and reading: the
// format table recognises the document, its reader builds the model.
#include "feed/feed_component.h"

#include <array>
#include <exception>
#include <istream>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "feed/feed_formats_p.h"
#include "feed/http/content_type_p.h"
#include "feed/model/simple_rss_const.h"
#include "feed/model/uri.h"
#include "feed/read/reading_p.h"
#include "feed/version.h"
#include "feed/xml/stream_tree_p.h"

namespace simplerss {

namespace {

constexpr TXMLDocOptions kConstructionOptions =
    doNodeAutoCreate | doNodeAutoIndent | doAttrNull | doAutoPrefix;

// JSON Feed -----------------------------------------------------------------------------------

// The room past the end a JSON Feed's text is given, so the parser need not copy it to pad it
// (simdjson reads up to 64 bytes past the end).
constexpr std::size_t kJSONPadding = 64;

// What may come before the '{' of a JSON document: JSON's blanks.
bool IsJSONBlank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Whether text is to be read as JSON: its first byte after a UTF-8 byte-order mark and blanks
// is '{'.
bool StartsAsJSON(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  const std::size_t first = text.find_first_not_of(" \t\n\r");
  return first != std::string_view::npos && text[first] == '{';
}

// A copy of text with room past the end.
std::string PaddedCopy(std::string_view text) {
  std::string copy;
  copy.reserve(text.size() + kJSONPadding);
  copy.assign(text);
  return copy;
}

// The rest of stream, with room past the end: in one read when the stream can tell its size.
std::string ReadRest(std::istream& stream) {
  const std::istream::pos_type start = stream.tellg();
  if (start != std::istream::pos_type(-1) && stream.seekg(0, std::ios::end)) {
    const auto size = static_cast<std::size_t>(stream.tellg() - start);
    stream.seekg(start);
    std::string text;
    text.reserve(size + kJSONPadding);
    text.resize(size);
    stream.read(text.data(), static_cast<std::streamsize>(size));
    text.resize(static_cast<std::size_t>(stream.gcount()));
    return text;
  }
  stream.clear();
  std::ostringstream whole;
  whole << stream.rdbuf();
  return PaddedCopy(std::move(whole).str());
}

// A JSON document's text without its byte-order mark.
std::string WithoutMark(std::string text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  return text;
}

}  // namespace

std::string XMLTypeName(TXMLType type) {
  static constexpr std::array<std::string_view, 5> kNames = {"xtRDF", "xtRSS", "xtAtom", "xtiTunes",
                                                             "xtJSONFeed"};
  if (type < 0 || static_cast<size_t>(type) >= kNames.size())
    throw ERangeError("TXMLType " + std::to_string(type));
  return std::string(kNames[static_cast<size_t>(type)]);
}

TSimpleRSS::TSimpleRSS(TPersistent* owner, TNotifyEvent onCreate)
    : FOwner(owner),
      FChannel(std::make_unique<TRSSChannel>()),
      FItems(std::make_unique<TRSSItems>(this)),
      FVersion("2.0"),
      FXMLType(xtRSS),
      FXMLFile(std::make_unique<TXMLDocument>()),
      FOnCreate(std::move(onCreate)) {
  FXMLFile->SetOptions(kConstructionOptions);
  if (FOnCreate) FOnCreate(this);
}

TSimpleRSS::TSimpleRSS(TSimpleRSS&& other) noexcept
    : TPersistent(),
      FOwner(other.FOwner),
      FChannel(std::move(other.FChannel)),
      FItems(std::move(other.FItems)),
      FVersion(std::move(other.FVersion)),
      FXMLType(other.FXMLType),
      FXMLFile(std::move(other.FXMLFile)),
      FJSONDocument(std::move(other.FJSONDocument)),
      FIndyHTTP(other.FIndyHTTP),
      FOnParseXML(std::move(other.FOnParseXML)),
      FOnCreate(std::move(other.FOnCreate)),
      FOnGenerateXML(std::move(other.FOnGenerateXML)),
      FWarnings(std::move(other.FWarnings)),
      FStrict(other.FStrict),
      FWriteGeneratorComment(other.FWriteGeneratorComment),
      FGeneratorTime(other.FGeneratorTime),
      FDocumentURL(std::move(other.FDocumentURL)) {
  if (FItems) FItems->SetOwner(this);
}

TSimpleRSS& TSimpleRSS::operator=(TSimpleRSS&& other) noexcept {
  if (this == &other) return *this;
  // In the destructor's order: the document first.
  FXMLFile = std::move(other.FXMLFile);
  FChannel = std::move(other.FChannel);
  FItems = std::move(other.FItems);
  if (FItems) FItems->SetOwner(this);
  FOwner = other.FOwner;
  FVersion = std::move(other.FVersion);
  FXMLType = other.FXMLType;
  FIndyHTTP = other.FIndyHTTP;
  FOnParseXML = std::move(other.FOnParseXML);
  FOnCreate = std::move(other.FOnCreate);
  FOnGenerateXML = std::move(other.FOnGenerateXML);
  FWarnings = std::move(other.FWarnings);
  FStrict = other.FStrict;
  FWriteGeneratorComment = other.FWriteGeneratorComment;
  FGeneratorTime = other.FGeneratorTime;
  FDocumentURL = std::move(other.FDocumentURL);
  FJSONDocument = std::move(other.FJSONDocument);
  return *this;
}

TSimpleRSS::~TSimpleRSS() {
  // The document first: its few large blocks go back before the model's many small ones, so
  // the allocator need not merge all of those at once as each large block returns (glibc
  // coalesces freed small blocks only when a large one is freed or asked for).
  FXMLFile.reset();
  FChannel.reset();
  FItems.reset();
}

// Channel and items always exist: readers, writers and getters rely on it.
void TSimpleRSS::SetChannel(std::unique_ptr<TRSSChannel> value) {
  if (!value) throw EArgumentError("TSimpleRSS::SetChannel: no channel");
  FChannel = std::move(value);
}

void TSimpleRSS::SetItems(std::unique_ptr<TRSSItems> value) {
  if (!value) throw EArgumentError("TSimpleRSS::SetItems: no item collection");
  FItems = std::move(value);
  FItems->SetOwner(this);
}

std::string TSimpleRSS::SimpleRSSVersion() const { return SIMPLERSS_VERSION; }

THTTPResponse TSimpleRSS::LoadFromHTTP(const std::string& url, const THTTPValidators& known) {
  if (!FIndyHTTP) throw ESimpleRSSException("Required Component Missing. Component: idHTTP");
  std::ostringstream received;
  // A transport failure is passed on as it is: nothing arrived that could be read.
  THTTPResponse response = FIndyHTTP->GetIfChanged(url, known, received);
  if (response.NotModified) return response;
  std::string bytes = std::move(received).str();
  http::DeclareCharset(bytes, http::XMLCharset(response.ContentType));
  std::string address = response.URL.empty() ? url : response.URL;
  // A Content-Location names the document's own address, the base of its relative links.
  if (!response.ContentLocation.empty()) address = ResolveURI(address, response.ContentLocation);
  std::string previousURL = std::exchange(FDocumentURL, std::move(address));
  try {
    std::istringstream document(std::move(bytes));
    LoadFromStream(document);
  } catch (...) {
    FDocumentURL = std::move(previousURL);
    throw;
  }
  return response;
}

void TSimpleRSS::LoadFromStream(std::istream& stream) {
  FWarnings.clear();
  ClearXML();
  FXMLFile->SetStrict(FStrict);
  FXMLFile->SetRecover(true);
  // Only a streamed read (see ParseXML) reads the kept text; the others parse it at once.
  FXMLFile->SetDeferTree(FOnItem && !FStrict);
  // From the first byte where the stream can seek; a pipe is read from where it stands.
  stream.clear();
  stream.seekg(0, std::ios::beg);
  if (stream.fail()) stream.clear();
  // Only a document that may be JSON (or starts with blanks) is read whole before choosing;
  // the others go to the XML layer as a stream.
  const int first = stream.peek();
  if (first != '{' && first != 0xEF && !IsJSONBlank(first)) {
    FXMLFile->LoadFromStream(stream);
    ParseXML();
    return;
  }
  std::string text = ReadRest(stream);
  if (StartsAsJSON(text)) return LoadJSONFeed(WithoutMark(std::move(text)));
  FXMLFile->LoadFromString(text);
  ParseXML();
}

void TSimpleRSS::LoadFromMemory(std::string_view document) {
  FWarnings.clear();
  ClearXML();
  FXMLFile->SetStrict(FStrict);
  FXMLFile->SetRecover(true);
  // Only a streamed read (see ParseXML) reads the kept text; the others parse it at once.
  FXMLFile->SetDeferTree(FOnItem && !FStrict);
  if (StartsAsJSON(document)) return LoadJSONFeed(WithoutMark(PaddedCopy(document)));
  FXMLFile->LoadFromString(document);
  ParseXML();
}

void TSimpleRSS::LoadJSONFeed(std::string text) {
  FJSONDocument = std::move(text);
  MakeParser(xtJSONFeed, this)->Parse();
  if (FOnParseXML) FOnParseXML(this);
}

void TSimpleRSS::LoadFromMemory(std::span<const std::byte> document) {
  LoadFromMemory(std::string_view(reinterpret_cast<const char*>(document.data()), document.size()));
}

void TSimpleRSS::ClearXML() {
  FXMLFile->SetActive(false);
  FXMLFile = std::make_unique<TXMLDocument>();
  FJSONDocument = std::string();
}

void TSimpleRSS::ParseXML() {
  // A streamed read parses no more of a document than it reads, and holds one item's
  // elements at a time; but its parser takes about twice pugixml's time, so a whole read is
  // faster over the tree (doc/performance.md, "Reading without a tree"). The stream serves the
  // reads an item event may stop. It meets a fault only where it reads it: in strict mode,
  // where the event must not hear of the items of a document that then fails, the tree is
  // parsed first.
  const bool stream = !FXMLFile->DeferredText().empty() && FOnItem && !FStrict;
  TReadSource source{this, nullptr, 0};
  if (stream) {
    // What a document that fails as a tree leaves as it was.
    std::unique_ptr<TRSSChannel> channel = std::move(FChannel);
    std::unique_ptr<TRSSItems> items = std::move(FItems);
    const std::string version = FVersion;
    const TXMLType type = FXMLType;
    try {
      xml::TStreamTree tree(FXMLFile->DeferredText());
      source.Stream = &tree;
      try {
        ReadDocument(source);
        // A namesake walk (a channel's links) looked only at what was parsed then: one it
        // missed further on means the tree's read, which sees all at once, differs.
        if (!source.Stopped && xml::MissedNamesakes(tree)) throw xml::EStreamFallback();
      } catch (const xml::EStreamFallback&) {
        throw;
      } catch (...) {
        // The failure of a document the tree load would have refused is that refusal.
        tree.Finish();
        throw;
      }
      if (FOnParseXML) FOnParseXML(this);
      return;
    } catch (const xml::EStreamFallback&) {
      // Read as a tree instead, with its recovery and error texts; the items already told
      // are not told again.
      source.Stream = nullptr;
      FChannel = std::move(channel);
      FItems = std::move(items);
      FVersion = version;
      FXMLType = type;
    }
  }
  FXMLFile->DocumentElement();  // the tree, parsed now when the load deferred it
  ReadDocument(source);
  if (FOnParseXML) FOnParseXML(this);
}

void TSimpleRSS::ReadDocument(TReadSource& source) {
  FChannel = std::make_unique<TRSSChannel>();
  FItems = std::make_unique<TRSSItems>(this);
  FWarnings = FXMLFile->Warnings();
  const TReadSourceScope scope(source);
  {
    const std::unique_ptr<xml::TElementTree> tree =
        source.Stream != nullptr
            ? std::make_unique<xml::TElementTree>(*source.Stream, FDocumentURL)
            : std::make_unique<xml::TElementTree>(FXMLFile->DocumentElement(), FDocumentURL);
    const xml::TElement root = tree->Root();
    const TFeedFormat* format = RecogniseFeedFormat(root);
    if (format == nullptr)
      throw ESimpleRSSException("unkown format: " + std::string(root ? root.Name() : ""));
    FXMLType = format->Type;
    // A present but empty attribute still sets the empty version.
    if (const xml::TAttribute version = root.Attribute("version"))
      FVersion = std::string(version.Value());
  }
  MakeParser(FXMLType, this)->Parse();
}

}  // namespace simplerss
