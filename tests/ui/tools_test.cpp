#include "ui/tools.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>
#include <utime.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "../fixtures/model_haken.h"
#include "../fixtures/scan_dateien.h"
#include "../fixtures/synthetic_page.h"
#include "../fixtures/volle_platte.h"
#include "../fixtures/zweite_instanz.h"
#include "../imaging/helpers.h"
#include "imaging/pipeline.h"
#include "imaging/rahmen.h"
#include "imaging/saving.h"
#include "imaging/state.h"
#include "imaging/zeilen_schneiden.h"
#include "model/globals.h"
#include "model/projekt.h"
#include "model/records.h"
#include "model/settings.h"
#include "model/texte.h"
#include "model/wechsel.h"
#include "pdf/pdf_datei.h"
#include "platform/core/files.h"
#include "platform/core/picture_header.h"
#include "platform/core/pixmap.h"
#include "platform/core/services.h"
#include "platform/gui/gui.h"
#include "ui/ereignisse.h"
#include "ui/handler.h"
#include "ui/programm_start.h"
#include "ui_test_hilfen.h"

namespace {

namespace fs = std::filesystem;

void Schreibe(const std::string& pfad, const std::string& bytes) {
  fs::create_directories(fs::path(pfad).parent_path());
  std::ofstream(pfad, std::ios::binary) << bytes;
}

// A small generated scan as PNG bytes.
std::string Scan(uint32_t seed, bool schwarzWeiss = true, int dpi = 60) {
  fixtures::PageSpec vorgabe;
  vorgabe.dpi = dpi;
  vorgabe.blackWhite = schwarzWeiss;
  vorgabe.greyPaper = !schwarzWeiss;
  vorgabe.systems = 3;
  vorgabe.specks = 60;
  vorgabe.seed = seed;
  const auto seite = fixtures::MakeSyntheticPage(vorgabe);
  const std::string pfad = fs::temp_directory_path() / ("velmora-scan-" + std::to_string(getpid()));
  EXPECT_EQ(SavePixmapPng(*seite.pixmap, pfad), 1);
  std::string bytes = Lies(pfad);
  fs::remove(pfad);
  return bytes;
}

void MacheZip(const std::string& pfad,
              const std::vector<std::pair<std::string, std::string>>& eintraege) {
  zipFile zf = zipOpen64(pfad.c_str(), 0);
  ASSERT_NE(zf, nullptr);
  for (const auto& [name, bytes] : eintraege) {
    zip_fileinfo info{};
    ASSERT_EQ(zipOpenNewFileInZip4(zf, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                   Z_DEFLATED, 6, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                   nullptr, 0, 0, 1 << 11),
              ZIP_OK);
    if (!bytes.empty()) zipWriteInFileInZip(zf, bytes.data(), unsigned(bytes.size()));
    zipCloseFileInZip(zf);
  }
  zipClose(zf, nullptr);
}

// A slightly skewed black-and-white page of music inside wide white margins, wider at the
// right and the bottom, as a scanner gives a small sheet on its glass.
PixmapPtr GepolsterteSeite(uint32_t seed) {
  fixtures::PageSpec vorgabe;
  vorgabe.dpi = 75;
  vorgabe.blackWhite = true;
  vorgabe.greyPaper = false;
  vorgabe.systems = 3;
  vorgabe.specks = 40;
  vorgabe.skewPixels = 10;
  vorgabe.seed = seed;
  const PixmapPtr noten = fixtures::MakeSyntheticPage(vorgabe).pixmap;
  const int links = 170, oben = 110;
  PixmapPtr seite = TPixmap::Make(noten->width + links + 260, noten->height + oben + 200);
  seite->ClearPixels(0xFFFFFFFFu);
  for (int y = 0; y < noten->height; ++y)
    std::copy_n(noten->Row32(y), noten->width, seite->Row32(y + oben) + links);
  return seite;
}

// The page (after its turns) as the scan at `pfad` gives it, before the pipeline trims it.
PixmapPtr GedrehteSeite(const std::string& pfad, const TSeitenInfo& seite) {
  PixmapPtr bild = LadeScan(pfad);
  if (bild && seite.Muss180Grad == 1) bild = TurnHalf(*bild);
  if (bild && seite.Muss90Grad == 1) bild = TurnQuarter(*bild);
  return bild;
}

// The line pictures of page 1 cut out of its finished working picture.
std::vector<PixmapPtr> ZeilenBilder() {
  std::vector<PixmapPtr> bilder;
  const TSeitenInfo& seite = *TSeitenInfo::Seite[1];
  for (const TZeilePtr& z : TZeile::GesamtListe)
    if (z && SeiteAusZeilenID(z->ID) == 1)
      bilder.push_back(SchneideZeile(*ArbeitsBild, *z, seite.MainRect->Y).Bild);
  return bilder;
}

// The end of the message that names scans not written: how to have them done still.
std::string Nochmals(const std::string& punkt) {
  return "\n\nSollen sie doch bearbeitet werden, bitte den Grund beheben und im Menü \"Tools\" "
         "den Punkt \"" +
         punkt + "\" nochmals wählen.";
}

std::vector<std::string> Eintraege(TGadget* liste) {
  std::vector<std::string> t;
  for (int i = 0; i < CountGadgetItems(liste); ++i) t.push_back(GadgetItemText(liste, i));
  return t;
}

// The assistant window alone, with its data folder in a temporary home.
class Assistent : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    home_ = programm::NeuesHeim("velmora-tools");
    Tools::Start();
  }
  // The window and its handlers go; globals, home folder and environment as they were.
  static void TearDownTestSuite() {
    FreeGadget(Tools::Window);
    Tools::Window = nullptr;
    Fenster::Tools = nullptr;
    Handler::ToolsEvent = nullptr;
    Handler::ToolsEventGadgetSelect = nullptr;
    Handler::ToolsLostFocus = nullptr;
    Handler::ToolsClose = nullptr;
    programm::OhneProjekt();
    AppDataDir.clear();
    DocsDir.clear();
    Texte::t.fill("");
    DefaultScriptedServices() = ScriptedServices();
    programm::HeimWeg();
    home_.clear();
  }
  void SetUp() override {
    ErstelleGlobaleTabellen();
    AppDataDir = home_ + "/daten/";
    DocsDir = home_ + "/";
    fs::remove_all(AppDataDir);
    fs::remove_all(home_ + "/scans");
    fs::create_directories(AppDataDir);
    ProjektName.clear();
    ProjektPfad.clear();
    SeitenPrefix.clear();
    Texte::t.fill("");
    for (int k = 4; k <= 7; ++k) Texte::t[size_t(k)] = "Hilfe " + std::to_string(k);
    dienste().calls.clear();
    dienste().pathAnswers.clear();
    dienste().confirmAnswers.clear();
  }
  static ScriptedServices& dienste() { return DefaultScriptedServices(); }
  static std::string scans() { return home_ + "/scans/"; }
  static void Klick(TGadget* g) { Handler::ToolsEvent(g); }
  static void Waehle(TGadget* liste, const std::string& text) {
    const auto t = Eintraege(liste);
    const auto it = std::find(t.begin(), t.end(), text);
    ASSERT_NE(it, t.end()) << text;
    SelectGadgetItem(liste, int(it - t.begin()));
  }
  // Mode 1 with the scans of the folder (or ZIP) that `wahl` lies in.
  static void ScansWaehlen(const std::string& wahl) {
    Tools::Show(1);
    dienste().pathAnswers = {wahl};
    Klick(Tools::ButtonOrdner);
  }
  static std::vector<std::string> Meldungen() {
    std::vector<std::string> m;
    for (const auto& c : dienste().calls)
      if (c.rfind("Notify:", 0) == 0) m.push_back(c.substr(7));
    return m;
  }
  // A project folder made by hand, opened.
  static void OffenesProjekt(const std::string& name, const std::vector<std::string>& seiten) {
    fs::create_directories(AppDataDir + name + "/part");
    for (size_t k = 0; k < seiten.size(); ++k)
      Schreibe(AppDataDir + name + "/Seite" + std::to_string(k + 1) + ".png", seiten[k]);
    ASSERT_EQ(OeffneProjekt(name), 1);
  }
  static inline std::string home_;
};

TEST_F(Assistent, ProjectFromAFolderTakesTheRightListsOrderAndOpens) {
  const std::string a = Scan(1), b = Scan(2), c = Scan(3);
  Schreibe(scans() + "a.png", a);
  Schreibe(scans() + "b.PNG", b);
  Schreibe(scans() + "c.png", c);
  Schreibe(scans() + "notiz.txt", "x");
  ScansWaehlen(scans() + "a.png");
  ASSERT_EQ(CountGadgetItems(Tools::ComboFolder), 3);
  EXPECT_EQ(GadgetText(Tools::InputFeld), "");  // mode 1 proposes no name

  Waehle(Tools::ComboFolder, "b.PNG");
  Klick(Tools::ButtonRechts);
  Waehle(Tools::ComboFolder, "a.png");
  Klick(Tools::ComboFolder);  // a double click moves it as the arrow does
  EXPECT_EQ(Eintraege(Tools::ComboTarget), (std::vector<std::string>{"b.PNG", "a.png"}));
  SetGadgetText(Tools::InputFeld, "Konzert.png");
  Klick(Tools::ButtonOK);

  const std::string ordner = AppDataDir + "Konzert/";
  EXPECT_TRUE(Lies(ordner + "Seite1.png") == b);
  EXPECT_TRUE(Lies(ordner + "Seite2.png") == a);
  EXPECT_FALSE(fs::exists(ordner + "Seite3.png"));
  EXPECT_TRUE(fs::is_directory(ordner + "part"));
  EXPECT_EQ(ProjektName, "Konzert");
  EXPECT_EQ(TSeitenInfo::MaxSeiten, 2);
  EXPECT_FALSE(GadgetVisible(Tools::Window));
  EXPECT_TRUE(Meldungen().empty());
}

TEST_F(Assistent, ProjectFromAZipCopiesEveryScanItLists) {
  const std::string s1 = Scan(4), s2 = Scan(5), s3 = Scan(6);
  const std::string zip = scans() + "Noten Ä.ZIP";
  fs::create_directories(scans());
  MacheZip(zip, {{"Mappe/", ""},
                 {"Mappe/Seite 1.PNG", s1},
                 {"liesmich.txt", "x"},
                 {"\xC3\x84rger.png", s2},
                 {"tief/unten/3.Png", s3}});
  ScansWaehlen(zip);
  ASSERT_EQ(
      Eintraege(Tools::ComboFolder),
      (std::vector<std::string>{"Mappe/Seite 1.PNG", "\xC3\x84rger.png", "tief/unten/3.Png"}));
  SelectGadgetItem(Tools::ComboFolder, 0);
  for (int rest = 2; rest >= 0; --rest) {
    Klick(Tools::ButtonRechts);
    EXPECT_EQ(SelectedGadgetItem(Tools::ComboFolder), rest > 0 ? 0 : -1);  // the next one waits
  }
  EXPECT_EQ(SelectedGadgetItem(Tools::ComboTarget), 2);
  SetGadgetText(Tools::InputFeld, "Aus dem Archiv");
  Klick(Tools::ButtonOK);

  const std::string ordner = AppDataDir + "Aus dem Archiv/";
  EXPECT_TRUE(Lies(ordner + "Seite1.png") == s1);
  EXPECT_TRUE(Lies(ordner + "Seite2.png") == s2);
  EXPECT_TRUE(Lies(ordner + "Seite3.png") == s3);
  EXPECT_EQ(ProjektName, "Aus dem Archiv");
  EXPECT_EQ(TSeitenInfo::MaxSeiten, 3);
}

