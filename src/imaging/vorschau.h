#pragma once

#include <functional>
#include <vector>

#include "platform/canvas/canvas.h"

// The preview and whole-project driver: thumbnails of the pages for the idle view, and the
// recomputation of every page through its lines, one page per call so the window stays alive.

inline int VorschauSeite = 0;      // the page handled last
inline int VorschauBusy = 0;       // 1 while a page is handled, and after a run until the next
inline int GanzesProjekt = 0;      // 1 in a whole-project run
inline int VorschauErzwingen = 0;  // 1: a thumbnail run handles every page
inline int VorschauBreite = 252;   // column width of the thumbnail strip: 252 or 360

// The thumbnails: slot p - 1 holds the thumbnail of page p, one slot for every page of the
// page table. Read them through VorschauBild.
inline std::vector<ImagePtr> RenderImages;

// The thumbnail of page p (from 1), or nullptr.
ImagePtr VorschauBild(int page);
// Empties every thumbnail slot (a project reset).
void LeereRenderImages();

// Calls up into the shell, which installs them; until then they do nothing.
namespace VorschauHooks {
inline std::function<int()> CanvasPanelBreite = [] { return 0; };  // width of MDI.CanvasPanel
inline std::function<void()> SeiteFertig = [] {};      // a page was handled: hide the canvas's
                                                       // vertical scroll bar
inline std::function<void()> ZeigeMoveSlider = [] {};  // the last thumbnail is made
}  // namespace VorschauHooks

// The whole-project run reports, once its last picture is written, the pages it could not
// compute and why, and the folders the saving thread could not write into; a thumbnail run
// reports when it ends the pages whose thumbnails memory did not suffice for. Pictures of
// later edits that cannot be saved are reported once until the next run, when a thumbnail
// run ends or while the driver rests. The driver takes over such failures on every call
// (imaging/saving.h: UebernimmSpeicherFehler); a folder stays due for its report whichever
// step took its failure over.
// MeldeVorschauBericht waits for the saving thread and then shows at once what is due (the
// run's report, or pictures that could not be saved); VergissVorschauBericht drops it (a
// project reset).
void MeldeVorschauBericht();
void VergissVorschauBericht();

// kind 0: handle the next page of a running run (returns at once while busy or resting);
// 1: start a thumbnail run; 2: start a whole-project run; 3: a thumbnail run over every page.
// A start handles the first page at once.
void ErzeugeVorschau(int kind);

// Whether a run is going and between two pages: started, not yet past the last page, and
// not inside the handling of a page (a nested call from its progress wait).
bool VorschauLaeuft();
// Runs the going run to its end here and now, one page after another, each with its progress
// step. Only the idle view ticks the driver: whatever leaves it lets a run end first, so no
// run stands still under another view. Does nothing while no run is going.
void VorschauZuEnde();

// The horizontal offsets of the line labels of a thumbnail, for label rows y (in order):
// labels 20 pixels or less below the previous one alternate between 60 and 0.
std::vector<int> LabelVersatz(const std::vector<int>& ys);

// Draws the thumbnail of page p from its finished working picture into slot p - 1.
void ZeichneVorschauBild(int page, const PixmapPtr& picture);
