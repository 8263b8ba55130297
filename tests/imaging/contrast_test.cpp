#include "imaging/contrast.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "helpers.h"
#include "imaging/state.h"
#include "model/globals.h"
#include "model/records.h"

using testimg::Grey;

namespace {

PixmapPtr Filled(int w, int h, uint32_t v) {
  auto p = TPixmap::Make(w, h);
  p->ClearPixels(0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p->Row32(y)[x] = v;
  return p;
}

}  // namespace

TEST(Contrast, PointsAreClamped) {
  struct Case {
    int s, w, es, ew;
  };
  const Case cases[] = {
      {5, 250, 5, 250},    {0, 0, 5, 50},        {-7, 1000, 5, 250},  {300, 300, 200, 250},
      {100, 90, 100, 105}, {100, 100, 100, 105}, {200, 50, 200, 205}, {60, 64, 60, 65},
  };
  for (const auto& c : cases) {
    const auto p = ClampContrastPoints(c.s, c.w);
    EXPECT_EQ(p.schwarz, c.es) << c.s << "," << c.w;
    EXPECT_EQ(p.weiss, c.ew) << c.s << "," << c.w;
  }
}

TEST(Contrast, StretchesBetweenDarkestAndLightest) {
  // Darkest 20, lightest 220, S = 5, W = 250.
  auto p = testimg::FromRows({{Grey(20), Grey(220), Grey(120), Grey(0), Grey(255), Grey(21)}});
  AdjustKontrast(*p, 5, 250);
  EXPECT_EQ(testimg::At(p, 0, 0), kSchwarz);      // t = 0
  EXPECT_EQ(testimg::At(p, 1, 0), kTransparent);  // t = 254 (the double falls short of 255)
  EXPECT_EQ(testimg::At(p, 2, 0), Grey(126));     // t = 127
  EXPECT_EQ(testimg::At(p, 3, 0), kSchwarz);      // below the range
  EXPECT_EQ(testimg::At(p, 4, 0), kTransparent);  // above the range
  EXPECT_EQ(testimg::At(p, 5, 0), kSchwarz);      // t = 1 < S
}

// Darkest >= 2 and lightest <= 253 of the low bytes, whatever the other bytes hold and
// wherever in a row the values sit.
TEST(Contrast, RangeCountsOnlyTheLowByteBetweenTheLimits) {
  std::mt19937 rng(11);
  const int values[] = {0, 1, 2, 3, 128, 252, 253, 254, 255};
  for (int w : {1, 3, 4, 5, 8, 13, 37}) {
    for (int trial = 0; trial < 40; ++trial) {
      auto p = TPixmap::Make(w, 3);
      int darkest = 255, lightest = 0;
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < w; ++x) {
          const int v = trial % 2 ? values[rng() % 9] : int(rng() % 256);
          p->Row32(y)[x] = (rng() & 0xFFFFFF00u) | uint32_t(v);
          if (v >= 2) darkest = std::min(darkest, v);
          if (v <= 253) lightest = std::max(lightest, v);
        }
      const GreyRange r = ScanGreyRange(*p);
      ASSERT_EQ(r.darkest, darkest) << w << " trial " << trial;
      ASSERT_EQ(r.lightest, lightest) << w << " trial " << trial;
    }
  }
}

TEST(Contrast, WithoutARangeThePictureStays) {
  auto extremes = testimg::FromRows({{Grey(0), Grey(1), Grey(254), Grey(255)}});
  auto single = testimg::FromRows({{Grey(255), Grey(100), Grey(100), Grey(255)}});
  for (const auto& p : {extremes, single}) {
    auto before = p->Copy();
    AdjustKontrast(*p, 5, 250);
    EXPECT_TRUE(testimg::Same(*p, *before));
  }
}

