#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "imaging/pipeline.h"
#include "imaging/resize.h"
#include "imaging/scan_prefetch.h"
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

// Why page `nummer` could not be derived: its scan, or else the memory.
TLeseFehler AbleitungsFehler(int nummer) {
  return LeseFehler(ScanPfad(nummer), "Sie kann nicht berechnet werden (zu wenig Speicher).",
                    false);
}

// The sizes of one run: the sheet, the quality, the placement and the scale of every page.
struct TSeitenMasse {
  Document::TBlattMasse m{};
  int quality = 1;
  int platzierung = 4;  // 0..8: row (top, middle, bottom) x 3 + column (left, centre, right)
  float massstab = 0;   // 0 while a size is unknown
};

TSeitenMasse SeitenMasse() {
  TSeitenMasse s;
  s.m = Document::BlattMasse();
  s.quality = std::clamp(Document::Quality, Document::kMinQuality, Document::kMaxQuality);
  s.platzierung = std::clamp(TSeitenInfo::PDF_Orientation, Document::kMinOrientation,
                             Document::kMaxOrientation);
  s.massstab = SeitenMassstab(s.m, s.quality, TSeitenInfo::SmallOderBiggestWeit(0), BiggestHoch());
  return s;
}

// Where a page of breite x hoehe reduced pixels lands on its sheet, by the placement.
TPdfRechteck PlatziereSeite(const TSeitenMasse& s, int breite, int hoehe) {
  const Document::TBlattMasse& m = s.m;
  const double wd = breite * double(s.massstab);
  const double hd = hoehe * double(s.massstab);
  const double x = s.platzierung % 3 == 0   ? m.L
                   : s.platzierung % 3 == 1 ? m.L + ((m.W - m.L - m.R) - wd) / 2
                                            : (m.W - m.R) - wd;
  const double y = s.platzierung / 3 == 0   ? (m.H - m.T) - hd
                   : s.platzierung / 3 == 1 ? m.B + ((m.H - m.T - m.B) - hd) / 2
                                            : m.B;
  return {double(GanzePunkte(x)), double(GanzePunkte(y)), wd, hd};
}

// Derives page `nummer` (AktSeite) anew and draws it on a sheet of its own; a page that
// cannot be derived or embedded is named in `fehlend` instead.
void ZeichneSeite(TPdfDatei& pdf, TSeitenMasse& s, int nummer, TFehlende& fehlend) {
  HPDF_Page seite = pdf.NeuesBlatt(s.m.W, s.m.H);
  const bool abgeleitet = DoTheSteps(3, 3);
  SetPointer(Pointer::Wait);

  // The display copy is replaced by the next derivation, never changed in place: the image
  // may read it itself (a small page is read on the image's worker).
  PixmapPtr bild = abgeleitet && AnzeigeBild
                       ? (s.quality > 1 ? SmoothResize(AnzeigeBild, s.quality) : AnzeigeBild)
                       : nullptr;
  HPDF_Image pdfBild = nullptr;
  int breite = 0, hoehe = 0;
  if (bild) {
    breite = bild->width - bild->width % 4;
    hoehe = bild->height - bild->height % 4;
    pdfBild = pdf.Bild(bild, breite, hoehe);
  }
  const std::string name = "Seite " + std::to_string(nummer);
  if (!abgeleitet) {
    fehlend.Fehlt(name, AbleitungsFehler(nummer));
  } else if (!pdfBild) {
    fehlend.Fehlt(name, kKeinPdfBildText, PdfAbhilfe::Speicher);
  } else {
    // A page never measured before: its derivation has measured it now.
    if (s.massstab <= 0)
      s.massstab =
          SeitenMassstab(s.m, s.quality, TSeitenInfo::SmallOderBiggestWeit(0), BiggestHoch());
    const TPdfRechteck r = PlatziereSeite(s, breite, hoehe);
    pdf.Zeichne(seite, pdfBild, r.x, r.y, r.w, r.h);
  }
}

// Whether the number names a page of the project.
bool IstSeite(int nummer) {
  return nummer >= 1 && nummer <= TSeitenInfo::MaxSeiten && nummer < TSeitenInfo::kSlots &&
         TSeitenInfo::Seite[size_t(nummer)];
}

