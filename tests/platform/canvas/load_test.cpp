/*
 * Checks that the canvas layer loads a font from a path inside the registered data archive, and an
 * image from a PNG written to a temporary folder. It also checks that a missing file, or a file of
 * the wrong kind, gives no result.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/canvas/canvas.h"
#include "platform/core/data_archive.h"

namespace {

TEST(CanvasLoad, FontFromTheDataArchive) {
  RegisterDataArchive();
  ImageFontPtr font = LoadImageFont("ZIP::Incbin::Daten.zip//arial.ttf", 36, SMOOTHFONT);
  ASSERT_TRUE(font);
  EXPECT_EQ(font->Size(), 36);
  EXPECT_GT(font->TextWidth("Zoom auf den"), 150);
  EXPECT_FALSE(LoadImageFont("ZIP::Incbin::Daten.zip//fehlt.ttf", 36));
  EXPECT_FALSE(LoadImageFont("ZIP::Incbin::Daten.zip//HilfeTexte.txt", 12));  // no font
}

TEST(CanvasLoad, ImageFromAPictureFile) {
  const auto dir = std::filesystem::temp_directory_path() / "velmora_canvas_load";
  std::filesystem::create_directories(dir);
  auto pic = TPixmap::Make(3, 2, PF_RGBA8888);
  pic->ClearPixels(0xFF102030u);
  // Only this pixel has alpha 0, so the loaded image has to report itself as not opaque.
  pic->WritePixel(2, 1, 0x00FFFFFFu);
  const std::string path = (dir / "bild.png").string();
  ASSERT_EQ(SavePixmapPng(*pic, path), 1);
  ImagePtr image = LoadImage(path);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->Width(), 3);
  EXPECT_EQ(image->Height(), 2);
  EXPECT_FALSE(image->Opaque());
  // Pixel (0, 0) keeps the cleared colour exactly.
  EXPECT_EQ(image->Pixels().ReadPixel(0, 0), 0xFF102030u);
  EXPECT_FALSE(LoadImage((dir / "fehlt.png").string()));
  std::filesystem::remove_all(dir);
}

}  // namespace
