// FrameRequest: the end of the head, then the body length its framing fields give.
#include "service/request_frame.h"

#include <charconv>
#include <optional>

#include "feed/model/text.h"

namespace kestrel::service {

namespace {

TRequestFrame Refused(std::size_t headSize, int status) {
  TRequestFrame frame;
  frame.State = TRequestFrame::TState::Refused;
  frame.HeadSize = headSize;
  frame.Size = headSize;
  frame.Status = status;
  return frame;
}

// Field values lose the blanks around them (RFC 9110 5.5).
std::string_view FieldValue(std::string_view value) { return simplerss::TrimBlanks(value, " \t"); }

}  // namespace

TRequestFrame FrameRequest(std::string_view received, std::size_t maxHead, std::size_t maxBody) {
  static constexpr std::string_view kEnd = "\r\n\r\n";
  const std::size_t end = received.substr(0, maxHead).find(kEnd);
  if (end == std::string_view::npos)
    return received.size() >= maxHead ? Refused(0, 431) : TRequestFrame{};
  const std::size_t headSize = end + kEnd.size();

  // Field lines follow the request line; each ends in CRLF.
  std::optional<std::size_t> length;
  const std::string_view head = received.substr(0, end + 2);
  for (std::size_t at = head.find("\r\n") + 2; at < head.size();) {
    const std::size_t lineEnd = head.find("\r\n", at);
    const std::string_view line = head.substr(at, lineEnd - at);
    at = lineEnd + 2;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;  // the HTTP layer refuses it
    const std::string_view name = line.substr(0, colon);
    const std::string_view value = FieldValue(line.substr(colon + 1));
    if (simplerss::EqualsIgnoreCase(name, "Transfer-Encoding")) return Refused(headSize, 411);
    if (!simplerss::EqualsIgnoreCase(name, "Content-Length")) continue;
    std::size_t number = 0;
    const auto [stop, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    // from_chars takes a leading '-'; a length is digits only.
    const bool digits = !value.empty() && value.front() >= '0' && value.front() <= '9';
    if (error == std::errc::result_out_of_range && digits) return Refused(headSize, 413);
    if (error != std::errc() || !digits || stop != value.data() + value.size() ||
        (length && *length != number))
      return Refused(headSize, 400);
    length = number;
  }
  const std::size_t body = length.value_or(0);
  if (body > maxBody) return Refused(headSize, 413);
  TRequestFrame frame;
  frame.HeadSize = headSize;
  frame.Size = headSize + body;
  frame.State = received.size() >= frame.Size ? TRequestFrame::TState::Complete
                                              : TRequestFrame::TState::Partial;
  return frame;
}

}  // namespace kestrel::service
