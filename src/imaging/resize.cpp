#include "imaging/resize.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <vector>

#include "imaging/parallel.h"
#include "model/progress.h"
#include "platform/core/services.h"
#include "platform/core/system.h"

namespace {

// The grey mean of every block of n x n pixels of src into the RGB pixel of out, on several
// threads. Throws std::bad_alloc when a thread's row of sums cannot be had.
void MittleBloecke(const TPixmap& src, int n, TPixmap& out) {
  const int W = out.width, H = out.height;
  imaging::ParallelRanges(H, static_cast<long long>(W) * n * n, [&](int y0, int y1) {
    std::vector<uint64_t> sums(static_cast<size_t>(W));  // n * n * 255 may pass 32 bits
    for (int Y = y0; Y < y1; ++Y) {
      std::fill(sums.begin(), sums.end(), 0u);
      for (int j = 0; j < n; ++j) {
        // The low byte of each 32-bit cell is its first byte in memory.
        const uint8_t* row = src.Row(Y * n + j);
        for (int X = 0; X < W; ++X) {
          const uint8_t* p = row + static_cast<size_t>(X) * n * 4;
          uint32_t s = 0;
          for (int i = 0; i < n; ++i) s += p[i * 4];
          sums[size_t(X)] += s;
        }
      }
      uint8_t* d = out.Row(Y);
      for (int X = 0; X < W; ++X) {
        const auto g = static_cast<uint8_t>(sums[size_t(X)] / uint64_t(n) / uint64_t(n));
        d[0] = d[1] = d[2] = g;
        d += 3;
      }
    }
  });
}

}  // namespace

PixmapPtr BoxReduce(const TPixmap& source, int n) {
  if (n < 1) {
    std::fprintf(stderr, "scale in smoothresize ist 0\n");
    return nullptr;
  }
  if (n == 1) return source.Copy();
  const PixmapPtr converted = source.format == PF_RGBA8888 ? nullptr : source.Convert(PF_RGBA8888);
  const TPixmap& src = converted ? *converted : source;
  if (converted == nullptr && source.format != PF_RGBA8888) return nullptr;
  const int W = src.width / n, H = src.height / n;
  auto out = TPixmap::MakeUncleared(W, H, PF_RGB888);  // every pixel written below
  if (!out) return nullptr;
  try {
    MittleBloecke(src, n, *out);
  } catch (const std::bad_alloc&) {  // noted like a picture that could not be had
    NoteMemoryShortage();
    return nullptr;
  }
  return out;
}

PixmapPtr SmoothResize(const PixmapPtr& picture, int n) {
  if (!picture) return nullptr;
  SetPointer(Pointer::Wait);
  auto out = BoxReduce(*picture, n);
  if (n > 1) RuheBis = MillisecondTicks() + 1000;
  return out;
}
