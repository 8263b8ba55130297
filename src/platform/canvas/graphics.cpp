#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "platform/canvas/blend.h"
#include "platform/canvas/canvas.h"

static_assert(std::endian::native == std::endian::little,
              "the back buffer's 0xAARRGGBB cells are laid out as PF_BGRA8888");

using namespace canvas_detail;

namespace {

constexpr double kCoordLimit = 1e7;  // coordinates beyond this are absurd; clamp them

double ClampCoord(double v) { return std::clamp(v, -kCoordLimit, kCoordLimit); }

// First pixel whose centre lies at or right of v.
int PixelFrom(double v) { return int(std::ceil(ClampCoord(v) - 0.5)); }

uint32_t Rgb(int r, int g, int b) {
  return 0xFF000000u | (uint32_t(std::clamp(r, 0, 255)) << 16) |
         (uint32_t(std::clamp(g, 0, 255)) << 8) | uint32_t(std::clamp(b, 0, 255));
}

}  // namespace

ImagePtr MakeImage(PixmapPtr argb, bool opaque) {
  if (!argb) return nullptr;
  auto image = std::make_shared<TImage>();
  image->pixels_ = std::move(argb);
  image->opaque_ = opaque;
  return image;
}

TGraphics::TGraphics(int width, int height) { Resize(width, height); }

void TGraphics::Resize(int width, int height) {
  width = std::max(width, 0), height = std::max(height, 0);
  if (back_ && back_->width == width && back_->height == height) return;
  back_ = TPixmap::Make(width, height, PF_BGRA8888);
  front_ = TPixmap::Make(width, height, PF_BGRA8888);
  if (!back_ || !front_) {  // out of memory: carry on with an empty canvas
    back_ = TPixmap::Make(0, 0, PF_BGRA8888);
    front_ = TPixmap::Make(0, 0, PF_BGRA8888);
  }
  back_->ClearPixels(clsColor_);
  front_->ClearPixels(clsColor_);
  visTop_ = 0;
  visBottom_ = back_->height;
  if (!render_) vpX_ = 0, vpY_ = 0, vpW_ = back_->width, vpH_ = back_->height;
}

void TGraphics::SetVisibleRows(int top, int bottom) {
  visTop_ = std::clamp(top, 0, Height());
  visBottom_ = std::clamp(bottom, visTop_, Height());
}

void TGraphics::Flip(int /*sync*/) {
  const size_t rowBytes = size_t(back_->width) * 4;
  for (int y = visTop_; y < visBottom_; ++y) std::memcpy(front_->Row(y), back_->Row(y), rowBytes);
  if (presenter_) presenter_(*front_, visTop_, visBottom_);
}

void TGraphics::SetRenderImage(const ImagePtr& image) {
  render_ = (image && image->pixels_) ? image : nullptr;
  vpX_ = 0, vpY_ = 0, vpW_ = TargetWidth(), vpH_ = TargetHeight();
}

TPixmap& TGraphics::Target() {
  if (!render_) return *back_;
  ++render_->version_;  // everyone who asks for the target draws into it
  return *render_->pixels_;
}
int TGraphics::TargetWidth() const { return render_ ? render_->Width() : back_->width; }
int TGraphics::TargetHeight() const { return render_ ? render_->Height() : back_->height; }

TGraphics::Clip TGraphics::ClipRect() const {
  Clip c{std::max(vpX_, 0), std::max(vpY_, 0), std::min(vpX_ + vpW_, TargetWidth()),
         std::min(vpY_ + vpH_, TargetHeight())};
  if (!render_) c.y0 = std::max(c.y0, visTop_), c.y1 = std::min(c.y1, visBottom_);
  return c;
}

void TGraphics::SetViewport(int x, int y, int width, int height) {
  vpX_ = x, vpY_ = y, vpW_ = std::max(width, 0), vpH_ = std::max(height, 0);
}

void TGraphics::SetClsColor(int r, int g, int b) { clsColor_ = Rgb(r, g, b); }
void TGraphics::SetColor(int r, int g, int b) { color_ = Rgb(r, g, b); }

void TGraphics::SetAlpha(double alpha) {
  alpha_ = std::isnan(alpha) ? 0.0 : std::clamp(alpha, 0.0, 1.0);
  alpha255_ = int(std::lround(alpha_ * 255.0));
}

void TGraphics::SetScale(double sx, double sy) {
  scaleX_ = std::isfinite(sx) ? sx : 1.0;
  scaleY_ = std::isfinite(sy) ? sy : 1.0;
}

void TGraphics::Cls() {
  TPixmap& t = Target();
  // Every later drawing keeps an opaque target opaque, so a cleared render image can be
  // drawn by plain copies.
  if (render_) render_->opaque_ = true;
  const int y0 = render_ ? 0 : visTop_, y1 = render_ ? t.height : visBottom_;
  for (int y = y0; y < y1; ++y) std::fill_n(t.Row32(y), t.width, clsColor_);
}

void TGraphics::FillSpan(uint32_t* row, int n) const {
  if (alpha255_ >= 255) {
    std::fill_n(row, n, color_);
  } else if (alpha255_ > 0) {
    BlendSpan(row, n, color_, uint32_t(alpha255_));
  }
}

void TGraphics::DrawRect(double x, double y, double width, double height) {
  if (alpha255_ <= 0) return;
  width *= scaleX_, height *= scaleY_;
  if (std::isnan(x + y + width + height)) return;
  double xa = x, xb = x + width, ya = y, yb = y + height;
  if (xb < xa) std::swap(xa, xb);
  if (yb < ya) std::swap(ya, yb);
  const Clip c = ClipRect();
  const int x0 = std::max(PixelFrom(xa), c.x0), x1 = std::min(PixelFrom(xb), c.x1);
  const int y0 = std::max(PixelFrom(ya), c.y0), y1 = std::min(PixelFrom(yb), c.y1);
  if (x0 >= x1 || y0 >= y1) return;
  TPixmap& t = Target();
  for (int row = y0; row < y1; ++row) FillSpan(t.Row32(row) + x0, x1 - x0);
}

