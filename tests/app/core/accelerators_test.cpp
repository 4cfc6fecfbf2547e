// The automatic accelerator rule of the menus.
#include "app/core/accelerators.h"

#include <gtest/gtest.h>

namespace kestrel {
namespace {

using Captions = std::vector<std::string>;

// Checks how menu captions get their accelerator letters and how a caption's letter is read back.
// Each case holds a whole menu before and after, since a letter's choice depends on the other
// captions: in TrayMenu, "Watches" gets t because W and A are already explicit elsewhere. A
// caption with no free letter stays unmarked, like the third "tv".
struct TAccelCase {
  const char* Name;
  Captions Before;
  Captions After;
};

class AssignAcceleratorsCase : public ::testing::TestWithParam<TAccelCase> {};

TEST_P(AssignAcceleratorsCase, GivesEachCaptionAFreeLetter) {
  Captions captions = GetParam().Before;
  EXPECT_EQ(AssignAccelerators(captions), GetParam().After);
  // A second opening changes nothing more.
  Captions again = GetParam().After;
  // Holds because letters assigned the first time now count as explicit ones.
  EXPECT_EQ(AssignAccelerators(again), GetParam().After);
}

// The UTF-8 captions are split after the escape because a hex escape takes in every hex digit that
// follows, and the "be" of "ber" would join it. The case names become part of the test names, so
// they must be unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(
    Cases, AssignAcceleratorsCase,
    ::testing::Values(
        TAccelCase{"TrayMenu",
                   {"Show Watch Window", "Add &Watch...", "Watches", "Current Watch",
                    "Enable AutoStart with Windows", "&View Kestrel Help", "&About Kestrel...",
                    "&Close Kestrel"},
                   {"&Show Watch Window", "Add &Watch...", "Wa&tches", "C&urrent Watch",
                    "&Enable AutoStart with Windows", "&View Kestrel Help", "&About Kestrel...",
                    "&Close Kestrel"}},
        TAccelCase{"DisableCaption",
                   {"Disable AutoStart with Windows", "&Close Kestrel"},
                   {"&Disable AutoStart with Windows", "&Close Kestrel"}},
        // Explicit accelerators count even when they stand later in the list.
        TAccelCase{"LaterExplicitCounts", {"apple", "&avocado"}, {"a&pple", "&avocado"}},
        TAccelCase{"CaseIgnored", {"&Apple", "avocado"}, {"&Apple", "a&vocado"}},
        TAccelCase{"EarlierAssignedCounts", {"tv", "tv", "tv"}, {"&tv", "t&v", "tv"}},
        TAccelCase{"DigitsAndPunctuation", {"...2 cameras", "-"}, {"...&2 cameras", "-"}},
        TAccelCase{"DoubledAmpersandIsPlain", {"R&&D"}, {"&R&&D"}},
        TAccelCase{"SeparatorSkipped", {"", "tv"}, {"", "&tv"}},
        TAccelCase{"OtherScripts",
                   {"\xC3\x9C"
                    "ber",
                    "\xC3\xBC"
                    "ber"},  // Über, über
                   {"&\xC3\x9C"
                    "ber",
                    "\xC3\xBC&ber"}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(AcceleratorOf, IsTheUpperCasedLetterAfterTheMarker) {
  EXPECT_EQ(AcceleratorOf("Add &Watch..."), U'W');
  EXPECT_EQ(AcceleratorOf("digital &camera"), U'C');
  EXPECT_EQ(AcceleratorOf("R&&D"), 0u);
  // The first two ampersands are one literal character; the third marks the D.
  EXPECT_EQ(AcceleratorOf("R&&&D"), U'D');
  EXPECT_EQ(AcceleratorOf("tv&"), 0u);
  EXPECT_EQ(AcceleratorOf(""), 0u);
  // The letter is decoded from its two bytes and upper-cased as one character.
  EXPECT_EQ(AcceleratorOf("&\xC3\xBC"), U'\u00DC');
}

}  // namespace
}  // namespace kestrel
