#pragma once

#include <functional>
#include <optional>
#include <string>

#include "model/projekt.h"  // ScanPfad
#include "platform/core/pixmap.h"

// The page pipeline: every view of a page is derived afresh from its scan and the settings
// stored in its page record (turns, trim, skew, contrast points, cleaning rectangles).

// Loads a scan as a PF_RGBA8888 picture with rows of exactly 4 x width bytes. A path whose
// extension is exactly "tif" goes through the TIFF reader, every other one through the
// general loader. nullptr when the file is missing, holds no picture we can read or has
// more than kMaxScanPixels (refused from its header, before its pixels are decoded).
PixmapPtr LadeScan(const std::string& path);

// LadeScan's picture held small while it waits to be used: a scan whose every pixel is
// opaque grey comes as PF_I8, one byte a pixel, and AusKompakt widens it to exactly the
// picture that LadeScan gives (other pictures pass AusKompakt unchanged). Widening a compact
// scan also finds its kind: what IstGraustufenBild gives for the result goes to grauStufen
// (left alone for a picture that passes unchanged).
PixmapPtr LadeScanKompakt(const std::string& path);
PixmapPtr AusKompakt(PixmapPtr picture, int* grauStufen = nullptr);

// LadeScan with the wait pointer (or the picture read ahead for the path, see
// imaging/scan_prefetch.h), then stores the scan kind (IstGraustufenBild) and the
// preliminary size (VorabGroesseEintragen) in the current page record. A scan refused for
// its size is reported to the user, naming page AktSeite and the size, once per file and
// size until the next project reset.
PixmapPtr LadeOriginal(const std::string& path);

// Whether the last LadeOriginal, called for path and giving no picture, told the user why
// itself (a scan too large); asking forgets it. A caller that reports a page it cannot load
// asks first, so one cause gives one message.
bool LadefehlerGemeldet(const std::string& path);

// Why the scan at path cannot be loaded, in a sentence for the user: it is missing, too
// large (with its size), memory ran out while it was read or derived (ScanOhneSpeicher),
// or it is damaged.
std::string ScanFehlerText(const std::string& path);

// Whether the last load or derivation of the scan at path (LadeOriginal, ScanLesbar,
// DoTheSteps) gave no picture because memory ran out; its next success forgets it.
bool ScanOhneSpeicher(const std::string& path);
// The sentence of ScanFehlerText for a scan that memory did not suffice for.
std::string SpeicherFehltText(const std::string& path);

// Whether the scan at path can be read: decoded whole (the picture read ahead for it, if
// any, or at one byte a pixel when grey) and let go at once. Tells the user nothing and
// stores nothing in a page record.
bool ScanLesbar(const std::string& path);

// 255 for a grey-scale scan (some red byte is neither 0 nor 255), 2 for black and white.
int IstGraustufenBild(const TPixmap& picture);

// New pictures turned by 180 degrees and by a quarter turn clockwise; the argument stays.
PixmapPtr TurnHalf(const TPixmap& picture);
PixmapPtr TurnQuarter(const TPixmap& picture);
PixmapPtr Drehe180(const PixmapPtr& picture);  // with the wait pointer
PixmapPtr Drehe90(const PixmapPtr& picture);

// The window that the trim cuts from a picture of pw x ph, or nothing when the trim does
// not apply: only when w > 9 and h > 9; a rectangle reaching past the right (bottom) edge
// ends one column (row) short of it; what still lies outside is clipped, and a trim with
// less than 1 pixel left is skipped.
struct TrimWindow {
  int x, y, w, h;
};
std::optional<TrimWindow> ComputeTrim(int pw, int ph, int x, int y, int w, int h);

// Trims ArbeitsBild to (x, y, w, h) as ComputeTrim says.
void RealVerkleinerung(int x, int y, int w, int h);

// The pipeline on page AktSeite: step 0 load and turns, 1 trim, 2 skew, 3 contrast and
// cleaning, 4 cut the lines. Stops after step `until` (0..3; any other value runs through
// step 4); AnzeigeBild is left as an independent copy of ArbeitsBild after step
// min(preview, last step run), taken before the turns for step 0 (preview -1: unchanged).
// Step 3 starts from AnzeigeBild, so callers running it pass preview >= 2.
// Returns false, with ArbeitsBild and AnzeigeBild empty, when the page has no record, its
// scan cannot be loaded or memory runs out on the way (ScanOhneSpeicher then holds for the
// scan); callers check it.
bool DoTheSteps(int preview, int until);

// The last step of the pipeline: cuts the lines of the finished page (ArbeitsBild) and
// queues their pictures. While empty, the step is AddContents (imaging/zeilen_schneiden.h);
// tests may put something else in its place.
inline std::function<void(const PixmapPtr& page)> CutLinesStep;

// Releases the pictures of the current page (working, display, canvas, small picture and
// the skew strips), empties the saving queue (its pictures dropped unsaved) and every
// thumbnail slot: what a project reset clears of the imaging layer (ModelHooks::LeereBilder).
void LeereBilder();
