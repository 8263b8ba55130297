// Loading images and fonts by URL (files, archive entries, built-in blocks).
#include "platform/canvas/canvas.h"
#include "platform/core/stream.h"

ImagePtr LoadImage(const std::string& url, int flags) {
  PixmapPtr pixmap = LoadPixmapFromUrl(url);
  return pixmap ? LoadImage(*pixmap, flags) : nullptr;
}

ImageFontPtr LoadImageFont(const std::string& url, int size, int style) {
  auto bytes = ReadUrlBytes(url);
  if (!bytes) return nullptr;
  return LoadImageFontFromMemory(std::move(*bytes), size, style);
}
