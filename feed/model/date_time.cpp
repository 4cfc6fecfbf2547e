// Calendar arithmetic on TDateTime, the tolerant Internet date parser and the feed date type
// with its RFC 822 and W3C text forms.
#include "feed/model/date_time.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <ctime>
#include <limits>
#include <optional>
#include <string_view>

#include "feed/model/simple_rss_const.h"
#include "feed/model/text.h"

namespace simplerss {

// Calendar arithmetic

namespace {

constexpr std::int64_t kMsPerDay = 86'400'000;
// Days from 1899-12-30 (TDateTime zero) to 1970-01-01.
constexpr std::int64_t kUnixEpochDays = 25'569;

constexpr std::array<std::string_view, 7> kDayNames = {"Sun", "Mon", "Tue", "Wed",
                                                       "Thu", "Fri", "Sat"};
constexpr std::array<std::string_view, 12> kMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// value in decimal with at least width digits, zeros first, as printf's "%0<width>d" writes
// it (a sign counts toward the width). By hand: dates are written for every item of a feed.
void AppendPadded(std::string& text, int value, int width) {
  char digits[16];
  const long long magnitude = value < 0 ? -static_cast<long long>(value) : value;
  const std::size_t length = static_cast<std::size_t>(
      std::to_chars(digits, digits + sizeof digits, magnitude).ptr - digits);
  if (value < 0) {
    text += '-';
    --width;
  }
  if (static_cast<std::size_t>(std::max(width, 0)) > length)
    text.append(static_cast<std::size_t>(width) - length, '0');
  text.append(digits, length);
}

// "hh:mm:ss" of parts.
void AppendClock(std::string& text, const TDateTimeParts& parts) {
  AppendPadded(text, parts.Hour, 2);
  text += ':';
  AppendPadded(text, parts.Minute, 2);
  text += ':';
  AppendPadded(text, parts.Second, 2);
}

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int year, int month) {
  static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[static_cast<size_t>(month - 1)];
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's days_from_civil).
std::int64_t DaysFromCivil(std::int64_t year, int month, int day) {
  year -= month <= 2;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t year_of_era = year - era * 400;
  const std::int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t day_of_era =
      year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

// The inverse of DaysFromCivil.
void CivilFromDays(std::int64_t days, int& year, int& month, int& day) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t day_of_era = days - era * 146097;
  const std::int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const std::int64_t month_index = (5 * day_of_year + 2) / 153;
  day = static_cast<int>(day_of_year - (153 * month_index + 2) / 5 + 1);
  month = static_cast<int>(month_index < 10 ? month_index + 3 : month_index - 9);
  year = static_cast<int>(year_of_era + era * 400 + (month <= 2));
}

}  // namespace

TDateTime Now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // A date without a value of its own reads as Now() each time it is asked, which a caller
  // walking many items may do thousands of times a second: the local calendar time of a
  // second is worked out once (localtime_r reads the zone only once per process anyway, so
  // nothing can change within the second).
  thread_local time_t lastSecond = -1;
  thread_local tm local{};
  if (now.tv_sec != lastSecond) {
    localtime_r(&now.tv_sec, &local);
    lastSecond = now.tv_sec;
  }
  const std::int64_t days =
      DaysFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) + kUnixEpochDays;
  const std::int64_t ms =
      ((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 1000 + now.tv_nsec / 1'000'000;
  return static_cast<double>(days) + static_cast<double>(ms) / kMsPerDay;
}

bool TryEncodeDateTime(int year, int month, int day, int hour, int minute, int second,
                       TDateTime& result) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(year, month) || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
      second < 0 || second > 59)
    return false;
  const std::int64_t days = DaysFromCivil(year, month, day) + kUnixEpochDays;
  const double time = ((hour * 60.0 + minute) * 60.0 + second) / 86400.0;
  // Before 1899-12-30 the integer part counts back while the fraction still runs forward
  // in magnitude: 1899-12-29 06:00 is -1.25.
  result = days < 0 ? static_cast<double>(days) - time : static_cast<double>(days) + time;
  return true;
}

