// Strict integer conversion, UTF-8 and Windows-1252 text, letter case and blanks: the text
// helpers of the whole feed library and the program.
#include "feed/model/text.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "feed/model/errors.h"

namespace simplerss {

// Integer conversion

namespace {

// Gives the value of c as a digit of the given base, or -1. Letters are tried whatever the base,
// so it is the last comparison that turns them down in decimal: 'a' gives 10, which is not below
// 10.
int DigitValue(char c, int base) {
  int value = -1;
  if (c >= '0' && c <= '9')
    value = c - '0';
  else if (c >= 'a' && c <= 'f')
    value = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F')
    value = c - 'A' + 10;
  return value < base ? value : -1;
}

// The value of text, or nothing when it is not a whole number within -max - 1 .. max.
std::optional<std::int64_t> TryStrToInteger(std::string_view text, std::uint64_t max) {
  size_t pos = 0;
  while (pos < text.size() && text[pos] == ' ') ++pos;
  bool negative = false;
  // The sign comes before a hexadecimal prefix, so "-$10" is -16 and "$-10" is refused.
  if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) negative = text[pos++] == '-';
  int base = 10;
  if (pos < text.size() && text[pos] == '$') {
    base = 16;
    ++pos;
  } else if (text.substr(pos, 2) == "0x" || text.substr(pos, 2) == "0X") {
    base = 16;
    pos += 2;
  }
  // Refuses text with no digits left: empty, only spaces, a lone sign, or a bare "$" or "0x".
  if (pos == text.size()) return std::nullopt;
  // The magnitude may reach max + 1 only for a negative value.
  const std::uint64_t limit = negative ? max + 1 : max;
  std::uint64_t magnitude = 0;
  for (; pos < text.size(); ++pos) {
    const int digit = DigitValue(text[pos], base);
    if (digit < 0) return std::nullopt;
    // Tests whether magnitude * base + digit would pass limit before computing it, so the unsigned
    // arithmetic cannot wrap. With a max of 2147483647, the final 8 of "2147483648" compares
    // 214748364 with (2147483647 - 8) / 10 = 214748363 and is refused; after a minus sign limit is
    // one higher, the quotient is 214748364 and the text passes. Hexadecimal follows the same
    // limit, so "$FFFFFFFF" is out of range for 32 bits, not -1.
    if (magnitude > (limit - static_cast<std::uint64_t>(digit)) / static_cast<std::uint64_t>(base))
      return std::nullopt;
    magnitude = magnitude * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
  }
  // Negated in unsigned arithmetic: -2^63 has no positive counterpart.
  return static_cast<std::int64_t>(negative ? 0 - magnitude : magnitude);
}

std::optional<int> TryStrToInt(std::string_view text) {
  const std::optional<std::int64_t> value = TryStrToInteger(text, INT32_MAX);
  // The cast loses nothing, since the limit passed above already keeps the value within 32 bits.
  return value ? std::optional<int>(static_cast<int>(*value)) : std::nullopt;
}

// Being noreturn, this lets StrToInt and StrToInt64 end in a call to it without a return
// statement.
[[noreturn]] void NotAnInteger(std::string_view text) {
  throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
}

}  // namespace

int StrToInt(std::string_view text) {
  if (auto value = TryStrToInt(text)) return *value;
  NotAnInteger(text);
}

std::int64_t StrToInt64(std::string_view text) {
  if (auto value = TryStrToInteger(text, INT64_MAX)) return *value;
  NotAnInteger(text);
}

// The fallback also covers numbers that are well formed but out of range.
int StrToIntDef(std::string_view text, int fallback) {
  return TryStrToInt(text).value_or(fallback);
}

// UTF-8

namespace {

// Bytes taken by the character at pos; a malformed byte is a character of its own.
size_t CharLength(std::string_view text, size_t pos) {
  const size_t length = Utf8SequenceLength(text, pos);
  // Never 0, so the loops that advance by this length always reach the end of the text.
  return length == 0 ? 1 : length;
}

}  // namespace

std::size_t Utf8Length(std::string_view text) {
  size_t count = 0;
  for (size_t pos = 0; pos < text.size(); pos += CharLength(text, pos)) ++count;
  return count;
}

