// Where the parse of a document that stops being well-formed has stopped: which elements of
// the tree pugixml kept were still open there, and whether anything before it is complete.
// Private to feed/xml.
#pragma once

#include <cstddef>
#include <optional>
#include <pugixml.hpp>
#include <string_view>
#include <vector>

namespace simplerss::xml {

// The elements of document whose end tag does not lie wholly before text[stop], root first:
// the parse stopped inside each of them. text is the text document was parsed from in
// place (as it was before the parse), well-formed up to stop. Each open element is the last
// element child of the one before it; an element whose start tag stop cuts is open too when
// the parser made it. Empty when the root element ended before stop; nothing when there is
// no root or the tree does not tell where its elements start. One pass over the text,
// however deep the elements nest.
std::optional<std::vector<pugi::xml_node>> OpenElements(const pugi::xml_document& document,
                                                        std::string_view text, std::size_t stop);

// Whether some element below document's root ended before the parse stopped (open being
// OpenElements): a load that stops there has something to keep.
bool HoldsCompleteElement(const pugi::xml_document& document,
                          const std::vector<pugi::xml_node>& open);

}  // namespace simplerss::xml
