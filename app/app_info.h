// The program's fixed texts and addresses, kept in one place.
#pragma once

#include "app/version.h"

namespace kestrel {

inline constexpr const char* kAppTitle = "Kestrel";
inline constexpr const char* kVersionText = "Kestrel " KESTREL_SHORT_VERSION;
inline constexpr const char* kAuthorName = "the Kestrel developers";
// The product's web site, shown in the About box.
inline constexpr const char* kWebSiteAddress = "https://kestrel.example.org/";
// The page that Check for update opens.
inline constexpr const char* kUpdatePageAddress = "https://kestrel.example.org/";
inline constexpr const char* kIdleStatusText =
    "Kestrel " KESTREL_SHORT_VERSION " - Close Kestrel to the tray...";
// Without a tray, closing the window ends the program.
inline constexpr const char* kIdleStatusTextWithoutTray =
    "Kestrel " KESTREL_SHORT_VERSION " - Closing this window ends Kestrel";
inline constexpr const char* kWatchFileName = "watch.dat";
inline constexpr const char* kProxyFileName = "proxy.ini";

}  // namespace kestrel
