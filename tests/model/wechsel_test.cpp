/*
 * Tests the journal that makes a set of file renames in a project folder all-or-nothing.
 * WechselText turns steps (add a new file, replace a file, remove a file) into journal text, and
 * LeseWechsel parses it back. WechsleDateien writes the journal, performs the steps, then deletes
 * the journal, reporting each step through the NachDateiSchritt hook. VollendeWechsel, run when a
 * folder is opened, either finishes a journal found there or drops it with its temporary files.
 * The tests compare whole folder contents before and after each call.
 */
#include "model/wechsel.h"

#include <filesystem>
#include <map>

#include "fixtures/model_haken.h"
#include "model_fixture.h"

namespace {

using modeltest::ModelTest;
using modeltest::ReadBytes;
using modeltest::WriteBytes;

class WechselTest : public ModelTest {};

// What a folder holds: file name -> contents.
std::map<std::string, std::string> Inhalt(const std::string& ordner) {
  // Keyed by file name, so comparisons ignore listing order; subfolders' contents are not read.
  std::map<std::string, std::string> dateien;
  for (const auto& e : std::filesystem::directory_iterator(ordner))
    dateien[e.path().filename().string()] = ReadBytes(e.path().string());
  return dateien;
}

// A page's TIFF scan becoming PNG with the settings, as the rough crop changes them, found
// by the opening at each state a killed run can leave: the change is completed from every
// state once its journal is there, never made without it, and dropped whole when a file
// took the new scan's name before anything was renamed.
TEST_F(WechselTest, AJournalFoundIsCompletedOrDroppedWhole) {
  using S = TWechselSchritt;
  const std::vector<S> schritte = {{S::kNeu, "Seite2.png.tmpAb12Cd", "Seite2.png"},
                                   {S::kErsetze, "config.ini.tmpXy34Zw", "config.ini"},
                                   {S::kEntferne, "Seite2.tif", ""}};
  // The journal text must parse back into the same three steps.
  const std::string journal = WechselText(schritte);
  std::vector<S> gelesen;
  ASSERT_TRUE(LeseWechsel(journal, gelesen));
  EXPECT_EQ(gelesen, schritte);

  using Dateien = std::map<std::string, std::string>;
  const Dateien neu = {{"Seite2.png", "neu"}, {"config.ini", "neu"}};
  const struct {
    const char* was;
    Dateien vorher, nachher;
  } faelle[] = {
      {"nothing renamed",
       {{"Seite2.tif", "alt"},
        {"config.ini", "alt"},
        {"Seite2.png.tmpAb12Cd", "neu"},
        {"config.ini.tmpXy34Zw", "neu"},
        {kWechselDatei, journal}},
       neu},
      {"scan renamed",
       {{"Seite2.tif", "alt"},
        {"Seite2.png", "neu"},
        {"config.ini", "alt"},
        {"config.ini.tmpXy34Zw", "neu"},
        {kWechselDatei, journal}},
       neu},
      {"old scan still there",
       {{"Seite2.tif", "alt"},
        {"Seite2.png", "neu"},
        {"config.ini", "neu"},
        {kWechselDatei, journal}},
       neu},
      {"only the journal left",
       {{"Seite2.png", "neu"}, {"config.ini", "neu"}, {kWechselDatei, journal}},
       neu},
      {"a file took the new name",
       {{"Seite2.tif", "alt"},
        {"Seite2.png", "meins"},
        {"config.ini", "alt"},
        {"Seite2.png.tmpAb12Cd", "neu"},
        {"config.ini.tmpXy34Zw", "neu"},
        {kWechselDatei, journal}},
       {{"Seite2.tif", "alt"}, {"Seite2.png", "meins"}, {"config.ini", "alt"}}},
      {"the new scan gone since: the old one stays",
       {{"Seite2.tif", "alt"}, {"config.ini", "neu"}, {kWechselDatei, journal}},
       {{"Seite2.tif", "alt"}, {"config.ini", "neu"}}},
      {"not a journal",
       {{"Seite2.tif", "alt"}, {"config.ini", "alt"}, {kWechselDatei, "entferne Seite2.tif\n"}},
       {{"Seite2.tif", "alt"}, {"config.ini", "alt"}}},
      {"a journal leading outside the folder",
       {{"Seite2.tif", "alt"},
        {"config.ini", "alt"},
        {kWechselDatei, "velmora-wechsel 1\nentferne ../Seite2.tif\n"}},
       {{"Seite2.tif", "alt"}, {"config.ini", "alt"}}},
  };
  int n = 0;
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.was);
    // Each case runs in its own folder. Seite1.tif, which no step names, must survive untouched,
    // as must a Seite2.tif placed outside the folder for the "../" case.
    const std::string ordner = home + "/fall" + std::to_string(++n) + "/";
    for (const auto& [name, bytes] : f.vorher) WriteBytes(ordner + name, bytes);
    WriteBytes(ordner + "Seite1.tif", "eins");
    WriteBytes(home + "/Seite2.tif", "draussen");
    EXPECT_TRUE(VollendeWechsel(ordner));
    Dateien erwartet = f.nachher;
    erwartet["Seite1.tif"] = "eins";
    EXPECT_EQ(Inhalt(ordner), erwartet);
    // A second run on the finished folder must change nothing.
    EXPECT_TRUE(VollendeWechsel(ordner)) << "again: nothing more";
    EXPECT_EQ(Inhalt(ordner), erwartet);
    EXPECT_EQ(ReadBytes(home + "/Seite2.tif"), "draussen");
  }
}

