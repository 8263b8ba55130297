// Gadgets on Qt widgets: the widgets, creation, geometry with layout rules, visibility.

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QStyleOptionGroupBox>
#include <QTimer>
#include <QWindow>
#include <algorithm>

#include "platform/gui/canvas_widget_p.h"
#include "platform/gui/gui_p.h"
#include "platform/gui/window_fit.h"

namespace gui_detail {

void FitOnScreen(Gadget* g);

namespace {

std::vector<std::unique_ptr<Gadget>>& Registry() {
  static std::vector<std::unique_ptr<Gadget>> all;
  return all;
}

// ---- Widgets ----------------------------------------------------------------------------

class WindowWidget : public QWidget {
 public:
  explicit WindowWidget(Gadget* g) : g_(g) {}
  // The menu bar's height with an entry in it, whether or not its menus exist yet, so that
  // the client area keeps its size when the menus come.
  int BarHeight() const {
    if (!g_->bar) return 0;
    if (barHeight_ == 0) {
      QAction probe(QStringLiteral("X"));
      g_->bar->addAction(&probe);
      barHeight_ = g_->bar->sizeHint().height();
      g_->bar->removeAction(&probe);
    }
    return barHeight_;
  }
  // The menu bar above and the status bar below the client area, which lies in a scroll
  // area between them: where the window is smaller than the client area's least size, the
  // client area keeps that size and scrolls, and the bars stay in sight.
  void LayOut() {
    const int barH = BarHeight();
    const int statusH = g_->status ? g_->status->sizeHint().height() : 0;
    if (g_->bar) g_->bar->setGeometry(0, 0, width(), barH);
    if (g_->status) g_->status->setGeometry(0, height() - statusH, width(), statusH);
    const QSize area(width(), std::max(0, height() - barH - statusH));
    if (scroll) scroll->setGeometry(0, barH, area.width(), area.height());
    if (g_->container) g_->container->resize(ClientSize(area));
  }
  int Extra() const { return BarHeight() + (g_->status ? g_->status->sizeHint().height() : 0); }
  int ScrollBarExtent() const {
    return scroll ? scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll) : 0;
  }
  // Asks for one more fit once the window system has put its frame around the window, when
  // the frame was not known at the fit before showing.
  void SettleFrame(const QMargins& fitted) {
    fitted_ = fitted;
    settling_ = true;
    QTimer::singleShot(1000, this, [this] {
      CheckFrame();
      settling_ = false;
    });
  }

  QScrollArea* scroll = nullptr;

 protected:
  void resizeEvent(QResizeEvent* e) override {
    QWidget::resizeEvent(e);
    LayOut();
    ContainerResized(g_);
    Emit(WindowSize, g_);
    CheckFrame();
  }
  void moveEvent(QMoveEvent* e) override {
    QWidget::moveEvent(e);
    Emit(WindowMove, g_);
    CheckFrame();
  }
  void showEvent(QShowEvent* e) override {
    QWidget::showEvent(e);
    CheckFrame();
  }
  void closeEvent(QCloseEvent* e) override {
    e->ignore();                             // the program decides
    if (isEnabled()) Emit(WindowClose, g_);  // a disabled window takes no input
  }

 private:
  // The client area's size in an area of the window: the part of the area that the scroll
  // bars leave, but never less than the least size.
  QSize ClientSize(QSize area) const {
    const QSize least = g_->clientMin;
    const int bar = ScrollBarExtent();
    bool across = area.width() < least.width();
    bool down = area.height() < least.height();
    if (down && !across) across = area.width() - bar < least.width();
    if (across && !down) down = area.height() - bar < least.height();
    const QSize view(area.width() - (down ? bar : 0), area.height() - (across ? bar : 0));
    return view.expandedTo(least).expandedTo(QSize(0, 0));
  }
  void CheckFrame() {
    if (!settling_ || !windowHandle()) return;
    const QMargins frame = windowHandle()->frameMargins();
    if (frame.isNull() || frame == fitted_) return;
    settling_ = false;
    FitOnScreen(g_);
  }

