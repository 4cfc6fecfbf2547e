// What the JSON Feed reader reads values with: the read's place, warnings and strictness, the
// failures of a document it refuses, byte repair, typed values, numbers and dates, and the
// tables of keys that map an object's keys onto the model. Private to feed/read.
#pragma once

#include <simdjson.h>

#include <cstdint>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "feed/feed_component.h"

namespace simplerss::json_feed {

using simdjson::dom::array;
using simdjson::dom::element;
using simdjson::dom::element_type;
using simdjson::dom::object;

// Where a value stands inside the object being read: a key ("title"), an element of an array
// ("tag 3", "attachment 2") or a key inside one ("attachment 2 -> size_in_bytes"). Only a
// warning spells it out, so reading a value that is right builds no text.
struct TPath {
  constexpr TPath() = default;
  constexpr TPath(std::string_view name, std::size_t number = 0, std::string_view key = {})
      : Name(name), Number(number), Key(key) {}

  std::string_view Name;
  std::size_t Number = 0;  // from 1 for an element of an array; 0: a key
  std::string_view Key;    // a key inside that element; empty: the element itself

  // The same place one key further in.
  TPath operator/(std::string_view key) const { return {Name, Number, key}; }
  std::string Text() const;
};

// Where the read is and what it has found wrong: "channel" or "item 3", then the path inside
// ("attachment 1 -> size_in_bytes"). Strict mode throws the first problem instead.
class TJSONReading {
 public:
  TJSONReading(std::vector<std::string>& warnings, bool strict)
      : FWarnings(warnings), FStrict(strict) {}

  void AtChannel() { FItem = 0; }
  void AtItem(std::size_t number) { FItem = number; }

  // A problem the read gets over: strict, ESimpleRSSException message; else a warning.
  void Warn(const std::string& message) {
    if (FStrict) throw ESimpleRSSException(message);
    FWarnings.push_back(Place() + ": " + message);
  }
  // The same for a text that is not a date or number, as the XML readers report those.
  void WarnConvert(const std::string& message) {
    if (FStrict) throw EConvertError(message);
    FWarnings.push_back(Place() + ": " + message);
  }

 private:
  std::string Place() const { return FItem ? "item " + std::to_string(FItem) : "channel"; }

  std::vector<std::string>& FWarnings;
  bool FStrict;
  std::size_t FItem = 0;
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
                             const TPath& path);

// The text of a string value; it points into the parser's copy of the document.
std::optional<std::string_view> Text(TJSONReading& reading, element value, const TPath& path);

// true or false.
std::optional<bool> Flag(TJSONReading& reading, element value, const TPath& path);

// The text of a JSON number as the document could have written it ("12", "-3", "2.5").
std::string NumberText(element value);

bool IsNumber(element_type type);

// A whole number from 0 to INT64_MAX; a warning "<path>: <number> is not <what>" for any other
// number (negative, fractional, beyond the range).
std::optional<std::int64_t> Count(TJSONReading& reading, element value, const TPath& path,
                                  std::string_view what);

// A number of seconds from 0 to kMaxDurationSeconds; a warning "<path>: <number> is not a
// duration" for any other number.
std::optional<double> Seconds(TJSONReading& reading, element value, const TPath& path);

// An RFC 3339 date into date; a warning "<path>: '<text>' is not a valid date and time" for a
// text that is none. Whether date holds one after.
bool ReadDate(TJSONReading& reading, element value, const TPath& path, TRFC822DateTime* date);

// Tables of keys -------------------------------------------------------------------------------

// One key of an object and what reading its value does to target (a channel, an item, ...).
template <class TTarget>
struct TKeyRow {
  std::string_view Key;
  void (*Read)(TJSONReading&, element, TTarget&);
};

// The rows of a table by a hash of their keys' length and first and last letters, made once
// per table at compile time, so finding a key's row compares it with one key at most instead of
// with every row's.
template <class TTarget, std::size_t N>
class TKeyIndex {
 public:
  explicit constexpr TKeyIndex(const TKeyRow<TTarget> (&rows)[N]) {
    for (std::size_t i = 0; i < N; ++i) {
      std::uint8_t& bucket = FRows[Bucket(rows[i].Key)];
      if (bucket != 0)  // fails the constant evaluation: change the formula of Bucket
        throw std::logic_error("two keys of one table in one bucket");
      bucket = static_cast<std::uint8_t>(i + 1);
    }
  }
  // The row of key, or N when no row names it.
  constexpr std::size_t Find(const TKeyRow<TTarget> (&rows)[N], std::string_view key) const {
    if (key.empty()) return N;
    const std::uint8_t row = FRows[Bucket(key)];
    return row != 0 && rows[row - 1].Key == key ? row - 1 : N;
  }

