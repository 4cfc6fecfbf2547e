// The feed date: calendar arithmetic, the Internet date parser, RFC 822 and W3C text forms.
#include "feed/model/date_time.h"

#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <optional>

#include "tests/model/test_support.h"

namespace simplerss {
namespace {

using testing::IsAboutNow;

// Checks dates on three levels: encoding and decoding of day numbers, the parsers that read text
// into such a number plus a zone, and the date object that keeps both and writes them out again.
// The number holds the clock time as written, and the zone is applied only when an instant in UTC
// is asked for. Encode() supplies the expected values for the later tests, so a fault in the
// calendar arithmetic shows up there too. Output variables start with marker values such as 7 or
// "unchanged", which reveal whether a refused input wrote to them.
TDateTime Encode(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  // A value far outside the calendar, so that a refused date can't pass for a plausible result
  // when the test goes on after the failed expectation.
  TDateTime value = -1e9;
  EXPECT_TRUE(TryEncodeDateTime(year, month, day, hour, minute, second, value));
  return value;
}

// Calendar arithmetic

TEST(DateTime, EncodeCountsDaysFrom30December1899) {
  EXPECT_EQ(Encode(1899, 12, 30), 0.0);
  // One whole day plus twelve hours, which is half a day: 1 + 0.5.
  EXPECT_EQ(Encode(1899, 12, 31, 12), 1.5);
  EXPECT_EQ(Encode(1900, 3, 1), 61.0);  // 1900 is no leap year
  EXPECT_EQ(Encode(2004, 5, 12), 38119.0);
  // Before day zero the integer part counts back and the time still adds its magnitude.
  EXPECT_EQ(Encode(1899, 12, 29, 6), -1.25);
}

TEST(DateTime, EncodeRefusesFieldsOutOfRange) {
  // Year, month, day, hour, minute, second. Each row breaks one limit: years run from 1 to 9999,
  // days depend on the month and on leap years, and neither hour 24 nor second 60 is accepted.
  const int cases[][6] = {{0, 1, 1, 0, 0, 0},     {10000, 1, 1, 0, 0, 0}, {2004, 0, 1, 0, 0, 0},
                          {2004, 13, 1, 0, 0, 0}, {2004, 2, 30, 0, 0, 0}, {2003, 2, 29, 0, 0, 0},
                          {2004, 4, 31, 0, 0, 0}, {2004, 5, 0, 0, 0, 0},  {2004, 5, 1, 24, 0, 0},
                          {2004, 5, 1, 0, 60, 0}, {2004, 5, 1, 0, 0, 60}, {2004, 5, 1, -1, 0, 0}};
  for (const auto& c : cases) {
    TDateTime value = 7;
    EXPECT_FALSE(TryEncodeDateTime(c[0], c[1], c[2], c[3], c[4], c[5], value))
        << c[0] << "-" << c[1] << "-" << c[2] << " " << c[3] << ":" << c[4] << ":" << c[5];
    // A refusal must leave the caller's variable alone.
    EXPECT_EQ(value, 7);
  }
  // 2000 is divisible by 400 and so has a 29 February, unlike 1900. The time is the last second a
  // day can hold.
  TDateTime leap_day = 0;
  EXPECT_TRUE(TryEncodeDateTime(2000, 2, 29, 23, 59, 59, leap_day));
}

TEST(DateTime, DecodeGivesBackEverySecondThatWasEncoded) {
  // Whole days of seconds on dates before, at and after day zero: floating rounding must never
  // turn 10:20:30 into 10:20:29 or carry into the wrong day.
  const int dates[][3] = {{1, 1, 1},      {1850, 6, 15}, {1899, 12, 29},
                          {1899, 12, 30}, {2004, 5, 12}, {9999, 12, 31}};
  for (const auto& d : dates) {
    // Every seventh second gives 12343 samples a date instead of 86400. As 7 shares no factor with
    // 60, the samples still reach each second of a minute.
    for (int second_of_day = 0; second_of_day < 86400; second_of_day += 7) {
      // For example 37233 gives hour 10, minute 620 % 60 = 20 and second 33.
      const int hour = second_of_day / 3600, minute = second_of_day / 60 % 60,
                second = second_of_day % 60;
      const TDateTimeParts parts = DecodeDateTime(Encode(d[0], d[1], d[2], hour, minute, second));
      // ASSERT stops at the first mismatch, where EXPECT could print thousands. The extra
      // parentheses keep the commas inside the braces from splitting the macro's arguments.
      ASSERT_EQ(
          (std::array{parts.Year, parts.Month, parts.Day, parts.Hour, parts.Minute, parts.Second}),
          (std::array{d[0], d[1], d[2], hour, minute, second}))
          << d[0] << "-" << d[1] << "-" << d[2] << " second " << second_of_day;
    }
  }
}

TEST(DateTime, DecodeTruncatesFractionsOfASecondAndNamesTheWeekday) {
  // Nine tenths of a second are added, which rounding would turn into second 31.
  const TDateTimeParts parts = DecodeDateTime(Encode(2004, 5, 12, 10, 20, 30) + 0.9 / 86400);
  EXPECT_EQ(parts.Second, 30);
  EXPECT_EQ(parts.DayOfWeek, 3);                                 // Wednesday
  EXPECT_EQ(DecodeDateTime(0).DayOfWeek, 6);                     // 1899-12-30, a Saturday
  // This day is number -6. Counting six days back from the Saturday of day zero gives Sunday, 0; a
  // plain remainder of a negative number could give a negative weekday instead.
  EXPECT_EQ(DecodeDateTime(Encode(1899, 12, 24)).DayOfWeek, 0);  // a Sunday before day zero
}

// Internet date parser

struct InternetDateCase {
  const char* text;
  std::array<int, 6> expected;  // year, month, day, hour, minute, second
  const char* zone;             // as written
};

TEST(InternetDate, ReadsTheClockTimeAndTheZoneAsWritten) {
  // The zone never shifts the clock: 04:00 +0200 reads as hour 4. Weekdays may be missing or
  // spelled out, letter case is free, and comments in parentheses are skipped even when nested.
  // Two-digit years land in either century: 03 and 49 become 2003 and 2049, 70 and 94 become 1970
  // and 1994. A missing time reads as midnight.
  const InternetDateCase cases[] = {
      {"Tue, 10 Jun 2003 04:00:00 GMT", {2003, 6, 10, 4, 0, 0}, "GMT"},
      {"10 Jun 2003 04:00:00 GMT", {2003, 6, 10, 4, 0, 0}, "GMT"},
      {"Tue, 10 Jun 2003 04:00 +0200", {2003, 6, 10, 4, 0, 0}, "+0200"},
      {"Tue, 02 Mar 2021 23:39:15 +0100", {2021, 3, 2, 23, 39, 15}, "+0100"},
      {"Tue, 10 Jun 2003 23:59:58 -0500", {2003, 6, 10, 23, 59, 58}, "-0500"},
      {"Tue,10 Jun 2003 04:00:00 EST", {2003, 6, 10, 4, 0, 0}, "EST"},
      {"  Tue,   10  Jun   2003   04:05:06   PDT  ", {2003, 6, 10, 4, 5, 6}, "PDT"},
      {"Tue, 10 jun 2003 04:00:00 gmt", {2003, 6, 10, 4, 0, 0}, "gmt"},
      {"Tuesday, 10 June 2003 04:00:00 Z", {2003, 6, 10, 4, 0, 0}, "Z"},
      {"Tue, 1 Jun 03 04:00:00 GMT", {2003, 6, 1, 4, 0, 0}, "GMT"},
      {"Thu, 01 Jan 70 00:00:00 GMT", {1970, 1, 1, 0, 0, 0}, "GMT"},
      {"Fri, 31 Dec 49 12:00:00 GMT", {2049, 12, 31, 12, 0, 0}, "GMT"},
      {"Sunday, 06-Nov-94 08:49:37 GMT", {1994, 11, 6, 8, 49, 37}, "GMT"},
      {"Sun Nov  6 08:49:37 1994", {1994, 11, 6, 8, 49, 37}, ""},
      // RFC 2822 comments, also before the zone and nested, and obsolete zones.
      {"Tue, 10 Jun 2003 04:00:00 +0000 (UTC)", {2003, 6, 10, 4, 0, 0}, "+0000"},
      {"Tue, 10 Jun 2003 04:00:00 (Central (European) Time) +0100",
       {2003, 6, 10, 4, 0, 0},
       "+0100"},
      {"Tue, 10 Jun 2003 04:00:00 UT", {2003, 6, 10, 4, 0, 0}, "UT"},
      {"Tue, 10 Jun 2003 04:00:00 A", {2003, 6, 10, 4, 0, 0}, "A"},
      {"Tue, 10 Jun 2003 04:00:00 +01:00", {2003, 6, 10, 4, 0, 0}, "+01:00"},
      {"10 Jun 2003", {2003, 6, 10, 0, 0, 0}, ""},
      {"2005/1/25 12:34:56", {2005, 1, 25, 12, 34, 56}, ""},
      {"29 Feb 2004 00:00:00 GMT", {2004, 2, 29, 0, 0, 0}, "GMT"},
  };
  for (const auto& c : cases) {
    TDateTime value = 0;
    // Texts without a zone expect an empty string, so the parser has to overwrite this marker on
    // success. Keeping an earlier zone is the business of ParseRFC822, not of this function.
    std::string zone = "unchanged";
    ASSERT_TRUE(TryParseInternetDate(c.text, value, zone)) << c.text;
    const TDateTimeParts parts = DecodeDateTime(value);
    EXPECT_EQ(
        (std::array{parts.Year, parts.Month, parts.Day, parts.Hour, parts.Minute, parts.Second}),
        c.expected)
        << c.text;
    EXPECT_EQ(zone, c.zone) << c.text;
    // Both entry points must give exactly the same number, hence no tolerance.
    EXPECT_EQ(ParseInternetDate(c.text), value) << c.text;
  }
}

// The usual form is read without walking its words; a leading blank makes the same text go
// the long way, and both must give the same date, zone and verdict.
TEST(InternetDate, TheUsualFormReadsAsTheWordWalkReadsIt) {
  // Valid and broken texts are mixed, among them wrong words, impossible days and zones with extra
  // characters. The short way must refuse or hand over whatever the long way would judge
  // differently.
  const char* cases[] = {"Fri, 17 May 2024 09:30:00 GMT",     "Fri, 7 May 2024 09:30:00 GMT",
                         "fri, 17 may 2024 09:30:00 gmt",     "Sat, 18 May 2024 23:59:59 +0100",
                         "Sun, 19 May 2024 00:00:00 -0530",   "Mon, 29 Feb 2016 12:00:00 EST",
                         "Tue, 30 Feb 2003 04:00:00 GMT",     "Tue, 10 Jun 2003 24:00:00 GMT",
                         "Tue, 10 Jun 2003 04:60:00 GMT",     "Tue, 00 Jun 2003 04:00:00 GMT",
                         "May, 10 Jun 2003 04:00:00 GMT",     "Foo, 10 Jun 2003 04:00:00 GMT",
                         "Tue, 10 Jux 2003 04:00:00 GMT",     "Tue, 10 Jun 2003 04:00:00 G1T",
                         "Tue, 10 Jun 2003 04:00:00 +01000",  "Tue, 10 Jun 2003 04:00:00 EST-5",
                         "Tue, 10 Jun 2003 04:00:00 GMT (x)", "Tue, 10 Jun 0000 04:00:00 GMT"};
  for (const char* text : cases) {
    // Equal markers on both sides, so that after a refusal the comparisons below also show that
    // neither way wrote anything.
    TDateTime usual = 7, walked = 7;
    std::string usualZone = "unchanged", walkedZone = "unchanged";
    const bool read = TryParseInternetDate(text, usual, usualZone);
    EXPECT_EQ(read, TryParseInternetDate(std::string(" ") + text, walked, walkedZone)) << text;
    EXPECT_EQ(usual, walked) << text;
    EXPECT_EQ(usualZone, walkedZone) << text;
  }
  // The comparison alone would also pass if both ways were wrong alike, or refused everything; one
  // known date rules that out.
  TDateTime value = 0;
  std::string zone;
  ASSERT_TRUE(TryParseInternetDate("Fri, 17 May 2024 09:30:00 +0100", value, zone));
  EXPECT_EQ(value, Encode(2024, 5, 17, 9, 30, 0));
  EXPECT_EQ(zone, "+0100");
}

TEST(InternetDate, GivesZeroForUnreadableText) {
  // Among these are a missing day, month or year, a five-digit year and month names that are not
  // English. The W3C form at the end is refused here too, although ParseRFC822 of the date object
  // reads it.
  const char* cases[] = {"",
                         "   ",
                         "yesterday",
                         "Tue, 10 Foo 2003 04:00:00 GMT",
                         "Tue, 10 2003 04:00:00 GMT",
                         "Tue, Jun 2003 04:00:00 GMT",
                         "Tue, 10 Jun 04:00:00 GMT",
                         "Tue, 30 Feb 2003 04:00:00 GMT",
                         "Tue, 10 Jun 2003 24:00:00 GMT",
                         "Tue, 10 Jun 2003 04:61:00 GMT",
                         "Tue, 10 Jun 2003 04::00 GMT",
                         "Tue, 10 Jun 2003 4:00:00:00 GMT",
                         "Tue, 10 Jun 20003 04:00:00 GMT",
                         "Seg, 10 Set 2003 04:00:00 -0300",
                         "2003-06-10T04:00:00Z"};
  for (const char* text : cases) {
    // Zero is also the valid date 1899-12-30, so only the Try form can tell that date from a
    // failure.
    EXPECT_EQ(ParseInternetDate(text), 0.0) << text;
    TDateTime value = 7;
    std::string zone = "unchanged";
    EXPECT_FALSE(TryParseInternetDate(text, value, zone)) << text;
    EXPECT_EQ(value, 7) << text;
    EXPECT_EQ(zone, "unchanged") << text;
  }
}

// The feed date

TEST(RFC822DateTime, FreshDateHoldsNowAndGMTAndIsNotIncluded) {
  // Const, so the current time has to be readable without storing anything in the date.
  const TRFC822DateTime date;
  EXPECT_TRUE(IsAboutNow(date.DateTime()));
  EXPECT_EQ(date.TimeZone(), "GMT");
  EXPECT_FALSE(date.IncludeDate());
}

TEST(RFC822DateTime, OnlyADifferentValueMarksTheDateIncluded) {
  // Giving the value to the constructor does not mark the date as included, and setting the same
  // value and zone again changes nothing.
  TRFC822DateTime date(38119.25);
  date.SetDateTime(38119.25);
  date.SetTimeZone("GMT");
  EXPECT_FALSE(date.IncludeDate());
  date.SetTimeZone("gmt");  // the comparison is case-sensitive
  EXPECT_TRUE(date.IncludeDate());
  EXPECT_EQ(date.TimeZone(), "gmt");

  TRFC822DateTime other;
  // A fresh date has no value of its own, so storing one marks it.
  other.SetDateTime(38119.5);
  EXPECT_TRUE(other.IncludeDate());
  EXPECT_EQ(other.DateTime(), 38119.5);
}

// The instant in UTC beside the clock time as written: the zone's offset applied, an unknown
// zone taken as UTC (ZoneOffset() tells so), nothing at all for a date the feed never gave.
TEST(RFC822DateTime, InstantIsTheMomentInUTCAndEmptyWithoutADate) {
  using namespace std::chrono;
  struct TCase {
    const char* Text;
    TInstant Expected;
    // Minutes east of UTC, or empty when the zone is not known.
    std::optional<int> Offset;
  };
  // The offset is subtracted from the clock time: 04:00 at +0200 is 02:00 UTC, and 04:00 EST, five
  // hours behind, is 09:00 UTC. XYZ leaves 04:00 as it is, and only the empty offset shows that
  // this was an assumption.
  const TCase cases[] = {
      {"Tue, 10 Jun 2003 04:00:00 +0200", sys_days{2003y / June / 10} + 2h, 120},
      {"Tue, 10 Jun 2003 04:00:00 EST", sys_days{2003y / June / 10} + 9h, -300},
      {"2003-06-10T04:00:00Z", sys_days{2003y / June / 10} + 4h, 0},
      {"Tue, 10 Jun 2003 04:00:00 XYZ", sys_days{2003y / June / 10} + 4h, std::nullopt},
  };
  for (const TCase& c : cases) {
    TRFC822DateTime date;
    ASSERT_TRUE(date.ParseRFC822(c.Text)) << c.Text;
    EXPECT_EQ(date.Instant(), c.Expected) << c.Text;
    EXPECT_EQ(date.ZoneOffset(), c.Offset) << c.Text;
  }
  EXPECT_EQ(TRFC822DateTime().Instant(), std::nullopt);
  // A value from the constructor is only a starting value and, like the current time of a fresh
  // date, yields no instant.
  EXPECT_EQ(TRFC822DateTime(38119.5).Instant(), std::nullopt);
  TRFC822DateTime unread;
  EXPECT_FALSE(unread.ParseRFC822("not a date"));
  EXPECT_EQ(unread.Instant(), std::nullopt);
}

struct FormatCase {
  TDateTime value;
  const char* zone;
  const char* expected;
};

// Formats under whatever locale is current.
void ExpectFormats() {
  // The third row adds 0.99 of a second, which must be cut off, and has an empty zone, which
  // leaves the blank before it at the end. Day -693594 is the day before 1 January of year 1; year
  // 0 is a leap year, so 366 days earlier lies 31 December of year -1.
  const FormatCase cases[] = {
      {Encode(2004, 5, 12, 10, 20, 30), "GMT", "Wed, 12 May 2004 10:20:30 GMT"},
      {Encode(2004, 1, 5), "+0100", "Mon, 05 Jan 2004 00:00:00 +0100"},
      {Encode(2004, 5, 12, 10, 20, 30) + 0.99 / 86400, "", "Wed, 12 May 2004 10:20:30 "},
      {Encode(1899, 12, 29, 6), "GMT", "Fri, 29 Dec 1899 06:00:00 GMT"},
      {Encode(999, 3, 7, 23, 59, 59), "EST", "Thu, 07 Mar 0999 23:59:59 EST"},
      // Years beyond four digits and before year 1, which only a raw value holds.
      {2958466.0, "GMT", "Sat, 01 Jan 10000 00:00:00 GMT"},
      {-693594.0, "GMT", "Sun, 31 Dec 0000 00:00:00 GMT"},
      {-693960.25, "GMT", "Fri, 31 Dec -001 06:00:00 GMT"},
  };
  for (const auto& c : cases) {
    TRFC822DateTime date;
    // Set as a raw number, because TryEncodeDateTime refuses the years 0, -1 and 10000.
    date.SetDateTime(c.value);
    date.SetTimeZone(c.zone);
    EXPECT_EQ(date.FormatRFC822(), c.expected);
  }
}

TEST(RFC822DateTime, FormatRFC822WritesEnglishNamesAndTheZoneAsStored) { ExpectFormats(); }

TEST(RFC822DateTime, FormatRFC822IgnoresAGermanLocale) {
  // Copied into a string, since a later setlocale call may overwrite the text that the returned
  // pointer refers to.
  const std::string previous_c = std::setlocale(LC_ALL, nullptr);
  // A default-constructed locale is a copy of the current global one.
  const std::locale previous_cpp;
  const char* german = std::setlocale(LC_ALL, "de_DE.UTF-8");
  // On null setlocale has changed nothing, so the test can leave without restoring. It also has to
  // leave before the std::locale constructor below, which throws for a name it doesn't know.
  if (german == nullptr) GTEST_SKIP() << "de_DE.UTF-8 is not installed (package locales-all)";
  // The C and the C++ locale are both switched, so day and month names from either source would
  // turn up in German.
  std::locale::global(std::locale("de_DE.UTF-8"));
  ExpectFormats();
  // Setting a named global C++ locale also sets the C locale, so the C locale is restored last.
  std::locale::global(previous_cpp);
  std::setlocale(LC_ALL, previous_c.c_str());
}

TEST(RFC822DateTime, ParseRFC822SetsTheClockTimeAndTheZoneAsWritten) {
  TRFC822DateTime date;
  EXPECT_TRUE(date.ParseRFC822("Tue, 02 Mar 2021 23:39:15 +0100"));
  // The clock time stays 23:39:15; the zone +0100 is kept beside it and not subtracted.
  EXPECT_EQ(date.DateTime(), Encode(2021, 3, 2, 23, 39, 15));
  EXPECT_EQ(date.TimeZone(), "+0100");
  EXPECT_EQ(date.FormatRFC822(), "Tue, 02 Mar 2021 23:39:15 +0100");
  // Without a zone in the text, the zone stays.
  EXPECT_TRUE(date.ParseRFC822("10 Jun 2003"));
  EXPECT_EQ(date.TimeZone(), "+0100");
}

TEST(RFC822DateTime, ParseRFC822ReadsAW3CDateTooSinceFeedsPutThemThere) {
  TRFC822DateTime date;
  EXPECT_TRUE(date.ParseRFC822("2004-05-12T10:20:30+02:00"));
  // The W3C zone keeps its colon, since the zone is stored as written whichever form was read.
  EXPECT_EQ(date.DateTime(), Encode(2004, 5, 12, 10, 20, 30));
  EXPECT_EQ(date.TimeZone(), "+02:00");
}

TEST(RFC822DateTime, UnreadableTextLeavesTheDateAsItWas) {
  for (const char* text : {"word", "", "Tue, 30 Feb 2003 04:00:00 GMT", "2004-13-12T10:20:30Z"}) {
    // A fresh date keeps no value of its own: it still reads the current time.
    TRFC822DateTime fresh;
    EXPECT_FALSE(fresh.ParseRFC822(text)) << text;
    // Both parsers have to refuse each text, since each of them also accepts the other's form.
    EXPECT_FALSE(fresh.ParseISO8601(text)) << text;
    EXPECT_TRUE(IsAboutNow(fresh.DateTime())) << text;
    EXPECT_EQ(fresh.Instant(), std::nullopt) << text;
    EXPECT_EQ(fresh.TimeZone(), "GMT") << text;
    EXPECT_FALSE(fresh.IncludeDate()) << text;

    TRFC822DateTime read;
    // The result is not checked here; if this read failed, the comparison with 10 June 2003 below
    // would show it.
    read.ParseRFC822("Tue, 10 Jun 2003 04:00:00 EST");
    EXPECT_FALSE(read.ParseRFC822(text)) << text;
    EXPECT_EQ(read.DateTime(), Encode(2003, 6, 10, 4)) << text;
    EXPECT_EQ(read.TimeZone(), "EST") << text;
  }
}

struct ISO8601Case {
  const char* text;
  // Year, month, day, hour, minute, second.
  std::optional<std::array<int, 6>> expected;  // none: unreadable
  const char* zone;                            // after parsing on a date whose zone is "GMT"
};

TEST(RFC822DateTime, ParseISO8601ReadsTheW3CFormsAndKeepsTheZoneAsWritten) {
  // Missing parts take their lowest value, so "2004-05" is 1 May at midnight. Fractions of a
  // second are dropped, and without a zone the earlier "GMT" stays. A time needs a full date
  // before it, and an hour offset needs two digits: "+02" is read, "+2" is refused.
  const ISO8601Case cases[] = {
      {"2004-05-12T10:20:30+02:00", std::array{2004, 5, 12, 10, 20, 30}, "+02:00"},
      {"2004-05-12T10:20:30Z", std::array{2004, 5, 12, 10, 20, 30}, "Z"},
      {"2004-05-12T10:20:30-0500", std::array{2004, 5, 12, 10, 20, 30}, "-0500"},
      {"2004-05-12T10:20:30.25+01:00", std::array{2004, 5, 12, 10, 20, 30}, "+01:00"},
      {"2004-05-12T10:20:30.123456789Z", std::array{2004, 5, 12, 10, 20, 30}, "Z"},
      {"2004-05-12T10:20:30", std::array{2004, 5, 12, 10, 20, 30}, "GMT"},
      {" 2004-05-12t10:20:30 ", std::array{2004, 5, 12, 10, 20, 30}, "GMT"},
      {"2004-05-12 10:20:30 +0100", std::array{2004, 5, 12, 10, 20, 30}, "+0100"},
      {"2004-05-12T10:20Z", std::array{2004, 5, 12, 10, 20, 0}, "Z"},
      {"2004-05-12T10:20:30+02", std::array{2004, 5, 12, 10, 20, 30}, "+02"},
      {"2004-05-12", std::array{2004, 5, 12, 0, 0, 0}, "GMT"},
      {"2004-05", std::array{2004, 5, 1, 0, 0, 0}, "GMT"},
      {"2004", std::array{2004, 1, 1, 0, 0, 0}, "GMT"},
      // An RFC 822 date where a W3C one belongs is read all the same.
      {"Wed, 12 May 2004 10:20:30 EST", std::array{2004, 5, 12, 10, 20, 30}, "EST"},
      {"2004-13-01", std::nullopt, "GMT"},
      {"2004-02-30", std::nullopt, "GMT"},
      {"2004-05-12T24:00:00", std::nullopt, "GMT"},
      {"2004-05T10:20:30", std::nullopt, "GMT"},
      {"2004-05-12T10:20:30+2", std::nullopt, "GMT"},
      {"2004-05-12T10:20:30 next week", std::nullopt, "GMT"},
      {"", std::nullopt, "GMT"},
      {"word", std::nullopt, "GMT"},
      {"2004-13-12T10:20:30Z", std::nullopt, "GMT"},
  };
  for (const auto& c : cases) {
    TRFC822DateTime date;
    EXPECT_EQ(date.ParseISO8601(c.text), c.expected.has_value()) << c.text;
    if (c.expected) {
      const TDateTimeParts parts = DecodeDateTime(date.DateTime());
      EXPECT_EQ(
          (std::array{parts.Year, parts.Month, parts.Day, parts.Hour, parts.Minute, parts.Second}),
          *c.expected)
          << c.text;
      EXPECT_TRUE(date.IncludeDate()) << c.text;
    } else {
      EXPECT_EQ(date.Instant(), std::nullopt) << c.text;  // still no value of its own
      EXPECT_FALSE(date.IncludeDate()) << c.text;
    }
    // Checked for refused texts as well: even if a zone was recognised before the error, it must
    // not be stored.
    EXPECT_EQ(date.TimeZone(), c.zone) << c.text;
  }
}

TEST(DateTime, W3CTextWritesEveryYearItsDigitsAtLeastFour) {
  // The width of four includes the minus sign, so year -1 is written "-001". In the first row the
  // fraction is half a day plus one second, which gives 12:00:01.
  const struct {
    TDateTime Value;
    const char* Text;
  } cases[] = {
      {2958466.5 + 1.0 / 86400, "10000-01-01T12:00:01+05:30"},
      {-693594.0, "0000-12-31T00:00:00+05:30"},
      {-693960.25, "-001-12-31T06:00:00+05:30"},
  };
  for (const auto& c : cases) {
    TRFC822DateTime date;
    date.SetDateTime(c.Value);
    // Stored without a colon; the W3C form has to insert it.
    date.SetTimeZone("+0530");
    EXPECT_EQ(W3CText(date), c.Text) << c.Value;
  }
}

TEST(DateTime, DatesGoOutInEachFormatsOwnZoneForm) {
  // Unlike FormatRFC822, which writes the zone as stored, these two functions convert it. CEST is
  // no RFC 822 zone name and goes out as +0200, while EST may stay. Zones without a usable offset,
  // such as "Mars" or the too large "+2400", become -0000 or -00:00. The letter A is kept in the
  // RFC 822 text but counts as unknown in the W3C text.
  const struct {
    const char* Zone;
    const char* RFC822;  // the zone part of RFC822Text
    const char* W3C;     // the zone part of W3CText
  } cases[] = {
      {"GMT", "GMT", "Z"},
      {"UT", "UT", "Z"},
      {"Z", "Z", "Z"},
      {"utc", "utc", "Z"},
      {"EST", "EST", "-05:00"},
      {"PDT", "PDT", "-07:00"},
      {"+0100", "+0100", "+01:00"},
      {"-0930", "-0930", "-09:30"},
      {"+02:00", "+0200", "+02:00"},
      {"-05", "-0500", "-05:00"},
      {"CEST", "+0200", "+02:00"},
      {"A", "A", "-00:00"},
      {"", "-0000", "-00:00"},
      {"+2400", "-0000", "-00:00"},
      {"Mars", "-0000", "-00:00"},
  };
  for (const auto& c : cases) {
    TRFC822DateTime date;
    TDateTime value = 0;
    ASSERT_TRUE(TryEncodeDateTime(2004, 5, 12, 10, 20, 30, value));
    date.SetDateTime(value);
    date.SetTimeZone(c.Zone);
    // The clock time is the same in each row; converting the zone's spelling must not move it.
    EXPECT_EQ(RFC822Text(date), std::string("Wed, 12 May 2004 10:20:30 ") + c.RFC822) << c.Zone;
    EXPECT_EQ(W3CText(date), std::string("2004-05-12T10:20:30") + c.W3C) << c.Zone;
  }
}

// The instant in UTC

TEST(ZoneOffset, KnowsNumericOffsetsAndTheCommonNames) {
  // The sign applies to hours and minutes together: "-09:30" is -(9 * 60 + 30) = -570. A fraction
  // of a second before the zone is skipped, so ".25+01:00" gives 60. Hours of 24, minutes of 60,
  // incomplete digits and anything after a name make the whole zone unknown, which differs from an
  // offset of 0.
  struct {
    const char* Zone;
    std::optional<int> Minutes;
  } const cases[] = {
      {"+0000", 0},
      {"-0000", 0},
      {"+0200", 120},
      {"-0500", -300},
      {"+05:30", 330},
      {"-09:30", -570},
      {"+02", 120},
      {"Z", 0},
      {"GMT", 0},
      {"gmt", 0},
      {"UT", 0},
      {"UTC", 0},
      {"EST", -300},
      {"PDT", -420},
      {"BST", 60},
      {"CEST", 120},
      {".25+01:00", 60},
      {".5Z", 0},
      {"", std::nullopt},
      {"XYZ", std::nullopt},
      {"+2400", std::nullopt},
      {"+0160", std::nullopt},
      {"+1", std::nullopt},
      {"+02:3", std::nullopt},
      {"GMT+1", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ZoneOffsetMinutes(c.Zone), c.Minutes) << c.Zone;
}

TEST(RFC822DateTime, UnixTimeIsTheInstantInUTC) {
  struct {
    const char* Text;
    std::int64_t UnixTime;
    std::optional<int> Offset;
  } const cases[] = {
      {"Tue, 10 Jun 2003 04:00:00 +0200", 1055210400, 120},
      {"Wed, 12 May 2004 10:20:30 GMT", 1084357230, 0},
      {"Wed, 12 May 2004 10:20:30 EST", 1084375230, -300},
      {"2004-05-12T10:20:30-05:00", 1084375230, -300},
      {"2004-05-12T10:20:30.25Z", 1084357230, 0},
      // An unknown zone counts as UTC, and says so.
      {"Wed, 12 May 2004 10:20:30 XYZ", 1084357230, std::nullopt},
  };
  for (const auto& c : cases) {
    TRFC822DateTime date;
    ASSERT_TRUE(date.ParseRFC822(c.Text)) << c.Text;
    EXPECT_EQ(date.UnixTime(), c.UnixTime) << c.Text;
    EXPECT_EQ(date.ZoneOffset(), c.Offset) << c.Text;
  }
  TRFC822DateTime old;
  // A date that is set rather than parsed has an instant too, here with the default zone GMT.
  old.SetDateTime(Encode(1899, 12, 30));
  // Day zero lies 25569 days before 1970, and -25569 * 86400 is this number. It no longer fits in
  // 32 bits, hence the 64-bit type in the table above.
  EXPECT_EQ(old.UnixTime(), -2209161600);
}

}  // namespace
}  // namespace simplerss
