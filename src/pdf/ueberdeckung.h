#pragma once

// Whether the lines drawn on a sheet of the PDF from lines land on each other or off the
// sheet, judged by their ink (dark pixels), not by their pictures: a line's paper may reach
// far into the next slot without harm, but its staves among another line's staves, or
// beyond the sheet's top or bottom edge, leave music nobody can play from.

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/pixmap.h"

// A pixel is ink when its luminance is below this; grey and yellowed paper (about 200 and
// lighter) is not, nor the near-white the PDF's colour key leaves out.
constexpr int kTintenGrenze = 128;

// The share of a line's ink that must lie among another line's ink, or beyond the sheet,
// before the line is named: a staff of a system is far more, a page number or a stem tip
// far less.
constexpr double kMerklicherAnteil = 0.04;

// Where the ink of one drawn line lies on its sheet, counted in cells of 1 point high and
// 8 points wide (sheet coordinates from the top left corner); nothing of the picture is kept.
// A cell column with ink in nearly every row of the picture (a scanner's dark edge, a frame)
// is not music and is left out of every count.
struct TTintenSpur {
  std::string id;
  int zeile0 = 0;   // cell row of the first row of `zellen` (negative above the sheet)
  int spalte0 = 0;  // cell column of the first column
  int zeilen = 0, spalten = 0;
  std::vector<uint32_t> zellen;  // ink pixels per cell, row by row
  uint64_t gesamt = 0;           // every ink pixel of the line
  uint64_t oben = 0;             // ink pixels above the sheet's top edge
  uint64_t unten = 0;            // ink pixels below the sheet's bottom edge
  double hoehe = 0;              // the drawn height of the picture in points
};

// The ink of the top left `breite` x `hoehe` pixels of `bild` (any format), drawn as the PDF
// writer draws it: lower left corner at (x, y), w x h points, on a sheet of `blattBreite` x
// `blattHoehe` points. A rectangle that is not finite, has no size or lies past the range of
// a PDF number gives an empty trace.
TTintenSpur TintenSpur(std::string id, const TPixmap& bild, int breite, int hoehe, double x,
                       double y, double w, double h, double blattBreite, double blattHoehe);

// The room a line has on a sheet of its own: the points between the top and bottom margins,
// and the share of its drawn height a line keeps at the tightest squeeze of the settings (1
// when it is squeezed that much already). Without a room no line counts as too tall.
struct TBlattRaum {
  double hoehe = std::numeric_limits<double>::infinity();
  double engsterAnteil = 1;
};

// What one sheet's lines do to each other, each list in drawing order.
struct TUeberdeckung {
  // Pairs of lines (earlier drawn first) of which at least one has a meaningful share of its
  // ink within the other's ink.
  std::vector<std::pair<std::string, std::string>> uebereinander;
  std::vector<std::string> ueberOben;   // lines with a meaningful share above the sheet
  std::vector<std::string> ueberUnten;  // ... below the sheet
  // Lines of these findings that are taller than the room even alone on a sheet.
  std::vector<std::string> zuHoch;
  // Whether the tightest squeeze brings every line of `zuHoch` within the room.
  bool engerReicht = true;
  // Whether fewer lines on the sheet would help: it holds more than one line, and a finding
  // concerns a line that fits the room alone.
  bool wenigerZeilen = true;
  bool Leer() const { return uebereinander.empty() && ueberOben.empty() && ueberUnten.empty(); }
};

// Judges the lines of one sheet. One line's ink counts as among another's where it lies
// within the rows and columns that hold the other's ink (its outermost 2 % of ink on each
// side left aside, so a stem tip or a page number does not widen it), a point inside their
// edges. A line drawn taller than `raum` does not fit even alone on a sheet.
TUeberdeckung PruefeBlatt(const std::vector<TTintenSpur>& zeilen, const TBlattRaum& raum = {});

// The findings of a whole PDF, sheet by sheet: the PDF writer hands over each line it draws.
class TUeberdeckungen {
 public:
  explicit TUeberdeckungen(TBlattRaum raum = {}) : raum_(raum) {}
  // A line drawn on sheet `blatt` (0-based); the lines of the sheet before are judged once
  // a later sheet begins.
  void Zeile(int blatt, TTintenSpur spur);
  // The question to ask before saving, naming every line on every sheet that has ink among
  // another's or beyond the sheet and what to change; "" when there is none.
  std::string Frage();

 private:
  void Beurteile();
  TBlattRaum raum_;
  int blatt_ = -1;
  std::vector<TTintenSpur> spuren_;                     // the lines of sheet blatt_
  std::vector<std::pair<int, TUeberdeckung>> befunde_;  // sheets with findings
};

// The question for the findings of the sheets (0-based sheet, findings); "" when none. It
// advises fewer lines for the sheets where that helps, and names the lines too tall for any
// sheet with what helps them.
std::string UeberdeckungsFrage(const std::vector<std::pair<int, TUeberdeckung>>& befunde);
