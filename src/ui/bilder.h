#pragma once

#include "platform/canvas/canvas.h"
#include "platform/core/pixmap.h"

// The pictures and icons of the data archive, loaded once at start-up.
inline ImagePtr ImgSchereW;    // scissors at the divider lines of stage 4
inline PixmapPtr PixPfeil;     // stage 5: stands in for the line picture
inline PixmapPtr IconsPfeile;  // strip of the nine placement arrows (PDF settings)
inline PixmapPtr PixInfobox;   // the info window's picture
inline PixmapPtr PixUp;        // the project assistant's buttons
inline PixmapPtr PixDown;
inline PixmapPtr PixRechts;
inline PixmapPtr PixOrdner;
inline PixmapPtr PixMuell;
