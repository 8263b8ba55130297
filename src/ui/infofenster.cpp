/*
 * Builds the info window over the main window and hands it, with Event and Close, to the event
 * loop's tables. Show disables the main window until Close enables it again.
 */
#include "ui/infofenster.h"

#include "ui/bilder.h"
#include "ui/ereignisse.h"
#include "ui/handler.h"
#include "ui/mdi.h"

namespace InfoFenster {

void Start() {
  Window = CreateWindow("Information über...", 800, 500, 640, 466, MDI::Window,
                        WindowTitleBar | WindowTool | WindowClientCoords | WindowCenter);
  SetGadgetColor(Window, 155, 155, 155);
  Panel = CreatePanel(5, 5, 630, 388, Window, PanelSunken);
  SetGadgetColor(Panel, 255, 255, 255);
  SetGadgetPixmap(Panel, PixInfobox, PixmapCentred);
  Button = CreateButton("OK", 500, 435, 100, 25, Window, ButtonDefault);
  // The button stays hidden for the greeting at start. Close shows it, so every later showing of
  // the window has it.
  HideGadget(Button);

  TGadget* version = CreateLabel("Version: 0.9.16\rBeta-Version", 300, 200, 250, 75, Panel);
  SetGadgetFont(version, LookupGuiFont(FontSystem, 12, FontRegular));
  TGadget* dank = CreateLabel("Danke an alle, die Velmora\rmit ihren Noten erprobt haben.", 300,
                              280, 250, 75, Panel);
  SetGadgetFont(dank, LookupGuiFont(FontSystem, 10, FontRegular));

  // Set last, once the window exists, so the loop routes nothing to a half-built window.
  Fenster::InfoFenster = Window;
  Handler::InfoFensterEvent = Event;
  Handler::InfoFensterClose = Close;
}

void Show() {
  ShowGadget(Window);
  DisableGadget(MDI::Window);
}

void Close() {
  EnableGadget(MDI::Window);
  HideGadget(Window);
  ShowGadget(Button);
}

void Event(TEventSource* source) {
  TGadget* g = AsGadget(source);
  if (g && (g == Button || g == Window)) Close();
}

}  // namespace InfoFenster
