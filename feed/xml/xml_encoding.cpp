// Encoding detection, iconv transcoding and UTF-8 checking of XML documents, and the line
// quoted by parse errors. pugixml only ever receives well-formed UTF-8 from here.
#include "feed/xml/xml_encoding_p.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>

#include "feed/model/text.h"

namespace simplerss::xml {

using namespace std::string_view_literals;

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
constexpr std::size_t kQuotedCharacters = 40;

// UTF-8 ----------------------------------------------------------------------------------------

// Length of the well-formed UTF-8 sequence starting at text[pos]; 0 when it is malformed.
std::size_t SequenceLength(std::string_view text, std::size_t pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    return 0;
  }
  if (pos + length > text.size()) return 0;
  if (byte(pos + 1) < low || byte(pos + 1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if ((byte(pos + i) & 0xC0) != 0x80) return 0;
  }
  return length;
}

// text with every malformed byte replaced by U+FFFD.
std::string Sanitized(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t length = SequenceLength(text, pos);
    if (length == 0 || text[pos] == '\0') {  // a NUL would end what() early
      result += kReplacement;
      ++pos;
    } else {
      result += text.substr(pos, length);
      pos += length;
    }
  }
  return result;
}

// Encoding names -------------------------------------------------------------------------------

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
         });
}

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

bool IsUtf8Name(std::string_view name) {
  return EqualsIgnoreCase(name, "UTF-8") || EqualsIgnoreCase(name, "UTF8");
}

// Names of 16- and 32-bit encodings: declared on bytes that read as 8-bit, they cannot be true.
bool IsWideName(std::string_view name) {
  static constexpr std::string_view kWide[] = {"UTF-16", "UTF16", "UTF-32", "UTF32",  "UCS-2",
                                               "UCS2",   "UCS-4", "UCS4",   "UNICODE"};
  return std::any_of(std::begin(kWide), std::end(kWide),
                     [&](std::string_view wide) { return StartsWithIgnoreCase(name, wide); });
}

// The XML EncName production: [A-Za-z] ([A-Za-z0-9._] | '-')*. Anything else never reaches
// iconv (which would otherwise also take suffixes such as "//TRANSLIT").
bool IsEncodingName(std::string_view name) {
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (name.empty() || !letter(name[0])) return false;
  return std::all_of(name.begin(), name.end(), [&](char c) {
    return letter(c) || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
  });
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

struct TDeclaredEncoding {
  std::string_view name;
  std::size_t offset;
};

// The encoding name of a leading "<?xml ... encoding='...'?>" in ASCII-compatible bytes.
std::optional<TDeclaredEncoding> DeclaredEncoding(std::string_view text) {
  const std::size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos || text.compare(start, 5, "<?xml") != 0) return {};
  const std::size_t end = text.find("?>", start);
  if (end == std::string_view::npos) return {};
  const std::size_t base = start + 5;
  const std::string_view declaration = text.substr(base, end - base);
  if (declaration.empty() || !IsBlank(declaration[0])) return {};
  std::size_t at = declaration.find("encoding");
  while (at != std::string_view::npos && !IsBlank(declaration[at - 1])) {
    at = declaration.find("encoding", at + 1);
  }
  if (at == std::string_view::npos) return {};
  std::size_t i = at + 8;
  while (i < declaration.size() && IsBlank(declaration[i])) ++i;
  if (i >= declaration.size() || declaration[i] != '=') return {};
  ++i;
  while (i < declaration.size() && IsBlank(declaration[i])) ++i;
  if (i >= declaration.size() || (declaration[i] != '"' && declaration[i] != '\'')) return {};
  const std::size_t close = declaration.find(declaration[i], i + 1);
  if (close == std::string_view::npos) return {};
  return TDeclaredEncoding{declaration.substr(i + 1, close - i - 1), base + i + 1};
}

// Transcoding ----------------------------------------------------------------------------------

class TConverter {
 public:
  explicit TConverter(const std::string& from) : FHandle(iconv_open("UTF-8", from.c_str())) {}
  ~TConverter() {
    if (Valid()) iconv_close(FHandle);
  }
  TConverter(const TConverter&) = delete;
  TConverter& operator=(const TConverter&) = delete;
  bool Valid() const { return FHandle != reinterpret_cast<iconv_t>(-1); }
  iconv_t Handle() const { return FHandle; }

 private:
  iconv_t FHandle;
};

