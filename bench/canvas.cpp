#include "platform/canvas/canvas.h"

#include <benchmark/benchmark.h>

#include <algorithm>

#include "platform/core/data_archive.h"

namespace {

// One redraw of the contrast stage as the canvas shows it: an 892-pixel-wide canvas of
// which 700 rows are visible, a page reduced to 827 x 1169 (24-bit, as the box filter makes
// it) with its ten-coat shadow, a crosshair, and the flip into the presented frame.
void BM_CanvasFrameStage2(benchmark::State& state) {
  // An A4 page at 100 dpi: paper with staff lines (the content does not change the cost).
  PixmapPtr page = TPixmap::Make(827, 1169, PF_RGB888);
  for (int y = 0; y < page->height; ++y) {
    const uint8_t v = (y % 12 == 0) ? 0 : uint8_t(230 + y % 7);
    std::fill_n(page->Row(y), size_t(page->width) * 3, v);
  }
  TGraphics g(892, 1800);
  g.SetVisibleRows(0, 700);
  int64_t presented = 0;
  g.SetPresenter([&](const TPixmap&, int first, int end) { presented += end - first; });
  const int w = page->width, h = page->height;
  for (auto _ : state) {
    g.SetViewport(0, 0, 892, 1800);
    g.SetBlend(ALPHABLEND);
    g.SetClsColor(111, 131, 151);
    g.SetColor(255, 255, 255);
    g.SetScale(1, 1);
    g.Cls();
    g.SetAlpha(0.1);
    for (int i = 1; i <= 10; ++i) {
      g.SetColor(81, 81, 101);
      g.DrawRect(15, 15, w + i - 5, h + i - 5);
    }
    g.SetAlpha(1.0);
    g.SetColor(255, 255, 255);
    g.DrawPixmap(*page, 10, 10);
    g.SetColor(255, 0, 0);
    g.DrawRect(400, 0, 1, 1800);
    g.DrawRect(0, 300, 892, 1);
    g.SetColor(255, 255, 255);
    g.Flip(-1);
  }
  benchmark::DoNotOptimize(presented);
  state.SetLabel(std::to_string(w) + "x" + std::to_string(h) + " picture");
}
BENCHMARK(BM_CanvasFrameStage2)->Unit(benchmark::kMillisecond);

// The idle view's strip: four thumbnails (render images of 354 x 500) drawn at scale 0.66
// for 252-pixel columns.
void BM_ThumbnailStrip(benchmark::State& state) {
  TGraphics g(892, 1800);
  g.SetVisibleRows(0, 700);
  std::vector<ImagePtr> thumbs;
  for (int i = 0; i < 4; ++i) {
    thumbs.push_back(CreateRenderImage(354, 500));
    g.SetRenderImage(thumbs.back());
    g.SetClsColor(230, 230, 230);
    g.Cls();
    g.SetColor(0, 0, 0);
    for (int y = 20; y < 480; y += 12) g.DrawRect(10, y, 334, 1);
  }
  g.SetRenderImage(nullptr);
  g.SetColor(255, 255, 255);
  for (auto _ : state) {
    g.SetScale(0.66, 0.66);
    for (int i = 0; i < 4; ++i) g.DrawImage(thumbs[size_t(i)], i * 252 + 10, 10);
    g.SetScale(1, 1);
  }
}
BENCHMARK(BM_ThumbnailStrip)->Unit(benchmark::kMillisecond);

// The program's own canvas font, as the redraw uses it.
ImageFontPtr Font36() {
  RegisterDataArchive();
  return LoadImageFont("ZIP::Incbin::Daten.zip//arial.ttf", 36, SMOOTHFONT);
}

void BM_DrawText36(benchmark::State& state) {
  ImageFontPtr font = Font36();
  if (!font) {
    state.SkipWithError("font not found");
    return;
  }
  TGraphics g(892, 200);
  g.SetImageFont(font);
  g.SetColor(222, 111, 1);
  const std::string text = "Zoom auf den rechten";  // 20 characters
  g.DrawText(text, 40, 12);                         // glyphs cached, as after the first frame
  for (auto _ : state) g.DrawText(text, 40, 12);
}
BENCHMARK(BM_DrawText36)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
