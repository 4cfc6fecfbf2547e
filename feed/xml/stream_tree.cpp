// The streaming parse under the element interface (see stream_tree_p.h): libxml2's SAX2 push
// parser fed the text a piece at a time, its events made into compact nodes kept in regions
// of pooled blocks, one region per element at depth 2 and 3, which Release gives back.
#include <dlfcn.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <iterator>
#include <mutex>
#include <new>
#include <unordered_map>

#include "feed/xml/stream_tree_p.h"
#include "feed/xml/xml_scan_p.h"

namespace simplerss::xml {

namespace {

// How much text one pull gives the parser, about: enough that the parser's work per call
// outweighs the call, little enough that the first items of a large document are read
// after a small part of it.
constexpr std::size_t kPiece = std::size_t{64} << 10;
// The blocks a region takes, from the smallest to the largest; a region's first block is the
// smallest, each next one twice the one before, so a region of a few texts costs little.
constexpr std::size_t kSmallestBlock = 512;
constexpr int kBlockSizes = 8;  // 512 B .. 64 KiB
// Deeper documents are read as trees: no feed nests nearly as deep.
constexpr std::uint32_t kMaxDepth = 256;

bool IsBlankText(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return IsBlank(c); });
}

// The parse's options: predefined entities and character references replaced (no other
// entity is known: getEntity knows only those), nothing loaded, the declared encoding
// ignored (the text is UTF-8 whatever its declaration says), libxml2's own limits kept.
constexpr int kOptions = XML_PARSE_NOENT | XML_PARSE_NONET | XML_PARSE_IGNORE_ENC;

const auto* const kXMLNS = reinterpret_cast<const xmlChar*>("xmlns");

// libxml2, opened on the first streamed read: a program that never streams (most read whole
// documents over the tree) does not pay at start-up for loading it and the ICU libraries it
// needs. Null members: it could not be opened, and every read goes over the tree.
struct TLibXML2 {
  decltype(&::xmlInitParser) InitParser = nullptr;
  decltype(&::xmlCreatePushParserCtxt) CreatePushParserCtxt = nullptr;
  decltype(&::xmlCtxtUseOptions) CtxtUseOptions = nullptr;
  decltype(&::xmlParseChunk) ParseChunk = nullptr;
  decltype(&::xmlFreeParserCtxt) FreeParserCtxt = nullptr;
  decltype(&::xmlFreeDoc) FreeDoc = nullptr;
  decltype(&::xmlStopParser) StopParser = nullptr;
  decltype(&::xmlGetPredefinedEntity) GetPredefinedEntity = nullptr;
  decltype(&::xmlByteConsumed) ByteConsumed = nullptr;
  bool Open = false;
};

template <class TFunction>
bool Bind(void* library, const char* name, TFunction& function) {
  function = reinterpret_cast<TFunction>(dlsym(library, name));
  return function != nullptr;
}

const TLibXML2& LibXML2() {
  static const TLibXML2 library = [] {
    TLibXML2 bound;
    void* handle = dlopen("libxml2.so.2", RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return bound;
    bound.Open = Bind(handle, "xmlInitParser", bound.InitParser) &&
                 Bind(handle, "xmlCreatePushParserCtxt", bound.CreatePushParserCtxt) &&
                 Bind(handle, "xmlCtxtUseOptions", bound.CtxtUseOptions) &&
                 Bind(handle, "xmlParseChunk", bound.ParseChunk) &&
                 Bind(handle, "xmlFreeParserCtxt", bound.FreeParserCtxt) &&
                 Bind(handle, "xmlFreeDoc", bound.FreeDoc) &&
                 Bind(handle, "xmlStopParser", bound.StopParser) &&
                 Bind(handle, "xmlGetPredefinedEntity", bound.GetPredefinedEntity) &&
                 Bind(handle, "xmlByteConsumed", bound.ByteConsumed);
    // The parser's globals are set up once, here, not by whichever thread parses first.
    if (bound.Open) bound.InitParser();
    return bound;
  }();
  return library;
}

}  // namespace

