#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "fixtures/synthetic_page.h"
#include "imaging/saving.h"
#include "imaging/state.h"
#include "model/globals.h"
#include "model/progress.h"
#include "model/projekt.h"
#include "model/records.h"
#include "platform/canvas/canvas.h"
#include "platform/core/files.h"
#include "platform/core/pixmap.h"
#include "platform/core/services.h"
#include "platform/gui/gui.h"
#include "ui/hauptprogramm.h"
#include "ui/mdi.h"
#include "ui/programm_start.h"
#include "ui_test_hilfen.h"

namespace ansicht {

// The program started for the suite in an empty home folder, with a small project of four
// synthetic pages opened: 1 and 2 grey (75 dpi, 620 x 877), 3 black and white (75 dpi),
// 4 grey and taller than 1200 rows (150 dpi, 1240 x 1754).
class Projekt : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    programm::Starte("velmora-views");
    const std::string ordner = AppDataDir + "Probe/";
    MakeDirectory(ordner, 1);
    const auto seite = [&](int n, int dpi, bool sw) {
      fixtures::PageSpec vorgabe;
      vorgabe.dpi = dpi;
      vorgabe.blackWhite = sw;
      vorgabe.systems = 3;
      vorgabe.seed = uint32_t(n);
      const auto page = fixtures::MakeSyntheticPage(vorgabe);
      ASSERT_NE(SavePixmapPng(*page.pixmap, ordner + "Seite" + std::to_string(n) + ".png"), 0);
    };
    seite(1, 75, false);
    seite(2, 75, false);
    seite(3, 75, true);
    seite(4, 150, false);
  }
  static void TearDownTestSuite() { programm::Beende(); }

  void SetUp() override {
    ASSERT_EQ(OeffneProjekt("Probe"), 1);
    ASSERT_EQ(TSeitenInfo::MaxSeiten, 4);
    AktSeite = 1;
    Fortschritt = 0;  // the thumbnail run that opening starts shows its progress
    services().calls.clear();
    services().confirmAnswers.clear();
  }
  // The state of a program without a project (the page count is what the views look at).
  static void OhneProjekt() {
    ProjektReset();
    TSeitenInfo::MaxSeiten = 0;
  }
  void TearDown() override {
    Fortschritt = 0;
    NoRedraw = 0;
    Stufe = 0;
    MausModus = 0;
    PartiturModus = 0;
  }

 public:
  static ScriptedServices& services() { return DefaultScriptedServices(); }
  static TSeitenInfo& Seite(int n) { return *TSeitenInfo::Seite[size_t(n)]; }
  // The canvas's back buffer as last drawn (opaque 0xRRGGBB).
  static uint32_t Pixel(int x, int y) {
    PixmapPtr p = CurrentGraphics().GrabPixmap(x, y, 1, 1);
    return p ? p->ReadPixel(0, 0) & 0xFFFFFFu : 0xDEADBEEFu;
  }
  static uint32_t Vorne(int x, int y) {
    return CurrentGraphics().FrontBuffer().ReadPixel(x, y) & 0xFFFFFFu;
  }
  static constexpr uint32_t kHintergrund = 0x6F8397u;  // (111, 131, 151)
};

inline bool IstGrau(uint32_t rgb) {
  return ((rgb >> 16) & 0xFF) == ((rgb >> 8) & 0xFF) && ((rgb >> 8) & 0xFF) == (rgb & 0xFF);
}

}  // namespace ansicht
