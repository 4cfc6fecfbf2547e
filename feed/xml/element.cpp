// The element interface over either parse: the document layer's pugixml tree, whose handles
// hold pugixml's node and attribute objects, or the stream's compact nodes
// (stream_tree_p.h), which parse on as the walks ask. The backend answers a few questions of a
// node (its name, attributes, parent, child and sibling elements, texts); every lookup is
// made of those, and a tree remembers the namespace lookups that items repeat.
#include <algorithm>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "feed/xml/element_p.h"
#include "feed/xml/stream_tree_p.h"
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

const TStreamNode* StreamOf(const void* handle) { return static_cast<const TStreamNode*>(handle); }

const TStreamAttribute* StreamAttributeOf(const void* handle) {
  return static_cast<const TStreamAttribute*>(handle);
}

// The first element among node and its following siblings; null when none.
pugi::xml_node ElementFrom(pugi::xml_node node) {
  while (node && node.type() != pugi::node_element) node = node.next_sibling();
  return node;
}

bool IsStreamText(const TStreamNode* node) {
  return node->Kind == TStreamKind::skText || node->Kind == TStreamKind::skCData;
}

// Whether an attribute name as written is name, or its part after the first colon is.
bool NameMatches(std::string_view written, std::string_view name) {
  if (written == name) return true;
  const std::size_t colon = written.find(':');
  return colon != std::string_view::npos && written.substr(colon + 1) == name;
}

// InnerMarkupDeclared of an element of a pugixml tree: its markup, each child element
// declaring the prefixes it uses that are bound above and not inside it.
std::string DeclaredMarkup(pugi::xml_node node) {
  std::unordered_map<std::string_view, std::string_view> above;  // nearest declaration wins
  for (pugi::xml_node at = node; at.type() == pugi::node_element; at = at.parent()) {
    for (pugi::xml_attribute attribute = at.first_attribute(); attribute;
         attribute = attribute.next_attribute()) {
      const std::string_view name = attribute.name();
      if (name.starts_with("xmlns:")) above.emplace(name.substr(6), attribute.value());
    }
  }
  // The usual case: nothing above declares a prefix, so nothing inside can need one.
  if (above.empty()) return TXMLNode(node).InnerMarkup();
  // Without a prefixed element nothing inside can use what is declared above.
  if (std::string markup = TXMLNode(node).InnerMarkup(); !HasPrefixedElementName(markup))
    return markup;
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

void CopyAttributes(pugi::xml_node into, const TStreamNode* from) {
  for (std::uint32_t i = 0; i < from->AttributeCount; ++i) {
    const TStreamAttribute& attribute = from->Attributes[i];
    into.append_attribute(std::string(attribute.Name).c_str())
        .set_value(attribute.Value.data(), attribute.Value.size());
  }
}

// Copies the content of a closed streamed element into into, in document order, without
// recursion: the markup is then written as the tree's would be.
void CopyContent(pugi::xml_node into, const TStreamNode* from) {
  const TStreamNode* node = from->FirstChild;
  pugi::xml_node parent = into;
  while (node != nullptr) {
    pugi::xml_node made;
    switch (node->Kind) {
      case TStreamKind::skElement:
        made = parent.append_child(std::string(node->Name).c_str());
        CopyAttributes(made, node);
        break;
      case TStreamKind::skText:
        parent.append_child(pugi::node_pcdata).set_value(node->Value.data(), node->Value.size());
        break;
      case TStreamKind::skCData:
        parent.append_child(pugi::node_cdata).set_value(node->Value.data(), node->Value.size());
        break;
      case TStreamKind::skComment:
        parent.append_child(pugi::node_comment).set_value(node->Value.data(), node->Value.size());
        break;
      case TStreamKind::skPI: {
        pugi::xml_node instruction = parent.append_child(pugi::node_pi);
        instruction.set_name(std::string(node->Name).c_str());
        instruction.set_value(node->Value.data(), node->Value.size());
        break;
      }
      case TStreamKind::skDocument:
        break;
    }
    if (made && node->FirstChild != nullptr) {
      parent = made;
      node = node->FirstChild;
      continue;
    }
    while (node != from && node->Next == nullptr) {
      node = node->Parent;
      if (node != from) parent = parent.parent();
    }
    node = node == from ? nullptr : node->Next;
  }
}

}  // namespace

