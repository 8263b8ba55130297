/*
 * Turns pixmaps into images stored as BGRA cells with an opacity flag, and draws images onto the
 * current target, either at their own size by a clipped blit or scaled by separable resampling.
 * DrawImage records the call for the canvas or, with a render image, draws at once through
 * DoImage, which uses Blit when both scale factors are 1 and DrawImageScaled when both are
 * positive. DrawImageScaled keeps a resampled copy inside the image for results up to
 * kScaledCacheLimit pixels and blits it again while the image version, scale and sub-pixel offset
 * match; larger results are resampled straight into the target. Resample gets per-axis Taps from
 * MakeTaps and sums vertically, then horizontally, in fixed point.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/canvas/blend.h"
#include "platform/canvas/canvas.h"

using namespace canvas_detail;

namespace {

int PixelFrom(double v) { return int(std::ceil(std::clamp(v, -1e7, 1e7) - 0.5)); }

// Sets the image's opaque flag, which lets Blit copy rows when every alpha is 0xFF.
bool AllOpaque(const TPixmap& p) {
  for (int y = 0; y < p.height; ++y) {
    const uint32_t* row = p.Row32(y);
    for (int x = 0; x < p.width; ++x)
      if ((row[x] >> 24) != 0xFF) return false;
  }
  return true;
}

// Resampling taps of one axis: for each output pixel the source pixels it draws on and
// their weights, which add up to kOne.
constexpr int kShift = 12, kOne = 1 << kShift;
struct Taps {
  std::vector<int> first, count, offset;
  std::vector<uint32_t> weight;
  int lo = 0, hi = 0;  // source range touched
};

// Output pixels [j0, j1) of an axis where source pixel i covers [origin + i s, origin +
// (i + 1) s). Reductions average the covered source pixels (box filter); enlargements
// interpolate between the two nearest (bilinear).
Taps MakeTaps(int j0, int j1, double origin, double s, int n) {
  Taps t;
  // lo starts at n and hi at 0 so that the min and max below shrink them to the columns actually
  // used.
  t.lo = n, t.hi = 0;
  std::vector<double> w;
  for (int j = j0; j < j1; ++j) {
    w.clear();
    int first = 0;
    if (s >= 1.0) {
      // Enlargement maps the output centre into source space, e.g. s 2, origin 0, j 3 give u 1.25,
      // so weight 0.75 on pixel 1 and 0.25 on pixel 2; at the edges both indices clamp to one
      // pixel.
      const double u = (j + 0.5 - origin) / s - 0.5;
      const int i0 = int(std::floor(u));
      const double f = u - i0;
      const int a = std::clamp(i0, 0, n - 1), b = std::clamp(i0 + 1, 0, n - 1);
      first = a;
      if (a == b) {
        w.push_back(1.0);
      } else {
        w.push_back(1.0 - f);
        w.push_back(f);
      }
    } else {
      // Reduction weights each source pixel by how much of output pixel j it covers, e.g. s 0.5, j
      // 1 give [2, 4), i.e. pixels 2 and 3 with weight 1 each, halved after normalising.
      const double lo = std::max((j - origin) / s, 0.0),
                   hi = std::min((j + 1 - origin) / s, double(n));
      first = std::clamp(int(std::floor(lo)), 0, n - 1);
      const int last = std::clamp(int(std::ceil(hi)) - 1, first, n - 1);
      for (int i = first; i <= last; ++i)
        w.push_back(std::max(0.0, std::min(hi, i + 1.0) - std::max(lo, double(i))));
    }
    double sum = 0;
    for (double v : w) sum += v;
    // An output pixel with no overlap (beyond the source) takes source pixel first at full weight.
    if (sum <= 0) w.assign(1, 1.0), sum = 1.0;
    t.first.push_back(first);
    t.count.push_back(int(w.size()));
    t.offset.push_back(int(t.weight.size()));
    uint32_t given = 0;
    for (size_t k = 0; k < w.size(); ++k) {
      // The last weight takes the remainder, so each output pixel's weights sum to exactly kOne;
      // the min keeps rounding of earlier weights from going past it.
      uint32_t q = k + 1 == w.size() ? kOne - given : uint32_t(std::lround(w[k] / sum * kOne));
      q = std::min<uint32_t>(q, kOne - given);
      given += q;
      t.weight.push_back(q);
    }
    t.lo = std::min(t.lo, first);
    t.hi = std::max(t.hi, first + int(w.size()));
  }
  return t;
}

}  // namespace

ImagePtr LoadImage(const TPixmap& pixmap, int /*flags*/) {
  if (!pixmap.pixels || pixmap.width <= 0 || pixmap.height <= 0) return nullptr;
  // Every image is kept as a BGRA copy; the opaque flag is measured on that copy.
  PixmapPtr argb = pixmap.Convert(PF_BGRA8888);
  if (!argb) return nullptr;
  const bool opaque = AllOpaque(*argb);
  return MakeImage(std::move(argb), opaque);
}

