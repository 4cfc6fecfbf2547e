// The XML document layer: a thin layer over pugixml that adds namespaces, null node values,
// auto-created nodes and the exact error texts. Writers build documents with it; readers read
// a loaded one through the element interface over it (feed/xml/element_p.h), never its nodes.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "feed/export.h"
#include "feed/model/errors.h"
#include "feed/xml/xml_errors.h"

namespace simplerss {

/// A node value: null (absent attribute, empty text) or a text.
class SIMPLERSS_API TXMLValue {
 public:
  TXMLValue() = default;
  /// A value holding text (the empty text included).
  explicit TXMLValue(std::string text) : FText(std::move(text)) {}

  /// True for an absent attribute, an empty element or an empty text.
  bool IsNull() const { return !FText.has_value(); }
  /// The text; throws EVariantTypeCastError for null.
  const std::string& AsString() const;
  /// The text, moved out of the value (which keeps the empty text); throws
  /// EVariantTypeCastError for null.
  std::string TakeString();
  /// The text as a 32-bit integer; throws EVariantTypeCastError for null and EConvertError
  /// ("'abc' is not a valid integer value") for a text that is not a whole number.
  int AsInteger() const;

 private:
  std::optional<std::string> FText;
};

/// The kind of a node.
enum class TNodeType {
  ntElement,
  ntAttribute,
  ntText,
  ntCData,
  ntComment,
  ntProcessingInstr,
  ntOther
};

class TXMLNodeList;

/// A handle to an element, attribute, text, comment or processing instruction of a document.
/// Cheap to copy; valid while its document lives and the node is not removed. A default handle
/// is "no node" (false); calling anything but operator bool on it is not allowed.
class SIMPLERSS_API TXMLNode {
 public:
  TXMLNode() = default;
  /// Wraps a pugixml node (an element, text or other non-attribute node).
  explicit TXMLNode(pugi::xml_node node) : FNode(node) {}
  /// Wraps an attribute of owner.
  TXMLNode(pugi::xml_node owner, pugi::xml_attribute attribute)
      : FNode(owner), FAttribute(attribute) {}

  /// False for the default handle ("no node").
  explicit operator bool() const { return FAttribute || FNode; }
  /// Same node of the same document (handles compare by identity, not by content).
  bool operator==(const TXMLNode& other) const {
    return FNode.internal_object() == other.FNode.internal_object() &&
           FAttribute.internal_object() == other.FAttribute.internal_object();
  }
  /// The kind of node; ntAttribute for an attribute, ntOther for a declaration or document.
  TNodeType NodeType() const;
  /// Name as written, prefix included ("dc:date"); a processing instruction's target; the DOM
  /// names "#text", "#cdata-section", "#comment", "#document" for nodes without a name.
  std::string_view NodeName() const;
  /// The part of NodeName after the first colon ("date"); all of it without a colon.
  std::string_view LocalName() const;
  /// The part before the colon of an element or attribute name; empty otherwise.
  std::string_view Prefix() const;
  /// URI bound to the node's prefix (or the default namespace for an unprefixed element) by
  /// xmlns declarations on it or its nearest ancestor; empty when none, always empty for an
  /// unprefixed attribute and for nodes that are neither. "xml" and "xmlns" have their fixed
  /// URIs. An unattached element sees only its own declarations.
  std::string NamespaceURI() const;
  /// URI that prefix (empty: the default namespace) is bound to where this element stands, by
  /// its own xmlns declarations or its nearest ancestor's; empty when unbound or on a node that
  /// is not an element. The view lives as long as the declaration.
  std::string_view LookupNamespaceURI(std::string_view prefix) const;

