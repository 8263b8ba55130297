#pragma once

#include "model/records.h"
#include "platform/core/pixmap.h"

// Cutting the lines of the current page (AktSeite) out of its finished working picture,
// and the repair every new line passes before it is stored.

// The window of the picture without the empty rows above and below the ink (a pixel is ink
// when its low byte is not 255): from 2 rows above the first ink row to 1 row below the last,
// clipped to the picture; without ink the first 2 rows. Mode 1 keeps the full width; any
// other mode also drops the empty columns, keeping 2 on each side. `top` receives the first
// row kept.
PixmapPtr AutoSchrumpf(const TPixmap& picture, int& top, int mode);

// The repair rules of a line, given its page's trim rectangle (nullptr: none), the page
// width and the height of the page's working picture. Repairs the limits in place; 1 keeps
// the line, 0 refuses it.
int HeileZeile(TZeile& zeile, const TRect* mainRect, int weit, int arbeitsBildHoehe);
// The same for a line of the current page, with ArbeitsBild's height.
int Heilen(TZeile& zeile);

// One line cut out of a page's working picture, whose row 0 is page row mainRectY. The
// line's window (Top .. Bottom in page rows, full width rounded down to a multiple of 4) is
// clipped to the picture; a window wholly outside it gives a picture without rows.
struct TZeilenSchnitt {
  PixmapPtr Bild;   // the cut line with its empty rows dropped
  int OffsetY = 0;  // row of Start in Bild
};
TZeilenSchnitt SchneideZeile(const TPixmap& page, const TZeile& zeile, int mainRectY);

// Cuts this line of the current page: queues "part/zeile" + ID + ".png", shortens it
// (except in stage 4) and queues the small copy "part/klein" + ID + ".png"; sets the line's
// FileBreit and OffsetY and the page's Weit.
void AddOneContent(TZeile& zeile, const PixmapPtr& picture);
// Cuts every line of the current page and stores their number in the page record. When
// memory runs out for a line's pictures, what was made is queued and the lack of memory is
// noted on the calling thread (TakeMemoryShortage).
void AddContents(const PixmapPtr& picture);

// Finishes the lines that stage 4 made for the current page: the last one reaches to the
// end of the trimmed page, the repaired lines replace the page's lines in the project, their
// pictures are cut, TZeile::Liste is left with its placeholder and the page is written into
// the project settings.
void Nachbereitung();
