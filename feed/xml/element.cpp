// The element interface over the document layer's pugixml tree: handles hold pugixml's node
// and attribute objects, the walks step over the tree directly, and a tree remembers the
// namespace lookups that items repeat.
#include <algorithm>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "feed/xml/element_p.h"
#include "feed/xml/xml_document.h"
#include "feed/xml/xml_tree_p.h"

namespace simplerss::xml {

namespace {

pugi::xml_node NodeOf(const void* handle) {
  return pugi::xml_node(static_cast<pugi::xml_node_struct*>(const_cast<void*>(handle)));
}

pugi::xml_attribute AttributeOf(const void* handle) {
  return pugi::xml_attribute(static_cast<pugi::xml_attribute_struct*>(const_cast<void*>(handle)));
}

const void* HandleOf(pugi::xml_node node) { return node.internal_object(); }

// The first element among node and its following siblings; null when none.
pugi::xml_node ElementFrom(pugi::xml_node node) {
  while (node && node.type() != pugi::node_element) node = node.next_sibling();
  return node;
}

// The namespace an attribute named name has on element: none unprefixed, the fixed one of
// "xml:", the bound one otherwise. Declarations have none here: they are not looked for.
std::string_view AttributeNamespace(pugi::xml_node element, std::string_view name) {
  const std::string_view prefix = PrefixOf(name);
  return prefix.empty() ? std::string_view() : LookupNamespace(element, prefix);
}

}  // namespace

// TAttribute -----------------------------------------------------------------------------------

std::string_view TAttribute::Name() const { return AttributeOf(FAttribute).name(); }

std::string_view TAttribute::Value() const { return AttributeOf(FAttribute).value(); }

TElement TAttribute::Element() const {
  TElement element;
  element.FTree = FTree;
  element.FNode = FOwner;
  return element;
}

TAttribute TAttribute::Next() const {
  TAttribute next = *this;
  next.FAttribute = AttributeOf(FAttribute).next_attribute().internal_object();
  return next;
}

// TElement -------------------------------------------------------------------------------------

std::string_view TElement::Name() const { return NodeOf(FNode).name(); }

std::string_view TElement::LocalName() const { return LocalOf(Name()); }

std::string_view TElement::Prefix() const { return PrefixOf(Name()); }

std::string_view TElement::NamespaceURI() const {
  return xml::LookupNamespace(NodeOf(FNode), Prefix());
}

std::string_view TElement::LookupNamespace(std::string_view prefix) const {
  return xml::LookupNamespace(NodeOf(FNode), prefix);
}

bool TElement::DeclaresNamespaces() const { return DeclaresAny(NodeOf(FNode)); }

TVocabularyName TElement::VocabularyName() const { return NameIn(NamespaceURI(), LocalName()); }

bool TElement::Is(std::string_view uri, std::string_view local) const {
  return LocalName() == local && SameNamespace(NamespaceURI(), uri);
}

std::string TElement::Text() const { return TXMLNode(NodeOf(FNode)).Text(); }

std::optional<std::string_view> TElement::TextView() const {
  const pugi::xml_node node = NodeOf(FNode);
  const pugi::xml_node first = node.first_child();
  if (!first) return std::string_view(node.value());
  if (HasEmbeddedText(node) || !IsText(first) || first.next_sibling()) return std::nullopt;
  return std::string_view(first.value());
}

std::string TElement::InnerMarkup() const { return TXMLNode(NodeOf(FNode)).InnerMarkup(); }

std::string TElement::InnerMarkupDeclared() const {
  const pugi::xml_node node = NodeOf(FNode);
  // The usual case: nothing above declares a prefix, so nothing inside can need one.
  std::unordered_map<std::string_view, std::string_view> above;  // nearest declaration wins
  for (pugi::xml_node at = node; at.type() == pugi::node_element; at = at.parent()) {
    for (pugi::xml_attribute attribute = at.first_attribute(); attribute;
         attribute = attribute.next_attribute()) {
      const std::string_view name = attribute.name();
      if (name.starts_with("xmlns:")) above.emplace(name.substr(6), attribute.value());
    }
  }
  if (above.empty()) return InnerMarkup();
  // Without a prefixed element nothing inside can use what is declared above.
  if (std::string markup = InnerMarkup(); !HasPrefixedElementName(markup)) return markup;
  std::string text;
  TStringWriter writer(text);
  if (HasEmbeddedText(node)) PrintText(node.value(), writer);
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
    if (child.type() == pugi::node_cdata) {
      text += child.value();
      continue;
    }
    std::vector<std::pair<std::string_view, std::string_view>> needed;
    if (child.type() == pugi::node_element) {
      FindUndeclaredPrefixes(child, [&](std::string_view prefix, pugi::xml_node) {
        if (const auto bound = above.find(prefix); bound != above.end())
          needed.emplace_back(prefix, bound->second);
      });
    }
    if (needed.empty()) {
      child.print(writer, "", pugi::format_raw, pugi::encoding_utf8);
      continue;
    }
    // A copy of the child that declares them, written in its place.
    pugi::xml_document copy;
    pugi::xml_node written = copy.append_copy(child);
    for (auto it = needed.rbegin(); it != needed.rend(); ++it)
      written.prepend_attribute(("xmlns:" + std::string(it->first)).c_str())
          .set_value(std::string(it->second).c_str());
    written.print(writer, "", pugi::format_raw, pugi::encoding_utf8);
  }
  return text;
}