TDateTimeParts DecodeDateTime(TDateTime value) {
  // Round to whole milliseconds first, so 10:20:30 stored as 10:20:29.99999... still reads
  // 10:20:30; the milliseconds themselves are then dropped.
  const std::int64_t total_ms = std::llround(std::fabs(value) * kMsPerDay);
  const std::int64_t whole_days = total_ms / kMsPerDay;
  const std::int64_t ms_of_day = total_ms % kMsPerDay;
  const std::int64_t days = value < 0 ? -whole_days : whole_days;
  TDateTimeParts parts{};
  CivilFromDays(days - kUnixEpochDays, parts.Year, parts.Month, parts.Day);
  parts.Hour = static_cast<int>(ms_of_day / 3'600'000);
  parts.Minute = static_cast<int>(ms_of_day / 60'000 % 60);
  parts.Second = static_cast<int>(ms_of_day / 1000 % 60);
  // Day zero, 1899-12-30, was a Saturday.
  parts.DayOfWeek = static_cast<int>(((days % 7) + 7 + 6) % 7);
  return parts;
}

// Internet date parser

namespace {

// ASCII-only character classes: the result must not depend on the process locale.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsAllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return IsDigit(c); });
}

bool IsAllLetters(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return IsLetter(c); });
}

// digits as a number when they are all decimal digits (at least one); false otherwise. Dates
// hold short runs of digits, read here without the general integer conversion.
bool ReadDigits(std::string_view digits, int& number) {
  if (!IsAllDigits(digits)) return false;
  number = 0;
  for (const char c : digits) number = number * 10 + (c - '0');
  return true;
}

// 1-12 for a month name or its three-letter abbreviation in any letter case; 0 otherwise.
int MonthFromName(std::string_view word) {
  if (word.size() < 3) return 0;
  for (size_t i = 0; i < kMonthNames.size(); ++i)
    if (StartsWithIgnoreCase(word, kMonthNames[i])) return static_cast<int>(i) + 1;
  return 0;
}

bool IsDayName(std::string_view word) {
  if (word.size() < 3) return false;
  for (std::string_view name : kDayNames)
    if (StartsWithIgnoreCase(word, name)) return true;
  return false;
}

// Calls visit(word) for each word of text, in order, until it returns false. Words are split
// at blanks, control characters and commas; "06-Nov-94" (the RFC 850 form) becomes three
// words, while a numeric zone such as "-0500" stays one. No list is built: dates are parsed
// once per item read.
template <class TVisit>
void ForEachDateWord(std::string_view text, TVisit visit) {
  size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && (static_cast<unsigned char>(text[pos]) <= 32 || text[pos] == ','))
      ++pos;
    size_t end = pos;
    while (end < text.size() && static_cast<unsigned char>(text[end]) > 32 && text[end] != ',')
      ++end;
    std::string_view word = text.substr(pos, end - pos);
    pos = end;
    if (word.empty()) continue;
    const bool has_letter = !IsAllDigits(word) && word.find_first_of("+-") != 0 &&
                            word.find(':') == std::string_view::npos;
    size_t start = 0;
    for (size_t hyphen; has_letter && (hyphen = word.find('-', start)) != std::string_view::npos;
         start = hyphen + 1)
      if (!visit(word.substr(start, hyphen - start))) return;
    if (!visit(word.substr(start))) return;
  }
}

