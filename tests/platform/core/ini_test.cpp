/*
 * Tests the INI document type and its helpers. They cover how Set, Add, Find and Get match
 * sections and keys by name regardless of case, and how ToText lays out sections and values. They
 * check how Parse tolerates hand-edited text, how IniToInt and IniSplitList read values, and how
 * Save and Load move text through files. The file tests each get a fresh temporary folder from
 * IniFileTest. Several tests load, save, load and save again and compare bytes, so whatever the
 * first save writes must come back unchanged from every later load and save.
 */
#include "platform/core/ini.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fixtures/ini_texte.h"
#include "platform/core/files.h"
#include "platform/core/stream.h"

namespace {

std::string ReadBytes(const std::string& path) {
  // Binary mode, so line ends and stray bytes reach the comparison exactly as Save wrote them.
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  // The temporary stream is flushed and closed at the end of this statement, so the file is
  // complete before the next Load.
  std::ofstream(path, std::ios::binary) << bytes;
}

class IniFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/velmora-ini-XXXXXX";
    // mkdtemp fills in the XXXXXX of tmpl in place; the name is copied into dir_ before tmpl goes
    // out of scope.
    dir_ = mkdtemp(tmpl);
  }
  // Removes the folder with everything the test left in it; the read-only test restores write
  // permission before this runs.
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string dir_;
};

}  // namespace

TEST(IniWriter, NewMainIniIsExactlyThreeLines) {
  TIniDocument doc;
  doc.Set("General", "Projekt1", "");
  // One section header, one key with an empty value, then the empty line that closes every
  // section.
  EXPECT_EQ(doc.ToText(), "[General]\nProjekt1=\n\n");
}

// Set finds sections and keys regardless of case: the replaced key stays at its place, and a new
// section goes after the existing ones.
TEST(IniWriter, SectionsAndPropertiesInOrderEachSectionEndsWithEmptyLine) {
  TIniDocument doc;
  doc.Set("general", "MaxSeiten", "5");
  doc.Set("Seite1", "MainRect", "0,0,0,0");
  doc.Set("general", "Version", "1.0");
  doc.Set("GENERAL", "maxseiten", "4");  // replaced in place, the key keeps its first spelling
  EXPECT_EQ(doc.ToText(), "[general]\nMaxSeiten=4\nVersion=1.0\n\n[Seite1]\nMainRect=0,0,0,0\n\n");
}

TEST(IniWriter, LineBreaksInsideAValueCannotStartNewKeysOrSections) {
  TIniDocument doc;
  doc.Set("general", "Input", "1 2\r\n[Seite1]\nMainRect=9,9,9,9");
  // Each CR and each LF becomes a blank: "1 2\r\n[Seite1]" gives "1 2" plus two blanks, and the LF
  // before MainRect gives one.
  EXPECT_EQ(doc.ToText(), "[general]\nInput=1 2  [Seite1] MainRect=9,9,9,9\n\n");
}

TEST(IniWriter, UnnamedSectionFirstWithoutHeaderAndEmptyDocumentIsEmpty) {
  TIniDocument doc;
  // A fresh document already holds an unnamed Sections[0]; while it and every other section are
  // empty, nothing is written.
  EXPECT_EQ(doc.ToText(), "");
  doc.AddSection("a").AddProperty("k", "v");
  doc.Sections[0]->AddProperty("loose", "1");
  // The unnamed section comes first, with no header but with its closing empty line.
  EXPECT_EQ(doc.ToText(), "loose=1\n\n[a]\nk=v\n\n");
}

TEST(IniDocument, SetTrimsSectionNameAndReplacesWholeValue) {
  TIniDocument doc;
  // The section name is trimmed of blanks and tabs, so both calls reach the same section.
  doc.Set("  general\t", "InputZeilen", "1A 1B 1C 2A - 9T + + 12C");
  doc.Set("general", "InputZeilen", "3");
  // Two: the unnamed section plus "general".
  EXPECT_EQ(doc.Sections.size(), 2u);
  EXPECT_EQ(doc.Get("general", "InputZeilen"), "3");
  // A missing section or key reads as an empty string, not as an error.
  EXPECT_EQ(doc.Get("missing", "InputZeilen"), "");
  EXPECT_EQ(doc.Get("general", "missing"), "");
}

