// Helpers shared by the gadget files: handles, emission, text conversion, pictures, key
// filters and the layout rules.

#include <QKeyEvent>
#include <algorithm>

#include "platform/gui/canvas_widget_p.h"
#include "platform/gui/gui_p.h"

namespace gui_detail {

// Turns a handle back into its record; a freed (dead) gadget counts as none, so the public calls
// that go through here do nothing for it.
Gadget* Impl(TGadget* gadget) {
  auto* g = static_cast<Gadget*>(gadget);
  return g && !g->dead ? g : nullptr;
}

// Walks up from w to the nearest widget carrying kGadgetProperty, so a widget nested inside a
// gadget's widget maps to that gadget; the first widget with the property decides, even when its
// gadget is dead.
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
  // A widget going away (focus-out while hidden, say) reports nothing for its freed gadget.
  if (auto* g = dynamic_cast<Gadget*>(source); g && g->dead) return;
  TEvent e;
  e.id = id;
  e.source = source;
  e.data = data;
  e.x = x;
  e.y = y;
  Events().Emit(e);
}

// "a\r\nb" and "a\rb" both become "a\nb"; "\r\n" is replaced first so that it yields one break,
// not two.
QString ToQt(const std::string& text) {
  QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return s;
}

// Doubling & makes Qt show it as a character instead of taking it as a mnemonic marker.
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
  // copy() gives the image its own pixels, so it stays valid when the picture's buffer changes or
  // goes; an unlisted format, no pixels or an empty size gives a null image.
  return QImage(pic.pixels, pic.width, pic.height, pic.pitch, f).copy();
}

// Named keys map through the table. Digits and letters keep Qt's values, which are their ASCII
// codes. F1..F24 map onto 112..135 (F5 gives 112 + 4 = 116). Other values below 256 stay as they
// are, and the rest give 0.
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

// Runs the filter on a KeyDown and then, when the key types a character, on a KeyChar with the
// same mods; true lets the widget handle the key, and without a filter every key passes.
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
  // The filter may have freed the gadget; then the key goes nowhere.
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

// Moves or stretches c's children by the change since the last laid-out size. laidOutSize is
// stored before the children move. Example: a child at x 10, width 50, with left and right both 1,
// grows to width 90 when the group widens by 40. With only right set, it moves to x 50 instead.
void ContainerResized(Gadget* c) {
  if (!c || !c->container) return;
  const QSize now = c->container->size();
  const QSize before = c->laidOutSize;
  c->laidOutSize = now;
  // A size never laid out before is only recorded; the same size needs no work.
  if (!before.isValid() || before == now) return;
  const int dx = now.width() - before.width();
  const int dy = now.height() - before.height();
  for (Gadget* child : c->children) {
    // A window whose group is c is its own top-level window, not placed inside c, so the rules
    // skip it.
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
    // Canvases and group boxes adjust their inner parts to the new geometry before that child's
    // own children are laid out.
    SyncInner(child);
    ContainerResized(child);  // at once, also while hidden
  }
}

}  // namespace gui_detail
