/*
 * Tests how the document settings (sheet size, margins, quality, placement and lines per PDF page)
 * are written to and read back from the ini section "general", and what happens to hand-edited
 * values. They also cover how the pages kind keeps the line counts, the sheet in points and the
 * check of the printable area. These settings are globals shared by every test, so each test
 * rebuilds its project through pdftest::BaueProjekt before it changes or reads them.
 */
#include "pdf/document.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/hooks.h"
#include "model/records.h"
#include "model/settings.h"
#include "projekt_fixture.h"

namespace {

using namespace Document;

// Reads the raw text stored under `key`, so the tests compare exactly what was written, not a
// parsed value.
std::string General(const std::string& key) { return ProjektIni->Get("general", key); }

TEST(DocumentIni, StartValuesAreWrittenAsDefaults) {
  pdftest::BaueProjekt(1, {});
  ProjektIni->Set("general", "MaxSeiten", "1");
  SaveToIni();
  // Nine counts, each followed by a comma, the last one included.
  EXPECT_EQ(General("ZeilenProPDFSeite"), "6,6,6,6,6,6,6,6,6,");
  EXPECT_EQ(General("Rand"), "5,5,5,5");
  EXPECT_EQ(General("PDFSize"), "210,297");
  EXPECT_EQ(General("Quality"), "1");
  EXPECT_EQ(General("PDF_Orientation"), "4");
}

TEST(DocumentIni, RoundTripThroughTheHooks) {
  pdftest::BaueProjekt(1, {});
  InstallModelHooks();
  PDF_W = 250, PDF_H = 353;
  PDF_L = 10, PDF_T = 20, PDF_R = 30, PDF_B = -40;
  Quality = 3;
  TSeitenInfo::PDF_Orientation = 8;
  TrenneAlleZeilenProSeite("3,4,5,6,7,8,9,10,11");
  ModelHooks::DocumentSaveToIni();
  EXPECT_EQ(General("Rand"), "10,20,30,-40");
  const std::string text = ProjektIni->ToText();

  // The globals go back to their start values before the text is parsed, so every value checked
  // below must come from the text and not from state left over.
  SetzeStartwerte();
  ProjektIni = TIniDocument::Parse(text);
  ModelHooks::DocumentReadFromIni();
  EXPECT_EQ(PDF_W, 250);
  EXPECT_EQ(PDF_H, 353);
  EXPECT_EQ(PDF_L, 10);
  EXPECT_EQ(PDF_T, 20);
  EXPECT_EQ(PDF_R, 30);
  EXPECT_EQ(PDF_B, -40);
  EXPECT_EQ(Quality, 3);
  EXPECT_EQ(TSeitenInfo::PDF_Orientation, 8);
  for (int k = 0; k < kBlaetter; ++k) EXPECT_EQ(AnzahlZeilenInPDFSeite(k), 3 + k);
  // The gadgets follow: size fields, quality slider, one selected placement button.
  EXPECT_EQ(Feld[INPUT_W].Text, "250");
  EXPECT_EQ(Feld[INPUT_B].Text, "-40");
  // The slider shows one more than the stored quality: Quality 3 gives 4.
  EXPECT_EQ(Feld[SLID_QUALITY].Wert, 4);
  // Orientation 8 selects only the ninth button, BUTTON_ORIENT + 8.
  for (int k = 0; k < 9; ++k) EXPECT_EQ(Feld[size_t(BUTTON_ORIENT + k)].Wert, k == 8) << k;
}

TEST(DocumentIni, HandEditedValuesAreClampedOrKept) {
  pdftest::BaueProjekt(1, {});
  ProjektIni = TIniDocument::Parse(
      "[general]\n"
      "ZeilenProPDFSeite=25,0,abc,7\n"
      "Rand=-150,abc,200\n"
      "PDFSize=50,5000\n"
      "Quality=9\n"
      "PDF_Orientation=12\n");
  PDF_B = 7;
  ReadFromIni();
  // Traced: "Rand=-150,abc,200" gives -150 clamped to -99, "abc" read as 0 and 200 clamped to 99;
  // "PDFSize=50,5000" gives 100 and 999; Quality 9 gives 6 and orientation 12 gives 8.
  EXPECT_EQ(PDF_L, -99);
  EXPECT_EQ(PDF_T, 0);
  EXPECT_EQ(PDF_R, 99);
  EXPECT_EQ(PDF_B, 7);  // no fourth number: kept
  EXPECT_EQ(PDF_W, 100);
  EXPECT_EQ(PDF_H, 999);
  EXPECT_EQ(Quality, 6);
  EXPECT_EQ(TSeitenInfo::PDF_Orientation, 8);
  // The counts are taken as written and clamped where they are used.
  EXPECT_EQ(Feld[INPUT_ANZ_PRO_SEITE].Text, "25");
  // From "25,0,abc,7": 25 is clamped to 19 where it is used, 0 and "abc" both become 1, and index
  // 9 lies past the nine sheets and gives 0.
  EXPECT_EQ(AnzahlZeilenInPDFSeite(0), 19);
  EXPECT_EQ(AnzahlZeilenInPDFSeite(1), 1);
  EXPECT_EQ(AnzahlZeilenInPDFSeite(2), 1);
  EXPECT_EQ(AnzahlZeilenInPDFSeite(3), 7);
  EXPECT_EQ(AnzahlZeilenInPDFSeite(4), 6);  // missing part: the field keeps its count
  EXPECT_EQ(AnzahlZeilenInPDFSeite(9), 0);

  // A file without section "general" changes nothing.
  ProjektIni = TIniDocument::Parse("[Seite1]\nHoch=5\n");
  ReadFromIni();
  EXPECT_EQ(PDF_W, 100);
  EXPECT_EQ(Quality, 6);
}

TEST(DocumentIni, PagesKindKeepsTheLineCounts) {
  pdftest::BaueProjekt(2, {});
  TrenneAlleZeilenProSeite("2,3,4,5,6,7,8,9,10");
  // The pages kind shows "--" and disables the field, but the count behind it stays; a second call
  // must not store "--" over it.
  Show(FUER_SEITEN);
  Show(FUER_SEITEN);  // twice in a row keeps the counts once kept
  EXPECT_EQ(Feld[INPUT_ANZ_PRO_SEITE + 1].Text, "--");
  EXPECT_EQ(Feld[INPUT_ANZ_PRO_SEITE + 1].Aktiv, 0);
  EXPECT_EQ(AnzahlZeilenInPDFSeite(1), 3);
  SaveToIni();
  EXPECT_EQ(General("ZeilenProPDFSeite"), "2,3,4,5,6,7,8,9,10,");
  Show(FUER_ZEILEN);
  EXPECT_EQ(Feld[INPUT_ANZ_PRO_SEITE + 1].Text, "3");
  EXPECT_EQ(Feld[PANEL_PLATZ].Aktiv, 0);
  EXPECT_EQ(Feld[PANEL_STAUCH].Aktiv, 1);
}

TEST(DocumentIni, SheetGeometryInPoints) {
  pdftest::BaueProjekt(1, {});
  TBlattMasse m = BlattMasse();
  EXPECT_EQ(m.W, 595);
  EXPECT_EQ(m.H, 841);
  EXPECT_EQ(m.L, 14);
  // Here the globals are set directly, so BlattMasse clamps them itself: 5000 becomes 999, -3
  // becomes 100 and -300 becomes -99.
  PDF_W = 5000, PDF_H = -3, PDF_L = -300;  // typed, never clamped by the window
  m = BlattMasse();
  EXPECT_EQ(m.W, MillimeterZuPunkte(999));
  EXPECT_EQ(m.H, MillimeterZuPunkte(100));
  EXPECT_EQ(m.L, MillimeterZuPunkte(-99));
  // 210 mm gives 595 points and -99 mm gives -280, so fractions are dropped toward zero.
  EXPECT_EQ(MillimeterZuPunkte(-99), -280);  // truncated toward zero
}

TEST(Druckbereich, MarginsMustLeaveFiftyMillimetresEachWay) {
  struct Fall {
    int w, h, l, r, t, b;
    std::vector<std::string> steht;  // what the message says; nothing: accepted
  };
  // Each way, the sheet minus both margins must leave at least 50 mm; negative margins only add
  // room.
  const Fall faelle[] = {
      {210, 297, 5, 5, 5, 5, {}},
      {100, 100, 25, 25, 25, 25, {}},      // exactly 50 mm left
      {100, 100, -99, -99, -99, -99, {}},  // beyond the sheet: the user's choice
      {100, 100, 25, 26, 5, 5, {"bleiben nur 49 mm der Blattbreite von 100 mm"}},
      {100, 100, 5, 5, 99, 99, {"(99 mm und 99 mm) sind zusammen größer als die Blatthöhe"}},
      {100, 100, 50, 50, 5, 5, {"bleiben nur 0 mm der Blattbreite"}},
      {100, 100, 99, 99, 99, 99, {"Blattbreite (100 mm)", "Blatthöhe (100 mm)"}},
      {50, 50, 150, 0, 0, 0, {"bleiben nur 1 mm der Blattbreite von 100 mm"}},  // clamped
  };
  for (const Fall& f : faelle) {
    const std::string text = DruckbereichFehler(f.w, f.h, f.l, f.r, f.t, f.b);
    // An empty message means the area is accepted.
    EXPECT_EQ(text.empty(), f.steht.empty()) << text;
    for (const std::string& teil : f.steht) EXPECT_NE(text.find(teil), std::string::npos) << text;
  }
}

}  // namespace
