#pragma once

#include <array>
#include <functional>
#include <string>

#include "model/globals.h"

// The values that set the look of a PDF, and the plain state of the PDF settings window
// ("Einstellungen") that the sequence expansion, the sheet preview and the two writers read.
// The window's widgets mirror the field table Document::Feld; the program reads and writes
// only the table.

// Sheet size and margins in whole millimetres, as last confirmed in the settings window.
inline int PDF_W = 210;
inline int PDF_H = 297;
inline int PDF_L = 5;
inline int PDF_R = 5;
inline int PDF_T = 5;
inline int PDF_B = 5;
// Vertical scale of the lines in a PDF from lines: heights times (Stauch + 20) / 20.
// -10..0, and 4..40 in steps of 4; never stored, 0 at the start of every run.
inline int Stauch = 0;
inline int PDFModusSeiten = 0;  // 1 = PDF from pages, 0 = from lines
inline int PDFDialogOffen = 0;  // 1 = the PDF command waits for its second call
// PDFName and PDFGroesse, the last PDF's name and size, live in model/globals.h.

namespace Document {

// The kinds the settings window is shown in.
constexpr int FUER_BEIDES = 0;  // settings only
constexpr int FUER_ZEILEN = 1;  // PDF from lines
constexpr int FUER_SEITEN = 2;  // PDF from pages

// Gadget ids of the settings window.
constexpr int BUTTON_OK = 1;
constexpr int INPUT_W = 10;
constexpr int INPUT_H = 11;
constexpr int INPUT_L = 12;
constexpr int INPUT_R = 13;
constexpr int INPUT_T = 14;
constexpr int INPUT_B = 15;
constexpr int INPUT_SEQUENZ = 16;
constexpr int PANEL_SEITEN = 20;
constexpr int PANEL_PLATZ = 21;
constexpr int PANEL_QUALI = 22;
constexpr int PANEL_STAUCH = 23;
constexpr int INPUT_ANZ_PRO_SEITE = 30;  // + k for sheet k + 1, k = 0..8
constexpr int LABEL_STAUCH = 40;
constexpr int SLID_QUALITY = 50;
constexpr int SLID_STAUCH = 52;
constexpr int BUTTON_ORIENT = 80;  // + k for the placement k, k = 0..8
constexpr int kGadgets = 100;
constexpr int kBlaetter = 9;  // sheets of a PDF, and line-count fields

// Ranges of the values.
constexpr int kMinGroesse = 100, kMaxGroesse = 999;  // sheet side, mm
constexpr int kMinRand = -99, kMaxRand = 99;         // margin, mm
constexpr int kMinQuality = 1, kMaxQuality = 6;
constexpr int kMinOrientation = 0, kMaxOrientation = 8;
constexpr int kMinZeilen = 1, kMaxZeilen = 19;  // line slots per sheet
constexpr int kMinStauch = -10, kMaxStauch = 40;

// Reduction divisor of every picture before it goes into the PDF: 1 full resolution .. 6.
inline int Quality = 1;
// The kind the window was last shown in; decides how the sequence text is expanded and
// which sheet preview is drawn.
inline int ZeigeFenster = FUER_BEIDES;

// What a gadget of the window holds: its text, the extra text it keeps (a line-count field
// showing "--" keeps its count there), a value (slider position; 1 = a placement button
// is selected) and whether it can be used.
struct TFeld {
  std::string Text;
  std::string ExtraText;
  int Wert = 0;
  int Aktiv = 1;
};
std::array<TFeld, kGadgets> StartFelder();  // the gadgets as the window creates them
inline std::array<TFeld, kGadgets> Feld = StartFelder();

// Called after the program changed a gadget's entry in Feld (the window updates the widget).
inline std::function<void(int id)> FeldGeaendert = [](int) {};
void SetzeText(int id, const std::string& text);
void SetzeWert(int id, int wert);

// The start values of a run: the PDF values above and the gadgets' texts and values.
void SetzeStartwerte();

// Makes the project settings call SaveToIni and ReadFromIni (done once at start-up).
void InstallModelHooks();

// The number of line slots on sheet k + 1 (k = 0..8): the field's number, or the number it
// keeps while it shows "--"; clamped to 1..19. 0 for any other k.
int AnzahlZeilenInPDFSeite(int k);
// The largest line count of sheets 1 to 8.
int BiggestAnzahlPDFZeilen();
// The nine line counts, each as a decimal followed by ",".
std::string AlleZeilenProSeite();
// Parts 1 to 9 of a comma-separated text into the nine line-count fields.
void TrenneAlleZeilenProSeite(const std::string& text);

// Writes the PDF keys of section "general" of the project settings.
void SaveToIni();
// Reads them back into the values and the gadgets. A missing section, key or number keeps
// the current value; numbers outside their ranges are clamped.
void ReadFromIni();

// The number a field's text starts with: optional blanks, an optional sign, decimal digits
// up to the first other character; 0 without digits. Saturates far beyond any valid value.
int ZahlWert(const std::string& text);

// The sheet geometry in whole PDF points (mm x 2.835 in single precision, truncated) from
// the current values, every value first clamped to its range.
struct TBlattMasse {
  int W, H, L, R, T, B;
};
int MillimeterZuPunkte(int mm);
TBlattMasse BlattMasse();

// The room the margins must leave on the sheet, in millimetres, between the left and right
// margins and between the top and bottom margins. Each margin may be in range on its own
// while together they leave no room: the pictures would then be drawn mirrored and off the
// sheet.
constexpr int kMinDruckbereich = 50;
// Empty when the sheet size and margins (clamped to their ranges, as the writers take them)
// leave that room both ways; otherwise a message in German that says which room is too
// small.
std::string DruckbereichFehler(int w, int h, int l, int r, int t, int b);
std::string DruckbereichFehler();  // of PDF_W .. PDF_B

// Shows the window in kind 0, 1 or 2: the sequence text and line-count fields are filled
// and the sequence is expanded (the window itself is shown through FensterZeigen).
void Show(int kind);
inline std::function<void(int kind)> FensterZeigen = [](int) {};

}  // namespace Document
