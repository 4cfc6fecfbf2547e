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

namespace simplerss {

namespace {

constexpr TXMLDocOptions kConstructionOptions =
    doNodeAutoCreate | doNodeAutoIndent | doAttrNull | doAutoPrefix;

}  // namespace

std::string XMLTypeName(TXMLType type) {
  static constexpr std::array<std::string_view, 4> kNames = {"xtRDF", "xtRSS", "xtAtom",
                                                             "xtiTunes"};
  if (type < 0 || static_cast<size_t>(type) >= kNames.size())
    throw std::out_of_range("TXMLType " + std::to_string(type));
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
  if (!value) throw std::invalid_argument("TSimpleRSS::SetChannel: no channel");
  FChannel = std::move(value);
}

void TSimpleRSS::SetItems(std::unique_ptr<TRSSItems> value) {
  if (!value) throw std::invalid_argument("TSimpleRSS::SetItems: no item collection");
  FItems = std::move(value);
}

std::string TSimpleRSS::SimpleRSSVersion() const {
  return std::string(SimpleRSSConst::LibraryVersion);
}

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
  // From the first byte where the stream can seek; a pipe is read from where it stands.
  stream.clear();
  stream.seekg(0, std::ios::beg);
  if (stream.fail()) stream.clear();
  FXMLFile->LoadFromStream(stream);
  ParseXML();
}

void TSimpleRSS::LoadFromMemory(std::string_view document) {
  FWarnings.clear();
  ClearXML();
  FXMLFile->SetStrict(FStrict);
  FXMLFile->LoadFromString(document);
  ParseXML();
}

void TSimpleRSS::LoadFromMemory(std::span<const std::byte> document) {
  LoadFromMemory(std::string_view(reinterpret_cast<const char*>(document.data()), document.size()));
}

void TSimpleRSS::ClearXML() {
  FXMLFile->SetActive(false);
  FXMLFile = std::make_unique<TXMLDocument>();
}

void TSimpleRSS::ParseXML() {
  FChannel = std::make_unique<TRSSChannel>();
  FItems = std::make_unique<TRSSItems>(this);
  FWarnings = FXMLFile->Warnings();

  {
    const xml::TElementTree tree(FXMLFile->DocumentElement(), FDocumentURL);
    const xml::TElement root = tree.Root();
    const TFeedFormat* format = RecogniseFeedFormat(root);
    if (format == nullptr)
      throw ESimpleRSSException("unkown format: " + std::string(root ? root.Name() : ""));
    FXMLType = format->Type;
    // A present but empty attribute still sets the empty version.
    if (const xml::TAttribute version = root.Attribute("version"))
      FVersion = std::string(version.Value());
  }

  MakeParser(FXMLType, this)->Parse();
  if (FOnParseXML) FOnParseXML(this);
}

}  // namespace simplerss
