#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "platform/canvas/blend.h"
#include "platform/canvas/canvas.h"

namespace {

uint32_t At(const TGraphics& g, int x, int y) { return g.BackBuffer().ReadPixel(x, y); }

// Smallest rectangle holding every pixel that differs from `background`: {x0, y0, x1, y1}
// half-open, or all -1 when none does.
struct Box {
  int x0 = -1, y0 = -1, x1 = -1, y1 = -1;
  bool operator==(const Box&) const = default;
};
Box Changed(const TPixmap& p, uint32_t background) {
  Box b;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      if (p.ReadPixel(x, y) != background) {
        if (b.x0 < 0) b = {x, y, x + 1, y + 1};
        b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y);
        b.x1 = std::max(b.x1, x + 1), b.y1 = std::max(b.y1, y + 1);
      }
  return b;
}

TGraphics Blank(int w, int h, int grey) {
  TGraphics g(w, h);
  g.SetClsColor(grey, grey, grey);
  g.Cls();
  return g;
}

TEST(Canvas, AlphaRectangleBlendsOverKnownColour) {
  TGraphics g = Blank(40, 30, 100);
  g.SetBlend(ALPHABLEND);
  g.SetColor(255, 0, 0);
  g.SetAlpha(0.2);
  g.DrawRect(5, 5, 10, 8);
  // 0.2 is 51/255: red 255 * 51/255 + 100 * 204/255, green and blue 100 * 204/255.
  EXPECT_EQ(At(g, 5, 5), 0xFF835050u);
  EXPECT_EQ(At(g, 14, 12), 0xFF835050u);
  EXPECT_EQ(At(g, 15, 12), 0xFF646464u);
  EXPECT_EQ(At(g, 14, 13), 0xFF646464u);
  g.DrawRect(5, 5, 1, 1);  // a second coat goes over the first
  EXPECT_EQ(At(g, 5, 5), 0xFF9C4040u);
  g.SetAlpha(1.0);
  g.DrawRect(5, 5, 1, 1);
  EXPECT_EQ(At(g, 5, 5), 0xFFFF0000u);
  g.SetAlpha(0.0);
  g.SetColor(0, 0, 255);
  g.DrawRect(0, 0, 40, 30);
  EXPECT_EQ(At(g, 5, 5), 0xFFFF0000u);
}

TEST(Canvas, WideSpanBlendMatchesSinglePixels) {
  std::vector<uint32_t> row(37), expect(37);
  for (uint32_t a : {1u, 26u, 128u, 254u}) {
    for (size_t i = 0; i < row.size(); ++i)
      row[i] = 0xFF000000u | uint32_t(i * 0x070B0D + a * 0x0101);
    for (size_t i = 0; i < row.size(); ++i)
      expect[i] = canvas_detail::Blend(row[i], 0x00C08040u, a);
    canvas_detail::BlendSpan(row.data(), int(row.size()), 0x00C08040u, a);
    EXPECT_EQ(row, expect) << "alpha " << a;
  }
}

TEST(Canvas, RectangleCoversPixelsWhoseCentresLieInside) {
  struct Case {
    double x, y, w, h;
    double sx;
    Box expect;
  } cases[] = {
      {10, 4, 5, 3, 1, {10, 4, 15, 7}},
      {10.4, 4.6, 2, 1, 1, {10, 5, 12, 6}},     // centres 10.5, 11.5 and 5.5
      {10, 4, 0.4, 3, 1, {-1, -1, -1, -1}},     // too thin to reach a centre
      {20, 10, -6, -4, 1, {14, 6, 20, 10}},     // a rubber band drawn up and to the left
      {2, 2, 10, 2, 0.5, {2, 2, 7, 4}},         // scaled about its corner
      {-5, -5, 8, 8, 1, {0, 0, 3, 3}},          // cut at the target's edge
      {30, 0, 1e12, 1e12, 1, {30, 0, 40, 30}},  // absurdly large
  };
  for (const Case& c : cases) {
    TGraphics g = Blank(40, 30, 0);
    g.SetScale(c.sx, 1);
    g.DrawRect(c.x, c.y, c.w, c.h);
    EXPECT_EQ(Changed(g.BackBuffer(), 0xFF000000u), c.expect)
        << c.x << "," << c.y << " " << c.w << "x" << c.h;
  }
}

