#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/canvas/canvas.h"
#include "platform/core/pixmap.h"

// The sheet preview of the PDF settings window: nine small sheets under the nine line-count
// fields, with what the expanded sequence puts on each. Drawn off screen into a render
// image and handed to the panel PANEL_SEITEN as a picture.

namespace Document {

constexpr int kVorschauBreit = 360;
constexpr int kVorschauHoch = 223;

inline ImagePtr RenderImage;  // made on first use when the window has not made it
inline PixmapPtr Temp;        // the last preview picture, shown by PANEL_SEITEN

// Gives the panel its new picture (the window installs it).
inline std::function<void(const PixmapPtr&)> ZeigeVorschauBild = [](const PixmapPtr&) {};

// Where everything of a preview goes, in pixels of the render image.
struct TVorschauText {
  std::string Text;
  double X, Y;  // top left corner
};
struct TVorschau {
  bool Seiten = false;         // the pages preview: boxes 20 pixels high
  bool KleineSchrift = false;  // Font11 instead of Font12 (12 or more slots)
  double BlattHoch = 0;        // height of the outlines
  std::vector<TVorschauText> Texte;
};
// The outline of sheet k starts at x = 1 + 41 k, y = 1 and is 26 pixels wide.
constexpr int BlattX(int k) { return 1 + 41 * k; }

// The layouts of the two previews from TSeitenInfo::PDF_Sequenz and the line counts;
// textBreite measures a text in the font the layout chooses.
TVorschau ZeilenvorschauLayout(
    const std::function<int(const std::string&, bool klein)>& textBreite);
TVorschau SeitenvorschauLayout();

// Draws the preview of the kind the window was shown in (pages kind: the pages preview).
void AktualisiereZeilenvorschau();
void AktualisiereZeilenvorschauFuerNurSeiten();

}  // namespace Document

// The largest page height among the pages the sheet entries name; 0 when they name none
// (TSeitenInfo.BiggestHoch).
int BiggestHoch();
// Mode 1: the widest line picture (FileBreit) among the lines the entries name; otherwise
// the widest page among the pages they name (TSeitenInfo.xxBiggestWeit).
int xxBiggestWeit(int mode);
