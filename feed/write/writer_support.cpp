// Pieces the writers share: document head, generator comment, element helpers, the item
// selection rule and the date texts.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cwchar>

#include "feed/write/writer_support_p.h"

namespace simplerss::writer {

namespace {

void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

bool IsXmlChar(char32_t code) {
  if (code < 0x20) return code == 0x09 || code == 0x0A || code == 0x0D;
  return (code < 0xD800) || (code >= 0xE000 && code <= 0xFFFD) ||
         (code >= 0x10000 && code <= 0x10FFFF);
}

// Length of the well-formed UTF-8 sequence at text[i] and its code point; 0 when the bytes
// there are not one (bad lead or continuation byte, cut short, overlong, surrogate).
std::size_t DecodeUtf8(std::string_view text, std::size_t i, char32_t& code) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  std::size_t length;
  char32_t minimum;
  if (lead < 0x80) {
    code = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, minimum = 0x80, code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, minimum = 0x800, code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, minimum = 0x10000, code = lead & 0x07;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i + k) & 0x3F);
  }
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

// Zones -------------------------------------------------------------------------------------

struct TNamedZone {
  std::string_view Name;
  int Minutes;
  bool RFC822;  // kept as written in RSS: RFC 822's own names, and UTC, which every reader knows
};

constexpr TNamedZone kNamedZones[] = {
    {"UT", 0, true},       {"GMT", 0, true},      {"Z", 0, true},       {"UTC", 0, true},
    {"EST", -300, true},   {"EDT", -240, true},   {"CST", -360, true},  {"CDT", -300, true},
    {"MST", -420, true},   {"MDT", -360, true},   {"PST", -480, true},  {"PDT", -420, true},
    {"AST", -240, false},  {"ADT", -180, false},  {"NST", -210, false}, {"NDT", -150, false},
    {"AKST", -540, false}, {"AKDT", -480, false}, {"HST", -600, false}, {"WET", 0, false},
    {"WEST", 60, false},   {"BST", 60, false},    {"CET", 60, false},   {"CEST", 120, false},
    {"MET", 60, false},    {"MEST", 120, false},  {"EET", 120, false},  {"EEST", 180, false},
    {"MSK", 180, false},   {"SGT", 480, false},   {"HKT", 480, false},  {"AWST", 480, false},
    {"JST", 540, false},   {"KST", 540, false},   {"ACST", 570, false}, {"ACDT", 630, false},
    {"AEST", 600, false},  {"AEDT", 660, false},  {"NZST", 720, false}, {"NZDT", 780, false},
};

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return (x >= 'a' && x <= 'z' ? x - 32 : x) == (y >= 'a' && y <= 'z' ? y - 32 : y);
  });
}

const TNamedZone* FindNamedZone(std::string_view zone) {
  for (const TNamedZone& named : kNamedZones) {
    if (EqualsIgnoreCase(zone, named.Name)) return &named;
  }
  return nullptr;
}

bool IsDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "+hhmm", "+hh:mm" or "+hh", either sign, hours below 24 and minutes below 60.
std::optional<int> NumericOffset(std::string_view zone) {
  if (zone.size() < 3 || (zone[0] != '+' && zone[0] != '-')) return std::nullopt;
  std::string_view hours = zone.substr(1, 2), minutes = zone.substr(3);
  if (minutes.starts_with(':') && minutes.size() == 3) minutes.remove_prefix(1);
  if (!IsDigits(hours) || !IsDigits(minutes) || (minutes.size() != 0 && minutes.size() != 2))
    return std::nullopt;
  const int h = (hours[0] - '0') * 10 + (hours[1] - '0');
  const int m = minutes.empty() ? 0 : (minutes[0] - '0') * 10 + (minutes[1] - '0');
  if (h > 23 || m > 59) return std::nullopt;
  return (zone[0] == '-' ? -1 : 1) * (h * 60 + m);
}

// "+hhmm" (RFC 822) or "+hh:mm" (W3C).
std::string OffsetText(int minutes, bool colon) {
  char text[8];
  const int magnitude = minutes < 0 ? -minutes : minutes;
  std::snprintf(text, sizeof text, colon ? "%c%02d:%02d" : "%c%02d%02d", minutes < 0 ? '-' : '+',
                magnitude / 60, magnitude % 60);
  return text;
}

// The index of the first byte of text that is not a printable ASCII character, a tab, a line
// feed or a carriage return; text.size() when there is none (the common case, checked fast).
std::size_t FirstNonPlainByte(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    if ((byte < 0x20 && byte != 0x09 && byte != 0x0A && byte != 0x0D) || byte >= 0x7F) return i;
  }
  return text.size();
}

