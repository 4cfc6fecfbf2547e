// The XML document: loading (decoding, references, the in-place parse, the error texts),
// saving with carriage returns kept, and the document's own nodes.
#include "feed/xml/xml_document.h"

#include <algorithm>
#include <istream>
#include <optional>
#include <ostream>
#include <sstream>
#include <vector>

#include "feed/model/text.h"
#include "feed/xml/large_text_p.h"
#include "feed/xml/xml_encoding_p.h"
#include "feed/xml/xml_recovery_p.h"
#include "feed/xml/xml_references_p.h"
#include "feed/xml/xml_tree_p.h"

namespace simplerss {

using namespace xml;

namespace {

constexpr const char* kNotActive = "No active document";
// An element's first child, when it is text, is kept as the element's own value instead of
// a node of its own (parse_embed_pcdata): most feed elements hold one text, and the node
// would take a third of the tree's memory and time. The text stays the element's until a
// walk over its children needs the node (see Unembed); Text, NodeValue and InnerMarkup read
// it where it is.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_comments | pugi::parse_pi |
                                   pugi::parse_declaration | pugi::parse_embed_pcdata;

// Binds prefix to uri on element unless it already resolves to uri there.
void Bind(TXMLNode element, std::string_view prefix, std::string_view uri) {
  if (!uri.empty() && LookupNamespace(element.Raw(), prefix) != uri) {
    element.DeclareNamespace(prefix, uri);
  }
}

bool IsDeclaration(pugi::xml_node node) {
  return node.type() == pugi::node_declaration ||
         (node.type() == pugi::node_pi && std::string_view(node.name()) == "xml");
}

// The rest of the stream. operator<< with a stream buffer fails (and sets failbit) on an
// empty stream; that input is an empty document, which the load reports.
std::string ReadRest(std::istream& stream) {
  std::ostringstream buffer;
  if (stream.peek() != std::char_traits<char>::eof()) buffer << stream.rdbuf();
  return std::move(buffer).str();
}

}  // namespace

// TXMLDocument ----------------------------------------------------------------------------------

TXMLDocument::TXMLDocument() : FDocument(std::make_unique<pugi::xml_document>()) {}

TXMLDocument::~TXMLDocument() = default;

void TXMLDocument::SetActive(bool value) {
  if (value == FActive) return;
  Clear();
  FActive = value;
}

void TXMLDocument::Clear() {
  FFault.reset();
  FOpenElements.clear();
  FDocument->reset();
  std::string().swap(FText);
  std::string().swap(FWrittenText);
  FHasWrittenText = false;
}

void TXMLDocument::SetWrittenText(std::string text) {
  Clear();
  FWarnings.clear();
  FWrittenText = std::move(text);
  FHasWrittenText = true;
  FActive = true;
}

namespace {

// What a load of a writer's text loses of the tree the writer meant, found in the text before
// it is parsed: the data of its leading "xml" processing instruction (a load makes that a
// declaration), and the elements written with an empty text, "<a></a>" (a load gives them no
// child), by their place in document order. The text is the writers': texts and attribute
// values hold no "<", attribute values are in double quotes.
struct TWrittenShape {
  std::optional<std::string> Instruction;
  std::vector<std::size_t> EmptyTexts;  // ordinals of elements, ascending
};

TWrittenShape ShapeOf(std::string_view text) {
  TWrittenShape shape;
  constexpr std::string_view kHead = "<?xml ";
  if (text.starts_with(kHead)) {
    const std::size_t end = text.find("?>");
    if (end != std::string_view::npos)
      shape.Instruction = std::string(text.substr(kHead.size(), end - kHead.size()));
  }
  std::size_t ordinal = 0;
  for (std::size_t i = text.find('<'); i != std::string_view::npos; i = text.find('<', i)) {
    const std::string_view rest = text.substr(i);
    std::string_view close;
    if (rest.starts_with("<?"))
      close = "?>";
    else if (rest.starts_with("<!--"))
      close = "-->";
    else if (rest.starts_with("<![CDATA["))
      close = "]]>";
    else if (rest.starts_with("</"))
      close = ">";
    if (!close.empty()) {
      const std::size_t end = text.find(close, i + 2);
      if (end == std::string_view::npos) break;
      i = end + close.size();
      continue;
    }
    // A start tag: its ">" is the first one outside a quoted value.
    std::size_t end = i + 1;
    for (bool quoted = false; end < text.size() && (quoted || text[end] != '>'); ++end)
      if (text[end] == '"') quoted = !quoted;
    if (end >= text.size()) break;
    if (text[end - 1] != '/' && text.substr(end + 1).starts_with("</"))
      shape.EmptyTexts.push_back(ordinal);
    ++ordinal;
    i = end + 1;
  }
  return shape;
}

// Gives the loaded tree back what ShapeOf found, and each element's embedded text a node of
// its own (a writer's tree has no embedded texts), walking the elements in document order
// without recursion.
void RestoreShape(pugi::xml_document& document, const TWrittenShape& shape) {
  if (shape.Instruction) {
    for (pugi::xml_node child : document.children()) {
      if (child.type() != pugi::node_declaration) continue;
      pugi::xml_node instruction = document.insert_child_before(pugi::node_pi, child);
      instruction.set_name("xml");
      instruction.set_value(shape.Instruction->c_str());
      document.remove_child(child);
      break;
    }
  }
  std::size_t ordinal = 0, next = 0;
  pugi::xml_node node = document.first_child();
  while (node) {
    if (node.type() == pugi::node_element) {
      Unembed(node);
      if (next < shape.EmptyTexts.size() && ordinal == shape.EmptyTexts[next]) {
        node.append_child(pugi::node_pcdata);
        ++next;
      }
      ++ordinal;
      if (pugi::xml_node child = node.first_child()) {
        node = child;
        continue;
      }
    }
    while (node && !node.next_sibling()) node = node.parent();
    if (node) node = node.next_sibling();
  }
}

}  // namespace

void TXMLDocument::ParseWrittenText() const {
  if (!FHasWrittenText) return;
  // Only a non-const document can have been given a text (SetWrittenText), so this object
  // was not defined const.
  auto& self = const_cast<TXMLDocument&>(*this);
  std::string text;
  text.swap(self.FWrittenText);
  self.FHasWrittenText = false;
  const TWrittenShape shape = ShapeOf(text);
  // The writers' text is well-formed: no error message will need its bytes again.
  self.Load(std::move(text), [] { return std::string(); });
  RestoreShape(*self.FDocument, shape);
}

void TXMLDocument::LoadFromStream(std::istream& stream) {
  // A seekable stream tells how much is left: one read into a string of that size, instead
  // of a growing buffer that copies a large document several times and holds up to twice it.
  // tellg answers -1 for a failed stream and for one that cannot seek (a pipe).
  const std::istream::pos_type here = stream.tellg();
  if (here != std::istream::pos_type(-1)) {
    stream.seekg(0, std::ios::end);
    const std::istream::pos_type end = stream ? stream.tellg() : std::istream::pos_type(-1);
    stream.clear();
    stream.seekg(here);
    if (end != std::istream::pos_type(-1) && stream) {
      // Read through a small buffer into reserved room: sizing the string first would write
      // the whole document once as zeros before reading it.
      const auto size = static_cast<std::size_t>(end - here);
      std::string bytes;
      // A size is only a hint: a directory's stream claims the largest offset there is, and a
      // device any; past the cap the string grows as the bytes arrive.
      constexpr std::size_t kLargestReserve = std::size_t{256} << 20;
      bytes.reserve(std::min(size, kLargestReserve));
      char chunk[16384];
      for (std::size_t left = size; left > 0;) {
        const std::size_t wanted = std::min(left, sizeof chunk);
        stream.read(chunk, static_cast<std::streamsize>(wanted));
        const auto got = static_cast<std::size_t>(stream.gcount());
        bytes.append(chunk, got);
        if (got < wanted) break;  // the stream ended early
        left -= got;
      }
      // Whatever arrived after the size was taken (a growing file) is read too.
      if (stream.peek() != std::char_traits<char>::eof()) bytes += ReadRest(stream);
      // The stream can give the bytes again, which only an error message needs.
      Load(std::move(bytes), [&stream, here] {
        stream.clear();
        stream.seekg(here);
        return ReadRest(stream);
      });
      return;
    }
    stream.clear();  // only the size probe failed: read on from where the stream stood
  }
  Load(ReadRest(stream), nullptr);
}

void TXMLDocument::LoadFromString(std::string_view text) {
  Load(std::string(text), [text] { return std::string(text); });
}

void TXMLDocument::Load(std::string bytes, const std::function<std::string()>& reread) {
  Clear();
  FWarnings.clear();
  FActive = false;
  xml::TRepairs repairs(FStrict);
  FText = xml::DecodeDocument(std::move(bytes), repairs);
  xml::ResolveReferences(FText, repairs);
  // The text to quote in an error: parsing in place has changed FText by then, so it is
  // decoded and resolved again from the source's bytes (the parser's offsets are in that
  // text), or kept aside beforehand when the source cannot give them again (a pipe).
  std::string kept;
  if (!reread) kept = FText;
  const auto original = [&] {
    if (!reread) return std::move(kept);
    xml::TRepairs again(false);
    std::string text = xml::DecodeDocument(reread(), again);
    xml::ResolveReferences(text, again);
    return text;
  };
  // In place: the DOM's names and values point into FText, which the document keeps, instead
  // of pugixml copying the whole text first.
  const pugi::xml_parse_result result = FDocument->load_buffer_inplace(
      FText.data(), FText.size(), kParseOptions, pugi::encoding_utf8);
  // A fault keeps the nodes made before it (pugixml leaves them in the tree), which recovery
  // reads: the text is what the parser read, the fault's place an offset into it.
  std::optional<std::string> fault;
  const auto fail = [&](const char* reason, std::size_t offset) {
    if (!fault) fault = original();
    if (Recovered(reason, offset, *fault)) return;
    Clear();
    throw xml::ParseError(reason, *fault, offset);
  };
  if (!result) fail(result.description(), static_cast<std::size_t>(result.offset));
  bool rootSeen = false;
  for (pugi::xml_node child : FDocument->children()) {
    if (child.type() != pugi::node_element) continue;
    if (rootSeen) {
      const std::ptrdiff_t offset = child.offset_debug();
      // The element starts at its "<", just before its name.
      fail("Only one top level element is allowed in an XML document",
           offset <= 0 ? FText.size() : static_cast<std::size_t>(offset - 1));
      break;
    }
    rootSeen = true;
  }
  // The text is UTF-8 now, and so is everything saved from it.
  if (pugi::xml_attribute encoding = FDocument->first_child().attribute("encoding");
      encoding && FDocument->first_child().type() == pugi::node_declaration &&
      !EqualsIgnoreCase(encoding.value(), "UTF-8")) {
    encoding.set_value("UTF-8");
  }
  FWarnings = repairs.Warnings();
  if (FFault) {
    FWarnings.push_back(
        "line " + std::to_string(FFault->Line) + ", column " + std::to_string(FFault->Column) +
        ", byte " + std::to_string(FFault->Offset) + ": " + FFault->Reason + ", read up to there");
  }
  FActive = true;
}

bool TXMLDocument::Recovered(std::string_view reason, std::size_t offset, std::string_view text) {
  if (!FRecover || FStrict) return false;
  offset = std::min(offset, text.size());
  const std::optional<std::vector<pugi::xml_node>> open =
      xml::OpenElements(*FDocument, text, offset);
  if (!open || !xml::HoldsCompleteElement(*FDocument, *open)) return false;
  // What a second root element starts is no part of the document: the top-level nodes from
  // the fault on go (a fault inside the root leaves no top-level node after it).
  for (pugi::xml_node node = FDocument->last_child(); node;) {
    const pugi::xml_node before = node.previous_sibling();
    const std::ptrdiff_t at = node.offset_debug();
    if (at < 0 || static_cast<std::size_t>(at) < offset || xml::IsHolder(node)) break;
    xml::RemoveChildren(node);
    FDocument->remove_child(node);
    node = before;
  }
  const xml::TTextPlace place = xml::PlaceOf(text, offset);
  FFault = TXMLFault{std::string(reason), place.Line, place.Column, place.Offset};
  for (const pugi::xml_node element : *open) FOpenElements.emplace_back(element);
  return true;
}

// Saving ----------------------------------------------------------------------------------------

namespace {

// pugixml writes a carriage return of text content as it is, and every XML parser reads that
// back as a line feed. This writer passes the serialized document on with each such carriage
// return written as the reference "&#13;", so texts come back byte for byte. Inside CDATA
// sections, comments and processing instructions a reference would be literal text, so their
// bytes pass unchanged; attribute values never hold one (pugixml writes references there).
class TCarriageReturnWriter : public pugi::xml_writer {
 public:
  explicit TCarriageReturnWriter(pugi::xml_writer& out) : FOut(out) {}

