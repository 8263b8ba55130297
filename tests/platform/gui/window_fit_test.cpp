// Where a window opens on its screen: the rule alone, as a table of windows and screens.

#include "platform/gui/window_fit.h"

#include <gtest/gtest.h>

#include <iterator>

namespace {

TEST(WindowFit, WindowsOpenInsideTheUsableAreaOfTheirScreen) {
  const TScreenRect fullHd{0, 0, 1920, 1080};
  const TScreenRect laptop{0, 0, 1366, 768};
  const TScreenRect small{0, 0, 1280, 720};
  const TScreenRect belowPanel{0, 30, 1366, 738};     // a panel covers the top 30 rows
  const TScreenRect rightScreen{1920, 0, 1366, 768};  // a second screen beside the first
  struct Case {
    TScreenRect window;
    int minWidth, minHeight;
    TScreenRect area;
    int scrollBar;
    TWindowFit want;
  };
  const Case cases[] = {
      // A window that fits keeps its place and size.
      {{500, 100, 1152, 791}, 1152, 791, fullHd, 14, {{500, 100, 1152, 791}, 1152, 791}},
      // A dialog sticking out right and below moves in, no further than it must.
      {{800, 500, 602, 431}, 602, 431, laptop, 0, {{764, 337, 602, 431}, 602, 431}},
      {{800, 500, 602, 431}, 602, 431, small, 0, {{678, 289, 602, 431}, 602, 431}},
      // Taller than the area: as tall as the area, its minimum yields, and it grows by the
      // scroll bar its content now needs; without one it only shrinks.
      {{500, 100, 1152, 791}, 1152, 791, laptop, 14, {{200, 0, 1166, 768}, 1152, 768}},
      {{500, 100, 1152, 791}, 1152, 791, small, 0, {{128, 0, 1152, 720}, 1152, 720}},
      // Wider and taller than the area: it fills the area.
      {{500, 100, 1500, 900}, 1500, 900, small, 14, {{0, 0, 1280, 720}, 1280, 720}},
      // Too wide only: it grows downwards by the scroll bar where there is room.
      {{100, 100, 1400, 500}, 1400, 500, laptop, 14, {{0, 100, 1366, 514}, 1366, 500}},
      // A panel's rows stay free.
      {{800, 0, 602, 431}, 602, 431, belowPanel, 0, {{764, 30, 602, 431}, 602, 431}},
      // Left of and above the area: moved in.
      {{-50, -20, 300, 200}, 300, 200, laptop, 0, {{0, 0, 300, 200}, 300, 200}},
      // On a second screen it stays on that screen.
      {{3000, 500, 602, 431}, 602, 431, rightScreen, 0, {{2684, 337, 602, 431}, 602, 431}},
      // Smaller than its minimum: it grows to it.
      {{10, 10, 200, 100}, 400, 300, laptop, 0, {{10, 10, 400, 300}, 400, 300}},
      // No screen known: as asked.
      {{800, 500, 602, 431}, 602, 431, {0, 0, 0, 0}, 14, {{800, 500, 602, 431}, 602, 431}},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(i);
    const TWindowFit got = FitWindow(c.window, c.minWidth, c.minHeight, c.area, c.scrollBar);
    EXPECT_EQ(got.rect.x, c.want.rect.x);
    EXPECT_EQ(got.rect.y, c.want.rect.y);
    EXPECT_EQ(got.rect.width, c.want.rect.width);
    EXPECT_EQ(got.rect.height, c.want.rect.height);
    EXPECT_EQ(got.minWidth, c.want.minWidth);
    EXPECT_EQ(got.minHeight, c.want.minHeight);
  }
}

}  // namespace
