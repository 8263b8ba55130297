#pragma once

#include "model/records.h"

// Stage 5: up to three bands cut out of the height of the line AktZeilenID, one per area:
// 1 above the staff system, 2 inside it, 3 below it. A band is a TRect in line-picture
// pixels with Y measured from the line's OffsetY; H 0 means none. In score mode the shared
// bands TSeitenInfo::KuerzenFeld take the place of the line's own. Main thread only.

// TRect::Liste = the staff-system rectangle of the line (canvas pixels).
void SetzeAkkoladenRect(const TZeile& zeile);
// Appends the canvas rectangles of the bands in use for a line picture h rows high.
void SetzeDreiKurzRects(const TZeile& zeile, int h);
// The area of a rectangle in line-picture pixels: 1, 2, 3, or 0 when it straddles an edge of
// the staff system.
int GetBereich(const TZeile& zeile, const TRect& rect);
// The area of a row of the line picture: 1, 2 or 3.
int GetBereich(const TZeile& zeile, int y);
// The released rubber band (canvas pixels) becomes the band of its area; the line's own
// bands are written to the project settings and the shortened line is shown anew.
void BeschneideZeilen(const TRect& rect);
// A right click at canvas row y removes the band of that area; a band of the line's own is
// removed from the project settings too.
void EntferneBeschneideRect(int y);
// Stores the line's own bands and the score flag PartiturModus in the project settings
// (section "Zeilen", key "Kurz" + ID).
void SpeichereEigeneBaender(const TZeile& zeile);
