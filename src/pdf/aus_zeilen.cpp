#include <algorithm>
#include <vector>

#include "imaging/resize.h"
#include "imaging/saving.h"
#include "model/globals.h"
#include "model/progress.h"
#include "model/records.h"
#include "model/settings.h"
#include "pdf/document.h"
#include "pdf/pdf.h"
#include "pdf/vorschau.h"
#include "platform/core/services.h"

namespace {

// Points per pixel: `basis` for a full-resolution pixel, `bild` for a pixel of a picture
// reduced by the quality; the divisor is the width that exactly fills the space between
// the side margins.
struct TMassstab {
  float basis = 0;
  float bild = 0;
};

TMassstab Massstab(int zwischenRaendern, int quality, int teiler) {
  return {float(zwischenRaendern) / float(teiler),
          float(quality * zwischenRaendern) / float(teiler)};
}

// The line an entry of the sequence names; none for the markers of an empty slot.
TZeilePtr ZeileDesEintrags(const std::string& eintrag) {
  return eintrag == "--" || eintrag == "===" ? nullptr : TZeile::Element(eintrag);
}

// How far, in points, a line may reach past the right margin and still count as fitting: a
// line exactly as wide as the space between the margins lands a hair past it in single
// precision.
constexpr double kPasstNoch = 0.5;

}  // namespace

PdfErgebnis ErstellePDFausZeilen(const std::string& datei) {
  // Margins that leave no room would draw every picture mirrored and off the sheet.
  if (const std::string fehler = Document::DruckbereichFehler(); !fehler.empty()) {
    NotifyUser(fehler + "\nEs wurde kein PDF erstellt.");
    return PdfErgebnis::Fehler;
  }
  SetzeFortschritt(1.0, "PDF wird erstellt...");
  TPdfDatei pdf;
  if (!pdf.Ok()) return SchliessePdfAb(pdf, datei);

  const Document::TBlattMasse m = Document::BlattMasse();
  const int zwischenRaendern = m.W - m.L - m.R;
  const int quality = std::clamp(Document::Quality, Document::kMinQuality, Document::kMaxQuality);
  const float streckung =
      float(std::clamp(Stauch, Document::kMinStauch, Document::kMaxStauch) + 20) * 0.05f;
  const int prozent = IniToInt(ProjektIni->Get("general", "Konzentration"));
  const float kompaktierung = prozent > 0 ? float(std::min(prozent, 100)) * 0.01f : 1.0f;

  // The narrowest page, compacted, fills the space between the margins. Pages never
  // measured leave it to the widest line named, or else to the first line drawn.
  int teiler = int(double(TSeitenInfo::SmallOderBiggestWeit(1)) * double(kompaktierung));
  if (teiler <= 0) teiler = xxBiggestWeit(1);
  TMassstab mass;
  if (teiler > 0) mass = Massstab(zwischenRaendern, quality, teiler);

  const std::vector<std::string> sequenz = TSeitenInfo::PDF_Sequenz;
  const float schritt = 90.0f / float(sequenz.size() + 1);
  int blatt = -1;
  HPDF_Page seite = nullptr;
  int plaetze = 0, platz = 0;  // slots of the current sheet, the slot of the entry
  int abstand = 0, bezug = 0;  // spacing of the slots, offset of the first line
  bool bezugDa = false;
  std::vector<std::string> ausgelassen;  // lines named past the ninth sheet
  for (size_t i = 0; i < sequenz.size(); ++i) {
    if (blatt < 0 || platz >= plaetze) {
      if (blatt + 1 >= Document::kBlaetter) {
        for (size_t k = i; k < sequenz.size(); ++k)
          if (ZeileDesEintrags(sequenz[k])) ausgelassen.push_back(sequenz[k]);
        break;
      }
      ++blatt;
      plaetze = Document::AnzahlZeilenInPDFSeite(blatt);
      seite = pdf.NeuesBlatt(m.W, m.H);
      // Paper of a line that reaches into its neighbour's slot must neither hide its ink
      // nor darken the neighbour's paper.
      pdf.Abdunkeln(seite);
      platz = 0;
      bezugDa = false;
    }
    const TZeilePtr zeile = ZeileDesEintrags(sequenz[i]);
    if (!zeile) {
      ++platz;
      continue;
    }

    // The saving thread may still be writing this line's picture.
    const std::string pfad = ProjektPfad + "part/kurz" + zeile->ID + ".png";
    WarteAufDatei(pfad);
    PixmapPtr bild = LoadPixmapFromUrl(pfad);
    if (bild && quality > 1) bild = SmoothResize(bild, quality);
    if (!bild) {
      NotifyUser("pixmap fehlt ");
      ++platz;
      continue;
    }
    const int breite = bild->width - bild->width % 4;
    const int hoehe = bild->height;
    if (hoehe <= 9 || breite <= 0) continue;  // too small to show: takes no slot

    if (teiler <= 0) {
      teiler = bild->width * quality;
      mass = Massstab(zwischenRaendern, quality, teiler);
    }
    // A line wider than the space between the margins (one that compaction could not bring
    // down to the narrowest page) is scaled down, width and height together, so that it
    // fits; every other line keeps the common scale (passt = 1).
    const double breiteAufBlatt = double(breite) * double(mass.bild);
    const double passt = zwischenRaendern > 0 && breiteAufBlatt > zwischenRaendern + kPasstNoch
                             ? double(zwischenRaendern) / breiteAufBlatt
                             : 1.0;
    const int versatz = GanzePunkte(double(float(zeile->OffsetKurz) * mass.basis) * passt);
    if (!bezugDa) {
      // The first line drawn on a sheet sets where the staff systems stand.
      bezug = versatz;
      abstand = GanzePunkte(float((m.H - m.T - m.B) - versatz) / float(plaetze));
      bezugDa = true;
    }

    HPDF_Image pdfBild = pdf.Bild(bild, breite, hoehe);
    if (!pdfBild) {
      NotifyUser("pdf immage fehlt");
      ++platz;
      continue;
    }
    const double hd = double(hoehe) * double(streckung) * double(mass.bild) * passt;
    const double wd = breiteAufBlatt * passt;
    const double y = double(m.H - m.T) - double(abstand) * platz - bezug + (versatz - hd);
    pdf.Zeichne(seite, pdfBild, m.L, y, wd, hd);
    SetzeFortschritt(Fortschritt + schritt, "");
    ++platz;
  }
  if (!ausgelassen.empty())
    MeldeAusgelassen(
        "Ein PDF hat höchstens 9 Blätter. Diese Zeilen passen nicht mehr darauf und fehlen im "
        "PDF:",
        ausgelassen);
  return SchliessePdfAb(pdf, datei);
}
