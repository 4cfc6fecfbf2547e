/// @file
/// Exceptions of the feed library. what() is always the exact user-facing message.
#pragma once

#include <stdexcept>
#include <string>

#include "feed/export.h"

namespace simplerss {

/// The base of every exception the feed library throws (XML, HTTP, conversion and the
/// library's own checks), so that one handler catches any failure of a load, a fetch or a
/// write. what() is the exact message of the failure.
class SIMPLERSS_API ESimpleRSSError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The feed library's own failures: a missing HTTP client, a document of no known format,
/// a missing required element ("Required Field Missing. Field: item -> title").
class SIMPLERSS_API ESimpleRSSException : public ESimpleRSSError {
 public:
  using ESimpleRSSError::ESimpleRSSError;
};

/// A text that is not a whole number where one is required: "'8o' is not a valid integer value".
class SIMPLERSS_API EConvertError : public ESimpleRSSError {
 public:
  using ESimpleRSSError::ESimpleRSSError;
};

/// An index or value outside what a call accepts: "List index out of bounds (5)" from an owned
/// collection's Items(5), "TXMLType 99" from FeedFormatName, an hour or day out of range.
class SIMPLERSS_API ERangeError : public ESimpleRSSError {
 public:
  using ESimpleRSSError::ESimpleRSSError;
};

/// An argument a call cannot take: a null part given to a setter that needs one
/// ("TSimpleRSS::SetChannel: no channel"), a time-out that is not positive, a header that would
/// break the request.
class SIMPLERSS_API EArgumentError : public ESimpleRSSError {
 public:
  using ESimpleRSSError::ESimpleRSSError;
};

}  // namespace simplerss
