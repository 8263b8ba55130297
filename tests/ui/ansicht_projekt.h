#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/model_haken.h"
#include "fixtures/synthetic_page.h"
#include "imaging/saving.h"
#include "imaging/state.h"
#include "imaging/vorschau.h"
#include "model/globals.h"
#include "model/progress.h"
#include "model/projekt.h"
#include "model/records.h"
#include "platform/canvas/canvas.h"
#include "platform/core/files.h"
#include "platform/core/pixmap.h"
#include "platform/core/services.h"
#include "platform/gui/gui.h"
#include "ui/handler.h"
#include "ui/hauptprogramm.h"
#include "ui/mdi.h"
#include "ui/programm_start.h"
#include "ui_test_hilfen.h"

namespace ansicht {

// The program started for the suite in an empty home folder, with a small project of four
// synthetic pages opened: 1 and 2 grey (75 dpi, 620 x 877), 3 black and white (75 dpi),
// 4 grey and taller than 1200 rows (150 dpi, 1240 x 1754). Every test gets the project as
// it was made, and whatever a test changed is put back when it ends, however it ends (a
// failed assertion leaves the rest of the test undone), so one failure stays one.
class Projekt : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    programm::Starte("velmora-views");
    const auto seite = [&](int n, int dpi, bool sw) {
      fixtures::PageSpec vorgabe;
      vorgabe.dpi = dpi;
      vorgabe.blackWhite = sw;
      vorgabe.systems = 3;
      vorgabe.seed = uint32_t(n);
      const auto page = fixtures::MakeSyntheticPage(vorgabe);
      Seiten().push_back(EncodePixmapPng(*page.pixmap, 5));
      ASSERT_FALSE(Seiten().back().empty());
    };
    Seiten().clear();
    seite(1, 75, false);
    seite(2, 75, false);
    seite(3, 75, true);
    seite(4, 150, false);
  }
  static void TearDownTestSuite() {
    Seiten().clear();
    programm::Beende();
  }

  void SetUp() override {
    const std::string ordner = AppDataDir + "Probe/";
    std::filesystem::remove_all(ordner);
    MakeDirectory(ordner, 1);
    for (size_t n = 0; n < Seiten().size(); ++n) {
      const std::vector<uint8_t>& png = Seiten()[n];
      std::ofstream(ordner + "Seite" + std::to_string(n + 1) + ".png", std::ios::binary)
          .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    }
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
  // The saving thread done with what the test queued (its failures dropped), the views'
  // state as before the test, no project open and its folder gone.
  void TearDown() override {
    WarteBisAllesGespeichert();
    UebernimmSpeicherFehler();
    ansicht_.ZurueckSetzen();
    // The stages make these anew, so they are put back as new ones with the old values.
    TRect::MausRect = std::make_shared<TRect>(mausRect_);
    TRect::TrimRect = std::make_shared<TRect>(trimRect_);
    services() = ScriptedServices();
    programm::OhneProjekt();
    GibProjektSperreFrei();
    std::error_code fehler;
    std::filesystem::remove_all(AppDataDir + "Probe", fehler);
  }

 private:
  // The PNG files of the four pages, made once for the suite.
  static std::vector<std::vector<uint8_t>>& Seiten() {
    static std::vector<std::vector<uint8_t>> seiten;
    return seiten;
  }
  // What the views keep between redraws beyond the project and the stage.
  fixtures::Gemerkt ansicht_{
      VorschauBreite,           TRect::MausX,          TRect::MausY,   TRect::RectBreit,
      TSeitenInfo::PDF_Sequenz, Handler::HooverErfolg, ProgressWaiter, PictureMemoryRefused};
  const TRect mausRect_ = *TRect::MausRect;
  const TRect trimRect_ = *TRect::TrimRect;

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