struct TStreamTree::TBuilder {
  struct TPairHash {
    std::size_t operator()(const std::pair<const void*, const void*>& key) const {
      const auto first = reinterpret_cast<std::uintptr_t>(key.first);
      const auto second = reinterpret_cast<std::uintptr_t>(key.second);
      return static_cast<std::size_t>((first * 31 + second) >> 3);
    }
  };
  struct TBlock {
    char* Data;
    std::size_t Size;
    int Class;  // index into the pool's free lists; -1: a block of its own size
  };
  struct TRegion {
    std::vector<TBlock> Blocks;
    std::size_t Used = 0;  // in the last block
    int NextClass = 0;
    // The regions of the elements inside this one's element, given back with it.
    std::vector<std::uint32_t> Inner;
    std::uint32_t Outer = 0;
  };

  explicit TBuilder(std::string_view text) : Text(text) {
    Regions.emplace_back();  // the skeleton's, never given back
    Document.Kind = TStreamKind::skDocument;
    Open.push_back(&Document);
    OpenRegions.push_back(0);
    xmlSAXHandler sax{};
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = &StartElement;
    sax.endElementNs = &EndElement;
    sax.characters = &Characters;
    sax.ignorableWhitespace = &Characters;
    sax.cdataBlock = &CData;
    sax.comment = &Comment;
    sax.processingInstruction = &Instruction;
    sax.getEntity = &GetEntity;
    sax.serror = &Error;
    if (!Lib.Open) throw EStreamFallback();
    Parser = Lib.CreatePushParserCtxt(&sax, this, nullptr, 0, nullptr);
    if (Parser == nullptr) throw std::bad_alloc();
    Lib.CtxtUseOptions(Parser, kOptions);
    // The declaration names an encoding the text no longer has: the parser never sees it.
    if (text.starts_with("<?xml") && text.size() > 5 && IsBlank(text[5])) {
      const std::size_t end = Past(text, 5, "?>");
      if (end != std::string_view::npos) Fed = Scanned = Skipped = end;
    }
  }

  ~TBuilder() {
    // The parser keeps the internal subset's declarations in a document of its own.
    if (Parser->myDoc != nullptr) Lib.FreeDoc(Parser->myDoc);
    Lib.FreeParserCtxt(Parser);
    for (TRegion& region : Regions)
      for (const TBlock& block : region.Blocks) ::operator delete(block.Data);
    for (std::vector<char*>& blocks : Free)
      for (char* block : blocks) ::operator delete(block);
  }

  // Memory ---------------------------------------------------------------------------------

  void* Allocate(std::size_t size) {
    size = (size + alignof(TStreamNode) - 1) & ~(alignof(TStreamNode) - 1);
    TRegion& region = Regions[OpenRegions.back()];
    if (region.Blocks.empty() || region.Used + size > region.Blocks.back().Size) {
      const int cls = region.NextClass;
      const std::size_t blockSize = kSmallestBlock << cls;
      if (size > blockSize) {
        region.Blocks.push_back({static_cast<char*>(::operator new(size)), size, -1});
      } else {
        char* data;
        if (!Free[cls].empty()) {
          data = Free[cls].back();
          Free[cls].pop_back();
        } else {
          data = static_cast<char*>(::operator new(blockSize));
        }
        region.Blocks.push_back({data, blockSize, cls});
        if (region.NextClass + 1 < kBlockSizes) ++region.NextClass;
      }
      region.Used = 0;
    }
    void* at = region.Blocks.back().Data + region.Used;
    region.Used += size;
    return at;
  }

  std::string_view Copy(const char* text, std::size_t size) {
    if (size == 0) return {};
    char* at = static_cast<char*>(Allocate(size));
    std::memcpy(at, text, size);
    return {at, size};
  }

