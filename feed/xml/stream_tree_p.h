// The elements of a loaded document as a streaming parse (libxml2's SAX2, pushed a piece of the
// text at a time) makes them, as far as a read has asked for them: compact nodes that grow as
// the walks over them ask for more, and whose content a read gives back once done with it (an
// item's, after the item is read), so a document is never held as a whole tree. Private to
// feed/xml: the readers see it only through the element interface (element_p.h).
//
// The stream reads the document as the tree load would, or not at all: the text it is given
// is the load's decoded text with its references resolved, libxml2 expands no entity (only
// the five predefined ones and character references are read), loads no DTD and no external
// entity, uses no network and nests at most its own fixed depth; anything it reports but
// namespace errors (a bare "&", an undefined entity, a fault anywhere, a depth past its
// bound) throws EStreamFallback, and the load then reads the document as a tree instead,
// with the tree load's recovery, warnings and error texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace simplerss::xml {

enum class TStreamKind : std::uint8_t { skDocument, skElement, skText, skCData, skComment, skPI };

struct TStreamAttribute {
  std::string_view Name;  // as written ("xmlns:dc", "rdf:about")
  std::string_view Value;
};

struct TStreamNode {
  TStreamNode* Parent = nullptr;
  TStreamNode* FirstChild = nullptr;
  TStreamNode* LastChild = nullptr;
  TStreamNode* Next = nullptr;
  // An element's name as written, an instruction's target.
  std::string_view Name;
  // A text's, CDATA section's, comment's or instruction's text.
  std::string_view Value;
  // Namespace declarations first, then the other attributes, each group in document order.
  const TStreamAttribute* Attributes = nullptr;
  std::uint32_t AttributeCount = 0;
  std::uint32_t Depth = 0;  // the document 0, its root element 1
  TStreamKind Kind = TStreamKind::skDocument;
  // Whether the end tag was read (elements); true for every other node.
  bool Closed = false;
  // Whether its content has been given back (Release): it has no children any more.
  bool Released = false;
  // The region the element's content is kept in (elements at depth 2 and 3); 0: its parent's.
  std::uint32_t Region = 0;
};

// The stream met something only the tree load reads as the document means it.
class EStreamFallback : public std::exception {
 public:
  const char* what() const noexcept override { return "The document is read as a tree"; }
};

class TStreamTree {
 public:
  // Parses text (which must outlive the tree) as the walks ask for more of it.
  explicit TStreamTree(std::string_view text);
  ~TStreamTree();
  TStreamTree(const TStreamTree&) = delete;
  TStreamTree& operator=(const TStreamTree&) = delete;

  // The root element, once its start tag is read. Throws EStreamFallback when the document has
  // none, as every call that parses on does on a fault.
  const TStreamNode* Root();
  // The first child element of parent after after (the first of all when after is null); null
  // when parent ends first. Parses on only as far as needed.
  const TStreamNode* NextElement(const TStreamNode* parent, const TStreamNode* after);
  // Whether element has child nodes of any kind.
  bool HasChildNodes(const TStreamNode* element);
  // Parses on until element's end tag is read.
  void Close(const TStreamNode* element);
  // Gives back the content of element, which the read is done with: its descendants' memory is
  // reused for what the parse makes next. Only elements that keep their content in a region
  // of their own (at depth 2 and 3: a channel's items, a feed's entries) give anything back;
  // others are left as they are.
  void Release(const TStreamNode* element);
  // Parses the rest of the document: throws EStreamFallback when it is not well-formed.
  void Finish();
  // The first child element of parent after after among those parsed so far; never parses.
  static const TStreamNode* ParsedElement(const TStreamNode* parent, const TStreamNode* after);
  // Keeps the place where a walk for namesakes of of stopped short, at from, as the parse had
  // not reached further; Cuts() gives them back (each place once).
  void Cut(const TStreamNode* of, const TStreamNode* from);
  const std::vector<std::pair<const TStreamNode*, const TStreamNode*>>& Cuts() const {
    return FCuts;
  }

  // Called by the parser (stream_tree.cpp).
  struct TBuilder;

 private:
  // Feeds the parser the next piece of the text; false when all of it had been fed before.
  bool Pull();

  std::unique_ptr<TBuilder> FBuilder;
  std::vector<std::pair<const TStreamNode*, const TStreamNode*>> FCuts;
};

}  // namespace simplerss::xml
