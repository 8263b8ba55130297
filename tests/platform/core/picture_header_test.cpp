#include "platform/core/picture_header.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "fixtures/scan_dateien.h"
#include "platform/core/stream.h"
#include "test_util.h"

using testutil::TempDir;
using testutil::WriteFile;

namespace {

PixmapPtr Grau(int w, int h) {
  PixmapPtr p = TPixmap::Make(w, h);
  p->ClearPixels(0xFFFFFFFF);
  p->WritePixel(1, 1, 0xFF000000);
  return p;
}

const char* Art(PictureKind k) {
  return k == PictureKind::Png ? "png" : k == PictureKind::Tiff ? "tiff" : "none";
}

TEST(PictureHeader, KindAndSizeFromTheHeaderAlone) {
  TempDir dir;
  const std::string png = fixtures::PngBytes(*Grau(37, 21));
  const std::string tiff = fixtures::TiffBytes(*Grau(45, 33));
  std::string tiffKaputt = tiff;
  tiffKaputt[4] = char(0xF0), tiffKaputt[5] = tiffKaputt[6] = tiffKaputt[7] = char(0x7F);
  std::string pngKaputt = png;
  pngKaputt[20] ^= 1;  // inside IHDR: its checksum no longer matches
  const struct {
    const char* name;
    std::string bytes;
    const char* art;
    int64_t w, h;
  } faelle[] = {
      {"png", png, "png", 37, 21},
      {"tiff, directory at the end", tiff, "tiff", 45, 33},
      {"tiff big-endian", fixtures::TiffBytes(*Grau(12, 300), "wb"), "tiff", 12, 300},
      {"bigtiff", fixtures::TiffBytes(*Grau(300, 2), "w8"), "tiff", 300, 2},
      {"png header alone", fixtures::PngKopf(50000, 7), "png", 50000, 7},
      {"text", "Dies ist kein Bild, nur ein Text mit der Endung .png", "none", 0, 0},
      {"empty", "", "none", 0, 0},
      {"zeros", std::string(100000, '\0'), "none", 0, 0},
      {"png cut short", png.substr(0, 20), "none", 0, 0},
      {"png with a damaged IHDR", pngKaputt, "none", 0, 0},
      {"png of width 0", fixtures::PngKopf(0, 5), "none", 0, 0},
      {"tiff signature alone", "II*\\0", "none", 0, 0},
      {"tiff directory past the end", tiffKaputt, "none", 0, 0},
      {"tiff cut before its directory", tiff.substr(0, tiff.size() / 2), "none", 0, 0},
      {"jpeg", "\xFF\xD8\xFF\xE0" + std::string(200, 'j'), "none", 0, 0},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    WriteFile(dir / "bild", f.bytes);
    const PictureHeader h = ReadPictureHeader(dir / "bild");
    EXPECT_TRUE(h.opened);
    EXPECT_EQ(h.bytes, f.bytes.size());
    EXPECT_STREQ(Art(h.kind), f.art);
    EXPECT_EQ(h.width, f.w);
    EXPECT_EQ(h.height, f.h);
  }
  EXPECT_FALSE(ReadPictureHeader(dir / "fehlt.png").opened);
  EXPECT_FALSE(ReadPictureHeader(dir.path()).opened);
}

// Inside an archive the header is read without inflating more than it needs; a TIFF whose
// directory sits behind its pixels is read up to there.
TEST(PictureHeader, EntriesOfAnArchive) {
  TempDir dir;
  const std::string tiff = fixtures::TiffBytes(*Grau(640, 480));
  ASSERT_TRUE(fixtures::MacheZip(dir / "a.zip",
                                 {{"s/1.tif", tiff},
                                  {"riesig.png", fixtures::PngKopf(100, 100), uint64_t(3) << 30},
                                  {"nullen.png", "", uint64_t(3) << 30}}));
  PictureHeader h = ReadPictureHeader("zip::" + dir / "a.zip//s/1.tif");
  EXPECT_EQ(h.kind, PictureKind::Tiff);
  EXPECT_EQ(h.width, 640);
  EXPECT_EQ(h.bytes, tiff.size());
  h = ReadPictureHeader("zip::" + dir / "a.zip//riesig.png");
  EXPECT_EQ(h.kind, PictureKind::Png);
  EXPECT_EQ(h.bytes, 33 + (uint64_t(3) << 30));
  h = ReadPictureHeader("zip::" + dir / "a.zip//nullen.png");
  EXPECT_EQ(h.kind, PictureKind::None);
  EXPECT_TRUE(h.opened);
}

// A little-endian TIFF of 8-bit grey in one uncompressed strip of 100 x 20 bytes, whose
// directory holds the given width and height entries (tag, type, count, value) in this order.
std::string TiffMitGroessen(const std::vector<std::vector<uint32_t>>& groessen) {
  std::vector<std::vector<uint32_t>> eintraege = groessen;
  const uint32_t daten = 8 + 2 + uint32_t(groessen.size() + 7) * 12 + 4;
  for (const auto& e : std::vector<std::vector<uint32_t>>{{258, 3, 1, 8},
                                                          {259, 3, 1, 1},
                                                          {262, 3, 1, 1},
                                                          {273, 4, 1, daten},
                                                          {277, 3, 1, 1},
                                                          {278, 4, 1, 20},
                                                          {279, 4, 1, 100 * 20}})
    eintraege.push_back(e);
  std::string b = std::string("II*\0\x08\0\0\0", 8);
  auto le = [&](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b += char(v >> (8 * i));
  };
  le(uint32_t(eintraege.size()), 2);
  for (const auto& e : eintraege) le(e[0], 2), le(e[1], 2), le(e[2], 4), le(e[3], 4);
  le(0, 4);
  return b + std::string(100 * 20, '\x80');
}

// The header check at project creation and the loader read the same size from a directory
// that names the width or height twice: the first entry, as libtiff takes it.
TEST(PictureHeader, RepeatedSizeTagsReadAsTheLoaderReadsThem) {
  TempDir dir;
  const struct {
    const char* name;
    std::vector<std::vector<uint32_t>> groessen;
    int64_t w, h;  // 0: no picture for either
  } faelle[] = {
      {"width 100, then 8", {{256, 4, 1, 100}, {256, 4, 1, 8}, {257, 4, 1, 20}}, 100, 20},
      {"width 8, then 100", {{256, 4, 1, 8}, {256, 4, 1, 100}, {257, 4, 1, 20}}, 8, 20},
      {"width 100, then 50000", {{256, 4, 1, 100}, {256, 4, 1, 50000}, {257, 4, 1, 20}}, 100, 20},
      {"width 50000, then 100", {{256, 4, 1, 50000}, {256, 4, 1, 100}, {257, 4, 1, 20}}, 50000, 20},
      {"width 8, then 0", {{256, 3, 1, 8}, {256, 3, 1, 0}, {257, 4, 1, 20}}, 8, 20},
      {"height 20, then 10", {{256, 4, 1, 100}, {257, 4, 1, 20}, {257, 3, 1, 10}}, 100, 20},
      {"height 10, then 20", {{256, 4, 1, 100}, {257, 3, 1, 10}, {257, 4, 1, 20}}, 100, 10},
      {"width of two values, then 8", {{256, 4, 2, 100}, {256, 4, 1, 8}, {257, 4, 1, 20}}, 0, 0},
      {"width as text, then 8", {{256, 2, 1, 100}, {256, 4, 1, 8}, {257, 4, 1, 20}}, 0, 0},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    WriteFile(dir / "seite.tif", TiffMitGroessen(f.groessen));
    const PictureHeader h = ReadPictureHeader(dir / "seite.tif");
    const PixmapPtr bild = LoadPixmapFromUrl(dir / "seite.tif");
    EXPECT_EQ(!!TTiffImage::Load(dir / "seite.tif"), !!bild);
    if (f.w == 0) {
      EXPECT_EQ(h.kind, PictureKind::None);
      EXPECT_FALSE(bild);
      continue;
    }
    EXPECT_EQ(h.kind, PictureKind::Tiff);
    EXPECT_EQ(h.width, f.w);
    EXPECT_EQ(h.height, f.h);
    if (f.w > kMaxPictureSide) {
      EXPECT_FALSE(bild);  // too large for both
      continue;
    }
    ASSERT_TRUE(bild);
    EXPECT_EQ(bild->width, f.w);
    EXPECT_EQ(bild->height, f.h);
  }
}

// A reader of a few bytes that claims to hold `groesse` bytes, as an archive entry may.
class KurzerLeser final : public TUrlReader {
 public:
  KurzerLeser(std::string daten, uint64_t groesse) : daten_(std::move(daten)), groesse_(groesse) {}
  uint64_t Size() const override { return groesse_; }
  int64_t Read(void* buf, size_t n) override {
    const size_t k = std::min(n, daten_.size() - pos_);
    std::memcpy(buf, daten_.data() + pos_, k);
    pos_ += k;
    return int64_t(k);
  }

 private:
  std::string daten_;
  uint64_t groesse_;
  size_t pos_ = 0;
};

// A BigTIFF whose first directory lies where the offset and its length pass 2^64 is no
// picture, and nothing is read outside the bytes at hand.
TEST(PictureHeader, DirectoryAtTheEndOfTheNumbers) {
  constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
  for (const uint64_t ifd : {kMax - 3, kMax - 7, kMax - 8, kMax - 100}) {
    SCOPED_TRACE(ifd);
    std::string b = std::string("II+\0\x08\0\0\0", 8);
    for (int i = 0; i < 8; ++i) b += char(ifd >> (8 * i));
    KurzerLeser leser(b + std::string(64, '\0'), kMax);
    const PictureHeader h = ReadPictureHeader(leser);
    EXPECT_TRUE(h.opened);
    EXPECT_EQ(h.bytes, kMax);
    EXPECT_EQ(h.kind, PictureKind::None);
  }
}

}  // namespace
