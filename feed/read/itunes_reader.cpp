// The iTunes podcast reader: the RSS reader with the iTunes rows added to its channel table
// (after "docs") and to its item rows (after "link").
#include <optional>

#include "feed/model/errors.h"
#include "feed/model/simple_rss_const.h"
#include "feed/model/text.h"
#include "feed/feed_component.h"
#include "feed/read/rss_reader_p.h"

namespace simplerss {

namespace {

// Category := the text attribute; the first nested itunes:category gives SubCategory the same
// way. Both are read before either is stored: a category without its text is left out.
void ReadiTunesCategory(TXMLNode element, TiTunesCategory* category) {
  std::string name = RequiredAttributeText(element, "text");
  std::optional<std::string> subCategory;
  if (const TXMLNode nested = FindChild(element, "itunes:category"))
    subCategory = RequiredAttributeText(nested, "text");
  category->SetCategory(std::move(name));
  if (subCategory) category->SetSubCategory(std::move(*subCategory));
}

// "yes" and "true" say explicit; "no", "false", "clean", an empty element or anything else
// do not.
bool IsExplicit(TXMLNode element) {
  const std::string value = Text(element);
  return value == SimpleRSSConst::YesText || value == SimpleRSSConst::TrueText;
}

// The address in the href attribute, as podcasts write it; the element's text without one.
std::string ImageAddress(TXMLNode element) {
  const TXMLNode href = FindAttribute(element, "href");
  return href ? Text(href) : Text(element);
}

// Seconds ("3725"), minutes and seconds ("62:05") or hours, minutes and seconds ("1:02:05"),
// the last part perhaps with a fraction (dropped); stored as hours, minutes and seconds. An
// empty element leaves the duration alone. Throws EConvertError "'<text>' is not a valid
// duration" for anything else.
void ReadDuration(TXMLNode element, TiTunesDuration* duration) {
  const std::string text = Text(element);
  std::string_view rest = TrimControl(text);
  if (rest.empty()) return;
  if (const std::size_t dot = rest.find('.'); dot != std::string_view::npos) {
    const std::string_view fraction = rest.substr(dot + 1);
    if (fraction.find_first_not_of("0123456789") != std::string_view::npos)
      throw EConvertError("'" + text + "' is not a valid duration");
    rest = rest.substr(0, dot);
  }
  std::int64_t seconds = 0;
  int parts = 0;
  for (;;) {
    const std::size_t colon = rest.find(':');
    const std::string_view part = rest.substr(0, colon);
    const int value = StrToIntDef(part, -1);
    if (++parts > 3 || part.empty() || part.front() == ' ' || value < 0)
      throw EConvertError("'" + text + "' is not a valid duration");
    seconds = seconds * 60 + value;
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  if (seconds / 3600 > INT32_MAX) throw EConvertError("'" + text + "' is not a valid duration");
  duration->SetHour(static_cast<int>(seconds / 3600));
  duration->SetMinute(static_cast<int>(seconds / 60 % 60));
  duration->SetSecond(static_cast<int>(seconds % 60));
}

TiTunesChannelExtra* Extra(TReading& r) { return r.Channel()->iTunes(); }

constexpr TElementRow kChannelRows[] = {
    {"itunes:author", [](TXMLNode e, TReading& r) { Extra(r)->SetAuthor(Text(e)); }},
    {"itunes:block", [](TXMLNode, TReading& r) { Extra(r)->SetBlock(true); }},
    {"itunes:category",
     [](TXMLNode e, TReading& r) { ReadiTunesCategory(e, Extra(r)->Category()); }},
    {"itunes:explicit", [](TXMLNode e, TReading& r) { Extra(r)->SetExplict(IsExplicit(e)); }},
    {"itunes:keywords", [](TXMLNode e, TReading& r) { Extra(r)->SetKeyWordsText(Text(e)); }},
    // Both parts read first: an owner without its name or e-mail address is left out.
    {"itunes:owner",
     [](TXMLNode e, TReading& r) {
       std::string name = RequiredChildText(e, "itunes:name");
       std::string email = RequiredChildText(e, "itunes:email");
       Extra(r)->Owner()->SetName(std::move(name));
       Extra(r)->Owner()->SetEmailAddress(std::move(email));
     }},
    {"itunes:subtitle", [](TXMLNode e, TReading& r) { Extra(r)->SetSubtitle(Text(e)); }},
    {"itunes:summary", [](TXMLNode e, TReading& r) { Extra(r)->SetSummary(Text(e)); }},
    {"itunes:image", [](TXMLNode e, TReading& r) { Extra(r)->SetImage(ImageAddress(e)); }},
};

constexpr TItemRow kItemRows[] = {
    {"itunes:author", [](TXMLNode e, TRSSItem* i) { i->iTunes()->SetAuthor(Text(e)); }},
    {"itunes:block", [](TXMLNode, TRSSItem* i) { i->iTunes()->SetBlock(true); }},
    {"itunes:category",
     [](TXMLNode e, TRSSItem* i) { ReadiTunesCategory(e, i->iTunes()->Category()); }},
    {"itunes:explicit", [](TXMLNode e, TRSSItem* i) { i->iTunes()->SetExplict(IsExplicit(e)); }},
    {"itunes:keywords", [](TXMLNode e, TRSSItem* i) { i->iTunes()->SetKeyWordsText(Text(e)); }},
    {"itunes:subtitle", [](TXMLNode e, TRSSItem* i) { i->iTunes()->SetSubtitle(Text(e)); }},
    {"itunes:summary", [](TXMLNode e, TRSSItem* i) { i->iTunes()->SetSummary(Text(e)); }},
    {"itunes:duration", [](TXMLNode e, TRSSItem* i) { ReadDuration(e, i->iTunes()->Duration()); }},
};

void ReadiTunesItem(TXMLNode element, TReading& reading) {
  static const std::vector<TItemRow> rows = RSSItemRows(kItemRows);
  ReadItem(element, reading, RSSItemTable(rows));
}

}  // namespace

void TSimpleParseriTunes::Parse() {
  static const std::vector<TElementRow> rows = RSSChannelRows(ReadiTunesItem, kChannelRows);
  TReading reading(FSimpleRSS, Warnings(), FSimpleRSS->Strict());
  ReadRSSDocument(reading, rows);
}

}  // namespace simplerss
