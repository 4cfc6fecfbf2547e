// Starting the program at login: the XDG autostart entry "Kestrel.desktop", written, removed
// and read back.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

// The entry could not be written: "Failed to set data for 'Kestrel'".
class EAutoStartError : public std::runtime_error {
 public:
  EAutoStartError();
};

// $XDG_CONFIG_HOME/autostart/Kestrel.desktop; ~/.config/autostart/Kestrel.desktop when
// XDG_CONFIG_HOME is unset, empty or not an absolute path (see ConfigHome in app_paths.h).
// Throws EAutoStartError when no home folder is known either.
std::filesystem::path AutoStartEntryPath();

// The Exec value that runs command (the program, then its arguments): each quoted in double
// quotes with '"', '`', '$' and '\' escaped and '%' doubled, joined by blanks, then the escapes
// of a Desktop Entry string value applied ('\' doubled, tab, line feed and carriage return as
// \t, \n, \r).
std::string DesktopExecValue(const std::vector<std::string>& command);

// The whole entry: [Desktop Entry] with Type=Application, Name=Kestrel, Exec= as above and
// X-GNOME-Autostart-enabled=true, lines ending in LF.
std::string AutoStartEntryText(const std::vector<std::string>& command);

// The program the autostart entry of the running one starts: running itself, unless it lies
// in a build tree (a folder on its way up holds CMakeCache.txt), which is no program to start
// at login (it is rebuilt, moved or removed, and serves a developer): then installed, the
// program as the build installs it.
std::filesystem::path AutoStartProgram(const std::filesystem::path& running,
                                       const std::filesystem::path& installed);

// enable: writes the entry that starts executablePath (made absolute) with arguments,
// replacing an entry already there, atomically; a folder missing on the way is created.
// Throws EAutoStartError on any failure, also for a path or argument that is not valid UTF-8
// (a Desktop Entry cannot hold it).
// !enable: deletes the entry; a missing entry or a failure to delete is not reported.
void SetAutoStart(bool enable, const std::filesystem::path& executablePath,
                  const std::vector<std::string>& arguments = {});

// True when the desktop will start the program at login: the entry exists and is not turned
// off (Hidden=true, or X-GNOME-Autostart-enabled=false as desktop settings write it). An
// entry that cannot be read counts as off.
bool AutoStartEnabled();

// The tray menu's autostart item, checked while AutoStartEnabled().
inline constexpr const char* kAutoStartCaption = "Start Kestrel at Login";

}  // namespace kestrel
