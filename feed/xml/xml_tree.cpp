// The document layer's tree helpers over pugixml, shared by its node, document and element
// files (see xml_tree_p.h).
#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "feed/xml/namespaces.h"
#include "feed/xml/xml_tree_p.h"

namespace simplerss::xml {

const char* const kNotSingleText = "Element does not contain a single text node";
const char* const kEmptyName = "A node name must not be empty";

// Names
// ----------------------------------------------------------------------------------------------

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

// Writes text as pugixml writes a text node, escapes included, so an embedded text reads in
// markup exactly as the node it stands for.
void PrintText(const char* text, pugi::xml_writer& writer) {
  thread_local pugi::xml_document scratch;
  thread_local pugi::xml_node node = scratch.append_child(pugi::node_pcdata);
  node.set_value(text);
  node.print(writer, "", pugi::format_raw, pugi::encoding_utf8);
  node.set_value("");  // the copy is not kept for the thread's life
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

bool HasPrefixedElementName(std::string_view text) {
  for (std::size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at)) {
    ++at;
    if (at < text.size() && text[at] == '/') ++at;
    std::size_t end = at;
    while (end < text.size() && end - at < 64) {
      const char c = text[end];
      if (c == ':' || c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\r' || c == '\n' ||
          c == '!' || c == '?' || c == '<')
        break;
      ++end;
    }
    if (end != at && end < text.size() && text[end] == ':') return true;
  }
  return false;
}

void FindUndeclaredPrefixes(
    pugi::xml_node root, const std::function<void(std::string_view, pugi::xml_node)>& undeclared) {
  // How many declarations of each prefix are in force where the walk stands.
  std::unordered_map<std::string_view, std::size_t> inForce;
  std::unordered_set<std::string_view> told;
  const auto declare = [&](pugi::xml_node element, bool entering) {
    for (pugi::xml_attribute attribute = element.first_attribute(); attribute;
         attribute = attribute.next_attribute()) {
      const std::string_view name = attribute.name();
      if (!name.starts_with("xmlns:")) continue;
      std::size_t& count = inForce[name.substr(6)];
      count = entering ? count + 1 : count - 1;
    }
  };
  const auto check = [&](std::string_view name, pugi::xml_node element) {
    const std::string_view prefix = PrefixOf(name);
    if (prefix.empty() || prefix == "xml" || prefix == "xmlns") return;
    const auto bound = inForce.find(prefix);
    if ((bound == inForce.end() || bound->second == 0) && told.insert(prefix).second)
      undeclared(prefix, element);
  };
  const auto enter = [&](pugi::xml_node element) {
    if (element.type() != pugi::node_element) return;
    declare(element, true);
    check(element.name(), element);
    for (pugi::xml_attribute attribute = element.first_attribute(); attribute;
         attribute = attribute.next_attribute())
      check(attribute.name(), element);
  };
  const auto leave = [&](pugi::xml_node element) {
    if (element.type() == pugi::node_element) declare(element, false);
  };
  pugi::xml_node node = root;
  while (node) {
    enter(node);
    if (node.first_child()) {
      node = node.first_child();
      continue;
    }
    while (node != root && !node.next_sibling()) {
      leave(node);
      node = node.parent();
    }
    leave(node);
    node = node == root ? pugi::xml_node() : node.next_sibling();
  }
}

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

}  // namespace simplerss::xml
