// TTempDir: mkdtemp on the way in, remove_all on the way out.
#include "tests/support/temp_dir.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <vector>

namespace kestrel::testing {

TTempDir::TTempDir() {
  const char* base = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset; otherwise the folder would land in the root directory.
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/kestrel-test-XXXXXX";
  // mkdtemp writes the chosen name over the six X's, so it needs a writable, NUL-terminated copy.
  // The pattern stays intact for the error message.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (::mkdtemp(buffer.data()) == nullptr)
    throw std::runtime_error("Cannot create a folder from " + pattern + ": " +
                             std::strerror(errno));
  FPath = buffer.data();
}

TTempDir::~TTempDir() {
  std::error_code error;
  // The overload with an error code is used because an exception must not leave a destructor.
  std::filesystem::remove_all(FPath, error);
  if (error) std::cerr << "Cannot remove " << FPath << ": " << error.message() << '\n';
}

std::filesystem::path TTempDir::Write(const std::string& name, const std::string& content) const {
  const auto path = File(name);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  // Closing flushes the buffer, so a write that fails only then still shows in the check below.
  out.close();
  if (!out) throw std::runtime_error("Cannot write " + path.string());
  return path;
}

}  // namespace kestrel::testing
