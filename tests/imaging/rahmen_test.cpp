#include "imaging/rahmen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace {

using Tools::kSchwarz;
using Tools::kWeiss;

// A black-and-white picture from text rows: '#' black, '.' white, 'g' grey.
struct Bild {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  explicit Bild(std::initializer_list<const char*> rows) {
    for (const char* r : rows) {
      const std::string s(r);
      w = int(s.size());
      for (char c : s) px.push_back(c == '#' ? kSchwarz : c == 'g' ? 0xFF808080u : kWeiss);
      ++h;
    }
  }
  std::string Zeile(int y) const {
    std::string s;
    for (int x = 0; x < w; ++x) {
      const uint32_t v = px[size_t(y * w + x)];
      s += v == kSchwarz ? '#' : v == kWeiss ? '.' : 'g';
    }
    return s;
  }
};

// A page of w x h white pixels with a black block (x0..x1, y0..y1 inclusive) of content.
PixmapPtr Blatt(int w, int h, int x0, int y0, int x1, int y1) {
  auto p = TPixmap::Make(w, h);
  p->ClearPixels(kWeiss);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) p->Row32(y)[x] = kSchwarz;
  return p;
}

}  // namespace

TEST(Pixelfehler, SpecksAndPairsGoLShapesStay) {
  Bild b({".........",
          ".#.......",  // row 1 is never examined
          ".......#.", "..#......", "..#...##.", "......#..", ".#g#.....", ".........",
          "........."});
  EXPECT_EQ(Tools::EntferneAlleFehler(b.px.data(), b.w, b.h, kSchwarz), 4);
  EXPECT_EQ(b.Zeile(1), ".#.......");
  EXPECT_EQ(b.Zeile(2), ".........");
  EXPECT_EQ(b.Zeile(3), ".........") << "a pair goes, counted once";
  EXPECT_EQ(b.Zeile(4), "......##.") << "an L of three stays";
  EXPECT_EQ(b.Zeile(5), "......#..");
  EXPECT_EQ(b.Zeile(6), "..g......") << "grey is no neighbour and stays; row h - 3 is examined";
}

TEST(Pixelfehler, WhiteSpeckInBlackBecomesBlack) {
  Bild b({"#######", "#######", "###.###", "#######", "#######", "#######"});
  EXPECT_EQ(Tools::EntferneAlleFehler(b.px.data(), b.w, b.h, kSchwarz), 0);
  EXPECT_EQ(Tools::EntferneAlleFehler(b.px.data(), b.w, b.h, kWeiss), 1);
  EXPECT_EQ(b.Zeile(2), "#######");
  Bild klein({"....", ".#..", "....", "...."});  // fewer than 5 rows: nothing done
  EXPECT_EQ(Tools::EntferneAlleFehler(klein.px.data(), klein.w, klein.h, kSchwarz), 0);
}

TEST(Rahmen, FindsTheContentWithAMargin) {
  // Content rows 100..300 and columns 50..250 on a 320 x 400 page.
  auto p = Blatt(320, 400, 50, 100, 250, 300);
  auto px = reinterpret_cast<const uint32_t*>(p->pixels);
  auto r = Tools::FindeRahmen(px, 320, 400);
  EXPECT_EQ(r, (std::array<int, 4>{9, 59, 291 - 9, 341 - 59}));

  // A dark scanner edge at row h - 2 and column w - 2: full height and width kept there.
  for (int x = 0; x < 320; ++x) p->Row32(398)[x] = kSchwarz;
  for (int y = 0; y < 400; ++y) p->Row32(y)[318] = kSchwarz;
  r = Tools::FindeRahmen(px, 320, 400);
  EXPECT_EQ(r[0] + r[2], 320);
  EXPECT_EQ(r[1] + r[3], 400);

  int blank = -1;
  EXPECT_EQ(Tools::CheckeEineZeile(px, 10, 320, blank), 1);
  EXPECT_EQ(blank, 10);
  blank = -1;
  EXPECT_EQ(Tools::CheckeEineSpalte(px, 100, 320, 400, blank), 201);
  EXPECT_EQ(blank, -1);

  // An empty page gives a frame without height.
  auto leer = Blatt(100, 120, 0, 0, -1, -1);
  r = Tools::FindeRahmen(reinterpret_cast<const uint32_t*>(leer->pixels), 100, 120);
  EXPECT_LE(r[3], 0);
}

