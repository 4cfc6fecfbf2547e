// Lexical pieces of XML markup that the reference pass and the entity expander share: names,
// quoted literals and the ends of declarations. Each stops where its construct must end, so
// the scans that use them stay linear. Private to feed/xml.
#pragma once

#include <cstddef>
#include <string_view>

namespace simplerss::xml {

// XML 1.0's Char production.
inline bool IsXMLChar(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

inline bool IsNameStart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' ||
         static_cast<unsigned char>(c) >= 0x80;
}

inline bool IsNameChar(char c) {
  return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The name starting at text[at], empty when no name starts there. No name holds "&" or "<", so
// the scans from all the references and tags of a text together pass over each byte once.
inline std::string_view NameAt(std::string_view text, std::size_t at) {
  if (at >= text.size() || !IsNameStart(text[at])) return {};
  std::size_t end = at + 1;
  while (end < text.size() && IsNameChar(text[end])) ++end;
  return text.substr(at, end - at);
}

// The name of an entity reference "&name;" at text[at] ("&"); empty for anything else.
inline std::string_view ReferenceName(std::string_view text, std::size_t at) {
  const std::string_view name = NameAt(text, at + 1);
  const std::size_t end = at + 1 + name.size();
  return !name.empty() && end < text.size() && text[end] == ';' ? name : std::string_view();
}

// Past a quoted literal starting at text[at] (a quote), or npos when it does not end.
inline std::size_t PastLiteral(std::string_view text, std::size_t at) {
  const std::size_t close = text.find(text[at], at + 1);
  return close == std::string_view::npos ? close : close + 1;
}

// Past the first end at or after at, or npos when there is none.
inline std::size_t Past(std::string_view text, std::size_t at, std::string_view end) {
  const std::size_t found = text.find(end, at);
  return found == std::string_view::npos ? found : found + end.size();
}

// Past the markup declaration starting at text[at] ("<!"), quotes respected.
inline std::size_t PastDeclaration(std::string_view text, std::size_t at) {
  for (std::size_t i = at + 2; i < text.size(); ++i) {
    if (text[i] == '"' || text[i] == '\'') {
      i = PastLiteral(text, i);
      if (i == std::string_view::npos) return i;
      --i;
    } else if (text[i] == '>') {
      return i + 1;
    }
  }
  return std::string_view::npos;
}

// Past the document type declaration starting at text[at] ("<!DOCTYPE"), its internal subset
// included, or npos when it does not end; declare(offset) is called at each "<!ENTITY" of the
// subset. One walk from "<!DOCTYPE" to its ">", whatever follows it.
template <class TDeclare>
inline std::size_t PastDoctype(std::string_view text, std::size_t at, TDeclare&& declare) {
  std::size_t i = at + 9;
  // The name and external identifier, up to "[" or ">".
  while (i < text.size() && text[i] != '[' && text[i] != '>') {
    if (text[i] == '"' || text[i] == '\'') {
      i = PastLiteral(text, i);
      if (i == std::string_view::npos) return i;
    } else {
      ++i;
    }
  }
  if (i >= text.size()) return std::string_view::npos;
  if (text[i] == '[') {
    ++i;
    while (i < text.size() && text[i] != ']') {
      const std::string_view rest = text.substr(i);
      std::size_t next;
      if (rest.starts_with("<!--")) {
        next = Past(text, i + 4, "-->");
      } else if (rest.starts_with("<?")) {
        next = Past(text, i + 2, "?>");
      } else if (rest.starts_with("<!")) {
        if (rest.starts_with("<!ENTITY")) declare(i);
        next = PastDeclaration(text, i);
      } else {
        next = i + 1;  // blanks, parameter entity references
      }
      if (next == std::string_view::npos) return next;
      i = next;
    }
    i = text.find('>', i);
    if (i == std::string_view::npos) return i;
  }
  return i + 1;
}

}  // namespace simplerss::xml
