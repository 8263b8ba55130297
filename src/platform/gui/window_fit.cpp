/*
 * Fits a requested window into the free screen area one axis at a time, with FitSpan clamping each
 * axis the same way. If exactly one axis stays below its minimum, the other axis grows by the
 * scroll bar's thickness and both axes are fitted again.
 */
#include "platform/gui/window_fit.h"

#include <algorithm>

namespace {

struct TSpan {
  int start;
  int length;
  // The minimum after it yielded to the area, which the result reports.
  int least;
};

// One axis: the length between its yielded minimum and the area, the start moved inside.
TSpan FitSpan(int start, int length, int least, int areaStart, int areaLength) {
  // Capping least first keeps clamp's lower bound at or below its upper bound. Example: start 900,
  // length 400, least 300, area 0 to 1000 gives length 400 and start 600.
  least = std::min(least, areaLength);
  length = std::clamp(length, least, areaLength);
  start = std::clamp(start, areaStart, areaStart + areaLength - length);
  return {start, length, least};
}

}  // namespace

TWindowFit FitWindow(const TScreenRect& window, int minWidth, int minHeight,
                     const TScreenRect& available, int scrollBar) {
  if (available.width <= 0 || available.height <= 0) return {window, minWidth, minHeight};
  const auto fitOnce = [&](const TScreenRect& asked) {
    const TSpan across = FitSpan(asked.x, asked.width, minWidth, available.x, available.width);
    const TSpan down = FitSpan(asked.y, asked.height, minHeight, available.y, available.height);
    return TWindowFit{
        {across.start, down.start, across.length, down.length}, across.least, down.least};
  };
  TWindowFit fit = fitOnce(window);
  const bool scrollsDown = fit.rect.height < minHeight;
  const bool scrollsAcross = fit.rect.width < minWidth;
  // Only one scrolling axis triggers growth. With both or neither, the first fit stands.
  if (scrollBar > 0 && scrollsDown != scrollsAcross) {
    TScreenRect grown = fit.rect;
    if (scrollsDown)
      grown.width = std::max(grown.width, minWidth + scrollBar);
    else
      grown.height = std::max(grown.height, minHeight + scrollBar);
    fit = fitOnce(grown);
  }
  return fit;
}