TEST(Contrast, UnsafePointsGiveAValidPage) {
  // Equal points would divide by zero; out-of-range ones give clamped mappings. The row
  // stretches to t = 0, 67, 120, 174, 255.
  const uint32_t S = kSchwarz, T = kTransparent;
  const struct {
    int s, w;              // as stored
    int cs, cw;            // clamped
    uint32_t expected[5];  // the mapping of the clamped points
  } cases[] = {
      {100, 100, 100, 105, {S, S, T, T, T}},
      {0, 0, 5, 50, {S, T, T, T, T}},
      {255, 3, 200, 205, {S, S, S, S, T}},
      {-5, 400, 5, 250, {S, Grey(64), Grey(119), Grey(175), T}},
  };
  for (const auto& c : cases) {
    auto p = testimg::FromRows({{Grey(10), Grey(60), Grey(100), Grey(140), Grey(200)}});
    AdjustKontrast(*p, c.s, c.w);
    for (int x = 0; x < 5; ++x)
      EXPECT_EQ(testimg::At(p, x, 0), c.expected[x]) << c.s << "," << c.w << " x " << x;

    // Every grey maps as with the clamped points given as they are.
    auto ramp = TPixmap::Make(256, 1), clamped = TPixmap::Make(256, 1);
    for (int v = 0; v < 256; ++v) ramp->Row32(0)[v] = clamped->Row32(0)[v] = Grey(v);
    AdjustKontrast(*ramp, c.s, c.w);
    AdjustKontrast(*clamped, c.cs, c.cw);
    EXPECT_TRUE(testimg::Same(*ramp, *clamped)) << c.s << "," << c.w;
  }
}

TEST(ClearPixmap, FrameAndGreyPage) {
  // 8 x 6: frame of two pixels; inside greys 30..200.
  auto src = Filled(8, 6, Grey(200));
  src->Row32(2)[3] = Grey(30);
  auto out = ClearPixmapFrom(*src, 255, 5, 250);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool frame = x < 2 || y < 2 || x >= 6 || y >= 4;
      if (frame) {
        EXPECT_EQ(testimg::At(out, x, y), kTransparent) << x << "," << y;
      }
    }
  EXPECT_EQ(testimg::At(out, 3, 2), kSchwarz);
  EXPECT_EQ(testimg::At(out, 4, 2), kTransparent);
  EXPECT_EQ(testimg::At(src, 0, 0), Grey(200)) << "the source stays";

  // The framed copy, then the in-place stretch, gives the same page.
  auto manual = src->Copy();
  DrawFrame(*manual);
  AdjustKontrast(*manual, 5, 250);
  EXPECT_TRUE(testimg::Same(*manual, *out));
}

TEST(ClearPixmap, TinyPicturesBecomeFrame) {
  for (auto [w, h] : {std::pair{3, 3}, {1, 1}, {4, 7}, {2, 9}}) {
    auto out = ClearPixmapFrom(*Filled(w, h, Grey(0)), 255, 5, 250);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) ASSERT_EQ(testimg::At(out, x, y), kTransparent);
  }
}

TEST(ClearPixmap, BlackAndWhitePaperBecomesTransparent) {
  auto src = Filled(9, 9, 0xFFFFFFFFu);
  for (int x = 2; x <= 6; ++x) src->Row32(4)[x] = kSchwarz;  // a line of 5 stays
  src->Row32(2)[6] = Grey(7);                                // not grey 0: paper
  auto out = ClearPixmapFrom(*src, 2, 5, 250);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x) {
      const uint32_t expect = (y == 4 && x >= 2 && x <= 6) ? kSchwarz : kTransparent;
      EXPECT_EQ(testimg::At(out, x, y), expect) << x << "," << y;
    }
}

