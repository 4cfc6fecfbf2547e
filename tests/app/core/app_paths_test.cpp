// Where the settings files and the help page are found.
#include "app/core/app_paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/exception_message.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace kestrel {
namespace {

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

// Beside the executable, then in the prefix the executable was installed (or moved) to, then
// in the data folder the build was made for.
TEST(HelpFilePath, PrefersThePageBesideTheExecutableThenItsOwnPrefix) {
  testing::TTempDir prefix;
  const std::filesystem::path bin = prefix.Path() / "bin";
  std::filesystem::create_directories(bin);
  std::filesystem::create_directories(prefix.Path() / "share/kestrel");
  EXPECT_EQ(HelpFilePath(bin, "/usr/share/kestrel"), "/usr/share/kestrel/Kestrel.html");
  prefix.Write("share/kestrel/Kestrel.html", "<html></html>");
  EXPECT_EQ(HelpFilePath(bin, "/usr/share/kestrel"), prefix.Path() / "share/kestrel/Kestrel.html");
  prefix.Write("bin/Kestrel.html", "<html></html>");
  EXPECT_EQ(HelpFilePath(bin, "/usr/share/kestrel"), bin / "Kestrel.html");
}

TEST(ExecutablePath, IsThisTestProgram) { EXPECT_EQ(ExecutablePath().filename(), "app_core_test"); }

// The price history lives here: an absolute XDG_DATA_HOME, else the home's .local/share.
TEST(DataFolder, FollowsAnAbsoluteXdgDataHomeElseTheHome) {
  const testing::TScopedEnv home("HOME", "/home/someone");
  struct TCase {
    const char* XdgDataHome;
    const char* Expected;
  };
  for (const TCase& c : {TCase{"/data", "/data/kestrel"}, TCase{"relative", "/home/someone/.local/share/kestrel"},
                         TCase{"", "/home/someone/.local/share/kestrel"}}) {
    const testing::TScopedEnv data("XDG_DATA_HOME", c.XdgDataHome);
    EXPECT_EQ(DataFolder(), std::filesystem::path(c.Expected)) << c.XdgDataHome;
  }
}

}  // namespace
}  // namespace kestrel
