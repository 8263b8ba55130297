// The event queue and its emission hook chain, without any window.

#include "platform/gui/events.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds an event with only its kind, source and data set; every other field keeps TEvent's
// defaults.
TEvent Make(int id, TEventSource* source, int data = 0) {
  TEvent e;
  e.id = id;
  e.source = source;
  e.data = data;
  return e;
}

// Takes events until the queue is empty and returns them in delivery order.
std::vector<TEvent> Drain(EventQueue& q) {
  std::vector<TEvent> out;
  while (auto e = q.Take()) out.push_back(*e);
  return out;
}

// Two events of one kind are emitted back to back. Ticks, gadget actions, moves and resizes from
// one source fold into one event. Menu actions, mouse moves and paints stay separate even from one
// source, and different sources do not fold.
TEST(EventQueue, CoalescesWaitingEventsOfTheSameKindAndSource) {
  struct Case {
    const char* what;
    int id;
    bool sameSource;
    int expectedCount;
  };
  const Case cases[] = {
      {"two ticks of one timer", TimerTick, true, 1},
      {"ticks of two timers", TimerTick, false, 2},
      {"two actions of one slider", GadgetAction, true, 1},
      {"two moves of one window", WindowMove, true, 1},
      {"two resizes of one window", WindowSize, true, 1},
      {"menu actions of one item", MenuAction, true, 2},
      {"mouse moves of one canvas", MouseMove, true, 2},
      {"paints of one canvas", GadgetPaint, true, 2},
  };
  for (const Case& c : cases) {
    EventQueue q;
    TEventSource a, b;
    TEvent first = Make(c.id, &a, 1);
    first.x = 10;
    TEvent second = Make(c.id, c.sameSource ? &a : &b, 2);
    second.x = 20;
    second.y = 7;
    q.Emit(first);
    q.Emit(second);
    const auto got = Drain(q);
    ASSERT_EQ(static_cast<int>(got.size()), c.expectedCount) << c.what;
    if (c.expectedCount == 1) {
      // The waiting event keeps its place and takes the newer values.
      EXPECT_EQ(got[0].data, 2) << c.what;
      EXPECT_EQ(got[0].x, 20) << c.what;
      EXPECT_EQ(got[0].y, 7) << c.what;
    } else {
      EXPECT_EQ(got[0].data, 1) << c.what;
      EXPECT_EQ(got[1].data, 2) << c.what;
    }
  }
}

// The second tick folds into the first one, ahead of the menu action, rather than being queued
// after it.
TEST(EventQueue, OverwrittenEventKeepsItsPlaceInTheOrder) {
  EventQueue q;
  TEventSource timer, item;
  q.Emit(Make(TimerTick, &timer, 1));
  q.Emit(Make(MenuAction, &item, 15));
  q.Emit(Make(TimerTick, &timer, 2));
  const auto got = Drain(q);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].id, TimerTick);
  EXPECT_EQ(got[0].data, 2);
  EXPECT_EQ(got[1].id, MenuAction);
}

// One tick and 255 menu actions fill the 256 places. A further plain event is refused by Queue,
// but a tick from the waiting source still merges because it needs no new place.
TEST(EventQueue, DropsEventsBeyond256ButStillCoalesces) {
  EventQueue q;
  TEventSource item, timer;
  q.Emit(Make(TimerTick, &timer, 1));
  for (int i = 1; i < EventQueue::kCapacity; ++i) q.Emit(Make(MenuAction, &item, i));
  EXPECT_EQ(q.Count(), 256);
  EXPECT_FALSE(q.Queue(Make(MenuAction, &item, 999)));  // the 257th
  q.Emit(Make(TimerTick, &timer, 5));                   // merges into the waiting tick
  EXPECT_EQ(q.Count(), 256);
  const auto got = Drain(q);
  EXPECT_EQ(got.front().data, 5);
  // The last menu action emitted carried 255.
  EXPECT_EQ(got.back().data, 255);
  // After draining, the ring takes events again in order.
  q.Emit(Make(MenuAction, &item, 1));
  q.Emit(Make(MenuAction, &item, 2));
  EXPECT_EQ(q.Peek()->data, 1);
}

