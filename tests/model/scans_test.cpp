/*
 * Exercises how scan pages are found, read and turned into a project. ScanneVerzeichnis fills a
 * list of display names and locations from a zip archive (kind 0), from a picked picture's folder
 * or a zip (kind 1), or from the open project (kind 2). Zip entries are addressed as
 * "zip::<archive>//<entry>" and read back through ReadUrlBytes. Other tests cover natural name
 * order, project listing, renumbering and common names, and the checks PruefeVorlage and
 * LegeProjektAn run before a project folder is made. The ModelTest fixture answers path requests
 * from services().pathAnswers, records each service call, and Dialoge("Notify") returns the
 * messages shown.
 */
#include "model/scans.h"

#include <zip.h>

#include <filesystem>

#include "fixtures/scan_dateien.h"
#include "model/projekt.h"
#include "model_fixture.h"
#include "platform/core/files.h"
#include "platform/core/stream.h"

namespace {

using modeltest::ModelTest;
using modeltest::ReadBytes;
using modeltest::WriteBytes;

// Writes a ZIP archive with minizip; names ending in "/" are folder entries; every name is
// stored with the UTF-8 flag.
void MakeZip(const std::string& path, const std::vector<std::string>& names) {
  // Append mode 0 creates a fresh archive, replacing any file at that path.
  zipFile zf = zipOpen64(path.c_str(), 0);
  ASSERT_NE(zf, nullptr);
  for (const std::string& name : names) {
    zip_fileinfo info{};
    // Raw deflate at level 6; the final flag sets general-purpose bit 11, which marks the entry
    // name as UTF-8 so non-ASCII names read back unchanged.
    ASSERT_EQ(zipOpenNewFileInZip4(zf, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                   Z_DEFLATED, 6, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                   nullptr, 0, 0, 1 << 11),
              ZIP_OK);
    // Folder entries stay empty. Each file holds "inhalt von " plus its own name, so a read-back
    // proves that every location opens its own entry.
    if (name.back() != '/') {
      const std::string content = "inhalt von " + name;
      zipWriteInFileInZip(zf, content.data(), unsigned(content.size()));
    }
    zipCloseFileInZip(zf);
  }
  zipClose(zf, nullptr);
}

// Display names in list order, for comparing whole lists at once.
std::vector<std::string> Texts(const std::vector<Tools::TScanEintrag>& list) {
  std::vector<std::string> out;
  for (const auto& e : list) out.push_back(e.Text);
  return out;
}

class ScansTest : public ModelTest {};

TEST_F(ScansTest, PickingOnePictureListsThePicturesOfItsFolder) {
  const std::string dir = home + "/scans";
  // Only .png, .tif and .tiff in any case are taken. "c.jpg", "notes", "x.ti" and the folder
  // "x.png" (it holds "inner") are left out, and the picked file is listed too.
  for (const char* f : {"Seite 3.PNG", "a.tif", "b.TIFF", "c.jpg", "notes", "x.ti", "x.png/inner"})
    WriteBytes(dir + "/" + f, "1");
  services().pathAnswers = {dir + "/Seite 3.PNG"};
  std::vector<Tools::TScanEintrag> list;
  ASSERT_EQ(Tools::ScanneVerzeichnis(1, list), 1);
  EXPECT_EQ(services().calls.front(), "Request:Wähle ein Notenblatt aus");
  std::vector<std::string> texts = Texts(list);
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::string>{"Seite 3.PNG", "a.tif", "b.TIFF"}));
  for (const auto& e : list) EXPECT_EQ(e.Ort, dir + "/" + e.Text);

  // No answer acts as a cancelled requester: the call returns 0 and empties the list.
  services().pathAnswers.clear();  // cancelled
  EXPECT_EQ(Tools::ScanneVerzeichnis(1, list), 0);
  EXPECT_TRUE(list.empty());
}

