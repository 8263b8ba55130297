#pragma once

#include <array>
#include <initializer_list>
#include <vector>

#include "platform/gui/gui.h"

// The main window: a menu bar, on the left the stage panel (or the thumbnail scroller) above
// the info and help boxes, and the canvas panel filling the rest. Every gadget and menu item
// sits in MDI::Gadget under its id constant; a menu item's id is also its tag.
namespace MDI {

// Menus and menu items.
constexpr int FILE_MENU = 1;
constexpr int EDIT_MENU = 2;
constexpr int TOOLS_MENU = 3;
constexpr int MENU_SAVE_BLATT = 10;
constexpr int MENU_NEU = 11;
constexpr int MENU_OPEN = 12;
constexpr int MENU_SAVE = 13;
constexpr int MENU_CLOSE = 14;  // never created
constexpr int MENU_EXIT = 15;   // no slot
constexpr int MENU_LAST = 16;
constexpr int MENU_LAST1 = 17;
constexpr int MENU_LAST2 = 18;
constexpr int MENU_LAST3 = 19;
constexpr int MENU_LAST4 = 20;
constexpr int MENU_HAND_REIN = 21;     // stage 2
constexpr int MENU_HAND_WINKEL = 22;   // stage 3
constexpr int MENU_H_ZEIL_FIND = 23;   // stage 4
constexpr int MENU_H_ZEIL_BEARB = 24;  // stage 5
constexpr int MENU_HAND_VOR = 25;      // stage 1
constexpr int MENU_PIXELF = 30;
constexpr int MENU_SCRUMPF = 31;
constexpr int MENU_RECHNEN = 32;
constexpr int MENU_DOCUM = 33;
constexpr int MENU_ABOUT = 34;      // no slot
constexpr int MENU_ANLEITUNG = 35;  // no slot

// Gadgets.
constexpr int BUTTON_PARTITUR = 50;
constexpr int BUTTON_UP = 51;
constexpr int BUTTON_DOWN = 52;
constexpr int BUTTON_FERTIG = 53;
constexpr int BUTTON_DREH = 54;
constexpr int BUTTON_RESET = 55;
constexpr int BUTTON_90 = 56;
constexpr int BUTTON_UNDO = 57;  // never created
constexpr int BUTTON_ZOOM_OUT = 58;
constexpr int LABEL_ID = 61;
constexpr int LABEL_INFO = 62;
constexpr int LABEL_HELP = 63;
constexpr int LABEL_SWITCH = 64;
constexpr int LABEL_WEISS = 65;
constexpr int LABEL_SCHWARZ = 66;
constexpr int LABEL_PARTI_RESET = 67;
constexpr int LABEL_KONZENT = 68;
constexpr int SWITCH_PANEL = 71;
constexpr int KONTRAST_PANEL = 72;
constexpr int MOVE_PANEL = 73;
constexpr int LEFT_PANEL = 74;
constexpr int PANEL_KONZENT = 75;
constexpr int SLID_SCHWARZ = 81;
constexpr int SLID_WEISS = 82;
constexpr int SCHWARZ_BEREICH = 83;
constexpr int GRAU_BEREICH = 84;
constexpr int WEISS_BEREICH = 85;
constexpr int SLID_MOVE = 86;
constexpr int SLID_VERTIKAL = 87;
constexpr int SLID_KONZENT = 88;

constexpr int kGadgets = 100;
constexpr const char* kTitel = "Tarnholt Velmora VevurAzarize Beta-Version: 0.9.16";
constexpr int kBreite = 1150;  // client size, also the smallest the user can make it
constexpr int kHoehe = 725;
constexpr int kCanvasHoehe = 1800;

inline TGadget* Window = nullptr;
inline TGadget* CanvasPanel = nullptr;
inline TGadget* Canvas = nullptr;
inline std::array<TGadget*, kGadgets> Gadget{};

// Builds the window once at start-up, after the help texts are loaded: its last steps show
// help text 0. Installs the info and help boxes as the sinks of the text setters.
void Start();

// Highlights the turn, zoom and score buttons of the current page and mode; nothing while no
// page is chosen.
void SetGadgetColors();
// The background of a theme kind: 0 and 111 black, 1 almost black, 2 the window's blue-grey,
// 255 white. Other kinds change nothing.
void SetGadgetThemeColor(TGadget* gadget, int kind);
// Shows every gadget of the first list in order, then hides every one of the second.
void ShowHideGadgets(std::initializer_list<int> zeigen, std::initializer_list<int> verbergen);
void ShowHideGadgets(const std::vector<int>& zeigen, const std::vector<int>& verbergen);
// on != 0 enables, 0 disables the menu items; the caller redraws the menu bar.
void SwitchMenus(int on, const std::vector<int>& ids);
// Puts the contrast controls to a fixed state: 0 for a black-and-white page, 1 the reset.
void ManipulateSliders(int mode);

}  // namespace MDI