TEST(IniDocument, AddDoesNotLookAndTheFirstOfEqualNamesCounts) {
  TIniDocument doc;
  // AddSection and AddProperty append without checking for names already there, so duplicates of
  // any case can exist.
  doc.AddSection("Zeilen").AddProperty("Kurz1A", "first");
  doc.AddSection("ZEILEN").AddProperty("Kurz1A", "second");
  doc.FindSection("zeilen")->AddProperty("KURZ1A", "third");
  // Lookups take the first match by name, whatever its case.
  EXPECT_EQ(doc.Get("Zeilen", "kurz1a"), "first");
  doc.Set("zeilen", "kurz1a", "new");
  EXPECT_EQ(doc.FindSection("Zeilen")->Properties[0].Value, "new");
  EXPECT_EQ(doc.FindSection("Zeilen")->Properties[1].Value, "third");
  // Index 2, because Sections[0] is the unnamed section.
  EXPECT_EQ(doc.Sections[2]->Get("Kurz1A"), "second");
  EXPECT_EQ(doc.FindSection("Seite1"), nullptr);
  EXPECT_EQ(doc.FindSection("Zeilen")->FindProperty("nope"), nullptr);
}

TEST(IniReader, ToleranceTable) {
  struct Case {
    const char* what;
    std::string text;
  };
  // Exactly what ToText writes, so it must also survive a parse and a write unchanged.
  const std::string canonical =
      "[general]\nMaxSeiten=5\nVersion=1.0\n\n[Seite1]\nHandwinkel=-7\n\n";
  // Each case must yield the same three values. Blanks around headers, keys and values are
  // dropped, and ';' lines are skipped. The first of repeated keys or sections wins, a leading
  // UTF-8 mark is skipped, and lines with no '=' or no closing ']' are ignored.
  const Case cases[] = {
      {"as written", canonical},
      {"CR LF", "[general]\r\nMaxSeiten=5\r\nVersion=1.0\r\n\r\n[Seite1]\r\nHandwinkel=-7\r\n"},
      {"blanks and tabs",
       "  [general]\n\t MaxSeiten=  5 \t\n Version=\t1.0  \n[Seite1]\nHandwinkel= -7"},
      {"comments",
       "; made by hand\n[general]\n;MaxSeiten=9\nMaxSeiten=5\n  ; x=y\nVersion=1.0\n"
       "[Seite1]\nHandwinkel=-7\n"},
      {"name cases", "[GENERAL]\nmaxseiten=5\nVERSION=1.0\n[seite1]\nHANDWINKEL=-7\n"},
      {"first duplicate",
       "[general]\nMaxSeiten=5\nMaxSeiten=6\nVersion=1.0\n[Seite1]\n"
       "Handwinkel=-7\n[General]\nMaxSeiten=7\n"},
      {"bom", "\xEF\xBB\xBF[general]\nMaxSeiten=5\nVersion=1.0\n[Seite1]\nHandwinkel=-7\n"},
      {"junk lines",
       "garbage\n[broken\n[general]\nMaxSeiten=5\nnoequals\nVersion=1.0\n"
       "[Seite1]\nHandwinkel=-7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto doc = TIniDocument::Parse(c.text);
    EXPECT_EQ(doc->Get("general", "MaxSeiten"), "5");
    EXPECT_EQ(doc->Get("general", "Version"), "1.0");
    EXPECT_EQ(doc->Get("Seite1", "Handwinkel"), "-7");
  }
  EXPECT_EQ(TIniDocument::Parse(canonical)->ToText(), canonical);
}

TEST(IniReader, KeysValuesAndHeadersTakenAsTheRulesSay) {
  auto doc = TIniDocument::Parse(
      "[ spaced ]\nVersion =1.0\nInput=1 2 3 \nEmpty=\nEq=a=b\nName=\xC3\x84rger\xC3\x84\n"
      "[a]b]\nk=v\n");
  // A blank before "=" belongs to the key.
  EXPECT_EQ(doc->Get(" spaced ", "Version"), "");
  // Only the value side is trimmed; inside the brackets the header keeps its blanks, unlike a name
  // passed to Set.
  EXPECT_EQ(doc->Get(" spaced ", "Version "), "1.0");
  EXPECT_EQ(doc->Get(" spaced ", "Input"), "1 2 3");
  EXPECT_NE(doc->FindSection(" spaced ")->FindProperty("Empty"), nullptr);
  // Only the first '=' splits key from value.
  EXPECT_EQ(doc->Get(" spaced ", "Eq"), "a=b");
  EXPECT_EQ(doc->Get(" spaced ", "Name"), "\xC3\x84rger\xC3\x84");  // UTF-8 bytes are no blanks
  // A header ends at its first ']', so "[a]b]" names section "a".
  EXPECT_EQ(doc->Get("a", "k"), "v");
  auto before = TIniDocument::Parse("k=v\n[s]\n");
  // Keys before the first header land in the unnamed Sections[0].
  EXPECT_EQ(before->Sections[0]->Get("k"), "v");
  // The empty section [s] still gets its header and closing empty line.
  EXPECT_EQ(before->ToText(), "k=v\n\n[s]\n\n");
}

TEST(IniValues, IntegersTable) {
  struct Case {
    const char* text;
    int value;
  };
  // Leading blanks and tabs are skipped, then an optional sign, then '$' for hex or '%' for
  // binary. Reading stops at the first character that is no digit of that base ("%102" reads "10",
  // which is 2). Results are clamped to the int range, and nothing readable gives 0.
  const Case cases[] = {
      {"", 0},
      {"42", 42},
      {"  -17x", -17},
      {"+8", 8},
      {"$1F", 31},
      {"$ff", 255},
      {"%101", 5},
      {"%102", 2},
      {"-$10", -16},
      {"abc", 0},
      {"1.0", 1},
      {"12 34", 12},
      {"99999999999", 2147483647},
      {"-99999999999", -2147483647 - 1},
      {"\t 7", 7},
      {"$", 0},
      {"-", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(IniToInt(c.text), c.value) << '"' << c.text << '"';
}

TEST(IniValues, ListsCutAtEveryComma) {
  // Every comma cuts, so n commas give n + 1 items, and an empty string gives one empty item.
  EXPECT_EQ(IniSplitList(""), std::vector<std::string>{""});
  EXPECT_EQ(IniSplitList("6,6,"), (std::vector<std::string>{"6", "6", ""}));
  EXPECT_EQ(IniSplitList("1,,3"), (std::vector<std::string>{"1", "", "3"}));
}

TEST_F(IniFileTest, SaveAndLoadRoundTrip) {
  const std::string path = dir_ + "/config.ini";
  TIniDocument doc;
  doc.Set("general", "ProjektName", "\xC3\x84rger");
  doc.Set("Seite1", "Clear1", "");
  // Save returns 1 on success.
  ASSERT_EQ(doc.Save(path), 1);
  EXPECT_EQ(ReadBytes(path), "[general]\nProjektName=\xC3\x84rger\n\n[Seite1]\nClear1=\n\n");
  auto back = TIniDocument::Load(path);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->ToText(), doc.ToText());
  // Only the file itself is left in the folder (no temporary files).
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);
}

TEST_F(IniFileTest, LoadRefusesMissingFilesAndFoldersAndReadsLatin1) {
  EXPECT_EQ(TIniDocument::Load(dir_ + "/none.ini"), nullptr);
  // A folder is refused like a missing file.
  EXPECT_EQ(TIniDocument::Load(dir_), nullptr);
  WriteBytes(dir_ + "/latin.ini", "[General]\nProjekt1=\xC4rger\n");
  auto doc = TIniDocument::Load(dir_ + "/latin.ini");
  ASSERT_NE(doc, nullptr);
  // The byte \xC4 is no valid UTF-8 here, so the text is read as Latin-1 and comes back as the
  // UTF-8 pair \xC3\x84; section and key are matched regardless of case.
  EXPECT_EQ(doc->Get("general", "projekt1"), "\xC3\x84rger");
}

// A config.ini that starts with a byte-order mark but holds bytes that are no UTF-8 (edited
// by hand, or pasted from a Latin-1 text) reads the same after it is saved: every key keeps
// its bytes from the first reading on, and the program's own keys keep their values.
TEST_F(IniFileTest, ByteOrderMarkWithStrayBytesReadsTheSameAfterSaving) {
  const std::string path = dir_ + "/config.ini";
  const struct {
    const char* name;
    std::string stray;
  } cases[] = {
      {"Latin-1 letters", "Gr\xFC\xDF"},
      {"continuation byte alone", "a\x80z"},
      {"sequence cut by the line end", "\xE2\x82"},
      {"overlong", "\xC0\xAF"},
      {"surrogate", "\xED\xA0\x80"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80"},
      {"bytes never in UTF-8", "\xFE\xFF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The mark claims UTF-8 while Fremd holds stray bytes. Fremd's value is not fixed, only that
    // it stays the same from the first load on and that the second save writes the same bytes as
    // the first.
    WriteBytes(path, "\xEF\xBB\xBF[general]\nProjektName=\xC3\x84rger\nMaxSeiten=12\nFremd=" +
                         c.stray + "\n[Seite1]\nHandwinkel=-7\n");
    auto first = TIniDocument::Load(path);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Get("general", "ProjektName"), "\xC3\x84rger");
    EXPECT_EQ(first->Get("general", "MaxSeiten"), "12");
    EXPECT_EQ(first->Get("Seite1", "Handwinkel"), "-7");
    ASSERT_EQ(first->Save(path), 1);
    const std::string saved = ReadBytes(path);
    auto second = TIniDocument::Load(path);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->ToText(), first->ToText());
    EXPECT_EQ(second->Get("general", "Fremd"), first->Get("general", "Fremd"));
    ASSERT_EQ(second->Save(path), 1);
    EXPECT_EQ(ReadBytes(path), saved);
  }
}

// Byte-order marks where only the first belongs (two at the start, or files pasted together):
// a mark at a line's start is passed over, so the line keeps its meaning, and the file read,
// saved, read and saved again is the same text as after the first save.
TEST_F(IniFileTest, ByteOrderMarksInsideTheTextReadTheSameAfterEverySave) {
  // ASCII text as UTF-16 LE behind the given marks.
  const auto Utf16Le = [](std::string out, const std::string& ascii) {
    // Each ASCII character followed by a zero byte, as UTF-16 LE stores it.
    for (char c : ascii) out += std::string{c, '\0'};
    return out;
  };
  const std::string path = dir_ + "/config.ini";
  const std::string bom = "\xEF\xBB\xBF";
  // A mark at a line's start, even after blanks, is passed over; inside a key or value it stays as
  // bytes. A truncated mark makes its line junk, so Hoch lands in the unnamed section. In the
  // Latin-1 case each byte is converted, the mark's three included.
  const struct {
    const char* what;
    std::string bytes;
    const char* section;
    const char* key;
    std::string value;
  } cases[] = {
      {"two marks at the start", bom + bom + "[general]\nMaxSeiten=5\n", "general", "MaxSeiten",
       "5"},
      {"two marks before a key", bom + bom + "Seite=1\n[general]\n", "", "Seite", "1"},
      {"three marks at the start", bom + bom + bom + "[general]\nMaxSeiten=5\n", "general",
       "MaxSeiten", "5"},
      {"two files pasted together", "[general]\nMaxSeiten=5\n" + bom + "[Seite1]\nHoch=7\n",
       "Seite1", "Hoch", "7"},
      {"a mark before a key line", "[Seite1]\n" + bom + "Hoch=7\n", "Seite1", "Hoch", "7"},
      {"a key line that was a header behind its mark", "x\n" + bom + "[Seite1]=9\nHoch=7\n",
       "Seite1", "Hoch", "7"},
      {"a mark after blanks", "[general]\n \t" + bom + " [Seite1]\nHoch=7\n", "Seite1", "Hoch",
       "7"},
      {"a mark in the middle of a key", "[Seite1]\nHo" + bom + "ch=7\n", "Seite1",
       "Ho\xEF\xBB\xBF"
       "ch",
       "7"},
      {"a mark that begins a value", "[Seite1]\nHoch=" + bom + "7\n", "Seite1", "Hoch", bom + "7"},
      {"a mark cut short is no mark", "\xEF\xBB[Seite1]\nHoch=7\n", "", "Hoch", "7"},
      {"no UTF-8 after a second mark", bom + bom + "[Seite1]\nName=Gr\xFC\xDF\n", "Seite1", "Name",
       "Gr\xC3\xBC\xC3\x9F"},
      {"Latin-1 text, where the mark's bytes are letters",
       "[Seite1]\nName=\xC4rger\n\xEF\xBB\xBFHoch=7\n", "Seite1", "\xC3\xAF\xC2\xBB\xC2\xBFHoch",
       "7"},
      {"CR LF and marks", bom + "[general]\r\n" + bom + "MaxSeiten=5\r\n" + bom + "\r\n", "general",
       "MaxSeiten", "5"},
      {"UTF-16 with a second mark", Utf16Le("\xFF\xFE\xFF\xFE", "[S]\nk=v\n"), "S", "k", "v"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(path, c.bytes);
    auto first = TIniDocument::Load(path);
    ASSERT_NE(first, nullptr);
    // The second load must find the same value under the same names, not just the same text.
    EXPECT_EQ(first->Get(c.section, c.key), c.value);
    ASSERT_EQ(first->Save(path), 1);
    const std::string saved = ReadBytes(path);
    auto second = TIniDocument::Load(path);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Get(c.section, c.key), c.value);
    ASSERT_EQ(second->Save(path), 1);
    EXPECT_EQ(ReadBytes(path), saved);
  }
}

// Any bytes at all: after the first save, reading and saving again changes nothing. The
// bytes are read as Load reads a file (LoadTextFile, then Parse), from memory for speed.
TEST(IniReader, AnyBytesReadTheSameAfterTheFirstSave) {
  static std::string datei;  // read through the URL below for the rest of the run
  // Registers the bytes under an Incbin name and reads them back through LoadTextFile, then Parse
  // and ToText, as Load and Save would. Unreadable bytes give a marker text instead.
  const auto lies = [](const std::string& bytes) {
    datei = bytes;
    RegisterIncbin("ini-probe", reinterpret_cast<const uint8_t*>(datei.data()), datei.size());
    const std::optional<std::string> text = LoadTextFile("Incbin::ini-probe");
    return text ? TIniDocument::Parse(*text)->ToText() : "(nicht gelesen)";
  };
  // Fixed seeds, so a failing case can be rebuilt from the seed printed below.
  for (uint32_t seed = 1; seed <= 5000; ++seed) {
    const std::string bytes = fixtures::ZufallsIniBytes(seed);
    const std::string geschrieben = lies(bytes);  // what Save writes
    // The first pass may change the bytes; feeding its output back in must give it back unchanged.
    ASSERT_EQ(lies(geschrieben), geschrieben)
        << "seed " << seed << ", bytes " << ::testing::PrintToString(bytes);
  }
}

TEST_F(IniFileTest, FailedSaveLeavesTheOldFileWhole) {
  TIniDocument doc;
  doc.Set("General", "Projekt1", "x");
  // The folder does not exist, so Save fails and returns 0.
  EXPECT_EQ(doc.Save(dir_ + "/missing/main.ini"), 0);
  const std::string path = dir_ + "/main.ini";
  WriteBytes(path, "[General]\nProjekt1=old\n\n");
  if (geteuid() != 0) {  // root writes into read-only folders anyway
    // Read-only folder: Save must fail and the old file must keep its bytes.
    chmod(dir_.c_str(), 0500);
    EXPECT_EQ(doc.Save(path), 0);
    // Write permission comes back before the file is read and before TearDown removes the folder.
    chmod(dir_.c_str(), 0700);
    EXPECT_EQ(ReadBytes(path), "[General]\nProjekt1=old\n\n");
  }
  // Once writing is possible again, the same document saves over the old file.
  EXPECT_EQ(doc.Save(path), 1);
  EXPECT_EQ(ReadBytes(path), "[General]\nProjekt1=x\n\n");
}