std::optional<std::string> TElement::SingleText() const {
  TXMLValue value = TXMLNode(NodeOf(FNode)).NodeValue();
  if (value.IsNull()) return std::nullopt;
  return value.TakeString();
}

bool TElement::Complete() const {
  const std::vector<const void*>& open = FTree->FOpen;
  return open.empty() || !std::binary_search(open.begin(), open.end(), FNode, std::less<>());
}

bool TElement::HasChildNodes() const { return TXMLNode(NodeOf(FNode)).HasChildNodes(); }

bool TElement::HasChildElement() const { return TXMLNode(NodeOf(FNode)).HasChildElement(); }

TAttribute TElement::Attribute(std::string_view name) const {
  TAttribute attribute;
  attribute.FTree = FTree;
  attribute.FOwner = FNode;
  attribute.FAttribute = FindAttribute(NodeOf(FNode), name).internal_object();
  return attribute;
}

TAttribute TElement::Attribute(std::string_view uri, std::string_view local) const {
  const pugi::xml_node node = NodeOf(FNode);
  TAttribute attribute;
  attribute.FTree = FTree;
  attribute.FOwner = FNode;
  for (pugi::xml_attribute candidate = node.first_attribute(); candidate;
       candidate = candidate.next_attribute()) {
    const std::string_view name = candidate.name();
    if (LocalOf(name) != local || name == "xmlns" || PrefixOf(name) == "xmlns") continue;
    if (SameNamespace(AttributeNamespace(node, name), uri)) {
      attribute.FAttribute = candidate.internal_object();
      break;
    }
  }
  return attribute;
}

void TElement::FindAttributes(std::span<const std::string_view> names,
                              std::span<TAttribute> found) const {
  if (found.size() < names.size()) throw std::invalid_argument("FindAttributes: too few handles");
  TAttribute none;
  none.FTree = FTree;
  none.FOwner = FNode;
  std::fill(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(names.size()), none);
  std::size_t missing = names.size();
  for (pugi::xml_attribute attribute = NodeOf(FNode).first_attribute(); attribute && missing > 0;
       attribute = attribute.next_attribute()) {
    const TRawName name(attribute.name());
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (found[i] || names[i].empty() || !NameMatches(name, names[i])) continue;
      found[i].FAttribute = attribute.internal_object();
      --missing;
    }
  }
}

TAttribute TElement::FirstAttribute() const {
  TAttribute attribute;
  attribute.FTree = FTree;
  attribute.FOwner = FNode;
  attribute.FAttribute = NodeOf(FNode).first_attribute().internal_object();
  return attribute;
}

