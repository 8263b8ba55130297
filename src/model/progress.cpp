/*
 * Keeps the values for the progress box and runs the installed wait after each step.
 */
#include "model/progress.h"

void SetzeFortschritt(double percent, const std::string& text) {
  if (percent == 111) {
    Fortschritt = 0;
    FortschrittText.clear();
    return;
  }
  if (!text.empty()) FortschrittText = text;
  // A run whose steps outnumber what it planned for stays at 100 %.
  Fortschritt = percent > 100 ? 100 : percent;
  if (ProgressWaiter) ProgressWaiter();
}

void WarteFortschritt(const std::function<uint32_t()>& uhr, const std::function<void(int)>& schlafe,
                      const std::function<void()>& systemEreignis) {
  const uint32_t ende = uhr() + 55;
  do {
    schlafe(1);
    systemEreignis();
  } while (int32_t(uhr() - ende) <= 0);
}