// Pictures 1 or 2 pixels high or wide have no rows (columns) between the edges that the
// scans look at: they keep their whole area, and no count is read outside its picture.
TEST(Rahmen, TinyPicturesKeepTheirWholeArea) {
  const struct {
    int w, h;
  } groessen[] = {{1, 1}, {1, 300}, {300, 1}, {300, 2}, {2, 300}, {2, 2}, {2, 1}, {3, 3}, {5, 5}};
  for (const auto& g : groessen) {
    for (const uint32_t farbe : {kSchwarz, kWeiss}) {
      SCOPED_TRACE(std::to_string(g.w) + " x " + std::to_string(g.h) +
                   (farbe == kSchwarz ? " black" : " white"));
      // Exactly the picture's pixels on the heap, so a read past them is caught.
      std::vector<uint32_t> px(size_t(g.w) * size_t(g.h), farbe);
      EXPECT_EQ(Tools::FindeRahmen(px.data(), g.w, g.h), (std::array<int, 4>{0, 0, g.w, g.h}));
      EXPECT_EQ(Tools::EntferneAlleFehler(px.data(), g.w, g.h, kSchwarz), 0);
    }
  }
}

class Umschreiben : public ::testing::Test {
 protected:
  std::string Pfad(const std::string& name) { return dir.Str() + name; }
  testimg::TempDir dir;
};

TEST_F(Umschreiben, CropRewritesThePngInPlace) {
  ASSERT_EQ(SavePixmapPng(*Blatt(320, 400, 50, 100, 250, 300), Pfad("Seite1.png")), 1);
  Tools::TScanErgebnis r = Tools::Beschneide(Pfad("Seite1.png"));
  EXPECT_TRUE(r.Geschrieben);
  EXPECT_EQ(r.Wert, int(100 - 282.0 * 282 * 100 / (320 * 400)));
  auto neu = LoadPixmapFromUrl(Pfad("Seite1.png"));
  ASSERT_TRUE(neu);
  EXPECT_EQ(neu->width, 282);
  EXPECT_EQ(neu->height, 282);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1)
      << "no temporary file left";
}

TEST_F(Umschreiben, OtherExtensionsBecomePngOfTheSameName) {
  auto p = Blatt(40, 40, 10, 10, 30, 30);
  p->Row32(5)[5] = kSchwarz;  // a speck
  ASSERT_EQ(SavePixmapPng(*p, Pfad("Seite2.TIF")), 1);
  Tools::TScanErgebnis r = Tools::Bearbeite(Pfad("Seite2.TIF"));
  EXPECT_TRUE(r.Geschrieben);
  EXPECT_EQ(r.Wert, 1);
  EXPECT_FALSE(std::filesystem::exists(Pfad("Seite2.TIF")));
  auto neu = LoadPixmapFromUrl(Pfad("Seite2.png"));
  ASSERT_TRUE(neu);
  EXPECT_EQ(neu->Row32(5)[5], kWeiss);
}

TEST_F(Umschreiben, TinyScansAreLeftAsTheyAre) {
  for (const auto& [w, h] : {std::pair{300, 2}, std::pair{1, 1}, std::pair{2, 300}}) {
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
    const std::string pfad = Pfad("Seite" + std::to_string(w) + "x" + std::to_string(h) + ".png");
    ASSERT_EQ(SavePixmapPng(*Blatt(w, h, 0, 0, w - 1, 0), pfad), 1);  // a black first row
    const auto vorher = std::filesystem::last_write_time(pfad);
    const Tools::TScanErgebnis r = Tools::Beschneide(pfad);
    EXPECT_FALSE(r.Geschrieben);
    EXPECT_EQ(r.Wert, 0);
    EXPECT_EQ(std::filesystem::last_write_time(pfad), vorher);
    auto geladen = LoadPixmapFromUrl(pfad);
    ASSERT_TRUE(geladen);
    EXPECT_EQ(geladen->width, w);
    EXPECT_EQ(geladen->height, h);
  }
}

