// What the JSON Feed reader reads values with: the read's place, warnings and strictness, the
// failures of a document it refuses, byte repair, typed values, numbers and dates, and the
// tables of keys that map an object's keys onto the model. Private to feed/read.
#pragma once

#include <simdjson.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "feed/feed_component.h"

namespace simplerss::json_feed {

using simdjson::dom::array;
using simdjson::dom::element;
using simdjson::dom::element_type;
using simdjson::dom::object;

// Where the read is and what it has found wrong: "channel" or "item 3", then the path inside
// ("attachment 1 -> size_in_bytes"). Strict mode throws the first problem instead.
class TJSONReading {
 public:
  TJSONReading(std::vector<std::string>& warnings, bool strict)
      : FWarnings(warnings), FStrict(strict) {}

  void AtChannel() { FPlace = "channel"; }
  void AtItem(std::size_t number) { FPlace = "item " + std::to_string(number); }

  // A problem the read gets over: strict, ESimpleRSSException message; else a warning.
  void Warn(const std::string& message) {
    if (FStrict) throw ESimpleRSSException(message);
    FWarnings.push_back(FPlace + ": " + message);
  }
  // The same for a text that is not a date or number, as the XML readers report those.
  void WarnConvert(const std::string& message) {
    if (FStrict) throw EConvertError(message);
    FWarnings.push_back(FPlace + ": " + message);
  }

 private:
  std::vector<std::string>& FWarnings;
  bool FStrict;
  std::string FPlace = "channel";
};

// Refuses the document: ESimpleRSSException "JSON Feed: <what>".
[[noreturn]] void Fail(const std::string& what);

// Refuses a document simdjson could not parse, naming the depth or size bound it passed.
[[noreturn]] void FailParse(simdjson::error_code error);

// The model's "Required Field Missing. Field: <path>".
std::string RequiredMissing(std::string_view path);

// The type as a warning names it: "an array", "a string", "null", ...
std::string_view TypeName(element_type type);

// text with each byte that does not begin a well-formed UTF-8 sequence (RFC 3629: no overlong
// form, no surrogate, nothing above U+10FFFF) replaced by U+FFFD; one pass.
std::string RepairedUTF8(std::string_view text);

// The value when it has the type wanted; otherwise a warning "<path> is <type>, not <wanted>".
// A null is taken as the key left out, without a warning: feeds write null for "none".
std::optional<element> Typed(TJSONReading& reading, element value, element_type wanted,
                             std::string_view path);

std::optional<std::string> Text(TJSONReading& reading, element value, std::string_view path);
// The same, a view into the parsed document.
std::optional<std::string_view> TextView(TJSONReading& reading, element value,
                                         std::string_view path);

// The text of key of the object at path into field, when it is a text.
void TextInto(TJSONReading& reading, element value, const std::string& path, std::string_view key,
              std::string& field);

// The text of a JSON number as the document could have written it ("12", "-3", "2.5").
std::string NumberText(element value);

bool IsNumber(element_type type);

// A whole number from 0 to INT64_MAX; a warning "<path>: <number> is not <what>" for any other
// number (negative, fractional, beyond the range).
std::optional<std::int64_t> Count(TJSONReading& reading, element value, std::string_view path,
                                  std::string_view what);

void ReadDate(TJSONReading& reading, element value, std::string_view path, TRFC822DateTime* date);

// Tables of keys -------------------------------------------------------------------------------

// One key of an object and what reading its value does to target (a channel, an item, ...).
template <class TTarget>
struct TKeyRow {
  std::string_view Key;
  void (*Read)(TJSONReading&, element, TTarget&);
};

// Runs the row of each key of value, which must be an object (else the warning), in document
// order. A key that comes again is read only the first time, with the warning "<path>: <key>
// repeated"; keys no row names (extensions "_..." among them) are passed over.
template <class TTarget, std::size_t N>
void ReadKeys(TJSONReading& reading, object value, const TKeyRow<TTarget> (&rows)[N],
              std::string_view path, TTarget& target) {
  static_assert(N <= 64, "one bit per row");
  std::uint64_t seen = 0;
  for (const simdjson::dom::key_value_pair field : value) {
    for (std::size_t i = 0; i < N; ++i) {
      if (rows[i].Key != field.key) continue;
      if (seen & (std::uint64_t{1} << i)) {
        reading.Warn(std::string(path.empty() ? "" : std::string(path) + " -> ") +
                     std::string(field.key) + " repeated");
      } else {
        seen |= std::uint64_t{1} << i;
        rows[i].Read(reading, field.value, target);
      }
      break;
    }
  }
}

// Each element of value, an array (else the warning), with its number from 1.
template <class TEach>
void ForEach(TJSONReading& reading, element value, std::string_view path, TEach&& each) {
  const std::optional<element> typed = Typed(reading, value, element_type::ARRAY, path);
  if (!typed) return;
  std::size_t number = 0;
  for (const element entry : array(*typed)) each(entry, ++number);
}

}  // namespace simplerss::json_feed
