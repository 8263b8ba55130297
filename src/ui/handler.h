#pragma once

#include <functional>

#include "platform/gui/events.h"

// The handlers the event loop hands events to, installed by the code that builds each window
// and each canvas view. A handler that is not installed is not built yet: its events are
// dropped, as events for which no handler exists are.
namespace Handler {

inline std::function<void()> ZeichneAlles;  // one complete redraw of the canvas
inline std::function<void(TEventSource*)> MDIEvent;
inline std::function<void()> MDICheckMenus;  // reads the item's tag from the current event
inline std::function<void(TEventSource*)> DocumentEvent;
inline std::function<void(TEventSource*)> DocumentLostFocus;
inline std::function<void(TEventSource*)> ToolsEvent;
inline std::function<void(TEventSource*)> ToolsEventGadgetSelect;
inline std::function<void(TEventSource*)> ToolsLostFocus;
inline std::function<void()> ToolsClose;
inline std::function<void(TEventSource*)> InfoFensterEvent;
inline std::function<void()> InfoFensterClose;
// The mouse state machine, TRect.MausRect.Check(x, y, MausModus).
inline std::function<void(int x, int y, int modus)> MausCheck;
inline std::function<int()> HooverErfolg;  // 1 while the mouse is over a stage-4 rectangle
inline std::function<void(int x, int y)> EntferneRect;     // stage 4, right release
inline std::function<void(int y)> EntferneBeschneideRect;  // stage 5, right release

}  // namespace Handler
