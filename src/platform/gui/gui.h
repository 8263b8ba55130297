#pragma once

#include <string>

#include "platform/canvas/canvas.h"
#include "platform/core/pixmap.h"
#include "platform/core/services.h"
#include "platform/gui/events.h"

// Windows, gadgets and menus. Every element of a window is a gadget of one class; a gadget
// lies in a group (the window or panel that holds it) at client pixels of that group.
// Gadgets live until FreeGadget or the end of the process and are handled by plain
// pointers. Setting a value or text from the program never emits an event; only the
// user's actions do. Every call runs on the main thread, after InitGui.

enum GadgetClass : int {
  GadgetWindow = 1,
  GadgetButton = 2,
  GadgetPanel = 3,
  GadgetTextField = 4,
  GadgetTextArea = 5,
  GadgetListBox = 7,
  GadgetLabel = 12,
  GadgetSlider = 13,
  GadgetMenuItem = 15,
  GadgetCanvas = 17,
};

// Window style bits.
enum WindowStyle : int {
  WindowTitleBar = 1,
  WindowResizable = 2,
  WindowMenuBar = 4,
  WindowStatusBar = 8,
  WindowTool = 16,
  WindowClientCoords = 32,  // sizes are client sizes (always so here)
  WindowHidden = 64,
  WindowAcceptFiles = 128,  // accepted for completeness; nothing is done with drops
  WindowCenter = 512,       // centred over its group (or the screen); x, y are ignored
};

// Panel styles.
enum PanelStyle : int { PanelPlain = 0, PanelSunken = 1, PanelGroupBox = 3 };

// Button styles. A radio button drawn as a push button is ButtonRadio | ButtonPushLike.
// Radio buttons of one group (window or panel) exclude each other.
enum ButtonStyle : int {
  ButtonPush = 0,
  ButtonToggle = 1,
  ButtonRadio = 3,
  ButtonDefault = 4,  // the window's default push button
  ButtonPlain = 8,    // an ordinary push button
  ButtonPushLike = 16,
};

// Label style bits.
enum LabelStyle : int { LabelLeft = 0, LabelCenter = 1, LabelRight = 2, LabelSunken = 4 };

// Slider styles: a vertical scroll bar has a range of (visible part, total); a track bar
// and a stepper have (minimum, maximum). The stepper reports -1 or 1.
enum SliderStyle : int { SliderScrollBar = 2, SliderTrackBar = 5, SliderStepper = 9 };

// Picture flags of SetGadgetPixmap.
enum PixmapFlags : int {
  PixmapTiled = 0,       // panel: tiled from the top left corner
  PixmapCentred = 1,     // panel: centred at its own size
  PixmapButtonIcon = 24  // button: the picture as its icon, no text
};

// Fonts. Types: 1 the system font, 2 monospaced, 3 sans-serif. A size of 0 is the type's
// default size.
enum FontType : int { FontSystem = 1, FontMonospaced = 2, FontSansSerif = 3 };
enum FontStyle : int { FontRegular = 0, FontBold = 1, FontItalic = 2 };
struct TGuiFont {
  int type = FontSystem;
  double points = 0;
  int style = FontRegular;
};
TGuiFont LookupGuiFont(int type, double points = 0, int style = FontRegular);

// A gadget handle. Its inner working belongs to the toolkit layer.
class TGadget : public TEventSource {
 public:
  virtual int Class() const = 0;

 protected:
  TGadget() = default;
};

// The source of an event as a gadget; nullptr when it is none (a timer, or nothing).
TGadget* AsGadget(TEventSource* source);

// Prepares the toolkit (creates the application object when there is none, the Fusion
// style, the toolkit's German texts, the terminate signals). Safe to call again.
void InitGui();

// Loads the toolkit's own texts in German (the labels and buttons of its file dialogs and
// message boxes) from "qtbase_de.qm" in `folder`, in place of any loaded before; InitGui
// loads them from the toolkit's translation folder. False where the file is missing or
// unreadable: the toolkit's texts are then its English ones.
bool LoadToolkitTranslations(const std::string& folder);

// Creation. `group` is the window or panel that holds the gadget.
TGadget* CreateWindow(const std::string& title, int x, int y, int width, int height, TGadget* group,
                      int style);
TGadget* CreatePanel(int x, int y, int width, int height, TGadget* group, int style = 0,
                     const std::string& title = "");
TGadget* CreateButton(const std::string& text, int x, int y, int width, int height, TGadget* group,
                      int style = ButtonPush);
TGadget* CreateLabel(const std::string& text, int x, int y, int width, int height, TGadget* group,
                     int style = LabelLeft);
TGadget* CreateTextField(const std::string& text, int x, int y, int width, int height,
                         TGadget* group, int style = 0);
TGadget* CreateTextArea(const std::string& text, int x, int y, int width, int height,
                        TGadget* group, int style = 0);
TGadget* CreateListBox(int x, int y, int width, int height, TGadget* group, int style = 0);
TGadget* CreateSlider(int x, int y, int width, int height, TGadget* group, int style);
TGadget* CreateCanvas(int x, int y, int width, int height, TGadget* group, int style = 0);
void FreeGadget(TGadget* gadget);