TEST(Canvas, LineDrawsItsLastPixelOnlyWhenAsked) {
  for (int last : {0, 1}) {
    TGraphics g = Blank(20, 20, 0);
    g.DrawLine(2, 5, 12, 5, last);
    EXPECT_EQ(Changed(g.BackBuffer(), 0xFF000000u), (Box{2, 5, 12 + last, 6}));
    g.Cls();
    g.DrawLine(3, 3, 9, 15, last);  // steep: one pixel per row
    int count = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) count += At(g, x, y) != 0xFF000000u;
    EXPECT_EQ(count, 12 + last);
    EXPECT_EQ(At(g, 3, 3), 0xFFFFFFFFu);
    EXPECT_EQ(At(g, 9, 15), last ? 0xFFFFFFFFu : 0xFF000000u);
    g.Cls();
    g.DrawLine(7, 7, 7, 7, last);  // a point: one pixel or nothing
    EXPECT_EQ(Changed(g.BackBuffer(), 0xFF000000u), last ? (Box{7, 7, 8, 8}) : Box{});
  }
  TGraphics g = Blank(20, 20, 0);
  g.DrawLine(-1e9, 3, 1e9, 3);  // far-off ends stay cheap and clipped
  EXPECT_EQ(Changed(g.BackBuffer(), 0xFF000000u), (Box{0, 3, 20, 4}));
}

TEST(Canvas, ViewportClipsEverythingButCls) {
  TGraphics g = Blank(50, 40, 0);
  g.SetViewport(10, 5, 20, 15);
  g.DrawRect(0, 0, 50, 40);
  EXPECT_EQ(Changed(g.BackBuffer(), 0xFF000000u), (Box{10, 5, 30, 20}));
  g.SetColor(0, 255, 0);
  g.DrawLine(0, 10, 49, 10);
  EXPECT_EQ(At(g, 9, 10), 0xFF000000u);
  EXPECT_EQ(At(g, 10, 10), 0xFF00FF00u);
  EXPECT_EQ(At(g, 30, 10), 0xFF000000u);
  auto pic = TPixmap::Make(50, 40, PF_RGB888);
  pic->ClearPixels(0xFF0000FFu);
  g.DrawPixmap(*pic, 0, 0);
  EXPECT_EQ(Changed(g.BackBuffer(), 0xFF000000u), (Box{10, 5, 30, 20}));
  g.SetClsColor(1, 2, 3);
  g.Cls();
  EXPECT_EQ(Changed(g.BackBuffer(), 0xFF010203u), Box{});
}

TEST(Canvas, PixmapsKeepChannelOrderAndBlendByTheirOwnAlpha) {
  TGraphics g = Blank(8, 4, 100);
  g.SetColor(0, 0, 0);  // pictures are not tinted
  g.SetAlpha(0.5);      // nor faded
  auto rgb = TPixmap::Make(2, 1, PF_RGB888);
  rgb->WritePixel(0, 0, 0xFF102030u);
  rgb->WritePixel(1, 0, 0xFFC0B0A0u);
  g.DrawPixmap(*rgb, 1, 0);
  EXPECT_EQ(At(g, 1, 0), 0xFF102030u);
  EXPECT_EQ(At(g, 2, 0), 0xFFC0B0A0u);
  auto rgba = TPixmap::Make(3, 1, PF_RGBA8888);
  rgba->WritePixel(0, 0, 0xFF203040u);
  rgba->WritePixel(1, 0, 0x00FFFFFFu);  // transparent white: the background stays
  rgba->WritePixel(2, 0, 0x80FF0000u);
  g.DrawPixmap(*rgba, 4, 1);
  EXPECT_EQ(At(g, 4, 1), 0xFF203040u);
  EXPECT_EQ(At(g, 5, 1), 0xFF646464u);
  EXPECT_EQ(At(g, 6, 1), 0xFFB23232u);
  g.DrawPixmap(*rgba, 6, 3);  // partly outside
  EXPECT_EQ(At(g, 6, 3), 0xFF203040u);
}

