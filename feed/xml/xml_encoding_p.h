// Byte-level side of the XML document layer: turns a document's bytes into UTF-8 text before
// pugixml sees them, repairing bytes not in the declared encoding, keeps the repairs of a
// load, and formats parse errors with their line. Private to feed/xml.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "feed/export.h"
#include "feed/xml/xml_document.h"

namespace simplerss::xml {

// What a load repaired, and whether it may: strict, each repair is the load's failure instead.
class TRepairs {
 public:
  explicit TRepairs(bool strict) : FStrict(strict) {}
  // A problem at text[offset] that the load repaired as how says ("read as UTF-8"). Strict,
  // throws ParseError(reason, text, offset); otherwise records "line <n>: <reason>, <how>".
  // After kMaxWarnings warnings, the rest are only counted (Warnings() says how many). Lines
  // are counted on from the last repair in the same text, so a text's repairs cost one pass.
  void Repair(std::string_view reason, std::string_view how, std::string_view text,
              std::size_t offset);
  // The warnings, newest last.
  std::vector<std::string> Warnings() const;

 private:
  static constexpr std::size_t kMaxWarnings = 1000;
  bool FStrict;
  std::vector<std::string> FWarnings;
  std::size_t FLeftOut = 0;
  // Where the last line count ended.
  const char* FCountedText = nullptr;
  std::size_t FCountedOffset = 0;
  int FCountedLine = 1;
};

// The document as UTF-8 text without a byte-order mark. The encoding comes from the BOM, from
// the byte pattern of "<" in UTF-16/UTF-32, or from the declaration's encoding name (read with
// iconv); without any of these it is UTF-8. A declared UTF-16/UTF-32 name on 8-bit bytes is
// ignored (the bytes are read as UTF-8). Bytes not valid in the encoding, or an encoding name
// that is malformed or unknown to iconv, are repaired: the bytes are read as UTF-8 when they
// are valid UTF-8, else in the Microsoft code page that extends the encoding when there is
// one and they fit it (TIS-620 as windows-874), else as UTF-8 where they are and windows-1252
// elsewhere (a 16- or 32-bit text keeps U+FFFD for each bad sequence). Strict, they
// throw EDOMParseError instead. Text encoded into UTF-8 twice (each character one of
// Windows-1252's, whose bytes make UTF-8 again) is read once, with a warning. A NUL character
// always throws, so the result is always well-formed UTF-8 without NUL.
std::string DecodeDocument(std::string bytes, TRepairs& repairs);

// Offset of the first byte of text that does not start a well-formed UTF-8 sequence (overlong
// forms, surrogates and code points above U+10FFFF count as malformed); text.size() when all
// of text is well-formed.
std::size_t FirstInvalidUtf8(std::string_view text);

// The 1-based line that holds text[offset] (CR LF, LF and a lone CR each end a line; an offset
// past the end means the last line).
int LineOf(std::string_view text, std::size_t offset);

// A text of the input as a message may echo it: at most its first 40 characters, then "..."
// when there is more, each malformed byte and control character (tab aside) written as "\xHH"
// as ParseError quotes a line. A 100 KB name makes a readable message.
std::string EchoedText(std::string_view text);

// Where text[offset] stands: its 1-based line (as LineOf counts), its 1-based column in
// characters (a malformed byte counts as one), and offset itself (clamped to text.size()).
struct TTextPlace {
  int Line;
  int Column;
  std::size_t Offset;
};
TTextPlace PlaceOf(std::string_view text, std::size_t offset);

// "<reason>\nLine: <n>\n<first 40 characters of line n>\nColumn: <c>", n and c being the
// 1-based line and column (in characters) of text[offset] (CR LF, LF and a lone CR each end a
// line; an offset past the end means the end of the last line). When the column lies beyond
// those first 40 characters (a minified document), a last line follows with the 40
// characters around it: from 20 before it, or the line's last 40 when it ends sooner. A byte
// of malformed UTF-8, a control character other than tab, NUL and DEL each count as one
// character and show escaped as "\xHH" (a gzip body quotes as "\x1F\x8B\x08\x00...").
EDOMParseError ParseError(std::string_view reason, std::string_view text, std::size_t offset);

}  // namespace simplerss::xml
