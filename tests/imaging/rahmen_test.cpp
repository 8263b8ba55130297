#include "imaging/rahmen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fixtures/scan_dateien.h"
#include "fixtures/volle_platte.h"
#include "helpers.h"
#include "imaging/fenster.h"
#include "imaging/pipeline.h"
#include "model/settings.h"
#include "platform/core/files.h"
#include "platform/core/picture_header.h"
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

namespace {

// Black pixels (x0..x1, y0..y1 inclusive) onto a page.
void Schwarz(TPixmap& p, int x0, int y0, int x1, int y1) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) p.Row32(y)[x] = kSchwarz;
}

int64_t SchwarzePixel(const TPixmap& p) {
  int64_t n = 0;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) n += p.Row32(y)[x] == kSchwarz;
  return n;
}

// The black pixels outside the frame that touch (8-connected) a black pixel on its edges:
// what a crop to that frame would cut off a mark that reaches inside.
int AngeschnittenePixel(const uint32_t* px, int w, int h, const std::array<int, 4>& r) {
  const auto [x0, y0, rw, rh] = r;
  const int x1 = x0 + rw, y1 = y0 + rh;
  const auto innen = [&](int x, int y) { return x >= x0 && x < x1 && y >= y0 && y < y1; };
  const auto schwarz = [&](int x, int y) { return px[int64_t(y) * w + x] == kSchwarz; };
  std::vector<bool> gezaehlt(size_t(w) * size_t(h), false);
  int n = 0;
  const auto rand = [&](int x, int y) {
    if (!schwarz(x, y)) return;
    for (int ny = std::max(y - 1, 0); ny <= std::min(y + 1, h - 1); ++ny)
      for (int nx = std::max(x - 1, 0); nx <= std::min(x + 1, w - 1); ++nx)
        if (!innen(nx, ny) && schwarz(nx, ny) && !gezaehlt[size_t(ny) * size_t(w) + size_t(nx)])
          gezaehlt[size_t(ny) * size_t(w) + size_t(nx)] = true, ++n;
  };
  for (int x = x0; x < x1; ++x) rand(x, y0), rand(x, y1 - 1);
  for (int y = y0; y < y1; ++y) rand(x0, y), rand(x1 - 1, y);
  return n;
}

}  // namespace

// A staff block on a 450 x 500 page, columns 50..349 and rows 100..250: the rule's frame is
// [9, 59, 381, 232]. Marks that the rule's margin would cut move the edge out past them;
// where the edge runs through white, the frame stays the rule's.
TEST(Rahmen, MarksReachingInsideAreKeptWhole) {
  const std::array<int, 4> regel{9, 59, 381, 232};
  const struct {
    const char* name;
    std::vector<std::array<int, 4>> zeichen;  // black blocks x0, y0, x1, y1 (inclusive)
    std::array<int, 4> rahmen;
  } faelle[] = {
      {"nothing beyond the staff", {}, regel},
      {"a stem below, past the margin", {{200, 255, 202, 330}}, {9, 59, 381, 272}},
      {"a stem above, past the margin", {{200, 20, 202, 95}}, {9, 20, 381, 271}},
      {"a tie running out to the right", {{350, 150, 430, 150}}, {9, 59, 422, 232}},
      {"a tie running out to the left", {{0, 150, 49, 150}}, {0, 59, 390, 232}},
      {"a speck far outside", {{420, 400, 421, 401}}, regel},
      {"a speck one row beyond the edge", {{100, 292, 101, 293}}, regel},
      {"a mark that only the grown frame reaches",
       {{200, 255, 202, 330}, {100, 300, 100, 360}},
       {9, 59, 381, 302}},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    auto p = Blatt(450, 500, 50, 100, 349, 250);
    for (const auto& [x0, y0, x1, y1] : f.zeichen) Schwarz(*p, x0, y0, x1, y1);
    const auto* px = reinterpret_cast<const uint32_t*>(p->pixels);
    ASSERT_EQ(Tools::FindeRahmen(px, 450, 500), regel) << "the rule itself is unchanged";
    const auto r = Tools::RahmenUmGanzeZeichen(px, 450, 500, regel);
    EXPECT_EQ(r, f.rahmen);
    EXPECT_EQ(AngeschnittenePixel(px, 450, 500, r), 0);
  }
  // A frame without area means no content: it is handed back untouched.
  auto p = Blatt(60, 60, 0, 0, 59, 59);
  const std::array<int, 4> leer{10, 50, 40, -30};
  EXPECT_EQ(Tools::RahmenUmGanzeZeichen(reinterpret_cast<const uint32_t*>(p->pixels), 60, 60, leer),
            leer);
}

