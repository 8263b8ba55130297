#include "pdf/ueberdeckung.h"

#include <algorithm>
#include <cmath>

#include "model/texte.h"

namespace {

constexpr double kZellenHoehe = 1.0;   // points
constexpr double kZellenBreite = 8.0;  // points
// The share of a line's ink on each side left out of the rows and columns it covers.
constexpr double kRand = 0.02;
// The share of a picture's rows a cell column must hold ink in to count as an edge or frame.
constexpr double kStreifen = 0.9;
// How many cell rows inside those edges another line's ink must lie to count.
constexpr int kSaum = 1;
// How many findings the question names one by one.
constexpr size_t kGenannt = 15;
// The range of a PDF number; the writer draws nothing past it.
constexpr double kGroessteZahl = 32767;
// How far, in points, a line may be taller than the room and still count as fitting.
constexpr double kPasstNoch = 0.5;

int Zelle(double v, double groesse) { return int(std::floor(v / groesse)); }

// A pixel is ink when 77 R + 150 G + 29 B (its luminance times 256) is below this.
constexpr uint32_t kGrenze256 = uint32_t(kTintenGrenze) << 8;

// 1 when the weighted sum v (at most 65280) is below kGrenze256, else 0, as arithmetic.
inline uint32_t Unter(uint32_t v) { return (v - kGrenze256) >> 31; }

// The ink pixels among the pixels [a, b) of row y, which holds RGBA cells or RGB bytes. The
// loops are plain sums, which the compiler turns into vector code.
uint32_t Tinte(const TPixmap& bild, int y, int a, int b) {
  uint32_t n = 0;
  if (bild.format == PF_RGB888) {
    const uint8_t* s = bild.Row(y);
    for (int x = a; x < b; ++x)
      n += Unter(77u * s[3 * x] + 150u * s[3 * x + 1] + 29u * s[3 * x + 2]);
    return n;
  }
  // A cell holds R, G, B, A from its low byte up; the alpha does not reach the PDF.
  const uint32_t* s = bild.Row32(y);
  const auto tinte = [](uint32_t p) {
    return Unter(77u * (p & 0xFF) + 150u * ((p >> 8) & 0xFF) + 29u * ((p >> 16) & 0xFF));
  };
  int x = a;
  for (; x + 16 <= b; x += 16) {  // blocks of a fixed size become vector code
    uint32_t block = 0;
    for (int k = 0; k < 16; ++k) block += tinte(s[x + k]);
    n += block;
  }
  for (; x < b; ++x) n += tinte(s[x]);
  return n;
}

// The cell rows and columns that hold a line's ink, its outermost share on each side left
// out, the rows narrowed by kSaum; `da` false when nothing of it is on the sheet.
struct TUmfang {
  bool da = false;
  int z0 = 0, z1 = -1, s0 = 0, s1 = -1;  // absolute cells, inclusive
};

// The first and last index of `profil` within which all but kRand of `summe` lies on either
// side.
std::pair<int, int> Kern(const std::vector<uint64_t>& profil, uint64_t summe) {
  const double rand = kRand * double(summe);
  int a = 0, b = int(profil.size()) - 1;
  for (uint64_t bisher = 0; a < b && double(bisher + profil[size_t(a)]) <= rand; ++a)
    bisher += profil[size_t(a)];
  for (uint64_t bisher = 0; b > a && double(bisher + profil[size_t(b)]) <= rand; --b)
    bisher += profil[size_t(b)];
  return {a, b};
}

TUmfang Umfang(const TTintenSpur& s) {
  TUmfang u;
  std::vector<uint64_t> zeilen(size_t(s.zeilen)), spalten(size_t(s.spalten));
  uint64_t summe = 0;
  for (int z = 0; z < s.zeilen; ++z) {
    const uint32_t* zeile = s.zellen.data() + size_t(z) * size_t(s.spalten);
    for (int k = 0; k < s.spalten; ++k) {
      zeilen[size_t(z)] += zeile[k];
      spalten[size_t(k)] += zeile[k];
    }
    summe += zeilen[size_t(z)];
  }
  if (summe == 0) return u;
  const auto [z0, z1] = Kern(zeilen, summe);
  const auto [s0, s1] = Kern(spalten, summe);
  u.z0 = s.zeile0 + z0 + kSaum;
  u.z1 = s.zeile0 + z1 - kSaum;
  u.s0 = s.spalte0 + s0;
  u.s1 = s.spalte0 + s1;
  u.da = u.z0 <= u.z1;
  return u;
}

// How much of a's ink lies within the cells u of another line.
uint64_t TinteIn(const TTintenSpur& a, const TUmfang& u) {
  if (!u.da) return 0;
  const int z0 = std::max(u.z0 - a.zeile0, 0), z1 = std::min(u.z1 - a.zeile0, a.zeilen - 1);
  const int s0 = std::max(u.s0 - a.spalte0, 0), s1 = std::min(u.s1 - a.spalte0, a.spalten - 1);
  uint64_t n = 0;
  for (int z = z0; z <= z1; ++z) {
    const uint32_t* zeile = a.zellen.data() + size_t(z) * size_t(a.spalten);
    for (int k = s0; k <= s1; ++k) n += zeile[k];
  }
  return n;
}

bool Merklich(uint64_t teil, uint64_t gesamt) {
  return gesamt > 0 && double(teil) >= kMerklicherAnteil * double(gesamt);
}

// The first kGenannt names, then how many more.
std::string Namen(const std::vector<std::string>& namen) {
  if (namen.size() <= kGenannt) return Aufzaehlung(namen);
  std::vector<std::string> erste(namen.begin(), namen.begin() + long(kGenannt));
  erste.push_back(std::to_string(namen.size() - kGenannt) + " weitere");
  return Aufzaehlung(erste);
}

void NenneEinmal(std::vector<std::string>& namen, const std::string& id) {
  if (std::find(namen.begin(), namen.end(), id) == namen.end()) namen.push_back(id);
}

// Which lines of the sheet's findings are too tall for the room even alone on a sheet, and
// whether fewer lines on the sheet would help.
void BewerteRaum(const std::vector<TTintenSpur>& zeilen, const TBlattRaum& raum, TUeberdeckung& b) {
  std::vector<std::string> genannt;
  for (const auto& [eine, andere] : b.uebereinander) {
    NenneEinmal(genannt, eine);
    NenneEinmal(genannt, andere);
  }
  for (const std::string& id : b.ueberOben) NenneEinmal(genannt, id);
  for (const std::string& id : b.ueberUnten) NenneEinmal(genannt, id);
  bool einePasst = false;
  for (const std::string& id : genannt) {
    const auto s = std::find_if(zeilen.begin(), zeilen.end(),
                                [&](const TTintenSpur& z) { return z.id == id; });
    if (s->hoehe <= raum.hoehe + kPasstNoch) {
      einePasst = true;
      continue;
    }
    b.zuHoch.push_back(id);
    if (s->hoehe * raum.engsterAnteil > raum.hoehe + kPasstNoch) b.engerReicht = false;
  }
  b.wenigerZeilen = zeilen.size() > 1 && einePasst;
}

// What helps lines that are too tall even alone on a sheet.
std::string ZuHochText(const std::vector<std::string>& zuHoch, bool engerReicht) {
  const bool eine = zuHoch.size() == 1;
  std::string text =
      (eine ? "Zeile " + zuHoch[0] + " ist" : "Die Zeilen " + Namen(zuHoch) + " sind") +
      " selbst allein auf einem Blatt höher als der Platz zwischen oberem und unterem Rand. "
      "Bitte in Schritt \"4. Zeilen finden\" " +
      (eine ? "ihren Rahmen kleiner ziehen oder sie in zwei Zeilen teilen"
            : "ihre Rahmen kleiner ziehen oder sie in je zwei Zeilen teilen");
  if (engerReicht)
    text +=
        ", oder in den PDF-Einstellungen die \"Notenzeilen-Stauchung\" weiter Richtung "
        "\"enger\" stellen";
  return text + ".";
}

// The pixel columns of each cell column of `s`, [anfang[c], anfang[c + 1]), by their centres,
// for a picture `breite` pixels wide drawn at x, w points wide. Columns beside the sheet
// belong to none: those on the sheet run from anfang[0] to anfang.back(), the end of the last
// one.
std::vector<int> SpaltenAnfaenge(const TTintenSpur& s, int breite, double x, double w,
                                 double blattBreite) {
  std::vector<int> anfang(size_t(s.spalten) + 1, breite);
  int ende = 0;
  for (int k = breite - 1; k >= 0; --k) {
    const double mitte = x + (k + 0.5) * w / breite;
    const int c = Zelle(mitte, kZellenBreite) - s.spalte0;
    if (mitte >= 0 && mitte < blattBreite && c >= 0 && c < s.spalten) {
      anfang[size_t(c)] = k;
      ende = std::max(ende, k + 1);
    }
  }
  anfang.back() = ende;
  for (int c = s.spalten - 1; c >= 0; --c)  // an empty cell ends where the next begins
    anfang[size_t(c)] = std::min(anfang[size_t(c)], anfang[size_t(c) + 1]);
  return anfang;
}

}  // namespace

