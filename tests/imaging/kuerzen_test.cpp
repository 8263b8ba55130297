/*
 * Tests that cut-out bands remove rows from a line picture and move the staff system's start row
 * up. KuerzeBild gives, for each source row, the row it lands on, plus the new height and staff
 * offset. KuerzeUndVerdichte applies those cuts to the pixels. BeschneideZeileJetzt picks a line's
 * own bands or, in score mode, the shared ones, and queues the result for saving. Band Y values
 * count from the staff start row.
 */
#include "imaging/kuerzen.h"

#include <gtest/gtest.h>

#include <vector>

#include "helpers.h"
#include "imaging/saving.h"
#include "model/globals.h"
#include "model/settings.h"

namespace {

// Bands as (slot, Y, H); slots not named hold no band (H 0).
struct B {
  int slot, y, h;
};
std::array<TRectPtr, 4> Felder(std::initializer_list<B> bands) {
  std::array<TRectPtr, 4> f{};
  // Slots 1 to 3 start with H 0, so they hold no band; slot 0 stays null.
  for (int k = 1; k <= 3; ++k) f[k] = std::make_shared<TRect>(), f[k]->Set(15, 0, 100, 0);
  for (const B& b : bands) f[b.slot]->Y = b.y, f[b.slot]->H = b.h;
  return f;
}

// The source row that a result row holds (the numbered picture keeps y in bits 12..23).
int Quelle(const TPixmap& p, int y) { return int((p.Row32(y)[0] >> 12) & 0xFFF); }

}  // namespace

TEST(Kuerzen, BandsCutRowsAndMoveTheStaffSystem) {
  // A line picture of 100 rows whose staff system starts at row 30.
  struct Fall {
    const char* name;
    std::initializer_list<B> bands;
    int hoehe, offsetKurz;
    std::vector<std::pair<int, int>> rows;  // (result row, source row)
  };
  // Worked case "above": Y -20, H 10 from staff row 30 cuts rows 10..19. That leaves 90 rows,
  // moves the staff to row 20, and maps source row 20 to row 10.
  const Fall faelle[] = {
      {"none", {}, 100, 30, {{0, 0}, {99, 99}}},
      {"above", {{1, -20, 10}}, 90, 20, {{9, 9}, {10, 20}, {89, 99}}},
      {"inside only", {{2, 5, 5}}, 95, 30, {{34, 34}, {35, 40}}},
      {"below only", {{3, 40, 10}}, 90, 30, {{69, 69}, {70, 80}}},
      {"three",
       {{1, -20, 10}, {2, 5, 5}, {3, 40, 10}},
       75,
       20,
       {{10, 20}, {24, 34}, {25, 40}, {54, 69}, {55, 80}, {74, 99}}},
      {"above the picture", {{1, -40, 5}}, 100, 30, {{0, 0}}},
      {"reaching above row 0", {{1, -35, 10}}, 95, 25, {{0, 5}}},
      {"reaching below", {{2, 5, 5}, {3, 60, 20}}, 85, 30, {{35, 40}, {84, 89}}},
      {"first band from row 0 to below", {{1, -30, 200}}, 100, 30, {{99, 99}}},
      {"one row would stay", {{1, -30, 1}, {3, -28, 200}}, 100, 30, {{0, 0}, {1, 1}}},
      {"overlapping", {{2, 5, 15}, {3, 15, 15}}, 75, 30, {{34, 34}, {35, 60}}},
      {"one inside another", {{2, 5, 26}, {3, 10, 5}}, 74, 30, {{35, 61}}},
      {"unordered", {{1, 10, 5}, {2, -20, 10}}, 85, 20, {{10, 20}, {29, 39}, {30, 45}}},
  };
  for (const Fall& f : faelle) {
    TGekuerzt g = KuerzeBild(100, 30, Felder(f.bands));
    // Zeilen has one entry per source row, whatever the kept height.
    ASSERT_EQ(g.Zeilen.size(), 100u) << f.name;
    EXPECT_EQ(g.Hoehe, f.hoehe) << f.name;
    EXPECT_EQ(g.OffsetKurz, f.offsetKurz) << f.name;
    for (auto [r, q] : f.rows) EXPECT_EQ(g.Zeilen[size_t(r)], q) << f.name << " row " << r;
  }
}

