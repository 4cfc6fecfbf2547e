// Loading a command's SOURCE argument into a feed component, and what the reading commands
// share about warnings.
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include "cli/command.h"
#include "feed/http/curl_http_client.h"
#include "feed/model/text.h"

namespace kestrel::cli {

namespace {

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
  // Into room reserved for the size the file has now, so a large document is not copied again
  // each time a growing buffer fills up; whatever the file gained since is appended all the same.
  std::string content;
  std::error_code noSize;
  if (const std::uintmax_t size = std::filesystem::file_size(path, noSize); !noSize)
    content.reserve(size);
  char chunk[64 * 1024];
  while (file.read(chunk, sizeof chunk) || file.gcount() > 0)
    content.append(chunk, static_cast<std::size_t>(file.gcount()));
  if (file.bad() || (file.fail() && !file.eof())) CannotOpen(path, errno ? errno : EIO);
  return content;
}

}  // namespace

void LoadSource(simplerss::TSimpleRSS& rss, const std::string& source, std::istream& input) {
  if (source == "-") {
    // Standard input cannot seek, so it is read whole first.
    std::stringstream buffer;
    buffer << input.rdbuf();
    rss.LoadFromStream(buffer);
  } else if (simplerss::StartsWithIgnoreCase(source, "http://") ||
             simplerss::StartsWithIgnoreCase(source, "https://")) {
    simplerss::TCurlHTTPClient client;
    rss.SetIndyHTTP(&client);
    simplerss::THTTPResponse response;
    try {
      response = rss.LoadFromHTTP(source);
    } catch (...) {
      rss.SetIndyHTTP(nullptr);
      throw;
    }
    rss.SetIndyHTTP(nullptr);
    // The user's address is out of date: say where the feed lives now.
    if (!response.MovedTo.empty())
      std::cerr << "kestrel-feed: warning: " << source << " has moved permanently to "
                << response.MovedTo << std::endl;
  } else {
    std::istringstream file(ReadFile(source));  // takes the string over, without a copy
    rss.LoadFromStream(file);
  }
}

void AddStrictFlag(CLI::App& command, bool& strict) {
  command.add_flag("--strict", strict,
                   "Fail on the first warning: a field or part that cannot be read, an "
                   "unreadable date, a repaired encoding or reference");
}

void PrintWarnings(const simplerss::TSimpleRSS& rss, std::ostream& err) {
  for (const std::string& warning : rss.Warnings())
    err << "kestrel-feed: warning: " << warning << '\n';
  err.flush();
}

}  // namespace kestrel::cli
