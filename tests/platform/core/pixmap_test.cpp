#include "platform/core/pixmap.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(Pixmap, MakeSizesAndPitch) {
  auto a = MakePixmap(3, 2, PF_RGBA8888, 4);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->pitch, 12);
  EXPECT_EQ(a->capacity, 24);
  auto b = MakePixmap(3, 2, PF_RGB888, 4);
  EXPECT_EQ(b->pitch, 12);  // 9 bytes rounded up to 4
  auto empty = MakePixmap(0, 5);
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->width, 0);
  EXPECT_EQ(empty->height, 5);
  empty->ClearPixels(0xFF000000);
  EXPECT_EQ(empty->ReadPixel(0, 0), 0u);
  auto negative = MakePixmap(-4, -1);
  EXPECT_EQ(negative->width, 0);
  EXPECT_EQ(negative->height, 0);
  EXPECT_FALSE(MakePixmap(1 << 30, 1 << 30));  // memory that cannot be had

  // Uncleared: same layout; the spare bytes at the row ends are still zero.
  auto u = TPixmap::MakeUncleared(3, 5, PF_RGB888);
  ASSERT_TRUE(u);
  EXPECT_EQ(u->pitch, 12);
  EXPECT_EQ(u->capacity, 60);
  for (int y = 0; y < 5; ++y)
    for (int i = 9; i < 12; ++i) EXPECT_EQ(u->Row(y)[i], 0) << y << "," << i;
  EXPECT_FALSE(TPixmap::MakeUncleared(1 << 30, 1 << 30));
}

// Large pictures may get the memory of earlier ones: Make still gives zeros, and a window
// keeps its memory alive after the picture itself is gone.
TEST(Pixmap, LargePicturesReuseMemoryCleanly) {
  const int w = 1200, h = 1000;  // page-sized memory
  for (int round = 0; round < 2; ++round) {
    {
      std::vector<PixmapPtr> dirty;  // every block that may be kept is written over
      for (int i = 0; i < 4; ++i) {
        dirty.push_back(TPixmap::MakeUncleared(w, h));
        ASSERT_TRUE(dirty.back());
        dirty.back()->ClearPixels(0xFF123456u);
      }
    }
    auto clean = TPixmap::Make(w, h);
    ASSERT_TRUE(clean);
    for (int y = 0; y < h; y += 37)
      for (int x = 0; x < w; x += 13) ASSERT_EQ(clean->Row32(y)[x], 0u) << x << "," << y;
  }
  auto used = TPixmap::MakeUncleared(w, h);
  used->ClearPixels(0xFF654321u);
  auto win = used->Window(10, 10, 5, 5);
  used.reset();
  auto other = TPixmap::MakeUncleared(w, h);
  other->ClearPixels(0);
  EXPECT_EQ(win->ReadPixel(4, 4), 0xFF654321u) << "the window's memory is still its own";
}

TEST(Pixmap, PixelAccessIsClipped) {
  auto p = MakePixmap(4, 3);
  p->WritePixel(3, 2, 0x80112233);
  EXPECT_EQ(p->ReadPixel(3, 2), 0x80112233u);
  const uint8_t* cell = p->PixelPtr(3, 2);
  ASSERT_EQ(cell, p->pixels + 2 * p->pitch + 12);
  EXPECT_EQ(cell[0], 0x11);  // bytes R, G, B, A
  EXPECT_EQ(cell[3], 0x80);
  EXPECT_EQ(p->Row32(2)[3], 0x80332211u);  // little-endian cell: alpha in the top byte
  for (auto [x, y] : {std::pair{-1, 0}, {4, 0}, {0, -1}, {0, 3}, {INT32_MIN, INT32_MAX}}) {
    p->WritePixel(x, y, 0xFFFFFFFF);
    EXPECT_EQ(p->ReadPixel(x, y), 0u);
    EXPECT_EQ(p->PixelPtr(x, y), nullptr);
  }
}

