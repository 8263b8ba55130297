#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/canvas/canvas.h"

namespace {

const char* kFontPath = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

std::vector<uint8_t> FontBytes() {
  std::ifstream in(kFontPath, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Bounds of the pixels that differ from white: {x0, y0, x1, y1}, half-open; x0 = -1 when
// there is no ink.
std::array<int, 4> Ink(const TPixmap& p) {
  std::array<int, 4> b{-1, -1, -1, -1};
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      if (p.ReadPixel(x, y) != 0xFFFFFFFFu) {
        if (b[0] < 0) b = {x, y, x + 1, y + 1};
        b = {std::min(b[0], x), std::min(b[1], y), std::max(b[2], x + 1), std::max(b[3], y + 1)};
      }
  return b;
}

class FontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<uint8_t> bytes = FontBytes();
    if (bytes.empty()) GTEST_SKIP() << kFontPath << " missing";
    font36 = LoadImageFontFromMemory(bytes, 36);
    font12 = LoadImageFontFromMemory(std::move(bytes), 12);
    ASSERT_TRUE(font36 && font12);
    g.SetClsColor(255, 255, 255);
    g.Cls();
    g.SetImageFont(font36);
  }
  ImageFontPtr font36, font12;
  TGraphics g{400, 120};
};

TEST_F(FontTest, WidthGrowsWithTextAndSize) {
  const int w = g.TextWidth("Zoom auf den");
  EXPECT_GT(w, 150);
  EXPECT_LT(w, 260);
  EXPECT_NEAR(g.TextWidth("Zoom auf denZoom auf den"), 2 * w, 1);
  EXPECT_EQ(g.TextWidth(""), 0);
  EXPECT_NEAR(font12->TextWidth("Zoom auf den") * 3, w, 6);
  g.SetScale(0.5, 0.5);  // the width is the font's own, whatever the scale
  EXPECT_EQ(g.TextWidth("Zoom auf den"), w);
  g.SetImageFont(nullptr);
  EXPECT_EQ(g.TextWidth("Zoom"), 0);
  g.DrawText("Zoom", 10, 10);  // without a font nothing is drawn
  EXPECT_EQ(Ink(g.BackBuffer())[0], -1);
}

TEST_F(FontTest, TextPutsTintedInkInsideItsBox) {
  g.SetColor(0, 0, 255);
  const std::string text = "Hallo 12";
  g.DrawText(text, 20, 30);
  const auto ink = Ink(g.BackBuffer());
  // Ink starts near the left edge and the top of the capitals, and stays in the line.
  EXPECT_GE(ink[0], 20);
  EXPECT_LE(ink[0], 25);
  EXPECT_LE(ink[2], 20 + g.TextWidth(text));
  EXPECT_GE(ink[2], 20 + g.TextWidth(text) - 8);
  EXPECT_GE(ink[1], 30);
  EXPECT_LT(ink[1], 30 + font36->Ascent() - 20);
  EXPECT_LE(ink[3], 30 + font36->Ascent() + 2);  // no descenders in this text
  // The stem of the "H" is solid and blue; its edges are smoothed.
  bool solid = false, smooth = false;
  for (int x = ink[0]; x < ink[0] + 10; ++x) {
    const uint32_t v = g.BackBuffer().ReadPixel(x, 45);
    solid |= v == 0xFF0000FFu;
    smooth |= (v >> 16 & 0xFF) > 0 && (v >> 16 & 0xFF) < 255 && (v & 0xFF) == 0xFF;
  }
  EXPECT_TRUE(solid);
  EXPECT_TRUE(smooth);
}

TEST_F(FontTest, UmlautsAreDecodedFromUtf8) {
  // "ä" is one glyph with dots above the x-height; its bytes read as Latin-1 would be two.
  const int a = g.TextWidth("a"), ae = g.TextWidth("\xC3\xA4");
  EXPECT_EQ(ae, a);
  g.SetColor(0, 0, 0);
  g.DrawText("a", 10, 10);
  const auto plain = Ink(g.BackBuffer());
  g.Cls();
  g.DrawText("\xC3\xA4", 10, 10);
  const auto dotted = Ink(g.BackBuffer());
  EXPECT_LT(dotted[1], plain[1] - 3);
  EXPECT_EQ(dotted[3], plain[3]);
  // Broken UTF-8 neither crashes nor swallows the rest of the text.
  EXPECT_GT(g.TextWidth("\xC3"
                        "a\xFF"
                        "b"),
            g.TextWidth("ab"));
}

TEST_F(FontTest, ScaledTextShrinksAboutItsPosition) {
  g.SetColor(0, 0, 0);
  g.DrawText("Seite 12", 10, 10);
  const auto full = Ink(g.BackBuffer());
  g.Cls();
  g.SetScale(0.5, 0.5);
  g.DrawText("Seite 12", 10, 10);
  const auto half = Ink(g.BackBuffer());
  EXPECT_NEAR(half[2] - 10, (full[2] - 10) / 2.0, 2);
  EXPECT_NEAR(half[3] - 10, (full[3] - 10) / 2.0, 2);
  EXPECT_NEAR(half[0], 10 + (full[0] - 10) / 2.0, 1);
}

TEST_F(FontTest, TextIsFadedByAlphaAndClipped) {
  g.SetColor(0, 0, 0);
  g.SetAlpha(0.5);
  g.SetViewport(0, 0, 30, 120);
  g.DrawText("HHHH", 10, 10);
  const auto ink = Ink(g.BackBuffer());
  EXPECT_EQ(ink[2], 30);
  uint32_t darkest = 255;
  for (int x = 0; x < 30; ++x)
    for (int y = 0; y < 60; ++y) darkest = std::min(darkest, g.BackBuffer().ReadPixel(x, y) & 0xFF);
  EXPECT_NEAR(darkest, 128, 1);
}

TEST(Font, RejectsWhatIsNoFont) {
  EXPECT_FALSE(LoadImageFontFromMemory({}, 12));
  EXPECT_FALSE(LoadImageFontFromMemory({'n', 'o', 'p', 'e'}, 12));
  std::vector<uint8_t> bytes = FontBytes();
  if (bytes.empty()) GTEST_SKIP();
  EXPECT_FALSE(LoadImageFontFromMemory(bytes, 0));
  bytes.resize(bytes.size() / 3);  // truncated
  ImageFontPtr cut = LoadImageFontFromMemory(bytes, 12);
  if (cut) cut->TextWidth("Test \xC3\xBC");  // may load; must not crash
}

}  // namespace
