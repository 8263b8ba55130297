#pragma once

#include <functional>
#include <string>

// Progress of long operations, which run on the main thread.
inline double Fortschritt = 0;       // percent; the progress box shows while >= 1
inline std::string FortschrittText;
inline int NoRedraw = 0;             // 0 draw, 1 skip, 2 draw once without flipping
inline unsigned RuheBis = 0;         // ticks until which the wait pointer stays

// Stores percent and text (an empty text keeps the previous one; 111 clears both at
// once), then lets the user interface breathe for a while (see ProgressWaiter).
void SetzeFortschritt(double percent, const std::string& text = "");

// What SetzeFortschritt does after storing the values: the shell installs the wait that
// dispatches system messages for more than 55 ms; tests and benchmarks keep the no-op.
inline std::function<void()> ProgressWaiter = [] {};
