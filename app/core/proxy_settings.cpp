// Loading and saving "proxy.ini".
#include "app/core/proxy_settings.h"

#include <string>

#include "app/core/ini_file.h"
#include "feed/http/curl_http_client.h"
#include "feed/model/text.h"

namespace kestrel {

namespace {
constexpr std::string_view kServer = "Server";
constexpr std::string_view kPort = "Port";
constexpr std::string_view kUsername = "Username";
constexpr std::string_view kPassword = "Password";
}  // namespace

bool LoadProxySettings(const std::filesystem::path& file, simplerss::TProxySettings& proxy,
                       const TPasswordProtection& protection) {
  const TIniFile ini(file);
  if (!ini.FileFound()) return false;
  proxy.Server = ini.ReadString(kProxySection, kServer, "");
  proxy.Port = simplerss::StrToInt(ini.ReadString(kProxySection, kPort, "80"));
  proxy.Username = ini.ReadString(kProxySection, kUsername, "");
  proxy.Password = protection.Unprotect(ini.ReadString(kProxySection, kPassword, ""));
  return true;
}

void SaveProxySettings(const std::filesystem::path& file, const simplerss::TProxySettings& proxy,
                       const TPasswordProtection& protection) {
  const std::string password = protection.Protect(proxy.Password);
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
  FLoadFailed = true;
  const bool found = LoadProxySettings(FFile, proxy, FProtection);
  FLoadFailed = false;
  return found;
}

void TProxySettingsFile::Save(const simplerss::TProxySettings& proxy) {
  SaveProxySettings(FFile, proxy, FProtection);
  FLoadFailed = false;
}

bool TProxySettingsFile::SaveAtExit(const simplerss::TProxySettings& proxy) {
  if (FLoadFailed) return false;
  Save(proxy);
  return true;
}

}  // namespace kestrel
