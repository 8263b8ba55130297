#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "imaging/pipeline.h"
#include "imaging/resize.h"
#include "imaging/state.h"
#include "model/globals.h"
#include "model/progress.h"
#include "model/records.h"
#include "pdf/document.h"
#include "pdf/pdf.h"
#include "pdf/vorschau.h"
#include "platform/core/services.h"

namespace {

// Points per pixel of a reduced page: the widest page fits between the side margins, the
// highest between the top and bottom margins, whichever is tighter. 0 while a size is
// unknown.
float SeitenMassstab(const Document::TBlattMasse& m, int quality, int breitest, int hoechst) {
  if (breitest <= 0 || hoechst <= 0) return 0;
  const float sw = float(quality * (m.W - m.L - m.R)) / float(breitest);
  const float sh = float(quality * (m.H - m.T - m.B)) / float(hoechst);
  return sh < sw ? sh : sw;
}

// Why page `nummer` could not be derived: its scan or the memory, in the words of the pages
// that are only read.
std::string AbleitungsFehler(int nummer) {
  const std::string pfad = ScanPfad(nummer);
  if (!ScanOhneSpeicher(pfad) && ScanLesbar(pfad))
    return "Sie kann nicht berechnet werden (zu wenig Speicher).";
  return ScanFehlerText(pfad);
}

// Whether the number names a page of the project.
bool IstSeite(int nummer) {
  return nummer >= 1 && nummer <= TSeitenInfo::MaxSeiten && nummer < TSeitenInfo::kSlots &&
         TSeitenInfo::Seite[size_t(nummer)];
}

}  // namespace

PdfErgebnis ErstellePDFausSeiten(const std::string& datei) {
  // Margins that leave no room would draw every picture mirrored and off the sheet.
  if (const std::string fehler = Document::DruckbereichFehler(); !fehler.empty()) {
    NotifyUser(fehler + "\nEs wurde kein PDF erstellt.");
    return PdfErgebnis::Fehler;
  }
  SetzeFortschritt(1.0, "PDF wird erstellt...");
  SetPointer(Pointer::Wait);
  TPdfDatei pdf;
  if (!pdf.Ok()) return SchliessePdfAb(pdf, datei);

  const Document::TBlattMasse m = Document::BlattMasse();
  const int quality = std::clamp(Document::Quality, Document::kMinQuality, Document::kMaxQuality);
  const int platzierung = std::clamp(TSeitenInfo::PDF_Orientation, Document::kMinOrientation,
                                     Document::kMaxOrientation);
  float massstab = SeitenMassstab(m, quality, TSeitenInfo::SmallOderBiggestWeit(0), BiggestHoch());

  const std::vector<std::string> sequenz = TSeitenInfo::PDF_Sequenz;
  const float schritt = 90.0f / float(TSeitenInfo::MaxSeiten + 1);
  // The pages the PDF would lack, each with its reason: no PDF is made then.
  std::vector<std::pair<int, std::string>> fehlend;
  const auto fehlt = [&](int nummer, const std::string& grund) {
    if (std::none_of(fehlend.begin(), fehlend.end(),
                     [&](const auto& f) { return f.first == nummer; }))
      fehlend.emplace_back(nummer, grund);
  };
  // A sheet per position of the sequence: only the first nine entries have one.
  for (size_t j = 0; j < sequenz.size() && j < size_t(Document::kBlaetter); ++j) {
    const int nummer = Document::ZahlWert(sequenz[j]);
    if (!IstSeite(nummer)) continue;
    AktSeite = nummer;
    if (!fehlend.empty()) {
      // Once a page is missing the later ones are only read, so that every missing page is
      // named at once.
      if (!ScanLesbar(ScanPfad(nummer))) fehlt(nummer, ScanFehlerText(ScanPfad(nummer)));
      SetzeFortschritt(std::min(Fortschritt + schritt, 90.0), "");
      continue;
    }
    HPDF_Page seite = pdf.NeuesBlatt(m.W, m.H);
    const bool abgeleitet = DoTheSteps(3, 3);
    SetPointer(Pointer::Wait);

    // The display copy is replaced by the next derivation, never changed in place: the image
    // may read it itself (a small page is read on the image's worker).
    PixmapPtr bild = abgeleitet && AnzeigeBild
                         ? (quality > 1 ? SmoothResize(AnzeigeBild, quality) : AnzeigeBild)
                         : nullptr;
    HPDF_Image pdfBild = nullptr;
    int breite = 0, hoehe = 0;
    if (bild) {
      breite = bild->width - bild->width % 4;
      hoehe = bild->height - bild->height % 4;
      pdfBild = pdf.Bild(bild, breite, hoehe);
    }
    if (!abgeleitet) {
      fehlt(nummer, AbleitungsFehler(nummer));
    } else if (!pdfBild) {
      fehlt(nummer, "Ihr Bild kann nicht ins PDF übernommen werden (zu wenig Speicher).");
    } else {
      // A page never measured before: its derivation has measured it now.
      if (massstab <= 0)
        massstab = SeitenMassstab(m, quality, TSeitenInfo::SmallOderBiggestWeit(0), BiggestHoch());
      const double wd = breite * double(massstab);
      const double hd = hoehe * double(massstab);
      const double x = platzierung % 3 == 0   ? m.L
                       : platzierung % 3 == 1 ? m.L + ((m.W - m.L - m.R) - wd) / 2
                                              : (m.W - m.R) - wd;
      const double y = platzierung / 3 == 0   ? (m.H - m.T) - hd
                       : platzierung / 3 == 1 ? m.B + ((m.H - m.T - m.B) - hd) / 2
                                              : m.B;
      pdf.Zeichne(seite, pdfBild, GanzePunkte(x), GanzePunkte(y), wd, hd);
    }
    // The step is planned per page of the project; a sequence with more entries than pages
    // stops at the 90 % of the saving step.
    SetzeFortschritt(std::min(Fortschritt + schritt, 90.0), "");
  }
  if (!fehlend.empty()) {
    std::string text = "Es wurde kein PDF erstellt, denn diese Seiten würden darin fehlen:";
    for (const auto& [nummer, grund] : fehlend)
      text += "\nSeite " + std::to_string(nummer) + ": " + grund;
    NotifyUser(text);
    Fortschritt = 0;
    FortschrittText.clear();
    return PdfErgebnis::Fehler;
  }
  std::vector<std::string> ausgelassen;
  for (size_t j = size_t(Document::kBlaetter); j < sequenz.size(); ++j)
    if (const int nummer = Document::ZahlWert(sequenz[j]); IstSeite(nummer))
      ausgelassen.push_back(std::to_string(nummer));
  if (!ausgelassen.empty())
    MeldeAusgelassen(
        "Ein PDF aus Seiten hat höchstens 9 Blätter, eines für jeden der ersten 9 Einträge der "
        "Reihenfolge. Diese Seiten fehlen im PDF:",
        ausgelassen);
  return SchliessePdfAb(pdf, datei);
}
