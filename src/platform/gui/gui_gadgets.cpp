// Gadgets on Qt widgets: creation, geometry with layout rules, texts, colours, fonts,
// pictures, buttons, sliders, lists and text gadgets with their key filters.

#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTextBlock>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "platform/gui/canvas_widget_p.h"
#include "platform/gui/gui_p.h"

namespace gui_detail {
namespace {

std::vector<std::unique_ptr<Gadget>>& Registry() {
  static std::vector<std::unique_ptr<Gadget>> all;
  return all;
}

const char* kGadgetProperty = "velmoraGadget";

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
  void LayOut() {
    const int barH = BarHeight();
    const int statusH = g_->status ? g_->status->sizeHint().height() : 0;
    if (g_->bar) g_->bar->setGeometry(0, 0, width(), barH);
    if (g_->status) g_->status->setGeometry(0, height() - statusH, width(), statusH);
    if (g_->container) g_->container->setGeometry(0, barH, width(), height() - barH - statusH);
  }
  int Extra() const { return BarHeight() + (g_->status ? g_->status->sizeHint().height() : 0); }

 protected:
  void resizeEvent(QResizeEvent* e) override {
    QWidget::resizeEvent(e);
    LayOut();
    ContainerResized(g_);
    Emit(WindowSize, g_);
  }
  void moveEvent(QMoveEvent* e) override {
    QWidget::moveEvent(e);
    Emit(WindowMove, g_);
  }
  void closeEvent(QCloseEvent* e) override {
    e->ignore();  // the program decides
    Emit(WindowClose, g_);
  }

 private:
  Gadget* g_;
  mutable int barHeight_ = 0;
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

class GroupWidget : public QGroupBox {
 public:
  GroupWidget(Gadget* g, const QString& title, QWidget* parent) : QGroupBox(title, parent), g_(g) {}

 protected:
  void resizeEvent(QResizeEvent* e) override {
    QGroupBox::resizeEvent(e);
    ContainerResized(g_);
  }

