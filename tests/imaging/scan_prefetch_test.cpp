#include "imaging/scan_prefetch.h"

#include <gtest/gtest.h>
#include <png.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/synthetic_page.h"
#include "imaging/pipeline.h"
#include "imaging/saving.h"
#include "imaging/state.h"
#include "imaging/vorschau.h"
#include "model/globals.h"
#include "model/progress.h"
#include "model/records.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

// A generated page at 50 dpi (seed `seed`), as a scanner stores it: 8-bit grey.
void WriteGreyPage(const std::string& path, uint32_t seed) {
  fixtures::PageSpec vorgabe;
  vorgabe.dpi = 50;
  vorgabe.seed = seed;
  const PixmapPtr page = fixtures::MakeSyntheticPage(vorgabe).pixmap;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(f);
  png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(p);
  png_init_io(p, f);
  png_set_IHDR(p, info, png_uint_32(page->width), png_uint_32(page->height), 8, PNG_COLOR_TYPE_GRAY,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(p, info);
  std::vector<uint8_t> row(size_t(page->width));
  for (int y = 0; y < page->height; ++y) {
    for (int x = 0; x < page->width; ++x) row[size_t(x)] = uint8_t(page->Row32(y)[x]);
    png_write_row(p, row.data());
  }
  png_write_end(p, nullptr);
  png_destroy_write_struct(&p, &info);
  std::fclose(f);
}

// Equal in size, format and every pixel byte.
void ExpectSamePicture(const PixmapPtr& a, const PixmapPtr& b) {
  ASSERT_TRUE(a && b);
  ASSERT_EQ(a->width, b->width);
  ASSERT_EQ(a->height, b->height);
  ASSERT_EQ(a->format, b->format);
  ASSERT_EQ(a->pitch, b->pitch);
  for (int y = 0; y < a->height; ++y)
    ASSERT_EQ(std::memcmp(a->Row(y), b->Row(y), size_t(a->width) * 4), 0) << "row " << y;
}

class ScanPrefetch : public ::testing::Test {
 protected:
  void TearDown() override { DropPrefetchedScans(); }
  testimg::TempDir dir;
};

}  // namespace

TEST_F(ScanPrefetch, HandsOverExactlyWhatALoadGivesAndOnlyOnce) {
  const std::string grey = dir.Str() + "Seite1.png", rgba = dir.Str() + "Seite2.png";
  WriteGreyPage(grey, 3);
  fixtures::PageSpec farbig;
  farbig.dpi = 40;
  ASSERT_EQ(SavePixmapPng(*fixtures::MakeSyntheticPage(farbig).pixmap, rgba), 1);
  // A scan with colour is held as it is read; grey ones wait at one byte a pixel.
  const std::string colour = dir.Str() + "Seite4.png";
  PixmapPtr bunt = fixtures::MakeSyntheticPage(farbig).pixmap;
  bunt->Row32(7)[9] = 0xFF2040E0u;
  ASSERT_EQ(SavePixmapPng(*bunt, colour), 1);
  // A black-and-white scan as 8-bit grey: its kind is found while it is widened, too.
  const std::string bw = dir.Str() + "Seite5.png";
  fixtures::PageSpec sw;
  sw.dpi = 40;
  sw.blackWhite = true;
  ASSERT_EQ(SavePixmapPng(*fixtures::MakeSyntheticPage(sw).pixmap, bw), 1);
  for (const std::string& path : {grey, rgba, colour, bw}) {
    SCOPED_TRACE(path);
    PrefetchScan(path);
    PrefetchScan(path);  // already being read: nothing more
    int kind = 0;
    const PixmapPtr vorab = TakePrefetchedScan(path, &kind);
    const PixmapPtr geladen = LadeScan(path);
    ExpectSamePicture(vorab, geladen);
    EXPECT_EQ(kind, path == colour ? 0 : IstGraustufenBild(*geladen)) << "colour waits as read";
    EXPECT_FALSE(TakePrefetchedScan(path)) << "handed over once";
  }
  EXPECT_FALSE(TakePrefetchedScan(dir.Str() + "Seite3.png")) << "never read ahead";
  PrefetchScan(dir.Str() + "fehlt.png");  // a missing file starts nothing
  EXPECT_FALSE(TakePrefetchedScan(dir.Str() + "fehlt.png"));
}

TEST_F(ScanPrefetch, AChangedScanIsNeverServedStale) {
  const std::string path = dir.Str() + "Seite1.png", anderes = dir.Str() + "anders.png";
  struct Fall {
    const char* name;
    void (*aendern)(const std::string& path, const std::string& anderes);
  };
  const Fall faelle[] = {
      {"rewritten in place, old modification time put back",
       [](const std::string& p, const std::string&) {
         const auto zeit = fs::last_write_time(p);
         WriteGreyPage(p, 9);
         fs::last_write_time(p, zeit);
       }},
      {"another file of the same time renamed over it",
       [](const std::string& p, const std::string& a) {
         WriteGreyPage(a, 9);
         fs::last_write_time(a, fs::last_write_time(p));
         fs::rename(a, p);
       }},
      {"removed", [](const std::string& p, const std::string&) { fs::remove(p); }},
  };
  for (const Fall& fall : faelle) {
    SCOPED_TRACE(fall.name);
    WriteGreyPage(path, 2);
    PrefetchScan(path);
    ASSERT_TRUE(TakePrefetchedScan(path)) << "unchanged: handed over";
    PrefetchScan(path);
    TakePrefetchedScan(dir.Str() + "x.png");                      // another path: the read stays
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // most likely read by now
    fall.aendern(path, anderes);
    // Read before the change: dropped; read after it (a slow thread): the new scan.
    if (const PixmapPtr vorab = TakePrefetchedScan(path)) ExpectSamePicture(vorab, LadeScan(path));
    EXPECT_FALSE(TakePrefetchedScan(path));
  }
}

