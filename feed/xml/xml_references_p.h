// The references of a decoded document that pugixml would get wrong: undeclared HTML entities,
// which it would leave as written, and character references XML forbids, which it would turn
// into a NUL that cuts a text short or into invalid UTF-8. Private to feed/xml.
#pragma once

#include <string>

#include "feed/xml/xml_encoding_p.h"

namespace simplerss::xml {

// Character and entity references of decoded text, outside CDATA sections, comments,
// processing instructions and the document type declaration: an HTML 4 named entity
// ("&nbsp;") becomes its character; a reference to a character XML forbids ("&#0;", a
// surrogate, "&#xFFFE;", beyond U+10FFFF) becomes U+FFFD and is repaired ("Invalid character
// reference"); any other entity but the five XML predefines stays as written and is repaired
// ("Undefined entity"). A general entity declared in the document's internal DTD subset
// ("<!ENTITY name "value">") is expanded in place, its own references to declared entities
// too; an external one (SYSTEM, PUBLIC) is never loaded, and one that refers to itself, nests
// more than 16 levels deep or would grow the document by more than 1 MiB in all (a "billion
// laughs") stays as written ("Entity '&name;' not ..."). Everything else is left to the
// parser.
void ResolveReferences(std::string& text, TRepairs& repairs);

}  // namespace simplerss::xml
