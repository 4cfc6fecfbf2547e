// Writing a file by atomic replacement, and decoding the bytes of a settings file.
#include "app/core/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <system_error>

#include "feed/model/text.h"

namespace kestrel {

namespace {

// Replaces files as a whole, moves files aside under a free name, and turns file bytes into UTF-8.
// Writing resolves links first, fills a temporary file beside the target and renames it over the
// target as the last step, so a failure before that leaves the target untouched. Decoding goes by
// the leading bytes: a UTF-16 mark decides first, then a UTF-8 mark is dropped, and the rest is
// kept if valid UTF-8 or else read as Windows-1252.
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr char32_t kReplacement = 0xFFFD;

std::string UtcStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
  return text;
}

// The kernel checks for the target and renames in one step, so no file can appear in between. A
// taken name fails with EEXIST, which RenameAside reads from errno.
bool RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
  return renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
}

// The file path names once its links are followed (a relative link from the link's folder),
// existing or not: a rename over the link itself would make it a file of its own.
std::filesystem::path LinkTarget(const std::filesystem::path& path) {
  constexpr int kMostLinks = 40;  // as the kernel follows, so a loop of links ends
  std::filesystem::path target = path;
  std::error_code error;
  // is_symlink is false for a missing file, so a dangling link ends at the name it points to, and
  // the file is created there.
  for (int links = 0; links < kMostLinks && std::filesystem::is_symlink(target, error); ++links) {
    const std::filesystem::path next = std::filesystem::read_symlink(target, error);
    if (error) break;
    // A link /a/b/x.ini holding "../y.ini" gives /a/b/../y.ini.
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  return target;
}

}  // namespace

std::filesystem::path RenameAside(const std::filesystem::path& path, const std::string& why,
                                  const std::vector<std::string>& companions) {
  const std::string base = path.string() + "." + why + "-" + UtcStamp();
  std::filesystem::path aside = base;
  // The body runs only after a failed rename: the plain name is tried first, then "-2", "-3" and
  // so on while names are taken.
  for (int n = 2; !RenameNoReplace(path, aside); ++n) {
    if (errno != EEXIST) throw std::system_error(errno, std::generic_category(), path.string());
    aside = base + "-" + std::to_string(n);
  }
  for (const std::string& companion : companions) {
    const std::filesystem::path from = path.string() + companion;
    // Companions are built on the name path finally got, including any "-2", so the set still
    // belongs together.
    if (std::filesystem::exists(from)) RenameNoReplace(from, aside.string() + companion);
  }
  return aside;
}

void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         mode_t newFileMode) {
  const std::filesystem::path target = LinkTarget(path);
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  // The same folder means the same file system, which rename needs. mkostemp writes the chosen
  // letters over the X's in temp, which is then the name to rename or unlink.
  std::string temp = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), temp);

  auto fail = [&](const char* what, bool open) {
    // Saved first, because close and unlink may change errno.
    const int error = errno;
    if (open) close(fd);
    unlink(temp.c_str());
    throw std::system_error(error, std::generic_category(), what);
  };
  struct stat existing;
  // mkostemp creates the file with mode 0600, so the wanted bits are set explicitly; fchmod is not
  // subject to the umask. The mask 07777 drops the file type from st_mode.
  const mode_t mode = stat(target.c_str(), &existing) == 0 ? existing.st_mode & 07777 : newFileMode;
  if (fchmod(fd, mode) != 0) fail("fchmod", true);
  for (std::size_t done = 0; done < bytes.size();) {
    // write may take fewer bytes than asked, so each round goes on from done.
    const ssize_t count = write(fd, bytes.data() + done, bytes.size() - done);
    if (count < 0) {
      if (errno == EINTR) continue;
      fail("write", true);
    }
    done += std::size_t(count);
  }
  // Flushed before the rename, so a crash cannot leave an empty file under the final name.
  if (fsync(fd) != 0) fail("fsync", true);
  // After a failed close the descriptor must not be closed again, hence false.
  if (close(fd) != 0) fail("close", false);
  if (rename(temp.c_str(), target.c_str()) != 0) fail("rename", false);
}

std::string ReadWholeFile(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), path.string());
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got > 0) {
      bytes.append(buffer, std::size_t(got));
    } else if (got == 0) {
      break;
    } else if (errno != EINTR) {
      const int error = errno;
      ::close(fd);
      throw std::system_error(error, std::generic_category(), path.string());
    }
  }
  ::close(fd);
  return bytes;
}

std::optional<std::string> DecodeUtf16(std::string_view bytes) {
  const bool little = bytes.starts_with("\xFF\xFE");
  if (!little && !bytes.starts_with("\xFE\xFF")) return std::nullopt;
  const auto unit = [&bytes, little](std::size_t at) -> char32_t {
    const auto first = static_cast<unsigned char>(bytes[at]);
    const auto second = static_cast<unsigned char>(bytes[at + 1]);
    return little ? char32_t(second << 8 | first) : char32_t(first << 8 | second);
  };
  std::string text;
  text.reserve(bytes.size());
  std::size_t at = 2;
  for (; at + 1 < bytes.size(); at += 2) {
    const char32_t code = unit(at);
    // The low half is read only when both its bytes are there. A high half at the end of the text
    // falls through to U+FFFD.
    if (code >= 0xD800 && code < 0xDC00 && at + 3 < bytes.size()) {
      if (const char32_t low = unit(at + 2); low >= 0xDC00 && low < 0xE000) {
        // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        simplerss::AppendUtf8(text, 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00));
        // Skips the low half; the loop's own step skips the high one.
        at += 2;
        continue;
      }
    }
    simplerss::AppendUtf8(text, code >= 0xD800 && code < 0xE000 ? kReplacement : code);
  }
  // The loop stops with at below the size only when a single byte is left over.
  if (at < bytes.size()) simplerss::AppendUtf8(text, kReplacement);
  return text;
}

std::string DecodeSettingsText(std::string_view bytes) {
  if (std::optional<std::string> utf16 = DecodeUtf16(bytes)) return std::move(*utf16);
  if (bytes.starts_with(kUtf8Bom)) bytes.remove_prefix(kUtf8Bom.size());
  return Utf8OrWindows1252(bytes);
}

std::string Utf8OrWindows1252(std::string_view bytes) {
  if (simplerss::IsValidUtf8(bytes)) return std::string(bytes);
  return simplerss::Windows1252ToUtf8(bytes);
}

}  // namespace kestrel
