#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/gui/events.h"
#include "platform/gui/gui.h"

// The event loop of the main thread and the event hook that sees every event before it is
// queued.

inline TTimer* Timer60 = nullptr;  // redraws the canvas 60 times a second
inline TTimer* Timer1 = nullptr;   // once a second; its fourth tick closes the info window
// The hook redraws for the progress box only after this time (milliseconds).
inline uint32_t NaechsterFortschrittZeichnen = 0;
// The clock the event hook reads; tests replace it.
inline std::function<uint32_t()> HookUhr;
// The handle under which the start-up installed EreignisHook (for RemoveHookFunction).
inline int EreignisHookNummer = 0;

// The other windows, as far as they are built (none until then).
namespace Fenster {
inline TGadget* Document = nullptr;     // the PDF settings window
inline TGadget* InfoFenster = nullptr;  // the info window
inline TGadget* Tools = nullptr;        // the project assistant
}  // namespace Fenster

// What the loop does with an event.
enum class Aktion {
  Nichts,
  Beenden,
  Zeichnen,                // redraw unless NoRedraw is 1
  InfoSchliessenZeichnen,  // close the info window, then redraw
  MausDruecken,            // MausModus = 1
  MausLoslassen,           // left: MausModus = 3; other buttons remove in stages 4 and 5
  MausBewegen,
  MausRad,
  ZeigerNormal,
  MDIEvent,
  DocumentEvent,
  InfoFensterEvent,
  ToolsEvent,
  ToolsGadgetSelect,
  DocumentLostFocus,
  ToolsLostFocus,
  InfoFensterClose,
  ToolsClose,
  CheckMenus,
};

// Where the loop looks: the stage, the window that holds the keyboard focus (nullptr when no
// gadget has it) and the program's windows and timer.
struct TLage {
  int stufe = 0;
  TEventSource* fokusFenster = nullptr;
  TEventSource* hauptFenster = nullptr;
  TEventSource* document = nullptr;
  TEventSource* info = nullptr;
  TEventSource* tools = nullptr;
  TEventSource* timer1 = nullptr;
};

// The routing table: gadget actions, selections and lost focus go by the focus window,
// close requests by their source (the assistant's only while it holds the focus), mouse
// events only in the editing stages.
Aktion WaehleAktion(const TEvent& event, const TLage& lage);

// The window that holds the keyboard focus: from the focused gadget up through its groups to
// the first window; nullptr when no gadget has the focus.
TGadget* AktivesFenster();

// Hands one event to its handler (the current event of WaitNextEvent).
void BearbeiteEreignis(const TEvent& event);
// The loop: waits for each event and hands it on. Never returns; Beenden ends the process.
[[noreturn]] void Ereignisschleife();

// The event hook: redraws for the progress box on timer ticks (at most every 100 ms, twice),
// adapts the thumbnail width and the scroll bar to a resized window (and swallows the
// event), and scrolls the canvas with its scroll bar.
std::optional<TEvent> EreignisHook(int hookId, const TEvent& event, void* context);

// The thumbnail column width after a resize: 252 below a canvas panel 1200 pixels wide, 360
// above it; exactly 1200 keeps either.
int NeueVorschauBreite(int breite, int panelBreite);
