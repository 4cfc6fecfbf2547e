// Elements written straight into text. The escapes are those of the document layer's save
// (pugixml's output with carriage returns of texts as references); tests/xml/xml_builder_test.cpp
// holds the two side by side.
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <pugixml.hpp>
#include <stdexcept>

#include "feed/model/text.h"
#include "feed/xml/large_text_p.h"
#include "feed/xml/xml_builder_p.h"

namespace simplerss::xml {

namespace {

// Escapes -----------------------------------------------------------------------------------------

// What each byte becomes: kPlain goes out as it is; kReference as a reference; kEnd ends the
// text (NUL, as the layer stores texts); kUnsafe is a control character XML cannot carry;
// kWide starts a multi-byte UTF-8 character.
enum TByte : std::uint8_t { kPlain, kReference, kEnd, kUnsafe, kWide };

struct TByteTable {
  std::array<std::uint8_t, 256> Text{};
  std::array<std::uint8_t, 256> Attribute{};
  constexpr TByteTable() {
    for (int c = 1; c < 0x20; ++c) Text[c] = Attribute[c] = kUnsafe;
    for (int c = 0x80; c < 0x100; ++c) Text[c] = Attribute[c] = kWide;
    Text[0] = Attribute[0] = kEnd;
    // A text keeps tab and line feed as they are; a carriage return becomes "&#13;" so that it
    // loads back. An attribute value writes all three as references.
    Text['\t'] = Text['\n'] = kPlain;
    Text['\r'] = Attribute['\t'] = Attribute['\n'] = Attribute['\r'] = kReference;
    Text['&'] = Text['<'] = Text['>'] = kReference;
    Attribute['&'] = Attribute['<'] = Attribute['"'] = kReference;
  }
};
constexpr TByteTable kBytes;

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

bool IsXmlChar(char32_t code) {
  return (code < 0xD800) || (code >= 0xE000 && code <= 0xFFFD) ||
         (code >= 0x10000 && code <= 0x10FFFF);
}

// The reference each byte that has one goes out as: the markup characters by name, control
// characters as two decimal digits.
struct TReferences {
  std::array<std::array<char, 6>, 256> Text{};
  std::array<std::uint8_t, 256> Length{};
  constexpr TReferences() {
    for (int c = 1; c < 0x20; ++c) {
      Text[c] = {'&', '#', static_cast<char>('0' + c / 10), static_cast<char>('0' + c % 10), ';'};
      Length[c] = 5;
    }
    Text['&'] = {'&', 'a', 'm', 'p', ';'};
    Length['&'] = 5;
    Text['<'] = {'&', 'l', 't', ';'};
    Length['<'] = 4;
    Text['>'] = {'&', 'g', 't', ';'};
    Length['>'] = 4;
    Text['"'] = {'&', 'q', 'u', 'o', 't', ';'};
    Length['"'] = 6;
  }
};
constexpr TReferences kReferences;

// Writes the reference for c at out, which has room for the longest; returns its length.
std::size_t PutReference(char* out, unsigned char c) {
  std::memcpy(out, kReferences.Text[c].data(), kReferences.Text[c].size());
  return kReferences.Length[c];
}

// The most one byte of text becomes: a reference ("&quot;") or U+FFFD.
constexpr std::size_t kWidest = 6;

// The bytes a run of plain text is scanned and copied by at once.
constexpr std::size_t kBlock = 16;

// A bit for each of the kBlock bytes at text that may need more than a copy: a control
// character other than those the table keeps (tab and line feed in a text), a byte of a
// multi-byte character unless wide bytes pass as they are, or one of the markup characters
// (third: '>' in a text, '"' in an attribute value).
unsigned SpecialBits(const char* text, bool attribute, bool widePlain) {
#if defined(__SSE2__)
  const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
  // Signed, so bytes from 0x80 count as below 0x20 too.
  __m128i special = _mm_cmplt_epi8(block, _mm_set1_epi8(0x20));
  if (widePlain) special = _mm_and_si128(special, _mm_cmpgt_epi8(block, _mm_set1_epi8(-1)));
  if (!attribute)
    special = _mm_andnot_si128(_mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('\t')),
                                            _mm_cmpeq_epi8(block, _mm_set1_epi8('\n'))),
                               special);
  special = _mm_or_si128(special, _mm_cmpeq_epi8(block, _mm_set1_epi8('&')));
  special = _mm_or_si128(special, _mm_cmpeq_epi8(block, _mm_set1_epi8('<')));
  special = _mm_or_si128(special, _mm_cmpeq_epi8(block, _mm_set1_epi8(attribute ? '"' : '>')));
  return static_cast<unsigned>(_mm_movemask_epi8(special));
#else
  const std::array<std::uint8_t, 256>& table = attribute ? kBytes.Attribute : kBytes.Text;
  unsigned bits = 0;
  for (std::size_t i = 0; i < kBlock; ++i) {
    const std::uint8_t kind = table[static_cast<unsigned char>(text[i])];
    if (kind != kPlain && !(widePlain && kind == kWide)) bits |= 1U << i;
  }
  return bits;
#endif
}

