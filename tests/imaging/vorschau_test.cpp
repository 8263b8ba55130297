/*
 * Exercises ErzeugeVorschau, which advances a preview run one step per call: a call with a nonzero
 * mode starts a run (2 the whole project, 1 thumbnails, 3 a forced thumbnail redraw, as the tests
 * use them), and each later call with 0 handles the next page or ends the run. The fixture writes
 * grey PNG scans into a temporary folder and fills the global page table and line list to match.
 * ProgressWaiter records every progress update, and CutLinesStep lets a test see which pages get
 * their lines cut. TearDown resets the page table, lines, images, save queue, hooks and run flags,
 * so no test sees another's state.
 */
#include "imaging/vorschau.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "helpers.h"
#include "imaging/pipeline.h"
#include "imaging/saving.h"
#include "imaging/state.h"
#include "imaging/zeilen_schneiden.h"
#include "model/globals.h"
#include "model/progress.h"
#include "model/records.h"
#include "temp_dir.h"

namespace {

// A grey scan with one staff system (rows 30 .. 70) when `linien` is set.
PixmapPtr Scan(int w, int h, bool linien) {
  auto p = TPixmap::Make(w, h);
  p->ClearPixels(testimg::Grey(235));
  // Five black rows, 30, 40, ..., 70, four pixels in from each side; with `linien` false the loop
  // test fails at once and the scan stays plain grey.
  for (int y = 30; linien && y <= 70; y += 10)
    for (int x = 4; x < w - 4; ++x) p->Row32(y)[x] = testimg::Grey(0);
  return p;
}

class Vorschau : public ::testing::Test {
 protected:
  // A project of `seiten` pages; the pages listed in `mitLinie` carry one line each.
  void Projekt(int seiten, std::initializer_list<int> mitLinie, int w = 120, int h = 160) {
    ProjektPfad = dir.Str();
    SeitenPrefix = "Seite";
    SeitenExt = ".png";
    TSeitenInfo::MaxSeiten = seiten;
    for (int p = 1; p <= seiten; ++p) {
      bool linie = false;
      // A page is ruled when its number appears anywhere in `mitLinie`; a number listed twice
      // changes nothing.
      for (int q : mitLinie) linie |= q == p;
      ASSERT_EQ(SavePixmapPng(*Scan(w, h, linie), ScanPfad(p)), 1);
      auto s = std::make_shared<TSeitenInfo>();
      s->ID = p;
      s->SchwarzPunkt = 5;
      s->WeissPunkt = 250;
      s->MainRect = std::make_shared<TRect>();
      s->MainRect->Set(0, 0, 0, 0);
      s->ClearRects = std::make_shared<std::vector<std::string>>();
      // Both flags at 1 mark the page as needing a preview and a line cut, so a run does not skip
      // it.
      s->AktualisierungNoetig = s->AktBisZeilenNoetig = 1;
      if (linie) {
        auto z = std::make_shared<TZeile>();
        z->ID = ZeilenIDAusNummer(p, 1);
        // The limits enclose the staff rows 30..70 that Scan draws, with room above and below.
        z->Top = 10, z->Start = 30, z->Ende = 70, z->Bottom = 100;
        TZeile::GesamtListe.push_back(z);
        s->AnzahlZeilen = 1;
      }
      // Indexed by page number from 1; slot 0 stays empty.
      TSeitenInfo::Seite[size_t(p)] = s;
    }
  }
  void SetUp() override {
    LeereRenderImages();
    LeereSpeicherListe();
    // Each progress wait appends the value and caption current at that moment, so the test sees
    // every step in order.
    ProgressWaiter = [this] { fortschritt.emplace_back(Fortschritt, FortschrittText); };
  }
  void TearDown() override {
    for (auto& s : TSeitenInfo::Seite) s = nullptr;
    TSeitenInfo::MaxSeiten = 0;
    TZeile::GesamtListe.clear();
    LeereRenderImages();
    LeereSpeicherListe();
    ArbeitsBild = AnzeigeBild = nullptr;
    CutLinesStep = nullptr;
    ProgressWaiter = [] {};
    Fortschritt = 0;
    FortschrittText.clear();
    VorschauBusy = VorschauSeite = GanzesProjekt = VorschauErzwingen = 0;
    ProjektPfad = SeitenPrefix = SeitenExt = "";
    AktSeite = 0;
  }

