// Strict integer conversion and UTF-8 character counting shared by the whole feed library.
#include "feed/model/text.h"

#include <cstdint>
#include <optional>

#include "feed/model/errors.h"

namespace simplerss {

// Integer conversion

namespace {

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
  if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) negative = text[pos++] == '-';
  int base = 10;
  if (pos < text.size() && text[pos] == '$') {
    base = 16;
    ++pos;
  } else if (text.substr(pos, 2) == "0x" || text.substr(pos, 2) == "0X") {
    base = 16;
    pos += 2;
  }
  if (pos == text.size()) return std::nullopt;
  // The magnitude may reach max + 1 only for a negative value.
  const std::uint64_t limit = negative ? max + 1 : max;
  std::uint64_t magnitude = 0;
  for (; pos < text.size(); ++pos) {
    const int digit = DigitValue(text[pos], base);
    if (digit < 0) return std::nullopt;
    if (magnitude > (limit - static_cast<std::uint64_t>(digit)) / static_cast<std::uint64_t>(base))
      return std::nullopt;
    magnitude = magnitude * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
  }
  // Negated in unsigned arithmetic: -2^63 has no positive counterpart.
  return static_cast<std::int64_t>(negative ? 0 - magnitude : magnitude);
}

std::optional<int> TryStrToInt(std::string_view text) {
  const std::optional<std::int64_t> value = TryStrToInteger(text, INT32_MAX);
  return value ? std::optional<int>(static_cast<int>(*value)) : std::nullopt;
}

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

int StrToIntDef(std::string_view text, int fallback) {
  return TryStrToInt(text).value_or(fallback);
}

// UTF-8

namespace {

// Length of the well-formed UTF-8 sequence at text[pos], or 0 when it is malformed (bad lead
// byte, missing continuation, overlong form, surrogate or beyond U+10FFFF).
size_t SequenceLength(std::string_view text, size_t pos) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  if (lead < 0x80) return 1;
  size_t length;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (pos + length > text.size()) return 0;
  if (byte(pos + 1) < low || byte(pos + 1) > high) return 0;
  for (size_t i = 2; i < length; ++i)
    if ((byte(pos + i) & 0xC0) != 0x80) return 0;
  return length;
}

// Bytes taken by the character at pos; a malformed byte is a character of its own.
size_t CharLength(std::string_view text, size_t pos) {
  const size_t length = SequenceLength(text, pos);
  return length == 0 ? 1 : length;
}

}  // namespace

std::size_t Utf8Length(std::string_view text) {
  size_t count = 0;
  for (size_t pos = 0; pos < text.size(); pos += CharLength(text, pos)) ++count;
  return count;
}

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
    const size_t length = SequenceLength(text, pos);
    if (length == 0) {
      result += "\xEF\xBF\xBD";  // U+FFFD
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
    const size_t length = SequenceLength(text, pos);
    if (length == 0) return false;
    pos += length;
  }
  return true;
}

std::string_view TrimControl(std::string_view text) {
  const auto is_control = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  while (!text.empty() && is_control(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_control(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace simplerss
