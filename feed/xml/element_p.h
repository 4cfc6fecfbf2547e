// The element interface the readers read a document through: an element's name by namespace
// and local name, its text, attributes and inner markup, its child elements in document order
// and the base address and language in force at it. Nothing here shows the parser underneath:
// the handles are opaque, the walks forward only, and what an element inherits (namespaces,
// xml:base, xml:lang, the document's address) is asked of the element itself, so a parser that
// streams can stand under this interface as well as the tree the document layer keeps.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "feed/xml/namespaces.h"
#include "feed/xml/xml_errors.h"

namespace simplerss {

class TXMLNode;

namespace xml {

class TElement;
class TElementTree;
class TStreamTree;
struct TElementBackend;

/// An attribute of an element. Cheap to copy; valid while its tree lives. A default handle is
/// "no attribute" (false); calling anything but operator bool on it is not allowed.
class TAttribute {
 public:
  TAttribute() = default;

  explicit operator bool() const { return FAttribute != nullptr; }
  bool operator==(const TAttribute& other) const { return FAttribute == other.FAttribute; }
  /// The name as written, prefix included ("rdf:about").
  std::string_view Name() const;
  /// The value, a view into the document; the empty text for an empty attribute.
  std::string_view Value() const;
  /// The value, copied.
  std::string Text() const { return std::string(Value()); }
  /// The element the attribute belongs to.
  TElement Element() const;
  /// The attribute after this one on its element, in document order (declarations included);
  /// a false handle after the last.
  TAttribute Next() const;

 private:
  friend class TElement;
  friend class TElementTree;
  friend struct TElementBackend;
  const TElementTree* FTree = nullptr;
  const void* FOwner = nullptr;
  const void* FAttribute = nullptr;
};

/// An element of a document. Cheap to copy; valid while its tree lives. A default handle is
/// "no element" (false); calling anything but operator bool on it is not allowed.
class TElement {
 public:
  TElement() = default;

  explicit operator bool() const { return FNode != nullptr; }
  /// The same element (handles compare by identity, not by content).
  bool operator==(const TElement& other) const { return FNode == other.FNode; }

  /// The name as written, prefix included ("dc:creator").
  std::string_view Name() const;
  /// The part of Name after the first colon; all of it without a colon.
  std::string_view LocalName() const;
  /// The part of Name before the first colon; empty without one.
  std::string_view Prefix() const;
  /// The namespace the element's prefix (or, unprefixed, the default namespace) is bound to
  /// where it stands; empty when unbound. A view into the binding declaration.
  std::string_view NamespaceURI() const;
  /// The URI prefix is bound to at this element (empty: the default namespace); empty when
  /// unbound. "xml" and "xmlns" have their fixed URIs.
  std::string_view LookupNamespace(std::string_view prefix) const;
  /// Whether the element declares a namespace itself (an xmlns or xmlns:p attribute).
  bool DeclaresNamespaces() const;
  /// The element's name by namespace and local name (NameIn of NamespaceURI and LocalName).
  TVocabularyName VocabularyName() const;
  /// Whether the element's namespace is uri (by SameNamespace) and its local name local.
  bool Is(std::string_view uri, std::string_view local) const;

  /// The texts of its text and CDATA descendants in document order, comments and processing
  /// instructions left out (`<author><name>A</name></author>` gives "A"). Never throws.
  std::string Text() const;
  /// Text() as a view into the document, for an element holding at most one text or CDATA
  /// section (the usual case); nothing when its text comes in several parts, which Text() joins.
  /// Never throws.
  std::optional<std::string_view> TextView() const;
  /// Its content as XML text, children written in document order without indentation; a
  /// CDATA section gives its text without the wrapper. Empty without children. Never throws.
  std::string InnerMarkup() const;
  /// InnerMarkup, written to stand alone: each child element declares the prefixes that it
  /// and its descendants use, that they do not declare themselves and that are bound above
  /// (`<svg:svg>` inside content whose feed declares xmlns:svg). The default namespace is not
  /// declared. Linear in the size of the element and the declarations above it. Never throws.
  std::string InnerMarkupDeclared() const;
  /// Its one text: nothing for an empty element (or one whose text is empty); throws
  /// EXMLDocError "Element does not contain a single text node" when it holds anything but
  /// one text or CDATA section (child elements, comments, several parts).
  std::optional<std::string> SingleText() const;
  /// Whether its end tag was read: false only for the elements a load that stopped at a fault
  /// was inside (TXMLDocument::OpenElements), whose content may be cut short; true for every
  /// element of a well-formed document.
  bool Complete() const;
  /// Whether it has child nodes of any kind (texts and comments included).
  bool HasChildNodes() const;
  /// Whether it has at least one child element.
  bool HasChildElement() const;

