// The references of a decoded document that pugixml would get wrong: undeclared HTML entities,
// which it would leave as written, and character references XML forbids, which it would turn
// into a NUL that cuts a text short or into invalid UTF-8. Private to feed/xml.
#pragma once

#include <cstddef>
#include <string>

#include "feed/xml/xml_encoding_p.h"

namespace simplerss::xml {

// Bounds on what the entities of a document's internal subset may cost: the levels of
// entities within entities, the bytes their expansions add to the document in all (besides
// its own size), and the steps of expansion in all, each reference expanded at any level
// being one step, so that references to empty entities cost work too.
inline constexpr int kMaxEntityDepth = 16;
inline constexpr std::size_t kMaxEntityExpansion = std::size_t{1} << 20;
inline constexpr std::size_t kMaxEntitySteps = std::size_t{1} << 24;

// The expansion steps a document of documentSize bytes may take: kMaxEntityExpansion more than
// its size, and never more than kMaxEntitySteps.
constexpr std::size_t EntityStepBudget(std::size_t documentSize) {
  return documentSize < kMaxEntitySteps - kMaxEntityExpansion ? kMaxEntityExpansion + documentSize
                                                              : kMaxEntitySteps;
}

// Character and entity references of decoded text, outside CDATA sections, comments,
// processing instructions and the document type declaration: an HTML 4 named entity
// ("&nbsp;") becomes its character; a reference to a character XML forbids ("&#0;", a
// surrogate, "&#xFFFE;", beyond U+10FFFF) becomes U+FFFD and is repaired ("Invalid character
// reference"); any other entity but the five XML predefines stays as written and is repaired
// ("Undefined entity"). A general entity declared in the document's internal DTD subset
// ("<!ENTITY name "value">") is expanded in place, its own references to declared entities
// too; an external one (SYSTEM, PUBLIC) is never loaded, and one that refers to itself, nests
// more than kMaxEntityDepth levels deep, or whose expansion would take the document's entities
// past kMaxEntityExpansion bytes or past the steps of EntityStepBudget (a "billion laughs"),
// stays as written ("Entity '&name;' not ..."). So does one whose replacement text is not
// well-formed content (unbalanced tags: "</title><title>"), and in an attribute value one whose
// replacement text holds markup. Names and numbers of any length count; messages show at most
// the start of them (EchoedText). Everything else is left to the parser. Linear in the size of
// text, whatever it holds.
void ResolveReferences(std::string& text, TRepairs& repairs);

}  // namespace simplerss::xml