TEST_F(ScansTest, ZipEntriesAreListedAndEachOpensUnderItsListedName) {
  const std::string zip = home + "/Noten Ä/Scans.Zip";
  std::filesystem::create_directories(home + "/Noten Ä");
  // Folder entries, "readme.txt", "x.ti" and the folder-like "Ordner.png/" must be dropped, while
  // pictures keep their full path inside the archive, such as "Scans/p/1.PNG", in archive order.
  MakeZip(zip, {"Scans/", "Scans/p/1.PNG", "p/", "readme.txt", "2.tif", "\xC3\x84rger.png", "x.ti",
                "Ordner.png/", "b.TIFF"});
  services().pathAnswers = {zip};
  std::vector<Tools::TScanEintrag> list;
  ASSERT_EQ(Tools::ScanneVerzeichnis(0, list), 1);
  EXPECT_EQ(Texts(list),
            (std::vector<std::string>{"Scans/p/1.PNG", "2.tif", "\xC3\x84rger.png", "b.TIFF"}));
  for (const auto& e : list) {
    EXPECT_EQ(e.Ort, "zip::" + zip + "//" + e.Text);
    const auto bytes = ReadUrlBytes(e.Ort);
    ASSERT_TRUE(bytes) << e.Ort;
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "inhalt von " + e.Text);
  }
  EXPECT_TRUE(Dialoge("Notify").empty());
  // ReadZipDir lists every entry, folders and non-pictures included, so all 9 come back.
  EXPECT_EQ(Tools::ReadZipDir(zip).size(), 9u);
}

TEST_F(ScansTest, UnreadableZipGivesAMessageAndNoCrash) {
  const std::string bad = home + "/bad.zip";
  WriteBytes(bad, "PK\x03\x04 this is no archive at all");
  services().pathAnswers = {bad, home + "/missing.zip"};
  std::vector<Tools::TScanEintrag> list;
  // A damaged archive and a missing file still count as a pick (1), each with an empty list and
  // one message; the two answers serve the two calls in order.
  EXPECT_EQ(Tools::ScanneVerzeichnis(0, list), 1);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(Tools::ScanneVerzeichnis(0, list), 1);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(Dialoge("Notify").size(), 2u);

  // A truncated archive lists at most what it holds, with a message.
  const std::string good = home + "/good.zip";
  MakeZip(good, {"1.png", "2.png", "3.png"});
  const std::string bytes = ReadBytes(good);
  WriteBytes(home + "/cut.zip", bytes.substr(0, bytes.size() / 4));  // inside the 2nd entry
  // Clearing the calls makes the Notify count below cover only the truncated archive.
  services().calls.clear();
  services().pathAnswers = {home + "/cut.zip"};
  EXPECT_EQ(Tools::ScanneVerzeichnis(0, list), 1);
  EXPECT_LE(list.size(), 3u);
  EXPECT_EQ(Dialoge("Notify").size(), 1u);
}

TEST_F(ScansTest, KindTwoListsTheOpenProjectsPages) {
  const std::string dir = MakeProject("Offen", 2, ".tif");
  WriteBytes(dir + "config.ini", "[general]\nVersion=1.0\n");
  std::filesystem::create_directories(dir + "part");
  ASSERT_EQ(OeffneProjekt("Offen"), 1);
  services().calls.clear();
  std::vector<Tools::TScanEintrag> list;
  // Kind 2 takes the open project's page files without a requester; config.ini and the "part"
  // folder are not listed.
  ASSERT_EQ(Tools::ScanneVerzeichnis(2, list), 1);
  std::vector<std::string> texts = Texts(list);
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::string>{"Seite1.tif", "Seite2.tif"}));
  EXPECT_TRUE(services().calls.empty());  // no file requester
}

