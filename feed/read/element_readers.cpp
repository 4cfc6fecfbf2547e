// What the feed readers share (see element_readers_p.h): warnings, vocabularies, values,
// blocks, the channel rows and the item walk.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>

#include "feed/model/simple_rss_const.h"
#include "feed/model/text.h"
#include "feed/read/element_readers_p.h"
#include "feed/feed_component.h"
#include "feed/read/reader_helpers.h"
#include "feed/xml/namespaces.h"

namespace simplerss {

namespace {

constexpr const char* kNotSingleText = "Element does not contain a single text node";
constexpr const char* kNullInteger = "Could not convert variant of type (Null) into type (Integer)";
constexpr const char* kNullString = "Could not convert variant of type (Null) into type (String)";

// The names an item's categories are read from, after the rows' and the required ones.
constexpr std::string_view kItemCategory = "category";
constexpr std::string_view kItemSubject = "dc:subject";

}  // namespace

// Failures -------------------------------------------------------------------------------------

ESimpleRSSException RequiredFieldMissing(std::string_view path) {
  std::string message(SimpleRSSConst::RequiredFieldMissing);
  message += path;
  return ESimpleRSSException(message);
}

ESimpleRSSException RequiredFieldMissing(std::string_view parent, std::string_view field) {
  std::string path(parent);
  path += SimpleRSSConst::FieldPathSeparator;
  path += field;
  return RequiredFieldMissing(path);
}

// One read -------------------------------------------------------------------------------------

TReading::TReading(TSimpleRSS* simpleRSS, std::vector<std::string>& warnings, bool strict)
    : FSimpleRSS(simpleRSS), FWarnings(warnings), FStrict(strict) {}

TRSSChannel* TReading::Channel() const { return FSimpleRSS->Channel(); }

const TChildNames& TReading::ItemNames(const TItemTable& table) {
  for (const TIndexedTable& known : FItemNames) {
    if (known.Rows == table.Rows.data() && known.Count == table.Rows.size() &&
        known.Required[0] == table.Required[0] && known.Required[1] == table.Required[1])
      return *known.Names;
  }
  std::vector<std::string_view> names;
  for (const TItemRow& row : table.Rows) names.push_back(row.Name);
  names.push_back(table.Required[0]);
  names.push_back(table.Required[1]);
  names.push_back(kItemCategory);
  names.push_back(kItemSubject);
  FItemNames.push_back({table.Rows.data(), table.Rows.size(),
                        {table.Required[0], table.Required[1]},
                        std::make_unique<TChildNames>(names, names.size() - 2)});
  return *FItemNames.back().Names;
}

std::string TReading::Place() const {
  if (FElement.empty()) return "channel";
  return std::string(FElement) + " " + std::to_string(FNumber);
}

void TReading::Lenient(const ESimpleRSSException& failure) {
  if (FStrict) throw failure;
  FWarnings.push_back(Place() + ": " + failure.what());
}

void TReading::Recover(const std::exception& failure) {
  if (FStrict) throw;
  FWarnings.push_back(Place() + ": " + failure.what());
}

// Names ----------------------------------------------------------------------------------------

namespace {

// The vocabularies readers name by their usual prefix, whatever prefix a document binds them to.
struct TVocabulary {
  std::string_view Prefix;
  std::string_view URI;
};
constexpr TVocabulary kVocabularies[] = {
    {"dc", DublinCoreNamespace},
    {"content", ContentNamespace},
    {"atom", AtomNamespace},
    {"media", MediaRSSNamespace},
    {"dcterms", DublinCoreTermsNamespace},
    {"itunes", ITunesNamespace},
    {"itunes", "https://www.itunes.com/dtds/podcast-1.0.dtd"},  // as some publishers write it
    {"podcast", PodcastNamespace},
    {"podcast", "https://github.com/Podcastindex-org/podcast-namespace/blob/main/docs/1.0.md"},
};
// The RSS 1.0 and 0.90 vocabularies: whatever prefix binds them (rss:item), their elements
// are the RDF document's own.
constexpr std::string_view kOwnVocabularies[] = {"http://purl.org/rss/1.0/",
                                                 "http://my.netscape.com/rdf/simple/0.9/"};
// The prefix given to an element of a namespace no reader names: it matches no name.
constexpr std::string_view kForeign = "#foreign";

// Namespace names compared as publishers write them: letter case and a final "/" vary.
bool SameURI(std::string_view a, std::string_view b) {
  if (a.ends_with('/')) a.remove_suffix(1);
  if (b.ends_with('/')) b.remove_suffix(1);
  return EqualsIgnoreCase(a, b);
}

bool IsOwnVocabulary(std::string_view uri) {
  for (const std::string_view own : kOwnVocabularies)
    if (SameURI(uri, own)) return true;
  return false;
}

std::string_view KnownPrefix(std::string_view uri) {
  for (const TVocabulary& vocabulary : kVocabularies)
    if (SameURI(uri, vocabulary.URI)) return vocabulary.Prefix;
  return {};
}

// A name split at its first colon: prefix (empty without one) and local name.
struct TName {
  TName() = default;
  explicit TName(std::string_view name) {
    const std::size_t colon = name.find(':');
    if (colon == std::string_view::npos) {
      Local = name;
    } else {
      Prefix = name.substr(0, colon);
      Local = name.substr(colon + 1);
    }
  }
  std::string_view Prefix;
  std::string_view Local;
};

// How the children of one element are named (see Names in the header). The element's own
// namespace is looked up once, and only when a prefixed child needs it; with a memo, the
// lookups above the element are the read's remembered ones.
class TNamer {
 public:
  explicit TNamer(pugi::xml_node parent, TNamespaceMemo* memo = nullptr)
      : FParent(parent), FMemo(memo) {}