TEST(Pixmap, WindowSharesMemoryAndClips) {
  auto parent = MakePixmap(10, 8);
  parent->ClearPixels(0xFFFFFFFF);
  auto win = parent->Window(2, 3, 4, 2);
  EXPECT_EQ(win->capacity, -1);
  EXPECT_EQ(win->pitch, parent->pitch);
  win->ClearPixels(0xFF000000);
  win->WritePixel(0, 0, 0xFF404040);
  EXPECT_EQ(parent->ReadPixel(2, 3), 0xFF404040u);
  EXPECT_EQ(parent->ReadPixel(5, 4), 0xFF000000u);
  EXPECT_EQ(parent->ReadPixel(6, 4), 0xFFFFFFFFu);  // just right of the window
  EXPECT_EQ(parent->ReadPixel(2, 5), 0xFFFFFFFFu);  // just below it
  win->WritePixel(4, 0, 0xFF123456);                // outside the window, inside the parent
  EXPECT_EQ(parent->ReadPixel(6, 3), 0xFFFFFFFFu);

  // Reaching over the edges: cut to the overlap.
  const struct {
    int x, y, w, h, ew, eh;
  } cases[] = {{-3, -2, 5, 5, 2, 3}, {8, 6, 10, 10, 2, 2}, {10, 0, 1, 1, 0, 0},
               {0, 0, 10, 8, 10, 8}, {-5, 2, 3, 3, 0, 0},  {INT32_MAX, 0, INT32_MAX, 1, 0, 0}};
  for (const auto& c : cases) {
    auto w = parent->Window(c.x, c.y, c.w, c.h);
    EXPECT_EQ(w->width, c.ew) << c.x << "," << c.y;
    EXPECT_EQ(w->height, c.eh) << c.x << "," << c.y;
    w->ClearPixels(0xFF777777);  // never writes outside the parent
  }
  auto corner = parent->Window(-3, -2, 5, 5);
  EXPECT_EQ(corner->pixels, parent->pixels);

  // The window keeps the memory alive after the parent is gone.
  auto keep = parent->Window(1, 1, 2, 2);
  keep->WritePixel(0, 0, 0xFF010203);
  parent.reset();
  EXPECT_EQ(keep->ReadPixel(0, 0), 0xFF010203u);
}

TEST(Pixmap, PasteConvertCopy) {
  auto dst = MakePixmap(5, 4);
  dst->ClearPixels(0x00FFFFFF);
  auto src = MakePixmap(3, 3, PF_RGB888);
  src->ClearPixels(0xFF102030);
  src->WritePixel(0, 0, 0xFFAABBCC);
  dst->Paste(*src, -1, -1);  // only src (1..2, 1..2) lands at (0..1, 0..1)
  EXPECT_EQ(dst->ReadPixel(0, 0), 0xFF102030u);
  EXPECT_EQ(dst->ReadPixel(1, 1), 0xFF102030u);
  EXPECT_EQ(dst->ReadPixel(2, 0), 0x00FFFFFFu);
  dst->Paste(*src, 4, 3);  // one pixel in the corner
  EXPECT_EQ(dst->ReadPixel(4, 3), 0xFFAABBCCu);
  EXPECT_EQ(dst->ReadPixel(3, 3), 0x00FFFFFFu);
  dst->Paste(*src, 5, 0);  // wholly outside
  dst->Paste(*src, -3, 0);
  dst->Paste(*MakePixmap(0, 0), 1, 1);

  // A window pasted into its own picture, overlapping it, moves the pixels as they were.
  struct Case {
    int fromY, toY;
    std::vector<uint32_t> expected;
  };
  for (const Case& c : {Case{0, 1, {0, 0, 1, 2, 3}}, Case{1, 0, {1, 2, 3, 4, 4}}}) {
    auto column = MakePixmap(1, 5);
    for (int y = 0; y < 5; ++y) column->WritePixel(0, y, 0xFF000000u + uint32_t(y));
    column->Paste(*column->Window(0, c.fromY, 1, 4), 0, c.toY);
    for (int y = 0; y < 5; ++y)
      EXPECT_EQ(column->ReadPixel(0, y), 0xFF000000u + c.expected[size_t(y)]) << c.toY << y;
  }

  // 6 -> 4 drops the alpha, 4 -> 6 makes it opaque; each a new picture.
  auto grey = MakePixmap(2, 1);
  grey->WritePixel(0, 0, 0x00808080);
  grey->WritePixel(1, 0, 0xFF000000);
  auto rgb = grey->Convert(PF_RGB888);
  ASSERT_EQ(rgb->format, PF_RGB888);
  EXPECT_EQ(rgb->ReadPixel(0, 0), 0xFF808080u);
  auto back = rgb->Convert(PF_RGBA8888);
  EXPECT_EQ(back->ReadPixel(1, 0), 0xFF000000u);
  EXPECT_NE(back->pixels, rgb->pixels);

  auto copy = grey->Copy();
  copy->WritePixel(0, 0, 0xFFFFFFFF);
  EXPECT_EQ(grey->ReadPixel(0, 0), 0x00808080u);
  auto winCopy = dst->Window(4, 3, 5, 5)->Copy();  // a copy of a window is independent
  EXPECT_EQ(winCopy->width, 1);
  EXPECT_EQ(winCopy->capacity, winCopy->pitch);
  EXPECT_EQ(winCopy->ReadPixel(0, 0), 0xFFAABBCCu);
}

}  // namespace