// The length of the well-formed UTF-8 character at text[i] that XML can carry, or 0. Two- and
// three-byte characters are checked here, the rest by the model's decoder.
std::size_t XmlCharLength(std::string_view text, std::size_t i) {
  const auto byte = [&text](std::size_t at) { return static_cast<unsigned char>(text[at]); };
  const auto continuation = [](unsigned char c) { return (c & 0xC0) == 0x80; };
  const unsigned char lead = byte(i);
  if (lead >= 0xC2 && lead <= 0xDF && i + 1 < text.size() && continuation(byte(i + 1))) return 2;
  if (lead >= 0xE1 && lead <= 0xEC && i + 2 < text.size() && continuation(byte(i + 1)) &&
      continuation(byte(i + 2)))
    return 3;
  char32_t code = 0;
  const std::size_t length = DecodeUtf8(text, i, code);
  return length != 0 && IsXmlChar(code) ? length : 0;
}

// Writes text escaped by table, made safe first under TTextRule::kXmlSafe, at out, which has
// room for kWidest bytes for each byte of text; returns the length written.
std::size_t PutEscaped(char* const out, std::string_view text, bool attribute, TTextRule rule) {
  const std::array<std::uint8_t, 256>& table = attribute ? kBytes.Attribute : kBytes.Text;
  const bool safe = rule == TTextRule::kXmlSafe;
  const std::size_t size = text.size();
  char* at = out;
  const auto put = [&at](const char* bytes, std::size_t length) {
    std::memcpy(at, bytes, length);
    at += length;
  };
  std::size_t i = 0;
  for (;;) {
    // Plain runs a block at a time: each block is copied whole, and the copy is cut back to
    // the first byte that needs more. The room holds it: before i, at most kWidest bytes went
    // out for each byte, so a block still fits while kBlock bytes of text are left.
    for (;;) {
      if (i + kBlock > size) {
        while (i < size) {
          const std::uint8_t kind = table[static_cast<unsigned char>(text[i])];
          if (kind != kPlain && (safe || kind != kWide)) break;
          *at++ = text[i++];
        }
        break;
      }
      std::memcpy(at, text.data() + i, kBlock);
      const unsigned bits = SpecialBits(text.data() + i, attribute, !safe);
      if (bits == 0) {
        i += kBlock;
        at += kBlock;
        continue;
      }
      const auto plain = static_cast<std::size_t>(std::countr_zero(bits));
      i += plain;
      at += plain;
      break;
    }
    if (i == size) return static_cast<std::size_t>(at - out);
    const unsigned char c = static_cast<unsigned char>(text[i]);
    switch (table[c]) {
      case kReference:
        at += PutReference(at, c);
        ++i;
        break;
      case kEnd:
        if (!safe) return static_cast<std::size_t>(at - out);
        put(kReplacement.data(), kReplacement.size());
        ++i;
        break;
      case kUnsafe:
        if (safe)
          put(kReplacement.data(), kReplacement.size());
        else
          at += PutReference(at, c);
        ++i;
        break;
      default: {  // kWide
        if (!safe) {
          *at++ = static_cast<char>(c);
          ++i;
          break;
        }
        if (const std::size_t length = XmlCharLength(text, i)) {
          put(text.data() + i, length);
          i += length;
        } else {
          // A character XML cannot carry is one U+FFFD; a byte that starts none is one each.
          char32_t code = 0;
          const std::size_t decoded = DecodeUtf8(text, i, code);
          put(kReplacement.data(), kReplacement.size());
          i += decoded == 0 ? 1 : decoded;
        }
      }
    }
  }
}

std::string_view UpToNul(std::string_view text) {
  // Names are a few bytes: from 8 to 16 they are looked at as two words, which may overlap.
  const std::size_t size = text.size();
  if (size >= 8 && size <= 16) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL, kHigh = 0x8080808080808080ULL;
    std::uint64_t head = 0, tail = 0;
    std::memcpy(&head, text.data(), 8);
    std::memcpy(&tail, text.data() + size - 8, 8);
    if (((((head - kOnes) & ~head) | ((tail - kOnes) & ~tail)) & kHigh) == 0) return text;
  } else if (size < 8) {
    for (std::size_t i = 0; i < size; ++i)
      if (text[i] == '\0') return text.substr(0, i);
    return text;
  }
  return text.substr(0, std::min(text.find('\0'), size));
}

}  // namespace

