#pragma once

// The widget of a canvas gadget. Only the .cpp files of this folder include it.

#include <QImage>
#include <QWidget>

#include "platform/canvas/canvas.h"
#include "platform/gui/gui_p.h"

namespace gui_detail {

// Owns the canvas's graphics context, shows the frames its Flip hands over (painting from
// the front frame, which stays unchanged until the next Flip) and reports the mouse. The canvas may
// be larger than its panel and is moved inside it; only the rows the panel shows are kept and
// painted.
class CanvasWidget : public QWidget {
 public:
  CanvasWidget(Gadget* g, QWidget* parent);

  ~CanvasWidget() override;

  // Brings the graphics context to the widget's size (which clears it and asks for a paint)
  // and to the rows the parent shows. Runs at once on every geometry change, also while the
  // widget is hidden and Qt holds its resize events back.
  void SyncGeometry();

  // The rows [first, first + count) that the parent shows.
  void VisibleRows(int* first, int* count) const;
  const GraphicsPtr& Graphics() const { return graphics_; }
  // The rows of the front frame that the last Flip presented.
  int PresentedTop() const { return presentedTop_; }
  int PresentedBottom() const { return presentedBottom_; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void RowsChanged();

  Gadget* g_;
  GraphicsPtr graphics_;
  int presentedTop_ = 0, presentedBottom_ = 0;
  int wheelRest_ = 0;
};

}  // namespace gui_detail