// Both loops also stop at the end of the text, so a start or count that is too large is harmless
// and pos never exceeds text.size(), as substr requires.
std::string Utf8Substr(std::string_view text, std::size_t start, std::size_t count) {
  size_t pos = 0;
  for (size_t skipped = 0; skipped < start && pos < text.size(); ++skipped)
    pos += CharLength(text, pos);
  size_t end = pos;
  for (size_t taken = 0; taken < count && end < text.size(); ++taken) end += CharLength(text, end);
  return std::string(text.substr(pos, end - pos));
}

std::string ValidUtf8(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    const size_t length = Utf8SequenceLength(text, pos);
    if (length == 0) {
      result += "\xEF\xBF\xBD";  // U+FFFD
      // Moves on by a single byte, so a sequence that is cut short gives one U+FFFD for each of
      // its bytes: E2 82 at the end of text becomes two.
      ++pos;
    } else {
      result.append(text, pos, length);
      pos += length;
    }
  }
  return result;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // U+20AC, for example, becomes E2 82 AC: the top 4 bits, then two groups of 6.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool IsValidUtf8(std::string_view text) {
  for (size_t pos = 0; pos < text.size();) {
    const size_t length = Utf8SequenceLength(text, pos);
    if (length == 0) return false;
    pos += length;
  }
  return true;
}

std::string_view TrimControl(std::string_view text) {
  // The cast matters where char is signed: bytes of 0x80 and above would be negative there, and
  // UTF-8 letters at the ends would be trimmed as controls.
  const auto is_control = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  while (!text.empty() && is_control(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_control(text.back())) text.remove_suffix(1);
  // A view into the caller's characters, valid only as long as they are.
  return text;
}

std::size_t DecodeUtf8(std::string_view text, std::size_t pos, char32_t& code) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(pos);
  std::size_t length;
  // The smallest code point that needs a sequence of this length; anything lower is an overlong
  // form.
  char32_t minimum;
  if (lead < 0x80) {
    code = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, minimum = 0x80, code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, minimum = 0x800, code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, minimum = 0x10000, code = lead & 0x07;
  } else {
    // Continuation bytes, C0 and C1 (which could only start overlong forms) and F5 upwards (beyond
    // U+10FFFF).
    return 0;
  }
  // Must come before the loop, which reads length - 1 bytes after the lead.
  if (pos + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(pos + k) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(pos + k) & 0x3F);
  }
  // The lead byte alone does not exclude these: E0 80 80 decodes to 0, below 0x800; ED A0 80 to
  // the surrogate U+D800; F4 90 80 80 to 0x110000.
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

std::size_t Utf8SequenceLength(std::string_view text, std::size_t pos) {
  char32_t code;
  return DecodeUtf8(text, pos, code);
}

// Windows-1252

namespace {

// Code points of the bytes 0x80 to 0x9F; the five the code page leaves undefined read as the C1
// controls of the same number.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

char32_t Windows1252CodePoint(unsigned char byte) {
  return byte >= 0x80 && byte < 0xA0 ? char32_t{kWindows1252High[byte - 0x80]} : char32_t{byte};
}

std::string Windows1252ToUtf8(std::string_view bytes) {
  std::string text;
  // A starting size only: bytes from 0x80 up grow to two or three bytes, and the string extends
  // itself if a quarter more is too little.
  text.reserve(bytes.size() + bytes.size() / 4);
  for (const char c : bytes) AppendUtf8(text, Windows1252CodePoint(static_cast<unsigned char>(c)));
  return text;
}

// ASCII letter case and blanks

std::string ToLowerAscii(std::string_view text) {
  std::string lowered(text);
  // Works byte by byte on UTF-8 because all bytes of a multi-byte sequence are 0x80 or above,
  // outside A to Z.
  for (char& c : lowered) c = ToLowerAscii(c);
  return lowered;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  // The sizes are compared first because std::equal takes no end for b and would read past it if b
  // were shorter.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return ToLowerAscii(x) == ToLowerAscii(y);
         });
}

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

std::string_view TrimBlanks(std::string_view text, std::string_view blanks) {
  const std::size_t first = text.find_first_not_of(blanks);
  // Nothing but blanks, or empty; npos must not reach substr, which would throw.
  if (first == std::string_view::npos) return {};
  // At least one other byte exists here, so the search from the end succeeds: "  ab " has first 2
  // and last 3, giving length 2.
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace simplerss