TEST_F(Assistent, NamesThatCannotBeProjectsAreRefusedAndNothingIsTouched) {
  Schreibe(scans() + "a.png", Scan(7));
  Schreibe(AppDataDir + "Bach/Seite1.png", "alt");
  Schreibe(AppDataDir + "Datei", "eine Datei");
  const struct {
    const char* feld;
    const char* meldung;  // its beginning
  } faelle[] = {
      {"", "Bitte Projektname festlegen!"},
      {"/", "Bitte Projektname festlegen!"},
      {"\\", "Bitte Projektname festlegen!"},
      {"..", "\".\" kann kein Projektname sein."},
      {"...", "\"..\" kann kein Projektname sein."},
      {"a..b.png", "\"a..b\" kann kein Projektname sein."},
      {"Bach", "Ein Projekt mit diesem Namen exisitiert schon!"},
      {"Noten/Bach.tif", "Ein Projekt mit diesem Namen exisitiert schon!"},
      {"Datei", "Ein Projekt mit diesem Namen exisitiert schon!"},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.feld);
    ScansWaehlen(scans() + "a.png");
    Tools::Transfer(0);
    dienste().calls.clear();
    SetGadgetText(Tools::InputFeld, f.feld);
    Klick(Tools::ButtonOK);
    ASSERT_EQ(Meldungen().size(), 1u);
    EXPECT_EQ(Meldungen()[0].rfind(f.meldung, 0), 0u) << Meldungen()[0];
    EXPECT_TRUE(GadgetVisible(Tools::Window));
    EXPECT_EQ(ProjektName, "");
  }
  EXPECT_EQ(Lies(AppDataDir + "Bach/Seite1.png"), "alt");
  EXPECT_EQ(Lies(AppDataDir + "Datei"), "eine Datei");
  std::vector<std::string> namen;
  for (const auto& e : fs::directory_iterator(AppDataDir)) namen.push_back(e.path().filename());
  std::sort(namen.begin(), namen.end());
  EXPECT_EQ(namen, (std::vector<std::string>{"Bach", "Datei"}));
}

TEST_F(Assistent, AScanGoneBeforeCreationIsNamedAndNothingIsMade) {
  Schreibe(scans() + "1.png", Scan(8));
  Schreibe(scans() + "2.png", Scan(9));
  ScansWaehlen(scans() + "1.png");
  Tools::Transfer(0);
  Tools::Transfer(0);
  fs::remove(GadgetItemExtra(Tools::ComboTarget, 1));  // gone before the copy
  SetGadgetText(Tools::InputFeld, "Halb");
  Klick(Tools::ButtonOK);

  ASSERT_EQ(Meldungen().size(), 1u);
  EXPECT_NE(Meldungen()[0].find("2.png: nicht lesbar"), std::string::npos) << Meldungen()[0];
  EXPECT_NE(Meldungen()[0].find("nicht erstellt"), std::string::npos) << Meldungen()[0];
  EXPECT_FALSE(fs::exists(AppDataDir + "Halb"));
  EXPECT_EQ(ProjektName, "");
  EXPECT_TRUE(GadgetVisible(Tools::Window));  // the user may try again
}

// Each hostile entry goes in as page 2 after a sound page 1: it is refused by its name and
// no project folder is left behind, whether the header check or the copy finds it out.
TEST_F(Assistent, HostileZipEntriesAreRefusedByName) {
  const std::string gut = Scan(20);
  const PixmapPtr gutBild =
      LoadPixmapFromMemory(reinterpret_cast<const uint8_t*>(gut.data()), gut.size());
  ASSERT_TRUE(gutBild);
  const std::string zip = scans() + "feind.zip";
  fs::create_directories(scans());
  ASSERT_TRUE(fixtures::MacheZip(
      zip, {{"1.png", gut},
            {"x.png", "Dies ist nur ein Text.\n"},
            {"null/riesig.png", "", uint64_t(3) << 30},  // 3 GB of zeros in a 3 MB archive
            {"aufgeblaeht.png", fixtures::PngKopf(200, 300), uint64_t(64) << 20},
            {"luegt.png", gut, 0, int64_t(3) << 30},  // claims 3 GB
            {"abgeschnitten.png", gut.substr(0, 20)},
            {"leer.png", ""},
            {"kurz.png", gut, 0, int64_t(gut.size()) + 100}}));  // its data end too soon
  ASSERT_LT(fs::file_size(zip), uint64_t(8) << 20);
  const struct {
    const char* eintrag;
    const char* meldung;  // a part of the message
  } faelle[] = {
      {"x.png", "x.png: kein PNG- oder TIFF-Bild"},
      {"null/riesig.png", "null/riesig.png: kein PNG- oder TIFF-Bild"},
      {"aufgeblaeht.png", "aufgeblaeht.png: mit 65 MB größer, als ein Bild von 200 x 300 Pixeln"},
      {"luegt.png", "luegt.png: mit 3072 MB größer, als ein Bild von "},
      {"abgeschnitten.png", "abgeschnitten.png: kein PNG- oder TIFF-Bild"},
      {"leer.png", "leer.png: kein PNG- oder TIFF-Bild"},
      {"kurz.png", "Die Vorlage für Seite 2 kann nicht kopiert werden:\rkurz.png"},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.eintrag);
    ScansWaehlen(zip);
    Waehle(Tools::ComboFolder, "1.png");
    Klick(Tools::ButtonRechts);
    Waehle(Tools::ComboFolder, f.eintrag);
    Klick(Tools::ButtonRechts);
    dienste().calls.clear();
    SetGadgetText(Tools::InputFeld, "Feind");
    Klick(Tools::ButtonOK);
    ASSERT_EQ(Meldungen().size(), 1u);
    EXPECT_NE(Meldungen()[0].find(f.meldung), std::string::npos) << Meldungen()[0];
    EXPECT_NE(Meldungen()[0].find("Das Projekt wurde nicht erstellt."), std::string::npos);
    EXPECT_FALSE(fs::exists(AppDataDir + "Feind"));
    EXPECT_EQ(ProjektName, "");
    EXPECT_TRUE(GadgetVisible(Tools::Window));
  }
  std::vector<std::string> reste;
  for (const auto& e : fs::directory_iterator(AppDataDir)) reste.push_back(e.path().filename());
  EXPECT_TRUE(reste.empty());
}

// Entry names that are odd but harmless become pages like any other; a name that climbs out
// of its folder writes nothing outside the project.
TEST_F(Assistent, OddEntryNamesBecomePagesInsideTheProject) {
  const std::string zip = scans() + "namen.zip";
  fs::create_directories(scans());
  const std::vector<std::string> namen = {"../../ausserhalb.png",
                                          "a//b.png",
                                          "mit Leer zeichen/\xC3\x84 \xC3\xB6.PNG",
                                          "dir\\win.png",
                                          "sehr/tief/ver/schach/telt/1.png",
                                          " .png"};
  std::vector<fixtures::ZipEintrag> eintraege;
  std::vector<std::string> inhalte;
  for (size_t k = 0; k < namen.size(); ++k) {
    inhalte.push_back(Scan(uint32_t(30 + k)));
    eintraege.push_back({namen[k], inhalte.back()});
  }
  ASSERT_TRUE(fixtures::MacheZip(zip, eintraege));
  ScansWaehlen(zip);
  std::vector<std::string> gelistet = namen;
  gelistet[3] = "dir/win.png";  // the archive reader gives "/" for a stored "\\"
  ASSERT_EQ(Eintraege(Tools::ComboFolder), gelistet);
  for (size_t k = 0; k < namen.size(); ++k) Tools::Transfer(0);
  SetGadgetText(Tools::InputFeld, "Seltsam");
  Klick(Tools::ButtonOK);
  EXPECT_TRUE(Meldungen().empty()) << Meldungen()[0];
  ASSERT_EQ(ProjektName, "Seltsam");
  EXPECT_EQ(TSeitenInfo::MaxSeiten, int(namen.size()));
  for (size_t k = 0; k < namen.size(); ++k)
    EXPECT_TRUE(Lies(AppDataDir + "Seltsam/Seite" + std::to_string(k + 1) + ".png") == inhalte[k])
        << namen[k];
  for (const auto& e : fs::recursive_directory_iterator(home_))
    EXPECT_EQ(e.path().filename().string().find("ausserhalb"), std::string::npos) << e.path();
}

TEST_F(Assistent, BlanksAroundTheNameAreDropped) {
  Schreibe(scans() + "a.png", Scan(21));
  const struct {
    const char* feld;
    const char* projekt;  // "" refused with "Bitte Projektname festlegen!"
  } faelle[] = {{" Sonate ", "Sonate"},
                {"\tEt\xC3\xBC"
                 "de .png",
                 "Et\xC3\xBC"
                 "de"},
                {"   ", ""}};
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.feld);
    ScansWaehlen(scans() + "a.png");
    Tools::Transfer(0);
    dienste().calls.clear();
    SetGadgetText(Tools::InputFeld, f.feld);
    Klick(Tools::ButtonOK);
    if (f.projekt[0] == '\0') {
      EXPECT_EQ(Meldungen(), std::vector<std::string>{"Bitte Projektname festlegen!"});
      EXPECT_EQ(ProjektName, "");
      continue;
    }
    EXPECT_TRUE(Meldungen().empty());
    EXPECT_EQ(ProjektName, f.projekt);
    EXPECT_TRUE(fs::is_regular_file(AppDataDir + f.projekt + "/Seite1.png"));
    ProjektName.clear();
  }
  std::vector<std::string> namen;
  for (const auto& e : fs::directory_iterator(AppDataDir))
    if (e.is_directory()) namen.push_back(e.path().filename());
  std::sort(namen.begin(), namen.end());
  EXPECT_EQ(namen, (std::vector<std::string>{"Et\xC3\xBC"
                                             "de",
                                             "Sonate"}));
}