  // Gives back region index and the regions inside it, without recursion.
  void GiveBack(std::uint32_t index) {
    if (const std::uint32_t outer = Regions[index].Outer; outer != 0) {
      std::vector<std::uint32_t>& inner = Regions[outer].Inner;
      const auto found = std::find(inner.rbegin(), inner.rend(), index);
      if (found != inner.rend()) inner.erase(std::next(found).base());
    }
    std::vector<std::uint32_t> left{index};
    while (!left.empty()) {
      TRegion& region = Regions[left.back()];
      FreeRegions.push_back(left.back());
      left.pop_back();
      for (const TBlock& block : region.Blocks) {
        if (block.Class < 0)
          ::operator delete(block.Data);
        else
          Free[block.Class].push_back(block.Data);
      }
      left.insert(left.end(), region.Inner.begin(), region.Inner.end());
      region = TRegion();
    }
  }

  // A region for the content of an element that opens inside the current region.
  std::uint32_t NewRegion() {
    std::uint32_t index;
    if (!FreeRegions.empty()) {
      index = FreeRegions.back();
      FreeRegions.pop_back();
    } else {
      Regions.emplace_back();
      index = static_cast<std::uint32_t>(Regions.size() - 1);
    }
    if (const std::uint32_t outer = OpenRegions.back(); outer != 0) {
      Regions[outer].Inner.push_back(index);
      Regions[index].Outer = outer;
    }
    return index;
  }

  // Names are few: each qualified name is made once, in the skeleton's region, and found
  // again by the parser's own (unique) texts of its parts, most often in a small cache.
  std::string_view Name(const xmlChar* prefix, const xmlChar* local) {
    const auto key =
        std::make_pair(static_cast<const void*>(prefix), static_cast<const void*>(local));
    TCached& cached = Cache[TPairHash()(key) % kCached];
    if (cached.Key == key && cached.Name.data() != nullptr) return cached.Name;
    if (const auto found = Names.find(key); found != Names.end()) {
      cached = {key, found->second};
      return found->second;
    }
    std::string name;
    if (prefix != nullptr) {
      name = reinterpret_cast<const char*>(prefix);
      name += ':';
    }
    if (local != nullptr) name += reinterpret_cast<const char*>(local);
    OpenRegions.push_back(0);
    const std::string_view kept = Copy(name.data(), name.size());
    OpenRegions.pop_back();
    Names.emplace(key, kept);
    cached = {key, kept};
    return kept;
  }

  // Nodes ----------------------------------------------------------------------------------

  TStreamNode* Append(TStreamKind kind) {
    TStreamNode* parent = Open.back();
    auto* node = new (Allocate(sizeof(TStreamNode))) TStreamNode();
    node->Kind = kind;
    node->Parent = parent;
    node->Depth = parent->Depth + 1;
    node->Closed = kind != TStreamKind::skElement;
    if (parent->LastChild != nullptr)
      parent->LastChild->Next = node;
    else
      parent->FirstChild = node;
    parent->LastChild = node;
    return node;
  }

  // Where the parser stands in Text.
  std::size_t Position() const {
    return std::min(Skipped + static_cast<std::size_t>(Lib.ByteConsumed(Parser)), Text.size());
  }

  // The text since the last node, as one node unless it was written as blanks alone (the tree
  // load drops those; not "&#32;", a reference to one). opener: how the markup that ends the
  // text starts, which lies just before where the parser stands.
  void Flush(std::string_view opener) {
    if (Pending.empty()) return;
    bool keep = !IsBlankText(Pending);
    if (!keep) {
      // No tag holds a "<" of its own: the last one is the tag's. Other markup may hold one.
      const std::size_t markup = opener.size() <= 2 && opener != "<?"
                                     ? Text.rfind('<', Position())
                                     : Text.rfind(opener, Position());
      if (markup != std::string_view::npos) {
        std::size_t at = markup;
        while (at > 0 && IsBlank(Text[at - 1])) --at;
        keep = at > 0 && Text[at - 1] == ';';
      }
    }
    if (keep) Append(TStreamKind::skText)->Value = Copy(Pending.data(), Pending.size());
    Pending.clear();
  }

