// TTempDir: a fresh folder under $TMPDIR (or /tmp) for one test, removed with its contents
// when the object goes.
#pragma once

#include <filesystem>
#include <string>

namespace kestrel::testing {

class TTempDir {
 public:
  // Throws std::runtime_error when the folder cannot be created.
  TTempDir();
  // Removes the folder and everything in it; a failure is reported on stderr.
  ~TTempDir();
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;

  const std::filesystem::path& Path() const { return FPath; }
  // Path() / name; the file need not exist.
  std::filesystem::path File(const std::string& name) const { return FPath / name; }
  // Writes content to Path() / name (bytes as given, replacing any file there) and returns
  // its path. Throws std::runtime_error when the file cannot be written.
  std::filesystem::path Write(const std::string& name, const std::string& content) const;

 private:
  std::filesystem::path FPath;
};

}  // namespace kestrel::testing
