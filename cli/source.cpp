// Loading a command's SOURCE argument into a feed component, and what the reading commands
// share about warnings.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include "cli/command.h"
#include "feed/http/curl_http_client.h"
#include "feed/model/uri.h"

namespace kestrel::cli {

namespace {

[[noreturn]] void CannotOpen(const std::string& path, int error) {
  throw std::runtime_error("Cannot open file \"" + path + "\". " + std::strerror(error));
}

// The file opened for reading; a directory or an unreadable file fails with the system's
// reason.
std::ifstream OpenFile(const std::string& path) {
  // A directory opens as a stream that merely reads nothing.
  std::error_code ignored;
  if (std::filesystem::is_directory(path, ignored)) CannotOpen(path, EISDIR);
  std::ifstream file(path, std::ios::binary);
  if (!file) CannotOpen(path, errno);
  return file;
}

// Reads the file into rss straight from the file stream: the component takes the bytes into
// the text it parses, so a large document is held once, not a second time in a buffer of the
// command's own. A failing read fails with the system's reason, as opening does.
void LoadFile(simplerss::TSimpleRSS& rss, const std::string& path) {
  std::ifstream file = OpenFile(path);
  try {
    rss.LoadFromStream(file);
  } catch (...) {
    if (file.bad()) CannotOpen(path, errno ? errno : EIO);
    throw;
  }
  if (file.bad()) CannotOpen(path, errno ? errno : EIO);
}

}  // namespace

void LoadSource(simplerss::TSimpleRSS& rss, const std::string& source, std::istream& input) {
  if (source == "-") {
    // Standard input cannot seek, so it is read whole first. std::cin reads through stdio, so
    // a failed read (standard input a directory) shows in stdin's error flag, not as an end.
    std::stringstream buffer;
    errno = 0;
    buffer << input.rdbuf();
    if (&input == &std::cin && std::ferror(stdin))
      throw std::runtime_error(std::string("Cannot read standard input. ") +
                               std::strerror(errno ? errno : EIO));
    rss.LoadFromStream(buffer);
  } else if (simplerss::HasHttpScheme(source)) {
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
      std::cerr << "kestrel-feed: warning: " << ShownSource(source) << " has moved permanently to "
                << simplerss::ShownAddress(response.MovedTo) << std::endl;
  } else {
    LoadFile(rss, source);
  }
}

std::string ShownSource(const std::string& source) {
  return simplerss::HasHttpScheme(source) ? simplerss::ShownAddress(source) : source;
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