// The document ------------------------------------------------------------------------------------

namespace {

constexpr std::string_view kDeclaration = R"(<?xml version="1.0" encoding="UTF-8"?>)";
// What the text grows by at least: growing zero-fills the new room.
constexpr std::size_t kStep = 64 * 1024;

}  // namespace

void TXMLBuilder::Grow(std::size_t size) {
  const std::size_t needed = FUsed + size + kStep;
  if (needed > FText.capacity()) Reserve(std::max(needed, FText.capacity() * 2));
  FText.resize(needed);
}

void TXMLBuilder::Reserve(std::size_t bytes) { ReserveLargeText(FText, bytes); }

void TXMLBuilder::PutEscaped(std::string_view text, bool attribute, TTextRule rule) {
  char* const at = Room(text.size() * kWidest);
  FUsed += xml::PutEscaped(at, text, attribute, rule);
}

void TXMLBuilder::PutText(std::string_view text, TTextRule rule) {
  // As the document layer decides, on the whole text: a load drops a text of white space alone
  // but keeps a CDATA section.
  if (!text.empty() && std::all_of(text.begin(), text.end(),
                                   [](char c) { return c == ' ' || c == '\t' || c == '\n'; })) {
    Put("<![CDATA[");
    Put(text);
    Put("]]>");
  } else {
    PutEscaped(text, /*attribute=*/false, rule);
  }
}

void TXMLBuilder::AppendProcessingInstruction(std::string_view target, std::string_view data) {
  target = UpToNul(target);
  data = UpToNul(data);
  if (!FStarted && target != "xml") Put(kDeclaration);
  FStarted = true;
  CloseTo(0);
  Put("<?");
  Put(target);
  if (!data.empty()) {
    Put(' ');
    Put(data);
  }
  Put("?>");
}

TBuiltElement TXMLBuilder::AddChild(std::string_view name) {
  if (!FStarted) Put(kDeclaration);
  FStarted = true;
  if (FOpen.empty()) FOpen.push_back({0, 0, FSerial++, false, true});
  CloseTo(0);
  return Open(1, name);
}

std::string TXMLBuilder::Finish() {
  if (!FStarted) Put(kDeclaration);
  CloseTo(0);
  FOpen.clear();
  FStarted = false;
  FText.resize(FUsed);
  FUsed = 0;
  return std::move(FText);
}

TXMLBuilder::TOpen& TXMLBuilder::Reach(const TBuiltElement& element) {
  if (element.FDepth >= FOpen.size() || FOpen[element.FDepth].Serial != element.FSerial)
    throw std::logic_error("The element is already written");
  CloseTo(element.FDepth);
  return FOpen[element.FDepth];
}

void TXMLBuilder::CloseTo(std::size_t depth) {
  while (FOpen.size() > depth + 1) {
    const TOpen& open = FOpen.back();
    if (!open.HasContent) {
      Put("/>");
    } else {
      // The name is in the start tag: copy it from there once the room is made.
      char* at = Room(open.NameLength + 3);
      at[0] = '<';
      at[1] = '/';
      std::memcpy(at + 2, FText.data() + open.Start + 1, open.NameLength);
      at[open.NameLength + 2] = '>';
      FUsed += open.NameLength + 3;
    }
    FOpen.pop_back();
  }
}

void TXMLBuilder::BeginContent(TOpen& element) {
  if (element.InStartTag) Put('>');
  element.InStartTag = false;
  element.HasContent = true;
}

TBuiltElement TXMLBuilder::Open(std::size_t depth, std::string_view name) {
  name = UpToNul(name);
  FOpen.push_back({FUsed, name.size(), FSerial, true, false});
  FAttributes.clear();
  Put('<');
  Put(name);
  return TBuiltElement(this, depth, FSerial++);
}

// Elements ----------------------------------------------------------------------------------------

namespace {

std::string NameOf(std::string_view text, std::size_t start, std::size_t length) {
  return std::string(text.substr(start + 1, length));
}

}  // namespace

TBuiltElement TBuiltElement::AddChild(std::string_view name) {
  FBuilder->BeginContent(FBuilder->Reach(*this));
  return FBuilder->Open(FDepth + 1, name);
}

void TBuiltElement::SetNodeValue(std::string_view text, TTextRule rule) {
  TXMLBuilder::TOpen& element = FBuilder->Reach(*this);
  if (element.HasContent)
    throw std::logic_error("The element <" +
                           NameOf(FBuilder->Written(), element.Start, element.NameLength) +
                           "> has content already");
  FBuilder->BeginContent(element);
  FBuilder->PutText(text, rule);
}

