// The XML document layer over pugixml: namespace resolution from xmlns attributes, node lists,
// null node values, unattached nodes and loading/saving with the layer's error texts.
#include "feed/xml/xml_document.h"

#include <algorithm>
#include <cstring>
#include <istream>
#include <ostream>
#include <sstream>

#include "feed/model/text.h"
#include "feed/xml/namespaces.h"
#include "feed/xml/xml_encoding_p.h"
#include "feed/xml/xml_references_p.h"

namespace simplerss {

namespace {

constexpr const char* kNotSingleText = "Element does not contain a single text node";
constexpr const char* kNotActive = "No active document";
constexpr const char* kEmptyName = "A node name must not be empty";
// An element's first child, when it is text, is kept as the element's own value instead of
// a node of its own (parse_embed_pcdata): most feed elements hold one text, and the node
// would take a third of the tree's memory and time. The text stays the element's until a
// walk over its children needs the node (see Unembed); Text, NodeValue and InnerMarkup read
// it where it is.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_comments | pugi::parse_pi |
                                   pugi::parse_declaration | pugi::parse_embed_pcdata;

// Names -----------------------------------------------------------------------------------------

std::string_view PrefixOf(std::string_view name) {
  const std::size_t colon = name.find(':');
  return colon == std::string_view::npos ? std::string_view() : name.substr(0, colon);
}

std::string_view LocalOf(std::string_view name) {
  const std::size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

std::string RequireName(std::string_view name) {
  if (name.empty()) throw EXMLDocError(kEmptyName);
  return std::string(name);
}

// Namespaces ------------------------------------------------------------------------------------

// Whether attribute name declares prefix ("xmlns" for the default namespace, "xmlns:p").
bool Declares(std::string_view attribute, std::string_view prefix) {
  if (!attribute.starts_with("xmlns")) return false;
  if (prefix.empty()) return attribute.size() == 5;
  return attribute.size() == 6 + prefix.size() && attribute[5] == ':' &&
         attribute.substr(6) == prefix;
}

// The URI bound to prefix on element or its nearest ancestor that declares it; empty when
// unbound. A loop, not a recursion: documents may nest arbitrarily deep.
std::string_view LookupNamespace(pugi::xml_node element, std::string_view prefix) {
  if (prefix == "xml") return XMLNamespace;
  if (prefix == "xmlns") return XMLNSNamespace;
  for (pugi::xml_node node = element; node.type() == pugi::node_element; node = node.parent()) {
    for (pugi::xml_attribute attribute = node.first_attribute(); attribute;
         attribute = attribute.next_attribute()) {
      if (Declares(attribute.name(), prefix)) return attribute.value();
    }
  }
  return {};
}

// Unprefixed attributes are in no namespace; declarations are in the xmlns namespace.
std::string_view NamespaceOf(const TXMLNode& node) {
  if (const pugi::xml_attribute attribute = node.RawAttribute()) {
    const std::string_view name = attribute.name();
    if (name == "xmlns") return XMLNSNamespace;
    const std::string_view prefix = PrefixOf(name);
    return prefix.empty() ? std::string_view() : LookupNamespace(node.Raw(), prefix);
  }
  if (node.Raw().type() != pugi::node_element) return {};
  return LookupNamespace(node.Raw(), PrefixOf(node.Raw().name()));
}

// Binds prefix to uri on element unless it already resolves to uri there.
void Bind(TXMLNode element, std::string_view prefix, std::string_view uri) {
  if (!uri.empty() && LookupNamespace(element.Raw(), prefix) != uri) {
    element.DeclareNamespace(prefix, uri);
  }
}

// Tree helpers ----------------------------------------------------------------------------------

// Unattached nodes live in a nameless top-level element (no parsed element can be nameless),
// which every view of the document skips.
bool IsHolder(pugi::xml_node node) {
  return node.type() == pugi::node_element && *node.name() == '\0' &&
         node.parent().type() == pugi::node_document;
}

// Removes all children of node. pugixml destroys a subtree recursively, so a deep subtree is
// taken apart leaf by leaf instead.
void RemoveChildren(pugi::xml_node node) {
  pugi::xml_node cursor = node;
  for (;;) {
    while (pugi::xml_node child = cursor.first_child()) cursor = child;
    if (cursor == node) return;
    pugi::xml_node parent = cursor.parent();
    parent.remove_child(cursor);
    cursor = parent;
  }
}

bool IsText(pugi::xml_node node) {
  return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

// Whether a loaded element keeps its first text as its own value (see kParseOptions). Only a
// load gives an element a value.
bool HasEmbeddedText(pugi::xml_node node) {
  return node.type() == pugi::node_element && *node.value() != '\0';
}

// Gives an element's embedded text a node of its own, its first child, as a load without
// embedding would have made it: every walk over the children sees the document as written.
void Unembed(pugi::xml_node element) {
  if (!HasEmbeddedText(element)) return;
  const std::string text = element.value();
  // An element's value can only be set through its text; the empty text drops it.
  element.text().set("");
  element.prepend_child(pugi::node_pcdata).set_value(text.data(), text.size());
}

// The texts of element's text and CDATA descendants in document order, embedded texts
// included. A loop, not a recursion: documents may nest arbitrarily deep.
std::string DescendantText(pugi::xml_node element) {
  std::string text = element.value();
  pugi::xml_node node = element.first_child();
  while (node) {
    if (IsText(node) || node.type() == pugi::node_element) text += node.value();
    if (node.type() == pugi::node_element && node.first_child()) {
      node = node.first_child();
      continue;
    }
    while (node && !node.next_sibling() && node != element) node = node.parent();
    if (!node || node == element) break;
    node = node.next_sibling();
  }
  return text;
}

// Appends what pugixml writes to a string.
class TStringWriter : public pugi::xml_writer {
 public:
  explicit TStringWriter(std::string& text) : FText(text) {}
  void write(const void* data, std::size_t size) override {
    FText.append(static_cast<const char*>(data), size);
  }

 private:
  std::string& FText;
};

// Writes text as pugixml writes a text node, escapes included, so an embedded text reads in
// markup exactly as the node it stands for.
void PrintText(const char* text, pugi::xml_writer& writer) {
  thread_local pugi::xml_document scratch;
  thread_local pugi::xml_node node = scratch.append_child(pugi::node_pcdata);
  node.set_value(text);
  node.print(writer, "", pugi::format_raw, pugi::encoding_utf8);
  node.set_value("");  // the copy is not kept for the thread's life
}

// Whether the NUL-terminated text equals name, without measuring text first.
bool Equals(const char* text, std::string_view name) {
  for (const char c : name) {
    if (*text == '\0' || *text != c) return false;
    ++text;
  }
  return *text == '\0';
}

// A node name as pugixml holds it, NUL-terminated, with its part after the first colon (null
// without a colon), so a lookup measures each name it passes over once, not once per name
// it looks for.
struct TRawName {
  explicit TRawName(const char* name) : Full(name), Local(std::strchr(name, ':')) {
    if (Local != nullptr) ++Local;
  }
  const char* Full;
  const char* Local;
};

// Whether name is the node name as written or its part after the first colon.
bool NameMatches(const TRawName& nodeName, std::string_view name) {
  return Equals(nodeName.Full, name) || (nodeName.Local != nullptr && Equals(nodeName.Local, name));
}

// NodeName of a node of the document tree as a NUL-terminated text.
const char* NodeNameText(pugi::xml_node node) {
  switch (node.type()) {
    case pugi::node_pcdata:
      return "#text";
    case pugi::node_cdata:
      return "#cdata-section";
    case pugi::node_comment:
      return "#comment";
    case pugi::node_document:
      return "#document";
    default:
      return node.name();
  }
}

// Whether element declares any namespace (an attribute named xmlns or xmlns:...).
bool DeclaresAny(pugi::xml_node element) {
  for (pugi::xml_attribute attribute = element.first_attribute(); attribute;
       attribute = attribute.next_attribute()) {
    if (std::strncmp(attribute.name(), "xmlns", 5) == 0) return true;
  }
  return false;
}

// The namespace rule of a lookup by name among an element's children (TXMLNodeList::FindNode):
// when the owner element has a namespace, a child counts only when its namespace is the same
// (ignoring case). The owner's namespace is looked up once, on the first name that matches.
class TChildFilter {
 public:
  explicit TChildFilter(pugi::xml_node owner)
      : FOwner(owner), FFiltered(owner.type() == pugi::node_element) {}

  bool Accepts(pugi::xml_node child) {
    if (!FFiltered) return true;
    if (!FNamespace) FNamespace = NamespaceOf(TXMLNode(FOwner));
    if (FNamespace->empty()) return true;
    // A child element with the owner's prefix that declares nothing itself resolves that
    // prefix where the owner does: no walk up the tree needed. (A list's snapshot may hold a
    // node moved elsewhere since, hence the parent test.)
    if (child.type() == pugi::node_element && child.parent() == FOwner && !DeclaresAny(child) &&
        PrefixOf(child.name()) == PrefixOf(FOwner.name())) {
      return true;
    }
    return EqualsIgnoreCase(NamespaceOf(TXMLNode(child)), *FNamespace);
  }

 private:
  pugi::xml_node FOwner;
  bool FFiltered;
  std::optional<std::string_view> FNamespace;
};

// The attribute an attribute list's FindNode(name) gives, without making the list.
pugi::xml_attribute FindAttribute(pugi::xml_node element, std::string_view name) {
  if (name.empty()) return {};
  // Stepping from attribute to attribute: the range of attributes() costs more than the
  // comparisons on the few attributes an element has.
  for (pugi::xml_attribute attribute = element.first_attribute(); attribute;
       attribute = attribute.next_attribute()) {
    if (NameMatches(TRawName(attribute.name()), name)) return attribute;
  }
  return {};
}

// A new attribute named name at the end of owner's attributes. Throws EXMLDocError for an
// empty name and when owner is not an element.
pugi::xml_attribute AppendAttribute(const TXMLNode& owner, std::string_view name) {
  const std::string attributeName = RequireName(name);
  const pugi::xml_attribute attribute = owner.RawAttribute()
                                            ? pugi::xml_attribute()
                                            : owner.Raw().append_attribute(attributeName.c_str());
  if (!attribute) throw EXMLDocError("Only an element can have attributes");
  return attribute;
}

TXMLValue ValueOf(const char* text) { return *text ? TXMLValue(text) : TXMLValue(); }

// A declaration's data as written: its pseudo-attributes name="value", blank-separated.
std::string DeclarationData(pugi::xml_node declaration) {
  std::string data;
  for (pugi::xml_attribute attribute : declaration.attributes()) {
    if (!data.empty()) data += ' ';
    data.append(attribute.name()).append("=\"").append(attribute.value()).append("\"");
  }
  return data;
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

// TXMLValue -------------------------------------------------------------------------------------

const std::string& TXMLValue::AsString() const {
  if (!FText)
    throw EVariantTypeCastError("Could not convert variant of type (Null) into type (String)");
  return *FText;
}

std::string TXMLValue::TakeString() {
  AsString();  // the conversion error for null
  std::string text = std::move(*FText);
  FText.emplace();
  return text;
}

int TXMLValue::AsInteger() const {
  if (!FText)
    throw EVariantTypeCastError("Could not convert variant of type (Null) into type (Integer)");
  return StrToInt(*FText);
}

// TXMLNode --------------------------------------------------------------------------------------

TNodeType TXMLNode::NodeType() const {
  if (FAttribute) return TNodeType::ntAttribute;
  switch (FNode.type()) {
    case pugi::node_element:
      return TNodeType::ntElement;
    case pugi::node_pcdata:
      return TNodeType::ntText;
    case pugi::node_cdata:
      return TNodeType::ntCData;
    case pugi::node_comment:
      return TNodeType::ntComment;
    case pugi::node_pi:
    case pugi::node_declaration:
      return TNodeType::ntProcessingInstr;
    default:
      return TNodeType::ntOther;
  }
}

std::string_view TXMLNode::NodeName() const {
  if (FAttribute) return FAttribute.name();
  return NodeNameText(FNode);
}

std::string_view TXMLNode::LocalName() const { return LocalOf(NodeName()); }

std::string_view TXMLNode::Prefix() const {
  const TNodeType type = NodeType();
  return type == TNodeType::ntElement || type == TNodeType::ntAttribute ? PrefixOf(NodeName())
                                                                        : std::string_view();
}

std::string TXMLNode::NamespaceURI() const { return std::string(NamespaceOf(*this)); }

std::string_view TXMLNode::LookupNamespaceURI(std::string_view prefix) const {
  if (FAttribute || FNode.type() != pugi::node_element) return {};
  return LookupNamespace(FNode, prefix);
}

TXMLNodeList TXMLNode::ChildNodes() const {
  return TXMLNodeList(*this, TXMLNodeList::TKind::lkChildren);
}

TXMLNodeList TXMLNode::AttributeNodes() const {
  return TXMLNodeList(*this, TXMLNodeList::TKind::lkAttributes);
}

TXMLNode TXMLNode::ParentNode() const {
  if (FAttribute) return TXMLNode(FNode);
  const pugi::xml_node parent = FNode.parent();
  return parent && parent.type() == pugi::node_element ? TXMLNode(parent) : TXMLNode();
}

TXMLNode TXMLNode::FirstChild() const {
  if (FAttribute) return {};
  Unembed(FNode);
  return TXMLNode(FNode.first_child());
}

TXMLNode TXMLNode::NextSibling() const {
  return FAttribute ? TXMLNode() : TXMLNode(FNode.next_sibling());
}

TXMLNode TXMLNode::PreviousSibling() const {
  if (FAttribute) return {};
  // Before the first child node may stand its parent's embedded text.
  if (!FNode.previous_sibling()) Unembed(FNode.parent());
  return TXMLNode(FNode.previous_sibling());
}

TXMLNode TXMLNode::NextNamesake() const {
  if (FAttribute || FNode.type() != pugi::node_element) return {};
  // A processing instruction may bear the name too: only an element counts.
  for (pugi::xml_node node = FNode.next_sibling(FNode.name()); node;
       node = node.next_sibling(FNode.name()))
    if (node.type() == pugi::node_element) return TXMLNode(node);
  return {};
}

bool TXMLNode::DeclaresNamespaces() const {
  return !FAttribute && FNode.type() == pugi::node_element && DeclaresAny(FNode);
}

bool TXMLNode::HasChildElement() const {
  if (FAttribute) return false;
  for (pugi::xml_node child = FNode.first_child(); child; child = child.next_sibling())
    if (child.type() == pugi::node_element) return true;
  return false;
}

bool TXMLNode::HasChildNodes() const {
  if (FAttribute) return false;
  if (HasEmbeddedText(FNode)) return true;
  for (pugi::xml_node child : FNode.children()) {
    if (!IsHolder(child)) return true;
  }
  return false;
}

std::string TXMLNode::Text() const {
  if (FAttribute) return FAttribute.value();
  const pugi::xml_node first = FNode.first_child();
  if (!first) return FNode.type() == pugi::node_element ? FNode.value() : std::string();
  if (HasEmbeddedText(FNode)) return DescendantText(FNode);
  // The usual case, one text: copied once.
  if (IsText(first) && !first.next_sibling()) return first.value();
  return DescendantText(FNode);
}

std::string TXMLNode::InnerMarkup() const {
  std::string text;
  if (FAttribute) return text;
  TStringWriter writer(text);
  if (HasEmbeddedText(FNode)) PrintText(FNode.value(), writer);
  for (pugi::xml_node child = FNode.first_child(); child; child = child.next_sibling()) {
    // A CDATA section holds markup as it is meant; only its wrapper would be new.
    if (child.type() == pugi::node_cdata)
      text += child.value();
    else
      child.print(writer, "", pugi::format_raw, pugi::encoding_utf8);
  }
  // Appending doubled the room as it went; the model keeps the text for as long as it lives.
  text.shrink_to_fit();
  return text;
}

TXMLValue TXMLNode::Attributes(std::string_view name) const {
  if (FAttribute) return {};
  const pugi::xml_attribute attribute = FindAttribute(FNode, name);
  // Unlike a node value, a present empty attribute reads as the empty text, not null.
  return attribute ? TXMLValue(std::string(attribute.value())) : TXMLValue();
}

void TXMLNode::SetAttribute(std::string_view name, std::string_view value) {
  pugi::xml_attribute attribute = FAttribute ? pugi::xml_attribute() : FindAttribute(FNode, name);
  if (!attribute) attribute = AppendAttribute(*this, name);
  attribute.set_value(value.data(), value.size());
}

TXMLValue TXMLNode::NodeValue() const {
  if (FAttribute) return ValueOf(FAttribute.value());
  switch (FNode.type()) {
    case pugi::node_element: {
      const pugi::xml_node child = FNode.first_child();
      if (HasEmbeddedText(FNode)) {
        if (child) throw EXMLDocError(kNotSingleText);
        return ValueOf(FNode.value());
      }
      if (!child) return {};
      if (child.next_sibling() ||
          (child.type() != pugi::node_pcdata && child.type() != pugi::node_cdata)) {
        throw EXMLDocError(kNotSingleText);
      }
      return ValueOf(child.value());
    }
    case pugi::node_declaration: {
      std::string data = DeclarationData(FNode);
      return data.empty() ? TXMLValue() : TXMLValue(std::move(data));
    }
    default:
      return ValueOf(FNode.value());
  }
}

void TXMLNode::SetNodeValue(std::string_view text) {
  if (FAttribute) {
    FAttribute.set_value(text.data(), text.size());
    return;
  }
  switch (FNode.type()) {
    case pugi::node_element: {
      RemoveChildren(FNode);
      if (HasEmbeddedText(FNode)) FNode.text().set("");
      // A load drops a text of white space alone, but keeps a CDATA section; a carriage return
      // is saved as a reference, which keeps the text too (and would not survive in CDATA).
      const bool blank = !text.empty() && text.find_first_not_of(" \t\n") == std::string_view::npos;
      FNode.append_child(blank ? pugi::node_cdata : pugi::node_pcdata)
          .set_value(text.data(), text.size());
      return;
    }
    case pugi::node_pcdata:
    case pugi::node_cdata:
    case pugi::node_comment:
    case pugi::node_pi:
      FNode.set_value(text.data(), text.size());
      return;
    default:
      throw EXMLDocError("The value of this node cannot be set");
  }
}

TXMLNode TXMLNode::AddChild(std::string_view name) {
  const std::string element = RequireName(name);
  pugi::xml_node child = FAttribute ? pugi::xml_node() : FNode.append_child(pugi::node_element);
  if (!child) throw EXMLDocError("Cannot add a child element to this node");
  child.set_name(element.c_str());
  return TXMLNode(child);
}

void TXMLNode::DeclareNamespace(std::string_view prefix, std::string_view uri) {
  if (FAttribute || FNode.type() != pugi::node_element) {
    throw EXMLDocError("Only an element can declare a namespace");
  }
  const std::string name = prefix.empty() ? "xmlns" : "xmlns:" + std::string(prefix);
  pugi::xml_attribute attribute = FNode.attribute(name.c_str());
  if (!attribute) attribute = FNode.append_attribute(name.c_str());
  attribute.set_value(uri.data(), uri.size());
}

TXMLNode FindAttributeNode(TXMLNode element, std::string_view name) {
  if (element.RawAttribute() || !element.Raw()) return {};
  const pugi::xml_attribute attribute = FindAttribute(element.Raw(), name);
  return attribute ? TXMLNode(element.Raw(), attribute) : TXMLNode();
}

void FindAttributeNodes(TXMLNode element, std::span<const std::string_view> names,
                        std::span<TXMLNode> found) {
  if (found.size() < names.size())
    throw std::invalid_argument("FindAttributeNodes: too few handles");
  std::fill(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(names.size()), TXMLNode());
  if (element.RawAttribute() || !element.Raw()) return;
  std::size_t missing = names.size();
  for (pugi::xml_attribute attribute = element.Raw().first_attribute(); attribute && missing > 0;
       attribute = attribute.next_attribute()) {
    const TRawName name(attribute.name());
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (found[i] || names[i].empty() || !NameMatches(name, names[i])) continue;
      found[i] = TXMLNode(element.Raw(), attribute);
      --missing;
    }
  }
}


// TXMLNodeList ----------------------------------------------------------------------------------

TXMLNodeList::TXMLNodeList(TXMLNode owner, TKind kind) : FOwner(owner), FKind(kind) {
  if (owner.RawAttribute() || !owner.Raw()) return;
  if (kind == TKind::lkChildren) {
    Unembed(owner.Raw());
    const bool document = owner.Raw().type() == pugi::node_document;
    for (pugi::xml_node child : owner.Raw().children()) {
      if (!document || !IsHolder(child)) FNodes.emplace_back(child);
    }
  } else {
    for (pugi::xml_attribute attribute : owner.Raw().attributes()) {
      FNodes.emplace_back(owner.Raw(), attribute);
    }
  }
}

TXMLNode TXMLNodeList::Nodes(int index) const {
  if (index < 0 || index >= Count()) {
    throw EXMLDocError("List index out of bounds (" + std::to_string(index) + ")");
  }
  return FNodes[static_cast<std::size_t>(index)];
}

TXMLNode TXMLNodeList::FindNode(std::string_view name) const {
  if (name.empty()) return {};
  if (FKind == TKind::lkAttributes) {
    for (const TXMLNode& node : FNodes) {
      if (NameMatches(TRawName(node.RawAttribute().name()), name)) return node;
    }
    return {};
  }
  // The owner's namespace is looked up only once a name matches: most lookups are misses.
  TChildFilter filter(FOwner.RawAttribute() ? pugi::xml_node() : FOwner.Raw());
  for (const TXMLNode& node : FNodes) {
    if (NameMatches(TRawName(NodeNameText(node.Raw())), name) && filter.Accepts(node.Raw()))
      return node;
  }
  return {};
}

TXMLNode TXMLNodeList::Nodes(std::string_view name) {
  if (const TXMLNode found = FindNode(name)) return found;
  if (FKind == TKind::lkChildren) {
    FNodes.push_back(FOwner.AddChild(name));
    return FNodes.back();
  }
  FNodes.emplace_back(FOwner.Raw(), AppendAttribute(FOwner, name));
  return FNodes.back();
}

void TXMLNodeList::Add(TXMLNode node) {
  if (!node) throw EXMLDocError("Cannot add an empty node");
  if (FKind == TKind::lkAttributes) {
    if (!node.RawAttribute() || FOwner.RawAttribute() ||
        FOwner.Raw().type() != pugi::node_element) {
      throw EXMLDocError("Only an attribute can be added to the attributes of an element");
    }
    // pugixml cannot move attributes: copy it here (replacing one of the same name), then
    // remove it from its former element.
    pugi::xml_node owner = FOwner.Raw();
    if (const pugi::xml_attribute existing = owner.attribute(node.RawAttribute().name());
        existing && existing != node.RawAttribute()) {
      std::erase_if(FNodes, [&](const TXMLNode& n) { return n.RawAttribute() == existing; });
      owner.remove_attribute(existing);
    }
    const pugi::xml_attribute copy = owner.append_copy(node.RawAttribute());
    std::erase(FNodes, node);
    node.Raw().remove_attribute(node.RawAttribute());
    FNodes.emplace_back(owner, copy);
    return;
  }
  if (node.RawAttribute() || FOwner.RawAttribute()) {
    throw EXMLDocError("An attribute cannot be added as a child node");
  }
  if (node.Raw().root() != FOwner.Raw().root()) {
    throw EXMLDocError("The node belongs to another document");
  }
  const pugi::xml_node moved = FOwner.Raw().append_move(node.Raw());
  if (!moved) throw EXMLDocError("The node cannot be added here");
  std::erase(FNodes, node);
  FNodes.emplace_back(moved);
}

// TXMLDocument ----------------------------------------------------------------------------------

TXMLDocument::TXMLDocument() : FDocument(std::make_unique<pugi::xml_document>()) {}

TXMLDocument::~TXMLDocument() = default;

void TXMLDocument::SetActive(bool value) {
  if (value == FActive) return;
  Clear();
  FActive = value;
}

void TXMLDocument::Clear() {
  FDocument->reset();
  std::string().swap(FText);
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
      bytes.reserve(size);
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
  if (!result) {
    Clear();
    throw xml::ParseError(result.description(), original(),
                          static_cast<std::size_t>(result.offset));
  }
  bool rootSeen = false;
  for (pugi::xml_node child : FDocument->children()) {
    if (child.type() != pugi::node_element) continue;
    if (rootSeen) {
      const std::ptrdiff_t offset = child.offset_debug();
      Clear();
      const std::string text = original();
      throw xml::ParseError("Only one top level element is allowed in an XML document", text,
                            offset < 0 ? text.size() : static_cast<std::size_t>(offset));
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
  FActive = true;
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
  pugi::xml_writer_stream out(stream);
  Save(*FDocument, out, indent);
  if (!stream) throw EXMLDocError("The XML document could not be written");
}

std::string TXMLDocument::SaveToString(bool indent) const {
  RequireActive();
  std::string text;
  TStringWriter out(text);
  Save(*FDocument, out, indent);
  return text;
}

TXMLNode TXMLDocument::DocumentElement() const {
  for (pugi::xml_node child : FDocument->children()) {
    if (child.type() == pugi::node_element && !IsHolder(child)) return TXMLNode(child);
  }
  return {};
}

TXMLNodeList TXMLDocument::ChildNodes() const {
  return TXMLNodeList(TXMLNode(*FDocument), TXMLNodeList::TKind::lkChildren);
}

TXMLNode TXMLDocument::AddChild(std::string_view name) {
  RequireActive();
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
  for (pugi::xml_node child : FDocument->children()) {
    if (IsHolder(child)) return child;
  }
  return FDocument->append_child(pugi::node_element);
}

}  // namespace simplerss