// Both terminate requests arrive while all 256 places are full. The request is held back and fills
// the place freed by the first Take, and the second request does not add another.
TEST(EventQueue, TerminateRequestIsNeverLostToAFullQueue) {
  EventQueue q;
  TEventSource item;
  for (int i = 0; i < EventQueue::kCapacity; ++i) q.Emit(Make(MenuAction, &item, i));
  q.Emit(Make(AppTerminate, nullptr));
  q.Emit(Make(AppTerminate, nullptr));
  EXPECT_EQ(q.Count(), 256);
  q.Take();
  EXPECT_EQ(q.Count(), 256) << "the request took the freed place";
  const auto got = Drain(q);
  EXPECT_EQ(got.back().id, AppTerminate);
  int terminates = 0;
  for (const TEvent& e : got) terminates += e.id == AppTerminate;
  EXPECT_EQ(terminates, 1);
}

// Hooks run from the highest priority down, and hooks of equal priority run in the order
// installed. The hook at -10001 already finds the event in the queue, so here queueing happens
// between priorities -5 and -10001.
TEST(EventQueue, HookChainRunsByPriorityThenInstallOrder) {
  EventQueue q;
  std::vector<std::string> order;
  auto hook = [&](std::string name) {
    return [&order, name](int, const TEvent& e, void*) -> std::optional<TEvent> {
      order.push_back(name);
      return e;
    };
  };
  q.AddHookFunction(EmitEventHook, hook("low"), nullptr, -5);
  q.AddHookFunction(EmitEventHook, hook("zero-a"), nullptr, 0);
  q.AddHookFunction(EmitEventHook, hook("high"), nullptr, 10);
  q.AddHookFunction(EmitEventHook, hook("zero-b"), nullptr, 0);
  q.AddHookFunction(EmitEventHook, hook("after-queue"), nullptr, -20000);
  q.AddHookFunction(
      EmitEventHook,
      [&](int, const TEvent& e, void*) -> std::optional<TEvent> {
        order.push_back(q.Count() ? "queued" : "not-yet");
        return e;
      },
      nullptr, -10001);
  q.Emit(Make(MenuAction, nullptr));
  const std::vector<std::string> want = {"high", "zero-a", "zero-b",
                                         "low",  "queued", "after-queue"};
  EXPECT_EQ(order, want);
}

// The first hook counts its calls through the context pointer, swallows resizes by returning
// nothing and adds 100 to the data of other events. The lower hook must never see a swallowed
// event.
TEST(EventQueue, HookChangesOrSwallowsEvents) {
  EventQueue q;
  TEventSource window, bar;
  int context = 0;
  int seenAfterSwallow = 0;
  q.AddHookFunction(
      EmitEventHook,
      [](int hookId, const TEvent& e, void* ctx) -> std::optional<TEvent> {
        EXPECT_EQ(hookId, EmitEventHook);
        ++*static_cast<int*>(ctx);
        if (e.id == WindowSize) return std::nullopt;  // swallowed
        TEvent changed = e;
        changed.data += 100;
        return changed;
      },
      &context, 0);
  // AddHookFunction returns an id, which RemoveHookFunction takes later.
  const int later = q.AddHookFunction(
      EmitEventHook,
      [&](int, const TEvent& e, void*) -> std::optional<TEvent> {
        if (e.id == WindowSize) ++seenAfterSwallow;
        return e;
      },
      nullptr, -1);
  q.Emit(Make(WindowSize, &window));
  q.Emit(Make(GadgetAction, &bar, 5));
  EXPECT_EQ(context, 2);
  EXPECT_EQ(seenAfterSwallow, 0);
  ASSERT_EQ(q.Count(), 1);
  EXPECT_EQ(q.Peek()->data, 105);

  q.RemoveHookFunction(later);
  // Clear empties the queue but leaves the remaining hook installed, so it still adds 100.
  q.Clear();
  q.Emit(Make(GadgetAction, &bar, 1));
  EXPECT_EQ(q.Take()->data, 101);
}

