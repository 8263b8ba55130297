/*
 * Holds the PDF dialog's fields (Feld) and the sheet settings in globals, keeps the two in step
 * and stores them in the project ini. SetzeText and SetzeWert write one field and report it
 * through FeldGeaendert. ReadFromIni clamps what it reads into the globals and then mirrors them
 * into the fields. Show switches the dialog between modes. In page mode each per-sheet line count
 * shows "--", and its number is kept in ExtraText until another mode restores it from the ini or
 * from ExtraText.
 */
#include "pdf/document.h"

#include <algorithm>
#include <cstdint>

#include "model/globals.h"
#include "model/hooks.h"
#include "model/records.h"
#include "model/settings.h"
#include "pdf/sequenz.h"

namespace Document {

namespace {

// The part i of a list read as an integer, or nothing when the part is missing or empty.
bool Teil(const std::vector<std::string>& teile, size_t i, int& wert) {
  // A missing or empty part leaves `wert` untouched and returns false, so callers keep their
  // current value.
  if (i >= teile.size() || teile[i].empty()) return false;
  wert = IniToInt(teile[i]);
  return true;
}

}  // namespace

void SetzeText(int id, const std::string& text) {
  // Ids outside 0..kGadgets-1 are ignored, and nothing is reported for them.
  if (id < 0 || id >= kGadgets) return;
  Feld[size_t(id)].Text = text;
  FeldGeaendert(id);
}

void SetzeWert(int id, int wert) {
  if (id < 0 || id >= kGadgets) return;
  Feld[size_t(id)].Wert = wert;
  FeldGeaendert(id);
}

std::array<TFeld, kGadgets> StartFelder() {
  std::array<TFeld, kGadgets> f{};
  f[INPUT_W].Text = "210";
  f[INPUT_H].Text = "297";
  for (int id : {INPUT_L, INPUT_R, INPUT_T, INPUT_B}) f[size_t(id)].Text.assign(1, '5');
  for (int k = 0; k < kBlaetter; ++k) f[size_t(INPUT_ANZ_PRO_SEITE + k)].Text.assign(1, '6');
  f[SLID_QUALITY].Wert = 6;
  f[LABEL_STAUCH].Text = "Notenzeilen-Stauchung: 0 %";
  // The defaults match SetzeStartwerte: orientation button 4 is on for PDF_Orientation 4, and
  // slider 6 is 7 - Quality for Quality 1, as ReadFromIni maps it.
  f[size_t(BUTTON_ORIENT + 4)].Wert = 1;
  return f;
}

void SetzeStartwerte() {
  PDF_W = 210, PDF_H = 297;
  PDF_L = PDF_R = PDF_T = PDF_B = 5;
  Stauch = 0;
  Quality = 1;
  TSeitenInfo::PDF_Orientation = 4;
  ZeigeFenster = FUER_BEIDES;
  Feld = StartFelder();
  // Every field is reported after the wholesale replacement, so whatever mirrors them is
  // refreshed.
  for (int id = 0; id < kGadgets; ++id) FeldGeaendert(id);
}

void InstallModelHooks() {
  ModelHooks::DocumentSaveToIni = SaveToIni;
  ModelHooks::DocumentReadFromIni = ReadFromIni;
}

// Skips leading spaces, takes an optional sign and reads digits up to the first non-digit. For
// example, " -12ab" gives -12 and "" gives 0.
int ZahlWert(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negativ = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negativ = text[i++] == '-';
  constexpr int64_t kGrenze = 1'000'000'000;
  int64_t v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    v = std::min<int64_t>(v * 10 + (text[i] - '0'), kGrenze);
  return int(negativ ? -v : v);
}

int AnzahlZeilenInPDFSeite(int k) {
  if (k < 0 || k >= kBlaetter) return 0;
  const TFeld& f = Feld[size_t(INPUT_ANZ_PRO_SEITE + k)];
  // In page mode the field shows "--" and the real count sits in ExtraText.
  const std::string& text = f.Text == "--" ? f.ExtraText : f.Text;
  return std::clamp(ZahlWert(text), kMinZeilen, kMaxZeilen);
}

int BiggestAnzahlPDFZeilen() {
  int m = 0;
  // Takes the largest clamped count for k = 0..7; an index at or above kBlaetter contributes 0.
  for (int k = 0; k < 8; ++k) m = std::max(m, AnzahlZeilenInPDFSeite(k));
  return m;
}

std::string AlleZeilenProSeite() {
  std::string s;
  // Writes the clamped counts, not the raw field text, each followed by a comma, for example
  // "6,6,".
  for (int k = 0; k < kBlaetter; ++k) s += std::to_string(AnzahlZeilenInPDFSeite(k)) + ",";
  return s;
}

void TrenneAlleZeilenProSeite(const std::string& text) {
  const std::vector<std::string> teile = IniSplitList(text);
  for (int k = 0; k < kBlaetter; ++k)
    SetzeText(INPUT_ANZ_PRO_SEITE + k, size_t(k) < teile.size() ? teile[size_t(k)] : "");
}

void SaveToIni() {
  TIniSection& general = ProjektIni->FindOrAddSection("general");
  SetzeIniWert(general, "ZeilenProPDFSeite", AlleZeilenProSeite());
  // The order is left, top, right, bottom, which ReadFromIni reads back in the same order through
  // `raender`.
  SetzeIniWert(general, "Rand",
               std::to_string(PDF_L) + "," + std::to_string(PDF_T) + "," + std::to_string(PDF_R) +
                   "," + std::to_string(PDF_B));
  SetzeIniWert(general, "PDFSize", std::to_string(PDF_W) + "," + std::to_string(PDF_H));
  SetzeIniWert(general, "Quality", std::to_string(Quality));
  SetzeIniWert(general, "PDF_Orientation", std::to_string(TSeitenInfo::PDF_Orientation));
}

void ReadFromIni() {
  const TIniSection* general = ProjektIni->FindSection("general");
  if (!general) return;

  // The line counts go into their fields as written; they are clamped where they are used.
  const std::vector<std::string> zeilen = IniSplitList(general->Get("ZeilenProPDFSeite"));
  for (int k = 0; k < kBlaetter; ++k)
    if (size_t(k) < zeilen.size() && !zeilen[size_t(k)].empty())
      SetzeText(INPUT_ANZ_PRO_SEITE + k, zeilen[size_t(k)]);

  int v = 0;
  // The single value is wrapped in a one-part list so that Teil's empty check applies to it.
  if (Teil({general->Get("PDF_Orientation")}, 0, v))
    TSeitenInfo::PDF_Orientation = std::clamp(v, kMinOrientation, kMaxOrientation);
  if (Teil({general->Get("Quality")}, 0, v)) Quality = std::clamp(v, kMinQuality, kMaxQuality);

  const std::vector<std::string> rand = IniSplitList(general->Get("Rand"));
  int* raender[] = {&PDF_L, &PDF_T, &PDF_R, &PDF_B};
  for (size_t i = 0; i < 4; ++i)
    if (Teil(rand, i, v)) *raender[i] = std::clamp(v, kMinRand, kMaxRand);

  const std::vector<std::string> groesse = IniSplitList(general->Get("PDFSize"));
  if (Teil(groesse, 0, v)) PDF_W = std::clamp(v, kMinGroesse, kMaxGroesse);
  if (Teil(groesse, 1, v)) PDF_H = std::clamp(v, kMinGroesse, kMaxGroesse);

  SetzeText(INPUT_W, std::to_string(PDF_W));
  SetzeText(INPUT_H, std::to_string(PDF_H));
  SetzeText(INPUT_L, std::to_string(PDF_L));
  SetzeText(INPUT_T, std::to_string(PDF_T));
  SetzeText(INPUT_R, std::to_string(PDF_R));
  SetzeText(INPUT_B, std::to_string(PDF_B));
  SetzeWert(SLID_QUALITY, 7 - Quality);
  // Exactly the button whose index equals the clamped orientation is set; all the others are
  // cleared.
  for (int k = 0; k <= kMaxOrientation; ++k)
    SetzeWert(BUTTON_ORIENT + k, k == TSeitenInfo::PDF_Orientation ? 1 : 0);
}

// Uses about 72/25.4 points per millimetre and truncates, so 210 mm gives 595.35, which becomes
// 595.
int MillimeterZuPunkte(int mm) { return int(float(mm) * 2.835f); }

TBlattMasse BlattMasse() {
  // Sheet sides stay within what a PDF page may measure (3..14400 points).
  auto seite = [](int mm) {
    return std::clamp(MillimeterZuPunkte(std::clamp(mm, kMinGroesse, kMaxGroesse)), 3, 14400);
  };
  auto rand = [](int mm) { return MillimeterZuPunkte(std::clamp(mm, kMinRand, kMaxRand)); };
  return {seite(PDF_W), seite(PDF_H), rand(PDF_L), rand(PDF_R), rand(PDF_T), rand(PDF_B)};
}

std::string DruckbereichFehler(int w, int h, int l, int r, int t, int b) {
  // Clamped to the same ranges as BlattMasse, so the message describes the sheet that would
  // actually be laid out.
  w = std::clamp(w, kMinGroesse, kMaxGroesse), h = std::clamp(h, kMinGroesse, kMaxGroesse);
  l = std::clamp(l, kMinRand, kMaxRand), r = std::clamp(r, kMinRand, kMaxRand);
  t = std::clamp(t, kMinRand, kMaxRand), b = std::clamp(b, kMinRand, kMaxRand);
  auto mm = [](int v) { return std::to_string(v) + " mm"; };
  // One sentence for one direction: the sheet side, its two margins and what they leave.
  auto satz = [&](int seite, int a, int z, const std::string& rand1, const std::string& rand2,
                  const std::string& seiteName) {
    // With a sheet 210 mm wide and margins of 100 and 120, frei is -10 and the "sum larger"
    // sentence is used. With margins of 100 and 100, frei is 10, and the second sentence is used
    // when that is below kMinDruckbereich.
    const int frei = seite - a - z;
    if (frei >= kMinDruckbereich) return std::string();
    if (frei < 0)
      return "Der " + rand1 + " und der " + rand2 + " Rand (" + mm(a) + " und " + mm(z) +
             ") sind zusammen größer als die " + seiteName + " (" + mm(seite) + ").\n";
    return "Zwischen " + rand1 + "m und " + rand2 + "m Rand bleiben nur " + mm(frei) + " der " +
           seiteName + " von " + mm(seite) + ".\n";
  };
  const std::string fehler = satz(w, l, r, "linke", "rechte", "Blattbreite") +
                             satz(h, t, b, "obere", "untere", "Blatthöhe");
  // An empty result means the print area is wide and high enough.
  if (fehler.empty()) return fehler;
  return "Die Ränder lassen zu wenig Platz für die Noten:\n" + fehler + "Es müssen mindestens " +
         mm(kMinDruckbereich) +
         " frei bleiben. Bitte die Ränder verkleinern oder das Blatt vergrößern.";
}

std::string DruckbereichFehler() {
  return DruckbereichFehler(PDF_W, PDF_H, PDF_L, PDF_R, PDF_T, PDF_B);
}

void Show(int kind) {
  // An out-of-range kind is clamped to FUER_BEIDES..FUER_SEITEN.
  ZeigeFenster = std::clamp(kind, FUER_BEIDES, FUER_SEITEN);
  Stufe = 0;
  FensterZeigen(ZeigeFenster);
  SetzeText(INPUT_SEQUENZ, ErstelleInputSequenz());
  if (ZeigeFenster != FUER_SEITEN) {
    Feld[PANEL_PLATZ].Aktiv = ZeigeFenster == FUER_BEIDES;
    Feld[PANEL_STAUCH].Aktiv = 1;
    // The counts come back from the project settings, where the kept counts were saved.
    const std::vector<std::string> teile =
        IniSplitList(ProjektIni->Get("general", "ZeilenProPDFSeite"));
    for (int k = 0; k < kBlaetter; ++k) {
      TFeld& f = Feld[size_t(INPUT_ANZ_PRO_SEITE + k)];
      if (size_t(k) < teile.size() && !teile[size_t(k)].empty())
        f.Text = teile[size_t(k)];
      else if (f.Text == "--")
        f.Text = f.ExtraText;
      f.Aktiv = 1;
    }
  } else {
    Feld[PANEL_PLATZ].Aktiv = 1;
    Feld[PANEL_STAUCH].Aktiv = 0;
    for (int k = 0; k < kBlaetter; ++k) {
      TFeld& f = Feld[size_t(INPUT_ANZ_PRO_SEITE + k)];
      f.Aktiv = 0;
      // A field that already shows "--" keeps its ExtraText, so a second page-mode Show does not
      // overwrite the kept count with "--".
      if (f.Text != "--") f.ExtraText = f.Text;
      f.Text = "--";
    }
  }
  for (int id : {PANEL_PLATZ, PANEL_STAUCH}) FeldGeaendert(id);
  for (int k = 0; k < kBlaetter; ++k) FeldGeaendert(INPUT_ANZ_PRO_SEITE + k);
  // The bar is filled from the sequence text set at the start of Show.
  FillSeitenBalken(Feld[INPUT_SEQUENZ].Text);
}

}  // namespace Document
