// Test helpers of the proxy area: a private temporary folder that the XDG folders point into
// for the test's lifetime, and whole-file reads and writes.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kestrel::test {

// Creates a fresh folder under $TMPDIR (or /tmp) and points XDG_DATA_HOME and XDG_CONFIG_HOME
// at data/ and config/ inside it (neither created); restores both and removes the folder at
// the end.
class TTempFolder {
 public:
  TTempFolder();
  ~TTempFolder();
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;

  const std::filesystem::path& Path() const { return FPath; }
  std::filesystem::path operator/(std::string_view name) const { return FPath / name; }

 private:
  std::filesystem::path FPath;
  std::string FOldData, FOldConfig;
  bool FHadData, FHadConfig;
};

std::string ReadBytes(const std::filesystem::path& file);
void WriteBytes(const std::filesystem::path& file, std::string_view bytes);

}  // namespace kestrel::test
