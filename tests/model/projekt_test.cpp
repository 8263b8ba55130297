/*
 * Tests opening a project folder with OeffneProjekt on top of ModelTest, whose temporary home,
 * scripted dialogs and recording hooks let each test inspect the resulting globals, the saved
 * config.ini, the Notify dialogs and the hook trace. The cases cover how page files are counted
 * and which extension wins, the cap of 98 pages, scans missing for a while, the lock against a
 * second instance started by ZweiteInstanz, removal of stale temporary and half-written files,
 * ProjektReset, refused names and the application folders. Each test writes its folders with
 * MakeProject or WriteBytes before opening.
 */
#include "model/projekt.h"

#include <unistd.h>

#include <filesystem>

#include "fixtures/zweite_instanz.h"
#include "model_fixture.h"

namespace {

using fixtures::BeendeZweiteInstanz;
using fixtures::ZweiteInstanz;
using modeltest::ModelTest;
using modeltest::ReadBytes;
using modeltest::WriteBytes;

class ProjektTest : public ModelTest {};

TEST_F(ProjektTest, FivePngPagesWithoutSettings) {
  // Page p gets 100 + p bytes, so the original size is 101 + ... + 105 = 515.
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
  // Opening without settings creates them at once: the count is in the document and already in
  // config.ini on disk.
  EXPECT_EQ(ProjektIni->Get("general", "MaxSeiten"), "5");
  EXPECT_NE(ReadBytes(dir + "config.ini").find("MaxSeiten=5\n"), std::string::npos);
  EXPECT_EQ(TSeitenInfo::IstProjektBerechnet(), 0);
  // No page is computed yet, so all five count as still to be generated for mode 1.
  EXPECT_EQ(TSeitenInfo::AnzahlZuErzeugen(1), 5);
  const TSeitenInfo& s = *TSeitenInfo::Seite[5];
  EXPECT_EQ(s.ID, 5);
  // The values a page gets when there are no settings for it.
  EXPECT_EQ(s.SchwarzPunkt, 5);
  EXPECT_EQ(s.WeissPunkt, 250);
  EXPECT_TRUE(s.ClearRects && s.ClearRects->empty());
  EXPECT_EQ(TSeitenInfo::Seite[6], nullptr);
  // The help text shown on opening is Texte::t[2], set above.
  EXPECT_EQ(LetzterHilfeText, "Hilfe zwei");
  // The order of shell calls on a successful open, ending with a thumbnail run (mode 1) and the
  // status line with the path.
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
  // Counting starts at page 1 in the first extension found there, png before tif, and stops at the
  // first gap. Without config.ini, a page in another extension also ends it (a .png page 4 after
  // three .tif pages gives 3). With config.ini, the extension may change from page to page, but a
  // gap still ends the count. A folder named like a page counts as one, and no page 1 means no
  // pages.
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
      // With settings, a page found under another page extension: a batch tool rewrote it.
      {"tif pages rewritten as png",
       {"config.ini", "Seite1.tif", "Seite2.png", "Seite3.tif", "Seite4.png"},
       ".tif",
       4},
      {"png page 1 before tiff pages",
       {"config.ini", "Seite1.png", "Seite2.tiff", "Seite3.tif"},
       ".png",
       3},
      {"still ends at a gap", {"config.ini", "Seite1.tif", "Seite2.png", "Seite4.png"}, ".tif", 2},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case uses a fresh folder, P1, P2, ..., so earlier cases leave nothing in it.
    const std::string name = "P" + std::to_string(++n);
    for (const std::string& f : c.files)
      WriteBytes(AppDataDir + name + "/" + f,
                 f == "config.ini" ? "[general]\nVersion=1.0\n" : "abc");
    ASSERT_EQ(OeffneProjekt(name), 1);
    EXPECT_EQ(SeitenExt, c.ext);
    EXPECT_EQ(TSeitenInfo::MaxSeiten, c.pages);
  }
}

TEST_F(ProjektTest, AtMostNinetyEightPagesAndTheSettingsCountNeverAbove) {
  // Ninety-nine empty page files: only 98 are taken.
  MakeProject("Gross", 99, ".png", 0);
  ASSERT_EQ(OeffneProjekt("Gross"), 1);
  EXPECT_EQ(TSeitenInfo::MaxSeiten, 98);
  EXPECT_NE(TSeitenInfo::Seite[98], nullptr);

  const std::string dir = MakeProject("Drei", 5);
  // A stored count below the files found wins, though the files past it are still entered in the
  // table.
  WriteBytes(dir + "config.ini", "[general]\nMaxSeiten=3\nVersion=1.0\n");
  ASSERT_EQ(OeffneProjekt("Drei"), 1);
  EXPECT_EQ(TSeitenInfo::MaxSeiten, 3);
  EXPECT_NE(TSeitenInfo::Seite[5], nullptr);  // found, but not part of the project
  EXPECT_EQ(TSeitenInfo::Seite[6], nullptr);  // nothing left of the 98-page project
  EXPECT_EQ(ProjektIni->FindSection("Seite4"), nullptr);
  SaveMyIni();
  // Saving writes no section for a page beyond the count.
  EXPECT_EQ(ReadBytes(dir + "config.ini").find("[Seite4]"), std::string::npos);
}

