// The iTunes extension: keyword texts, the explicit text, the summary limit and durations.
#include "feed/model/itunes.h"

#include <gtest/gtest.h>

#include <vector>

#include "feed/model/errors.h"
#include "tests/support/exception_message.h"

namespace simplerss {
namespace {

// Checks the texts that the iTunes extension reads and writes: keyword lists, the explicit mark,
// the summary and durations. Most tests are tables that set an input beside its expected result
// and take a fresh object for each row. That matters for keywords, since setting their text
// appends to what the list holds. Values flattens a list into strings so that it can be compared
// in order, and Repeat builds texts of a known number of characters.
std::vector<std::string> Values(const TiTunesKeywords* keywords) {
  std::vector<std::string> values;
  for (const TiTunesKeyword* keyword : *keywords) values.emplace_back(keyword->Value());
  return values;
}

// Counts units and not bytes: 5000 times a four-byte character gives 20000 bytes. Zero or fewer
// times gives an empty text.
std::string Repeat(const std::string& text, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += text;
  return result;
}

TEST(iTunes, FreshExtensionsHoldTheirDefaults) {
  const TiTunesChannelExtra channel;
  EXPECT_EQ(channel.ExplictText(), "no");
  EXPECT_FALSE(channel.Block());
  EXPECT_EQ(channel.KeyWords()->Count(), 0);
  // Even through a const extension the list names its owner, unlike an item's categories, which
  // read as an ownerless shared list until they are made.
  EXPECT_EQ(channel.KeyWords()->Owner(), &channel);
  EXPECT_EQ(channel.Owner()->Name(), "");
  EXPECT_EQ(channel.Category()->Category(), "");

  const TiTunesItemExtra item;
  EXPECT_EQ(item.ExplictText(), "no");
  EXPECT_EQ(item.Duration()->Duration(), "0:00:00");
  EXPECT_EQ(item.KeyWords()->Owner(), &item);
}

TEST(iTunes, ExplictTextFollowsTheFlag) {
  TiTunesChannelExtra channel;
  channel.SetExplict(true);
  EXPECT_EQ(channel.ExplictText(), "yes");
  TiTunesItemExtra item;
  item.SetExplict(true);
  EXPECT_EQ(item.ExplictText(), "yes");
}

// Blanks around the word and its case are ignored, but the whole word must match: "yes!" and "not
// explicit" are unknown, and so is an empty text.
TEST(iTunes, ExplicitStateOfReadsCaseAndBlanksLeniently) {
  const struct {
    const char* Text;
    TExplicitState State;
  } cases[] = {
      {"yes", esExplicit},      {"YES", esExplicit}, {" true\n", esExplicit},
      {"Explicit", esExplicit}, {"no", esClean},     {"FALSE", esClean},
      {"clean", esClean},       {"", esUnknown},     {"maybe", esUnknown},
      {"yes!", esUnknown},      {"y", esUnknown},    {"not explicit", esUnknown},
  };
  for (const auto& c : cases) EXPECT_EQ(ExplicitStateOf(c.Text), c.State) << '"' << c.Text << '"';
}

// A state of esExplicit is written "yes" even where the exact flag is false ("YES" read).
TEST(iTunes, ExplictTextSaysYesForTheExplicitStateToo) {
  TiTunesItemExtra item;
  // The unknown state is the starting one, and it is written "no" just as the clean state is.
  EXPECT_EQ(item.ExplicitState(), esUnknown);
  item.SetExplicitState(esExplicit);
  EXPECT_EQ(item.ExplictText(), "yes");
  item.SetExplicitState(esClean);
  EXPECT_EQ(item.ExplictText(), "no");
  TiTunesChannelExtra channel;
  channel.SetExplicitState(esExplicit);
  EXPECT_EQ(channel.ExplictText(), "yes");
}

// Only the blank character separates. Each blank ends a keyword, so two in a row leave an empty
// one between "news" and "tech". Tabs and line ends are trimmed at the edges yet stay inside a
// keyword.
TEST(iTunes, SetKeyWordsTextSplitsAtBlanksOnlyAndAppends) {
  struct Case {
    const char* text;
    std::vector<std::string> expected;
  } cases[] = {
      {"podcast news  tech", {"podcast", "news", "", "tech"}},
      {"   ", {}},
      {"", {}},
      {"\t single \r\n", {"single"}},
      {"tab\tinside", {"tab\tinside"}},
  };
  for (const auto& c : cases) {
    TiTunesChannelExtra channel;
    channel.SetKeyWordsText(c.text);
    EXPECT_EQ(Values(channel.KeyWords()), c.expected) << c.text;
  }
  TiTunesItemExtra item;
  item.SetKeyWordsText("a b");
  // The second call adds to the list instead of replacing it, giving a, b, c.
  item.SetKeyWordsText("c");
  EXPECT_EQ(Values(item.KeyWords()), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(iTunes, KeywordListsJoinWithBlanks) {
  TiTunesChannelExtra channel;
  EXPECT_EQ(channel.KeyWordsText(), "");
  EXPECT_EQ(ItemKeyWordsToStr(channel.KeyWords()), "");
  channel.SetKeyWordsText("a b");
  EXPECT_EQ(channel.KeyWordsText(), "a b");
  EXPECT_EQ(KeyWordsToStr(channel.KeyWords()), "a b");
  // This form puts a blank before each keyword, the first included, where KeyWordsToStr puts
  // blanks only between them.
  EXPECT_EQ(ItemKeyWordsToStr(channel.KeyWords()), " a b");
}

// One comma anywhere makes commas the only separators, so "Rock music" stays whole. Without a
// comma the text is split at blanks. Either way empty pieces are dropped, unlike in
// SetKeyWordsText: "a,,b," gives two keywords.
TEST(iTunes, CommaTextSplitsOnCommasElseOnBlanks) {
  struct {
    const char* Text;
    std::vector<std::string> Keywords;
  } const cases[] = {
      {"Indie, Rock music", {"Indie", "Rock music"}},
      {"a,,b,", {"a", "b"}},
      {" a  b\tc ", {"a", "b\tc"}},
      {"one", {"one"}},
      {" , ", {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    // The list can stand alone, with a null owner.
    TiTunesKeywords keywords(nullptr);
    CommaTextToKeyWords(c.Text, &keywords);
    std::vector<std::string> values;
    for (const TiTunesKeyword* keyword : keywords) values.emplace_back(keyword->Value());
    EXPECT_EQ(values, c.Keywords) << c.Text;
  }
}

TEST(iTunes, CommaTextJoinsWithCommasAndReadsBack) {
  TiTunesKeywords keywords(nullptr);
  EXPECT_EQ(KeyWordsToCommaText(&keywords), "");
  keywords.Add()->SetValue("Rock music");
  // The trailing comma keeps a lone "Rock music" readable: without a comma it would be split at
  // the blank into two keywords when read back.
  EXPECT_EQ(KeyWordsToCommaText(&keywords), "Rock music,");
  keywords.Add()->SetValue("Jazz");
  EXPECT_EQ(KeyWordsToCommaText(&keywords), "Rock music,Jazz");
  TiTunesKeywords back(nullptr);
  CommaTextToKeyWords(KeyWordsToCommaText(&keywords), &back);
  ASSERT_EQ(back.Count(), 2);
  EXPECT_EQ(back.Items(0)->Value(), "Rock music");
}

// The limit counts characters, so 4000 four-byte ones, 16000 bytes, are kept in full. Cutting by
// bytes would shorten such texts and could split a character.
TEST(iTunes, SummaryKeepsAtMost4000Characters) {
  const struct {
    std::string unit;  // one character, of one to four bytes
  } units[] = {{"x"}, {"\xC3\xA9"}, {"\xF0\x9F\x98\x80"}};
  for (const auto& u : units) {
    TiTunesChannelExtra channel;
    channel.SetSummary(Repeat(u.unit, 5000));
    EXPECT_EQ(channel.Summary(), Repeat(u.unit, 4000));
    TiTunesItemExtra item;
    item.SetSummary(Repeat(u.unit, 4000));
    EXPECT_EQ(item.Summary(), Repeat(u.unit, 4000));
    // One character over the limit loses just that one; exactly 4000, as set before, pass
    // unchanged.
    item.SetSummary(Repeat(u.unit, 4001));
    EXPECT_EQ(item.Summary(), Repeat(u.unit, 4000));
  }
}

// Fields are written as they stand: 75 seconds give "0:00:75" and are not carried into the
// minutes, and hours may take one digit or three.
TEST(iTunes, DurationTextPadsMinutesAndSecondsOnly) {
  const struct {
    int hour, minute, second;
    const char* text;
  } cases[] = {
      {2, 3, 4, "2:03:04"},      {0, 9, 5, "0:09:05"},  {0, 0, 75, "0:00:75"},
      {1, 5, 7, "1:05:07"},      {0, 45, 0, "0:45:00"}, {10, 30, 15, "10:30:15"},
      {123, 10, 0, "123:10:00"},
  };
  for (const auto& c : cases) {
    TiTunesDuration duration;
    duration.SetHour(c.hour);
    duration.SetMinute(c.minute);
    duration.SetSecond(c.second);
    EXPECT_EQ(duration.Duration(), c.text);
  }
}

// Padding is optional, and blanks or a sign before a number are accepted. As in writing, 75
// seconds stay 75.
TEST(iTunes, DurationReadsHoursMinutesAndSeconds) {
  const struct {
    const char* text;
    int hour, minute, second;
  } cases[] = {
      {"2:03:04", 2, 3, 4},    {"1:5:7", 1, 5, 7},    {"0:00:75", 0, 0, 75},
      {" 1: 02: 03", 1, 2, 3}, {"-1:+2:3", -1, 2, 3},
  };
  for (const auto& c : cases) {
    TiTunesDuration duration;
    duration.SetDuration(c.text);
    EXPECT_EQ((std::array{duration.Hour(), duration.Minute(), duration.Second()}),
              (std::array{c.hour, c.minute, c.second}))
        << c.text;
  }
}

// Fields are stored as they are read, so a failure keeps those before it. "45:00" stores 45 as the
// hour, finds no second colon and fails on an empty minute. The seconds take all that is left,
// hence '03:04' in the message for four fields.
TEST(iTunes, DurationRefusesOtherFormsKeepingTheFieldsAlreadyRead) {
  const struct {
    const char* text;
    const char* message;
    int hour, minute;  // after the failure, on a duration that held 9:09:09
  } cases[] = {
      {"3600", "'' is not a valid integer value", 9, 9},
      {"45:00", "'' is not a valid integer value", 45, 9},
      {"1:02", "'' is not a valid integer value", 1, 9},
      {"1:02:03:04", "'03:04' is not a valid integer value", 1, 2},
      {"1:02:", "'' is not a valid integer value", 1, 2},
      {"1h:02:03", "'1h' is not a valid integer value", 9, 9},
      {"1:2x:03", "'2x' is not a valid integer value", 1, 9},
      {"1:02:03 ", "'03 ' is not a valid integer value", 1, 2},
      {"", "'' is not a valid integer value", 9, 9},
  };
  for (const auto& c : cases) {
    TiTunesDuration duration;
    // Every field starts at 9, a value no row supplies, so a 9 afterwards means the field was not
    // written.
    duration.SetHour(9);
    duration.SetMinute(9);
    duration.SetSecond(9);
    EXPECT_THROW_MSG(duration.SetDuration(c.text), EConvertError, c.message) << c.text;
    EXPECT_EQ(duration.Hour(), c.hour) << c.text;
    EXPECT_EQ(duration.Minute(), c.minute) << c.text;
    // The seconds are read last, so no failing row gets as far as storing them.
    EXPECT_EQ(duration.Second(), 9) << c.text;
  }
}

}  // namespace
}  // namespace simplerss