void TBuiltElement::AddTextChild(std::string_view name, std::string_view text, TTextRule rule) {
  FBuilder->BeginContent(FBuilder->Reach(*this));
  // Complete at once, so it never stands among the open elements.
  name = UpToNul(name);
  FBuilder->Put('<');
  FBuilder->Put(name);
  FBuilder->Put('>');
  FBuilder->PutText(text, rule);
  char* const at = FBuilder->Room(name.size() + 3);
  at[0] = '<';
  at[1] = '/';
  std::memcpy(at + 2, name.data(), name.size());
  at[name.size() + 2] = '>';
  FBuilder->FUsed += name.size() + 3;
}

void TBuiltElement::SetAttribute(std::string_view name, std::string_view value, TTextRule rule) {
  TXMLBuilder::TOpen& element = FBuilder->Reach(*this);
  const std::string_view written = FBuilder->Written();
  if (!element.InStartTag)
    throw std::logic_error("The element <" + NameOf(written, element.Start, element.NameLength) +
                           "> has content already");
  name = UpToNul(name);
  for (const auto& [start, length] : FBuilder->FAttributes) {
    if (written.substr(start, length) == name)
      throw std::logic_error("The element <" + NameOf(written, element.Start, element.NameLength) +
                             "> has an attribute " + std::string(name) + " already");
  }
  FBuilder->FAttributes.emplace_back(FBuilder->FUsed + 1, name.size());
  // ` name="value"` in the room made for it at once.
  char* const start = FBuilder->Room(name.size() + 4 + value.size() * kWidest);
  char* at = start;
  *at++ = ' ';
  std::memcpy(at, name.data(), name.size());
  at += name.size();
  *at++ = '=';
  *at++ = '"';
  at += xml::PutEscaped(at, value, /*attribute=*/true, rule);
  *at++ = '"';
  FBuilder->FUsed += static_cast<std::size_t>(at - start);
}

void TBuiltElement::DeclareNamespace(std::string_view prefix, std::string_view uri) {
  SetAttribute(prefix.empty() ? std::string("xmlns") : "xmlns:" + std::string(prefix), uri);
}

namespace {

// Whether every reference in markup is one a document without a DTD may hold (the five
// predefined entities, character references), no attribute value holds "<" and every byte is
// one XML carries: the parser below takes those as they are.
bool HasOnlyPlainReferencesAndCharacters(std::string_view markup) {
  char quote = 0;  // the quote of the attribute value the scan is in
  bool inTag = false;
  for (std::size_t at = 0; at < markup.size(); ++at) {
    const unsigned char c = static_cast<unsigned char>(markup[at]);
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
    if (quote != 0) {
      if (c == '<') return false;
      if (c == static_cast<unsigned char>(quote)) quote = 0;
    } else if (inTag && (c == '"' || c == '\'')) {
      quote = static_cast<char>(c);
    } else if (c == '<' || c == '>') {
      inTag = c == '<';
    }
    if (c != '&') continue;
    const std::size_t end = markup.find(';', at);
    if (end == std::string_view::npos) return false;
    const std::string_view name = markup.substr(at + 1, end - at - 1);
    bool known = name == "amp" || name == "lt" || name == "gt" || name == "quot" || name == "apos";
    if (!known && name.size() > 1 && name[0] == '#') {
      const bool hex = name[1] == 'x';
      const std::string_view digits = name.substr(hex ? 2 : 1);
      known = !digits.empty() &&
              digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") ==
                  std::string_view::npos;
    }
    if (!known) return false;
    at = end;
  }
  return true;
}

}  // namespace

bool TBuiltElement::AppendMarkup(std::string_view markup) {
  if (markup.empty()) return true;
  if (!HasOnlyPlainReferencesAndCharacters(markup)) return false;
  std::string wrapped = "<x>";
  wrapped.append(markup);
  wrapped += "</x>";
  pugi::xml_document fragment;
  if (!fragment.load_buffer_inplace(wrapped.data(), wrapped.size(),
                                    pugi::parse_default & ~pugi::parse_eol, pugi::encoding_utf8))
    return false;
  FBuilder->BeginContent(FBuilder->Reach(*this));
  FBuilder->Put(markup);
  return true;
}

void TBuiltElement::AppendComment(std::string_view text) {
  FBuilder->BeginContent(FBuilder->Reach(*this));
  FBuilder->Put("<!--");
  FBuilder->Put(UpToNul(text));
  FBuilder->Put("-->");
}

}  // namespace simplerss::xml
