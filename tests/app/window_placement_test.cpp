// Fitting a window's frame into the available area of its screen.
#include "app/window_placement.h"

#include <gtest/gtest.h>

namespace kestrel {
namespace {

TEST(FitInto, TheWholeFrameComesOnTheScreenShrunkWhereLarger) {
  const QRect area(0, 0, 640, 384);  // 1280 x 800 at scale 2, less a 32-pixel panel
  struct {
    QRect Frame;
    QRect Fitted;
  } const cases[] = {
      {{10, 20, 335, 345}, {10, 20, 335, 345}},   {{901, 364, 335, 345}, {305, 39, 335, 345}},
      {{-50, -10, 335, 345}, {0, 0, 335, 345}},   {{0, 0, 700, 500}, {0, 0, 640, 384}},
      {{300, 300, 335, 400}, {300, 0, 335, 384}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FitInto(c.Frame, area), c.Fitted);
    EXPECT_EQ(FitInto(c.Frame.translated(1280, 0), area.translated(1280, 0)),
              c.Fitted.translated(1280, 0))
        << "a second screen to the right";
  }
}

}  // namespace
}  // namespace kestrel