// The project finds its pages by the ending of page 1 (in lower case): a page with another
// ending would silently be left out, so such scans are refused before anything is made, each
// of them named, page 1's ending with the reason.
TEST_F(Assistent, PagesOfDifferentEndingsAreRefusedAndEachIsNamed) {
  const std::string png = Scan(8);
  const PixmapPtr bild =
      LoadPixmapFromMemory(reinterpret_cast<const uint8_t*>(png.data()), png.size());
  ASSERT_TRUE(bild);
  const std::string tiff = fixtures::TiffBytes(*bild);
  const struct {
    std::vector<const char*> scans;  // in page order
    const char* meldung;             // "" when the project is made
  } faelle[] = {
      {{"a.png", "b.tif", "c.TIFF"},
       "Alle Vorlagen eines Projekts müssen dieselbe Dateiendung haben wie die Vorlage für "
       "Seite 1: .png (a.png).\r\rDiese Vorlagen haben eine andere Endung:\rb.tif (Seite 2)\r"
       "c.TIFF (Seite 3)\r\rBitte diese Vorlagen aus der Seiten-Reihenfolge entfernen oder so "
       "speichern, dass alle auf .png enden.\rDas Projekt wurde nicht erstellt."},
      {{"a.tif", "b.TIF", "c.tiff"},
       "Alle Vorlagen eines Projekts müssen dieselbe Dateiendung haben wie die Vorlage für "
       "Seite 1: .tif (a.tif).\r\rDiese Vorlage hat eine andere Endung:\rc.tiff (Seite 3)\r\r.tif "
       "und "
       ".tiff gelten dabei als verschieden. Bitte diese Vorlage aus der Seiten-Reihenfolge "
       "entfernen oder so speichern, dass sie auf .tif endet.\rDas Projekt wurde nicht erstellt."},
      {{"a.TIFF", "b.tiff"}, ""},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.scans[0]);
    fs::remove_all(scans());
    for (const char* scan : f.scans)
      Schreibe(scans() + scan, std::string(scan).ends_with(".png") ? png : tiff);
    ScansWaehlen(scans() + f.scans[0]);
    for (size_t k = 0; k < f.scans.size(); ++k) Tools::Transfer(0);
    dienste().calls.clear();
    SetGadgetText(Tools::InputFeld, "Gemischt");
    Klick(Tools::ButtonOK);
    if (f.meldung[0] == '\0') {
      EXPECT_TRUE(Meldungen().empty());
      EXPECT_EQ(TSeitenInfo::MaxSeiten, int(f.scans.size()));
      fs::remove_all(AppDataDir + "Gemischt");
      continue;
    }
    EXPECT_EQ(Meldungen(), std::vector<std::string>{f.meldung});
    EXPECT_FALSE(fs::exists(AppDataDir + "Gemischt"));
    EXPECT_EQ(ProjektName, "");
    EXPECT_TRUE(GadgetVisible(Tools::Window));
  }
}

// Only a TIFF's first image becomes a page. A file of several (a scanner's or fax
// program's Group 4 TIFF) is named when the project is made, from a folder or an archive
// alike; a reduced-size preview stored beside a page is no image of its own.
TEST_F(Assistent, AFileOfSeveralImagesIsNamedWhenTheProjectIsMade) {
  const auto seite = [](uint32_t seed, int dpi) {
    fixtures::PageSpec vorgabe;
    vorgabe.dpi = dpi;
    vorgabe.blackWhite = true;
    vorgabe.seed = seed;
    return fixtures::MakeSyntheticPage(vorgabe).pixmap;
  };
  const PixmapPtr erste = seite(40, 50), weitere = seite(41, 40), klein = seite(42, 10);
  using fixtures::G4TiffBytes;
  const std::string eins = G4TiffBytes({{weitere.get()}});
  const std::string zwei = G4TiffBytes({{erste.get()}, {weitere.get()}});
  const std::string drei = G4TiffBytes({{erste.get()}, {weitere.get()}, {weitere.get()}});
  const std::string mitVorschau = G4TiffBytes({{erste.get()}, {klein.get(), true}});
  const std::string mehrere =
      "Diese Dateien enthalten mehrere Bilder, aber von jeder wurde nur "
      "das erste Bild eine Seite des Projekts:";
  const std::string rat = "\r\rUm alle Bilder als Seiten zu bekommen, bitte ";
  const struct {
    bool zip;
    std::vector<std::pair<std::string, std::string>> scans;  // in page order
    std::string meldung;                                     // "" for none
  } faelle[] = {
      {false,
       {{"a.tif", drei}, {"b.tif", eins}},
       "Diese Datei enthält mehrere Bilder, aber nur ihr erstes Bild wurde eine Seite des "
       "Projekts:\ra.tif (Seite 1): 3 Bilder, 2 davon fehlen im Projekt" +
           rat +
           "die Datei in einzelne Bilder aufteilen (ein Bild je Datei) und das Projekt "
           "damit neu erstellen."},
      {true,
       {{"m/1.tif", drei}, {"m/2.tif", eins}, {"m/3.tif", zwei}},
       mehrere +
           "\rm/1.tif (Seite 1): 3 Bilder, 2 davon fehlen im Projekt\r"
           "m/3.tif (Seite 3): 2 Bilder, 1 davon fehlt im Projekt" +
           rat +
           "jede dieser Dateien in einzelne Bilder aufteilen (ein Bild je Datei) und das "
           "Projekt damit neu erstellen."},
      {false, {{"v.tif", mitVorschau}, {"w.tif", eins}}, ""},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.scans[0].first);
    fs::remove_all(scans());
    ProjektName.clear();  // the last case's project is not saved into its removed folder
    fs::remove_all(AppDataDir + "Fax");
    if (f.zip) {
      std::vector<fixtures::ZipEintrag> eintraege;
      for (const auto& [name, bytes] : f.scans) eintraege.push_back({name, bytes});
      fs::create_directories(scans());
      ASSERT_TRUE(fixtures::MacheZip(scans() + "fax.zip", eintraege));
      ScansWaehlen(scans() + "fax.zip");
    } else {
      for (const auto& [name, bytes] : f.scans) Schreibe(scans() + name, bytes);
      ScansWaehlen(scans() + f.scans[0].first);
    }
    for (size_t k = 0; k < f.scans.size(); ++k) Tools::Transfer(0);
    dienste().calls.clear();
    SetGadgetText(Tools::InputFeld, "Fax");
    Klick(Tools::ButtonOK);
    // The project is made as before: one page a file, its first image.
    ASSERT_EQ(ProjektName, "Fax");
    EXPECT_EQ(TSeitenInfo::MaxSeiten, int(f.scans.size()));
    EXPECT_FALSE(GadgetVisible(Tools::Window));
    const PixmapPtr seite1 = LadeScan(AppDataDir + "Fax/Seite1.tif");
    ASSERT_TRUE(seite1);
    EXPECT_EQ(seite1->width, erste->width);
    EXPECT_EQ(Meldungen(),
              f.meldung.empty() ? std::vector<std::string>{} : std::vector<std::string>{f.meldung});
  }
}

// A project has at most 98 pages: the scans after them are not copied, and the user is told
// which they are. Those are not checked either, so a scan of another ending there is no
// reason to refuse.
TEST_F(Assistent, ScansBeyondThePageLimitAreNamedAndNotCopied) {
  const std::string png = Scan(43);
  const struct {
    int scans;
    const char* meldung;
  } faelle[] = {
      {98, ""},
      {99,
       "Ein Projekt hat höchstens 98 Seiten. Von den 99 Vorlagen wurden die ersten 98 zu Seiten; "
       "die letzte, 99.png, wurde nicht übernommen.\r\rFür sie bitte ein weiteres Projekt "
       "erstellen."},
      {101,
       "Ein Projekt hat höchstens 98 Seiten. Von den 101 Vorlagen wurden die ersten 98 zu "
       "Seiten; die übrigen 3 (99.png bis 101.tif) wurden nicht übernommen.\r\rFür sie bitte ein "
       "weiteres Projekt erstellen."},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.scans);
    fs::remove_all(scans());
    ProjektName.clear();  // the last case's project is not saved into its removed folder
    fs::remove_all(AppDataDir + "Lang");
    for (int k = 1; k <= f.scans; ++k)
      Schreibe(scans() + std::to_string(k) + (k == 101 ? ".tif" : ".png"), png);
    ScansWaehlen(scans() + "1.png");
    for (int k = 0; k < f.scans; ++k) Tools::Transfer(0);
    dienste().calls.clear();
    SetGadgetText(Tools::InputFeld, "Lang");
    Klick(Tools::ButtonOK);
    ASSERT_EQ(ProjektName, "Lang");
    EXPECT_EQ(TSeitenInfo::MaxSeiten, 98);
    EXPECT_TRUE(Lies(AppDataDir + "Lang/Seite98.png") == png);
    std::vector<std::string> dateien;
    for (const auto& e : fs::directory_iterator(AppDataDir + "Lang"))
      if (e.path().filename().string().rfind("Seite", 0) == 0) dateien.push_back(e.path());
    EXPECT_EQ(dateien.size(), 98u);
    EXPECT_EQ(Meldungen(), f.meldung[0] == '\0' ? std::vector<std::string>{}
                                                : std::vector<std::string>{f.meldung});
  }
}

TEST_F(Assistent, AnEmptyPageOrderIsRefusedLikeAMissingName) {
  Schreibe(scans() + "a.png", Scan(22));
  ScansWaehlen(scans() + "a.png");  // scans on the left, none moved to the right
  SetGadgetText(Tools::InputFeld, "Leer");
  dienste().calls.clear();
  Klick(Tools::ButtonOK);
  ASSERT_EQ(Meldungen().size(), 1u);
  EXPECT_EQ(Meldungen()[0].rfind("Bitte ", 0), 0u) << Meldungen()[0];
  EXPECT_FALSE(fs::exists(AppDataDir + "Leer"));
  EXPECT_EQ(ProjektName, "");
  EXPECT_TRUE(GadgetVisible(Tools::Window));
}

