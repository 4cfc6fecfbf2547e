// What the document layer's files share about the pugixml tree under it: names split at the
// colon, namespace lookups up the tree, the holder of unattached nodes, embedded texts (see
// kParseOptions in xml_document.cpp), descendant texts and name matching. Internal to
// feed/xml: nothing outside this folder sees pugixml.
#pragma once

#include <cstring>
#include <functional>
#include <pugixml.hpp>
#include <string>
#include <string_view>

#include "feed/xml/xml_document.h"

namespace simplerss::xml {

extern const char* const kNotSingleText;
extern const char* const kEmptyName;

// Names -------------------------------------------------------------------------------------------

// The part of name before its first colon; empty without one.
std::string_view PrefixOf(std::string_view name);
// The part of name after its first colon; all of it without one.
std::string_view LocalOf(std::string_view name);
// name as a string; throws EXMLDocError kEmptyName for the empty text.
std::string RequireName(std::string_view name);

// Namespaces --------------------------------------------------------------------------------------

// Whether attribute name declares prefix ("xmlns" for the default namespace, "xmlns:p").
bool Declares(std::string_view attribute, std::string_view prefix);
// The URI bound to prefix on element or its nearest ancestor that declares it; empty when
// unbound. A loop, not a recursion: documents may nest arbitrarily deep.
std::string_view LookupNamespace(pugi::xml_node element, std::string_view prefix);
// The namespace of an element or attribute: unprefixed attributes are in no namespace,
// declarations in the xmlns namespace; empty for other nodes.
std::string_view NamespaceOf(const TXMLNode& node);
// Whether element declares any namespace (an attribute named xmlns or xmlns:...).
bool DeclaresAny(pugi::xml_node element);
// Whether markup has an element name with a prefix ("<svg:svg", "</x:y"), by its text.
bool HasPrefixedElementName(std::string_view text);
// Calls undeclared(prefix, element) for each prefix that an element or attribute name at or
// under root uses where no declaration of it is in force ("xml" and "xmlns" are always bound),
// once per prefix, at its first such use in document order. One pass, linear, no recursion.
void FindUndeclaredPrefixes(
    pugi::xml_node root, const std::function<void(std::string_view, pugi::xml_node)>& undeclared);

// Tree
// ----------------------------------------------------------------------------------------------

// Unattached nodes live in a nameless top-level element (no parsed element can be nameless),
// which every view of the document skips.
bool IsHolder(pugi::xml_node node);
// Removes all children of node, a deep subtree leaf by leaf (pugixml would recurse).
void RemoveChildren(pugi::xml_node node);
// Whether node is a text or CDATA section.
bool IsText(pugi::xml_node node);
// Whether a loaded element keeps its first text as its own value. Only a load gives an element
// a value.
bool HasEmbeddedText(pugi::xml_node node);
// Gives an element's embedded text a node of its own, its first child, as a load without
// embedding would have made it: every walk over the children sees the document as written.
void Unembed(pugi::xml_node element);
// The texts of element's text and CDATA descendants in document order, embedded texts
// included, without recursion.
std::string DescendantText(pugi::xml_node element);
// Writes text as pugixml writes a text node, escapes included, so an embedded text reads in
// markup exactly as the node it stands for.
void PrintText(const char* text, pugi::xml_writer& writer);
// NodeName of a node of the document tree as a NUL-terminated text ("#text" for a text).
const char* NodeNameText(pugi::xml_node node);
// The first attribute whose name as written or whose local name is name; none for an empty
// name.
pugi::xml_attribute FindAttribute(pugi::xml_node element, std::string_view name);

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

// Whether the NUL-terminated text equals name, without measuring text first.
inline bool Equals(const char* text, std::string_view name) {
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
inline bool NameMatches(const TRawName& nodeName, std::string_view name) {
  return Equals(nodeName.Full, name) || (nodeName.Local != nullptr && Equals(nodeName.Local, name));
}

}  // namespace simplerss::xml
