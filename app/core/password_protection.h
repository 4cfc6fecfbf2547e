// TPasswordProtection: keeps the proxy password out of "proxy.ini" in the clear, sealed with a
// key private to the user (libsodium secretbox) and stored as Base64 text.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace kestrel {

// The key file exists but cannot be used: not a regular file of exactly 32 bytes owned by the
// user, or unreadable. The file is never replaced on its own: passwords sealed with it could
// not be opened again. The message names the file and tells the user what to do.
class EKeyFileError : public std::runtime_error {
 public:
  explicit EKeyFileError(const std::filesystem::path& path);
};

// $XDG_DATA_HOME/kestrel/key; ~/.local/share/kestrel/key when XDG_DATA_HOME is unset, empty or
// not an absolute path (DataHome in app_paths.h). Throws std::runtime_error "No home folder is
// set for this user" when no home is known either.
std::filesystem::path DefaultKeyPath();

// Seals passwords as Base64 (original alphabet, padded) of a random 24-byte nonce followed by
// the secretbox ciphertext. The key is read from the file at each call and not kept.
class TPasswordProtection {
 public:
  explicit TPasswordProtection(std::filesystem::path keyFile = DefaultKeyPath());

  const std::filesystem::path& KeyFile() const { return FKeyFile; }

  // The stored form of password; "" for "". Creates the key file on first use (mode 0600;
  // a missing folder is created with mode 0700), safely against a second copy of the program
  // creating it at the same time. Throws EKeyFileError for an unusable key file and
  // std::system_error when the key cannot be created; never puts the password in a message.
  std::string Protect(const std::string& password) const;

  // The password inside stored. "" for "". A value that is not Base64 of at least a nonce and
  // a MAC, or does not open with the key file there, is a password kept in the clear and is
  // returned unchanged. nullopt for a value of that form while there is no key file: it was
  // sealed with a key that is gone (moved away, another home), so it is no password to send;
  // only that key opens it, and the caller keeps it as it is. Throws EKeyFileError for an
  // unusable key file; never creates one.
  std::optional<std::string> Unprotect(const std::string& stored) const;

 private:
  std::filesystem::path FKeyFile;
};

}  // namespace kestrel
