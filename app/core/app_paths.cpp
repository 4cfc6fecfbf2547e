// Paths of the executable, the settings folder and the help page.
#include "app/core/app_paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

namespace kestrel {

namespace {

// $HOME, else the password database's home; nullptr when neither names one.
const char* HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0') {
    const passwd* entry = ::getpwuid(::getuid());
    home = entry != nullptr ? entry->pw_dir : nullptr;
  }
  return home != nullptr && home[0] != '\0' ? home : nullptr;
}

// $XDG_CONFIG_HOME when absolute, else $HOME/.config, else the password database's home.
std::filesystem::path ConfigHome() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && xdg[0] == '/') return xdg;
  const char* home = HomeFolder();
  if (home == nullptr) {
    throw std::runtime_error(
        "Cannot create folder \"~/.config/kestrel\". No home folder is set for this user");
  }
  return std::filesystem::path(home) / ".config";
}

}  // namespace

std::filesystem::path ExecutablePath() { return std::filesystem::read_symlink("/proc/self/exe"); }

bool IsWritableFolder(const std::filesystem::path& folder) {
  std::string probe = (folder / ".kestrel-write-probe-XXXXXX").string();
  const int fd = ::mkstemp(probe.data());
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

std::filesystem::path SettingsFolder(const std::filesystem::path& executableFolder) {
  if (IsWritableFolder(executableFolder)) return executableFolder;
  const std::filesystem::path config = ConfigHome();
  const std::filesystem::path folder = config / "kestrel";
  std::error_code error;
  std::filesystem::create_directories(config, error);
  if (!error && ::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    error.assign(errno, std::generic_category());
  }
  if (!error && !std::filesystem::is_directory(folder)) {
    error = std::make_error_code(std::errc::not_a_directory);
  }
  if (error) {
    throw std::runtime_error("Cannot create folder \"" + folder.string() + "\". " +
                             error.message());
  }
  return folder;
}

std::filesystem::path DataFolder() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && xdg[0] == '/') return std::filesystem::path(xdg) / "kestrel";
  const char* home = HomeFolder();
  if (home == nullptr) throw std::runtime_error("No home folder is set for this user");
  return std::filesystem::path(home) / ".local" / "share" / "kestrel";
}

std::filesystem::path HelpFilePath(const std::filesystem::path& executableFolder,
                                   const std::filesystem::path& installedDataFolder) {
  const char* const name = "Kestrel.html";
  for (const std::filesystem::path& candidate :
       {executableFolder / name, executableFolder.parent_path() / "share" / "kestrel" / name}) {
    std::error_code error;
    if (std::filesystem::is_regular_file(candidate, error)) return candidate;
  }
  return installedDataFolder / name;
}

}  // namespace kestrel
