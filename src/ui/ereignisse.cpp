/*
 * Handles toolkit events in two steps. WaehleAktion maps an event and a TLage snapshot of the
 * program state to an Aktion without side effects. BearbeiteEreignis then carries out that action,
 * mostly through Handler callbacks, any of which may be unset. Ereignisschleife waits for and
 * handles events forever. EreignisHook sees events first: it returns none for window resizes and
 * passes timer ticks and slider moves on after acting on them.
 */
#include "ui/ereignisse.h"

#include "imaging/vorschau.h"
#include "model/globals.h"
#include "model/progress.h"
#include "platform/core/services.h"
#include "platform/core/system.h"
#include "ui/handler.h"
#include "ui/hauptprogramm.h"
#include "ui/mdi.h"

namespace {

// Only stages 1 to 5 take mouse editing.
bool Editierstufe(int stufe) { return stufe >= 1 && stufe <= 5; }

void Neuzeichnen() {
  // A NoRedraw of 1 suppresses every redraw made through here.
  if (NoRedraw != 1 && Handler::ZeichneAlles) Handler::ZeichneAlles();
}

// Moves the canvas inside its panel to (0, -wert), keeping its size.
void SchiebeCanvas(int wert) {
  // A slider value of wert scrolls the canvas up by wert pixels.
  SetGadgetShape(MDI::Canvas, 0, -wert, GadgetWidth(MDI::Canvas), GadgetHeight(MDI::Canvas));
}

template <typename F, typename... A>
void Rufe(const F& handler, A... args) {
  if (handler) handler(args...);
}

// Collects what WaehleAktion needs as plain values, so the decision reads no toolkit state.
TLage AktuelleLage() {
  TLage lage;
  lage.stufe = Stufe;
  lage.fokusFenster = AktivesFenster();
  lage.hauptFenster = MDI::Window;
  lage.document = Fenster::Document;
  lage.info = Fenster::InfoFenster;
  lage.tools = Fenster::Tools;
  lage.timer1 = Timer1;
  return lage;
}

// The mouse at canvas (x, y) in an editing stage: the pointer over stage 4's rectangles and
// the mouse state machine.
void MausBewegt(int x, int y) {
  // The pointer shows Move only when HooverErfolg reports 1.
  if (Stufe == 4 && Handler::HooverErfolg)
    SetPointer(Handler::HooverErfolg() == 1 ? Pointer::Move : Pointer::Default);
  Rufe(Handler::MausCheck, x, y, MausModus);
}

// HookUhr replaces the millisecond clock when it is set.
uint32_t Jetzt() { return HookUhr ? HookUhr() : MillisecondTicks(); }

}  // namespace

Aktion WaehleAktion(const TEvent& e, const TLage& lage) {
  // A window that does not exist matches nothing, not even an event without a source.
  const auto ist = [](TEventSource* a, TEventSource* fenster) {
    return fenster != nullptr && a == fenster;
  };
  switch (e.id) {
    case AppTerminate:
      return Aktion::Beenden;
    case TimerTick:
    case GadgetPaint:
      // Only a Timer1 tick with data 4 closes the info window. Every other tick or paint just
      // redraws.
      if (e.id == TimerTick && ist(e.source, lage.timer1) && e.data == 4)
        return Aktion::InfoSchliessenZeichnen;
      return Aktion::Zeichnen;
    case MouseDown:
      return e.data == 1 && Editierstufe(lage.stufe) ? Aktion::MausDruecken : Aktion::Nichts;
    case MouseUp:
      return Editierstufe(lage.stufe) ? Aktion::MausLoslassen : Aktion::Nichts;
    case MouseMove:
      return Editierstufe(lage.stufe) ? Aktion::MausBewegen : Aktion::Nichts;
    case MouseWheel:
      return lage.stufe == 2 || lage.stufe == 4 ? Aktion::MausRad : Aktion::Nichts;
    case MouseLeave:
      return Aktion::ZeigerNormal;
    case GadgetAction:
      // The first matching window wins, checked in this order.
      if (ist(lage.fokusFenster, lage.hauptFenster)) return Aktion::MDIEvent;
      if (ist(lage.fokusFenster, lage.document)) return Aktion::DocumentEvent;
      if (ist(lage.fokusFenster, lage.info)) return Aktion::InfoFensterEvent;
      if (ist(lage.fokusFenster, lage.tools)) return Aktion::ToolsEvent;
      return Aktion::Nichts;
    case GadgetSelect:
      return ist(lage.fokusFenster, lage.tools) ? Aktion::ToolsGadgetSelect : Aktion::Nichts;
    case GadgetLostFocus:
      if (ist(lage.fokusFenster, lage.document)) return Aktion::DocumentLostFocus;
      if (ist(lage.fokusFenster, lage.tools)) return Aktion::ToolsLostFocus;
      return Aktion::Nichts;
    case WindowClose:
      if (ist(e.source, lage.hauptFenster)) return Aktion::Beenden;
      if (ist(e.source, lage.info)) return Aktion::InfoFensterClose;
      if (ist(e.source, lage.document)) return Aktion::DocumentEvent;
      // Unlike the tests above, the tools window is matched by focus, not by the event's source.
      if (ist(lage.fokusFenster, lage.tools)) return Aktion::ToolsClose;
      return Aktion::Nichts;
    case MenuAction:
      return Aktion::CheckMenus;
    default:
      return Aktion::Nichts;
  }
}

