// Writing a file by atomic replacement, and decoding the bytes of a settings file.
#include "app/core/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "feed/model/text.h"

namespace kestrel {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

}  // namespace

void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         mode_t newFileMode) {
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  std::string temp = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), temp);

  auto fail = [&](const char* what, bool open) {
    const int error = errno;
    if (open) close(fd);
    unlink(temp.c_str());
    throw std::system_error(error, std::generic_category(), what);
  };
  struct stat existing;
  const mode_t mode = stat(path.c_str(), &existing) == 0 ? existing.st_mode & 07777 : newFileMode;
  if (fchmod(fd, mode) != 0) fail("fchmod", true);
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t count = write(fd, bytes.data() + done, bytes.size() - done);
    if (count < 0) {
      if (errno == EINTR) continue;
      fail("write", true);
    }
    done += std::size_t(count);
  }
  // Flushed before the rename, so a crash cannot leave an empty file under the final name.
  if (fsync(fd) != 0) fail("fsync", true);
  if (close(fd) != 0) fail("close", false);
  if (rename(temp.c_str(), path.c_str()) != 0) fail("rename", false);
}

std::string DecodeSettingsText(std::string_view bytes) {
  if (bytes.starts_with(kUtf8Bom)) bytes.remove_prefix(kUtf8Bom.size());
  return Utf8OrWindows1252(bytes);
}

std::string Utf8OrWindows1252(std::string_view bytes) {
  if (simplerss::IsValidUtf8(bytes)) return std::string(bytes);
  return simplerss::Windows1252ToUtf8(bytes);
}

}  // namespace kestrel
