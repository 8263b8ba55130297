#pragma once

#include "model/records.h"

// Mouse editing on the canvas. Everything runs through one rubber band, TRect::MausRect: it
// follows the mouse while no button is held, stretches while the left button is held and, on
// the left release, becomes the edit of the current stage (trim, cleaning rectangle, skew
// line, line rectangle, shortening band). The canvas shows the picture reduced by Zoom at
// (10, 10): canvas pixel c stands for picture pixel (c - 10) * Zoom. Main thread only.

// One mouse step on the rubber band r at canvas (x, y). mode: 0 hover, 1 drag (left button
// held), 3 the left button was released (handled here, MausModus goes back to 0).
void Check(TRect& r, int x, int y, int mode);
// The rubber band's update for a hover (mode 0) or a drag step (mode 1).
void Set(TRect& r, int x, int y, int mode);
// 1 in stage 4 while TRect::MausY lies strictly inside a rectangle of TRect::Liste, else 0.
int HooverErfolg();
// The canvas trim rectangle from the current page's MainRect reduced by f; left unchanged
// while r has no height.
void SetFromMainRect(TRect& r, int f);
// TRect::TrimRect made afresh from the current page's own MainRect at the current Zoom: the
// page's trim, or no rectangle at all (no height) while the page is untrimmed. Each page shows
// its own trim, whatever page was shown before.
void TrimRectAusSeite();
// Removes the rectangle just added to the sorted TRect::Liste again when it overlaps (or, from
// below, touches) one of its neighbours.
void TesteUeberlagerung(const TRectPtr& neu);
// Picture pixels to canvas pixels.
TRectPtr UmrechnenInKlein(const TRect& r);
// A rubber band in canvas pixels to a rectangle in picture pixels: the part left of or above
// the picture is cut off, the size is at least 1 x 1.
TRectPtr RectAusMaus(const TRect& r);
// Stage 2: the released rubber band (canvas pixels) becomes a cleaning rectangle of the page
// and is wiped in the working picture at once. false when the page holds as many cleaning
// rectangles as it keeps already: the user is told, nothing is wiped.
bool ReinigeNun(int x, int y, int b, int h);

// Installs the mouse handlers of the event loop (state machine, hover test, right clicks).
void InstalliereMaus();

// The display factor, read as 1 while no view has set one.
int AnzeigeZoom();
// The height of CanvasBild (0 without one).
int CanvasHoehe();
// Shows a text in the main window's info box as it stands.
void ZeigeInfo(const std::string& text);
