/*
 * TGraphics records canvas drawing calls as commands and rasterises them into a back buffer of
 * 0xAARRGGBB cells; Flip then copies the visible rows to a front buffer and hands them to the
 * presenter. Record stores with each command only the drawing state it is rasterised with;
 * Rasterise replays commands by applying each saved state and running the matching Do method, then
 * restores the live state. Flip compares a frame that starts with Cls against the last shown one
 * and, when they match and the back buffer still holds it, does no rasterising, copying or
 * presenting. With a render image set, drawing calls go straight to the Do methods on that image,
 * and calls such as BackBuffer, GrabPixmap, SetRenderImage and Cls first rasterise what was
 * recorded.
 */
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "platform/canvas/blend.h"
#include "platform/canvas/canvas.h"

// A uint32_t 0xAARRGGBB lies in memory as bytes B, G, R, A only on little-endian machines.
static_assert(std::endian::native == std::endian::little,
              "the back buffer's 0xAARRGGBB cells are laid out as PF_BGRA8888");

using namespace canvas_detail;

namespace {

constexpr double kCoordLimit = 1e7;  // coordinates beyond this are absurd; clamp them

double ClampCoord(double v) { return std::clamp(v, -kCoordLimit, kCoordLimit); }

// First pixel whose centre lies at or right of v.
int PixelFrom(double v) { return int(std::ceil(ClampCoord(v) - 0.5)); }

// Channels are clamped to 0..255 and alpha is always 0xFF.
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
  // The same size keeps both buffers and their contents.
  if (back_ && back_->width == width && back_->height == height) return;
  back_ = TPixmap::Make(width, height, PF_BGRA8888);
  front_ = TPixmap::Make(width, height, PF_BGRA8888);
  if (!back_ || !front_) {  // out of memory: carry on with an empty canvas
    back_ = TPixmap::Make(0, 0, PF_BGRA8888);
    front_ = TPixmap::Make(0, 0, PF_BGRA8888);
  }
  back_->ClearPixels(clsColor_);
  front_->ClearPixels(clsColor_);
  recorded_.clear();  // drawn for the old size, which is gone
  shown_.clear();
  // With shown_ empty and the flags false, the next Flip cannot skip and must rasterise and copy.
  shownValid_ = backShown_ = false;
  visTop_ = 0;
  visBottom_ = back_->height;
  // With a render image set, the viewport belongs to that image and is left alone.
  if (!render_) vpX_ = 0, vpY_ = 0, vpW_ = back_->width, vpH_ = back_->height;
}

void TGraphics::SetVisibleRows(int top, int bottom) {
  visTop_ = std::clamp(top, 0, Height());
  // The bottom is never above the top, e.g. top 50 and bottom 20 on a height of 100 give rows 50
  // to 50, which is none.
  visBottom_ = std::clamp(bottom, visTop_, Height());
}

bool TGraphics::Command::Same(const Command& o) const {
  const auto sameOwner = [](const auto& p, const auto& q) {
    // Pictures are compared by owner (owner_before false both ways), not by contents; version
    // separates an image that was drawn into since.
    return !p.owner_before(q) && !q.owner_before(p);
  };
  return op == o.op && state == o.state && a == o.a && b == o.b && c == o.c && d == o.d &&
         flag == o.flag && text == o.text && sameOwner(imageId, o.imageId) &&
         version == o.version && sameOwner(pixmapId, o.pixmapId);
}

TGraphics::State TGraphics::Capture() const {
  return {color_, clsColor_, alpha255_, blend_, alpha_,  scaleX_,    scaleY_,
          vpX_,   vpY_,      vpW_,      vpH_,   visTop_, visBottom_, font_};
}

void TGraphics::Apply(const State& s) {
  color_ = s.color, clsColor_ = s.clsColor, alpha255_ = s.alpha255, blend_ = s.blend;
  alpha_ = s.alpha, scaleX_ = s.scaleX, scaleY_ = s.scaleY;
  vpX_ = s.vpX, vpY_ = s.vpY, vpW_ = s.vpW, vpH_ = s.vpH;
  visTop_ = s.visTop, visBottom_ = s.visBottom, font_ = s.font;
}

