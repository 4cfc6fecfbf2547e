/// @file
/// Literals shared by the model, the readers and the writers that are not element names.
#pragma once

#include <array>
#include <string_view>

namespace simplerss::SimpleRSSConst {

/// The zone text of a date until one is set.
inline constexpr std::string_view DefaultTimeZone = "GMT";
/// Layout of FormatRFC822 and of the date in the writers' generator comment.
inline constexpr std::string_view DateTimePattern = "ddd, dd mmm yyyy hh:nn:ss";
/// Skip-hour values, index = hour.
inline constexpr std::array<std::string_view, 24> HourValues = {
    "0",  "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10", "11",
    "12", "13", "14", "15", "16", "17", "18", "19", "20", "21", "22", "23"};
/// Skip-day values, Monday first.
inline constexpr std::array<std::string_view, 7> DayValues = {
    "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
/// The true value of a boolean attribute (isPermaLink).
inline constexpr std::string_view TrueText = "true";
/// The false value of a boolean attribute.
inline constexpr std::string_view FalseText = "false";
/// iTunes' yes.
inline constexpr std::string_view YesText = "yes";
/// iTunes' no.
inline constexpr std::string_view NoText = "no";
/// The mode attribute of an Atom 0.3 text in Base64.
inline constexpr std::string_view Base64Mode = "base64";
/// The start of the message of a missing required element.
inline constexpr std::string_view RequiredFieldMissing = "Required Field Missing. Field: ";
/// Between the parts of a field's path in that message ("item -> title").
inline constexpr std::string_view FieldPathSeparator = " -> ";

/// The version text the library's first releases gave; the version itself is SIMPLERSS_VERSION
/// (feed/version.h).
inline constexpr std::string_view LibraryVersion = "ver 0.4 (ZovaVudav) Release 1";
/// The channel's generator text until one is set.
inline constexpr std::string_view DefaultGenerator = "SimpleRSS ver 0.4 (ZovaVudav) Release 1";
/// The channel's docs address until one is set.
inline constexpr std::string_view DefaultDocs = "https://cyber.harvard.edu/rss/rss.html";

}  // namespace simplerss::SimpleRSSConst
