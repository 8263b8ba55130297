#pragma once

#include <cstdint>
#include <string>

#include "model/globals.h"
#include "model/records.h"

// The canvas: one function draws it whole from the program's state 60 times a second (and
// inside long operations, through the event hook). Main thread only.

inline uint32_t KontrastZeit = 0;  // ticks of the last contrast slider move; 0: no refresh due
inline int VorschauScroll = 0;     // -1, 0 or 1: the thumbnail strip glides one column that way
inline int KontrastAufschub = 0;   // redraws that deferred the contrast refresh since then
inline int VorschauOffset = 0;     // pixels the thumbnail strip is scrolled to the left

// One complete redraw, presented unless NoRedraw is 2; nothing while NoRedraw is 1.
void ZeichneAlles();
// Installs ZeichneAlles as the canvas redraw of the event loop.
void InstalliereZeichnen();

// The views of the stages and the crosshair.
void ZeichneSeite();        // stages 1, 2, 4
void ZeichneZeilenSeite();  // stage 5
void ZeichneRandZoom();     // stage 3
// Where stage 3 puts its pictures on the canvas (all from the top row): the left edge strip
// at x 0, the right one at RandZoomRechtsX, the reduced page at RandZoomMitteX between them.
int RandZoomRechtsX();
int RandZoomMitteX();
void ZeichneVorschauLeiste();  // stage 0: the thumbnails
void ZeichneFadenkreuz();

// The editing marks of the stage: the rubber band, the trim mask, the skew line, the line
// rectangles with their dividers, the bands of stage 5.
void DrawAll();
void Draw(TRect& rect);
void CheckTrennLinien(const TRect& rect, int prevBottom);
void Line(const TRect& rect);
void CutOut(TRect& rect);  // normalises negative extents in place

// Drawing helpers.
void ZeichneRahmenBox(int x, int y, int w, int h);
void ZeichneKreisKreuz(int x, int y, float r);
void ZeichneMaske(int x, int y, int w, int h, int pw, int ph);
void ZeichneSchnittLinie(int y, int w);             // a divider with its scissors
void ZeichneRotesRect(int x, int y, int w, int h);  // red at alpha 0.2
int IstGerade(int n);                               // 1 for an even n, else 0
// One trace line on standard output: kind 0 the text alone, any other kind the text led by
// the kind's number. Changes nothing else.
void DruckeZeile(int art, const std::string& text);

// Picture pixels of the trimmed page and page pixels, through the current page's MainRect.
int SeitenX(int x);
int SeitenY(int y);
int RelativX(int x);
int RelativY(int y);