// "hh:mm" or "hh:mm:ss" with one or two digits each.
bool ParseClock(std::string_view word, int& hour, int& minute, int& second) {
  std::array<int, 3> fields{0, 0, 0};
  size_t count = 0;
  size_t start = 0;
  while (true) {
    const size_t colon = word.find(':', start);
    const std::string_view field = word.substr(start, colon - start);
    if (count == fields.size() || field.size() > 2 || !IsAllDigits(field)) return false;
    fields[count++] = StrToInt(field);
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  if (count < 2) return false;
  hour = fields[0];
  minute = fields[1];
  second = fields[2];
  return true;
}

// "2005/1/25": a four-digit year, then month and day of one or two digits.
bool ParseSlashDate(std::string_view word, int& year, int& month, int& day) {
  const std::size_t first = word.find('/');
  const std::size_t second = first == std::string_view::npos ? first : word.find('/', first + 1);
  if (first != 4 || second == std::string_view::npos) return false;
  const std::string_view parts[] = {
      word.substr(0, first), word.substr(first + 1, second - first - 1), word.substr(second + 1)};
  for (std::size_t i = 0; i < 3; ++i)
    if (!IsAllDigits(parts[i]) || (i > 0 && parts[i].size() > 2)) return false;
  year = StrToInt(parts[0]);
  month = StrToInt(parts[1]);
  day = StrToInt(parts[2]);
  return true;
}

// A numeric zone written with a colon ("+01:00"), which is no clock time.
bool IsZoneOffset(std::string_view word) {
  return word.size() > 1 && (word.front() == '+' || word.front() == '-');
}

// The form nearly every feed writes, "Fri, 17 May 2024 09:30:00 GMT" (a day of one or two
// digits; the zone letters or a sign and four digits, last), read without the word walk: the
// date, time and zone are what the walk below gives such a text. False, with nothing
// stored, for any other text.
bool TryParseUsualInternetDate(std::string_view text, TDateTime& value, std::string& zone) {
  const auto digits = [&](std::size_t at, std::size_t count, int& number) {
    return at + count <= text.size() && ReadDigits(text.substr(at, count), number);
  };
  if (text.size() < 26 || text[3] != ',' || text[4] != ' ') return false;
  const std::string_view dayName = text.substr(0, 3);
  if (!IsAllLetters(dayName) || !IsDayName(dayName)) return false;
  int day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
  const std::size_t dayDigits = IsDigit(text[6]) ? 2 : 1;
  if (!digits(5, dayDigits, day) || day == 0) return false;
  std::size_t at = 5 + dayDigits;
  if (text.size() < at + 22 || text[at] != ' ' || text[at + 4] != ' ') return false;
  const std::string_view monthName = text.substr(at + 1, 3);
  if (!IsAllLetters(monthName) || (month = MonthFromName(monthName)) == 0) return false;
  at += 5;
  if (!digits(at, 4, year) || text[at + 4] != ' ' || !digits(at + 5, 2, hour) ||
      text[at + 7] != ':' || !digits(at + 8, 2, minute) || text[at + 10] != ':' ||
      !digits(at + 11, 2, second) || text[at + 13] != ' ')
    return false;
  const std::string_view zoneWord = text.substr(at + 14);
  int offset = 0;
  const bool numeric = zoneWord.size() == 5 && (zoneWord[0] == '+' || zoneWord[0] == '-') &&
                       digits(at + 15, 4, offset);
  if (!numeric && !IsAllLetters(zoneWord)) return false;
  if (!TryEncodeDateTime(year, month, day, hour, minute, second, value)) return false;
  zone = std::string(zoneWord);
  return true;
}

}  // namespace

