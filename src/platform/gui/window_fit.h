#pragma once

// Where a window opens on its screen. Free of the toolkit, so the rule is tested alone.

// A rectangle in screen pixels.
struct TScreenRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const TScreenRect&) const = default;
};

struct TWindowFit {
  TScreenRect rect;  // the window's outer rectangle, frame included
  int minWidth = 0;  // the smallest outer size it may be given there
  int minHeight = 0;
  bool operator==(const TWindowFit&) const = default;
};

// `window` is the outer rectangle the program asks for, `minWidth` x `minHeight` the outer
// size below which its content would not fit, `available` the part of its screen that no
// panel covers. A window that lies wholly inside keeps its place; one that sticks out moves
// in by no more than it must; one larger than the area is made as large as the area, and
// its minimum yields to the area as well. A window smaller than its minimum grows to it.
// A window left smaller than its minimum one way shows its content with a scroll bar
// `scrollBar` pixels thick along the other side; it grows by that bar where the area has
// room, so the bar covers none of the content. An empty area (no screen known) leaves the
// window as asked.
TWindowFit FitWindow(const TScreenRect& window, int minWidth, int minHeight,
                     const TScreenRect& available, int scrollBar = 0);