// The entries from the tenth on that name a page, which have no sheet: "Eintrag 10: Seite 2".
// A page may stand in the PDF all the same, named by an earlier entry.
std::vector<std::string> AusgelasseneSeiten(const std::vector<std::string>& sequenz) {
  std::vector<std::string> eintraege;
  for (size_t j = size_t(Document::kBlaetter); j < sequenz.size(); ++j)
    if (const int nummer = Document::ZahlWert(sequenz[j]); IstSeite(nummer))
      eintraege.push_back(EintragsName(j, "Seite " + std::to_string(nummer)));
  return eintraege;
}

// The scans of the pages the entries after position j derive, read ahead while page j is
// derived: at most kScansVoraus of them, among the entries that have a sheet.
constexpr int kScansVoraus = 3;

std::vector<std::string> NaechsteScans(const std::vector<std::string>& sequenz, size_t j) {
  std::vector<std::string> scans;
  for (size_t k = j + 1;
       k < sequenz.size() && k < size_t(Document::kBlaetter) && scans.size() < size_t(kScansVoraus);
       ++k)
    if (const int nummer = Document::ZahlWert(sequenz[k]); IstSeite(nummer))
      scans.push_back(ScanPfad(nummer));
  return scans;
}

// Reads ahead the scans the next entries derive, and remembers them in `vorausGelesen`.
void LiesVoraus(const std::vector<std::string>& sequenz, size_t j,
                std::vector<std::string>& vorausGelesen) {
  for (const std::string& scan : NaechsteScans(sequenz, j)) {
    PrefetchScan(scan);
    if (std::find(vorausGelesen.begin(), vorausGelesen.end(), scan) == vorausGelesen.end())
      vorausGelesen.push_back(scan);
  }
}

}  // namespace

PdfErgebnis ErstellePDFausSeiten(const std::string& datei) {
  if (const std::optional<PdfErgebnis> nein = BeginnePdf()) return *nein;
  SetPointer(Pointer::Wait);
  TPdfDatei pdf;
  if (!pdf.Ok()) return SchliessePdfAb(pdf, datei);

  TSeitenMasse masse = SeitenMasse();
  const std::vector<std::string> sequenz = TSeitenInfo::PDF_Sequenz;
  const float schritt = 90.0f / float(TSeitenInfo::MaxSeiten + 1);
  // The pages the PDF would lack, each with its reason: no PDF is made then.
  TFehlende fehlend;
  std::vector<std::string> vorausGelesen;
  // A sheet per position of the sequence: only the first nine entries have one.
  for (size_t j = 0; j < sequenz.size() && j < size_t(Document::kBlaetter); ++j) {
    const int nummer = Document::ZahlWert(sequenz[j]);
    if (!IstSeite(nummer)) continue;
    AktSeite = nummer;
    if (fehlend.Leer()) {
      LiesVoraus(sequenz, j, vorausGelesen);
      ZeichneSeite(pdf, masse, nummer, fehlend);
    } else if (const std::string scan = ScanPfad(nummer); !ScanLesbar(scan)) {
      // Once a page is missing the later ones are only read, so that every missing page is
      // named at once.
      fehlend.Fehlt("Seite " + std::to_string(nummer), ScanFehlerText(scan),
                    ScanOhneSpeicher(scan) ? PdfAbhilfe::Speicher : PdfAbhilfe::Keine);
    }
    // The step is planned per page of the project; a sequence with more entries than pages
    // stops at the 90 % of the saving step.
    SetzeFortschritt(std::min(Fortschritt + schritt, 90.0), "");
  }
  // What was read ahead and not derived (after a missing page) is not kept.
  for (const std::string& scan : vorausGelesen) TakePrefetchedScanKompakt(scan);
  if (!fehlend.Leer()) return fehlend.LehneAb("Seiten");
  return SchliessePdfAb(
      pdf, datei,
      {nullptr,
       "Ein PDF aus Seiten hat höchstens 9 Blätter, eines für jeden der ersten 9 Einträge der "
       "Reihenfolge. Diese Einträge wurden ausgelassen:",
       AusgelasseneSeiten(sequenz)});
}