TEST(Canvas, ImageAtHalfScaleIsAveragedAndTinted) {
  // A 4 x 4 checkerboard of black and white halves to four mid-grey pixels.
  auto pic = TPixmap::Make(4, 4, PF_RGBA8888);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) pic->WritePixel(x, y, (x + y) % 2 ? 0xFFFFFFFFu : 0xFF000000u);
  ImagePtr image = LoadImage(pic);
  ASSERT_TRUE(image);
  EXPECT_TRUE(image->Opaque());
  TGraphics g = Blank(10, 10, 0);
  g.SetColor(255, 0, 0);
  g.SetScale(0.5, 0.5);
  g.DrawImage(image, 3, 2);
  EXPECT_EQ(Changed(g.BackBuffer(), 0xFF000000u), (Box{3, 2, 5, 4}));
  for (int y = 2; y < 4; ++y)
    for (int x = 3; x < 5; ++x) EXPECT_EQ(At(g, x, y), 0xFF800000u) << x << "," << y;

  // At scale 1 the same image is copied pixel for pixel, tinted.
  g.Cls();
  g.SetScale(1, 1);
  g.SetColor(0, 255, 0);
  g.DrawImage(image, 3, 2);
  EXPECT_EQ(At(g, 3, 2), 0xFF000000u);
  EXPECT_EQ(At(g, 4, 2), 0xFF00FF00u);
}

TEST(Canvas, ScaledImageBlendsEdgesWithoutDarkFringes) {
  // White at alpha 0 beside opaque white: averaging must not pull in the transparent
  // pixels' colour, only their coverage.
  auto pic = TPixmap::Make(2, 2, PF_RGBA8888);
  pic->ClearPixels(0xFFFFFFFFu);
  pic->WritePixel(1, 0, 0x00000000u);
  pic->WritePixel(1, 1, 0x00000000u);
  TGraphics g = Blank(4, 4, 0);
  g.SetScale(0.5, 0.5);
  g.DrawImage(LoadImage(pic), 0, 0);
  EXPECT_EQ(At(g, 0, 0), 0xFF808080u);  // half white over black
  g.SetClsColor(255, 255, 255);
  g.Cls();
  g.DrawImage(LoadImage(pic), 0, 0);
  EXPECT_EQ(At(g, 0, 0), 0xFFFFFFFFu);  // over white nothing darkens

  // Enlarged twice, a black-white pair becomes a ramp that keeps its ends.
  auto pair = TPixmap::Make(2, 1, PF_RGB888);
  pair->WritePixel(0, 0, 0xFF000000u);
  pair->WritePixel(1, 0, 0xFFFFFFFFu);
  g.SetScale(2, 2);
  g.DrawImage(LoadImage(pair), 0, 0);
  EXPECT_EQ(At(g, 0, 0), 0xFF000000u);
  EXPECT_EQ(At(g, 3, 1), 0xFFFFFFFFu);
  const uint32_t mid = At(g, 1, 0) & 0xFF;
  EXPECT_GT(mid, 0u);
  EXPECT_LT(mid, At(g, 2, 0) & 0xFF);
}

TEST(Canvas, ScaledDrawingTintsAndFadesAlikeWhetherCopiedOrResampledInPlace) {
  // Small results are resampled once and copied on later frames; huge ones are resampled
  // straight into the visible part. Both must look the same.
  auto grey = TPixmap::Make(2, 2, PF_RGB888);
  grey->ClearPixels(0xFFC8C8C8u);
  ImagePtr image = LoadImage(grey);
  for (double scale : {10.0, 1100.0}) {
    TGraphics g = Blank(40, 40, 255);
    g.SetScale(scale, scale);
    g.SetColor(255, 0, 0);
    g.SetAlpha(0.5);
    for (int frame = 0; frame < 2; ++frame) {
      g.Cls();
      g.DrawImage(image, 3, 4);
      EXPECT_EQ(At(g, 2, 10), 0xFFFFFFFFu) << scale;
      EXPECT_EQ(At(g, 3, 4), 0xFFE37F7Fu) << scale;
      EXPECT_EQ(At(g, 22, 23), 0xFFE37F7Fu) << scale;
      EXPECT_EQ(At(g, 23, 10), scale > 10 ? 0xFFE37F7Fu : 0xFFFFFFFFu) << scale;
    }
  }
}

TEST(Canvas, RedrawnRenderImageIsNotShownStaleWhenScaled) {
  TGraphics g = Blank(20, 20, 0);
  ImagePtr thumb = CreateRenderImage(8, 8);
  for (int colour : {1, 2}) {
    g.SetRenderImage(thumb);
    g.SetClsColor(colour == 1 ? 255 : 0, 0, colour == 2 ? 255 : 0);
    g.Cls();
    g.SetRenderImage(nullptr);
    g.SetScale(0.5, 0.5);
    g.DrawImage(thumb, 0, 0);
    EXPECT_EQ(At(g, 3, 3), colour == 1 ? 0xFFFF0000u : 0xFF0000FFu);
  }
}

