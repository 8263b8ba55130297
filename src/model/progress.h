#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Progress of long operations, which run on the main thread.
inline double Fortschritt = 0;  // percent; the progress box shows while >= 1
inline std::string FortschrittText;
inline int NoRedraw = 0;      // 0 draw, 1 skip, 2 draw once without flipping
inline unsigned RuheBis = 0;  // ticks until which the wait pointer stays

// Stores percent, at most 100, and text (an empty text keeps the previous one; 111 clears
// both at once and returns without waiting), then lets the user interface breathe for a while
// (ProgressWaiter).
void SetzeFortschritt(double percent, const std::string& text = "");

// What SetzeFortschritt does after storing the values. The shell installs WarteFortschritt
// on the real clock and the system's message wait; tests and benchmarks of the layers below
// keep the no-op, so their progress steps cost nothing.
inline std::function<void()> ProgressWaiter = [] {};

// Waits until the clock is more than 55 ms past its start, alternately sleeping 1 ms and
// waiting for (and dispatching) one system message, so that the event hook can redraw the
// progress box. The clock is a wrapping 32-bit millisecond count.
void WarteFortschritt(const std::function<uint32_t()>& uhr, const std::function<void(int)>& schlafe,
                      const std::function<void()>& systemEreignis);
