// Where the settings files and the help page are found.
#include "app/core/app_paths.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/exception_message.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_data.h"

namespace kestrel {
namespace {

// One lookup serves the settings folder, the autostart entry and the key file: each variable
// counts only when it holds an absolute path, and a missing HOME falls back to the home the
// password database knows.
TEST(XdgFolders, FollowTheBaseDirectoryRules) {
  const passwd* entry = ::getpwuid(::geteuid());
  ASSERT_NE(entry, nullptr);
  const std::filesystem::path databaseHome = entry->pw_dir;
  const struct {
    std::optional<std::string> Home, Config, Data;
    std::filesystem::path ExpectedConfig, ExpectedData;
  } cases[] = {
      {"/home/u", "/cfg", "/dat", "/cfg", "/dat"},
      {"/home/u", std::nullopt, std::nullopt, "/home/u/.config", "/home/u/.local/share"},
      {"/home/u", "", "", "/home/u/.config", "/home/u/.local/share"},
      {"/home/u", "rel/cfg", "rel/dat", "/home/u/.config", "/home/u/.local/share"},
      {std::nullopt, std::nullopt, "/dat", databaseHome / ".config", "/dat"},
      {"", "/cfg", std::nullopt, "/cfg", databaseHome / ".local/share"},
  };
  for (const auto& c : cases) {
    const testing::TScopedEnv home("HOME", c.Home);
    const testing::TScopedEnv config("XDG_CONFIG_HOME", c.Config);
    const testing::TScopedEnv data("XDG_DATA_HOME", c.Data);
    EXPECT_EQ(ConfigHome(), c.ExpectedConfig) << c.Home.value_or("(unset)");
    EXPECT_EQ(DataHome(), c.ExpectedData) << c.Home.value_or("(unset)");
  }
}

TEST(XdgFolders, DataDirsKeepTheirOrderAndDefaultToTheSystemFolders) {
  const struct {
    std::optional<std::string> Value;
    std::vector<std::filesystem::path> Expected;
  } cases[] = {
      {"/opt/share:/usr/share", {"/opt/share", "/usr/share"}},
      {"relative::/x/", {"/x/"}},
      {"", {"/usr/local/share", "/usr/share"}},
      {"relative", {"/usr/local/share", "/usr/share"}},
      {std::nullopt, {"/usr/local/share", "/usr/share"}},
  };
  for (const auto& c : cases) {
    const testing::TScopedEnv dirs("XDG_DATA_DIRS", c.Value);
    EXPECT_EQ(DataDirs(), c.Expected) << c.Value.value_or("(unset)");
  }
}

TEST(SettingsFolder, IsTheExecutablesFolderWhenItIsWritable) {
  testing::TTempDir dir;
  EXPECT_TRUE(IsWritableFolder(dir.Path()));
  EXPECT_EQ(SettingsFolder(dir.Path()), dir.Path());
}

TEST(SettingsFolder, FallsBackToAPrivateFolderInTheXdgConfigHome) {
  testing::TTempDir dir;
  const testing::TScopedEnv config("XDG_CONFIG_HOME", (dir.Path() / "config").string());
  // /proc/self takes no files, even from root.
  EXPECT_FALSE(IsWritableFolder("/proc/self"));
  const auto folder = SettingsFolder("/proc/self");
  EXPECT_EQ(folder, dir.Path() / "config" / "kestrel");
  struct stat info {};
  ASSERT_EQ(::stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(SettingsFolder, IgnoresARelativeXdgConfigHome) {
  testing::TTempDir dir;
  const testing::TScopedEnv config("XDG_CONFIG_HOME", "relative/config");
  const testing::TScopedEnv home("HOME", dir.Path().string());
  EXPECT_EQ(SettingsFolder(dir.Path() / "missing"), dir.Path() / ".config" / "kestrel");
}

TEST(SettingsFolder, ReportsAFallbackFolderThatCannotBeMade) {
  testing::TTempDir dir;
  const auto blocker = dir.Write("config", "a file, not a folder");
  const testing::TScopedEnv config("XDG_CONFIG_HOME", blocker.string());
  EXPECT_THROW_MSG(
      SettingsFolder("/proc/self"), std::runtime_error,
      "Cannot create folder \"" + (blocker / "kestrel").string() + "\". Not a directory");
}

// The files kept beside a program whose folder has become read-only go on in the folder that
// takes their place; one already there is the newer and stays.
TEST(CopyMissingFiles, CopiesEachFileTheTargetLacksByteForByte) {
  testing::TTempDir from, to;
  const std::string watches = "caf\xE9\r\ntv\r\n";  // as a Windows program wrote it
  from.Write("watch.dat", watches);
  from.Write("proxy.ini", "[Proxy Settings]\r\nServer=old\r\n");
  to.Write("proxy.ini", "[Proxy Settings]\r\nServer=new\r\n");
  CopyMissingFiles(from.Path(), to.Path(), {"watch.dat", "proxy.ini", "absent.dat"});
  EXPECT_EQ(testing::ReadBytes(to.File("watch.dat")), watches);
  EXPECT_EQ(testing::ReadBytes(to.File("proxy.ini")), "[Proxy Settings]\r\nServer=new\r\n");
  EXPECT_FALSE(std::filesystem::exists(to.File("absent.dat")));
}

TEST(CopyMissingFiles, AFileThatCannotBeReadIsReportedAndNothingHalfCopied) {
  testing::TTempDir from, to;
  std::filesystem::create_directory(from.File("watch.dat"));
  EXPECT_THROW_MSG(CopyMissingFiles(from.Path(), to.Path(), {"watch.dat"}), std::runtime_error,
                   "Cannot copy file \"" + from.File("watch.dat").string() + "\" to \"" +
                       to.File("watch.dat").string() + "\". Is a directory");
  EXPECT_TRUE(std::filesystem::is_empty(to.Path()));
}

// Beside the executable, then in the prefix the executable was installed (or moved) to, then
// in the data folder the build was made for, then in the XDG data folders; else none.
TEST(HelpFilePath, LooksWhereThePageIsInstalledInOrder) {
  testing::TTempDir prefix, data, system;
  const testing::TScopedEnv dataHome("XDG_DATA_HOME", (data.Path() / "home").string());
  const testing::TScopedEnv dataDirs("XDG_DATA_DIRS", "relative:" + system.Path().string());
  const std::filesystem::path bin = prefix.Path() / "bin";
  std::filesystem::create_directories(bin);
  const std::filesystem::path built = data.Path() / "built";
  std::filesystem::create_directories(built);
  EXPECT_EQ(HelpFilePath(bin, built), std::filesystem::path()) << "nowhere";
  const auto Put = [](const testing::TTempDir& dir, const std::string& name) {
    std::filesystem::create_directories((dir.Path() / name).parent_path());
    return dir.Write(name, "<html></html>");
  };
  // Each found place wins over those found before it.
  const std::pair<const testing::TTempDir*, const char*> places[] = {
      {&system, "doc/kestrel/Kestrel.html"},
      {&system, "kestrel/Kestrel.html"},
      {&data, "home/doc/kestrel/Kestrel.html"},
      {&data, "home/kestrel/Kestrel.html"},
      {&data, "built/Kestrel.html"},
      {&prefix, "share/doc/kestrel/Kestrel.html"},
      {&prefix, "share/kestrel/Kestrel.html"},
      {&prefix, "bin/Kestrel.html"},
  };
  for (const auto& [dir, name] : places) {
    const std::filesystem::path page = Put(*dir, name);
    EXPECT_EQ(HelpFilePath(bin, built), page);
  }
}

TEST(ExecutablePath, IsThisTestProgram) { EXPECT_EQ(ExecutablePath().filename(), "app_core_test"); }

// The price history lives here: an absolute XDG_DATA_HOME, else the home's .local/share.
TEST(DataFolder, FollowsAnAbsoluteXdgDataHomeElseTheHome) {
  const testing::TScopedEnv home("HOME", "/home/someone");
  struct TCase {
    const char* XdgDataHome;
    const char* Expected;
  };
  for (const TCase& c :
       {TCase{"/data", "/data/kestrel"}, TCase{"relative", "/home/someone/.local/share/kestrel"},
        TCase{"", "/home/someone/.local/share/kestrel"}}) {
    const testing::TScopedEnv data("XDG_DATA_HOME", c.XdgDataHome);
    EXPECT_EQ(DataFolder(), std::filesystem::path(c.Expected)) << c.XdgDataHome;
  }
}

}  // namespace
}  // namespace kestrel