TEST(Canvas, RenderImageTakesDrawingAndIsGrabbedClipped) {
  TGraphics g = Blank(60, 40, 10);
  ImagePtr target = CreateRenderImage(36, 22);
  ASSERT_TRUE(target);
  g.SetRenderImage(target);
  EXPECT_EQ(g.TargetWidth(), 36);
  g.SetClsColor(222, 222, 222);
  g.Cls();
  g.SetColor(1, 2, 3);
  g.DrawRect(30, 20, 10, 10);  // runs off the image's corner
  PixmapPtr grab = g.GrabPixmap(0, 0, 500, 300);
  ASSERT_TRUE(grab);
  EXPECT_EQ(grab->width, 36);
  EXPECT_EQ(grab->height, 22);
  EXPECT_EQ(grab->format, PF_RGBA8888);
  EXPECT_EQ(grab->ReadPixel(0, 0), 0xFFDEDEDEu);
  EXPECT_EQ(grab->ReadPixel(35, 21), 0xFF010203u);
  EXPECT_EQ(grab->Row(21)[35 * 4], 1);  // bytes R, G, B, A
  PixmapPtr part = g.GrabPixmap(30, 20, 10, 10);
  ASSERT_TRUE(part);
  EXPECT_EQ(part->width, 6);
  EXPECT_EQ(part->height, 2);
  g.DrawImage(target, 0, 0);  // into itself: nothing happens
  EXPECT_EQ(g.GrabPixmap(0, 0, 1, 1)->ReadPixel(0, 0), 0xFFDEDEDEu);
  EXPECT_FALSE(g.GrabPixmap(36, 0, 5, 5));
  EXPECT_FALSE(g.GrabPixmap(-10, -10, 10, 10));

  // The canvas was left alone; drawing the image back onto it shows what was drawn.
  g.SetRenderImage(nullptr);
  EXPECT_EQ(Changed(g.BackBuffer(), 0xFF0A0A0Au), Box{});
  g.SetColor(255, 255, 255);
  g.DrawImage(target, 5, 5);
  EXPECT_EQ(At(g, 5, 5), 0xFFDEDEDEu);
  EXPECT_EQ(At(g, 40, 26), 0xFF010203u);
  EXPECT_EQ(At(g, 41, 27), 0xFF0A0A0Au);
}

TEST(Canvas, OnlyFlippedFramesArePresented) {
  TGraphics g(16, 8);
  int frames = 0;
  uint32_t seen = 0;
  g.SetPresenter([&](const TPixmap& frame, int first, int end) {
    ++frames;
    EXPECT_EQ(first, 0);
    EXPECT_EQ(end, 8);
    seen = frame.ReadPixel(3, 3);
  });
  g.SetClsColor(255, 0, 0);
  g.Cls();
  g.Flip(-1);
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(seen, 0xFFFF0000u);
  g.SetClsColor(0, 0, 255);
  g.Cls();  // a redraw that is never flipped
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(g.FrontBuffer().ReadPixel(3, 3), 0xFFFF0000u);
  g.Flip(-1);
  EXPECT_EQ(frames, 2);
  EXPECT_EQ(seen, 0xFF0000FFu);
}