  // The prefix by which readers name child, written with writtenPrefix: empty for the
  // parent's own vocabulary.
  std::string_view PrefixOf(pugi::xml_node child, std::string_view writtenPrefix) {
    if (writtenPrefix.empty()) {
      // An unprefixed child is in the parent's vocabulary unless it declares another.
      if (!child.first_attribute()) return {};
      const pugi::xml_attribute declared = child.attribute("xmlns");
      if (!declared || SameURI(declared.value(), Own()) || IsOwnVocabulary(declared.value()))
        return {};
      const std::string_view known = KnownPrefix(declared.value());
      return known.empty() ? kForeign : known;
    }
    const std::string_view uri = TXMLNode(child).DeclaresNamespaces()
                                     ? TXMLNode(child).LookupNamespaceURI(writtenPrefix)
                                     : InParent(writtenPrefix);
    if (uri.empty()) return writtenPrefix;
    if (SameURI(uri, Own())) return OwnModulePrefix();
    const TNamespaceMemo::TVocabulary vocabulary = Classify(uri);
    if (vocabulary.Own) return {};
    return vocabulary.Known.empty() ? writtenPrefix : vocabulary.Known;
  }

  // Whether child (an element) is named name.
  bool Names(pugi::xml_node child, const TName& name) {
    const TName written(child.name());
    return written.Local == name.Local && PrefixOf(child, written.Prefix) == name.Prefix;
  }

 private:
  // A module's element (itunes:category, media:group) names its children of the module by
  // the module's prefix, as the readers name them everywhere; any other element names its
  // own vocabulary plainly.
  std::string_view OwnModulePrefix() {
    const std::string_view known = Classify(Own()).Known;
    return known == "atom" ? std::string_view() : known;
  }

  std::string_view Own() {
    if (!FOwn) FOwn = InParent(TName(FParent.name()).Prefix);
    return *FOwn;
  }

  // The URI prefix has at the parent, as its children that declare nothing see it.
  std::string_view InParent(std::string_view prefix) {
    const pugi::xml_node above = FParent.parent();
    if (!FMemo || above.type() != pugi::node_element || TXMLNode(FParent).DeclaresNamespaces())
      return TXMLNode(FParent).LookupNamespaceURI(prefix);
    return FMemo->Lookup(above, prefix);
  }

  TNamespaceMemo::TVocabulary Classify(std::string_view uri) {
    if (FMemo) return FMemo->Classify(uri);
    return {IsOwnVocabulary(uri), KnownPrefix(uri)};
  }

  pugi::xml_node FParent;
  TNamespaceMemo* FMemo;
  std::optional<std::string_view> FOwn;
};

}  // namespace

// A child's local name leads to the few wanted names that can match it through a small hash
// table, not a comparison with every one.
TChildNames::TChildNames(std::span<const std::string_view> names, std::size_t firstEvery)
    : FSize(names.size()), FFirstEvery(std::min(firstEvery, names.size())) {
  if (names.size() >= kNone) throw std::logic_error("FindChildren: too many names");
  if (names.size() > kRoom) {
    FHeapNames.resize(names.size());
    FHeapNext.resize(names.size());
    FNames = FHeapNames.data();
    FNext = FHeapNext.data();
  }
  std::fill(std::begin(FHeads), std::end(FHeads), kNone);
  // Chained from the last, so each chain runs in the order of names.
  for (std::size_t i = names.size(); i-- > 0;) {
    const TName name(names[i]);
    FNames[i] = {name.Prefix, name.Local};
    if (names[i].empty()) continue;
    if (i < FFirstEvery) ++FWanted;
    std::uint16_t& head = FHeads[Bucket(name.Local)];
    FNext[i] = head;
    head = static_cast<std::uint16_t>(i);
  }
}

std::size_t TChildNames::Bucket(std::string_view local) {
  if (local.empty()) return 0;
  return (local.size() * 31 + static_cast<unsigned char>(local.front()) * 7 +
          static_cast<unsigned char>(local.back())) %
         kBuckets;
}

namespace {

// The names of one FindChildren call not yet answered.
class TWantedNames {
 public:
  explicit TWantedNames(const TChildNames& names) : FNames(names), FMissing(names.Wanted()) {
    if (names.Size() > kRoom) {
      FHeapDone.resize(names.Size());
      FDone = FHeapDone.data();
    } else {
      std::fill(FRoomDone, FRoomDone + names.Size(), 0);
    }
  }

  // Names not yet answered.
  std::size_t Missing() const { return FMissing; }
  // Calls answer(i, prefix) for each unanswered name i whose local name is local; one for
  // which it returns true is answered, unless it is one of the names every child is wanted of.
  template <class TAnswer>
  void Match(std::string_view local, TAnswer&& answer) {
    FNames.ForEachLocal(local, [&](std::size_t i, std::string_view prefix) {
      if (FDone[i] || !answer(i, prefix) || FNames.IsEvery(i)) return;
      FDone[i] = 1;
      --FMissing;
    });
  }