TTintenSpur TintenSpur(std::string id, const TPixmap& bild, int breite, int hoehe, double x,
                       double y, double w, double h, double blattBreite, double blattHoehe) {
  TTintenSpur s;
  s.id = std::move(id);
  breite = std::min(breite, bild.width);
  hoehe = std::min(hoehe, bild.height);
  for (const double v : {x, y, w, h, blattBreite, blattHoehe})
    if (!std::isfinite(v) || std::abs(v) > kGroessteZahl) return s;
  if (!bild.pixels || breite <= 0 || hoehe <= 0 || w <= 0 || h <= 0 || blattBreite <= 0 ||
      blattHoehe <= 0)
    return s;
  s.hoehe = h;
  PixmapPtr umgewandelt;
  const TPixmap* quelle = &bild;
  if (bild.format != PF_RGBA8888 && bild.format != PF_RGB888) {
    umgewandelt = bild.Convert(PF_RGB888);
    if (!umgewandelt) return s;
    quelle = umgewandelt.get();
  }

  // The cells of the sheet that the picture covers; the grid holds only what is on the sheet.
  const double oben = blattHoehe - (y + h);  // the picture's top, from the sheet's top edge
  s.zeile0 = std::max(Zelle(oben, kZellenHoehe), 0);
  s.spalte0 = std::max(Zelle(x, kZellenBreite), 0);
  const int zeileEnde = std::min(Zelle(oben + h, kZellenHoehe), Zelle(blattHoehe, kZellenHoehe));
  const int spalteEnde = std::min(Zelle(x + w, kZellenBreite), Zelle(blattBreite, kZellenBreite));
  s.zeilen = std::max(zeileEnde - s.zeile0 + 1, 0);
  s.spalten = std::max(spalteEnde - s.spalte0 + 1, 0);
  s.zellen.assign(size_t(s.zeilen) * size_t(s.spalten), 0);

  const std::vector<int> anfang = SpaltenAnfaenge(s, breite, x, w, blattBreite);

  // Per cell column: its ink in all, above and below the sheet, and the rows that have any.
  std::vector<uint64_t> spaltenTinte(size_t(s.spalten)), spaltenOben(size_t(s.spalten)),
      spaltenUnten(size_t(s.spalten));
  std::vector<int> zeilenMitTinte(size_t(s.spalten));
  for (int r = 0; r < hoehe; ++r) {
    const double mitte = oben + (r + 0.5) * h / hoehe;
    const int z = Zelle(mitte, kZellenHoehe) - s.zeile0;
    const bool aufBlatt = mitte >= 0 && mitte < blattHoehe && z >= 0 && z < s.zeilen;
    uint32_t* zeile = aufBlatt ? s.zellen.data() + size_t(z) * size_t(s.spalten) : nullptr;
    // Beside the sheet, then cell by cell, then beside it on the right.
    uint32_t n = Tinte(*quelle, r, 0, anfang[0]) + Tinte(*quelle, r, anfang.back(), breite);
    for (int c = 0; c < s.spalten; ++c) {
      const uint32_t t = Tinte(*quelle, r, anfang[size_t(c)], anfang[size_t(c) + 1]);
      if (t == 0) continue;
      if (zeile) zeile[c] += t;
      spaltenTinte[size_t(c)] += t;
      if (mitte < 0) spaltenOben[size_t(c)] += t;
      if (mitte >= blattHoehe) spaltenUnten[size_t(c)] += t;
      ++zeilenMitTinte[size_t(c)];
      n += t;
    }
    s.gesamt += n;
    if (mitte < 0) s.oben += n;
    if (mitte >= blattHoehe) s.unten += n;
  }

  // A column with ink in nearly every row of the picture holds a scanner's dark edge or a
  // frame, not music: it is left out.
  for (int c = 0; c < s.spalten; ++c) {
    if (double(zeilenMitTinte[size_t(c)]) < kStreifen * hoehe) continue;
    s.gesamt -= spaltenTinte[size_t(c)];
    s.oben -= spaltenOben[size_t(c)];
    s.unten -= spaltenUnten[size_t(c)];
    for (int z = 0; z < s.zeilen; ++z) s.zellen[size_t(z) * size_t(s.spalten) + size_t(c)] = 0;
  }
  return s;
}