  /// The first attribute whose name as written or whose local name is name; a false handle
  /// when none or name is empty.
  TAttribute Attribute(std::string_view name) const;
  /// The attribute in namespace uri (by SameNamespace) with local name local; a false handle
  /// when none. Unprefixed attributes are in no namespace; "xml:" ones in XMLNamespace.
  TAttribute Attribute(std::string_view uri, std::string_view local) const;
  /// For each of names, Attribute(names[i]) into found[i], in one pass over the attributes.
  /// Throws std::invalid_argument "FindAttributes: too few handles" when found is shorter.
  void FindAttributes(std::span<const std::string_view> names, std::span<TAttribute> found) const;
  /// The first attribute in document order; a false handle when it has none.
  TAttribute FirstAttribute() const;

  /// The first child element; a false handle when none.
  TElement FirstChild() const;
  /// The next sibling element; a false handle after the last.
  TElement NextSibling() const;
  /// The next sibling element of the same namespace and local name (repeated elements:
  /// links, enclosures, creators), whatever prefixes bind it; a false handle when none. Over
  /// a stream, only among the siblings parsed so far (a channel's link is not looked for
  /// among all its items before they are read): see MissedNamesakes.
  TElement NextNamesake() const;

  /// The xml:base values in force, outermost first: each is to be resolved against the one
  /// before it, the first against DocumentURL(). Empty when no element up to the root has one.
  std::vector<std::string_view> BasesInForce() const;
  /// The address the document was read from (after redirections); empty when not known.
  const std::string& DocumentURL() const;
  /// The xml:lang in force: the element's own or its nearest ancestor's, as written; empty
  /// when none (or an empty one is in force).
  std::string_view Language() const;

 private:
  friend class TAttribute;
  friend class TElementTree;
  friend class TChildElements;
  friend struct TElementBackend;
  const TElementTree* FTree = nullptr;
  const void* FNode = nullptr;
};

/// Whether a namesake walk over stream (NextNamesake) stopped where the parse had not reached
/// yet, and a namesake it did not see lies past that place: the read that walked it saw less
/// than the document holds. Parses the rest of the document.
bool MissedNamesakes(TStreamTree& stream);

/// The child elements of one element in document order, each named as readers name them:
/// an element of the parent's own vocabulary plainly (empty prefix), one of a known
/// vocabulary by ReaderPrefix whatever prefix binds it ("it:author" bound to the iTunes
/// namespace is "itunes"), the elements of RSS 0.90, 1.0 and 2.0 plainly whatever their prefix.
/// A child of the parent's own namespace under a module element (itunes:category,
/// media:group) is named by the module's prefix. An unbound prefix names a child as written;
/// a child of a namespace no reader knows gets ForeignPrefix, which names nothing.
class TChildElements {
 public:
  /// The prefix of a child of a namespace no reader knows.
  static constexpr std::string_view ForeignPrefix = "#foreign";

  /// The children of parent. With remember, the lookups above parent are remembered by its
  /// tree: for elements that repeat under the same ancestors (items), not for one-off lookups.
  explicit TChildElements(TElement parent, bool remember = false);

  /// Moves to the next child element (the first on the first call); false after the last.
  bool Next();
  /// The child moved to.
  TElement Current() const { return FCurrent; }
  /// Its local name.
  std::string_view LocalName() const { return FLocal; }
  /// The prefix readers name it by (see above); looked up once per child, when asked.
  std::string_view ReaderPrefix();

