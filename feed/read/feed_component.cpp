// The feed component: construction, loading over HTTP or from a stream, and the one place where
// a document's format is recognised and its reader chosen.
#include "feed/read/feed_component.h"

#include <array>
#include <exception>
#include <istream>
#include <sstream>
#include <stdexcept>

#include "feed/model/simple_rss_const.h"

namespace simplerss {

namespace {

constexpr TXMLDocOptions kConstructionOptions =
    doNodeAutoCreate | doNodeAutoIndent | doAttrNull | doAutoPrefix;

// Lower-cases A to Z only, so names in other scripts compare as written.
std::string LowerAscii(std::string_view text) {
  std::string result(text);
  for (char& c : result)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return result;
}

// An attribute named itunes, a declaration of the itunes prefix, or a declaration of the iTunes
// or podcast namespace under any prefix (xmlns:it="...podcast-1.0.dtd").
bool MentionsiTunes(TXMLNode root) {
  TXMLNodeList attributes = root.AttributeNodes();
  for (int i = 0; i < attributes.Count(); ++i) {
    const TXMLNode attribute = attributes.Nodes(i);
    std::string_view name = attribute.NodeName();
    if (name == "itunes" || name == "xmlns:itunes") return true;
    if (!name.starts_with("xmlns:")) continue;
    const std::string uri = LowerAscii(attribute.RawAttribute().value());
    if (uri.find("itunes.com/dtds/podcast-1.0.dtd") != std::string::npos ||
        uri.find("podcastindex.org/namespace/") != std::string::npos ||
        uri.find("podcastindex-org/podcast-namespace") != std::string::npos)
      return true;
  }
  return false;
}

std::unique_ptr<TSimpleParserBase> MakeReader(TXMLType type, TSimpleRSS* simpleRSS) {
  switch (type) {
    case xtRDF:
      return std::make_unique<TSimpleParserRDF>(simpleRSS);
    case xtRSS:
      return std::make_unique<TSimpleParserRSS>(simpleRSS);
    case xtAtom:
      return std::make_unique<TSimpleParserAtom>(simpleRSS);
    case xtiTunes:
      return std::make_unique<TSimpleParseriTunes>(simpleRSS);
  }
  throw ESimpleRSSException("No reader for document type " + std::to_string(type));
}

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
  FChannel.reset();
  FItems.reset();
  FXMLFile.reset();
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

void TSimpleRSS::LoadFromHTTP(const std::string& url) {
  if (!FIndyHTTP) throw ESimpleRSSException("Required Component Missing. Component: idHTTP");
  std::stringstream buffer;
  std::exception_ptr fetchFailure;
  try {
    FIndyHTTP->Get(url, buffer);
  } catch (...) {
    // Kept, not dropped: what arrived is loaded first, and a load failure takes precedence.
    fetchFailure = std::current_exception();
  }
  buffer.clear();
  buffer.seekg(0);
  LoadFromStream(buffer);
  if (fetchFailure) std::rethrow_exception(fetchFailure);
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

void TSimpleRSS::ClearXML() {
  FXMLFile->SetActive(false);
  FXMLFile = std::make_unique<TXMLDocument>();
}

void TSimpleRSS::ParseXML() {
  FChannel = std::make_unique<TRSSChannel>();
  FItems = std::make_unique<TRSSItems>(this);
  FWarnings = FXMLFile->Warnings();

  TXMLNode root = FXMLFile->DocumentElement();
  const std::string name(root ? root.NodeName() : std::string_view());
  const std::string lowered = LowerAscii(name);
  if (lowered == "rdf:rdf")
    FXMLType = xtRDF;
  else if (lowered == "rss")
    FXMLType = MentionsiTunes(root) ? xtiTunes : xtRSS;
  else if (lowered == "feed")
    FXMLType = xtAtom;
  else
    throw ESimpleRSSException("unkown format: " + name);

  // A present but empty attribute reads as null; it still sets the empty version.
  if (TXMLNode version = root.AttributeNodes().FindNode("version")) {
    TXMLValue value = version.NodeValue();
    FVersion = value.IsNull() ? std::string() : value.AsString();
  }

  MakeReader(FXMLType, this)->Parse();
  if (FOnParseXML) FOnParseXML(this);
}

}  // namespace simplerss
