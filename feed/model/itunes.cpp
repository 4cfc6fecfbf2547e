// The iTunes extension objects and their keyword, explicit and duration text forms.
#include "feed/model/itunes.h"

#include "feed/model/simple_rss_const.h"
#include "feed/model/text.h"

namespace simplerss {

namespace {

// Turns the iTunes data of channels and items into text and back. The free functions split keyword
// text into an owned collection, appending to what it already holds, and join it again; both
// extension classes delegate their keyword, summary and explicit handling to these functions. The
// extensions also create their default parts in the constructor, so the keyword setters can pass
// the list on without a null check.
constexpr std::size_t kMaxSummaryLength = 4000;

// The first 4000 characters of text, never cutting a character in half.
TText LimitSummary(TText text) {
  // A text of exactly 4000 characters is returned whole; only character 4001 triggers the cut.
  if (Utf8Length(text) <= kMaxSummaryLength) return text;
  return Utf8Substr(text, 0, kMaxSummaryLength);
}

std::string ExplicitText(bool value) {
  return std::string(value ? SimpleRSSConst::YesText : SimpleRSSConst::NoText);
}

}  // namespace

TExplicitState ExplicitStateOf(std::string_view text) {
  const std::string_view value = TrimBlanks(text);
  // Empty or blank text matches neither list and ends as esUnknown, so a missing statement stays
  // distinct from esClean.
  for (const std::string_view yes : {"yes", "true", "explicit"})
    if (EqualsIgnoreCase(value, yes)) return esExplicit;
  for (const std::string_view no : {"no", "false", "clean"})
    if (EqualsIgnoreCase(value, no)) return esClean;
  return esUnknown;
}

// Keyword texts

void StrToKeyWords(const std::string& text, TiTunesKeywords* keywords) {
  std::string_view rest = TrimControl(text);
  // Without this return, blank text would reach the final Add() and store one empty keyword.
  if (rest.empty()) return;
  // Each pass stores the word before the next blank, so "a  b" gives "a", "" and then "b" from the
  // line after the loop. A comma stays part of its word: "a, b" gives "a," and "b".
  for (size_t blank; (blank = rest.find(' ')) != std::string_view::npos;
       rest.remove_prefix(blank + 1))
    keywords->Add()->SetValue(std::string(rest.substr(0, blank)));
  keywords->Add()->SetValue(std::string(rest));
}

void CommaTextToKeyWords(const std::string& text, TiTunesKeywords* keywords) {
  ForEachCommaKeyword(text, [&](std::string_view keyword) { keywords->Add()->SetValue(keyword); });
}

std::string KeyWordsToCommaText(const TiTunesKeywords* keywords) {
  std::string text;
  for (const TiTunesKeyword* keyword : *keywords) {
    // Tests the position, not whether text is still empty, so an empty first keyword keeps its
    // separator: "" and "b" give ",b".
    if (keyword->Index() > 0) text += ',';
    text += keyword->Value();
  }
  // A lone keyword holding a blank would read back as several.
  if (keywords->Count() == 1 && text.find(' ') != std::string::npos) text += ',';
  return text;
}

std::string KeyWordsToStr(const TiTunesKeywords* keywords) {
  std::string text;
  for (const TiTunesKeyword* keyword : *keywords) {
    if (keyword->Index() > 0) text += ' ';
    text += keyword->Value();
  }
  return text;
}

std::string ItemKeyWordsToStr(const TiTunesKeywords* keywords) {
  std::string text;
  for (const TiTunesKeyword* keyword : *keywords) {
    text += ' ';
    text += keyword->Value();
  }
  return text;
}

// Duration

std::string TiTunesDuration::Duration() const {
  const auto padded = [](int value) { return (value < 10 ? "0" : "") + std::to_string(value); };
  return std::to_string(FHour) + ':' + padded(FMinute) + ':' + padded(FSecond);
}

void TiTunesDuration::SetDuration(const std::string& text) {
  std::string_view rest = text;
  // The part before the next colon, after which rest continues. Without a colon the part is
  // empty, so its conversion fails: only hours:minutes:seconds reads.
  const auto take_part = [&rest] {
    const size_t colon = rest.find(':');
    if (colon == std::string_view::npos) return std::string_view();
    std::string_view part = rest.substr(0, colon);
    rest.remove_prefix(colon + 1);
    return part;
  };
  // The order matters, as each call consumes text: "1:05:07" leaves "05:07", then "07". The
  // seconds take all that remains, so a fourth part as in "1:2:3:4" makes "3:4" fail to convert.
  FHour = StrToInt(take_part());
  FMinute = StrToInt(take_part());
  FSecond = StrToInt(rest);
}

// Channel extension

TiTunesChannelExtra::TiTunesChannelExtra() {
  FKeyWords = std::make_unique<TiTunesKeywords>(this);
  FCategory = std::make_unique<TiTunesCategory>();
  FOwner = std::make_unique<TiTunesOwner>();
  FCategories = std::make_unique<TiTunesCategories>(this);
}

TiTunesChannelExtra::~TiTunesChannelExtra() {
  FCategories.reset();
  FOwner.reset();
  FCategory.reset();
  FKeyWords.reset();
}

void TiTunesChannelExtra::SetSummary(TText value) { FSummary = LimitSummary(std::move(value)); }
std::string TiTunesChannelExtra::ExplictText() const {
  // Either source is enough: after SetExplicitState(esExplicit), SetExplict(false) alone still
  // gives "yes".
  return ExplicitText(FExplict || FExplicitState == esExplicit);
}
void TiTunesChannelExtra::SetKeyWordsText(const std::string& text) {
  StrToKeyWords(text, FKeyWords.get());
}
std::string TiTunesChannelExtra::KeyWordsText() const { return KeyWordsToStr(FKeyWords.get()); }

// Item extension

TiTunesItemExtra::TiTunesItemExtra() {
  // Make() builds each part in storage inside this object, so each room may be used only once.
  FCategory = FCategoryRoom.Make();
  FDuration = FDurationRoom.Make();
  FKeyWords = FKeyWordsRoom.Make(this);
}

TiTunesItemExtra::~TiTunesItemExtra() {
  // Default parts are destroyed in place while their rooms still exist; parts adopted through a
  // setter are deleted.
  FKeyWords.reset();
  FDuration.reset();
  FCategory.reset();
}

void TiTunesItemExtra::SetSummary(TText value) { FSummary = LimitSummary(std::move(value)); }
std::string TiTunesItemExtra::ExplictText() const {
  return ExplicitText(FExplict || FExplicitState == esExplicit);
}
void TiTunesItemExtra::SetKeyWordsText(const std::string& text) {
  StrToKeyWords(text, FKeyWords.get());
}

}  // namespace simplerss
