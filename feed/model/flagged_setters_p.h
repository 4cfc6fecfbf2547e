// Setters shared by the channel and item models that keep a read-only include flag in step
// with the value they store. Internal to feed/model.
#pragma once

#include <algorithm>
#include <string>

#include "feed/model/compact_text.h"

namespace simplerss::detail {

// Stores a different text (case-sensitive) and records whether it is non-empty; an equal text
// changes nothing, so the flag keeps its state.
inline void SetFlaggedText(TText& field, bool& include, TText&& value) {
  if (value.View() == field.View()) return;
  field = std::move(value);
  include = !field.empty();
}

// Stores a different value clamped to [low, high] and sets the flag, even when the clamp gives
// back the stored value; an equal value changes nothing.
inline void SetFlaggedNumber(int& field, bool& include, int value, int low, int high) {
  if (value == field) return;
  field = std::clamp(value, low, high);
  include = true;
}

}  // namespace simplerss::detail
