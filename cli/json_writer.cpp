/*
 * Appends JSON text to a pending string and hands it to the stream in pieces. Every value and key
 * first passes through BeforeValue, which uses a stack of per-container counts to place commas,
 * line breaks and indentation. Begin and End calls must pair up, and Finish must come last, since
 * it writes whatever is still pending.
 */
#include "cli/json_writer.h"

namespace kestrel::cli {

namespace {

constexpr std::size_t kIndentStep = 2;
// Large enough that writing to the stream costs little per value, small enough not to matter
// beside the model.
constexpr std::size_t kFlushBytes = 64 * 1024;

}  // namespace

TJsonWriter::TJsonWriter(std::ostream& out)
    : out_(out),
      serializer_(nlohmann::detail::output_adapter<char>(pending_), ' ',
                  nlohmann::ordered_json::error_handler_t::replace),
      text_(nlohmann::ordered_json::value_t::string) {
  pending_.reserve(kFlushBytes + kFlushBytes / 4);
}

void TJsonWriter::BeginObject() {
  BeforeValue();
  pending_ += '{';
  valueCounts_.push_back(0);
}

void TJsonWriter::EndObject() { Close('}'); }

void TJsonWriter::BeginArray() {
  BeforeValue();
  pending_ += '[';
  valueCounts_.push_back(0);
}

void TJsonWriter::EndArray() { Close(']'); }

// The name is written as a value, which gives it the comma, indentation and escaping; the flag set
// afterwards keeps the member's own value on the same line and out of the count.
TJsonWriter& TJsonWriter::Key(std::string_view name) {
  Value(name);
  pending_ += ": ";
  afterKey_ = true;
  return *this;
}

void TJsonWriter::Value(std::string_view text) {
  BeforeValue();
  text_.get_ref<std::string&>().assign(text);
  serializer_.dump(text_, false, false, 0);
}

void TJsonWriter::Value(std::nullptr_t) {
  BeforeValue();
  pending_ += "null";
}

void TJsonWriter::Finish() {
  pending_ += '\n';
  out_.write(pending_.data(), static_cast<std::streamsize>(pending_.size()));
  pending_.clear();
}

void TJsonWriter::BeforeValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (valueCounts_.empty()) return;
  if (valueCounts_.back()++ > 0) pending_ += ',';
  NewLine(valueCounts_.size());
}

void TJsonWriter::NewLine(std::size_t depth) {
  pending_ += '\n';
  pending_.append(depth * kIndentStep, ' ');
}

void TJsonWriter::Close(char bracket) {
  // The closing bracket gets its own line at the parent's depth, but only if something was
  // written: an empty array stays [].
  const std::size_t count = valueCounts_.back();
  valueCounts_.pop_back();
  if (count > 0) NewLine(valueCounts_.size());
  pending_ += bracket;
  // Size is checked only here, so a long flat array stays pending until it closes.
  FlushWhenFull();
}

void TJsonWriter::FlushWhenFull() {
  if (pending_.size() < kFlushBytes) return;
  out_.write(pending_.data(), static_cast<std::streamsize>(pending_.size()));
  pending_.clear();
}

}  // namespace kestrel::cli