TEST_F(ScansTest, ProjectListByNameAndByDate) {
  // An empty data folder yields no projects.
  EXPECT_TRUE(Tools::ListeProjekte(AppDataDir, 1).empty());
  using namespace std::chrono_literals;
  const auto t0 = std::filesystem::file_time_type::clock::now() - 1000h;
  const std::pair<const char*, int> folders[] = {
      {"beta", 300}, {"Alpha", 100}, {"Zeta", 300}, {"\xC3\xA4rger", 200}, {"Omega", 300}};
  for (auto [name, hours] : folders) {
    std::filesystem::create_directories(AppDataDir + name);
    std::filesystem::last_write_time(AppDataDir + name, t0 + std::chrono::hours(hours));
  }
  // A plain file in the data folder is not a project and must not be listed.
  WriteBytes(AppDataDir + "main.ini", "");

  auto names = [](const std::vector<TFolder>& list) {
    std::vector<std::string> out;
    for (const TFolder& f : list) out.push_back(f.Name);
    return out;
  };
  // Order 0 sorts by name regardless of case, with "ärger" after "Zeta".
  EXPECT_EQ(names(Tools::ListeProjekte(AppDataDir, 0)),
            (std::vector<std::string>{"Alpha", "beta", "Omega", "Zeta", "\xC3\xA4rger"}));
  // Order 1 puts the newest first: the three 300-hour folders, then "ärger" (200), then "Alpha"
  // (100).
  const std::vector<std::string> byDate = names(Tools::ListeProjekte(AppDataDir, 1));
  ASSERT_EQ(byDate.size(), 5u);
  EXPECT_EQ(byDate[3], "\xC3\xA4rger");
  EXPECT_EQ(byDate[4], "Alpha");
  // The three equally new folders keep the order of the folder listing.
  std::vector<std::string> listed;
  for (const std::string& n : ListDirectory(AppDataDir, 1))
    if (n == "beta" || n == "Zeta" || n == "Omega") listed.push_back(n);
  // Ties in date keep the directory listing's order, so the expectation is built from
  // ListDirectory itself.
  EXPECT_EQ(std::vector<std::string>(byDate.begin(), byDate.begin() + 3), listed);
  EXPECT_EQ(Tools::GrossForm("\xC3\xA4rger"), "\xC3\x84RGER");
}

TEST_F(ScansTest, RenumberingAndCommonNames) {
  const std::string dir = home + "/n/";
  for (const char* f : {"S01.png", "S3.png", "S07.png"}) WriteBytes(dir + f, f);
  // Files are renamed to 1, 2, 3 in numeric order of their old numbers, and each keeps its
  // contents, so S3.png ends up holding the old S3 as S2.png.
  Tools::NummeriereDateienNeu(dir, "S", ".png");
  EXPECT_EQ(ReadBytes(dir + "S1.png"), "S01.png");
  EXPECT_EQ(ReadBytes(dir + "S2.png"), "S3.png");
  EXPECT_EQ(ReadBytes(dir + "S3.png"), "S07.png");
  // The extension is matched regardless of case and the shared stem before the numbers is
  // returned; with no matching file the answer is empty. A single "Sonate1.tif" gives "Sonate".
  EXPECT_EQ(Tools::GemeinsamerDateiname(dir, "PNG"), "S");
  EXPECT_EQ(Tools::GemeinsamerDateiname(dir, "tif"), "");
  WriteBytes(home + "/one/Sonate1.tif", "");
  EXPECT_EQ(Tools::GemeinsamerDateiname(home + "/one", "tif"), "Sonate");
}

TEST(NatuerlicheReihenfolge, CaseBlindWithNumbersAsNumbers) {
  // Each list is in the expected order.
  const std::vector<std::vector<std::string>> reihen = {
      {"page-2.png", "page-10.png", "page-100.png"},
      {"Seite 1.png", "seite 2.png", "SEITE 3.png", "Seite 20.png"},
      {"scan003.tif", "scan005.tif", "scan007.tif", "scan010.tif"},
      {"a.png", "B.png", "c.png"},
      {"1.png", "01.png", "001.png", "2.png"},  // equal numbers: fewer leading zeros first
      {"A.png", "a.png"},                       // equal but for case: a fixed order
      {"x9.png", "x10a.png", "x10b.png", "x10b2.png", "x10b10.png"},
      {"\xC3\xA4rger 2.png", "\xC3\x84rger 10.png"},  // Latin-1 letters without regard to case
      {"99999999999999999999.png", "100000000000000000000.png"},  // beyond any integer type
  };
  // Every pair is checked both ways and each name against itself, so the comparison must be a
  // consistent order, not just right in one direction.
  for (const auto& reihe : reihen) {
    for (size_t i = 0; i < reihe.size(); ++i) {
      EXPECT_EQ(Tools::VergleicheNatuerlich(reihe[i], reihe[i]), 0) << reihe[i];
      for (size_t j = i + 1; j < reihe.size(); ++j) {
        EXPECT_LT(Tools::VergleicheNatuerlich(reihe[i], reihe[j]), 0)
            << reihe[i] << " " << reihe[j];
        EXPECT_GT(Tools::VergleicheNatuerlich(reihe[j], reihe[i]), 0)
            << reihe[j] << " " << reihe[i];
      }
    }
  }
}