// A project's pages are never lost to a scan file that is missing for a while (renamed by
// hand, a folder not yet synced): the project opens with the pages it can show, says which
// files are missing, saves without dropping them, and has them back with the files.
TEST_F(ProjektTest, MissingScansNeverShrinkTheProject) {
  struct Case {
    int fehlt;      // the page whose file is away
    int maxSeiten;  // the pages of the project while it is away
  };
  // Page 2 away leaves a gap below the count and 3 pages; page 3 away drops the shown count to 2;
  // page 1 away keeps 3. In each case the stored count and the missing page's section survive
  // saving.
  for (const Case c : {Case{2, 3}, Case{3, 2}, Case{1, 3}}) {
    SCOPED_TRACE("page " + std::to_string(c.fehlt) + " missing");
    const std::string dir = MakeProject("Lied", 3);
    ASSERT_EQ(OeffneProjekt("Lied"), 1);
    for (int p = 1; p <= 3; ++p) {
      TSeitenInfo& s = *TSeitenInfo::Seite[p];
      s.SchwarzPunkt = 20 + p;
      s.HandWinkel = -p;
      s.AnzahlZeilen = 1;
      // Distinct values per page, so each restored page can be matched to its own settings.
      s.ClearRects->push_back("1,2,3," + std::to_string(p));
      auto z = std::make_shared<TZeile>();
      z->ID = std::to_string(p) + "A";
      z->Top = 100 * p;
      TZeile::GesamtListe.push_back(z);
    }
    SaveMyIni();

    const std::string datei = dir + "Seite" + std::to_string(c.fehlt) + ".png";
    // The scan is renamed away rather than deleted, so the same bytes come back afterwards.
    std::filesystem::rename(datei, datei + ".weg");
    services().calls.clear();
    ASSERT_EQ(OeffneProjekt("Lied"), 1);
    EXPECT_EQ(SeitenExt, ".png");
    EXPECT_EQ(TSeitenInfo::MaxSeiten, c.maxSeiten);
    const std::vector<std::string> notes = Dialoge("Notify");
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("\nSeite" + std::to_string(c.fehlt) + ".png"), std::string::npos)
        << notes[0];
    for (int p = 1; p <= c.maxSeiten; ++p) {
      EXPECT_EQ(TSeitenInfo::Seite[p]->SchwarzPunkt, 20 + p);
      EXPECT_EQ(TSeitenInfo::Seite[p]->ScanFehlt, p == c.fehlt ? 1 : 0);
    }
    // Page p's file holds 10 + p bytes, so the sum drops by the missing page's size: with page 2
    // away, 36 - 12 = 24.
    EXPECT_EQ(OriginalBytes, 11 + 12 + 13 - (10 + c.fehlt));
    SaveMyIni();  // as before every menu command and at exit
    const std::string saved = ReadBytes(dir + "config.ini");
    EXPECT_NE(saved.find("MaxSeiten=3\n"), std::string::npos);
    EXPECT_NE(saved.find("[Seite" + std::to_string(c.fehlt) + "]"), std::string::npos);
    EXPECT_EQ(ProjektIni->Get("Seite" + std::to_string(c.fehlt), "SchwarzPunkt"),
              std::to_string(20 + c.fehlt));

    // With the file back, every page has its stored values again and no notice appears.
    std::filesystem::rename(datei + ".weg", datei);
    services().calls.clear();
    ASSERT_EQ(OeffneProjekt("Lied"), 1);
    EXPECT_TRUE(Dialoge("Notify").empty());
    ASSERT_EQ(TSeitenInfo::MaxSeiten, 3);
    for (int p = 1; p <= 3; ++p) {
      const TSeitenInfo& s = *TSeitenInfo::Seite[p];
      EXPECT_EQ(s.SchwarzPunkt, 20 + p);
      EXPECT_EQ(s.HandWinkel, -p);
      EXPECT_EQ(*s.ClearRects, std::vector<std::string>{"1,2,3," + std::to_string(p)});
      EXPECT_EQ(s.ScanFehlt, 0);
    }
    ASSERT_EQ(TZeile::GesamtListe.size(), 3u);
    EXPECT_EQ(TZeile::Element("3A")->Top, 300);
    // Each case starts again from a data folder without this project.
    std::filesystem::remove_all(dir);
  }
}