  /// Child nodes in document order (text, CDATA, comments, processing instructions and
  /// elements); empty for attributes. Each call takes a new snapshot, O(number of children):
  /// keep the list in a variable when visiting it by index.
  TXMLNodeList ChildNodes() const;
  /// Attributes in document order, xmlns declarations included; empty for non-elements.
  TXMLNodeList AttributeNodes() const;
  /// Whether the node has child nodes of any kind; false for attributes.
  bool HasChildNodes() const;
  /// Whether an element has at least one child element; false for any other node.
  bool HasChildElement() const;
  /// Whether an element declares a namespace (an xmlns or xmlns:p attribute); false for any
  /// other node. An element that declares none binds its children's prefixes as its parent.
  bool DeclaresNamespaces() const;
  /// The parent element (an attribute's: its element); a false handle for the root element,
  /// top-level nodes and unattached nodes.
  TXMLNode ParentNode() const;
  /// The first child node of any kind; a false handle when none and on an attribute.
  TXMLNode FirstChild() const;
  ///@{
  /// The sibling node after (before) this one, of any kind; a false handle when none and on
  /// an attribute. The raw document's holder of unattached nodes may follow the root.
  TXMLNode NextSibling() const;
  TXMLNode PreviousSibling() const;
  ///@}
  /// The next sibling element whose name as written equals this element's (repeated
  /// elements: links, enclosures); a false handle when none and on other nodes.
  TXMLNode NextNamesake() const;
  /// Value of the first attribute whose qualified or local name is name; null when absent,
  /// the empty text for a present empty attribute (unlike NodeValue, which reads it as null).
  TXMLValue Attributes(std::string_view name) const;
  /// Sets the value of the attribute Attributes(name) reads, appending one named name when
  /// there is none. Throws EXMLDocError on a node that is not an element.
  void SetAttribute(std::string_view name, std::string_view value);

  /// An attribute's value, or an element's single text/CDATA child; null for empty text. An
  /// element without children reads as null. Throws EXMLDocError "Element does not contain a
  /// single text node" when the element has more than one child or a child of another kind.
  /// A text, comment or processing instruction reads its own text (a declaration its data).
  TXMLValue NodeValue() const;
  /// The text a reader takes from the node: an attribute's value; for an element, the texts of
  /// its text and CDATA descendants in document order (comments and processing instructions
  /// left out), so `<author><name>A</name></author>` gives "A". An element without children, an
  /// empty attribute and any other kind of node give the empty text. Unlike NodeValue it never
  /// throws and never reads null.
  std::string Text() const;
  /// The element's content as XML text, its children written in document order without
  /// indentation (`a <b>b</b> &amp; c`); a CDATA section gives its text without the
  /// wrapper, since it holds markup as meant. The empty text for an attribute and a node
  /// without children. Never throws.
  std::string InnerMarkup() const;
  /// Makes text the whole content of an element (one text node, kept even when empty; white
  /// space alone goes in a CDATA section, which a load keeps), or the value of an attribute,
  /// text, comment or processing instruction. Throws EXMLDocError for other nodes.
  void SetNodeValue(std::string_view text);

  /// Appends a new child element; a prefixed name takes the namespace bound to its prefix.
  /// Throws EXMLDocError for an empty name and on a node that cannot hold elements.
  TXMLNode AddChild(std::string_view name);
  /// Adds or replaces the declaration attribute xmlns:prefix="uri" (xmlns="uri" for an empty
  /// prefix). Throws EXMLDocError on a node that is not an element.
  void DeclareNamespace(std::string_view prefix, std::string_view uri);

  /// The pugixml node (the owner element for an attribute). A loaded element may hold its
  /// first child text as its own value (pugixml's embedded PCDATA) instead of a text node;
  /// FirstChild, ChildNodes and PreviousSibling give such a text its node first, so the
  /// layer's own walks never see the difference.
  pugi::xml_node Raw() const { return FNode; }
  /// The pugixml attribute; a null attribute for other nodes.
  pugi::xml_attribute RawAttribute() const { return FAttribute; }

 private:
  pugi::xml_node FNode;
  pugi::xml_attribute FAttribute;
};

/// The child nodes or the attributes of one node, in document order. Indexing is O(1): the
/// list takes a snapshot when made, so readers can visit large documents by index.
class SIMPLERSS_API TXMLNodeList {
 public:
  /// Whether a list holds child nodes or attributes.
  enum class TKind { lkChildren, lkAttributes };
  /// Takes the snapshot of owner's children or attributes.
  TXMLNodeList(TXMLNode owner, TKind kind);

