// Encoding detection, iconv transcoding and UTF-8 checking of XML documents, and the line
// quoted by parse errors. pugixml only ever receives well-formed UTF-8 from here.
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>

#include "feed/model/text.h"
#include "feed/xml/xml_encoding_p.h"

namespace simplerss::xml {

using namespace std::string_view_literals;

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
constexpr std::size_t kQuotedCharacters = 40;

// At most the first maxCharacters characters of text as a message may show them: a byte of
// malformed UTF-8, a control character (tab aside) and DEL each count as one character and are
// written as "\xHH", so binary input (a gzip body, junk) never reaches a message raw.
std::string Escaped(std::string_view text, std::size_t maxCharacters) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string result;
  std::size_t characters = 0;
  for (std::size_t pos = 0; pos < text.size() && characters < maxCharacters; ++characters) {
    const std::size_t length = Utf8SequenceLength(text, pos);
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (length == 0 || (byte < 0x20 && byte != '\t') || byte == 0x7F) {
      result += "\\x";
      result += kHex[byte >> 4];
      result += kHex[byte & 0xF];
      ++pos;
    } else {
      result += text.substr(pos, length);
      pos += length;
    }
  }
  return result;
}

}  // namespace

std::string EchoedText(std::string_view text) {
  std::string echoed = Escaped(text, kQuotedCharacters);
  if (Utf8Length(text) > kQuotedCharacters) echoed += "...";
  return echoed;
}

