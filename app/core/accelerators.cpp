// The automatic accelerator rule. Letters and case are those of Unicode, taken from the C.UTF-8
// locale's wide-character classification, so captions in any script behave alike.
#include "app/core/accelerators.h"

#include <locale>
#include <set>

#include "feed/model/text.h"

namespace kestrel {

namespace {

// One decoded character of a UTF-8 caption and the byte offset where it starts.
struct TChar {
  char32_t Code;
  std::size_t Offset;
};

// Malformed bytes decode to themselves, one byte each, so every offset stays a boundary.
std::vector<TChar> Decode(std::string_view text) {
  std::vector<TChar> chars;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80       ? 1
                               : lead >> 5 == 6  ? 2
                               : lead >> 4 == 14 ? 3
                               : lead >> 3 == 30 ? 4
                                                 : 0;
    char32_t code = lead;
    bool good = length > 0 && i + length <= text.size();
    if (good && length > 1) {
      code = lead & (0x7F >> length);
      for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        good = good && (next & 0xC0) == 0x80;
        code = (code << 6) | (next & 0x3F);
      }
    }
    chars.push_back({good ? code : lead, i});
    i += good ? length : 1;
  }
  return chars;
}

const std::ctype<wchar_t>* UnicodeClassifier() {
  static const std::ctype<wchar_t>* const classifier = []() -> const std::ctype<wchar_t>* {
    try {
      static const std::locale locale("C.UTF-8");
      return &std::use_facet<std::ctype<wchar_t>>(locale);
    } catch (const std::runtime_error&) {
      return nullptr;  // no such locale: ASCII rules below
    }
  }();
  return classifier;
}

bool IsLetterOrDigit(char32_t code) {
  if (code < 0x80) {
    return (code >= '0' && code <= '9') || ((code | 0x20) >= 'a' && (code | 0x20) <= 'z');
  }
  const auto* classifier = UnicodeClassifier();
  return classifier != nullptr &&
         classifier->is(std::ctype_base::alnum, static_cast<wchar_t>(code));
}

char32_t Upper(char32_t code) {
  if (code < 0x80)
    return static_cast<unsigned char>(simplerss::ToUpperAscii(static_cast<char>(code)));
  const auto* classifier = UnicodeClassifier();
  return classifier ? static_cast<char32_t>(classifier->toupper(static_cast<wchar_t>(code))) : code;
}

}  // namespace

char32_t AcceleratorOf(std::string_view caption) {
  const std::vector<TChar> chars = Decode(caption);
  for (std::size_t i = 0; i < chars.size(); ++i) {
    if (chars[i].Code != '&') continue;
    if (i + 1 == chars.size()) return 0;
    if (chars[i + 1].Code != '&') return Upper(chars[i + 1].Code);
    ++i;  // "&&" is a plain "&"
  }
  return 0;
}

std::vector<std::string>& AssignAccelerators(std::vector<std::string>& captions) {
  std::set<char32_t> used;
  for (const std::string& caption : captions) {
    if (const char32_t key = AcceleratorOf(caption)) used.insert(key);
  }
  for (std::string& caption : captions) {
    if (caption.empty() || AcceleratorOf(caption) != 0) continue;
    for (const TChar& c : Decode(caption)) {
      if (!IsLetterOrDigit(c.Code) || used.count(Upper(c.Code)) > 0) continue;
      used.insert(Upper(c.Code));
      caption = caption.substr(0, c.Offset) + "&" + caption.substr(c.Offset);
      break;
    }
  }
  return captions;
}

}  // namespace kestrel