// The questions each backend answers of a node; everything else is asked through them.
struct TElementBackend {
  static std::string_view Name(const TElementTree* tree, const void* node) {
    if (tree->FStream != nullptr) return StreamOf(node)->Name;
    return NodeOf(node).name();
  }
  static const void* FirstAttribute(const TElementTree* tree, const void* node) {
    if (tree->FStream != nullptr) {
      const TStreamNode* element = StreamOf(node);
      return element->AttributeCount > 0 ? element->Attributes : nullptr;
    }
    return NodeOf(node).first_attribute().internal_object();
  }
  static const void* NextAttribute(const TElementTree* tree, const void* owner,
                                   const void* attribute) {
    if (tree->FStream != nullptr) {
      const TStreamNode* element = StreamOf(owner);
      const TStreamAttribute* next = StreamAttributeOf(attribute) + 1;
      return next < element->Attributes + element->AttributeCount ? next : nullptr;
    }
    return AttributeOf(attribute).next_attribute().internal_object();
  }
  static std::string_view AttributeName(const TElementTree* tree, const void* attribute) {
    if (tree->FStream != nullptr) return StreamAttributeOf(attribute)->Name;
    return AttributeOf(attribute).name();
  }
  static std::string_view AttributeValue(const TElementTree* tree, const void* attribute) {
    if (tree->FStream != nullptr) return StreamAttributeOf(attribute)->Value;
    return AttributeOf(attribute).value();
  }
  // The parent element; null at the root.
  static const void* Parent(const TElementTree* tree, const void* node) {
    if (tree->FStream != nullptr) {
      const TStreamNode* parent = StreamOf(node)->Parent;
      return parent != nullptr && parent->Kind == TStreamKind::skElement ? parent : nullptr;
    }
    const pugi::xml_node parent = NodeOf(node).parent();
    return parent.type() == pugi::node_element ? HandleOf(parent) : nullptr;
  }
  static const void* FirstChild(const TElementTree* tree, const void* node) {
    if (tree->FStream != nullptr) return tree->FStream->NextElement(StreamOf(node), nullptr);
    return HandleOf(ElementFrom(NodeOf(node).first_child()));
  }
  static const void* NextSibling(const TElementTree* tree, const void* node) {
    if (tree->FStream != nullptr) {
      const TStreamNode* element = StreamOf(node);
      return tree->FStream->NextElement(element->Parent, element);
    }
    return HandleOf(ElementFrom(NodeOf(node).next_sibling()));
  }
  // A closed streamed element.
  static const TStreamNode* Closed(const TElementTree* tree, const void* node) {
    const TStreamNode* element = StreamOf(node);
    tree->FStream->Close(element);
    return element;
  }

  // Lookups made of the answers.

  // The first attribute named name as written (exactly); null when none.
  static const void* Named(const TElementTree* tree, const void* node, std::string_view name) {
    for (const void* a = FirstAttribute(tree, node); a != nullptr; a = NextAttribute(tree, node, a))
      if (AttributeName(tree, a) == name) return a;
    return nullptr;
  }
  static bool DeclaresAny(const TElementTree* tree, const void* node) {
    for (const void* a = FirstAttribute(tree, node); a != nullptr; a = NextAttribute(tree, node, a))
      if (AttributeName(tree, a).starts_with("xmlns")) return true;
    return false;
  }
  // The URI bound to prefix at node; a loop up the ancestors, not a recursion.
  static std::string_view Lookup(const TElementTree* tree, const void* node,
                                 std::string_view prefix) {
    if (tree->FStream == nullptr) return xml::LookupNamespace(NodeOf(node), prefix);
    if (prefix == "xml") return XMLNamespace;
    if (prefix == "xmlns") return XMLNSNamespace;
    for (const void* at = node; at != nullptr; at = Parent(tree, at)) {
      for (const void* a = FirstAttribute(tree, at); a != nullptr; a = NextAttribute(tree, at, a))
        if (Declares(AttributeName(tree, a), prefix)) return AttributeValue(tree, a);
    }
    return {};
  }
  // The value of the nearest attribute named name on node or an ancestor; null when none.
  static const void* Inherited(const TElementTree* tree, const void* node, std::string_view name) {
    for (const void* at = node; at != nullptr; at = Parent(tree, at))
      if (const void* a = Named(tree, at, name)) return a;
    return nullptr;
  }
  static TAttribute Handle(const TElement& element, const void* attribute) {
    TAttribute handle;
    handle.FTree = element.FTree;
    handle.FOwner = element.FNode;
    handle.FAttribute = attribute;
    return handle;
  }
  static const void* Node(const TElement& element) { return element.FNode; }
  static TElement NamesakeAfter(TElement of, TElement from, bool pull);
  static TElement Wrap(const TElementTree* tree, const void* node) {
    return TElementTree::Wrap(tree, node);
  }
};

