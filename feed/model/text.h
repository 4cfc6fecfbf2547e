// Text helpers shared by the model, readers, writers and the program: strict integer
// conversion and UTF-8 aware character counting (the model counts characters, not bytes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "feed/export.h"

namespace simplerss {

// Strict 32-bit conversion: optional leading blanks, optional sign, decimal digits (or
// "$"/"0x" hexadecimal), nothing after them. Throws EConvertError
// "'<text>' is not a valid integer value" for anything else, the empty text included.
SIMPLERSS_API int StrToInt(std::string_view text);
// As StrToInt, for the whole 64-bit range.
SIMPLERSS_API std::int64_t StrToInt64(std::string_view text);
// As StrToInt, but returns fallback instead of throwing.
SIMPLERSS_API int StrToIntDef(std::string_view text, int fallback);

// Number of Unicode characters in UTF-8 text (a malformed byte counts as one character).
SIMPLERSS_API std::size_t Utf8Length(std::string_view text);
// At most count characters starting at character index start (0-based); never splits a
// character; empty when start is past the end.
SIMPLERSS_API std::string Utf8Substr(std::string_view text, std::size_t start, std::size_t count);
// True when text is well-formed UTF-8.
SIMPLERSS_API bool IsValidUtf8(std::string_view text);
// Appends the UTF-8 form of the code point c (at most U+10FFFF) to out.
SIMPLERSS_API void AppendUtf8(std::string& out, char32_t c);
// text with each byte that starts no well-formed UTF-8 sequence replaced by U+FFFD.
SIMPLERSS_API std::string ValidUtf8(std::string_view text);
// Copy of text without leading and trailing characters whose code is 32 or less.
SIMPLERSS_API std::string_view TrimControl(std::string_view text);

}  // namespace simplerss
