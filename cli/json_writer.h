// TJsonWriter: writes JSON to a stream value by value, laid out exactly as nlohmann-json's
// dump(2) lays out the same value (two blanks per level, "key": value, [] and {} when empty),
// without building the value as a tree first. Scalars go through nlohmann-json's own serializer,
// so strings are escaped, invalid UTF-8 replaced by U+FFFD and numbers formatted byte for byte
// as dump() does.
#pragma once

#include <concepts>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel::cli {

class TJsonWriter {
 public:
  explicit TJsonWriter(std::ostream& out);
  TJsonWriter(const TJsonWriter&) = delete;
  TJsonWriter& operator=(const TJsonWriter&) = delete;

  void BeginObject();
  void EndObject();
  void BeginArray();
  void EndArray();

  // Names the next member of the open object; the next call writes its value.
  TJsonWriter& Key(std::string_view name);

  void Value(std::string_view text);
  void Value(const char* text) { Value(std::string_view(text)); }
  void Value(std::nullptr_t);
  template <typename T>
  requires std::integral<T> || std::floating_point<T>
  void Value(T number) {
    BeforeValue();
    serializer_.dump(nlohmann::ordered_json(number), false, false, 0);
  }

  template <typename T>
  void Member(std::string_view name, const T& value) {
    Key(name).Value(value);
  }

  // Ends the document with a line break, as the tool prints it, and hands all of it to the stream.
  void Finish();

 private:
  void BeforeValue();
  void NewLine(std::size_t depth);
  void Close(char bracket);
  void FlushWhenFull();

  std::ostream& out_;
  // Text not yet handed to out_; written in large pieces, so the stream is not asked per value.
  std::string pending_;
  nlohmann::detail::serializer<nlohmann::ordered_json> serializer_;
  // The string that each text is copied into before serializing: assigning to it reuses its
  // capacity, where a fresh string value would be one allocation per text.
  nlohmann::ordered_json text_;
  // How many values each open object or array holds so far, innermost last.
  std::vector<std::size_t> valueCounts_;
  bool afterKey_ = false;
};

}  // namespace kestrel::cli