namespace {

// Encoding names -------------------------------------------------------------------------------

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

// Names of the Western single-byte encodings that publishers put on UTF-8 text (ASCII needs
// no guess: bytes beyond it are invalid there).
bool IsLatin1Name(std::string_view name) {
  static constexpr std::string_view kLatin1[] = {
      "ISO-8859-1", "ISO8859-1", "ISO_8859-1", "latin1", "l1", "windows-1252", "cp1252"};
  return std::any_of(std::begin(kLatin1), std::end(kLatin1),
                     [&](std::string_view latin1) { return EqualsIgnoreCase(name, latin1); });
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

// A text converted to UTF-8, and the offset in it of the first sequence the encoding does not
// define (shown as U+FFFD), if any.
struct TTranscoded {
  std::string Text;
  std::optional<std::size_t> FirstBad;
};

// bytes (without BOM) in the encoding from, as UTF-8. unit is the encoding's code-unit size:
// a sequence iconv rejects is skipped by one unit.
TTranscoded Transcode(std::string& bytes, const TConverter& converter, std::size_t unit) {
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
  return {std::move(out), firstBad};
}

// Whether the encoding can spell markup in bytes that a filter of ASCII bytes does not take for
// markup, as UTF-7 spells "<" as "+ADw-" and EBCDIC as the byte 0x4C: the markup characters
// must each be their own ASCII byte and no other byte, and no printable ASCII byte may start a
// longer sequence. Each byte is read alone, from the converter's initial state.
bool HidesMarkup(const TConverter& converter) {
  constexpr std::string_view kMarkup = "<>&\"'";
  bool hides = false;
  for (int value = 0; value < 256 && !hides; ++value) {
    char byte = static_cast<char>(value);
    char read[16];
    char* in = &byte;
    char* out = read;
    std::size_t inLeft = 1;
    std::size_t outLeft = sizeof read;
    iconv(converter.Handle(), nullptr, nullptr, nullptr, nullptr);
    const bool undefined =
        iconv(converter.Handle(), &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1) &&
        errno == EILSEQ;
    if (inLeft == 0) iconv(converter.Handle(), nullptr, nullptr, &out, &outLeft);
    const std::string_view character(read, static_cast<std::size_t>(out - read));
    const bool printable = value >= 0x20 && value < 0x7F;
    const auto isMarkup = [&](char c) { return kMarkup.find(c) != std::string_view::npos; };
    hides = (printable && character.empty() && !undefined) ||
            (isMarkup(byte) && character != std::string_view(&byte, 1)) ||
            (character.size() == 1 && isMarkup(character[0]) && character[0] != byte);
  }
  iconv(converter.Handle(), nullptr, nullptr, nullptr, nullptr);
  return hides;
}

// Offset of the first byte beyond ASCII; text.size() when none.
std::size_t FirstBeyondAscii(std::string_view text) {
  return static_cast<std::size_t>(
      std::find_if(text.begin(), text.end(), [](char c) { return (c & 0x80) != 0; }) -
      text.begin());
}

// Whether byte leads the UTF-8 of a Latin-1 letter or sign (C2, C3) or of general punctuation
// (E2: quotes, dashes): what UTF-8 in Latin-1 text, or encoded twice, nearly always holds. In
// Latin-1 text, byte pairs of other leads pass for UTF-8 too easily ("\xDF\xAB", "ß«").
bool IsLatinLead(unsigned char byte) { return byte == 0xC2 || byte == 0xC3 || byte == 0xE2; }

// Whether the UTF-8 sequence at bytes[pos], length bytes long, is of more than one byte with
// a lead that IsLatinLead accepts.
bool LatinLed(std::string_view bytes, std::size_t pos, std::size_t length) {
  return length > 1 && IsLatinLead(static_cast<unsigned char>(bytes[pos]));
}

// Offset of the first UTF-8 sequence of bytes that LatinLed accepts; npos when none.
std::size_t FirstLatinLedUtf8(std::string_view bytes) {
  for (std::size_t pos = 0; pos < bytes.size(); ++pos) {
    if (IsLatinLead(static_cast<unsigned char>(bytes[pos])) &&
        LatinLed(bytes, pos, Utf8SequenceLength(bytes, pos)))
      return pos;
  }
  return std::string_view::npos;
}

// bytes read as UTF-8 where they are well-formed UTF-8 (with latinLedOnly, only sequences that
// LatinLed accepts), and each other byte as windows-1252.
std::string Utf8ElseWindows1252(std::string_view bytes, bool latinLedOnly = false) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  for (std::size_t pos = 0; pos < bytes.size();) {
    const std::size_t length = Utf8SequenceLength(bytes, pos);
    if (length > 0 && (!latinLedOnly || length == 1 || LatinLed(bytes, pos, length))) {
      out.append(bytes, pos, length);
      pos += length;
      continue;
    }
    const auto byte = static_cast<unsigned char>(bytes[pos++]);
    AppendUtf8(out, Windows1252CodePoint(byte));
  }
  return out;
}

// The repair of bytes that are not in their declared encoding (reason, at offset of text): read
// as UTF-8 when they all are, else as UTF-8 where they are and windows-1252 elsewhere.
std::string ReadAsUtf8Else1252(std::string bytes, std::string_view reason, std::string_view text,
                               std::size_t offset, TRepairs& repairs) {
  const bool utf8 = FirstInvalidUtf8(bytes) == bytes.size();
  repairs.Repair(reason, utf8 ? "read as UTF-8" : "read as windows-1252", text, offset);
  return utf8 ? std::move(bytes) : Utf8ElseWindows1252(bytes);
}

// The encodings that publishers declare while writing the Microsoft code page that extends
// them, with that code page, as web browsers read them (the WHATWG Encoding Standard).
struct TSuperset {
  std::string_view Declared;
  const char* Superset;  // for iconv
  std::string_view Name;
};
constexpr TSuperset kSupersets[] = {
    {"ISO-8859-1", "CP1252", "windows-1252"}, {"US-ASCII", "CP1252", "windows-1252"},
    {"ISO-8859-9", "CP1254", "windows-1254"}, {"TIS-620", "CP874", "windows-874"},
    {"ISO-8859-11", "CP874", "windows-874"},  {"GB2312", "GBK", "GBK"},
    {"EUC-KR", "CP949", "windows-949"},       {"Big5", "BIG5-HKSCS", "Big5-HKSCS"},
    {"Shift_JIS", "CP932", "windows-31J"},
};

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

// text as it is when it is UTF-8; otherwise repaired.
std::string CheckedUtf8(std::string text, TRepairs& repairs) {
  const std::size_t bad = FirstInvalidUtf8(text);
  if (bad == text.size()) return text;
  repairs.Repair("Invalid byte sequence for encoding 'UTF-8'", "read as windows-1252", text, bad);
  return Utf8ElseWindows1252(text);
}

}  // namespace

