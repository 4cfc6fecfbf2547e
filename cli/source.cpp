// Loading a command's SOURCE argument into a feed component.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "cli/command.h"

namespace kestrel::cli {

namespace {

bool StartsWithNoCase(const std::string& text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

[[noreturn]] void CannotOpen(const std::string& path, int error) {
  throw std::runtime_error("Cannot open file \"" + path + "\". " + std::strerror(error));
}

// The whole file; a directory or an unreadable file fails with the system's reason.
std::string ReadFile(const std::string& path) {
  // A directory opens as a stream that merely reads nothing.
  std::error_code ignored;
  if (std::filesystem::is_directory(path, ignored)) CannotOpen(path, EISDIR);
  std::ifstream file(path, std::ios::binary);
  if (!file) CannotOpen(path, errno);
  std::ostringstream content;
  content << file.rdbuf();
  if (file.bad() || (file.fail() && !file.eof())) CannotOpen(path, errno ? errno : EIO);
  return content.str();
}

}  // namespace

void LoadSource(simplerss::TSimpleRSS& rss, const std::string& source, std::istream& input) {
  if (source == "-") {
    // Standard input cannot seek, so it is read whole first.
    std::stringstream buffer;
    buffer << input.rdbuf();
    rss.LoadFromStream(buffer);
  } else if (StartsWithNoCase(source, "http://") || StartsWithNoCase(source, "https://")) {
    simplerss::TCurlHTTPClient client;
    rss.SetIndyHTTP(&client);
    try {
      rss.LoadFromHTTP(source);
    } catch (...) {
      rss.SetIndyHTTP(nullptr);
      throw;
    }
    rss.SetIndyHTTP(nullptr);
  } else {
    std::istringstream file(ReadFile(source));
    rss.LoadFromStream(file);
  }
}

}  // namespace kestrel::cli
