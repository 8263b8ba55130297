// Gadget values: texts, colours, fonts, pictures, buttons, extras, focus, sliders, list
// items, text gadgets with their key filters, and the pointer.

#include <QApplication>
#include <QFontDatabase>
#include <algorithm>

#include "platform/gui/gui_p.h"

using namespace gui_detail;

namespace {

// Windows take their colours on the client area (the container), all other gadgets on their own
// widget; either pointer may already be null, so callers check it.
QWidget* ColourTarget(Gadget* g) { return g->cls == GadgetWindow ? g->container : g->widget; }

// These gadgets paint their background with the palette's Base role, not Window, so SetGadgetColor
// picks the role by this test.
bool IsTextInput(const Gadget* g) {
  return g->cls == GadgetTextField || g->cls == GadgetTextArea || g->cls == GadgetListBox;
}

// Monospaced takes the system's fixed font, sans-serif Liberation Sans, any other type the
// application font; points of zero or less keep that font's size, and bold and italic are set or
// cleared from the style bits.
void SetFontOf(QWidget* w, const TGuiFont& font) {
  QFont f;
  switch (font.type) {
    case FontMonospaced:
      f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
      break;
    case FontSansSerif:
      f = QFont(QStringLiteral("Liberation Sans"));
      f.setStyleHint(QFont::SansSerif);
      break;
    default:
      f = QApplication::font();
      break;
  }
  if (font.points > 0) f.setPointSizeF(font.points);
  f.setBold(font.style & FontBold);
  f.setItalic(font.style & FontItalic);
  w->setFont(f);
}

}  // namespace

// ---- Texts, colours, fonts, pictures ----------------------------------------------------

void SetGadgetText(TGadget* gadget, const std::string& text) {
  Gadget* g = Impl(gadget);
  if (!g) return;
  // Menu items have no widget of their own, so they are handled before the widget check.
  if (g->cls == GadgetMenuItem) return SetMenuText(g, text);
  if (!g->widget) return;
  // Marks the change as coming from the program, so the widget signals the setters below cause
  // report no action.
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
    case GadgetTextArea: {
      // The caret stays where it was (within the new text), so that a text rewritten while
      // the user types keeps the place of the next keystroke.
      auto* e = static_cast<QPlainTextEdit*>(g->widget.data());
      const int caret = e->textCursor().position();
      e->setPlainText(ToQt(text));
      QTextCursor c = e->textCursor();
      // characterCount includes the document's closing paragraph mark, so count - 1 is the last
      // caret position: a caret at 10 with new text "abc" (count 4) ends at 3, the end of the
      // text.
      c.setPosition(std::min(caret, static_cast<int>(e->document()->characterCount()) - 1));
      e->setTextCursor(c);
      break;
    }
    case GadgetPanel:
      // Only panels built as group boxes have a title; other panels ignore the text.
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
      // A doubled ampersand shows as a single "&" in a button, so it is turned back into one to
      // return the text as it was set.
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
  // Each component is clamped to 0..255, e.g. 300 becomes 255 and -5 becomes 0.
  const QColor c(std::clamp(r, 0, 255), std::clamp(g_, 0, 255), std::clamp(b, 0, 255));
  QPalette p = w->palette();
  if (g->cls == GadgetButton) {
    p.setColor(QPalette::Button, c);
  } else if (IsTextInput(g)) {
    p.setColor(QPalette::Base, c);
  } else {
    // Plain widgets only paint their Window colour when they fill their background themselves.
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
  // Only the three background roles go back to the application's palette for this widget, in all
  // colour groups; text colours set by SetGadgetTextColor stay.
  const QPalette standard = QApplication::palette(w);
  QPalette p = w->palette();
  for (auto role : {QPalette::Button, QPalette::Base, QPalette::Window})
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
      p.setColor(group, role, standard.color(group, role));
  w->setPalette(p);
  // A window's client area keeps its background filling; other widgets stop filling once their
  // colour is gone.
  if (g->cls != GadgetWindow) w->setAutoFillBackground(false);
  g->backgroundSet = false;
  w->update();
}

// No font is looked up here; the values are only packed and resolved when SetFontOf applies them.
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
  // A null picture leaves a null image, which removes a button's icon below; gadgets other than
  // buttons only keep the picture and repaint.
  g->pictureImage = picture ? ImageOfPixmap(*picture) : QImage();
  if (g->cls == GadgetButton) {
    auto* b = static_cast<QAbstractButton*>(g->widget.data());
    if (g->pictureImage.isNull()) {
      b->setIcon(QIcon());
    } else {
      b->setIcon(QIcon(QPixmap::fromImage(g->pictureImage)));
      b->setIconSize(g->pictureImage.size());
      // With PixmapButtonIcon the text is cleared so only the icon shows, as a program change that
      // reports no action.
      if (flags == PixmapButtonIcon) {
        ProgramChange change(g);
        b->setText(QString());
      }
    }
  }
  g->widget->update();
}

