/*
 * Loads a FreeType face from bytes that the font keeps, rasterises glyphs into 8-bit coverage
 * masks cached per pixel size, and uses them to measure and draw UTF-8 text.
 * LoadImageFontFromMemory opens the face at its nominal size and records the rounded ascent and
 * line height. GlyphAt resizes the face only when a different width or height is asked for, so the
 * face's current size (facePw_, facePh_) is state shared between its calls. TextWidth and
 * TGraphics::DrawGlyphs walk the text with NextCodepoint and sum advances in 26.6 fixed point.
 */
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

#include "platform/canvas/blend.h"
#include "platform/canvas/canvas.h"

using namespace canvas_detail;

namespace {

constexpr int kMaxPixelSize = 2048;
constexpr size_t kMaxCachedGlyphs = 4096;

// One FreeType library per process, made on the first call; it stays null if initialisation fails,
// and LoadImageFontFromMemory then returns null for every font.
FT_Library Library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) l = nullptr;
    return l;
  }();
  return lib;
}

// Next code point of a UTF-8 text; malformed bytes read as U+FFFD one byte at a time.
char32_t NextCodepoint(const std::string& s, size_t& i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned c = byte(i);
  // Length from the lead byte: 0xxxxxxx gives 1, 110xxxxx 2, 1110xxxx 3, 11110xxx 4; a
  // continuation byte or 11111xxx gives 0.
  int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  // Only a bad lead byte or a sequence cut off by the end of the text gets here; one byte is
  // consumed so the next call starts again on the following byte.
  if (len == 0 || i + len > s.size()) {
    ++i;
    return len == 1 ? c : 0xFFFD;
  }
  // The mask keeps the lead byte's payload bits: 0x1F for two-byte, 0x0F for three-byte and 0x07
  // for four-byte sequences.
  char32_t cp = len == 1 ? c : c & (0x7F >> len);
  for (int k = 1; k < len; ++k) {
    const unsigned cc = byte(i + k);
    if ((cc & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (cc & 0x3F);
  }
  i += len;
  // For example C0 80 decodes to 0 with two bytes, which is overlong, so it reads as U+FFFD while
  // both bytes are consumed.
  const bool overlong =
      (len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
  if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
  return cp;
}

}  // namespace

TImageFont::~TImageFont() {
  if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
}

ImageFontPtr LoadImageFontFromMemory(std::vector<uint8_t> bytes, int size, int style) {
  if (size <= 0 || size > kMaxPixelSize || bytes.empty() || !Library()) return nullptr;
  std::shared_ptr<TImageFont> font(new TImageFont());
  // The face reads from bytes_ for as long as it lives, so the bytes move into the font before the
  // face is opened.
  font->bytes_ = std::move(bytes);
  FT_Face face = nullptr;
  // If opening fails, face_ is still null and the destructor skips FT_Done_Face; after it is set,
  // a failure at the next step leaves the destructor to free the face.
  if (FT_New_Memory_Face(Library(), font->bytes_.data(), FT_Long(font->bytes_.size()), 0, &face) !=
      0)
    return nullptr;
  font->face_ = face;
  if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(size)) != 0) return nullptr;
  font->size_ = size;
  font->style_ = style;
  font->facePw_ = font->facePh_ = size;
  const FT_Size_Metrics& m = face->size->metrics;
  // Metrics are 26.6 fixed point; adding 32 before the shift rounds to the nearest pixel, e.g. an
  // ascender of 1000 (15.6 px) gives (1032 >> 6) = 16.
  font->ascent_ = int((m.ascender + 32) >> 6);
  font->height_ = int((m.ascender - m.descender + 32) >> 6);
  return font;
}