// RFC 822 keeps its own zone names, its military letters and "+hhmm" as written.
bool IsRFC822Zone(std::string_view zone) {
  if (const TNamedZone* named = FindNamedZone(zone)) return named->RFC822;
  if (zone.size() == 1) return (zone[0] >= 'A' && zone[0] <= 'Z' && zone[0] != 'J');
  return zone.size() == 5 && (zone[0] == '+' || zone[0] == '-') && IsDigits(zone.substr(1)) &&
         NumericOffset(zone);
}

}  // namespace

bool IsAbsoluteIRI(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == 0 || colon == std::string_view::npos || colon + 1 == text.size()) return false;
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  const auto schemeChar = [&](char c) {
    return letter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
  };
  if (!letter(text[0]) || !std::all_of(text.begin(), text.begin() + colon, schemeChar))
    return false;
  return std::none_of(text.begin(), text.end(), [](char c) {
    switch (c) {
      case '<':
      case '>':
      case '"':
      case '{':
      case '}':
      case '|':
      case '\\':
      case '^':
      case '`':
      case 0x7F:
        return true;
      default:
        return static_cast<unsigned char>(c) <= 0x20;
    }
  });
}

bool IsLanguageTag(std::string_view text) {
  std::size_t start = 0;
  for (bool first = true;; first = false) {
    const std::size_t end = std::min(text.find('-', start), text.size());
    const std::string_view part = text.substr(start, end - start);
    if (part.empty() || part.size() > 8) return false;
    for (const char c : part) {
      const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
      if (!letter && (first || c < '0' || c > '9')) return false;
    }
    if (end == text.size()) return true;
    start = end + 1;
  }
}

std::optional<int> ZoneOffsetMinutes(std::string_view zone) {
  if (const TNamedZone* named = FindNamedZone(zone)) return named->Minutes;
  return NumericOffset(zone);
}

std::string RFC822Text(const TRFC822DateTime& date) {
  std::string text = date.FormatRFC822();
  const std::string& zone = date.TimeZone();
  if (IsRFC822Zone(zone)) return text;
  text.resize(text.size() - zone.size());
  const std::optional<int> offset = ZoneOffsetMinutes(zone);
  return text + (offset ? OffsetText(*offset, false) : "-0000");
}

std::string W3CText(const TRFC822DateTime& date) {
  const TDateTimeParts p = DecodeDateTime(date.DateTime());
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", p.Year, p.Month, p.Day, p.Hour,
                p.Minute, p.Second);
  const std::optional<int> offset = ZoneOffsetMinutes(date.TimeZone());
  if (!offset) return text + std::string("-00:00");
  return text + (*offset == 0 ? std::string("Z") : OffsetText(*offset, true));
}

std::string XmlSafeText(std::string_view text) {
  std::string safe;
  std::size_t copied = 0;  // text before this index is already in safe (or needs no copy)
  for (std::size_t i = FirstNonPlainByte(text); i < text.size();) {
    char32_t code = 0;
    const std::size_t length = DecodeUtf8(text, i, code);
    if (length != 0 && IsXmlChar(code)) {
      i += length;
      continue;
    }
    safe.append(text.substr(copied, i - copied)).append(kReplacement);
    i += length == 0 ? 1 : length;
    copied = i;
  }
  if (copied == 0) return std::string(text);
  return safe.append(text.substr(copied));
}

// Plain ASCII needs no check and no copy.
void SetText(TXMLNode element, std::string_view text) {
  if (FirstNonPlainByte(text) == text.size())
    element.SetNodeValue(text);
  else
    element.SetNodeValue(XmlSafeText(text));
}

void SetAttribute(TXMLNode element, std::string_view name, std::string_view value) {
  if (FirstNonPlainByte(value) == value.size())
    element.SetAttribute(name, value);
  else
    element.SetAttribute(name, XmlSafeText(value));
}

std::string FormatLocalTimestamp(std::time_t moment) {
  std::tm local{};
  localtime_r(&moment, &local);
  // The wide form gives the locale's names as code points whatever its character set, so a
  // Latin-1 locale cannot put bytes into the document that are not UTF-8.
  std::array<wchar_t, 128> buffer{};
  const std::size_t length =
      std::wcsftime(buffer.data(), buffer.size(), L"%a, %d %b %Y %H:%M:%S", &local);
  std::string text;
  for (std::size_t i = 0; i < length; ++i) AppendUtf8(text, static_cast<char32_t>(buffer[i]));
  return text;
}

std::string GeneratorCommentText() {
  return "XML Generated by SimpleRSS " + std::string(LibraryAddress) + " at " +
         FormatLocalTimestamp(std::time(nullptr));
}

