#include "imaging/pipeline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <string>
#include <thread>
#include <utility>

#include "helpers.h"
#include "imaging/contrast.h"
#include "imaging/parallel.h"
#include "imaging/skew.h"
#include "imaging/state.h"
#include "model/globals.h"
#include "model/records.h"
#include "platform/core/services.h"
#include "temp_dir.h"

namespace {

// A grey scan with distinct pixels, so that every turn and shift shows.
PixmapPtr Scan(int w, int h) {
  auto p = TPixmap::Make(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p->Row32(y)[x] = testimg::Grey((x * 7 + y * 13) % 251 + 2);
  return p;
}

class Pipeline : public ::testing::Test {
 protected:
  void SetUp() override {
    ProjektPfad = dir.Str();
    SeitenPrefix = "Seite";
    SeitenExt = ".png";
    scan = Scan(40, 30);
    ASSERT_EQ(SavePixmapPng(*scan, ProjektPfad + "Seite1.png", 5), 1);
    page = std::make_shared<TSeitenInfo>();
    page->ID = 1;
    page->SchwarzPunkt = 5;
    page->WeissPunkt = 250;
    page->MainRect = std::make_shared<TRect>();
    page->MainRect->Set(0, 0, 0, 0);
    page->ClearRects = std::make_shared<std::vector<std::string>>();
    TSeitenInfo::Seite[1] = page;
    AktSeite = 1;
  }
  void TearDown() override {
    TSeitenInfo::Seite[1] = nullptr;
    ArbeitsBild = AnzeigeBild = nullptr;
    CutLinesStep = nullptr;
    PictureMemoryRefused = nullptr;  // a test that set it may have ended early
    ProjektPfad = SeitenPrefix = SeitenExt = "";
  }

  testimg::TempDir dir;
  PixmapPtr scan;
  TSeitenInfoPtr page;
};

void ExpectIndependent() {
  ASSERT_TRUE(ArbeitsBild);
  ASSERT_TRUE(AnzeigeBild);
  EXPECT_NE(ArbeitsBild, AnzeigeBild);
  EXPECT_GT(AnzeigeBild->capacity, 0) << "a copy, not a window";
}

}  // namespace

// A compact grey scan widens to opaque grey cells, every byte value at every place in a row
// (rows shorter and longer than a step of the wide loop, rows with spare bytes at their end).
TEST(CompactScan, WidensEveryGreyToItsOpaqueCell) {
  for (int w : {1, 15, 16, 17, 31, 33, 256, 259}) {
    auto grey = TPixmap::Make(w, 3, PF_I8);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < w; ++x) grey->Row(y)[x] = uint8_t((x * 3 + y * 101) % 256);
    const PixmapPtr wide = AusKompakt(grey);
    ASSERT_TRUE(wide);
    ASSERT_EQ(wide->format, PF_RGBA8888);
    ASSERT_EQ(wide->width, w);
    ASSERT_EQ(wide->height, 3);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < w; ++x)
        ASSERT_EQ(wide->Row32(y)[x], 0xFF000000u + grey->Row(y)[x] * 0x010101u)
            << w << ": " << x << "," << y;
  }
  const PixmapPtr colour = TPixmap::Make(5, 5);
  EXPECT_EQ(AusKompakt(colour), colour) << "a 32-bit picture passes unchanged";
}

// The widening finds the scan's kind as IstGraustufenBild does on the widened picture: one
// grey byte anywhere (in a wide step or the rest of a row, in any row) makes it grey.
TEST(CompactScan, FindsTheKindWhileItWidens) {
  struct Case {
    int w, h;
    int x, y;  // the one byte that is neither 0 nor 255; x < 0: none
    uint8_t v;
  };
  const Case cases[] = {
      {40, 5, -1, 0, 0},   {40, 5, 0, 0, 1},    {40, 5, 17, 2, 254},
      {40, 5, 39, 4, 128}, {40, 5, 33, 4, 2},   {7, 3, -1, 0, 0},
      {7, 3, 6, 2, 200},   {16, 300, -1, 0, 0}, {16, 300, 15, 299, 77},
  };
  for (const Case& c : cases) {
    auto compact = TPixmap::Make(c.w, c.h, PF_I8);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) compact->Row(y)[x] = (x + y) % 3 ? 255 : 0;
    if (c.x >= 0) compact->Row(c.y)[c.x] = c.v;
    int kind = -1;
    const PixmapPtr wide = AusKompakt(compact, &kind);
    ASSERT_TRUE(wide);
    EXPECT_EQ(kind, IstGraustufenBild(*wide)) << c.w << "x" << c.h << " at " << c.x;
    EXPECT_EQ(kind, c.x >= 0 ? 255 : 2) << c.w << "x" << c.h << " at " << c.x;
  }
  int kind = -1;
  AusKompakt(TPixmap::Make(5, 5), &kind);
  EXPECT_EQ(kind, -1) << "a 32-bit picture tells nothing";
}

