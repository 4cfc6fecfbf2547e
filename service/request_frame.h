// FrameRequest: where the first request in a connection's received bytes ends, so the service
// reads a request whole before any worker serves it and answers pipelined requests one by one.
#pragma once

#include <cstddef>
#include <string_view>

namespace kestrel::service {

struct TRequestFrame {
  enum class TState {
    Partial,   // more bytes are needed
    Complete,  // Size bytes hold the request, head and body
    Refused,   // answer Status and close; HeadSize is 0 when the head never ended
  };
  TState State = TState::Partial;
  // Through the blank line that ends the head; 0 while that line has not come.
  std::size_t HeadSize = 0;
  // Head and body (Complete); the head alone (Refused with a head).
  std::size_t Size = 0;
  // Refused: 431 for a head not ended within maxHead bytes, 411 for a transfer-coded body
  // (its length is unknown until read), 413 for a Content-Length over maxBody, 400 for a
  // Content-Length that is not one whole number (several that differ included).
  int Status = 0;
};

// Reads only the framing of the head: its end (CRLF CRLF within the first maxHead bytes) and
// the Content-Length and Transfer-Encoding fields, names in any letter case. The request line
// and every other field are left to the HTTP layer, which answers their faults itself.
// Linear in received.
TRequestFrame FrameRequest(std::string_view received, std::size_t maxHead, std::size_t maxBody);

}  // namespace kestrel::service
