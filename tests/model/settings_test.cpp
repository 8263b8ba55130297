/*
 * Tests how the program keeps its settings in main.ini and in each project's config.ini, and how
 * it reads them back into pages (TSeitenInfo), lines (TZeile) and shortening bands. Most tests
 * follow one pattern: create a project with MakeProject, open it with OeffneProjekt (which must
 * return 1), change the model, call SaveMyIni, then compare the exact file bytes or reopen and
 * compare values. The fixture records hook calls in trace and dialogs through services(). The
 * tests use these records to check which callbacks ran and to answer confirmation prompts in
 * advance through confirmAnswers.
 */
#include <filesystem>

#include "fixtures/ini_texte.h"
#include "model/projekt.h"
#include "model_fixture.h"

namespace {

using modeltest::ModelTest;
using modeltest::ReadBytes;
using modeltest::WriteBytes;

// Exact text a new project writes for page p. For example, p=2 gives a "[Seite2]" section with
// zero geometry, black point 5, white point 250 and the ZX key template, closed by a blank line.
std::string NeuePageSection(int p) {
  return "[Seite" + std::to_string(p) +
         "]\nMainRect=0,0,0,0\nHoch=0\nWeit=0\nGraustufen=0\nHandwinkel=0\nAnzahlZeilen=0\n"
         "SchwarzPunkt=5\nWeissPunkt=250\nGedreht=0\nQuerformat=0\n"
         "ZX=Top,Start,Ende,Bottom,OffsetY,FileBreit,OffsetKurz\n\n";
}

// The hook as the program starts with it (the fixture replaces it).
const auto kBeendeProzess = ModelHooks::BeendeProzess;

// The death test runs in a child process. An exit status keeps only the low 8 bits, so -1 is seen
// as 255. The "^$" pattern requires empty stderr, which shows that the atexit handler registered
// just before never printed.
TEST(BeendeProzessDeathTest, EndsAtOnceWithTheCodeAndRunsNoExitHandlers) {
  EXPECT_EXIT(
      {
        std::atexit([] { std::fputs("exit handler ran", stderr); });
        kBeendeProzess(-1);
      },
      ::testing::ExitedWithCode(255), "^$");
}

class SettingsTest : public ModelTest {
 protected:
  // ProjektPfad is joined to the name without a separator, so it must already end with one.
  std::string Config() { return ReadBytes(ProjektPfad + "config.ini"); }
  // True when any recorded hook call equals what exactly.
  bool Hat(const std::string& what) const {
    return std::find(trace.begin(), trace.end(), what) != trace.end();
  }
};

TEST_F(SettingsTest, NewMainIniIsExactlyThreeLinesAndAnExistingOneIsKept) {
  // With no main.ini present, loading creates the three-line default and calls only
  // SetLetzteProjekte.
  LadeMainIni();
  EXPECT_EQ(ReadBytes(AppDataDir + "main.ini"), "[General]\nProjekt1=\n\n");
  EXPECT_EQ(trace, std::vector<std::string>{"SetLetzteProjekte"});

  // A user's file with CRLF endings, UTF-8 text and a trailing blank. Loading must leave its bytes
  // untouched (checked below), while lookups ignore case in section and key and trim the value.
  const std::string eigene = "[General]\r\nProjekt1=\xC3\x84rger\r\nProjekt2=Bach \r\n";
  WriteBytes(AppDataDir + "main.ini", eigene);
  LadeMainIni();
  EXPECT_EQ(MainIni->Get("general", "PROJEKT1"), "\xC3\x84rger");
  EXPECT_EQ(MainIni->Get("General", "Projekt2"), "Bach");
  EXPECT_EQ(ReadBytes(AppDataDir + "main.ini"), eigene);
  // Saving rewrites the file with LF endings and trimmed values, and it keeps the trailing blank
  // line.
  SaveMyIni();  // no project open: main.ini only
  EXPECT_EQ(ReadBytes(AppDataDir + "main.ini"),
            "[General]\nProjekt1=\xC3\x84rger\nProjekt2=Bach\n\n");
  EXPECT_FALSE(std::filesystem::exists(AppDataDir + "config.ini"));
}

TEST_F(SettingsTest, NewConfigForFivePages) {
  MakeProject("Fuenf", 5);
  ASSERT_EQ(OeffneProjekt("Fuenf"), 1);
  // ZeilenProPDFSeite holds nine values for a five-page project, so its length does not follow
  // MaxSeiten.
  std::string golden =
      "[general]\nMaxSeiten=5\nVersion=1.0\nZeilenProPDFSeite=6,6,6,6,6,6,6,6,6\n"
      "Konzentration=100\n\n";
  for (int p = 1; p <= 5; ++p) golden += NeuePageSection(p);
  golden += "[Zeilen]\nKurzAlle=0,0,0,0,0,0,0\n\n";
  EXPECT_EQ(Config(), golden);
  // A new file fills the PDF keys from memory; nothing is read back from it.
  EXPECT_TRUE(Hat("DocumentSaveToIni"));
  EXPECT_FALSE(Hat("DocumentReadFromIni"));
  EXPECT_FALSE(Hat("SetzeKonzentrationsSlider"));
  EXPECT_EQ(ReadBytes(AppDataDir + "main.ini"), "");  // MainIni as the shell left it: empty
}

TEST_F(SettingsTest, FullProjectSurvivesSaveAndReload) {
  MakeProject("Runde", 3);
  ASSERT_EQ(OeffneProjekt("Runde"), 1);
  TSeitenInfo& s1 = *TSeitenInfo::Seite[1];
  s1.Muss180Grad = 1;
  s1.Muss90Grad = 1;
  s1.MainRect = RectAusCSV("10,20,1000,1400");
  s1.HandWinkel = -12;
  s1.SchwarzPunkt = 40;
  s1.WeissPunkt = 200;
  s1.GrauStufen = 255;
  s1.Weit = 1000;
  s1.Hoch = 1400;
  *s1.ClearRects = {"1,2,3,4", "50,60,70,80"};
  TSeitenInfo::Seite[3]->GrauStufen = 2;
  // Pages 1 and 3 get two lines each and page 2 none, giving the IDs 1A, 1B, 3A and 3B. Each
  // second line has top 350, which becomes the bottom of the first line.
  for (int p : {1, 3}) {
    AktSeite = p;
    TZeile::Liste.clear();
    TZeile::AddZeileAusHand(100, 200, 50, 0);
    TZeile::AddZeileAusHand(400, 500, 350, 900);
    TZeile::FuegeAlleZeilenInGesamtListe();
    TSeitenInfo::Seite[p]->AnzahlZeilen = 2;
  }
  TZeilePtr z = TZeile::Element("3B");
  z->OffsetY = 33;
  z->FileBreit = 996;
  z->OffsetKurz = 7;
  z->KuerzenFeld[1]->Set(0, 5, 0, 10);
  z->KuerzenFeld[3]->Set(0, 80, 0, 12);
  // Stores 3B's bands under key Kurz3B before the save, so the reload can find them.
  SpeichereKuerzenFelder(z->KuerzenFeld, "Kurz3B", 0);
  TZeile::Element("3A")->PartiturAn = 1;  // switched to score mode in stage 5
  TSeitenInfo::KuerzenFeld[2]->Set(0, 30, 0, 4);
  ProjektIni->Set("general", "InputZeilen", "1A 3B ");
  SaveMyIni();
  const std::string saved = Config();

  // Resets the global tables so the reopened project can only know what config.ini holds.
  ErstelleGlobaleTabellen();
  ASSERT_EQ(OeffneProjekt("Runde"), 1);
  EXPECT_EQ(TSeitenInfo::MaxSeiten, 3);
  const TSeitenInfo& r1 = *TSeitenInfo::Seite[1];
  EXPECT_EQ(r1.MainRect->ToCSV(), "10,20,1000,1400,0,0,0");
  EXPECT_EQ(std::vector<int>({r1.Muss180Grad, r1.Muss90Grad, r1.HandWinkel, r1.SchwarzPunkt,
                              r1.WeissPunkt, r1.GrauStufen, r1.Weit, r1.Hoch, r1.AnzahlZeilen}),
            std::vector<int>({1, 1, -12, 40, 200, 255, 1000, 1400, 2}));
  EXPECT_EQ(*r1.ClearRects, (std::vector<std::string>{"1,2,3,4", "50,60,70,80"}));
  EXPECT_EQ(r1.AktBisZeilenNoetig, 1);
  EXPECT_EQ(TSeitenInfo::Seite[3]->GrauStufen, 2);
  // Four lines come back in page order, so index 2 is 3A.
  ASSERT_EQ(TZeile::GesamtListe.size(), 4u);
  EXPECT_EQ(TZeile::GesamtListe[2]->ID, "3A");
  const TZeilePtr back = TZeile::Element("3B");
  EXPECT_EQ(std::vector<int>({back->Top, back->Start, back->Ende, back->Bottom, back->OffsetY,
                              back->FileBreit, back->OffsetKurz}),
            std::vector<int>({350, 400, 500, 900, 33, 996, 7}));
  EXPECT_EQ(back->PartiturAn, 0);
  EXPECT_EQ(back->KuerzenFeld[1]->Y, 5);
  EXPECT_EQ(back->KuerzenFeld[1]->H, 10);
  EXPECT_EQ(back->KuerzenFeld[3]->H, 12);
  // Each line keeps its score flag: framed in the session without it, or switched to it.
  EXPECT_EQ(TZeile::Element("1A")->PartiturAn, 0);
  EXPECT_EQ(TZeile::Element("3A")->PartiturAn, 1);
  // Worked value: 1A's open bottom is chained to 1B's top, 350, then moved by page 1's MainRect y
  // of 20, giving 370.
  EXPECT_EQ(TZeile::Element("1A")->Bottom, 370);  // page 1 is trimmed from row 20
  EXPECT_EQ(TSeitenInfo::KuerzenFeld[2]->Y, 30);
  EXPECT_EQ(TSeitenInfo::KuerzenFeld[2]->H, 4);
  EXPECT_EQ(ProjektIni->Get("general", "InputZeilen"), "1A 3B");
  EXPECT_TRUE(Hat("DocumentReadFromIni"));
  EXPECT_TRUE(Hat("SetzeKonzentrationsSlider"));
  SaveMyIni();
  // The second save must match the first byte for byte, apart from the value that reading trimmed.
  std::string again = saved;
  again.replace(again.find("1A 3B \n"), 7, "1A 3B\n");  // reading drops the trailing blank
  EXPECT_EQ(Config(), again);
}

TEST_F(SettingsTest, ClearKeysOfRemovedRectanglesAreEmptied) {
  MakeProject("Putz", 1);
  ASSERT_EQ(OeffneProjekt("Putz"), 1);
  TSeitenInfo& s = *TSeitenInfo::Seite[1];
  // Saves with 12, then 10, then 3 rectangles. Keys Clear4 to Clear12 remain but are emptied, and
  // Clear13 never existed.
  for (int n : {12, 10, 3}) {
    s.ClearRects->clear();
    for (int k = 1; k <= n; ++k) s.ClearRects->push_back("1,1," + std::to_string(k) + ",1");
    SaveMyIni();
  }
  const TIniSection* sec = ProjektIni->FindSection("Seite1");
  EXPECT_EQ(sec->Get("Clear3"), "1,1,3,1");
  EXPECT_EQ(sec->Get("Clear4"), "");
  EXPECT_NE(sec->FindProperty("Clear12"), nullptr);
  EXPECT_EQ(sec->FindProperty("Clear13"), nullptr);
  // Reading back counts only the non-empty keys, so three rectangles return.
  s.ReadFromIni();
  EXPECT_EQ(s.ClearRects->size(), 3u);
}

TEST_F(SettingsTest, LineValuesBandsAndRectangles) {
  ProjektIni->Set("Seite1", "ZA", "1,2,3,4,5,6");
  ProjektIni->Set("Seite1", "ZB", "1,2,3,4,5,6,7");
  ProjektIni->Set("Zeilen", "Kurz1A", "5,10,0,0,0,0,0");
  ProjektIni->Set("Zeilen", "Kurz1B", "5,10,0,0,0,0");
  const TZeilePtr a = TZeile::ReadOneZeileFromIni(0, 1);
  const TZeilePtr b = TZeile::ReadOneZeileFromIni(1, 1);
  const TZeilePtr c = TZeile::ReadOneZeileFromIni(2, 1);
  // With six numbers, the missing seventh (OffsetKurz) is 0 and the sixth becomes FileBreit.
  EXPECT_EQ(a->OffsetKurz, 0);
  EXPECT_EQ(a->FileBreit, 6);
  EXPECT_EQ(b->OffsetKurz, 7);
  EXPECT_EQ(a->PartiturAn, 0);
  EXPECT_EQ(a->KuerzenFeld[1]->Y, 5);
  EXPECT_EQ(a->KuerzenFeld[1]->H, 10);
  EXPECT_EQ(b->PartiturAn, 1);  // six numbers count as missing
  EXPECT_EQ(b->KuerzenFeld[1]->H, 0);
  EXPECT_EQ(c->ID, "1C");
  EXPECT_EQ(c->Bottom, 0);
  EXPECT_EQ(c->PartiturAn, 1);  // a stored line without the key follows the shared bands

  struct Case {
    const char* text;
    const char* csv;
  };
  // RectAusCSV fills up to seven values and keeps at most six of those given. A non-number reads
  // as 0, "$10" reads as hex 16 and "%11" as binary 3.
  for (Case k : {Case{"1,2,3", "1,2,3,0,0,0,0"}, Case{"1,2,3,4,5", "1,2,3,4,5,0,0"},
                 Case{"", "0,0,0,0,0,0,0"}, Case{"1,2,3,4,5,6,7", "1,2,3,4,5,6,0"},
                 Case{"x,$10,%11,-4", "0,16,3,-4,0,0,0"}})
    EXPECT_EQ(RectAusCSV(k.text)->ToCSV(), k.csv) << k.text;
  EXPECT_EQ(IntArrayZuCSV({}), "");
  EXPECT_EQ(IntArrayZuCSV({5, -1, 0}), "5,-1,0");
  // A trailing empty field still counts, as 0.
  EXPECT_EQ(CSVZuInts("6,6,"), (std::vector<int>{6, 6, 0}));

  // Slot 0 stays null; only bands 1 to 3 are written.
  TSeitenInfo::KuerzenFeld = {nullptr, std::make_shared<TRect>(), std::make_shared<TRect>(),
                              std::make_shared<TRect>()};
  TSeitenInfo::KuerzenFeld[1]->Set(0, 3, 0, 9);
  TSeitenInfo::KuerzenFeldToIni();
  // KurzAlle holds a Y,H pair for each band, each value followed by a comma: band 1 gives 3,9 and
  // bands 2 and 3 give zeros.
  EXPECT_EQ(ProjektIni->Get("Zeilen", "KurzAlle"), "3,9,0,0,0,0,");

  TIniSection& sec = ProjektIni->FindOrAddSection("general");
  // Writing an empty value does not create a missing key, but it does empty an existing one.
  SetzeIniWert(sec, "Input", "");
  EXPECT_EQ(sec.FindProperty("Input"), nullptr);
  SetzeIniWert(sec, "Input", "1 2");
  SetzeIniWert(sec, "Input", "");
  ASSERT_NE(sec.FindProperty("Input"), nullptr);
  EXPECT_EQ(sec.Get("Input"), "");
  // HoleOderErzeugeEintrag adds the key when it is absent, with an empty value.
  EXPECT_EQ(HoleOderErzeugeEintrag(sec, "Neu").Value, "");
  EXPECT_NE(sec.FindProperty("Neu"), nullptr);
}

TEST_F(SettingsTest, OldVersionResetKeepsThePagesFound) {
  struct Case {
    const char* what;
    std::string file;
    int answer;
  };
  // "1.00" is also treated as old, so the version must read exactly "1.0" once trimmed.
  const Case cases[] = {
      {"old version", "[general]\nMaxSeiten=2\nVersion=0.9\n[Seite1]\nAnzahlZeilen=1\nZA=1,2,3,4\n",
       1},
      {"no general section", "[Seite1]\nAnzahlZeilen=1\nZA=1,2,3,4\n", 1},
      {"1.00", "[general]\nMaxSeiten=4\nVersion=1.00\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a fresh project folder with four scans, removed at the end of the loop.
    const std::string dir = MakeProject("Alt", 4);
    WriteBytes(dir + "config.ini", c.file);
    services().calls.clear();
    services().confirmAnswers = {c.answer};
    ASSERT_EQ(OeffneProjekt("Alt"), 1);
    EXPECT_EQ(Dialoge("Confirm"),
              std::vector<std::string>{"Projekt basiert auf alter version| Reset aller Werte?"});
    // A MaxSeiten value in the old file is kept (2); otherwise the count of scans found is used
    // (4).
    const int expected = std::string(c.what) == "old version" ? 2 : 4;
    EXPECT_EQ(TSeitenInfo::MaxSeiten, expected);
    EXPECT_EQ(ProjektIni->Get("general", "MaxSeiten"), std::to_string(expected));
    EXPECT_EQ(ProjektIni->Get("general", "Version"), "1.0");
    // The reset drops every stored line, so no ZA key is written again.
    EXPECT_TRUE(TZeile::GesamtListe.empty());
    EXPECT_EQ(Config().find("ZA="), std::string::npos);
    std::filesystem::remove_all(dir);
  }
}

TEST_F(SettingsTest, VersionWithBlanksPassesAndDecliningWritesNothing) {
  const std::string dir = MakeProject("Alt", 2);
  // Blanks and a tab around the version are ignored, so no dialog appears.
  WriteBytes(dir + "config.ini", "[general]\nMaxSeiten=2\nVersion=  1.0 \t\n");
  ASSERT_EQ(OeffneProjekt("Alt"), 1);
  EXPECT_TRUE(Dialoge("Confirm").empty());

  const std::string old = "[general]\nMaxSeiten=2\nVersion=0.5\n";
  WriteBytes(dir + "config.ini", old);
  // main.ini is removed so the test can show that declining leaves no file behind there either.
  std::filesystem::remove(AppDataDir + "main.ini");
  // Answer 0 declines the reset. The program shows a notice and calls the end hook with -1, and
  // config.ini keeps its old bytes.
  services().confirmAnswers = {0};
  OeffneProjekt("Alt");
  EXPECT_EQ(Dialoge("Notify"), std::vector<std::string>{"Lieber neues Projekt aufsetzen!"});
  EXPECT_TRUE(Hat("Ende:-1"));
  EXPECT_EQ(ReadBytes(dir + "config.ini"), old);
  EXPECT_FALSE(std::filesystem::exists(AppDataDir + "main.ini"));
}

TEST_F(SettingsTest, HandEditedConfigIsHeldInRange) {
  // Each value is held in range on reading. Height -5 becomes 0, unreadable width 0, grey 999
  // becomes 255 and the line count 99 becomes 26. A black point of 250 becomes 200, and the white
  // point is raised to 205, five above it. Rotation 7 becomes 1 and -3 becomes 0.
  std::string file =
      "[general]\nMaxSeiten=500\nVersion=1.0\n"
      "[Seite1]\nHoch=-5\nWeit=abc\nGraustufen=999\nAnzahlZeilen=99\nSchwarzPunkt=250\n"
      "WeissPunkt=100\nGedreht=7\nQuerformat=-3\nMainRect=1,2\nHandwinkel=-2147483648\n"
      "ZA=99999999999,-99999999999,$7FFFFFFF,99999,0,0,0\n";
  // 200 Clear keys are written, but only 99 are read.
  for (int k = 1; k <= 200; ++k) file += "Clear" + std::to_string(k) + "=1,2,3,4\n";
  file += "[Seite2]\nSchwarzPunkt=-9\nWeissPunkt=x\n";  // page 3 has no section at all
  file += "[Zeilen]\nKurz1A=2147483647,-2147483648,0,0,0,0,0\nKurzAlle=0,0,99999999,5,0,0,0\n";
  const std::string dir = MakeProject("Kaputt", 3);
  WriteBytes(dir + "config.ini", file);
  ASSERT_EQ(OeffneProjekt("Kaputt"), 1);
  // A page count of 500 falls back to the three scans present.
  EXPECT_EQ(TSeitenInfo::MaxSeiten, 3);
  const TSeitenInfo& s1 = *TSeitenInfo::Seite[1];
  EXPECT_EQ(std::vector<int>({s1.Hoch, s1.Weit, s1.GrauStufen, s1.AnzahlZeilen, s1.SchwarzPunkt,
                              s1.WeissPunkt, s1.Muss180Grad, s1.Muss90Grad}),
            std::vector<int>({0, 0, 255, 26, 200, 205, 1, 0}));
  EXPECT_EQ(s1.ClearRects->size(), 99u);
  EXPECT_EQ(s1.MainRect->ToCSV(), "1,2,0,0,0,0,0");
  // Coordinates are held within 99999 either way, so no arithmetic on them can overflow.
  EXPECT_EQ(s1.HandWinkel, -99999);
  const TZeile& a = *TZeile::GesamtListe.front();
  // Numbers beyond ±99999, including hex $7FFFFFFF and the int extremes in the band keys, come
  // back as 99999 or -99999.
  EXPECT_EQ(std::vector<int>({a.Top, a.Start, a.Ende, a.Bottom, a.KuerzenFeld[1]->Y,
                              a.KuerzenFeld[1]->H, TSeitenInfo::KuerzenFeld[2]->Y}),
            std::vector<int>({99999, -99999, 99999, 99999, 99999, -99999, 99999}));
  // The line count capped at 26 gives IDs 1A to 1Z.
  EXPECT_EQ(TZeile::GesamtListe.size(), 26u);
  EXPECT_EQ(TZeile::GesamtListe.back()->ID, "1Z");
  // On page 2, a black point of -9 reads as 5, and the unreadable white point as 50. Page 3, which
  // has no section, gets the defaults.
  EXPECT_EQ(TSeitenInfo::Seite[2]->SchwarzPunkt, 5);
  EXPECT_EQ(TSeitenInfo::Seite[2]->WeissPunkt, 50);
  EXPECT_EQ(TSeitenInfo::Seite[3]->SchwarzPunkt, 5);
  EXPECT_EQ(TSeitenInfo::Seite[3]->WeissPunkt, 250);
  EXPECT_EQ(TSeitenInfo::Seite[3]->MainRect->ToCSV(), "0,0,0,0,0,0,0");
  SaveMyIni();
  EXPECT_EQ(ProjektIni->Get("general", "MaxSeiten"), "3");
  EXPECT_EQ(ProjektIni->Get("Seite1", "WeissPunkt"), "205");
  EXPECT_NE(ProjektIni->FindSection("Seite3"), nullptr);

  // A negative or non-numeric count gives zero pages, while a missing key falls back to the scans
  // found.
  for (const char* maxSeiten : {"-4", "abc"}) {
    WriteBytes(dir + "config.ini", std::string("[general]\nVersion=1.0\nMaxSeiten=") + maxSeiten);
    ASSERT_EQ(OeffneProjekt("Kaputt"), 1);
    EXPECT_EQ(TSeitenInfo::MaxSeiten, 0) << maxSeiten;
  }
  WriteBytes(dir + "config.ini", "[general]\nVersion=1.0\n");  // the count is missing
  ASSERT_EQ(OeffneProjekt("Kaputt"), 1);
  EXPECT_EQ(TSeitenInfo::MaxSeiten, 3);
}

// A config.ini with stray bytes before or after its own text (marks of pasted files, line
// ends of other systems, no UTF-8): once the project has saved it, opening and saving again
// gives the same file.
TEST_F(SettingsTest, AnyBytesInTheConfigReadTheSameAfterTheFirstSave) {
  const std::string dir = MakeProject("Fremd", 2);
  const std::string eigen = "[general]\nMaxSeiten=2\nVersion=1.0\n";
  const std::string bom = "\xEF\xBB\xBF";
  std::vector<std::string> dateien = {
      bom + bom + eigen,                                 // two marks
      eigen + bom + "[Seite1]\nHandwinkel=-7\n",         // a file pasted behind
      "x\n" + bom + "[Seite2]=9\n" + eigen,              // a key behind its mark comes first
      bom + "\xC4rger=1\n" + bom + bom + "\r\n" + eigen  // Latin-1 and marks
  };
  // Adds 200 seeded random byte blocks. Odd seeds place the block before the project's own text;
  // even seeds place it after.
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    const std::string fremd = fixtures::ZufallsIniBytes(seed);
    dateien.push_back(seed % 2 ? fremd + "\n" + eigen : eigen + fremd);
  }
  for (const std::string& datei : dateien) {
    SCOPED_TRACE(::testing::PrintToString(datei));
    WriteBytes(dir + "config.ini", datei);
    std::string gespeichert;
    // The first round's save becomes the reference, and the second open-and-save must reproduce it
    // exactly.
    for (int runde = 1; runde <= 2; ++runde) {
      services().confirmAnswers = {1};  // a reset, should the text have lost its version
      ASSERT_EQ(OeffneProjekt("Fremd"), 1);
      SaveMyIni();
      if (runde == 1) gespeichert = Config();
    }
    ASSERT_EQ(Config(), gespeichert);
  }
}

TEST_F(SettingsTest, UnreadableConfigIsNeverOverwritten) {
  const std::string dir = MakeProject("Gesperrt", 2);
  // A directory named config.ini cannot be read as a file. Opening still succeeds, with the lock
  // flag set, one notice naming the file and default page values.
  std::filesystem::create_directory(dir + "config.ini");  // exists, but cannot be read
  WriteBytes(dir + "config.ini/inhalt", "bleibt");
  ASSERT_EQ(OeffneProjekt("Gesperrt"), 1);
  EXPECT_TRUE(ProjektIniGesperrt());
  ASSERT_EQ(Dialoge("Notify").size(), 1u);
  EXPECT_NE(Dialoge("Notify")[0].find("config.ini"), std::string::npos);
  EXPECT_EQ(TSeitenInfo::MaxSeiten, 2);
  EXPECT_EQ(TSeitenInfo::Seite[2]->WeissPunkt, 250);
  SaveMyIni();
  // Saving while locked raises no further notice, and it leaves the directory and its content as
  // they were.
  EXPECT_EQ(Dialoge("Notify").size(), 1u);
  EXPECT_TRUE(std::filesystem::is_directory(dir + "config.ini"));
  EXPECT_EQ(ReadBytes(dir + "config.ini/inhalt"), "bleibt");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}),
            5);  // 2 pages, part, config, the lock file
}

TEST_F(SettingsTest, FailedWriteIsReportedOncePerFile) {
  const std::string dir = MakeProject("Weg", 1);
  ASSERT_EQ(OeffneProjekt("Weg"), 1);
  // Deleting the project folder after opening makes both saves fail. Only the first failure is
  // reported, and main.ini stays empty.
  std::filesystem::remove_all(dir);
  SaveMyIni();
  SaveMyIni();
  const auto notes = Dialoge("Notify");
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].find(dir + "config.ini"), std::string::npos);
  EXPECT_EQ(ReadBytes(AppDataDir + "main.ini"), "");
}

}  // namespace
