// Where the program finds itself, keeps "watch.dat" and "proxy.ini", and finds its help page;
// the user's home and XDG base folders, looked up in this one place.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kestrel {

// The user's home: $HOME when set and not empty, otherwise the home the password database
// gives for this user (a program started without HOME still finds its files). Throws
// std::runtime_error "No home folder is set for this user" when neither gives one.
std::filesystem::path HomeFolder();

// $XDG_CONFIG_HOME when it is an absolute path, otherwise HomeFolder()/.config (an unset,
// empty or relative value is ignored, as the XDG base directory rules say). Throws as
// HomeFolder() does.
std::filesystem::path ConfigHome();

// $XDG_DATA_HOME when it is an absolute path, otherwise HomeFolder()/.local/share. Throws as
// HomeFolder() does.
std::filesystem::path DataHome();

// The folders of $XDG_DATA_DIRS in their order, relative entries left out; /usr/local/share
// and /usr/share when it is unset or names no absolute folder.
std::vector<std::filesystem::path> DataDirs();

// Full path of the running executable (from /proc/self/exe). Throws std::system_error when it
// cannot be read.
std::filesystem::path ExecutablePath();

// True when a file can be created in folder: probed by creating and deleting a temporary
// file, so a read-only mount counts as not writable even for root. False for a missing folder.
bool IsWritableFolder(const std::filesystem::path& folder);

// The folder of the settings files: executableFolder when it is writable (a build tree, a
// portable copy), otherwise $XDG_CONFIG_HOME/kestrel, or ~/.config/kestrel when
// XDG_CONFIG_HOME is unset, empty or relative. The fallback folder is created (mode 0700)
// when missing; throws std::runtime_error "Cannot create folder "<path>". <reason>" when that
// fails, or when neither XDG_CONFIG_HOME nor HOME gives a folder.
std::filesystem::path SettingsFolder(const std::filesystem::path& executableFolder);

// Copies each file of names that lies in from but not in to, so a program whose folder cannot
// be written (SettingsFolder then falls back) goes on with the files kept beside it until then.
// A file already in to is left as it is. Throws std::runtime_error "Cannot copy file "<from>"
// to "<to>". <reason>" when one cannot be copied, the files copied before it staying.
void CopyMissingFiles(const std::filesystem::path& from, const std::filesystem::path& to,
                      const std::vector<std::string>& names);

// The folder of the program's data (the key file, the price history): $XDG_DATA_HOME/kestrel,
// or ~/.local/share/kestrel when XDG_DATA_HOME is unset, empty or relative. Not created here.
// Throws std::runtime_error "No home folder is set for this user" when neither gives a folder.
std::filesystem::path DataFolder();

// The help page "Kestrel.html" where it is installed, in this order: beside the executable (a
// build tree or a portable copy); in share/kestrel or share/doc/kestrel of the folder above
// the executable's (an install moved to another prefix); in installedDataFolder; in the
// kestrel or doc/kestrel folder of DataHome() and of each of DataDirs(). An empty path when
// none of them holds it.
std::filesystem::path HelpFilePath(const std::filesystem::path& executableFolder,
                                   const std::filesystem::path& installedDataFolder);

}  // namespace kestrel
