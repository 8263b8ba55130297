#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/core/pixmap.h"

// Contrast and cleaning of a page after turn, trim and skew: ink on transparent paper.
//
// Pixel values: opaque black 0xFF000000 (ink), transparent white 0x00FFFFFF (paper, frame,
// wiped areas), opaque grey 0xFF000000 + g * 0x010101. The grey value of a pixel is the low
// byte of its 32-bit cell.

constexpr uint32_t kSchwarz = 0xFF000000u;      // opaque black
constexpr uint32_t kTransparent = 0x00FFFFFFu;  // transparent white

// Contrast points made safe to divide by: black 5..200, white 50..250, white >= black + 5.
struct ContrastPoints {
  int schwarz = 5;
  int weiss = 250;
};
ContrastPoints ClampContrastPoints(int schwarzPunkt, int weissPunkt);

// Darkest grey value >= 2 and lightest <= 253 of the picture (255 and 0 when none counts).
struct GreyRange {
  int darkest = 255;
  int lightest = 0;
  bool Usable() const { return lightest > darkest; }
};
GreyRange ScanGreyRange(const TPixmap& picture);

// The contrast mapping of every grey value for a range and (clamped) contrast points.
std::array<uint32_t, 256> ContrastTable(const GreyRange& range, const ContrastPoints& points);

// Stretches the grey values between the darkest and lightest counted value to 0..255, then
// makes everything above the white point transparent white, below the black point opaque
// black and spreads the rest over opaque greys. Unchanged when no range is found. In place.
void AdjustKontrast(TPixmap& picture, int schwarzPunkt, int weissPunkt);

// Sets the outer two rows and columns to transparent white (only what lies inside).
void DrawFrame(TPixmap& picture);

// Removes one- and two-pixel specks of a black-and-white page in place, in scan order (a
// pixel cleared earlier counts as not black for the pixels after it).
void ReinigeSWBild(TPixmap& picture);

// The whole contrast step on a new picture made from `source` (format 6): frame, then for a
// black-and-white scan (grauStufen 2) paper to transparent white and speck removal, for any
// other scan the contrast stretch. nullptr when memory runs out.
PixmapPtr ClearPixmapFrom(const TPixmap& source, int grauStufen, int schwarzPunkt, int weissPunkt);

// Wipes the rectangle (x, y, w, h), given in picture pixels, to transparent white. A
// rectangle starting within 4 pixels of the right or bottom edge (or beyond) is ignored;
// the rest is clipped to the picture.
void WipeRect(TPixmap& picture, long long x, long long y, long long w, long long h);

// Reads a cleaning entry "x,y,w,h"; a missing or unreadable number counts as 0.
std::array<int, 4> ParseClearRect(const std::string& entry);

// Counts the opaque-black pixels among the four direct neighbours of (x, y) (outside
// counts as not black) and clears the pixel when the count is exactly 1.
int PruefeNachbarn(TPixmap& picture, int x, int y);
// Mean grey of the n x n block at (x, y), divided by n twice, times 0x010101; 0 for n <= 0.
uint32_t MittelGrau(const TPixmap& picture, int x, int y, int n);

// The page pipeline's calls on the current page (AktSeite) and its pictures.

// Contrast step on a copy of AnzeigeBild with the page's scan kind and contrast points; the
// caller stores the result in ArbeitsBild. nullptr when there is no display copy.
PixmapPtr ClearPixmap();
// AdjustKontrast with the current page's contrast points.
PixmapPtr AdjustKontrast(const PixmapPtr& picture);
// Wipes a rectangle given in page pixels (x, y measured from the untrimmed page) out of
// ArbeitsBild.
void ReinigeRect(int x, int y, int w, int h);
