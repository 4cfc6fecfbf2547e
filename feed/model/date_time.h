/// @file
/// The feed date: a date-time with a free time-zone text, its RFC 822 text form and the two
/// date readers (RFC 822 and W3C / ISO 8601) that the feed readers use.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "feed/export.h"
#include "feed/model/persistent.h"

namespace simplerss {

/// Days since 1899-12-30 00:00; the fraction is the time of day.
using TDateTime = double;

/// The current local date and time.
SIMPLERSS_API TDateTime Now();
/// Builds a date-time; returns false (leaving result alone) when a field is out of range
/// (year 1-9999, month 1-12, day within the month, hour 0-23, minute 0-59, second 0-59).
SIMPLERSS_API bool TryEncodeDateTime(int year, int month, int day, int hour, int minute, int second,
                                     TDateTime& result);
/// The calendar fields of a date-time.
struct TDateTimeParts {
  ///@{
  /// Year 1-9999, Month 1-12, Day 1-31, Hour 0-23, Minute 0-59, Second 0-59 and DayOfWeek 0-6
  /// (0 = Sunday).
  int Year, Month, Day, Hour, Minute, Second, DayOfWeek;
  ///@}
};
/// Splits a date-time into calendar fields; seconds are truncated, never rounded up.
SIMPLERSS_API TDateTimeParts DecodeDateTime(TDateTime value);

/// Reads an RFC 822 / 1123 / 2822 date text into the calendar date and clock time as written
/// (the zone is never applied) and the zone as written ("+0100", "EST", "Z"; empty when the
/// text has none). False, leaving both alone, for unreadable or empty text and for a date or
/// time out of range. Tolerates a missing day name, full or lower-case day and month names,
/// two-digit years (00-49 are 20xx, 50-99 are 19xx), a year/month/day date ("2005/1/25"), a
/// missing time or missing seconds, extra blanks, comments in parentheses (skipped: the zone is
/// the first word after the time outside them), and the RFC 850 ("Sunday, 06-Nov-94 08:49:37
/// GMT") and asctime ("Sun Nov  6 08:49:37 1994") layouts. Never throws.
SIMPLERSS_API bool TryParseInternetDate(std::string_view text, TDateTime& value, std::string& zone);
/// TryParseInternetDate's date and time; 0 for unreadable text. Never throws.
SIMPLERSS_API TDateTime ParseInternetDate(const std::string& text);
/// Reads a W3C / ISO 8601 date text: YYYY, YYYY-MM, YYYY-MM-DD, or a date followed by "T" (or
/// "t" or a blank) and hh:mm, hh:mm:ss or hh:mm:ss with a fraction (dropped), then an optional
/// zone ("Z", "+02:00", "-0500", "+02"), written directly or after a blank. Surrounding blanks
/// are ignored. The zone comes back as written, empty without one. False, leaving both alone,
/// for anything else and for fields out of range (24:00 included). Never throws.
SIMPLERSS_API bool TryParseW3CDate(std::string_view text, TDateTime& value, std::string& zone);

class SIMPLERSS_API TRFC822DateTime;

/// Offset from UTC in minutes of a zone text as feeds write it: "Z", "UT", "UTC", "GMT", the
/// North American names of RFC 822, the common European and Pacific abbreviations, and
/// "+hhmm", "+hh:mm" or "+hh" with either sign. Nothing for any other text (the empty one,
/// RFC 822's military letters but "Z", whose signs senders never agreed on). Blanks around the
/// zone and a fraction of a second before it (".25+01:00", kept so by ParseISO8601) are
/// skipped. Never throws.
SIMPLERSS_API std::optional<int> ZoneOffsetMinutes(std::string_view zone);
/// The date as RSS writes it: FormatRFC822, except that a zone RFC 822 has no form for goes out
/// as its numeric offset ("+02:00" as "+0200"), or as "-0000" (offset unknown) when it has none.
SIMPLERSS_API std::string RFC822Text(const TRFC822DateTime& date);
/// The date as a W3C / RFC 3339 date-time, "2004-05-12T10:20:30+02:00": the clock time as held,
/// then the zone's offset, "Z" for UTC, "-00:00" (offset unknown) when it has none.
SIMPLERSS_API std::string W3CText(const TRFC822DateTime& date);

/// The instant of a date, in UTC, as std::chrono gives it.
using TInstant = std::chrono::sys_seconds;

/// A feed date: the date and clock time as written, the zone as written, and whether the feed
/// stated it. Instant() gives the moment in UTC; ZoneOffset() the zone's offset.
class SIMPLERSS_API TRFC822DateTime : public TPersistent {
 public:
  /// No value of its own (DateTime() reads the current time), zone "GMT", IncludeDate false.
  /// Asks no clock: a read makes two dates per item, most never looked at.
  TRFC822DateTime();
  /// value, zone "GMT", IncludeDate false: a date that holds no moment of its own.
  explicit TRFC822DateTime(TDateTime value);

  /// The date and clock time as written (the zone is never applied). Until a value is set (by
  /// a reader or SetDateTime), the current local time, read at each call.
  TDateTime DateTime() const;
  /// Stores a different value and sets IncludeDate; an equal value changes nothing. A date
  /// without a value of its own takes any value as a change (the current time it reads as
  /// moves on).
  void SetDateTime(TDateTime value);
  /// The zone text as written ("+0100", "EST"); "GMT" until set.
  const std::string& TimeZone() const { return FTimeZone; }
  /// Stores a different text (case-sensitive) and sets IncludeDate.
  void SetTimeZone(const std::string& value);
  /// True once DateTime or TimeZone was assigned a different value; never cleared.
  bool IncludeDate() const { return FIncludeDate; }

  /// ZoneOffsetMinutes(TimeZone()): the zone's offset in minutes east of UTC, nullopt for a
  /// zone text that is not understood.
  std::optional<int> ZoneOffset() const;
  /// The instant as seconds since 1970-01-01 00:00:00 UTC: DateTime taken as the clock time in
  /// its zone, so "Tue, 10 Jun 2003 04:00:00 +0200" gives 1055210400 (02:00 UTC). A zone that is
  /// not understood counts as UTC (ZoneOffset() tells the caller so). Fractions of a second
  /// are dropped. Never throws.
  std::int64_t UnixTime() const;
  /// The instant in UTC (UnixTime() as a time point) when the date is included (the feed gave
  /// one, or a caller set one); empty otherwise, so a missing date never reads as a moment.
  std::optional<TInstant> Instant() const;

  /// "Wed, 12 May 2004 10:20:30 GMT": English names whatever the locale, then the zone text.
  std::string FormatRFC822() const;
  /// Sets DateTime from an RFC 822 text (or, failing that, a W3C one, which feeds also put in
  /// RFC 822 elements) and TimeZone to the zone as written when the text has one, so the date
  /// formats back as it was read. Returns false for a text that is neither, leaving the date
  /// as it was (a fresh date stays not included).
  bool ParseRFC822(std::string_view text);
  /// The same, trying the W3C form first: sets DateTime and, when the text carries a zone, the
  /// zone text as written (stored without the setter: a zone alone does not include a date).
  bool ParseISO8601(std::string_view text);

 private:
  std::string FTimeZone;
  TDateTime FDateTime;
  bool FIncludeDate;
};

}  // namespace simplerss
