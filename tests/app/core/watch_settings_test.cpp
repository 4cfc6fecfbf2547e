// The check interval in the settings file, beside the proxy settings it must leave alone.
#include "app/core/watch_settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "app/core/ini_file.h"
#include "tests/support/exception_message.h"
#include "tests/support/temp_dir.h"

namespace kestrel {
namespace {

// A missing file and a file without a [Watching] section both read as the default of 60 minutes,
// so a first start needs no settings. Saving 15 then appends the section after the proxy lines
// instead of rewriting them.
TEST(WatchSettings, IntervalIsKeptInItsOwnSectionBesideTheProxySettings) {
  testing::TTempDir dir;
  const auto file = dir.Write("proxy.ini", "[Proxy Settings]\r\nServer=proxy\r\nPort=3128\r\n");
  EXPECT_EQ(LoadCheckInterval(dir.File("missing.ini")), 60);
  EXPECT_EQ(LoadCheckInterval(file), 60);
  SaveCheckInterval(file, 15);
  EXPECT_EQ(LoadCheckInterval(file), 15);
  // Binary mode keeps the \r\n pairs as they are on disk, so the comparison covers line ends as
  // well as keys.
  std::ifstream in(file, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
            "[Proxy Settings]\r\nServer=proxy\r\nPort=3128\r\n[Watching]\r\nInterval=15\r\n");
}

// The message says which setting of which file is wrong, and what the program does instead.
TEST(WatchSettings, BadIntervalsAreRefusedWithTheirValueFileAndWhatHappensInstead) {
  testing::TTempDir dir;
  const auto file = dir.File("proxy.ini");
  // Zero and 10081 lie one step outside the range, whose top is 7 * 24 * 60 = 10080 minutes, and
  // the last value is too big for a 32-bit int. An empty value is refused too, although an absent
  // one quietly gives 60.
  for (const char* value : {"soon", "0", "10081", "", "99999999999"}) {
    dir.Write("proxy.ini", "[Watching]\r\nInterval=" + std::string(value) + "\r\n");
    EXPECT_THROW_MSG(LoadCheckInterval(file), ECheckIntervalError,
                     "The check interval '" + std::string(value) + "' in \"" + file.string() +
                         "\" is not a whole number of minutes from 1 to 10080; every watch is "
                         "checked every 60 minutes.");
  }
  dir.Write("proxy.ini", "[Watching]\r\nInterval=0\r\n");
  // A refused save must throw before it writes: the unusable 0 put there just above has to survive
  // byte for byte.
  EXPECT_THROW_MSG(SaveCheckInterval(file, 10081), std::out_of_range,
                   "The check interval must be 1 to 10080 minutes, not 10081.");
  std::ifstream in(file, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "[Watching]\r\nInterval=0\r\n");
}

}  // namespace
}  // namespace kestrel
