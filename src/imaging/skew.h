#pragma once

#include "platform/core/pixmap.h"

// Skew correction by two shears of strips, without rotation arithmetic.
//
// The picture is sheared vertically by shifting column strips, then horizontally by
// shifting row strips, on a background target of (W + q + 1) x (H + |offset| + 1), and a
// window of the input's size is cut from the middle of that target. Stored cleaning
// rectangles and line limits are in the coordinates of pages corrected this way, so the
// geometry below is kept exactly; whatever would come from outside the pictures is
// background (transparent white).
struct SkewGeometry {
  int offset = 0;  // vertical shift in pixels at the right edge relative to the left edge
  int width = 0, height = 0;  // input size
  int a = 0;                  // |offset|
  int step = 0;               // strip width (both passes)
  int q = 0;                  // height / step
  int targetWidth = 0, targetHeight = 0;
  int windowX = 0, windowY = 0;  // where the result is cut from the target
  bool applies = false;          // false: the input comes back unchanged
};

SkewGeometry ComputeSkewGeometry(int offset, int width, int height);

// The corrected picture (PF_RGBA8888, same size as the input; an input of another format
// is converted first); the input itself when no correction applies (offset 0 or
// |offset| > width); nullptr when memory runs out.
PixmapPtr SkewCorrect(int offset, const PixmapPtr& picture);

// The page pipeline's skew step: SkewCorrect with the wait pointer while it works.
PixmapPtr KorrigiereDrehung(int offset, const PixmapPtr& picture);