void TGraphics::Record(Command c) {
  // Only the state that the command is rasterised with, so that a frame compares equal to
  // the last one whatever else the drawing state held when the command was given.
  const State all = Capture();
  State& st = c.state;
  st.visTop = all.visTop, st.visBottom = all.visBottom;
  // Cls depends only on the clear colour and visible rows; pixmap copies ignore colour, alpha and
  // scale; only text needs the font.
  if (c.op == Op::Cls) {
    st.clsColor = all.clsColor;
  } else {
    st.vpX = all.vpX, st.vpY = all.vpY, st.vpW = all.vpW, st.vpH = all.vpH;
    if (c.op != Op::Pixmap) {
      st.color = all.color, st.alpha255 = all.alpha255;
      st.scaleX = all.scaleX, st.scaleY = all.scaleY;
    }
    if (c.op == Op::Text) st.font = all.font;
  }
  // The image's version is noted when recorded, so drawing into that image later makes an
  // otherwise equal command differ.
  if (c.image) c.imageId = c.image, c.version = c.image->version_;
  if (c.pixmap) c.pixmapId = c.pixmap;
  recorded_.push_back(std::move(c));
}

void TGraphics::Run(const Command& c) {
  switch (c.op) {
    case Op::Cls:
      DoCls();
      break;
    case Op::Rect:
      DoRect(c.a, c.b, c.c, c.d);
      break;
    case Op::Line:
      DoLine(c.a, c.b, c.c, c.d, c.flag);
      break;
    case Op::Image:
      DoImage(c.image, c.a, c.b);
      break;
    case Op::Pixmap:
      if (c.pixmap) DoPixmap(*c.pixmap, int(c.a), int(c.b));
      break;
    case Op::Text:
      DoText(c.text, c.a, c.b);
      break;
  }
}

// Replays commands on the back buffer: render_ is set aside so Target() returns the back buffer,
// each command runs with its own saved state, and then the render image and live state come back.
void TGraphics::Rasterise(std::vector<Command>& commands) {
  if (commands.empty()) return;
  const State now = Capture();
  ImagePtr target = std::move(render_);  // the commands were drawn on the canvas
  render_ = nullptr;
  for (const Command& c : commands) {
    Apply(c.state);
    Run(c);
  }
  render_ = std::move(target);
  Apply(now);
  // What is kept of the commands names their pictures without holding them.
  for (Command& c : commands) c.image.reset(), c.pixmap.reset();
  // The back buffer now differs from what the last Flip showed.
  backShown_ = false;
}

void TGraphics::Rasterise() {
  std::vector<Command> commands;
  // The swap empties recorded_ before replay.
  commands.swap(recorded_);
  Rasterise(commands);
}

void TGraphics::Flip(int /*sync*/) {
  // Only a frame that starts with Cls draws everything itself and can be compared with the shown
  // one.
  const bool fromCls = !recorded_.empty() && recorded_.front().op == Op::Cls;
  // Skipping needs the back buffer to still hold the last flipped frame, that frame to be
  // recorded, the same visible rows, and an equal command list.
  if (fromCls && backShown_ && shownValid_ && shownTop_ == visTop_ && shownBottom_ == visBottom_ &&
      recorded_.size() == shown_.size() &&
      std::equal(recorded_.begin(), recorded_.end(), shown_.begin(),
                 [](const Command& a, const Command& b) { return a.Same(b); })) {
    recorded_.clear();  // this very frame is on screen
    return;
  }
  std::vector<Command> frame;
  frame.swap(recorded_);
  Rasterise(frame);
  if (fromCls) {
    shown_.swap(frame);
    shownValid_ = true;
    shownTop_ = visTop_, shownBottom_ = visBottom_;
  } else {
    shownValid_ = false;  // the frame builds on what was drawn before it
  }
  // Only visible rows are copied; front buffer rows outside them keep older contents.
  const size_t rowBytes = size_t(back_->width) * 4;
  for (int y = visTop_; y < visBottom_; ++y) std::memcpy(front_->Row(y), back_->Row(y), rowBytes);
  backShown_ = true;
  ++presented_;
  if (presenter_) presenter_(*front_, visTop_, visBottom_);
}

const TPixmap& TGraphics::BackBuffer() const {
  const_cast<TGraphics*>(this)->Rasterise();  // what was drawn, as far as it was drawn
  return *back_;
}

void TGraphics::SetRenderImage(const ImagePtr& image) {
  // A recorded canvas command may draw this very image: rasterise it before it changes.
  if (image) Rasterise();
  // An image without pixels counts as none, and null returns drawing to the canvas.
  render_ = (image && image->pixels_) ? image : nullptr;
  // The viewport is reset to the whole new target.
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
  // The viewport is intersected with the target, e.g. viewport (-10, 5, 50, 50) on a 40 by 30
  // target gives x 0 to 40 and y 5 to 30.
  Clip c{std::max(vpX_, 0), std::max(vpY_, 0), std::min(vpX_ + vpW_, TargetWidth()),
         std::min(vpY_ + vpH_, TargetHeight())};
  // Visible rows limit only the canvas, never a render image.
  if (!render_) c.y0 = std::max(c.y0, visTop_), c.y1 = std::min(c.y1, visBottom_);
  return c;
}

