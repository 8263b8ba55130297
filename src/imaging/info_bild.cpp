/*
 * Shows info text 61 for the current page: its display picture's size, its size after trimming,
 * and whether it is turned.
 */
#include "imaging/info_bild.h"

#include <string>

#include "imaging/state.h"
#include "model/texte.h"

void ZeigeGroessenInfo() {
  const TSeitenInfoPtr seite = AktuelleSeite();
  if (!seite) return;
  const int b = AnzeigeBild ? AnzeigeBild->width : 0;
  const int h = AnzeigeBild ? AnzeigeBild->height : 0;
  const TRectPtr& rect = seite->MainRect;
  // A missing main rectangle, or one with zero width or height, counts as not trimmed.
  const std::string nachher =
      !rect || rect->B == 0 || rect->H == 0
          ? "nachher: wie Original"
          : "nachher: " + std::to_string(rect->B) + "x" + std::to_string(rect->H) + " Pixel";
  // Only Muss180Grad == 1 reads as turned.
  MDI::SetInfoText(61, {std::to_string(b), std::to_string(h), nachher,
                        seite->Muss180Grad == 1 ? "180° gedreht" : "Original"});
}
