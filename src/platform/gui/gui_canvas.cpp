// The canvas gadget: presents the graphics context's frames and reports the mouse.

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

#include "platform/gui/canvas_widget_p.h"

namespace gui_detail {

CanvasWidget::CanvasWidget(Gadget* g, QWidget* parent)
    : QWidget(parent), g_(g), graphics_(std::make_shared<TGraphics>(0, 0)) {
  setMouseTracking(true);
  setFocusPolicy(Qt::ClickFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  // A resize of the parent changes which rows are visible without moving or resizing the canvas,
  // so the parent's events are watched too.
  if (parent) parent->installEventFilter(this);
  // The presenter records the band of rows the flipped frame covers and repaints only that band;
  // paintEvent reads presentedTop_ and presentedBottom_.
  graphics_->SetPresenter([this](const TPixmap&, int first, int end) {
    presentedTop_ = first;
    presentedBottom_ = end;
    update(0, first, width(), std::max(0, end - first));
  });
}

CanvasWidget::~CanvasWidget() {
  // The graphics context is shared with callers of CanvasGraphics and can outlive this widget,
  // while the presenter captures this, so it is cleared here.
  if (graphics_) graphics_->SetPresenter(nullptr);
}

// Example: a canvas 1000 high at y -200 in a parent 300 high gives top clamp(200, 0, 1000) = 200
// and bottom clamp(500, 200, 1000) = 500, so first 200 and count 300.
void CanvasWidget::VisibleRows(int* first, int* count) const {
  const int parentH = parentWidget() ? parentWidget()->height() : height();
  const int top = std::clamp(-y(), 0, height());
  const int bottom = std::clamp(parentH - y(), top, height());
  *first = top;
  *count = bottom - top;
}

void CanvasWidget::RowsChanged() {
  int first = 0, count = 0;
  VisibleRows(&first, &count);
  graphics_->SetVisibleRows(first, first + count);
}

void CanvasWidget::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  const TPixmap& front = graphics_->FrontBuffer();
  const QRect want = e->rect();
  const int top = std::max(want.top(), presentedTop_);
  // e->rect().bottom() is inclusive, hence the + 1; the band is also cut to the presented rows and
  // to the frame's height.
  const int bottom = std::min({want.bottom() + 1, presentedBottom_, front.height});
  if (front.pixels && bottom > top && front.width > 0) {
    // Rows of the front frame wrapped as they are, without a copy.
    const QImage rows(front.pixels + static_cast<ptrdiff_t>(top) * front.pitch, front.width,
                      bottom - top, front.pitch, QImage::Format_RGB32);
    p.drawImage(QPoint(0, top), rows);
  }
  // What no flipped frame covers stays black.
  const QRegion covered(0, top, front.width, std::max(0, bottom - top));
  // This covers the rest of the asked rectangle, including any columns right of front.width.
  for (const QRect& r : QRegion(want).subtracted(covered)) p.fillRect(r, Qt::black);
}

void CanvasWidget::SyncGeometry() {
  if (graphics_->Width() != width() || graphics_->Height() != height()) {
    graphics_->Resize(width(), height());
    // No rows exist yet at the new size, so the canvas paints black until the next Flip, and
    // GadgetPaint asks the program to draw again.
    presentedTop_ = presentedBottom_ = 0;
    RowsChanged();
    Emit(GadgetPaint, g_);
    return;
  }
  RowsChanged();
}

void CanvasWidget::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  SyncGeometry();
}

void CanvasWidget::moveEvent(QMoveEvent* e) {
  QWidget::moveEvent(e);
  RowsChanged();
}

bool CanvasWidget::eventFilter(QObject* watched, QEvent* e) {
  if (watched == parentWidget() && e->type() == QEvent::Resize) RowsChanged();
  // Returning false leaves the parent's own handling of the event untouched.
  return false;
}

namespace {
// Buttons other than these three give 0, and the callers then emit no event.
int ButtonNumber(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton:
      return 1;
    case Qt::RightButton:
      return 2;
    case Qt::MiddleButton:
      return 3;
    default:
      return 0;
  }
}
}  // namespace

void CanvasWidget::mousePressEvent(QMouseEvent* e) {
  // The click gives the canvas keyboard focus before MouseDown goes out.
  setFocus(Qt::MouseFocusReason);
  const QPoint at = e->position().toPoint();
  if (int b = ButtonNumber(e->button())) Emit(MouseDown, g_, b, at.x(), at.y());
}

void CanvasWidget::mouseReleaseEvent(QMouseEvent* e) {
  const QPoint at = e->position().toPoint();
  if (int b = ButtonNumber(e->button())) Emit(MouseUp, g_, b, at.x(), at.y());
}

void CanvasWidget::mouseMoveEvent(QMouseEvent* e) {
  const QPoint at = e->position().toPoint();
  SetPolledMouse(at.x(), at.y());
  Emit(MouseMove, g_, 0, at.x(), at.y());
}

void CanvasWidget::wheelEvent(QWheelEvent* e) {
  // Whole notches of 120; fine-grained wheels add up until a notch is complete.
  wheelRest_ += e->angleDelta().y();
  // Division truncates toward zero: three deltas of 40 give rest 120, one notch and rest 0; a
  // delta of -250 gives -2 notches and keeps -10.
  const int notches = wheelRest_ / 120;
  wheelRest_ -= notches * 120;
  const QPoint at = e->position().toPoint();
  if (notches) Emit(MouseWheel, g_, notches, at.x(), at.y());
  e->accept();
}

void CanvasWidget::enterEvent(QEnterEvent*) { Emit(MouseEnter, g_); }
void CanvasWidget::leaveEvent(QEvent*) { Emit(MouseLeave, g_); }

}  // namespace gui_detail

using namespace gui_detail;

namespace {
// Gives nullptr for a freed gadget, a gadget of another class, or one whose widget no longer
// exists.
CanvasWidget* CanvasOf(TGadget* gadget) {
  Gadget* g = Impl(gadget);
  if (!g || g->cls != GadgetCanvas || !g->widget) return nullptr;
  return static_cast<CanvasWidget*>(g->widget.data());
}
}  // namespace

GraphicsPtr CanvasGraphics(TGadget* canvas) {
  CanvasWidget* c = CanvasOf(canvas);
  return c ? c->Graphics() : nullptr;
}

void CanvasVisibleRows(TGadget* canvas, int* first, int* count) {
  *first = *count = 0;
  if (CanvasWidget* c = CanvasOf(canvas)) c->VisibleRows(first, count);
}
