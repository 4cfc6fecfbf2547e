// The writers' light tree and its serialisation. The escapes and the indentation are those of
// the document layer's save (pugixml's output with carriage returns of texts as references);
// tests/xml/xml_builder_test.cpp holds the two side by side.
#include "feed/xml/xml_builder_p.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace simplerss::xml {

namespace {

constexpr std::size_t kBlockSize = 256 * 1024;

// Escapes ------------------------------------------------------------------------------------------

// For each byte: 0 when it goes out as it is, 1 when it ends the text (NUL), 2 when it is
// written as a reference.
struct TEscapes {
  std::array<std::uint8_t, 256> Text{};
  std::array<std::uint8_t, 256> Attribute{};
  constexpr TEscapes() {
    for (int c = 1; c < 0x20; ++c) Text[c] = Attribute[c] = 2;
    Text[0] = Attribute[0] = 1;
    // A text keeps tab and line feed; a carriage return becomes "&#13;" so that it loads back.
    Text['\t'] = Text['\n'] = 0;
    Text['&'] = Text['<'] = Text['>'] = 2;
    Attribute['&'] = Attribute['<'] = Attribute['"'] = 2;
  }
};
constexpr TEscapes kEscapes;

// Writes the reference for byte c at out; returns its length.
std::size_t WriteReference(char* out, unsigned char c) {
  std::string_view reference;
  switch (c) {
    case '&':
      reference = "&amp;";
      break;
    case '<':
      reference = "&lt;";
      break;
    case '>':
      reference = "&gt;";
      break;
    case '"':
      reference = "&quot;";
      break;
    default:  // a control character, as two decimal digits
      out[0] = '&';
      out[1] = '#';
      out[2] = static_cast<char>('0' + c / 10);
      out[3] = static_cast<char>('0' + c % 10);
      out[4] = ';';
      return 5;
  }
  std::memcpy(out, reference.data(), reference.size());
  return reference.size();
}

constexpr std::size_t kLongestReference = 6;  // "&quot;"

std::string_view UpToNul(std::string_view text) {
  return text.substr(0, std::min(text.find('\0'), text.size()));
}

}  // namespace

// Storage ----------------------------------------------------------------------------------------

TXMLBuilder::TXMLBuilder() { FNodes.emplace_back(); }

char* TXMLBuilder::Reserve(std::size_t size) {
  if (size > FFreeSize) {
    const std::size_t block = std::max(size, kBlockSize);
    FBlocks.push_back(std::make_unique_for_overwrite<char[]>(block));
    FFree = FBlocks.back().get();
    FFreeSize = block;
  }
  return FFree;
}

std::string_view TXMLBuilder::Keep(std::string_view text) {
  text = UpToNul(text);
  if (text.empty()) return {};
  char* out = Reserve(text.size());
  std::memcpy(out, text.data(), text.size());
  FFree += text.size();
  FFreeSize -= text.size();
  FTextSize += text.size();
  return {out, text.size()};
}

std::string_view TXMLBuilder::KeepEscaped(std::string_view text, bool attribute) {
  const std::array<std::uint8_t, 256>& escapes = attribute ? kEscapes.Attribute : kEscapes.Text;
  std::size_t plain = 0;
  while (plain < text.size() && escapes[static_cast<unsigned char>(text[plain])] == 0) ++plain;
  if (plain == text.size() || escapes[static_cast<unsigned char>(text[plain])] == 1)
    return Keep(text.substr(0, plain));
  // The plain head, then byte by byte with room for the longest reference each.
  char* const start = Reserve(plain + (text.size() - plain) * kLongestReference);
  std::memcpy(start, text.data(), plain);
  char* out = start + plain;
  for (std::size_t i = plain; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const std::uint8_t kind = escapes[c];
    if (kind == 0) {
      *out++ = static_cast<char>(c);
    } else if (kind == 1) {
      break;
    } else {
      out += WriteReference(out, c);
    }
  }
  const std::size_t size = static_cast<std::size_t>(out - start);
  FFree += size;
  FFreeSize -= size;
  FTextSize += size;
  return {start, size};
}

std::uint32_t TXMLBuilder::NewNode(TKind kind, std::string_view name, std::string_view value) {
  TNode& node = FNodes.emplace_back();
  node.Kind = kind;
  node.Name = name;
  node.Value = value;
  return static_cast<std::uint32_t>(FNodes.size() - 1);
}