 private:
  static constexpr std::size_t kRoom = kMaxItemRows + 4;

  const TChildNames& FNames;
  std::size_t FMissing;
  unsigned char FRoomDone[kRoom];
  unsigned char* FDone = FRoomDone;
  std::vector<unsigned char> FHeapDone;
};

}  // namespace

std::string_view TNamespaceMemo::Lookup(pugi::xml_node element, std::string_view prefix) {
  const void* key = element.internal_object();
  for (const TBinding& binding : FBindings)
    if (binding.Element == key && binding.Prefix == prefix) return binding.URI;
  const std::string_view uri = TXMLNode(element).LookupNamespaceURI(prefix);
  if (FBindings.size() < kMaxEntries) FBindings.push_back({key, prefix, uri});
  return uri;
}

TNamespaceMemo::TVocabulary TNamespaceMemo::Classify(std::string_view uri) {
  // A URI is a view into the declaration that binds it: the same view, the same text.
  for (const TClassified& classified : FClassified)
    if (classified.URI.data() == uri.data() && classified.URI.size() == uri.size())
      return classified.Vocabulary;
  const TVocabulary vocabulary{IsOwnVocabulary(uri), KnownPrefix(uri)};
  if (FClassified.size() < kMaxEntries) FClassified.push_back({uri, vocabulary});
  return vocabulary;
}

void FindChildren(TXMLNode element, const TChildNames& names, std::span<TXMLNode> found,
                  TNamespaceMemo* memo, std::vector<TNamedChild>* every) {
  if (found.size() < names.Size()) throw std::logic_error("FindChildren: too few handles");
  std::fill(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(names.Size()), TXMLNode());
  if (element.RawAttribute() || element.Raw().type() != pugi::node_element) return;
  TWantedNames wanted(names);
  TNamer namer(element.Raw(), memo);
  const bool walkAll = every != nullptr && names.Size() > names.FirstEvery();
  for (pugi::xml_node child = element.Raw().first_child();
       (walkAll || wanted.Missing() > 0) && child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    const TName written(child.name());
    std::optional<std::string_view> prefix;  // looked up once, when a local name matches
    wanted.Match(written.Local, [&](std::size_t i, std::string_view wantedPrefix) {
      if (!prefix) prefix = namer.PrefixOf(child, written.Prefix);
      if (*prefix != wantedPrefix) return false;
      if (names.IsEvery(i)) {
        if (every != nullptr) every->push_back({i, TXMLNode(child)});
      } else {
        found[i] = TXMLNode(child);
      }
      return true;
    });
  }
}

void FindChildren(TXMLNode element, std::span<const std::string_view> names,
                  std::span<TXMLNode> found, TNamespaceMemo* memo) {
  FindChildren(element, TChildNames(names), found, memo, nullptr);
}

TXMLNode FindChild(TXMLNode element, std::string_view name) {
  TXMLNode found;
  FindChildren(element, std::span<const std::string_view>(&name, 1),
               std::span<TXMLNode>(&found, 1));
  return found;
}

TXMLNode FindAttribute(TXMLNode element, std::string_view name) {
  return FindAttributeNode(element, name);
}

// Values ---------------------------------------------------------------------------------------

namespace {

// The node's Text without the blanks around it; copied again only when it has some.
std::string TrimmedText(TXMLNode node) {
  std::string text = node.Text();
  const std::string_view kept = TrimBlanks(text);
  if (kept.size() != text.size()) text = std::string(kept);
  return text;
}

// The number text of a node: throws for markup and for an empty node.
std::string NumberText(TXMLNode node) {
  if (node.HasChildElement()) throw EXMLDocError(kNotSingleText);
  std::string text = TrimmedText(node);
  if (text.empty()) throw EVariantTypeCastError(kNullInteger);
  return text;
}

[[noreturn]] void NotADate(const std::string& text) {
  throw EConvertError("'" + text + "' is not a valid date and time");
}

}  // namespace

std::string RequiredAttributeText(TXMLNode element, std::string_view name) {
  const TXMLNode attribute = FindAttribute(element, name);
  if (!attribute) throw EVariantTypeCastError(kNullString);
  return attribute.Text();
}

std::string RequiredChildText(TXMLNode element, std::string_view name) {
  const TXMLNode child = FindChild(element, name);
  if (!child) throw EVariantTypeCastError(kNullString);
  return child.Text();
}

std::string MarkupText(TXMLNode element) {
  return element.HasChildElement() ? element.InnerMarkup() : element.Text();
}

namespace {

// The field a number is read from, as messages name it: "ttl", "enclosure -> length".
std::string FieldName(TXMLNode node) {
  if (node.NodeType() != TNodeType::ntAttribute) return std::string(node.NodeName());
  std::string name(node.ParentNode().NodeName());
  name += SimpleRSSConst::FieldPathSeparator;
  name += node.NodeName();
  return name;
}

// convert(the number text of node); a failure's message is prefixed by the field's name.
template <class TConvert>
auto NamedNumber(TXMLNode node, TConvert convert) {
  try {
    return convert(NumberText(node));
  } catch (const EXMLDocError& failure) {
    throw EXMLDocError(FieldName(node) + ": " + failure.what());
  } catch (const EVariantTypeCastError& failure) {
    throw EVariantTypeCastError(FieldName(node) + ": " + failure.what());
  } catch (const EConvertError& failure) {
    throw EConvertError(FieldName(node) + ": " + failure.what());
  }
}

}  // namespace

int Number(TXMLNode node) {
  return NamedNumber(node, [](const std::string& text) { return StrToInt(text); });
}

std::int64_t Number64(TXMLNode node) {
  return NamedNumber(node, [](const std::string& text) { return StrToInt64(text); });
}

void ReadRFC822Date(TXMLNode node, TRFC822DateTime* date) {
  const std::string text = node.Text();
  if (!TrimBlanks(text).empty() && !date->ParseRFC822(text)) NotADate(text);
}

void ReadW3CDate(TXMLNode node, TRFC822DateTime* date) {
  const std::string text = node.Text();
  if (!TrimBlanks(text).empty() && !date->ParseISO8601(text)) NotADate(text);
}

// Channel blocks -------------------------------------------------------------------------------

namespace {

// A category's name and domain: an Atom category's term and scheme, any other's text and
// domain attribute. The domain is empty when there is none.
struct TCategoryText {
  std::string Name;
  std::optional<std::string> Domain;
};

TCategoryText CategoryText(TXMLNode element) {
  TCategoryText category;
  const std::string_view names[] = {"term", "scheme", "domain"};
  TXMLNode found[std::size(names)];
  FindAttributeNodes(element, names, found);
  const auto& [term, scheme, domain] = found;
  category.Name = term ? term.Text() : element.Text();
  if (const TXMLNode& given = term ? scheme : domain) category.Domain = given.Text();
  return category;
}

}  // namespace

void ReadLanguage(TXMLNode element, TRSSChannel* channel) {
  ReadLanguageCode(element.Text(), channel);
}

void ReadLanguageCode(std::string code, TRSSChannel* channel) {
  TRSSChannelOpt* optional = channel->Optional();
  optional->SetLanguage(StrToLanguage(code));
  optional->SetXLang(optional->Language() == langX ? std::move(code) : std::string());
}

void ReadCloud(TXMLNode element, TRSSChannel* channel) {
  TRSSCloud* cloud = channel->Optional()->Cloud();
  if (element.AttributeNodes().Count() == 0) {
    cloud->SetInclude(false);
    return;
  }
  std::string domain = RequiredAttributeText(element, "domain");
  const TXMLNode portAttribute = FindAttribute(element, "port");
  if (!portAttribute) throw EVariantTypeCastError(kNullInteger);
  const int port = Number(portAttribute);
  std::string path = RequiredAttributeText(element, "path");
  std::string procedure = RequiredAttributeText(element, "registerProcedure");
  std::string protocol = RequiredAttributeText(element, "protocol");
  cloud->SetDomain(std::move(domain));
  cloud->SetPort(port);
  cloud->SetPath(std::move(path));
  cloud->SetRegisterProcedure(std::move(procedure));
  cloud->SetProtocol(std::move(protocol));
  cloud->SetInclude(true);
}

void ReadImage(TXMLNode element, TReading& reading) {
  const std::string_view names[] = {"url", "title", "link", "description", "width", "height"};
  TXMLNode found[std::size(names)];
  FindChildren(element, names, found);
  for (std::size_t i = 0; i < 3; ++i)
    if (!found[i]) throw RequiredFieldMissing("image", names[i]);
  TRSSImage* image = reading.Channel()->Optional()->Image();
  image->SetInclude(true);
  image->Required()->SetURL(ReadAddress(found[0], reading.SimpleRSS()->DocumentURL()).Resolved);
  image->Required()->SetTitle(found[1].Text());
  image->Required()->SetLink(found[2].Text());
  TRSSImageOpt* optional = image->Optional();
  if (found[3]) optional->SetDescription(found[3].Text());
  if (found[4]) reading.Optional([&] { optional->SetWidth(Number(found[4])); });
  if (found[5]) reading.Optional([&] { optional->SetHeight(Number(found[5])); });
}

void ReadTextInput(TXMLNode element, TRSSChannel* channel) {
  const std::string_view names[] = {"title", "description", "name", "link"};
  TXMLNode found[std::size(names)];
  FindChildren(element, names, found);
  for (std::size_t i = 0; i < std::size(names); ++i)
    if (!found[i]) throw RequiredFieldMissing("textInput", names[i]);
  TRSSTextInput* textInput = channel->Optional()->TextInput();
  textInput->SetInclude(true);
  textInput->SetTitle(found[0].Text());
  textInput->SetDescription(found[1].Text());
  textInput->SetLink(found[3].Text());
  textInput->SetTextInputName(found[2].Text());
}

void ReadChannelCategory(TXMLNode element, TRSSChannel* channel) {
  TCategoryText text = CategoryText(element);
  TRSSChannelCategory* category = channel->Optional()->Categories()->Add();
  category->SetCategory(std::move(text.Name));
  if (text.Domain) category->SetDomain(std::move(*text.Domain));
}

// Item blocks ----------------------------------------------------------------------------------

void ReadEnclosure(TXMLNode element, TRSSItem* item) {
  const std::string& base = DocumentURLOf(item);
  bool first = true;
  std::exception_ptr lengthFailure;  // the first enclosure's, passed on once all is stored
  ForEachNamesake(element, [&](TXMLNode node) {
    const std::string_view names[] = {"url", "length", "type"};
    TXMLNode found[std::size(names)];
    FindAttributeNodes(node, names, found);
    const auto& [url, length, type] = found;
    if (!url) {
      if (first) throw RequiredFieldMissing("enclosure", "url");
      return;
    }
    TRSSFile* file = item->Parts()->Enclosures()->Add();
    TAddress address = ReadAddress(url, base);
    file->SetURL(std::move(address.Resolved));
    file->SetWrittenURL(std::move(address.Written));
    if (type) file->SetType(type.Text());
    std::optional<std::int64_t> bytes;
    if (length) {
      try {
        bytes = Number64(length);
      } catch (const EVariantTypeCastError&) {
        if (first) lengthFailure = std::current_exception();
      } catch (const EConvertError&) {
        if (first) lengthFailure = std::current_exception();
      }
    }
    file->SetLength(bytes);
    if (first) {
      TRSSItemEnclosure* enclosure = item->Enclosure();
      enclosure->SetURL(file->URL());
      enclosure->SetEnclosureType(file->Type());
      enclosure->SetInclude(true);
      enclosure->SetLength(bytes.value_or(0));
    }
    first = false;
  });
  if (lengthFailure) std::rethrow_exception(lengthFailure);
}

void ReadSource(TXMLNode element, TRSSItem* item) {
  const TXMLNode url = FindAttribute(element, "url");
  if (!url) throw RequiredFieldMissing("source", "url");
  TRSSItemSource* source = item->Source();
  source->SetInclude(true);
  source->SetTitle(element.Text());
  source->SetURL(url.Text());
}

void ReadGUID(TXMLNode element, TRSSItem* item, std::optional<bool> permaLinkWithoutAttribute) {
  TRSSItemGUID* guid = item->GUID();
  guid->SetInclude(true);
  guid->SetGUID(element.Text());
  if (TXMLNode permaLink = FindAttribute(element, "isPermaLink"))
    guid->SetIsPermaLink(permaLink.Text() == SimpleRSSConst::TrueText);
  else if (permaLinkWithoutAttribute)
    guid->SetIsPermaLink(*permaLinkWithoutAttribute);
}

// Addresses, people ---------------------------------------------------------------------------

const TSimpleRSS* ComponentOf(const TRSSItem* item) {
  return item->Collection() ? dynamic_cast<const TSimpleRSS*>(item->Collection()->Owner()) : nullptr;
}

const std::string& DocumentURLOf(const TRSSItem* item) {
  static const std::string none;
  const TSimpleRSS* component = ComponentOf(item);
  return component ? component->DocumentURL() : none;
}

namespace {

// The scheme of an absolute reference ("http"); empty for a relative one.
std::string_view SchemeOf(std::string_view reference) {
  const std::size_t colon = reference.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  const auto isAlpha = [](char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; };
  if (!isAlpha(reference[0])) return {};
  for (std::size_t i = 1; i < colon; ++i) {
    const char c = reference[i];
    if (!isAlpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return {};
  }
  return reference.substr(0, colon);
}

// RFC 3986 5.2.4.
std::string RemoveDotSegments(std::string_view path) {
  std::string output;
  while (!path.empty()) {
    if (path.starts_with("../")) {
      path.remove_prefix(3);
    } else if (path.starts_with("./")) {
      path.remove_prefix(2);
    } else if (path.starts_with("/./")) {
      path.remove_prefix(2);
    } else if (path == "/.") {
      path = "/";
    } else if (path.starts_with("/../") || path == "/..") {
      path = path.size() == 3 ? std::string_view("/") : path.substr(3);
      const std::size_t slash = output.rfind('/');
      output.erase(slash == std::string::npos ? 0 : slash);
    } else if (path == "." || path == "..") {
      path = {};
    } else {
      const std::size_t next = path.find('/', path.front() == '/' ? 1 : 0);
      output += path.substr(0, next);
      path = next == std::string_view::npos ? std::string_view() : path.substr(next);
    }
  }
  return output;
}

struct TReference {
  std::string_view Scheme, Authority, Path, Query, Fragment;
  bool HasAuthority = false, HasQuery = false, HasFragment = false;
};

TReference Split(std::string_view text) {
  TReference r;
  r.Scheme = SchemeOf(text);
  if (!r.Scheme.empty()) text.remove_prefix(r.Scheme.size() + 1);
  if (const std::size_t hash = text.find('#'); hash != std::string_view::npos) {
    r.HasFragment = true;
    r.Fragment = text.substr(hash + 1);
    text = text.substr(0, hash);
  }
  if (const std::size_t mark = text.find('?'); mark != std::string_view::npos) {
    r.HasQuery = true;
    r.Query = text.substr(mark + 1);
    text = text.substr(0, mark);
  }
  if (text.starts_with("//")) {
    r.HasAuthority = true;
    const std::size_t slash = text.find('/', 2);
    r.Authority = text.substr(2, slash == std::string_view::npos ? slash : slash - 2);
    text = slash == std::string_view::npos ? std::string_view() : text.substr(slash);
  }
  r.Path = text;
  return r;
}

}  // namespace

std::string ResolveReference(std::string_view base, std::string_view reference) {
  if (!SchemeOf(reference).empty() || SchemeOf(base).empty()) return std::string(reference);
  const TReference b = Split(base);
  const TReference r = Split(reference);
  std::string path;
  std::string_view authority = b.Authority;
  bool hasAuthority = b.HasAuthority;
  std::string_view query = b.Query;
  bool hasQuery = b.HasQuery;
  if (r.HasAuthority) {
    authority = r.Authority;
    hasAuthority = true;
    path = RemoveDotSegments(r.Path);
    query = r.Query;
    hasQuery = r.HasQuery;
  } else if (r.Path.empty()) {
    path = std::string(b.Path);
    if (r.HasQuery) {
      query = r.Query;
      hasQuery = true;
    }
  } else {
    if (r.Path.front() == '/') {
      path = RemoveDotSegments(r.Path);
    } else {
      std::string merged;
      if (b.HasAuthority && b.Path.empty()) {
        merged = "/";
      } else {
        const std::size_t slash = b.Path.rfind('/');
        if (slash != std::string_view::npos) merged = std::string(b.Path.substr(0, slash + 1));
      }
      merged += r.Path;
      path = RemoveDotSegments(merged);
    }
    query = r.Query;
    hasQuery = r.HasQuery;
  }
  std::string result(b.Scheme);
  result += ':';
  if (hasAuthority) {
    result += "//";
    result += authority;
  }
  result += path;
  if (hasQuery) {
    result += '?';
    result += query;
  }
  if (r.HasFragment) {
    result += '#';
    result += r.Fragment;
  }
  return result;
}

TAddress ReadAddress(TXMLNode node, const std::string& documentURL) {
  TAddress address{node.Text(), {}};
  // The usual case, an absolute address, costs no walk.
  if (!SchemeOf(address.Resolved).empty()) return address;
  // The xml:base attributes in force, innermost first.
  std::vector<std::string_view> bases;
  for (TXMLNode element = node.RawAttribute() ? node.ParentNode() : node; element;
       element = element.ParentNode()) {
    if (const pugi::xml_attribute base = element.Raw().attribute("xml:base"))
      bases.push_back(base.value());
  }
  if (bases.empty() && documentURL.empty()) return address;
  std::string base = documentURL;
  for (auto it = bases.rbegin(); it != bases.rend(); ++it)
    base = base.empty() ? std::string(*it) : ResolveReference(base, *it);
  // Blanks around an address are not part of it (RFC 3986, appendix C).
  std::string resolved = ResolveReference(base, TrimBlanks(address.Resolved));
  if (resolved != address.Resolved) {
    address.Written = std::move(address.Resolved);
    address.Resolved = std::move(resolved);
  }
  return address;
}

namespace {

// The person's parts from the name, email and uri (url) children, without the blanks around
// them (as a person written as one text); false when it has none of them.
bool ReadPersonParts(TXMLNode element, TRSSPerson* person) {
  const std::string_view names[] = {"name", "email", "uri", "url"};
  TXMLNode found[std::size(names)];
  FindChildren(element, names, found);
  if (!found[0] && !found[1] && !found[2] && !found[3]) return false;
  if (found[0]) person->SetName(TrimmedText(found[0]));
  if (found[1]) person->SetEMail(TrimmedText(found[1]));
  if (const TXMLNode address = found[2] ? found[2] : found[3]) person->SetURI(TrimmedText(address));
  return true;
}

}  // namespace

void ReadPerson(TXMLNode element, TRSSPerson* person) {
  // A bare text, as RSS modules and some Atom 0.3 feeds write a person.
  if (!ReadPersonParts(element, person)) SplitPersonText(element.Text(), person);
}

// Item parts -----------------------------------------------------------------------------------

void ReadEncodedContent(TXMLNode element, TRSSItem* item) {
  TRSSText* content = item->Parts()->Content();
  content->SetValue(MarkupText(element));
  content->SetType("html");
  content->SetInclude(true);
  item->ShareDescription(content);
}

void ReadCreators(TXMLNode element, TRSSItem* item) {
  ForEachNamesake(element, [&](TXMLNode node) {
    TRSSPerson* person = item->Parts()->Authors()->Add();
    ReadPerson(node, person);
    // The item's one author takes the first creator's text, as an RSS author's.
    TRSSAuthor* author = item->Author();
    if (author->Name().empty() && author->EMail().empty()) author->SetName(node.Text());
  });
}

void ReadTermsDate(TXMLNode element, TRSSItem* item) {
  if (!item->PubDate()->IncludeDate()) ReadW3CDate(element, item->PubDate());
}

void ReadItemLink(TXMLNode element, TRSSItem* item) {
  TAddress address = ReadAddress(element, DocumentURLOf(item));
  if (!address.Written.empty()) item->Parts()->SetWrittenLink(std::move(address.Written));
  item->SetLink(std::move(address.Resolved));
}

void ReadItemAuthor(TXMLNode element, TRSSItem* item) {
  ForEachNamesake(element, [&](TXMLNode node) {
    TRSSPerson* person = item->Parts()->Authors()->Add();
    // Some publishers write an RSS author as a person construct (name, title, department...):
    // its name is the author, not the texts of all its children run together.
    std::string text;
    if (node.HasChildElement() && ReadPersonParts(node, person)) {
      text = person->Name().empty() ? person->EMail() : person->Name();
    } else {
      text = node.Text();
      SplitPersonText(text, person);
    }
    // The item's one author is the first.
    if (node == element) item->Author()->SetName(std::move(text));
  });
}

namespace {

// A Media RSS file: the url attribute (none: nothing read), type, medium and fileSize.
void ReadMediaFile(TXMLNode element, TRSSFiles* files, const std::string& base) {
  const std::string_view names[] = {"url", "type", "medium", "fileSize"};
  TXMLNode found[std::size(names)];
  FindAttributeNodes(element, names, found);
  const auto& [url, type, medium, size] = found;
  if (!url) return;
  TRSSFile* file = files->Add();
  TAddress address = ReadAddress(url, base);
  file->SetURL(std::move(address.Resolved));
  file->SetWrittenURL(std::move(address.Written));
  if (type) file->SetType(type.Text());
  if (medium) file->SetMedium(medium.Text());
  if (size) {
    const std::string text = size.Text();
    if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos &&
        text.size() < 19)
      file->SetLength(std::stoll(text));
  }
}

}  // namespace

void ReadMediaContents(TXMLNode element, TRSSItem* item) {
  const std::string& base = DocumentURLOf(item);
  ForEachNamesake(element, [&](TXMLNode node) {
    ReadMediaFile(node, item->Parts()->MediaContents(), base);
    // A file may carry its own description; the first one found describes the item.
    if (!node.HasChildElement() || !item->Parts()->MediaDescription().empty()) return;
    if (const TXMLNode description = FindChild(node, "media:description"))
      ReadMediaDescription(description, item);
  });
}

void ReadMediaThumbnails(TXMLNode element, TRSSItem* item) {
  const std::string& base = DocumentURLOf(item);
  ForEachNamesake(element, [&](TXMLNode node) {
    ReadMediaFile(node, item->Parts()->MediaThumbnails(), base);
  });
}

void ReadMediaDescription(TXMLNode element, TRSSItem* item) {
  std::string text = element.Text();
  if (!item->IncludeDescription()) item->SetDescription(text);
  item->Parts()->SetMediaDescription(std::move(text));
}

void ReadMediaGroups(TXMLNode element, TRSSItem* item) {
  ForEachNamesake(element, [&](TXMLNode group) {
    const std::string_view names[] = {"media:content", "media:thumbnail", "media:description"};
    TXMLNode found[std::size(names)];
    FindChildren(group, names, found);
    if (found[0]) ReadMediaContents(found[0], item);
    if (found[1]) ReadMediaThumbnails(found[1], item);
    if (found[2] && item->Parts()->MediaDescription().empty()) ReadMediaDescription(found[2], item);
  });
}

namespace {

constexpr TItemRow kSharedItemRows[] = {
    {"dc:creator", ReadCreators},
    {"dcterms:modified", ReadTermsDate},
    {"dcterms:created", ReadTermsDate},
    {"dcterms:issued", ReadTermsDate},
    {"media:content", ReadMediaContents},
    {"media:thumbnail", ReadMediaThumbnails},
    {"media:description", ReadMediaDescription},
    {"media:group", ReadMediaGroups},
};

}  // namespace

std::span<const TItemRow> SharedItemRows() { return kSharedItemRows; }

// Item walk ------------------------------------------------------------------------------------

namespace {

void ReadItemCategory(TXMLNode element, TRSSItem* item) {
  TCategoryText text = CategoryText(element);
  TRSSItemCategory* category = item->Categories()->Add();
  category->SetTitle(std::move(text.Name));
  if (text.Domain) category->SetDomain(std::move(*text.Domain));
}

}  // namespace

void ReadItem(TXMLNode element, TReading& reading, const TItemTable& table) {
  TRSSItems* items = reading.SimpleRSS()->Items();
  TRSSItem* item = items->Add();
  reading.At(table.Element, items->Count());
  const std::size_t rows = table.Rows.size();
  if (rows > kMaxItemRows) throw std::logic_error("ReadItem: too many rows");
  // Every lookup of the item in one pass over its children: the rows, then the two of which
  // one is required.
  // The categories too, every one in document order.
  TXMLNode found[kMaxItemRows + 4];
  std::vector<TNamedChild>& categories = reading.Categories();
  categories.clear();
  FindChildren(element, reading.ItemNames(table), std::span<TXMLNode>(found, rows + 4),
               &reading.Namespaces(), &categories);
  // An item with neither (only a link, say) is read on, with a warning.
  if (!found[rows] && !found[rows + 1])
    reading.Lenient(RequiredFieldMissing(table.Element, table.Required[0]));
  for (std::size_t i = 0; i < rows; ++i) {
    if (!found[i]) continue;
    reading.Optional([&] { table.Rows[i].Action(found[i], item); });
  }
  // An item category for each of the item's own category children and each dc:subject.
  for (const TNamedChild& category : categories) {
    if (category.Name == rows + 2)  // kItemCategory's
      reading.Optional([&] { ReadItemCategory(category.Node, item); });
    else
      item->Categories()->Add()->SetTitle(category.Node.Text());
  }
  // An item that gave no date holds none: not the moment it was read.
  if (!item->PubDate()->IncludeDate()) item->SetPubDate(std::make_unique<TRFC822DateTime>(0.0));
}

// Channel rows ---------------------------------------------------------------------------------

namespace {

TRSSChannelOpt* Opt(TReading& r) { return r.Channel()->Optional(); }
TRSSChannelReq* Req(TReading& r) { return r.Channel()->Required(); }

}  // namespace

void ReadChannelLink(TXMLNode node, TReading& reading) {
  TAddress address = ReadAddress(node, reading.SimpleRSS()->DocumentURL());
  if (!address.Written.empty()) reading.Channel()->SetWrittenLink(std::move(address.Written));
  reading.Channel()->Required()->SetLink(std::move(address.Resolved));
}

namespace {

constexpr TElementRow kChannelRows[] = {
    {"category", [](TXMLNode e, TReading& r) { ReadChannelCategory(e, r.Channel()); }},
    {"title", [](TXMLNode e, TReading& r) { Req(r)->SetTitle(e.Text()); }},
    {"link", [](TXMLNode e, TReading& r) { ReadChannelLink(e, r); }},
    {"description", [](TXMLNode e, TReading& r) { Req(r)->SetDesc(MarkupText(e)); }},
    {"language", [](TXMLNode e, TReading& r) { ReadLanguage(e, r.Channel()); }},
    {"copyright", [](TXMLNode e, TReading& r) { Opt(r)->SetCopyright(e.Text()); }},
    {"managingEditor", [](TXMLNode e, TReading& r) { Opt(r)->SetManagingEditor(e.Text()); }},
    {"webMaster", [](TXMLNode e, TReading& r) { Opt(r)->SetWebMaster(e.Text()); }},
    {"pubDate", [](TXMLNode e, TReading& r) { ReadRFC822Date(e, Opt(r)->PubDate()); }},
    {"lastBuildDate", [](TXMLNode e, TReading& r) { ReadRFC822Date(e, Opt(r)->LastBuildDate()); }},
    {"dc:date", [](TXMLNode e, TReading& r) { ReadW3CDate(e, Opt(r)->PubDate()); }},
    {"generator", [](TXMLNode e, TReading& r) { Opt(r)->SetGenerator(e.Text()); }},
    {"docs", [](TXMLNode e, TReading& r) { Opt(r)->SetDocs(e.Text()); }},
    {"cloud", [](TXMLNode e, TReading& r) { ReadCloud(e, r.Channel()); }},
    {"ttl", [](TXMLNode e, TReading& r) { Opt(r)->SetTTL(Number(e)); }},
    {"image", [](TXMLNode e, TReading& r) { ReadImage(e, r); }},
    {"rating", [](TXMLNode e, TReading& r) { Opt(r)->SetRating(e.Text()); }},
    {"textInput", [](TXMLNode e, TReading& r) { ReadTextInput(e, r.Channel()); }},
    {"skipHours", [](TXMLNode e, TReading& r) { ReadSkipHours(e, r.SimpleRSS()); }},
    {"skipDays", [](TXMLNode e, TReading& r) { ReadSkipDays(e, r.SimpleRSS()); }},
    {"dc:creator", [](TXMLNode e, TReading& r) { ReadPerson(e, r.Channel()->Authors()->Add()); }},
    {"dc:publisher", [](TXMLNode e, TReading& r) { r.Channel()->SetPublisher(e.Text()); }},
    {"dc:rights",
     [](TXMLNode e, TReading& r) {
       if (!Opt(r)->IncludeCopyright()) Opt(r)->SetCopyright(e.Text());
     }},
    {"dc:subject", [](TXMLNode e, TReading& r) { ReadChannelCategory(e, r.Channel()); }},
    {"dcterms:modified",
     [](TXMLNode e, TReading& r) {
       if (!Opt(r)->PubDate()->IncludeDate()) ReadW3CDate(e, Opt(r)->PubDate());
     }},
};

const TElementRow* FindRow(std::span<const TElementRow> rows, pugi::xml_node child, TNamer& namer) {
  const TName written(child.name());
  std::optional<std::string_view> prefix;  // looked up once, when a local name matches
  for (const TElementRow& row : rows) {
    const TName name(row.Name);
    if (name.Local != written.Local) continue;
    if (!prefix) prefix = namer.PrefixOf(child, written.Prefix);
    if (*prefix == name.Prefix) return &row;
  }
  return nullptr;
}

}  // namespace

std::span<const TElementRow> ChannelRows() { return kChannelRows; }

void ReadChildren(TXMLNode parent, TReading& reading, std::span<const TElementRow> rows) {
  if (parent.RawAttribute()) return;
  TNamer namer(parent.Raw(), &reading.Namespaces());
  for (pugi::xml_node child = parent.Raw().first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    const TElementRow* row = FindRow(rows, child, namer);
    if (row == nullptr) continue;
    if (row->ReadsItem) {
      row->Action(TXMLNode(child), reading);
      continue;
    }
    reading.AtChannel();
    reading.Optional([&] { row->Action(TXMLNode(child), reading); });
  }
}

}  // namespace simplerss
