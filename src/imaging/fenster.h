#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/core/pixmap.h"

// An independent copy of the window (x, y, w, h) of a picture, clipped to the picture; an
// empty window gives a picture without pixels (never nullptr unless memory runs out).
inline PixmapPtr FensterKopie(const TPixmap& src, int x, int y, int w, int h) {
  const int x0 = std::clamp(x, 0, src.width), y0 = std::clamp(y, 0, src.height);
  const int x1 = std::clamp(int64_t(x) + w, int64_t(x0), int64_t(src.width));
  const int y1 = std::clamp(int64_t(y) + h, int64_t(y0), int64_t(src.height));
  PixmapPtr out = TPixmap::Make(x1 - x0, y1 - y0, src.format);
  if (!out || out->width == 0 || out->height == 0) return out;
  const int bpp = src.BytesPerPixel();
  const size_t bytes = size_t(out->width) * size_t(bpp);
  for (int row = 0; row < out->height; ++row)
    std::memcpy(out->Row(row), src.Row(y0 + row) + size_t(x0) * size_t(bpp), bytes);
  return out;
}