void TXMLBuilder::Append(std::uint32_t parent, std::uint32_t child) {
  TNode& owner = FNodes[parent];
  if (owner.LastChild == kNone)
    owner.FirstChild = child;
  else
    FNodes[owner.LastChild].Next = child;
  owner.LastChild = child;
}

void TXMLBuilder::AppendProcessingInstruction(std::string_view target, std::string_view data) {
  Append(0, NewNode(TKind::kInstruction, Keep(target), Keep(data)));
}

TBuiltElement TXMLBuilder::AddChild(std::string_view name) {
  return TBuiltElement(this, 0).AddChild(name);
}

// Elements ---------------------------------------------------------------------------------------

TBuiltElement TBuiltElement::AddChild(std::string_view name) {
  const std::uint32_t child =
      FBuilder->NewNode(TXMLBuilder::TKind::kElement, FBuilder->Keep(name), {});
  FBuilder->Append(FNode, child);
  return TBuiltElement(FBuilder, child);
}

TBuiltElement TBuiltElement::ChildByName(std::string_view name) {
  const std::string_view wanted = UpToNul(name);
  for (std::uint32_t child = FBuilder->FNodes[FNode].FirstChild; child != TXMLBuilder::kNone;) {
    const TXMLBuilder::TNode& node = FBuilder->FNodes[child];
    if (node.Kind == TXMLBuilder::TKind::kElement && node.Name == wanted)
      return TBuiltElement(FBuilder, child);
    child = node.Next;
  }
  return AddChild(name);
}

void TBuiltElement::SetNodeValue(std::string_view text) {
  // As the document layer decides, on the whole text: a load drops a text of white space alone
  // but keeps a CDATA section.
  const bool blank = !text.empty() && text.find_first_not_of(" \t\n") == std::string_view::npos;
  const std::string_view kept =
      blank ? FBuilder->Keep(text) : FBuilder->KeepEscaped(text, /*attribute=*/false);
  FBuilder->FNodes[FNode].FirstChild = FBuilder->FNodes[FNode].LastChild = TXMLBuilder::kNone;
  const std::uint32_t child = FBuilder->NewNode(
      blank ? TXMLBuilder::TKind::kCData : TXMLBuilder::TKind::kText, {}, kept);
  FBuilder->Append(FNode, child);
}

namespace {

// Whether an attribute named attribute is the one a lookup by name finds: the name as written
// or its part after the first colon.
bool AttributeMatches(std::string_view attribute, std::string_view name) {
  if (attribute == name) return true;
  const std::size_t colon = attribute.find(':');
  return colon != std::string_view::npos && attribute.substr(colon + 1) == name;
}

}  // namespace

void TBuiltElement::SetAttribute(std::string_view name, std::string_view value) {
  const std::string_view wanted = UpToNul(name);
  TXMLBuilder::TNode& node = FBuilder->FNodes[FNode];
  for (std::uint32_t index = node.FirstAttribute; index != TXMLBuilder::kNone;) {
    TXMLBuilder::TAttribute& attribute = FBuilder->FAttributes[index];
    if (!wanted.empty() && AttributeMatches(attribute.Name, wanted)) {
      attribute.Value = FBuilder->KeepEscaped(value, /*attribute=*/true);
      return;
    }
    index = attribute.Next;
  }
  const std::string_view kept = FBuilder->Keep(name);
  const std::string_view escaped = FBuilder->KeepEscaped(value, /*attribute=*/true);
  FBuilder->FAttributes.push_back({kept, escaped, TXMLBuilder::kNone});
  const auto index = static_cast<std::uint32_t>(FBuilder->FAttributes.size() - 1);
  TXMLBuilder::TNode& owner = FBuilder->FNodes[FNode];  // FNodes did not grow, but be plain
  if (owner.LastAttribute == TXMLBuilder::kNone)
    owner.FirstAttribute = index;
  else
    FBuilder->FAttributes[owner.LastAttribute].Next = index;
  owner.LastAttribute = index;
}