bool TryParseInternetDate(std::string_view text, TDateTime& value, std::string& zone) {
  if (TryParseUsualInternetDate(text, value, zone)) return true;
  int year = -1, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  bool have_clock = false, year_digits_short = false, unreadable = false;
  std::string_view zone_word;
  int comment_depth = 0;
  // A word that makes the whole text unreadable stops the walk.
  const auto fail = [&] {
    unreadable = true;
    return false;
  };
  ForEachDateWord(text, [&](std::string_view word) {
    // RFC 2822 comments ("(CET)", "(Central European Time)") may hold any words, even a
    // nested comment; they are skipped whole.
    if (comment_depth > 0 || word.front() == '(') {
      for (const char c : word) comment_depth += c == '(' ? 1 : c == ')' ? -1 : 0;
      comment_depth = std::max(comment_depth, 0);
      return true;
    }
    const bool date_started = day != 0 || month != 0;
    const bool date_complete = day != 0 && month != 0 && year >= 0;
    if (IsAllDigits(word)) {
      if (day == 0 && word.size() <= 2) {
        day = StrToInt(word);
      } else if (year < 0 && word.size() <= 4) {
        year = StrToInt(word);
        year_digits_short = word.size() < 4;
      } else {
        return fail();
      }
      // NOLINTNEXTLINE(bugprone-branch-clone): the slash form is read by the condition itself
    } else if (!date_started && ParseSlashDate(word, year, month, day)) {
      // "2005/1/25"
    } else if (word.find(':') != std::string_view::npos && !IsZoneOffset(word)) {
      if (have_clock || !ParseClock(word, hour, minute, second)) return fail();
      have_clock = true;
    } else if (const bool letters = IsAllLetters(word);
               letters && month == 0 && (month = MonthFromName(word)) != 0) {
      // the month
    } else if (letters && !date_started && !have_clock && IsDayName(word)) {
      return true;  // the optional day name
    } else if (!have_clock && !date_complete) {
      return fail();  // words before a complete date must be date words
    } else if (zone_word.empty()) {
      zone_word = word;  // the first word after the date and time: the zone as written
    }
    // Anything after the zone is ignored.
    return true;
  });
  if (unreadable || year < 0 || month == 0 || day == 0) return false;
  // Two-digit years: 00-49 are 2000-2049, 50-99 are 1950-1999; three digits count from 1900.
  if (year_digits_short) year += year < 50 ? 2000 : 1900;
  if (!TryEncodeDateTime(year, month, day, hour, minute, second, value)) return false;
  zone = std::string(zone_word);
  return true;
}

TDateTime ParseInternetDate(const std::string& text) {
  TDateTime value = 0;
  std::string zone;
  return TryParseInternetDate(text, value, zone) ? value : 0;
}

// W3C dates

namespace {

// Takes exactly count digits from the front of rest as a number; false when they are not.
bool TakeDigits(std::string_view& rest, std::size_t count, int& number) {
  if (rest.size() < count || !ReadDigits(rest.substr(0, count), number)) return false;
  rest.remove_prefix(count);
  return true;
}

// Takes separator from the front of rest when it is there.
bool TakeChar(std::string_view& rest, char separator) {
  if (rest.empty() || rest.front() != separator) return false;
  rest.remove_prefix(1);
  return true;
}

// "Z", "z", "+hh:mm", "+hhmm" or "+hh" (or with "-"), the whole of text.
bool IsW3CZone(std::string_view text) {
  if (text == "Z" || text == "z") return true;
  if (text.empty() || (text.front() != '+' && text.front() != '-')) return false;
  text.remove_prefix(1);
  int hours = 0, minutes = 0;
  if (!TakeDigits(text, 2, hours)) return false;
  const bool colon = TakeChar(text, ':');
  if (text.empty()) return !colon;
  return TakeDigits(text, 2, minutes) && text.empty() && minutes < 60;
}

}  // namespace

bool TryParseW3CDate(std::string_view text, TDateTime& value, std::string& zone) {
  std::string_view rest = TrimBlanks(text);
  int year = 0, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  if (!TakeDigits(rest, 4, year)) return false;
  bool full_date = false;
  if (TakeChar(rest, '-')) {
    if (!TakeDigits(rest, 2, month)) return false;
    if (TakeChar(rest, '-')) {
      if (!TakeDigits(rest, 2, day)) return false;
      full_date = true;
    }
  }
  std::string_view zone_text;
  if (!rest.empty()) {
    // A time needs the whole date before it.
    if (!full_date) return false;
    if (!TakeChar(rest, 'T') && !TakeChar(rest, 't') && !TakeChar(rest, ' ')) return false;
    if (!TakeDigits(rest, 2, hour) || !TakeChar(rest, ':') || !TakeDigits(rest, 2, minute))
      return false;
    if (TakeChar(rest, ':')) {
      if (!TakeDigits(rest, 2, second)) return false;
      if (TakeChar(rest, '.') || TakeChar(rest, ',')) {
        const std::size_t digits = rest.find_first_not_of("0123456789");
        if (digits == 0) return false;
        rest.remove_prefix(std::min(digits, rest.size()));
      }
    }
    zone_text = TrimBlanks(rest);
    if (!zone_text.empty() && !IsW3CZone(zone_text)) return false;
  }
  if (!TryEncodeDateTime(year, month, day, hour, minute, second, value)) return false;
  zone = std::string(zone_text);
  return true;
}

