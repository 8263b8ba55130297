#pragma once

#include <array>
#include <vector>

#include "model/records.h"
#include "platform/core/pixmap.h"

// Shortening a line: the rows of up to three bands (above, inside and below the staff
// system) are cut out of the line's cut picture, the result is compacted sideways when the
// project asks for it and queued as "part/kurz" + ID + ".png".

// Which rows of a line picture of `hoehe` rows the bands remove. Bands are the slots 1..3 of
// `felder` whose H is above 0; a band's rows are offsetY + Y .. offsetY + Y + H - 1. Rows
// above the picture are ignored; a band reaching below the picture drops every row from its
// top down. Overlapping or unordered bands remove their union once.
struct TGekuerzt {
  std::vector<int> Zeilen;  // per row of the moved picture, the source row it holds: the kept
                            // rows closed up, then from Hoehe down the rows at those places
  int Hoehe = 0;            // kept height (the full height when fewer than 2 rows would stay)
  int OffsetKurz = 0;       // the staff system's top row in the shortened picture
};
TGekuerzt KuerzeBild(int hoehe, int offsetY, const std::array<TRectPtr, 4>& felder);

// The whole shortening with the compaction percentage given (0: none; 50..100 of the
// narrowest page width `schmalsteSeite`): the result has the kept height and a width rounded
// down to a multiple of 4. `marks` receives the compaction's column marks (none: kept
// locally), so lines can be shortened on several threads at once.
PixmapPtr KuerzeUndVerdichte(const TPixmap& picture, int offsetY,
                             const std::array<TRectPtr, 4>& felder, int konzentration,
                             int schmalsteSeite, int& offsetKurz,
                             std::vector<uint8_t>* marks = nullptr);

// The line's shortened picture from its cut picture (which is not changed): the bands are the
// shared ones (TSeitenInfo::KuerzenFeld) when the line follows score mode, else its own; the
// compaction is the project's "General"/"Konzentration". Sets OffsetKurz, queues the result
// as ProjektPfad + "part/kurz" + ID + ".png" and returns it (the caller must not change it).
PixmapPtr BeschneideZeileJetzt(TZeile& zeile, const PixmapPtr& picture);

// When nach < von, copies pixel row von of the picture over row nach; then adds 1 to both.
void CopyGanzePixelReihe(TPixmap& picture, int& von, int& nach);

// Waits in steps of 100 ms while more than 3 pictures wait to be saved, then sleeps 10 ms
// once per line of the project while the queue is not empty. Shortens nothing.
void KuerzeAlleZeilen();
