#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Events of the program: one program-wide queue that every window, gadget and timer emits
// into, an emission hook chain that sees each event before it is queued, and the waits of
// the main loop. Everything here runs on the main thread.

// Anything an event can come from: a gadget, a menu item, a window or a timer.
class TEventSource {
 public:
  TEventSource() = default;
  TEventSource(const TEventSource&) = delete;
  TEventSource& operator=(const TEventSource&) = delete;
  virtual ~TEventSource() = default;
};

// Event kinds.
enum EventId : int {
  AppTerminate = 259,  // the system asks the process to end
  KeyDown = 513,       // data: key code; only key filters see it
  KeyChar = 515,       // data: character code; only key filters see it
  MouseDown = 1025,    // data: button 1 left, 2 right, 3 middle; x, y canvas pixels
  MouseUp = 1026,      // as MouseDown
  MouseMove = 1027,    // x, y canvas pixels
  MouseWheel = 1028,   // data: notches, positive when turned away from the user
  MouseEnter = 1029,
  MouseLeave = 1030,
  TimerTick = 2049,     // data: the timer's tick count, 1 for its first tick
  GadgetAction = 8193,  // data: a slider's new value
  GadgetPaint = 8194,   // the canvas must be drawn again
  GadgetSelect = 8195,  // a list box's selection changed
  GadgetLostFocus = 8200,
  WindowMove = 16385,
  WindowSize = 16386,
  WindowClose = 16387,  // the user asks to close the window
  MenuAction = 32769,   // data: the item's tag
};

// Key codes of KeyDown events.
enum KeyCode : int {
  KeyBackspace = 8,
  KeyTab = 9,
  KeyReturn = 13,
  KeyEscape = 27,
  KeySpace = 32,
  KeyPageUp = 33,
  KeyPageDown = 34,
  KeyEnd = 35,
  KeyHome = 36,
  KeyArrowLeft = 37,
  KeyArrowUp = 38,
  KeyArrowRight = 39,
  KeyArrowDown = 40,
  KeyInsert = 45,
  KeyDelete = 46,
  // digits 48..57 and letters 65..90 are their upper-case character codes
};

struct TEvent {
  int id = 0;
  TEventSource* source = nullptr;
  int data = 0;
  int mods = 0;
  int x = 0;
  int y = 0;
  std::shared_ptr<void> extra;
};

// The hook that every emitted event passes before it reaches the queue.
constexpr int EmitEventHook = 1;

// A hook function gets the hook id, the event (as the previous function returned it) and
// its context; it returns the event to pass on (changed or not), or nothing to swallow it:
// later functions, the queue among them, then never see it.
using HookFunction =
    std::function<std::optional<TEvent>(int hookId, const TEvent& event, void* context)>;

// The queue with its emission hook chain, free of any toolkit so that it can be tested
// alone. The program uses one instance, Events().
class EventQueue {
 public:
  static constexpr int kCapacity = 256;
  static constexpr int kQueuePriority = -10000;  // the queue's own place in the chain

  EventQueue();
  EventQueue(const EventQueue&) = delete;  // its own hook function refers to it
  EventQueue& operator=(const EventQueue&) = delete;

  // Runs the event through the hook chain of EmitEventHook; the queue's own function
  // queues it there.
  void Emit(const TEvent& event);

  // The queue's own function: a TimerTick, GadgetAction, WindowMove or WindowSize event
  // whose kind and source match an event still waiting overwrites that event's data, mods,
  // x, y and extra in place; any other event takes the next place. When the queue is full
  // the event is dropped (false), except AppTerminate: the request to end the process is
  // kept aside and queued as soon as a place is free, so that it is never lost.
  bool Queue(const TEvent& event);

  // Removes and returns the oldest event.
  std::optional<TEvent> Take();
  // The oldest event, left in the queue; nullptr when it is empty.
  const TEvent* Peek() const;
  int Count() const { return count_; }
  void Clear();
  // Drops every waiting event whose source is `source` (a freed gadget or timer).
  void Forget(const TEventSource* source);

  // Adds a function to a hook's chain: descending priority, equal priorities in the order
  // of installation. Returns a handle for RemoveHookFunction.
  int AddHookFunction(int hookId, HookFunction function, void* context, int priority);
  void RemoveHookFunction(int handle);
  // Runs a hook's chain on an event; the result of the last function.
  std::optional<TEvent> CallHook(int hookId, const TEvent& event);

 private:
  struct Hook {
    int handle;
    int hookId;
    int priority;
    HookFunction function;
    void* context;
  };
  std::vector<Hook> hooks_;  // kept sorted by the chain order
  int nextHandle_ = 1;
  std::array<TEvent, kCapacity> ring_;
  int head_ = 0;
  int count_ = 0;
  bool terminateWaiting_ = false;  // an AppTerminate that found the queue full

  TEvent& At(int i) { return ring_[(head_ + i) % kCapacity]; }
};

// The program-wide queue.
EventQueue& Events();

// Wrappers on Events() in the program's call style.
inline int AddHookFunction(int hookId, HookFunction function, void* context, int priority) {
  return Events().AddHookFunction(hookId, std::move(function), context, priority);
}
inline void RemoveHookFunction(int handle) { Events().RemoveHookFunction(handle); }
inline void EmitEvent(const TEvent& event) { Events().Emit(event); }

// The current event: the one WaitNextEvent took last.
const TEvent& CurrentEvent();
void SetCurrentEvent(const TEvent& event);
inline int CurrentEventID() { return CurrentEvent().id; }
inline TEventSource* CurrentEventSource() { return CurrentEvent().source; }
inline int CurrentEventData() { return CurrentEvent().data; }
inline int CurrentEventX() { return CurrentEvent().x; }
inline int CurrentEventY() { return CurrentEvent().y; }

// The position of the last MouseMove on a canvas.
int PolledMouseX();
int PolledMouseY();
void SetPolledMouse(int x, int y);

// The waits (they dispatch the system's messages, so events are emitted inside them).
// Waits until the queue holds an event, removes the oldest and makes it current; its id.
int WaitNextEvent();
// Waits for the next system message and dispatches it; the events it causes are emitted
// but not handled. A call made while such a wait runs returns at once. It also returns
// after 20 ms without a message.
void WaitSystemEvent();
// Dispatches the waiting system messages when the queue is empty; the oldest queued event
// without removing it (nullptr when none).
const TEvent* PeekNextEvent();

// Timers: a timer emits TimerTick events with itself as source and its tick count as data.
class TTimer : public TEventSource {
 public:
  int Ticks() const { return ticks_; }

 protected:
  TTimer() = default;
  int ticks_ = 0;
};
TTimer* CreateTimer(double ticksPerSecond);
void FreeTimer(TTimer* timer);

// When a timer's ticks fall due, on a millisecond clock: tick n (counted from 1) at
// start + n x period, so that a period that is no whole number of milliseconds (60 ticks a
// second: 16.67 ms) keeps its rate on average (waits of 17, 17 and 16 ms). A tick that
// comes late shortens the wait for the next one; ticks missed by more than a period (while
// the program was busy) are dropped instead of following in a burst.
class TickSchedule {
 public:
  TickSchedule(double periodMs, int64_t startMs);
  // Milliseconds from now until the next tick is due; 0 when it is due.
  int Wait(int64_t nowMs) const;
  // A tick was emitted at nowMs: the next one falls due after it.
  void Ticked(int64_t nowMs);

 private:
  double Due(int64_t n) const { return double(start_) + double(n) * period_; }
  double period_;
  int64_t start_;
  int64_t next_ = 1;  // number of the next tick
};
