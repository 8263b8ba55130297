#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/canvas/blend.h"
#include "platform/canvas/canvas.h"

using namespace canvas_detail;

namespace {

int PixelFrom(double v) { return int(std::ceil(std::clamp(v, -1e7, 1e7) - 0.5)); }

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
  t.lo = n, t.hi = 0;
  std::vector<double> w;
  for (int j = j0; j < j1; ++j) {
    w.clear();
    int first = 0;
    if (s >= 1.0) {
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
      const double lo = std::max((j - origin) / s, 0.0),
                   hi = std::min((j + 1 - origin) / s, double(n));
      first = std::clamp(int(std::floor(lo)), 0, n - 1);
      const int last = std::clamp(int(std::ceil(hi)) - 1, first, n - 1);
      for (int i = first; i <= last; ++i)
        w.push_back(std::max(0.0, std::min(hi, i + 1.0) - std::max(lo, double(i))));
    }
    double sum = 0;
    for (double v : w) sum += v;
    if (sum <= 0) w.assign(1, 1.0), sum = 1.0;
    t.first.push_back(first);
    t.count.push_back(int(w.size()));
    t.offset.push_back(int(t.weight.size()));
    uint32_t given = 0;
    for (size_t k = 0; k < w.size(); ++k) {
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
  return MakeImage(TPixmap::Make(width, height, PF_BGRA8888), false);
}

void TGraphics::DrawImage(const ImagePtr& image, double x, double y, int /*frame*/) {
  if (!image || !image->pixels_ || alpha255_ <= 0 || std::isnan(x + y)) return;
  if (scaleX_ != 1.0 || scaleY_ != 1.0) {
    DrawImageScaled(*image, x, y, scaleX_, scaleY_);
    return;
  }
  const TPixmap& src = *image->pixels_;
  const int ox = PixelFrom(x), oy = PixelFrom(y);
  const Clip c = ClipRect();
  const int x0 = std::max(ox, c.x0), y0 = std::max(oy, c.y0);
  const int x1 = int(std::min<int64_t>(int64_t(ox) + src.width, c.x1));
  const int y1 = int(std::min<int64_t>(int64_t(oy) + src.height, c.y1));
  if (x0 >= x1 || y0 >= y1) return;
  TPixmap& t = Target();
  const int n = x1 - x0;
  const bool white = (color_ & 0xFFFFFFu) == 0xFFFFFFu;
  const uint32_t ga = uint32_t(alpha255_);
  for (int row = y0; row < y1; ++row) {
    const uint32_t* s = src.Row32(row - oy) + (x0 - ox);
    uint32_t* d = t.Row32(row) + x0;
    if (white && ga == 255 && image->opaque_) {
      std::memcpy(d, s, size_t(n) * 4);
      continue;
    }
    for (int i = 0; i < n; ++i) {
      const uint32_t v = s[i];
      const uint32_t a = ga == 255 ? v >> 24 : Div255((v >> 24) * ga);
      if (a == 0) continue;
      const uint32_t col = white ? v : Modulate(v, color_);
      d[i] = a == 255 ? (col | 0xFF000000u) : Blend(d[i], col, a);
    }
  }
}

void TGraphics::DrawImageScaled(const TImage& image, double x, double y, double sx, double sy) {
  if (!(sx > 0) || !(sy > 0)) return;
  const TPixmap& src = *image.pixels_;
  const double dw = src.width * sx, dh = src.height * sy;
  const Clip c = ClipRect();
  const int x0 = std::max(PixelFrom(x), c.x0), x1 = std::min(PixelFrom(x + dw), c.x1);
  const int y0 = std::max(PixelFrom(y), c.y0), y1 = std::min(PixelFrom(y + dh), c.y1);
  if (x0 >= x1 || y0 >= y1) return;
  const Taps hx = MakeTaps(x0, x1, x, sx, src.width);
  const Taps vy = MakeTaps(y0, y1, y, sy, src.height);
  const int cols = hx.hi - hx.lo;
  std::vector<uint32_t> temp(size_t(cols) * 4);  // one row, premultiplied, 8.8 fixed point
  std::vector<uint32_t> acc(size_t(cols) * 4);
  TPixmap& t = Target();
  const uint32_t ga = uint32_t(alpha255_);
  const uint32_t tr = (color_ >> 16) & 0xFF, tg = (color_ >> 8) & 0xFF, tb = color_ & 0xFF;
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
        if (al != 255) r = Div255(r * al), g = Div255(g * al), b = Div255(b * al);
        a4[0] += w * r, a4[1] += w * g, a4[2] += w * b, a4[3] += w * al;
      }
    }
    for (size_t i = 0; i < temp.size(); ++i) temp[i] = (acc[i] + 8) >> 4;
    uint32_t* d = t.Row32(j);
    for (int i = x0; i < x1; ++i) {
      const int m = i - x0;
      uint32_t r = 0, g = 0, b = 0, al = 0;
      for (int q = 0; q < hx.count[m]; ++q) {
        const uint32_t w = hx.weight[size_t(hx.offset[m] + q)];
        const uint32_t* p = &temp[size_t(hx.first[m] + q - hx.lo) * 4];
        r += w * p[0], g += w * p[1], b += w * p[2], al += w * p[3];
      }
      constexpr uint32_t kRound = 1u << (kShift + 7);
      r = (r + kRound) >> (kShift + 8), g = (g + kRound) >> (kShift + 8);
      b = (b + kRound) >> (kShift + 8), al = (al + kRound) >> (kShift + 8);
      // Tint and fade the premultiplied sample, then lay it over the target.
      al = Div255(al * ga);
      if (al == 0) continue;
      r = Div255(Div255(r * tr) * ga), g = Div255(Div255(g * tg) * ga),
      b = Div255(Div255(b * tb) * ga);
      d[i] = BlendPremul(d[i], (al << 24) | (r << 16) | (g << 8) | b, al);
    }
  }
}