std::size_t FirstInvalidUtf8(std::string_view text) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
  std::size_t pos = 0;
  while (pos < text.size()) {
    // ASCII runs, 32 bytes at a time, then eight.
    if (pos + 32 <= text.size()) {
      std::uint64_t words[4];
      std::memcpy(words, text.data() + pos, sizeof words);
      if (((words[0] | words[1] | words[2] | words[3]) & kHighBits) == 0) {
        pos += 32;
        continue;
      }
    }
    if (pos + 8 <= text.size()) {
      std::uint64_t word;
      std::memcpy(&word, text.data() + pos, sizeof word);
      if ((word & kHighBits) == 0) {
        pos += 8;
        continue;
      }
    }
    const std::size_t length = Utf8SequenceLength(text, pos);
    if (length == 0) return pos;
    pos += length;
  }
  return text.size();
}

namespace {

// The 1-based line holding text[offset], and the offset where that line starts.
std::pair<int, std::size_t> LineAt(std::string_view text, std::size_t offset) {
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
  return {line, lineStart};
}

}  // namespace

int LineOf(std::string_view text, std::size_t offset) { return LineAt(text, offset).first; }

namespace {

// The characters of text, as Escaped counts them (a malformed byte is one).
std::size_t CharactersIn(std::string_view text) {
  std::size_t characters = 0;
  for (std::size_t pos = 0; pos < text.size(); ++characters)
    pos += std::max<std::size_t>(Utf8SequenceLength(text, pos), 1);
  return characters;
}

// The offset in text of its character number index (from 0); text.size() past the last.
std::size_t CharacterOffset(std::string_view text, std::size_t index) {
  std::size_t pos = 0;
  for (; pos < text.size() && index > 0; --index)
    pos += std::max<std::size_t>(Utf8SequenceLength(text, pos), 1);
  return pos;
}

}  // namespace

TTextPlace PlaceOf(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  const auto [line, lineStart] = LineAt(text, offset);
  return {line, static_cast<int>(CharactersIn(text.substr(lineStart, offset - lineStart))) + 1,
          offset};
}

EDOMParseError ParseError(std::string_view reason, std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  const auto [line, lineStart] = LineAt(text, offset);
  std::size_t lineEnd = text.find_first_of("\r\n", lineStart);
  if (lineEnd == std::string_view::npos) lineEnd = text.size();
  const std::string_view lineText = text.substr(lineStart, lineEnd - lineStart);
  const std::size_t column = CharactersIn(lineText.substr(0, offset - lineStart));  // from 0
  std::string message = std::string(reason) + "\nLine: " + std::to_string(line) + "\n" +
                        Escaped(lineText, kQuotedCharacters) +
                        "\nColumn: " + std::to_string(column + 1);
  // A place beyond the quoted start of its line (a minified document is one long line) is
  // shown as well: the characters around it, 20 before it where the line has them, and 40 in
  // all where the line is that long.
  if (column >= kQuotedCharacters) {
    const std::size_t characters = CharactersIn(lineText);
    const std::size_t first =
        std::min(column - kQuotedCharacters / 2, characters - kQuotedCharacters);
    message += "\n";
    message += Escaped(lineText.substr(CharacterOffset(lineText, first)), kQuotedCharacters);
  }
  return EDOMParseError(message);
}

