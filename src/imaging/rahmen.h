#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "model/records.h"
#include "platform/core/pixmap.h"

// The pixel work of the project assistant's two batch tools on black-and-white scans:
// removing isolated specks, and finding the frame of the printed content for a rough crop.
// Pixels are 32-bit values in row order (index y * width + x); only opaque black 0xFF000000
// and opaque white 0xFFFFFFFF count as colours, every other value is left alone.
namespace Tools {

inline constexpr uint32_t kSchwarz = 0xFF000000u;
inline constexpr uint32_t kWeiss = 0xFFFFFFFFu;

// One cleaning pass over rows 2 .. height - 3 for one colour: a pixel of the colour that
// touches no other pixel of its colour, or exactly one that touches no other, becomes the
// other colour (both of a pair; only the one the pass reached is counted). Flips take effect
// at once. Returns the number counted.
int EntferneAlleFehler(uint32_t* pixels, int width, int height, uint32_t colour);

// The neighbour test for pixel `index` of a picture of `total` pixels: 1 when it touches two
// or more pixels of the colour (its asker included); otherwise it is flipped and 0 returned.
// Only a depth other than 1 looks one pixel further.
int CheckGegenVier(uint32_t* pixels, int64_t total, int64_t index, int width, uint32_t colour,
                   int depth);

// The black pixels of row y (all of it) and of column x (rows 2 .. height - 3); when there are
// 9 or fewer, the row or column number is stored in `blank`.
int CheckeEineZeile(const uint32_t* pixels, int y, int width, int& blank);
int CheckeEineSpalte(const uint32_t* pixels, int x, int width, int height, int& blank);

// The frame [left, top, width, height] of the content with a margin of 40 pixels: a row or
// column is blank with at most 9 black pixels and heavy with more than 100; each edge moves
// in to the last blank line met before the first heavy one. A page without a heavy row
// gives a frame that means nothing (of negative height on all but small pictures). A
// picture at most 2 pixels high or wide keeps its whole area.
std::array<int, 4> FindeRahmen(const uint32_t* pixels, int width, int height);
// The frame `rahmen` grown so that it cuts no mark: every 8-connected group of black pixels
// that reaches inside it is kept whole (a fermata or a stem's end a few blank rows beyond
// the margin). Where its edges run through white it stays as it is; black pixels outside
// that touch nothing inside may still be cut away. A dark edge, frame or scanner's streak
// along the picture's border is no mark: a straight run longer than a heavy line that
// crosses the whole frame, or that lies between the picture's edge and the content and
// leaves the frame or reaches the picture's two outermost lines, is neither followed nor
// followed from, so it does not move the frame, and a mark touching it is followed only up
// to it. Only the margins outside the frame are searched. A frame without area is
// returned as it is.
std::array<int, 4> RahmenUmGanzeZeichen(const uint32_t* pixels, int width, int height,
                                        const std::array<int, 4>& rahmen);

// What could not simply move with a page when its scan was cropped.
struct TSeitenFolge {
  bool ZuschnittGekuerzt = false;  // the trim reached past the window kept: cut to it
  bool ZuschnittZurueck = false;   // nothing of the trim was kept: the page is untrimmed again
  bool ZeilenZurueck = false;      // a line's staff was cut away: the page has no lines now
  int RechteckeWeg = 0;            // cleaning rectangles with nothing left to wipe, removed
};

// What a batch tool did to one scan.
struct TScanErgebnis {
  int Wert = 0;              // pixels changed, or the share removed in whole percent
  bool Geschrieben = false;  // the scan was rewritten as PNG
  bool Graustufen = false;   // a grey-scale scan: left as it is
  int Fehler = 0;            // why the scan could not be written (an errno value), else 0
  bool Unlesbar = false;     // the file cannot be read as a picture: left as it is
  bool Belegt = false;       // a scan of the open project, which another instance holds: kept
  // A page of the open project whose settings file cannot be read, so its positions could
  // not follow a crop: kept.
  bool EinstellungenGesperrt = false;
  int Seite = 0;       // the rough crop rewrote the scan of this page of the open project
  TSeitenFolge Folge;  // and this is what the page could not simply keep
};

// Writes the picture as PNG (compression 5; 1 bit a pixel when it is black and white) in
// place of the scan, under the scan's base name with ".png": through a locked temporary file
// beside it (TLockedTempFile), which replaces the scan only when the write succeeded. When the
// scan is that of page `seite` of the open project, the replacement is one change of the
// project folder (WechsleDateien) together with "config.ini", after `folge` (when given)
// moved the page's record with its scan: a process ended at any moment leaves the scan and
// the settings both as they were or both new, and a change that cannot be made leaves the
// page's record as it was. 0 when the scan was replaced, else why not as an errno value:
// EROFS for a scan inside a ZIP archive, EEXIST when its ".png" name is taken by another
// file, EACCES for a scan the user may not write (FileWriteRefused), ENOMEM when the picture
// could not be encoded, or the file system's reason.
int SchreibeScanNeu(const TPixmap& picture, const std::string& path, int seite = 0,
                    const std::function<void()>& folge = nullptr);

// Both tools work on black-and-white scans only: a grey-scale scan (IstGraustufenBild) is
// left as it is and reported as such.
// Pixel-error removal of one scan: black specks become white, then white specks black. A
// page of a project that another running instance holds is left as it is (Belegt).
TScanErgebnis Bearbeite(const std::string& path);
// Rough crop of one scan to its frame (FindeRahmen, grown by RahmenUmGanzeZeichen); a
// page without a heavy row or column stays as it is. When the scan is a page of the open
// project, the page follows its scan (FolgeDemBeschnitt) and the project's settings are
// written with the scan as one change (SchreibeScanNeu), so that the scan and its settings
// on disk agree whatever happens; when another running
// instance holds that project, whose settings this one does not write, the scan is left as
// it is (Belegt), and so it is while the project's settings file cannot be read
// (EinstellungenGesperrt).
TScanErgebnis Beschneide(const std::string& path);

// The page of the open project whose scan is the file at path (the same file, however its
// path is spelt), 0 when it is none of them.
int SeiteDesScans(const std::string& path);

// Moves what a page stores in page pixels (trim, lines, cleaning rectangles) along with its
// scan after the scan of altBreite x altHoehe was cropped to `ausschnitt` (scan pixels, before
// the page's turns), so the page shows what it showed before. Positions are clipped to the
// part of the trimmed page that is left; a trim or line left with nothing is reset, a
// cleaning rectangle removed. The skew is scaled when the trimmed page's width changes, and
// Weit and Hoch follow the sizes of the new scan. The page's lines are those of
// TZeile::GesamtListe with its number.
TSeitenFolge FolgeDemBeschnitt(TSeitenInfo& seite, int altBreite, int altHoehe,
                               const std::array<int, 4>& ausschnitt);

}  // namespace Tools