// The feed date

// A NaN value stands for "none of its own": it equals nothing, so any value set is a change.
TRFC822DateTime::TRFC822DateTime()
    : FTimeZone(SimpleRSSConst::DefaultTimeZone),
      FDateTime(std::numeric_limits<double>::quiet_NaN()),
      FIncludeDate(false) {}
TRFC822DateTime::TRFC822DateTime(TDateTime value)
    : FTimeZone(SimpleRSSConst::DefaultTimeZone), FDateTime(value), FIncludeDate(false) {}

TDateTime TRFC822DateTime::DateTime() const { return std::isnan(FDateTime) ? Now() : FDateTime; }

void TRFC822DateTime::SetDateTime(TDateTime value) {
  if (value == FDateTime) return;
  FDateTime = value;
  FIncludeDate = true;
}

void TRFC822DateTime::SetTimeZone(const std::string& value) {
  if (value == FTimeZone) return;
  FTimeZone = value;
  FIncludeDate = true;
}

std::string TRFC822DateTime::FormatRFC822() const {
  const TDateTimeParts parts = DecodeDateTime(DateTime());
  std::string text;
  text.reserve(32 + FTimeZone.size());
  text += kDayNames[static_cast<size_t>(parts.DayOfWeek)];
  text += ", ";
  AppendPadded(text, parts.Day, 2);
  text += ' ';
  text += kMonthNames[static_cast<size_t>(parts.Month - 1)];
  text += ' ';
  AppendPadded(text, parts.Year, 4);
  text += ' ';
  AppendClock(text, parts);
  text += ' ';
  text += FTimeZone;
  return text;
}

bool TRFC822DateTime::ParseRFC822(std::string_view text) {
  TDateTime value = 0;
  std::string zone;
  if (!TryParseInternetDate(text, value, zone) && !TryParseW3CDate(text, value, zone)) return false;
  SetDateTime(value);
  if (!zone.empty()) SetTimeZone(zone);
  return true;
}

bool TRFC822DateTime::ParseISO8601(std::string_view text) {
  TDateTime value = 0;
  std::string zone;
  if (!TryParseW3CDate(text, value, zone) && !TryParseInternetDate(text, value, zone)) return false;
  if (!zone.empty()) FTimeZone = std::move(zone);
  SetDateTime(value);
  return true;
}