TEST_F(ScansTest, AFoldersScansComeInNaturalOrderAZipsInItsOwn) {
  const std::string dir = home + "/scans";
  // Created out of order, so the file system's order is no help.
  for (const char* f : {"scan010.png", "Scan2.png", "scan003.png", "scan1.PNG", "scan100.tif",
                        "liesmich.txt", "scan007.png"})
    WriteBytes(dir + "/" + f, "1");
  services().pathAnswers = {dir + "/scan003.png"};
  std::vector<Tools::TScanEintrag> list;
  ASSERT_EQ(Tools::ScanneVerzeichnis(1, list), 1);
  // Folder scans come in natural order: "scan1.PNG" before "Scan2.png" before "scan003.png", while
  // "liesmich.txt" is dropped.
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"scan1.PNG", "Scan2.png", "scan003.png",
                                                   "scan007.png", "scan010.png", "scan100.tif"}));
  EXPECT_EQ(list[0].Ort, dir + "/scan1.PNG");

  const std::string zip = home + "/z.zip";
  MakeZip(zip, {"10.png", "2.png", "1.png"});
  services().pathAnswers = {zip};
  ASSERT_EQ(Tools::ScanneVerzeichnis(1, list), 1);
  // Zip entries keep archive order, here 10, 2, 1, not natural order.
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"10.png", "2.png", "1.png"}));
  EXPECT_TRUE(Dialoge("Notify").empty());
}

TEST_F(ScansTest, APickWithoutScansSaysWhichKindsAreRead) {
  WriteBytes(home + "/leer/bild.jpg", "1");
  WriteBytes(home + "/leer/notiz", "1");
  MakeZip(home + "/nur-text.zip", {"liesmich.txt", "bilder/"});
  MakeZip(home + "/ganz-leer.zip", {});
  // A picked JPEG beside an extensionless file, a zip with only text and a folder, and an empty
  // zip each give 1, an empty list and a single message.
  for (const std::string& wahl :
       {home + "/leer/bild.jpg", home + "/nur-text.zip", home + "/ganz-leer.zip"}) {
    SCOPED_TRACE(wahl);
    services().calls.clear();
    services().pathAnswers = {wahl};
    std::vector<Tools::TScanEintrag> list;
    EXPECT_EQ(Tools::ScanneVerzeichnis(1, list), 1);
    EXPECT_TRUE(list.empty());
    const auto meldungen = Dialoge("Notify");
    ASSERT_EQ(meldungen.size(), 1u);
    for (const char* teil : {"keine Vorlage", "PNG", "TIFF", ".png", ".tif", ".tiff"})
      EXPECT_NE(meldungen[0].find(teil), std::string::npos) << meldungen[0];
    // The message names the zip itself, or the folder of a picked file rather than the file.
    EXPECT_NE(meldungen[0].find(std::filesystem::path(wahl).extension() == ".zip" ? wahl
                                                                                  : home + "/leer"),
              std::string::npos)
        << meldungen[0];
  }
}

