// Exceptions of the feed library. what() is always the exact user-facing message.
#pragma once

#include <stdexcept>
#include <string>

#include "feed/export.h"

namespace simplerss {

// The feed library's own failures: a missing HTTP client, a document of no known format,
// a missing required element ("Required Field Missing. Field: item -> title").
class SIMPLERSS_API ESimpleRSSException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A text that is not a whole number where one is required: "'8o' is not a valid integer value".
class SIMPLERSS_API EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace simplerss
