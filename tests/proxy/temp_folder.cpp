// Temporary folder and file helpers of the proxy tests.
#include "temp_folder.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace kestrel::test {

namespace {
// Gives a test its own temporary folder and points the XDG variables into it, then puts the
// environment back. The constructor saves the old values before it overwrites them, and the
// destructor restores them before it deletes the folder. The environment belongs to the whole
// process, so two such folders alive at once must end in reverse order.
bool SaveVariable(const char* name, std::string& value) {
  const char* current = std::getenv(name);
  if (current != nullptr) value = current;
  return current != nullptr;
}

void RestoreVariable(const char* name, bool had, const std::string& value) {
  if (had) {
    setenv(name, value.c_str(), 1);
  } else {
    // A variable that was unset must be removed again, since an empty value is not the same as
    // none.
    unsetenv(name);
  }
}
}  // namespace

TTempFolder::TTempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/kestrel-proxy-test-XXXXXX";
  // mkdtemp replaces the X characters in place, so pattern holds the real path afterwards.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), pattern);
  }
  FPath = pattern;
  FHadData = SaveVariable("XDG_DATA_HOME", FOldData);
  FHadConfig = SaveVariable("XDG_CONFIG_HOME", FOldConfig);
  setenv("XDG_DATA_HOME", (FPath / "data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (FPath / "config").c_str(), 1);
}

TTempFolder::~TTempFolder() {
  RestoreVariable("XDG_DATA_HOME", FHadData, FOldData);
  RestoreVariable("XDG_CONFIG_HOME", FHadConfig, FOldConfig);
  std::error_code error;
  std::filesystem::remove_all(FPath, error);  // a leftover temporary folder fails no test
}

std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace kestrel::test
