// Paths of the executable, the settings folder and the help page.
#include "app/core/app_paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include "app/core/file_io.h"

namespace kestrel {

namespace {

// The absolute path an environment variable holds; empty when it is unset, empty or relative.
std::filesystem::path AbsoluteFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  // The null test has to come first, since an unset variable gives no string to index. An empty
  // value fails the second test, because its first character is the terminating zero.
  if (value == nullptr || value[0] != '/') return {};
  return value;
}

}  // namespace

std::filesystem::path HomeFolder() {
  const char* home = std::getenv("HOME");
  // An empty HOME is treated like an unset one; otherwise paths built on it would come out
  // relative to the current folder.
  if (home == nullptr || home[0] == '\0') {
    const passwd* entry = ::getpwuid(::geteuid());
    home = entry != nullptr ? entry->pw_dir : nullptr;
  }
  // This tests the password entry's answer as well: there may be no entry for the user, or one
  // whose home is empty.
  if (home == nullptr || home[0] == '\0') {
    throw std::runtime_error("No home folder is set for this user");
  }
  return home;
}

std::filesystem::path ConfigHome() {
  std::filesystem::path config = AbsoluteFromEnvironment("XDG_CONFIG_HOME");
  return config.empty() ? HomeFolder() / ".config" : config;
}

std::filesystem::path DataHome() {
  std::filesystem::path data = AbsoluteFromEnvironment("XDG_DATA_HOME");
  return data.empty() ? HomeFolder() / ".local" / "share" : data;
}

std::vector<std::filesystem::path> DataDirs() {
  std::vector<std::filesystem::path> folders;
  const char* value = std::getenv("XDG_DATA_DIRS");
  std::string_view rest = value != nullptr ? value : "";
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    // When no colon is left, find gives npos and substr takes the whole rest, so the last entry
    // needs no case of its own.
    const std::string_view entry = rest.substr(0, colon);
    // Empty entries fail this test along with relative ones: "/a::b:/c" yields /a and /c.
    if (entry.starts_with('/')) folders.emplace_back(entry);
    rest.remove_prefix(colon == std::string_view::npos ? rest.size() : colon + 1);
  }
  if (folders.empty()) folders = {"/usr/local/share", "/usr/share"};
  return folders;
}

std::filesystem::path ExecutablePath() { return std::filesystem::read_symlink("/proc/self/exe"); }

bool IsWritableFolder(const std::filesystem::path& folder) {
  // mkstemp overwrites the six X in place, so probe must be a modifiable string; afterwards it
  // holds the real name that unlink needs.
  std::string probe = (folder / ".kestrel-write-probe-XXXXXX").string();
  const int fd = ::mkstemp(probe.data());
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

std::filesystem::path SettingsFolder(const std::filesystem::path& executableFolder) {
  if (IsWritableFolder(executableFolder)) return executableFolder;
  std::filesystem::path config;
  try {
    config = ConfigHome();
  } catch (const std::runtime_error& error) {
    throw std::runtime_error(std::string("Cannot create folder \"~/.config/kestrel\". ") +
                             error.what());
  }
  std::filesystem::path folder = config / "kestrel";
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

void CopyMissingFiles(const std::filesystem::path& from, const std::filesystem::path& to,
                      const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    std::error_code error;
    if (!std::filesystem::exists(from / name, error) || std::filesystem::exists(to / name, error))
      continue;
    // Byte for byte (the files' readers decode what they find), and whole or not at all: a
    // part would keep the rest from being copied at the next start.
    try {
      WriteFileAtomically(to / name, ReadWholeFile(from / name), 0600);
    } catch (const std::system_error& failure) {
      throw std::runtime_error("Cannot copy file \"" + (from / name).string() + "\" to \"" +
                               (to / name).string() + "\". " + failure.code().message());
    }
  }
}

std::filesystem::path DataFolder() { return DataHome() / "kestrel"; }

std::filesystem::path HelpFilePath(const std::filesystem::path& executableFolder,
                                   const std::filesystem::path& installedDataFolder) {
  const char* const name = "Kestrel.html";
  // The order is the priority, as the first regular file found wins. For an executable in
  // /opt/k/bin the second candidate is /opt/k/share/kestrel/Kestrel.html.
  std::vector<std::filesystem::path> candidates = {
      executableFolder / name, executableFolder.parent_path() / "share" / "kestrel" / name,
      executableFolder.parent_path() / "share" / "doc" / "kestrel" / name,
      installedDataFolder / name};
  std::vector<std::filesystem::path> dataFolders = DataDirs();
  try {
    // Inserted at the front so that a page in the user's own data folder wins over the system's.
    // If DataHome throws, the list is still unchanged.
    dataFolders.insert(dataFolders.begin(), DataHome());
  } catch (const std::runtime_error&) {
    // No home: the system's data folders remain.
  }
  for (const std::filesystem::path& data : dataFolders) {
    candidates.push_back(data / "kestrel" / name);
    candidates.push_back(data / "doc" / "kestrel" / name);
  }
  for (const std::filesystem::path& candidate : candidates) {
    // With an error code passed in, a candidate that cannot be examined counts as absent and the
    // search goes on instead of throwing.
    std::error_code error;
    if (std::filesystem::is_regular_file(candidate, error)) return candidate;
  }
  return {};
}

}  // namespace kestrel
