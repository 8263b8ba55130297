#pragma once

// Draws the progress box on the current drawing target: a framed panel at (300, 300) with
// the caption FortschrittText and a blue bar of 2 pixels per percent of Fortschritt, held inside
// its frame. The canvas redraw calls it while Fortschritt is at least 1.
void ZeichneFortschritt();
