/// @file
/// Text helpers shared by the model, readers, writers and the program: strict integer
/// conversion, UTF-8 aware character counting (the model counts characters, not bytes), UTF-8
/// encoding and decoding, Windows-1252 decoding, and ASCII-only letter case and blank trimming.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "feed/export.h"

namespace simplerss {

/// Strict 32-bit conversion: optional leading blanks, optional sign, decimal digits (or
/// "$"/"0x" hexadecimal), nothing after them. Throws EConvertError
/// "'<text>' is not a valid integer value" for anything else, the empty text included.
SIMPLERSS_API int StrToInt(std::string_view text);
/// As StrToInt, for the whole 64-bit range.
SIMPLERSS_API std::int64_t StrToInt64(std::string_view text);
/// As StrToInt, but returns fallback instead of throwing.
SIMPLERSS_API int StrToIntDef(std::string_view text, int fallback);

/// Number of Unicode characters in UTF-8 text (a malformed byte counts as one character).
SIMPLERSS_API std::size_t Utf8Length(std::string_view text);
/// At most count characters starting at character index start (0-based); never splits a
/// character; empty when start is past the end.
SIMPLERSS_API std::string Utf8Substr(std::string_view text, std::size_t start, std::size_t count);
/// True when text is well-formed UTF-8.
SIMPLERSS_API bool IsValidUtf8(std::string_view text);
/// Appends the UTF-8 form of the code point c (at most U+10FFFF) to out.
SIMPLERSS_API void AppendUtf8(std::string& out, char32_t c);
/// text with each byte that starts no well-formed UTF-8 sequence replaced by U+FFFD.
SIMPLERSS_API std::string ValidUtf8(std::string_view text);
/// Copy of text without leading and trailing characters whose code is 32 or less.
SIMPLERSS_API std::string_view TrimControl(std::string_view text);

/// c as a to z when it is one of the ASCII letters A to Z; any other byte as it is. Never the
/// locale's rule, so protocol and XML names lower alike everywhere.
constexpr char ToLowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
/// c as A to Z when it is one of the ASCII letters a to z; any other byte as it is.
constexpr char ToUpperAscii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
/// text with each ASCII letter lowered as ToLowerAscii does; every other byte (UTF-8 sequences
/// included) as it is.
SIMPLERSS_API std::string ToLowerAscii(std::string_view text);

/// Whether a and b are equal when the ASCII letters A to Z are taken as a to z; every other
/// byte (letters of other scripts included) must match exactly, so the result never depends on
/// the process locale.
SIMPLERSS_API bool EqualsIgnoreCase(std::string_view a, std::string_view b);
/// Whether text starts with prefix, compared as EqualsIgnoreCase does. True for an empty prefix.
SIMPLERSS_API bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix);

/// The blanks of XML: space, tab, carriage return and line feed.
inline constexpr std::string_view XMLBlanks = " \t\r\n";
/// text without the leading and trailing bytes found in blanks (XML's blanks by default); the
/// empty text when it holds nothing else. A view into text, never a copy.
SIMPLERSS_API std::string_view TrimBlanks(std::string_view text,
                                          std::string_view blanks = XMLBlanks);

/// Decodes the UTF-8 character that starts at text[pos] (pos < text.size()): returns the
/// number of bytes it takes (1 to 4) and sets code to its code point; returns 0, code then
/// unspecified, when the bytes there are no well-formed character (a bad lead or continuation
/// byte, a sequence cut short by the end of text, an overlong form, a surrogate, a code point
/// above U+10FFFF).
SIMPLERSS_API std::size_t DecodeUtf8(std::string_view text, std::size_t pos, char32_t& code);
/// As DecodeUtf8, the length alone.
SIMPLERSS_API std::size_t Utf8SequenceLength(std::string_view text, std::size_t pos);

/// The code point of byte in the Windows-1252 code page. The five bytes the code page leaves
/// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) give the C1 control of the same number, as web
/// browsers read them; every byte outside 0x80 to 0x9F is its own code point (Latin-1).
SIMPLERSS_API char32_t Windows1252CodePoint(unsigned char byte);
/// bytes read as Windows-1252 text (every byte, see Windows1252CodePoint), as UTF-8.
SIMPLERSS_API std::string Windows1252ToUtf8(std::string_view bytes);

}  // namespace simplerss