void TGraphics::DrawLine(double x1, double y1, double x2, double y2, int lastPixel) {
  if (alpha255_ <= 0 || std::isnan(x1 + y1 + x2 + y2)) return;
  x2 = x1 + (x2 - x1) * scaleX_;
  y2 = y1 + (y2 - y1) * scaleY_;
  // Far-off end points are pulled in so the walk stays short; such lines are off the
  // target anyway.
  constexpr double kLimit = 1 << 17;
  int ax = int(std::floor(std::clamp(x1, -kLimit, kLimit)));
  int ay = int(std::floor(std::clamp(y1, -kLimit, kLimit)));
  const int bx = int(std::floor(std::clamp(x2, -kLimit, kLimit)));
  const int by = int(std::floor(std::clamp(y2, -kLimit, kLimit)));
  const Clip c = ClipRect();
  if (c.Empty()) return;
  TPixmap& t = Target();
  const int dx = std::abs(bx - ax), dy = -std::abs(by - ay);
  const int stepX = ax < bx ? 1 : -1, stepY = ay < by ? 1 : -1;
  int err = dx + dy;
  const uint32_t a = uint32_t(alpha255_);
  for (;;) {
    const bool last = ax == bx && ay == by;
    if (last && !lastPixel) break;
    if (ax >= c.x0 && ax < c.x1 && ay >= c.y0 && ay < c.y1) {
      uint32_t& px = t.Row32(ay)[ax];
      px = a >= 255 ? color_ : Blend(px, color_, a);
    }
    if (last) break;
    const int e2 = 2 * err;
    if (e2 >= dy) err += dy, ax += stepX;
    if (e2 <= dx) err += dx, ay += stepY;
  }
}

void TGraphics::DrawPixmap(const TPixmap& pixmap, int x, int y) {
  if (!pixmap.pixels || pixmap.width <= 0 || pixmap.height <= 0) return;
  const Clip c = ClipRect();
  const int x0 = std::max(x, c.x0), y0 = std::max(y, c.y0);
  const int x1 = int(std::min<int64_t>(int64_t(x) + pixmap.width, c.x1));
  const int y1 = int(std::min<int64_t>(int64_t(y) + pixmap.height, c.y1));
  if (x0 >= x1 || y0 >= y1) return;
  const int n = x1 - x0, sx = x0 - x;
  TPixmap& t = Target();
  const int fmt = pixmap.format;
  PixmapPtr converted;  // formats without a direct path go through a converted copy
  const TPixmap* src = &pixmap;
  if (fmt != PF_RGB888 && fmt != PF_BGR888 && fmt != PF_RGBA8888 && fmt != PF_BGRA8888 &&
      fmt != PF_I8) {
    converted = TPixmap::Make(pixmap.width, pixmap.height, PF_BGRA8888);
    if (!converted) return;
    converted->Paste(pixmap, 0, 0);
    src = converted.get();
  }
  for (int row = y0; row < y1; ++row) {
    uint32_t* d = t.Row32(row) + x0;
    const uint8_t* s = src->Row(row - y) + size_t(sx) * size_t(src->BytesPerPixel());
    switch (src->format) {
      case PF_RGB888:
        for (int i = 0; i < n; ++i, s += 3)
          d[i] = 0xFF000000u | (uint32_t(s[0]) << 16) | (uint32_t(s[1]) << 8) | s[2];
        break;
      case PF_BGR888:
        for (int i = 0; i < n; ++i, s += 3)
          d[i] = 0xFF000000u | (uint32_t(s[2]) << 16) | (uint32_t(s[1]) << 8) | s[0];
        break;
      case PF_I8:
        for (int i = 0; i < n; ++i) d[i] = 0xFF000000u | (uint32_t(s[i]) * 0x010101u);
        break;
      default: {  // 32-bit with alpha
        const bool swap = src->format == PF_RGBA8888;
        const uint32_t* s32 = reinterpret_cast<const uint32_t*>(s);
        for (int i = 0; i < n; ++i) {
          uint32_t v = s32[i];
          const uint32_t a = v >> 24;
          if (a == 0) continue;
          if (swap) v = (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
          d[i] = a == 255 ? v : Blend(d[i], v, a);
        }
        break;
      }
    }
  }
}

PixmapPtr TGraphics::GrabPixmap(int x, int y, int width, int height) const {
  const TPixmap& t = render_ ? *render_->pixels_ : *back_;
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = int(std::min<int64_t>(int64_t(x) + std::max(width, 0), t.width));
  const int y1 = int(std::min<int64_t>(int64_t(y) + std::max(height, 0), t.height));
  if (x0 >= x1 || y0 >= y1) return nullptr;
  auto out = TPixmap::Make(x1 - x0, y1 - y0, PF_RGBA8888);
  if (!out) return nullptr;
  for (int row = y0; row < y1; ++row) {
    const uint32_t* s = t.Row32(row) + x0;
    uint32_t* d = out->Row32(row - y0);
    for (int i = 0; i < x1 - x0; ++i) {
      const uint32_t v = s[i];  // 0xAARRGGBB to bytes R, G, B, A
      d[i] = (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
    }
  }
  return out;
}

int TGraphics::TextWidth(const std::string& text) const {
  return font_ ? font_->TextWidth(text) : 0;
}

void TGraphics::DrawText(const std::string& text, double x, double y) {
  if (!font_ || alpha255_ <= 0 || text.empty()) return;
  DrawGlyphs(text, x, y);
}