// bytes (without BOM) in the encoding from, as UTF-8. unit is the encoding's code-unit size:
// a sequence iconv rejects is skipped by one unit and reported after the whole text is
// converted, so the error can quote the complete line.
std::string Transcode(std::string& bytes, const TConverter& converter, std::size_t unit,
                      std::string_view label) {
  std::string out(bytes.size() + bytes.size() / 2 + 64, '\0');
  char* in = bytes.data();
  std::size_t inLeft = bytes.size();
  std::size_t written = 0;
  std::optional<std::size_t> firstBad;
  for (;;) {
    if (out.size() - written < 16) out.resize(out.size() * 2);
    char* outPointer = out.data() + written;
    std::size_t outLeft = out.size() - written;
    // With the input used up, one more call writes any pending shift sequence.
    const bool flushing = inLeft == 0;
    const std::size_t result =
        flushing ? iconv(converter.Handle(), nullptr, nullptr, &outPointer, &outLeft)
                 : iconv(converter.Handle(), &in, &inLeft, &outPointer, &outLeft);
    written = static_cast<std::size_t>(outPointer - out.data());
    if (result != static_cast<std::size_t>(-1)) {
      if (flushing) break;
      continue;
    }
    if (errno == E2BIG) {
      out.resize(out.size() * 2);
      continue;
    }
    if (flushing) break;
    // EILSEQ or EINVAL: a sequence the encoding does not define, or one cut off at the end.
    if (!firstBad) firstBad = written;
    if (out.size() - written < kReplacement.size()) out.resize(out.size() * 2);
    std::memcpy(out.data() + written, kReplacement.data(), kReplacement.size());
    written += kReplacement.size();
    const std::size_t skip = std::min(unit, inLeft);
    in += skip;
    inLeft -= skip;
  }
  out.resize(written);
  if (firstBad) {
    throw ParseError("Invalid byte sequence for encoding '" + std::string(label) + "'", out,
                     *firstBad);
  }
  return out;
}

// A 16- or 32-bit encoding recognised by its byte-order mark or by the bytes of "<".
struct TWideEncoding {
  std::string_view signature;
  std::size_t bomLength;
  const char* name;
  std::size_t unit;
};

// UTF-32 first: the UTF-32 LE mark starts with the UTF-16 LE mark.
constexpr TWideEncoding kWideEncodings[] = {
    {"\xFF\xFE\0\0"sv, 4, "UTF-32LE", 4}, {"\0\0\xFE\xFF"sv, 4, "UTF-32BE", 4},
    {"\xFF\xFE"sv, 2, "UTF-16LE", 2},     {"\xFE\xFF"sv, 2, "UTF-16BE", 2},
    {"<\0\0\0"sv, 0, "UTF-32LE", 4},      {"\0\0\0<"sv, 0, "UTF-32BE", 4},
    {"<\0"sv, 0, "UTF-16LE", 2},          {"\0<"sv, 0, "UTF-16BE", 2},
};

void CheckUtf8(const std::string& text) {
  const std::size_t bad = FirstInvalidUtf8(text);
  if (bad != text.size()) throw ParseError("Invalid byte sequence for encoding 'UTF-8'", text, bad);
}

}  // namespace

std::size_t FirstInvalidUtf8(std::string_view text) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (pos + 8 <= text.size()) {  // ASCII runs, eight bytes at a time
      std::uint64_t word;
      std::memcpy(&word, text.data() + pos, sizeof word);
      if ((word & kHighBits) == 0) {
        pos += 8;
        continue;
      }
    }
    const std::size_t length = SequenceLength(text, pos);
    if (length == 0) return pos;
    pos += length;
  }
  return text.size();
}

EDOMParseError ParseError(std::string_view reason, std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  int line = 1;
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i < offset; ++i) {
    const char c = text[i];
    if (c == '\n' || (c == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) {
      ++line;
      lineStart = i + 1;
    }
  }
  std::size_t lineEnd = text.find_first_of("\r\n", lineStart);
  if (lineEnd == std::string_view::npos) lineEnd = text.size();
  const std::string quoted =
      Utf8Substr(Sanitized(text.substr(lineStart, lineEnd - lineStart)), 0, kQuotedCharacters);
  return EDOMParseError(std::string(reason) + "\n" + "Line" + ": " + std::to_string(line) + "\n" +
                        quoted);
}

namespace {

// U+0000 is no XML character, and pugixml takes it for the end of its text: a NUL would cut
// the document short, so whatever follows it (unclosed markup included) would pass unread.
std::string WithoutNul(std::string text) {
  if (const std::size_t nul = text.find('\0'); nul != std::string::npos)
    throw ParseError("Invalid character U+0000", text, nul);
  return text;
}

std::string Decode(std::string bytes) {
  const std::string_view view = bytes;
  for (const TWideEncoding& wide : kWideEncodings) {
    if (!view.starts_with(wide.signature)) continue;
    bytes.erase(0, wide.bomLength);
    const TConverter converter(wide.name);
    return Transcode(bytes, converter, wide.unit, wide.name);
  }
  if (view.starts_with("\xEF\xBB\xBF")) {  // a UTF-8 mark outweighs any declaration
    bytes.erase(0, 3);
    CheckUtf8(bytes);
    return bytes;
  }
  const std::optional<TDeclaredEncoding> declared = DeclaredEncoding(bytes);
  if (!declared || IsUtf8Name(declared->name) || IsWideName(declared->name)) {
    CheckUtf8(bytes);
    return bytes;
  }
  const std::string name(declared->name);
  std::optional<TConverter> converter;
  if (IsEncodingName(name)) converter.emplace(name);
  if (!converter || !converter->Valid()) {
    throw ParseError("The encoding '" + Sanitized(name) + "' is not supported", bytes,
                     declared->offset);
  }
  return Transcode(bytes, *converter, 1, name);
}

}  // namespace

std::string DecodeDocument(std::string bytes) { return WithoutNul(Decode(std::move(bytes))); }

}  // namespace simplerss::xml
