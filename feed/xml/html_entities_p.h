// The HTML 4 named character entities, which the XML layer expands in documents that use them
// undeclared. Private to feed/xml.
#pragma once

#include <optional>
#include <string_view>

namespace simplerss::xml {

// The code point of the HTML 4 entity named name ("nbsp" gives U+00A0); case-sensitive;
// nothing for any other name.
std::optional<char32_t> HTMLEntity(std::string_view name);

}  // namespace simplerss::xml