void TGraphics::SetViewport(int x, int y, int width, int height) {
  // Negative sizes become 0, which leaves an empty clip.
  vpX_ = x, vpY_ = y, vpW_ = std::max(width, 0), vpH_ = std::max(height, 0);
}

void TGraphics::SetClsColor(int r, int g, int b) { clsColor_ = Rgb(r, g, b); }
void TGraphics::SetColor(int r, int g, int b) { color_ = Rgb(r, g, b); }

void TGraphics::SetAlpha(double alpha) {
  // NaN becomes 0; e.g. 0.5 gives alpha255_ = lround(127.5) = 128.
  alpha_ = std::isnan(alpha) ? 0.0 : std::clamp(alpha, 0.0, 1.0);
  alpha255_ = int(std::lround(alpha_ * 255.0));
}

void TGraphics::SetScale(double sx, double sy) {
  // Non-finite factors become 1; zero and negative ones are kept and the drawing routines decide
  // what to do with them.
  scaleX_ = std::isfinite(sx) ? sx : 1.0;
  scaleY_ = std::isfinite(sy) ? sy : 1.0;
}

void TGraphics::Cls() {
  // A render image is cleared at once; the canvas is rasterised first and then the clear is
  // recorded.
  if (render_) return DoCls();
  Rasterise();  // a frame drawn but not flipped stays in the back buffer as before
  Record(Command(Op::Cls));
}

void TGraphics::DoCls() {
  TPixmap& t = Target();
  // Every later drawing keeps an opaque target opaque, so a cleared render image can be
  // drawn by plain copies.
  if (render_) render_->opaque_ = true;
  // On the canvas only the visible rows are cleared.
  const int y0 = render_ ? 0 : visTop_, y1 = render_ ? t.height : visBottom_;
  for (int y = y0; y < y1; ++y) std::fill_n(t.Row32(y), t.width, clsColor_);
}

void TGraphics::FillSpan(uint32_t* row, int n) const {
  // Alpha 0 writes nothing; full alpha fills without blending.
  if (alpha255_ >= 255) {
    std::fill_n(row, n, color_);
  } else if (alpha255_ > 0) {
    BlendSpan(row, n, color_, uint32_t(alpha255_));
  }
}

void TGraphics::DrawRect(double x, double y, double width, double height) {
  if (render_) return DoRect(x, y, width, height);
  Command c(Op::Rect);
  c.a = x, c.b = y, c.c = width, c.d = height;
  Record(std::move(c));
}

void TGraphics::DoRect(double x, double y, double width, double height) {
  if (alpha255_ <= 0) return;
  // Scale changes the size only; the corner stays at (x, y).
  width *= scaleX_, height *= scaleY_;
  if (std::isnan(x + y + width + height)) return;
  double xa = x, xb = x + width, ya = y, yb = y + height;
  // A negative width or height extends the rectangle the other way.
  if (xb < xa) std::swap(xa, xb);
  if (yb < ya) std::swap(ya, yb);
  const Clip c = ClipRect();
  // Example: x 1.2 and width 3 give pixels PixelFrom(1.2) = 1 up to PixelFrom(4.2) = 4, i.e.
  // columns 1 to 3, whose centres lie inside [1.2, 4.2).
  const int x0 = std::max(PixelFrom(xa), c.x0), x1 = std::min(PixelFrom(xb), c.x1);
  const int y0 = std::max(PixelFrom(ya), c.y0), y1 = std::min(PixelFrom(yb), c.y1);
  if (x0 >= x1 || y0 >= y1) return;
  TPixmap& t = Target();
  for (int row = y0; row < y1; ++row) FillSpan(t.Row32(row) + x0, x1 - x0);
}

void TGraphics::DrawLine(double x1, double y1, double x2, double y2, int lastPixel) {
  if (render_) return DoLine(x1, y1, x2, y2, lastPixel);
  Command c(Op::Line);
  c.a = x1, c.b = y1, c.c = x2, c.d = y2, c.flag = lastPixel;
  Record(std::move(c));
}

