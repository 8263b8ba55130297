#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "imaging/resize.h"
#include "imaging/saving.h"
#include "model/globals.h"
#include "model/progress.h"
#include "model/records.h"
#include "model/settings.h"
#include "pdf/document.h"
#include "pdf/pdf.h"
#include "pdf/ueberdeckung.h"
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

// The factor of the drawn heights for a squeeze setting (Stauch).
float Streckung(int stauch) {
  return float(std::clamp(stauch, Document::kMinStauch, Document::kMaxStauch) + 20) * 0.05f;
}

// The sizes of one run, read from the settings when the writer starts.
struct TZeilenMasse {
  Document::TBlattMasse m{};
  int zwischenRaendern = 0;  // points between the side margins
  int quality = 1;
  float streckung = 1;  // of the drawn height, by Stauch
  int teiler = 0;       // pixels that fill the space between the margins; 0 while unknown
  TMassstab mass;
};

TZeilenMasse ZeilenMasse() {
  TZeilenMasse z;
  z.m = Document::BlattMasse();
  z.zwischenRaendern = z.m.W - z.m.L - z.m.R;
  z.quality = std::clamp(Document::Quality, Document::kMinQuality, Document::kMaxQuality);
  z.streckung = Streckung(Stauch);
  const int prozent = IniToInt(ProjektIni->Get("general", "Konzentration"));
  const float kompaktierung = prozent > 0 ? float(std::min(prozent, 100)) * 0.01f : 1.0f;

  // The narrowest page, compacted, fills the space between the margins. Pages never
  // measured leave it to the widest line named, or else to the first line drawn.
  z.teiler = int(double(TSeitenInfo::SmallOderBiggestWeit(1)) * double(kompaktierung));
  if (z.teiler <= 0) z.teiler = xxBiggestWeit(1);
  if (z.teiler > 0) z.mass = Massstab(z.zwischenRaendern, z.quality, z.teiler);
  return z;
}

// The room of a line alone on a sheet, for the question about lines too tall for their slots.
TBlattRaum Raum(const TZeilenMasse& z) {
  return {double(std::min(z.m.H - z.m.T - z.m.B, z.m.H)),
          double(Streckung(Document::kMinStauch) / z.streckung)};
}

// The sheet being filled.
struct TBlatt {
  int nummer = -1;  // from 0; -1 before the first sheet
  HPDF_Page seite = nullptr;
  int plaetze = 0, platz = 0;  // slots of the sheet, the slot of the next entry
  int abstand = 0, bezug = 0;  // spacing of the slots, offset of the first line drawn
  bool bezugDa = false;
};

TBlatt NeuesBlatt(TPdfDatei& pdf, const Document::TBlattMasse& m, int nummer) {
  TBlatt blatt;
  blatt.nummer = nummer;
  blatt.plaetze = Document::AnzahlZeilenInPDFSeite(nummer);
  blatt.seite = pdf.NeuesBlatt(m.W, m.H);
  // Paper of a line that reaches into its neighbour's slot must neither hide its ink nor
  // darken the neighbour's paper.
  pdf.Abdunkeln(blatt.seite);
  return blatt;
}

// A line placed on its sheet: its picture as it goes into the PDF and where it lands.
struct TPlatzierteZeile {
  TZeilePtr zeile;
  PixmapPtr bild;    // reduced by the quality
  int breite = 0;    // the columns embedded: the width cut to a multiple of 4
  int blatt = 0;     // the sheet, from 0
  int platz = 0;     // the slot on the sheet, from 0
  TPdfRechteck auf;  // on the sheet, in points
};

// The line an entry of the sequence names; none for the markers of an empty slot.
TZeilePtr ZeileDesEintrags(const std::string& eintrag) {
  return eintrag == "--" || eintrag == "===" ? nullptr : TZeile::Element(eintrag);
}

// The line's shortened picture reduced by the quality; nullptr when it cannot be had, with
// the reason for the user and what helps in `fehler`. The whole-project run writes the
// picture anew.
PixmapPtr ZeilenBild(const TZeile& zeile, int quality, TLeseFehler& fehler) {
  // The saving thread may still be writing this line's picture.
  const std::string pfad = ProjektPfad + "part/kurz" + zeile.ID + ".png";
  WarteAufDatei(pfad);
  PixmapPtr bild = LoadPixmapFromUrl(pfad);
  if (!bild)
    fehler = LeseFehler(pfad, "Ihr Bild kann nicht geladen werden (zu wenig Speicher).", true);
  else if (quality > 1 && !(bild = SmoothResize(bild, quality)))
    fehler = {"Ihr Bild kann nicht verkleinert werden (zu wenig Speicher).", PdfAbhilfe::Speicher};
  return bild;
}

// How far, in points, a line may reach past the right margin and still count as fitting: a
// line exactly as wide as the space between the margins lands a hair past it in single
// precision.
constexpr double kPasstNoch = 0.5;

