// The XML document layer the readers and writers work through: a thin layer over pugixml
// that adds namespaces, null node values, auto-created nodes and the exact error texts.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

namespace simplerss {

// Input that is not a well-formed document (or declares an encoding that cannot be read):
// "<reason>\nLine: <n>\n<first 40 characters of the line>".
class EDOMParseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A node operation that does not apply: "Element does not contain a single text node",
// an index outside a node list.
class EXMLDocError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A null value converted to text or number:
// "Could not convert variant of type (Null) into type (String)" / "(Integer)".
class EVariantTypeCastError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A node value: null (absent attribute, empty text) or a text.
class TXMLValue {
 public:
  TXMLValue() = default;
  explicit TXMLValue(std::string text) : FText(std::move(text)) {}

  bool IsNull() const { return !FText.has_value(); }
  // The text; throws EVariantTypeCastError for null.
  const std::string& AsString() const;
  // The text as a 32-bit integer; throws EVariantTypeCastError for null and EConvertError
  // ("'abc' is not a valid integer value") for a text that is not a whole number.
  int AsInteger() const;

 private:
  std::optional<std::string> FText;
};

enum class TNodeType { ntElement, ntAttribute, ntText, ntCData, ntComment, ntProcessingInstr, ntOther };

class TXMLNodeList;

// A handle to an element, attribute, text, comment or processing instruction of a document.
// Cheap to copy; valid while its document lives. A default handle is "no node" (false).
class TXMLNode {
 public:
  TXMLNode() = default;
  explicit TXMLNode(pugi::xml_node node) : FNode(node) {}
  TXMLNode(pugi::xml_node owner, pugi::xml_attribute attribute)
      : FNode(owner), FAttribute(attribute) {}

  explicit operator bool() const { return FAttribute || FNode; }
  TNodeType NodeType() const;
  // Name as written, prefix included ("dc:date"); empty for text nodes.
  std::string_view NodeName() const;
  // The part after the prefix ("date").
  std::string_view LocalName() const;
  std::string_view Prefix() const;
  // URI bound to the node's prefix (or the default namespace for an unprefixed element) by
  // xmlns declarations on it or its ancestors; empty when none.
  std::string NamespaceURI() const;

  // Child nodes in document order (text, comments and elements); empty for attributes.
  TXMLNodeList ChildNodes() const;
  // Attributes in document order.
  TXMLNodeList AttributeNodes() const;
  bool HasChildNodes() const;
  // Value of the attribute named name (qualified or local); null when absent, empty text
  // for a present empty attribute.
  TXMLValue Attributes(std::string_view name) const;
  // Creates or replaces the attribute.
  void SetAttribute(std::string_view name, std::string_view value);

  // An attribute's value, or an element's single text/CDATA child; null for empty text. An
  // element without children reads as null. Throws EXMLDocError "Element does not contain a
  // single text node" when the element has more than one child or a child of another kind.
  TXMLValue NodeValue() const;
  // Makes text the whole content of an element (one text node), or an attribute's value.
  void SetNodeValue(std::string_view text);

  // Appends a new child element; a prefixed name takes the namespace bound to its prefix.
  TXMLNode AddChild(std::string_view name);
  // Adds the declaration attribute xmlns:prefix="uri" (xmlns="uri" for an empty prefix).
  void DeclareNamespace(std::string_view prefix, std::string_view uri);

  pugi::xml_node Raw() const { return FNode; }
  pugi::xml_attribute RawAttribute() const { return FAttribute; }

 private:
  pugi::xml_node FNode;
  pugi::xml_attribute FAttribute;
};

// The child nodes or the attributes of one node, in document order. Indexing is O(1): the
// list takes a snapshot when made, so readers can visit large documents by index.
class TXMLNodeList {
 public:
  enum class TKind { lkChildren, lkAttributes };
  TXMLNodeList(TXMLNode owner, TKind kind);

  int Count() const { return static_cast<int>(FNodes.size()); }
  // The i-th node; throws EXMLDocError for an index outside 0..Count()-1.
  TXMLNode Nodes(int index) const;
  // First node whose name as written or whose local name equals name (case-sensitive). On a
  // child list whose owner element has a namespace, only nodes of that namespace count (URIs
  // compared ignoring case); attribute lists have no such filter. A false handle when none.
  TXMLNode FindNode(std::string_view name) const;
  // FindNode, or when nothing matches a new child element (or attribute) of that name,
  // appended to the owner and returned.
  TXMLNode Nodes(std::string_view name);
  // Appends node to the owner; a node that has a parent moves.
  void Add(TXMLNode node);

 private:
  TXMLNode FOwner;
  TKind FKind;
  std::vector<TXMLNode> FNodes;
};

enum TXMLDocOption : unsigned {
  doNodeAutoCreate = 1u << 0,
  doAttrNull = 1u << 1,
  doNodeAutoIndent = 1u << 2,
  doAutoPrefix = 1u << 3,
  doNamespaceDecl = 1u << 4,
};
using TXMLDocOptions = unsigned;

// An XML document. After construction it is active and empty.
class TXMLDocument {
 public:
  TXMLDocument();
  ~TXMLDocument();
  TXMLDocument(const TXMLDocument&) = delete;
  TXMLDocument& operator=(const TXMLDocument&) = delete;

  bool Active() const { return FActive; }
  // Switching on gives an empty document; switching off drops the content.
  void SetActive(bool value);
  TXMLDocOptions Options() const { return FOptions; }
  void SetOptions(TXMLDocOptions value) { FOptions = value; }

  // Parses the whole stream (encoding from BOM or declaration: UTF-8 by default, UTF-16,
  // ISO-8859-1, windows-1252 and whatever iconv knows). No DTD is processed and no entity
  // beyond the predefined and character references is expanded. Throws EDOMParseError and
  // leaves the document inactive on input that is not well-formed or an unknown encoding.
  void LoadFromStream(std::istream& stream);
  void LoadFromString(std::string_view text);
  // Writes the document as UTF-8 text with an encoding declaration; indent=true adds line
  // breaks and two-blank indentation.
  void SaveToStream(std::ostream& stream, bool indent = false) const;
  std::string SaveToString(bool indent = false) const;

  // The root element; a false handle when there is none.
  TXMLNode DocumentElement() const;
  // The top-level nodes (processing instructions, comments, the root element).
  TXMLNodeList ChildNodes() const;
  // Appends the root element (or another top-level element).
  TXMLNode AddChild(std::string_view name);
  // Appends a root element bound to namespaceURI through its prefix (or as default
  // namespace when unprefixed).
  TXMLNode AddChild(std::string_view name, std::string_view namespaceURI);
  // An unattached element; attach it with TXMLNodeList::Add.
  TXMLNode CreateElement(std::string_view name, std::string_view namespaceURI = {});
  // An unattached comment (kind ntComment, text = comment) or processing instruction
  // (kind ntProcessingInstr, text = target, extra = data), or element (ntElement).
  TXMLNode CreateNode(std::string_view text, TNodeType kind, std::string_view extra = {});

  pugi::xml_document& Raw() { return *FDocument; }

 private:
  std::unique_ptr<pugi::xml_document> FDocument;
  bool FActive = true;
  TXMLDocOptions FOptions = doNodeAutoCreate | doAttrNull | doAutoPrefix | doNamespaceDecl;
};

}  // namespace simplerss
