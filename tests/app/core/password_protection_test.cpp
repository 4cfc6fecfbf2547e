// TPasswordProtection: recovery of stored values, the key file's creation and its refusal.
#include "app/core/password_protection.h"

#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>

#include <functional>
#include <optional>

#include "tests/support/exception_message.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_data.h"

namespace kestrel {
namespace {

using testing::ReadBytes;
using testing::TTempFolder;
using testing::WriteBytes;

// Runs passwords through Protect and Unprotect against key files in a temporary folder, then
// checks the path a default key gets. Two table-driven suites carry most of the work: one turns
// each case's stored value back into a password, the other puts something unusable where the key
// belongs and expects both calls to throw. A default TPasswordProtection keeps its key below the
// test's TTempFolder, so the folder is constructed first. The key file is the state the calls
// share: Protect creates it on first use, Unprotect only reads it.
const std::string kPassword = "s3cr\xC3\xA9t pass \"word\"";

std::string Base64(std::string_view bytes) {
  // The length macro counts the terminating zero that sodium writes, so the buffer needs room for
  // it: 64 bytes give 88 characters plus the zero, 89 in all, and the resize below leaves 88.
  std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  text.resize(text.size() - 1);  // the terminating zero
  return text;
}

// Stored is a function because a sealed value differs on every run and needs the running test's
// own folder. Expected receives that same value, so a case can ask for the stored text back
// unchanged.
struct TRecoveryCase {
  const char* Name;
  // The stored value, made with the protection under test (its key file may not exist yet).
  std::function<std::string(const TPasswordProtection&, const TTempFolder&)> Stored;
  // The password expected back, given the stored value; nullopt for none.
  std::function<std::optional<std::string>(const std::string&)> Expected;
};
// Failure messages name the case, never a password.
void PrintTo(const TRecoveryCase& c, std::ostream* out) { *out << c.Name; }

class PasswordRecoveryTest : public ::testing::TestWithParam<TRecoveryCase> {};

TEST_P(PasswordRecoveryTest, RecoversPassword) {
  const TTempFolder folder;
  const TPasswordProtection protection;
  const std::string stored = GetParam().Stored(protection, folder);
  const std::optional<std::string> recovered = protection.Unprotect(stored);
  // Compared inside EXPECT_TRUE because EXPECT_EQ would print both passwords on failure.
  EXPECT_TRUE(recovered == GetParam().Expected(stored)) << "recovered a different password";
}

const TRecoveryCase kRecoveryCases[] = {
    {"ProtectedRoundTrip",
     [](const TPasswordProtection& p, const TTempFolder&) { return p.Protect(kPassword); },
     [](const std::string&) { return kPassword; }},
    {"ClearTextKept", [](const TPasswordProtection&, const TTempFolder&) { return kPassword; },
     [](const std::string& stored) { return stored; }},
    {"Base64ThatDoesNotOpenKeptAsClearText",
     [](const TPasswordProtection& p, const TTempFolder&) {
       p.Protect("x");  // a key exists, but this value was never sealed with it
       return Base64(std::string(64, '\x5A'));
     },
     [](const std::string& stored) { return stored; }},
    {"SealedWithAnotherKeyKeptAsClearText",
     [](const TPasswordProtection& p, const TTempFolder& folder) {
       // Creates the default key first. Without it Unprotect would find no key file and give
       // nullopt, as in the case without a key file below, instead of trying a key that does not
       // fit.
       p.Protect("x");
       return TPasswordProtection(folder / "other-key").Protect(kPassword);
     },
     [](const std::string& stored) { return stored; }},
    {"TamperedValueKeptAsClearText",
     [](const TPasswordProtection& p, const TTempFolder&) {
       std::string stored = p.Protect(kPassword);
       // Swaps one character for another Base64 letter, 'A' becoming 'B' and anything else 'A', so
       // the value surely changes yet still decodes. The middle is used because padding can only
       // stand at the end.
       stored[stored.size() / 2] = stored[stored.size() / 2] == 'A' ? 'B' : 'A';
       return stored;
     },
     [](const std::string& stored) { return stored; }},
    // The key moved away: what it sealed is no password, and certainly not the stored text.
    {"SealedWithoutKeyFileGivesNoPassword",
     [](const TPasswordProtection&, const TTempFolder& folder) {
       // Leaves the protection under test unused, so its own key file does not exist when
       // Unprotect runs.
       return TPasswordProtection(folder / "other-key").Protect(kPassword);
     },
     [](const std::string&) { return std::nullopt; }},
    {"ShortBase64WithoutKeyFileKeptAsClearText",
     [](const TPasswordProtection&, const TTempFolder&) { return Base64(std::string(39, 'Z')); },
     [](const std::string& stored) { return stored; }},
    {"EmptyStaysEmpty", [](const TPasswordProtection&, const TTempFolder&) { return ""; },
     [](const std::string&) { return ""; }},
};

INSTANTIATE_TEST_SUITE_P(Values, PasswordRecoveryTest, ::testing::ValuesIn(kRecoveryCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(PasswordProtection, EmptyPasswordStoredEmptyWithoutKey) {
  const TTempFolder folder;
  // Nothing needs sealing in an empty password, so Protect must return before it creates a key.
  EXPECT_EQ(TPasswordProtection().Protect(""), "");
  EXPECT_FALSE(std::filesystem::exists(DefaultKeyPath()));
}

TEST(PasswordProtection, KeyFilePrivateToUser) {
  const TTempFolder folder;
  const TPasswordProtection protection;
  // Long enough to pass for a sealed value, so without a key it yields no password; the 39 bytes
  // of the short Base64 case come back as clear text instead.
  const std::string unsealed = Base64(std::string(64, 'Z'));
  EXPECT_FALSE(protection.Unprotect(unsealed));
  EXPECT_FALSE(std::filesystem::exists(protection.KeyFile())) << "reading created a key";

  const std::string stored = protection.Protect(kPassword);
  EXPECT_EQ(protection.KeyFile(), folder / "data" / "kestrel" / "key");
  struct stat info;
  ASSERT_EQ(stat(protection.KeyFile().c_str(), &info), 0);
  // The mask drops the file type but keeps the set-id and sticky bits along with the permissions:
  // a regular file's 0100600 becomes 0600, and any extra bit fails the check.
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_EQ(info.st_size, 32);
  ASSERT_EQ(stat((folder / "data" / "kestrel").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0700u);

  EXPECT_EQ(stored.find(kPassword), std::string::npos);
  // Rules out a value that merely encodes the password without encrypting it.
  EXPECT_EQ(stored.find(Base64(kPassword)), std::string::npos);
  // A fresh nonce each time: equal passwords do not give equal values.
  EXPECT_NE(protection.Protect(kPassword), stored);
  // The key is kept and reused, not replaced.
  const std::string key = ReadBytes(protection.KeyFile());
  protection.Protect(kPassword);
  // EXPECT_TRUE again, here to keep the key's bytes out of a failure message.
  EXPECT_TRUE(ReadBytes(protection.KeyFile()) == key);
}

struct TBadKeyCase {
  const char* Name;
  std::function<void(const std::filesystem::path& key, const TTempFolder&)> Make;
};
void PrintTo(const TBadKeyCase& c, std::ostream* out) { *out << c.Name; }

class BadKeyFileTest : public ::testing::TestWithParam<TBadKeyCase> {};

TEST_P(BadKeyFileTest, RefusedAndLeftAlone) {
  const TTempFolder folder;
  const std::filesystem::path key = folder / "keys" / "key";
  std::filesystem::create_directories(key.parent_path());
  // Sealed with a working key, so Unprotect has to consult the bad key file rather than take the
  // value for clear text.
  const std::string sealed = TPasswordProtection(folder / "good-key").Protect(kPassword);
  // The SymbolicLink case points at this copy. Its target is a usable key, which leaves the link
  // itself as the only ground for refusal.
  std::filesystem::copy_file(folder / "good-key", key.parent_path() / "good");
  GetParam().Make(key, folder);
  // symlink_status does not follow links; status would report the link's target as a regular file
  // and miss a link replaced by a file.
  const auto before = std::filesystem::symlink_status(key).type();

  const TPasswordProtection protection(key);
  const std::string message =
      "The key file " + key.string() +
      " cannot be used: it must be a regular file of 32 bytes that belongs to you. Saved "
      "passwords cannot be opened without it; remove it to save passwords with a new key.";
  // Both directions must refuse with the same message. Protect matters most here: writing a new
  // key over the bad one would lose whatever could still be restored.
  for (const auto& call : {std::function<void()>([&] { protection.Protect(kPassword); }),
                           std::function<void()>([&] { protection.Unprotect(sealed); })}) {
    EXPECT_THROW_MSG(call(), EKeyFileError, message);
  }
  EXPECT_EQ(std::filesystem::symlink_status(key).type(), before);
  // A regular file of 32 bytes would mean a fresh key had replaced the bad one; the cases write
  // 31, 33 and 0 bytes.
  if (before == std::filesystem::file_type::regular) {
    EXPECT_NE(std::filesystem::file_size(key), 32u);
  }
}

const TBadKeyCase kBadKeyCases[] = {
    {"TooShort", [](const auto& key, const auto&) { WriteBytes(key, std::string(31, 'k')); }},
    {"TooLong", [](const auto& key, const auto&) { WriteBytes(key, std::string(33, 'k')); }},
    {"Empty", [](const auto& key, const auto&) { WriteBytes(key, ""); }},
    {"Folder", [](const auto& key, const auto&) { std::filesystem::create_directory(key); }},
    {"SymbolicLink",
     [](const auto& key, const auto&) { std::filesystem::create_symlink("good", key); }},
};

INSTANTIATE_TEST_SUITE_P(Files, BadKeyFileTest, ::testing::ValuesIn(kBadKeyCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(PasswordProtection, DefaultKeyPathFollowsXdgDataHome) {
  const TTempFolder folder;
  const char* home = std::getenv("HOME");
  // Stops the test here, since building a path from a null pointer below is undefined.
  ASSERT_NE(home, nullptr);
  const struct {
    const char* XdgDataHome;  // nullptr: unset
    std::filesystem::path Expected;
  } cases[] = {
      {"/somewhere/data", "/somewhere/data/kestrel/key"},
      {nullptr, std::filesystem::path(home) / ".local/share/kestrel/key"},
      {"", std::filesystem::path(home) / ".local/share/kestrel/key"},
      {"relative/data", std::filesystem::path(home) / ".local/share/kestrel/key"},
  };
  // Only an absolute XDG_DATA_HOME is followed. Unset, empty and relative values all fall back to
  // .local/share under HOME, so "relative/data" never resolves against the working directory.
  for (const auto& c : cases) {
    if (c.XdgDataHome != nullptr) {
      setenv("XDG_DATA_HOME", c.XdgDataHome, 1);
    } else {
      unsetenv("XDG_DATA_HOME");
    }
    EXPECT_EQ(DefaultKeyPath(), c.Expected) << (c.XdgDataHome ? c.XdgDataHome : "(unset)");
  }
}

}  // namespace
}  // namespace kestrel