  /// The number of nodes in the snapshot.
  int Count() const { return static_cast<int>(FNodes.size()); }
  /// The i-th node; throws EXMLDocError for an index outside 0..Count()-1.
  TXMLNode Nodes(int index) const;
  /// The same on a mutable list: without it, Nodes(0) would also match Nodes(std::string_view).
  TXMLNode Nodes(int index) { return std::as_const(*this).Nodes(index); }
  /// First node whose name as written or whose local name equals name (case-sensitive). On a
  /// child list whose owner element has a namespace, only nodes of that namespace count (URIs
  /// compared ignoring case), so processing instructions and elements of other namespaces are
  /// skipped; attribute lists have no such filter. A false handle when none or name is empty.
  TXMLNode FindNode(std::string_view name) const;
  /// FindNode, or when nothing matches a new child element (or an attribute with an empty
  /// value) of that name, appended to the owner and to this list, and returned.
  TXMLNode Nodes(std::string_view name);
  /// Appends node to the owner; a node that has a parent (or an unattached one) moves. On an
  /// attribute list the attribute moves, replacing one of the same name. Throws EXMLDocError
  /// for a node of another document, an attribute among children (or the reverse), and a node
  /// added beneath itself.
  void Add(TXMLNode node);

 private:
  TXMLNode FOwner;
  TKind FKind;
  std::vector<TXMLNode> FNodes;
};

/// element.AttributeNodes().FindNode(name) without the snapshot.
SIMPLERSS_API TXMLNode FindAttributeNode(TXMLNode element, std::string_view name);
/// For each of names, FindAttributeNode(element, names[i]) into found[i], all in one pass over
/// the attributes. Throws std::invalid_argument "FindAttributeNodes: too few handles" when found
/// holds fewer handles than names.
SIMPLERSS_API void FindAttributeNodes(TXMLNode element, std::span<const std::string_view> names,
                                      std::span<TXMLNode> found);

/// The document's options (TXMLDocument::SetOptions), flags to combine with |.
enum TXMLDocOption : unsigned {
  doNodeAutoCreate = 1u << 0,
  doAttrNull = 1u << 1,
  doNodeAutoIndent = 1u << 2,
  doAutoPrefix = 1u << 3,
  doNamespaceDecl = 1u << 4,
};
/// A combination of TXMLDocOption flags.
using TXMLDocOptions = unsigned;

/// Where the load of a document that stops being well-formed stopped (TXMLDocument::Recover).
struct TXMLFault {
  /// The parser's reason, as an EDOMParseError would give it ("Start-end tags mismatch").
  std::string Reason;
  /// 1-based line of the place, as the error text counts it.
  int Line = 0;
  /// 1-based column of the place, in characters, as the error text counts it.
  int Column = 0;
  /// The place as a byte offset into the document's text as read: UTF-8, without a byte-order
  /// mark, references resolved (the file's own offset for a UTF-8 file that has neither).
  std::size_t Offset = 0;
};

/// An XML document. After construction it is active and empty. The options are kept for the
/// callers that set them; the layer always behaves as with doNodeAutoCreate and doAttrNull.
class SIMPLERSS_API TXMLDocument {
 public:
  TXMLDocument();
  ~TXMLDocument();
  TXMLDocument(const TXMLDocument&) = delete;
  TXMLDocument& operator=(const TXMLDocument&) = delete;

