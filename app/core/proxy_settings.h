// The proxy settings file "proxy.ini": loading it into the HTTP client's proxy parameters and
// saving them back, and TProxySettingsFile, which keeps a file that failed to load from being
// overwritten.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string_view>

#include "app/core/password_protection.h"
#include "feed/http/curl_http_client.h"

namespace kestrel {

inline constexpr std::string_view kProxySection = "Proxy Settings";

// A port that is not one: in the dialog, in the file.
class EProxyPortError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The port of the proxy dialog's text. With a server: a whole number from 1 to 65535 (blanks
// around it allowed). Without one the port is not used, so an empty text (0) and 0 pass too.
// Throws EProxyPortError "Enter a port from 1 to 65535." otherwise ("abc", "-1", "70000").
int ProxyPortFromText(std::string_view server, std::string_view text);

// Reads section "Proxy Settings" of file into proxy, in this order: "Server" (default empty),
// "Port" (default "80"), "Username", "Password" (recovered with protection: a value that does
// not open is a clear-text password).
// A password sealed with a key that is missing or unusable is never applied, never sent: proxy
// gets the empty password, and *unopened (when given) the stored value, so a save can keep it
// (SaveProxySettings' keptSealed); *unopened is "" otherwise.
// Returns false, changing nothing, when the file does not exist.
// Throws, leaving proxy partly set as the steps went:
// - EIniReadError when the file exists but cannot be read (nothing applied);
// - EProxyPortError "The proxy port '<text>' in "<file>" is not a whole number from 1 to
//   65535." for a bad port, the empty text included (the server is already applied; port,
//   user name and password not). The range is the dialog's; 0, which the program writes
//   while no proxy is set, still reads (a server with port 0 then fails every request);
// - EKeyFileError when the key file is unusable (all applied, the password empty).
bool LoadProxySettings(const std::filesystem::path& file, simplerss::TProxySettings& proxy,
                       const TPasswordProtection& protection = TPasswordProtection(),
                       std::string* unopened = nullptr);

// Writes "Server", "Port" (decimal), "Username" and "Password" (protected; empty for an empty
// password) into section "Proxy Settings" of file, replacing those keys in place and keeping
// everything else; a missing file is created holding the section line and the four keys in
// that order. With an empty password and keptSealed given, keptSealed is written as it is: a
// sealed password whose key is gone is kept for that key, never sealed again with a new one.
// The password is protected before anything is written, so a failure there leaves the file
// untouched. Throws EIniWriteError "Unable to write to <file>" (followed by ": the proxy
// password cannot be sealed, as its key "<key file>" cannot be made (<reason>)." when the key
// cannot be created), EKeyFileError, or
// EIniReadError when an existing file cannot be read (it is then not overwritten).
void SaveProxySettings(const std::filesystem::path& file, const simplerss::TProxySettings& proxy,
                       const TPasswordProtection& protection = TPasswordProtection(),
                       const std::string& keptSealed = "");

// The program's handle on its settings file. A file that failed to load is not written over
// by SaveAtExit() (it may hold settings the user wants back, or a password whose key is
// missing); Save() writes anyway, because it follows a change the user made.
//   start:     try { file.Load(proxy); } catch (...) { report }
//   dialog OK: file.Apply(proxy, entered);
//   exit:      file.SaveAtExit(proxy);
class TProxySettingsFile {
 public:
  explicit TProxySettingsFile(std::filesystem::path file,
                              TPasswordProtection protection = TPasswordProtection());

  const std::filesystem::path& FileName() const { return FFile; }

  // LoadProxySettings; sets LoadFailed() when it throws (and rethrows), clears it when it
  // succeeds or the file is missing.
  bool Load(simplerss::TProxySettings& proxy);
  // SaveProxySettings; clears LoadFailed() once written. While PasswordUnopened(), an empty
  // password keeps the sealed one in the file; a password typed since replaces it.
  void Save(const simplerss::TProxySettings& proxy);
  // The proxy dialog's OK: proxy becomes entered, is saved and read back, so the file and
  // proxy hold the same values. Throws as Save() and Load() do; proxy keeps what was applied
  // up to the failure (entered, when the save fails).
  void Apply(simplerss::TProxySettings& proxy, const simplerss::TProxySettings& entered);
  // Save() unless the last Load() failed and nothing was saved since; true when written.
  bool SaveAtExit(const simplerss::TProxySettings& proxy);

  bool LoadFailed() const { return FLoadFailed; }
  // True while the file holds a sealed password whose key is missing or unusable (the last
  // Load() found it and no password was saved since): the user is to type it again.
  bool PasswordUnopened() const { return !FUnopened.empty(); }

 private:
  std::filesystem::path FFile;
  TPasswordProtection FProtection;
  bool FLoadFailed = false;
  std::string FUnopened;  // the sealed password kept as it is
};

}  // namespace kestrel
