// A temporary folder that the XDG folders point into for the test's lifetime.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace kestrel::testing {

// A fresh folder with XDG_DATA_HOME and XDG_CONFIG_HOME pointing at data/ and config/ inside
// it (neither created); both variables are restored and the folder removed at the end.
class TTempFolder {
 public:
  const std::filesystem::path& Path() const { return FDir.Path(); }
  std::filesystem::path operator/(std::string_view name) const { return Path() / name; }

 private:
  TTempDir FDir;
  TScopedEnv FData{"XDG_DATA_HOME", (FDir.Path() / "data").string()};
  TScopedEnv FConfig{"XDG_CONFIG_HOME", (FDir.Path() / "config").string()};
};

}  // namespace kestrel::testing
