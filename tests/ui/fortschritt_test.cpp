#include "ui/fortschritt.h"

#include <gtest/gtest.h>

#include <memory>

#include "model/progress.h"
#include "platform/canvas/canvas.h"
#include "platform/canvas/program_fonts.h"
#include "platform/core/data_archive.h"

namespace {

// The first column at or after x0 in row y whose colour differs from the one at x0.
int EndeDerFarbe(const TPixmap& bild, int x0, int y) {
  const uint32_t farbe = bild.ReadPixel(x0, y) & 0xFFFFFFu;
  int x = x0;
  while (x < bild.width && (bild.ReadPixel(x, y) & 0xFFFFFFu) == farbe) ++x;
  return x;
}

TEST(ZeichneFortschritt, BoxFrameBarAndCaption) {
  RegisterDataArchive();
  Font12 = LoadImageFont("ZIP::Incbin::Daten.zip//arial.ttf", 12, SMOOTHFONT);
  auto grafik = std::make_shared<TGraphics>(640, 480);
  SetGraphics(grafik);
  const auto zeichne = [&](double prozent) {
    Fortschritt = prozent;
    FortschrittText = "PDF wird erstellt...";
    SetClsColor(0, 0, 0);
    Cls();
    SetBlend(3);
    SetAlpha(1.0);
    ZeichneFortschritt();
    return grafik->GrabPixmap(0, 0, 640, 480);
  };

  PixmapPtr bild = zeichne(50);
  ASSERT_NE(bild, nullptr);
  EXPECT_EQ(bild->ReadPixel(300, 300) & 0xFFFFFFu, 0x9B9B9Bu);  // edge, top left
  EXPECT_EQ(bild->ReadPixel(301, 350) & 0xFFFFFFu, 0x9B9B9Bu);
  EXPECT_EQ(bild->ReadPixel(302, 302) & 0xFFFFFFu, 0xDEDEDEu);  // face
  EXPECT_EQ(bild->ReadPixel(539, 399) & 0xFFFFFFu, 0xDEDEDEu);  // no dark edge right/bottom
  EXPECT_EQ(bild->ReadPixel(319, 380) & 0xFFFFFFu, 0x6F6F6Fu);  // bar frame
  EXPECT_EQ(bild->ReadPixel(320, 380) & 0xFFFFFFu, 0x3E7DFFu);  // bar
  EXPECT_EQ(EndeDerFarbe(*bild, 320, 380), 420);                // 2 pixels per percent
  int dunkel = 0;  // the caption in near-black, at (320, 320)
  for (int y = 318; y < 336; ++y)
    for (int x = 320; x < 440; ++x) dunkel += (bild->ReadPixel(x, y) & 0xFFu) < 80;
  EXPECT_GT(dunkel, 30);

  bild = zeichne(100);  // fills the frame exactly
  EXPECT_EQ(EndeDerFarbe(*bild, 320, 380), 520);
  EXPECT_EQ(bild->ReadPixel(520, 380) & 0xFFFFFFu, 0x6F6F6Fu);

  for (const double zuViel : {100.5, 136.0, 400.0}) {  // never beyond the frame
    bild = zeichne(zuViel);
    EXPECT_EQ(EndeDerFarbe(*bild, 320, 380), 520) << zuViel;
    EXPECT_EQ(bild->ReadPixel(520, 380) & 0xFFFFFFu, 0x6F6F6Fu) << zuViel;
    EXPECT_EQ(bild->ReadPixel(521, 371) & 0xFFFFFFu, 0xDEDEDEu) << zuViel;
  }

  Fortschritt = 0;
  FortschrittText.clear();
  SetGraphics(nullptr);
}

}  // namespace
