// The JSON Feed reader's values: failures, byte repair, typed values, numbers and dates.
#include <charconv>
#include <limits>

#include "feed/json_feed_p.h"
#include "feed/model/simple_rss_const.h"
#include "feed/read/json_values_p.h"

namespace simplerss::json_feed {

// Failures and warnings --------------------------------------------------------------------------

[[noreturn]] void Fail(const std::string& what) {
  throw ESimpleRSSException("JSON Feed: " + std::string(what));
}

[[noreturn]] void FailParse(simdjson::error_code error) {
  switch (error) {
    case simdjson::DEPTH_ERROR:
      Fail("nested deeper than " + std::to_string(json_feed::kMaxDepth) + " levels");
    case simdjson::CAPACITY:
      Fail("the document is larger than 64 MiB");
    default:
      Fail(std::string("not valid JSON: ") + simdjson::error_message(error));
  }
}

std::string TPath::Text() const {
  std::string text(Name);
  if (Number != 0) text += " " + std::to_string(Number);
  if (!Key.empty()) (text += " -> ") += Key;
  return text;
}

std::string RequiredMissing(std::string_view path) {
  return std::string(SimpleRSSConst::RequiredFieldMissing) + std::string(path);
}

std::string_view TypeName(element_type type) {
  switch (type) {
    case element_type::ARRAY:
      return "an array";
    case element_type::OBJECT:
      return "an object";
    case element_type::STRING:
      return "a string";
    case element_type::BOOL:
      return "true or false";
    case element_type::NULL_VALUE:
      return "null";
    default:
      return "a number";
  }
}

// Bytes
// --------------------------------------------------------------------------------------------

// text with each byte that does not begin a well-formed UTF-8 sequence (RFC 3629: no overlong
// form, no surrogate, nothing above U+10FFFF) replaced by U+FFFD; one pass.
std::string RepairedUTF8(std::string_view text) {
  std::string out;
  out.reserve(text.size() + simdjson::SIMDJSON_PADDING);
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const auto continuation = [&](std::size_t i) {
    return i < text.size() && (byte(i) & 0xC0) == 0x80;
  };
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    if (lead < 0x80) {
      length = 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = continuation(i + 1) ? 2 : 0;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      const unsigned char second = i + 1 < text.size() ? byte(i + 1) : 0;
      const bool ok =
          (lead == 0xE0 ? second >= 0xA0 : true) && (lead == 0xED ? second < 0xA0 : true);
      length = ok && continuation(i + 1) && continuation(i + 2) ? 3 : 0;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      const unsigned char second = i + 1 < text.size() ? byte(i + 1) : 0;
      const bool ok =
          (lead == 0xF0 ? second >= 0x90 : true) && (lead == 0xF4 ? second < 0x90 : true);
      length = ok && continuation(i + 1) && continuation(i + 2) && continuation(i + 3) ? 4 : 0;
    }
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(text.substr(i, length));
      i += length;
    }
  }
  return out;
}

// Values ---------------------------------------------------------------------------------------

// The value when it has the type wanted; otherwise a warning "<path> is <type>, not <wanted>".
// A null is taken as the key left out, without a warning: feeds write null for "none".
std::optional<element> Typed(TJSONReading& reading, element value, element_type wanted,
                             const TPath& path) {
  const element_type type = value.type();
  if (type == wanted) return value;
  if (type != element_type::NULL_VALUE)
    reading.Warn(path.Text() + " is " + std::string(TypeName(type)) + ", not " +
                 std::string(TypeName(wanted)));
  return std::nullopt;
}

std::optional<std::string_view> Text(TJSONReading& reading, element value, const TPath& path) {
  const std::optional<element> typed = Typed(reading, value, element_type::STRING, path);
  if (!typed) return std::nullopt;
  return std::string_view(*typed);
}

std::optional<bool> Flag(TJSONReading& reading, element value, const TPath& path) {
  const std::optional<element> typed = Typed(reading, value, element_type::BOOL, path);
  if (!typed) return std::nullopt;
  return bool(*typed);
}

// The text of a JSON number as the document could have written it ("12", "-3", "2.5").
std::string NumberText(element value) {
  switch (value.type()) {
    case element_type::INT64:
      return std::to_string(int64_t(value));
    case element_type::UINT64:
      return std::to_string(uint64_t(value));
    default: {
      // The shortest text that reads back as the same double ("2.5", "1e+12").
      char text[32];
      const auto end = std::to_chars(text, text + sizeof text, double(value)).ptr;
      return std::string(text, end);
    }
  }
}

bool IsNumber(element_type type) {
  return type == element_type::INT64 || type == element_type::UINT64 ||
         type == element_type::DOUBLE;
}

// A whole number from 0 to INT64_MAX; a warning "<path>: <number> is not <what>" for any other
// number (negative, fractional, beyond the range).
namespace {

// The number, when value is one; a null is none, any other type the warning.
bool IsNumberValue(TJSONReading& reading, element value, const TPath& path) {
  const element_type type = value.type();
  if (type == element_type::NULL_VALUE) return false;
  if (IsNumber(type)) return true;
  reading.Warn(path.Text() + " is " + std::string(TypeName(type)) + ", not a number");
  return false;
}

}  // namespace

std::optional<std::int64_t> Count(TJSONReading& reading, element value, const TPath& path,
                                  std::string_view what) {
  if (!IsNumberValue(reading, value, path)) return std::nullopt;
  if (value.type() == element_type::INT64 && int64_t(value) >= 0) return int64_t(value);
  reading.WarnConvert(path.Text() + ": " + NumberText(value) + " is not " + std::string(what));
  return std::nullopt;
}

std::optional<double> Seconds(TJSONReading& reading, element value, const TPath& path) {
  if (!IsNumberValue(reading, value, path)) return std::nullopt;
  const double seconds = double(value);
  if (seconds >= 0 && seconds <= kMaxDurationSeconds) return seconds;
  reading.WarnConvert(path.Text() + ": " + NumberText(value) + " is not a duration");
  return std::nullopt;
}

bool ReadDate(TJSONReading& reading, element value, const TPath& path, TRFC822DateTime* date) {
  const std::optional<std::string_view> text = Text(reading, value, path);
  if (!text) return false;
  if (date->ParseISO8601(*text)) return true;
  reading.WarnConvert(path.Text() + ": '" + std::string(*text) + "' is not a valid date and time");
  return false;
}

}  // namespace simplerss::json_feed
