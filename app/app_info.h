// The program's fixed texts and addresses, kept in one place.
#pragma once

#include "app/version.h"

namespace kestrel {

inline constexpr const char* kAppTitle = "Kestrel";
inline constexpr const char* kVersionText = "Kestrel " KESTREL_SHORT_VERSION;
inline constexpr const char* kAuthorName = "the Kestrel developers";
// Kestrel has no web site: About names no address, and Check for an update says where
// updates come from instead of opening a page.
inline constexpr const char* kUpdateText =
    "This is Kestrel " KESTREL_SHORT_VERSION
    ". Updates come from where you installed it: your distribution's "
    "packages, or a newer build of its source.";
// Where View Kestrel Help looked, said when it found no page.
inline constexpr const char* kHelpMissingText =
    "The help page Kestrel.html is not installed: it was looked for beside the program, in "
    "share/kestrel and share/doc/kestrel, and in the data folders of the desktop.";
// The program's one dash is the em dash, with blanks, as the desktop's window titles have it.
inline constexpr const char* kIdleStatusText =
    "Kestrel " KESTREL_SHORT_VERSION " \u2014 Closing this window keeps Kestrel in the tray";
// Without a tray, closing the window ends the program.
inline constexpr const char* kIdleStatusTextWithoutTray =
    "Kestrel " KESTREL_SHORT_VERSION " \u2014 Closing this window ends Kestrel";
inline constexpr const char* kWatchFileName = "watch.dat";
inline constexpr const char* kProxyFileName = "proxy.ini";

}  // namespace kestrel
