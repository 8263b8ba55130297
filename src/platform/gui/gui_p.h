#pragma once

// The toolkit side of the gadgets. Only the .cpp files of this folder include it.

#include <QAction>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QStatusBar>
#include <QToolButton>
#include <QWidget>
#include <memory>
#include <vector>

#include "platform/gui/gui.h"

namespace gui_detail {

struct Gadget;

// The widget property that leads from a gadget's widget back to its gadget.
inline constexpr char kGadgetProperty[] = "velmoraGadget";

// The widget that holds a gadget's children: a window's client area, a panel, a group box.
// It applies the layout rules of its children whenever its size changes.
void ContainerResized(Gadget* container);
// Brings what lies inside a gadget's widget to its geometry at once, also while hidden: a
// canvas's graphics context, a group box's client area (others: nothing).
void SyncInner(Gadget* g);

struct Gadget final : TGadget {
  int cls = 0;
  int style = 0;
  bool dead = false;
  bool menuBar = false;           // the menu bar of a window (a parent of menus)
  Gadget* group = nullptr;        // window or panel; for menu items the parent menu or bar
  Gadget* window = nullptr;       // the window it lies in (itself for a window)
  std::vector<Gadget*> children;  // gadgets of this group, in the order of creation

  QPointer<QWidget> widget;     // the gadget's widget (a window's top-level widget)
  QPointer<QWidget> container;  // where children go (a window's client area, a panel)
  // Windows: the client size the program asked for as its least (resizable) or its only one
  // (fixed). A window the screen holds only smaller scrolls a client area of this size.
  QSize clientMin;
  QPointer<QMenuBar> bar;       // a window's menu bar
  QPointer<QStatusBar> status;  // a window's status bar
  QPointer<QLabel> statusLabel;
  QPointer<QMenu> menu;      // a menu, or a menu item made a submenu
  QPointer<QAction> action;  // a menu item (or the menu's own entry in its parent)

  std::string text;  // menu items: the text (empty = separator)
  int tag = 0;
  bool wantEnabled = true;  // menu items: enabled unless disabled (a separator never is)
  std::string extra;

  // Layout rules and the container size they were last applied for.
  bool hasLayout = false;
  int layoutLeft = 1, layoutRight = 0, layoutTop = 1, layoutBottom = 0;
  QSize laidOutSize;

  // Sliders: scroll bars keep (visible, total); steppers their own range and value.
  int rangeA = 0, rangeB = 0;
  int stepperValue = 0;

  // Panels: picture and its flags.
  PixmapPtr picture;
  int pictureFlags = 0;
  QImage pictureImage;

  GadgetFilter filter;
  void* filterContext = nullptr;

  bool backgroundSet = false;
  bool fromProgram = false;  // set while the program changes a value: no action then

  int Class() const override { return cls; }
};

// A new gadget record in a group (registered for the life of the process).
Gadget* NewGadget(int cls, Gadget* group);
Gadget* Impl(TGadget* gadget);             // nullptr for none or a freed gadget
Gadget* GadgetOfWidget(const QWidget* w);  // the gadget of a widget or of its nearest parent
void Emit(int id, TEventSource* source, int data = 0, int x = 0, int y = 0);

// Runs a text gadget's key filter on a key press; false when the press is dropped.
bool FilterKeyPress(Gadget* g, class QKeyEvent* event);
// The key code of a key press: Backspace 8, Enter 13, Delete 46, digits and capitals as
// their character codes.
int KeyCodeOf(int qtKey);

QImage ImageOfPixmap(const TPixmap& picture);
QString ToQt(const std::string& text);              // "\r\n" and "\r" become line breaks
QString ToQtMnemonicFree(const std::string& text);  // and "&" shows as itself
std::string FromQt(const QString& text);

// Scope in which value changes come from the program and report no action.
class ProgramChange {
 public:
  explicit ProgramChange(Gadget* g) : g_(g), was_(g->fromProgram) { g_->fromProgram = true; }
  ~ProgramChange() { g_->fromProgram = was_; }
  ProgramChange(const ProgramChange&) = delete;
  ProgramChange& operator=(const ProgramChange&) = delete;

 private:
  Gadget* g_;
  bool was_;
};

// A presented frame of a canvas gadget, kept until the next one.
struct CanvasFrame {
  QImage image;
};

}  // namespace gui_detail