TEST_F(ScanPrefetch, AProjectResetDropsWhatWasReadAhead) {
  const std::string a = dir.Str() + "Seite1.png", b = dir.Str() + "Seite2.png",
                    c = dir.Str() + "Seite3.png", d = dir.Str() + "Seite4.png",
                    e = dir.Str() + "Seite5.png";
  for (const auto& p : {a, b, c, d, e}) WriteGreyPage(p, 1);
  PrefetchScan(a);
  PrefetchScan(b);
  DropPrefetchedScans();
  EXPECT_FALSE(TakePrefetchedScan(a));
  PrefetchScan(b);
  LeereBilder();
  EXPECT_FALSE(TakePrefetchedScan(b)) << "the imaging layer's part of the reset drops it too";
  for (const auto& p : {a, b, c, d, e}) PrefetchScan(p);  // four are kept: the oldest goes
  EXPECT_FALSE(TakePrefetchedScan(a));
  EXPECT_TRUE(TakePrefetchedScan(e));
  EXPECT_TRUE(TakePrefetchedScan(b));
}

namespace {

class ScanPrefetchRun : public ScanPrefetch {
 protected:
  static constexpr int kSeiten = 4;

  // A project of generated pages, each with a line, all to be computed.
  void SetUp() override {
    ProjektPfad = dir.Str();
    SeitenPrefix = "Seite";
    SeitenExt = ".png";
    TSeitenInfo::MaxSeiten = kSeiten;
    for (int p = 1; p <= kSeiten; ++p) {
      WriteGreyPage(ScanPfad(p), uint32_t(p));
      auto s = std::make_shared<TSeitenInfo>();
      s->ID = p;
      s->SchwarzPunkt = 40;
      s->WeissPunkt = 200;
      s->MainRect = std::make_shared<TRect>();
      s->MainRect->Set(0, 0, 0, 0);
      s->ClearRects = std::make_shared<std::vector<std::string>>();
      s->AnzahlZeilen = 1;
      TSeitenInfo::Seite[size_t(p)] = s;
    }
    TSeitenInfo::AlleSeitenNoetig(2);
    ProgressWaiter = [] {};
    CutLinesStep = [this](const PixmapPtr& page) { fertig.emplace_back(AktSeite, page); };
  }

  void TearDown() override {
    VorschauHooks::SeiteFertig = [] {};
    for (auto& s : TSeitenInfo::Seite) s = nullptr;
    TSeitenInfo::MaxSeiten = 0;
    CutLinesStep = nullptr;
    LeereBilder();
    VorschauBusy = VorschauSeite = GanzesProjekt = VorschauErzwingen = 0;
    Fortschritt = 0;
    FortschrittText.clear();
    ProjektPfad = SeitenPrefix = SeitenExt = "";
    AktSeite = 0;
    ScanPrefetch::TearDown();
  }

  void Run() {
    ErzeugeVorschau(2);
    while (VorschauSeite <= TSeitenInfo::MaxSeiten) ErzeugeVorschau(0);
  }

  std::vector<std::pair<int, PixmapPtr>> fertig;  // page and picture, as cut
};

}  // namespace

// A whole-project run reads ahead; a scan edited while its page waits is read afresh, and
// every page gets the picture a run without reading ahead gives.
TEST_F(ScanPrefetchRun, EveryPageIsComputedFromItsCurrentScan) {
  // Page 3 (read ahead by now) is rescanned once page 1 is done.
  VorschauHooks::SeiteFertig = [&] {
    if (fertig.size() == 1) WriteGreyPage(ScanPfad(3), 77);
  };
  Run();
  ASSERT_EQ(fertig.size(), size_t(kSeiten));

  DropPrefetchedScans();
  for (int p = 1; p <= kSeiten; ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ(fertig[size_t(p - 1)].first, p);
    PixmapPtr frisch;
    CutLinesStep = [&](const PixmapPtr& page) { frisch = page; };
    AktSeite = p;
    ASSERT_TRUE(DoTheSteps(4, 5));
    ExpectSamePicture(fertig[size_t(p - 1)].second, frisch);
  }
}

TEST_F(ScanPrefetchRun, WhatThePageNoLongerNeedsIsDroppedAtTheEndOfTheRun) {
  // Page 2, read ahead while page 1 is computed, is marked done meanwhile.
  VorschauHooks::SeiteFertig = [&] {
    if (fertig.size() == 1) TSeitenInfo::Seite[2]->AktBisZeilenNoetig = 0;
  };
  Run();
  ASSERT_EQ(fertig.size(), size_t(kSeiten - 1));
  EXPECT_FALSE(TakePrefetchedScan(ScanPfad(2)));
}