TEST_F(Assistent, EachModeShowsItsListsTextsAndButtons) {
  OffenesProjekt("Offen", {Scan(10), Scan(11)});
  const struct {
    int modus;
    const char* titel;
    const char* ok;
    std::vector<std::string> links;
    bool feldAn, panel, ordner, pfeile, muell, sortierung;
    const char* feld;
  } faelle[] = {
      {1,
       "Projekt Ordner zusammenstellen",
       "Projekt erstellen",
       {},
       true,
       true,
       true,
       true,
       false,
       false,
       ""},
      {2,
       "Pixelfehler entfernen",
       "Pixel jetzt entfernen",
       {"Seite1.png", "Seite2.png"},
       false,
       true,
       true,
       false,
       false,
       false,
       "Offen"},
      {3,
       "Vorlage Bider grob beschneiden",
       "Jetzt beschneiden",
       {"Seite1.png", "Seite2.png"},
       false,
       true,
       true,
       false,
       false,
       false,
       "Offen"},
      {4, "Projekt öffnen", "Öffnen", {"Offen"}, false, false, false, false, true, true, ""},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.modus);
    Tools::Show(f.modus);
    EXPECT_EQ(Tools::ToolMode, f.modus);
    EXPECT_TRUE(GadgetVisible(Tools::Window));
    EXPECT_EQ(GadgetText(Tools::Window), f.titel);
    EXPECT_EQ(GadgetText(Tools::ButtonOK), f.ok);
    EXPECT_EQ(LetzterHilfeText, Texte::t[size_t(std::vector<int>{0, 4, 6, 7, 5}[f.modus])]);
    auto links = Eintraege(Tools::ComboFolder);
    std::sort(links.begin(), links.end());
    EXPECT_EQ(links, f.links);
    EXPECT_EQ(CountGadgetItems(Tools::ComboTarget), 0);
    EXPECT_EQ(GadgetEnabled(Tools::InputFeld), f.feldAn);
    EXPECT_EQ(GadgetText(Tools::InputFeld), f.feld);
    EXPECT_EQ(GadgetVisible(Tools::PANEL_PROJEKT), f.panel);
    EXPECT_EQ(GadgetVisible(Tools::ButtonOrdner), f.ordner);
    EXPECT_EQ(GadgetVisible(Tools::ButtonUp), f.pfeile);
    EXPECT_EQ(GadgetVisible(Tools::ButtonRechts), f.pfeile);
    EXPECT_EQ(GadgetVisible(Tools::ButtonMuell), f.muell);
    EXPECT_EQ(GadgetVisible(Tools::PicturePanel), f.muell);
    EXPECT_EQ(GadgetVisible(Tools::ButtonABC), f.sortierung);
  }
  EXPECT_EQ(Fenster::Tools, Tools::Window);
}

TEST_F(Assistent, ProjectsAreListedNewestFirstOrByName) {
  const struct {
    const char* name;
    time_t zeit;
  } projekte[] = {{"beta", 3000}, {"Zeta", 1000}, {"Alpha", 2000}, {"\xC3\xa4rger", 500}};
  for (const auto& p : projekte) {
    fs::create_directories(AppDataDir + p.name);
    utimbuf t{p.zeit, p.zeit};
    utime((AppDataDir + p.name).c_str(), &t);
  }
  Tools::Show(4);
  EXPECT_EQ(Eintraege(Tools::ComboFolder),
            (std::vector<std::string>{"beta", "Alpha", "Zeta", "\xC3\xa4rger"}));
  Klick(Tools::ButtonABC);
  EXPECT_EQ(Eintraege(Tools::ComboFolder),
            (std::vector<std::string>{"Alpha", "beta", "Zeta", "\xC3\xa4rger"}));
  Klick(Tools::ButtonDatum);
  EXPECT_EQ(GadgetItemText(Tools::ComboFolder, 0), "beta");
}

TEST_F(Assistent, PageOrderButtonsMoveOneItemKeepingItsPath) {
  Tools::Show(1);
  for (const char* s : {"1", "2", "3"})
    AddGadgetItem(Tools::ComboTarget, s, std::string("/p/") + s);
  auto reihe = [] {
    std::vector<std::string> r;
    for (int i = 0; i < CountGadgetItems(Tools::ComboTarget); ++i)
      r.push_back(GadgetItemText(Tools::ComboTarget, i) + "=" +
                  GadgetItemExtra(Tools::ComboTarget, i));
    return r;
  };
  Klick(Tools::ButtonUp);  // nothing selected
  SelectGadgetItem(Tools::ComboTarget, 1);
  Klick(Tools::ButtonUp);
  EXPECT_EQ(reihe(), (std::vector<std::string>{"2=/p/2", "1=/p/1", "3=/p/3"}));
  EXPECT_EQ(SelectedGadgetItem(Tools::ComboTarget), 0);
  Klick(Tools::ButtonUp);  // the first stays first
  SelectGadgetItem(Tools::ComboTarget, 2);
  Klick(Tools::ButtonDown);  // the last stays last
  EXPECT_EQ(reihe(), (std::vector<std::string>{"2=/p/2", "1=/p/1", "3=/p/3"}));
  SelectGadgetItem(Tools::ComboTarget, 0);
  Klick(Tools::ButtonDown);
  EXPECT_EQ(reihe(), (std::vector<std::string>{"1=/p/1", "2=/p/2", "3=/p/3"}));
  Klick(Tools::ButtonWEG);
  EXPECT_EQ(reihe(), (std::vector<std::string>{"1=/p/1", "3=/p/3"}));
  SelectGadgetItem(Tools::ComboTarget, -1);
  Klick(Tools::ButtonWEG);
  EXPECT_EQ(CountGadgetItems(Tools::ComboTarget), 2);
}

TEST_F(Assistent, TheNameFieldIsCutToItsBaseNameWhenItLosesTheFocus) {
  Tools::Show(1);
  SetGadgetText(Tools::InputFeld, "Neu/Projekt.tif");
  Handler::ToolsLostFocus(Tools::ButtonOK);  // another gadget: nothing
  EXPECT_EQ(GadgetText(Tools::InputFeld), "Neu/Projekt.tif");
  Handler::ToolsLostFocus(Tools::InputFeld);
  EXPECT_EQ(GadgetText(Tools::InputFeld), "Projekt");
  SetGadgetText(Tools::InputFeld, "C:\\x\\Bach.png");
  Handler::ToolsLostFocus(Tools::InputFeld);
  EXPECT_EQ(GadgetText(Tools::InputFeld), "Bach");
}

TEST_F(Assistent, OpeningPreviewsPageOneAndDeletingAsksFirst) {
  PixmapPtr breit = TPixmap::Make(2480, 400);
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 2480; ++x) breit->Row32(y)[x] = 0xFFFFFFFF;
  fs::create_directories(AppDataDir + "Bach");
  ASSERT_EQ(SavePixmapPng(*breit, AppDataDir + "Bach/Seite1.png"), 1);
  fs::create_directories(AppDataDir + "Mozart");
  Tools::Show(4);
  Waehle(Tools::ComboFolder, "Bach");
  Handler::ToolsEventGadgetSelect(Tools::ComboFolder);
  EXPECT_EQ(GadgetWidth(Tools::PicturePanel), 275);  // 2480 reduced by 9
  EXPECT_EQ(GadgetHeight(Tools::PicturePanel), 44);
  EXPECT_EQ(GadgetText(Tools::InputFeld), "Bach");

  Klick(Tools::ButtonMuell);  // answered Cancel
  EXPECT_EQ(dienste().calls.back(), "Confirm:Dieses Projekt...\rBach\r...endgültig löschen");
  EXPECT_TRUE(fs::exists(AppDataDir + "Bach"));
  dienste().confirmAnswers = {1};
  Klick(Tools::ButtonMuell);
  EXPECT_FALSE(fs::exists(AppDataDir + "Bach"));
  EXPECT_EQ(Eintraege(Tools::ComboFolder), std::vector<std::string>{"Mozart"});

  Klick(Tools::ButtonOK);  // nothing selected: nothing opens
  EXPECT_EQ(ProjektName, "");
  EXPECT_TRUE(GadgetVisible(Tools::Window));
  SelectGadgetItem(Tools::ComboFolder, 0);
  Klick(Tools::ComboFolder);  // a double click opens it
  EXPECT_EQ(ProjektName, "Mozart");
  EXPECT_FALSE(GadgetVisible(Tools::Window));

  // The open project is not deleted under the program's feet.
  Tools::Show(4);
  Waehle(Tools::ComboFolder, "Mozart");
  dienste().confirmAnswers = {1};
  Klick(Tools::ButtonMuell);
  EXPECT_TRUE(fs::exists(AppDataDir + "Mozart"));
  EXPECT_EQ(dienste().calls.back(), "Notify:Das geöffnete Projekt kann nicht gelöscht werden.");
}

TEST_F(Assistent, AProjectOpenInAnotherRunningInstanceIsNotDeleted) {
  fs::create_directories(AppDataDir + "Bach/part");
  Schreibe(AppDataDir + "Bach/config.ini", "[general]\nMaxSeiten=1\nVersion=1.0\n");
  const pid_t andere = fixtures::ZweiteInstanz(AppDataDir + "Bach/" + kSperrDatei);
  ASSERT_GT(andere, 0);
  Tools::Show(4);
  Waehle(Tools::ComboFolder, "Bach");
  dienste().confirmAnswers = {1};
  Klick(Tools::ButtonMuell);
  fixtures::BeendeZweiteInstanz(andere);
  EXPECT_TRUE(fs::exists(AppDataDir + "Bach/config.ini"));
  EXPECT_EQ(Eintraege(Tools::ComboFolder), std::vector<std::string>{"Bach"});
  // Told why, in the words of the opening there; not asked first.
  ASSERT_EQ(dienste().calls.size(), 1u);
  EXPECT_EQ(dienste().calls[0].rfind("Notify:" + BelegtText("Bach") + "\n", 0), 0u)
      << dienste().calls[0];

  // Once the other has ended, the project may go.
  Waehle(Tools::ComboFolder, "Bach");
  Klick(Tools::ButtonMuell);
  EXPECT_EQ(dienste().calls.back(), "Confirm:Dieses Projekt...\rBach\r...endgültig löschen");
  EXPECT_FALSE(fs::exists(AppDataDir + "Bach"));
}

