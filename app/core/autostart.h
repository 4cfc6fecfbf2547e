// Starting the program at login: the XDG autostart entry "Kestrel.desktop", and the caption
// logic of the tray menu's autostart item.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kestrel {

// The entry could not be written: "Failed to set data for 'Kestrel'".
class EAutoStartError : public std::runtime_error {
 public:
  EAutoStartError();
};

// $XDG_CONFIG_HOME/autostart/Kestrel.desktop; ~/.config/autostart/Kestrel.desktop when
// XDG_CONFIG_HOME is unset, empty or not an absolute path. Throws EAutoStartError when HOME
// is unset too.
std::filesystem::path AutoStartEntryPath();

// The Exec value that runs executable with no arguments: the path in double quotes with '"',
// '`', '$' and '\' escaped, '%' doubled, then the escapes of a Desktop Entry string value
// applied ('\' doubled, tab, line feed and carriage return as \t, \n, \r).
std::string DesktopExecValue(std::string_view executable);

// The whole entry: [Desktop Entry] with Type=Application, Name=Kestrel, Exec= as above and
// X-GNOME-Autostart-enabled=true, lines ending in LF.
std::string AutoStartEntryText(std::string_view executable);

// enable: writes the entry for executablePath (made absolute; a folder missing on the way is
// created), replacing an entry already there, atomically. Throws EAutoStartError on any
// failure, also for a path that is not valid UTF-8 (a Desktop Entry cannot hold it).
// !enable: deletes the entry; a missing entry or a failure to delete is not reported.
void SetAutoStart(bool enable, const std::filesystem::path& executablePath);

// The autostart item keeps its state in its caption. Exactly "&Enable AutoStart with Windows"
// (the caption after the menu gave it its accelerator) enables, and the item then reads
// "Disable AutoStart with Windows"; any other caption disables, and the item then reads
// "Enable AutoStart with Windows". The caller calls SetAutoStart(Enable, ...) and sets
// NextCaption only when that did not throw.
struct TAutoRunStep {
  bool Enable;
  std::string_view NextCaption;
};
TAutoRunStep AutoRunToggle(std::string_view caption);

}  // namespace kestrel