TEST_F(Pipeline, TurnsComeAfterTheDisplayCopyHalfThenQuarter) {
  page->Muss180Grad = 1;
  page->Muss90Grad = 1;
  ASSERT_TRUE(DoTheSteps(0, 0));
  ExpectIndependent();
  EXPECT_TRUE(testimg::Same(*AnzeigeBild, *scan)) << "the scan before the turns";
  EXPECT_TRUE(testimg::Same(*ArbeitsBild, *TurnQuarter(*TurnHalf(*scan))));
  EXPECT_EQ(page->GrauStufen, 255);
  EXPECT_EQ(page->Weit, 40) << "first size from the scan";
  EXPECT_EQ(page->Hoch, 30);

  page->Muss180Grad = 2;  // other values mean no turn
  page->Muss90Grad = 1;
  ASSERT_TRUE(DoTheSteps(0, 0));
  EXPECT_TRUE(testimg::Same(*ArbeitsBild, *TurnQuarter(*scan)));
}

// Each caller's (preview, until): the working picture after the last step run and the
// display copy after step min(preview, last), independent of each other.
TEST_F(Pipeline, DisplayCopyAfterTheChosenStep) {
  page->Muss180Grad = 1;
  page->MainRect->Set(3, 2, 30, 20);
  page->HandWinkel = 4;
  page->ClearRects->push_back("0,0,8,8");
  page->ClearRects->push_back("10,10");  // too few numbers: nothing

  const PixmapPtr s0 = scan;
  const PixmapPtr turned = TurnHalf(*scan);
  const PixmapPtr s1 = turned->Window(3, 2, 30, 20)->Copy();
  const PixmapPtr s2 = SkewCorrect(4, s1);
  const PixmapPtr s3 = ClearPixmapFrom(*s2, 255, 5, 250);
  WipeRect(*s3, -3, -2, 8, 8);

  struct Case {
    int preview, until;
    PixmapPtr work, shown;
    int cuts;
  };
  const Case cases[] = {
      {0, 0, turned, s0, 0}, {0, 1, s1, s0, 0}, {1, 1, s1, s1, 0}, {2, 3, s3, s2, 0},
      {3, 3, s3, s3, 0},     {2, 2, s2, s2, 0}, {4, 5, s3, s3, 1}, {4, 4, s3, s3, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "preview " << c.preview << " until " << c.until);
    int cuts = 0;
    CutLinesStep = [&](const PixmapPtr& p) {
      ++cuts;
      EXPECT_EQ(p, ArbeitsBild);
    };
    ASSERT_TRUE(DoTheSteps(c.preview, c.until));
    ExpectIndependent();
    EXPECT_TRUE(testimg::Same(*ArbeitsBild, *c.work));
    EXPECT_TRUE(testimg::Same(*AnzeigeBild, *c.shown));
    EXPECT_EQ(cuts, c.cuts);
    if (c.until >= 2) {
      EXPECT_EQ(page->Weit, 30);
      EXPECT_EQ(page->Hoch, 20);
    }
  }
}

TEST_F(Pipeline, PreviewMinusOneLeavesTheDisplayCopyAlone) {
  page->HandWinkel = 3;
  const PixmapPtr earlier = Scan(6, 4);
  for (const PixmapPtr& before : {PixmapPtr(), earlier})
    for (int until : {0, 1, 2}) {
      SCOPED_TRACE(::testing::Message() << "until " << until << (before ? " with" : " without"));
      AnzeigeBild = before;
      ASSERT_TRUE(DoTheSteps(-1, until));
      EXPECT_EQ(AnzeigeBild, before);
      ASSERT_TRUE(ArbeitsBild);
      EXPECT_EQ(ArbeitsBild->width, 40);
    }
}