TEST(Kuerzen, ResultHasTheKeptHeightAndAWidthOfFour) {
  auto p = testimg::Numbered(11, 100);
  int offsetKurz = -1;
  // Two bands of 10 leave 80 rows. Only the band above the staff moves its start, from 30 to 20.
  auto r = KuerzeUndVerdichte(*p, 30, Felder({{1, -20, 10}, {3, 40, 10}}), 0, 0, offsetKurz);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->width, 8);
  EXPECT_EQ(r->height, 80);
  EXPECT_EQ(offsetKurz, 20);
  EXPECT_EQ(Quelle(*r, 79), 99);
  // Empty pictures pass through without a row read or written.
  for (auto e : {TPixmap::Make(0, 50), TPixmap::Make(12, 0)}) {
    r = KuerzeUndVerdichte(*e, 30, Felder({{1, -20, 10}, {3, 5, 10}}), 100, 1000, offsetKurz);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->width * r->height, 0);
  }
}

class BeschneideZeile : public ::testing::Test {
 protected:
  void SetUp() override {
    ProjektPfad = "/nirgends/";
    LeereSpeicherListe();
    // Fresh shared bands have every field zero, so score mode sees no band until a test sets one.
    for (int k = 1; k <= 3; ++k) TSeitenInfo::KuerzenFeld[k] = std::make_shared<TRect>();
    z.ID = "2C";
    z.OffsetY = 30;
    z.KuerzenFeld = Felder({{1, -20, 10}, {2, 5, 5}});
  }
  void TearDown() override {
    LeereSpeicherListe();
    ProjektIni = std::make_unique<TIniDocument>();
    // Nulling the shared bands keeps them from leaking into later tests.
    for (int k = 1; k <= 3; ++k) TSeitenInfo::KuerzenFeld[k] = nullptr;
    ProjektPfad.clear();
  }
  TZeile z;
};

TEST_F(BeschneideZeile, OwnBandsOrTheSharedOnesInScoreMode) {
  auto p = testimg::Numbered(40, 100);
  // The line's own bands, 10 rows above and 5 inside, leave 85 rows and offset 20. One PNG named
  // after the line ID waits in the save list.
  auto r = BeschneideZeileJetzt(z, p);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->height, 85);
  EXPECT_EQ(z.OffsetKurz, 20);
  EXPECT_TRUE(TSaving::Liste.Pending("/nirgends/part/kurz2C.png"));
  EXPECT_EQ(TSaving::Liste.Count(), 1);

  // Score mode follows the shared bands alone, also while none is set.
  z.PartiturAn = 1;
  r = BeschneideZeileJetzt(z, p);
  EXPECT_EQ(r->height, 100);
  EXPECT_EQ(z.OffsetKurz, 30);
  // A band below the staff cuts 10 rows but leaves the offset at 30.
  TSeitenInfo::KuerzenFeld[3]->Y = 40;
  TSeitenInfo::KuerzenFeld[3]->H = 10;
  r = BeschneideZeileJetzt(z, p);
  EXPECT_EQ(r->height, 90);
  EXPECT_EQ(z.OffsetKurz, 30);
  EXPECT_TRUE(testimg::Same(*p, *testimg::Numbered(40, 100))) << "the cut picture stays";
}

TEST_F(BeschneideZeile, CompactsOnlyBetween50And100) {
  // Transparent white with a few ink columns: compaction makes it narrower.
  auto p = TPixmap::Make(200, 60);
  p->ClearPixels(0x00FFFFFFu);
  for (int x = 10; x < 200; x += 37)
    for (int y = 1; y < 60; ++y) p->Row32(y)[x] = 0xFF000000u;
  // With no bands the height stays 60, so only compaction can change the size.
  z.KuerzenFeld = Felder({});
  for (auto [wert, schmaler] : std::initializer_list<std::pair<const char*, bool>>{
           {"", false}, {"0", false}, {"49", false}, {"101", false}, {"50", true}, {"100", true}}) {
    ProjektIni->Set("General", "Konzentration", wert);
    auto r = BeschneideZeileJetzt(z, p);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->width < 200, schmaler) << "Konzentration " << wert;
    EXPECT_EQ(r->height, 60);
  }
}

TEST(CopyGanzePixelReihe, CopiesUpwardOnlyAndCountsOn) {
  auto p = testimg::Numbered(6, 10);
  int von = 5, nach = 2;
  // Row 5 is copied onto row 2, and both counters advance by one.
  CopyGanzePixelReihe(*p, von, nach);
  EXPECT_EQ(Quelle(*p, 2), 5);
  EXPECT_EQ(von, 6);
  EXPECT_EQ(nach, 3);
  von = 3, nach = 7;
  // With von below nach nothing is copied, so row 7 keeps its own row.
  CopyGanzePixelReihe(*p, von, nach);
  EXPECT_EQ(Quelle(*p, 7), 7);
  von = 50, nach = 1;  // outside the picture: only the counting
  CopyGanzePixelReihe(*p, von, nach);
  EXPECT_EQ(von, 51);
}