TEST_F(ProjektTest, ACountRaisedByHandIsHeldToThePagesThereAre) {
  const std::string dir = MakeProject("Hand", 3);
  // A count raised by hand to 10 with three files is held at 3 without a notice and saved back as
  // 3.
  WriteBytes(dir + "config.ini", "[general]\nMaxSeiten=10\nVersion=1.0\n[Seite1]\nHoch=5\n");
  ASSERT_EQ(OeffneProjekt("Hand"), 1);
  EXPECT_EQ(TSeitenInfo::MaxSeiten, 3);
  EXPECT_TRUE(Dialoge("Notify").empty());
  SaveMyIni();
  EXPECT_EQ(ProjektIni->Get("general", "MaxSeiten"), "3");

  // A gap below the count: the page is missing, the pages after it stay.
  std::filesystem::remove(dir + "Seite2.png");
  ASSERT_EQ(OeffneProjekt("Hand"), 1);
  EXPECT_EQ(TSeitenInfo::MaxSeiten, 3);
  ASSERT_EQ(Dialoge("Notify").size(), 1u);
  EXPECT_NE(Dialoge("Notify")[0].find("Seite2.png"), std::string::npos);
}

TEST_F(ProjektTest, ASecondInstanceIsToldAndWritesNoSettings) {
  const std::string dir = MakeProject("Duett", 2);
  // Leftovers of earlier saves, to show they survive while another instance holds the project.
  WriteBytes(dir + "part/zeile1A.png.tmp", "halb");
  WriteBytes(dir + "config.ini.tmpAb12Cd", "halb");
  // Another process holds the project's lock file until it is ended below.
  const pid_t andere = ZweiteInstanz(dir + kSperrDatei);
  ASSERT_GT(andere, 0);
  WriteBytes(dir + "config.ini", "[general]\nMaxSeiten=2\nVersion=1.0\n[Seite1]\nHoch=7\n");
  // A byte copy, to show below that saving leaves the file untouched.
  const std::string vorher = ReadBytes(dir + "config.ini");

  ASSERT_EQ(OeffneProjekt("Duett"), 1);
  EXPECT_TRUE(ProjektBelegt());
  ASSERT_EQ(Dialoge("Notify").size(), 1u);
  EXPECT_NE(Dialoge("Notify")[0].find("ist schon in einem anderen laufenden Velmora geöffnet"),
            std::string::npos);
  // The settings are still read for a project held elsewhere.
  EXPECT_EQ(TSeitenInfo::Seite[1]->Hoch, 7);
  TSeitenInfo::Seite[1]->Hoch = 99;
  SaveMyIni();  // every menu command and the exit
  EXPECT_EQ(ReadBytes(dir + "config.ini"), vorher);
  // main.ini exists after the save; only the project's files are left alone.
  EXPECT_TRUE(std::filesystem::exists(AppDataDir + "main.ini"));
  EXPECT_EQ(ReadBytes(dir + "part/zeile1A.png.tmp"), "halb") << "the other may be writing it";
  EXPECT_EQ(ReadBytes(dir + "config.ini.tmpAb12Cd"), "halb");
  EXPECT_EQ(Dialoge("Notify").size(), 1u) << "not reported as a failed write";

  // The other instance ends (killed here): the next opening holds the project.
  BeendeZweiteInstanz(andere);
  services().calls.clear();
  ASSERT_EQ(OeffneProjekt("Duett"), 1);
  EXPECT_FALSE(ProjektBelegt());
  EXPECT_TRUE(Dialoge("Notify").empty());
  // With the lock now held here, opening removes the leftover temporary files.
  EXPECT_FALSE(std::filesystem::exists(dir + "part/zeile1A.png.tmp"));
  EXPECT_FALSE(std::filesystem::exists(dir + "config.ini.tmpAb12Cd"));
  TSeitenInfo::Seite[1]->Hoch = 99;
  SaveMyIni();
  EXPECT_EQ(ProjektIni->Get("Seite1", "Hoch"), "99");
  EXPECT_NE(ReadBytes(dir + "config.ini").find("Hoch=99"), std::string::npos);
  // Held now by this instance: a second one is refused, and opening again keeps it.
  EXPECT_EQ(ZweiteInstanz(dir + kSperrDatei), -1);
  // Reopening a project this instance holds keeps the lock: ProjektBelegt stays false and a second
  // instance is still refused.
  ASSERT_EQ(OeffneProjekt("Duett"), 1);
  EXPECT_FALSE(ProjektBelegt());
  EXPECT_EQ(ZweiteInstanz(dir + kSperrDatei), -1);
}

