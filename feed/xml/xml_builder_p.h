// The write side of the XML layer: a light tree the writers build and that serialises itself
// straight to text, byte for byte as TXMLDocument::SaveToString would write the same tree, so
// that writing a feed builds no pugixml document. Internal to the library.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace simplerss::xml {

class TXMLBuilder;

// A handle to an element of a builder; cheap to copy, valid while its builder lives. A default
// handle is "no element" (false); calling anything but operator bool on it is not allowed.
// Names and texts are cut at a NUL character, as the document layer stores them.
class TBuiltElement {
 public:
  TBuiltElement() = default;

  explicit operator bool() const { return FBuilder != nullptr; }

  // Appends a new child element named name (not checked: the writers name their elements).
  TBuiltElement AddChild(std::string_view name);
  // The first child element whose qualified name is exactly name; when there is none, a new
  // element of that name appended. Namespaces play no part in the match.
  TBuiltElement ChildByName(std::string_view name);
  // Makes text the whole content, as TXMLNode::SetNodeValue does: the children go, one text
  // takes their place (kept when empty, so `<a></a>`; white space alone in a CDATA section).
  void SetNodeValue(std::string_view text);
  // Sets the first attribute whose name as written or whose local name is name, appending one
  // when there is none.
  void SetAttribute(std::string_view name, std::string_view value);
  // Adds or replaces xmlns:prefix="uri" (xmlns="uri" for an empty prefix).
  void DeclareNamespace(std::string_view prefix, std::string_view uri);
  // Appends a comment holding text, written as it is.
  void AppendComment(std::string_view text);

 private:
  friend class TXMLBuilder;
  TBuiltElement(TXMLBuilder* builder, std::uint32_t node) : FBuilder(builder), FNode(node) {}

  TXMLBuilder* FBuilder = nullptr;
  std::uint32_t FNode = 0;
};

// A document being written: top-level processing instructions and one root element. Texts are
// escaped as they are set, so serialising copies them.
class TXMLBuilder {
 public:
  TXMLBuilder();
  TXMLBuilder(const TXMLBuilder&) = delete;
  TXMLBuilder& operator=(const TXMLBuilder&) = delete;

  // Appends the top-level processing instruction <?target data?>.
  void AppendProcessingInstruction(std::string_view target, std::string_view data);
  // Appends a top-level element (the root).
  TBuiltElement AddChild(std::string_view name);
  // The document as TXMLDocument::SaveToString(indent) writes the same tree: the escapes of
  // the document layer (markup characters, control characters as references, a carriage
  // return of a text as "&#13;"), with indent line breaks and two-blank indentation.
  std::string Text(bool indent = false) const;

 private:
  friend class TBuiltElement;
  enum class TKind : std::uint8_t { kElement, kText, kCData, kComment, kInstruction };
  static constexpr std::uint32_t kNone = 0xFFFFFFFF;
  struct TNode {
    std::string_view Name;   // element name, instruction target
    std::string_view Value;  // text (escaped), comment, instruction data
    std::uint32_t FirstChild = kNone, LastChild = kNone, Next = kNone;
    std::uint32_t FirstAttribute = kNone, LastAttribute = kNone;
    TKind Kind = TKind::kElement;
  };
  struct TAttribute {
    std::string_view Name;
    std::string_view Value;  // escaped
    std::uint32_t Next = kNone;
  };

  std::uint32_t NewNode(TKind kind, std::string_view name, std::string_view value);
  void Append(std::uint32_t parent, std::uint32_t child);
  // A copy of text up to its first NUL, in the builder's storage.
  std::string_view Keep(std::string_view text);
  // text escaped as a text node (attribute: as an attribute value), in the builder's storage.
  std::string_view KeepEscaped(std::string_view text, bool attribute);
  char* Reserve(std::size_t size);
  void Write(std::string& out, std::uint32_t node, bool indent, int depth) const;

  std::vector<TNode> FNodes;  // FNodes[0]: the document
  std::vector<TAttribute> FAttributes;
  std::vector<std::unique_ptr<char[]>> FBlocks;
  char* FFree = nullptr;  // the unused rest of the last block
  std::size_t FFreeSize = 0;
  std::size_t FTextSize = 0;  // bytes of names and texts kept, for the output's reservation
};

}  // namespace simplerss::xml