using B = TElementBackend;

// TAttribute -----------------------------------------------------------------------------------

std::string_view TAttribute::Name() const { return B::AttributeName(FTree, FAttribute); }

std::string_view TAttribute::Value() const { return B::AttributeValue(FTree, FAttribute); }

TElement TAttribute::Element() const {
  TElement element;
  element.FTree = FTree;
  element.FNode = FOwner;
  return element;
}

TAttribute TAttribute::Next() const {
  TAttribute next = *this;
  next.FAttribute = B::NextAttribute(FTree, FOwner, FAttribute);
  return next;
}

// TElement -------------------------------------------------------------------------------------

std::string_view TElement::Name() const { return B::Name(FTree, FNode); }

std::string_view TElement::LocalName() const { return LocalOf(Name()); }

std::string_view TElement::Prefix() const { return PrefixOf(Name()); }

std::string_view TElement::NamespaceURI() const { return B::Lookup(FTree, FNode, Prefix()); }

std::string_view TElement::LookupNamespace(std::string_view prefix) const {
  return B::Lookup(FTree, FNode, prefix);
}

bool TElement::DeclaresNamespaces() const { return B::DeclaresAny(FTree, FNode); }

TVocabularyName TElement::VocabularyName() const { return NameIn(NamespaceURI(), LocalName()); }

bool TElement::Is(std::string_view uri, std::string_view local) const {
  return LocalName() == local && SameNamespace(NamespaceURI(), uri);
}

std::string TElement::Text() const {
  if (FTree->FStream == nullptr) return TXMLNode(NodeOf(FNode)).Text();
  const TStreamNode* element = B::Closed(FTree, FNode);
  const TStreamNode* first = element->FirstChild;
  if (first == nullptr) return {};
  // The usual case, one text: copied once.
  if (first->Next == nullptr && IsStreamText(first)) return std::string(first->Value);
  std::string text;
  for (const TStreamNode* node = first; node != nullptr;) {
    if (IsStreamText(node)) text += node->Value;
    if (node->Kind == TStreamKind::skElement && node->FirstChild != nullptr) {
      node = node->FirstChild;
      continue;
    }
    while (node != element && node->Next == nullptr) node = node->Parent;
    node = node == element ? nullptr : node->Next;
  }
  return text;
}

std::optional<std::string_view> TElement::TextView() const {
  if (FTree->FStream == nullptr) {
    const pugi::xml_node node = NodeOf(FNode);
    const pugi::xml_node first = node.first_child();
    if (!first) return std::string_view(node.value());
    if (HasEmbeddedText(node) || !IsText(first) || first.next_sibling()) return std::nullopt;
    return std::string_view(first.value());
  }
  const TStreamNode* first = B::Closed(FTree, FNode)->FirstChild;
  if (first == nullptr) return std::string_view();
  if (first->Next != nullptr || !IsStreamText(first)) return std::nullopt;
  return first->Value;
}

std::string TElement::InnerMarkup() const {
  if (FTree->FStream == nullptr) return TXMLNode(NodeOf(FNode)).InnerMarkup();
  const TStreamNode* element = B::Closed(FTree, FNode);
  std::string text;
  TStringWriter writer(text);
  thread_local pugi::xml_document scratch;
  thread_local pugi::xml_node written = scratch.append_child(pugi::node_pcdata);
  bool textsOnly = true;
  for (const TStreamNode* child = element->FirstChild; child != nullptr; child = child->Next)
    textsOnly = textsOnly && IsStreamText(child);
  if (textsOnly) {
    // Texts escaped as the tree writes them, CDATA sections as they are.
    for (const TStreamNode* child = element->FirstChild; child != nullptr; child = child->Next) {
      if (child->Kind == TStreamKind::skCData) {
        text += child->Value;
        continue;
      }
      written.set_value(child->Value.data(), child->Value.size());
      written.print(writer, "", pugi::format_raw, pugi::encoding_utf8);
    }
    written.set_value("");
    return text;
  }
  pugi::xml_document copy;
  pugi::xml_node holder = copy.append_child("x");
  CopyContent(holder, element);
  return TXMLNode(holder).InnerMarkup();
}

