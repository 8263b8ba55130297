#include "imaging/skew.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "fixtures/synthetic_page.h"
#include "helpers.h"

namespace {

constexpr uint32_t kBg = 0x00FFFFFFu;

// The shear written out step by step with the picture operations (window, copy, paste on a
// background target), as the correction is defined; columns that the horizontal pass would
// read from outside the target are background.
PixmapPtr ReferenceShear(int offset, const PixmapPtr& in) {
  const int W = in->width, H = in->height;
  if (offset == 0) return in;
  const int s = W / offset;
  if (s == 0) return in;
  const int a = std::abs(offset);
  const int step = offset > 0 ? s : 1 - s;
  const int q = H / step;
  auto target = TPixmap::Make(W + q + 1, H + a + 1);
  target->ClearPixels(kBg);
  for (int k = 0, x = 0; x < W - 1; ++k, x = k * step) {
    const int sw = x + step >= W ? W - 1 - x : step;
    auto strip = in->Window(x, 0, sw, H)->Copy();
    target->Paste(*strip, x, offset > 0 ? k : a - k);
  }
  if (H > 1) {
    for (int k = 0, y = 0; y < H - 1; ++k, y = k * step) {
      const int sh = y + step >= H ? H - 1 - y : step;
      auto strip = TPixmap::Make(W, sh);
      strip->ClearPixels(kBg);
      strip->Paste(*target->Window(a + 1, y, W, sh)->Copy(), 0, 0);
      target->Paste(*strip, offset > 0 ? q - k : k, y);
    }
  }
  return target->Window((q + 1) / 2, (a + 1) / 2, W, H)->Copy();
}

PixmapPtr RandomPage(int w, int h, uint32_t seed) {
  std::mt19937 rng(seed);
  auto p = TPixmap::Make(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p->Row32(y)[x] = testimg::Grey(int(rng() % 200));
  return p;
}

}  // namespace

TEST(SkewGeometry, StripsTargetAndWindow) {
  struct Case {
    int offset, w, h, step, q, tw, th, wx, wy;
  };
  const Case cases[] = {
      {10, 2000, 3000, 200, 15, 2016, 3011, 8, 5},
      {-10, 2000, 3000, 201, 14, 2015, 3011, 7, 5},
      {2000, 2000, 3000, 1, 3000, 5001, 5001, 1500, 1000},  // offset = W: one-column strips
      {-2000, 2000, 3000, 2, 1500, 3501, 5001, 750, 1000},  // s = -1, step 2
  };
  for (const auto& c : cases) {
    const auto g = ComputeSkewGeometry(c.offset, c.w, c.h);
    SCOPED_TRACE(c.offset);
    ASSERT_TRUE(g.applies);
    EXPECT_EQ(g.step, c.step);
    EXPECT_EQ(g.q, c.q);
    EXPECT_EQ(g.targetWidth, c.tw);
    EXPECT_EQ(g.targetHeight, c.th);
    EXPECT_EQ(g.windowX, c.wx);
    EXPECT_EQ(g.windowY, c.wy);
  }
}

TEST(SkewCorrect, NoCorrectionGivesTheSamePicture) {
  auto p = RandomPage(20, 10, 1);
  EXPECT_EQ(SkewCorrect(0, p), p);
  EXPECT_EQ(SkewCorrect(21, p), p);  // |offset| > width
  EXPECT_EQ(SkewCorrect(-21, p), p);
  EXPECT_EQ(SkewCorrect(std::numeric_limits<int>::min(), p), p);
  EXPECT_NE(SkewCorrect(20, p), p);
}

// Every offset on pictures of many shapes, landscape ones and one-pixel ones included, where
// the passes reach past the target: same pixels as the written-out shear.
TEST(SkewCorrect, MatchesTheStripShearForEveryOffsetAndShape) {
  const std::pair<int, int> shapes[] = {{7, 5}, {20, 13}, {13, 20}, {40, 9}, {64, 48},
                                        {1, 5}, {5, 1},   {2, 2},   {97, 3}, {3, 41}};
  uint32_t seed = 7;
  for (auto [w, h] : shapes) {
    auto page = RandomPage(w, h, seed++);
    for (int offset = -w - 1; offset <= w + 1; ++offset) {
      SCOPED_TRACE(::testing::Message() << w << "x" << h << " offset " << offset);
      auto expect = ReferenceShear(offset, page);
      auto got = SkewCorrect(offset, page);
      ASSERT_TRUE(got);
      ASSERT_TRUE(testimg::Same(*got, *expect));
    }
  }
}

// A picture of another format (a reduced page is 24-bit, a loader may give grey) is
// converted and corrected like its 32-bit form; the result is a page picture.
TEST(SkewCorrect, ConvertsOtherFormatsFirst) {
  const PixmapPtr page = RandomPage(40, 30, 11);
  for (const int format : {int(PF_RGB888), int(PF_BGRA8888), int(PF_I8)}) {
    SCOPED_TRACE(format);
    const PixmapPtr other = page->Convert(format);
    ASSERT_TRUE(other);
    const PixmapPtr expect = SkewCorrect(7, other->Convert(PF_RGBA8888));
    const PixmapPtr got = SkewCorrect(7, other);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->format, PF_RGBA8888);
    EXPECT_TRUE(testimg::Same(*got, *expect));
  }
}