namespace {

// A 2480 x 3508 page (A4 at 300 dpi) of music: staff lines every 20 rows from row 500 to
// row 3000, columns 300..2099, between two barlines. The rule's frame is [259, 459, 1881, 2582].
PixmapPtr Notenseite() {
  auto p = Blatt(2480, 3508, 0, 0, -1, -1);
  for (int y = 500; y <= 3000; y += 20) Schwarz(*p, 300, y, 2099, y);
  Schwarz(*p, 300, 500, 300, 3000);
  Schwarz(*p, 2099, 500, 2099, 3000);
  return p;
}

}  // namespace

// Dark edges, frames and scanner streaks along the border are no marks: the crop keeps the
// rule's frame on them, and a mark that reaches inside still moves it, but not along them.
TEST(Rahmen, DarkLinesAlongTheBorderAreNoMarks) {
  constexpr int w = 2480, h = 3508;
  const struct {
    const char* name;
    std::vector<std::array<int, 4>> schwarz;  // black blocks x0, y0, x1, y1 (inclusive)
    std::array<int, 4> regel, rahmen;         // the rule's frame, the crop's frame
  } faelle[] = {
      {"a dark row h - 2",
       {{0, h - 2, w - 1, h - 2}},
       {259, 459, 1881, 3049},
       {259, 459, 1881, 3049}},
      {"a dark row h - 2 and column w - 2",
       {{0, h - 2, w - 1, h - 2}, {w - 2, 0, w - 2, h - 1}},
       {259, 459, 2221, 3049},
       {259, 459, 2221, 3049}},
      {"a dark frame on rows 1, h - 2 and columns 1, w - 2",
       {{1, 1, w - 2, 1}, {1, h - 2, w - 2, h - 2}, {1, 1, 1, h - 2}, {w - 2, 1, w - 2, h - 2}},
       {259, 459, 2221, 3049},
       {259, 459, 2221, 3049}},
      {"a wide dark edge at the left", {{0, 0, 29, h - 1}}, {0, 0, 2140, h}, {0, 0, 2140, h}},
      {"a streak along the left border",
       {{5, 200, 5, 3300}},
       {0, 459, 2140, 2582},
       {0, 459, 2140, 2582}},
      {"a scanner line along the bottom and a mark in a top corner",
       {{0, h - 6, w - 1, h - 4}, {20, 20, 90, 90}},
       {259, 459, 1881, 3049},
       {259, 459, 1881, 3049}},
      {"a streak across the bottom, short of the sides",
       {{100, h - 60, 2379, h - 60}},
       {259, 459, 1881, 3030},
       {259, 459, 1881, 3030}},
      {"a broken scanner line along the bottom",
       {{0, h - 3, 199, h - 2}, {204, h - 3, 999, h - 2}, {1005, h - 3, w - 1, h - 2}},
       {259, 459, 1881, 3049},
       {259, 459, 1881, 3049}},
      {"a streak from the corner along part of the bottom",
       {{0, h - 2, 1500, h - 2}},
       {259, 459, 1881, 3049},
       {259, 459, 1881, 3049}},
      {"two scanner lines along the bottom, the inner one part of the width",
       {{0, h - 2, w - 1, h - 2}, {0, h - 31, 1500, h - 30}},
       {259, 459, 1881, 3049},
       {259, 459, 1881, 3049}},
      // Marks reaching inside are still kept whole.
      {"a dark column w - 2 and a stem below, past the margin",
       {{w - 2, 0, w - 2, h - 1}, {1000, 3001, 1002, 3080}},
       {259, 459, 2221, 2582},
       {259, 459, 2221, 2622}},
      {"a dark frame and a tie running out to the left",
       {{1, 1, w - 2, 1},
        {1, h - 2, w - 2, h - 2},
        {1, 1, 1, h - 2},
        {w - 2, 1, w - 2, h - 2},
        {150, 1010, 299, 1010}},
       {259, 459, 2221, 3049},
       {150, 459, 2330, 3049}},
      {"a tie running out to the picture's left edge",
       {{0, 1010, 299, 1010}},
       {259, 459, 1881, 2582},
       {0, 459, 2140, 2582}},
      {"a stem that touches a dark row h - 1 below",
       {{300, 3440, 2099, 3440}, {0, h - 1, w - 1, h - 1}, {1000, 3441, 1000, h - 2}},
       {259, 459, 1881, 3022},
       {259, 459, 1881, 3048}},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    auto p = Notenseite();
    for (const auto& [x0, y0, x1, y1] : f.schwarz) Schwarz(*p, x0, y0, x1, y1);
    const auto* px = reinterpret_cast<const uint32_t*>(p->pixels);
    ASSERT_EQ(Tools::FindeRahmen(px, w, h), f.regel);
    EXPECT_EQ(Tools::RahmenUmGanzeZeichen(px, w, h, f.regel), f.rahmen);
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

TEST_F(Umschreiben, CropKeepsAStemBelowTheStaffWhole) {
  auto p = Blatt(450, 500, 50, 100, 349, 250);
  Schwarz(*p, 200, 255, 202, 330);
  ASSERT_EQ(SavePixmapPng(*p, Pfad("Seite1.png")), 1);
  EXPECT_TRUE(Tools::Beschneide(Pfad("Seite1.png")).Geschrieben);
  auto neu = LoadPixmapFromUrl(Pfad("Seite1.png"));
  ASSERT_TRUE(neu);
  EXPECT_EQ(neu->width, 381);
  EXPECT_EQ(neu->height, 331 - 59);
  EXPECT_EQ(SchwarzePixel(*neu->Convert(PF_RGBA8888)), SchwarzePixel(*p));
}

// A page whose row h - 2 is a dark scanner edge is cropped to the rule's frame, 1881 wide.
TEST_F(Umschreiben, CropOfAPageWithADarkEdgeCutsWhatTheRuleCuts) {
  auto p = Notenseite();
  Schwarz(*p, 0, p->height - 2, p->width - 1, p->height - 2);
  ASSERT_EQ(SavePixmapPng(*p, Pfad("Seite1.png")), 1);
  const Tools::TScanErgebnis r = Tools::Beschneide(Pfad("Seite1.png"));
  EXPECT_TRUE(r.Geschrieben);
  EXPECT_EQ(r.Wert, int(100 - 1881.0 * 3049 * 100 / (2480.0 * 3508)));
  const PictureHeader kopf = ReadPictureHeader(Pfad("Seite1.png"));
  EXPECT_EQ(kopf.width, 1881);
  EXPECT_EQ(kopf.height, 3049);
}

// Black-and-white scans go back as they came, one bit a pixel (a PNG written with 8-bit RGBA
// or a TIFF alike), and the project reads them back pixel for pixel.
TEST_F(Umschreiben, BlackAndWhiteScansAreWrittenBackWithOneBit) {
  auto blatt = Blatt(320, 400, 50, 100, 250, 300);
  blatt->Row32(200)[20] = kSchwarz;  // a speck left of the content
  const struct {
    const char* name;
    bool tiff, zuschnitt;
  } faelle[] = {{"a.png", false, true}, {"b.tif", true, true}, {"c.png", false, false}};
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    if (f.tiff)
      std::ofstream(Pfad(f.name), std::ios::binary) << fixtures::TiffBytes(*blatt);
    else
      ASSERT_EQ(SavePixmapPng(*blatt, Pfad(f.name)), 1);
    const Tools::TScanErgebnis r =
        f.zuschnitt ? Tools::Beschneide(Pfad(f.name)) : Tools::Bearbeite(Pfad(f.name));
    ASSERT_TRUE(r.Geschrieben);
    const std::string neu = PathWithoutExtension(Pfad(f.name)) + ".png";
    const PictureHeader kopf = ReadPictureHeader(neu);
    EXPECT_EQ(kopf.kind, PictureKind::Png);
    EXPECT_EQ(kopf.bitDepth, 1);
    EXPECT_EQ(kopf.colourType, 0);
    PixmapPtr erwartet =
        f.zuschnitt ? FensterKopie(*blatt, 9, 59, 282, 282) : FensterKopie(*blatt, 0, 0, 320, 400);
    if (!f.zuschnitt) erwartet->Row32(200)[20] = kWeiss;
    PixmapPtr gelesen = LadeScan(neu);
    ASSERT_TRUE(gelesen);
    gelesen = gelesen->Convert(PF_RGBA8888);
    ASSERT_EQ(gelesen->width, erwartet->width);
    ASSERT_EQ(gelesen->height, erwartet->height);
    for (int y = 0; y < erwartet->height; ++y)
      ASSERT_EQ(std::memcmp(gelesen->Row32(y), erwartet->Row32(y), 4 * size_t(erwartet->width)), 0)
          << "row " << y;
  }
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

  // The write fails (the disk takes no more bytes), and says why.
  const auto inhalt = Blatt(320, 400, 50, 100, 250, 300);  // a page the crop makes smaller
  ASSERT_EQ(SavePixmapPng(*inhalt, Pfad("Seite2.png")), 1);
  const auto vorher2 = std::filesystem::file_size(Pfad("Seite2.png"));
  {
    const fixtures::VollePlatte voll;
    EXPECT_FALSE(Tools::Beschneide(Pfad("Seite1.png")).Geschrieben);
    for (const Tools::TScanErgebnis& r :
         {Tools::Bearbeite(Pfad("Seite1.png")), Tools::Beschneide(Pfad("Seite2.png"))}) {
      EXPECT_FALSE(r.Geschrieben);
      EXPECT_EQ(r.Fehler, EFBIG);
    }
  }
  EXPECT_EQ(std::filesystem::file_size(Pfad("Seite1.png")), vorher);
  EXPECT_EQ(std::filesystem::file_size(Pfad("Seite2.png")), vorher2);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2)
      << "no temporary file left";
  auto geladen = LoadPixmapFromUrl(Pfad("Seite1.png"));
  ASSERT_TRUE(geladen);
  EXPECT_EQ(geladen->width, 60);

  // The ".png" name belongs to another file: the other scan stays, and so does this one.
  ASSERT_EQ(SavePixmapPng(*p, Pfad("Seite1.TIFF")), 1);
  EXPECT_FALSE(Tools::Beschneide(Pfad("Seite1.TIFF")).Geschrieben);
  { std::ofstream(Pfad("Seite1.tif"), std::ios::binary) << fixtures::TiffBytes(*inhalt); }
  EXPECT_EQ(Tools::Beschneide(Pfad("Seite1.tif")).Fehler, EEXIST);
  EXPECT_TRUE(std::filesystem::exists(Pfad("Seite1.tif")));
  EXPECT_TRUE(std::filesystem::exists(Pfad("Seite1.TIFF")));
  EXPECT_EQ(std::filesystem::file_size(Pfad("Seite1.png")), vorher);

  // A scan inside a ZIP archive, a missing scan and an empty page are not rewritten.
  EXPECT_FALSE(Tools::Bearbeite("zip::" + Pfad("scans.zip") + "//Seite1.png").Geschrieben);
  EXPECT_FALSE(Tools::Bearbeite(Pfad("fehlt.png")).Geschrieben);
  EXPECT_EQ(Tools::SchreibeScanNeu(*p, "zip::" + Pfad("scans.zip") + "//Seite1.png"), EROFS);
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

// On the 1-bit Bach page the rule's lower edge runs through the final fermata; the grown
// frame cuts no dark pixel connected to what lies inside.
TEST(RahmenEchteSeiten, NoMarkOfTheBachPageIsCutThrough) {
  const std::string scan = std::string(VELMORA_SCANS_DIR) + "/bach-invention1-1853.png";
  if (!std::filesystem::exists(scan)) GTEST_SKIP() << "no scans";
  PixmapPtr p = LoadPixmapFromUrl(scan);
  ASSERT_TRUE(p);
  p = p->Convert(PF_RGBA8888);
  ASSERT_EQ(p->pitch, 4 * p->width);
  const auto* px = reinterpret_cast<const uint32_t*>(p->pixels);
  const auto regel = Tools::FindeRahmen(px, p->width, p->height);
  ASSERT_GT(AngeschnittenePixel(px, p->width, p->height, regel), 0) << "the rule cuts a mark";
  const auto r = Tools::RahmenUmGanzeZeichen(px, p->width, p->height, regel);
  EXPECT_EQ(AngeschnittenePixel(px, p->width, p->height, r), 0);
  EXPECT_LE(r[0], regel[0]);
  EXPECT_LE(r[1], regel[1]);
  EXPECT_GE(r[0] + r[2], regel[0] + regel[2]);
  EXPECT_GE(r[1] + r[3], regel[1] + regel[3]);
  EXPECT_LT(int64_t(r[2]) * r[3], int64_t(p->width) * p->height) << "still a crop";
}

// The Bach page with a broken scanner line along its bottom and a stamp in a top corner, the
// way a flat-bed scanner gives them: the crop cuts what the rule cuts, no more kept.
TEST(RahmenEchteSeiten, AScannerLineAlongTheBottomIsNoMark) {
  const std::string scan = std::string(VELMORA_SCANS_DIR) + "/bach-invention1-1853.png";
  if (!std::filesystem::exists(scan)) GTEST_SKIP() << "no scans";
  PixmapPtr p = LoadPixmapFromUrl(scan);
  ASSERT_TRUE(p);
  p = p->Convert(PF_RGBA8888);
  ASSERT_EQ(p->pitch, 4 * p->width);
  const int w = p->width, h = p->height;
  Schwarz(*p, 0, h - 6, 1199, h - 3);
  Schwarz(*p, 1203, h - 5, w - 1, h - 3);
  Schwarz(*p, w - 120, 30, w - 60, 70);
  const auto* px = reinterpret_cast<const uint32_t*>(p->pixels);
  const auto regel = Tools::FindeRahmen(px, w, h);
  ASSERT_EQ(regel[1] + regel[3], h) << "the line is the rule's lower edge";
  ASSERT_LT(regel[2], w);
  EXPECT_EQ(Tools::RahmenUmGanzeZeichen(px, w, h, regel), regel);
}

TEST(RahmenEchteSeiten, SaltAndPepperScanIsCleanedAndRewrittenAsPng) {
  const std::string scan = std::string(VELMORA_SCANS_DIR) + "/elise-page1-bw.tif";
  if (!std::filesystem::exists(scan)) GTEST_SKIP() << "no scans";
  testimg::TempDir dir;
  std::filesystem::copy_file(scan, dir.Path() / "Seite1.tif");
  // As a project's page is made: writable, whatever the scan it was copied from.
  std::filesystem::permissions(dir.Path() / "Seite1.tif", std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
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

namespace {

// A page record as opening makes it, with a trim "x,y,b,h" and its turns.
TSeitenInfo Seite(int id, const std::string& trim, int dreh180 = 0, int dreh90 = 0) {
  TSeitenInfo s;
  s.ID = id;
  s.MainRect = RectAusCSV(trim);
  s.ClearRects = std::make_shared<std::vector<std::string>>();
  s.Muss180Grad = dreh180;
  s.Muss90Grad = dreh90;
  return s;
}

// A line of the project's list: page and letter, then its four page rows.
TZeilePtr Zeile(const std::string& id, int top, int start, int ende, int bottom) {
  auto z = std::make_shared<TZeile>();
  z->ID = id;
  z->Top = top, z->Start = start, z->Ende = ende, z->Bottom = bottom;
  return z;
}

// The page as the pipeline turns and trims it out of a scan.
PixmapPtr Getrimmt(const TPixmap& scan, const TSeitenInfo& s) {
  PixmapPtr p = FensterKopie(scan, 0, 0, scan.width, scan.height);
  if (s.Muss180Grad == 1) p = TurnHalf(*p);
  if (s.Muss90Grad == 1) p = TurnQuarter(*p);
  const TRect& m = *s.MainRect;
  const auto t = ComputeTrim(p->width, p->height, m.X, m.Y, m.B, m.H);
  return t ? FensterKopie(*p, t->x, t->y, t->w, t->h) : p;
}

}  // namespace

// Whichever way the page is turned, the trim cuts the same pixels out of the cropped scan as
// out of the scan before, and lines and cleaning rectangles keep their place on that page.
TEST(FolgeDemBeschnitt, TheTrimmedPageStaysTheSameWhateverTheTurns) {
  const PixmapPtr scan = testimg::Numbered(300, 200);  // every pixel different
  const struct {
    int dreh180, dreh90;
    const char* trim;  // in the turned page's pixels, inside what the crop keeps
    std::array<int, 4> ausschnitt;
  } faelle[] = {{0, 0, "60,50,120,90", {40, 30, 200, 150}},
                {1, 0, "80,40,100,110", {40, 30, 200, 150}},
                {0, 1, "40,70,120,150", {40, 30, 200, 150}},
                {1, 1, "50,70,110,140", {40, 30, 200, 150}},
                // reaching past the page: the trim ends one column short of the edge
                {0, 0, "100,40,5000,120", {40, 30, 260, 150}}};
  for (const auto& f : faelle) {
    SCOPED_TRACE(std::string(f.trim) + " " + std::to_string(f.dreh180) + std::to_string(f.dreh90));
    const auto [ax, ay, aw, ah] = f.ausschnitt;
    const PixmapPtr neu = FensterKopie(*scan, ax, ay, aw, ah);
    TSeitenInfo s = Seite(1, f.trim, f.dreh180, f.dreh90);
    s.HandWinkel = 5;
    const TRect vorher = *s.MainRect;
    s.ClearRects->push_back(std::to_string(vorher.X + 7) + "," + std::to_string(vorher.Y + 9) +
                            ",20,30");
    TZeile::GesamtListe = {Zeile("1A", vorher.Y + 1, vorher.Y + 10, vorher.Y + 40, vorher.Y + 50),
                           Zeile("2A", 3, 20, 50, 60)};
    const PixmapPtr seiteVorher = Getrimmt(*scan, s);

    const Tools::TSeitenFolge folge = Tools::FolgeDemBeschnitt(s, 300, 200, f.ausschnitt);

    EXPECT_FALSE(folge.ZuschnittGekuerzt || folge.ZuschnittZurueck || folge.ZeilenZurueck);
    EXPECT_EQ(folge.RechteckeWeg, 0);
    EXPECT_TRUE(testimg::Same(*Getrimmt(*neu, s), *seiteVorher));
    const int dx = vorher.X - s.MainRect->X, dy = vorher.Y - s.MainRect->Y;
    EXPECT_GT(dx, 0);
    EXPECT_GT(dy, 0);
    EXPECT_EQ(*s.ClearRects,
              std::vector<std::string>{std::to_string(s.MainRect->X + 7) + "," +
                                       std::to_string(s.MainRect->Y + 9) + ",20,30"});
    const TZeile& a = *TZeile::GesamtListe[0];
    EXPECT_EQ(std::vector<int>({a.Top, a.Start, a.Ende, a.Bottom}),
              std::vector<int>(
                  {vorher.Y + 1 - dy, vorher.Y + 10 - dy, vorher.Y + 40 - dy, vorher.Y + 50 - dy}));
    const TZeile& b = *TZeile::GesamtListe[1];  // another page's line
    EXPECT_EQ(std::vector<int>({b.Top, b.Start, b.Ende, b.Bottom}),
              std::vector<int>({3, 20, 50, 60}));
    EXPECT_EQ(s.HandWinkel, 5);
    EXPECT_EQ(s.AktBisZeilenNoetig, 1);
  }
  TZeile::GesamtListe.clear();
}

// The scan 1000 x 800 cropped to x 100..799, y 60..659. Positions that reach past what is
// kept are clipped to it; a trim with nothing left is reset, and lines and rectangles that
// were placed on it go with it; a line whose staff is cut away takes the page's lines.
TEST(FolgeDemBeschnitt, WhatCannotFollowIsClippedOrReset) {
  const std::array<int, 4> ausschnitt{100, 60, 700, 600};
  const struct {
    const char* fall;
    const char* trim;
    std::vector<std::string> rechtecke;
    std::vector<int> zeile;  // Top, Start, Ende, Bottom of line 1A
    int weit, hoch, winkel;
    // afterwards
    const char* trimNachher;
    std::vector<std::string> rechteckeNachher;
    std::vector<int> zeileNachher;  // empty: the page's lines are gone
    int weitNachher, hochNachher, winkelNachher;
    Tools::TSeitenFolge folge;
  } faelle[] = {
      {"trim over the left edge",
       "50,100,400,300",
       {"60,120,100,50", "20,120,60,50"},
       {101, 130, 200, 399},
       400,
       300,
       8,
       "0,40,350,300",
       {"0,60,60,50"},
       {41, 70, 140, 339},
       350,
       300,
       7,
       {true, false, false, 1}},
      {"trim wholly in the right margin",
       "820,100,150,300",
       {"830,150,20,20"},
       {101, 130, 200, 399},
       148,
       300,
       4,
       "0,0,0,0",
       {},
       {},
       700,
       600,
       19,
       {false, true, true, 1}},
      {"untrimmed, a line's limits reach past the kept rows",
       "0,0,0,0",
       {"0,0,1000,800"},
       {20, 80, 300, 790},
       1000,
       800,
       -10,
       "0,0,0,0",
       {"0,0,700,600"},
       {0, 20, 240, 600},
       700,
       600,
       -7,
       {false, false, false, 0}},
      {"untrimmed, a staff above the kept rows",
       "0,0,0,0",
       {},
       {5, 10, 55, 100},
       996,
       800,
       0,
       "0,0,0,0",
       {},
       {},
       700,
       600,
       0,
       {false, false, true, 0}},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.fall);
    TSeitenInfo s = Seite(3, f.trim);
    *s.ClearRects = f.rechtecke;
    s.Weit = f.weit, s.Hoch = f.hoch, s.HandWinkel = f.winkel;
    s.AnzahlZeilen = 1;
    const auto& z = f.zeile;
    TZeile::GesamtListe = {Zeile("2A", 1, 2, 3, 4), Zeile("3A", z[0], z[1], z[2], z[3])};

    const Tools::TSeitenFolge folge = Tools::FolgeDemBeschnitt(s, 1000, 800, ausschnitt);

    EXPECT_EQ(folge.ZuschnittGekuerzt, f.folge.ZuschnittGekuerzt);
    EXPECT_EQ(folge.ZuschnittZurueck, f.folge.ZuschnittZurueck);
    EXPECT_EQ(folge.ZeilenZurueck, f.folge.ZeilenZurueck);
    EXPECT_EQ(folge.RechteckeWeg, f.folge.RechteckeWeg);
    const TRect& m = *s.MainRect;
    EXPECT_EQ(IntArrayZuCSV({m.X, m.Y, m.B, m.H}), f.trimNachher);
    EXPECT_EQ(*s.ClearRects, f.rechteckeNachher);
    ASSERT_EQ(TZeile::GesamtListe.size(), f.zeileNachher.empty() ? 1u : 2u);
    EXPECT_EQ(TZeile::GesamtListe[0]->Start, 2) << "another page's line stays";
    if (f.zeileNachher.empty()) {
      EXPECT_EQ(s.AnzahlZeilen, 0);
    } else {
      const TZeile& a = *TZeile::GesamtListe[1];
      EXPECT_EQ(std::vector<int>({a.Top, a.Start, a.Ende, a.Bottom}), f.zeileNachher);
      EXPECT_EQ(s.AnzahlZeilen, 1);
    }
    EXPECT_EQ(s.Weit, f.weitNachher);
    EXPECT_EQ(s.Hoch, f.hochNachher);
    EXPECT_EQ(s.HandWinkel, f.winkelNachher);
  }
  TZeile::GesamtListe.clear();
}

// A page nobody trimmed, framed or cleaned stays so; only its size follows the smaller scan
// (a page not yet loaded has none to follow).
TEST(FolgeDemBeschnitt, AnUntouchedPageStaysUntouched) {
  for (const int weit : {0, 1000}) {
    SCOPED_TRACE(weit);
    TSeitenInfo s = Seite(1, "0,0,0,0");
    s.Weit = weit, s.Hoch = weit ? 800 : 0;
    TZeile::GesamtListe.clear();
    const Tools::TSeitenFolge folge = Tools::FolgeDemBeschnitt(s, 1000, 800, {100, 60, 700, 600});
    EXPECT_FALSE(folge.ZuschnittGekuerzt || folge.ZuschnittZurueck || folge.ZeilenZurueck);
    EXPECT_EQ(folge.RechteckeWeg, 0);
    const TRect& m = *s.MainRect;
    EXPECT_EQ(IntArrayZuCSV({m.X, m.Y, m.B, m.H}), "0,0,0,0");
    EXPECT_TRUE(s.ClearRects->empty());
    EXPECT_TRUE(TZeile::GesamtListe.empty());
    EXPECT_EQ(s.AnzahlZeilen, 0);
    EXPECT_EQ(s.HandWinkel, 0);
    EXPECT_EQ(s.Weit, weit ? 700 : 0);
    EXPECT_EQ(s.Hoch, weit ? 600 : 0);
  }
}