std::string TElement::InnerMarkupDeclared() const {
  if (FTree->FStream == nullptr) return DeclaredMarkup(NodeOf(FNode));
  const TStreamNode* element = B::Closed(FTree, FNode);
  // A copy of the element below copies of its ancestors that hold their declarations only.
  std::vector<const TStreamNode*> ancestors;
  for (const TStreamNode* at = element->Parent; at != nullptr && at->Kind == TStreamKind::skElement;
       at = at->Parent)
    ancestors.push_back(at);
  pugi::xml_document copy;
  pugi::xml_node parent = copy;
  for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
    parent = parent.append_child(std::string((*it)->Name).c_str());
    for (std::uint32_t i = 0; i < (*it)->AttributeCount; ++i) {
      const TStreamAttribute& attribute = (*it)->Attributes[i];
      if (attribute.Name.starts_with("xmlns"))
        parent.append_attribute(std::string(attribute.Name).c_str())
            .set_value(attribute.Value.data(), attribute.Value.size());
    }
  }
  pugi::xml_node made = parent.append_child(std::string(element->Name).c_str());
  CopyAttributes(made, element);
  CopyContent(made, element);
  return DeclaredMarkup(made);
}

std::optional<std::string> TElement::SingleText() const {
  if (FTree->FStream == nullptr) {
    TXMLValue value = TXMLNode(NodeOf(FNode)).NodeValue();
    if (value.IsNull()) return std::nullopt;
    return value.TakeString();
  }
  const TStreamNode* element = B::Closed(FTree, FNode);
  const TStreamNode* child = element->FirstChild;
  if (child == nullptr) return std::nullopt;
  if (child->Next != nullptr || !IsStreamText(child)) throw EXMLDocError(kNotSingleText);
  if (child->Value.empty()) return std::nullopt;
  return std::string(child->Value);
}

bool TElement::Complete() const {
  if (FTree->FStream != nullptr) {
    // The stream reads only well-formed documents: every element ends.
    B::Closed(FTree, FNode);
    return true;
  }
  const std::vector<const void*>& open = FTree->FOpen;
  return open.empty() || !std::binary_search(open.begin(), open.end(), FNode, std::less<>());
}

bool TElement::HasChildNodes() const {
  if (FTree->FStream != nullptr) return FTree->FStream->HasChildNodes(StreamOf(FNode));
  return TXMLNode(NodeOf(FNode)).HasChildNodes();
}

bool TElement::HasChildElement() const { return B::FirstChild(FTree, FNode) != nullptr; }

TAttribute TElement::Attribute(std::string_view name) const {
  const void* found = nullptr;
  if (!name.empty()) {
    for (const void* a = B::FirstAttribute(FTree, FNode); a != nullptr;
         a = B::NextAttribute(FTree, FNode, a)) {
      if (NameMatches(B::AttributeName(FTree, a), name)) {
        found = a;
        break;
      }
    }
  }
  return B::Handle(*this, found);
}

TAttribute TElement::Attribute(std::string_view uri, std::string_view local) const {
  for (const void* a = B::FirstAttribute(FTree, FNode); a != nullptr;
       a = B::NextAttribute(FTree, FNode, a)) {
    const std::string_view name = B::AttributeName(FTree, a);
    if (LocalOf(name) != local || name == "xmlns" || PrefixOf(name) == "xmlns") continue;
    // Unprefixed attributes are in no namespace; declarations are not looked for.
    const std::string_view prefix = PrefixOf(name);
    const std::string_view in = prefix.empty() ? std::string_view() : LookupNamespace(prefix);
    if (SameNamespace(in, uri)) return B::Handle(*this, a);
  }
  return B::Handle(*this, nullptr);
}

