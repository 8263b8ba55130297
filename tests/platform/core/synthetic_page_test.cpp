#include "fixtures/synthetic_page.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using fixtures::MakeSyntheticPage;
using fixtures::PageSpec;

// Share of dark pixels (low byte below 128) between columns x0 and x1 along the row that
// starts at y at x = 0 and drifts by `skew` rows across the width.
double DarkShare(const TPixmap& pm, int y, int x0, int x1, int skew = 0) {
  int dark = 0;
  for (int x = x0; x < x1; ++x) {
    const int drift = int(std::lround(double(skew) * x / (pm.width - 1)));
    dark += (pm.ReadPixel(x, y + drift) & 0xFF) < 128;
  }
  return double(dark) / (x1 - x0);
}

TEST(SyntheticPage, A4SizesAndDeterminism) {
  const auto page = MakeSyntheticPage();
  ASSERT_TRUE(page.pixmap);
  EXPECT_EQ(page.pixmap->width, 2480);
  EXPECT_EQ(page.pixmap->height, 3508);
  EXPECT_EQ(page.pixmap->format, PF_RGBA8888);
  EXPECT_EQ(page.systems.size(), 6u);

  PageSpec vorgabe;
  vorgabe.dpi = 100;
  vorgabe.seed = 7;
  const auto a = MakeSyntheticPage(vorgabe), b = MakeSyntheticPage(vorgabe);
  vorgabe.seed = 8;
  const auto c = MakeSyntheticPage(vorgabe);
  ASSERT_EQ(a.pixmap->width, 827);
  const size_t bytes = size_t(a.pixmap->pitch) * a.pixmap->height;
  EXPECT_EQ(std::memcmp(a.pixmap->pixels, b.pixmap->pixels, bytes), 0);
  EXPECT_NE(std::memcmp(a.pixmap->pixels, c.pixmap->pixels, bytes), 0);
}

TEST(SyntheticPage, StaffLinesWhereReportedAndSkewed) {
  for (int skew : {0, 30, -25}) {
    PageSpec vorgabe;
    vorgabe.dpi = 150;
    vorgabe.skewPixels = skew;
    vorgabe.specks = 0;
    const auto page = MakeSyntheticPage(vorgabe);
    const TPixmap& pm = *page.pixmap;
    ASSERT_EQ(page.systems.size(), 6u);
    int pairs = 0;
    for (const auto& s : page.systems) {
      const int lines = (s.bottom - s.top) > 4 * page.staffSpacing ? 10 : 5;
      pairs += lines == 10;
      // Every staff line runs from the left to the right end along the skew.
      const int x0 = page.left + 3, x1 = page.right - 3;
      for (int y : {s.top, s.top + 4 * page.staffSpacing, s.bottom}) {
        EXPECT_GT(DarkShare(pm, y, x0, x1, skew), 0.98) << skew << " " << y;
        EXPECT_LT(DarkShare(pm, y, x0, x1, skew + (skew > 0 ? -3 : 3)), 0.9) << skew << " " << y;
      }
      // Between two staff lines the paper shows, apart from notes and bar lines.
      EXPECT_LT(DarkShare(pm, s.top + page.staffSpacing / 2, x0, x1, skew), 0.3);
    }
    EXPECT_EQ(pairs, 3);
  }
}

TEST(SyntheticPage, BlackWhiteGreyPaperSpecksAndBorder) {
  PageSpec vorgabe;
  vorgabe.dpi = 100;
  vorgabe.blackWhite = true;
  vorgabe.scannerBorder = true;
  const auto bw = MakeSyntheticPage(vorgabe);
  const TPixmap& pm = *bw.pixmap;
  for (int y = 0; y < pm.height; ++y)
    for (int x = 0; x < pm.width; ++x) {
      const uint32_t v = pm.Row32(y)[x];
      ASSERT_TRUE(v == 0xFF000000u || v == 0xFFFFFFFFu) << x << "," << y;
    }
  EXPECT_EQ(pm.ReadPixel(0, pm.height / 2), 0xFF000000u);  // border
  EXPECT_EQ(pm.ReadPixel(pm.width / 2, 0), 0xFF000000u);

  vorgabe.blackWhite = false;
  vorgabe.scannerBorder = false;
  vorgabe.systems = 0;  // paper and specks only
  vorgabe.specks = 0;
  const auto clean = MakeSyntheticPage(vorgabe);
  vorgabe.specks = 300;
  const auto specked = MakeSyntheticPage(vorgabe);
  int lo = 255, hi = 0, specks = 0;
  for (int y = 0; y < clean.pixmap->height; ++y)
    for (int x = 0; x < clean.pixmap->width; ++x) {
      const int v = int(clean.pixmap->Row32(y)[x] & 0xFF);
      lo = std::min(lo, v), hi = std::max(hi, v);
      specks += (specked.pixmap->Row32(y)[x] & 0xFF) < 100;
    }
  EXPECT_GE(lo, 190);  // mottled grey paper, never ink-dark
  EXPECT_LE(hi, 250);
  EXPECT_GT(hi - lo, 10);
  EXPECT_GE(specks, 250);
}

}  // namespace
