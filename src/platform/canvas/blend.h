#pragma once

// Pixel arithmetic of the rasteriser on 0xAARRGGBB cells. Internal to platform/canvas.

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace canvas_detail {

// x / 255 rounded, exact for 0 <= x <= 65535; on two 16-bit lanes of a word at once.
inline uint32_t Div255Lanes(uint32_t x) {
  x += 0x00800080u;
  return ((x + ((x >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}
inline uint32_t Div255(uint32_t x) { return (x + 128 + ((x + 128) >> 8)) >> 8; }

// dst moved toward the opaque colour src by a / 255 (0..255). The alpha channel follows the
// same rule with a source alpha of 255, so an opaque target stays opaque and a transparent
// render image gains coverage.
inline uint32_t Blend(uint32_t dst, uint32_t src, uint32_t a) {
  const uint32_t ia = 255 - a;
  const uint32_t s = src | 0xFF000000u;
  const uint32_t rb = Div255Lanes((s & 0x00FF00FFu) * a + (dst & 0x00FF00FFu) * ia);
  const uint32_t ag = Div255Lanes(((s >> 8) & 0x00FF00FFu) * a + ((dst >> 8) & 0x00FF00FFu) * ia);
  return rb | (ag << 8);
}

// Premultiplied source over dst: srcP holds colour already multiplied by its coverage a
// (0..255) in each channel, srcP's alpha channel being a itself.
inline uint32_t BlendPremul(uint32_t dst, uint32_t srcP, uint32_t a) {
  const uint32_t ia = 255 - a;
  const uint32_t rb = Div255Lanes((dst & 0x00FF00FFu) * ia) + (srcP & 0x00FF00FFu);
  const uint32_t ag = Div255Lanes(((dst >> 8) & 0x00FF00FFu) * ia) + ((srcP >> 8) & 0x00FF00FFu);
  return (rb & 0x00FF00FFu) | ((ag & 0x00FF00FFu) << 8);
}

// Channel-wise product of two cells (tinting), each channel / 255.
inline uint32_t Modulate(uint32_t c, uint32_t tint) {
  uint32_t out = 0;
  for (int sh = 0; sh < 32; sh += 8) {
    out |= Div255(((c >> sh) & 0xFF) * ((tint >> sh) & 0xFF)) << sh;
  }
  return out;
}

// n cells of a row blended toward the opaque colour src by a / 255 (1..254), 8 at a time
// where the processor has AVX2 (blend.cpp).
int BlendSpanWide(uint32_t* row, int n, uint32_t src, uint32_t a);

// n cells of a row blended toward the opaque colour src by a / 255 (1..254).
inline void BlendSpan(uint32_t* row, int n, uint32_t src, uint32_t a) {
  int i = BlendSpanWide(row, n, src, a);
  row += i, n -= i, i = 0;
#if defined(__SSE2__)
  const uint32_t s = src | 0xFF000000u;
  const __m128i zero = _mm_setzero_si128();
  const __m128i ia = _mm_set1_epi16(int16_t(255 - a));
  const __m128i c128 = _mm_set1_epi16(128);
  // Lanes B, G, R, A of two pixels, each times a.
  const int16_t b = int16_t((s & 0xFF) * a), g = int16_t(((s >> 8) & 0xFF) * a),
                r = int16_t(((s >> 16) & 0xFF) * a), al = int16_t(255 * a);
  const __m128i sp = _mm_setr_epi16(b, g, r, al, b, g, r, al);
  for (; i + 4 <= n; i += 4) {
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
    __m128i lo = _mm_unpacklo_epi8(d, zero), hi = _mm_unpackhi_epi8(d, zero);
    lo = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(lo, ia), sp), c128);
    hi = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(hi, ia), sp), c128);
    lo = _mm_srli_epi16(_mm_add_epi16(lo, _mm_srli_epi16(lo, 8)), 8);
    hi = _mm_srli_epi16(_mm_add_epi16(hi, _mm_srli_epi16(hi, 8)), 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; i < n; ++i) row[i] = Blend(row[i], src, a);
}

}  // namespace canvas_detail
