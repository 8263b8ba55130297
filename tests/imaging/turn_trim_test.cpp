#include <gtest/gtest.h>

#include "helpers.h"
#include "imaging/pipeline.h"

using testimg::At;
using testimg::Numbered;

TEST(Turns, HalfTurnMovesEveryPixelToTheOppositePlace) {
  for (auto [w, h] : {std::pair{3, 2}, {4, 5}, {1, 1}, {7, 1}}) {
    auto src = Numbered(w, h);
    auto out = TurnHalf(*src);
    ASSERT_EQ(out->width, w);
    ASSERT_EQ(out->height, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) EXPECT_EQ(At(out, x, y), At(src, w - 1 - x, h - 1 - y));
    EXPECT_EQ(At(src, 0, 0), 0xFF000000u) << "the argument stays";
  }
}

TEST(Turns, QuarterTurnIsClockwise) {
  // A 200 x 100 scan becomes 100 x 200; its top-left pixel is the scan's bottom-left one.
  auto src = Numbered(200, 100);
  auto out = TurnQuarter(*src);
  ASSERT_EQ(out->width, 100);
  ASSERT_EQ(out->height, 200);
  EXPECT_EQ(At(out, 0, 0), At(src, 0, 99));
  EXPECT_EQ(At(out, 99, 0), At(src, 0, 0));
  EXPECT_EQ(At(out, 99, 199), At(src, 199, 0));
  EXPECT_EQ(At(out, 0, 199), At(src, 199, 99));
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) ASSERT_EQ(At(out, 99 - y, x), At(src, x, y));
}

TEST(Turns, HalfThenQuarterIsThreeQuartersClockwise) {
  auto src = Numbered(5, 3);
  auto out = TurnQuarter(*TurnHalf(*src));
  ASSERT_EQ(out->width, 3);
  ASSERT_EQ(out->height, 5);
  // 270 degrees clockwise: the top-right corner comes to the top left.
  EXPECT_EQ(At(out, 0, 0), At(src, 4, 0));
  EXPECT_EQ(At(out, 2, 0), At(src, 4, 2));
  EXPECT_EQ(At(out, 0, 4), At(src, 0, 0));
  EXPECT_EQ(At(out, 2, 4), At(src, 0, 2));
}

TEST(Trim, WindowTable) {
  struct Case {
    int pw, ph, x, y, w, h;
    bool applies;
    TrimWindow expect;
  };
  const Case cases[] = {
      {100, 80, 0, 0, 0, 0, false, {}},   // unset trim
      {100, 80, 5, 5, 9, 50, false, {}},  // width 9 or less: no trim
      {100, 80, 5, 5, 50, 9, false, {}},  // height 9 or less
      {100, 80, 5, 5, 10, 10, true, {5, 5, 10, 10}},
      {100, 80, 20, 10, 80, 70, true, {20, 10, 80, 70}},  // ends exactly at the edges
      {100, 80, 20, 10, 81, 71, true, {20, 10, 79, 69}},  // one past: one short of the edge
      {100, 80, 90, 70, 500, 500, true, {90, 70, 9, 9}},
      {100, 80, -10, -5, 50, 40, true, {0, 0, 40, 35}},  // origin left of and above: clipped
      {100, 80, -10, 0, 200, 40, true, {0, 0, 99, 40}},
      {100, 80, 99, 0, 20, 20, false, {}},    // nothing left after the overhang rule
      {100, 80, 150, 10, 20, 20, false, {}},  // origin beyond the right edge (a later turn)
      {100, 80, 10, 200, 20, 20, false, {}},
      {100, 80, -50, 0, 30, 30, false, {}},  // entirely left of the picture
      {100, 80, 2147483600, 0, 100, 100, false, {}},
  };
  for (const auto& c : cases) {
    const auto t = ComputeTrim(c.pw, c.ph, c.x, c.y, c.w, c.h);
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << "," << c.w << "," << c.h);
    ASSERT_EQ(t.has_value(), c.applies);
    if (!t) continue;
    EXPECT_EQ(t->x, c.expect.x);
    EXPECT_EQ(t->y, c.expect.y);
    EXPECT_EQ(t->w, c.expect.w);
    EXPECT_EQ(t->h, c.expect.h);
  }
}

TEST(GreyTest, OnlyTheRedByteDecides) {
  // The red byte is the first in memory, the low byte of the cell.
  auto bw = testimg::FromRows({{0xFF000000u, 0xFFFFFFFFu}, {0xFF123400u, 0x005678FFu}});
  EXPECT_EQ(IstGraustufenBild(*bw), 2);  // red bytes 0 or 255, whatever the others hold
  auto grey = testimg::FromRows({{0xFF000000u, 0xFFFFFFFFu}, {0xFF000000u, testimg::Grey(128)}});
  EXPECT_EQ(IstGraustufenBild(*grey), 255);
}
