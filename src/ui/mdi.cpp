/*
 * Builds the main window: the menu bar, the stage panel with its contrast and compaction panels,
 * the preview scroller, the canvas panel with its scroll bar, and the info and help panel. Every
 * gadget that other code needs is kept in the Gadget array under its id by Merke, and the later
 * helpers reach gadgets only through those slots, so Start must run before them. Start also points
 * InfoTextSink and HelpTextSink at the info and help labels. The helpers change colours,
 * visibility, menu states and the contrast scale by id.
 */
#include "ui/mdi.h"

#include <string>

#include "model/globals.h"
#include "model/records.h"
#include "model/texte.h"
#include "ui/menue.h"

namespace MDI {
namespace {

// Creates a gadget and keeps it in its slot.
TGadget* Merke(int id, TGadget* gadget) {
  // The id is the index into Gadget, unchecked, so it must lie within the array. A second gadget
  // under the same id replaces the first in its slot.
  Gadget[size_t(id)] = gadget;
  return gadget;
}

// The id is both the tag of the item's menu event and its slot, so the item can be enabled,
// disabled or retitled by id.
TGadget* Menue(const std::string& text, int id, TGadget* parent) {
  TGadget* item = CreateMenuItem(text, id, parent);
  return Merke(id, item);
}

// Empty text with tag 0 gives a separator, which is kept in no slot.
void Trenner(TGadget* menu) { CreateMenuItem("", 0, menu); }

void Farbe(int id, int r, int g, int b) { SetGadgetColor(Gadget[size_t(id)], r, g, b); }

void BaueMenues() {
  TGadget* bar = WindowMenu(Window);
  // A top-level menu carries tag 0 but is kept under its own id, so it can be switched as a whole.
  TGadget* projekt = Merke(FILE_MENU, CreateMenuItem("Projekt", 0, bar));
  Menue("Neues Projekt", MENU_NEU, projekt);
  Menue("Projekt öffnen", MENU_OPEN, projekt);
  TGadget* letzte = Menue("letzte Projekte", MENU_LAST, projekt);
  // The four recent-project entries start empty. This loop relies on MENU_LAST1 to MENU_LAST4
  // being consecutive ids.
  for (int id = MENU_LAST1; id <= MENU_LAST4; ++id) Menue("", id, letzte);
  Trenner(projekt);
  Menue("PDF Erstellen aus Seiten", MENU_SAVE_BLATT, projekt);
  Menue("PDF Erstellen aus Zeilen", MENU_SAVE, projekt);
  Trenner(projekt);
  // "Ende" and the help items are kept in no slot. Only their event tags reach the program.
  CreateMenuItem("Ende", MENU_EXIT, projekt);

  TGadget* bearbeiten = Merke(EDIT_MENU, CreateMenuItem("Bearbeiten", 0, bar));
  Menue("1. Umdrehen und Zuschneiden", MENU_HAND_VOR, bearbeiten);
  Menue("2. Neigung korrigieren", MENU_HAND_WINKEL, bearbeiten);
  Menue("3. Kontrast und Reinigen", MENU_HAND_REIN, bearbeiten);
  Menue("4. Zeilen finden", MENU_H_ZEIL_FIND, bearbeiten);
  Menue("5. Zeile kürzen", MENU_H_ZEIL_BEARB, bearbeiten);
  Menue("Gesamten Projekt berechnen", MENU_RECHNEN, bearbeiten);
  Trenner(bearbeiten);
  Menue("PDF Document Settings", MENU_DOCUM, bearbeiten);

  TGadget* tools = Merke(TOOLS_MENU, CreateMenuItem("Tools", 0, bar));
  Menue("Pixelfehler entfernen", MENU_PIXELF, tools);
  Menue("Bilder grob beschneiden", MENU_SCRUMPF, tools);

  TGadget* hilfe = CreateMenuItem("Hilfe", 0, bar);
  CreateMenuItem("About", MENU_ABOUT, hilfe);
  CreateMenuItem("Anleitung", MENU_ANLEITUNG, hilfe);
}

void BaueStufenPanel() {
  TGadget* panel = Merke(SWITCH_PANEL, CreatePanel(10, 10, 235, 210, Window, PanelSunken));
  SetGadgetColor(panel, 171, 191, 211);
  SetGadgetLayout(panel, 1, 0, 1, 0);

  TGadget* titel = Merke(LABEL_SWITCH, CreateLabel("Headline", 0, 5, 190, 15, panel, LabelCenter));
  SetGadgetFont(titel, LookupGuiFont(FontSansSerif, 9.0, FontBold));
  const TGuiFont pfeilSchrift = LookupGuiFont(FontMonospaced, 18.0, FontBold);
  // "+" sits to the right of the page label and "-" to its left, both in one bold monospaced font.
  SetGadgetFont(Merke(BUTTON_UP, CreateButton("+", 140, 25, 30, 26, panel)), pfeilSchrift);
  SetGadgetFont(Merke(BUTTON_DOWN, CreateButton("-", 10, 25, 30, 26, panel)), pfeilSchrift);
  Merke(LABEL_ID, CreateLabel("Seite 1", 45, 27, 90, 20, panel, LabelCenter | LabelSunken));
  Merke(LABEL_PARTI_RESET, CreateLabel("", 155, 84, 5, 17, panel));
  Farbe(LABEL_PARTI_RESET, 1, 1, 1);
  Merke(BUTTON_FERTIG, CreateButton("Vorschau", 5, 60, 80, 30, panel));
  Merke(BUTTON_RESET, CreateButton("Reset", 90, 60, 80, 30, panel));
  Merke(BUTTON_DREH, CreateButton("180°    ", 110, 120, 80, 30, panel));
  Merke(BUTTON_90, CreateButton("Querformat ", 10, 120, 80, 30, panel));
  // Zoom Out and Partitur-Mode lie at the same spot. Partitur-Mode is twice as wide and covers
  // Zoom Out's 80 pixels.
  Merke(BUTTON_ZOOM_OUT, CreateButton("Zoom Out", 10, 95, 80, 30, panel));
  Merke(BUTTON_PARTITUR, CreateButton("Partitur-Mode", 10, 95, 160, 30, panel));
  // The stage panel starts hidden, and with it the contrast and compaction panels built inside it.
  HideGadget(panel);
}

void BaueKontrastPanel() {
  TGadget* panel = Merke(KONTRAST_PANEL, CreatePanel(0, 80, 180, 120, Gadget[SWITCH_PANEL]));
  SetGadgetColor(panel, 171, 191, 211);
  // Created white, grey, black: an earlier gadget lies above a later one, so the scale reads
  // black, grey, white from left to right.
  Merke(WEISS_BEREICH, CreateLabel("", 10, 55, 160, 20, panel));
  Farbe(WEISS_BEREICH, 255, 255, 255);
  Merke(GRAU_BEREICH, CreateLabel("", 10, 55, 159, 20, panel));
  Farbe(GRAU_BEREICH, 111, 111, 111);
  Merke(SCHWARZ_BEREICH, CreateLabel("", 10, 55, 158, 20, panel));
  Farbe(SCHWARZ_BEREICH, 5, 5, 5);
  // Both sliders run from 5 to 250. White starts at 222 and black at 111. ManipulateSliders moves
  // them to 250 and 5.
  TGadget* weiss = Merke(SLID_WEISS, CreateSlider(5, 40, 170, 20, panel, SliderTrackBar));
  SetSliderRange(weiss, 5, 250);
  SetSliderValue(weiss, 222);
  TGadget* schwarz = Merke(SLID_SCHWARZ, CreateSlider(5, 75, 170, 20, panel, SliderTrackBar));
  SetSliderRange(schwarz, 5, 250);
  SetSliderValue(schwarz, 111);
  CreateLabel("Kontrast:", 10, 22, 70, 20, panel);
  Merke(LABEL_WEISS, CreateLabel("", 105, 24, 70, 20, panel, LabelRight));
  Merke(LABEL_SCHWARZ, CreateLabel("", 10, 92, 70, 20, panel));
  HideGadget(panel);
}

void BaueVerdichtenPanel() {
  TGadget* panel = Merke(PANEL_KONZENT, CreatePanel(0, 130, 210, 80, Gadget[SWITCH_PANEL]));
  TGadget* slider = Merke(SLID_KONZENT, CreateSlider(5, 20, 200, 20, panel, SliderTrackBar));
  // The label below reads "AUS" to match the value 11 that the slider reads back.
  SetSliderRange(slider, 0, 11);
  SetGadgetColor(slider, 111, 111, 111);
  SetSliderValue(slider, 12);  // beyond the range: reads back 11, compaction off
  Merke(LABEL_KONZENT, CreateLabel("Verdichten: AUS", 5, 0, 180, 20, panel));
}

void BaueScrollerPanel() {
  TGadget* panel = Merke(MOVE_PANEL, CreatePanel(10, 40, 180, 80, Window));
  SetGadgetLayout(panel, 1, 0, 1, 0);
  TGadget* stepper = Merke(SLID_MOVE, CreateSlider(10, 30, 160, 40, panel, SliderStepper));
  // A three-step stepper centred on 0. It stays hidden until the preview hook ZeigeMoveSlider
  // shows it.
  SetSliderRange(stepper, -1, 1);
  SetSliderValue(stepper, 0);
  HideGadget(stepper);
  TGadget* titel = CreateLabel("Vorschau scrollen:", 10, 5, 160, 20, panel, LabelCenter);
  SetGadgetTextColor(titel, 255, 255, 255);
}

void BaueCanvasPanel() {
  CanvasPanel = CreatePanel(253, 3, 895, 720, Window, PanelSunken);
  SetGadgetLayout(CanvasPanel, 1, 1, 1, 1);
  SetGadgetColor(CanvasPanel, 1, 1, 1);
  TGadget* bar = Merke(SLID_VERTIKAL, CreateSlider(875, 0, 19, 715, CanvasPanel, SliderScrollBar));
  // The scroll bar spans 700 to 1580. It starts hidden, and the preview's SeiteFertig hook hides
  // it again.
  SetSliderRange(bar, 700, 1580);
  SetGadgetLayout(bar, 0, 1, 1, 1);
  HideGadget(bar);
  Canvas = CreateCanvas(0, 0, 892, kCanvasHoehe, CanvasPanel);
  SetGadgetLayout(Canvas, 1, 1, 1, 0);
}

void BaueLinkesPanel() {
  TGadget* panel = Merke(LEFT_PANEL, CreatePanel(5, 240, 240, 480, Window));
  SetGadgetLayout(panel, 1, 0, 1, 0);
  // Each heading gets light text on the theme colour 2 background.
  auto ueberschrift = [panel](const char* text, int y) {
    TGadget* label = CreateLabel(text, 10, y, 80, 15, panel);
    SetGadgetTextColor(label, 245, 245, 235);
    SetGadgetThemeColor(label, 2);
  };
  ueberschrift("INFO:", 10);
  Merke(LABEL_INFO, CreateLabel("content", 5, 30, 230, 120, panel, LabelSunken));
  Farbe(LABEL_INFO, 245, 245, 235);
  ueberschrift("HILFE: ", 170);
  Merke(LABEL_HELP, CreateLabel("content", 5, 190, 230, 280, panel, LabelSunken));
  Farbe(LABEL_HELP, 245, 245, 235);
}

}  // namespace

void Start() {
  // Cleared first, so a slot that this run does not fill reads nullptr and not a gadget of an
  // earlier run.
  Gadget.fill(nullptr);
  Window = CreateWindow(kTitel, 500, 100, kBreite, kHoehe, nullptr,
                        WindowTitleBar | WindowResizable | WindowMenuBar | WindowStatusBar |
                            WindowClientCoords | WindowAcceptFiles);
  // The minimum equals the opening size, so the window can grow but never shrink below the fixed
  // layout of its panels.
  SetMinWindowSize(Window, kBreite, kHoehe);
  SetGadgetThemeColor(Window, 2);

  BaueMenues();
  BaueStufenPanel();
  BaueKontrastPanel();
  BaueVerdichtenPanel();
  BaueScrollerPanel();
  BaueCanvasPanel();
  BaueLinkesPanel();
  Farbe(LABEL_ID, 245, 245, 235);

  // ZeigeInfo and SetHelpText reach the labels only through these sinks. Until this point there is
  // nowhere for their text to go.
  InfoTextSink = [](const std::string& text) { SetGadgetText(Gadget[LABEL_INFO], text); };
  HelpTextSink = [](const std::string& text) { SetGadgetText(Gadget[LABEL_HELP], text); };

  ChangeKontrastSlider(1, 5, 250);
  EnableMenus();
  SetHelpText(Texte::t[0]);
  UpdateWindowMenu(Window);
}

void SetGadgetColors() {
  // With page 0 no colour changes at all. A page outside 1 to kSlots - 1 gives no record: both
  // rotation buttons lose their highlight, while zoom and score mode still follow their globals.
  if (AktSeite == 0) return;
  const TSeitenInfoPtr seite = AktSeite > 0 && AktSeite < TSeitenInfo::kSlots
                                   ? TSeitenInfo::Seite[size_t(AktSeite)]
                                   : nullptr;
  const auto hervorheben = [](int id, bool an) {
    // Green marks a setting that is on. Off removes the gadget's own colour rather than painting a
    // default.
    if (an)
      SetGadgetColor(Gadget[size_t(id)], 133, 255, 111);
    else
      RemoveGadgetColor(Gadget[size_t(id)]);
  };
  hervorheben(BUTTON_DREH, seite && seite->Muss180Grad == 1);
  hervorheben(BUTTON_90, seite && seite->Muss90Grad == 1);
  hervorheben(BUTTON_ZOOM_OUT, ZoomStufe == 2);
  hervorheben(BUTTON_PARTITUR, PartiturModus == 1);
}

void SetGadgetThemeColor(TGadget* gadget, int kind) {
  // Kinds 0 and 111 both give black. Kind 2 gives the blue-grey of the window and headings. Any
  // other kind leaves the colour as it was.
  switch (kind) {
    case 0:
    case 111:
      SetGadgetColor(gadget, 0, 0, 0);
      break;
    case 1:
      SetGadgetColor(gadget, 1, 1, 1);
      break;
    case 2:
      SetGadgetColor(gadget, 51, 71, 91);
      break;
    case 255:
      SetGadgetColor(gadget, 255, 255, 255);
      break;
    default:
      break;
  }
}

// Showing runs before hiding, so an id in both lists ends up hidden.
void ShowHideGadgets(const std::vector<int>& zeigen, const std::vector<int>& verbergen) {
  for (const int id : zeigen) ShowGadget(Gadget[size_t(id)]);
  for (const int id : verbergen) HideGadget(Gadget[size_t(id)]);
}

// Lets callers pass brace lists such as ShowHideGadgets({A}, {B, C}).
void ShowHideGadgets(std::initializer_list<int> zeigen, std::initializer_list<int> verbergen) {
  ShowHideGadgets(std::vector<int>(zeigen), std::vector<int>(verbergen));
}

void SwitchMenus(int on, const std::vector<int>& ids) {
  for (const int id : ids) {
    // Any nonzero value enables. Only 0 disables.
    if (on != 0)
      EnableMenu(Gadget[size_t(id)]);
    else
      DisableMenu(Gadget[size_t(id)]);
  }
}

// Every mode first puts black at 5 and white at 250. Mode 0 shrinks the grey and white bars to the
// right 80 pixels from x 90, so the black bar shows on the left. Mode 1 starts grey at x 20 and
// leaves white a 10-pixel strip at x 160. Any other mode only moves the sliders.
void ManipulateSliders(int mode) {
  SetSliderValue(Gadget[SLID_SCHWARZ], 5);
  SetSliderValue(Gadget[SLID_WEISS], 250);
  if (mode == 0) {
    SetGadgetShape(Gadget[GRAU_BEREICH], 90, 55, 80, 20);
    SetGadgetShape(Gadget[WEISS_BEREICH], 90, 55, 80, 20);
    SetGadgetText(Gadget[LABEL_WEISS], "Weiß=250");
    SetGadgetText(Gadget[LABEL_SCHWARZ], "Schwarz=5");
  } else if (mode == 1) {
    SetGadgetShape(Gadget[GRAU_BEREICH], 20, 55, 150, 20);
    SetGadgetShape(Gadget[WEISS_BEREICH], 160, 55, 10, 20);
    SetGadgetText(Gadget[LABEL_WEISS], "Weiß=255");
    SetGadgetText(Gadget[LABEL_SCHWARZ], "Schwarz=0");
  }
}

}  // namespace MDI
