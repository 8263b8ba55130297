#pragma once

#include <string>

#include "model/records.h"
#include "platform/core/pixmap.h"

// Stage 4: the staff systems of the current page framed by rectangles on the canvas
// (TRect::Liste, canvas pixels, sorted by Y). Each carries the dividers Top and Bottom
// (0 = none) that become its line's cut limits. Main thread only.

// The line's rectangle on the canvas of the current page (its trim offset, Zoom).
TRectPtr ErzeugeRect(const TZeile& zeile);
// TRect::Liste = the rectangles of the lines of page p ("" = the current page); RectBreit
// from the picture's width.
void LeseRectsAusZeilen(const PixmapPtr& picture, std::string p);
// A page without lines takes the rectangles of the previous page (score mode switched on).
void KopiereZeilenAusVorherigerSeite();
// One drag step at TRect::MausY: moves the rectangle under the mouse (or, in score mode, all).
void VerschiebeEinzelRect();
void VerschiebePartitur();
// A right click at canvas (x, y): removes the rectangle there, or sets a divider at y.
void EntferneRect(int x, int y);
// Turns the rectangle into a line of the current page; prev is the previous rectangle's
// bottom (already in picture rows). Changes the rectangle's Y, Top and Bottom.
void ErzeugeZeileausRect(TRect& r, int prev);
// flag != 0: the rectangles become the page's lines, which are repaired, stored and cut;
// TRect::Liste is emptied.
void ErzeugeZeilenAusRectListe(int flag);
// A listing of TRect::Liste on standard output.
void ShowList();
