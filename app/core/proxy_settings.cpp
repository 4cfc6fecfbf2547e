// Loading and saving "proxy.ini".
#include "app/core/proxy_settings.h"

#include <optional>
#include <string>
#include <system_error>

#include "app/core/ini_file.h"
#include "feed/http/curl_http_client.h"
#include "feed/model/text.h"

namespace kestrel {

namespace {
// Reads the proxy's server, port and login from an ini file and writes them back, the password in
// sealed form. The free functions do the file work; TProxySettingsFile calls them and carries two
// things from a load to later saves: whether the load failed, and a stored password that could not
// be opened. Saving an empty password writes that sealed text back, so Load has to come before
// Save.
constexpr std::string_view kServer = "Server";
constexpr std::string_view kPort = "Port";
constexpr std::string_view kUsername = "Username";
constexpr std::string_view kPassword = "Password";
constexpr int kHighestPort = 65535;

// text as a port from lowest to 65535: decimal digits with blanks around them, nothing else.
int PortNumber(std::string_view text, int lowest) {
  const std::string_view digits = simplerss::TrimControl(text);
  // Five digits at most keep the conversion small: "99999" is converted and then refused by the
  // range test, "123456" becomes -1, which is below either lowest.
  const bool allDigits = !digits.empty() && digits.size() <= 5 &&
                         digits.find_first_not_of("0123456789") == std::string_view::npos;
  const int port = allDigits ? simplerss::StrToInt(digits) : -1;
  if (port < lowest || port > kHighestPort) throw EProxyPortError("Enter a port from 1 to 65535.");
  return port;
}

}  // namespace

int ProxyPortFromText(std::string_view server, std::string_view text) {
  const bool noServer = simplerss::TrimControl(server).empty();
  if (noServer && simplerss::TrimControl(text).empty()) return 0;
  // Without a server "0" passes as well; with one, "0" or blank text throws.
  return PortNumber(text, noServer ? 0 : 1);
}

bool LoadProxySettings(const std::filesystem::path& file, simplerss::TProxySettings& proxy,
                       const TPasswordProtection& protection, std::string* unopened) {
  if (unopened) unopened->clear();
  const TIniFile ini(file);
  if (!ini.FileFound()) return false;
  proxy.Server = ini.ReadString(kProxySection, kServer, "");
  const std::string port = ini.ReadString(kProxySection, kPort, "80");
  try {
    // 0 is accepted here because a save without a server can have written it.
    proxy.Port = PortNumber(port, 0);
  } catch (const EProxyPortError&) {
    throw EProxyPortError("The proxy port '" + port + "' in \"" + file.string() +
                          "\" is not a whole number from 1 to 65535.");
  }
  proxy.Username = ini.ReadString(kProxySection, kUsername, "");
  const std::string stored = ini.ReadString(kProxySection, kPassword, "");
  // Emptied before unsealing, so neither a throw nor a failed unsealing leaves the caller's
  // earlier password beside the newly read server.
  proxy.Password.clear();
  std::optional<std::string> password;
  try {
    password = protection.Unprotect(stored);
  } catch (const EKeyFileError&) {
    // The sealed text is handed out even when the key file fails, so that a later save can keep
    // it.
    if (unopened) *unopened = stored;
    throw;
  }
  if (password) {
    proxy.Password = std::move(*password);
  } else if (unopened) {
    *unopened = stored;
  }
  return true;
}

void SaveProxySettings(const std::filesystem::path& file, const simplerss::TProxySettings& proxy,
                       const TPasswordProtection& protection, const std::string& keptSealed) {
  std::string password = keptSealed;
  // Sealing is skipped only when the password is empty and a sealed text is kept; a newly entered
  // password replaces the kept one.
  if (!proxy.Password.empty() || keptSealed.empty()) {
    try {
      password = protection.Protect(proxy.Password);
    } catch (const std::system_error& error) {
      // Its own message names a temporary file and nothing of the settings.
      throw EIniWriteError(file, "the proxy password cannot be sealed, as its key \"" +
                                     protection.KeyFile().string() + "\" cannot be made (" +
                                     error.code().message() + ").");
    }
  }
  TIniFile ini(file);
  ini.WriteString(kProxySection, kServer, proxy.Server);
  ini.WriteString(kProxySection, kPort, std::to_string(proxy.Port));
  ini.WriteString(kProxySection, kUsername, proxy.Username);
  ini.WriteString(kProxySection, kPassword, password);
  ini.UpdateFile();
}

TProxySettingsFile::TProxySettingsFile(std::filesystem::path file, TPasswordProtection protection)
    : FFile(std::move(file)), FProtection(std::move(protection)) {}

bool TProxySettingsFile::Load(simplerss::TProxySettings& proxy) {
  // Set before the call, so an exception leaves it true.
  FLoadFailed = true;
  const bool found = LoadProxySettings(FFile, proxy, FProtection, &FUnopened);
  FLoadFailed = false;
  return found;
}

void TProxySettingsFile::Save(const simplerss::TProxySettings& proxy) {
  SaveProxySettings(FFile, proxy, FProtection, FUnopened);
  FLoadFailed = false;
  // Reached only after a successful write: the file now holds the new password, and the old sealed
  // text must not return.
  if (!proxy.Password.empty()) FUnopened.clear();
}

void TProxySettingsFile::Apply(simplerss::TProxySettings& proxy,
                               const simplerss::TProxySettings& entered) {
  proxy = entered;
  Save(proxy);
  Load(proxy);
}

bool TProxySettingsFile::SaveAtExit(const simplerss::TProxySettings& proxy) {
  // After a failed load the settings in memory may be incomplete, and writing them would overwrite
  // what the file still holds.
  if (FLoadFailed) return false;
  Save(proxy);
  return true;
}

}  // namespace kestrel
