// The captions of the tray menu's generated entries (watches, offers), kept short enough for
// any screen, and how many entries a submenu shows.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kestrel {

inline constexpr std::size_t kMaxCaptionLength = 60;
// An offer's entry is its title, kOfferSeparator and its price text: the title is what gets
// shortened.
inline constexpr std::size_t kMaxOfferTitleLength = 40;
// A submenu shows at most this many entries, then one that leads to the window, which lists
// them all.
inline constexpr int kMaxSubmenuEntries = 25;
inline constexpr const char* kMoreEntriesCaption = "More in the Watch Window";
inline constexpr const char* kCurrentWatchCaption = "Current Watch";
// Between an offer's title and its price in the menu; the one dash of the program's texts.
inline constexpr const char* kOfferSeparator = " \u2014 ";

// text as a menu caption shows it as written: every "&" doubled (a single one would mark the
// letter after it as the accelerator and not show). "" gives "".
std::string MenuText(std::string_view text);

// text when it has at most maxLength Unicode characters; otherwise its first maxLength - 1
// characters and "\u2026". A cut never splits a character, and an "&" left alone before the
// cut is dropped, so the mark cannot become an accelerator.
std::string ElideCaption(std::string_view text, std::size_t maxLength = kMaxCaptionLength);

}  // namespace kestrel