TEST_F(Umschreiben, FailuresLeaveTheScanAsItWas) {
  const auto p = Blatt(60, 60, 20, 20, 40, 40);
  ASSERT_EQ(SavePixmapPng(*p, Pfad("Seite1.png")), 1);
  const auto vorher = std::filesystem::file_size(Pfad("Seite1.png"));

  // The write fails (the temporary name is taken by a folder).
  std::filesystem::create_directory(Pfad(".Seite1.png.neu.png"));
  EXPECT_FALSE(Tools::Bearbeite(Pfad("Seite1.png")).Geschrieben);
  EXPECT_FALSE(Tools::Beschneide(Pfad("Seite1.png")).Geschrieben);
  EXPECT_EQ(std::filesystem::file_size(Pfad("Seite1.png")), vorher);
  auto geladen = LoadPixmapFromUrl(Pfad("Seite1.png"));
  ASSERT_TRUE(geladen);
  EXPECT_EQ(geladen->width, 60);

  // The ".png" name belongs to another file: the other scan stays, and so does this one.
  ASSERT_EQ(SavePixmapPng(*p, Pfad("Seite1.TIFF")), 1);
  EXPECT_FALSE(Tools::Beschneide(Pfad("Seite1.TIFF")).Geschrieben);
  EXPECT_TRUE(std::filesystem::exists(Pfad("Seite1.TIFF")));
  EXPECT_EQ(std::filesystem::file_size(Pfad("Seite1.png")), vorher);

  // A scan inside a ZIP archive, a missing scan and an empty page are not rewritten.
  EXPECT_FALSE(Tools::Bearbeite("zip::" + Pfad("scans.zip") + "//Seite1.png").Geschrieben);
  EXPECT_FALSE(Tools::Bearbeite(Pfad("fehlt.png")).Geschrieben);
  ASSERT_EQ(SavePixmapPng(*Blatt(60, 60, 0, 0, -1, -1), Pfad("leer.png")), 1);
  const auto leer = std::filesystem::last_write_time(Pfad("leer.png"));
  Tools::TScanErgebnis r = Tools::Beschneide(Pfad("leer.png"));
  EXPECT_FALSE(r.Geschrieben);
  EXPECT_EQ(r.Wert, 0);
  EXPECT_EQ(std::filesystem::last_write_time(Pfad("leer.png")), leer);
}

TEST(RahmenEchteSeiten, FrameHoldsEveryHeavyRowAndColumn) {
  const std::string dir = VELMORA_SCANS_DIR;
  if (!std::filesystem::exists(dir + "/bach-invention1-1853.png")) GTEST_SKIP() << "no scans";
  for (const char* name : {"bach-invention1-1853.png", "elise-page1-bw.tif"}) {
    PixmapPtr p = LoadPixmapFromUrl(dir + "/" + name);
    ASSERT_TRUE(p) << name;
    p = p->Convert(PF_RGBA8888);
    ASSERT_EQ(p->pitch, 4 * p->width);
    const auto* px = reinterpret_cast<const uint32_t*>(p->pixels);
    const auto [x, y, w, h] = Tools::FindeRahmen(px, p->width, p->height);
    ASSERT_GT(w, p->width / 2) << name;
    ASSERT_GT(h, p->height / 2) << name;
    int unused = 0;
    for (int row = 2; row < p->height - 2; ++row)
      if (Tools::CheckeEineZeile(px, row, p->width, unused) > 100) {
        EXPECT_GE(row, y) << name;
        EXPECT_LT(row, y + h) << name;
      }
    for (int col = 2; col < p->width - 2; ++col)
      if (Tools::CheckeEineSpalte(px, col, p->width, p->height, unused) > 100) {
        EXPECT_GE(col, x) << name;
        EXPECT_LT(col, x + w) << name;
      }
  }
}

TEST(RahmenEchteSeiten, SaltAndPepperScanIsCleanedAndRewrittenAsPng) {
  const std::string scan = std::string(VELMORA_SCANS_DIR) + "/elise-page1-bw.tif";
  if (!std::filesystem::exists(scan)) GTEST_SKIP() << "no scans";
  testimg::TempDir dir;
  std::filesystem::copy_file(scan, dir.Path() / "Seite1.tif");
  const Tools::TScanErgebnis r = Tools::Bearbeite(dir.Str() + "Seite1.tif");
  EXPECT_TRUE(r.Geschrieben);
  EXPECT_GT(r.Wert, 100) << "the noise of the degraded scan";
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "Seite1.tif"));
  PixmapPtr neu = LoadPixmapFromUrl(dir.Str() + "Seite1.png");
  PixmapPtr alt = LoadPixmapFromUrl(scan);
  ASSERT_TRUE(neu && alt);
  EXPECT_EQ(neu->width, alt->width);
  EXPECT_EQ(neu->height, alt->height);
}
