// Elements written straight into text. The escapes are those of the document layer's save
// (pugixml's output with carriage returns of texts as references); tests/xml/xml_builder_test.cpp
// holds the two side by side.
#include <algorithm>
#include <array>
#include <cstring>
#include <pugixml.hpp>
#include <stdexcept>

#include "feed/model/text.h"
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

// Writes the reference for c at out; returns its length.
std::size_t PutReference(char* out, unsigned char c) {
  std::string_view reference;
  switch (c) {
    case '&':
      reference = "&amp;";
      break;
    case '<':
      reference = "&lt;";
      break;
    case '>':
      reference = "&gt;";
      break;
    case '"':
      reference = "&quot;";
      break;
    default:  // a control character, as two decimal digits
      out[0] = '&';
      out[1] = '#';
      out[2] = static_cast<char>('0' + c / 10);
      out[3] = static_cast<char>('0' + c % 10);
      out[4] = ';';
      return 5;
  }
  std::memcpy(out, reference.data(), reference.size());
  return reference.size();
}

// The most one byte of text becomes: a reference ("&quot;") or U+FFFD.
constexpr std::size_t kWidest = 6;

// Whether any of the eight bytes of word may need more than a copy: a control character, a
// byte of a multi-byte character, or one of the three markup characters given.
bool MayNeedEscape(std::uint64_t word, char a, char b, char c) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL, kHigh = 0x8080808080808080ULL;
  const auto zeroIn = [](std::uint64_t v) { return (v - kOnes) & ~v & kHigh; };
  const std::uint64_t below = (word - kOnes * 0x20) & ~word & kHigh;  // a byte under 0x20
  return ((word & kHigh) | below | zeroIn(word ^ (kOnes * static_cast<unsigned char>(a))) |
          zeroIn(word ^ (kOnes * static_cast<unsigned char>(b))) |
          zeroIn(word ^ (kOnes * static_cast<unsigned char>(c)))) != 0;
}

// The end of the run of plain bytes of text from i, eight bytes at a time where it can.
std::size_t PlainEnd(std::string_view text, std::size_t i,
                     const std::array<std::uint8_t, 256>& table, bool attribute) {
  const char third = attribute ? '"' : '>';
  for (;;) {
    for (std::uint64_t word; i + 8 <= text.size(); i += 8) {
      std::memcpy(&word, text.data() + i, 8);
      if (MayNeedEscape(word, '&', '<', third)) break;
    }
    const std::size_t stop = std::min(text.size(), i + 8);
    while (i < stop && table[static_cast<unsigned char>(text[i])] == kPlain) ++i;
    if (i < stop || i == text.size()) return i;
  }
}

// Writes text escaped by table, made safe first under TTextRule::kXmlSafe, at out, which has
// room for kWidest bytes for each byte of text; returns the length written.
std::size_t PutEscaped(char* const out, std::string_view text,
                       const std::array<std::uint8_t, 256>& table, TTextRule rule) {
  const bool safe = rule == TTextRule::kXmlSafe;
  const bool attribute = &table == &kBytes.Attribute;
  char* at = out;
  const auto put = [&at](const char* bytes, std::size_t size) {
    std::memcpy(at, bytes, size);
    at += size;
  };
  std::size_t copied = 0;  // text before this index is written
  std::size_t i = 0;
  for (;;) {
    i = PlainEnd(text, i, table, attribute);
    put(text.data() + copied, i - copied);
    if (i == text.size()) return static_cast<std::size_t>(at - out);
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
        char32_t code = 0;
        const std::size_t length = safe ? DecodeUtf8(text, i, code) : 1;
        if (!safe || (length != 0 && IsXmlChar(code))) {
          put(text.data() + i, safe ? length : 1);
          i += safe ? length : 1;
        } else {
          put(kReplacement.data(), kReplacement.size());
          i += length == 0 ? 1 : length;
        }
      }
    }
    copied = i;
  }
}

std::string_view UpToNul(std::string_view text) {
  return text.substr(0, std::min(text.find('\0'), text.size()));
}

}  // namespace

// The document ------------------------------------------------------------------------------------

namespace {

constexpr std::string_view kDeclaration = R"(<?xml version="1.0" encoding="UTF-8"?>)";
// What the text grows by at least: growing zero-fills the new room.
constexpr std::size_t kStep = 64 * 1024;

}  // namespace

char* TXMLBuilder::Room(std::size_t size) {
  if (FText.size() - FUsed < size) FText.resize(FUsed + size + kStep);
  return FText.data() + FUsed;
}

void TXMLBuilder::Put(std::string_view bytes) {
  std::memcpy(Room(bytes.size()), bytes.data(), bytes.size());
  FUsed += bytes.size();
}

void TXMLBuilder::Put(char c) {
  *Room(1) = c;
  ++FUsed;
}

void TXMLBuilder::PutEscaped(std::string_view text, bool attribute, TTextRule rule) {
  char* const at = Room(text.size() * kWidest);
  FUsed += xml::PutEscaped(at, text, attribute ? kBytes.Attribute : kBytes.Text, rule);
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
  // As the document layer decides, on the whole text: a load drops a text of white space alone
  // but keeps a CDATA section.
  if (!text.empty() && text.find_first_not_of(" \t\n") == std::string_view::npos) {
    FBuilder->Put("<![CDATA[");
    FBuilder->Put(text);
    FBuilder->Put("]]>");
  } else {
    FBuilder->PutEscaped(text, /*attribute=*/false, rule);
  }
}

void TBuiltElement::SetAttribute(std::string_view name, std::string_view value, TTextRule rule) {
  TXMLBuilder::TOpen& element = FBuilder->Reach(*this);
  const std::string_view written = FBuilder->Written();
  if (!element.InStartTag)
    throw std::logic_error("The element <" + NameOf(written, element.Start, element.NameLength) +
                           "> has content already");
  name = UpToNul(name);
  // Values escape their quotes, so ` name="` within the start tag is that attribute.
  const std::string_view tag = written.substr(element.Start);
  for (std::size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
    if (at > 0 && tag[at - 1] == ' ' && tag.substr(at + name.size()).starts_with("=\""))
      throw std::logic_error("The element <" + NameOf(written, element.Start, element.NameLength) +
                             "> has an attribute " + std::string(name) + " already");
  }
  FBuilder->Put(' ');
  FBuilder->Put(name);
  FBuilder->Put("=\"");
  FBuilder->PutEscaped(value, /*attribute=*/true, rule);
  FBuilder->Put('"');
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
