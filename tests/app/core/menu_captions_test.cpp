// Menu captions of long watches and offers: shortened by characters, never by bytes, with no
// accelerator left in front of the ellipsis.
#include "app/core/menu_captions.h"

#include <gtest/gtest.h>

namespace kestrel {
namespace {

TEST(MenuCaptions, LongCaptionsEndInAnEllipsis) {
  const std::string umlauts = "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\xA4\xC3\xB6";  // 5 characters
  struct {
    std::string Text;
    std::size_t Max;
    std::string Caption;
  } const cases[] = {
      {"", 5, ""},
      {"tv", 5, "tv"},
      {"abcde", 5, "abcde"},
      {"abcdef", 5, "abcd\u2026"},
      {umlauts, 5, umlauts},
      {umlauts + "x", 5, "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\xA4\u2026"},
      {"abc&de", 5, "abc\u2026"},   // the "&" would mark the ellipsis
      {"ab&&de", 5, "ab&&\u2026"},  // "&&" is a shown "&" and stays
      {"a&&&de", 5, "a&&\u2026"},
      {std::string(10000, 'x'), 60, std::string(59, 'x') + "\u2026"},
  };
  for (const auto& c : cases) EXPECT_EQ(ElideCaption(c.Text, c.Max), c.Caption) << c.Text;
}

TEST(MenuCaptions, AmpersandsAreDoubledSoTheyShow) {
  struct {
    const char* Text;
    const char* Caption;
  } const cases[] = {
      {"", ""}, {"tv", "tv"}, {"AT&T phone", "AT&&T phone"}, {"&&", "&&&&"}, {"a&", "a&&"},
  };
  for (const auto& c : cases) EXPECT_EQ(MenuText(c.Text), c.Caption) << c.Text;
}

}  // namespace
}  // namespace kestrel