TGadget* AktivesFenster() {
  // Walks up the groups to the enclosing window. Returns null if there is none.
  TGadget* g = ActiveGadget();
  while (g && GadgetClassOf(g) != GadgetWindow) g = GadgetGroup(g);
  return g;
}

void BearbeiteEreignis(const TEvent& e) {
  switch (WaehleAktion(e, AktuelleLage())) {
    case Aktion::Nichts:
      break;
    case Aktion::Beenden:
      Beenden();
      break;
    case Aktion::InfoSchliessenZeichnen:
      Rufe(Handler::InfoFensterClose);
      Neuzeichnen();
      break;
    case Aktion::Zeichnen:
      Neuzeichnen();
      break;
    case Aktion::MausDruecken:
      // MausModus 1 marks a press and 3 a release, and MausCheck acts on that state.
      MausModus = 1;
      break;
    case Aktion::MausLoslassen:
      // A release with other data clears a rectangle in stage 4 or a band in stage 5. MausCheck
      // still runs afterwards.
      if (e.data == 1) {
        MausModus = 3;
      } else if (Stufe == 4) {
        Rufe(Handler::EntferneRect, e.x, e.y);
      } else if (Stufe == 5) {
        Rufe(Handler::EntferneBeschneideRect, e.y);
      }
      Rufe(Handler::MausCheck, e.x, e.y, MausModus);
      break;
    case Aktion::MausBewegen:
      MausBewegt(e.x, e.y);
      break;
    case Aktion::MausRad: {
      TGadget* bar = MDI::Gadget[MDI::SLID_VERTIKAL];
      const int vorher = SliderValue(bar);
      // Each wheel step is 20 pixels: data 1 at value 300 asks for 280.
      SetSliderValue(bar, vorher - 20 * e.data);
      const int nachher = SliderValue(bar);  // read back: clamped to the bar's range
      SchiebeCanvas(nachher);
      // The mouse stands still while the canvas moves under it: it now points at the canvas
      // row as far below as the canvas went up, and the marks follow it there.
      if (nachher != vorher) MausBewegt(e.x, e.y + nachher - vorher);
      Neuzeichnen();
      break;
    }
    case Aktion::ZeigerNormal:
      SetPointer(Pointer::Default);
      break;
    case Aktion::MDIEvent:
      Rufe(Handler::MDIEvent, e.source);
      break;
    case Aktion::DocumentEvent:
      Rufe(Handler::DocumentEvent, e.source);
      break;
    case Aktion::InfoFensterEvent:
      Rufe(Handler::InfoFensterEvent, e.source);
      break;
    case Aktion::ToolsEvent:
      Rufe(Handler::ToolsEvent, e.source);
      break;
    case Aktion::ToolsGadgetSelect:
      Rufe(Handler::ToolsEventGadgetSelect, e.source);
      break;
    case Aktion::DocumentLostFocus:
      Rufe(Handler::DocumentLostFocus, e.source);
      break;
    case Aktion::ToolsLostFocus:
      Rufe(Handler::ToolsLostFocus, e.source);
      break;
    case Aktion::InfoFensterClose:
      Rufe(Handler::InfoFensterClose);
      break;
    case Aktion::ToolsClose:
      Rufe(Handler::ToolsClose);
      break;
    case Aktion::CheckMenus:
      Rufe(Handler::MDICheckMenus);
      break;
  }
}

void Ereignisschleife() {
  for (;;) {
    WaitNextEvent();
    BearbeiteEreignis(CurrentEvent());
  }
}

int NeueVorschauBreite(int breite, int panelBreite) {
  // Switches between 360 and 252 around a panel width of 1200. At exactly 1200, either width
  // stays. Other widths never change.
  if (breite == 360 && panelBreite < 1200) return 252;
  if (breite == 252 && panelBreite > 1200) return 360;
  return breite;
}

std::optional<TEvent> EreignisHook(int, const TEvent& e, void*) {
  switch (e.id) {
    case TimerTick:
      // The signed difference stays correct when the 32-bit tick counter wraps. While Fortschritt
      // is positive, redraws happen at most every 100 ms.
      if (Fortschritt > 0 && int32_t(Jetzt() - NaechsterFortschrittZeichnen) > 0) {
        NaechsterFortschrittZeichnen = Jetzt() + 100;
        Neuzeichnen();
        Neuzeichnen();
      }
      return e;
    case WindowSize:
      // The preview width follows the panel only in stages 0 and 4.
      if (Stufe == 0 || Stufe == 4)
        VorschauBreite = NeueVorschauBreite(VorschauBreite, GadgetWidth(MDI::CanvasPanel));
      SetSliderRange(MDI::Gadget[MDI::SLID_VERTIKAL], GadgetHeight(MDI::Window) - 25, 1750);
      Neuzeichnen();
      return std::nullopt;
    case GadgetAction:
      // A move of the vertical slider scrolls the canvas to its value, and the event is still
      // passed on.
      if (e.source != nullptr && e.source == MDI::Gadget[MDI::SLID_VERTIKAL]) {
        SchiebeCanvas(e.data);
        Neuzeichnen();
      }
      return e;
    default:
      return e;
  }
}