// Where the line's picture lands in the current slot of the sheet; nothing for a picture too
// small to show, which takes no slot. The first line placed on a sheet sets where its staff
// systems stand, and the first of the run the scale when no page was measured.
std::optional<TPlatzierteZeile> Platziere(TZeilenMasse& z, TBlatt& blatt, const TZeilePtr& zeile,
                                          PixmapPtr bild) {
  const int breite = bild->width - bild->width % 4;
  const int hoehe = bild->height;
  if (hoehe <= 9 || breite <= 0) return std::nullopt;

  if (z.teiler <= 0) {
    z.teiler = bild->width * z.quality;
    z.mass = Massstab(z.zwischenRaendern, z.quality, z.teiler);
  }
  // A line wider than the space between the margins (one that compaction could not bring
  // down to the narrowest page) is scaled down, width and height together, so that it
  // fits; every other line keeps the common scale (passt = 1).
  const double breiteAufBlatt = double(breite) * double(z.mass.bild);
  const double passt = z.zwischenRaendern > 0 && breiteAufBlatt > z.zwischenRaendern + kPasstNoch
                           ? double(z.zwischenRaendern) / breiteAufBlatt
                           : 1.0;
  const int versatz = GanzePunkte(double(float(zeile->OffsetKurz) * z.mass.basis) * passt);
  if (!blatt.bezugDa) {
    blatt.bezug = versatz;
    blatt.abstand = GanzePunkte(float((z.m.H - z.m.T - z.m.B) - versatz) / float(blatt.plaetze));
    blatt.bezugDa = true;
  }
  const double hd = double(hoehe) * double(z.streckung) * double(z.mass.bild) * passt;
  const double wd = breiteAufBlatt * passt;
  const double y =
      double(z.m.H - z.m.T) - double(blatt.abstand) * blatt.platz - blatt.bezug + (versatz - hd);
  return TPlatzierteZeile{zeile,        std::move(bild), breite,
                          blatt.nummer, blatt.platz,     {double(z.m.L), y, wd, hd}};
}

// Draws the line an entry names into the current slot of the sheet and moves on to the next
// slot; the line drawn, if any. A marker or a name of no line leaves the slot empty; a line
// whose picture cannot be had or embedded does too, and is named in `fehlend`.
std::optional<TPlatzierteZeile> ZeichneEintrag(TPdfDatei& pdf, TZeilenMasse& z, TBlatt& blatt,
                                               const std::string& eintrag, TFehlende& fehlend) {
  const TZeilePtr zeile = ZeileDesEintrags(eintrag);
  if (!zeile) {
    ++blatt.platz;
    return std::nullopt;
  }
  TLeseFehler fehler;
  PixmapPtr bild = ZeilenBild(*zeile, z.quality, fehler);
  if (!bild) {
    fehlend.Fehlt("Zeile " + zeile->ID, fehler);
    ++blatt.platz;
    return std::nullopt;
  }
  std::optional<TPlatzierteZeile> platziert = Platziere(z, blatt, zeile, std::move(bild));
  if (!platziert) return std::nullopt;
  HPDF_Image pdfBild = pdf.Bild(platziert->bild, platziert->breite, platziert->bild->height);
  ++blatt.platz;
  if (!pdfBild) {
    fehlend.Fehlt("Zeile " + zeile->ID, kKeinPdfBildText, PdfAbhilfe::Speicher);
    return std::nullopt;
  }
  const TPdfRechteck& r = platziert->auf;
  pdf.Zeichne(blatt.seite, pdfBild, r.x, r.y, r.w, r.h);
  return platziert;
}

// The entries from `ab` on that name a line, which found no room on the nine sheets:
// "Eintrag 19: Zeile 1J".
std::vector<std::string> AusgelasseneZeilen(const std::vector<std::string>& sequenz, size_t ab) {
  std::vector<std::string> eintraege;
  for (size_t k = ab; k < sequenz.size(); ++k)
    if (ZeileDesEintrags(sequenz[k])) eintraege.push_back(EintragsName(k, "Zeile " + sequenz[k]));
  return eintraege;
}

}  // namespace

PdfErgebnis ErstellePDFausZeilen(const std::string& datei) {
  if (const std::optional<PdfErgebnis> nein = BeginnePdf()) return *nein;
  TPdfDatei pdf;
  if (!pdf.Ok()) return SchliessePdfAb(pdf, datei);

  TZeilenMasse masse = ZeilenMasse();
  const std::vector<std::string> sequenz = TSeitenInfo::PDF_Sequenz;
  const float schritt = 90.0f / float(sequenz.size() + 1);
  TPdfAbschluss abschluss;
  // The lines the PDF would lack, each with its reason: no PDF is made then.
  TFehlende fehlend;
  // Where the ink of every line drawn lands, sheet by sheet.
  TUeberdeckungen ueberdeckungen(Raum(masse));
  TBlatt blatt;
  for (size_t i = 0; i < sequenz.size(); ++i) {
    if (blatt.nummer < 0 || blatt.platz >= blatt.plaetze) {
      if (blatt.nummer + 1 >= Document::kBlaetter) {
        abschluss.ausgelassen = AusgelasseneZeilen(sequenz, i);
        break;
      }
      blatt = NeuesBlatt(pdf, masse.m, blatt.nummer + 1);
    }
    if (const std::optional<TPlatzierteZeile> p =
            ZeichneEintrag(pdf, masse, blatt, sequenz[i], fehlend)) {
      ueberdeckungen.Zeile(p->blatt,
                           TintenSpur(p->zeile->ID, *p->bild, p->breite, p->bild->height, p->auf.x,
                                      p->auf.y, p->auf.w, p->auf.h, masse.m.W, masse.m.H));
      SetzeFortschritt(Fortschritt + schritt, "");
    }
  }
  if (!fehlend.Leer()) return fehlend.LehneAb("Zeilen");
  // Lines too tall for their slots: the user decides whether such a PDF is of use.
  if (std::string frage = ueberdeckungen.Frage(); !frage.empty())
    abschluss.frage = [frage = std::move(frage)] { return ConfirmUser(frage) == 1; };
  abschluss.ausgelassenText =
      "Ein PDF hat höchstens 9 Blätter. Diese Einträge der Reihenfolge passen nicht mehr "
      "darauf und wurden ausgelassen:";
  return SchliessePdfAb(pdf, datei, abschluss);
}