TEST_F(Assistent, BatchToolsRewriteTheProjectsScansButNotAnEntryOfAZip) {
  const std::string s1 = Scan(12), s2 = Scan(13, true, 100);
  OffenesProjekt("SW", {s1, s2});
  const std::string zip = scans() + "mehr.zip";
  fs::create_directories(scans());
  MacheZip(zip, {{"z.png", Scan(14)}});
  const std::string zipVorher = Lies(zip);

  Tools::Show(2);
  ASSERT_EQ(CountGadgetItems(Tools::ComboFolder), 2);
  if (GadgetItemText(Tools::ComboFolder, 0) != "Seite1.png") {  // listing order of the system
    RemoveGadgetItem(Tools::ComboFolder, 0);
    AddGadgetItem(Tools::ComboFolder, "Seite2.png", AppDataDir + "SW/Seite2.png");
  }
  AddGadgetItem(Tools::ComboFolder, "z.png", "zip::" + zip + "//z.png");
  Klick(Tools::ButtonOK);

  const auto ergebnis = Eintraege(Tools::ComboTarget);
  ASSERT_EQ(ergebnis.size(), 3u);
  EXPECT_EQ(ergebnis[0], "z.png   (nicht geändert: Seite liegt in einem ZIP-Archiv)");
  EXPECT_EQ(ergebnis[1].rfind("Seite2.png   (ca ", 0), 0u) << ergebnis[1];
  EXPECT_NE(ergebnis[1].find(".000 Fehler entfernt)"), std::string::npos) << ergebnis[1];
  EXPECT_EQ(ergebnis[2].rfind("Seite1.png   (ca ", 0), 0u) << ergebnis[2];
  EXPECT_EQ(GadgetItemExtra(Tools::ComboTarget, 0), "zip::" + zip + "//z.png");
  EXPECT_EQ(Eintraege(Tools::ComboFolder), (std::vector<std::string>{"", "", ""}));
  EXPECT_EQ(GadgetText(Tools::ButtonOK), "Ende");
  EXPECT_TRUE(Lies(zip) == zipVorher);
  EXPECT_FALSE(Lies(AppDataDir + "SW/Seite1.png") == s1);  // specks removed, written again
  EXPECT_FALSE(Lies(AppDataDir + "SW/Seite2.png") == s2);
  EXPECT_EQ(ProjektName, "SW");  // opened again
  EXPECT_EQ(TSeitenInfo::MaxSeiten, 2);
  Klick(Tools::ButtonOK);  // "Ende" only closes
  EXPECT_FALSE(GadgetVisible(Tools::Window));

  const std::string vorCrop = Lies(AppDataDir + "SW/Seite2.png");
  const PixmapPtr vorher = LoadPixmapFromUrl(AppDataDir + "SW/Seite2.png");
  Tools::Show(3);
  SelectGadgetItem(Tools::ComboFolder, -1);
  TSeitenInfo::Seite[1]->SchwarzPunkt = 77;  // work in the main window beside the assistant
  Klick(Tools::ButtonOK);
  EXPECT_EQ(GadgetText(Tools::ButtonOK), "Ende");
  EXPECT_EQ(TSeitenInfo::Seite[1]->SchwarzPunkt, 77);  // saved before the project was reopened
  const PixmapPtr nachher = LoadPixmapFromUrl(AppDataDir + "SW/Seite2.png");
  ASSERT_TRUE(vorher && nachher);
  EXPECT_LT(int64_t(nachher->width) * nachher->height, int64_t(vorher->width) * vorher->height);
  bool zeile = false;
  for (const auto& t : Eintraege(Tools::ComboTarget))
    zeile |= t.rfind("Seite2.png   (ca ", 0) == 0 && t.find("% verkleinert)") != std::string::npos;
  EXPECT_TRUE(zeile);
  EXPECT_EQ(ProjektName, "SW");
}

// Another running instance holds the project, which this one opened all the same and
// whose settings it does not write: the batch tools leave its scans alone and say why, in
// the words used for deleting such a project. The settings on disk and the scans agree.
TEST_F(Assistent, BatchToolsRefuseTheScansOfAProjectAnotherInstanceHolds) {
  const std::string bytes = fixtures::PngBytes(*GepolsterteSeite(70));
  OffenesProjekt("Gehalten", {bytes});
  const std::string ordner = AppDataDir + "Gehalten/";
  GibProjektSperreFrei();
  const pid_t andere = fixtures::ZweiteInstanz(ordner + kSperrDatei);
  ASSERT_GT(andere, 0);
  ASSERT_EQ(OeffneProjekt("Gehalten"), 1);
  ASSERT_TRUE(ProjektBelegt());
  TSeitenInfo::Seite[1]->MainRect->Set(150, 100, 600, 700);  // trimmed here, not saved
  const std::string ini = Lies(ordner + "config.ini");
  const struct {
    int modus;
    bool (*werkzeug)();
    const char* satz;
  } faelle[] = {
      {3, Tools::AlleBilderBeschneiden,
       "Die Bilder können erst beschnitten werden, wenn es dort geschlossen ist."},
      {2, Tools::AllePixelEntfernen,
       "Die Pixelfehler können erst entfernt werden, wenn es dort geschlossen ist."},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.satz);
    Tools::Show(f.modus);
    ASSERT_EQ(CountGadgetItems(Tools::ComboFolder), 1);
    dienste().calls.clear();
    EXPECT_FALSE(f.werkzeug());
    EXPECT_EQ(Meldungen(), std::vector<std::string>{BelegtText("Gehalten") + "\n\n" + f.satz});
    EXPECT_EQ(GadgetText(Tools::ButtonOK), "Abbruch");
    EXPECT_EQ(CountGadgetItems(Tools::ComboTarget), 0);
    EXPECT_TRUE(Lies(ordner + "Seite1.png") == bytes);
    EXPECT_TRUE(Lies(ordner + "config.ini") == ini);
  }
  // The button refuses the same way and does not open the project again.
  Tools::Show(3);
  dienste().calls.clear();
  Klick(Tools::ButtonOK);
  EXPECT_EQ(Meldungen().size(), 1u);
  EXPECT_TRUE(Lies(ordner + "Seite1.png") == bytes);
  // Nor does a crop of the page's scan alone.
  const Tools::TScanErgebnis r = Tools::Beschneide(ordner + "Seite1.png");
  EXPECT_TRUE(r.Belegt);
  EXPECT_FALSE(r.Geschrieben);
  EXPECT_TRUE(Lies(ordner + "Seite1.png") == bytes);
  EXPECT_TRUE(Lies(ordner + "config.ini") == ini);

  // Once the other has ended and this one holds the project, the crop runs.
  fixtures::BeendeZweiteInstanz(andere);
  ASSERT_EQ(OeffneProjekt("Gehalten"), 1);
  ASSERT_FALSE(ProjektBelegt());
  Tools::Show(3);
  EXPECT_TRUE(Tools::AlleBilderBeschneiden());
  EXPECT_FALSE(Lies(ordner + "Seite1.png") == bytes);
}

// A scan that cannot be written is named with the reason, in its result line and in one
// message after the run; it stays as it was. Written scans are 1-bit PNGs again.
TEST_F(Assistent, ScansThatCannotBeWrittenAreNamedWithTheReason) {
  const std::string a = fixtures::PngBytes(*GepolsterteSeite(71)), b = Scan(72);
  OffenesProjekt("Voll", {a, b});
  const std::string ordner = AppDataDir + "Voll/";
  const std::string grund = SchreibGrund(EFBIG);
  for (const int modus : {3, 2}) {
    SCOPED_TRACE(modus);
    Tools::Show(modus);
    ASSERT_EQ(CountGadgetItems(Tools::ComboFolder), 2);
    dienste().calls.clear();
    {
      const fixtures::VollePlatte voll;
      EXPECT_TRUE(modus == 3 ? Tools::AlleBilderBeschneiden() : Tools::AllePixelEntfernen());
    }
    std::vector<std::string> zeilen = Eintraege(Tools::ComboTarget);
    std::sort(zeilen.begin(), zeilen.end());
    EXPECT_EQ(zeilen,
              (std::vector<std::string>{"Seite1.png   (nicht gespeichert. " + grund + ")",
                                        "Seite2.png   (nicht gespeichert. " + grund + ")"}));
    ASSERT_EQ(Meldungen().size(), 1u);
    EXPECT_EQ(Meldungen()[0].rfind(
                  "Diese Bilder konnten nicht gespeichert werden und sind unverändert:", 0),
              0u);
    EXPECT_NE(Meldungen()[0].find("Seite1.png\n" + grund), std::string::npos) << Meldungen()[0];
    EXPECT_NE(Meldungen()[0].find("Seite2.png\n" + grund), std::string::npos) << Meldungen()[0];
    EXPECT_LT(Meldungen()[0].find("Seite1.png"), Meldungen()[0].find("Seite2.png"))
        << "in page order";
    // What to do to have them done still.
    const std::string punkt = modus == 3 ? "Bilder grob beschneiden" : "Pixelfehler entfernen";
    EXPECT_EQ(Meldungen()[0].substr(Meldungen()[0].rfind("\n\n")), Nochmals(punkt));
    EXPECT_TRUE(Lies(ordner + "Seite1.png") == a);
    EXPECT_TRUE(Lies(ordner + "Seite2.png") == b);
    EXPECT_EQ(GadgetText(Tools::ButtonOK), "Ende");
  }

  // A TIFF scan whose ".png" name is taken: named with that reason.
  fs::create_directories(scans());
  const PixmapPtr seite = GepolsterteSeite(73);
  Schreibe(scans() + "x.tif", fixtures::TiffBytes(*seite));
  Schreibe(scans() + "x.png", "kein Bild");
  Tools::Show(3);
  ClearGadgetItems(Tools::ComboFolder);
  AddGadgetItem(Tools::ComboFolder, "x.tif", scans() + "x.tif");
  dienste().calls.clear();
  EXPECT_TRUE(Tools::AlleBilderBeschneiden());
  const std::string daneben = "Grund: Daneben liegt schon eine Datei x.png.";
  EXPECT_EQ(Eintraege(Tools::ComboTarget),
            std::vector<std::string>{"x.tif   (nicht gespeichert. " + daneben + ")"});
  EXPECT_EQ(Meldungen(), std::vector<std::string>{"Diese Bilder konnten nicht gespeichert "
                                                  "werden und sind unverändert:\n\nx.tif\n" +
                                                  daneben + Nochmals("Bilder grob beschneiden")});
  EXPECT_EQ(Lies(scans() + "x.png"), "kein Bild");

  // With room on the disk both tools write, one bit a pixel; nothing to name.
  for (const int modus : {3, 2}) {
    Tools::Show(modus);
    dienste().calls.clear();
    EXPECT_TRUE(modus == 3 ? Tools::AlleBilderBeschneiden() : Tools::AllePixelEntfernen());
    EXPECT_TRUE(Meldungen().empty());
    for (const char* name : {"Seite1.png", "Seite2.png"}) {
      const PictureHeader kopf = ReadPictureHeader(ordner + name);
      EXPECT_EQ(kopf.bitDepth, 1) << name;
      EXPECT_EQ(kopf.colourType, 0) << name;
    }
  }
}

