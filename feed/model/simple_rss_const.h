// Literals shared by the model, the readers and the writers that are not element names.
#pragma once

#include <array>
#include <string_view>

namespace simplerss::SimpleRSSConst {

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
inline constexpr std::string_view TrueText = "true";
inline constexpr std::string_view FalseText = "false";
inline constexpr std::string_view YesText = "yes";
inline constexpr std::string_view NoText = "no";
inline constexpr std::string_view Base64Mode = "base64";
inline constexpr std::string_view RequiredFieldMissing = "Required Field Missing. Field: ";
inline constexpr std::string_view FieldPathSeparator = " -> ";

inline constexpr std::string_view LibraryVersion = "ver 0.4 (ZovaVudav) Release 1";
inline constexpr std::string_view DefaultGenerator = "SimpleRSS ver 0.4 (ZovaVudav) Release 1";
inline constexpr std::string_view DefaultDocs = "https://cyber.harvard.edu/rss/rss.html";

}  // namespace simplerss::SimpleRSSConst
