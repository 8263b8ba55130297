#pragma once

#include <cstdint>
#include <string>

// The arguments of the info texts (Texte::t keys 60 to 64) and the functions that show them
// in the info box. They read the page table, the line list and the program's globals; the
// size info, which reads the display picture, lives with the pictures (imaging/info_bild.h).

// A byte count in tenths of a megabyte (10^6 bytes), cut down, plus one tenth: "0.1" for 0
// bytes, "1.0" for 900,000, "1.3" for 1,234,567. A negative count reads as 0.
std::string FormatiereMByte(int64_t bytes);

// The skew of the current page as a share of its width: "1.2% nach oben", "0.4% nach unten",
// or "keine Neigung festgestellt" when it is below a tenth of a percent. A page without a
// width (not derived yet) reads as having no skew.
std::string NeigungsText();
// The quality left after turning the current page by its skew: "98%", at least "10%";
// "100%" without skew.
std::string QualitaetsText();

// Info text 64: pages, size of the scans, lines, the last PDF's name and size.
void ZeigeProjektInfo();
// Info text 62: kind of scan and number of cleaning rectangles of the current page.
void ZeigeBildfarbenInfo();