TElement TElement::FirstChild() const {
  return TElementTree::Wrap(FTree, HandleOf(ElementFrom(NodeOf(FNode).first_child())));
}

TElement TElement::NextSibling() const {
  return TElementTree::Wrap(FTree, HandleOf(ElementFrom(NodeOf(FNode).next_sibling())));
}

TElement TElement::NextNamesake() const {
  const pugi::xml_node node = NodeOf(FNode);
  const std::string_view name = node.name();
  const std::string_view local = LocalOf(name);
  const bool declares = DeclaresAny(node);
  std::optional<std::string_view> uri;  // looked up once, when a sibling needs it
  for (pugi::xml_node next = ElementFrom(node.next_sibling()); next;
       next = ElementFrom(next.next_sibling())) {
    const std::string_view nextName = next.name();
    if (LocalOf(nextName) != local) continue;
    // The same name where neither declares a namespace: bound alike, by the same parent.
    if (nextName == name && !declares && !DeclaresAny(next))
      return TElementTree::Wrap(FTree, HandleOf(next));
    if (!uri) uri = NamespaceURI();
    const std::string_view nextURI = xml::LookupNamespace(next, PrefixOf(nextName));
    // Unbound prefixes name as written: only the same prefix is the same name.
    const bool same = nextURI.empty() && uri->empty() ? PrefixOf(nextName) == PrefixOf(name)
                                                      : SameNamespace(nextURI, *uri);
    if (same) return TElementTree::Wrap(FTree, HandleOf(next));
  }
  return {};
}

std::vector<std::string_view> TElement::BasesInForce() const {
  std::vector<std::string_view> bases;
  for (pugi::xml_node node = NodeOf(FNode); node.type() == pugi::node_element;
       node = node.parent()) {
    if (const pugi::xml_attribute base = node.attribute("xml:base"))
      bases.emplace_back(base.value());
  }
  std::reverse(bases.begin(), bases.end());
  return bases;
}

const std::string& TElement::DocumentURL() const { return FTree->FDocumentURL; }

std::string_view TElement::Language() const {
  for (pugi::xml_node node = NodeOf(FNode); node.type() == pugi::node_element;
       node = node.parent()) {
    if (const pugi::xml_attribute lang = node.attribute("xml:lang")) return lang.value();
  }
  return {};
}

// TChildElements -------------------------------------------------------------------------------

TChildElements::TChildElements(TElement parent, bool remember)
    : FParent(parent), FRemember(remember) {}

bool TChildElements::Next() {
  if (!FParent) return false;
  const pugi::xml_node next = ElementFrom(FCurrent ? NodeOf(FCurrent.FNode).next_sibling()
                                                   : NodeOf(FParent.FNode).first_child());
  FCurrent = TElementTree::Wrap(FParent.FTree, HandleOf(next));
  FReaderPrefix.reset();
  if (!next) return false;
  const std::string_view name = next.name();
  const std::size_t colon = name.find(':');
  FWrittenPrefix = colon == std::string_view::npos ? std::string_view() : name.substr(0, colon);
  FLocal = colon == std::string_view::npos ? name : name.substr(colon + 1);
  return true;
}

std::string_view TChildElements::ReaderPrefix() {
  if (!FReaderPrefix) FReaderPrefix = NameCurrent();
  return *FReaderPrefix;
}

