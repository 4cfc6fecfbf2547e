// The main window's kept place: read back as written, other keys of the file kept, and every
// unusable value read as none.
#include "app/core/window_settings.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"
#include "tests/support/test_data.h"

namespace kestrel {
namespace {

// A file with other sections but no [Window] reads as none until the first save, which appends the
// four keys. The negative Left must survive the round trip, since a window may stand partly off
// the screen's left edge.
TEST(WindowSettings, WrittenGeometryReadsBackAndKeepsTheRestOfTheFile) {
  testing::TTempDir dir;
  const auto file = dir.File("proxy.ini");
  testing::WriteBytes(file, "[Proxy]\r\nServer=p\r\n");
  EXPECT_EQ(LoadWindowGeometry(file), std::nullopt);
  SaveWindowGeometry(file, {-20, 40, 500, 320});
  EXPECT_EQ(LoadWindowGeometry(file), (TWindowGeometry{-20, 40, 500, 320}));
  EXPECT_EQ(testing::ReadBytes(file),
            "[Proxy]\r\nServer=p\r\n[Window]\r\nLeft=-20\r\nTop=40\r\nWidth=500\r\nHeight=320\r\n");
}

TEST(WindowSettings, AnUnusableValueGivesNone) {
  testing::TTempDir dir;
  const auto file = dir.File("proxy.ini");
  EXPECT_EQ(LoadWindowGeometry(file), std::nullopt) << "no file";
  // Each text spoils one key and leaves the others usable, so a none can be traced to that key; a
  // single bad value discards the whole geometry. For the overflow, Left=2147483600 plus Width=300
  // makes 2147483900, past the 32-bit maximum of 2147483647.
  for (const char* window :
       {"Left=1\r\nTop=2\r\nWidth=300\r\n", "Left=1\r\nTop=2\r\nWidth=300\r\nHeight=x\r\n",
        "Left=1\r\nTop=2\r\nWidth=300\r\nHeight=20x\r\n",
        "Left=1\r\nTop=2\r\nWidth=0\r\nHeight=200\r\n",
        "Left=1\r\nTop=2\r\nWidth=300\r\nHeight=-5\r\n",
        "Left=99999999999\r\nTop=2\r\nWidth=300\r\nHeight=200\r\n",
        // Whole numbers, but no screen's: the window's own arithmetic would overflow.
        "Left=2147483600\r\nTop=2\r\nWidth=300\r\nHeight=200\r\n",
        "Left=1\r\nTop=-2147483600\r\nWidth=300\r\nHeight=200\r\n",
        "Left=1\r\nTop=2\r\nWidth=2147483000\r\nHeight=200\r\n",
        "Left=1\r\nTop=2\r\nWidth=300\r\nHeight=1048577\r\n",
        "Left=-1048577\r\nTop=2\r\nWidth=300\r\nHeight=200\r\n"}) {
    testing::WriteBytes(file, std::string("[Window]\r\n") + window);
    EXPECT_EQ(LoadWindowGeometry(file), std::nullopt) << window;
  }
  // The accepted extremes: positions run from -1048576 to 1048576 (2 to the 20th) and a size may
  // be as small as 1. One step further, 1048577 as Height or -1048577 as Left, was refused in the
  // loop above.
  testing::WriteBytes(file,
                      "[Window]\r\nLeft=-1048576\r\nTop=1048576\r\nWidth=1048576\r\n"
                      "Height=1\r\n");
  EXPECT_EQ(LoadWindowGeometry(file), (TWindowGeometry{-1048576, 1048576, 1048576, 1})) << "limits";
}

}  // namespace
}  // namespace kestrel