  // The names of the attributes of the start tag the parser stands in, declarations
  // included, in the order written; empty when the tag is not found there.
  std::vector<std::string_view> WrittenOrder() const {
    std::vector<std::string_view> names;
    const std::size_t start = Text.rfind('<', Position());
    if (start == std::string_view::npos) return names;
    std::size_t at = start + 1;
    while (at < Text.size() && !IsBlank(Text[at]) && Text[at] != '>' && Text[at] != '/') ++at;
    for (;;) {
      while (at < Text.size() && IsBlank(Text[at])) ++at;
      const std::string_view name = NameAt(Text, at);
      if (name.empty()) return names;
      names.push_back(name);
      at = Text.find_first_of("\"'", at + name.size());
      if (at == std::string_view::npos) return {};
      at = PastLiteral(Text, at);
      if (at == std::string_view::npos) return {};
    }
  }

  // Puts kept (declarations first, then the other attributes) in the order written: the
  // parser gives declarations apart, and the first attribute of a name is the one found.
  void InWrittenOrder(TStreamAttribute* kept, std::size_t count) const {
    const std::vector<std::string_view> order = WrittenOrder();
    if (order.size() != count) return;
    std::vector<TStreamAttribute> sorted;
    sorted.reserve(count);
    for (const std::string_view name : order) {
      const auto found = std::find_if(kept, kept + count,
                                      [&](const TStreamAttribute& a) { return a.Name == name; });
      if (found == kept + count) return;
      sorted.push_back(*found);
    }
    std::copy(sorted.begin(), sorted.end(), kept);
  }

  // Events ---------------------------------------------------------------------------------

  static TBuilder& Of(void* context) { return *static_cast<TBuilder*>(context); }

  template <class TEvent>
  static void Guarded(void* context, TEvent&& event) {
    TBuilder& builder = Of(context);
    if (builder.Failure) return;
    try {
      event(builder);
    } catch (...) {
      builder.Failure = std::current_exception();
      builder.Lib.StopParser(builder.Parser);
    }
  }

  static void StartElement(void* context, const xmlChar* local, const xmlChar* prefix,
                           const xmlChar* /*uri*/, int namespaces, const xmlChar** declared,
                           int attributes, int defaulted, const xmlChar** values) {
    Guarded(context, [&](TBuilder& b) {
      b.Flush("<");
      TStreamNode* node = b.Append(TStreamKind::skElement);
      if (node->Depth > kMaxDepth) {
        b.Faulty = true;
        b.Lib.StopParser(b.Parser);
        return;
      }
      node->Name = b.Name(prefix, local);
      // Attributes the DTD defaults are no part of the document as written.
      const int written = attributes - defaulted;
      const std::size_t count =
          static_cast<std::size_t>(namespaces) + static_cast<std::size_t>(written);
      if (count > 0) {
        auto* kept = static_cast<TStreamAttribute*>(b.Allocate(sizeof(TStreamAttribute) * count));
        std::size_t i = 0;
        for (int n = 0; n < namespaces; ++n, ++i) {
          const xmlChar* p = declared[2 * n];
          const auto* uri = reinterpret_cast<const char*>(declared[2 * n + 1]);
          kept[i].Name = p == nullptr ? b.Name(nullptr, kXMLNS) : b.Name(kXMLNS, p);
          kept[i].Value = uri == nullptr ? std::string_view() : b.Copy(uri, std::strlen(uri));
        }
        for (int a = 0; a < written; ++a, ++i) {
          const xmlChar** at = values + 5 * a;
          kept[i].Name = b.Name(at[1], at[0]);
          const auto* begin = reinterpret_cast<const char*>(at[3]);
          kept[i].Value = b.Copy(begin, static_cast<std::size_t>(at[4] - at[3]));
        }
        if (namespaces > 0 && written > 0) b.InWrittenOrder(kept, count);
        node->Attributes = kept;
        node->AttributeCount = static_cast<std::uint32_t>(count);
      }
      b.Open.push_back(node);
      if (node->Depth == 2 || node->Depth == 3) {
        node->Region = b.NewRegion();
        b.OpenRegions.push_back(node->Region);
      } else {
        b.OpenRegions.push_back(b.OpenRegions.back());
      }
    });
  }

  static void EndElement(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
    Guarded(context, [](TBuilder& b) {
      b.Flush("</");
      b.Open.back()->Closed = true;
      b.Open.pop_back();
      b.OpenRegions.pop_back();
    });
  }