std::string_view TChildElements::NameCurrent() {
  const pugi::xml_node child = NodeOf(FCurrent.FNode);
  const TElementTree& tree = *FParent.FTree;
  if (FWrittenPrefix.empty()) {
    // An unprefixed child is in the parent's vocabulary unless it declares another.
    if (!child.first_attribute()) return {};
    const pugi::xml_attribute declared = child.attribute("xmlns");
    if (!declared || SameNamespace(declared.value(), Own())) return {};
    const TElementTree::TNaming naming = tree.Naming(declared.value());
    if (naming.Plain) return {};
    return naming.Known ? naming.Prefix : ForeignPrefix;
  }
  const std::string_view uri =
      DeclaresAny(child) ? xml::LookupNamespace(child, FWrittenPrefix) : InParent(FWrittenPrefix);
  if (uri.empty()) {
    tree.Unbound(FWrittenPrefix);
    return FWrittenPrefix;
  }
  if (SameNamespace(uri, Own())) {
    // A module's element (itunes:category, media:group) names its children of the module by
    // the module's prefix, as readers name them everywhere; an Atom element names its own
    // vocabulary plainly, as every other element does.
    const TElementTree::TNaming naming = tree.Naming(Own());
    return naming.Prefix == "atom" ? std::string_view() : naming.Prefix;
  }
  const TElementTree::TNaming naming = tree.Naming(uri);
  if (naming.Plain) return {};
  return naming.Known ? naming.Prefix : ForeignPrefix;
}

std::string_view TChildElements::Own() {
  if (!FOwn) FOwn = InParent(FParent.Prefix());
  return *FOwn;
}

std::string_view TChildElements::InParent(std::string_view prefix) {
  const pugi::xml_node parent = NodeOf(FParent.FNode);
  const pugi::xml_node above = parent.parent();
  if (!FRemember || above.type() != pugi::node_element || DeclaresAny(parent))
    return xml::LookupNamespace(parent, prefix);
  return FParent.FTree->Lookup(HandleOf(above), prefix);
}

// TElementTree ---------------------------------------------------------------------------------

TElementTree::TElementTree(const TXMLNode& root, std::string documentURL,
                           std::span<const TXMLNode> open)
    : FRoot(root.RawAttribute() ? nullptr : HandleOf(root.Raw())),
      FDocumentURL(std::move(documentURL)) {
  if (FRoot != nullptr && NodeOf(FRoot).type() != pugi::node_element) FRoot = nullptr;
  for (const TXMLNode& element : open) FOpen.push_back(HandleOf(element.Raw()));
  std::sort(FOpen.begin(), FOpen.end(), std::less<>());
}

TElement TElementTree::Root() const { return Wrap(this, FRoot); }

void TElementTree::Unbound(std::string_view prefix) const {
  if (!FTellUnbound) return;
  // Few: a document that leaves prefixes unbound leaves one or two, on every item.
  for (const std::string& told : FToldUnbound)
    if (told == prefix) return;
  FToldUnbound.emplace_back(prefix);
  FTellUnbound(prefix);
}

TElement TElementTree::Wrap(const TElementTree* tree, const void* node) {
  TElement element;
  if (node == nullptr) return element;
  element.FTree = tree;
  element.FNode = node;
  return element;
}

std::string_view TElementTree::Lookup(const void* element, std::string_view prefix) const {
  for (const TBinding& binding : FBindings)
    if (binding.Element == element && binding.Prefix == prefix) return binding.URI;
  const std::string_view uri = xml::LookupNamespace(NodeOf(element), prefix);
  if (FBindings.size() < kMaxEntries) FBindings.push_back({element, prefix, uri});
  return uri;
}

TElementTree::TNaming TElementTree::Naming(std::string_view uri) const {
  // A URI is a view into the declaration that binds it: the same view, the same text.
  for (const TNamed& named : FNamed)
    if (named.URI.data() == uri.data() && named.URI.size() == uri.size()) return named.Naming;
  const TVocabulary vocabulary = VocabularyOf(uri);
  TNaming naming;
  naming.Plain = vocabulary == TVocabulary::vcRSS090 || vocabulary == TVocabulary::vcRSS1 ||
                 vocabulary == TVocabulary::vcRSS2;
  naming.Known = vocabulary != TVocabulary::vcNone && !naming.Plain;
  naming.Prefix = ReaderPrefix(vocabulary);
  if (FNamed.size() < kMaxEntries) FNamed.push_back({uri, naming});
  return naming;
}

}  // namespace simplerss::xml
