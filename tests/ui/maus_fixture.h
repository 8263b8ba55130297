#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "imaging/saving.h"
#include "imaging/state.h"
#include "model/globals.h"
#include "model/progress.h"
#include "model/records.h"
#include "model/settings.h"
#include "model/texte.h"
#include "platform/core/ini.h"
#include "platform/core/pixmap.h"
#include "platform/core/services.h"
#include "ui/maus.h"

namespace maustest {

// Page 3 of a project, trimmed at page row 100, its working picture 400 x 1000 pixels shown
// with Zoom 2 (CanvasBild 200 x 500, so the picture covers canvas rows 10..509).
class MausTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ErstelleGlobaleTabellen();
    for (int k = 1; k <= 3; ++k) TSeitenInfo::KuerzenFeld[k] = std::make_shared<TRect>();
    ProjektIni = std::make_unique<TIniDocument>();
    ProjektPfad = "/nonexistent-velmora/";
    Texte::t.fill("");
    Texte::t[63] = " Anzahl der Zeilen:  *0*";
    LetzterInfoText.clear();
    LetzterHilfeText.clear();
    DefaultScriptedServices().calls.clear();
    TSeitenInfo::MaxSeiten = 3;
    for (int p = 1; p <= 3; ++p) {
      auto s = std::make_shared<TSeitenInfo>();
      s->ID = p;
      s->MainRect = RectAusCSV("0,100,400,1000");
      s->ClearRects = std::make_shared<std::vector<std::string>>();
      TSeitenInfo::Seite[size_t(p)] = s;
    }
    AktSeite = 3;
    AktZeilenID.clear();
    PartiturModus = 0;
    MausModus = 0;
    ZoomStufe = 1;
    Stufe = 4;
    Zoom = 2;
    ArbeitsBild = Weiss(400, 1000);
    AnzeigeBild = ArbeitsBild->Copy();
    CanvasBild = Weiss(200, 500);
    KleinBild = nullptr;
    TRect::RectBreit = 200;
    TRect::MausRect = std::make_shared<TRect>();
  }
  void TearDown() override {
    LeereSpeicherListe();
    ArbeitsBild = AnzeigeBild = CanvasBild = KleinBild = nullptr;
    TSeitenInfo::Seite.fill(nullptr);
    TZeile::GesamtListe.clear();
    TZeile::Liste.clear();
    TRect::Liste.clear();
    PartiturModus = 0;
    Stufe = 0;
    Zoom = 1;
  }

  static PixmapPtr Weiss(int w, int h) {
    PixmapPtr p = TPixmap::Make(w, h);
    for (int y = 0; y < h; ++y) {
      uint32_t* row = p->Row32(y);
      for (int x = 0; x < w; ++x) row[x] = 0x00FFFFFF;
    }
    return p;
  }
  static TSeitenInfo& Seite(int p = 3) { return *TSeitenInfo::Seite[size_t(p)]; }

  // Press at (x0, y0), drag through the given points, release at the last one: the event
  // loop's sequence for a left drag.
  static void Ziehe(int x0, int y0, const std::vector<std::pair<int, int>>& weg) {
    Check(*TRect::MausRect, x0, y0, 0);
    MausModus = 1;
    for (auto [x, y] : weg) Check(*TRect::MausRect, x, y, MausModus);
    MausModus = 3;
    const auto [xe, ye] = weg.empty() ? std::pair{x0, y0} : weg.back();
    Check(*TRect::MausRect, xe, ye, MausModus);
  }

  static TRectPtr Rect(int y, int h, int top = 0, int bottom = 0) {
    auto r = std::make_shared<TRect>();
    r->Set(15, y, TRect::RectBreit, h);
    r->Top = top;
    r->Bottom = bottom;
    return r;
  }
  static std::vector<int> Ys() {
    std::vector<int> ys;
    for (const TRectPtr& r : TRect::Liste) ys.push_back(r->Y);
    return ys;
  }
};

}  // namespace maustest
