#include "imaging/skew.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "imaging/parallel.h"
#include "model/progress.h"
#include "platform/core/services.h"
#include "platform/core/system.h"

namespace {

constexpr uint32_t kBackground = 0x00FFFFFFu;

// Reads the picture after the vertical shear (pass 1) without building it: column strip k
// (columns k * step .. k * step + step - 1, never the last input column) lies k rows lower
// (positive offset) or a - k rows lower (negative offset); everything else is background.
class VerticalShear {
 public:
  VerticalShear(const SkewGeometry& g, const TPixmap& in) : g_(g), in_(in) {}

  // dst[0 .. n) = row r of the sheared target, columns c0 .. c0 + n - 1 (c0 >= 0).
  void Fill(uint32_t* dst, int r, int c0, int n) const {
    const int lastCol = g_.width - 1;  // the input's last column is never copied
    int col = c0;
    const int end = c0 + n;
    while (col < end) {
      if (col >= lastCol) {
        std::fill(dst + (col - c0), dst + n, kBackground);
        return;
      }
      const int k = col / g_.step;
      const int stripEnd = std::min({(k + 1) * g_.step, lastCol, end});
      const int shift = g_.offset > 0 ? k : g_.a - k;
      const int sr = r - shift;
      uint32_t* d = dst + (col - c0);
      if (sr >= 0 && sr < g_.height) {
        std::memcpy(d, in_.Row32(sr) + col, sizeof(uint32_t) * size_t(stripEnd - col));
      } else {
        std::fill(d, d + (stripEnd - col), kBackground);
      }
      col = stripEnd;
    }
  }

 private:
  const SkewGeometry& g_;
  const TPixmap& in_;
};

}  // namespace

SkewGeometry ComputeSkewGeometry(int offset, int width, int height) {
  SkewGeometry g;
  g.offset = offset;
  g.width = width;
  g.height = height;
  if (offset == 0 || width <= 0) return g;
  const int s = width / offset;  // toward zero
  if (s == 0) return g;
  g.a = std::abs(offset);
  g.step = offset > 0 ? s : 1 - s;
  g.q = height / g.step;
  g.targetWidth = width + g.q + 1;
  g.targetHeight = height + g.a + 1;
  g.windowX = (g.q + 1) / 2;
  g.windowY = (g.a + 1) / 2;
  g.applies = true;
  return g;
}

PixmapPtr SkewCorrect(int offset, const PixmapPtr& picture) {
  if (!picture) return picture;
  const SkewGeometry g = ComputeSkewGeometry(offset, picture->width, picture->height);
  if (!g.applies) return picture;
  const PixmapPtr source = picture->format == PF_RGBA8888 ? picture : picture->Convert(PF_RGBA8888);
  if (!source) return nullptr;
  const TPixmap& in = *source;
  auto out = TPixmap::MakeUncleared(g.width, g.height, PF_RGBA8888);  // every row is filled
  if (!out) return nullptr;
  const VerticalShear pass1(g, in);
  const int W = g.width;

  // Output row Y is target row r = Y + windowY. The horizontal shear (pass 2) moved target
  // rows above H - 1 in strips of `step` rows: strip k, read W columns wide from column
  // a + 1, was written back at column q - k (positive offset) or k (negative offset).
  imaging::ParallelRanges(g.height, W, [&](int y0, int y1) {
    for (int Y = y0; Y < y1; ++Y) {
      const int r = Y + g.windowY;
      uint32_t* dst = out->Row32(Y);
      const int c0 = g.windowX, c1 = g.windowX + W;  // target columns of this output row
      if (g.height > 1 && r < g.height - 1) {
        const int k = r / g.step;
        const int dx = g.offset > 0 ? g.q - k : k;
        const int b0 = std::max(c0, dx), b1 = std::min(c1, dx + W);
        if (b0 >= b1) {
          pass1.Fill(dst, r, c0, W);
          continue;
        }
        if (c0 < b0) pass1.Fill(dst, r, c0, b0 - c0);
        pass1.Fill(dst + (b0 - c0), r, g.a + 1 + (b0 - dx), b1 - b0);
        if (b1 < c1) pass1.Fill(dst + (b1 - c0), r, b1, c1 - b1);
      } else {
        pass1.Fill(dst, r, c0, W);
      }
    }
  });
  return out;
}

PixmapPtr KorrigiereDrehung(int offset, const PixmapPtr& picture) {
  if (!picture || !ComputeSkewGeometry(offset, picture->width, picture->height).applies)
    return picture;
  SetPointer(Pointer::Wait);
  auto out = SkewCorrect(offset, picture);
  RuheBis = MillisecondTicks() + 1000;
  return out;
}
