/*
 * Tests Texte::Lade, which fills the fixed table Texte::t of 111 help texts from a file of
 * "key=text" lines. The fixture first marks every slot with "alt" plus its index and writes the
 * file into a folder of its own. It restores the table afterwards, so NurGeaendert can check that
 * only the expected slots changed. The cases show the rules: a leading UTF-8 mark is skipped, only
 * CRLF ends an entry, "|" becomes CR plus a blank, and a text ends at a second "=". Keys outside 0
 * to 110 and lines without "=" are skipped.
 */
#include "model/texte.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/data_archive.h"

namespace {

namespace fs = std::filesystem;

bool EndetMit(const std::string& s, const std::string& ende) {
  // The size check comes first, so the offset given to compare can never wrap below zero.
  return s.size() >= ende.size() && s.compare(s.size() - ende.size(), ende.size(), ende) == 0;
}

class TexteLaden : public ::testing::Test {
 protected:
  void SetUp() override {
    gesichert_ = Texte::t;
    for (size_t k = 0; k < Texte::t.size(); ++k) Texte::t[k] = "alt" + std::to_string(k);
    // The process id in the folder name keeps parallel test processes from sharing files.
    ordner_ = fs::path(::testing::TempDir()) / ("texte_" + std::to_string(::getpid()));
    fs::create_directories(ordner_);
  }
  void TearDown() override {
    Texte::t = gesichert_;
    fs::remove_all(ordner_);
  }
  // Writes in binary mode so the CRLF and LF bytes reach the file exactly as given.
  std::string Datei(const std::string& inhalt) {
    const fs::path p = ordner_ / "HilfeTexte.txt";
    std::ofstream(p, std::ios::binary) << inhalt;
    return p.string();
  }
  // Every slot except those named still holds its text from SetUp.
  void NurGeaendert(std::initializer_list<size_t> keys) {
    for (size_t k = 0; k < Texte::t.size(); ++k) {
      if (std::find(keys.begin(), keys.end(), k) == keys.end()) {
        EXPECT_EQ(Texte::t[k], "alt" + std::to_string(k)) << "key " << k;
      }
    }
  }

 private:
  // Must keep Texte::t's type, since SetUp copies the table into this field and TearDown copies it
  // back.
  std::array<std::string, 111> gesichert_;
  fs::path ordner_;
};

TEST_F(TexteLaden, ReadsKeysTextsAndLineBreaksAndSkipsWhatItCannotUse) {
  Texte::Lade(
      Datei("\xEF\xBB\xBF"
            "00= A|B||C\r\n"
            "05=f\xC3\xBCnf \r\n"  // "05" is key 5; trailing blanks stay
            "\r\n"
            " \r\n"
            "kein Gleichheitszeichen\r\n"
            "111=zu gross\r\n"
            "-1=negativ\r\n"
            "99999999999999999999999=riesig\r\n"
            "07=sieben=nicht mehr\r\n"
            "110=letzter\r\n"
            "12=\r\n"));
  EXPECT_EQ(Texte::t[0], " A\r B\r \r C");
  EXPECT_EQ(Texte::t[5], "f\xC3\xBCnf ");
  // The text stops at the second "=", so everything after it is lost.
  EXPECT_EQ(Texte::t[7], "sieben");
  EXPECT_EQ(Texte::t[110], "letzter");
  EXPECT_EQ(Texte::t[12], "");
  NurGeaendert({0, 5, 7, 12, 110});
}

TEST_F(TexteLaden, BareLineFeedsMakeOneLongLine) {
  Texte::Lade(
      Datei("\xEF\xBB\xBF"
            "00=a\n01=b\n02=c\n"));
  // With no CR, the entry for key 0 runs on past each LF until the next "=", giving "a\n01". Keys
  // 1 and 2 are never read.
  EXPECT_EQ(Texte::t[0], "a\n01");
  NurGeaendert({0});
}

TEST_F(TexteLaden, MissingFileLeavesTheTable) {
  Texte::Lade(Datei("") + ".fehlt");
  NurGeaendert({});
}

TEST(HilfeTexte, ArchiveFileLoadsTheProgramsTexts) {
  RegisterDataArchive();
  const auto gesichert = Texte::t;
  // Empties the table so that the count below includes only the texts the archive file supplies.
  Texte::t = {};
  Texte::Lade("ZIP::Incbin::Daten.zip//HilfeTexte.txt");
  int belegt = 0;
  for (const std::string& s : Texte::t) belegt += !s.empty();
  EXPECT_EQ(belegt, 26);
  EXPECT_EQ(Texte::t[0].rfind(" S T A R T   D E R   A P P\r \r Zuerst ein Projekt \xC3\xB6"
                              "ffnen:\r MEN",
                              0),
            0u);
  EXPECT_EQ(Texte::t[3].rfind(" \r \r P D F   E R S T E L L E N", 0), 0u);
  EXPECT_EQ(Texte::t[6],
            " P I X E L F E H L E R\r \r  Linke Liste: vorhandene Scan-Bilder des Projektes.\r "
            "Rechte Liste: Ergebnisse anzeigen.  ");
  EXPECT_TRUE(EndetMit(Texte::t[52], "\r Reduziere diee H\xC3\xB6he der Notensysteme"));
  EXPECT_TRUE(EndetMit(Texte::t[54], "\r \r  Oder beende Velmora.   "));
  EXPECT_EQ(Texte::t[60], "  Neigung:  *0*\r  \r Qualit\xC3\xA4t nach Drehung: *1* ");
  EXPECT_EQ(Texte::t[99],
            " 36 zeichen passen in eine zeile !!!  12 Zeilen passen in die Hilfe-Box");
  // Formatiere puts the first argument into text 65, as the expected string shows.
  EXPECT_EQ(Texte::Formatiere(65, {"0.9.16", ""}), "  aktuelle Version: 0.9.16");
  Texte::t = gesichert;
}

}  // namespace