  /// False after a failed load or SetActive(false), until the next load or SetActive(true).
  bool Active() const { return FActive; }
  /// Switching on gives an empty document; switching off drops the content.
  void SetActive(bool value);
  /// The options a caller set; they do not change the layer's behaviour.
  TXMLDocOptions Options() const { return FOptions; }
  /// Stores options for callers that read them back.
  void SetOptions(TXMLDocOptions value) { FOptions = value; }
  /// What the last load repaired, newest last, each "line <n>: <message>": bytes not in the
  /// declared encoding (read as UTF-8, else windows-1252), an undeclared entity (left as
  /// written), a character reference XML forbids (read as U+FFFD). Cleared at each load.
  const std::vector<std::string>& Warnings() const { return FWarnings; }
  /// Off by default. On, a load fails on the first of those problems instead, with
  /// EDOMParseError.
  bool Strict() const { return FStrict; }
  /// Sets strict mode for the next load.
  void SetStrict(bool value) { FStrict = value; }
  /// Off by default. On (and not strict), input that stops being well-formed after at least
  /// one element inside the root element has ended (a truncated download, a stray "<" after
  /// thousands of good items, a second root element) loads up to there instead of failing: the
  /// document holds every node the parser made before the fault, Fault() says where it is, the
  /// elements the fault cuts are OpenElements(), and the last warning is "line <n>, column
  /// <c>, byte <offset>: <reason>, read up to there". A second root element
  /// and what follows it are left out. Input with nothing complete before the fault, and
  /// input that is no document at all (empty, no root element, a NUL character), fails as
  /// without it.
  bool Recover() const { return FRecover; }
  /// Sets recovery for the next load.
  void SetRecover(bool value) { FRecover = value; }
  /// Off by default. On, a load decodes the text and resolves its references (its warnings
  /// and strict failures are the load's, as without it) and keeps the text, unparsed: the
  /// tree is parsed from it the first time anything asks for the document (its nodes,
  /// DocumentElement, Raw, a save), with the load's strict and recovery settings, so callers
  /// see the document as if it had been parsed at the load. Fault and OpenElements are
  /// known from then. A parse that fails then throws as the load would have.
  bool DeferTree() const { return FDeferTree; }
  /// Sets deferring for the next load.
  void SetDeferTree(bool value) { FDeferTree = value; }
  /// The kept text of a deferred load not parsed into a tree yet (UTF-8, references
  /// resolved); empty otherwise. Once viewed, the text stays as it is and where it is until
  /// the next load, even when the tree is parsed meanwhile (from a copy).
  std::string_view DeferredText() const {
    return FDeferred ? std::string_view(FText) : std::string_view();
  }
  /// Where the last load stopped when it recovered; nothing after a load of a well-formed
  /// document (and after a failed one).
  const std::optional<TXMLFault>& Fault() const { return FFault; }
  /// The elements a recovered load stopped inside, root first, each the last child element of
  /// the one before: their end tag was never read, so what they hold may be cut short. Empty
  /// without a fault and when the fault lies after the root element's end.
  const std::vector<TXMLNode>& OpenElements() const { return FOpenElements; }

  /// Parses the rest of the stream (encoding from BOM or declaration: UTF-8 by default,
  /// UTF-16/32, ISO-8859-1, windows-1252 and whatever iconv knows), replacing the content.
  /// White-space-only text is dropped; CDATA, comments and processing instructions are kept.
  /// The predefined entities, character references, the HTML 4 named entities and the general
  /// entities of the internal DTD subset are expanded, the last within bounds (16 levels deep,
  /// 1 MiB and a number of steps that grows with the document in all); external entities are
  /// never loaded; other references stay as written. A declared encoding reads "UTF-8"
  /// afterwards. Repairs, each a warning (strict: EDOMParseError): bytes invalid in the
  /// encoding, an unknown encoding or one that can hide markup from byte filters (UTF-7,
  /// EBCDIC) (read as UTF-8, else windows-1252), an undefined entity or one that the bounds,
  /// or a replacement text that is not well-formed content, keep from expanding (left as
  /// written), a character reference XML forbids (read as U+FFFD). Throws
  /// EDOMParseError and leaves the document inactive and empty on input that is not
  /// well-formed (empty input, several root elements, a NUL character included).
  void LoadFromStream(std::istream& stream);
  /// LoadFromStream over text, which is copied once and need not outlive the call.
  void LoadFromString(std::string_view text);
  /// Writes the document as UTF-8 text, starting with <?xml version="1.0" encoding="UTF-8"?>
  /// unless its first node is an "xml" declaration already; markup characters are escaped, and
  /// so is a carriage return of a text or attribute value ("&#13;"), so every text set with
  /// SetNodeValue loads back as it was.
  /// indent=true adds line breaks and two-blank indentation. Throws EXMLDocError "No active
  /// document" when inactive, and when the stream fails.
  void SaveToStream(std::ostream& stream, bool indent = false) const;
  /// SaveToStream into a string.
  std::string SaveToString(bool indent = false) const;
  /// Replaces the content by text a writer of this library wrote (UTF-8, well-formed, as
  /// SaveToString writes a document) without parsing it: a save without indent writes the
  /// text as it is, and the tree is parsed from it the first time anything else asks for the
  /// document (its nodes, DocumentElement, Raw, a save with indent). Callers of the document
  /// see it as if it had been loaded from the text.
  void SetWrittenText(std::string text);

