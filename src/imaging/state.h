#pragma once

#include "model/globals.h"
#include "model/records.h"
#include "platform/core/pixmap.h"

// The pictures of the current page (AktSeite) and how the canvas shows them. Only the main
// thread touches them.

inline PixmapPtr ArbeitsBild;         // the working picture; each pipeline step replaces it
inline PixmapPtr AnzeigeBild;         // independent copy of ArbeitsBild after a chosen step
inline PixmapPtr CanvasBild;          // ArbeitsBild reduced by Zoom for the canvas
inline PixmapPtr KleinBild;           // stage 5: the shortened line reduced by Zoom
inline PixmapPtr RandStreifenLinks;   // stage 3: strip along the left edge of the page
inline PixmapPtr RandStreifenRechts;  // stage 3: strip along the right edge of the page
inline int Zoom = 1;                  // reduction factor of CanvasBild, at least 1

// The record of the current page, or nullptr when AktSeite names no page.
inline TSeitenInfoPtr AktuelleSeite() {
  if (AktSeite < 0 || AktSeite >= TSeitenInfo::kSlots) return nullptr;
  return TSeitenInfo::Seite[static_cast<size_t>(AktSeite)];
}
