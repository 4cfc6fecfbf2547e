// The failures of the XML layer, apart from the document classes so that code reading through
// the element interface names them without seeing the parser underneath.
#pragma once

#include "feed/export.h"
#include "feed/model/errors.h"

namespace simplerss {

/// Input that is not a well-formed document, declares an encoding that cannot be read, or holds
/// bytes invalid in its encoding: "<reason>\nLine: <n>\n<first 40 characters of the line>".
class SIMPLERSS_API EDOMParseError : public ESimpleRSSError {
 public:
  using ESimpleRSSError::ESimpleRSSError;
};

/// A node operation that does not apply: "Element does not contain a single text node",
/// "List index out of bounds (<i>)", "No active document", "A node name must not be empty".
class SIMPLERSS_API EXMLDocError : public ESimpleRSSError {
 public:
  using ESimpleRSSError::ESimpleRSSError;
};

/// A null value converted to text or number:
/// "Could not convert variant of type (Null) into type (String)" / "(Integer)".
class SIMPLERSS_API EVariantTypeCastError : public ESimpleRSSError {
 public:
  using ESimpleRSSError::ESimpleRSSError;
};

}  // namespace simplerss
