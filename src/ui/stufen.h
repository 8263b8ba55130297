#pragma once

#include "model/records.h"
#include "platform/core/pixmap.h"

// The five editing stages of the canvas (Stufe 1 to 5): entering one re-derives the current
// page (AktSeite) or line (AktZeilenID) and prepares the pictures the canvas shows; the
// resets go back to the page's untouched state within the stage. Main thread only.

// Entering a stage. Each entry repeats itself whole when called again (another page, the
// zoom button, the compaction slider).
void VorbereitenVonHand();      // 1: turn and trim
void ReinigeSeiteVonHand();     // 2: contrast and cleaning
void FindeWinkelVonHand();      // 3: skew
void FindeZeilenVonHand();      // 4: find the lines
void BearbeiteZeilenVonHand();  // 5: shorten the lines

// Stage 3: the skew view (CanvasBild and the two edge strips) from the display copy and the
// page's HandWinkel.
void WinkelNun();
// Stage 3: the pixel of the page shown (ArbeitsBild, its centre for a reduced view) under
// the canvas point (cx, cy): in the left or right edge strip, else in the reduced page
// between them. false when the point lies on none of them.
bool RandZoomSeitenPunkt(int cx, int cy, double& x, double& y);
// Stage 5: the line view of AktZeilenID: the line, its shortened form below it and the
// rectangles of its staff system and bands.
void ZeigeZeilenBild();
// Stage 1: the trim (X, Y, B, H in pixels of the untrimmed page as stage 1 shows it) becomes
// the page's MainRect and trims ArbeitsBild. Ignored when it starts in the last four columns
// or rows of the page; cut back to end one pixel inside when it runs past an edge.
void Verkleinerung(const TRect& rect);

// The "Reset" button of stages 1, 2, 3 and 5.
void VorbereitenReset();
void ReinigeReset();
void WinkelReset();
void ZeileKuerzenReset();

// The display factor of a picture, at least 1: mode 1 (stage 1) fits it into the canvas
// panel less 20 rows, any other mode into the canvas panel's width and the 1800-pixel canvas.
int BerechneZoom(const TPixmap& picture, int mode);
// The factor from the sizes alone (whole-number divisions).
int BerechneZoom(int w, int h, int panelBreite, int hoehe);
