// Resolving the references of a decoded document that pugixml would get wrong: HTML 4 entities
// expanded, forbidden character references replaced, other undefined entities reported.
#include <cstring>
#include <optional>
#include <string_view>

#include "feed/model/text.h"
#include "feed/xml/html_entities_p.h"
#include "feed/xml/xml_references_p.h"

namespace simplerss::xml {

namespace {

using namespace std::string_view_literals;

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// XML 1.0's Char production.
bool IsXMLChar(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

bool IsNameStart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' ||
         static_cast<unsigned char>(c) >= 0x80;
}

bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// A reference starting at text[at] ("&"), as far as it matters here.
struct TReference {
  enum TKind { rkNone, rkPredefined, rkCharacter, rkForbiddenCharacter, rkHTML, rkUndefined };
  TKind Kind = rkNone;
  std::size_t Length = 0;  // through the ";"
  char32_t CodePoint = 0;  // of rkHTML
};

TReference ParseReference(std::string_view text, std::size_t at) {
  // Names and numbers of real references are short: the ";" is looked for nearby only, so a
  // text of lone "&"s costs no pass over the rest of the document each. A lone "&" is left to
  // the parser.
  constexpr std::size_t kLongest = 40;
  const std::string_view near = text.substr(at + 1, kLongest);
  const std::size_t semicolon = near.find(';');
  if (semicolon == std::string_view::npos) return {};
  const std::string_view body = near.substr(0, semicolon);
  TReference reference;
  reference.Length = semicolon + 2;
  if (body.starts_with('#')) {
    const bool hex = body.size() > 1 && body[1] == 'x';
    const std::string_view digits = body.substr(hex ? 2 : 1);
    if (digits.empty()) return {};
    char32_t value = 0;
    bool overflow = false;
    for (const char c : digits) {
      int digit = -1;
      if (c >= '0' && c <= '9') digit = c - '0';
      if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
      if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
      if (digit < 0) return {};
      if (value > 0x10FFFF)
        overflow = true;
      else
        value = value * (hex ? 16 : 10) + static_cast<char32_t>(digit);
    }
    reference.Kind =
        !overflow && IsXMLChar(value) ? TReference::rkCharacter : TReference::rkForbiddenCharacter;
    return reference;
  }
  if (body.empty() || !IsNameStart(body[0])) return {};
  for (const char c : body)
    if (!IsNameChar(c)) return {};
  for (const std::string_view predefined : {"amp"sv, "lt"sv, "gt"sv, "quot"sv, "apos"sv}) {
    if (body == predefined) {
      reference.Kind = TReference::rkPredefined;
      return reference;
    }
  }
  if (const std::optional<char32_t> code = HTMLEntity(body)) {
    reference.Kind = TReference::rkHTML;
    reference.CodePoint = *code;
  } else {
    reference.Kind = TReference::rkUndefined;
  }
  return reference;
}

// Whether any reference of text needs resolving here: most documents have none, and then the
// text is only searched for "&".
bool NeedsResolving(std::string_view text) {
  for (std::size_t at = text.find('&'); at != std::string_view::npos; at = text.find('&', at + 1)) {
    const TReference::TKind kind = ParseReference(text, at).Kind;
    if (kind != TReference::rkNone && kind != TReference::rkPredefined &&
        kind != TReference::rkCharacter)
      return true;
  }
  return false;
}

// Where markup that holds no references ends, for markup starting at text[at] ("<"): the end
// of a CDATA section, comment, processing instruction or document type declaration (with its
// internal subset); at + 1 for any other markup, whose attribute values may hold references.
std::size_t SkipMarkup(std::string_view text, std::size_t at) {
  const auto past = [&](std::string_view end) {
    const std::size_t found = text.find(end, at);
    return found == std::string_view::npos ? text.size() : found + end.size();
  };
  const std::string_view rest = text.substr(at);
  if (rest.starts_with("<![CDATA[")) return past("]]>");
  if (rest.starts_with("<!--")) return past("-->");
  if (rest.starts_with("<?")) return past("?>");
  if (rest.starts_with("<!DOCTYPE")) {
    std::size_t close = text.find('>', at);
    // An internal subset holds declarations ending in ">": the declaration ends after its "]".
    if (const std::size_t subset = text.find('[', at); subset < close)
      close = text.find('>', text.find(']', subset));
    return close == std::string_view::npos ? text.size() : close + 1;
  }
  return at + 1;
}

}  // namespace

void ResolveReferences(std::string& text, TRepairs& repairs) {
  if (!NeedsResolving(text)) return;
  std::string out;
  out.reserve(text.size());
  std::size_t copied = 0;  // text before this offset is in out
  std::size_t at = 0;
  while ((at = text.find_first_of("&<", at)) != std::string::npos) {
    if (text[at] == '<') {
      at = SkipMarkup(text, at);
      continue;
    }
    const TReference reference = ParseReference(text, at);
    const std::string_view written = std::string_view(text).substr(at, reference.Length);
    switch (reference.Kind) {
      case TReference::rkHTML:
        out.append(text, copied, at - copied);
        AppendUtf8(out, reference.CodePoint);
        copied = at + reference.Length;
        break;
      case TReference::rkForbiddenCharacter: {
        repairs.Repair("Invalid character reference '" + std::string(written) + "'",
                       "read as U+FFFD", text, at);
        out.append(text, copied, at - copied);
        out += kReplacement;
        copied = at + reference.Length;
        break;
      }
      case TReference::rkUndefined:
        repairs.Repair("Undefined entity '" + std::string(written) + "'", "left as written", text,
                       at);
        break;
      default:
        break;
    }
    at += std::max<std::size_t>(reference.Length, 1);
  }
  out.append(text, copied, std::string::npos);
  text = std::move(out);
}

}  // namespace simplerss::xml