// Menus: WindowMenu gives a window's menu bar. An item whose parent is the menu bar is a
// menu; an item whose parent is a menu item makes that item a submenu. An item with the
// empty text is a separator and cannot be chosen. No hot keys.
TGadget* WindowMenu(TGadget* window);
TGadget* CreateMenuItem(const std::string& text, int tag, TGadget* parent);
void UpdateWindowMenu(TGadget* window);
void SetMenuText(TGadget* item, const std::string& text);
std::string MenuText(TGadget* item);
void EnableMenu(TGadget* item);  // a menu, a submenu or an item
void DisableMenu(TGadget* item);
int MenuTag(TGadget* item);

// Windows.
void SetMinWindowSize(TGadget* window, int width, int height);
void SetStatusText(TGadget* window, const std::string& text);

// Geometry, in client pixels of the group. Layout rules: for each edge 1 keeps its
// distance to the group's same edge when the group is resized, 0 leaves it free.
void SetGadgetShape(TGadget* gadget, int x, int y, int width, int height);
int GadgetX(TGadget* gadget);
int GadgetY(TGadget* gadget);
int GadgetWidth(TGadget* gadget);
int GadgetHeight(TGadget* gadget);
void SetGadgetLayout(TGadget* gadget, int left, int right, int top, int bottom);

void ShowGadget(TGadget* gadget);
void HideGadget(TGadget* gadget);
bool GadgetVisible(TGadget* gadget);  // its own visibility, whatever its group's
void EnableGadget(TGadget* gadget);
void DisableGadget(TGadget* gadget);
bool GadgetEnabled(TGadget* gadget);

// Texts: the window title, a label, a button's caption, a field's contents, a menu item.
// "\r" (or "\r\n") breaks a line.
void SetGadgetText(TGadget* gadget, const std::string& text);
std::string GadgetText(TGadget* gadget);

// Colours, 0..255 each.
void SetGadgetColor(TGadget* gadget, int r, int g, int b);
void SetGadgetTextColor(TGadget* gadget, int r, int g, int b);
void RemoveGadgetColor(TGadget* gadget);
void SetGadgetFont(TGadget* gadget, const TGuiFont& font);

// Pictures: a panel shows it tiled or centred, a button as its icon. nullptr removes it.
void SetGadgetPixmap(TGadget* gadget, PixmapPtr picture, int flags);
// A strip of square icons as high as its picture, counted from 0.
PixmapPtr LoadIconStrip(const std::string& url);
PixmapPtr PixmapFromIconStrip(const PixmapPtr& strip, int index);

void SetButtonState(TGadget* button, int state);  // selection of a radio or toggle button
int ButtonState(TGadget* button);
void SetGadgetExtra(TGadget* gadget, const std::string& extra);
std::string GadgetExtra(TGadget* gadget);

TGadget* GadgetGroup(TGadget* gadget);  // the window or panel that holds it
int GadgetClassOf(TGadget* gadget);     // 1 window, ... (0 for none)
// The gadget that holds the keyboard focus; the active window itself when none of its
// gadgets has it; nullptr when no window of ours is active.
TGadget* ActiveGadget();
void ActivateGadget(TGadget* gadget);

// Sliders.
void SetSliderRange(TGadget* slider, int a, int b);
void SetSliderValue(TGadget* slider, int value);
int SliderValue(TGadget* slider);

// List boxes: items from 0, each with a text and hidden data.
int AddGadgetItem(TGadget* list, const std::string& text, const std::string& extra = "");
int InsertGadgetItem(TGadget* list, int index, const std::string& text,
                     const std::string& extra = "");
void ModifyGadgetItem(TGadget* list, int index, const std::string& text);
void SetGadgetItemExtra(TGadget* list, int index, const std::string& extra);
void RemoveGadgetItem(TGadget* list, int index);
void ClearGadgetItems(TGadget* list);
int CountGadgetItems(TGadget* list);
void SelectGadgetItem(TGadget* list, int index);  // -1 clears the selection
int SelectedGadgetItem(TGadget* list);            // -1 when none
std::string GadgetItemText(TGadget* list, int index);
std::string GadgetItemExtra(TGadget* list, int index);

// The caret of a text area or field in characters (unit 1).
int TextAreaCursor(TGadget* gadget, int unit = 1);
void SetTextAreaCursor(TGadget* gadget, int position);

// Key filters of text gadgets: every KeyDown (data: key code) and KeyChar (data: character
// code) of the gadget goes to the filter before the gadget sees it; 1 lets it pass, 0 drops
// it. Backspace and Delete give no KeyChar; Enter gives KeyChar 13.
using GadgetFilter = std::function<int(const TEvent& event, void* context)>;
void SetGadgetFilter(TGadget* gadget, GadgetFilter filter, void* context);

// The pointer, application-wide (Pointer::Default also stands for any other value).
void SetPointerShape(Pointer shape);
Pointer PointerShape();

// A canvas's graphics context: draw into it, then Flip to show the frame. The canvas may be
// larger than its panel and is moved inside it (SetGadgetShape with a negative y); only the
// rows the panel shows are rasterised. A resized canvas reports GadgetPaint.
GraphicsPtr CanvasGraphics(TGadget* canvas);
// The rows of a canvas that its panel shows: [first, first + count).
void CanvasVisibleRows(TGadget* canvas, int* first, int* count);
