// TPasswordProtection: the per-user key file and the sealing of passwords with it.
#include "app/core/password_protection.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

#include "app/core/app_paths.h"

namespace kestrel {

namespace {

static_assert(crypto_secretbox_KEYBYTES == 32);
constexpr int kBase64Variant = sodium_base64_VARIANT_ORIGINAL;

// The key in memory, wiped when it goes.
struct TKey {
  std::array<unsigned char, crypto_secretbox_KEYBYTES> Bytes{};
  ~TKey() { sodium_memzero(Bytes.data(), Bytes.size()); }
};

void InitSodium() {
  if (sodium_init() < 0) throw std::runtime_error("Unable to initialise libsodium");
}

[[noreturn]] void ThrowErrno(const std::filesystem::path& path) {
  throw std::system_error(errno, std::generic_category(), path.string());
}

// Reads the key file into key; false when there is no such file.
bool ReadKey(const std::filesystem::path& file, TKey& key) {
  // O_NOFOLLOW refuses a symbolic link; O_NONBLOCK keeps a FIFO from hanging the open.
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return false;
    throw EKeyFileError(file);
  }
  struct stat info;
  bool good = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
              info.st_size == off_t(key.Bytes.size());
  std::size_t done = 0;
  while (good && done < key.Bytes.size()) {
    const ssize_t count = read(fd, key.Bytes.data() + done, key.Bytes.size() - done);
    if (count < 0 && errno == EINTR) continue;
    good = count > 0;
    if (good) done += std::size_t(count);
  }
  close(fd);
  if (!good) throw EKeyFileError(file);
  return true;
}

// Creates each missing folder of path with mode 0700; existing ones are left as they are.
void CreateFolders(const std::filesystem::path& path) {
  std::filesystem::path partial;
  for (const auto& part : path) {
    partial /= part;
    if (mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) ThrowErrno(partial);
  }
}

// Writes a fresh random key under a temporary name and links it into place, so the key file
// appears complete or not at all; when another process won the race, its key stays.
void CreateKey(const std::filesystem::path& file) {
  CreateFolders(file.parent_path());
  std::string temp = (file.parent_path() / ".key.XXXXXX").string();
  const int fd = mkostemp(temp.data(), O_CLOEXEC);  // mode 0600
  if (fd < 0) ThrowErrno(temp);
  TKey key;
  randombytes_buf(key.Bytes.data(), key.Bytes.size());
  const bool written =
      write(fd, key.Bytes.data(), key.Bytes.size()) == ssize_t(key.Bytes.size()) && fsync(fd) == 0;
  const int writeError = errno;
  const bool closed = close(fd) == 0;
  if (!written || !closed) {
    unlink(temp.c_str());
    throw std::system_error(written ? errno : writeError, std::generic_category(), temp);
  }
  const bool linked = link(temp.c_str(), file.c_str()) == 0 || errno == EEXIST;
  const int linkError = errno;
  unlink(temp.c_str());
  if (!linked) throw std::system_error(linkError, std::generic_category(), file.string());
}

}  // namespace

EKeyFileError::EKeyFileError(const std::filesystem::path& path)
    : std::runtime_error("The key file " + path.string() +
                         " cannot be used: it must be a regular file of 32 bytes that belongs "
                         "to you. Saved passwords cannot be opened without it; remove it to "
                         "save passwords with a new key.") {}

std::filesystem::path DefaultKeyPath() { return DataHome() / "kestrel" / "key"; }

TPasswordProtection::TPasswordProtection(std::filesystem::path keyFile)
    : FKeyFile(std::move(keyFile)) {}

std::string TPasswordProtection::Protect(const std::string& password) const {
  if (password.empty()) return {};
  InitSodium();
  TKey key;
  if (!ReadKey(FKeyFile, key)) {
    CreateKey(FKeyFile);
    if (!ReadKey(FKeyFile, key)) throw EKeyFileError(FKeyFile);
  }
  std::vector<unsigned char> box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES +
                                 password.size());
  randombytes_buf(box.data(), crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(box.data() + crypto_secretbox_NONCEBYTES,
                        reinterpret_cast<const unsigned char*>(password.data()), password.size(),
                        box.data(), key.Bytes.data());
  std::string text(sodium_base64_ENCODED_LEN(box.size(), kBase64Variant), '\0');
  sodium_bin2base64(text.data(), text.size(), box.data(), box.size(), kBase64Variant);
  text.resize(std::strlen(text.c_str()));
  return text;
}

std::optional<std::string> TPasswordProtection::Unprotect(const std::string& stored) const {
  if (stored.empty()) return std::string();
  InitSodium();
  std::vector<unsigned char> box(stored.size());
  std::size_t length = 0;
  if (sodium_base642bin(box.data(), box.size(), stored.data(), stored.size(), " \t\r\n", &length,
                        nullptr, kBase64Variant) != 0 ||
      length < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) {
    return stored;  // not ours: a password kept in the clear
  }
  TKey key;
  if (!ReadKey(FKeyFile, key)) return std::nullopt;  // sealed, its key gone
  std::string password(length - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
  if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(password.data()),
                                 box.data() + crypto_secretbox_NONCEBYTES,
                                 length - crypto_secretbox_NONCEBYTES, box.data(),
                                 key.Bytes.data()) != 0) {
    return stored;  // Base64 by chance, or sealed with another key: taken as clear text
  }
  return password;
}

}  // namespace kestrel