TEST(Canvas, RowsOutsideTheVisibleWindowAreSkipped) {
  TGraphics g(30, 300);
  g.SetClsColor(0, 0, 0);
  g.Cls();
  g.SetVisibleRows(100, 180);
  int first = -1, end = -1;
  g.SetPresenter([&](const TPixmap&, int f, int e) { first = f, end = e; });
  g.SetClsColor(9, 9, 9);
  g.Cls();
  g.SetColor(255, 255, 255);
  g.DrawRect(0, 0, 30, 300);
  g.DrawLine(0, 0, 29, 299);
  auto pic = TPixmap::Make(30, 300, PF_RGBA8888);
  pic->ClearPixels(0xFF00FF00u);
  g.DrawPixmap(*pic, 0, 0);
  g.DrawImage(LoadImage(pic), 0, 150);
  g.SetScale(0.5, 0.5);
  g.DrawImage(LoadImage(pic), 0, 0);
  g.Flip();
  EXPECT_EQ(first, 100);
  EXPECT_EQ(end, 180);
  EXPECT_EQ(At(g, 5, 99), 0xFF000000u);
  EXPECT_EQ(At(g, 5, 100), 0xFF00FF00u);
  EXPECT_EQ(At(g, 5, 179), 0xFF00FF00u);
  EXPECT_EQ(At(g, 5, 180), 0xFF000000u);
  EXPECT_EQ(g.FrontBuffer().ReadPixel(5, 120), 0xFF00FF00u);
  EXPECT_EQ(g.FrontBuffer().ReadPixel(5, 20), 0xFF000000u);
  g.SetVisibleRows(250, 900);  // cut to the canvas
  EXPECT_EQ(g.VisibleTop(), 250);
  EXPECT_EQ(g.VisibleBottom(), 300);

  g.Resize(30, 300);  // the same size keeps the frames and the window
  EXPECT_EQ(g.FrontBuffer().ReadPixel(5, 120), 0xFF00FF00u);
  EXPECT_EQ(g.VisibleTop(), 250);
  g.Resize(40, 200);  // a new size starts cleared, every row visible
  EXPECT_EQ(g.Width(), 40);
  EXPECT_EQ(g.VisibleBottom(), 200);
  EXPECT_EQ(g.BackBuffer().ReadPixel(5, 120), 0xFF090909u);
  g.SetScale(1, 1);
  g.DrawRect(0, 0, 40, 200);
  EXPECT_EQ(At(g, 39, 199), 0xFFFFFFFFu);
}

TEST(Canvas, CurrentGraphicsStandsInForRenderImagesWithoutACanvas) {
  SetGraphics(nullptr);
  ImagePtr target = CreateRenderImage(8, 8);
  SetRenderImage(target);
  SetClsColor(5, 6, 7);
  Cls();
  PixmapPtr grab = GrabPixmap(0, 0, 8, 8);
  ASSERT_TRUE(grab);
  EXPECT_EQ(grab->ReadPixel(7, 7), 0xFF050607u);
  SetRenderImage(nullptr);
  EXPECT_FALSE(GrabPixmap(0, 0, 8, 8));  // the stand-in canvas has no pixels
}

}  // namespace

namespace {

// A small frame drawn from a few inputs, as the program draws its canvas.
struct Szene {
  int hintergrund = 40;
  int rechteckX = 3;
  double alpha = 1.0;
  double skala = 1.0;
  ImagePtr bild;
  PixmapPtr bildchen;
  int linienEnde = 20;
};

void Zeichne(TGraphics& g, const Szene& s) {
  g.SetClsColor(s.hintergrund, s.hintergrund, s.hintergrund);
  g.SetAlpha(1.0);
  g.SetScale(1, 1);
  g.Cls();
  g.SetColor(200, 10, 10);
  g.SetAlpha(s.alpha);
  g.DrawRect(s.rechteckX, 2, 5, 4);
  g.SetAlpha(1.0);
  g.SetColor(255, 255, 255);
  g.SetScale(s.skala, s.skala);
  g.DrawImage(s.bild, 10, 1);
  g.SetScale(1, 1);
  g.DrawPixmap(s.bildchen, 20, 3);
  g.SetColor(0, 200, 0);
  g.DrawLine(0, 15, s.linienEnde, 15);
}

PixmapPtr Flaeche(int w, int h, uint32_t v) {
  auto p = TPixmap::Make(w, h, PF_RGBA8888);
  p->ClearPixels(v);
  return p;
}

// The frame as drawing it afresh on a new canvas presents it.
PixmapPtr Erwartet(const Szene& s, int w, int h, int top, int bottom) {
  TGraphics frisch(w, h);
  frisch.SetVisibleRows(top, bottom);
  Zeichne(frisch, s);
  frisch.Flip(-1);
  return frisch.FrontBuffer().Copy();
}

bool GleicheZeilen(const TPixmap& a, const TPixmap& b, int top, int bottom) {
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < a.width; ++x)
      if (a.ReadPixel(x, y) != b.ReadPixel(x, y)) return false;
  return true;
}

}  // namespace