 private:
  static constexpr std::size_t kBuckets = 64;
  static constexpr std::size_t Bucket(std::string_view key) {
    return (key.size() + static_cast<unsigned char>(key.front()) * 3 +
            static_cast<unsigned char>(key.back()) * 12) %
           kBuckets;
  }
  // Bucket to its row's number plus one; 0: no row.
  std::uint8_t FRows[kBuckets] = {};
};

// Runs the row of each key of value in document order. A key that comes again is read only
// the first time, with the warning "<path>: <key> repeated"; keys no row names are given to
// other (extensions "_..." among them), which may pass them over.
template <const auto& Rows, class TTarget, class TOther>
void ReadKeys(TJSONReading& reading, object value, const TPath& path, TTarget& target,
              TOther&& other) {
  constexpr std::size_t N = std::size(Rows);
  static_assert(N <= 64, "one bit per row");
  static constexpr TKeyIndex<TTarget, N> kIndex(Rows);
  std::uint64_t seen = 0;
  for (const simdjson::dom::key_value_pair field : value) {
    const std::size_t i = kIndex.Find(Rows, field.key);
    if (i == N) {
      other(field);
    } else if (seen & (std::uint64_t{1} << i)) {
      reading.Warn((path.Name.empty() ? std::string() : path.Text() + " -> ") +
                   std::string(field.key) + " repeated");
    } else {
      seen |= std::uint64_t{1} << i;
      Rows[i].Read(reading, field.value, target);
    }
  }
}

// The same, passing over every key no row names.
template <const auto& Rows, class TTarget>
void ReadKeys(TJSONReading& reading, object value, const TPath& path, TTarget& target) {
  ReadKeys<Rows>(reading, value, path, target, [](const simdjson::dom::key_value_pair&) {});
}

// A key's name as a template argument.
template <std::size_t N>
struct TKeyName {
  constexpr TKeyName(const char (&text)[N]) {  // NOLINT(google-explicit-constructor)
    for (std::size_t i = 0; i < N; ++i) Text[i] = text[i];
  }
  constexpr std::string_view View() const { return {Text, N - 1}; }
  char Text[N] = {};
};

template <class TMember>
struct TMemberOf;
template <class TClass, class TValue>
struct TMemberOf<TValue TClass::*> {
  using Class = TClass;
};

// The row of Key for an object read into a struct with a Path (the object's TPath) and a text
// member Field: the key's text, or the empty text with the warning of Text.
template <TKeyName Key, auto Field>
constexpr TKeyRow<typename TMemberOf<decltype(Field)>::Class> TextRow() {
  using TTarget = typename TMemberOf<decltype(Field)>::Class;
  return {Key.View(), [](TJSONReading& reading, element value, TTarget& target) {
            target.*Field = Text(reading, value, target.Path / Key.View()).value_or("");
          }};
}

// Each element of value, an array (else the warning), with its number from 1.
template <class TEach>
void ForEach(TJSONReading& reading, element value, const TPath& path, TEach&& each) {
  const std::optional<element> typed = Typed(reading, value, element_type::ARRAY, path);
  if (!typed) return;
  std::size_t number = 0;
  for (const element entry : array(*typed)) each(entry, ++number);
}

}  // namespace simplerss::json_feed
