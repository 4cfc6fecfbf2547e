// Pieces the writers share: document head, generator comment, element helpers, named
// identifiers, the item selection rule, and the IRI and language-tag checks.
#include <sodium.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cwchar>

#include "feed/model/text.h"
#include "feed/write/writer_support_p.h"

namespace simplerss::writer {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Follows the character ranges of XML 1.0: surrogates (0xD800 to 0xDFFF), 0xFFFE and 0xFFFF fall
// between the ranges and are refused, while 0x7F is allowed.
bool IsXmlChar(char32_t code) {
  if (code < 0x20) return code == 0x09 || code == 0x0A || code == 0x0D;
  return (code < 0xD800) || (code >= 0xE000 && code <= 0xFFFD) ||
         (code >= 0x10000 && code <= 0x10FFFF);
}

// The index of the first byte of text that is not a printable ASCII character, a tab, a line
// feed or a carriage return; text.size() when there is none (the common case, checked fast).
std::size_t FirstNonPlainByte(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    // 0x7F is legal in XML but still stops the scan. That costs only the slower path, where
    // XmlSafeText decodes it and keeps it.
    if ((byte < 0x20 && byte != 0x09 && byte != 0x0A && byte != 0x0D) || byte >= 0x7F) return i;
  }
  return text.size();
}

}  // namespace

// Tests the shape only: a scheme that starts with a letter, a colon, at least one character after
// it, and none of the characters an IRI must escape. "mailto:x" passes; "//host/x" has no colon
// and fails, as does "1a:b".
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
        // The cast matters where char is signed: bytes of non-ASCII UTF-8 characters would
        // otherwise be negative, compare below 0x20 and be refused, though an IRI may hold them.
        return static_cast<unsigned char>(c) <= 0x20;
    }
  });
}

// Checks each part between hyphens: one to eight characters, letters only in the first, letters or
// digits after it. "en-US" passes; "en-" fails because its last part is empty, and so does an
// empty text.
bool IsLanguageTag(std::string_view text) {
  std::size_t start = 0;
  for (bool first = true;; first = false) {
    // Without a further hyphen find gives npos, the largest value, so min makes the part run to
    // the end of the text.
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

// Copies in runs: good characters only move i on, and a bad one flushes the run before it and adds
// U+FFFD. For 'a', 0x01, 'b' the scan starts at index 1, "a" and the replacement are appended,
// copied becomes 2, and the last append adds "b".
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
    // Length 0 means nothing could be decoded at i. Stepping over one byte keeps the loop moving
    // and gives each such byte its own replacement; a decoded but forbidden character is replaced
    // as a whole.
    i += length == 0 ? 1 : length;
    copied = i;
  }
  // Every replacement leaves copied at 1 or more, so 0 means the text needed none.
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

// Only the value is checked; name is passed on as given and must already be a legal attribute
// name.
void SetAttribute(TXMLNode element, std::string_view name, std::string_view value) {
  if (FirstNonPlainByte(value) == value.size())
    element.SetAttribute(name, value);
  else
    element.SetAttribute(name, XmlSafeText(value));
}

namespace {

// The comment pattern over broken-down time fields. The wide form gives the locale's names as
// code points whatever its character set, so a Latin-1 locale cannot put bytes into the
// document that are not UTF-8.
std::string FormatTimestamp(const std::tm& fields) {
  std::array<wchar_t, 128> buffer{};
  // A result too long for the buffer gives length 0, and so an empty text.
  const std::size_t length =
      std::wcsftime(buffer.data(), buffer.size(), L"%a, %d %b %Y %H:%M:%S", &fields);
  std::string text;
  for (std::size_t i = 0; i < length; ++i) AppendUtf8(text, static_cast<char32_t>(buffer[i]));
  return text;
}

}  // namespace

std::string FormatLocalTimestamp(std::time_t moment) {
  std::tm local{};
  localtime_r(&moment, &local);
  return FormatTimestamp(local);
}

// Unset and empty both count as not given. Anything else that is not a plain non-negative number
// throws, so a mistyped value cannot quietly turn into the current time.
std::optional<std::time_t> SourceDateEpoch() {
  const char* value = std::getenv("SOURCE_DATE_EPOCH");
  if (value == nullptr || *value == '\0') return std::nullopt;
  const std::string_view text(value);
  long long seconds = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  // from_chars stops at the first character it cannot use, so the end check is what refuses "12x".
  // The sign check refuses "-5", which parses, and the round trip through time_t catches values
  // too large for it.
  if (error != std::errc() || end != text.data() + text.size() || text.front() == '-' ||
      static_cast<long long>(static_cast<std::time_t>(seconds)) != seconds)
    throw ESimpleRSSException("SOURCE_DATE_EPOCH is not a number of seconds since 1970: '" +
                              std::string(text) + "'");
  return static_cast<std::time_t>(seconds);
}

// A given moment wins over SOURCE_DATE_EPOCH, which wins over the clock. The text names no time
// zone: only the environment's moment is in UTC, the other two are local time.
std::string GeneratorCommentText(std::optional<std::time_t> moment) {
  std::string when;
  if (moment) {
    when = FormatLocalTimestamp(*moment);
  } else if (const std::optional<std::time_t> fixed = SourceDateEpoch()) {
    // As the reproducible-builds convention asks: that moment, in UTC.
    std::tm utc{};
    gmtime_r(&*fixed, &utc);
    when = FormatTimestamp(utc);
  } else {
    when = FormatLocalTimestamp(std::time(nullptr));
  }
  return "XML Generated by SimpleRSS " + std::string(LibraryAddress) + " at " + when;
}

void AppendGeneratorComment(const TSimpleRSS& simpleRSS, TXMLDocument& document, TXMLNode parent) {
  // With the comment switched off the text is never built, so a malformed SOURCE_DATE_EPOCH does
  // not throw here.
  if (simpleRSS.WriteGeneratorComment()) AppendComment(document, parent, GeneratorCommentText(simpleRSS.GeneratorTime()));
}

TXMLDocument& StartDocument(TSimpleRSS& simpleRSS) {
  simpleRSS.ClearXML();
  TXMLDocument& document = *simpleRSS.XMLFile();
  // The declaration has to come before everything else in the document, so it is added right after
  // clearing. It names no encoding, which makes XML readers assume UTF-8.
  document.ChildNodes().Add(
      document.CreateNode("xml", TNodeType::ntProcessingInstr, "version=\"1.0\""));
  return document;
}

void AppendComment(TXMLDocument& document, TXMLNode parent, std::string_view text) {
  parent.ChildNodes().Add(document.CreateNode(text, TNodeType::ntComment));
}

// Compares the name as written, prefix included, and returns the first match; a new child is added
// only when there is none.
TXMLNode ChildByName(TXMLNode parent, std::string_view name) {
  for (TXMLNode child = parent.FirstChild(); child; child = child.NextSibling()) {
    if (child.NodeType() == TNodeType::ntElement && child.NodeName() == name) return child;
  }
  return parent.AddChild(name);
}

// Writing the same name twice sets the text of one element. Elements that may repeat, such as
// dc:creator, go through AddElement instead.
TXMLNode WriteElement(TXMLNode parent, std::string_view name, std::string_view text) {
  TXMLNode element = ChildByName(parent, name);
  SetText(element, text);
  return element;
}

TXMLNode AddElement(TXMLNode parent, std::string_view name) { return parent.AddChild(name); }

// An unkeyed 16-byte hash of the name, so the same name gives the same identifier on every run.
// Changing any step here changes the identifiers of existing names.
std::string NamedUUID(std::string_view name) {
  unsigned char hash[16];
  crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(name.data()),
                     name.size(), nullptr, 0);
  // Sets the UUID version to 8 (custom) and, in byte 8, the variant bits to binary 10: 0x3A
  // becomes 0x8A, and 0xF1 becomes 0xB1.
  hash[6] = static_cast<unsigned char>((hash[6] & 0x0F) | 0x80);
  hash[8] = static_cast<unsigned char>((hash[8] & 0x3F) | 0x80);
  std::string text = "urn:uuid:";
  for (int i = 0; i < 16; ++i) {
    // Hyphens before bytes 4, 6, 8 and 10 give the usual 8-4-4-4-12 digits.
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02x", hash[i]);
    text += digits;
  }
  return text;
}

