/*
 * Checks the size and position text shown for the current page in three cases: untrimmed, a trim
 * with no height, and a trim turned 180 degrees, each read back from LetzterInfoText.
 */
#include "imaging/info_bild.h"

#include <gtest/gtest.h>

#include "imaging/state.h"
#include "model/texte.h"
#include "platform/core/data_archive.h"

namespace {

TEST(ZeigeGroessenInfo, SizeTrimAndTurnOfTheCurrentPage) {
  // The archive is registered before Texte::Lade reads the help texts from it; Texte::t is saved
  // first so it can be restored at the end.
  RegisterDataArchive();
  const auto gesichert = Texte::t;
  Texte::Lade("ZIP::Incbin::Daten.zip//HilfeTexte.txt");
  auto seite = std::make_shared<TSeitenInfo>();
  seite->MainRect = std::make_shared<TRect>();
  seite->MainRect->Set(0, 0, 0, 0);
  TSeitenInfo::Seite[2] = seite;
  AktSeite = 2;
  AnzeigeBild = MakePixmap(40, 30);

  ZeigeGroessenInfo();
  EXPECT_EQ(LetzterInfoText,
            "  Größe vorher:  40x30 Pixel\r           nachher: wie Original\r                 "
            "Lage:  Original ");
  // A height of 0 still counts as untrimmed, like the all-zero rectangle above.
  seite->MainRect->Set(3, 4, 35, 0);  // no height: still untrimmed
  ZeigeGroessenInfo();
  EXPECT_NE(LetzterInfoText.find("nachher: wie Original"), std::string::npos);
  seite->MainRect->Set(3, 4, 35, 20);
  seite->Muss180Grad = 1;
  ZeigeGroessenInfo();
  EXPECT_NE(LetzterInfoText.find("nachher: 35x20 Pixel\r"), std::string::npos);
  EXPECT_NE(LetzterInfoText.find("Lage:  180° gedreht "), std::string::npos);

  // The page, the page number and the picture are globals, so they are reset for the other tests.
  TSeitenInfo::Seite[2] = nullptr;
  AktSeite = 0;
  AnzeigeBild = nullptr;
  Texte::t = gesichert;
}

}  // namespace
