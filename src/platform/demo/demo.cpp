// A small program that shows every gadget class of the window layer, a menu and a canvas,
// and runs the event loop. `--seconds N` ends it after N seconds (for screenshots).

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/canvas/canvas.h"
#include "platform/core/data_archive.h"
#include "platform/core/services.h"
#include "platform/core/system.h"
#include "platform/gui/gui.h"
#include "platform/gui/qt_services.h"

namespace {

// Prefix for entries of the archive registered as the built-in block "Daten.zip"; appending a name
// gives a nested "zip::archive//entry" URL, and "ZIP" works because the protocol is matched in any
// case.
const std::string kData = "ZIP::Incbin::Daten.zip//";

// The gadgets that the event loop compares event sources against, the resources Draw uses and the
// animation phase.
struct Demo {
  TGadget* window = nullptr;
  TGadget* canvasPanel = nullptr;
  TGadget* canvas = nullptr;
  TGadget* scroll = nullptr;
  TGadget* info = nullptr;
  TGadget* track = nullptr;
  TGadget* list = nullptr;
  TGadget* exitItem = nullptr;
  ImagePtr picture;
  ImageFontPtr font36, font12;
  // Radians passed to std::sin; main adds 0.03 per timer tick, 1.8 a second at 60 ticks.
  double phase = 0;
};

// Repaints the whole canvas from scratch: background, picture, moving rectangles, two lines of
// text and a crosshair, then presents it. It runs once before the loop, on each frame tick and
// after each scroll.
void Draw(Demo& d) {
  GraphicsPtr g = CanvasGraphics(d.canvas);
  // Without a graphics context for the canvas nothing is drawn.
  if (!g) return;
  SetGraphics(g);
  SetBlend(ALPHABLEND);
  SetClsColor(40, 44, 52);
  Cls();
  // Resets the state the previous frame left behind, which ended with the crosshair's red colour.
  SetAlpha(1.0);
  SetScale(1, 1);
  SetColor(255, 255, 255);
  if (d.picture) DrawImage(d.picture, 20, 20);
  // Translucent rectangles over the picture.
  const int colours[4][3] = {{230, 60, 60}, {60, 200, 90}, {70, 110, 240}, {240, 200, 40}};
  for (int i = 0; i < 4; ++i) {
    SetColor(colours[i][0], colours[i][1], colours[i][2]);
    SetAlpha(0.35);
    // For i = 2: x = 260 + 20·sin(phase + 2), y = 310, so each rectangle sways 20 pixels either
    // side, its phase offset by 1 from its neighbour.
    DrawRect(40 + i * 110 + 20 * std::sin(d.phase + i), 250 + i * 30, 160, 120);
  }
  // Back to opaque so the text is not drawn at 0.35.
  SetAlpha(1.0);
  SetColor(255, 255, 255);
  if (d.font36) {
    SetImageFont(d.font36);
    DrawText("Velmora Zeichenfläche", 30, 470);
  }
  if (d.font12) {
    SetImageFont(d.font12);
    SetColor(200, 220, 255);
    DrawText("Rollbalken rechts verschiebt die 1200 Pixel hohe Fläche.", 30, 520);
  }
  SetColor(255, 80, 80);
  // A 24-pixel cross centred on the last MouseMove position on a canvas.
  const int cx = PolledMouseX(), cy = PolledMouseY();
  DrawLine(cx - 12, cy, cx + 12, cy, 1);
  DrawLine(cx, cy - 12, cx, cy + 12, 1);
  Flip(-1);
}

// Creates the window and its menu, the left column of gadgets and the scrolled canvas, then loads
// the resources. Each parent is created before the gadgets placed in it.
void Build(Demo& d) {
  d.window = CreateWindow(
      "Velmora – Gadgets", 60, 40, 980, 640, nullptr,
      WindowTitleBar | WindowResizable | WindowMenuBar | WindowStatusBar | WindowClientCoords);
  SetMinWindowSize(d.window, 800, 520);
  SetGadgetColor(d.window, 51, 71, 91);
  SetStatusText(d.window, "Bereit");

  TGadget* bar = WindowMenu(d.window);
  TGadget* file = CreateMenuItem("Projekt", 1, bar);
  CreateMenuItem("Neues Projekt", 11, file);
  TGadget* recent = CreateMenuItem("letzte Projekte", 16, file);
  CreateMenuItem("Bach", 17, recent);
  CreateMenuItem("", 18, recent);
  CreateMenuItem("", 0, file);
  // Kept so that a MenuAction from this item ends the loop.
  d.exitItem = CreateMenuItem("Ende", 15, file);
  TGadget* edit = CreateMenuItem("Bearbeiten", 2, bar);
  CreateMenuItem("1. Umdrehen und Zuschneiden", 25, edit);
  DisableMenu(CreateMenuItem("Hilfe", 0, bar));

  // Left column.
  TGadget* left = CreatePanel(10, 10, 300, 620, d.window, PanelSunken);
  SetGadgetColor(left, 171, 191, 211);
  SetGadgetLayout(left, 1, 0, 1, 1);
  TGadget* head = CreateLabel("Alle Gadget-Klassen", 0, 6, 300, 18, left, LabelCenter);
  SetGadgetFont(head, LookupGuiFont(FontSansSerif, 9, FontBold));
  TGadget* preview = CreateButton("Vorschau", 10, 30, 90, 28, left, ButtonDefault);
  SetGadgetColor(preview, 133, 255, 111);
  TGadget* plus = CreateButton("+", 110, 30, 30, 28, left);
  SetGadgetFont(plus, LookupGuiFont(FontMonospaced, 18, FontBold));
  TGadget* id = CreateLabel("Seite 1", 150, 33, 90, 20, left, LabelCenter | LabelSunken);
  SetGadgetColor(id, 245, 245, 235);
  CreateButton("alphabetisch", 10, 64, 110, 20, left, ButtonRadio);
  TGadget* byDate = CreateButton("nach Datum", 130, 64, 110, 20, left, ButtonRadio);
  SetButtonState(byDate, 1);

  TGadget* group = CreatePanel(10, 90, 130, 115, left, PanelGroupBox, "Ausrichtung:");
  PixmapPtr arrows = LoadIconStrip(kData + "pfeile.png");
  // Nine push-like radio buttons in a 3 × 3 grid: column k % 3, row k / 3, so k = 5 sits at (82,
  // 35). Their extra text "80" to "88" appears in the status bar on action; the middle one, k = 4,
  // starts selected.
  for (int k = 0; k < 9; ++k) {
    TGadget* b = CreateButton("B", 10 + 36 * (k % 3), 5 + 30 * (k / 3), 30, 28, group,
                              ButtonRadio | ButtonPushLike);
    // The icon is set only when the strip loaded and has a pixmap for k; otherwise the button
    // shows its "B".
    if (PixmapPtr icon = PixmapFromIconStrip(arrows, k)) SetGadgetPixmap(b, icon, PixmapButtonIcon);
    SetGadgetExtra(b, std::to_string(80 + k));
    if (k == 4) SetButtonState(b, 1);
  }
  TGadget* pic = CreatePanel(150, 90, 140, 115, left, PanelSunken);
  SetGadgetColor(pic, 255, 255, 255);
  if (PixmapPtr up = LoadPixmapFromUrl(kData + "ordner.png")) SetGadgetPixmap(pic, up, 8);

  CreateLabel("Kontrast:", 10, 212, 70, 18, left);
  d.track = CreateSlider(80, 210, 210, 22, left, SliderTrackBar);
  SetSliderRange(d.track, 5, 250);
  SetSliderValue(d.track, 111);
  SetGadgetColor(d.track, 111, 111, 111);
  TGadget* stepLabel = CreateLabel("Vorschau scrollen:", 10, 240, 280, 18, left, LabelCenter);
  SetGadgetTextColor(stepLabel, 255, 255, 255);
  TGadget* stepper = CreateSlider(60, 258, 180, 28, left, SliderStepper);
  SetSliderRange(stepper, -1, 1);
  CreateTextField("210", 10, 294, 60, 22, left);
  TGadget* area = CreateTextArea("1A 1B 2 - 4 +", 80, 294, 210, 50, left);
  SetGadgetFont(area, LookupGuiFont(FontMonospaced));
  d.list = CreateListBox(10, 352, 280, 110, left);
  for (const char* name : {"Seite1.png", "Seite2.png", "Seite3.tif", "Partitur.zip"})
    AddGadgetItem(d.list, name, std::string("/scans/") + name);
  SelectGadgetItem(d.list, 1);
  d.info = CreateLabel(
      "INFO:\rDie Fläche rechts zeigt ein Bild,\rText und halbdurchsichtige "
      "Rechtecke.",
      10, 470, 280, 140, left, LabelSunken);
  SetGadgetColor(d.info, 245, 245, 235);
  SetGadgetLayout(d.info, 1, 1, 1, 1);

  // The canvas, taller than its panel, with its scroll bar.
  d.canvasPanel = CreatePanel(320, 10, 650, 620, d.window, PanelSunken);
  SetGadgetColor(d.canvasPanel, 1, 1, 1);
  SetGadgetLayout(d.canvasPanel, 1, 1, 1, 1);
  // At x = 630 in the 650-wide panel, right of the 628-wide canvas, so the canvas never covers it.
  d.scroll = CreateSlider(630, 0, 19, 618, d.canvasPanel, SliderScrollBar);
  SetGadgetLayout(d.scroll, 0, 1, 1, 1);
  // 618 is the height of the scroll bar and of the visible part of the panel, 1200 the height of
  // the canvas.
  SetSliderRange(d.scroll, 618, 1200);
  d.canvas = CreateCanvas(0, 0, 628, 1200, d.canvasPanel);
  SetGadgetLayout(d.canvas, 1, 1, 1, 0);

  // Any of these may fail to load; Draw checks each before use.
  d.picture = LoadImage(kData + "Infobox.png");
  d.font36 = LoadImageFont(kData + "arial.ttf", 36);
  d.font12 = LoadImageFont(kData + "arial.ttf", 12);
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 0;
  // i + 1 < argc makes sure a value follows; the last "--seconds" wins, and a value atof cannot
  // read gives 0, which means no time limit.
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--seconds") seconds = std::atof(argv[i + 1]);

  // The data archive is registered before Build loads anything through kData.
  RegisterDataArchive();
  InitGui();
  InstallQtServices();
  Demo d;
  Build(d);
  TTimer* frame = CreateTimer(60.0);
  // Computed in wrapping 32-bit arithmetic and compared as an int32_t difference, as
  // MillisecondTicks requires.
  const uint32_t end = MillisecondTicks() + static_cast<uint32_t>(seconds * 1000);
  // The first frame appears before any tick arrives.
  Draw(d);
  for (;;) {
    switch (WaitNextEvent()) {
      case AppTerminate:
        return 0;
      case WindowClose:
        if (CurrentEventSource() == d.window) return 0;
        break;
      case MenuAction:
        if (CurrentEventSource() == d.exitItem) return 0;
        SetStatusText(d.window, "Menü: " + MenuText(AsGadget(CurrentEventSource())));
        break;
      case TimerTick:
        if (CurrentEventSource() == frame) {
          d.phase += 0.03;
          Draw(d);
          // The signed difference survives the wrap: end = 10 and ticks = 4294967290 give −16, so
          // the run goes on until the count passes 10.
          if (seconds > 0 && static_cast<int32_t>(MillisecondTicks() - end) > 0) return 0;
        }
        break;
      case GadgetAction:
        if (CurrentEventSource() == d.scroll) {
          // The slider value moves the canvas up inside its panel: 300 puts the canvas at y =
          // −300, showing its rows 300 to 917.
          SetGadgetShape(d.canvas, 0, -CurrentEventData(), GadgetWidth(d.canvas),
                         GadgetHeight(d.canvas));
          Draw(d);
        } else if (TGadget* g = AsGadget(CurrentEventSource())) {
          SetStatusText(d.window, "Aktion: " + GadgetText(g) + " " + GadgetExtra(g) + " " +
                                      std::to_string(CurrentEventData()));
        }
        break;
      case GadgetSelect:
        SetStatusText(d.window, "Auswahl: " + GadgetItemExtra(d.list, SelectedGadgetItem(d.list)));
        break;
      case MouseWheel: {
        // One notch away from the user (data 1) lowers the value by 20, scrolling towards the top;
        // the canvas then follows the value read back from the slider.
        SetSliderValue(d.scroll, SliderValue(d.scroll) - 20 * CurrentEventData());
        SetGadgetShape(d.canvas, 0, -SliderValue(d.scroll), GadgetWidth(d.canvas),
                       GadgetHeight(d.canvas));
        Draw(d);
        break;
      }
      default:
        break;
    }
  }
}