// Either one is enough, as RSS 2.0 asks an item for at least a title or a description.
bool IsWrittenItem(const TRSSItem& item) {
  return item.IncludeTitle() || item.IncludeDescription();
}

std::string LanguageText(const TRSSChannelOpt& optional) {
  return optional.Language() == langX ? optional.XLang() : LanguageToStr(optional.Language());
}

// The kinds bits are tested with the same conditions AddItemParts writes by, so the two must
// change together. kAllCreators matches a call without an author element, kCreators one with it.
// Items are not filtered by IsWrittenItem here.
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
    // An Author with a name or mail address accounts for one entry of Authors, so only a second
    // one counts; without either, a single entry is enough.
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
    // Tests whether a length is present, not its value, so a length of 0 is still written.
    if (file->Length()) SetAttribute(element, "fileSize", std::to_string(*file->Length()));
  }
}

}  // namespace

// withAuthorElement says that another element carries the item's Author, so dc:creator is then
// written only for the further authors. Binary content is left out.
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
    // Decides whether entry 0 is already covered. An Author with only a mail address and no author
    // element is not, so the loop starts at 0 and writes the address as dc:creator.
    const bool firstWritten = hasAuthor && (withAuthorElement || !item.Author()->Name().empty());
    for (std::size_t i = firstWritten ? 1 : 0; i < authors.Count(); ++i) {
      const TRSSPerson& person = *authors.Items(i);
      SetText(AddElement(itemNode, "dc:creator"),
              person.Name().empty() ? person.EMail() : person.Name());
    }
  } else if (!withAuthorElement && !item.Author()->Name().empty()) {
    // Parts without an author list fall back to the Author's name, just as an item without parts
    // does.
    SetText(AddElement(itemNode, "dc:creator"), item.Author()->Name());
  }
  AddMediaFiles(itemNode, *parts.MediaContents(), "media:content");
  AddMediaFiles(itemNode, *parts.MediaThumbnails(), "media:thumbnail");
  if (!parts.MediaDescription().empty())
    SetText(AddElement(itemNode, "media:description"), parts.MediaDescription());
}

}  // namespace simplerss::writer
