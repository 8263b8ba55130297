// The drawing operations on the current graphics context.
#include "platform/canvas/canvas.h"

namespace {

// Function-local static, so the shared pointer exists from the first call on; it holds the
// graphics that each free function below forwards to.
GraphicsPtr& Current() {
  static GraphicsPtr current;
  return current;
}

}  // namespace

// Passing null is allowed; the next call through CurrentGraphics then makes a fresh empty canvas
// instead.
void SetGraphics(const GraphicsPtr& graphics) { Current() = graphics; }

// When nothing is set, a 0 by 0 TGraphics is made and kept, so every forwarding call has an object
// to act on; drawing then lands on an empty canvas until SetGraphics replaces it.
TGraphics& CurrentGraphics() {
  if (!Current()) Current() = std::make_shared<TGraphics>(0, 0);
  return *Current();
}

void Flip(int sync) { CurrentGraphics().Flip(sync); }
void SetViewport(int x, int y, int width, int height) {
  CurrentGraphics().SetViewport(x, y, width, height);
}
void SetClsColor(int r, int g, int b) { CurrentGraphics().SetClsColor(r, g, b); }
void Cls() { CurrentGraphics().Cls(); }
void SetBlend(int mode) { CurrentGraphics().SetBlend(mode); }
void SetColor(int r, int g, int b) { CurrentGraphics().SetColor(r, g, b); }
void SetAlpha(double alpha) { CurrentGraphics().SetAlpha(alpha); }
void SetScale(double sx, double sy) { CurrentGraphics().SetScale(sx, sy); }
void DrawRect(double x, double y, double width, double height) {
  CurrentGraphics().DrawRect(x, y, width, height);
}
void DrawLine(double x1, double y1, double x2, double y2, int lastPixel) {
  CurrentGraphics().DrawLine(x1, y1, x2, y2, lastPixel);
}
void DrawImage(const ImagePtr& image, double x, double y, int frame) {
  CurrentGraphics().DrawImage(image, x, y, frame);
}
void DrawPixmap(const PixmapPtr& pixmap, int x, int y) {
  // A null pixmap is dropped here, before CurrentGraphics could create a canvas for it.
  if (pixmap) CurrentGraphics().DrawPixmap(pixmap, x, y);
}
void DrawText(const std::string& text, double x, double y) {
  CurrentGraphics().DrawText(text, x, y);
}
int TextWidth(const std::string& text) { return CurrentGraphics().TextWidth(text); }
void SetImageFont(const ImageFontPtr& font) { CurrentGraphics().SetImageFont(font); }
void SetRenderImage(const ImagePtr& image) { CurrentGraphics().SetRenderImage(image); }
PixmapPtr GrabPixmap(int x, int y, int width, int height) {
  return CurrentGraphics().GrabPixmap(x, y, width, height);
}
