#include "model/scans.h"

#include <zip.h>

#include <filesystem>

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
  zipFile zf = zipOpen64(path.c_str(), 0);
  ASSERT_NE(zf, nullptr);
  for (const std::string& name : names) {
    zip_fileinfo info{};
    ASSERT_EQ(zipOpenNewFileInZip4(zf, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                   Z_DEFLATED, 6, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                   nullptr, 0, 0, 1 << 11),
              ZIP_OK);
    if (name.back() != '/') {
      const std::string content = "inhalt von " + name;
      zipWriteInFileInZip(zf, content.data(), unsigned(content.size()));
    }
    zipCloseFileInZip(zf);
  }
  zipClose(zf, nullptr);
}

std::vector<std::string> Texts(const std::vector<Tools::TScanEintrag>& list) {
  std::vector<std::string> out;
  for (const auto& e : list) out.push_back(e.Text);
  return out;
}

class ScansTest : public ModelTest {};

TEST_F(ScansTest, PickingOnePictureListsThePicturesOfItsFolder) {
  const std::string dir = home + "/scans";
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

  services().pathAnswers.clear();  // cancelled
  EXPECT_EQ(Tools::ScanneVerzeichnis(1, list), 0);
  EXPECT_TRUE(list.empty());
}

TEST_F(ScansTest, ZipEntriesAreListedAndEachOpensUnderItsListedName) {
  const std::string zip = home + "/Noten Ä/Scans.Zip";
  std::filesystem::create_directories(home + "/Noten Ä");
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
  EXPECT_EQ(Tools::ReadZipDir(zip).size(), 9u);
}

TEST_F(ScansTest, UnreadableZipGivesAMessageAndNoCrash) {
  const std::string bad = home + "/bad.zip";
  WriteBytes(bad, "PK\x03\x04 this is no archive at all");
  services().pathAnswers = {bad, home + "/missing.zip"};
  std::vector<Tools::TScanEintrag> list;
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
  services().calls.clear();
  services().pathAnswers = {home + "/cut.zip"};
  EXPECT_EQ(Tools::ScanneVerzeichnis(0, list), 1);
  EXPECT_LE(list.size(), 3u);
  EXPECT_EQ(Dialoge("Notify").size(), 1u);
}

TEST_F(ScansTest, KindTwoListsTheOpenProjectsPages) {
  const std::string dir = MakeProject("Offen", 2, ".tif");
  WriteBytes(dir + "config.ini", "[general]\n");
  std::filesystem::create_directories(dir + "part");
  ProjektName = "Offen";
  std::vector<Tools::TScanEintrag> list;
  ASSERT_EQ(Tools::ScanneVerzeichnis(2, list), 1);
  std::vector<std::string> texts = Texts(list);
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::string>{"Seite1.tif", "Seite2.tif"}));
  EXPECT_TRUE(services().calls.empty());  // no file requester
}

TEST_F(ScansTest, ProjectListByNameAndByDate) {
  EXPECT_TRUE(Tools::ListeProjekte(AppDataDir, 1).empty());
  using namespace std::chrono_literals;
  const auto t0 = std::filesystem::file_time_type::clock::now() - 1000h;
  const std::pair<const char*, int> folders[] = {
      {"beta", 300}, {"Alpha", 100}, {"Zeta", 300}, {"\xC3\xA4rger", 200}, {"Omega", 300}};
  for (auto [name, hours] : folders) {
    std::filesystem::create_directories(AppDataDir + name);
    std::filesystem::last_write_time(AppDataDir + name, t0 + std::chrono::hours(hours));
  }
  WriteBytes(AppDataDir + "main.ini", "");

  auto names = [](const std::vector<TFolder>& list) {
    std::vector<std::string> out;
    for (const TFolder& f : list) out.push_back(f.Name);
    return out;
  };
  EXPECT_EQ(names(Tools::ListeProjekte(AppDataDir, 0)),
            (std::vector<std::string>{"Alpha", "beta", "Omega", "Zeta", "\xC3\xA4rger"}));
  const std::vector<std::string> byDate = names(Tools::ListeProjekte(AppDataDir, 1));
  ASSERT_EQ(byDate.size(), 5u);
  EXPECT_EQ(byDate[3], "\xC3\xA4rger");
  EXPECT_EQ(byDate[4], "Alpha");
  // The three equally new folders keep the order of the folder listing.
  std::vector<std::string> listed;
  for (const std::string& n : ListDirectory(AppDataDir, 1))
    if (n == "beta" || n == "Zeta" || n == "Omega") listed.push_back(n);
  EXPECT_EQ(std::vector<std::string>(byDate.begin(), byDate.begin() + 3), listed);
  EXPECT_EQ(Tools::GrossForm("\xC3\xA4rger"), "\xC3\x84RGER");
}

TEST_F(ScansTest, RenumberingAndCommonNames) {
  const std::string dir = home + "/n/";
  for (const char* f : {"S01.png", "S3.png", "S07.png"}) WriteBytes(dir + f, f);
  Tools::NummeriereDateienNeu(dir, "S", ".png");
  EXPECT_EQ(ReadBytes(dir + "S1.png"), "S01.png");
  EXPECT_EQ(ReadBytes(dir + "S2.png"), "S3.png");
  EXPECT_EQ(ReadBytes(dir + "S3.png"), "S07.png");
  EXPECT_EQ(Tools::GemeinsamerDateiname(dir, "PNG"), "S");
  EXPECT_EQ(Tools::GemeinsamerDateiname(dir, "tif"), "");
  WriteBytes(home + "/one/Sonate1.tif", "");
  EXPECT_EQ(Tools::GemeinsamerDateiname(home + "/one", "tif"), "Sonate");
}

}  // namespace