ImagePtr LoadImage(const PixmapPtr& pixmap, int flags) {
  return pixmap ? LoadImage(*pixmap, flags) : nullptr;
}

ImagePtr CreateRenderImage(int width, int height, int /*flags*/) {
  if (width <= 0 || height <= 0) return nullptr;
  // A new render image starts as not opaque; DoCls marks it opaque once it is cleared.
  return MakeImage(TPixmap::Make(width, height, PF_BGRA8888), false);
}

void TGraphics::DrawImage(const ImagePtr& image, double x, double y, int /*frame*/) {
  if (!image || !image->pixels_) return;
  if (render_) return DoImage(image, x, y);
  Command c(Op::Image);
  c.a = x, c.b = y, c.image = image;
  Record(std::move(c));
}

void TGraphics::DoImage(const ImagePtr& image, double x, double y) {
  if (!image || !image->pixels_ || alpha255_ <= 0 || std::isnan(x + y)) return;
  if (image == render_) return;  // an image cannot be drawn into itself
  // Unit scale blits at the rounded position; if either factor is zero or negative, nothing is
  // drawn.
  if (scaleX_ == 1.0 && scaleY_ == 1.0) {
    Blit(*image->pixels_, image->opaque_, PixelFrom(x), PixelFrom(y));
  } else if (scaleX_ > 0 && scaleY_ > 0) {
    DrawImageScaled(*image, x, y);
  }
}

// The source's pixel (0, 0) lands on target pixel (ox, oy); tinted and faded.
void TGraphics::Blit(const TPixmap& src, bool opaque, int ox, int oy) {
  const Clip c = ClipRect();
  const int x0 = std::max(ox, c.x0), y0 = std::max(oy, c.y0);
  const int x1 = int(std::min<int64_t>(int64_t(ox) + src.width, c.x1));
  const int y1 = int(std::min<int64_t>(int64_t(oy) + src.height, c.y1));
  if (x0 >= x1 || y0 >= y1) return;
  TPixmap& t = Target();
  const int n = x1 - x0;
  // A white colour leaves the source colours unmodulated.
  const bool white = (color_ & 0xFFFFFFu) == 0xFFFFFFu;
  const uint32_t ga = uint32_t(alpha255_);
  for (int row = y0; row < y1; ++row) {
    const uint32_t* s = src.Row32(row - oy) + (x0 - ox);
    uint32_t* d = t.Row32(row) + x0;
    // Only an opaque source under white at full alpha can be copied row by row without blending.
    if (white && ga == 255 && opaque) {
      std::memcpy(d, s, size_t(n) * 4);
      continue;
    }
    for (int i = 0; i < n; ++i) {
      const uint32_t v = s[i];
      // The source alpha is multiplied by the global alpha before deciding whether to skip, copy
      // or blend.
      const uint32_t a = ga == 255 ? v >> 24 : Div255((v >> 24) * ga);
      if (a == 0) continue;
      const uint32_t col = white ? v : Modulate(v, color_);
      // A fully opaque result is written with alpha forced to 0xFF.
      d[i] = a == 255 ? (col | 0xFF000000u) : Blend(d[i], col, a);
    }
  }
}

namespace {

// Resamples src placed with its top left corner at (ox, oy) and scaled by (sx, sy) onto the
// output pixels [x0, x1) x [y0, y1); sink(row, cells) receives each output row as
// premultiplied 0xAARRGGBB cells.
template <class Sink>
void Resample(const TPixmap& src, double ox, double oy, double sx, double sy, int x0, int x1,
              int y0, int y1, Sink&& sink) {
  const Taps hx = MakeTaps(x0, x1, ox, sx, src.width);
  const Taps vy = MakeTaps(y0, y1, oy, sy, src.height);
  const int cols = hx.hi - hx.lo;
  // Per source column four sums; 12-bit weights times 8-bit values need 20 bits, and the >> 4
  // below leaves 8.8 fixed point.
  std::vector<uint32_t> acc(size_t(cols) * 4);  // one row, premultiplied, 8.8 fixed point
  std::vector<uint32_t> out(size_t(x1 - x0));
  for (int j = y0; j < y1; ++j) {
    const int k = j - y0;
    std::fill(acc.begin(), acc.end(), 0u);
    for (int q = 0; q < vy.count[k]; ++q) {
      const uint32_t w = vy.weight[size_t(vy.offset[k] + q)];
      const uint32_t* s = src.Row32(vy.first[k] + q) + hx.lo;
      uint32_t* a4 = acc.data();
      for (int i = 0; i < cols; ++i, a4 += 4) {
        const uint32_t v = s[i], al = v >> 24;
        uint32_t r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
        // Colours are premultiplied so that transparent source pixels add no colour to their
        // neighbours.
        if (al != 255) r = Div255(r * al), g = Div255(g * al), b = Div255(b * al);
        a4[0] += w * r, a4[1] += w * g, a4[2] += w * b, a4[3] += w * al;
      }
    }
    for (uint32_t& v : acc) v = (v + 8) >> 4;
    for (int i = x0; i < x1; ++i) {
      const int m = i - x0;
      uint32_t r = 0, g = 0, b = 0, al = 0;
      const uint32_t* w = &hx.weight[size_t(hx.offset[m])];
      const uint32_t* p = &acc[size_t(hx.first[m] - hx.lo) * 4];
      for (int q = 0; q < hx.count[m]; ++q, p += 4) {
        r += w[q] * p[0], g += w[q] * p[1], b += w[q] * p[2], al += w[q] * p[3];
      }
      // After the horizontal pass the sums carry 8 + kShift fractional bits; adding half of 1 <<
      // (kShift + 8) rounds to the nearest 8-bit value.
      constexpr uint32_t kRound = 1u << (kShift + 7);
      r = (r + kRound) >> (kShift + 8), g = (g + kRound) >> (kShift + 8);
      b = (b + kRound) >> (kShift + 8), al = (al + kRound) >> (kShift + 8);
      out[size_t(m)] = (al << 24) | (r << 16) | (g << 8) | b;
    }
    sink(j, out.data());
  }
}

// Scaled copies up to this many pixels are kept for the next frame.
constexpr double kScaledCacheLimit = 4e6;

}  // namespace

