// Test helpers of the proxy area: a temporary folder that the XDG folders point into for the
// test's lifetime, and whole-file reads and writes.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace kestrel::test {

// A fresh folder with XDG_DATA_HOME and XDG_CONFIG_HOME pointing at data/ and config/ inside
// it (neither created); both variables are restored and the folder removed at the end.
class TTempFolder {
 public:
  const std::filesystem::path& Path() const { return FDir.Path(); }
  std::filesystem::path operator/(std::string_view name) const { return Path() / name; }

 private:
  kestrel::testing::TTempDir FDir;
  kestrel::testing::TScopedEnv FData{"XDG_DATA_HOME", (FDir.Path() / "data").string()};
  kestrel::testing::TScopedEnv FConfig{"XDG_CONFIG_HOME", (FDir.Path() / "config").string()};
};

std::string ReadBytes(const std::filesystem::path& file);
void WriteBytes(const std::filesystem::path& file, std::string_view bytes);

}  // namespace kestrel::test