namespace {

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

const TNamedZone* FindNamedZone(std::string_view zone) {
  // Every name is letters: an offset ("+0100") needs no walk through the table.
  if (zone.empty() || !IsLetter(zone[0])) return nullptr;
  for (const TNamedZone& named : kNamedZones) {
    if (EqualsIgnoreCase(zone, named.Name)) return &named;
  }
  return nullptr;
}

bool IsDigitsOrEmpty(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "+hhmm", "+hh:mm" or "+hh", either sign, hours below 24 and minutes below 60.
std::optional<int> NumericOffset(std::string_view zone) {
  if (zone.size() < 3 || (zone[0] != '+' && zone[0] != '-')) return std::nullopt;
  std::string_view hours = zone.substr(1, 2), minutes = zone.substr(3);
  if (minutes.starts_with(':') && minutes.size() == 3) minutes.remove_prefix(1);
  if (!IsDigitsOrEmpty(hours) || !IsDigitsOrEmpty(minutes) ||
      (minutes.size() != 0 && minutes.size() != 2))
    return std::nullopt;
  const int h = (hours[0] - '0') * 10 + (hours[1] - '0');
  const int m = minutes.empty() ? 0 : (minutes[0] - '0') * 10 + (minutes[1] - '0');
  if (h > 23 || m > 59) return std::nullopt;
  return (zone[0] == '-' ? -1 : 1) * (h * 60 + m);
}

// "+hhmm" (RFC 822) or "+hh:mm" (W3C).
std::string OffsetText(int minutes, bool colon) {
  const int magnitude = minutes < 0 ? -minutes : minutes;
  std::string text(1, minutes < 0 ? '-' : '+');
  AppendPadded(text, magnitude / 60, 2);
  if (colon) text += ':';
  AppendPadded(text, magnitude % 60, 2);
  return text;
}

// RFC 822 keeps its own zone names, its military letters and "+hhmm" as written.
bool IsRFC822Zone(std::string_view zone) {
  if (const TNamedZone* named = FindNamedZone(zone)) return named->RFC822;
  if (zone.size() == 1) return (zone[0] >= 'A' && zone[0] <= 'Z' && zone[0] != 'J');
  return zone.size() == 5 && (zone[0] == '+' || zone[0] == '-') &&
         IsDigitsOrEmpty(zone.substr(1)) && NumericOffset(zone);
}

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day) {
  year -= month <= 2;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const auto yearOfEra = static_cast<unsigned>(year - era * 400);
  const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

}  // namespace

std::optional<int> ZoneOffsetMinutes(std::string_view zone) {
  zone = TrimControl(zone);
  // A fraction of a second kept in front of the zone (".25+01:00", as ParseISO8601 keeps it).
  if (zone.starts_with('.')) {
    const std::size_t end = zone.find_first_not_of("0123456789", 1);
    zone = end == std::string_view::npos ? std::string_view() : zone.substr(end);
  }
  if (const TNamedZone* named = FindNamedZone(zone)) return named->Minutes;
  return NumericOffset(zone);
}

std::string RFC822Text(const TRFC822DateTime& date) {
  std::string text = date.FormatRFC822();
  const std::string& zone = date.TimeZone();
  if (IsRFC822Zone(zone)) return text;
  text.resize(text.size() - zone.size());
  const std::optional<int> offset = ZoneOffsetMinutes(zone);
  text += offset ? OffsetText(*offset, false) : "-0000";
  return text;
}

std::string W3CText(const TRFC822DateTime& date) {
  const TDateTimeParts p = DecodeDateTime(date.DateTime());
  std::string text;
  text.reserve(32);
  AppendPadded(text, p.Year, 4);
  text += '-';
  AppendPadded(text, p.Month, 2);
  text += '-';
  AppendPadded(text, p.Day, 2);
  text += 'T';
  AppendClock(text, p);
  const std::optional<int> offset = ZoneOffsetMinutes(date.TimeZone());
  if (!offset)
    text += "-00:00";
  else if (*offset == 0)
    text += 'Z';
  else
    text += OffsetText(*offset, true);
  return text;
}

std::optional<int> TRFC822DateTime::ZoneOffset() const { return ZoneOffsetMinutes(FTimeZone); }

std::int64_t TRFC822DateTime::UnixTime() const {
  const TDateTimeParts p = DecodeDateTime(DateTime());
  const std::int64_t days =
      DaysFromCivil(p.Year, static_cast<unsigned>(p.Month), static_cast<unsigned>(p.Day));
  const std::int64_t local = days * 86400 + p.Hour * 3600 + p.Minute * 60 + p.Second;
  return local - static_cast<std::int64_t>(ZoneOffset().value_or(0)) * 60;
}

std::optional<TInstant> TRFC822DateTime::Instant() const {
  if (!FIncludeDate) return std::nullopt;
  return TInstant(std::chrono::seconds(UnixTime()));
}

}  // namespace simplerss