TUeberdeckung PruefeBlatt(const std::vector<TTintenSpur>& zeilen, const TBlattRaum& raum) {
  TUeberdeckung b;
  std::vector<TUmfang> umfang;
  umfang.reserve(zeilen.size());
  for (const TTintenSpur& s : zeilen) umfang.push_back(Umfang(s));
  for (size_t i = 0; i < zeilen.size(); ++i) {
    const TTintenSpur& a = zeilen[i];
    for (size_t j = i + 1; j < zeilen.size(); ++j) {
      const TTintenSpur& c = zeilen[j];
      if (Merklich(TinteIn(a, umfang[j]), a.gesamt) || Merklich(TinteIn(c, umfang[i]), c.gesamt))
        b.uebereinander.emplace_back(a.id, c.id);
    }
    if (Merklich(a.oben, a.gesamt)) b.ueberOben.push_back(a.id);
    if (Merklich(a.unten, a.gesamt)) b.ueberUnten.push_back(a.id);
  }
  BewerteRaum(zeilen, raum, b);
  return b;
}

void TUeberdeckungen::Beurteile() {
  if (spuren_.empty()) return;
  TUeberdeckung b = PruefeBlatt(spuren_, raum_);
  if (!b.Leer()) befunde_.emplace_back(blatt_, std::move(b));
  spuren_.clear();
}

