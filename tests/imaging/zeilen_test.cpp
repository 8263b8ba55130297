/*
 * Tests the line-cutting helpers. AutoSchrumpf trims a picture to its ink with a margin.
 * HeileZeile repairs a line's Top, Start, Ende and Bottom against the trim rectangle and picture
 * height, or refuses the line. SchneideZeile cuts a line's window from a page and reports where
 * the staff begins in the cut. The Nachbereitung_ fixture then runs Nachbereitung and AddContents
 * on a trimmed page, checking the repaired limits, the stored line list and settings, and the
 * pictures queued in TSaving::Liste; pages come from Seite, so every ink row is known exactly.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "fixtures/synthetic_page.h"
#include "helpers.h"
#include "imaging/saving.h"
#include "imaging/state.h"
#include "imaging/zeilen_schneiden.h"
#include "model/globals.h"
#include "model/settings.h"

namespace {

// Transparent white, what a page is cleared to; the tests expect AutoSchrumpf to treat it as
// empty.
constexpr uint32_t kLeer = 0x00FFFFFFu;
// Opaque black, the colour of every staff line Seite draws.
constexpr uint32_t kSchwarz = 0xFF000000u;

// A finished page (after contrast): transparent white with staff systems of five lines,
// 10 rows apart, whose first lines lie at the given picture rows (cut at the bottom edge).
PixmapPtr Seite(int w, int h, std::initializer_list<int> systems) {
  auto p = TPixmap::Make(w, h);
  p->ClearPixels(kLeer);
  // Lines that would fall on or past row h are left out, so a system near the bottom is cut short.
  for (int top : systems)
    for (int k = 0; k < 5 && top + 10 * k < h; ++k)
      for (int x = 5; x < w - 5; ++x) p->Row32(top + 10 * k)[x] = kSchwarz;
  return p;
}

TZeile Linie(int top, int start, int ende, int bottom) {
  TZeile z;
  z.Top = top, z.Start = start, z.Ende = ende, z.Bottom = bottom;
  return z;
}

}  // namespace

TEST(AutoSchrumpf, KeepsTwoRowsAboveAndOneBelowTheInk) {
  // The top is 20 - 2 = 18, and the last ink is the grey at row 55, kept with one row below: rows
  // 18..56.
  auto p = Seite(12, 60, {20});   // ink rows 20, 30, 40, 50
  // Were opaque white counted as ink, the top would be 5 - 2 = 3 instead of 18.
  p->Row32(5)[3] = 0xFFFFFFFFu;   // opaque white is empty
  p->Row32(55)[3] = 0xFF808080u;  // grey is ink
  int top = -1;
  auto q = AutoSchrumpf(*p, top, 1);
  EXPECT_EQ(top, 18);
  EXPECT_EQ(q->height, 57 - 18);  // rows 18 .. 56
  EXPECT_EQ(q->width, 12);
  EXPECT_EQ(q->Row32(55 - 18)[3], 0xFF808080u);

  auto leer = TPixmap::Make(7, 9);
  leer->ClearPixels(kLeer);
  q = AutoSchrumpf(*leer, top, 1);
  EXPECT_EQ(top, 0);
  EXPECT_EQ(q->height, 2) << "no ink: the first two rows";
  // A 0 x 0 picture gives an empty result, not the two-row fallback.
  q = AutoSchrumpf(*TPixmap::Make(0, 0), top, 1);
  EXPECT_EQ(q->height, 0);

  // Ink at row 1 would put the top at -1, so it is held at 0; with a third argument of 2 the width
  // is trimmed as well, where 1 kept all 12 columns.
  auto ecke = Seite(12, 10, {1});   // ink in row 1
  q = AutoSchrumpf(*ecke, top, 2);  // columns 5..6 hold ink: 3..7 kept
  EXPECT_EQ(top, 0);
  EXPECT_EQ(q->width, 5);
}

TEST(Heilen, RepairsOrRefusesTheLimits) {
  TRect trim;
  trim.Set(0, 20, 500, 600);  // limit = 20 + 600 - 2 = 618
  struct Fall {
    const char* name;
    TZeile in;
    int ok;
    TZeile out;
  };
  // The cases trace the repairs. Top is raised to the trim's top + 1 (10 → 21). Start sits at
  // least 5 below Top (52 → 55). Ende lies at least 25 below Start (70 → 85) and at least 5 above
  // Bottom (102 → 97). Bottom is held at the limit 618. A line is refused when all limits are 0,
  // when the repair leaves Ende above Start (75 < 120), or when Ende reaches the limit.
  const Fall faelle[] = {
      {"placeholder", Linie(0, 0, 0, 0), 0, Linie(0, 0, 0, 0)},
      {"sound", Linie(50, 60, 100, 150), 1, Linie(50, 60, 100, 150)},
      {"top above the trim", Linie(10, 60, 100, 150), 1, Linie(21, 60, 100, 150)},
      {"start touching top", Linie(50, 52, 100, 150), 1, Linie(50, 55, 100, 150)},
      {"too small", Linie(50, 60, 70, 150), 1, Linie(50, 60, 85, 150)},
      {"bottom overlapping the staff", Linie(50, 60, 100, 102), 1, Linie(50, 60, 97, 102)},
      {"staff pulled far up", Linie(50, 120, 130, 80), 0, Linie(50, 120, 75, 80)},
      {"bottom past the page", Linie(50, 60, 100, 99999), 1, Linie(50, 60, 100, 618)},
      {"top at the end", Linie(616, 617, 618, 99999), 0, Linie(616, 617, 618, 99999)},
      {"start at the end", Linie(500, 617, 616, 99999), 0, Linie(500, 617, 616, 99999)},
      {"end at the end", Linie(500, 520, 618, 99999), 0, Linie(500, 520, 618, 99999)},
  };
  for (const Fall& f : faelle) {
    TZeile z = f.in;
    EXPECT_EQ(HeileZeile(z, &trim, 1200, 9999), f.ok) << f.name;
    EXPECT_EQ(std::tie(z.Top, z.Start, z.Ende, z.Bottom),
              std::tie(f.out.Top, f.out.Start, f.out.Ende, f.out.Bottom))
        << f.name;
    // FileBreit takes the given width only when the line is accepted, and is 0 otherwise.
    EXPECT_EQ(z.FileBreit, f.ok ? 1200 : 0) << f.name;
  }
  // Trimmed from row 0 (or untrimmed): the limit comes from the working picture's height.
  trim.Set(0, 0, 500, 600);
  TZeile z = Linie(50, 60, 100, 99999);
  // The limit is then the working picture's height less 2: 300 - 2 = 298.
  EXPECT_EQ(HeileZeile(z, &trim, 800, 300), 1);
  EXPECT_EQ(z.Bottom, 298);
  z = Linie(50, 60, 100, 99999);
  // With no trim rectangle and a 90-row picture, the same rule puts the limit at 88, above Ende
  // 100, so the line is refused.
  EXPECT_EQ(HeileZeile(z, nullptr, 800, 90), 0);
}

TEST(SchneideZeile, CutsTheWindowAndFindsTheStaff) {
  // Page rows are picture rows + 20 (a trim from row 20). Systems at picture rows 100, 300.
  auto page = Seite(403, 600, {100, 300});
  // Page rows 80..270 are picture rows 60..250; the only ink there is the system at 100..140, so
  // the cut shrinks to it with two rows above and one below.
  TZeilenSchnitt s = SchneideZeile(*page, Linie(80, 120, 160, 270), 20);
  EXPECT_EQ(s.Bild->width, 400);
  EXPECT_EQ(s.Bild->height, 44);  // picture rows 98 .. 141
  EXPECT_EQ(s.Bild->Row32(2)[5], kSchwarz);
  EXPECT_EQ(s.OffsetY, 2);  // (120 - 80) - 38

  // Page rows 270..620 are picture rows 250..600, clipped to the page's 600 rows; the system at
  // 300 gives rows 298..341, and OffsetY is 300 - 298 = 2.
  s = SchneideZeile(*page, Linie(270, 320, 380, 620), 20);
  EXPECT_EQ(s.Bild->height, 44);
  EXPECT_EQ(s.OffsetY, 2);

  // Limits off the page are clipped: above row 0, and below the end after a later trim.
  s = SchneideZeile(*page, Linie(-50, 120, 160, 270), 20);
  EXPECT_EQ(s.Bild->height, 44);
  // Top -50 is clipped to row 0, so OffsetY is Start's picture row 100 less the cut's first row
  // 98.
  EXPECT_EQ(s.OffsetY, 120 - 20 - 98);
  s = SchneideZeile(*page, Linie(270, 320, 380, 5000), 20);
  EXPECT_EQ(s.Bild->height, 44);
  s = SchneideZeile(*page, Linie(900, 920, 960, 5000), 20);  // wholly below
  EXPECT_EQ(s.Bild->height, 0);
  s = SchneideZeile(*page, Linie(400, 420, 460, 300), 20);  // bottom above top
  EXPECT_EQ(s.Bild->height, 0);
  // No ink: the window's first two rows, OffsetY = Start - Top.
  s = SchneideZeile(*page, Linie(180, 200, 240, 290), 20);
  EXPECT_EQ(s.Bild->height, 2);
  EXPECT_EQ(s.OffsetY, 20);
}

class Nachbereitung_ : public ::testing::Test {
 protected:
  void SetUp() override {
    ProjektPfad = "/nirgends/";
    LeereSpeicherListe();
    seite = std::make_shared<TSeitenInfo>();
    seite->ID = 1;
    seite->MainRect = std::make_shared<TRect>();
    // Page 1 is trimmed from row 20, 400 wide and 580 high, matching the 580-row working picture
    // below, so page rows are working rows + 20.
    seite->MainRect->Set(0, 20, 400, 580);
    seite->ClearRects = std::make_shared<std::vector<std::string>>();
    TSeitenInfo::Seite[1] = seite;
    TSeitenInfo::MaxSeiten = 2;
    AktSeite = 1;
    auto andere = std::make_shared<TZeile>();
    andere->ID = "2A";
    andere->OffsetY = 77;
    // A line of page 2 with its own OffsetY shows whether processing page 1 leaves other pages'
    // lines alone.
    TZeile::GesamtListe = {andere};
    // Systems at working rows 100 and 300, the rows the lines of these tests point at.
    ArbeitsBild = Seite(403, 580, {100, 300});
  }
  void TearDown() override {
    LeereSpeicherListe();
    TZeile::GesamtListe.clear();
    TZeile::Liste.clear();
    TSeitenInfo::Seite[1] = nullptr;
    TSeitenInfo::MaxSeiten = 0;
    ArbeitsBild = nullptr;
    ProjektIni = std::make_unique<TIniDocument>();
    ProjektPfad.clear();
    Stufe = 0;
    AktSeite = 0;
  }
  TSeitenInfoPtr seite;
};

TEST_F(Nachbereitung_, RepairsStoresAndCutsTheLinesOfThePage) {
  Stufe = 4;
  TZeile::StartUp(0);
  TZeile::Liste.clear();
  // Working-picture rows: the caller converted them from the rectangles of stage 4.
  TZeile::AddZeileAusHand(100, 140, 60, 0);
  TZeile::AddZeileAusHand(300, 310, 250, 0);  // a staff drawn too small
  Nachbereitung();

  ASSERT_EQ(TZeile::GesamtListe.size(), 3u);
  EXPECT_EQ(TZeile::GesamtListe[0]->ID, "2A") << "other pages stay";
  EXPECT_EQ(TZeile::GesamtListe[0]->OffsetY, 77);
  const TZeilePtr a = TZeile::Element("1A"), b = TZeile::Element("1B");
  ASSERT_TRUE(a && b);
  // A's window ends where B's begins: B's top of 250 plus the trim's 20 rows.
  EXPECT_EQ(a->Bottom, 270);
  EXPECT_EQ(b->Bottom, 580 + 20 - 2) << "to the end of the trimmed page, repaired to the limit";
  EXPECT_EQ(b->Ende, 320 + 25 + 0) << "stretched to 25 rows";
  // Two rows are kept above the first staff line, as SchneideZeile does.
  EXPECT_EQ(a->OffsetY, 2);
  EXPECT_EQ(a->FileBreit, 400);
  EXPECT_EQ(seite->Weit, 400);
  EXPECT_EQ(seite->AnzahlZeilen, 2);
  ASSERT_EQ(TZeile::Liste.size(), 1u);
  EXPECT_TRUE(TZeile::Liste[0]->ID.empty()) << "the placeholder";
  EXPECT_EQ(ProjektIni->Get("Seite1", "AnzahlZeilen"), "2");

  // Stage 4 cuts without shortening: zeile and klein per line.
  EXPECT_EQ(TSaving::Liste.Count(), 4);
  EXPECT_TRUE(TSaving::Liste.Pending("/nirgends/part/zeile1A.png"));
  EXPECT_TRUE(TSaving::Liste.Pending("/nirgends/part/klein1B.png"));
  EXPECT_FALSE(TSaving::Liste.Pending("/nirgends/part/kurz1A.png"));
}

// Here Stufe is not 4, so each line is also cut in a shortened form.
TEST_F(Nachbereitung_, OutsideStage4TheLinesAreShortenedToo) {
  TZeile::StartUp(0);
  TZeile::Liste.clear();
  TZeile::AddZeileAusHand(100, 140, 60, 0);
  Nachbereitung();
  // Three pictures for one line: zeile, klein and kurz.
  EXPECT_EQ(TSaving::Liste.Count(), 3);
  EXPECT_TRUE(TSaving::Liste.Pending("/nirgends/part/kurz1A.png"));

  // A page without lines: none cut, none queued.
  LeereSpeicherListe();
  TZeile::Liste.clear();
  Nachbereitung();
  EXPECT_EQ(seite->AnzahlZeilen, 0);
  EXPECT_EQ(TSaving::Liste.Count(), 0);
  // Only the other page's line remains in the global list.
  EXPECT_EQ(TZeile::GesamtListe.size(), 1u);
}

TEST_F(Nachbereitung_, StoredLimitsOffThePageAreClippedWhenCut) {
  // Lines read back from the settings after the page was trimmed again: one reaching above
  // the page, one below its end, one wholly below it.
  TZeile::GesamtListe.clear();
  // The limits are page rows; with the trim at row 20, 1A's window starts far above the picture,
  // 1B's ends far below its 580 rows, and 1C lies wholly below it.
  for (auto [id, top, start, bottom] :
       {std::tuple{"1A", -400, 120, 200}, std::tuple{"1B", 200, 320, 9000},
        std::tuple{"1C", 5000, 5040, 9000}}) {
    auto z = std::make_shared<TZeile>();
    z->ID = id;
    z->Top = top, z->Start = start, z->Ende = start + 40, z->Bottom = bottom;
    z->KuerzenFeld[3]->Set(15, 200, 100, 5000);
    TZeile::GesamtListe.push_back(z);
  }
  AddContents(ArbeitsBild);
  EXPECT_EQ(seite->AnzahlZeilen, 3);
  // Three lines with three pictures each make 9 queued saves.
  EXPECT_EQ(TSaving::Liste.Count(), 9);
  EXPECT_EQ(TZeile::Element("1A")->OffsetY, 2) << "window clipped at row 0";
  EXPECT_EQ(TZeile::Element("1B")->OffsetY, 2) << "window clipped at the end";
  // For the line wholly below the page, both offsets come from the same empty cut, so they agree.
  EXPECT_EQ(TZeile::Element("1C")->OffsetKurz, TZeile::Element("1C")->OffsetY);
}

TEST(SchneideZeile, GeneratedPageStaffSystemsLandOnTheirRows) {
  fixtures::PageSpec vorgabe;
  vorgabe.dpi = 100;
  vorgabe.blackWhite = true;
  vorgabe.greyPaper = false;
  vorgabe.specks = 0;
  const fixtures::SyntheticPage page = fixtures::MakeSyntheticPage(vorgabe);
  const auto& sys = page.systems;
  // The generator reports the rows of six staff systems, which the checks below compare against.
  ASSERT_EQ(sys.size(), 6u);
  // The share of black in a row of a picture.
  const auto schwarz = [](const TPixmap& p, int y) {
    // Counts only pixels exactly equal to opaque black; any other colour is not counted.
    int n = 0;
    for (int x = 0; x < p.width; ++x) n += p.Row32(y)[x] == kSchwarz;
    return double(n) / p.width;
  };
  for (size_t i = 0; i < sys.size(); ++i) {
    TZeile z;
    z.Start = sys[i].top;
    z.Ende = sys[i].bottom;
    // Each window runs from the midpoint of the gap above the staff to the midpoint of the gap
    // below it; the first starts halfway down to its staff, and the last ends at the page bottom.
    z.Top = i == 0 ? sys[i].top / 2 : (sys[i - 1].bottom + sys[i].top) / 2;
    z.Bottom = i + 1 < sys.size() ? (sys[i].bottom + sys[i + 1].top) / 2 : page.pixmap->height;
    const TZeilenSchnitt s = SchneideZeile(*page.pixmap, z, 0);
    ASSERT_GT(s.Bild->height, sys[i].bottom - sys[i].top) << i;
    EXPECT_LE(s.Bild->height, z.Bottom - z.Top) << i;
    EXPECT_GE(s.OffsetY, 2) << i;
    // The row at OffsetY must be the first staff line and the row Ende - Start below it the last,
    // while the row just above is mostly not black, so OffsetY marks the staff top exactly.
    EXPECT_GT(schwarz(*s.Bild, s.OffsetY), 0.5) << "first staff line of system " << i;
    EXPECT_GT(schwarz(*s.Bild, s.OffsetY + sys[i].bottom - sys[i].top), 0.5) << i;
    EXPECT_LT(schwarz(*s.Bild, s.OffsetY - 1), 0.5) << i;
  }
}