  Gadget* g_;
  mutable int barHeight_ = 0;
  bool settling_ = false;
  QMargins fitted_;
};

// A window's client area.
class ClientWidget : public QWidget {
 public:
  ClientWidget(Gadget* g, QWidget* parent) : QWidget(parent), g_(g) {}

 protected:
  void resizeEvent(QResizeEvent* e) override {
    QWidget::resizeEvent(e);
    ContainerResized(g_);
  }

 private:
  Gadget* g_;
};

class PanelWidget : public QFrame {
 public:
  PanelWidget(Gadget* g, QWidget* parent) : QFrame(parent), g_(g) {}

 protected:
  void resizeEvent(QResizeEvent* e) override {
    QFrame::resizeEvent(e);
    ContainerResized(g_);
  }
  void paintEvent(QPaintEvent* e) override {
    if (!g_->pictureImage.isNull()) {
      QPainter p(this);
      const QRect inner = contentsRect();
      p.setClipRect(inner);
      if ((g_->pictureFlags & 7) == PixmapCentred) {
        const QPoint at(inner.x() + (inner.width() - g_->pictureImage.width()) / 2,
                        inner.y() + (inner.height() - g_->pictureImage.height()) / 2);
        p.drawImage(at, g_->pictureImage);
      } else {
        p.drawTiledPixmap(inner, QPixmap::fromImage(g_->pictureImage));
      }
    }
    QFrame::paintEvent(e);
  }

 private:
  Gadget* g_;
};

// A group box: its gadgets lie in a client area below the title and inside the frame.
class GroupWidget : public QGroupBox {
 public:
  GroupWidget(Gadget* g, const QString& title, QWidget* parent)
      : QGroupBox(title, parent), client_(new ClientWidget(g, this)) {}
  QWidget* Client() const { return client_; }
  void PlaceClient() {
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    const auto part = [&](QStyle::SubControl sc) {
      return style()->subControlRect(QStyle::CC_GroupBox, &option, sc, this);
    };
    // The client area begins right under the title: the style's contents rectangle keeps a
    // few pixels more above, which would cut off the bottom of gadgets laid out for a box
    // of the title's height plus its client area.
    QRect client = part(QStyle::SC_GroupBoxContents);
    const QRect label = part(QStyle::SC_GroupBoxLabel);
    if (!title().isEmpty() && label.isValid() && label.bottom() + 1 < client.top())
      client.setTop(label.bottom() + 1);
    client_->setGeometry(client);
  }

 protected:
  void resizeEvent(QResizeEvent* e) override {
    QGroupBox::resizeEvent(e);
    PlaceClient();
  }

 private:
  ClientWidget* client_;
};

class LineEdit : public QLineEdit {
 public:
  LineEdit(Gadget* g, QWidget* parent) : QLineEdit(parent), g_(g) {}

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    if (FilterKeyPress(g_, e)) QLineEdit::keyPressEvent(e);
  }
  void focusOutEvent(QFocusEvent* e) override {
    QLineEdit::focusOutEvent(e);
    if (e->reason() != Qt::PopupFocusReason) Emit(GadgetLostFocus, g_);
  }

 private:
  Gadget* g_;
};

class TextArea : public QPlainTextEdit {
 public:
  TextArea(Gadget* g, QWidget* parent) : QPlainTextEdit(parent), g_(g) {}

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    if (FilterKeyPress(g_, e)) QPlainTextEdit::keyPressEvent(e);
  }
  void focusOutEvent(QFocusEvent* e) override {
    QPlainTextEdit::focusOutEvent(e);
    if (e->reason() != Qt::PopupFocusReason) Emit(GadgetLostFocus, g_);
  }

 private:
  Gadget* g_;
};

class ListBox : public QListWidget {
 public:
  ListBox(Gadget* g, QWidget* parent) : QListWidget(parent), g_(g) {}

