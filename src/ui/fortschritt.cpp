#include "ui/fortschritt.h"

#include <algorithm>

#include "model/progress.h"
#include "platform/canvas/canvas.h"
#include "platform/canvas/program_fonts.h"

void ZeichneFortschritt() {
  SetScale(1, 1);
  SetImageFont(Font12);
  SetColor(155, 155, 155);
  DrawRect(300, 300, 240, 100);  // the edge, 2 pixels wide along the top and the left
  SetColor(222, 222, 222);
  DrawRect(302, 302, 238, 98);
  SetColor(111, 111, 111);
  DrawRect(319, 370, 202, 20);  // the bar's frame
  SetColor(62, 125, 255);
  // 2 pixels per percent, never outside the 200 pixels inside the frame.
  DrawRect(320, 371, std::clamp(2.0 * Fortschritt, 0.0, 200.0), 18);
  SetColor(1, 1, 1);
  DrawText(FortschrittText, 320, 320);
}
