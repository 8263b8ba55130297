#include "pdf/pdf.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "imaging/saving.h"
#include "model/texte.h"
#include "pdf/document.h"
#include "pdf/sequenz.h"
#include "pdf/vorschau.h"
#include "pdf_testprojekt.h"
#include "platform/core/services.h"

namespace {

// Output and exit status of a shell command.
struct Aufruf {
  std::string aus;
  int status;
};
Aufruf Starte(const std::string& befehl) {
  Aufruf a{"", -1};
  FILE* f = popen((befehl + " 2>&1").c_str(), "r");
  if (!f) return a;
  char puffer[4096];
  size_t n;
  while ((n = fread(puffer, 1, sizeof puffer, f)) > 0) a.aus.append(puffer, n);
  a.status = pclose(f);
  return a;
}

// What outside readers say about a PDF.
struct PdfBefund {
  int blaetter = 0;
  std::string format;                    // "595 x 841"
  std::vector<std::string> bilder;       // "132x20 rgb 8" per image
  std::vector<std::vector<double>> cm;   // the matrix of every image drawn, in order
  int farbschluessel = 0;                // images with the mask 254..255
};

PdfBefund Pruefe(const std::string& datei) {
  PdfBefund b;
  const Aufruf check = Starte("qpdf --check '" + datei + "'");
  EXPECT_EQ(check.status, 0) << check.aus;
  const Aufruf info = Starte("pdfinfo '" + datei + "'");
  std::smatch m;
  if (std::regex_search(info.aus, m, std::regex(R"(Pages:\s+(\d+))"))) b.blaetter = std::stoi(m[1]);
  if (std::regex_search(info.aus, m, std::regex(R"(Page size:\s+(\S+ x \S+) pts)")))
    b.format = m[1];
  // pdfimages -list: page num type width height color comp bpc ...
  std::istringstream liste(Starte("pdfimages -list '" + datei + "'").aus);
  std::string zeile;
  std::getline(liste, zeile);
  std::getline(liste, zeile);
  while (std::getline(liste, zeile)) {
    std::istringstream z(zeile);
    std::string page, num, type, w, h, color, comp, bpc;
    z >> page >> num >> type >> w >> h >> color >> comp >> bpc;
    b.bilder.push_back(w + "x" + h + " " + color + " " + bpc + (type == "image" ? "" : " " + type));
  }
  // The uncompressed file for the drawing matrices and the colour keys.
  const std::string qdf = datei + ".qdf";
  Starte("qpdf --qdf --object-streams=disable '" + datei + "' '" + qdf + "'");
  std::ifstream in(qdf, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::regex cm(R"(([-\d.]+) ([-\d.]+) ([-\d.]+) ([-\d.]+) ([-\d.]+) ([-\d.]+) cm)");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), cm); it != std::sregex_iterator();
       ++it) {
    std::vector<double> v;
    for (int i = 1; i <= 6; ++i) v.push_back(std::stod((*it)[i]));
    b.cm.push_back(v);
  }
  const std::regex maske(R"(/Mask\s*\[\s*254\s+255\s+254\s+255\s+254\s+255\s*\])");
  b.farbschluessel = int(std::distance(std::sregex_iterator(text.begin(), text.end(), maske),
                                       std::sregex_iterator()));
  std::filesystem::remove(qdf);
  return b;
}

class PdfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dienste = ScriptedServices{};
    SetServicesBackend(&dienste);
  }
  void TearDown() override {
    SetServicesBackend(nullptr);
    ArbeitsBild = AnzeigeBild = nullptr;
    ErstelleGlobaleTabellen();
    ProjektPfad.clear();
  }
  std::vector<std::string> Aufrufe(const std::string& art) const {
    std::vector<std::string> v;
    for (const std::string& c : dienste.calls)
      if (c.rfind(art + ":", 0) == 0) v.push_back(c.substr(art.size() + 1));
    return v;
  }
  testimg::TempDir ordner;
  ScriptedServices dienste;
};

TEST_F(PdfTest, FromLinesStacksTheLinesOnTheirSlots) {
  // Seven lines of 400 x 60 pixels (2C only 27 high), pages 400 pixels wide: at quality 3
  // the pictures become 133 x 20, cut to 132 x 20; 2C becomes 9 high and takes no slot.
  pdftest::ZeilenProjekt(ordner.Str(), {4, 3}, 400, 400, 60, 30);
  SavePixmapPng(*pdftest::Zeilenbild(400, 27, 13), ordner.Str() + "part/kurz2C.png", 1);
  Document::Quality = 3;
  Document::TrenneAlleZeilenProSeite("3,2,6,6,6,6,6,6,6");
  Document::ZeigeFenster = Document::FUER_ZEILEN;
  Document::FillSeitenBalken("1 2");
  const std::string datei = ordner.Str() + "zeilen.pdf";
  ASSERT_EQ(ErstellePDFausZeilen(datei), PdfErgebnis::Geschrieben);
  EXPECT_EQ(AktSeite, 1);  // the current page stays where it was
  EXPECT_EQ(Aufrufe("Open"), std::vector<std::string>{datei});
  EXPECT_TRUE(Aufrufe("Notify").empty());

  const PdfBefund b = Pruefe(datei);
  EXPECT_EQ(b.blaetter, 3);
  EXPECT_EQ(b.format, "595 x 841");
  EXPECT_EQ(b.bilder, std::vector<std::string>(6, "132x20 rgb 8"));
  EXPECT_EQ(b.farbschluessel, 6);
  ASSERT_EQ(b.cm.size(), 6u);
  // 567 points between the margins over 400 pixels; the staff system 30 pixels down is
  // 42 points down; three slots of (813 - 42) / 3 = 257 points on sheet 1.
  const double wd = 132 * (3 * 567.0f / 400), hd = 20 * (3 * 567.0f / 400);
  const double y0 = 827 - 42 + 42 - hd;
  // Sheet 1: slots 0 to 2; sheets 2 and 3 start again at the top.
  for (const auto& [y, i] : {std::pair{y0, 0}, {y0 - 257, 1}, {y0 - 514, 2}, {y0, 3}, {y0, 5}}) {
    EXPECT_NEAR(b.cm[size_t(i)][0], wd, 0.01) << i;
    EXPECT_NEAR(b.cm[size_t(i)][3], hd, 0.01) << i;
    EXPECT_NEAR(b.cm[size_t(i)][4], 14, 0.01) << i;
    EXPECT_NEAR(b.cm[size_t(i)][5], y, 0.01) << i;
  }
}

}  // namespace