namespace {

// U+0000 is no XML character, and pugixml takes it for the end of its text: a NUL would cut
// the document short, so whatever follows it (unclosed markup included) would pass unread.
std::string WithoutNul(std::string text) {
  if (const std::size_t nul = text.find('\0'); nul != std::string::npos)
    throw ParseError("Invalid character U+0000", text, nul);
  return text;
}

std::string Decode(std::string bytes, TRepairs& repairs) {
  const std::string_view view = bytes;
  for (const TWideEncoding& wide : kWideEncodings) {
    if (!view.starts_with(wide.signature)) continue;
    bytes.erase(0, wide.bomLength);
    const TConverter converter(wide.name);
    TTranscoded text = Transcode(bytes, converter, wide.unit);
    if (text.FirstBad) {
      repairs.Repair(std::string("Invalid byte sequence for encoding '") + wide.name + "'",
                     "read as U+FFFD", text.Text, *text.FirstBad);
    }
    return std::move(text.Text);
  }
  if (view.starts_with("\xEF\xBB\xBF")) {  // a UTF-8 mark outweighs any declaration
    bytes.erase(0, 3);
    return CheckedUtf8(std::move(bytes), repairs);
  }
  const std::optional<TDeclaredEncoding> declared = DeclaredEncoding(bytes);
  if (!declared || IsUtf8Name(declared->name) || IsWideName(declared->name))
    return CheckedUtf8(std::move(bytes), repairs);
  const std::string name(declared->name);
  std::optional<TConverter> converter;
  if (IsEncodingName(name)) converter.emplace(name);
  if (!converter || !converter->Valid()) {
    const std::string text = bytes;
    return ReadAsUtf8Else1252(std::move(bytes),
                              "The encoding '" + EchoedText(name) + "' is not supported", text,
                              declared->offset, repairs);
  }
  if (HidesMarkup(*converter)) {
    const std::string text = bytes;
    return ReadAsUtf8Else1252(
        std::move(bytes),
        "The encoding '" + EchoedText(name) + "' is refused: it can hide markup from byte filters",
        text, declared->offset, repairs);
  }
  // Text beyond ASCII that is all well-formed UTF-8 is UTF-8 whatever a Latin-1 declaration
  // says: Latin-1 letters almost never line up into UTF-8 sequences by chance.
  if (IsLatin1Name(name)) {
    const std::size_t beyondAscii = FirstBeyondAscii(bytes);
    if (beyondAscii != bytes.size() && FirstInvalidUtf8(bytes) == bytes.size()) {
      repairs.Repair("The text is UTF-8, not the declared '" + EchoedText(name) + "'",
                     "read as UTF-8", bytes, beyondAscii);
      return bytes;
    }
    // Publishers also paste UTF-8 text into a Latin-1 document: each part as it is written.
    if (const std::size_t utf8 = FirstLatinLedUtf8(bytes); utf8 != std::string_view::npos) {
      repairs.Repair("The text mixes UTF-8 into the declared '" + EchoedText(name) + "'",
                     "read as UTF-8 where it is", bytes, utf8);
      return Utf8ElseWindows1252(bytes, true);
    }
  }
  TTranscoded text = Transcode(bytes, *converter, 1);
  if (!text.FirstBad) return std::move(text.Text);
  const std::string reason = "Invalid byte sequence for encoding '" + EchoedText(name) + "'";
  // UTF-8 that the declaration misnames is the likelier mistake; then the code page.
  if (FirstInvalidUtf8(bytes) != bytes.size()) {
    for (const TSuperset& superset : kSupersets) {
      if (!EqualsIgnoreCase(name, superset.Declared)) continue;
      const TConverter wider(superset.Superset);
      TTranscoded widened = Transcode(bytes, wider, 1);
      if (widened.FirstBad) break;
      repairs.Repair(reason, "read as " + std::string(superset.Name), text.Text, *text.FirstBad);
      return std::move(widened.Text);
    }
  }
  return ReadAsUtf8Else1252(std::move(bytes), reason, text.Text, *text.FirstBad, repairs);
}

}  // namespace

