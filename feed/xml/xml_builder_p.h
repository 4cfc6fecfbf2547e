// The write side of the XML layer: elements written straight into one text, in document
// order, byte for byte as TXMLDocument::SaveToString would write the same tree, so writing a
// feed builds no tree at all. Internal to the library.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace simplerss::xml {

class TXMLBuilder;

// How a text is taken: as it is (cut at a NUL, as the document layer stores texts; control
// characters XML cannot carry go out as references, which no parser reads back), or made safe
// first: every character XML 1.0 cannot carry (control characters other than tab, line feed
// and carriage return, U+FFFE, U+FFFF) and every byte that starts no well-formed UTF-8
// character becomes U+FFFD.
enum class TTextRule { kAsIs, kXmlSafe };

// A handle to an element of a builder; cheap to copy. The text is written in one pass, so an
// element takes its attributes before any content, and once something is added to one of its
// ancestors it is complete: using it then throws std::logic_error "The element is already
// written". A default handle is "no element" (false).
class TBuiltElement {
 public:
  TBuiltElement() = default;

  explicit operator bool() const { return FBuilder != nullptr; }

  // Appends a new child element named name, completing the children before it.
  TBuiltElement AddChild(std::string_view name);
  // Makes text the element's whole content (kept when empty, so `<a></a>`; white space alone
  // in a CDATA section, which a load keeps). Throws std::logic_error "The element <name> has
  // content already" after a child or a text.
  void SetNodeValue(std::string_view text, TTextRule rule = TTextRule::kAsIs);
  // AddChild(name).SetNodeValue(text, rule), the child complete at once (no handle to it).
  void AddTextChild(std::string_view name, std::string_view text,
                    TTextRule rule = TTextRule::kAsIs);
  // Adds an attribute. Throws std::logic_error "The element <name> has content already" after a
  // child or a text, and "The element <name> has an attribute <attribute> already" for a name
  // it has.
  void SetAttribute(std::string_view name, std::string_view value,
                    TTextRule rule = TTextRule::kAsIs);
  // SetAttribute of xmlns:prefix="uri" (xmlns="uri" for an empty prefix).
  void DeclareNamespace(std::string_view prefix, std::string_view uri);
  // Appends a comment holding text, written as it is.
  void AppendComment(std::string_view text);
  // Appends markup, an XML fragment (texts and elements, as TElement::InnerMarkup gives it),
  // as it is. Returns false and writes nothing when markup is no well-formed fragment (checked
  // by parsing it, linear in its size).
  bool AppendMarkup(std::string_view markup);

 private:
  friend class TXMLBuilder;
  TBuiltElement(TXMLBuilder* builder, std::size_t depth, std::uint64_t serial)
      : FBuilder(builder), FDepth(depth), FSerial(serial) {}

  TXMLBuilder* FBuilder = nullptr;
  std::size_t FDepth = 0;     // its place in the builder's open elements
  std::uint64_t FSerial = 0;  // which element stood there
};

// A document being written: top-level processing instructions, then one root element.
class TXMLBuilder {
 public:
  TXMLBuilder() = default;
  TXMLBuilder(const TXMLBuilder&) = delete;
  TXMLBuilder& operator=(const TXMLBuilder&) = delete;

  // Appends the top-level processing instruction <?target data?>.
  void AppendProcessingInstruction(std::string_view target, std::string_view data);
  // Appends a top-level element (the root).
  TBuiltElement AddChild(std::string_view name);
  // Completes every element and gives the document as TXMLDocument::SaveToString() writes the
  // same tree: the escapes of the document layer (markup characters, control characters as
  // references, a carriage return of a text as "&#13;"), after <?xml version="1.0"
  // encoding="UTF-8"?> when the first node is no "xml" instruction. The builder is empty then.
  std::string Finish();
  // The bytes written so far.
  std::size_t Size() const { return FUsed; }
  // Room for bytes of text in all, so a writer that knows roughly how long its document gets
  // grows it once (each growth copies the text and touches fresh memory).
  void Reserve(std::size_t bytes);

 private:
  friend class TBuiltElement;
  struct TOpen {
    std::size_t Start;  // where its start tag begins in FText
    std::size_t NameLength;
    std::uint64_t Serial;
    bool InStartTag;  // its start tag still takes attributes
    bool HasContent;
  };

  // The open element h stands for, with every element inside it completed; throws
  // std::logic_error when it is complete.
  TOpen& Reach(const TBuiltElement& h);
  // Completes the open elements deeper than depth.
  void CloseTo(std::size_t depth);
  // Ends the start tag of element (">") before content.
  void BeginContent(TOpen& element);
  TBuiltElement Open(std::size_t depth, std::string_view name);
  // Room for size more bytes at the end of the text, where the next write goes.
  char* Room(std::size_t size) {
    if (FText.size() - FUsed < size) Grow(size);
    return FText.data() + FUsed;
  }
  void Grow(std::size_t size);
  void Put(std::string_view bytes) {
    std::memcpy(Room(bytes.size()), bytes.data(), bytes.size());
    FUsed += bytes.size();
  }
  void Put(char c) {
    *Room(1) = c;
    ++FUsed;
  }
  // text escaped as an element's text or (attribute) an attribute value, by rule.
  void PutEscaped(std::string_view text, bool attribute, TTextRule rule);
  // text as an element's whole content.
  void PutText(std::string_view text, TTextRule rule);
  std::string_view Written() const { return {FText.data(), FUsed}; }

  // The text written is the first FUsed bytes; the rest is room, written into directly rather
  // than appended to, so a write checks the room once however many bytes it puts.
  std::string FText;
  std::size_t FUsed = 0;
  std::vector<TOpen> FOpen;  // FOpen[0]: the document itself
  // Where the names of the attributes of the element last opened are in FText (start,
  // length): only that element's start tag can still take attributes.
  std::vector<std::pair<std::size_t, std::size_t>> FAttributes;
  std::uint64_t FSerial = 0;
  bool FStarted = false;  // whether FText holds anything (the document's first node)
};

}  // namespace simplerss::xml