 private:
  Gadget* g_;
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

QWidget* ColourTarget(Gadget* g) { return g->cls == GadgetWindow ? g->container : g->widget; }

bool IsTextInput(const Gadget* g) {
  return g->cls == GadgetTextField || g->cls == GadgetTextArea || g->cls == GadgetListBox;
}

void SetFontOf(QWidget* w, const TGuiFont& font) {
  QFont f;
  switch (font.type) {
    case FontMonospaced:
      f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
      break;
    case FontSansSerif:
      f = QFont(QStringLiteral("Sans Serif"));
      f.setStyleHint(QFont::SansSerif);
      break;
    default:
      f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
      break;
  }
  if (font.points > 0) f.setPointSizeF(font.points);
  f.setBold(font.style & FontBold);
  f.setItalic(font.style & FontItalic);
  w->setFont(f);
}

}  // namespace

// ---- Shared helpers ---------------------------------------------------------------------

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

Gadget* Impl(TGadget* gadget) {
  auto* g = static_cast<Gadget*>(gadget);
  return g && !g->dead ? g : nullptr;
}

Gadget* GadgetOfWidget(const QWidget* w) {
  for (; w; w = w->parentWidget()) {
    const QVariant v = w->property(kGadgetProperty);
    if (v.isValid()) {
      auto* g = static_cast<Gadget*>(v.value<void*>());
      return g && !g->dead ? g : nullptr;
    }
  }
  return nullptr;
}

void Emit(int id, TEventSource* source, int data, int x, int y) {
  TEvent e;
  e.id = id;
  e.source = source;
  e.data = data;
  e.x = x;
  e.y = y;
  Events().Emit(e);
}

QString ToQt(const std::string& text) {
  QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return s;
}

QString ToQtMnemonicFree(const std::string& text) {
  QString s = ToQt(text);
  s.replace(QLatin1Char('&'), QStringLiteral("&&"));
  return s;
}

std::string FromQt(const QString& text) { return text.toStdString(); }

QImage ImageOfPixmap(const TPixmap& pic) {
  QImage::Format f = QImage::Format_Invalid;
  switch (pic.format) {
    case PF_I8:
      f = QImage::Format_Grayscale8;
      break;
    case PF_A8:
      f = QImage::Format_Alpha8;
      break;
    case PF_BGR888:
      f = QImage::Format_BGR888;
      break;
    case PF_RGB888:
      f = QImage::Format_RGB888;
      break;
    case PF_BGRA8888:
      f = QImage::Format_ARGB32;
      break;  // B, G, R, A bytes
    case PF_RGBA8888:
      f = QImage::Format_RGBA8888;
      break;
    default:
      return {};
  }
  if (!pic.pixels || pic.width <= 0 || pic.height <= 0) return {};
  return QImage(pic.pixels, pic.width, pic.height, pic.pitch, f).copy();
}

int KeyCodeOf(int key) {
  switch (key) {
    case Qt::Key_Backspace:
      return KeyBackspace;
    case Qt::Key_Tab:
      return KeyTab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return KeyReturn;
    case Qt::Key_Shift:
      return 16;
    case Qt::Key_Control:
      return 17;
    case Qt::Key_Alt:
      return 18;
    case Qt::Key_Escape:
      return KeyEscape;
    case Qt::Key_Space:
      return KeySpace;
    case Qt::Key_PageUp:
      return KeyPageUp;
    case Qt::Key_PageDown:
      return KeyPageDown;
    case Qt::Key_End:
      return KeyEnd;
    case Qt::Key_Home:
      return KeyHome;
    case Qt::Key_Left:
      return KeyArrowLeft;
    case Qt::Key_Up:
      return KeyArrowUp;
    case Qt::Key_Right:
      return KeyArrowRight;
    case Qt::Key_Down:
      return KeyArrowDown;
    case Qt::Key_Insert:
      return KeyInsert;
    case Qt::Key_Delete:
      return KeyDelete;
    default:
      break;
  }
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return key;  // '0'..'9'
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return key;  // 'A'..'Z'
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 112 + (key - Qt::Key_F1);
  return key < 256 ? key : 0;
}

bool FilterKeyPress(Gadget* g, QKeyEvent* e) {
  if (!g->filter) return true;
  GadgetFilter filter = g->filter;  // the filter may replace itself
  void* context = g->filterContext;
  TEvent down;
  down.id = KeyDown;
  down.source = g;
  down.data = KeyCodeOf(e->key());
  down.mods = static_cast<int>(e->modifiers());
  if (!filter(down, context)) return false;
  if (g->dead) return false;
  // The character the key types, if any. Backspace and Delete type none; Enter types 13.
  int ch = 0;
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    ch = 13;
  } else if (e->key() != Qt::Key_Backspace && e->key() != Qt::Key_Delete &&
             !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    const QString t = e->text();
    if (!t.isEmpty()) {
      const uint code = t.toUcs4().value(0);
      if (code >= 32 && code != 127) ch = static_cast<int>(code);
    }
  }
  if (ch == 0) return true;
  TEvent typed = down;
  typed.id = KeyChar;
  typed.data = ch;
  return filter(typed, context) != 0;
}

void SyncCanvas(Gadget* g) {
  if (g->cls == GadgetCanvas && g->widget)
    static_cast<CanvasWidget*>(g->widget.data())->SyncGeometry();
}

void ContainerResized(Gadget* c) {
  if (!c || !c->container) return;
  const QSize now = c->container->size();
  const QSize before = c->laidOutSize;
  c->laidOutSize = now;
  if (!before.isValid() || before == now) return;
  const int dx = now.width() - before.width();
  const int dy = now.height() - before.height();
  for (Gadget* child : c->children) {
    if (child->dead || !child->hasLayout || !child->widget || child->cls == GadgetWindow) continue;
    QRect r = child->widget->geometry();
    if (child->layoutRight) {
      if (child->layoutLeft)
        r.setWidth(std::max(0, r.width() + dx));
      else
        r.moveLeft(r.x() + dx);
    }
    if (child->layoutBottom) {
      if (child->layoutTop)
        r.setHeight(std::max(0, r.height() + dy));
      else
        r.moveTop(r.y() + dy);
    }
    child->widget->setGeometry(r);
    SyncCanvas(child);
    ContainerResized(child);  // at once, also while hidden
  }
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
  Qt::WindowFlags flags = (style & WindowTool) ? Qt::Tool : Qt::Window;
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
  g->container = new ClientWidget(g, w);
  g->container->setAutoFillBackground(true);
  const int extra = w->Extra();
  w->resize(std::max(1, width), std::max(1, height) + extra);
  if (style & WindowResizable)
    w->setMinimumSize(1, extra + 1);
  else
    w->setFixedSize(std::max(1, width), std::max(1, height) + extra);
  w->LayOut();
  g->laidOutSize = g->container->size();
  // A window of a group stays above it without being its child widget, so that disabling
  // the group does not disable it.
  if (parent && parent->widget) {
    w->winId();
    parent->widget->winId();
    if (w->windowHandle() && parent->widget->windowHandle())
      w->windowHandle()->setTransientParent(parent->widget->windowHandle());
  }
  if (style & WindowCenter) {
    QRect around = parent && parent->widget ? parent->widget->frameGeometry()
                                            : QGuiApplication::primaryScreen()->availableGeometry();
    x = around.center().x() - w->width() / 2;
    y = around.center().y() - w->height() / 2;
  }
  w->move(x, y);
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
    w = new GroupWidget(g, ToQtMnemonicFree(title), ParentWidget(parent));
  } else {
    auto* f = new PanelWidget(g, ParentWidget(parent));
    if (style == PanelSunken) {
      f->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      f->setLineWidth(1);
    }
    w = f;
  }
  g->container = w;
  Place(g, w, x, y, width, height);
  g->laidOutSize = w->size();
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
  c->SyncGeometry();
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
  if (!g || g->cls != GadgetWindow) return;
  auto* w = static_cast<WindowWidget*>(g->widget.data());
  if (g->style & WindowResizable) w->setMinimumSize(width, height + w->Extra());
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
    if (!(g->style & WindowResizable)) w->setFixedSize(width, height + extra);
    w->move(x, y);
    w->resize(width, height + extra);
    w->LayOut();
  } else {
    g->widget->setGeometry(x, y, width, height);
    SyncCanvas(g);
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

// ---- Texts, colours, fonts, pictures ----------------------------------------------------

void SetGadgetText(TGadget* gadget, const std::string& text) {
  Gadget* g = Impl(gadget);
  if (!g) return;
  if (g->cls == GadgetMenuItem) return SetMenuText(g, text);
  if (!g->widget) return;
  ProgramChange change(g);
  switch (g->cls) {
    case GadgetWindow:
      g->widget->setWindowTitle(ToQt(text));
      break;
    case GadgetButton:
      static_cast<QAbstractButton*>(g->widget.data())->setText(ToQtMnemonicFree(text));
      break;
    case GadgetLabel:
      static_cast<QLabel*>(g->widget.data())->setText(ToQt(text));
      break;
    case GadgetTextField:
      static_cast<QLineEdit*>(g->widget.data())->setText(ToQt(text));
      break;
    case GadgetTextArea:
      static_cast<QPlainTextEdit*>(g->widget.data())->setPlainText(ToQt(text));
      break;
    case GadgetPanel:
      if (auto* box = dynamic_cast<QGroupBox*>(g->widget.data()))
        box->setTitle(ToQtMnemonicFree(text));
      break;
    default:
      break;
  }
}

std::string GadgetText(TGadget* gadget) {
  Gadget* g = Impl(gadget);
  if (!g) return {};
  if (g->cls == GadgetMenuItem) return g->text;
  if (!g->widget) return {};
  switch (g->cls) {
    case GadgetWindow:
      return FromQt(g->widget->windowTitle());
    case GadgetButton: {
      QString t = static_cast<QAbstractButton*>(g->widget.data())->text();
      t.replace(QStringLiteral("&&"), QStringLiteral("&"));
      return FromQt(t);
    }
    case GadgetLabel:
      return FromQt(static_cast<QLabel*>(g->widget.data())->text());
    case GadgetTextField:
      return FromQt(static_cast<QLineEdit*>(g->widget.data())->text());
    case GadgetTextArea:
      return FromQt(static_cast<QPlainTextEdit*>(g->widget.data())->toPlainText());
    case GadgetPanel:
      if (auto* box = dynamic_cast<QGroupBox*>(g->widget.data())) return FromQt(box->title());
      return {};
    default:
      return {};
  }
}

void SetGadgetColor(TGadget* gadget, int r, int g_, int b) {
  Gadget* g = Impl(gadget);
  if (!g) return;
  QWidget* w = ColourTarget(g);
  if (!w) return;
  const QColor c(std::clamp(r, 0, 255), std::clamp(g_, 0, 255), std::clamp(b, 0, 255));
  QPalette p = w->palette();
  if (g->cls == GadgetButton) {
    p.setColor(QPalette::Button, c);
  } else if (IsTextInput(g)) {
    p.setColor(QPalette::Base, c);
  } else {
    p.setColor(QPalette::Window, c);
    w->setAutoFillBackground(true);
  }
  w->setPalette(p);
  g->backgroundSet = true;
  w->update();
}

void SetGadgetTextColor(TGadget* gadget, int r, int g_, int b) {
  Gadget* g = Impl(gadget);
  if (!g) return;
  QWidget* w = ColourTarget(g);
  if (!w) return;
  const QColor c(std::clamp(r, 0, 255), std::clamp(g_, 0, 255), std::clamp(b, 0, 255));
  QPalette p = w->palette();
  p.setColor(QPalette::WindowText, c);
  p.setColor(QPalette::ButtonText, c);
  p.setColor(QPalette::Text, c);
  w->setPalette(p);
  w->update();
}

void RemoveGadgetColor(TGadget* gadget) {
  Gadget* g = Impl(gadget);
  if (!g) return;
  QWidget* w = ColourTarget(g);
  if (!w) return;
  const QPalette standard = QApplication::palette(w);
  QPalette p = w->palette();
  for (auto role : {QPalette::Button, QPalette::Base, QPalette::Window})
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
      p.setColor(group, role, standard.color(group, role));
  w->setPalette(p);
  if (g->cls != GadgetWindow) w->setAutoFillBackground(false);
  g->backgroundSet = false;
  w->update();
}

TGuiFont LookupGuiFont(int type, double points, int style) { return {type, points, style}; }

void SetGadgetFont(TGadget* gadget, const TGuiFont& font) {
  Gadget* g = Impl(gadget);
  if (g && g->widget) SetFontOf(g->widget, font);
}

void SetGadgetPixmap(TGadget* gadget, PixmapPtr picture, int flags) {
  Gadget* g = Impl(gadget);
  if (!g || !g->widget) return;
  g->picture = picture;
  g->pictureFlags = flags;
  g->pictureImage = picture ? ImageOfPixmap(*picture) : QImage();
  if (g->cls == GadgetButton) {
    auto* b = static_cast<QAbstractButton*>(g->widget.data());
    if (g->pictureImage.isNull()) {
      b->setIcon(QIcon());
    } else {
      b->setIcon(QIcon(QPixmap::fromImage(g->pictureImage)));
      b->setIconSize(g->pictureImage.size());
      if (flags == PixmapButtonIcon) {
        ProgramChange change(g);
        b->setText(QString());
      }
    }
  }
  g->widget->update();
}

PixmapPtr LoadIconStrip(const std::string& url) { return LoadPixmapFromUrl(url); }

PixmapPtr PixmapFromIconStrip(const PixmapPtr& strip, int index) {
  if (!strip || strip->height <= 0 || index < 0) return nullptr;
  const int side = strip->height;
  if ((index + 1) * side > strip->width) return nullptr;
  return strip->Window(index * side, 0, side, side)->Copy();
}

// ---- Buttons, extras, focus -------------------------------------------------------------

void SetButtonState(TGadget* button, int state) {
  Gadget* g = Impl(button);
  if (!g || g->cls != GadgetButton || !g->widget) return;
  ProgramChange change(g);
  auto* b = static_cast<QAbstractButton*>(g->widget.data());
  if (b->isCheckable()) b->setChecked(state != 0);
}

int ButtonState(TGadget* button) {
  Gadget* g = Impl(button);
  if (!g || g->cls != GadgetButton || !g->widget) return 0;
  return static_cast<QAbstractButton*>(g->widget.data())->isChecked() ? 1 : 0;
}

void SetGadgetExtra(TGadget* gadget, const std::string& extra) {
  if (Gadget* g = Impl(gadget)) g->extra = extra;
}

std::string GadgetExtra(TGadget* gadget) {
  Gadget* g = Impl(gadget);
  return g ? g->extra : std::string();
}

TGadget* GadgetGroup(TGadget* gadget) {
  Gadget* g = Impl(gadget);
  return g ? g->group : nullptr;
}

int GadgetClassOf(TGadget* gadget) {
  Gadget* g = Impl(gadget);
  return g ? g->cls : 0;
}

TGadget* ActiveGadget() {
  QWidget* active = QApplication::activeWindow();
  QWidget* w = QApplication::focusWidget();
  if (!w && active) w = active->focusWidget();
  // An active window in which no gadget has the focus holds the focus itself.
  if (!w) w = active;
  return GadgetOfWidget(w);
}

void ActivateGadget(TGadget* gadget) {
  Gadget* g = Impl(gadget);
  if (!g || !g->widget) return;
  if (g->cls == GadgetWindow) {
    g->widget->activateWindow();
    return;
  }
  g->widget->setFocus(Qt::OtherFocusReason);
}

// ---- Sliders ----------------------------------------------------------------------------

void SetSliderRange(TGadget* slider, int a, int b) {
  Gadget* g = Impl(slider);
  if (!g || g->cls != GadgetSlider || !g->widget) return;
  ProgramChange change(g);
  g->rangeA = a;
  g->rangeB = b;
  if (g->style == SliderStepper) {
    if (g->rangeB < g->rangeA) g->rangeB = g->rangeA;
    g->stepperValue = std::clamp(g->stepperValue, g->rangeA, g->rangeB);
    return;
  }
  auto* s = static_cast<QAbstractSlider*>(g->widget.data());
  if (g->style == SliderScrollBar) {
    // a is the visible part, b the total: the value runs from 0 to total - visible.
    const int visible = std::max(0, a);
    s->setRange(0, std::max(0, b - visible));
    s->setPageStep(std::max(1, visible));
    s->setSingleStep(std::max(1, visible / 20));
  } else {
    s->setRange(a, std::max(a, b));
    s->setPageStep(std::max(1, (b - a) / 10));
  }
}

void SetSliderValue(TGadget* slider, int value) {
  Gadget* g = Impl(slider);
  if (!g || g->cls != GadgetSlider || !g->widget) return;
  ProgramChange change(g);
  if (g->style == SliderStepper) {
    g->stepperValue = std::clamp(value, g->rangeA, g->rangeB);
    return;
  }
  static_cast<QAbstractSlider*>(g->widget.data())->setValue(value);  // clamps to the range
}

int SliderValue(TGadget* slider) {
  Gadget* g = Impl(slider);
  if (!g || g->cls != GadgetSlider || !g->widget) return 0;
  if (g->style == SliderStepper) return g->stepperValue;
  return static_cast<QAbstractSlider*>(g->widget.data())->value();
}

// ---- List boxes -------------------------------------------------------------------------

namespace {
QListWidget* ListOf(TGadget* gadget) {
  Gadget* g = Impl(gadget);
  if (!g || g->cls != GadgetListBox || !g->widget) return nullptr;
  return static_cast<QListWidget*>(g->widget.data());
}
QListWidgetItem* ItemOf(TGadget* gadget, int index) {
  QListWidget* l = ListOf(gadget);
  return l && index >= 0 && index < l->count() ? l->item(index) : nullptr;
}
}  // namespace

int InsertGadgetItem(TGadget* list, int index, const std::string& text, const std::string& extra) {
  QListWidget* l = ListOf(list);
  if (!l) return -1;
  ProgramChange change(Impl(list));
  if (index < 0 || index > l->count()) index = l->count();
  auto* item = new QListWidgetItem(ToQt(text));
  item->setData(Qt::UserRole, QString::fromStdString(extra));
  l->insertItem(index, item);
  return index;
}

int AddGadgetItem(TGadget* list, const std::string& text, const std::string& extra) {
  return InsertGadgetItem(list, -1, text, extra);
}

void ModifyGadgetItem(TGadget* list, int index, const std::string& text) {
  if (QListWidgetItem* item = ItemOf(list, index)) {
    ProgramChange change(Impl(list));
    item->setText(ToQt(text));
  }
}

void SetGadgetItemExtra(TGadget* list, int index, const std::string& extra) {
  if (QListWidgetItem* item = ItemOf(list, index))
    item->setData(Qt::UserRole, QString::fromStdString(extra));
}

void RemoveGadgetItem(TGadget* list, int index) {
  if (QListWidgetItem* item = ItemOf(list, index)) {
    ProgramChange change(Impl(list));
    delete item;
  }
}

void ClearGadgetItems(TGadget* list) {
  if (QListWidget* l = ListOf(list)) {
    ProgramChange change(Impl(list));
    l->clear();
  }
}

int CountGadgetItems(TGadget* list) {
  QListWidget* l = ListOf(list);
  return l ? l->count() : 0;
}

void SelectGadgetItem(TGadget* list, int index) {
  QListWidget* l = ListOf(list);
  if (!l) return;
  ProgramChange change(Impl(list));
  if (index < 0 || index >= l->count()) {
    l->clearSelection();
    l->setCurrentItem(nullptr);
    return;
  }
  l->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
  l->scrollToItem(l->item(index));
}

int SelectedGadgetItem(TGadget* list) {
  QListWidget* l = ListOf(list);
  if (!l) return -1;
  const auto selected = l->selectedItems();
  return selected.isEmpty() ? -1 : l->row(selected.first());
}

std::string GadgetItemText(TGadget* list, int index) {
  QListWidgetItem* item = ItemOf(list, index);
  return item ? FromQt(item->text()) : std::string();
}

std::string GadgetItemExtra(TGadget* list, int index) {
  QListWidgetItem* item = ItemOf(list, index);
  return item ? FromQt(item->data(Qt::UserRole).toString()) : std::string();
}

// ---- Text gadgets -----------------------------------------------------------------------

int TextAreaCursor(TGadget* gadget, int /*unit*/) {
  Gadget* g = Impl(gadget);
  if (!g || !g->widget) return 0;
  QString before;
  if (g->cls == GadgetTextArea) {
    auto* e = static_cast<QPlainTextEdit*>(g->widget.data());
    before = e->toPlainText().left(e->textCursor().position());
  } else if (g->cls == GadgetTextField) {
    auto* e = static_cast<QLineEdit*>(g->widget.data());
    before = e->text().left(e->cursorPosition());
  }
  return static_cast<int>(before.toUcs4().size());  // characters, not UTF-16 units
}

void SetTextAreaCursor(TGadget* gadget, int position) {
  Gadget* g = Impl(gadget);
  if (!g || !g->widget) return;
  auto units = [](const QString& text, int chars) {
    int i = 0;
    for (int n = 0; n < chars && i < text.size(); ++n)
      i += (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
    return i;
  };
  if (g->cls == GadgetTextArea) {
    auto* e = static_cast<QPlainTextEdit*>(g->widget.data());
    QTextCursor c = e->textCursor();
    c.setPosition(units(e->toPlainText(), std::max(0, position)));
    e->setTextCursor(c);
  } else if (g->cls == GadgetTextField) {
    auto* e = static_cast<QLineEdit*>(g->widget.data());
    e->setCursorPosition(units(e->text(), std::max(0, position)));
  }
}

void SetGadgetFilter(TGadget* gadget, GadgetFilter filter, void* context) {
  Gadget* g = Impl(gadget);
  if (!g) return;
  g->filter = std::move(filter);
  g->filterContext = context;
  // Composed input would reach the text without a key event: with a filter every typed
  // character comes as a key press.
  if (g->widget) g->widget->setAttribute(Qt::WA_InputMethodEnabled, !g->filter);
}

// ---- Pointer ----------------------------------------------------------------------------

namespace {
int pointerShape = 0;
}

void SetPointerShape(int shape) {
  if (shape == pointerShape) return;
  while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
  pointerShape = shape;
  if (shape == 3)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else if (shape == 10)
    QApplication::setOverrideCursor(Qt::SizeAllCursor);
  else
    pointerShape = 0;
}

int PointerShape() { return pointerShape; }
