#pragma once

// The widget of a canvas gadget. Only the .cpp files of this folder include it.

#include <QImage>
#include <QWidget>

#include "platform/gui/gui_p.h"

namespace gui_detail {

// Shows the frames handed over by Flip and reports the mouse. The canvas may be larger than
// its panel and is moved inside it; only the rows the panel shows are kept and painted.
class CanvasWidget : public QWidget {
 public:
  CanvasWidget(Gadget* g, QWidget* parent);

  // The rows [first, first + count) that the parent shows.
  void VisibleRows(int* first, int* count) const;
  // Copies the visible rows of a frame of 32-bit pixels (0xAARRGGBB, alpha ignored).
  void Present(const uint32_t* pixels, int width, int height, int pitchBytes);
  const QImage& Frame() const { return frame_; }
  int FrameTop() const { return frameTop_; }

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

 private:
  void RowsChanged();

  Gadget* g_;
  QImage frame_;      // the visible rows of the last frame
  int frameTop_ = 0;  // the canvas row of the frame's first row
  int wheelRest_ = 0;
};

}  // namespace gui_detail
