/*
 * Checks the page, line and rectangle records of the model: the shared tables built by
 * ErstelleGlobaleTabellen, the defaults of TSeitenInfo, TZeile and TRect, width and "needed"
 * queries over the page table, Reset, first-size recording and rectangle copy, sort and removal.
 * The records keep static state across tests, so the fixture rebuilds the tables around every
 * test. Pages fills the page table directly, so tests can set widths without opening a project.
 */
#include "model/records.h"

#include <gtest/gtest.h>

namespace {

class RecordsTest : public ::testing::Test {
 protected:
  // Fresh tables for each test, so pages, IDs or flags set by an earlier test never leak in.
  void SetUp() override { ErstelleGlobaleTabellen(); }
  // Rebuilding again and zeroing RectBreit keeps later suites from seeing this suite's pages, and
  // keeps the default TRect width independent of test order.
  void TearDown() override {
    ErstelleGlobaleTabellen();
    TRect::RectBreit = 0;
  }
  // Pages 1..widths.size() with these widths.
  static void Pages(const std::vector<int>& widths) {
    // MaxSeiten bounds the page loops, so it must match the pages stored; slot 0 of Seite stays
    // unused because pages are numbered from 1.
    TSeitenInfo::MaxSeiten = int(widths.size());
    for (size_t i = 0; i < widths.size(); ++i) {
      auto s = std::make_shared<TSeitenInfo>();
      s->ID = int(i) + 1;
      s->Weit = widths[i];
      TSeitenInfo::Seite[i + 1] = s;
    }
  }
};

TEST_F(RecordsTest, StartTablesAndDefaults) {
  EXPECT_EQ(TSeitenInfo::ZeilenIDListe.size(), 999u);
  EXPECT_EQ(TSeitenInfo::PDF_Sequenz.size(), 999u);
  EXPECT_EQ(TSeitenInfo::PDF_Orientation, 4);
  EXPECT_EQ(TRect::SchiebeOffsetMaus, -1);
  ASSERT_TRUE(TRect::MausRect && TRect::TrimRect);
  TSeitenInfo s;
  EXPECT_EQ(s.MainRect, nullptr);
  EXPECT_EQ(s.ClearRects, nullptr);
  // Checked as one sum; each field is expected to start at zero.
  EXPECT_EQ(s.SchwarzPunkt + s.WeissPunkt + s.Weit + s.AktBisZeilenNoetig, 0);
  TZeile z;
  EXPECT_EQ(z.X, -1);
  EXPECT_EQ(z.KuerzenFeld[0], nullptr);
  ASSERT_TRUE(z.KuerzenFeld[3]);
  EXPECT_EQ(z.KuerzenFeld[3]->H, 0);
  TRect::RectBreit = 0;
  // The default right edge follows RectBreit: 0 gives -10 and 500 gives 490.
  EXPECT_EQ(TRect().B, -10);
  TRect::RectBreit = 500;
  EXPECT_EQ(TRect().B, 490);
  EXPECT_EQ(TRect().X, 15);
}

TEST_F(RecordsTest, NoProjectOpen) {
  EXPECT_EQ(TSeitenInfo::IstProjektBerechnet(), 1);
  // With no pages, the smallest-width query (1) answers 99996 and the widest (0) answers 0.
  EXPECT_EQ(TSeitenInfo::SmallOderBiggestWeit(1), 99996);
  EXPECT_EQ(TSeitenInfo::SmallOderBiggestWeit(0), 0);
  TSeitenInfo::AlleSeitenNoetig(3);
  EXPECT_EQ(TSeitenInfo::AnzahlZuErzeugen(1), 0);
}

TEST_F(RecordsTest, SmallestAndWidestWidthRoundedDownToFour) {
  // Widths are rounded down to a multiple of four: 1003 becomes 1000, while 2000 stays. A
  // zero-width page makes the smallest 0, and argument 2 also yields the widest, 2003 rounded to
  // 2000.
  Pages({1003, 2000});
  EXPECT_EQ(TSeitenInfo::SmallOderBiggestWeit(1), 1000);
  EXPECT_EQ(TSeitenInfo::SmallOderBiggestWeit(0), 2000);
  Pages({1003, 0, 2003});
  EXPECT_EQ(TSeitenInfo::SmallOderBiggestWeit(1), 0);
  EXPECT_EQ(TSeitenInfo::SmallOderBiggestWeit(2), 2000);
}

TEST_F(RecordsTest, FlagsAreOnlyEverSetAndCounted) {
  Pages(std::vector<int>(30, 100));
  // Reports 1 while no page has AktBisZeilenNoetig set; flagging page 17 alone turns it to 0.
  EXPECT_EQ(TSeitenInfo::IstProjektBerechnet(), 1);
  TSeitenInfo::Seite[17]->AktBisZeilenNoetig = 1;
  EXPECT_EQ(TSeitenInfo::IstProjektBerechnet(), 0);
  TSeitenInfo::AlleSeitenNoetig(1);
  EXPECT_EQ(TSeitenInfo::AnzahlZuErzeugen(1), 30);
  EXPECT_EQ(TSeitenInfo::AnzahlZuErzeugen(2), 1);
  // Fresh page objects clear every flag before the second round.
  Pages(std::vector<int>(30, 100));
  TSeitenInfo::AlleSeitenNoetig(2);
  EXPECT_EQ(TSeitenInfo::AnzahlZuErzeugen(1), 0);
  EXPECT_EQ(TSeitenInfo::AnzahlZuErzeugen(0), 30);
  TSeitenInfo::AlleSeitenNoetig(0);
  EXPECT_EQ(TSeitenInfo::AnzahlZuErzeugen(1), 0);
}

TEST_F(RecordsTest, ResetEmptiesIdAndSequenceTablesWhateverTheirLength) {
  TSeitenInfo::ZeilenIDListe[5] = "3A";
  TSeitenInfo::LastZeilenID = 6;
  TSeitenInfo::PDF_Sequenz = {"1A", "===", " 5"};
  // Reset blanks entries but keeps each table's length, so the three-entry PDF_Sequenz stays three
  // empty strings and ZeilenIDListe stays 999 long.
  TSeitenInfo::Reset();
  EXPECT_EQ(TSeitenInfo::LastZeilenID, 0);
  EXPECT_EQ(TSeitenInfo::ZeilenIDListe.size(), 999u);
  EXPECT_EQ(TSeitenInfo::ZeilenIDListe[5], "");
  EXPECT_EQ(TSeitenInfo::PDF_Sequenz, (std::vector<std::string>{"", "", ""}));
}

TEST_F(RecordsTest, FirstSizeOnlyWhileWidthUnknown) {
  TSeitenInfo s;
  // A null pixmap leaves the size untouched.
  s.VorabGroesseEintragen(nullptr);
  EXPECT_EQ(s.Weit, 0);
  s.VorabGroesseEintragen(TPixmap::Make(30, 40));
  EXPECT_EQ(s.Weit, 30);
  EXPECT_EQ(s.Hoch, 40);
  // Once a width is known, later pixmaps are ignored, so both Weit and Hoch keep their values.
  s.Weit = 1200;
  s.VorabGroesseEintragen(TPixmap::Make(7, 9));
  EXPECT_EQ(s.Weit, 1200);
  EXPECT_EQ(s.Hoch, 40);
}

TEST_F(RecordsTest, RectCopySortRemoveAndText) {
  TRect r;
  r.Set(1, 2, 3, 4);
  r.Top = 40;
  r.Bereich = 2;
  r.ColorTyp = 1;
  EXPECT_EQ(r.ToCSV(), "1,2,3,4,40,0,2");
  // The copy keeps the four values given to Set but not Top or Bereich.
  TRectPtr c = r.Copy();
  EXPECT_EQ(c->Top, 0);
  EXPECT_EQ(c->Bereich, 0);
  EXPECT_EQ(c->H, 4);

  std::vector<TRectPtr> list;
  for (int y : {30, 10, 30}) {
    list.push_back(std::make_shared<TRect>());
    list.back()->Y = y;
  }
  TRectPtr firstThirty = list[0], secondThirty = list[2];
  // Sorting is by Y and stable: the two rectangles with Y 30 keep their former order.
  SortRects(list);
  EXPECT_EQ(list[0]->Y, 10);
  EXPECT_EQ(list[1], firstThirty);
  EXPECT_EQ(list[2], secondThirty);
  // Removal matches by value, not identity: passing secondThirty removes firstThirty, the first
  // equal rectangle in the list.
  RemoveRect(list, *secondThirty);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1], secondThirty);  // the first rectangle with that Y went
}

}  // namespace
