#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/core/pixmap.h"

// The data of a PDF image stream: a picture's rows as 8-bit RGB, each behind the PNG filter
// byte of its row, deflated in the zlib format. The predictor works on single bytes
// (/Predictor 15 /Colors 1 /BitsPerComponent 8 /Columns 3 x width): a row of the stream is a
// row of the RGB picture all the same, and on our grey pictures every pixel then leaves one
// residual and two zeros where a predictor over whole pixels would leave the same residual
// three times, which deflate packs far less well.

// The deflate level of the image streams (zlib's default, which libharu uses as well).
constexpr int kBildDeflateStufe = 6;

// PNG filter types used for the rows.
constexpr uint8_t kFilterSub = 1;
constexpr uint8_t kFilterPaeth = 4;

// Bytes of the filtered rows of a w x h picture: h rows of 1 + 3 x w. 0 for an empty size.
size_t PraediktorBytes(int w, int h);

// Writes the top left w x h pixels of `bild` (any format; w and h at most its size) as
// filtered RGB rows into `ziel`, which holds PraediktorBytes(w, h) bytes. Each row takes the
// filter, Sub or Paeth, that leaves fewer bytes other than zero. The rows of a large picture
// are shared with the helper threads (imaging/parallel.h). false when the picture's format
// cannot be read or memory for a thread's row buffers runs out.
bool PackePraediktorZeilen(const TPixmap& bild, int w, int h, uint8_t* ziel);

// Undoes the filters of PraediktorBytes(w, h) filtered rows in place: afterwards every row
// holds its RGB bytes behind filter type 0 (None), still a stream for the same predictor.
void EntfiltereZeilen(uint8_t* zeilen, int w, int h);

// Writes the top left w x h pixels of `bild` (any format) as plain RGB rows, each behind
// filter type 0 (None), into `ziel`, which holds PraediktorBytes(w, h) bytes; on the calling
// thread alone. false when the picture's format cannot be read.
bool PackeSchlichteZeilen(const TPixmap& bild, int w, int h, uint8_t* ziel);

// The zlib stream (at `stufe`) of PraediktorBytes(w, h) plain rows (PackeSchlichteZeilen), of
// the kind that packs smaller: the rows filtered as PackePraediktorZeilen filters them, or
// plain (on white paper with little grey plain rows can pack a little smaller). The kind is
// chosen from a sample of the rows, a band of 16 in every 128, so the whole is deflated once;
// the rows are left in the kind chosen, a stream for the same predictor either way. Empty
// when the memory for the deflate cannot be had.
std::string DeflateKleinereZeilen(uint8_t* zeilen, int w, int h, int stufe);

// `n` bytes deflated at `stufe` in the zlib format (libdeflate). Empty when the memory for it
// cannot be had.
std::string DeflateZlib(const uint8_t* daten, size_t n, int stufe);