// A hook may install another hook and emit an event while it runs. The nested event is queued
// first, because the outer one is queued only after its hooks finish.
TEST(EventQueue, HookMayEmitAndInstallWhileRunning) {
  EventQueue q;
  TEventSource timer;
  bool once = false;
  q.AddHookFunction(
      EmitEventHook,
      [&](int, const TEvent& e, void*) -> std::optional<TEvent> {
        if (!once) {
          once = true;
          q.AddHookFunction(
              EmitEventHook, [](int, const TEvent& x, void*) { return std::optional(x); }, nullptr,
              5);
          q.Emit(Make(MenuAction, nullptr, 7));  // nested emission
        }
        return e;
      },
      nullptr, 0);
  q.Emit(Make(TimerTick, &timer, 1));
  const auto got = Drain(q);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].id, MenuAction);
  EXPECT_EQ(got[1].id, TimerTick);
}

// Forget removes the waiting events of one source and keeps the rest in their order.
TEST(EventQueue, ForgetDropsTheEventsOfAFreedSource) {
  EventQueue q;
  TEventSource a, b;
  q.Emit(Make(MenuAction, &a, 1));
  q.Emit(Make(MenuAction, &b, 2));
  q.Emit(Make(MenuAction, &a, 3));
  q.Forget(&a);
  const auto got = Drain(q);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].data, 2);
}

}  // namespace

namespace {

// Runs a schedule on a fake clock: each tick comes `late` milliseconds after the wait the
// schedule asked for; the number of ticks emitted up to `until`.
int TicksUntil(double ticksPerSecond, int64_t until, const std::vector<int>& late = {0}) {
  // Wait gives the milliseconds until the next tick is due, and Ticked records when the tick came;
  // the late delays are used in turn, cycling.
  int64_t now = 5000;  // any start
  const int64_t end = now + until;
  TickSchedule schedule(1000.0 / ticksPerSecond, now);
  int ticks = 0;
  for (size_t i = 0;; ++i) {
    now += schedule.Wait(now) + late[i % late.size()];
    // A tick that lands after the end is not counted, so 60 ticks a second over 1000 ms gives
    // exactly 60.
    if (now > end) return ticks;
    ++ticks;
    schedule.Ticked(now);
  }
}

}  // namespace

TEST(TickSchedule, SixtyTicksASecondOnAverage) {
  EXPECT_EQ(TicksUntil(60.0, 1000), 60);
  EXPECT_EQ(TicksUntil(60.0, 60000), 3600);
  EXPECT_EQ(TicksUntil(1.0, 4000), 4);
  // A tick that comes a little late does not put the following ones off.
  EXPECT_EQ(TicksUntil(60.0, 60000, {1, 0, 3, 2, 0, 0, 5}), 3600);
}

// At 16.67 ms per tick the due times are 16.67, 33.33 and 50. Waits of 17, 17 and 16 reach 17, 34
// and 50, never early, and the pattern repeats every three ticks.
TEST(TickSchedule, WaitsAlternateAroundTheFractionalPeriod) {
  TickSchedule schedule(1000.0 / 60.0, 0);
  std::vector<int> waits;
  int64_t now = 0;
  for (int i = 0; i < 6; ++i) {
    const int wait = schedule.Wait(now);
    waits.push_back(wait);
    now += wait;
    schedule.Ticked(now);
  }
  EXPECT_EQ(waits, (std::vector<int>{17, 17, 16, 17, 17, 16}));
}

TEST(TickSchedule, MissedTicksAreDroppedNotBurst) {
  TickSchedule schedule(1000.0 / 60.0, 0);
  EXPECT_EQ(schedule.Wait(0), 17);
  // The program was busy for half a second: one tick now, the next one a period later.
  schedule.Ticked(500);
  const int wait = schedule.Wait(500);
  // The ticks missed between 17 and 500 are not made up; the next one is at most a period away.
  EXPECT_GT(wait, 0);
  EXPECT_LE(wait, 17);
  // Late by less than a period: the next tick keeps its place in the schedule.
  TickSchedule knapp(1000.0 / 60.0, 0);
  knapp.Ticked(30);              // tick 1, due at 16.7
  // 33.3 rounds up to 34, and 34 - 30 = 4.
  EXPECT_EQ(knapp.Wait(30), 4);  // tick 2 at 33.3
  knapp.Ticked(45);              // tick 2, late by 11.7
  EXPECT_EQ(knapp.Wait(45), 5);  // tick 3 at 50
}