TEST_F(ProjektTest, StaleTemporaryFilesAreRemovedWhenTheProjectOpens) {
  const std::string dir = MakeProject("Rest", 1);
  // Removed: part files named like a line picture, ending .png.tmp with or without six more
  // characters, and config.ini or a page scan ending .tmp plus six characters.
  const std::vector<std::string> weg = {"part/zeile1A.png.tmp", "part/kurz2B.png.tmp",
                                        "config.ini.tmpAb12Z9", "Seite2.png.tmpQ1w2E3",
                                        "part/klein1A.png.tmpxY7z0a"};
  // Only the temporary files of the project's own saves go: not what merely has such a name.
  const std::vector<std::string> bleibt = {
      "part/zeile1A.png",     "notes.tmp",           "Seite1.png.tmp",
      "config.ini.tmp12345",  "part/a.tmp",          "part/x.png.tmp/y",
      "Notiz.txt.tmpAb12Cd",  "Bild.png.tmpAb12Cd",  "Seite01.png.tmpAb12Cd",
      "Seite2.jpg.tmpAb12Cd", "part/a.txt.tmpAb12Cd"};
  // The kept names sit just outside those rules: five suffix characters, no suffix on a scan, a
  // zero-padded page number, another file type, or a name that is no line picture.
  for (const std::string& f : weg) WriteBytes(dir + f, "x");
  for (const std::string& f : bleibt) WriteBytes(dir + f, "x");
  // Nor a link of that name, nor the file of a save that is still running (it holds the lock).
  std::filesystem::create_symlink(dir + "Notiz.txt.tmpAb12Cd", dir + "Seite3.png.tmpLnK123");
  WriteBytes(dir + "config.ini.tmpLauf12", "x");
  // The process keeps holding the file until after the open, so it is held for the whole open.
  const pid_t laeuft = ZweiteInstanz(dir + "config.ini.tmpLauf12");
  ASSERT_GT(laeuft, 0);
  ASSERT_EQ(OeffneProjekt("Rest"), 1);
  BeendeZweiteInstanz(laeuft);
  for (const std::string& f : weg) EXPECT_FALSE(std::filesystem::exists(dir + f)) << f;
  for (const std::string& f : bleibt) EXPECT_TRUE(std::filesystem::exists(dir + f)) << f;
  EXPECT_TRUE(std::filesystem::is_symlink(dir + "Seite3.png.tmpLnK123"));
  EXPECT_TRUE(std::filesystem::exists(dir + "config.ini.tmpLauf12"));
}