// A scan that cannot be loaded is never passed over as if there were nothing to do: memory
// running out is named as such (for the first scan, which the grey guard reads, the run is
// refused with what to do), a file that is no picture gets its result line; no scan changes.
TEST_F(Assistent, ScansThatCannotBeLoadedAreNamedWithTheReason) {
  const std::string a = fixtures::PngBytes(*GepolsterteSeite(74));
  const std::string b = fixtures::PngBytes(*GepolsterteSeite(75));
  OffenesProjekt("Laden", {a, b});
  const std::string ordner = AppDataDir + "Laden/";
  const std::string speicher = "   (nicht gespeichert. Grund: Zu wenig Speicher.)";
  const struct {
    const char* name;
    int erlaubt;  // large pictures allowed before memory runs out; -1: none refused
    bool seite2Kaputt;
    std::string zeile;  // the result line of the scan that cannot be loaded
  } faelle[] = {
      {"no memory for the first scan", 0, false, ""},
      // The guard and the last scan, Seite2, get their pictures; Seite1 does not.
      {"no memory after the guard", 2, false, "Seite1.png" + speicher},
      {"page 2 no picture", -1, true,
       "Seite2.png   (nicht geändert: Bilddatei beschädigt oder nicht lesbar)"},
  };
  for (const int modus : {3, 2}) {
    const std::string punkt = modus == 3 ? "Bilder grob beschneiden" : "Pixelfehler entfernen";
    for (const auto& f : faelle) {
      SCOPED_TRACE(std::string(f.name) + ", mode " + std::to_string(modus));
      Schreibe(ordner + "Seite1.png", a);
      Schreibe(ordner + "Seite2.png", f.seite2Kaputt ? "\x89PNG kaputt" : b);
      const std::string zwei = Lies(ordner + "Seite2.png");
      Tools::Show(modus);
      dienste().calls.clear();
      {
        const fixtures::Zurueck zurueck(PictureMemoryRefused);
        if (f.erlaubt >= 0)
          PictureMemoryRefused = [n = 0, erlaubt = f.erlaubt](int64_t bytes) mutable {
            return bytes > (int64_t(1) << 20) && ++n > erlaubt;
          };
        Klick(Tools::ButtonOK);
      }
      const auto zeilen = Eintraege(Tools::ComboTarget);
      if (f.erlaubt == 0) {
        EXPECT_TRUE(zeilen.empty());
        EXPECT_EQ(GadgetText(Tools::ButtonOK), "Abbruch");
        EXPECT_EQ(Meldungen(), std::vector<std::string>{
                                   "Die Bilddatei Seite1.png kann nicht verarbeitet werden (zu "
                                   "wenig Speicher); die Datei selbst ist nicht beschädigt.\rBitte "
                                   "andere Programme schließen und im Menü \"Tools\" den Punkt \"" +
                                   punkt + "\" nochmals wählen."});
        EXPECT_TRUE(Lies(ordner + "Seite1.png") == a);
        EXPECT_TRUE(Lies(ordner + "Seite2.png") == zwei);
        continue;
      }
      ASSERT_EQ(zeilen.size(), 2u);
      if (f.seite2Kaputt) {
        EXPECT_EQ(zeilen[0], f.zeile);
        EXPECT_TRUE(Lies(ordner + "Seite2.png") == zwei);
        EXPECT_TRUE(Meldungen().empty());
        continue;
      }
      EXPECT_EQ(zeilen[1], f.zeile);
      EXPECT_TRUE(Lies(ordner + "Seite1.png") == a);
      ASSERT_EQ(Meldungen().size(), 1u);
      EXPECT_NE(Meldungen()[0].find("Seite1.png\nGrund: Zu wenig Speicher."), std::string::npos);
      EXPECT_EQ(Meldungen()[0].substr(Meldungen()[0].rfind("\n\n")), Nochmals(punkt));
    }
  }
}

TEST_F(Assistent, GreyScansAreRefusedByTheGuard) {
  const std::string grau = Scan(15, false), sw = Scan(16);
  OffenesProjekt("Grau", {grau, sw});
  Tools::Show(3);
  // The guard tests the first scan of the list only.
  ClearGadgetItems(Tools::ComboFolder);
  AddGadgetItem(Tools::ComboFolder, "Seite1.png", AppDataDir + "Grau/Seite1.png");
  AddGadgetItem(Tools::ComboFolder, "Seite2.png", AppDataDir + "Grau/Seite2.png");
  Klick(Tools::ButtonOK);
  EXPECT_EQ(Eintraege(Tools::ComboTarget),
            (std::vector<std::string>{"ABRUCH", "Bilder sind keine 2bit Schwarz-Weiß-Bilder"}));
  EXPECT_EQ(GadgetText(Tools::ButtonOK), "Abbruch");
  EXPECT_TRUE(Lies(AppDataDir + "Grau/Seite1.png") == grau);
  EXPECT_TRUE(Lies(AppDataDir + "Grau/Seite2.png") == sw);
  EXPECT_EQ(CountGadgetItems(Tools::ComboFolder), 2);
  Klick(Tools::ButtonOK);
  EXPECT_FALSE(GadgetVisible(Tools::Window));
  Tools::Show(2);
  EXPECT_EQ(GadgetText(Tools::ButtonOK), "Pixel jetzt entfernen");

  // A first scan that cannot be read is refused with a message; nothing is processed.
  ClearGadgetItems(Tools::ComboFolder);
  AddGadgetItem(Tools::ComboFolder, "kaputt.png", AppDataDir + "Grau/fehlt.png");
  AddGadgetItem(Tools::ComboFolder, "Seite2.png", AppDataDir + "Grau/Seite2.png");
  dienste().calls.clear();
  Klick(Tools::ButtonOK);
  ASSERT_EQ(Meldungen().size(), 1u);
  EXPECT_NE(Meldungen()[0].find("kaputt.png"), std::string::npos);
  EXPECT_EQ(GadgetText(Tools::ButtonOK), "Abbruch");
  EXPECT_TRUE(Lies(AppDataDir + "Grau/Seite2.png") == sw);
}

// A project of black-and-white and grey pages: the first page passes the guard, and then
// each scan is tested on its own; the grey one is left byte for byte and named.
TEST_F(Assistent, BatchToolsLeaveGreyScansOfAMixedProjectAlone) {
  // The grey page is a black-and-white page with specks and a margin, plus one grey row:
  // either tool would change it if it took it for black and white.
  const std::string sw1 = Scan(40), sw3 = Scan(42);
  std::string grau;
  {
    const std::string sw = Scan(41);
    PixmapPtr bild = LoadPixmapFromMemory(reinterpret_cast<const uint8_t*>(sw.data()), sw.size());
    ASSERT_TRUE(bild);
    for (int x = 0; x < bild->width; ++x) bild->WritePixel(x, bild->height / 2, 0xFF808080);
    grau = fixtures::PngBytes(*bild);
  }
  OffenesProjekt("Gemischt", {sw1, grau, sw3});
  const std::string ordner = AppDataDir + "Gemischt/";
  const struct {
    int modus;
    const char* ergebnis;  // the end of a black-and-white page's line
  } laeufe[] = {{2, ".000 Fehler entfernt)"}, {3, "% verkleinert)"}};
  for (const auto& lauf : laeufe) {
    SCOPED_TRACE(lauf.modus);
    const std::string vorher1 = Lies(ordner + "Seite1.png"), vorher3 = Lies(ordner + "Seite3.png");
    Tools::Show(lauf.modus);
    ASSERT_EQ(Eintraege(Tools::ComboFolder),
              (std::vector<std::string>{"Seite1.png", "Seite2.png", "Seite3.png"}));
    Klick(Tools::ButtonOK);
    const auto zeilen = Eintraege(Tools::ComboTarget);
    ASSERT_EQ(zeilen.size(), 3u);
    EXPECT_EQ(zeilen[1], "Seite2.png   (nicht geändert: Graustufen-Bild)");
    for (size_t i : {size_t(0), size_t(2)}) {
      EXPECT_EQ(zeilen[i].rfind(i == 0 ? "Seite3.png   (ca " : "Seite1.png   (ca ", 0), 0u)
          << zeilen[i];
      EXPECT_NE(zeilen[i].find(lauf.ergebnis), std::string::npos) << zeilen[i];
    }
    EXPECT_EQ(GadgetText(Tools::ButtonOK), "Ende");
    EXPECT_TRUE(Lies(ordner + "Seite2.png") == grau);
    EXPECT_FALSE(Lies(ordner + "Seite1.png") == vorher1);
    EXPECT_FALSE(Lies(ordner + "Seite3.png") == vorher3);
    EXPECT_EQ(ProjektName, "Gemischt");
    EXPECT_EQ(TSeitenInfo::MaxSeiten, 3);
  }
}

TEST_F(Assistent, TheFolderButtonProposesTheScansFolderAsName) {
  OffenesProjekt("P", {Scan(17)});
  Schreibe(scans() + "Mappe/Bach/1.png", Scan(18));
  Tools::Show(3);
  dienste().pathAnswers = {scans() + "Mappe/Bach/1.png"};
  Klick(Tools::ButtonOrdner);
  EXPECT_EQ(Eintraege(Tools::ComboFolder), std::vector<std::string>{"1.png"});
  EXPECT_EQ(GadgetText(Tools::InputFeld), "Bach");
  dienste().pathAnswers = {""};  // cancelled: the list is empty, the name stays
  Klick(Tools::ButtonOrdner);
  EXPECT_EQ(CountGadgetItems(Tools::ComboFolder), 0);
  EXPECT_EQ(GadgetText(Tools::InputFeld), "Bach");
}