TXMLDocument& StartDocument(TSimpleRSS& simpleRSS) {
  simpleRSS.ClearXML();
  TXMLDocument& document = *simpleRSS.XMLFile();
  document.ChildNodes().Add(
      document.CreateNode("xml", TNodeType::ntProcessingInstr, "version=\"1.0\""));
  return document;
}

void AppendComment(TXMLDocument& document, TXMLNode parent, std::string_view text) {
  parent.ChildNodes().Add(document.CreateNode(text, TNodeType::ntComment));
}

TXMLNode ChildByName(TXMLNode parent, std::string_view name) {
  for (const pugi::xml_node child : parent.Raw().children()) {
    if (child.type() == pugi::node_element && name == child.name()) return TXMLNode(child);
  }
  return parent.AddChild(name);
}

TXMLNode WriteElement(TXMLNode parent, std::string_view name, std::string_view text) {
  TXMLNode element = ChildByName(parent, name);
  SetText(element, text);
  return element;
}

TXMLNode AddElement(TXMLNode parent, std::string_view name) { return parent.AddChild(name); }

bool IsWrittenItem(const TRSSItem& item) {
  return item.IncludeTitle() || item.IncludeDescription();
}

std::string LanguageText(const TRSSChannelOpt& optional) {
  return optional.Language() == langX ? optional.XLang() : LanguageToStr(optional.Language());
}

bool AnyItemParts(const std::vector<const TRSSItem*>& items, unsigned kinds) {
  for (const TRSSItem* item : items) {
    const bool named = !item->Author()->Name().empty();
    if (!item->HasParts()) {
      if ((kinds & kAllCreators) && named) return true;
      continue;
    }
    const TRSSItemParts& parts = *item->Parts();
    if ((kinds & kContent) && parts.HasContent() && !parts.Content()->Binary()) return true;
    if ((kinds & kAllCreators) && (parts.HasAuthors() || named)) return true;
    if ((kinds & kCreators) && parts.HasAuthors() &&
        parts.Authors()->Count() > (named || !item->Author()->EMail().empty() ? 1 : 0))
      return true;
    if ((kinds & kMedia) &&
        (parts.MediaContents()->Count() > 0 || parts.MediaThumbnails()->Count() > 0 ||
         !parts.MediaDescription().empty()))
      return true;
  }
  return false;
}

namespace {

void AddMediaFiles(TXMLNode itemNode, const TRSSFiles& files, std::string_view name) {
  for (const TRSSFile* file : files) {
    TXMLNode element = AddElement(itemNode, name);
    SetAttribute(element, "url", file->URL());
    if (!file->Type().empty()) SetAttribute(element, "type", file->Type());
    if (!file->Medium().empty()) SetAttribute(element, "medium", file->Medium());
    if (file->Length()) SetAttribute(element, "fileSize", std::to_string(*file->Length()));
  }
}

}  // namespace

void AddItemParts(TXMLNode itemNode, const TRSSItem& item, bool withAuthorElement) {
  const bool hasAuthor = !item.Author()->Name().empty() || !item.Author()->EMail().empty();
  if (!item.HasParts()) {
    if (!withAuthorElement && !item.Author()->Name().empty())
      SetText(AddElement(itemNode, "dc:creator"), item.Author()->Name());
    return;
  }
  const TRSSItemParts& parts = *item.Parts();
  if (parts.HasContent() && !parts.Content()->Binary())
    SetText(AddElement(itemNode, "content:encoded"), parts.Content()->Value());
  if (parts.HasAuthors()) {
    const TRSSPeople& authors = *parts.Authors();
    // The first of Authors is the item's Author: as its own text where no author element
    // carries it.
    if (!withAuthorElement && !item.Author()->Name().empty())
      SetText(AddElement(itemNode, "dc:creator"), item.Author()->Name());
    const bool firstWritten = hasAuthor && (withAuthorElement || !item.Author()->Name().empty());
    for (int i = firstWritten ? 1 : 0; i < authors.Count(); ++i) {
      const TRSSPerson& person = *authors.Items(i);
      SetText(AddElement(itemNode, "dc:creator"),
              person.Name().empty() ? person.EMail() : person.Name());
    }
  } else if (!withAuthorElement && !item.Author()->Name().empty()) {
    SetText(AddElement(itemNode, "dc:creator"), item.Author()->Name());
  }
  AddMediaFiles(itemNode, *parts.MediaContents(), "media:content");
  AddMediaFiles(itemNode, *parts.MediaThumbnails(), "media:thumbnail");
  if (!parts.MediaDescription().empty())
    SetText(AddElement(itemNode, "media:description"), parts.MediaDescription());
}

}  // namespace simplerss::writer