  /// The root element; a false handle when there is none (an empty or inactive document).
  TXMLNode DocumentElement() const;
  /// The top-level nodes (declaration, processing instructions, comments, the root element).
  TXMLNodeList ChildNodes() const;
  /// Appends the root element (or another top-level element). Throws EXMLDocError when the
  /// document is inactive or name is empty.
  TXMLNode AddChild(std::string_view name);
  /// Appends a root element bound to namespaceURI through its prefix (or as default
  /// namespace when unprefixed).
  TXMLNode AddChild(std::string_view name, std::string_view namespaceURI);
  /// An unattached element of this document, declaring namespaceURI for its prefix when
  /// given; attach it with TXMLNodeList::Add. Children and attributes can be added before.
  TXMLNode CreateElement(std::string_view name, std::string_view namespaceURI = {});
  /// An unattached element (ntElement, text = name), text (ntText), CDATA section (ntCData),
  /// comment (ntComment, text = comment) or processing instruction (ntProcessingInstr, text =
  /// target, extra = data). Throws EXMLDocError for other kinds and on an inactive document.
  TXMLNode CreateNode(std::string_view text, TNodeType kind, std::string_view extra = {});

  /// The pugixml document. It also holds a nameless top-level element keeping the unattached
  /// nodes, which this class never shows: skip it when walking the raw document. A loaded
  /// element may keep its first text as its value (see TXMLNode::Raw).
  pugi::xml_document& Raw() {
    ParseWrittenText();
    return *FDocument;
  }

 private:
  /// Decodes bytes and parses them in place. reread gives the source's bytes again for an
  /// error message; without it (a stream that cannot seek) a copy is kept during the parse.
  void Load(std::string bytes, const std::function<std::string()>& reread);
  /// Parses FText in place into the tree; original gives the text as it was before the
  /// parse, for an error message or a recovery. Adds to the warnings already set.
  void ParseText(const std::function<std::string()>& original);
  /// Empties the document and drops its text.
  void Clear();
  /// After a parse that failed for reason at text[offset] (text as it was parsed, before the
  /// parse changed it): whether the load recovers (see Recover); if so, the fault and the open
  /// elements are set and the nodes from offset on at the top level are removed.
  bool Recovered(std::string_view reason, std::size_t offset, std::string_view text);
  void RequireActive() const;
  /// Parses the text SetWrittenText or a deferred load kept, if any, into the tree. Const,
  /// like the lookups that need it: the tree stands for the kept text.
  void ParseWrittenText() const;
  pugi::xml_node Holder();

  /// The text the document was parsed from, in place: its names and values point into it.
  /// Declared before FDocument, so it outlives it.
  std::string FText;
  std::unique_ptr<pugi::xml_document> FDocument;
  /// The text SetWrittenText gave, not parsed yet (FHasWrittenText); FDocument is empty then.
  std::string FWrittenText;
  bool FHasWrittenText = false;
  /// A deferred load's tree, parsed from a copy of FText, which stays (DeferredText).
  std::string FTreeText;
  bool FDeferTree = false;
  bool FDeferred = false;
  bool FActive = true;
  bool FStrict = false;
  bool FRecover = false;
  std::optional<TXMLFault> FFault;
  std::vector<TXMLNode> FOpenElements;
  std::vector<std::string> FWarnings;
  TXMLDocOptions FOptions = doNodeAutoCreate | doAttrNull | doAutoPrefix | doNamespaceDecl;
};

}  // namespace simplerss