 protected:
  // A click beside the items clears the selection (and so reports a change).
  void mousePressEvent(QMouseEvent* e) override {
    if (!itemAt(e->position().toPoint())) {
      setFocus(Qt::MouseFocusReason);
      clearSelection();
      return;
    }
    QListWidget::mousePressEvent(e);
  }

 private:
  Gadget* g_;
};

// An up-down control laid out horizontally: the left arrow reports -1, the right one 1.
class StepperWidget : public QWidget {
 public:
  StepperWidget(Gadget* g, QWidget* parent) : QWidget(parent), g_(g) {
    for (int i = 0; i < 2; ++i) {
      auto* b = new QToolButton(this);
      b->setArrowType(i == 0 ? Qt::LeftArrow : Qt::RightArrow);
      b->setFocusPolicy(Qt::StrongFocus);
      b->setAutoRepeat(true);
      QObject::connect(b, &QToolButton::clicked, b, [this, i] { Step(i == 0 ? -1 : 1); });
      buttons_[i] = b;
    }
  }
  void Step(int direction) {
    g_->stepperValue = std::clamp(direction, g_->rangeA, g_->rangeB);
    Emit(GadgetAction, g_, g_->stepperValue);
  }

 protected:
  void resizeEvent(QResizeEvent* e) override {
    QWidget::resizeEvent(e);
    const int half = width() / 2;
    buttons_[0]->setGeometry(0, 0, half, height());
    buttons_[1]->setGeometry(half, 0, width() - half, height());
  }

 private:
  Gadget* g_;
  QToolButton* buttons_[2] = {};
};

// ---- Helpers ----------------------------------------------------------------------------

QWidget* ParentWidget(Gadget* group) {
  if (!group || !group->container) return nullptr;
  return group->container;
}

// Puts a new child widget into its group: placed, below its earlier siblings (so that the
// gadget created first shows on top where gadgets overlap), shown with its group.
void Place(Gadget* g, QWidget* w, int x, int y, int width, int height) {
  g->widget = w;
  w->setProperty(kGadgetProperty, QVariant::fromValue(static_cast<void*>(g)));
  w->setGeometry(x, y, std::max(0, width), std::max(0, height));
  w->lower();
  w->show();
}

}  // namespace

Gadget* NewGadget(int cls, Gadget* group) {
  auto owned = std::make_unique<Gadget>();
  Gadget* g = owned.get();
  g->cls = cls;
  g->group = group;
  g->window = group ? group->window : g;
  if (group) group->children.push_back(g);
  Registry().push_back(std::move(owned));
  return g;
}

// Places a window centred over its group (the screen for a window without one).
void CentreOnGroup(Gadget* g) {
  QWidget* w = g->widget;
  const QRect around = g->group && g->group->widget
                           ? g->group->widget->frameGeometry()
                           : QGuiApplication::primaryScreen()->availableGeometry();
  w->move(around.center().x() - w->width() / 2, around.center().y() - w->height() / 2);
}

// The frame the window system puts around a window. Before it has shown one it may not know
// it yet; the frame of a window of ours that it has shown stands in for it then.
QMargins FrameMargins(QWidget* w) {
  static QMargins seen;
  if (w->windowFlags() & Qt::FramelessWindowHint) return {};
  const QMargins frame = w->windowHandle() ? w->windowHandle()->frameMargins() : QMargins();
  if (frame.isNull()) return seen;
  seen = frame;
  return frame;
}