void TElement::FindAttributes(std::span<const std::string_view> names,
                              std::span<TAttribute> found) const {
  if (found.size() < names.size()) throw std::invalid_argument("FindAttributes: too few handles");
  std::fill(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(names.size()),
            B::Handle(*this, nullptr));
  std::size_t missing = names.size();
  for (const void* a = B::FirstAttribute(FTree, FNode); a != nullptr && missing > 0;
       a = B::NextAttribute(FTree, FNode, a)) {
    const std::string_view name = B::AttributeName(FTree, a);
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (found[i] || names[i].empty() || !NameMatches(name, names[i])) continue;
      found[i].FAttribute = a;
      --missing;
    }
  }
}

TAttribute TElement::FirstAttribute() const {
  return B::Handle(*this, B::FirstAttribute(FTree, FNode));
}

TElement TElement::FirstChild() const {
  return TElementTree::Wrap(FTree, B::FirstChild(FTree, FNode));
}

TElement TElement::NextSibling() const {
  return TElementTree::Wrap(FTree, B::NextSibling(FTree, FNode));
}

// The first namesake of of among the siblings after from. A stream's walk goes only as far as
// the stream has parsed unless pull: where it stops short of the parent's end, the stream
// keeps the place (TStreamTree::Cut), to be walked on once the read is done.
TElement TElementBackend::NamesakeAfter(TElement of, TElement from, bool pull) {
  const TElementTree* tree = of.FTree;
  const std::string_view name = of.Name();
  const std::string_view local = LocalOf(name);
  const bool declares = of.DeclaresNamespaces();
  std::optional<std::string_view> uri;  // looked up once, when a sibling needs it
  TElement next = from;
  for (;;) {
    if (tree->FStream != nullptr && !pull) {
      const TStreamNode* at = StreamOf(next.FNode);
      const TStreamNode* parsed = TStreamTree::ParsedElement(at->Parent, at);
      if (parsed == nullptr) {
        if (!at->Parent->Closed) tree->FStream->Cut(StreamOf(of.FNode), at);
        return {};
      }
      next = TElementTree::Wrap(tree, parsed);
    } else {
      next = next.NextSibling();
      if (!next) return {};
    }
    const std::string_view nextName = next.Name();
    if (LocalOf(nextName) != local) continue;
    // The same name where neither declares a namespace: bound alike, by the same parent.
    if (nextName == name && !declares && !next.DeclaresNamespaces()) return next;
    if (!uri) uri = of.NamespaceURI();
    const std::string_view nextURI = next.LookupNamespace(PrefixOf(nextName));
    // Unbound prefixes name as written: only the same prefix is the same name.
    const bool same = nextURI.empty() && uri->empty() ? PrefixOf(nextName) == PrefixOf(name)
                                                      : SameNamespace(nextURI, *uri);
    if (same) return next;
  }
}

TElement TElement::NextNamesake() const { return B::NamesakeAfter(*this, *this, false); }

bool MissedNamesakes(TStreamTree& stream) {
  const TElementTree tree(stream, {});
  for (const auto& [of, from] : stream.Cuts()) {
    if (B::NamesakeAfter(B::Wrap(&tree, of), B::Wrap(&tree, from), true)) return true;
  }
  return false;
}

std::vector<std::string_view> TElement::BasesInForce() const {
  std::vector<std::string_view> bases;
  for (const void* node = FNode; node != nullptr; node = B::Parent(FTree, node)) {
    if (const void* base = B::Named(FTree, node, "xml:base"))
      bases.emplace_back(B::AttributeValue(FTree, base));
  }
  std::reverse(bases.begin(), bases.end());
  return bases;
}

const std::string& TElement::DocumentURL() const { return FTree->FDocumentURL; }

std::string_view TElement::Language() const {
  const void* lang = B::Inherited(FTree, FNode, "xml:lang");
  return lang == nullptr ? std::string_view() : B::AttributeValue(FTree, lang);
}

// TChildElements -------------------------------------------------------------------------------

TChildElements::TChildElements(TElement parent, bool remember)
    : FParent(parent), FRemember(remember) {}