// Speck removal on a tiny page: '#' black, '.' transparent white; the expected page after.
TEST(Specks, RemovesOneAndTwoPixelSpecksInScanOrder) {
  struct Case {
    const char* name;
    std::vector<std::string> before, after;
  };
  const std::vector<Case> cases = {
      {"lone pixel, diagonal neighbour does not save it",
       {".......", ".......", "..#....", "...#...", ".......", ".......", "......."},
       {".......", ".......", ".......", ".......", ".......", ".......", "......."}},
      {"horizontal pair",
       {".......", ".......", "..##...", ".......", ".......", ".......", "......."},
       {".......", ".......", ".......", ".......", ".......", ".......", "......."}},
      {"vertical pair",
       {".......", ".......", "..#....", "..#....", ".......", ".......", "......."},
       {".......", ".......", ".......", ".......", ".......", ".......", "......."}},
      {"run of three stays",
       {"........", "........", "..###...", "........", "........", "........", "........"},
       {"........", "........", "..###...", "........", "........", "........", "........"}},
      {"column of three stays",
       {".......", ".......", "..#....", "..#....", "..#....", ".......", "......."},
       {".......", ".......", "..#....", "..#....", "..#....", ".......", "......."}},
      {"two by two block stays",
       {".......", ".......", "..##...", "..##...", ".......", ".......", "......."},
       {".......", ".......", "..##...", "..##...", ".......", ".......", "......."}},
      {"outer two rows and columns are not examined",
       {"#......", ".......", ".......", ".......", ".......", ".......", "......#"},
       {"#......", ".......", ".......", ".......", ".......", ".......", "......#"}},
  };
  // Each inner pattern also shifted right inside a wider page: it is cleaned the same
  // wherever it falls among the pixels that are passed over in groups.
  for (const auto& c : cases) {
    const bool inner = &c != &cases.back();
    for (int shift = 0; shift <= (inner ? 5 : 0); ++shift) {
      const int h = int(c.before.size()), w0 = int(c.before[0].size());
      const int w = inner ? w0 + 14 : w0;
      auto p = TPixmap::Make(w, h);
      p->ClearPixels(kTransparent);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w0; ++x)
          if (c.before[y][x] == '#') p->Row32(y)[x + shift] = kSchwarz;
      ReinigeSWBild(*p);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const int px = x - shift;
          const bool ink = px >= 0 && px < w0 && c.after[y][px] == '#';
          EXPECT_EQ(testimg::At(p, x, y), ink ? kSchwarz : kTransparent)
              << c.name << " shifted " << shift << " at " << x << "," << y;
        }
    }
  }
}

TEST(CleaningRects, EntriesWithMissingOrBadNumbersReadAsZero) {
  EXPECT_EQ(ParseClearRect("10,20,30,40"), (std::array<int, 4>{10, 20, 30, 40}));
  EXPECT_EQ(ParseClearRect("10,20"), (std::array<int, 4>{10, 20, 0, 0}));
  EXPECT_EQ(ParseClearRect(""), (std::array<int, 4>{0, 0, 0, 0}));
  EXPECT_EQ(ParseClearRect("a,-5,7x,"), (std::array<int, 4>{0, -5, 7, 0}));
  EXPECT_EQ(ParseClearRect("1,2,3,4,5"), (std::array<int, 4>{1, 2, 3, 4}));
  EXPECT_EQ(ParseClearRect("99999999999,1,1,1")[0], 2147483647);
}

TEST(CleaningRects, PagePixelsAreClippedToTheTrimmedPicture) {
  auto page = std::make_shared<TSeitenInfo>();
  page->MainRect = std::make_shared<TRect>();
  page->MainRect->Set(50, 40, 500, 500);
  TSeitenInfo::Seite[1] = page;
  AktSeite = 1;
  const int W = 120, H = 100;
  struct Case {
    int x, y, w, h;
    int x0, y0, x1, y1;  // wiped picture pixels, inclusive; x1 < x0 for none
  };
  const Case cases[] = {
      {0, 0, 100, 100, 0, 0, 49, 59},                       // reaches in from above left
      {50 + W - 3, 40, 10, 10, 1, 0, 0, -1},                // starts 3 from the right edge
      {50 + W - 5, 40 + 10, 10, 10, W - 5, 10, W - 1, 19},  // 5 from it: the last 5 columns
      {60, 50, -5, 10, 1, 0, 0, -1},                        // negative width
      {60, 50, 1000, 1000, 10, 10, W - 1, H - 1},           // beyond the edges
      {-100000, -100000, 10, 10, 1, 0, 0, -1},
  };
  for (const auto& c : cases) {
    ArbeitsBild = TPixmap::Make(W, H);
    ArbeitsBild->ClearPixels(0xFF000000u);
    ReinigeRect(c.x, c.y, c.w, c.h);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const bool wiped = x >= c.x0 && x <= c.x1 && y >= c.y0 && y <= c.y1;
        ASSERT_EQ(testimg::At(ArbeitsBild, x, y), wiped ? kTransparent : kSchwarz)
            << c.x << "," << c.y << " at " << x << "," << y;
      }
  }
  TSeitenInfo::Seite[1] = nullptr;
  ArbeitsBild = nullptr;
}