// Hostile or broken scans are refused by name before anything is made; a project that does
// not fit on the disk is not begun.
TEST_F(ScansTest, ScansAreCheckedBeforeAProjectIsMade) {
  PixmapPtr bild = TPixmap::Make(40, 30);
  bild->ClearPixels(0xFFFFFFFF);
  // One small white picture serves as both the PNG and the TIFF sample.
  const std::string png = fixtures::PngBytes(*bild), tiff = fixtures::TiffBytes(*bild);
  const std::string zip = home + "/feind.zip";
  ASSERT_TRUE(fixtures::MacheZip(
      zip, {{"gut.png", png},
            {"gut.tif", tiff},
            {"text.png", "Nur ein Text."},
            {"nullen.png", "", uint64_t(3) << 30},         // 3 GB of zeros
            {"aufgeblaeht.png", png, uint64_t(64) << 20},  // a picture + 64 MB
            {"riesig.png", fixtures::PngKopf(40000, 40000), uint64_t(8) << 20},  // too many pixels
            {"zu gross.png", fixtures::PngKopf(12500, 12500), uint64_t(8) << 20},  // above 150 M
            {"falsch.tif", png},
            {"leer.png", ""}}));
  // Builds the location string that ScanneVerzeichnis would give an entry of this archive.
  const auto ort = [&](const std::string& name) { return "zip::" + zip + "//" + name; };
  WriteBytes(home + "/ordner/gut.png", png);
  const struct {
    std::string ort, ext, grund;  // the beginning of the reason; "" accepted
  } faelle[] = {
      {ort("gut.png"), "png", ""},
      {ort("gut.tif"), "tif", ""},
      {ort("gut.tif"), "png", ""},  // the general loader reads a TIFF under any name
      {home + "/ordner/gut.png", "png", ""},
      {ort("text.png"), "png", "kein PNG- oder TIFF-Bild"},
      {ort("nullen.png"), "png", "kein PNG- oder TIFF-Bild"},
      {ort("leer.png"), "png", "kein PNG- oder TIFF-Bild"},
      {ort("aufgeblaeht.png"), "png", "mit 65 MB größer, als ein Bild von 40 x 30 Pixeln"},
      {ort("riesig.png"), "png", "mit 40000 x 40000 Pixeln zu groß"},
      {ort("zu gross.png"), "png", "mit 12500 x 12500 Pixeln zu groß"},
      {ort("falsch.tif"), "tif", "kein TIFF-Bild"},
      {ort("fehlt.png"), "png", "nicht lesbar"},
      {home + "/ordner/fehlt.png", "png", "nicht lesbar"},
      {home + "/ordner", "png", "nicht lesbar"},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.ort + " als " + f.ext);
    uint64_t bytes = 0;
    // An empty answer means accepted; otherwise the text gives the reason. The test compares only
    // its beginning, via rfind at position 0.
    const std::string grund = Tools::PruefeVorlage(f.ort, f.ext, bytes);
    if (f.grund.empty())
      EXPECT_EQ(grund, "");
    else
      EXPECT_EQ(grund.rfind(f.grund, 0), 0u) << grund;
  }

  // Through the creation: every bad one is named, nothing is made.
  const std::string ordner = AppDataDir + "Neu";
  std::vector<Tools::TScanEintrag> seiten = {{"gut.png", ort("gut.png")},
                                             {"text.png", ort("text.png")},
                                             {"nullen.png", ort("nullen.png")},
                                             {"auch gut", home + "/ordner/gut.png"}};
  // With bad pages present, the call returns 0 and shows one message naming each bad page by its
  // display name with its reason, naming none of the good ones, and creating no folder.
  EXPECT_EQ(Tools::LegeProjektAn(ordner, seiten, -1), 0);
  ASSERT_EQ(Dialoge("Notify").size(), 1u);
  const std::string meldung = Dialoge("Notify")[0];
  EXPECT_NE(meldung.find("text.png: kein PNG- oder TIFF-Bild"), std::string::npos) << meldung;
  EXPECT_NE(meldung.find("nullen.png: kein PNG- oder TIFF-Bild"), std::string::npos) << meldung;
  EXPECT_EQ(meldung.find("gut"), std::string::npos) << meldung;
  EXPECT_NE(meldung.find("nicht erstellt"), std::string::npos) << meldung;
  EXPECT_FALSE(std::filesystem::exists(ordner));

  // Sound pages that would not fit into the free space: refused before the folder is made.
  seiten = {{"gut.png", ort("gut.png")}, {"auch gut", home + "/ordner/gut.png"}};
  services().calls.clear();
  // The third argument sets the free space: with 20 MB the two sound pages are refused and no
  // folder is made.
  EXPECT_EQ(Tools::LegeProjektAn(ordner, seiten, 20 << 20), 0);
  ASSERT_EQ(Dialoge("Notify").size(), 1u);
  EXPECT_NE(Dialoge("Notify")[0].find("nur 20 MB frei"), std::string::npos) << Dialoge("Notify")[0];
  EXPECT_FALSE(std::filesystem::exists(ordner));

  services().calls.clear();
  // With 1 GB free, the pages are copied byte for byte as Seite1.png and Seite2.png, and a "part"
  // folder is created.
  EXPECT_EQ(Tools::LegeProjektAn(ordner, seiten, int64_t(1) << 30), 1);
  EXPECT_TRUE(Dialoge("Notify").empty());
  EXPECT_TRUE(ReadBytes(ordner + "/Seite1.png") == png);
  EXPECT_TRUE(ReadBytes(ordner + "/Seite2.png") == png);
  EXPECT_TRUE(std::filesystem::is_directory(ordner + "/part"));
}

}  // namespace
