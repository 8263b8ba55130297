/*
 * Builds and compares small 32-bit test pictures. Grey, FromRows and Numbered make the input, At
 * reads one pixel, and Same checks a result byte for byte.
 */
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "platform/core/pixmap.h"

namespace testimg {

// Opaque grey with three equal channels: Grey(20) gives 0xFF141414.
inline uint32_t Grey(int g) { return 0xFF000000u | uint32_t(g) * 0x010101u; }

// A format-6 picture from rows of 32-bit values.
inline PixmapPtr FromRows(std::initializer_list<std::initializer_list<uint32_t>> rows) {
  const int h = int(rows.size());
  // The width comes from the first row, so no later row may be longer than it.
  const int w = h ? int(rows.begin()->size()) : 0;
  auto p = TPixmap::Make(w, h, PF_RGBA8888);
  int y = 0;
  for (const auto& r : rows) {
    int x = 0;
    for (uint32_t v : r) p->Row32(y)[x++] = v;
    ++y;
  }
  return p;
}

// A picture whose every pixel is distinct: value = 0xFF000000 | (y << 12) | x.
inline PixmapPtr Numbered(int w, int h) {
  auto p = TPixmap::Make(w, h, PF_RGBA8888);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p->Row32(y)[x] = 0xFF000000u | (uint32_t(y) << 12) | uint32_t(x);
  return p;
}

inline uint32_t At(const PixmapPtr& p, int x, int y) { return p->Row32(y)[x]; }

inline bool Same(const TPixmap& a, const TPixmap& b) {
  if (a.width != b.width || a.height != b.height || a.format != b.format) return false;
  // Only width times BytesPerPixel bytes of each row are compared; anything after them in a row is
  // not.
  const size_t bytes = size_t(a.width) * size_t(a.BytesPerPixel());
  for (int y = 0; y < a.height; ++y)
    for (size_t i = 0; i < bytes; ++i)
      if (a.Row(y)[i] != b.Row(y)[i]) return false;
  return true;
}

}  // namespace testimg
