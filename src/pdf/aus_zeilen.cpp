#include <algorithm>
#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <utility>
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
#include "pdf/vorlauf.h"
#include "pdf/vorschau.h"
#include "platform/core/picture_header.h"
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

std::string ZeilenPfad(const TZeile& zeile) {
  return ProjektPfad + "part/kurz" + zeile.ID + ".png";
}

// A line's shortened picture as a worker loads it.
struct TGeladen {
  size_t eintrag = 0;  // the entry of the sequence that names the line
  PixmapPtr bild;      // nullptr when it cannot be had
};

TGeladen LadeZeilenBild(size_t eintrag, const std::string& pfad) {
  TGeladen g;
  g.eintrag = eintrag;
  try {
    g.bild = LoadPixmapFromUrl(pfad);
  } catch (const std::bad_alloc&) {
    g.bild = nullptr;  // as when the loader finds no memory
  }
  return g;
}

// Pictures of lines loaded ahead, or waiting for their ink to be traced: about three lines of
// a 300-dpi page each.
constexpr size_t kVorlaufBytes = size_t(16) << 20;

// The pictures of the lines the entries name (`zeilen`, one per entry, nullptr where an entry
// names none), loaded on workers while the entries before them are drawn.
class TZeilenLader {
 public:
  TZeilenLader(TArbeitsgruppe& arbeiter, const std::vector<TZeilePtr>& zeilen, int quality)
      : zeilen_(zeilen), quality_(quality), vorlauf_(arbeiter, kVorlaufBytes) {}
  // The picture of the line that entry i names, reduced by the quality; nullptr when it
  // cannot be had, with the reason for the user and what helps in `fehler` (the whole-project
  // run writes the picture anew). Entries are asked in their order, each one
  // that names a line; the loads of the entries after it are started. Only the loading is
  // done by the workers.
  PixmapPtr Bild(size_t i, TLeseFehler& fehler);

 private:
  void StarteBis(size_t i);
  const std::vector<TZeilePtr>& zeilen_;
  int quality_;
  size_t naechster_ = 0;  // the first entry whose load has not been started
  TVorlauf<TGeladen> vorlauf_;
};

// Starts the loads up to entry i, and those after it that stay within the bounds.
void TZeilenLader::StarteBis(size_t i) {
  for (; naechster_ < zeilen_.size(); ++naechster_) {
    if (!zeilen_[naechster_]) continue;
    const std::string pfad = ZeilenPfad(*zeilen_[naechster_]);
    const PictureHeader kopf = ReadPictureHeader(pfad);
    const size_t bytes = size_t(std::clamp<int64_t>(kopf.width, 0, 1 << 20)) *
                         size_t(std::clamp<int64_t>(kopf.height, 0, 1 << 20)) * 4;
    if (naechster_ > i && !vorlauf_.Platz(bytes)) return;
    // The saving thread may still be writing this line's picture.
    WarteAufDatei(pfad);
    vorlauf_.Neu(bytes, [e = naechster_, pfad] { return LadeZeilenBild(e, pfad); });
  }
}

PixmapPtr TZeilenLader::Bild(size_t i, TLeseFehler& fehler) {
  StarteBis(i);
  TGeladen g;
  while (!vorlauf_.Leer() && (g = vorlauf_.Nimm()).eintrag < i) {
  }
  const std::string pfad = ZeilenPfad(*zeilen_[i]);
  if (g.eintrag != i) g = LadeZeilenBild(i, pfad);  // never started: not asked in order
  PixmapPtr bild = std::move(g.bild);
  // The reduction shows the wait pointer, so it stays on this thread.
  if (!bild)
    fehler = LeseFehler(pfad, "Ihr Bild kann nicht geladen werden (zu wenig Speicher).", true);
  else if (quality_ > 1 && !(bild = SmoothResize(bild, quality_)))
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

// Draws the line entry i names (`zeile`) into the current slot of the sheet and moves on to
// the next slot; the line drawn, if any. A marker or a name of no line leaves the slot empty;
// a line whose picture cannot be had or embedded does too, and is named in `fehlend`.
std::optional<TPlatzierteZeile> ZeichneEintrag(TPdfDatei& pdf, TZeilenMasse& z, TBlatt& blatt,
                                               size_t i, const TZeilePtr& zeile,
                                               TZeilenLader& lader, TFehlende& fehlend) {
  if (!zeile) {
    ++blatt.platz;
    return std::nullopt;
  }
  TLeseFehler fehler;
  PixmapPtr bild = lader.Bild(i, fehler);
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

// Where the ink of each line drawn lands, traced on workers and handed to the findings in
// the order the lines were drawn.
class TSpuren {
 public:
  TSpuren(TArbeitsgruppe& arbeiter, TUeberdeckungen& ziel)
      : ziel_(ziel), vorlauf_(arbeiter, kVorlaufBytes) {}
  void Neu(const TPlatzierteZeile& p, const Document::TBlattMasse& m);
  // Hands every trace over; afterwards the findings are complete.
  void GibAb() {
    while (!vorlauf_.Leer()) GibAeltesteAb();
  }

 private:
  void GibAeltesteAb() {
    auto [blatt, spur] = vorlauf_.Nimm();
    ziel_.Zeile(blatt, std::move(spur));
  }
  TUeberdeckungen& ziel_;
  TVorlauf<std::pair<int, TTintenSpur>> vorlauf_;
};

void TSpuren::Neu(const TPlatzierteZeile& p, const Document::TBlattMasse& m) {
  const size_t bytes = size_t(p.bild->pitch > 0 ? p.bild->pitch : 0) * size_t(p.bild->height);
  while (!vorlauf_.Platz(bytes)) GibAeltesteAb();
  // The worker is given copies: the line's record stays with the main thread.
  vorlauf_.Neu(bytes, [id = p.zeile->ID, bild = p.bild, breite = p.breite, blatt = p.blatt,
                       r = p.auf, w = m.W, h = m.H] {
    return std::make_pair(blatt,
                          TintenSpur(id, *bild, breite, bild->height, r.x, r.y, r.w, r.h, w, h));
  });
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
  TSpuren spuren(pdf.Arbeiter(), ueberdeckungen);
  std::vector<TZeilePtr> zeilen;
  for (const std::string& eintrag : sequenz) zeilen.push_back(ZeileDesEintrags(eintrag));
  TZeilenLader lader(pdf.Arbeiter(), zeilen, masse.quality);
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
            ZeichneEintrag(pdf, masse, blatt, i, zeilen[i], lader, fehlend)) {
      spuren.Neu(*p, masse.m);
      SetzeFortschritt(Fortschritt + schritt, "");
    }
  }
  spuren.GibAb();
  if (!fehlend.Leer()) return fehlend.LehneAb("Zeilen");
  // Lines too tall for their slots: the user decides whether such a PDF is of use.
  if (std::string frage = ueberdeckungen.Frage(); !frage.empty())
    abschluss.frage = [frage = std::move(frage)] { return ConfirmUser(frage) == 1; };
  abschluss.ausgelassenText =
      "Ein PDF hat höchstens 9 Blätter. Diese Einträge der Reihenfolge passen nicht mehr "
      "darauf und wurden ausgelassen:";
  return SchliessePdfAb(pdf, datei, abschluss);
}
