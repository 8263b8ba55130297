/*
 * Formats the numbers for the info box from the current page's record and the project globals.
 * Both skew texts derive from AktuelleNeigung, which reaches the page through a slot check, so an
 * AktSeite out of range reads as having no page.
 */
#include "model/info_texte.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "model/globals.h"
#include "model/records.h"
#include "model/texte.h"

namespace {

TSeitenInfoPtr AktuelleSeiteOderNichts() {
  if (AktSeite < 0 || AktSeite >= TSeitenInfo::kSlots) return nullptr;
  return TSeitenInfo::Seite[size_t(AktSeite)];
}

// The skew in tenths of a percent of the page width (truncated toward zero), and the width.
// 0 for a page that has no width yet.
struct Neigung {
  int64_t s = 0;
  int64_t weit = 0;
};

Neigung AktuelleNeigung() {
  const TSeitenInfoPtr seite = AktuelleSeiteOderNichts();
  if (!seite || seite->Weit <= 0) return {};
  // Example: HandWinkel 12 on a width of 2000 gives 6, shown as 0.6%. A HandWinkel whose size,
  // times 1000, stays under Weit gives 0.
  return {int64_t(seite->HandWinkel) * 1000 / seite->Weit, seite->Weit};
}

}  // namespace

std::string FormatiereMByte(int64_t bytes) {
  const int64_t v = std::max<int64_t>(bytes, 0) / 100000 + 1;
  if (v <= 9) return "0." + std::to_string(v);
  return std::to_string(v / 10) + "." + std::to_string(v % 10);
}

std::string NeigungsText() {
  const int64_t s = AktuelleNeigung().s;
  if (s == 0) return "keine Neigung festgestellt";
  const int64_t a = std::llabs(s);
  return std::to_string(a / 10) + "." + std::to_string(a % 10) + "% " +
         (s > 0 ? "nach oben" : "nach unten");
}

std::string QualitaetsText() {
  const Neigung n = AktuelleNeigung();
  if (n.s == 0) return "100%";
  const int64_t a = std::llabs(n.s);
  // The width is divided by the skew in whole numbers before the float. Width 2000 and skew 6 give
  // 333 and then 222, which is capped to 100; subtracting 0 and 1 leaves 99%.
  int64_t q = int64_t(float(n.weit / a) * 0.6666667f);
  q = std::min<int64_t>(q, 100) - a / 10 - 1;
  if (q < 10) q = 10;
  return std::to_string(q) + "%";
}

void ZeigeProjektInfo() {
  MDI::SetInfoText(64, {std::to_string(TSeitenInfo::MaxSeiten), FormatiereMByte(OriginalBytes),
                        std::to_string(TZeile::GesamtListe.size()), PDFName,
                        PDFName.empty() ? " " : PDFGroesse + "MByte"});
}

void ZeigeBildfarbenInfo() {
  const TSeitenInfoPtr seite = AktuelleSeiteOderNichts();
  if (!seite) return;
  const size_t rechtecke = seite->ClearRects ? seite->ClearRects->size() : 0;
  MDI::SetInfoText(62,
                   {seite->GrauStufen == 2 ? "S/W-Bild" : "Graustufen", std::to_string(rechtecke)});
}