void TGraphics::DrawImageScaled(TImage& image, double x, double y) {
  const double sx = scaleX_, sy = scaleY_;
  const TPixmap& src = *image.pixels_;
  const double dw = src.width * sx, dh = src.height * sy;
  x = std::clamp(x, -1e7, 1e7), y = std::clamp(y, -1e7, 1e7);
  if (dw * dh <= kScaledCacheLimit) {
    // Drawn the same way every frame (thumbnails): resample once, then copy.
    const double bx = std::floor(x), by = std::floor(y), fx = x - bx, fy = y - by;
    TImage::Scaled& sc = image.scaled_;
    if (!sc.pixels || sc.version != image.version_ || sc.sx != sx || sc.sy != sy || sc.fx != fx ||
        sc.fy != fy) {
      // Clearing first means an early return leaves no stale copy behind.
      sc = {};
      const int x0 = PixelFrom(fx), x1 = PixelFrom(fx + dw), y0 = PixelFrom(fy),
                y1 = PixelFrom(fy + dh);
      if (x0 >= x1 || y0 >= y1) return;
      PixmapPtr copy = TPixmap::Make(x1 - x0, y1 - y0, PF_BGRA8888);
      if (!copy) return;
      Resample(src, fx, fy, sx, sy, x0, x1, y0, y1, [&](int row, const uint32_t* cells) {
        uint32_t* d = copy->Row32(row - y0);
        for (int i = 0; i < copy->width; ++i) {
          const uint32_t v = cells[i], a = v >> 24;
          if (a == 255 || a == 0) {
            d[i] = v;
          } else {  // back to straight colour for the blit
            uint32_t out = v & 0xFF000000u;
            for (int sh = 0; sh < 24; sh += 8)
              out |= std::min<uint32_t>(255, (((v >> sh) & 0xFF) * 255 + a / 2) / a) << sh;
            d[i] = out;
          }
        }
      });
      sc = {copy, sx, sy, fx, fy, image.version_, x0, y0, image.opaque_};
    }
    // Tint and alpha are applied by Blit on every draw, which is why they are not part of the
    // cache key.
    Blit(*sc.pixels, sc.opaque, int(bx) + sc.x0, int(by) + sc.y0);
    return;
  }
  // Large results are resampled only over the clipped area of the target.
  const Clip c = ClipRect();
  const int x0 = std::max(PixelFrom(x), c.x0), x1 = std::min(PixelFrom(x + dw), c.x1);
  const int y0 = std::max(PixelFrom(y), c.y0), y1 = std::min(PixelFrom(y + dh), c.y1);
  if (x0 >= x1 || y0 >= y1) return;
  TPixmap& t = Target();
  const uint32_t ga = uint32_t(alpha255_);
  const uint32_t tint = color_ | 0xFF000000u;
  Resample(src, x, y, sx, sy, x0, x1, y0, y1, [&](int row, const uint32_t* cells) {
    uint32_t* d = t.Row32(row) + x0;
    for (int i = 0; i < x1 - x0; ++i) {
      // Tint and fade the premultiplied sample, then lay it over the target.
      const uint32_t p = Modulate(Modulate(cells[i], tint), ga * 0x01010101u);
      // Samples whose alpha ends up 0 leave the target untouched.
      if (p >> 24) d[i] = BlendPremul(d[i], p, p >> 24);
    }
  });
}
