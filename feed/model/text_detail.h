/// @file
/// A text with its kind together with the language and base in force where it stands: what the
/// channel's and items' details keep of a title, subtitle, rights or info. Content and summary
/// (TRSSText) do without, so every item with a content pays nothing for it.
#pragma once

#include <string_view>

#include "feed/export.h"
#include "feed/model/compact_text.h"
#include "feed/model/item_parts.h"

namespace simplerss {

/// A TRSSText with its language and base.
class SIMPLERSS_API TRSSTextDetail : public TRSSText {
 public:
  ///@{
  /// The xml:lang in force where the text stands, as written; empty when none was stated.
  std::string_view Language() const { return FLanguage; }
  void SetLanguage(TText value) { FLanguage = std::move(value); }
  ///@}
  ///@{
  /// The base its relative references resolve against when an xml:base is in force there
  /// (resolved itself); empty when only the document's address applies.
  std::string_view Base() const { return FBase; }
  void SetBase(TText value) { FBase = std::move(value); }
  ///@}

 private:
  TText FLanguage;
  TText FBase;
};

}  // namespace simplerss