// Brings a window wholly into the usable area of the screen it opens on (FitWindow): moved
// where it sticks out, made smaller where the area is smaller, with its least size yielding
// to the area; its client area then keeps its own size and scrolls.
void FitOnScreen(Gadget* g) {
  auto* w = static_cast<WindowWidget*>(g->widget.data());
  if (!w) return;
  const QMargins frame = FrameMargins(w);
  const QSize edges(frame.left() + frame.right(), frame.top() + frame.bottom());
  // A window's position is that of its frame, except for a window already made whose frame
  // the window system has not told yet: that one is placed by its client area.
  const bool byClient = w->windowHandle() && w->windowHandle()->frameMargins().isNull();
  const QPoint inset = byClient ? QPoint(frame.left(), frame.top()) : QPoint();
  const QPoint at = w->pos() - inset;
  const QSize outer = w->size() + edges;
  const QSize least = g->clientMin.expandedTo(QSize(1, 1)) + QSize(0, w->Extra()) + edges;
  QScreen* screen = QGuiApplication::screenAt(QRect(at, outer).center());
  if (!screen) screen = QGuiApplication::screenAt(at);
  if (!screen && g->group && g->group->widget) screen = g->group->widget->screen();
  if (!screen) screen = w->screen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  const TWindowFit fit =
      FitWindow({at.x(), at.y(), outer.width(), outer.height()}, least.width(), least.height(),
                {area.x(), area.y(), area.width(), area.height()}, w->ScrollBarExtent());
  const QSize size = QSize(fit.rect.width, fit.rect.height) - edges;
  if (g->style & WindowResizable)
    w->setMinimumSize(QSize(fit.minWidth, fit.minHeight) - edges);
  else
    w->setFixedSize(size);
  w->resize(size);
  if (QPoint(fit.rect.x, fit.rect.y) != at) w->move(QPoint(fit.rect.x, fit.rect.y) + inset);
  w->LayOut();
  ContainerResized(g);
  if (!w->isVisible()) w->SettleFrame(frame);
}

void SyncInner(Gadget* g) {
  if (!g->widget) return;
  if (g->cls == GadgetCanvas)
    static_cast<CanvasWidget*>(g->widget.data())->SyncGeometry();
  else if (g->cls == GadgetPanel && g->style == PanelGroupBox)
    static_cast<GroupWidget*>(g->widget.data())->PlaceClient();
}

}  // namespace gui_detail

using namespace gui_detail;

// ---- Creation ---------------------------------------------------------------------------

TGadget* AsGadget(TEventSource* source) { return dynamic_cast<TGadget*>(source); }

TGadget* CreateWindow(const std::string& title, int x, int y, int width, int height, TGadget* group,
                      int style) {
  InitGui();
  Gadget* parent = Impl(group);
  Gadget* g = NewGadget(GadgetWindow, nullptr);
  g->group = parent;
  g->style = style;
  Qt::WindowFlags flags = (style & WindowTool) ? Qt::Tool : parent ? Qt::Dialog : Qt::Window;
  if (style & WindowTitleBar) {
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    if (!(style & WindowTool)) flags |= Qt::WindowMinimizeButtonHint;
    if (style & WindowResizable) flags |= Qt::WindowMaximizeButtonHint;
  } else {
    flags |= Qt::FramelessWindowHint;
  }
  auto* w = new WindowWidget(g);
  w->setWindowFlags(flags);
  w->setWindowTitle(ToQt(title));
  w->setProperty(kGadgetProperty, QVariant::fromValue(static_cast<void*>(g)));
  g->widget = w;
  if (style & WindowMenuBar) {
    g->bar = new QMenuBar(w);
    g->bar->setNativeMenuBar(false);
  }
  if (style & WindowStatusBar) {
    g->status = new QStatusBar(w);
    g->status->setSizeGripEnabled(style & WindowResizable);
    g->statusLabel = new QLabel(g->status);
    g->status->addWidget(g->statusLabel, 1);
  }
  w->scroll = new QScrollArea(w);
  w->scroll->setFrameShape(QFrame::NoFrame);
  w->scroll->setFocusPolicy(Qt::NoFocus);  // a click beside the gadgets moves no focus
  g->container = new ClientWidget(g, w->scroll);
  g->container->setAutoFillBackground(true);
  w->scroll->setWidget(g->container);
  const int extra = w->Extra();
  if (!(style & WindowResizable)) g->clientMin = QSize(std::max(1, width), std::max(1, height));
  w->resize(std::max(1, width), std::max(1, height) + extra);
  w->LayOut();
  g->laidOutSize = g->container->size();
  // A window of a group stays above it without being its child widget, so that disabling
  // the group does not disable it: the window system keeps a dialog or tool window above its
  // transient parent.
  if (parent && parent->widget) {
    w->winId();
    parent->widget->winId();
    if (w->windowHandle() && parent->widget->windowHandle())
      w->windowHandle()->setTransientParent(parent->widget->windowHandle());
  }
  w->move(x, y);
  if (style & WindowCenter) CentreOnGroup(g);
  FitOnScreen(g);
  if (!(style & WindowHidden)) w->show();
  return g;
}