// Made in one go: the files change, the journal goes; a name taken before the change leaves
// everything as it was, the temporary files with their owner.
TEST_F(WechselTest, AChangeIsMadeWholeOrNotAtAll) {
  using S = TWechselSchritt;
  const std::string ordner = home + "/p/";
  WriteBytes(ordner + "Seite1.tif", "alt");
  WriteBytes(ordner + "Seite1.png.tmpAb12Cd", "neu");
  WriteBytes(ordner + "config.ini", "alt");
  WriteBytes(ordner + "config.ini.tmpXy34Zw", "neu");
  std::vector<std::string> schritte;
  const fixtures::Zurueck zurueck(NachDateiSchritt);
  NachDateiSchritt = [&](const std::string& s) { schritte.push_back(s); };
  const std::vector<S> wechsel = {{S::kNeu, "Seite1.png.tmpAb12Cd", "Seite1.png"},
                                  {S::kErsetze, "config.ini.tmpXy34Zw", "config.ini"},
                                  {S::kEntferne, "Seite1.tif", ""}};
  // Seite1.png is taken before the change starts. WechsleDateien returns EEXIST, the old files
  // stay, and the temporary files are removed.
  WriteBytes(ordner + "Seite1.png", "meins");
  EXPECT_EQ(WechsleDateien(ordner, wechsel), EEXIST);
  EXPECT_EQ(Inhalt(ordner),
            (std::map<std::string, std::string>{
                {"Seite1.tif", "alt"}, {"Seite1.png", "meins"}, {"config.ini", "alt"}}));
  // Clears the blocking file and restores the temporary files so the same change can run in full.
  std::filesystem::remove(ordner + "Seite1.png");
  WriteBytes(ordner + "Seite1.png.tmpAb12Cd", "neu");
  WriteBytes(ordner + "config.ini.tmpXy34Zw", "neu");
  schritte.clear();
  EXPECT_EQ(WechsleDateien(ordner, wechsel), 0);
  EXPECT_EQ(Inhalt(ordner),
            (std::map<std::string, std::string>{{"Seite1.png", "neu"}, {"config.ini", "neu"}}));
  // The journal is written before the first rename and removed only after the last removal, so a
  // killed run always leaves either no change or a journal to finish.
  EXPECT_EQ(schritte,
            (std::vector<std::string>{"journal", "umbenannt Seite1.png", "umbenannt config.ini",
                                      "entfernt Seite1.tif", "journal entfernt"}));
}

}  // namespace