void TUeberdeckungen::Zeile(int blatt, TTintenSpur spur) {
  if (blatt != blatt_) {
    Beurteile();
    blatt_ = blatt;
  }
  spuren_.push_back(std::move(spur));
}

std::string TUeberdeckungen::Frage() {
  Beurteile();
  return UeberdeckungsFrage(befunde_);
}

std::string UeberdeckungsFrage(const std::vector<std::pair<int, TUeberdeckung>>& befunde) {
  std::vector<std::string> saetze, blaetter, zuHoch;
  bool engerReicht = true;
  for (const auto& [blatt, b] : befunde) {
    const std::string auf = "Auf Blatt " + std::to_string(blatt + 1);
    for (const auto& [eine, andere] : b.uebereinander)
      saetze.push_back(auf + " liegen Noten der Zeilen " + eine + " und " + andere +
                       " übereinander.");
    for (const std::string& id : b.ueberOben)
      saetze.push_back(auf + " reichen Noten der Zeile " + id +
                       " über den oberen Blattrand hinaus.");
    for (const std::string& id : b.ueberUnten)
      saetze.push_back(auf + " reichen Noten der Zeile " + id +
                       " über den unteren Blattrand hinaus.");
    if (b.wenigerZeilen) blaetter.push_back(std::to_string(blatt + 1));
    for (const std::string& id : b.zuHoch) NenneEinmal(zuHoch, id);
    engerReicht = engerReicht && b.engerReicht;
  }
  if (saetze.empty()) return "";
  std::string text = "Manche Zeilen sind zu hoch für ihren Platz im PDF:\n";
  for (size_t i = 0; i < saetze.size() && i < kGenannt; ++i) text += saetze[i] + "\n";
  if (saetze.size() > kGenannt)
    text += "und " + std::to_string(saetze.size() - kGenannt) + " weitere Stellen.\n";
  text += "\n";
  if (!blaetter.empty())
    text += "Bitte in den PDF-Einstellungen bei \"Anzahl Zeilen pro Blatt\" für " +
            std::string(blaetter.size() == 1 ? "Blatt " : "die Blätter ") + Aufzaehlung(blaetter) +
            " weniger Zeilen eintragen.\n";
  if (!zuHoch.empty()) text += ZuHochText(zuHoch, engerReicht) + "\n";
  return text + "\nPDF trotzdem erstellen?";
}