// A page that was turned, trimmed, deskewed, cleaned and framed: the rough crop rewrites its
// scan smaller and the page's positions move with it, so after the project is opened again
// the page gives the same trimmed page and the same line pictures as before.
TEST_F(Assistent, RoughCropMovesAnEditedPageWithItsScan) {
  const struct { int dreh180, dreh90; } faelle[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  for (const auto& f : faelle) {
    SCOPED_TRACE(std::to_string(f.dreh180) + "/" + std::to_string(f.dreh90));
    const std::string name = "Rand" + std::to_string(f.dreh180) + std::to_string(f.dreh90);
    const PixmapPtr scan = GepolsterteSeite(50);
    OffenesProjekt(name, {fixtures::PngBytes(*scan)});
    const std::string pfad = AppDataDir + name + "/Seite1.png";
    {
      TSeitenInfo& s = *TSeitenInfo::Seite[1];
      s.Muss180Grad = f.dreh180;
      s.Muss90Grad = f.dreh90;
      // The trim lies 20 pixels inside the frame that the crop keeps.
      const PixmapPtr gedreht = GedrehteSeite(pfad, s);
      ASSERT_TRUE(gedreht);
      const auto r = Tools::FindeRahmen(reinterpret_cast<const uint32_t*>(gedreht->pixels),
                                        gedreht->width, gedreht->height);
      s.MainRect->Set(r[0] + 20, r[1] + 20, r[2] - 40, r[3] - 40);
      s.HandWinkel = -8;
      s.ClearRects->push_back(std::to_string(r[0] + 90) + "," + std::to_string(r[1] + 120) +
                              ",150,90");
    }
    AktSeite = 1;
    ASSERT_TRUE(DoTheSteps(3, 3));
    const int h = ArbeitsBild->height;
    TZeile::Liste.clear();
    TZeile::AddZeileAusHand(h / 6, h / 3, 5, 0);  // each line half of the page
    TZeile::AddZeileAusHand(7 * h / 12, 2 * h / 3, h / 2, 0);
    Nachbereitung();
    ASSERT_EQ(TSeitenInfo::Seite[1]->AnzahlZeilen, 2);
    const PixmapPtr seiteVorher = ArbeitsBild;
    const std::vector<PixmapPtr> zeilenVorher = ZeilenBilder();
    const TSeitenInfo vorher = *TSeitenInfo::Seite[1];
    const TRect trimVorher = *vorher.MainRect;

    Tools::Show(3);
    Klick(Tools::ButtonOK);

    const auto ergebnis = Eintraege(Tools::ComboTarget);
    ASSERT_EQ(ergebnis.size(), 1u);
    EXPECT_EQ(ergebnis[0].find("Seite1.png   (ca "), 0u) << ergebnis[0];
    EXPECT_EQ(ergebnis[0].substr(ergebnis[0].size() - 14), "% verkleinert)") << ergebnis[0];
    ASSERT_EQ(ProjektName, name);
    const PixmapPtr neu = LadeScan(pfad);
    ASSERT_TRUE(neu);
    EXPECT_LT(int64_t(neu->width) * neu->height, int64_t(scan->width) * scan->height * 6 / 10);

    // Read back from the settings file: the trim lies on the new scan, as large as before.
    const TSeitenInfo& s = *TSeitenInfo::Seite[1];
    const PixmapPtr gedreht = GedrehteSeite(pfad, s);
    ASSERT_TRUE(gedreht);
    const TRect& m = *s.MainRect;
    EXPECT_GE(m.X, 0);
    EXPECT_GE(m.Y, 0);
    EXPECT_LE(m.X + m.B, gedreht->width);
    EXPECT_LE(m.Y + m.H, gedreht->height);
    EXPECT_EQ(m.B, trimVorher.B);
    EXPECT_EQ(m.H, trimVorher.H);
    EXPECT_TRUE(m.X < trimVorher.X && m.Y < trimVorher.Y);
    EXPECT_EQ(s.HandWinkel, vorher.HandWinkel);
    EXPECT_EQ(s.Weit, vorher.Weit);
    EXPECT_EQ(s.Hoch, vorher.Hoch);
    ASSERT_EQ(s.ClearRects->size(), 1u);
    ASSERT_EQ(s.AnzahlZeilen, 2);
    const TZeilePtr a = TZeile::Element("1A");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->Start - m.Y, h / 6);  // the same row of the trimmed page

    AktSeite = 1;
    ASSERT_TRUE(DoTheSteps(3, 3));
    EXPECT_TRUE(testimg::Same(*ArbeitsBild, *seiteVorher));
    const std::vector<PixmapPtr> zeilenNachher = ZeilenBilder();
    ASSERT_EQ(zeilenNachher.size(), zeilenVorher.size());
    for (size_t i = 0; i < zeilenVorher.size(); ++i) {
      ASSERT_TRUE(zeilenVorher[i] && zeilenNachher[i]);
      EXPECT_GT(zeilenVorher[i]->height, 20);
      EXPECT_TRUE(testimg::Same(*zeilenNachher[i], *zeilenVorher[i])) << "line " << i;
    }
    if (const char* ablage = getenv("VELMORA_TEST_BILDER")) {
      const std::string vor = std::string(ablage) + "/" + name;
      SavePixmapPng(*scan, vor + "-scan-vorher.png");
      SavePixmapPng(*neu, vor + "-scan-nachher.png");
      SavePixmapPng(*seiteVorher, vor + "-seite-vorher.png");
      SavePixmapPng(*ArbeitsBild, vor + "-seite-nachher.png");
      for (size_t i = 0; i < zeilenNachher.size(); ++i)
        SavePixmapPng(*zeilenNachher[i], vor + "-zeile" + std::to_string(i) + ".png");
    }
    Klick(Tools::ButtonOK);  // "Ende"
  }
  TSaving::Liste.Clear();
}

