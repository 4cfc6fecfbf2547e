// The namespace fuzzer's rewrite: a loaded document written again with other prefixes and its
// prefix declarations moved, so that a reader which names elements by namespace must read the
// same model from both.
#pragma once

#include <optional>
#include <string>

#include "feed/xml/xml_document.h"

namespace kestrel::fuzz {

// Where the rewrite declares the prefixes it gives.
enum class TDeclarations {
  dcRoot,  // all on the root element
  dcUse,   // on each element whose name or attribute uses one
};

// document's root element written again as text: every element and attribute whose prefix is
// bound (but for "xml") gets the prefix "kq<n>" of its namespace's number in order of first
// use, declared as declarations says; the original prefix declarations are left out. Kept as
// written: the root's name and its own prefix's declaration (the format is known by the
// root's written name), unbound prefixes, default namespace declarations (where they stand),
// and the content of the elements read as markup (description, content, content:encoded,
// summary), which keeps its prefixes and gets declarations of them on the element. Nothing
// when the document cannot be written so (two attributes of one element that come to the same
// name). Walks the tree with a stack of its own: any depth.
std::optional<std::string> RewriteNamespaces(simplerss::TXMLDocument& document,
                                             TDeclarations declarations);

}  // namespace kestrel::fuzz
