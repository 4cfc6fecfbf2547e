// The program's fixed texts and addresses, kept in one place.
#pragma once

namespace kestrel {

inline constexpr const char* kAppTitle = "Kestrel";
inline constexpr const char* kVersionText = "Kestrel 0.8";
inline constexpr const char* kAuthorName = "the Kestrel developers";
// The product's web site, shown in the About box.
inline constexpr const char* kWebSiteAddress = "https://kestrel.example.org/";
// The page that Check for update opens.
inline constexpr const char* kUpdatePageAddress = "https://kestrel.example.org/";
inline constexpr const char* kIdleStatusText = "Kestrel 0.8 - Close Kestrel to the tray...";
// Without a tray, closing the window ends the program.
inline constexpr const char* kIdleStatusTextWithoutTray =
    "Kestrel 0.8 - Closing this window ends Kestrel";
inline constexpr const char* kWatchFileName = "watch.dat";
inline constexpr const char* kProxyFileName = "proxy.ini";

}  // namespace kestrel
