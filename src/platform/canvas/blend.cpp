/*
 * Blends eight cells per step with AVX2 for BlendSpan and returns how many cells it did, leaving
 * the rest to BlendSpan's SSE2 and scalar loops. This path exists only on x86-64 with GCC or
 * Clang, and only when the processor reports AVX2; otherwise 0 is returned and BlendSpan does
 * every cell.
 */
#include "platform/canvas/blend.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>

namespace canvas_detail {

namespace {

__attribute__((target("avx2"))) int BlendSpanAvx2(uint32_t* row, int n, uint32_t src, uint32_t a) {
  const uint32_t s = src | 0xFF000000u;
  const __m256i zero = _mm256_setzero_si256();
  const __m256i ia = _mm256_set1_epi16(int16_t(255 - a));
  const __m256i c128 = _mm256_set1_epi16(128);
  // Alpha uses 255 × a, as in Blend. This exceeds int16 for a above 128, but only the 16 bits
  // matter, since the adds wrap and the shifts are logical.
  const int16_t b = int16_t((s & 0xFF) * a), g = int16_t(((s >> 8) & 0xFF) * a),
                r = int16_t(((s >> 16) & 0xFF) * a), al = int16_t(255 * a);
  const __m256i sp = _mm256_setr_epi16(b, g, r, al, b, g, r, al, b, g, r, al, b, g, r, al);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + i));
    // Unpacking works within each 128-bit half, and packus packs the halves back in the same
    // order, so every cell returns to its place.
    __m256i lo = _mm256_unpacklo_epi8(d, zero), hi = _mm256_unpackhi_epi8(d, zero);
    // Each lane holds d × (255 − a) + s × a + 128, at most 65153, which fits in 16 unsigned bits.
    // For example, d = 0, s = 255, a = 128 gives 32768.
    lo = _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(lo, ia), sp), c128);
    hi = _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(hi, ia), sp), c128);
    // This finishes the rounded division by 255 as Div255 does: 32768 becomes (32768 + 128) >> 8 =
    // 128.
    lo = _mm256_srli_epi16(_mm256_add_epi16(lo, _mm256_srli_epi16(lo, 8)), 8);
    hi = _mm256_srli_epi16(_mm256_add_epi16(hi, _mm256_srli_epi16(hi, 8)), 8);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + i), _mm256_packus_epi16(lo, hi));
  }
  return i;
}

}  // namespace

int BlendSpanWide(uint32_t* row, int n, uint32_t src, uint32_t a) {
  // The processor is asked only once, on the first call.
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2 ? BlendSpanAvx2(row, n, src, a) : 0;
}

}  // namespace canvas_detail

#else

namespace canvas_detail {
int BlendSpanWide(uint32_t*, int, uint32_t, uint32_t) { return 0; }
}  // namespace canvas_detail

#endif