void TBuiltElement::DeclareNamespace(std::string_view prefix, std::string_view uri) {
  const std::string name = prefix.empty() ? "xmlns" : "xmlns:" + std::string(prefix);
  const TXMLBuilder::TNode& node = FBuilder->FNodes[FNode];
  for (std::uint32_t index = node.FirstAttribute; index != TXMLBuilder::kNone;) {
    TXMLBuilder::TAttribute& attribute = FBuilder->FAttributes[index];
    if (attribute.Name == UpToNul(name)) {
      attribute.Value = FBuilder->KeepEscaped(uri, /*attribute=*/true);
      return;
    }
    index = attribute.Next;
  }
  // No attribute of that exact name: a lookup by local name cannot find another one either,
  // since no other attribute is named "xmlns" or "xmlns:prefix" as written.
  SetAttribute(name, uri);
}

void TBuiltElement::AppendComment(std::string_view text) {
  FBuilder->Append(FNode, FBuilder->NewNode(TXMLBuilder::TKind::kComment, {}, FBuilder->Keep(text)));
}

// Serialising ------------------------------------------------------------------------------------

namespace {

// The indentation state of the save: whether the next node starts on a new line, indented.
// A text clears it, so an element holding text closes on the text's line.
constexpr unsigned kNewLine = 1, kIndent = 2;

}  // namespace

std::string TXMLBuilder::Text(bool indent) const {
  std::string out;
  out.reserve(FTextSize + FNodes.size() * 8 + FAttributes.size() * 4 + 64);
  const std::uint32_t first = FNodes[0].FirstChild;
  if (first == kNone || FNodes[first].Kind != TKind::kInstruction || FNodes[first].Name != "xml") {
    out += R"(<?xml version="1.0" encoding="UTF-8"?>)";
    if (indent) out += '\n';
  }
  // Each top-level node is saved on its own, starting at depth 0 with no line break before it.
  for (std::uint32_t node = first; node != kNone; node = FNodes[node].Next) {
    Write(out, node, indent, 0);
  }
  return out;
}

// The node and its subtree; the depth is the writers' nesting, a handful of levels.
void TXMLBuilder::Write(std::string& out, std::uint32_t top, bool indent, int depth) const {
  unsigned flags = kIndent;
  struct TFrame {
    std::uint32_t Node;
    int Depth;
  };
  // Elements opened and not yet closed, innermost last.
  std::vector<TFrame> open;
  std::uint32_t node = top;
  for (;;) {
    const TNode& current = FNodes[node];
    if (current.Kind == TKind::kText) {
      out.append(current.Value);
      flags = 0;
    } else if (current.Kind == TKind::kCData) {
      out.append("<![CDATA[").append(current.Value).append("]]>");
      flags = 0;
    } else {
      if (indent && (flags & kNewLine)) out += '\n';
      if (indent && (flags & kIndent)) out.append(static_cast<std::size_t>(depth) * 2, ' ');
      flags = kNewLine | kIndent;
      if (current.Kind == TKind::kComment) {
        out.append("<!--").append(current.Value).append("-->");
      } else if (current.Kind == TKind::kInstruction) {
        out.append("<?").append(current.Name);
        if (!current.Value.empty()) out.append(" ").append(current.Value);
        out.append("?>");
      } else {
        out.append("<").append(current.Name);
        for (std::uint32_t index = current.FirstAttribute; index != kNone;) {
          const TAttribute& attribute = FAttributes[index];
          out.append(" ").append(attribute.Name).append("=\"").append(attribute.Value).append("\"");
          index = attribute.Next;
        }
        if (current.FirstChild != kNone) {
          out += '>';
          open.push_back({node, depth});
          node = current.FirstChild;
          ++depth;
          continue;
        }
        out.append(indent ? " />" : "/>");
      }
    }
    // The next node: a sibling, else close the elements that have no more children.
    for (;;) {
      if (node == top) {
        if (indent && (flags & kNewLine)) out += '\n';
        return;
      }
      if (FNodes[node].Next != kNone) {
        node = FNodes[node].Next;
        break;
      }
      const TFrame frame = open.back();
      open.pop_back();
      depth = frame.Depth;
      if (indent && (flags & kNewLine)) out += '\n';
      if (indent && (flags & kIndent)) out.append(static_cast<std::size_t>(depth) * 2, ' ');
      out.append("</").append(FNodes[frame.Node].Name).append(">");
      flags = kNewLine | kIndent;
      node = frame.Node;
    }
  }
}

}  // namespace simplerss::xml