// A batch tool killed while it rewrote a scan left the new scan, unfinished, beside the old
// one as "." + scan name + ".neu.png": opening removes exactly those, and nothing that only
// looks like them.
TEST_F(ProjektTest, UnfinishedRewrittenScansAreRemovedWhenTheProjectOpens) {
  const std::string dir = MakeProject("Schnitt", 2);
  for (const char* scan : {"Seite3.tif", "Seite4.tiff", "Seite5.png", "Seite6.png", "Seite7.png",
                           "Notiz.png", "Seite07.png"})
    WriteBytes(dir + scan, "scan");
  // The PNG signature; each removed file is empty, holds a leading part of it, or starts with it.
  const std::string png = "\x89PNG\r\n\x1a\n";
  const std::vector<std::pair<std::string, std::string>> weg = {
      {".Seite1.png.neu.png", ""},  // killed before its first byte
      {".Seite2.png.neu.png", png + std::string(500, 'x')},
      {".Seite3.tif.neu.png", png},
      {".Seite4.tiff.neu.png", "\x89P"}};
  const std::vector<std::pair<std::string, std::string>> bleibt = {
      {".Seite9.png.neu.png", png},              // no such scan
      {".seite1.png.neu.png", png},              // not a scan's name
      {"Seite1.png.neu.png", png},               // not hidden
      {".Seite1.png.neu.png.alt", png},          // longer
      {".Seite1.png.neu.PNG", png},              // another ending
      {".Notiz.png.neu.png", png},               // beside a file that is no scan
      {".Seite07.png.neu.png", png},             // not a page number
      {".Seite1.jpg.neu.png", png},              // not a page file type
      {".Seite5.png.neu.png", "Meine Notizen"},  // not a PNG
      {"part/.Seite1.png.neu.png", png}};        // not beside its scan
  for (const auto& [name, inhalt] : weg) WriteBytes(dir + name, inhalt);
  for (const auto& [name, inhalt] : bleibt) WriteBytes(dir + name, inhalt);
  // A folder and a link of that pattern, a file that another process holds locked, and
  // (where the test can give it away) a file of another user stay as well.
  std::filesystem::create_directory(dir + ".Seite6.png.neu.png");
  std::filesystem::create_symlink(dir + "Notiz.png", dir + ".Seite7.png.neu.png");
  WriteBytes(dir + ".Seite5.tif.neu.png", png);
  WriteBytes(dir + "Seite5.tif", "scan");
  const pid_t haelt = ZweiteInstanz(dir + ".Seite5.tif.neu.png");
  ASSERT_GT(haelt, 0);
  // Only root can give a file to another user, so that case runs only then.
  const bool root = ::geteuid() == 0;
  if (root) {
    WriteBytes(dir + "Seite8.png", "scan");
    WriteBytes(dir + ".Seite8.png.neu.png", png);
    ASSERT_EQ(::chown((dir + ".Seite8.png.neu.png").c_str(), 65534, 65534), 0);
  }

  ASSERT_EQ(OeffneProjekt("Schnitt"), 1);
  BeendeZweiteInstanz(haelt);
  for (const auto& [name, inhalt] : weg) EXPECT_FALSE(std::filesystem::exists(dir + name)) << name;
  for (const auto& [name, inhalt] : bleibt) EXPECT_EQ(ReadBytes(dir + name), inhalt) << name;
  EXPECT_TRUE(std::filesystem::is_directory(dir + ".Seite6.png.neu.png"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir + ".Seite7.png.neu.png"));
  EXPECT_EQ(ReadBytes(dir + "Notiz.png"), "scan");
  // Held by the other process during the open, so it keeps its content.
  EXPECT_EQ(ReadBytes(dir + ".Seite5.tif.neu.png"), png);
  if (root) {
    EXPECT_TRUE(std::filesystem::exists(dir + ".Seite8.png.neu.png"));
  }
}

TEST_F(ProjektTest, ResetEmptiesTheProjectButKeepsLinePictures) {
  const std::string dir = MakeProject("Alt", 1);
  WriteBytes(dir + "part/zeile1A.png", "bild");
  // The settings declare two lines for page 1, so opening creates two line entries.
  WriteBytes(dir + "config.ini",
             "[general]\nMaxSeiten=1\nVersion=1.0\n[Seite1]\nAnzahlZeilen=2\nZA=1,2,3,4\n");
  ASSERT_EQ(OeffneProjekt("Alt"), 1);
  EXPECT_EQ(TZeile::GesamtListe.size(), 2u);
  AktZeilenID = "1B";
  TSeitenInfo::ErstelleZeilenIDListe();
  TSeitenInfo::PDF_Sequenz = {"1A"};
  TZeile::Liste.push_back(std::make_shared<TZeile>());
  // The line picture on disk outlives the reset, while the lists, IDs and settings checked below
  // return to their empty start state.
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
  // Empty and dot names, escapes to a parent folder, subpaths with either slash and a missing
  // folder are all refused; the empty name is refused silently, and every other one gives exactly
  // one notice.
  for (const char* name : {"", ".", "..", "../aussen", "Gut/..", "a/b", "a\\b", "Fehlt"}) {
    services().calls.clear();
    EXPECT_EQ(OeffneProjekt(name), 0) << name;
    EXPECT_EQ(Dialoge("Notify").size(), std::string(name).empty() ? 0u : 1u) << name;
  }
  // A refused name calls no hook, leaves the project path empty and creates nothing outside the
  // data folder.
  EXPECT_TRUE(trace.empty());
  EXPECT_EQ(ProjektPfad, "");
  EXPECT_FALSE(std::filesystem::exists(home + "/aussen/part"));
  // Spaces, umlauts and dots inside a name are allowed.
  EXPECT_TRUE(IstGueltigerProjektName("Für Elise 2.0"));
}

TEST_F(ProjektTest, ApiClassFolders) {
  EXPECT_EQ(ApiClass::AppIniName(), "Velmora.Ini");
  // AppPfad is a subfolder of TarnholtPfad, and the last check shows it lies inside the temporary
  // home that ModelTest sets up.
  EXPECT_EQ(ApiClass::AppPfad(), ApiClass::TarnholtPfad() + "Velmora/");
  ApiClass::CreateAppDir();
  EXPECT_TRUE(std::filesystem::is_directory(ApiClass::AppPfad()));
  EXPECT_EQ(ApiClass::AppPfad().rfind(home, 0), 0u);
}

}  // namespace