const TImageFont::Glyph& TImageFont::GlyphAt(char32_t codepoint, int pw, int ph) {
  pw = std::clamp(pw, 1, kMaxPixelSize);
  ph = std::clamp(ph, 1, kMaxPixelSize);
  // Width sits at bit 44 and up, height in bits 24 to 43, and the low 24 bits of the code point
  // below; after the clamp both sizes need 12 bits, and every Unicode code point fits in 21.
  const uint64_t key = (uint64_t(pw) << 44) | (uint64_t(ph) << 24) | uint64_t(codepoint & 0xFFFFFF);
  auto found = glyphs_.find(key);
  if (found != glyphs_.end()) return found->second;
  // Clearing drops every earlier entry, so a Glyph reference from an earlier call must not be kept
  // across a later call.
  if (glyphs_.size() >= kMaxCachedGlyphs) glyphs_.clear();  // many sizes in turn: start over
  // The entry is created before loading, so a glyph that fails to load stays cached with Glyph's
  // default values and is not retried.
  Glyph& g = glyphs_[key];
  FT_Face face = static_cast<FT_Face>(face_);
  // The face keeps the last size set, so it is changed only when this request differs.
  if (pw != facePw_ || ph != facePh_) {
    if (FT_Set_Pixel_Sizes(face, FT_UInt(pw), FT_UInt(ph)) != 0) return g;
    facePw_ = pw, facePh_ = ph;
  }
  if (FT_Load_Char(face, codepoint, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) return g;
  const FT_GlyphSlot slot = face->glyph;
  const FT_Bitmap& bm = slot->bitmap;
  // The advance stays in unrounded 26.6 units, so callers can sum exact advances before rounding
  // once.
  g.advance = int(slot->advance.x);
  g.left = slot->bitmap_left;
  g.top = slot->bitmap_top;
  // Pixel modes other than grey and mono keep the metrics but no coverage, so the glyph advances
  // the pen and draws nothing.
  if (bm.pixel_mode != FT_PIXEL_MODE_GRAY && bm.pixel_mode != FT_PIXEL_MODE_MONO) return g;
  g.width = int(bm.width);
  g.rows = int(bm.rows);
  g.coverage.resize(size_t(g.width) * size_t(g.rows));
  for (int y = 0; y < g.rows; ++y) {
    const unsigned char* src = bm.buffer + ptrdiff_t(y) * bm.pitch;
    uint8_t* dst = g.coverage.data() + size_t(y) * size_t(g.width);
    for (int x = 0; x < g.width; ++x) {
      // Mono bitmaps pack eight pixels per byte, high bit first; each bit becomes coverage 0 or
      // 255.
      dst[x] =
          bm.pixel_mode == FT_PIXEL_MODE_GRAY ? src[x] : ((src[x >> 3] >> (7 - (x & 7))) & 1) * 255;
    }
  }
  return g;
}

int TImageFont::TextWidth(const std::string& text) {
  int64_t pen = 0;
  for (size_t i = 0; i < text.size();) {
    const char32_t cp = NextCodepoint(text, i);
    // Characters below 32 are skipped. Example: three glyphs of advance 576 (9 px) sum to 1728,
    // and (1728 + 32) >> 6 = 27 px.
    if (cp >= 32) pen += GlyphAt(cp, size_, size_).advance;
  }
  return int((pen + 32) >> 6);
}

void TGraphics::DrawGlyphs(const std::string& text, double x, double y) {
  TImageFont& font = *font_;
  const double sx = scaleX_, sy = scaleY_;
  // !(s > 0) rejects zero, negative and NaN scales alike; a NaN position makes x + y NaN.
  if (!(sx > 0) || !(sy > 0) || std::isnan(x + y)) return;
  const int base = font.Size();
  const bool scaled = sx != 1.0 || sy != 1.0;
  // Glyphs are rendered at the scaled pixel size, e.g. base 16 with sx 1.5 asks for width 24.
  const int pw = scaled ? int(std::lround(base * sx)) : base;
  const int ph = scaled ? int(std::lround(base * sy)) : base;
  const Clip c = ClipRect();
  if (c.Empty()) return;
  x = std::clamp(x, -1e7, 1e7), y = std::clamp(y, -1e7, 1e7);
  const int baseline = int(std::lround(y + font.Ascent() * sy));
  TPixmap& t = Target();
  const uint32_t ga = uint32_t(alpha255_);
  int64_t pen = 0;  // 26.6 at the font's own size, so scaled text keeps its proportions
  for (size_t i = 0; i < text.size();) {
    const char32_t cp = NextCodepoint(text, i);
    if (cp < 32) continue;
    // The advance is taken at the base size and multiplied by sx on placement, so spacing follows
    // the unscaled layout.
    const int advance = font.GlyphAt(cp, base, base).advance;
    const TImageFont::Glyph& g = font.GlyphAt(cp, scaled ? pw : base, scaled ? ph : base);
    // pen / 64 is the unscaled offset in pixels, e.g. pen 640 with sx 2 and x 5 puts the origin at
    // 25, then the glyph's left bearing is added.
    const int gx = int(std::lround(x + sx * double(pen) / 64.0)) + g.left;
    const int gy = baseline - g.top;
    pen += advance;
    // The glyph box is cut to the clip; if nothing is left, x1 <= x0 or y1 <= y0 and the loops
    // below do not run.
    const int x0 = std::max(gx, c.x0), x1 = std::min(gx + g.width, c.x1);
    const int y0 = std::max(gy, c.y0), y1 = std::min(gy + g.rows, c.y1);
    for (int row = y0; row < y1; ++row) {
      const uint8_t* cov = g.coverage.data() + size_t(row - gy) * size_t(g.width) + (x0 - gx);
      uint32_t* d = t.Row32(row) + x0;
      for (int k = 0; k < x1 - x0; ++k) {
        // Coverage is scaled by the global alpha; full coverage at full alpha writes the colour
        // without blending.
        const uint32_t a = ga == 255 ? cov[k] : Div255(cov[k] * ga);
        if (a == 0) continue;
        d[k] = a == 255 ? color_ : Blend(d[k], color_, a);
      }
    }
  }
}