TGadget* CreatePanel(int x, int y, int width, int height, TGadget* group, int style,
                     const std::string& title) {
  Gadget* parent = Impl(group);
  if (!ParentWidget(parent)) return nullptr;
  Gadget* g = NewGadget(GadgetPanel, parent);
  g->style = style;
  QWidget* w;
  if (style == PanelGroupBox) {
    auto* box = new GroupWidget(g, ToQtMnemonicFree(title), ParentWidget(parent));
    g->container = box->Client();
    w = box;
  } else {
    auto* f = new PanelWidget(g, ParentWidget(parent));
    if (style == PanelSunken) {
      f->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      f->setLineWidth(1);
    }
    g->container = f;
    w = f;
  }
  Place(g, w, x, y, width, height);
  SyncInner(g);
  g->laidOutSize = g->container->size();
  return g;
}

TGadget* CreateButton(const std::string& text, int x, int y, int width, int height, TGadget* group,
                      int style) {
  Gadget* parent = Impl(group);
  if (!ParentWidget(parent)) return nullptr;
  Gadget* g = NewGadget(GadgetButton, parent);
  g->style = style;
  QAbstractButton* b;
  if ((style & 7) == ButtonRadio && !(style & ButtonPushLike)) {
    b = new QRadioButton(ToQtMnemonicFree(text), ParentWidget(parent));
  } else {
    auto* p = new QPushButton(ToQtMnemonicFree(text), ParentWidget(parent));
    if ((style & 7) == ButtonRadio) {
      p->setCheckable(true);
      p->setAutoExclusive(true);
    } else if ((style & 7) == ButtonToggle) {
      p->setCheckable(true);
    }
    if ((style & 7) == ButtonDefault) p->setDefault(true);
    b = p;
  }
  b->setFocusPolicy(Qt::StrongFocus);
  QObject::connect(b, &QAbstractButton::clicked, b, [g] {
    if (!g->dead && !g->fromProgram) Emit(GadgetAction, g);
  });
  Place(g, b, x, y, width, height);
  return g;
}

TGadget* CreateLabel(const std::string& text, int x, int y, int width, int height, TGadget* group,
                     int style) {
  Gadget* parent = Impl(group);
  if (!ParentWidget(parent)) return nullptr;
  Gadget* g = NewGadget(GadgetLabel, parent);
  g->style = style;
  auto* l = new QLabel(ToQt(text), ParentWidget(parent));
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  Qt::Alignment a = Qt::AlignTop;
  a |= (style & LabelCenter)  ? Qt::AlignHCenter
       : (style & LabelRight) ? Qt::AlignRight
                              : Qt::AlignLeft;
  l->setAlignment(a);
  if (style & LabelSunken) l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Place(g, l, x, y, width, height);
  return g;
}

TGadget* CreateTextField(const std::string& text, int x, int y, int width, int height,
                         TGadget* group, int style) {
  Gadget* parent = Impl(group);
  if (!ParentWidget(parent)) return nullptr;
  Gadget* g = NewGadget(GadgetTextField, parent);
  g->style = style;
  auto* e = new LineEdit(g, ParentWidget(parent));
  e->setText(ToQt(text));
  e->setFocusPolicy(Qt::StrongFocus);
  QObject::connect(e, &QLineEdit::textEdited, e, [g] {
    if (!g->dead && !g->fromProgram) Emit(GadgetAction, g);
  });
  Place(g, e, x, y, width, height);
  return g;
}

