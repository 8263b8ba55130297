// Pages the whole-project run cannot compute, and pictures the saving thread cannot write:
// the run reports them, the pages stay not computed, and the PDF command names the first of
// them instead of building a PDF from pictures of an earlier run.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include "imaging/saving.h"
#include "imaging/state.h"
#include "imaging/vorschau.h"
#include "model/globals.h"
#include "model/progress.h"
#include "pdf/pdf.h"
#include "pdf_testprojekt.h"
#include "platform/core/services.h"

namespace {

namespace fs = std::filesystem;

std::string Lies(const std::string& datei) {
  std::ifstream in(datei, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class NichtBerechnet : public ::testing::Test {
 protected:
  void SetUp() override {
    dienste = ScriptedServices{};
    SetServicesBackend(&dienste);
    // Three small generated pages, each with its staff systems as lines.
    pdftest::LeeresProjekt(ordner.Str(), kSeiten);
    fs::create_directories(ordner.Str() + "part");
    Stufe = 0;
    for (int p = 1; p <= kSeiten; ++p) {
      fixtures::PageSpec vorgabe;
      vorgabe.dpi = 100;
      vorgabe.systems = 2;
      vorgabe.seed = uint32_t(p);
      const fixtures::SyntheticPage seite = fixtures::MakeSyntheticPage(vorgabe);
      SavePixmapPng(*seite.pixmap, ordner.Str() + "Seite" + std::to_string(p) + ".png", 1);
      const TSeitenInfoPtr s = pdftest::NeueSeite(p, 0, 0);
      s->SchwarzPunkt = 40;
      s->WeissPunkt = 200;
      const auto& sys = seite.systems;
      for (size_t i = 0; i < sys.size(); ++i) {
        auto z = std::make_shared<TZeile>();
        z->ID = ZeilenIDAusNummer(p, int(i) + 1);
        z->Start = sys[i].top;
        z->Ende = sys[i].bottom;
        z->Top = i == 0 ? sys[i].top / 2 : (sys[i - 1].bottom + sys[i].top) / 2;
        z->Bottom =
            i + 1 < sys.size() ? (sys[i].bottom + sys[i + 1].top) / 2 : seite.pixmap->height - 2;
        TZeile::GesamtListe.push_back(z);
      }
      s->AnzahlZeilen = int(sys.size());
    }
    StarteSpeicherThread();
  }

  void TearDown() override {
    StoppeSpeicherThread();
    PictureMemoryRefused = nullptr;  // a test that set it may have ended early
    LeereSpeicherListe();
    VergissVorschauBericht();
    VorschauSeite = VorschauBusy = GanzesProjekt = 0;
    Fortschritt = 0;
    FortschrittText.clear();
    Beschreibbar();
    SetServicesBackend(nullptr);
    ArbeitsBild = AnzeigeBild = nullptr;
    ErstelleGlobaleTabellen();
    ProjektPfad.clear();
  }

  // "Gesamten Projekt berechnen" as the idle view drives it, then the idle ticks that follow
  // until every queued picture is written, and a few more.
  void Durchrechnen() {
    TSeitenInfo::AlleSeitenNoetig(2);
    ErzeugeVorschau(2);
    while (VorschauSeite <= TSeitenInfo::MaxSeiten) ErzeugeVorschau(0);
    // However long the writes take on a busy machine: the queue ends empty, written or not.
    while (TSaving::Liste.Count() > 0 && SpeicherThreadLaeuft()) {
      ErzeugeVorschau(0);
      TSaving::Liste.WaitForEmpty(std::chrono::milliseconds(2));
    }
    for (int i = 0; i < 5; ++i) ErzeugeVorschau(0);
  }

  // The project folder and its folder of line pictures made read-only. Under root, whom
  // the mode does not stop, a folder in the place of each temporary file refuses the write
  // all the same.
  void Schreibgeschuetzt() {
    for (const TZeilePtr& z : TZeile::GesamtListe)
      for (const char* art : {"zeile", "kurz", "klein"})
        fs::create_directories(ordner.Str() + "part/" + art + z->ID + ".png.tmp");
    for (const fs::path& p : {ordner.Path() / "part", ordner.Path()})
      fs::permissions(p, fs::perms::owner_read | fs::perms::owner_exec);
  }
  void Beschreibbar() {
    std::error_code ec;
    for (const fs::path& p : {ordner.Path(), ordner.Path() / "part"})
      fs::permissions(p, fs::perms::owner_all, ec);
  }

  std::vector<std::string> Meldungen() const {
    std::vector<std::string> v;
    for (const std::string& c : dienste.calls)
      if (c.rfind("Notify:", 0) == 0) v.push_back(c.substr(7));
    return v;
  }

  // Both PDF commands, first and second call: neither writes a PDF; what they said.
  std::vector<std::string> PdfVersuche() {
    const size_t vorher = Meldungen().size();
    const std::string pdf = ordner.Str() + "Stueck.pdf";
    for (int seiten : {0, 1})
      for (int dialog : {0, 1}) {
        PDFModusSeiten = seiten;
        PDFDialogOffen = dialog;
        dienste.pathAnswers = {pdf};
        PDFDokumentSpeichern();
        EXPECT_FALSE(fs::exists(pdf));
        EXPECT_EQ(PDFDialogOffen, dialog) << "the command went past its check";
      }
    const std::vector<std::string> alle = Meldungen();
    return {alle.begin() + long(vorher), alle.end()};
  }

  static constexpr int kSeiten = 3;
  testimg::TempDir ordner;
  ScriptedServices dienste;
};

TEST_F(NichtBerechnet, AReadOnlyFolderIsReportedOnceAndNoPdfIsMadeFromOldPictures) {
  Durchrechnen();
  ASSERT_TRUE(Meldungen().empty()) << Meldungen().front();
  ASSERT_EQ(TSeitenInfo::ErsteNichtBerechneteSeite(), 0);
  const std::string kurz = ordner.Str() + "part/kurz1A.png";
  const std::string alt = Lies(kurz);
  ASSERT_FALSE(alt.empty());

  // An edit the next run would put into the pictures, then the folder turns read-only.
  TSeitenInfo::Seite[1]->ClearRects->push_back("0,0,400,1200");
  Schreibgeschuetzt();
  Durchrechnen();
  for (int i = 0; i < 20; ++i) ErzeugeVorschau(0);  // the idle view keeps ticking

  const std::vector<std::string> gemeldet = Meldungen();
  ASSERT_EQ(gemeldet.size(), 1u) << "once per run";
  EXPECT_NE(gemeldet[0].find(ordner.Str() + "part/"), std::string::npos) << gemeldet[0];
  for (int p = 1; p <= kSeiten; ++p) {
    EXPECT_NE(gemeldet[0].find("Seite " + std::to_string(p) +
                               ": Bilder konnten nicht gespeichert werden."),
              std::string::npos)
        << gemeldet[0];
    EXPECT_EQ(TSeitenInfo::Seite[size_t(p)]->AktBisZeilenNoetig, 1) << "page " << p;
  }
  EXPECT_EQ(TSaving::Liste.Count(), 0);
  EXPECT_TRUE(Lies(kurz) == alt) << "the old picture is left as it was";

  for (const std::string& m : PdfVersuche())
    EXPECT_EQ(m,
              "Seite 1 ist nicht berechnet: Bilder konnten nicht gespeichert werden.\n"
              "Bitte zuerst Projekt durchrechnen lassen.");

  // Writable again: the next run computes every page, and says nothing.
  Beschreibbar();
  for (const auto& e : fs::directory_iterator(ordner.Path() / "part"))
    if (e.is_directory()) fs::remove(e.path());
  const size_t vorher = Meldungen().size();
  Durchrechnen();
  EXPECT_EQ(Meldungen().size(), vorher);
  EXPECT_EQ(TSeitenInfo::ErsteNichtBerechneteSeite(), 0);
  EXPECT_FALSE(Lies(kurz) == alt) << "the edit reached the picture";
  EXPECT_TRUE(TSeitenInfo::Seite[1]->Fehler.empty());
}

TEST_F(NichtBerechnet, PagesWithoutAReadableScanAreNamedWithTheirReason) {
  fs::remove(ordner.Str() + "Seite2.png");
  std::ofstream(ordner.Str() + "Seite3.png") << "kein Bild";
  Durchrechnen();

  const std::vector<std::string> gemeldet = Meldungen();
  ASSERT_EQ(gemeldet.size(), 1u);
  EXPECT_EQ(gemeldet[0],
            "Diese Seiten konnten nicht berechnet werden:\n"
            "Seite 2: Die Bilddatei Seite2.png fehlt.\n"
            "Seite 3: Die Bilddatei Seite3.png ist beschädigt oder kein Bild, das gelesen "
            "werden kann.");
  EXPECT_EQ(TSeitenInfo::Seite[1]->AktBisZeilenNoetig, 0);
  EXPECT_EQ(TSeitenInfo::Seite[2]->AktBisZeilenNoetig, 1);
  EXPECT_EQ(TSeitenInfo::Seite[3]->AktBisZeilenNoetig, 1);

  for (const std::string& m : PdfVersuche())
    EXPECT_EQ(m,
              "Seite 2 ist nicht berechnet: Die Bilddatei Seite2.png fehlt.\n"
              "Bitte zuerst Projekt durchrechnen lassen.");
}

// A page without lines whose scan cannot be read: the run names it although it has nothing
// to cut, and the PDF from pages refuses to leave its sheet empty, while a PDF that does not
// need the page is written.
TEST_F(NichtBerechnet, AnUnreadablePageWithoutLinesIsNamedAndNoPdfFromPagesLacksIt) {
  const std::string kaputt =
      "Seite 2: Die Bilddatei Seite2.png ist beschädigt oder kein Bild, das gelesen werden kann";
  for (const bool zeilenSonst : {true, false}) {
    SCOPED_TRACE(zeilenSonst ? "lines on the other pages" : "no lines at all");
    dienste.calls.clear();
    auto& liste = TZeile::GesamtListe;
    liste.erase(std::remove_if(liste.begin(), liste.end(),
                               [&](const TZeilePtr& z) {
                                 return !zeilenSonst || SeiteAusZeilenID(z->ID) == 2;
                               }),
                liste.end());
    for (int p = 1; p <= kSeiten; ++p)
      if (!zeilenSonst || p == 2) TSeitenInfo::Seite[size_t(p)]->AnzahlZeilen = 0;
    std::ofstream(ordner.Str() + "Seite2.png", std::ios::binary | std::ios::trunc)
        << "\x89PNG\r\n\x1a\n kein Bild";
    Durchrechnen();
    ASSERT_EQ(Meldungen(), std::vector<std::string>{"Diese Seiten konnten nicht berechnet "
                                                    "werden:\n" +
                                                    kaputt + "."});
    EXPECT_EQ(TSeitenInfo::ErsteNichtBerechneteSeite(), 0) << "nothing to cut on it";

    // From pages: refused, naming the page; the last PDF's name stays.
    const std::string pdf = ordner.Str() + "Stueck.pdf";
    PDFName = "alt.pdf";
    PDFModusSeiten = 1;
    PDFDialogOffen = 1;
    TSeitenInfo::PDF_Sequenz = {" 1", " 2", " 3"};
    dienste.pathAnswers = {pdf};
    PDFDokumentSpeichern();
    EXPECT_FALSE(fs::exists(pdf));
    EXPECT_EQ(PDFName, "alt.pdf");
    EXPECT_EQ(
        Meldungen().back(),
        "Es wurde kein PDF erstellt, denn diese Seiten würden darin fehlen:\n" + kaputt + ".");

    // A sequence without the page, and the PDF from lines, are written.
    TSeitenInfo::PDF_Sequenz = {" 3", " 1"};
    PDFDialogOffen = 1;
    dienste.pathAnswers = {pdf};
    PDFDokumentSpeichern();
    EXPECT_EQ(PDFName, "Stueck.pdf");
    fs::remove(pdf);
    if (zeilenSonst) {
      PDFName = "alt.pdf";
      PDFModusSeiten = 0;
      PDFDialogOffen = 1;
      TSeitenInfo::PDF_Sequenz = {"1A", "3B"};
      dienste.pathAnswers = {pdf};
      PDFDokumentSpeichern();
      EXPECT_EQ(PDFName, "Stueck.pdf");
      fs::remove(pdf);
    }
    EXPECT_EQ(Meldungen().size(), 2u);
  }
  PDFName.clear();
}

// A line edited after the run (stage 5 queues its shortened picture) into a folder that has
// turned read-only: the idle view reports the folder once and puts the page back.
TEST_F(NichtBerechnet, AnEditThatCannotBeSavedPutsItsPageBack) {
  Durchrechnen();
  ASSERT_TRUE(Meldungen().empty());
  Schreibgeschuetzt();
  const PixmapPtr kurz = pdftest::Zeilenbild(200, 40, 20);
  for (int i = 0; i < 2; ++i) {
    SpeichereImHintergrund(kurz, ordner.Str() + "part/kurz2A.png");
    ASSERT_TRUE(WarteBisAllesGespeichert());
    for (int k = 0; k < 5; ++k) ErzeugeVorschau(0);
  }
  ASSERT_EQ(Meldungen().size(), 1u) << "once until the next run";
  EXPECT_NE(Meldungen()[0].find(ordner.Str() + "part/"), std::string::npos) << Meldungen()[0];
  EXPECT_EQ(TSeitenInfo::ErsteNichtBerechneteSeite(), 2);
  for (const std::string& m : PdfVersuche())
    EXPECT_EQ(m,
              "Seite 2 ist nicht berechnet: Bilder konnten nicht gespeichert werden.\n"
              "Bitte zuerst Projekt durchrechnen lassen.");
}

// Pictures of pages 3 and 1 (queued in that order) that cannot be saved: the message names
// the pages in page order with their folder. A later failure in the folder already reported
// says nothing until the next run, though its page is put back all the same.
TEST_F(NichtBerechnet, AFailedSaveNamesItsPagesInPageOrder) {
  Durchrechnen();
  ASSERT_TRUE(Meldungen().empty());
  Schreibgeschuetzt();
  const PixmapPtr kurz = pdftest::Zeilenbild(200, 40, 20);
  for (const char* datei : {"part/kurz3B.png", "part/zeile1A.png", "part/kurz3A.png"})
    SpeichereImHintergrund(kurz, ordner.Str() + datei);
  ASSERT_TRUE(WarteBisAllesGespeichert());
  for (int k = 0; k < 5; ++k) ErzeugeVorschau(0);
  EXPECT_EQ(Meldungen(),
            std::vector<std::string>{
                "Die Bilder der Seiten 1 und 3 konnten nicht im Ordner\n" + ordner.Str() +
                "part/\ngespeichert werden. Ist der Ordner schreibgeschützt oder "
                "der Datenträger voll?"});

  SpeichereImHintergrund(kurz, ordner.Str() + "part/kurz2A.png");
  ASSERT_TRUE(WarteBisAllesGespeichert());
  for (int k = 0; k < 5; ++k) ErzeugeVorschau(0);
  EXPECT_EQ(Meldungen().size(), 1u) << "once per folder until the next run";
  for (int p = 1; p <= kSeiten; ++p)
    EXPECT_EQ(TSeitenInfo::Seite[size_t(p)]->AktBisZeilenNoetig, 1) << "page " << p;
}

}  // namespace

// A thumbnail run whose page step takes a failed save over: the folder is reported when the
// run ends, and only once while it keeps failing; a whole-project run reports it anew.
TEST_F(NichtBerechnet, AFailedSaveTakenOverByAThumbnailRunIsReportedOnce) {
  Durchrechnen();
  ASSERT_TRUE(Meldungen().empty());
  Schreibgeschuetzt();
  const PixmapPtr kurz = pdftest::Zeilenbild(200, 40, 20);
  for (int runde = 0; runde < 2; ++runde) {
    SCOPED_TRACE(runde == 0 ? "first failure" : "the same folder failing again");
    SpeichereImHintergrund(kurz, ordner.Str() + "part/kurz2A.png");
    ASSERT_TRUE(WarteBisAllesGespeichert());  // failed, not yet taken over
    // Every thumbnail out of date, as after leaving a stage: the run's first page step takes
    // the failure over.
    for (int p = 1; p <= kSeiten; ++p) TSeitenInfo::Seite[size_t(p)]->AktualisierungNoetig = 1;
    ErzeugeVorschau(1);
    EXPECT_EQ(TSeitenInfo::ErsteNichtBerechneteSeite(), 2) << "taken over by the run";
    VorschauZuEnde();  // as leaving the idle view does: the report comes with the run's end
    ASSERT_EQ(Meldungen().size(), 1u);
    for (int i = 0; i < 10; ++i) ErzeugeVorschau(0);  // resting
    ASSERT_EQ(Meldungen().size(), 1u);
    EXPECT_EQ(Meldungen()[0], "Die Bilder der Seite 2 konnten nicht im Ordner\n" + ordner.Str() +
                                  "part/\ngespeichert werden. Ist der Ordner schreibgeschützt "
                                  "oder der Datenträger voll?");
  }
  MeldeVorschauBericht();  // the PDF command's look: nothing left to tell
  EXPECT_EQ(Meldungen().size(), 1u);

  Durchrechnen();
  ASSERT_EQ(Meldungen().size(), 2u) << "a new run reports the folder again";
  EXPECT_NE(Meldungen()[1].find(SpeicherFehlerText({{ordner.Str() + "part/", {1, 2, 3}}})),
            std::string::npos)
      << Meldungen()[1];
}

// Memory running out while the pages are derived (every picture the size of a page refused,
// as under a tight limit of the address space): the run, the PDF command and the PDF from
// pages say that memory ran out, never that a scan is damaged. With memory back the run
// computes every page and says nothing.
TEST_F(NichtBerechnet, MemoryRunningOutIsNotCalledADamagedScan) {
  const PixmapPtr scan = LoadPixmapFromUrl(ordner.Str() + "Seite1.png");
  ASSERT_TRUE(scan);
  const int64_t seite = int64_t(scan->width) * scan->height;
  const auto speicher = [](int p) {
    return "Die Bilddatei Seite" + std::to_string(p) +
           ".png kann nicht verarbeitet werden (zu wenig Speicher); die Datei selbst ist nicht "
           "beschädigt.";
  };

  PictureMemoryRefused = [seite](int64_t bytes) { return bytes >= seite; };
  Durchrechnen();
  ASSERT_EQ(Meldungen().size(), 1u);
  EXPECT_EQ(Meldungen()[0],
            "Diese Seiten konnten nicht berechnet werden:\nSeite 1: " + speicher(1) +
                "\nSeite 2: " + speicher(2) + "\nSeite 3: " + speicher(3) +
                "\nBitte andere Programme schließen und das Projekt nochmals "
                "durchrechnen lassen.");
  for (const std::string& m : PdfVersuche())
    EXPECT_EQ(m, "Seite 1 ist nicht berechnet: " + speicher(1) +
                     "\nBitte zuerst Projekt durchrechnen lassen.");

  // The PDF from pages: the page it derives and the page it only reads.
  const std::string pdf = ordner.Str() + "Stueck.pdf";
  TSeitenInfo::PDF_Sequenz = {" 1", " 2"};
  dienste.calls.clear();
  EXPECT_EQ(ErstellePDFausSeiten(pdf), PdfErgebnis::Fehler);
  PictureMemoryRefused = nullptr;
  EXPECT_FALSE(fs::exists(pdf));
  EXPECT_EQ(Meldungen(),
            std::vector<std::string>{
                "Es wurde kein PDF erstellt, denn diese Seiten würden darin "
                "fehlen:\nSeite 1: " +
                speicher(1) + "\nSeite 2: " + speicher(2) +
                "\n\nBitte andere Programme schließen und das PDF nochmals erstellen."});

  // Room for the pages but not for the pictures of their lines: the same.
  dienste.calls.clear();
  PictureMemoryRefused = [seite](int64_t bytes) { return bytes < seite; };
  Durchrechnen();
  PictureMemoryRefused = nullptr;
  ASSERT_EQ(Meldungen().size(), 1u);
  EXPECT_NE(Meldungen()[0].find("Seite 3: " + speicher(3)), std::string::npos) << Meldungen()[0];
  EXPECT_EQ(TSeitenInfo::ErsteNichtBerechneteSeite(), 1);

  dienste.calls.clear();
  Durchrechnen();
  EXPECT_TRUE(Meldungen().empty()) << Meldungen().front();
  EXPECT_EQ(TSeitenInfo::ErsteNichtBerechneteSeite(), 0);
}

// A line picture damaged or gone after the run: the PDF from lines is refused, naming each
// line and "Gesamten Projekt berechnen", which writes the pictures anew; after it the same
// command writes the PDF.
TEST_F(NichtBerechnet, ALinePictureDamagedAfterTheRunIsWrittenAnewByTheNextRun) {
  Durchrechnen();
  ASSERT_TRUE(Meldungen().empty()) << Meldungen().front();
  const std::string kurz = ordner.Str() + "part/kurz1B.png";
  const std::string vorher = Lies(kurz);
  ASSERT_FALSE(vorher.empty());
  std::ofstream(kurz, std::ios::binary | std::ios::trunc) << "\x89PNG\r\n\x1a\n kaputt";
  fs::remove(ordner.Str() + "part/kurz2A.png");

  const std::string pdf = ordner.Str() + "Stueck.pdf";
  const auto pdfAusZeilen = [&] {
    PDFModusSeiten = 0;
    PDFDialogOffen = 1;
    TSeitenInfo::PDF_Sequenz = {"1A", "1B", "2A", "3A"};
    dienste.pathAnswers = {pdf};
    PDFDokumentSpeichern();
  };
  pdfAusZeilen();
  EXPECT_FALSE(fs::exists(pdf));
  ASSERT_EQ(Meldungen().size(), 1u);
  EXPECT_EQ(Meldungen()[0],
            "Es wurde kein PDF erstellt, denn diese Zeilen würden darin fehlen:\n"
            "Zeile 1B: Die Bilddatei kurz1B.png ist beschädigt oder kein Bild, das gelesen "
            "werden kann.\n"
            "Zeile 2A: Die Bilddatei kurz2A.png fehlt.\n\n"
            "Bitte im Menü \"Bearbeiten\" den Punkt \"Gesamten Projekt berechnen\" wählen: Er "
            "schreibt die Bilder der Zeilen neu. Danach das PDF nochmals erstellen.");

  Durchrechnen();
  EXPECT_EQ(Meldungen().size(), 1u);
  EXPECT_TRUE(Lies(kurz) == vorher) << "the run writes the same picture again";
  EXPECT_TRUE(fs::exists(ordner.Str() + "part/kurz2A.png"));
  dienste.calls.clear();
  pdfAusZeilen();
  EXPECT_TRUE(Meldungen().empty()) << Meldungen().front();
  ASSERT_TRUE(fs::exists(pdf));
  EXPECT_EQ(Lies(pdf).substr(0, 5), "%PDF-");
  EXPECT_EQ(PDFName, "Stueck.pdf");
}

// A page or a line picture that memory does not suffice for in a PDF writer, though its file
// can be read: the refusal says so and what helps, as the whole-project run does.
TEST_F(NichtBerechnet, APictureRefusedForWantOfMemoryInAPdfSaysWhatHelps) {
  Durchrechnen();
  ASSERT_TRUE(Meldungen().empty()) << Meldungen().front();
  const std::string pdf = ordner.Str() + "Stueck.pdf";
  struct Fall {
    const char* name;
    PdfErgebnis (*schreiber)(const std::string&);
    std::vector<std::string> sequenz;
    std::string bild;  // the picture the writer needs
    std::string fehlt;
  };
  const Fall faelle[] = {
      {"page",
       ErstellePDFausSeiten,
       {" 3"},
       "Seite3.png",
       "Es wurde kein PDF erstellt, denn diese Seiten würden darin fehlen:\n"
       "Seite 3: Sie kann nicht berechnet werden (zu wenig Speicher)."},
      {"line",
       ErstellePDFausZeilen,
       {"2A"},
       "part/kurz2A.png",
       "Es wurde kein PDF erstellt, denn diese Zeilen würden darin fehlen:\n"
       "Zeile 2A: Ihr Bild kann nicht geladen werden (zu wenig Speicher)."},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    const PixmapPtr bild = LoadPixmapFromUrl(ordner.Str() + f.bild);
    ASSERT_TRUE(bild);
    const int64_t pixel = int64_t(bild->width) * bild->height;
    TSeitenInfo::PDF_Sequenz = f.sequenz;
    dienste.calls.clear();
    {
      // The first two pictures of that size are refused (a PNG loader that cannot have its
      // picture on its fast path tries again with libpng): the writer's own load or derivation
      // fails, while the file can be read afterwards.
      int verweigert = 0;
      PictureMemoryRefused = [pixel, &verweigert](int64_t bytes) {
        return bytes >= pixel && verweigert++ < 2;
      };
      const struct Zurueck {
        ~Zurueck() { PictureMemoryRefused = nullptr; }
      } zurueck;
      EXPECT_EQ(f.schreiber(pdf), PdfErgebnis::Fehler);
    }
    EXPECT_FALSE(fs::exists(pdf));
    EXPECT_EQ(Meldungen(),
              std::vector<std::string>{f.fehlt + "\n\nBitte andere Programme schließen und "
                                                 "das PDF nochmals erstellen."});
  }
}