// What a page cannot keep when its scan is cropped is named in the scan's result line and is
// so after the project is opened again: a trim reaching into the cut margin is clipped, a
// trim lying wholly in it is reset with the lines and rectangles placed on it. A page the
// user never touched stays so and gets no note.
TEST_F(Assistent, RoughCropNamesThePagesWhosePositionsCouldNotFollow) {
  const PixmapPtr scan = GepolsterteSeite(60);
  const auto r = Tools::FindeRahmen(reinterpret_cast<const uint32_t*>(scan->pixels), scan->width,
                                    scan->height);
  const std::string bytes = fixtures::PngBytes(*scan);
  OffenesProjekt("Teils", {bytes, bytes, bytes});
  TSeitenInfo& s1 = *TSeitenInfo::Seite[1];
  s1.MainRect->Set(r[0] - 60, r[1] + 20, r[2] / 2, r[3] / 2);  // 60 columns in the margin
  s1.HandWinkel = 0;
  TSeitenInfo& s2 = *TSeitenInfo::Seite[2];
  s2.MainRect->Set(r[0] + r[2] + 10, r[1], 100, 300);  // wholly in the right margin
  s2.ClearRects->push_back(std::to_string(r[0] + r[2] + 20) + "," + std::to_string(r[1] + 10) +
                           ",30,30");
  s2.AnzahlZeilen = 2;
  auto zeile = [](const std::string& id, int top, int start, int ende, int bottom) {
    auto z = std::make_shared<TZeile>();
    z->ID = id;
    z->Top = top, z->Start = start, z->Ende = ende, z->Bottom = bottom;
    TZeile::GesamtListe.push_back(z);
  };
  zeile("2A", r[1] + 1, r[1] + 30, r[1] + 90, r[1] + 150);
  zeile("2B", r[1] + 150, r[1] + 180, r[1] + 240, r[1] + 300);
  TSeitenInfo::Seite[3]->Weit = scan->width;  // loaded once, as the thumbnails do
  TSeitenInfo::Seite[3]->Hoch = scan->height;

  Tools::Show(3);
  Klick(Tools::ButtonOK);

  const auto ergebnis = Eintraege(Tools::ComboTarget);
  ASSERT_EQ(ergebnis.size(), 3u);
  const std::string prozent = std::to_string(
      int(100.0 - double(r[2]) * r[3] * 100.0 / (double(scan->width) * scan->height)));
  EXPECT_EQ(ergebnis[0], "Seite3.png   (ca " + prozent + "% verkleinert)");
  EXPECT_EQ(ergebnis[1], "Seite2.png   (ca " + prozent +
                             "% verkleinert)   Seite 2: Zuschnitt zurückgesetzt, Zeilen "
                             "zurückgesetzt, 1 Reinigungsrechteck entfernt");
  EXPECT_EQ(ergebnis[2], "Seite1.png   (ca " + prozent +
                             "% verkleinert)   Seite 1: Zuschnitt an das neue Bild angepasst");

  // As read back from the settings file.
  ASSERT_EQ(ProjektName, "Teils");
  const auto trim = [](int n) {
    const TRect& m = *TSeitenInfo::Seite[size_t(n)]->MainRect;
    return std::vector<int>{m.X, m.Y, m.B, m.H};
  };
  EXPECT_EQ(trim(1), (std::vector<int>{0, 20, r[2] / 2 - 60, r[3] / 2}));
  EXPECT_EQ(trim(2), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_TRUE(TSeitenInfo::Seite[2]->ClearRects->empty());
  EXPECT_EQ(TSeitenInfo::Seite[2]->AnzahlZeilen, 0);
  EXPECT_FALSE(TZeile::Element("2A"));
  const TSeitenInfo& s3 = *TSeitenInfo::Seite[3];
  EXPECT_EQ(trim(3), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_TRUE(s3.ClearRects->empty());
  EXPECT_EQ(s3.AnzahlZeilen, 0);
  EXPECT_EQ(s3.HandWinkel, 0);
  EXPECT_EQ(s3.Weit, r[2]);  // the size of the smaller scan
  EXPECT_EQ(s3.Hoch, r[3]);
  Klick(Tools::ButtonOK);
}

}  // namespace

namespace {

// A page without any content: the rough crop finds nothing to cut and leaves it alone.
PixmapPtr LeereSeite() {
  PixmapPtr seite = TPixmap::Make(300, 400);
  seite->ClearPixels(0xFFFFFFFFu);
  return seite;
}

// A project folder made by hand from the given scans, opened, with settings of its own on
// every page: a trim inside the frame the crop keeps and one cleaning rectangle.
void ProjektMitEinstellungen(const std::string& name,
                             const std::vector<std::pair<std::string, PixmapPtr>>& seiten) {
  const std::string ordner = AppDataDir + name + "/";
  fs::create_directories(ordner + "part");
  for (const auto& [datei, bild] : seiten)
    Schreibe(ordner + datei, PathExtension(datei) == "png" ? fixtures::PngBytes(*bild)
                                                           : fixtures::TiffBytes(*bild));
  ASSERT_EQ(OeffneProjekt(name), 1);
  ASSERT_EQ(TSeitenInfo::MaxSeiten, int(seiten.size()));
  for (int p = 1; p <= TSeitenInfo::MaxSeiten; ++p) {
    TSeitenInfo& s = *TSeitenInfo::Seite[size_t(p)];
    const PixmapPtr& bild = seiten[size_t(p - 1)].second;
    const auto r = Tools::FindeRahmen(reinterpret_cast<const uint32_t*>(bild->pixels), bild->width,
                                      bild->height);
    if (r[2] > 60 && r[3] > 60) s.MainRect->Set(r[0] + 20 + p, r[1] + 20, r[2] - 40 - p, r[3] - 40);
    s.SchwarzPunkt = 10 + p;
    s.ClearRects->push_back(std::to_string(r[0] + 50) + ",300,40," + std::to_string(30 + p));
  }
  SaveMyIni();
}

// What belongs together for page p as it is on disk: its scan and its settings.
std::pair<std::string, std::string> ScanUndEinstellungen(int p) {
  const std::string sektion = "Seite" + std::to_string(p);
  return {Lies(ScanPfad(p)), ProjektIni->Get(sektion, "MainRect") + " " +
                                 ProjektIni->Get(sektion, "Clear1") + " " +
                                 ProjektIni->Get(sektion, "SchwarzPunkt")};
}

std::vector<std::string> NichtGeschlossen(const std::string& ordner) {
  std::vector<std::string> reste;
  for (const auto& e : fs::directory_iterator(ordner)) {
    const std::string name = e.path().filename().string();
    if (name.find(".tmp") != std::string::npos || name == kWechselDatei) reste.push_back(name);
  }
  return reste;
}

}  // namespace

// A TIFF project whose pages are not all rewritten (page 1 has nothing to crop, page 4 is
// read-only) keeps every page, each with its own settings, and calls none missing; so
// after the pixel-error removal and when opened anew. The read-only scan stays as it is and
// is named with its reason.
TEST_F(Assistent, ATiffProjectKeepsEveryPageWhicheverPagesAreRewritten) {
  ProjektMitEinstellungen("Tiff", {{"Seite1.tif", LeereSeite()},
                                   {"Seite2.tif", GepolsterteSeite(80)},
                                   {"Seite3.tif", GepolsterteSeite(81)},
                                   {"Seite4.tif", GepolsterteSeite(82)}});
  const std::string ordner = AppDataDir + "Tiff/";
  const std::string vier = Lies(ordner + "Seite4.tif");
  fs::permissions(ordner + "Seite4.tif",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::string grund = "Grund: Keine Schreibrechte für die Datei oder ihren Ordner.";
  for (const int modus : {3, 2}) {
    SCOPED_TRACE(modus);
    Tools::Show(modus);
    ASSERT_EQ(CountGadgetItems(Tools::ComboFolder), 4);
    dienste().calls.clear();
    Klick(Tools::ButtonOK);
    const auto zeilen = Eintraege(Tools::ComboTarget);
    ASSERT_EQ(zeilen.size(), 4u);
    EXPECT_EQ(zeilen[0], "Seite4.tif   (nicht gespeichert. " + grund + ")");
    if (modus == 3) {
      EXPECT_EQ(zeilen[3], "Seite1.tif   (nicht geändert)");
    }
    EXPECT_EQ(
        Meldungen(),
        std::vector<std::string>{
            "Diese Bilder konnten nicht gespeichert werden und sind unverändert:\n\n"
            "Seite4.tif\n" +
            grund + Nochmals(modus == 3 ? "Bilder grob beschneiden" : "Pixelfehler entfernen")});
    for (const bool neuGeoeffnet : {false, true}) {
      if (neuGeoeffnet) {  // as the next start of the program does
        GibProjektSperreFrei();
        dienste().calls.clear();
        ASSERT_EQ(OeffneProjekt("Tiff"), 1);
        EXPECT_TRUE(Meldungen().empty());
      }
      ASSERT_EQ(ProjektName, "Tiff");
      ASSERT_EQ(TSeitenInfo::MaxSeiten, 4);
      EXPECT_EQ(OriginalBytes, int64_t(fs::file_size(ScanPfad(1)) + fs::file_size(ScanPfad(2)) +
                                       fs::file_size(ScanPfad(3)) + fs::file_size(ScanPfad(4))));
      for (int p = 1; p <= 4; ++p) {
        // Page 1 is white: rewritten by the pixel-error removal, left by the crop.
        const bool tif = p == 4 || (p == 1 && modus == 3);
        EXPECT_EQ(PathFileName(ScanPfad(p)), "Seite" + std::to_string(p) + (tif ? ".tif" : ".png"));
        EXPECT_EQ(TSeitenInfo::Seite[size_t(p)]->SchwarzPunkt, 10 + p);
        EXPECT_EQ(TSeitenInfo::Seite[size_t(p)]->ScanFehlt, 0);
      }
    }
    EXPECT_FALSE(fs::exists(ordner + "Seite2.tif"));
    EXPECT_TRUE(Lies(ordner + "Seite4.tif") == vier);
    EXPECT_EQ(fs::status(ordner + "Seite4.tif").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_TRUE(NichtGeschlossen(ordner).empty());
  }
}

// Either batch tool killed after any of its steps on the disk (here: the project folder as
// it is at that moment, copied): when that folder is opened, every page's scan and settings
// are both as before or both as after, no page is missing and nothing of the run is left.
TEST_F(Assistent, KilledAtAnyStepEveryPageKeepsItsScanWithItsSettings) {
  const struct {
    const char* endung;
    bool (*werkzeug)();
  } laeufe[] = {{".tif", Tools::AlleBilderBeschneiden},
                {".png", Tools::AlleBilderBeschneiden},
                {".tif", Tools::AllePixelEntfernen}};
  for (size_t lauf = 0; lauf < std::size(laeufe); ++lauf) {
    const auto& [endung, werkzeug] = laeufe[lauf];
    const std::string name = "Kill" + std::to_string(lauf);
    SCOPED_TRACE(name + endung);
    ProjektMitEinstellungen(name, {{std::string("Seite1") + endung, GepolsterteSeite(90)},
                                   {std::string("Seite2") + endung, GepolsterteSeite(91)},
                                   {std::string("Seite3") + endung, GepolsterteSeite(92)}});
    const std::string ordner = AppDataDir + name + "/";
    std::vector<std::pair<std::string, std::string>> vorher;
    for (int p = 1; p <= 3; ++p) vorher.push_back(ScanUndEinstellungen(p));

    std::vector<std::string> stand;  // the copied folders, named by the step just made
    {
      const fixtures::Zurueck zurueck(NachDateiSchritt);
      NachDateiSchritt = [&](const std::string& schritt) {
        const std::string kopie = name + "-" + std::to_string(stand.size());
        fs::copy(ordner, AppDataDir + kopie, fs::copy_options::recursive);
        stand.push_back(kopie + " nach " + schritt);
      };
      Tools::Show(werkzeug == Tools::AlleBilderBeschneiden ? 3 : 2);
      ASSERT_TRUE(werkzeug());
    }
    ASSERT_GE(stand.size(), 9u);  // a few steps a page at the least
    ASSERT_EQ(OeffneProjekt(name), 1);
    std::vector<std::pair<std::string, std::string>> nachher;
    for (int p = 1; p <= 3; ++p) {
      nachher.push_back(ScanUndEinstellungen(p));
      EXPECT_NE(nachher.back(), vorher[size_t(p - 1)]);
    }

    int gemischt = 0;  // states with pages before and after the crop
    for (const std::string& s : stand) {
      SCOPED_TRACE(s);
      dienste().calls.clear();
      ASSERT_EQ(OeffneProjekt(s.substr(0, s.find(' '))), 1);
      EXPECT_TRUE(Meldungen().empty());
      ASSERT_EQ(TSeitenInfo::MaxSeiten, 3);
      int neu = 0;
      for (int p = 1; p <= 3; ++p) {
        const auto paar = ScanUndEinstellungen(p);
        neu += paar == nachher[size_t(p - 1)];
        EXPECT_TRUE(paar == vorher[size_t(p - 1)] || paar == nachher[size_t(p - 1)]) << p;
      }
      gemischt += neu > 0 && neu < 3;
      EXPECT_EQ(NichtGeschlossen(ProjektPfad), std::vector<std::string>{});
    }
    EXPECT_GT(gemischt, 0);
  }
}

// The batch tools work on the project's pages alone: a hidden link that looks like a
// rewritten scan, a hidden picture and a picture of the user's own in the project folder are
// neither listed, read nor written, and no reason to refuse.
TEST_F(Assistent, BatchToolsTouchThePagesOfTheProjectOnly) {
  OffenesProjekt("Eigen", {fixtures::PngBytes(*GepolsterteSeite(95)),
                           fixtures::PngBytes(*GepolsterteSeite(96))});
  const std::string ordner = AppDataDir + "Eigen/";
  const std::string bild = fixtures::PngBytes(*GepolsterteSeite(97));
  Schreibe(ordner + "notiz.txt", "meine Notizen");
  fs::create_symlink(ordner + "notiz.txt", ordner + ".Seite2.png.neu.png");
  Schreibe(ordner + ".privat.png", bild);
  Schreibe(ordner + "Titelblatt.png", bild);
  Schreibe(ordner + "Seite2.tif", bild);  // beside page 2's scan, no page of its own
  ASSERT_EQ(OeffneProjekt("Eigen"), 1);
  for (const int modus : {3, 2}) {
    SCOPED_TRACE(modus);
    Tools::Show(modus);
    EXPECT_EQ(Eintraege(Tools::ComboFolder),
              (std::vector<std::string>{"Seite1.png", "Seite2.png"}));
    dienste().calls.clear();
    Klick(Tools::ButtonOK);
    EXPECT_TRUE(Meldungen().empty());
    const auto zeilen = Eintraege(Tools::ComboTarget);
    ASSERT_EQ(zeilen.size(), 2u);
    for (const std::string& z : zeilen) EXPECT_NE(z.find("   (ca "), std::string::npos) << z;
    EXPECT_TRUE(fs::is_symlink(ordner + ".Seite2.png.neu.png"));
    EXPECT_EQ(Lies(ordner + "notiz.txt"), "meine Notizen");
    for (const char* datei : {".privat.png", "Titelblatt.png", "Seite2.tif"})
      EXPECT_TRUE(Lies(ordner + datei) == bild) << datei;
  }
}

// While the project's settings file cannot be read, a crop could not move the page's
// positions in it: the page's scan is left as it is and the line says why.
TEST_F(Assistent, RoughCropLeavesThePagesWhileTheSettingsCannotBeRead) {
  const std::string bytes = fixtures::PngBytes(*GepolsterteSeite(98));
  fs::create_directories(AppDataDir + "Gesperrt/config.ini");  // a folder: it cannot be read
  OffenesProjekt("Gesperrt", {bytes});
  ASSERT_TRUE(ProjektIniGesperrt());
  Tools::Show(3);
  dienste().calls.clear();
  EXPECT_TRUE(Tools::AlleBilderBeschneiden());
  EXPECT_EQ(Eintraege(Tools::ComboTarget),
            std::vector<std::string>{
                "Seite1.png   (nicht geändert: Die Projekteinstellungen können nicht gelesen "
                "werden)"});
  EXPECT_TRUE(Lies(AppDataDir + "Gesperrt/Seite1.png") == bytes);
  EXPECT_TRUE(Meldungen().empty());
}

// The disk fills up after the new scan was written, while the settings that follow it are:
// nothing changes, on the disk or in the open project, so the next save writes the page's
// old positions beside its old scan.
TEST_F(Assistent, ACropThatCannotWriteItsSettingsLeavesThePageAsItWas) {
  ProjektMitEinstellungen("Halb", {{"Seite1.png", GepolsterteSeite(99)}});
  const std::string ordner = AppDataDir + "Halb/";
  const std::string scan = Lies(ordner + "Seite1.png"), ini = Lies(ordner + "config.ini");
  const TRect trim = *TSeitenInfo::Seite[1]->MainRect;
  const std::vector<std::string> rechtecke = *TSeitenInfo::Seite[1]->ClearRects;
  {
    std::optional<fixtures::VollePlatte> voll;
    const fixtures::Zurueck zurueck(NachDateiSchritt);
    NachDateiSchritt = [&](const std::string& schritt) {
      if (schritt == "scan") voll.emplace();
    };
    Tools::Show(3);
    EXPECT_TRUE(Tools::AlleBilderBeschneiden());
  }
  EXPECT_EQ(
      Eintraege(Tools::ComboTarget),
      std::vector<std::string>{"Seite1.png   (nicht gespeichert. " + SchreibGrund(EFBIG) + ")"});
  const TSeitenInfo& s = *TSeitenInfo::Seite[1];
  EXPECT_EQ(s.MainRect->ToCSV(), trim.ToCSV());
  EXPECT_EQ(*s.ClearRects, rechtecke);
  SaveMyIni();
  EXPECT_TRUE(Lies(ordner + "Seite1.png") == scan);
  EXPECT_EQ(Lies(ordner + "config.ini"), ini);
  EXPECT_TRUE(NichtGeschlossen(ordner).empty());
}