TGadget* CreateTextArea(const std::string& text, int x, int y, int width, int height,
                        TGadget* group, int style) {
  Gadget* parent = Impl(group);
  if (!ParentWidget(parent)) return nullptr;
  Gadget* g = NewGadget(GadgetTextArea, parent);
  g->style = style;
  auto* e = new TextArea(g, ParentWidget(parent));
  e->setPlainText(ToQt(text));
  e->setFocusPolicy(Qt::StrongFocus);
  e->setTabChangesFocus(true);
  QObject::connect(e, &QPlainTextEdit::textChanged, e, [g] {
    if (!g->dead && !g->fromProgram) Emit(GadgetAction, g);
  });
  Place(g, e, x, y, width, height);
  return g;
}

TGadget* CreateListBox(int x, int y, int width, int height, TGadget* group, int style) {
  Gadget* parent = Impl(group);
  if (!ParentWidget(parent)) return nullptr;
  Gadget* g = NewGadget(GadgetListBox, parent);
  g->style = style;
  auto* l = new ListBox(g, ParentWidget(parent));
  l->setSelectionMode(QAbstractItemView::SingleSelection);
  l->setFocusPolicy(Qt::StrongFocus);
  l->setWordWrap(true);
  l->setTextElideMode(Qt::ElideNone);
  l->setResizeMode(QListView::Adjust);
  l->setSpacing(2);
  QObject::connect(l, &QListWidget::itemSelectionChanged, l, [g] {
    if (!g->dead && !g->fromProgram) Emit(GadgetSelect, g);
  });
  QObject::connect(l, &QListWidget::itemDoubleClicked, l, [g] {
    if (!g->dead && !g->fromProgram) Emit(GadgetAction, g);
  });
  Place(g, l, x, y, width, height);
  return g;
}

TGadget* CreateSlider(int x, int y, int width, int height, TGadget* group, int style) {
  Gadget* parent = Impl(group);
  if (!ParentWidget(parent)) return nullptr;
  Gadget* g = NewGadget(GadgetSlider, parent);
  g->style = style;
  QWidget* w;
  if (style == SliderStepper) {
    g->rangeA = -1;
    g->rangeB = 1;
    w = new StepperWidget(g, ParentWidget(parent));
  } else {
    QAbstractSlider* s;
    if (style == SliderScrollBar) {
      s = new QScrollBar(Qt::Vertical, ParentWidget(parent));
      s->setRange(0, 0);
    } else {
      s = new QSlider(Qt::Horizontal, ParentWidget(parent));
      s->setRange(0, 100);
    }
    s->setFocusPolicy(Qt::StrongFocus);
    QObject::connect(s, &QAbstractSlider::valueChanged, s, [g](int v) {
      if (!g->dead && !g->fromProgram) Emit(GadgetAction, g, v);
    });
    w = s;
  }
  Place(g, w, x, y, width, height);
  return g;
}

TGadget* CreateCanvas(int x, int y, int width, int height, TGadget* group, int style) {
  Gadget* parent = Impl(group);
  if (!ParentWidget(parent)) return nullptr;
  Gadget* g = NewGadget(GadgetCanvas, parent);
  g->style = style;
  auto* c = new CanvasWidget(g, ParentWidget(parent));
  Place(g, c, x, y, width, height);
  SyncInner(g);
  return g;
}

void FreeGadget(TGadget* gadget) {
  Gadget* g = Impl(gadget);
  if (!g) return;
  for (Gadget* child : g->children) FreeGadget(child);
  // The record stays (events may still name it); only the widget goes.
  g->dead = true;
  Events().Forget(g);
  if (g->cls == GadgetMenuItem) {
    if (g->menu)
      delete g->menu.data();  // takes its entry in the parent menu along
    else if (g->action)
      delete g->action.data();
  } else if (g->widget) {
    g->widget->hide();
    g->widget->deleteLater();
  }
}

// ---- Windows and geometry ---------------------------------------------------------------

void SetMinWindowSize(TGadget* window, int width, int height) {
  Gadget* g = Impl(window);
  if (!g || g->cls != GadgetWindow || !(g->style & WindowResizable)) return;
  g->clientMin = QSize(std::max(0, width), std::max(0, height));
  FitOnScreen(g);
}

