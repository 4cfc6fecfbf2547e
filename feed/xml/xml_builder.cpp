// Elements written straight into text. The escapes are those of the document layer's save
// (pugixml's output with carriage returns of texts as references); tests/xml/xml_builder_test.cpp
// holds the two side by side.
#include "feed/xml/xml_builder_p.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

#include "feed/model/text.h"

namespace simplerss::xml {

namespace {

// Escapes ------------------------------------------------------------------------------------------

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

void AppendReference(std::string& out, unsigned char c) {
  switch (c) {
    case '&':
      out.append("&amp;");
      return;
    case '<':
      out.append("&lt;");
      return;
    case '>':
      out.append("&gt;");
      return;
    case '"':
      out.append("&quot;");
      return;
    default: {  // a control character, as two decimal digits
      const char reference[5] = {'&', '#', static_cast<char>('0' + c / 10),
                                 static_cast<char>('0' + c % 10), ';'};
      out.append(reference, sizeof reference);
    }
  }
}

// Appends text escaped by table, made safe first under TTextRule::kXmlSafe.
void AppendEscaped(std::string& out, std::string_view text, const std::array<std::uint8_t, 256>& table,
                   TTextRule rule) {
  const bool safe = rule == TTextRule::kXmlSafe;
  std::size_t copied = 0;  // text before this index is in out
  std::size_t i = 0;
  for (;;) {
    while (i < text.size() && table[static_cast<unsigned char>(text[i])] == kPlain) ++i;
    out.append(text.data() + copied, i - copied);
    if (i == text.size()) return;
    const unsigned char c = static_cast<unsigned char>(text[i]);
    switch (table[c]) {
      case kReference:
        AppendReference(out, c);
        ++i;
        break;
      case kEnd:
        if (!safe) return;
        out.append(kReplacement);
        ++i;
        break;
      case kUnsafe:
        if (safe)
          out.append(kReplacement);
        else
          AppendReference(out, c);
        ++i;
        break;
      default: {  // kWide
        char32_t code = 0;
        const std::size_t length = safe ? DecodeUtf8(text, i, code) : 1;
        if (!safe || (length != 0 && IsXmlChar(code))) {
          out.append(text.data() + i, safe ? length : 1);
          i += safe ? length : 1;
        } else {
          out.append(kReplacement);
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

// The document ----------------------------------------------------------------------------------

void TXMLBuilder::AppendProcessingInstruction(std::string_view target, std::string_view data) {
  target = UpToNul(target);
  data = UpToNul(data);
  if (!FStarted && target != "xml") FText.append(R"(<?xml version="1.0" encoding="UTF-8"?>)");
  FStarted = true;
  CloseTo(0);
  FText.append("<?").append(target);
  if (!data.empty()) FText.append(" ").append(data);
  FText.append("?>");
}

TBuiltElement TXMLBuilder::AddChild(std::string_view name) {
  if (!FStarted) FText.append(R"(<?xml version="1.0" encoding="UTF-8"?>)");
  FStarted = true;
  if (FOpen.empty()) FOpen.push_back({0, 0, FSerial++, false, true});
  CloseTo(0);
  return Open(1, name);
}

std::string TXMLBuilder::Finish() {
  if (!FStarted) FText.append(R"(<?xml version="1.0" encoding="UTF-8"?>)");
  CloseTo(0);
  FOpen.clear();
  FStarted = false;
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
      FText.append("/>");
    } else {
      // The name is in the start tag: copy it from there, with room made first.
      FText.reserve(FText.size() + open.NameLength + 3);
      FText.append("</");
      FText.append(FText.data() + open.Start + 1, open.NameLength);
      FText.push_back('>');
    }
    FOpen.pop_back();
  }
}

void TXMLBuilder::BeginContent(TOpen& element) {
  if (element.InStartTag) FText.push_back('>');
  element.InStartTag = false;
  element.HasContent = true;
}

TBuiltElement TXMLBuilder::Open(std::size_t depth, std::string_view name) {
  name = UpToNul(name);
  FOpen.push_back({FText.size(), name.size(), FSerial, true, false});
  FText.push_back('<');
  FText.append(name);
  return TBuiltElement(this, depth, FSerial++);
}

// Elements ---------------------------------------------------------------------------------------

namespace {

std::string NameOf(const std::string& text, std::size_t start, std::size_t length) {
  return text.substr(start + 1, length);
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
                           NameOf(FBuilder->FText, element.Start, element.NameLength) +
                           "> has content already");
  FBuilder->BeginContent(element);
  // As the document layer decides, on the whole text: a load drops a text of white space alone
  // but keeps a CDATA section.
  std::string& out = FBuilder->FText;
  if (!text.empty() && text.find_first_not_of(" \t\n") == std::string_view::npos) {
    out.append("<![CDATA[").append(text).append("]]>");
  } else {
    AppendEscaped(out, text, kBytes.Text, rule);
  }
}

void TBuiltElement::SetAttribute(std::string_view name, std::string_view value, TTextRule rule) {
  TXMLBuilder::TOpen& element = FBuilder->Reach(*this);
  std::string& out = FBuilder->FText;
  if (!element.InStartTag)
    throw std::logic_error("The element <" + NameOf(out, element.Start, element.NameLength) +
                           "> has content already");
  name = UpToNul(name);
  // Values escape their quotes, so ` name="` within the start tag is that attribute.
  const std::string_view tag = std::string_view(out).substr(element.Start);
  for (std::size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
    if (at > 0 && tag[at - 1] == ' ' && tag.substr(at + name.size()).starts_with("=\""))
      throw std::logic_error("The element <" + NameOf(out, element.Start, element.NameLength) +
                             "> has an attribute " + std::string(name) + " already");
  }
  out.push_back(' ');
  out.append(name).append("=\"");
  AppendEscaped(out, value, kBytes.Attribute, rule);
  out.push_back('"');
}

void TBuiltElement::DeclareNamespace(std::string_view prefix, std::string_view uri) {
  SetAttribute(prefix.empty() ? std::string("xmlns") : "xmlns:" + std::string(prefix), uri);
}

void TBuiltElement::AppendComment(std::string_view text) {
  FBuilder->BeginContent(FBuilder->Reach(*this));
  FBuilder->FText.append("<!--").append(UpToNul(text)).append("-->");
}

}  // namespace simplerss::xml
