/// @file
/// A text with its kind together with the language and base in force where it stands: what the
/// channel's and items' details keep of a title, subtitle, rights or info. Content and summary
/// (TRSSText) do without, so every item with a content pays nothing for it.
#pragma once

#include <string>

#include "feed/export.h"
#include "feed/model/item_parts.h"

namespace simplerss {

/// A TRSSText with its language and base.
class SIMPLERSS_API TRSSTextDetail : public TRSSText {
 public:
  ///@{
  /// The xml:lang in force where the text stands, as written; empty when none was stated.
  const std::string& Language() const { return FLanguage; }
  void SetLanguage(std::string value) { FLanguage = std::move(value); }
  ///@}
  ///@{
  /// The base its relative references resolve against when an xml:base is in force there
  /// (resolved itself); empty when only the document's address applies.
  const std::string& Base() const { return FBase; }
  void SetBase(std::string value) { FBase = std::move(value); }
  ///@}

 private:
  // Both short or empty in nearly every feed: held in place, no allocation of their own.
  std::string FLanguage;
  std::string FBase;
};

}  // namespace simplerss