void SetStatusText(TGadget* window, const std::string& text) {
  Gadget* g = Impl(window);
  if (g && g->statusLabel) g->statusLabel->setText(ToQt(text));
}

void SetGadgetShape(TGadget* gadget, int x, int y, int width, int height) {
  Gadget* g = Impl(gadget);
  if (!g || !g->widget || g->cls == GadgetMenuItem) return;
  width = std::max(0, width);
  height = std::max(0, height);
  if (g->cls == GadgetWindow) {
    auto* w = static_cast<WindowWidget*>(g->widget.data());
    const int extra = w->Extra();
    if (!(g->style & WindowResizable)) {
      g->clientMin = QSize(width, height);
      w->setFixedSize(width, height + extra);
    }
    w->move(x, y);
    w->resize(width, height + extra);
    w->LayOut();
  } else {
    g->widget->setGeometry(x, y, width, height);
    SyncInner(g);
  }
  ContainerResized(g);
}

int GadgetX(TGadget* gadget) {
  Gadget* g = Impl(gadget);
  return g && g->widget ? g->widget->x() : 0;
}
int GadgetY(TGadget* gadget) {
  Gadget* g = Impl(gadget);
  return g && g->widget ? g->widget->y() : 0;
}
int GadgetWidth(TGadget* gadget) {
  Gadget* g = Impl(gadget);
  if (!g || !g->widget) return 0;
  return g->cls == GadgetWindow ? g->container->width() : g->widget->width();
}
int GadgetHeight(TGadget* gadget) {
  Gadget* g = Impl(gadget);
  if (!g || !g->widget) return 0;
  return g->cls == GadgetWindow ? g->container->height() : g->widget->height();
}

void SetGadgetLayout(TGadget* gadget, int left, int right, int top, int bottom) {
  Gadget* g = Impl(gadget);
  if (!g) return;
  g->hasLayout = true;
  g->layoutLeft = left;
  g->layoutRight = right;
  g->layoutTop = top;
  g->layoutBottom = bottom;
  if (g->group && g->group->container) g->group->laidOutSize = g->group->container->size();
}

void ShowGadget(TGadget* gadget) {
  Gadget* g = Impl(gadget);
  if (!g) return;
  if (g->cls == GadgetMenuItem) {
    if (g->action) g->action->setVisible(true);
    return;
  }
  if (!g->widget) return;
  if (g->cls == GadgetWindow && g->widget->isHidden()) {
    if (g->style & WindowCenter) CentreOnGroup(g);  // over its group where that is now
    FitOnScreen(g);
  }
  g->widget->show();
  if (g->cls == GadgetWindow) {
    g->widget->raise();
    g->widget->activateWindow();
  }
}

void HideGadget(TGadget* gadget) {
  Gadget* g = Impl(gadget);
  if (!g) return;
  if (g->cls == GadgetMenuItem) {
    if (g->action) g->action->setVisible(false);
  } else if (g->widget) {
    g->widget->hide();
  }
}

bool GadgetVisible(TGadget* gadget) {
  Gadget* g = Impl(gadget);
  if (!g) return false;
  if (g->cls == GadgetMenuItem) return g->action && g->action->isVisible();
  return g->widget && !g->widget->isHidden();
}

void EnableGadget(TGadget* gadget) {
  Gadget* g = Impl(gadget);
  if (!g) return;
  if (g->cls == GadgetMenuItem) return EnableMenu(g);
  if (g->widget) g->widget->setEnabled(true);
}

void DisableGadget(TGadget* gadget) {
  Gadget* g = Impl(gadget);
  if (!g) return;
  if (g->cls == GadgetMenuItem) return DisableMenu(g);
  if (g->widget) g->widget->setEnabled(false);
}

bool GadgetEnabled(TGadget* gadget) {
  Gadget* g = Impl(gadget);
  if (!g) return false;
  if (g->cls == GadgetMenuItem) return g->wantEnabled;
  return g->widget && g->widget->isEnabled();
}