  static void Characters(void* context, const xmlChar* text, int size) {
    Guarded(context, [&](TBuilder& b) {
      b.Pending.append(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
    });
  }

  static void CData(void* context, const xmlChar* text, int size) {
    Guarded(context, [&](TBuilder& b) {
      b.Flush("<![CDATA[");
      // The parser gives a section's bytes as they are: its line ends read as the tree load
      // reads them, each "\r\n" and lone "\r" one "\n".
      const std::string_view raw(reinterpret_cast<const char*>(text),
                                 static_cast<std::size_t>(size));
      if (raw.find('\r') == std::string_view::npos) {
        b.Append(TStreamKind::skCData)->Value = b.Copy(raw.data(), raw.size());
        return;
      }
      std::string lines;
      lines.reserve(raw.size());
      for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\r') {
          lines += raw[i];
        } else {
          lines += '\n';
          if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
        }
      }
      b.Append(TStreamKind::skCData)->Value = b.Copy(lines.data(), lines.size());
    });
  }

  static void Comment(void* context, const xmlChar* text) {
    Guarded(context, [&](TBuilder& b) {
      b.Flush("<!--");
      const auto* value = reinterpret_cast<const char*>(text);
      b.Append(TStreamKind::skComment)->Value = b.Copy(value, std::strlen(value));
    });
  }

  static void Instruction(void* context, const xmlChar* target, const xmlChar* data) {
    Guarded(context, [&](TBuilder& b) {
      b.Flush("<?");
      TStreamNode* node = b.Append(TStreamKind::skPI);
      const auto* name = reinterpret_cast<const char*>(target);
      node->Name = b.Copy(name, std::strlen(name));
      if (data != nullptr) {
        const auto* value = reinterpret_cast<const char*>(data);
        node->Value = b.Copy(value, std::strlen(value));
      }
    });
  }

  // Only the entities XML predefines are known: the load has expanded the document's own
  // within its bounds, and a reference it left is one the tree load reads as written.
  static xmlEntityPtr GetEntity(void* context, const xmlChar* name) {
    return Of(context).Lib.GetPredefinedEntity(name);
  }

  // Namespace errors are the tree load's business: it binds nothing, and the element
  // interface looks prefixes up itself. Warnings but an undeclared entity change nothing.
  static void Error(void* context, xmlErrorPtr error) {
    if (error == nullptr || error->domain == XML_FROM_NAMESPACE) return;
    if (error->level == XML_ERR_WARNING && error->code != XML_WAR_UNDECLARED_ENTITY) return;
    TBuilder& b = Of(context);
    b.Faulty = true;
    b.Lib.StopParser(b.Parser);
  }

  // Pieces ---------------------------------------------------------------------------------

  // Where the next piece ends: at the first "<" of a tag at or after target outside comments,
  // CDATA sections, instructions and the document type declaration, so no piece ends inside a
  // CDATA section (the parser would give it in parts). One scan over the text in all.
  std::size_t PieceEnd(std::size_t target) {
    std::size_t pos = Scanned;
    for (;;) {
      const std::size_t at = Text.find('<', pos);
      if (at == std::string_view::npos) return Scanned = Text.size();
      const char next = at + 1 < Text.size() ? Text[at + 1] : '\0';
      if (next != '!' && next != '?') {
        if (at >= target) return Scanned = at;
        pos = at + 1;
        continue;
      }
      const std::string_view rest = Text.substr(at);
      std::size_t past;
      if (rest.starts_with("<!--"))
        past = Past(Text, at + 4, "-->");
      else if (rest.starts_with("<![CDATA["))
        past = Past(Text, at + 9, "]]>");
      else if (rest.starts_with("<?"))
        past = Past(Text, at + 2, "?>");
      else if (rest.starts_with("<!DOCTYPE"))
        past = PastDoctype(Text, at, [](std::size_t) {});
      else
        past = PastDeclaration(Text, at);
      if (past == std::string_view::npos) return Scanned = Text.size();
      pos = past;
    }
  }

  bool Pull() {
    if (Finished) return false;
    const std::size_t end = Fed < Text.size() ? PieceEnd(Fed + kPiece) : Text.size();
    const bool last = end >= Text.size();
    Lib.ParseChunk(Parser, Text.data() + Fed, static_cast<int>(end - Fed), last ? 1 : 0);
    Fed = end;
    Finished = last;
    if (Failure) std::rethrow_exception(Failure);
    if (Faulty || Parser->wellFormed == 0) throw EStreamFallback();
    if (Finished) {
      Flush("<");
      // A well-formed end leaves nothing open.
      if (Open.size() != 1) throw EStreamFallback();
      Document.Closed = true;
    }
    return true;
  }

  const TLibXML2& Lib = LibXML2();
  std::string_view Text;
  std::size_t Fed = 0;
  std::size_t Skipped = 0;  // the declaration, which the parser never sees
  std::size_t Scanned = 0;
  bool Finished = false;
  bool Faulty = false;
  std::exception_ptr Failure;
  xmlParserCtxtPtr Parser = nullptr;
  TStreamNode Document;
  std::vector<TStreamNode*> Open;
  std::vector<std::uint32_t> OpenRegions;
  std::string Pending;
  std::vector<TRegion> Regions;
  std::vector<std::uint32_t> FreeRegions;
  std::vector<char*> Free[kBlockSizes];
  std::unordered_map<std::pair<const void*, const void*>, std::string_view, TPairHash> Names;
  struct TCached {
    std::pair<const void*, const void*> Key;
    std::string_view Name;
  };
  static constexpr std::size_t kCached = 256;
  TCached Cache[kCached] = {};
};

