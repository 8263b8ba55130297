#include "imaging/konzentration.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "helpers.h"
#include "imaging/contrast.h"
#include "model/records.h"

namespace {

constexpr uint32_t kLeer = 0x00FFFFFFu;

// A line of width w and height h on transparent white: five staff lines across (rows 10,
// 14, ..., 26) and a dense note column at each x of `notes` (rows 2 .. 16).
PixmapPtr Zeile(int w, int h, std::initializer_list<int> notes) {
  auto p = TPixmap::Make(w, h);
  p->ClearPixels(kLeer);
  for (int k = 0; k < 5; ++k)
    for (int x = 0; x < w; ++x) p->Row32(10 + 4 * k)[x] = kSchwarz;
  for (int x : notes)
    for (int y = 2; y <= 16; ++y) p->Row32(y)[x] = testimg::Grey(60 + x % 100);
  return p;
}

// A line 600 x 60 on the given paper: five one-pixel staff lines (rows 20, 24, ..., 36) and
// eight dark note blobs with stems. `papier` gives the paper pixel at (x, y).
template <class Papier>
PixmapPtr NotenZeile(Papier papier) {
  constexpr int w = 600, h = 60;
  auto p = TPixmap::Make(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p->Row32(y)[x] = papier(x, y);
  for (int k = 0; k < 5; ++k)
    for (int x = 0; x < w; ++x) p->Row32(20 + 4 * k)[x] = kSchwarz;
  for (int n = 0; n < 8; ++n) {
    const int x0 = 40 + 70 * n, y0 = 14 + 3 * (n % 5);
    for (int y = y0; y < y0 + 7; ++y)
      for (int x = x0; x < x0 + 9; ++x) p->Row32(y)[x] = testimg::Grey(10 + 4 * n);
    for (int y = y0 - 12; y < y0; ++y) p->Row32(y)[x0 + 8] = testimg::Grey(30);  // the stem
  }
  return p;
}

// Mottled paper that the default white point leaves opaque: greys 228 to 250, with about
// one pixel in six light enough to have become transparent white. Fixed for a seed.
uint32_t GrauesPapier(int x, int y) {
  uint32_t z = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u;
  z ^= z >> 13;
  z *= 0x5bd1e995u;
  z ^= z >> 15;
  return z % 6 == 0 ? kLeer : testimg::Grey(228 + int(z % 23));
}

// The pixels darker than 128 that lie off the staff rows: the notes.
int NotenPixel(const TPixmap& p) {
  int n = 0;
  for (int y = 0; y < p.height; ++y) {
    const bool linie = y >= 20 && y <= 36 && (y - 20) % 4 == 0;
    for (int x = 0; x < p.width && !linie; ++x) {
      const uint32_t v = p.Row32(y)[x];
      n += v != kLeer && (v & 0xFFu) < 128;
    }
  }
  return n;
}

// Column x of a picture as a vector, to compare columns of source and result.
std::vector<uint32_t> Spalte(const TPixmap& p, int x) {
  std::vector<uint32_t> c;
  for (int y = 0; y < p.height; ++y) c.push_back(p.Row32(y)[x]);
  return c;
}

}  // namespace

TEST(Konzentration, KeepsTheNoteRunsGrownEvenlyToTheTarget) {
  // Counts: 5 in every column, 20 at the notes. The search settles on 5, which marks the four
  // note columns; growth widens each by 12 on both sides until 100 columns are marked.
  auto p = Zeile(200, 40, {20, 60, 100, 140});
  {
    auto q = Konzentration::Konzentriere(*p, 50, 0);
    ASSERT_TRUE(q);
    EXPECT_EQ(q->width, 100);
    EXPECT_EQ(q->height, 40);
    int n = 0;
    for (int run : {8, 48, 88, 128})
      for (int x = run; x < run + 25; ++x) EXPECT_EQ(Spalte(*q, n++), Spalte(*p, x)) << x;
  }
  // Above 50 the target is that share of the narrowest page: 50% of 200 is the same target.
  auto q = Konzentration::Konzentriere(*p, 100, 100);
  EXPECT_EQ(q->width, 100);
  EXPECT_EQ(Konzentration::Bis, 39);
  EXPECT_EQ(Konzentration::Von, 1);
}

TEST(Konzentration, NarrowestPageOfTheProjectSetsTheTarget) {
  auto p = Zeile(200, 40, {20, 60, 100, 140});
  TSeitenInfo::MaxSeiten = 2;
  TSeitenInfo::Seite[1] = std::make_shared<TSeitenInfo>();
  TSeitenInfo::Seite[2] = std::make_shared<TSeitenInfo>();
  TSeitenInfo::Seite[1]->Weit = 400;
  TSeitenInfo::Seite[2]->Weit = 123;             // rounded down to 120
  auto q = Konzentration::Konzentriere(*p, 75);  // 90 columns
  EXPECT_GE(q->width, 87);
  EXPECT_LE(q->width, 92);
  TSeitenInfo::Seite[1] = TSeitenInfo::Seite[2] = nullptr;
  TSeitenInfo::MaxSeiten = 0;
}

TEST(Konzentration, NeverNarrowerThanTheTarget) {
  // Staff lines everywhere and scattered notes: whatever the share, the result keeps at least
  // the target (less the three edge columns that never reach the result).
  auto p = Zeile(301, 30, {3, 40, 41, 42, 90, 150, 151, 260, 297});
  for (int percent : {50, 60, 75, 90, 100}) {
    const int target = 301 * percent / 100;
    auto q = Konzentration::Konzentriere(*p, percent, 301);
    EXPECT_GE(q->width, std::min(target, 298) - 3) << percent;
    EXPECT_LE(q->width, target + 2) << percent;
  }
  // A target wider than the line keeps every column but 0, w - 2 and w - 1.
  auto q = Konzentration::Konzentriere(*p, 100, 2000);
  EXPECT_EQ(q->width, 298);
  EXPECT_EQ(Spalte(*q, 0), Spalte(*p, 1));
}

TEST(Konzentration, OnlyTransparentWhiteIsEmpty) {
  // Opaque white columns count as ink and are kept like notes.
  auto p = TPixmap::Make(100, 20);
  p->ClearPixels(kLeer);
  for (int y = 0; y < 20; ++y) p->Row32(y)[70] = 0xFFFFFFFFu;
  for (int x : {30, 31, 32})
    for (int y = 5; y < 15; ++y) p->Row32(y)[x] = kSchwarz;
  auto q = Konzentration::Konzentriere(*p, 20, 0);  // 20 columns
  ASSERT_GE(q->width, 18);
  bool weiss = false;
  for (int x = 0; x < q->width; ++x) weiss |= q->Row32(5)[x] == 0xFFFFFFFFu;
  EXPECT_TRUE(weiss) << "the opaque white column stays";
}

TEST(Konzentration, EmptyOrTinyPicturesGiveNoColumns) {
  auto leer = TPixmap::Make(120, 30);
  leer->ClearPixels(kLeer);
  struct Fall {
    PixmapPtr p;
    int percent, schmal;
  };
  for (const Fall& f : {Fall{leer, 100, 400}, Fall{leer, 50, 0}, Fall{TPixmap::Make(0, 30), 80, 0},
                        Fall{TPixmap::Make(40, 0), 80, 40}, Fall{TPixmap::Make(3, 9), 100, 99996},
                        Fall{TPixmap::Make(2, 9), 50, 0}}) {
    auto q = Konzentration::Konzentriere(*f.p, f.percent, f.schmal);
    ASSERT_TRUE(q);
    EXPECT_EQ(q->width, 0) << f.p->width << "x" << f.p->height;
    EXPECT_EQ(q->height, f.p->height);
  }
}

TEST(Konzentration, UnknownPageWidthFallsBackToTheLinesOwn) {
  // A page whose width is still 0 must not wipe the line out.
  auto p = Zeile(200, 40, {20, 60, 100, 140});
  EXPECT_EQ(Konzentration::Konzentriere(*p, 50, 0)->width, 100);
  EXPECT_EQ(Konzentration::Konzentriere(*p, 100, 0)->width, 197);
}

TEST(Konzentration, BareStaffIsKeptNotDropped) {
  // Every column holds the same five staff pixels: no threshold separates them, and the
  // plain search would keep no column at all. The inked columns stay instead.
  auto p = Zeile(200, 40, {});
  auto q = Konzentration::Konzentriere(*p, 50, 0);
  ASSERT_TRUE(q);
  EXPECT_EQ(q->width, 197);  // columns 1 .. w - 3
  EXPECT_EQ(Spalte(*q, 0), Spalte(*p, 1));
}

TEST(Konzentration, ColumnHelpers) {
  auto p = Zeile(10, 30, {4});
  EXPECT_EQ(Konzentration::GetVertikalInfo(4, 1, 29, *p), 15 + 3);  // note rows + 3 staff rows
  EXPECT_EQ(Konzentration::GetVertikalInfo(3, 1, 29, *p), 5);
  EXPECT_EQ(Konzentration::GetVertikalInfo(4, 1, 0, *p), 0);
  EXPECT_EQ(Konzentration::GetVertikalInfo(99, 1, 29, *p), 0);
  EXPECT_EQ(Konzentration::GetVertikalInfo(4, 20, 100, *p),
            2);  // rows 22, 26; the rest lie outside

  auto q = TPixmap::Make(10, 30);
  q->ClearPixels(0xFF808080u);
  Konzentration::BaueEin(7, 4, *p, *q);
  EXPECT_EQ(q->Row32(0)[7], 0xFF808080u) << "transparent white leaves the target alone";
  EXPECT_EQ(q->Row32(22)[7], kSchwarz);
  EXPECT_EQ(q->Row32(3)[7], p->Row32(3)[4]);
  Konzentration::BaueEin(70, 4, *p, *q);  // outside: ignored
}

TEST(Konzentration, EdgeColumnsNeverReachTheResult) {
  auto p = TPixmap::Make(8, 5);
  p->ClearPixels(kLeer);
  for (int x = 0; x < 8; ++x) p->Row32(2)[x] = testimg::Grey(10 * x);
  Konzentration::NehmeDieseZeile.assign(8, 1);
  auto q = Konzentration::BaueNeueZeile(*p);
  ASSERT_EQ(q->width, 5);  // columns 1..5
  for (int x = 0; x < 5; ++x) EXPECT_EQ(q->Row32(2)[x], testimg::Grey(10 * (x + 1)));
}

TEST(Konzentration, GreyPaperKeepsEveryNoteAndDropsBarePaper) {
  // Paper that stays opaque is no ink: the columns dropped are those of bare paper, the
  // same as on clean paper, and every note pixel is still there.
  const PixmapPtr grau = NotenZeile(GrauesPapier);
  const PixmapPtr sauber = NotenZeile([](int, int) { return kLeer; });
  ASSERT_EQ(NotenPixel(*grau), NotenPixel(*sauber));

  auto q = Konzentration::Konzentriere(*sauber, 100, 400);
  const std::vector<uint8_t> sauberGenommen = Konzentration::NehmeDieseZeile;
  EXPECT_GE(q->width, 397);
  EXPECT_LE(q->width, 402);
  EXPECT_EQ(NotenPixel(*q), NotenPixel(*sauber));

  q = Konzentration::Konzentriere(*grau, 100, 400);
  EXPECT_GE(q->width, 397);
  EXPECT_LE(q->width, 402);
  EXPECT_EQ(NotenPixel(*q), NotenPixel(*grau)) << "note pixels lost on grey paper";
  EXPECT_EQ(Konzentration::NehmeDieseZeile, sauberGenommen) << "the paper chose the columns";
}

TEST(Konzentration, InkLimitFollowsThePaper) {
  // Clean paper, and clean paper with a few light ink edges or an opaque white column: every
  // pixel but transparent white is ink, as it always was. Paper that stays opaque: ink is a
  // quarter darker than its median grey.
  struct Fall {
    const char* name;
    uint32_t (*papier)(int x, int y);
    int grenze;
  };
  const Fall faelle[] = {
      {"clean", [](int, int) { return kLeer; }, Konzentration::kAlleTinte},
      {"light edges", [](int x, int y) { return (x + y) % 10 == 0 ? testimg::Grey(200) : kLeer; },
       Konzentration::kAlleTinte},
      {"opaque white column", [](int x, int) { return x == 70 ? 0xFFFFFFFFu : kLeer; },
       Konzentration::kAlleTinte},
      {"grey 240", [](int, int) { return testimg::Grey(240); }, 180},
      {"mottled", GrauesPapier, 239 - 239 / 4},
      {"a quarter opaque", [](int x, int) { return x % 4 == 0 ? testimg::Grey(232) : kLeer; },
       232 - 58},
  };
  for (const Fall& f : faelle) {
    const PixmapPtr p = NotenZeile(f.papier);
    std::vector<const uint32_t*> rows;
    for (int y = 0; y < p->height; ++y) rows.push_back(p->Row32(y));
    EXPECT_EQ(Konzentration::Tintengrenze(rows, p->width), f.grenze) << f.name;
  }
  auto p = NotenZeile([](int, int) { return testimg::Grey(240); });
  EXPECT_EQ(Konzentration::GetVertikalInfo(0, 1, 59, *p, 180), 5);       // the staff
  EXPECT_EQ(Konzentration::GetVertikalInfo(0, 1, 59, *p), 59);           // every opaque pixel
  EXPECT_EQ(Konzentration::GetVertikalInfo(44, 1, 59, *p, 180), 7 + 4);  // a blob on a line
}

TEST(Konzentration, RealGreyScanCompactsAsItsCleanTwin) {
  // A real scan of grey paper: the default white point leaves its paper opaque. A band of it
  // compacts to the target and keeps nearly the columns that the same band keeps when a
  // lower white point has made its paper transparent (they differ only by light ink edges).
  const std::string scan = std::string(VELMORA_SCANS_DIR) + "/elise-page1.png";
  if (!std::filesystem::exists(scan)) GTEST_SKIP() << "no scans at " << VELMORA_SCANS_DIR;
  const PixmapPtr roh = LoadPixmapFromUrl(scan);
  ASSERT_TRUE(roh);
  const PixmapPtr grau = ClearPixmapFrom(*roh, 255, 5, 250);
  const PixmapPtr sauber = ClearPixmapFrom(*roh, 255, 5, 200);
  ASSERT_TRUE(grau && sauber);
  const PixmapPtr bandGrau = grau->Window(0, 850, grau->width, 400)->Copy();
  const PixmapPtr bandSauber = sauber->Window(0, 850, sauber->width, 400)->Copy();
  const int ziel = grau->width * 8 / 10;

  const PixmapPtr q = Konzentration::Konzentriere(*bandSauber, 100, ziel);
  const std::vector<uint8_t> sauberGenommen = Konzentration::NehmeDieseZeile;
  EXPECT_LE(std::abs(q->width - ziel), 3);
  EXPECT_LE(std::abs(Konzentration::Konzentriere(*bandGrau, 100, ziel)->width - ziel), 3);
  size_t gleich = 0;
  for (size_t x = 0; x < sauberGenommen.size(); ++x)
    gleich += Konzentration::NehmeDieseZeile[x] == sauberGenommen[x];
  EXPECT_GE(gleich * 100, sauberGenommen.size() * 95);
}
