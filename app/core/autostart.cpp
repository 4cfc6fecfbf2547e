// The XDG autostart entry and the autostart item's caption toggle.
#include "app/core/autostart.h"

#include <algorithm>
#include <iterator>
#include <system_error>
#include <utility>

#include "app/core/app_paths.h"
#include "app/core/file_io.h"
#include "app/core/ini_file.h"
#include "feed/model/text.h"

namespace kestrel {

namespace {

// Empty when no folder tells where the configuration lives (no XDG_CONFIG_HOME, no home).
std::filesystem::path ConfigHomeOrEmpty() {
  try {
    return ConfigHome();
  } catch (const std::runtime_error&) {
    return {};
  }
}

}  // namespace

EAutoStartError::EAutoStartError() : std::runtime_error("Failed to set data for 'Kestrel'") {}

std::filesystem::path AutoStartEntryPath() {
  const std::filesystem::path config = ConfigHomeOrEmpty();
  if (config.empty()) throw EAutoStartError();
  return config / "autostart" / "Kestrel.desktop";
}

std::string DesktopExecValue(const std::vector<std::string>& command) {
  // First the quoting of each Exec argument...
  std::string arguments;
  for (const std::string& word : command) {
    if (!arguments.empty()) arguments += ' ';
    arguments += '"';
    for (const char c : word) {
      if (c == '"' || c == '`' || c == '$' || c == '\\') arguments += '\\';
      arguments += c;
      if (c == '%') arguments += '%';
    }
    arguments += '"';
  }
  // ...then the escapes of any string value in the file.
  static constexpr std::pair<char, std::string_view> kEscapes[] = {
      {'\\', "\\\\"}, {'\t', "\\t"}, {'\n', "\\n"}, {'\r', "\\r"}};
  std::string value;
  for (const char c : arguments) {
    const auto* escape = std::find_if(std::begin(kEscapes), std::end(kEscapes),
                                      [c](const auto& entry) { return entry.first == c; });
    if (escape != std::end(kEscapes)) {
      value += escape->second;
    } else {
      value += c;
    }
  }
  return value;
}

std::string AutoStartEntryText(const std::vector<std::string>& command) {
  return "[Desktop Entry]\nType=Application\nName=Kestrel\nExec=" + DesktopExecValue(command) +
         "\nX-GNOME-Autostart-enabled=true\n";
}

std::filesystem::path AutoStartProgram(const std::filesystem::path& running,
                                       const std::filesystem::path& installed) {
  std::filesystem::path program = std::filesystem::absolute(running);
  std::error_code ignored;
  for (std::filesystem::path folder = program.parent_path();; folder = folder.parent_path()) {
    if (std::filesystem::exists(folder / "CMakeCache.txt", ignored)) return installed;
    if (folder == folder.parent_path()) return program;
  }
}

void SetAutoStart(bool enable, const std::filesystem::path& executablePath,
                  const std::vector<std::string>& arguments) {
  if (!enable) {
    // Turning autostart off never fails for the user: an entry that is already gone, or one
    // that cannot be removed, leaves nothing the program could do about it.
    if (const std::filesystem::path config = ConfigHomeOrEmpty(); !config.empty()) {
      std::error_code ignored;
      std::filesystem::remove(config / "autostart" / "Kestrel.desktop", ignored);
    }
    return;
  }
  try {
    std::vector<std::string> command{std::filesystem::absolute(executablePath).string()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    for (const std::string& word : command) {
      if (!simplerss::IsValidUtf8(word)) throw EAutoStartError();
    }
    const std::filesystem::path entry = AutoStartEntryPath();
    std::filesystem::create_directories(entry.parent_path());
    WriteFileAtomically(entry, AutoStartEntryText(command), 0644);
  } catch (const std::system_error&) {
    throw EAutoStartError();
  }
}

bool AutoStartEnabled() {
  const std::filesystem::path config = ConfigHomeOrEmpty();
  if (config.empty()) return false;
  try {
    const TIniFile entry(config / "autostart" / "Kestrel.desktop");
    constexpr std::string_view kSection = "Desktop Entry";
    return entry.FileFound() && entry.ReadString(kSection, "Hidden", "false") != "true" &&
           entry.ReadString(kSection, "X-GNOME-Autostart-enabled", "true") != "false";
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace kestrel
