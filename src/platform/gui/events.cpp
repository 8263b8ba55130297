/*
 * Runs the program-wide event queue: a ring of 256 events filled by the queue's own function at
 * the end of the EmitEventHook chain and emptied, oldest first, by Take. Also holds the current
 * event and the polled mouse position, and computes when timer ticks fall due.
 */
#include "platform/gui/events.h"

#include <algorithm>
#include <cmath>

namespace {

// An event of these kinds updates a waiting one with the same source instead of queueing another,
// so a burst of ticks or slider moves leaves one event.
bool Coalesces(int id) {
  return id == TimerTick || id == GadgetAction || id == WindowMove || id == WindowSize;
}

TEvent currentEvent;
int polledX = 0;
int polledY = 0;

}  // namespace

EventQueue::EventQueue() {
  // Installed at kQueuePriority so it runs after every function of a higher priority; returning
  // the event lets functions of a lower priority see it too.
  AddHookFunction(
      EmitEventHook,
      [this](int, const TEvent& event, void*) -> std::optional<TEvent> {
        Queue(event);
        return event;
      },
      nullptr, kQueuePriority);
}

void EventQueue::Emit(const TEvent& event) { CallHook(EmitEventHook, event); }

bool EventQueue::Queue(const TEvent& event) {
  if (Coalesces(event.id)) {
    for (int i = 0; i < count_; ++i) {
      TEvent& waiting = At(i);
      if (waiting.id == event.id && waiting.source == event.source) {
        waiting.data = event.data;
        waiting.mods = event.mods;
        waiting.x = event.x;
        waiting.y = event.y;
        waiting.extra = event.extra;
        return true;
      }
    }
  }
  if (count_ == kCapacity) {
    if (event.id == AppTerminate) terminateWaiting_ = true;
    return false;
  }
  At(count_) = event;
  ++count_;
  return true;
}

std::optional<TEvent> EventQueue::Take() {
  if (count_ == 0) return std::nullopt;
  TEvent event = std::move(At(0));
  // Resets the slot so the event's extra pointer is not held on to.
  At(0) = TEvent{};
  head_ = (head_ + 1) % kCapacity;
  --count_;
  // Take has just freed a place, so the AppTerminate kept aside goes in now.
  if (terminateWaiting_) {
    terminateWaiting_ = false;
    TEvent terminate;
    terminate.id = AppTerminate;
    Queue(terminate);
  }
  return event;
}

const TEvent* EventQueue::Peek() const {
  // ring_[head_] is the same slot as At(0).
  return count_ ? &ring_[static_cast<size_t>(head_)] : nullptr;
}

void EventQueue::Clear() {
  terminateWaiting_ = false;
  while (count_) Take();
  head_ = 0;
}

void EventQueue::Forget(const TEventSource* source) {
  int kept = 0;
  // Compacts in place and keeps the order: A B A C with A forgotten becomes B C.
  for (int i = 0; i < count_; ++i) {
    if (At(i).source != source) {
      if (kept != i) At(kept) = std::move(At(i));
      ++kept;
    }
  }
  for (int i = kept; i < count_; ++i) At(i) = TEvent{};
  count_ = kept;
}

int EventQueue::AddHookFunction(int hookId, HookFunction function, void* context, int priority) {
  const int handle = nextHandle_++;
  Hook hook{handle, hookId, priority, std::move(function), context};
  // After every function of the same or a higher priority: equal ones keep their order.
  auto at = std::find_if(hooks_.begin(), hooks_.end(),
                         [&](const Hook& h) { return h.priority < priority; });
  hooks_.insert(at, std::move(hook));
  return handle;
}

void EventQueue::RemoveHookFunction(int handle) {
  std::erase_if(hooks_, [&](const Hook& h) { return h.handle == handle; });
}

std::optional<TEvent> EventQueue::CallHook(int hookId, const TEvent& event) {
  // A function may add or remove hooks, or emit further events; walk a snapshot.
  std::vector<Hook> chain;
  for (const Hook& h : hooks_)
    if (h.hookId == hookId) chain.push_back(h);
  std::optional<TEvent> current = event;
  for (const Hook& h : chain) {
    current = h.function(hookId, *current, h.context);
    if (!current) break;
  }
  return current;
}

EventQueue& Events() {
  static EventQueue queue;
  return queue;
}

const TEvent& CurrentEvent() { return currentEvent; }
void SetCurrentEvent(const TEvent& event) { currentEvent = event; }
int PolledMouseX() { return polledX; }
int PolledMouseY() { return polledY; }
void SetPolledMouse(int x, int y) {
  polledX = x;
  polledY = y;
}

TickSchedule::TickSchedule(double periodMs, int64_t startMs)
    : period_(periodMs > 0 ? periodMs : 1.0), start_(startMs) {}

int TickSchedule::Wait(int64_t nowMs) const {
  // Whole milliseconds, never early; the allowance keeps a due time that the period's
  // rounding puts a hair past a whole millisecond on that millisecond.
  const double wait = std::ceil(Due(next_) - double(nowMs) - 1e-6);
  return wait > 0 ? int(std::min(wait, 1e9)) : 0;
}

void TickSchedule::Ticked(int64_t nowMs) {
  ++next_;
  // More than a whole period behind: go on with the first tick due after now.
  if (Due(next_) + period_ <= double(nowMs))
    next_ = int64_t(std::floor((double(nowMs) - double(start_)) / period_ + 1e-9)) + 1;
}
