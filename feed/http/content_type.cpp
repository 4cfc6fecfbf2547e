// The charset of an XML Content-Type, handed to the XML layer through the declaration.
#include <iconv.h>

#include <cctype>

#include "feed/http/content_type_p.h"
#include "feed/model/text.h"

namespace simplerss::http {

namespace {

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Expects the type already trimmed and lower-cased, since the comparisons are exact. The suffix
// rule needs a slash and some text before "+xml": "application/rss+xml" passes, "rss+xml" does
// not.
bool IsXMLMediaType(const std::string& type) {
  return type == "text/xml" || type == "application/xml" ||
         type == "text/xml-external-parsed-entity" ||
         type == "application/xml-external-parsed-entity" || type == "application/xml-dtd" ||
         (type.size() > 4 && type.ends_with("+xml") && type.find('/') != std::string::npos);
}

// Only the characters an encoding name is made of (XML's EncName), so a name cannot break the
// declaration it is written into.
bool IsEncodingName(std::string_view name) {
  // The empty test must come first, because front() on an empty view is undefined. The casts
  // matter too: isalpha and isalnum are undefined for negative char values.
  if (name.empty() || !std::isalpha(static_cast<unsigned char>(name.front()))) return false;
  for (const char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-')
      return false;
  return true;
}

bool IconvKnows(const std::string& name) {
  // Opening a converter to UTF-8 serves only as a probe for the name; the descriptor is closed
  // again at once so that it does not leak.
  const iconv_t converter = iconv_open("UTF-8", name.c_str());
  if (converter == reinterpret_cast<iconv_t>(-1)) return false;
  iconv_close(converter);
  return true;
}

// Expects a lower-case name. The prefix tests also take in the byte-order variants such as
// "utf-16le" and "utf-32be".
bool IsWide(const std::string& charset) {
  return charset.starts_with("utf-16") || charset.starts_with("utf-32") ||
         charset.starts_with("ucs-2") || charset.starts_with("ucs-4") || charset == "utf16" ||
         charset == "utf32";
}

bool IsUtf8(const std::string& charset) { return charset == "utf-8" || charset == "utf8"; }

bool StartsWithMarkOrWidePattern(std::string_view bytes) {
  const auto at = [&](std::size_t i) {
    // 0x100 equals no byte value, so a position past the end fails every comparison below and
    // short input needs no length checks.
    return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0x100u;
  };
  if (at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) return true;
  // FF FE also begins the little-endian UTF-32 mark (FF FE 00 00), so that one is caught here as
  // well.
  if ((at(0) == 0xFE && at(1) == 0xFF) || (at(0) == 0xFF && at(1) == 0xFE)) return true;
  if (at(0) == 0x00 && at(1) == 0x00 && at(2) == 0xFE && at(3) == 0xFF) return true;
  // "<" of a 16- or 32-bit text without a mark.
  return (at(0) == 0x00 && bytes.size() > 1) || (at(0) == '<' && at(1) == 0x00);
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::string XMLCharset(std::string_view contentType) {
  const std::size_t semicolon = contentType.find(';');
  // Without a semicolon the position is npos, and substr then yields the whole text as the media
  // type.
  if (!IsXMLMediaType(ToLowerAscii(Trim(contentType.substr(0, semicolon))))) return {};
  std::string_view rest =
      semicolon == std::string_view::npos ? std::string_view() : contentType.substr(semicolon + 1);
  // Takes one parameter per turn. For `Application/RSS+XML; Charset="ISO-8859-1"` the name matches
  // in any letter case, the quotes come off and the result is "iso-8859-1", provided iconv knows
  // it.
  while (!rest.empty()) {
    const std::size_t end = rest.find(';');
    const std::string_view parameter = Trim(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    const std::size_t equals = parameter.find('=');
    if (equals == std::string_view::npos ||
        ToLowerAscii(Trim(parameter.substr(0, equals))) != "charset")
      continue;
    std::string_view value = Trim(parameter.substr(equals + 1));
    // The size test keeps a lone quote character from counting as both the opening and the closing
    // one.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    const std::string name = ToLowerAscii(value);
    // The first charset parameter decides: if its name is refused, later ones are not tried.
    return IsEncodingName(name) && IconvKnows(name) ? name : std::string();
  }
  return {};
}

void DeclareCharset(std::string& bytes, std::string_view charsetText) {
  const std::string charset = ToLowerAscii(charsetText);
  if (charset.empty() || !IsEncodingName(charset) || IsWide(charset) ||
      StartsWithMarkOrWidePattern(bytes))
    return;
  // The blank after "<?xml" tells a declaration from another processing instruction such as
  // "<?xml-stylesheet".
  const bool hasDeclaration = bytes.starts_with("<?xml") && bytes.size() > 5 && IsBlank(bytes[5]);
  if (!hasDeclaration) {
    // UTF-8 is what XML assumes without a declaration, so nothing needs adding for it.
    if (!IsUtf8(charset)) bytes.insert(0, "<?xml version=\"1.0\" encoding=\"" + charset + "\"?>");
    return;
  }
  const std::size_t end = bytes.find("?>");
  if (end == std::string::npos) return;  // not well-formed: the parser says so
  const std::string_view declaration(bytes.data(), end);
  // The encoding pseudo-attribute: a blank, "encoding", blanks, "=", blanks, a quoted name.
  for (std::size_t at = declaration.find("encoding"); at != std::string_view::npos;
       at = declaration.find("encoding", at + 1)) {
    // at - 1 cannot underflow: the text starts with "<?xml" and a blank, so a match lies at 6 or
    // later.
    if (!IsBlank(declaration[at - 1])) continue;
    std::size_t i = at + 8;
    while (i < end && IsBlank(bytes[i])) ++i;
    if (i >= end || bytes[i] != '=') continue;
    ++i;
    while (i < end && IsBlank(bytes[i])) ++i;
    if (i >= end || (bytes[i] != '"' && bytes[i] != '\'')) continue;
    const std::size_t close = bytes.find(bytes[i], i + 1);
    // The value's closing quote lies beyond the declaration, so the bytes stay untouched.
    if (close == std::string::npos || close > end) return;
    // Only the text between the quotes changes. The replacement may reallocate bytes and leave
    // declaration dangling, hence the immediate return.
    bytes.replace(i + 1, close - i - 1, charset);
    return;
  }
  // No encoding yet: it goes right after the version, where XML wants it.
  std::size_t insertAt = 5;
  // In `<?xml version="1.0"?>` the version starts at 6 and its quotes are at 14 and 18, so
  // insertAt becomes 19, just before "?>". With no quoted version it stays 5, right after "<?xml".
  if (const std::size_t version = declaration.find("version"); version != std::string_view::npos)
    if (const std::size_t open = declaration.find_first_of("\"'", version);
        open != std::string_view::npos)
      if (const std::size_t close = declaration.find(declaration[open], open + 1);
          close != std::string_view::npos)
        insertAt = close + 1;
  bytes.insert(insertAt, " encoding=\"" + charset + "\"");
}

}  // namespace simplerss::http
