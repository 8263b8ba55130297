#include "pdf/bildstrom.h"

#include <libdeflate.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "imaging/parallel.h"

namespace {

// One row of the picture as packed RGB: the row itself for PF_RGB888, else `puffer`.
// `grau` tells whether red, green and blue are equal in every pixel.
const uint8_t* RgbZeile(const TPixmap& bild, int y, int w, uint8_t* puffer, bool& grau) {
  const uint8_t* s = bild.Row(y);
  unsigned abweichung = 0;
  if (bild.format == PF_RGB888) {
    for (int x = 0; x < w; ++x, s += 3) abweichung |= unsigned(s[0] ^ s[1]) | unsigned(s[0] ^ s[2]);
    grau = abweichung == 0;
    return bild.Row(y);
  }
  for (int x = 0; x < w; ++x, s += 4, puffer += 3) {
    puffer[0] = s[0];
    puffer[1] = s[1];
    puffer[2] = s[2];
    abweichung |= unsigned(s[0] ^ s[1]) | unsigned(s[0] ^ s[2]);
  }
  grau = abweichung == 0;
  return puffer - size_t(w) * 3;
}

// The Paeth predictor, without branches: on noisy rows the comparisons go either way.
inline int Paeth(int a, int b, int c) {
  const int pa = std::abs(b - c);
  const int pb = std::abs(a - c);
  const int pc = std::abs(a + b - 2 * c);
  const int bc = pb <= pc ? b : c;
  const bool nimmA = (pa <= pb) & (pa <= pc);
  return nimmA ? a : bc;
}

// Filters one row of w RGB pixels (`oben` is the row above, a row of zeros for the first
// row) into `ziel`: the filter byte, then 3 x w residuals under Sub or Paeth, whichever leaves
// fewer of them other than zero. When this row and the one above are grey (`grau`), the
// other two bytes of a pixel leave zeros under both filters and only the first is worked out.
// `paeth` is room for 3 x w bytes.
void FiltereZeile(const uint8_t* zeile, const uint8_t* oben, int w, bool grau, uint8_t* ziel,
                  uint8_t* paeth) {
  const size_t n = size_t(w) * 3;
  const size_t schritt = grau ? 3 : 1;
  uint8_t* r = ziel + 1;
  if (grau) std::memset(r, 0, n);
  r[0] = zeile[0];
  paeth[0] = uint8_t(zeile[0] - oben[0]);
  size_t sub = r[0] != 0, pae = paeth[0] != 0;
  for (size_t i = schritt; i < n; i += schritt) {
    r[i] = uint8_t(zeile[i] - zeile[i - 1]);
    paeth[i] = uint8_t(zeile[i] - Paeth(zeile[i - 1], oben[i], oben[i - 1]));
    sub += r[i] != 0;
    pae += paeth[i] != 0;
  }
  ziel[0] = kFilterSub;
  if (pae >= sub) return;
  ziel[0] = kFilterPaeth;
  if (grau) {
    for (size_t i = 0; i < n; i += 3) r[i] = paeth[i];
  } else {
    std::memcpy(r, paeth, n);
  }
}

}  // namespace

size_t PraediktorBytes(int w, int h) {
  if (w <= 0 || h <= 0) return 0;
  return size_t(h) * (1 + size_t(w) * 3);
}

bool PackePraediktorZeilen(const TPixmap& bild, int w, int h, uint8_t* ziel, bool filtern) {
  if (!bild.pixels || w <= 0 || h <= 0 || w > bild.width || h > bild.height) return false;
  const TPixmap* quelle = &bild;
  PixmapPtr umgewandelt;
  if (bild.format != PF_RGBA8888 && bild.format != PF_RGB888) {
    umgewandelt = bild.Convert(PF_RGB888);
    if (!umgewandelt) return false;
    quelle = umgewandelt.get();
  }
  const size_t n = size_t(w) * 3;
  imaging::ParallelRanges(h, static_cast<long long>(n) * 2, [&](int y0, int y1) {
    // This row, the row above (zeros above the first) and the Paeth residuals.
    std::vector<uint8_t> puffer(n * 3);
    uint8_t* diese = puffer.data();
    uint8_t* vorige = diese + n;
    uint8_t* paeth = vorige + n;
    bool obenGrau = true;
    const uint8_t* oben = y0 > 0 ? RgbZeile(*quelle, y0 - 1, w, vorige, obenGrau) : vorige;
    for (int y = y0; y < y1; ++y) {
      uint8_t* z = ziel + size_t(y) * (n + 1);
      bool grau = false;
      if (!filtern) {
        z[0] = 0;
        const uint8_t* zeile = RgbZeile(*quelle, y, w, z + 1, grau);
        if (zeile != z + 1) std::memcpy(z + 1, zeile, n);
        continue;
      }
      const uint8_t* zeile = RgbZeile(*quelle, y, w, diese, grau);
      FiltereZeile(zeile, oben, w, grau && obenGrau, z, paeth);
      oben = zeile;
      obenGrau = grau;
      std::swap(diese, vorige);  // the row just read stays as the row above
    }
  });
  return true;
}

std::string DeflateZlib(const uint8_t* daten, size_t n, int stufe) {
  libdeflate_compressor* packer = libdeflate_alloc_compressor(stufe);
  if (!packer) return {};
  const size_t grenze = libdeflate_zlib_compress_bound(packer, n);
  // Left uncleared: only the bytes written are ever touched.
  std::unique_ptr<uint8_t[]> aus(new (std::nothrow) uint8_t[grenze]);
  const size_t m = aus ? libdeflate_zlib_compress(packer, daten, n, aus.get(), grenze) : 0;
  libdeflate_free_compressor(packer);
  if (m == 0) return {};
  try {
    return std::string(reinterpret_cast<const char*>(aus.get()), m);
  } catch (const std::bad_alloc&) {
    return {};
  }
}