  testimg::TempDir dir;
  std::vector<std::pair<double, std::string>> fortschritt;
};

}  // namespace

TEST_F(Vorschau, WholeProjectRunGoesPageByPageAndMarksPagesWithoutLines) {
  Projekt(3, {1, 3});
  std::vector<int> geschnitten;
  CutLinesStep = [&](const PixmapPtr& page) {
    geschnitten.push_back(AktSeite);
    AddContents(page);
  };
  ErzeugeVorschau(2);  // the start handles page 1 at once
  EXPECT_EQ(VorschauSeite, 1);
  EXPECT_EQ(AktSeite, 1);
  EXPECT_EQ(TSeitenInfo::Seite[1]->AktBisZeilenNoetig, 0);
  EXPECT_EQ(TSeitenInfo::Seite[2]->AktBisZeilenNoetig, 1);
  ErzeugeVorschau(0);
  EXPECT_EQ(TSeitenInfo::Seite[2]->AktBisZeilenNoetig, 0) << "no lines: computed all the same";
  ErzeugeVorschau(0);
  EXPECT_EQ(Fortschritt, 76);
  ErzeugeVorschau(0);  // the end of the run
  EXPECT_EQ(Fortschritt, 0);
  EXPECT_EQ(FortschrittText, "");
  ErzeugeVorschau(0);  // resting
  // After the last of the three pages, VorschauSeite rests one past it while VorschauBusy stays 1.
  EXPECT_EQ(VorschauSeite, 4);
  EXPECT_EQ(VorschauBusy, 1);

  // Four waits, 25 points apart starting at 1, all with the whole-project caption.
  const std::vector<std::pair<double, std::string>> erwartet = {
      {1, "Gesamtes Projekt wird berechnet..."},
      {26, "Gesamtes Projekt wird berechnet..."},
      {51, "Gesamtes Projekt wird berechnet..."},
      {76, "Gesamtes Projekt wird berechnet..."}};
  EXPECT_EQ(fortschritt, erwartet);
  // Page 2 has no line, so CutLinesStep is never called for it, yet its AktBisZeilenNoetig was
  // cleared all the same.
  EXPECT_EQ(geschnitten, (std::vector<int>{1, 3}));
  EXPECT_EQ(TSeitenInfo::IstProjektBerechnet(), 1);
  // AddContents queued page 3's line picture and page 1's shortened one under the project's part
  // folder; Weit took the scan width 120.
  EXPECT_TRUE(TSaving::Liste.Pending(dir.Str() + "part/zeile3A.png"));
  EXPECT_TRUE(TSaving::Liste.Pending(dir.Str() + "part/kurz1A.png"));
  EXPECT_EQ(TSeitenInfo::Seite[1]->Weit, 120);
  EXPECT_FALSE(VorschauBild(1)) << "no thumbnails in a whole-project run";
}

TEST_F(Vorschau, NestedTicksReturnAtOnceWhileAPageIsHandled) {
  Projekt(3, {1, 2, 3});
  std::vector<int> geschnitten;
  CutLinesStep = [&](const PixmapPtr&) { geschnitten.push_back(AktSeite); };
  int verschachtelt = 0;
  // The waiter calls ErzeugeVorschau again from inside a progress wait; the test expects these
  // nested calls to do nothing, since each page must still be cut exactly once and in order.
  ProgressWaiter = [&] {
    ++verschachtelt;
    ErzeugeVorschau(0);  // the redraw inside the progress wait
  };
  ErzeugeVorschau(2);
  for (int i = 0; i < 4; ++i) ErzeugeVorschau(0);
  EXPECT_EQ(geschnitten, (std::vector<int>{1, 2, 3})) << "each page once, in order";
  EXPECT_GE(verschachtelt, 4);
  EXPECT_EQ(TSeitenInfo::IstProjektBerechnet(), 1);
}