TEST_F(Pipeline, SmallTrimsAreNotApplied) {
  page->MainRect->Set(5, 5, 9, 20);
  ASSERT_TRUE(DoTheSteps(1, 1));
  EXPECT_EQ(ArbeitsBild->width, 40);
  page->MainRect->Set(5, 5, 10, 10);
  ASSERT_TRUE(DoTheSteps(1, 1));
  EXPECT_EQ(ArbeitsBild->width, 10);
  page->MainRect->Set(35, 5, 10, 10);  // reaches past the right edge: one column short
  ASSERT_TRUE(DoTheSteps(1, 1));
  EXPECT_EQ(ArbeitsBild->width, 40 - 35 - 1);
}

TEST_F(Pipeline, BlackAndWhiteScanIsRecognised) {
  auto bw = TPixmap::Make(20, 20);
  bw->ClearPixels(0xFFFFFFFFu);
  bw->WritePixel(10, 10, 0xFF000000u);
  ASSERT_EQ(SavePixmapPng(*bw, ProjektPfad + "Seite1.png", 5), 1);
  ASSERT_TRUE(DoTheSteps(3, 3));
  EXPECT_EQ(page->GrauStufen, 2);
  EXPECT_EQ(ArbeitsBild->ReadPixel(10, 10), 0x00FFFFFFu) << "the lone speck is gone";
}

TEST_F(Pipeline, AScanThatCannotBeLoadedFailsAndLeavesNoPictures) {
  ArbeitsBild = Scan(5, 5);
  AnzeigeBild = Scan(5, 5);
  {
    std::ofstream bad(ProjektPfad + "Seite1.png", std::ios::binary);
    bad << "\x89PNG\r\n\x1a\n truncated";
  }
  EXPECT_FALSE(DoTheSteps(4, 5));
  EXPECT_FALSE(ArbeitsBild);
  EXPECT_FALSE(AnzeigeBild);

  std::filesystem::remove(ProjektPfad + "Seite1.png");
  EXPECT_FALSE(DoTheSteps(0, 0));
  EXPECT_FALSE(ArbeitsBild);

  AktSeite = 2;  // no page record
  EXPECT_FALSE(DoTheSteps(0, 0));
  AktSeite = 200;
  EXPECT_FALSE(DoTheSteps(0, 0));
}