void TGraphics::DoLine(double x1, double y1, double x2, double y2, int lastPixel) {
  if (alpha255_ <= 0 || std::isnan(x1 + y1 + x2 + y2)) return;
  // Scale stretches the line about its start point.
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
  // Integer Bresenham walk; e.g. (0, 0) to (3, 1) plots (0, 0), (1, 0), (2, 1) and, with lastPixel
  // set, (3, 1).
  const int dx = std::abs(bx - ax), dy = -std::abs(by - ay);
  const int stepX = ax < bx ? 1 : -1, stepY = ay < by ? 1 : -1;
  int err = dx + dy;
  const uint32_t a = uint32_t(alpha255_);
  for (;;) {
    const bool last = ax == bx && ay == by;
    // With lastPixel 0 the end point is left unplotted.
    if (last && !lastPixel) break;
    // Points outside the clip are skipped but the walk goes on, since later points may be inside.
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

void TGraphics::DrawPixmap(const PixmapPtr& pixmap, int x, int y) {
  if (!pixmap) return;
  // The shared pixmap is kept in the command so the frame can be replayed later; a plain TPixmap
  // reference goes through the overload below.
  if (render_) return DoPixmap(*pixmap, x, y);
  Command c(Op::Pixmap);
  c.a = x, c.b = y, c.pixmap = pixmap;
  Record(std::move(c));
}

void TGraphics::DrawPixmap(const TPixmap& pixmap, int x, int y) {
  // Nothing names this picture for a later frame: draw it now, and the frame is new.
  Rasterise();
  // Clearing shownValid_ means the next Flip cannot match a shown frame.
  shownValid_ = false;
  DoPixmap(pixmap, x, y);
}

void TGraphics::DoPixmap(const TPixmap& pixmap, int x, int y) {
  if (!pixmap.pixels || pixmap.width <= 0 || pixmap.height <= 0) return;
  const Clip c = ClipRect();
  const int x0 = std::max(x, c.x0), y0 = std::max(y, c.y0);
  // The sum is done in 64 bits so a large x plus the width cannot overflow int.
  const int x1 = int(std::min<int64_t>(int64_t(x) + pixmap.width, c.x1));
  const int y1 = int(std::min<int64_t>(int64_t(y) + pixmap.height, c.y1));
  if (x0 >= x1 || y0 >= y1) return;
  const int n = x1 - x0, sx = x0 - x;
  TPixmap& t = Target();
  const int fmt = pixmap.format;
  PixmapPtr converted;  // formats without a direct path go through a converted copy
  const TPixmap* src = &pixmap;
  // Formats without a loop below are pasted into a BGRA copy first; if that copy cannot be made,
  // nothing is drawn.
  if (fmt != PF_RGB888 && fmt != PF_BGR888 && fmt != PF_RGBA8888 && fmt != PF_BGRA8888 &&
      fmt != PF_I8) {
    converted = TPixmap::Make(pixmap.width, pixmap.height, PF_BGRA8888);
    if (!converted) return;
    converted->Paste(pixmap, 0, 0);
    src = converted.get();
  }
  for (int row = y0; row < y1; ++row) {
    uint32_t* d = t.Row32(row) + x0;
    // The source row starts sx pixels in, where the clip cut off the left side.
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
        // The grey level is repeated in R, G and B, e.g. 0x80 gives 0xFF808080.
        for (int i = 0; i < n; ++i) d[i] = 0xFF000000u | (uint32_t(s[i]) * 0x010101u);
        break;
      default: {  // 32-bit with alpha
        // RGBA bytes read as a little-endian word give 0xAABBGGRR, so R and B are exchanged; alpha
        // 0 is skipped, 255 copied and the rest blended.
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

PixmapPtr TGraphics::GrabPixmap(int x, int y, int width, int height) {
  // A render image is read as it stands; the canvas is rasterised first so recorded drawing is
  // included.
  if (!render_) Rasterise();
  const TPixmap& t = render_ ? *render_->pixels_ : *back_;
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = int(std::min<int64_t>(int64_t(x) + std::max(width, 0), t.width));
  const int y1 = int(std::min<int64_t>(int64_t(y) + std::max(height, 0), t.height));
  // A rectangle fully outside the target returns null.
  if (x0 >= x1 || y0 >= y1) return nullptr;
  auto out = TPixmap::Make(x1 - x0, y1 - y0, PF_RGBA8888);
  if (!out) return nullptr;
  for (int row = y0; row < y1; ++row) {
    const uint32_t* s = t.Row32(row) + x0;
    uint32_t* d = out->Row32(row - y0);
    for (int i = 0; i < x1 - x0; ++i) {
      const uint32_t v = s[i];  // 0xAARRGGBB to bytes R, G, B, A
      // Cells are turned into bytes R, G, B, A, the format of the returned PF_RGBA8888 pixmap.
      d[i] = (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
    }
  }
  return out;
}

int TGraphics::TextWidth(const std::string& text) const {
  return font_ ? font_->TextWidth(text) : 0;
}

void TGraphics::DrawText(const std::string& text, double x, double y) {
  if (render_) return DoText(text, x, y);
  Command c(Op::Text);
  c.a = x, c.b = y, c.text = text;
  Record(std::move(c));
}

void TGraphics::DoText(const std::string& text, double x, double y) {
  if (!font_ || alpha255_ <= 0 || text.empty()) return;
  DrawGlyphs(text, x, y);
}