 private:
  std::string_view NameCurrent();
  // The URI of the parent's own namespace.
  std::string_view Own();
  // The URI prefix has at the parent, as its children that declare nothing see it.
  std::string_view InParent(std::string_view prefix);

  TElement FParent;
  bool FRemember;
  TElement FCurrent;
  std::string_view FWrittenPrefix;
  std::string_view FLocal;
  std::optional<std::string_view> FReaderPrefix;
  std::optional<std::string_view> FOwn;
};

/// The elements of one document as one read sees them, with what the read remembers of its
/// namespace lookups: the URI a prefix has at an element above the children being named (a
/// feed's channel, its root) and the vocabulary a declared URI names. Items name their
/// children against the same few ancestors thousands of times; each lookup walks those
/// ancestors' attributes once. The document must not change while its tree lives.
class TElementTree {
 public:
  /// The elements under root (a document's root element, or any element of it), read from the
  /// address documentURL (the base of relative addresses; empty when not known). The document
  /// must outlive the tree. open: the elements the document's load stopped inside
  /// (TXMLDocument::OpenElements), the only ones not Complete.
  TElementTree(const TXMLNode& root, std::string documentURL, std::span<const TXMLNode> open = {});
  /// The elements of the document stream parses, which must outlive the tree; the stream
  /// parses on as the walks ask for more (see stream_tree_p.h), and throws EStreamFallback,
  /// from here or any call on an element, when the document is to be read as a tree instead.
  TElementTree(TStreamTree& stream, std::string documentURL);
  TElementTree(const TElementTree&) = delete;
  TElementTree& operator=(const TElementTree&) = delete;

  /// The root element; a false handle when root was no element.
  TElement Root() const;
  /// Tells a streamed tree that the read is done with element and what it holds (an item it
  /// has read): the stream reuses their memory. Nothing on a tree the document layer keeps.
  void Release(TElement element) const;

  /// Asks told(prefix) once per prefix that names a child element (TChildElements::
  /// ReaderPrefix) where no declaration binds it, at the first such child: a document that
  /// binds its prefixes costs nothing more. A child whose local name no reader asks about is
  /// never named, so its prefix is not told. told may throw; that child is then not named.
  void OnUnboundPrefix(std::function<void(std::string_view)> told) {
    FTellUnbound = std::move(told);
  }

 private:
  friend class TElement;
  friend class TAttribute;
  friend class TChildElements;
  friend struct TElementBackend;

  // What a URI is to the namer: an RSS 0.90, 1.0 or 2.0 vocabulary (named plainly), or the
  // prefix of a known one (empty when unknown).
  struct TNaming {
    bool Plain = false;
    std::string_view Prefix;
    bool Known = false;
  };
  // A handle of node (null: a false handle) seen through tree.
  static TElement Wrap(const TElementTree* tree, const void* node);
  std::string_view Lookup(const void* element, std::string_view prefix) const;
  TNaming Naming(std::string_view uri) const;
  // Tells an unbound prefix once.
  void Unbound(std::string_view prefix) const;

  struct TBinding {
    const void* Element;
    std::string_view Prefix;
    std::string_view URI;
  };
  struct TNamed {
    std::string_view URI;
    std::string Text;  // a streamed tree's: the URI's text, kept
    TNaming Naming;
  };
  // Few: one per ancestor and prefix, one per declared URI; past the bound nothing is added.
  static constexpr std::size_t kMaxEntries = 64;

  const void* FRoot;
  TStreamTree* FStream = nullptr;  // null: the document layer's tree
  std::string FDocumentURL;
  std::vector<const void*> FOpen;  // sorted
  mutable std::vector<TBinding> FBindings;
  mutable std::vector<TNamed> FNamed;
  std::function<void(std::string_view)> FTellUnbound;
  mutable std::vector<std::string> FToldUnbound;
};

}  // namespace xml
}  // namespace simplerss