// Memory running out at any picture of the derivation (load, turn, trim, skew, contrast, the
// display copy, a step's own buffer) fails it, naming the lack of memory and never a damaged
// scan; no step goes on with a picture it could not make (an untrimmed page for a trimmed
// one). Memory back, the page derives, and a damaged scan is named damaged again.
TEST_F(Pipeline, MemoryRunningOutIsNamedAsSuchAtEveryStep) {
  const std::string pfad = ProjektPfad + "Seite1.png";
  page->Muss90Grad = 1;
  page->MainRect->Set(2, 3, 20, 30);
  page->HandWinkel = 4;
  for (const auto& [preview, until] : {std::pair{3, 3}, std::pair{1, 1}, std::pair{0, 0}}) {
    SCOPED_TRACE("until " + std::to_string(until));
    int bilder = 0;  // the pictures a derivation makes
    PictureMemoryRefused = [&](int64_t) { return ++bilder < 0; };
    ASSERT_TRUE(DoTheSteps(preview, until));
    PictureMemoryRefused = nullptr;
    const int breit = ArbeitsBild->width, hoch = ArbeitsBild->height;
    int fehlschlaege = 0;
    for (int k = 0; k < bilder; ++k) {
      int n = 0;
      PictureMemoryRefused = [&](int64_t) { return n++ == k; };  // the k-th picture alone
      const bool ok = DoTheSteps(preview, until);
      PictureMemoryRefused = nullptr;
      if (ok) {
        ASSERT_TRUE(ArbeitsBild);
        EXPECT_EQ(ArbeitsBild->width, breit) << "picture " << k;
        EXPECT_EQ(ArbeitsBild->height, hoch) << "picture " << k;
        EXPECT_FALSE(ScanOhneSpeicher(pfad));
        continue;
      }
      ++fehlschlaege;
      EXPECT_FALSE(ArbeitsBild);
      EXPECT_TRUE(ScanOhneSpeicher(pfad)) << "picture " << k;
      EXPECT_EQ(ScanFehlerText(pfad),
                "Die Bilddatei Seite1.png kann nicht verarbeitet werden (zu wenig Speicher); die "
                "Datei selbst ist nicht beschädigt.")
          << "picture " << k;
    }
    EXPECT_GE(fehlschlaege, until + 1) << "every step makes a picture of its own";
  }

  // A step whose own buffer cannot be had throws, on this thread or on a helper of its
  // parallel loop (this thread's part waits until a helper has thrown); the derivation ends
  // alike.
  const std::thread::id hier = std::this_thread::get_id();
  const std::function<void(const PixmapPtr&)> schritte[] = {
      [](const PixmapPtr&) { throw std::bad_alloc(); },
      [hier](const PixmapPtr&) {
        std::atomic<bool> geworfen{false};
        imaging::RunChunks(64, [&](int) {
          if (std::this_thread::get_id() != hier) {
            geworfen = true;
            throw std::bad_alloc();
          }
          while (!geworfen) std::this_thread::yield();
        });
      }};
  for (size_t i = 0; i < (imaging::Rechenfaeden() > 1 ? 2u : 1u); ++i) {
    SCOPED_TRACE(i == 0 ? "this thread" : "a helper");
    ASSERT_TRUE(DoTheSteps(3, 3));
    EXPECT_FALSE(ScanOhneSpeicher(pfad));
    CutLinesStep = schritte[i];
    EXPECT_FALSE(DoTheSteps(4, 5));
    CutLinesStep = nullptr;
    EXPECT_FALSE(ArbeitsBild);
    EXPECT_FALSE(AnzeigeBild);
    EXPECT_TRUE(ScanOhneSpeicher(pfad));
  }

  PictureMemoryRefused = [](int64_t) { return true; };
  EXPECT_FALSE(ScanLesbar(pfad));
  PictureMemoryRefused = nullptr;
  EXPECT_TRUE(ScanOhneSpeicher(pfad));
  EXPECT_TRUE(ScanLesbar(pfad));
  EXPECT_FALSE(ScanOhneSpeicher(pfad));

  std::ofstream(pfad, std::ios::binary | std::ios::trunc) << "\x89PNG\r\n\x1a\n kaputt";
  EXPECT_FALSE(DoTheSteps(3, 3));
  EXPECT_FALSE(ScanOhneSpeicher(pfad));
  EXPECT_EQ(ScanFehlerText(pfad),
            "Die Bilddatei Seite1.png ist beschädigt oder kein Bild, das gelesen werden kann.");
}

// A real black-and-white scan kept as a TIFF file goes through the whole pipeline.
TEST_F(Pipeline, RealBlackAndWhiteTiffScan) {
  const std::string scanFile = std::string(VELMORA_SCANS_DIR) + "/elise-page1-bw.tif";
  if (!std::filesystem::exists(scanFile)) GTEST_SKIP() << "no scans at " << VELMORA_SCANS_DIR;
  std::filesystem::copy_file(scanFile, ProjektPfad + "Seite1.tif");
  SeitenExt = ".tif";
  page->MainRect->Set(100, 100, 2000, 3000);
  page->HandWinkel = 30;
  ASSERT_TRUE(DoTheSteps(3, 3));
  EXPECT_EQ(page->GrauStufen, 2);
  EXPECT_EQ(page->Weit, 2000);
  EXPECT_EQ(page->Hoch, 3000);
  int ink = 0;
  for (int y = 0; y < ArbeitsBild->height; y += 7)
    for (int x = 0; x < ArbeitsBild->width; ++x) {
      const uint32_t v = ArbeitsBild->Row32(y)[x];
      ASSERT_TRUE(v == kSchwarz || v == kTransparent) << std::hex << v;
      ink += v == kSchwarz;
    }
  EXPECT_GT(ink, 1000);
}

