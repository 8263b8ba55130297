#include "model/projekt.h"

#include <filesystem>

#include "model_fixture.h"

namespace {

using modeltest::ModelTest;
using modeltest::ReadBytes;
using modeltest::WriteBytes;

class ProjektTest : public ModelTest {};

TEST_F(ProjektTest, FivePngPagesWithoutSettings) {
  const std::string dir = MakeProject("Sonate", 5, ".png", 100);
  Texte::t[2] = "Hilfe zwei";
  ASSERT_EQ(OeffneProjekt("Sonate"), 1);
  EXPECT_EQ(SeitenExt, ".png");
  EXPECT_EQ(ProjektPfad, dir);
  EXPECT_EQ(ProjektName, "Sonate");
  EXPECT_EQ(SeitenPrefix, "Seite");
  EXPECT_EQ(TSeitenInfo::MaxSeiten, 5);
  EXPECT_EQ(OriginalBytes, 101 + 102 + 103 + 104 + 105);
  EXPECT_EQ(AktSeite, 1);
  EXPECT_TRUE(std::filesystem::is_directory(dir + "part"));
  EXPECT_EQ(ProjektIni->Get("general", "MaxSeiten"), "5");
  EXPECT_NE(ReadBytes(dir + "config.ini").find("MaxSeiten=5\n"), std::string::npos);
  EXPECT_EQ(TSeitenInfo::IstProjektBerechnet(), 0);
  EXPECT_EQ(TSeitenInfo::AnzahlZuErzeugen(1), 5);
  const TSeitenInfo& s = *TSeitenInfo::Seite[5];
  EXPECT_EQ(s.ID, 5);
  EXPECT_EQ(s.SchwarzPunkt, 5);
  EXPECT_EQ(s.WeissPunkt, 250);
  EXPECT_TRUE(s.ClearRects && s.ClearRects->empty());
  EXPECT_EQ(TSeitenInfo::Seite[6], nullptr);
  EXPECT_EQ(LetzterHilfeText, "Hilfe zwei");
  const std::vector<std::string> expected = {"UpdateLetzteProjekte:Sonate",
                                             "LeereBilder",
                                             "LeereAnsicht",
                                             "DocumentSaveToIni",
                                             "EnableMenus",
                                             "ZeigeProjektInfo",
                                             "ErzeugeVorschau:1",
                                             "Status:Pfad:   " + dir + "           Seite"};
  EXPECT_EQ(trace, expected);
}

TEST_F(ProjektTest, PageCountingTable) {
  struct Case {
    const char* what;
    std::vector<std::string> files;
    const char* ext;
    int pages;
  };
  const Case cases[] = {
      {"tif with a png page 4",
       {"Seite1.tif", "Seite2.tif", "Seite3.tif", "Seite4.png"},
       ".tif",
       3},
      {"tiff", {"Seite1.tiff", "Seite2.tiff"}, ".tiff", 2},
      {"gap", {"Seite1.png", "Seite2.png", "Seite4.png"}, ".png", 2},
      {"no first page", {"Seite2.png", "notes.txt"}, ".tiff", 0},
      {"png wins over tif", {"Seite1.png", "Seite1.tif", "Seite2.tif"}, ".png", 1},
      {"a folder counts", {"Seite1.png", "Seite2.png/x"}, ".png", 2},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "P" + std::to_string(++n);
    for (const std::string& f : c.files) WriteBytes(AppDataDir + name + "/" + f, "abc");
    ASSERT_EQ(OeffneProjekt(name), 1);
    EXPECT_EQ(SeitenExt, c.ext);
    EXPECT_EQ(TSeitenInfo::MaxSeiten, c.pages);
  }
}

TEST_F(ProjektTest, AtMostNinetyEightPagesAndTheSettingsCountNeverAbove) {
  MakeProject("Gross", 99, ".png", 0);
  ASSERT_EQ(OeffneProjekt("Gross"), 1);
  EXPECT_EQ(TSeitenInfo::MaxSeiten, 98);
  EXPECT_NE(TSeitenInfo::Seite[98], nullptr);

  const std::string dir = MakeProject("Drei", 5);
  WriteBytes(dir + "config.ini", "[general]\nMaxSeiten=3\nVersion=1.0\n");
  ASSERT_EQ(OeffneProjekt("Drei"), 1);
  EXPECT_EQ(TSeitenInfo::MaxSeiten, 3);
  EXPECT_NE(TSeitenInfo::Seite[5], nullptr);  // found, but not part of the project
  EXPECT_EQ(TSeitenInfo::Seite[6], nullptr);  // nothing left of the 98-page project
  EXPECT_EQ(ProjektIni->FindSection("Seite4"), nullptr);
  SaveMyIni();
  EXPECT_EQ(ReadBytes(dir + "config.ini").find("[Seite4]"), std::string::npos);
}

TEST_F(ProjektTest, ResetEmptiesTheProjectButKeepsLinePictures) {
  const std::string dir = MakeProject("Alt", 1);
  WriteBytes(dir + "part/zeile1A.png", "bild");
  WriteBytes(dir + "config.ini",
             "[general]\nMaxSeiten=1\nVersion=1.0\n[Seite1]\nAnzahlZeilen=2\nZA=1,2,3,4\n");
  ASSERT_EQ(OeffneProjekt("Alt"), 1);
  EXPECT_EQ(TZeile::GesamtListe.size(), 2u);
  AktZeilenID = "1B";
  TSeitenInfo::ErstelleZeilenIDListe();
  TSeitenInfo::PDF_Sequenz = {"1A"};
  TZeile::Liste.push_back(std::make_shared<TZeile>());
  ProjektReset();
  EXPECT_TRUE(TZeile::GesamtListe.empty());
  EXPECT_TRUE(TZeile::Liste.empty());
  EXPECT_EQ(AktZeilenID, "");
  EXPECT_EQ(TSeitenInfo::LastZeilenID, 0);
  EXPECT_EQ(TSeitenInfo::ZeilenIDListe[0], "");
  EXPECT_EQ(TSeitenInfo::PDF_Sequenz, std::vector<std::string>{""});
  EXPECT_EQ(ProjektIni->Get("general", "MaxSeiten"), "");
  EXPECT_EQ(ReadBytes(dir + "part/zeile1A.png"), "bild");
}

TEST_F(ProjektTest, NamesOutsideTheDataFolderAreNeverOpened) {
  MakeProject("Gut", 1);
  std::filesystem::create_directories(home + "/aussen");
  for (const char* name : {"", ".", "..", "../aussen", "Gut/..", "a/b", "a\\b", "Fehlt"}) {
    services().calls.clear();
    EXPECT_EQ(OeffneProjekt(name), 0) << name;
    EXPECT_EQ(Dialoge("Notify").size(), std::string(name).empty() ? 0u : 1u) << name;
  }
  EXPECT_TRUE(trace.empty());
  EXPECT_EQ(ProjektPfad, "");
  EXPECT_FALSE(std::filesystem::exists(home + "/aussen/part"));
  EXPECT_TRUE(IstGueltigerProjektName("Für Elise 2.0"));
}

TEST_F(ProjektTest, ApiClassFolders) {
  EXPECT_EQ(ApiClass::AppIniName(), "Velmora.Ini");
  EXPECT_EQ(ApiClass::AppPfad(), ApiClass::TarnholtPfad() + "Velmora/");
  ApiClass::CreateAppDir();
  EXPECT_TRUE(std::filesystem::is_directory(ApiClass::AppPfad()));
  EXPECT_EQ(ApiClass::AppPfad().rfind(home, 0), 0u);
}

}  // namespace
