// The values readers take from elements and attributes: texts, markup, numbers and dates,
// with the exact failures a missing or malformed one gives.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "feed/model/date_time.h"
#include "feed/read/reading_p.h"

namespace simplerss {

// The element's Text without the blanks around it; copied again only when it has some.
std::string TrimmedText(TElement element);
// The text of an element whose content may be HTML: without child elements its Text(); with
// them, its InnerMarkup(). Never throws.
std::string MarkupText(TElement element);
// The text of that attribute; throws EVariantTypeCastError "Could not convert variant of type
// (Null) into type (String)" when the element has none.
std::string RequiredAttributeText(TElement element, std::string_view name);
// The same, a view into the document.
std::string_view RequiredAttributeValue(TElement element, std::string_view name);
// The text of the first child named name; throws the same when there is none.
std::string RequiredChildText(TElement element, std::string_view name);
// The text of an attribute when there is one; empty otherwise.
std::string AttributeText(TElement element, std::string_view name);

// The number in an element or attribute (blanks around it allowed). Each message starts with
// the field's name, "ttl: " or "enclosure -> length: " for an attribute. Throws EXMLDocError
// "<field>: Element does not contain a single text node" for an element holding child
// elements, EVariantTypeCastError "<field>: Could not convert variant of type (Null) into type
// (Integer)" for an empty one and EConvertError "<field>: '<text>' is not a valid integer
// value" for anything else that is not a 32-bit (Number64: 64-bit) whole number.
int Number(TElement element);
int Number(TAttribute attribute);
std::int64_t Number64(TAttribute attribute);
// A byte count as Media RSS and Atom links write it: decimal digits only, fewer than 19;
// nothing for any other text.
std::optional<std::int64_t> ByteCount(std::string_view text);

// date->ParseRFC822 (ParseISO8601) of the element's text. A blank text leaves the date alone;
// an unreadable one leaves it alone and throws EConvertError "'<text>' is not a valid date
// and time".
void ReadRFC822Date(TElement element, TRFC822DateTime* date);
void ReadW3CDate(TElement element, TRFC822DateTime* date);

}  // namespace simplerss