namespace {

// A PNG file whose header claims w x h over the few pixels of a small picture: what the
// loaders see of a scan that size, without making one.
void WritePngClaiming(const std::string& path, uint32_t w, uint32_t h) {
  const std::string small = path + ".klein.png";
  ASSERT_EQ(SavePixmapPng(*Scan(2, 2), small, 5), 1);
  std::ifstream in(small, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(small);
  for (int i = 0; i < 4; ++i) {
    bytes[size_t(16 + i)] = char(w >> (24 - 8 * i));
    bytes[size_t(20 + i)] = char(h >> (24 - 8 * i));
  }
  // The chunk's CRC, so that only the size is odd about it.
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 12; i < 29; ++i) {
    crc ^= uint8_t(bytes[i]);
    for (int k = 0; k < 8; ++k) crc = crc >> 1 ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  crc = ~crc;
  for (int i = 0; i < 4; ++i) bytes[size_t(29 + i)] = char(crc >> (24 - 8 * i));
  std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> Notes() {
  std::vector<std::string> out;
  for (const std::string& c : DefaultScriptedServices().calls)
    if (c.rfind("Notify:", 0) == 0) out.push_back(c.substr(7));
  return out;
}

}  // namespace

TEST_F(Pipeline, ScansAboveTheLimitAreRefusedNamingThePageAndItsSize) {
  DefaultScriptedServices().calls.clear();
  TSeitenInfo::Seite[3] = page;
  AktSeite = 3;
  WritePngClaiming(ProjektPfad + "Seite3.png", 12500, 12500);  // 156 million pixels
  EXPECT_FALSE(DoTheSteps(0, 0));
  EXPECT_FALSE(ArbeitsBild);
  ASSERT_EQ(Notes().size(), 1u);
  EXPECT_NE(Notes()[0].find("Die Seite 3 ist zu groß: Seite3.png hat 12500 x 12500 Pixel"),
            std::string::npos)
      << Notes()[0];
  // Told once; again after a project reset, or when the file changes its size.
  EXPECT_FALSE(DoTheSteps(2, 3));
  EXPECT_EQ(Notes().size(), 1u);
  WritePngClaiming(ProjektPfad + "Seite3.png", 40000, 10000);
  EXPECT_FALSE(LadeOriginal(ProjektPfad + "Seite3.png"));
  EXPECT_EQ(Notes().size(), 2u);
  LeereBilder();
  EXPECT_FALSE(LadeOriginal(ProjektPfad + "Seite3.png"));
  EXPECT_EQ(Notes().size(), 3u);
  EXPECT_EQ(ScanFehlerText(ProjektPfad + "Seite3.png"),
            "Die Bilddatei Seite3.png ist mit 40000 x 10000 Pixeln zu groß; verarbeitet werden "
            "Scans bis 150 Millionen Pixel.");

  // At the limit a scan is not too large: this one fails only for its missing pixels.
  WritePngClaiming(ProjektPfad + "Seite3.png", 10000, 15000);
  EXPECT_FALSE(LadeOriginal(ProjektPfad + "Seite3.png"));
  EXPECT_EQ(Notes().size(), 3u);
  EXPECT_EQ(ScanFehlerText(ProjektPfad + "Seite3.png"),
            "Die Bilddatei Seite3.png ist beschädigt oder kein Bild, das gelesen werden kann.");
  EXPECT_EQ(ScanFehlerText(ProjektPfad + "Seite4.png"), "Die Bilddatei Seite4.png fehlt.");
  TSeitenInfo::Seite[3] = nullptr;
}

TEST_F(Pipeline, AnA3ScanAt600DpiLoads) {
  auto a3 = TPixmap::Make(7016, 9921, PF_RGBA8888);
  a3->ClearPixels(0xFFE0E0E0u);
  a3->WritePixel(7015, 9920, 0xFF000000u);
  ASSERT_EQ(SavePixmapPng(*a3, ProjektPfad + "Seite1.png", 1), 1);
  a3 = nullptr;
  ASSERT_TRUE(DoTheSteps(0, 0));
  EXPECT_EQ(ArbeitsBild->width, 7016);
  EXPECT_EQ(ArbeitsBild->Row32(9920)[7015], 0xFF000000u);
}
