/*
 * Tests SmoothResize, which shrinks a pixmap by an integer factor n by averaging each n by n block
 * into one RGB888 grey value, rounded down. Output sizes are the source sizes divided by n, with
 * leftover columns and rows dropped. A factor of 1 gives a separate exact copy in the source
 * format. A factor of zero or less, or a null source, gives nullptr. A failed allocation gives
 * nullptr and sets a shortage flag, which TakeMemoryShortage reports and clears.
 */
#include "imaging/resize.h"

#include <gtest/gtest.h>

#include <random>

#include "fixtures/neu_verweigert.h"
#include "helpers.h"

namespace {

// Reads the first byte of the 3-byte RGB888 pixel; in these grey outputs all three channels are
// equal.
uint8_t OutGrey(const PixmapPtr& p, int x, int y) { return p->Row(y)[x * 3]; }

}  // namespace

TEST(SmoothResize, FactorOneIsAnExactCopyInTheSourceFormat) {
  auto src = testimg::FromRows({{0x00FFFFFFu, 0xFF000000u, 0xFF808080u}});
  auto out = SmoothResize(src, 1);
  ASSERT_TRUE(out);
  // Even at factor 1, a new pixmap is returned, not the source.
  EXPECT_NE(out, src);
  EXPECT_EQ(out->format, PF_RGBA8888);
  EXPECT_TRUE(testimg::Same(*out, *src));
}

TEST(SmoothResize, BlocksAverageToGreyRoundedDown) {
  // 2 x 2 block 0, 0, 0, 255: (255 / 2) / 2 = 63; transparent white counts as 255.
  auto src = testimg::FromRows({{0xFF000000u, 0xFF000000u, 0x00FFFFFFu, 0x00FFFFFFu, 0xFF0A0A0Au},
                                {0xFF000000u, 0xFFFFFFFFu, 0x00FFFFFFu, 0x00FFFFFFu, 0xFF0A0A0Au},
                                {0xFF0A0A0Au, 0xFF0A0A0Au, 0xFF0A0A0Au, 0xFF0A0A0Au, 0xFF0A0A0Au}});
  auto out = SmoothResize(src, 2);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->format, PF_RGB888);
  ASSERT_EQ(out->width, 2);  // the fifth column and the third row belong to no block
  ASSERT_EQ(out->height, 1);
  EXPECT_EQ(OutGrey(out, 0, 0), 63);
  EXPECT_EQ(OutGrey(out, 1, 0), 255);
  EXPECT_EQ(out->ReadPixel(1, 0), 0xFFFFFFFFu);  // white in all three channels
}

TEST(SmoothResize, MatchesTheBoxMeanForOddSizesAndFactors) {
  std::mt19937 rng(3);
  for (auto [w, h] : {std::pair{7, 7}, {11, 5}, {9, 13}, {301, 199}}) {
    auto src = TPixmap::Make(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) src->Row32(y)[x] = testimg::Grey(int(rng() % 256)) & 0x7FFFFFFFu;
    for (int n : {2, 3, 4}) {
      auto out = SmoothResize(src, n);
      ASSERT_EQ(out->width, w / n);
      ASSERT_EQ(out->height, h / n);
      for (int Y = 0; Y < h / n; ++Y)
        for (int X = 0; X < w / n; ++X) {
          int sum = 0;
          for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) sum += int(src->Row32(Y * n + j)[X * n + i] & 0xFF);
          // Integer division floors the mean, e.g. n 3 with sum 1000 gives 1000 / 3 / 3 = 111.
          ASSERT_EQ(OutGrey(out, X, Y), sum / n / n) << w << "x" << h << " n " << n;
        }
    }
  }
}

TEST(SmoothResize, SmallerThanTheFactorAndBadFactors) {
  auto src = testimg::Numbered(2, 5);
  auto out = SmoothResize(src, 3);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->width, 0);
  // 2 / 3 = 0 columns, 5 / 3 = 1 row.
  EXPECT_EQ(out->height, 1);
  EXPECT_EQ(SmoothResize(src, 0), nullptr);
  EXPECT_EQ(SmoothResize(src, -2), nullptr);
  EXPECT_EQ(SmoothResize(nullptr, 2), nullptr);
}

// A row of sums that cannot be had, on whichever thread: no picture, noted as a lack of
// memory, and the reduction works again with memory back.
TEST(SmoothResize, NoMemoryForARowOfSumsGivesNoPicture) {
  auto src = TPixmap::Make(1200, 900);
  src->ClearPixels(0xFF808080u);
  // Clears any earlier note, so the check after the refusal sees only this failure.
  TakeMemoryShortage();
  {
    // One row of sums for 1200 / 3 = 400 output columns of uint64_t is 3200 bytes.
    const fixtures::NeuVerweigert ohne(size_t(1200 / 3) * sizeof(uint64_t));
    EXPECT_EQ(SmoothResize(src, 3), nullptr);
  }
  EXPECT_TRUE(TakeMemoryShortage());
  const PixmapPtr klein = SmoothResize(src, 3);
  ASSERT_TRUE(klein);
  EXPECT_EQ(klein->width, 400);
  EXPECT_FALSE(TakeMemoryShortage());
}
