#pragma once

#include "platform/canvas/canvas.h"

// The program's image fonts, made at start-up from the TrueType font of the data archive.
// Empty until then: texts drawn with an empty font are left out.
inline ImageFontPtr Font36;  // 36 pixels: the canvas
inline ImageFontPtr Font12;  // 12 pixels: progress box, PDF sheet previews
inline ImageFontPtr Font11;  // 11 pixels: the lines preview with 12 or more slots
