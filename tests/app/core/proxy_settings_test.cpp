// Loading and saving "proxy.ini": the file's layout, the port rules, password recovery and the
// guard against overwriting a file that failed to load.
#include "app/core/proxy_settings.h"

#include <gtest/gtest.h>

#include "app/core/ini_file.h"
#include "feed/http/curl_http_client.h"
#include "feed/model/errors.h"
#include "tests/support/exception_message.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_data.h"

namespace kestrel {
namespace {

using simplerss::TProxySettings;
using testing::ReadBytes;
using testing::TTempFolder;
using testing::WriteBytes;

// Each test writes known bytes or saved settings to a temporary proxy.ini, runs the real load and
// save code on it, then checks the file byte for byte and reads it back. The free functions do one
// load or save; TProxySettingsFile adds state that lasts between calls: whether the last load
// failed and whether a stored password could not be opened. Its Load therefore comes before the
// SaveAtExit, Save or Apply under test. Sealing a non-empty password also needs the key at
// DefaultKeyPath(), which the later tests move, block or delete. This sample password holds a
// space and a two-byte UTF-8 letter, so both must survive sealing.
const std::string kPassword = "pr0xy p\xC3\xA4ss";

// Gives only true or false, so a failed check does not print the passwords it compared.
bool Same(const TProxySettings& a, const TProxySettings& b) {
  return a.Server == b.Server && a.Port == b.Port && a.Username == b.Username &&
         a.Password == b.Password;
}

// The Password value of the file's bytes, which are expected to be before, the value and CR LF.
std::string StoredPassword(const std::string& bytes, const std::string& before) {
  // A failed EXPECT does not end the function. Bytes shorter than before would make the substr
  // below throw std::out_of_range, which also fails the test.
  EXPECT_TRUE(bytes.starts_with(before)) << bytes;
  EXPECT_TRUE(bytes.ends_with("\r\n"));
  // The 2 is the closing CR LF: with 90 bytes in all and a prefix of 80, the value is the 8 bytes
  // between them.
  const std::string value = bytes.substr(before.size(), bytes.size() - before.size() - 2);
  // A line break inside the value would mean that something follows the password, or that the
  // sealed text spans lines and could not be read back as one key.
  EXPECT_EQ(value.find_first_of("\r\n"), std::string::npos);
  return value;
}

TEST(ProxySettings, FreshFileLayoutAndRoundTrip) {
  const TTempFolder folder;
  const auto file = folder / "proxy.ini";
  const TProxySettings saved{"proxy.example", 8080, "user", kPassword};
  SaveProxySettings(file, saved);

  const std::string bytes = ReadBytes(file);
  const std::string stored = StoredPassword(
      bytes, "[Proxy Settings]\r\nServer=proxy.example\r\nPort=8080\r\nUsername=user\r\nPassword=");
  EXPECT_FALSE(stored.empty());
  // Searches the whole file, not just the Password value, so a copy of the password on another
  // line would be caught too.
  EXPECT_EQ(bytes.find(kPassword), std::string::npos) << "password in the clear";

  TProxySettings loaded;
  EXPECT_TRUE(LoadProxySettings(file, loaded));
  EXPECT_TRUE(Same(loaded, saved));
}

// A missing file is not a failed load: Load returns false and leaves the settings at their
// defaults, and SaveAtExit may still create the file.
TEST(ProxySettings, FirstStartWithoutFileKeepsPortZero) {
  const TTempFolder folder;
  TProxySettingsFile file(folder / "proxy.ini");
  TProxySettings proxy;
  EXPECT_FALSE(file.Load(proxy));
  EXPECT_TRUE(Same(proxy, TProxySettings{}));
  EXPECT_TRUE(file.SaveAtExit(proxy));
  // An empty password is stored as an empty value, not as sealed text.
  EXPECT_EQ(ReadBytes(folder / "proxy.ini"),
            "[Proxy Settings]\r\nServer=\r\nPort=0\r\nUsername=\r\nPassword=\r\n");
}

// One Port line and its outcome. An empty Error means the port is accepted; otherwise Error is the
// text the message quotes. As the empty string is already taken, "<empty>" stands for a port value
// that is itself empty.
struct TPortCase {
  const char* Name;
  const char* PortLine;  // nullptr: no Port key
  int Port;              // expected when Error is empty
  const char* Error;
};
// GoogleTest finds this by argument type and prints the case's name in place of its raw bytes.
void PrintTo(const TPortCase& c, std::ostream* out) { *out << c.Name; }

class ProxyPortTest : public ::testing::TestWithParam<TPortCase> {};

TEST_P(ProxyPortTest, ReadsPortOrFailsAfterServer) {
  const TTempFolder folder;
  const auto file = folder / "proxy.ini";
  // A nullptr leaves out the whole line, which differs from "Port=": the first gives port 80, the
  // second is an error.
  const std::string portLine = GetParam().PortLine ? std::string(GetParam().PortLine) + "\r\n" : "";
  WriteBytes(file, "[Proxy Settings]\r\nServer=proxy.example\r\n" + portLine +
                       "Username=user\r\nPassword=clear\r\n");
  // Old values that differ from those in the file show which fields a load replaced. Port 1
  // appears in no case, so a port left alone can be told from one that was read.
  TProxySettings proxy{"old", 1, "old user", "old password"};
  const std::string bad = std::string(GetParam().Error) == "<empty>" ? "" : GetParam().Error;
  if (*GetParam().Error == '\0') {
    LoadProxySettings(file, proxy);
    EXPECT_TRUE(Same(proxy, {"proxy.example", GetParam().Port, "user", "clear"}));
    return;
  }
  // The message names the file, so the user knows which one to mend.
  EXPECT_THROW_MSG(LoadProxySettings(file, proxy), EProxyPortError,
                   "The proxy port '" + bad + "' in \"" + file.string() +
                       "\" is not a whole number from 1 to 65535.");
  // The server read before the port is applied; the rest is not.
  EXPECT_TRUE(Same(proxy, {"proxy.example", 1, "old user", "old password"}));
}

// Zero is accepted from the file although the message speaks of 1 to 65535, because a first start
// writes Port=0 itself.
const TPortCase kPortCases[] = {
    {"MissingGives80", nullptr, 80, ""},
    {"Decimal", "Port=3128", 3128, ""},
    {"BlanksAndQuotesRemoved", "Port = \"8080\" ", 8080, ""},
    {"ZeroOfAFirstStart", "Port=0", 0, ""},
    {"Highest", "Port=65535", 65535, ""},
    {"LetterO", "Port=8o", 0, "8o"},
    {"Empty", "Port=", 0, "<empty>"},
    {"Negative", "Port=-1", 0, "-1"},
    {"TooHigh", "Port=70000", 0, "70000"},
    {"Hexadecimal", "Port=$50", 0, "$50"},
};

// GoogleTest builds test names from these, so each Name must be unique and use only letters and
// digits here.
INSTANTIATE_TEST_SUITE_P(Values, ProxyPortTest, ::testing::ValuesIn(kPortCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(ProxySettings, ClearTextPasswordProtectedAtNextSave) {
  const TTempFolder folder;
  const auto file = folder / "proxy.ini";
  WriteBytes(file, "[Proxy Settings]\r\nServer=s\r\nPort=1\r\nUsername=u\r\nPassword=" + kPassword +
                       "\r\n");
  TProxySettings proxy;
  LoadProxySettings(file, proxy);
  // EXPECT_TRUE on a comparison, unlike EXPECT_EQ, keeps the password out of the failure output.
  EXPECT_TRUE(proxy.Password == kPassword);

  SaveProxySettings(file, proxy);
  const std::string bytes = ReadBytes(file);
  EXPECT_EQ(bytes.find(kPassword), std::string::npos) << "password still in the clear";
  TProxySettings again;
  LoadProxySettings(file, again);
  EXPECT_TRUE(again.Password == kPassword);
}

TEST(ProxySettings, WindowsFileReadAndRewrittenProtected) {
  const TTempFolder folder;
  const auto file = folder / "proxy.ini";
  // Works on a copy, since the save below rewrites the file and the shared test data must stay as
  // it is.
  std::filesystem::copy_file(
      std::filesystem::path(KESTREL_TEST_DATA) / "proxy_ini_windows1252_clear_password.ini", file);
  TProxySettings proxy;
  LoadProxySettings(file, proxy);
  EXPECT_EQ(proxy.Server, "proxy.intra.example");
  EXPECT_EQ(proxy.Port, 3128);
  // Text is held as UTF-8 once loaded, so the u with two dots is the two bytes C3 BC here and in
  // the rewritten file.
  EXPECT_EQ(proxy.Username, "J\xC3\xBCrgen");
  EXPECT_TRUE(proxy.Password == "gr\xC3\xBCn 42");

  SaveProxySettings(file, proxy);
  const std::string bytes = ReadBytes(file);
  const std::string stored = StoredPassword(
      bytes,
      "; proxy.ini as the Windows program left it: Windows-1252 bytes, CR LF line ends, blanks\r\n"
      "; and quotes around values, and a password typed in by hand in the clear.\r\n"
      "[Proxy Settings]\r\nServer=proxy.intra.example\r\nPort=3128\r\n"
      "Username=J\xC3\xBCrgen\r\nPassword=");
  EXPECT_EQ(bytes.find("gr\xC3\xBCn 42"), std::string::npos) << "password in the clear";
  EXPECT_FALSE(stored.empty());
  TProxySettings again;
  LoadProxySettings(file, again);
  EXPECT_TRUE(Same(again, proxy));
}

// Section and key names match without regard to case, and keep their spelling and position. Only
// keys in the proxy section count, so the Server under [Other] stays, and keys not yet present are
// added after the existing ones.
TEST(ProxySettings, SaveReplacesKeysInPlaceKeepingTheRest) {
  const TTempFolder folder;
  const auto file = folder / "proxy.ini";
  WriteBytes(file,
             "; written by hand\r\n[Other]\r\nServer=untouched\r\n[proxy settings]\r\nPORT=1\r\n"
             "Extra=kept\r\nserver=old\r\n");
  SaveProxySettings(file, {"new", 3128, "", ""});
  EXPECT_EQ(ReadBytes(file),
            "; written by hand\r\n[Other]\r\nServer=untouched\r\n[proxy settings]\r\nPORT=3128\r\n"
            "Extra=kept\r\nserver=new\r\nUsername=\r\nPassword=\r\n");
}

TEST(ProxySettings, FileThatFailedToLoadNotOverwrittenAtExit) {
  const TTempFolder folder;
  const auto path = folder / "proxy.ini";
  const std::string original = "[Proxy Settings]\r\nServer=s\r\nPort=8o\r\n";
  WriteBytes(path, original);
  TProxySettingsFile file(path);
  TProxySettings proxy;
  EXPECT_THROW(file.Load(proxy), EProxyPortError);
  EXPECT_TRUE(file.LoadFailed());
  // False means nothing was written. Without this guard, closing the program would replace the
  // user's mistyped file with half-loaded settings.
  EXPECT_FALSE(file.SaveAtExit(proxy));
  EXPECT_EQ(ReadBytes(path), original);

  // The user's own change is written, and the file counts as good again.
  proxy = {"proxy.example", 3128, "", ""};
  file.Save(proxy);
  EXPECT_FALSE(file.LoadFailed());
  TProxySettings loaded;
  EXPECT_TRUE(file.Load(loaded));
  EXPECT_TRUE(Same(loaded, proxy));
  EXPECT_TRUE(file.SaveAtExit(loaded));
}

// The port's rule depends on the server. With a server, 1 to 65535 is required; with a blank one,
// an empty text or 0 gives 0, yet a port that is entered must still be valid.
TEST(ProxySettings, DialogPortFitsTheServer) {
  struct {
    const char* Server;
    const char* Text;
    int Port;  // -1: refused
  } const cases[] = {
      {"proxy.example", "3128", 3128},
      {"proxy.example", " 8080 ", 8080},
      {"proxy.example", "1", 1},
      {"proxy.example", "65535", 65535},
      {"proxy.example", "0", -1},
      {"proxy.example", "", -1},
      {"proxy.example", "abc", -1},
      {"proxy.example", "-1", -1},
      {"proxy.example", "70000", -1},
      {"proxy.example", "80 80", -1},
      {"proxy.example", "0x50", -1},
      {"", "", 0},
      {"  ", "0", 0},
      {"", "3128", 3128},
      {"", "abc", -1},
      {"", "70000", -1},
  };
  for (const auto& c : cases) {
    if (c.Port >= 0) {
      EXPECT_EQ(ProxyPortFromText(c.Server, c.Text), c.Port) << c.Server << "|" << c.Text;
    } else {
      EXPECT_THROW_MSG(ProxyPortFromText(c.Server, c.Text), EProxyPortError,
                       "Enter a port from 1 to 65535.");
    }
  }
}

TEST(ProxySettings, ApplyWritesTheEnteredValuesAndReadsThemBack) {
  const TTempFolder folder;
  const auto path = folder / "proxy.ini";
  // The bad port makes the load fail first, so the test also shows that Apply writes despite the
  // failure and clears it.
  WriteBytes(path, "[Proxy Settings]\r\nServer=s\r\nPort=8o\r\n");
  TProxySettingsFile file(path);
  TProxySettings proxy;
  EXPECT_THROW(file.Load(proxy), EProxyPortError);
  file.Apply(proxy, {"proxy.example", 3128, "alice", "pa ss"});
  EXPECT_TRUE(Same(proxy, {"proxy.example", 3128, "alice", "pa ss"}));
  EXPECT_FALSE(file.LoadFailed());
  TProxySettings read;
  ASSERT_TRUE(LoadProxySettings(path, read));
  EXPECT_TRUE(Same(read, proxy));
  EXPECT_EQ(ReadBytes(path).find("pa ss"), std::string::npos) << "the password is in the clear";

  // A file that cannot be written: the entered values stay applied, the failure passes on.
  TProxySettingsFile unwritable(folder / "missing" / "proxy.ini");
  // The folder "missing" does not exist and saving does not create it. The empty password keeps
  // the key out of this failure.
  EXPECT_THROW(unwritable.Apply(proxy, {"other.example", 81, "", ""}), EIniWriteError);
  EXPECT_TRUE(Same(proxy, {"other.example", 81, "", ""}));
}

TEST(ProxySettings, UnusableKeyFailsSaveWithoutTouchingFile) {
  const TTempFolder folder;
  const auto path = folder / "proxy.ini";
  const std::string original = "[Proxy Settings]\r\nServer=s\r\n";
  WriteBytes(path, original);
  std::filesystem::create_directories(DefaultKeyPath());  // a folder where the key belongs
  // The password must not be empty, or no key would be needed. A key that exists but cannot be
  // read gives EKeyFileError, while one that cannot be made gives EIniWriteError in the next test.
  EXPECT_THROW(SaveProxySettings(path, {"x", 1, "u", kPassword}), EKeyFileError);
  EXPECT_EQ(ReadBytes(path), original);
}

// A key that cannot be made (its folder cannot be: a file in the way, a read-only or full
// data disk) says which file was not written and why, and leaves that file as it was.
TEST(ProxySettings, AKeyThatCannotBeMadeNamesTheFileNotWrittenAndTheReason) {
  const TTempFolder folder;
  const auto path = folder / "proxy.ini";
  const std::string original = "[Proxy Settings]\r\nServer=s\r\n";
  WriteBytes(path, original);
  // Creates everything above the key's folder, so that a plain file can take that folder's place
  // and making the key fails with "Not a directory".
  std::filesystem::create_directories(DefaultKeyPath().parent_path().parent_path());
  WriteBytes(DefaultKeyPath().parent_path(), "a file where the key's folder belongs");
  EXPECT_THROW_MSG(SaveProxySettings(path, {"x", 1, "u", kPassword}), EIniWriteError,
                   "Unable to write to " + path.string() +
                       ": the proxy password cannot be sealed, as its key \"" +
                       DefaultKeyPath().string() + "\" cannot be made (Not a directory).");
  EXPECT_EQ(ReadBytes(path), original);
}

// The key that sealed the password is gone (moved away) or unusable (a folder in its place):
// the sealed text is never taken for the password, a save without a new password keeps it as
// it is (no new key made for it), and it opens again once the key is back.
TEST(ProxySettings, APasswordWhoseKeyCannotBeReadIsNeverAppliedAndKeptSealed) {
  struct TCase {
    const char* Name;
    bool KeyUnusable;  // else missing
  };
  for (const TCase& c : {TCase{"key moved away", false}, TCase{"key unusable", true}}) {
    SCOPED_TRACE(c.Name);
    const TTempFolder folder;
    const auto path = folder / "proxy.ini";
    SaveProxySettings(path, {"proxy.example", 3128, "alice", kPassword});
    const std::string sealed =
        StoredPassword(ReadBytes(path),
                       "[Proxy Settings]\r\nServer=proxy.example\r\nPort=3128\r\n"
                       "Username=alice\r\nPassword=");
    const std::filesystem::path key = DefaultKeyPath();
    // Moved rather than deleted, because only this same key can open the sealed text again at the
    // end.
    std::filesystem::rename(key, folder / "moved-key");
    if (c.KeyUnusable) std::filesystem::create_directory(key);

    TProxySettingsFile file(path);
    // The password "before" shows that a load clears the old password instead of leaving it beside
    // the newly read user name.
    TProxySettings proxy{"", 0, "", "before"};
    // A missing key lets the load succeed, an unusable one makes it throw, but only after the
    // other fields are applied. Either way the password ends up empty and PasswordUnopened() is
    // set.
    if (c.KeyUnusable) {
      EXPECT_THROW(file.Load(proxy), EKeyFileError);
    } else {
      EXPECT_TRUE(file.Load(proxy));
    }
    EXPECT_TRUE(Same(proxy, {"proxy.example", 3128, "alice", ""}));
    EXPECT_TRUE(file.PasswordUnopened());
    // A missing key must still be missing: loading must not make one.
    EXPECT_EQ(c.KeyUnusable, std::filesystem::exists(key));
    // While the stored password is unopened, an empty one means "keep it", so server and port
    // change and the sealed bytes do not.
    file.Save({"other.example", 8080, "alice", ""});  // the dialog, the password left empty
    EXPECT_EQ(StoredPassword(ReadBytes(path),
                             "[Proxy Settings]\r\nServer=other.example\r\nPort=8080\r\n"
                             "Username=alice\r\nPassword="),
              sealed);
    EXPECT_EQ(c.KeyUnusable, std::filesystem::exists(key)) << "a new key was made";
    EXPECT_TRUE(file.PasswordUnopened());

    // Clears the empty folder out of the way, as a file cannot be renamed onto one. With the key
    // merely missing, this does nothing.
    std::filesystem::remove(key);
    std::filesystem::rename(folder / "moved-key", key);
    TProxySettings back;
    EXPECT_TRUE(file.Load(back));
    EXPECT_TRUE(back.Password == kPassword) << "the sealed password was lost";
    EXPECT_FALSE(file.PasswordUnopened());
  }
}

// Typed again while the key is gone, the password is sealed with a new key.
TEST(ProxySettings, APasswordTypedAgainReplacesTheOneWhoseKeyIsGone) {
  const TTempFolder folder;
  const auto path = folder / "proxy.ini";
  SaveProxySettings(path, {"proxy.example", 3128, "alice", "old"});
  std::filesystem::remove(DefaultKeyPath());
  TProxySettingsFile file(path);
  TProxySettings proxy;
  file.Load(proxy);
  ASSERT_TRUE(file.PasswordUnopened());
  // A non-empty password replaces the sealed text that can no longer be opened, which ends the
  // unopened state.
  file.Apply(proxy, {"proxy.example", 3128, "alice", kPassword});
  EXPECT_TRUE(proxy.Password == kPassword);
  EXPECT_FALSE(file.PasswordUnopened());
  TProxySettings read;
  // Reading through the free function shows that the new key was stored on disk and not just held
  // by the file object.
  LoadProxySettings(path, read);
  EXPECT_TRUE(read.Password == kPassword);
}

TEST(ProxySettings, UnwritableFileReportsPath) {
  const TTempFolder folder;
  WriteBytes(folder / "plain-file", "");
  // A plain file serves as the parent folder, so the path cannot be created whatever the user's
  // rights are.
  const auto path = folder / "plain-file" / "proxy.ini";
  EXPECT_THROW_MSG(SaveProxySettings(path, {"x", 1, "", ""}), EIniWriteError,
                   "Unable to write to " + path.string());
}

}  // namespace
}  // namespace kestrel