TEST_F(Vorschau, ThumbnailRunDrawsEveryPageOnceAndThenSkips) {
  // Scans of 400 x 100 give a half-size thumbnail of 200 x 50, so the staff at scan row 30 lands
  // on thumbnail row 15.
  Projekt(3, {1}, 400, 100);
  ErzeugeVorschau(1);
  ErzeugeVorschau(0);
  ErzeugeVorschau(0);
  ErzeugeVorschau(0);
  EXPECT_EQ(fortschritt.front(),
            (std::pair<double, std::string>{1, "Vorschaubilder werden berechnet..."}));
  ImagePtr erstes = VorschauBild(1);
  ASSERT_TRUE(erstes);
  EXPECT_EQ(erstes->Width(), 200);  // 400 / 358 + 1 = 2
  EXPECT_EQ(erstes->Height(), 50);
  // The label of line 1A: a bar and a blue box with a white inside at the staff's row 30 / 2.
  const TPixmap& px = std::as_const(*erstes).Pixels();
  EXPECT_EQ(px.Row32(15)[85], 0xFF0000FFu);
  EXPECT_EQ(px.Row32(16)[91], 0xFF0000FFu);
  EXPECT_EQ(px.Row32(25)[95] & 0xFFFFFFu, 0xFFFFFFu);
  // A thumbnail run clears AktualisierungNoetig on every page it draws.
  for (int p = 1; p <= 3; ++p) EXPECT_EQ(TSeitenInfo::Seite[size_t(p)]->AktualisierungNoetig, 0);
  EXPECT_EQ(TSeitenInfo::Seite[1]->AktBisZeilenNoetig, 1) << "a thumbnail cuts no lines";
  EXPECT_EQ(TSaving::Liste.Count(), 0);

  ErzeugeVorschau(1);  // nothing out of date: every page skipped
  for (int i = 0; i < 3; ++i) ErzeugeVorschau(0);
  // The same pointer shows the skipped run kept the old thumbnail instead of drawing it again.
  EXPECT_EQ(VorschauBild(1), erstes);
  ErzeugeVorschau(3);  // forced: drawn again
  // Mode 3 replaces the image object even though nothing was out of date.
  EXPECT_NE(VorschauBild(1), erstes);
}

TEST_F(Vorschau, PagesPastTheNineteenthGetThumbnailsToo) {
  // Twenty-one unruled pages of 40 x 30; the 25 steps let the run reach its end.
  Projekt(21, {}, 40, 30);
  ErzeugeVorschau(1);
  for (int i = 0; i < 25; ++i) ErzeugeVorschau(0);
  for (int p : {1, 19, 20, 21}) EXPECT_TRUE(VorschauBild(p)) << p;
  // Page numbers outside 1..21 yield no thumbnail, both 0 and far out of range.
  EXPECT_FALSE(VorschauBild(0));
  EXPECT_FALSE(VorschauBild(22));
  EXPECT_FALSE(VorschauBild(500));
  ZeichneVorschauBild(0, ArbeitsBild);  // outside the table: nothing happens
  ZeichneVorschauBild(99, ArbeitsBild);
  ZeichneVorschauBild(-3, ArbeitsBild);
}

TEST(VorschauLabels, CrowdedLabelsAlternate) {
  // A label 20 rows or less below the one before it alternates between offsets 0 and 60: 110 is 10
  // below 100 and shifts, and 120 goes back to 0. In the second case 121 is 21 below 100 and stays
  // at 0, while 141 is 20 below 121 and shifts.
  EXPECT_EQ(LabelVersatz({100, 110, 120}), (std::vector<int>{0, 60, 0}));
  EXPECT_EQ(LabelVersatz({-60, 100, 121, 141, 200}), (std::vector<int>{0, 0, 0, 60, 0}));
}