// Staff-like lines that rise by d pixels from the left to the right edge come out level.
TEST(SkewCorrect, StraightensLinesRisingToTheRight) {
  for (int d : {8, 20, -12}) {
    const int W = 600, H = 300;
    auto page = TPixmap::Make(W, H);
    page->ClearPixels(0xFFFFFFFFu);
    for (int y0 = 60; y0 < 260; y0 += 40)
      for (int x = 0; x < W; ++x) {
        const int y = y0 - (x * d) / W;  // rises by d (falls for negative d)
        page->Row32(y)[x] = page->Row32(y + 1)[x] = 0xFF000000u;
      }
    auto out = SkewCorrect(d, page);
    SCOPED_TRACE(d);
    // Columns that keep content: the first |d| + 1 input columns fall away at the right.
    for (int line = 0; line < 5; ++line) {
      int lo = H, hi = -1;
      for (int x = 5; x < W - std::abs(d) - 5; ++x) {
        int top = -1;
        for (int y = 30 + line * 40; y < 30 + line * 40 + 60 && y < H; ++y)
          if (out->Row32(y)[x] == 0xFF000000u) {
            top = y;
            break;
          }
        ASSERT_GE(top, 0) << "column " << x;
        lo = std::min(lo, top), hi = std::max(hi, top);
      }
      EXPECT_LE(hi - lo, 1) << "line " << line;
    }
  }
}

namespace {

// Dark pixels per row in columns x0 .. x1 - 1.
std::vector<int> RowDarkness(const TPixmap& p, int x0, int x1) {
  std::vector<int> rows(size_t(p.height), 0);
  for (int y = 0; y < p.height; ++y)
    for (int x = x0; x < x1; ++x)
      if ((p.Row32(y)[x] & 0xFF) < 128 && (p.Row32(y)[x] >> 24) != 0) ++rows[size_t(y)];
  return rows;
}

// How many rows lower the content of the right strip lies than that of the left strip.
int VerticalShift(const TPixmap& p, int x0, int x1, int x2, int x3) {
  const auto left = RowDarkness(p, x0, x1), right = RowDarkness(p, x2, x3);
  int best = 0;
  long long bestScore = -1;
  for (int s = -80; s <= 80; ++s) {
    long long score = 0;
    for (int y = 0; y < p.height; ++y)
      if (y + s >= 0 && y + s < p.height) score += 1LL * left[size_t(y)] * right[size_t(y + s)];
    if (score > bestScore) bestScore = score, best = s;
  }
  return best;
}

}  // namespace

// A generated page whose staff lines drift by a known number of pixels across the width
// comes out level: the staff lines of a strip at the left and one at the right edge lie in
// the same rows, give or take one.
TEST(SkewCorrect, GeneratedPageComesOutStraight) {
  fixtures::PageSpec vorgabe;
  vorgabe.dpi = 100;
  vorgabe.skewPixels = 14;
  vorgabe.specks = 0;
  const auto page = fixtures::MakeSyntheticPage(vorgabe);
  const TPixmap& in = *page.pixmap;
  const int W = in.width;
  const int before = VerticalShift(in, 40, 140, W - 140, W - 40);
  ASSERT_GE(std::abs(before), vorgabe.skewPixels * 3 / 4) << "the page is not skewed as asked";
  const int offset = before > 0 ? -vorgabe.skewPixels : vorgabe.skewPixels;
  const auto out = SkewCorrect(offset, page.pixmap);
  ASSERT_EQ(out->width, W);
  // The right strip stays clear of the columns that turn into background.
  const int after =
      VerticalShift(*out, 40, 140, W - 140 - vorgabe.skewPixels, W - 40 - vorgabe.skewPixels);
  EXPECT_LE(std::abs(after), 1) << "before " << before;
}