PixmapPtr LoadIconStrip(const std::string& url) { return LoadPixmapFromUrl(url); }

// The strip is a row of square icons as wide as it is high: in a 64×16 strip, index 3 needs
// (3+1)*16 = 64 ≤ 64 and starts at x 48, while index 4 needs 80 > 64 and gives nullptr.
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
  // Buttons that cannot be checked keep no state and ignore the call.
  if (b->isCheckable()) b->setChecked(state != 0);
}

int ButtonState(TGadget* button) {
  Gadget* g = Impl(button);
  if (!g || g->cls != GadgetButton || !g->widget) return 0;
  // Buttons that cannot be checked always read 0.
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

// The application's focus widget is tried first, then the active window's focus widget, then the
// window itself; GadgetOfWidget walks up to the nearest parent with a gadget, so inner widgets
// count as their gadget.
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
    // Windows are activated; other gadgets take the keyboard focus.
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
  // Steppers keep range and value in the gadget alone: b below a is raised to a, so a=5, b=2 gives
  // 5..5, and the value is pulled into the new range.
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
    // An upper end below a collapses the range to a; the page step is a tenth of the span, at
    // least 1, e.g. 0..100 gives 10.
    s->setRange(a, std::max(a, b));
    s->setPageStep(std::max(1, (b - a) / 10));
  }
}

void SetSliderValue(TGadget* slider, int value) {
  Gadget* g = Impl(slider);
  if (!g || g->cls != GadgetSlider || !g->widget) return;
  ProgramChange change(g);
  if (g->style == SliderStepper) {
    // A stepper's value is clamped to its stored range, e.g. 9 in 0..5 becomes 5.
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
// Gives nullptr for anything but a live list box, so every list function below turns into a no-op,
// 0, -1 or an empty string on other gadgets.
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
  // Any index outside 0..count appends: with 3 items, index 7 or -1 inserts at 3, and that actual
  // index is returned.
  if (index < 0 || index > l->count()) index = l->count();
  auto* item = new QListWidgetItem(ToQt(text));
  // The extra rides along in the item's user-data role, read back by GadgetItemExtra.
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
    // Deleting a Qt list item takes it out of its list as well.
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
  // Any index outside the list, e.g. -1, clears both the selection and the current item.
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
  // The row of the first selected item, or -1 when none is selected.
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
  // The unit argument is ignored; the result counts characters before the caret, so after "a" plus
  // one character stored as a surrogate pair it is 2, not 3. Other gadget classes return 0.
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
  // Turns a character count back into a UTF-16 index, stepping two units over a surrogate pair and
  // stopping at the text's end: 2 characters of "a", a pair, "b" give index 3.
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

// Any gadget can hold a filter; it and its context are only stored here and used by
// FilterKeyPress.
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
// The shape last set, kept as Wait, Move or Default; every other shape is recorded as Default.
Pointer pointerShape = Pointer::Default;
}

void SetPointerShape(Pointer shape) {
  // Repeating the current shape does nothing; otherwise every stacked override cursor is removed,
  // so at most the one set below stays.
  if (shape == pointerShape) return;
  while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
  pointerShape = shape;
  if (shape == Pointer::Wait)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else if (shape == Pointer::Move)
    QApplication::setOverrideCursor(Qt::SizeAllCursor);
  else
    pointerShape = Pointer::Default;
}

// Returns the recorded shape, not the cursor actually on screen.
Pointer PointerShape() { return pointerShape; }
