/// @file
/// The text of a model field: a view of bytes held elsewhere (a read document's texts, kept by
/// the item collection it was read into) or a copy of its own. Sixteen bytes, and no heap
/// block for a text a reader stored.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "feed/export.h"

namespace simplerss {

class TRSSItems;
class TKeep;

/// A model field's text. Made from any string it owns a copy (no block for the empty text);
/// copied, it owns a copy too, so a copy never points into storage it does not outlive. Only
/// the item collection makes one that views its own storage (TRSSItems::KeepText), and then
/// only for its own items. Moving keeps what it points to. Reading never changes it.
class SIMPLERSS_API TText {
 public:
  /// The empty text.
  constexpr TText() = default;
  /// A copy of text.
  TText(std::string_view text) { Own(text); }  // NOLINT(google-explicit-constructor)
  /// A copy of text.
  TText(const std::string& text) { Own(text); }  // NOLINT(google-explicit-constructor)
  /// A copy of text (a C string).
  TText(const char* text) { Own(text); }  // NOLINT(google-explicit-constructor)
  /// A copy of other's text, owned.
  TText(const TText& other) { Own(other.View()); }
  /// Takes other's text; other is left empty.
  constexpr TText(TText&& other) noexcept
      : FData(std::exchange(other.FData, "")), FSize(std::exchange(other.FSize, 0)) {}
  /// Holds a copy of other's text, owned.
  TText& operator=(const TText& other) {
    if (this != &other) *this = TText(other);
    return *this;
  }
  /// Takes other's text; other is left with what this held, freed with it.
  constexpr TText& operator=(TText&& other) noexcept {
    std::swap(FData, other.FData);
    std::swap(FSize, other.FSize);
    return *this;
  }
  constexpr ~TText() {
    if ((FSize & kOwned) != 0) delete[] FData;
  }

  /// A literal's text, viewed: a string literal lives as long as the program.
  template <std::size_t N>
  static consteval TText Literal(const char (&text)[N]) {
    TText literal;
    literal.FData = text;
    literal.FSize = N - 1;
    return literal;
  }

  /// The text; valid while this object holds it.
  std::string_view View() const { return {FData, FSize & ~kOwned}; }
  /// View(), for any call that takes a std::string_view.
  operator std::string_view() const { return View(); }  // NOLINT(google-explicit-constructor)
  /// Whether the text is empty.
  bool empty() const { return (FSize & ~kOwned) == 0; }
  /// The text's length in bytes.
  std::size_t size() const { return FSize & ~kOwned; }
  ///@{
  /// Texts compare by their bytes, whoever holds them.
  friend bool operator==(const TText& a, std::string_view b) { return a.View() == b; }
  friend bool operator==(const TText& a, const TText& b) { return a.View() == b.View(); }
  friend bool operator==(const TText& a, const char* b) { return a.View() == b; }
  ///@}

 private:
  friend class TRSSItems;
  friend class TKeep;  // views again what the item collection keeps

  // The top bit of FSize: the bytes are this object's, made with new[].
  static constexpr std::size_t kOwned = ~(~std::size_t{0} >> 1);

  // A view of bytes the maker keeps alive at least as long as the object.
  static TText Viewing(std::string_view text) {
    TText view;
    view.FData = text.data();
    view.FSize = text.size();
    return view;
  }
  void Own(std::string_view text) {
    if (text.empty()) return;
    char* bytes = new char[text.size()];
    std::memcpy(bytes, text.data(), text.size());
    FData = bytes;
    FSize = text.size() | kOwned;
  }

  // Never null, so that even the empty text's view points somewhere.
  const char* FData = "";
  std::size_t FSize = 0;
};

}  // namespace simplerss