TEST(Helpers, NeighboursAndMeanGrey) {
  auto p = testimg::FromRows({{kTransparent, kSchwarz, kTransparent},
                              {kTransparent, kSchwarz, kTransparent},
                              {kTransparent, kTransparent, kTransparent}});
  EXPECT_EQ(PruefeNachbarn(*p, 1, 1), 1);
  EXPECT_EQ(testimg::At(p, 1, 1), kTransparent);
  EXPECT_EQ(PruefeNachbarn(*p, 0, 0), 1);
  auto g = testimg::FromRows({{Grey(0), Grey(0)}, {Grey(0), Grey(255)}});
  EXPECT_EQ(MittelGrau(*g, 0, 0, 2), 63u * 0x010101u);
  EXPECT_EQ(MittelGrau(*g, 0, 0, 0), 0u);
}

namespace {

// The black-and-white contrast step done the plain way: paper to transparent white, the
// frame, then the speck removal in one pass in scan order.
PixmapPtr ReferenceBW(const TPixmap& src) {
  auto out = src.Copy();
  for (int y = 0; y < out->height; ++y)
    for (int x = 0; x < out->width; ++x)
      if (out->Row32(y)[x] & 0xFFu) out->Row32(y)[x] = kTransparent;
  DrawFrame(*out);
  ReinigeSWBild(*out);
  return out;
}

}  // namespace

// Large black-and-white pages are cleaned in bands on several threads; the result must be
// that of the single pass, also where a band's border cuts through patterns whose cleaning
// depends on the rows above (noise of every density, and a column whose every cell is
// decided by the cell above it, down the whole page).
TEST(Specks, LargePagesGiveTheResultOfOnePass) {
  constexpr uint32_t kWhite = 0xFFFFFFFFu, kDarkClear = 0x00000000u;  // grey 0, not black
  struct Case {
    const char* name;
    int w, h;
    double ink;  // share of black pixels
  };
  const Case cases[] = {{"sparse specks", 300, 1500, 0.02},
                        {"dense noise", 257, 1300, 0.35},
                        {"half black", 301, 1400, 0.5},
                        {"mostly black", 200, 1200, 0.8}};
  std::mt19937 rng(7);
  for (const Case& c : cases) {
    auto src = TPixmap::Make(c.w, c.h);
    std::uniform_real_distribution<double> u(0, 1);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        const double r = u(rng);
        src->Row32(y)[x] = r < c.ink ? kSchwarz : r < c.ink + 0.03 ? kDarkClear : kWhite;
      }
    auto out = ClearPixmapFrom(*src, 2, 5, 250);
    ASSERT_TRUE(out);
    EXPECT_TRUE(testimg::Same(*out, *ReferenceBW(*src))) << c.name;
  }

  // Down a column of black, black, dark-but-clear, black, ... repeated, every cell's fate
  // follows from the cell above it: a band that starts with the wrong idea of its border row
  // is wrong all the way down. Four columns, one in each phase of the pattern.
  auto src = TPixmap::Make(64, 1600);
  src->ClearPixels(kWhite);
  for (int phase = 0; phase < 4; ++phase)
    for (int y = 1; y < 1598; ++y)
      src->Row32(y)[10 + 10 * phase] = (y + phase) % 4 == 2 ? kDarkClear : kSchwarz;
  auto out = ClearPixmapFrom(*src, 2, 5, 250);
  ASSERT_TRUE(out);
  EXPECT_TRUE(testimg::Same(*out, *ReferenceBW(*src))) << "columns";
}
