#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/pixmap.h"

// Horizontal compaction of a shortened line: columns that hold little ink (the gaps between
// notes) are dropped until the line is about a chosen share of a target width.
//
// What counts as ink depends on the line's paper (Tintengrenze):
// - Clean paper, the common case: only transparent white (0x00FFFFFF) is empty; every other
//   value, opaque white included, is ink.
// - Paper that stays opaque after the contrast step (yellowed or grey paper under the
//   default white point): the paper itself would fill every column, and its texture would
//   choose the columns dropped. There a pixel is ink only when it is at least a quarter
//   darker than the line's paper. The paper counts as opaque when at least one pixel in
//   eight (rows 1 .. h - 1) is a light opaque one, grey 128 or above; its level is the
//   median grey of those light pixels.
namespace Konzentration {

inline constexpr uint32_t kLeer = 0x00FFFFFFu;  // transparent white
// The ink limit of clean paper: every grey is below it, so every pixel but transparent
// white is ink.
inline constexpr int kAlleTinte = 256;

// The state of the last compaction (main thread only; nothing else reads it).
inline int Von = 1;                           // first row counted per column
inline int Bis = 0;                           // rows counted per column: height - 1
inline std::vector<uint8_t> NehmeDieseZeile;  // per column: 1 keep, 0 drop

// A new, compacted picture of the same height; the given picture is not changed. The target
// is percent of the narrowest page's width (TSeitenInfo::SmallOderBiggestWeit(1)) for
// percent > 50, and of the picture's own width for percent <= 50 or while the narrowest
// page's width is not known (0).
PixmapPtr Konzentriere(const TPixmap& picture, int percent);
// The same with the narrowest page's width given (the pure form used by the above).
PixmapPtr Konzentriere(const TPixmap& picture, int percent, int schmalsteSeite);

// The compaction over rows given by their cells (w each), with its own column marks (so
// several lines can be compacted at once; Konzentriere uses NehmeDieseZeile): the ink counts
// run over rows 1 .. end; the result holds the first `hoehe` rows, and with `breiteVier` only
// the first multiple of 4 of the kept columns. The shortening compacts its moved rows this
// way without copying them.
PixmapPtr KonzentriereZeilen(const std::vector<const uint32_t*>& rows, int w, int percent,
                             int schmalsteSeite, int hoehe, bool breiteVier,
                             std::vector<uint8_t>& marks);

// The compacted picture from NehmeDieseZeile: columns 1 .. width - 3 that are marked,
// closed up, at full height.
PixmapPtr BaueNeueZeile(const TPixmap& picture);

// The grey below which a pixel that is not transparent white is ink, for the rows given by
// their cells (w each; row 0 is not looked at, as in the counts): kAlleTinte on clean
// paper, a quarter below the paper's level on opaque paper.
int Tintengrenze(const std::vector<const uint32_t*>& rows, int w);

// The number of ink pixels of column x over `count` rows from row y (0 when count < 1);
// rows outside the picture count nothing. Ink: not transparent white and a grey below
// `grenze` (Tintengrenze of the picture's rows; every pixel but transparent white by
// default).
int GetVertikalInfo(int x, int y, int count, const TPixmap& picture, int grenze = kAlleTinte);

// Copies column vonX of source into column nachX of target, leaving the target's pixel alone
// where the source pixel is transparent white. Columns outside either picture are ignored.
void BaueEin(int nachX, int vonX, const TPixmap& source, TPixmap& target);

}  // namespace Konzentration
