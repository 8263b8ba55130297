/*
 * Tests the text builders of the info panel: FormatiereMByte, the skew and quality texts of the
 * current page, and the project and picture-colour info filled into the texts that Texte::StartUp
 * loads. The fixture builds the global tables and puts an empty page at slot 3 as the current
 * page. It copies Texte::t in SetUp and restores it in TearDown, because one test loads the
 * shipped texts over it.
 */
#include "model/info_texte.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "model/globals.h"
#include "model/records.h"
#include "model/texte.h"
#include "platform/core/data_archive.h"

namespace {

// The cases fit bytes / 100000 truncated, plus one tenth: 1,234,567 gives 12 + 1 = 13 tenths,
// "1.3". Zero and negative inputs give 0.1, and 5,000,000,000 gives 50,001 tenths without
// overflowing.
TEST(FormatiereMByte, TenthsOfAMegabyteCutDownPlusOneTenth) {
  const struct {
    int64_t bytes;
    const char* text;
  } faelle[] = {
      {0, "0.1"},       {99'999, "0.1"},     {100'000, "0.2"},          {899'999, "0.9"},
      {900'000, "1.0"}, {999'999, "1.0"},    {1'234'567, "1.3"},        {9'900'000, "10.0"},
      {-1, "0.1"},      {-5'000'000, "0.1"}, {5'000'000'000, "5000.1"},
  };
  for (const auto& f : faelle) EXPECT_EQ(FormatiereMByte(f.bytes), f.text) << f.bytes;
}

class AktuelleSeiteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ErstelleGlobaleTabellen();
    seite = std::make_shared<TSeitenInfo>();
    TSeitenInfo::Seite[3] = seite;
    AktSeite = 3;
    gesichert_ = Texte::t;
  }
  void TearDown() override {
    Texte::t = gesichert_;
    TSeitenInfo::Seite[3] = nullptr;
    AktSeite = 0;
    PDFName.clear();
    PDFGroesse.clear();
    OriginalBytes = 0;
  }
  TSeitenInfoPtr seite;

 private:
  // A copy of Texte::t, taken in SetUp.
  std::array<std::string, 111> gesichert_;
};

TEST_F(AktuelleSeiteTest, SkewAndQualityTexts) {
  // The percentage fits HandWinkel * 1000 / Weit truncated, in tenths: 25 * 1000 / 2000 = 12 gives
  // "1.2%", 1 * 1000 / 2000 = 0 gives no skew, and 3000 * 1000 / 1000 = 3000 gives "300.0%"; the
  // sign chooses up or down.
  const struct {
    int weit, winkel;
    const char *neigung, *qualitaet;
  } faelle[] = {
      {2000, 25, "1.2% nach oben", "98%"},
      {2000, -25, "1.2% nach unten", "98%"},
      {2000, 1, "keine Neigung festgestellt", "100%"},  // s = 0 after truncation
      {2000, -1, "keine Neigung festgestellt", "100%"},
      {2000, 200, "10.0% nach oben", "10%"},          // quality at its floor
      {2000, 2, "0.1% nach oben", "99%"},             // 2000 / 1 * 2/3 caps at 100
      {0, 25, "keine Neigung festgestellt", "100%"},  // not derived yet: no division by 0
      {1000, 3000, "300.0% nach oben", "10%"},
  };
  for (const auto& f : faelle) {
    seite->Weit = f.weit;
    seite->HandWinkel = f.winkel;
    EXPECT_EQ(NeigungsText(), f.neigung) << f.weit << " " << f.winkel;
    EXPECT_EQ(QualitaetsText(), f.qualitaet) << f.weit << " " << f.winkel;
  }
  AktSeite = 0;  // no page chosen
  EXPECT_EQ(NeigungsText(), "keine Neigung festgestellt");
  EXPECT_EQ(QualitaetsText(), "100%");
}

TEST_F(AktuelleSeiteTest, InfoTextsFillTheShippedPlaceholders) {
  RegisterDataArchive();
  DatenPfad = "ZIP::Incbin::Daten.zip//";
  // Texte::StartUp reads the texts from the archive registered just before.
  Texte::StartUp();

  TSeitenInfo::MaxSeiten = 7;
  OriginalBytes = 1'234'567;
  // Only the size of the global line list is used for the count, so twelve empty entries suffice.
  TZeile::GesamtListe.resize(12);
  ZeigeProjektInfo();
  EXPECT_EQ(LetzterInfoText,
            "  Original Dateigröße:  1.3 MB\r \r   Anzahl der Seiten:  7\r   Anzahl der Zeilen:  "
            "12\r \r   PDF Dateiname:  \r   PDF Dateigröße:   ");
  PDFName = "Sonate.pdf";
  PDFGroesse = "2.4";
  ZeigeProjektInfo();
  EXPECT_NE(LetzterInfoText.find("PDF Dateiname:  Sonate.pdf\r"), std::string::npos);
  // The size follows the caption directly, with "MByte" appended.
  EXPECT_TRUE(LetzterInfoText.ends_with("PDF Dateigröße:  2.4MByte"));

  // Two grey levels read as a black-and-white picture and 255 as grey scale; a missing ClearRects
  // list counts as zero erased areas.
  seite->GrauStufen = 2;
  seite->ClearRects = std::make_shared<std::vector<std::string>>(3, "1,2,3,4");
  ZeigeBildfarbenInfo();
  EXPECT_EQ(LetzterInfoText, "  Bildfarben:  S/W-Bild\r \r  Gelöschte Bereiche: 3");
  seite->GrauStufen = 255;
  seite->ClearRects = nullptr;
  ZeigeBildfarbenInfo();
  EXPECT_EQ(LetzterInfoText, "  Bildfarben:  Graustufen\r \r  Gelöschte Bereiche: 0");

  // The start-up's version text: a second argument changes nothing.
  MDI::SetInfoText(65, {"0.9.16", ""});
  EXPECT_EQ(LetzterInfoText, "  aktuelle Version: 0.9.16");
  // Get joins two texts, and an index of 0 adds nothing.
  EXPECT_EQ(Texte::Get(2, 3), Texte::t[2] + Texte::t[3]);
  EXPECT_EQ(Texte::Get(2, 0), Texte::t[2]);
}

}  // namespace
