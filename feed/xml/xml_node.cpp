// The document layer's nodes: TXMLNode over a pugixml node or attribute, the attribute lookups
// and TXMLNodeList's snapshots of children and attributes.
#include <algorithm>
#include <stdexcept>

#include "feed/model/text.h"
#include "feed/xml/xml_document.h"
#include "feed/xml/xml_tree_p.h"

namespace simplerss {

using namespace xml;

namespace {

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

}  // namespace simplerss
