#include "platform/core/picture_header.h"

#include <gtest/gtest.h>

#include "fixtures/scan_dateien.h"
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

}  // namespace