// A frame identical to the one on screen is not drawn or presented again; any change of the
// drawing, its state, its pictures or the visible rows is presented, exactly as drawn afresh.
TEST(Canvas, AnIdenticalFrameIsNotPresentedAgainAndEveryChangeIs) {
  constexpr int kW = 40, kH = 24;
  TGraphics g(kW, kH);
  int frames = 0;
  g.SetPresenter([&](const TPixmap&, int, int) { ++frames; });
  Szene s;
  s.bild = LoadImage(Flaeche(6, 6, 0xFF3060A0u));
  s.bildchen = Flaeche(4, 3, 0xFF102030u);
  Zeichne(g, s);
  g.Flip(-1);
  ASSERT_EQ(frames, 1);
  const PixmapPtr vorne = g.FrontBuffer().Copy();
  Zeichne(g, s);
  g.Flip(-1);
  EXPECT_EQ(frames, 1) << "the same frame again";
  EXPECT_TRUE(GleicheZeilen(g.FrontBuffer(), *vorne, 0, kH));
  EXPECT_EQ(g.PresentedFrames(), 1u);

  int top = 0, bottom = kH;
  const struct {
    const char* name;
    std::function<void(Szene&)> aendere;
  } faelle[] = {
      {"clear colour", [](Szene& z) { z.hintergrund = 90; }},
      {"rectangle moved", [](Szene& z) { z.rechteckX = 4; }},
      {"alpha", [](Szene& z) { z.alpha = 0.5; }},
      {"scale", [](Szene& z) { z.skala = 0.5; }},
      {"line end", [](Szene& z) { z.linienEnde = 30; }},
      {"image drawn into",
       [&](Szene& z) {
         g.SetRenderImage(z.bild);
         g.SetColor(250, 250, 0);
         g.DrawRect(1, 1, 2, 2);
         g.SetRenderImage(nullptr);
       }},
      {"image pixels written", [](Szene& z) { z.bild->Pixels().Row32(0)[0] = 0xFF00FF00u; }},
      {"another picture", [](Szene& z) { z.bildchen = Flaeche(4, 3, 0xFF908070u); }},
      {"visible rows", [&](Szene&) { g.SetVisibleRows(top = 4, bottom = 20); }},
  };
  for (const auto& f : faelle) {
    f.aendere(s);
    const int vorher = frames;
    Zeichne(g, s);
    g.Flip(-1);
    EXPECT_EQ(frames, vorher + 1) << f.name;
    EXPECT_TRUE(GleicheZeilen(g.FrontBuffer(), *Erwartet(s, kW, kH, top, bottom), top, bottom))
        << f.name;
    Zeichne(g, s);  // and unchanged once more: not presented
    g.Flip(-1);
    EXPECT_EQ(frames, vorher + 1) << f.name << ", repeated";
  }

  // A frame drawn and not flipped is read back as drawn; the next frame is presented even
  // when it repeats the one shown, since the back buffer no longer holds that one.
  const PixmapPtr gezeigt = g.FrontBuffer().Copy();
  Szene anders = s;
  anders.hintergrund = 7;
  Zeichne(g, anders);
  EXPECT_EQ(g.GrabPixmap(0, 10, 1, 1)->ReadPixel(0, 0), 0xFF070707u);
  EXPECT_TRUE(GleicheZeilen(g.FrontBuffer(), *gezeigt, top, bottom));
  const int vorher = frames;
  Zeichne(g, s);
  g.Flip(-1);
  EXPECT_EQ(frames, vorher + 1);
  EXPECT_TRUE(GleicheZeilen(g.FrontBuffer(), *gezeigt, top, bottom));
  EXPECT_EQ(g.GrabPixmap(0, 10, 1, 1)->ReadPixel(0, 0), gezeigt->ReadPixel(0, 10));
}

// An image drawn on the canvas shows as it was when it was drawn, even when it is drawn into
// before the frame is flipped.
TEST(Canvas, AnImageShowsAsItWasWhenDrawn) {
  TGraphics g(20, 10);
  ImagePtr bild = CreateRenderImage(4, 4);
  g.SetRenderImage(bild);
  g.SetClsColor(0, 0, 255);
  g.Cls();
  g.SetRenderImage(nullptr);
  g.SetClsColor(0, 0, 0);
  g.Cls();
  g.DrawImage(bild, 2, 2);
  g.SetRenderImage(bild);
  g.SetClsColor(255, 0, 0);
  g.Cls();
  g.SetRenderImage(nullptr);
  g.DrawImage(bild, 10, 2);
  g.Flip(-1);
  EXPECT_EQ(g.FrontBuffer().ReadPixel(3, 3), 0xFF0000FFu);
  EXPECT_EQ(g.FrontBuffer().ReadPixel(11, 3), 0xFFFF0000u);
}