  void write(const void* data, std::size_t size) override {
    const std::string_view bytes(static_cast<const char*>(data), size);
    std::size_t copied = 0;  // bytes before this index are passed on
    for (std::size_t i = 0; i < size; ++i) {
      if (FClose.empty()) {
        // Outside a section only a carriage return or the last byte of an opening marker counts.
        while (i < size && !IsOutsideMark(bytes[i])) ++i;
        if (i == size) break;
        const char c = bytes[i];
        if (c == '\r') {
          FOut.write(bytes.data() + copied, i - copied);
          FOut.write("&#13;", 5);
          copied = i + 1;
          continue;
        }
        for (const auto& [open, close] : kSections) {
          if (c == open.back() && Ends(bytes, i, open)) FClose = close, FSectionLength = 0;
        }
      } else {
        // The end marker must lie wholly inside the section: "<!-->" does not close a comment.
        if (bytes[i] == FClose.back() && FSectionLength + 1 >= FClose.size() &&
            Ends(bytes, i, FClose))
          FClose = {};
        ++FSectionLength;
      }
    }
    FOut.write(bytes.data() + copied, size - copied);
    // A marker may be split between two calls: keep the last bytes for the next one.
    FCarry.append(bytes.substr(size - std::min(size, kCarry)));
    if (FCarry.size() > kCarry) FCarry.erase(0, FCarry.size() - kCarry);
  }

