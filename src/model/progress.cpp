#include "model/progress.h"

void SetzeFortschritt(double percent, const std::string& text) {
  if (percent == 111) {
    Fortschritt = 0;
    FortschrittText.clear();
    return;
  }
  Fortschritt = percent;
  if (!text.empty()) FortschrittText = text;
  if (ProgressWaiter) ProgressWaiter();
}
