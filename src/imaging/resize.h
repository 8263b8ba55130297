#pragma once

#include "platform/core/pixmap.h"

// Reduces a picture by the whole factor n with an n x n box filter: every block of n x n
// source pixels becomes one grey pixel of a PF_RGB888 picture ((sum / n) / n of the grey
// values, the low byte of each cell; alpha plays no part); the last width % n columns and
// height % n rows are not used. n = 1 gives an exact copy in the source's own format.
// n < 1 is refused with a trace and gives nullptr, as does a failed allocation.
PixmapPtr BoxReduce(const TPixmap& source, int n);

// BoxReduce with the wait pointer while it works.
PixmapPtr SmoothResize(const PixmapPtr& picture, int n);