bool TChildElements::Next() {
  if (!FParent) return false;
  FCurrent = FCurrent ? FCurrent.NextSibling() : FParent.FirstChild();
  FReaderPrefix.reset();
  if (!FCurrent) return false;
  const std::string_view name = FCurrent.Name();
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
  const TElementTree* tree = FParent.FTree;
  const void* child = B::Node(FCurrent);
  if (FWrittenPrefix.empty()) {
    // An unprefixed child is in the parent's vocabulary unless it declares another.
    if (B::FirstAttribute(tree, child) == nullptr) return {};
    const void* declared = B::Named(tree, child, "xmlns");
    if (declared == nullptr) return {};
    const std::string_view uri = B::AttributeValue(tree, declared);
    if (SameNamespace(uri, Own())) return {};
    const TElementTree::TNaming naming = tree->Naming(uri);
    if (naming.Plain) return {};
    return naming.Known ? naming.Prefix : ForeignPrefix;
  }
  const std::string_view uri = B::DeclaresAny(tree, child) ? B::Lookup(tree, child, FWrittenPrefix)
                                                           : InParent(FWrittenPrefix);
  if (uri.empty()) {
    tree->Unbound(FWrittenPrefix);
    return FWrittenPrefix;
  }
  if (SameNamespace(uri, Own())) {
    // A module's element (itunes:category, media:group) names its children of the module by
    // the module's prefix, as readers name them everywhere; an Atom element names its own
    // vocabulary plainly, as every other element does.
    const TElementTree::TNaming naming = tree->Naming(Own());
    return naming.Prefix == "atom" ? std::string_view() : naming.Prefix;
  }
  const TElementTree::TNaming naming = tree->Naming(uri);
  if (naming.Plain) return {};
  return naming.Known ? naming.Prefix : ForeignPrefix;
}

std::string_view TChildElements::Own() {
  if (!FOwn) FOwn = InParent(FParent.Prefix());
  return *FOwn;
}

std::string_view TChildElements::InParent(std::string_view prefix) {
  const TElementTree* tree = FParent.FTree;
  const void* parent = B::Node(FParent);
  const void* above = B::Parent(tree, parent);
  if (!FRemember || above == nullptr || B::DeclaresAny(tree, parent))
    return B::Lookup(tree, parent, prefix);
  return tree->Lookup(above, prefix);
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

TElementTree::TElementTree(TStreamTree& stream, std::string documentURL)
    : FRoot(stream.Root()), FStream(&stream), FDocumentURL(std::move(documentURL)) {}

TElement TElementTree::Root() const { return Wrap(this, FRoot); }

void TElementTree::Release(TElement element) const {
  if (FStream != nullptr && element) FStream->Release(StreamOf(element.FNode));
}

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
  // A streamed element below the second level may stand where a released one stood: only the
  // root's and its children's lookups, whose memory is never reused, are remembered.
  if (FStream != nullptr && StreamOf(element)->Depth > 2) return B::Lookup(this, element, prefix);
  for (const TBinding& binding : FBindings)
    if (binding.Element == element && binding.Prefix == prefix) return binding.URI;
  const std::string_view uri = B::Lookup(this, element, prefix);
  if (FBindings.size() < kMaxEntries) FBindings.push_back({element, prefix, uri});
  return uri;
}

TElementTree::TNaming TElementTree::Naming(std::string_view uri) const {
  // A URI is a view into the declaration that binds it: the same view, the same text. The
  // text is compared too: a streamed tree reuses the memory of what a read is done with.
  for (const TNamed& named : FNamed)
    if (named.URI.data() == uri.data() && named.URI.size() == uri.size() &&
        (FStream == nullptr || named.Text == uri))
      return named.Naming;
  const TVocabulary vocabulary = VocabularyOf(uri);
  TNaming naming;
  naming.Plain = vocabulary == TVocabulary::vcRSS090 || vocabulary == TVocabulary::vcRSS1 ||
                 vocabulary == TVocabulary::vcRSS2;
  naming.Known = vocabulary != TVocabulary::vcNone && !naming.Plain;
  naming.Prefix = ReaderPrefix(vocabulary);
  if (FNamed.size() < kMaxEntries)
    FNamed.push_back({uri, FStream == nullptr ? std::string() : std::string(uri), naming});
  return naming;
}

}  // namespace simplerss::xml