TStreamTree::TStreamTree(std::string_view text) : FBuilder(std::make_unique<TBuilder>(text)) {}

TStreamTree::~TStreamTree() = default;

bool TStreamTree::Pull() { return FBuilder->Pull(); }

const TStreamNode* TStreamTree::Root() {
  const TStreamNode* root = NextElement(&FBuilder->Document, nullptr);
  if (root == nullptr) throw EStreamFallback();
  return root;
}

const TStreamNode* TStreamTree::NextElement(const TStreamNode* parent, const TStreamNode* after) {
  for (;;) {
    const TStreamNode* candidate = after != nullptr ? after->Next : parent->FirstChild;
    while (candidate != nullptr && candidate->Kind != TStreamKind::skElement) {
      after = candidate;
      candidate = candidate->Next;
    }
    if (candidate != nullptr || parent->Closed) return candidate;
    if (!Pull()) throw EStreamFallback();
  }
}

bool TStreamTree::HasChildNodes(const TStreamNode* element) {
  while (element->FirstChild == nullptr && !element->Closed) {
    // The text an element starts with is a node once what follows it is read.
    if (!Pull()) throw EStreamFallback();
  }
  return element->FirstChild != nullptr;
}

void TStreamTree::Close(const TStreamNode* element) {
  while (!element->Closed)
    if (!Pull()) throw EStreamFallback();
}

const TStreamNode* TStreamTree::ParsedElement(const TStreamNode* parent, const TStreamNode* after) {
  const TStreamNode* candidate = after != nullptr ? after->Next : parent->FirstChild;
  while (candidate != nullptr && candidate->Kind != TStreamKind::skElement)
    candidate = candidate->Next;
  return candidate;
}

void TStreamTree::Cut(const TStreamNode* of, const TStreamNode* from) {
  const std::pair<const TStreamNode*, const TStreamNode*> cut(of, from);
  if (std::find(FCuts.begin(), FCuts.end(), cut) == FCuts.end()) FCuts.push_back(cut);
}

void TStreamTree::Finish() {
  while (Pull()) {
  }
}

void TStreamTree::Release(const TStreamNode* element) {
  if (element->Region == 0 || element->Released) return;
  Close(element);
  auto* node = const_cast<TStreamNode*>(element);
  FBuilder->GiveBack(node->Region);
  node->Region = 0;
  node->FirstChild = node->LastChild = nullptr;
  node->Released = true;
}

}  // namespace simplerss::xml
