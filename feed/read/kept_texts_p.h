// Where a read keeps the texts of the items it reads: copied once from the document into the
// blocks of the item collection, which the items' fields view, so a text costs no heap block
// (and no temporary string when the document holds it in one piece). An item made without a
// collection gets copies of its own.
#pragma once

#include <string_view>

#include "feed/model/compact_text.h"
#include "feed/model/item.h"
#include "feed/read/reading_p.h"

namespace simplerss {

// An address kept as TAddress holds it: resolved, and as written when resolving changed it.
struct TKeptAddress {
  TText Resolved;
  TText Written;
};

class TKeep {
 public:
  // Keeps texts for item's fields (null: copies of their own).
  explicit TKeep(TRSSItem* item) : FItems(item ? item->Collection() : nullptr) {}

  // text, kept.
  TText operator()(std::string_view text) const {
    return FItems ? FItems->KeepText(text) : TText(text);
  }
  // element.Text().
  TText Text(TElement element) const;
  // TrimmedText(element).
  TText Trimmed(TElement element) const;
  // ReadMarkup(element).
  TText Markup(TElement element) const;
  // The same bytes viewed again, for a second field of the item: kept must be a text this
  // keeper kept (a copy of its own when it keeps none).
  TText Again(std::string_view kept) const { return FItems ? TText::Viewing(kept) : TText(kept); }
  // The attribute's value.
  TText Value(TAttribute attribute) const { return (*this)(attribute.Value()); }
  // ReadAddress of the element's text or the attribute's value.
  TKeptAddress Address(TElement element) const;
  TKeptAddress Address(TAttribute attribute) const;
  // ReadAddress(text, element).
  TKeptAddress Address(std::string_view text, TElement element) const;

 private:
  TRSSItems* FItems;
};

}  // namespace simplerss