 private:
  struct TSection {
    std::string_view Open, Close;
  };
  static constexpr TSection kSections[] = {{"<![CDATA[", "]]>"}, {"<!--", "-->"}, {"<?", "?>"}};
  static constexpr std::size_t kCarry = 8;  // the longest marker but one byte

  static bool IsOutsideMark(char c) { return c == '\r' || c == '[' || c == '-' || c == '?'; }

  // Whether the bytes up to and including bytes[last], preceded by those of earlier calls,
  // end with marker.
  bool Ends(std::string_view bytes, std::size_t last, std::string_view marker) const {
    for (std::size_t k = 0; k < marker.size(); ++k) {
      const std::size_t back = marker.size() - 1 - k;  // distance before last
      const char c = back <= last                   ? bytes[last - back]
                     : back - last <= FCarry.size() ? FCarry[FCarry.size() - (back - last)]
                                                    : '\0';
      if (c != marker[k]) return false;
    }
    return true;
  }

  pugi::xml_writer& FOut;
  std::string FCarry;
  std::string_view FClose;  // end marker of the section passed through; empty outside
  std::size_t FSectionLength = 0;
};

// The document's nodes as UTF-8 text, after the declaration it gets when it has none.
void Save(const pugi::xml_document& document, pugi::xml_writer& out, bool indent) {
  bool declared = false;
  for (pugi::xml_node child : document.children()) {
    if (IsHolder(child)) continue;
    declared = IsDeclaration(child);
    break;
  }
  if (!declared) {
    const std::string_view declaration = R"(<?xml version="1.0" encoding="UTF-8"?>)";
    out.write(declaration.data(), declaration.size());
    if (indent) out.write("\n", 1);
  }
  TCarriageReturnWriter writer(out);
  const unsigned flags = indent ? pugi::format_indent : pugi::format_raw;
  for (pugi::xml_node child : document.children()) {
    if (!IsHolder(child)) child.print(writer, "  ", flags, pugi::encoding_utf8);
  }
}

}  // namespace

void TXMLDocument::SaveToStream(std::ostream& stream, bool indent) const {
  RequireActive();
  if (FHasWrittenText && !indent) {
    stream.write(FWrittenText.data(), static_cast<std::streamsize>(FWrittenText.size()));
    if (!stream) throw EXMLDocError("The XML document could not be written");
    return;
  }
  ParseWrittenText();
  pugi::xml_writer_stream out(stream);
  Save(*FDocument, out, indent);
  if (!stream) throw EXMLDocError("The XML document could not be written");
}

std::string TXMLDocument::SaveToString(bool indent) const {
  RequireActive();
  if (FHasWrittenText && !indent) {
    std::string copy;
    ReserveLargeText(copy, FWrittenText.size());
    copy.append(FWrittenText);
    return copy;
  }
  ParseWrittenText();
  std::string text;
  TStringWriter out(text);
  Save(*FDocument, out, indent);
  return text;
}

TXMLNode TXMLDocument::DocumentElement() const {
  ParseWrittenText();
  for (pugi::xml_node child : FDocument->children()) {
    if (child.type() == pugi::node_element && !IsHolder(child)) return TXMLNode(child);
  }
  return {};
}

TXMLNodeList TXMLDocument::ChildNodes() const {
  ParseWrittenText();
  return TXMLNodeList(TXMLNode(*FDocument), TXMLNodeList::TKind::lkChildren);
}

TXMLNode TXMLDocument::AddChild(std::string_view name) {
  RequireActive();
  ParseWrittenText();
  return TXMLNode(*FDocument).AddChild(name);
}

TXMLNode TXMLDocument::AddChild(std::string_view name, std::string_view namespaceURI) {
  TXMLNode element = AddChild(name);
  Bind(element, PrefixOf(name), namespaceURI);
  return element;
}

TXMLNode TXMLDocument::CreateElement(std::string_view name, std::string_view namespaceURI) {
  TXMLNode element = TXMLNode(Holder()).AddChild(name);
  Bind(element, PrefixOf(name), namespaceURI);
  return element;
}

TXMLNode TXMLDocument::CreateNode(std::string_view text, TNodeType kind, std::string_view extra) {
  if (kind == TNodeType::ntElement) return CreateElement(text);
  pugi::xml_node_type type;
  switch (kind) {
    case TNodeType::ntText:
      type = pugi::node_pcdata;
      break;
    case TNodeType::ntCData:
      type = pugi::node_cdata;
      break;
    case TNodeType::ntComment:
      type = pugi::node_comment;
      break;
    case TNodeType::ntProcessingInstr:
      type = pugi::node_pi;
      break;
    default:
      throw EXMLDocError("Nodes of this kind cannot be created");
  }
  pugi::xml_node node = Holder().append_child(type);
  if (type == pugi::node_pi) {
    node.set_name(RequireName(text).c_str());
    node.set_value(extra.data(), extra.size());
  } else {
    node.set_value(text.data(), text.size());
  }
  return TXMLNode(node);
}

void TXMLDocument::RequireActive() const {
  if (!FActive) throw EXMLDocError(kNotActive);
}

pugi::xml_node TXMLDocument::Holder() {
  RequireActive();
  ParseWrittenText();
  for (pugi::xml_node child : FDocument->children()) {
    if (IsHolder(child)) return child;
  }
  return FDocument->append_child(pugi::node_element);
}

}  // namespace simplerss
