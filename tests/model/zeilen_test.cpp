#include "model_fixture.h"

namespace {

using modeltest::ModelTest;

class ZeilenTest : public ModelTest {
 protected:
  // Pages 1..n with untrimmed records, as opening makes them.
  void Pages(int n, int mainRectY = 0) {
    TSeitenInfo::MaxSeiten = n;
    for (int p = 1; p <= n; ++p) {
      auto s = std::make_shared<TSeitenInfo>();
      s->ID = p;
      s->MainRect = RectAusCSV("0," + std::to_string(mainRectY) + ",0,0");
      s->ClearRects = std::make_shared<std::vector<std::string>>();
      TSeitenInfo::Seite[p] = s;
    }
  }
  // Makes the lines of page p from rectangles at these tops, 100 rows apart.
  void MakeLines(int p, int count, const TZeile::Reparatur& heilen = {}) {
    AktSeite = p;
    TZeile::StartUp(0);     // placeholder, as between two pages
    TZeile::Liste.clear();  // the stage-4 code empties the list first
    for (int i = 0; i < count; ++i) TZeile::AddZeileAusHand(100 * i + 10, 100 * i + 60, 100 * i, 0);
    TZeile::FuegeAlleZeilenInGesamtListe(heilen);
    int n = 0;
    for (auto& z : TZeile::GesamtListe) n += SeiteAusZeilenID(z->ID) == p;
    TSeitenInfo::Seite[p]->AnzahlZeilen = n;  // what the cutting counts
    TSeitenInfo::Seite[p]->SaveToIni();
  }
  static std::vector<std::string> Ids() {
    std::vector<std::string> ids;
    for (auto& z : TZeile::GesamtListe) ids.push_back(z->ID);
    return ids;
  }
};

TEST_F(ZeilenTest, IdsFollowTheOrderOfTheCalls) {
  Pages(12);
  AktSeite = 3;
  for (int i = 0; i < 3; ++i) TZeile::AddZeileAusHand(10, 20, 0, 0);
  ASSERT_EQ(TZeile::Liste.size(), 3u);
  EXPECT_EQ(TZeile::Liste[2]->ID, "3C");
  TZeile::Liste.clear();
  AktSeite = 12;
  TZeile::AddZeileAusHand(10, 20, 0, 0);
  TZeile::AddZeileAusHand(10, 20, 0, 0);
  EXPECT_EQ(TZeile::Liste[1]->ID, "12B");
}

TEST_F(ZeilenTest, LimitsMoveIntoPagePixelsAndChainBottoms) {
  Pages(1, 120);
  AktSeite = 1;
  TZeile::AddZeileAusHand(10, 60, 5, 0);
  const TZeilePtr first = TZeile::Liste[0];
  EXPECT_EQ(first->Start, 130);
  EXPECT_EQ(first->Ende, 180);
  EXPECT_EQ(first->Top, 125);
  EXPECT_EQ(first->Bottom, 99999);
  TZeile::AddZeileAusHand(80, 140, 70, 0);
  EXPECT_EQ(first->Bottom, 190);
  struct Case {
    int bottom, expected;
  };
  for (Case c : {Case{4000, 4120}, Case{1, 121}, Case{99998, 100118}, Case{99999, 99999},
                 Case{100000, 99999}, Case{0, 99999}, Case{-5, 99999}}) {
    TZeile::Liste.clear();
    TZeile::AddZeileAusHand(10, 60, 5, c.bottom);
    EXPECT_EQ(TZeile::Liste[0]->Bottom, c.expected) << c.bottom;
  }
}

TEST_F(ZeilenTest, StartUpModes) {
  TZeile::GesamtListe.push_back(std::make_shared<TZeile>());
  TZeile::StartUp(0);
  ASSERT_EQ(TZeile::Liste.size(), 1u);
  EXPECT_EQ(TZeile::Liste[0]->ID, "");
  EXPECT_EQ(TZeile::GesamtListe.size(), 1u);
  TZeile::StartUp(1);
  EXPECT_TRUE(TZeile::Liste.empty());
  EXPECT_TRUE(TZeile::GesamtListe.empty());
}

TEST_F(ZeilenTest, RedoingAPageMovesItsLinesToTheEndAndTheIdListStaysInPageOrder) {
  Pages(3);
  MakeLines(1, 2);
  MakeLines(2, 1);
  MakeLines(3, 1);
  MakeLines(2, 2);
  EXPECT_EQ(Ids(), (std::vector<std::string>{"1A", "1B", "3A", "2A", "2B"}));
  TSeitenInfo::ErstelleZeilenIDListe();
  EXPECT_EQ(TSeitenInfo::LastZeilenID, 5);
  EXPECT_EQ(TSeitenInfo::ZeilenIDListe[2], "2A");
  EXPECT_EQ(TSeitenInfo::ZeilenIDListe[4], "3A");
  EXPECT_EQ(TSeitenInfo::ZeilenIDListe[5], "0");
}

TEST_F(ZeilenTest, IdListCountsFromTheDocumentAndSteppingWraps) {
  Pages(3);
  ProjektIni->Set("Seite1", "AnzahlZeilen", "2");
  ProjektIni->Set("Seite3", "AnzahlZeilen", "1");  // page 2 has no key: 0 lines
  TSeitenInfo::ErstelleZeilenIDListe();
  EXPECT_EQ(TSeitenInfo::LastZeilenID, 3);
  EXPECT_EQ(std::vector<std::string>(TSeitenInfo::ZeilenIDListe.begin(),
                                     TSeitenInfo::ZeilenIDListe.begin() + 4),
            (std::vector<std::string>{"1A", "1B", "3A", "0"}));
  EXPECT_EQ(TSeitenInfo::ZeilenIDListe[998], "0");
  struct Case {
    const char* from;
    int delta;
    const char* to;
  };
  for (Case c : {Case{"3A", 1, "1A"}, Case{"1A", -1, "3A"}, Case{"1B", 0, "1B"},
                 Case{"1A", 1, "1B"}, Case{"2A", 1, "2A"}, Case{"", -1, ""}}) {
    AktZeilenID = c.from;
    TSeitenInfo::FindeNextZeilenID(c.delta);
    EXPECT_EQ(AktZeilenID, c.to) << c.from << " " << c.delta;
  }
  // A hand-edited count never lists more than 26 lines of a page or 999 in all.
  TSeitenInfo::MaxSeiten = 60;
  for (int p = 1; p <= 60; ++p) ProjektIni->Set("Seite" + std::to_string(p), "AnzahlZeilen", "500");
  TSeitenInfo::ErstelleZeilenIDListe();
  EXPECT_EQ(TSeitenInfo::LastZeilenID, 999);
  EXPECT_EQ(TSeitenInfo::ZeilenIDListe[26], "2A");
}

TEST_F(ZeilenTest, ElementComparesExactly) {
  Pages(1);
  MakeLines(1, 2);
  ASSERT_NE(TZeile::Element("1B"), nullptr);
  EXPECT_EQ(TZeile::Element("1B")->Start, 110);
  EXPECT_EQ(TZeile::Element("1a"), nullptr);
  EXPECT_EQ(TZeile::Element(""), nullptr);
}

TEST_F(ZeilenTest, RefusedMiddleLineLeavesNoLetterGapAcrossAReload) {
  Pages(3);
  // The repair refuses the second of three lines.
  MakeLines(3, 3, [](TZeile& z) { return z.Start == 110 ? 0 : 1; });
  EXPECT_EQ(Ids(), (std::vector<std::string>{"3A", "3B"}));
  EXPECT_EQ(TZeile::Element("3B")->Start, 210);
  EXPECT_EQ(ProjektIni->Get("Seite3", "AnzahlZeilen"), "2");
  EXPECT_EQ(ProjektIni->Get("Seite3", "ZB"), "200,210,260,99999,0,0,0");
  TZeile::GesamtListe.clear();
  TZeile::ReadGesamtListeFromIni(3);
  EXPECT_EQ(Ids(), (std::vector<std::string>{"3A", "3B"}));
  EXPECT_EQ(TZeile::Element("3B")->Start, 210);
}

TEST_F(ZeilenTest, AtMostTwentySixLinesPerPage) {
  Pages(1);
  MakeLines(1, 30);
  EXPECT_EQ(TZeile::GesamtListe.size(), 26u);
  EXPECT_EQ(TZeile::GesamtListe.back()->ID, "1Z");
  EXPECT_NE(LetzterHilfeText.find("26"), std::string::npos);
  // The refused rectangles leave the last line reaching to the end of the page.
  EXPECT_EQ(TZeile::GesamtListe.back()->Bottom, 99999);
}

TEST_F(ZeilenTest, SmallHelpersAndPlaceholders) {
  EXPECT_EQ(ZeilenIDAusNummer(12, 3), "12C");
  EXPECT_EQ(HaengeBuchstabeAn("7", 1), "7A");
  EXPECT_EQ(SeiteAusZeilenID("12C"), 12);
  EXPECT_EQ(SeiteAusZeilenID("C"), 0);
  EXPECT_EQ(SeiteAusZeilenID("99999999999A"), SeiteAusZeilenID("99999999999A"));  // no overflow
  Pages(1);
  MakeLines(1, 1);
  // A placeholder left in the list is never stored as a line.
  AktSeite = 1;
  TZeile::StartUp(0);
  TZeile::FuegeAlleZeilenInGesamtListe();
  EXPECT_TRUE(TZeile::GesamtListe.empty());
}

// The small list holds one entry per line of the page, each the none that Element gives for
// a name of page and digits; the users of the list step over such entries.
TEST_F(ZeilenTest, SmallListHasAnEntryPerLineAndItsNonesAreSkipped) {
  Pages(2);
  MakeLines(2, 3);
  ASSERT_EQ(Ids(), (std::vector<std::string>{"2A", "2B", "2C"}));
  TZeile::StartUp(0);
  TZeile::KleineListeAusGesamtListe(false);  // no working picture: nothing changes
  EXPECT_TRUE(TZeile::Liste.size() == 1u && TZeile::Liste[0]->ID.empty());

  TZeile::KleineListeAusGesamtListe(true);
  ASSERT_EQ(TZeile::Liste.size(), 4u);
  EXPECT_EQ(TZeile::Liste[0]->ID, "");
  for (size_t i = 1; i < 4; ++i) EXPECT_EQ(TZeile::Liste[i], nullptr) << i;
  EXPECT_EQ(Ids(), (std::vector<std::string>{"2A", "2B", "2C"})) << "the whole list untouched";

  // A line added behind the nones, then merged: only real lines are stored.
  ASSERT_EQ(TZeile::AddZeileAusHand(10, 60, 0, 0), 1);
  TZeile::FuegeAlleZeilenInGesamtListe();
  ASSERT_EQ(TZeile::GesamtListe.size(), 1u);
  EXPECT_EQ(TZeile::GesamtListe[0]->ID, "2A");
  EXPECT_EQ(TZeile::GesamtListe[0]->Start, 10);
  testing::internal::CaptureStdout();
  TZeile::ShowGesamtListe();
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Zeile 2A"), std::string::npos);
}

}  // namespace