void TRepairs::Repair(std::string_view reason, std::string_view how, std::string_view text,
                      std::size_t offset) {
  if (FStrict) throw ParseError(reason, text, offset);
  if (FWarnings.size() >= kMaxWarnings) {
    ++FLeftOut;
    return;
  }
  offset = std::min(offset, text.size());
  if (FCountedText != text.data() || offset < FCountedOffset) {
    FCountedText = text.data();
    FCountedOffset = 0;
    FCountedLine = 1;
  }
  // Lines counted as LineOf counts them, from where the last count ended.
  const std::string_view stretch = text.substr(0, offset);
  for (std::size_t i = FCountedOffset; i < offset; ++i) {
    const char c = stretch[i];
    if (c == '\n' || (c == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) ++FCountedLine;
  }
  FCountedOffset = offset;
  FWarnings.push_back("line " + std::to_string(FCountedLine) + ": " + std::string(reason) + ", " +
                      std::string(how));
}

std::vector<std::string> TRepairs::Warnings() const {
  std::vector<std::string> warnings = FWarnings;
  if (FLeftOut > 0)
    warnings.push_back(std::to_string(FLeftOut) + " more repairs of the document not listed");
  return warnings;
}

namespace {

// Encoded twice ------------------------------------------------------------------------------

// The Windows-1252 byte of code; -1 for a character outside the code page.
int Windows1252Byte(char32_t code) {
  if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) return static_cast<int>(code);
  for (int byte = 0x80; byte < 0xA0; ++byte)
    if (Windows1252CodePoint(static_cast<unsigned char>(byte)) == code) return byte;
  return -1;
}

// Calls visit with the Windows-1252 byte of each character of text (well-formed UTF-8) until
// visit returns false or a character is outside the code page; true when it went through.
template <class TVisit>
bool ForEachWindows1252Byte(std::string_view text, TVisit&& visit) {
  for (std::size_t pos = 0; pos < text.size();) {
    char32_t code = static_cast<unsigned char>(text[pos]);
    const std::size_t length = code < 0x80 ? 1 : DecodeUtf8(text, pos, code);
    const int byte = Windows1252Byte(code);
    if (byte < 0 || !visit(static_cast<unsigned char>(byte))) return false;
    pos += length;
  }
  return true;
}

// Whether the Windows-1252 bytes of text line up as UTF-8 leads and continuations, with at
// least one lead that IsLatinLead accepts. A cheap first look, which legitimate text beyond
// ASCII fails at its first accented letter.
bool LinesUpAsUtf8(std::string_view text) {
  int pending = 0;  // continuation bytes still expected
  bool typical = false;
  const bool through = ForEachWindows1252Byte(text, [&](unsigned char byte) {
    if (pending > 0) {
      --pending;
      return byte >= 0x80 && byte <= 0xBF;
    }
    if (byte < 0x80) return true;
    typical = typical || IsLatinLead(byte);
    pending = byte >= 0xC2 && byte <= 0xDF   ? 1
              : byte >= 0xE0 && byte <= 0xEF ? 2
              : byte >= 0xF0 && byte <= 0xF4 ? 3
                                             : -1;
    return pending > 0;
  });
  return through && pending == 0 && typical;
}

// UTF-8 text that a publisher read as Windows-1252 and wrote out as UTF-8 again
// ("FlÃ¼chtlinge", "isnâ€™t") reads as garbage. When every character of the text is one of
// Windows-1252's and their bytes make well-formed UTF-8 of the kind above, the text is read
// once more; any other text is left as it is.
std::string DecodedOnceWhenTwice(std::string text, TRepairs& repairs) {
  const std::size_t beyondAscii = FirstBeyondAscii(text);
  if (beyondAscii == text.size() || !LinesUpAsUtf8(text)) return text;
  std::string once;
  once.reserve(text.size());
  ForEachWindows1252Byte(text, [&](unsigned char byte) {
    once.push_back(static_cast<char>(byte));
    return true;
  });
  if (FirstInvalidUtf8(once) != once.size()) return text;
  repairs.Repair("The text is UTF-8 encoded twice", "read once", text, beyondAscii);
  return once;
}

}  // namespace

std::string DecodeDocument(std::string bytes, TRepairs& repairs) {
  return WithoutNul(DecodedOnceWhenTwice(Decode(std::move(bytes), repairs), repairs));
}

}  // namespace simplerss::xml
