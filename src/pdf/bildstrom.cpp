#include "pdf/bildstrom.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "imaging/parallel.h"

namespace {

// One row of the picture as packed RGB: the row itself for PF_RGB888, else `puffer`.
const uint8_t* RgbZeile(const TPixmap& bild, int y, int w, uint8_t* puffer) {
  const uint8_t* s = bild.Row(y);
  if (bild.format == PF_RGB888) return s;
  for (int x = 0; x < w; ++x, s += 4, puffer += 3) {
    puffer[0] = s[0];
    puffer[1] = s[1];
    puffer[2] = s[2];
  }
  return puffer - size_t(w) * 3;
}

// Whether red, green and blue are equal in every pixel of w packed RGB pixels.
bool IstGrau(const uint8_t* rgb, int w) {
  unsigned abweichung = 0;
  for (int x = 0; x < w; ++x, rgb += 3)
    abweichung |= unsigned(rgb[0] ^ rgb[1]) | unsigned(rgb[0] ^ rgb[2]);
  return abweichung == 0;
}

// Whether red, green and blue are equal in every pixel of the row.
bool IstGrau(const TPixmap& bild, int y, int w) {
  if (bild.format == PF_RGB888) return IstGrau(bild.Row(y), w);
  // A cell holds R, G, B, A from its low byte up.
  unsigned abweichung = 0;
  const uint32_t* s = bild.Row32(y);
  for (int x = 0; x < w; ++x) abweichung |= (s[x] ^ (s[x] >> 8)) & 0xFFFFu;
  return abweichung == 0;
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

// FiltereZeile for a grey row of 32-bit cells under a grey row (`oben`, nullptr for the first
// row), read straight from the picture: only the first byte of each pixel leaves a residual.
// `paeth` is room for w bytes.
void FiltereGrauzeile(const uint32_t* zeile, const uint32_t* oben, int w, uint8_t* ziel,
                      uint8_t* paeth) {
  uint8_t* r = ziel + 1;
  const int g0 = int(zeile[0] & 0xFFu);
  r[0] = uint8_t(g0);
  r[1] = r[2] = 0;
  paeth[0] = uint8_t(g0 - (oben ? int(oben[0] & 0xFFu) : 0));
  size_t sub = r[0] != 0, pae = paeth[0] != 0;
  if (oben) {
    for (int k = 1; k < w; ++k) {
      const int g = int(zeile[k] & 0xFFu), a = int(zeile[k - 1] & 0xFFu);
      uint8_t* p = r + 3 * size_t(k);
      p[0] = uint8_t(g - a);
      p[1] = p[2] = 0;
      paeth[k] = uint8_t(g - Paeth(a, int(oben[k] & 0xFFu), int(oben[k - 1] & 0xFFu)));
      sub += p[0] != 0;
      pae += paeth[k] != 0;
    }
  } else {
    // Paeth over a row of zeros is Sub.
    for (int k = 1; k < w; ++k) {
      uint8_t* p = r + 3 * size_t(k);
      p[0] = uint8_t((zeile[k] & 0xFFu) - (zeile[k - 1] & 0xFFu));
      p[1] = p[2] = 0;
    }
  }
  ziel[0] = kFilterSub;
  if (!oben || pae >= sub) return;
  ziel[0] = kFilterPaeth;
  for (int k = 0; k < w; ++k) r[3 * size_t(k)] = paeth[k];
}

// The picture whose top left w x h pixels are read row by row: `bild` itself when it holds
// RGBA cells or RGB, else a copy converted to RGB, kept in `umgewandelt`. nullptr when it
// cannot be read or is smaller.
const TPixmap* Lesbar(const TPixmap& bild, int w, int h, PixmapPtr& umgewandelt) {
  if (!bild.pixels || w <= 0 || h <= 0 || w > bild.width || h > bild.height) return nullptr;
  if (bild.format == PF_RGBA8888 || bild.format == PF_RGB888) return &bild;
  umgewandelt = bild.Convert(PF_RGB888);
  return umgewandelt.get();
}

}  // namespace

size_t PraediktorBytes(int w, int h) {
  if (w <= 0 || h <= 0) return 0;
  return size_t(h) * (1 + size_t(w) * 3);
}

bool PackePraediktorZeilen(const TPixmap& bild, int w, int h, uint8_t* ziel) {
  PixmapPtr umgewandelt;
  const TPixmap* quelle = Lesbar(bild, w, h, umgewandelt);
  if (!quelle) return false;
  const size_t n = size_t(w) * 3;
  const bool zellen = quelle->format == PF_RGBA8888;
  const auto zeilen = [&](int y0, int y1) {
    // This row and the one above as RGB, a row of zeros, the Paeth residuals.
    std::vector<uint8_t> puffer(n * 4);
    uint8_t* diese = puffer.data();
    uint8_t* vorige = diese + n;
    const uint8_t* nullen = vorige + n;
    uint8_t* paeth = vorige + 2 * n;
    bool obenGrau = y0 == 0 || IstGrau(*quelle, y0 - 1, w);
    for (int y = y0; y < y1; ++y) {
      uint8_t* z = ziel + size_t(y) * (n + 1);
      const bool grau = IstGrau(*quelle, y, w);
      if (zellen && grau && obenGrau) {
        FiltereGrauzeile(quelle->Row32(y), y > 0 ? quelle->Row32(y - 1) : nullptr, w, z, paeth);
      } else {
        const uint8_t* zeile = RgbZeile(*quelle, y, w, diese);
        const uint8_t* oben = y > 0 ? RgbZeile(*quelle, y - 1, w, vorige) : nullen;
        FiltereZeile(zeile, oben, w, grau && obenGrau, z, paeth);
      }
      obenGrau = grau;
    }
  };
  try {
    imaging::ParallelRanges(h, static_cast<long long>(n) * 2, zeilen);
  } catch (const std::bad_alloc&) {  // a thread's row buffers could not be had
    return false;
  }
  return true;
}

void EntfiltereZeilen(uint8_t* zeilen, int w, int h) {
  if (w <= 0 || h <= 0) return;
  const size_t n = size_t(w) * 3;
  // From the top down: the row above is already back to its bytes.
  for (int y = 0; y < h; ++y) {
    uint8_t* z = zeilen + size_t(y) * (n + 1);
    uint8_t* r = z + 1;
    const uint8_t* oben = y > 0 ? r - (n + 1) : nullptr;
    switch (z[0]) {
      case kFilterSub:
        for (size_t i = 1; i < n; ++i) r[i] = uint8_t(r[i] + r[i - 1]);
        break;
      case kFilterPaeth:
        if (!oben) {  // Paeth under a row of zeros is Sub
          for (size_t i = 1; i < n; ++i) r[i] = uint8_t(r[i] + r[i - 1]);
          break;
        }
        r[0] = uint8_t(r[0] + oben[0]);
        for (size_t i = 1; i < n; ++i) r[i] = uint8_t(r[i] + Paeth(r[i - 1], oben[i], oben[i - 1]));
        break;
      default:
        break;
    }
    z[0] = 0;
  }
}

bool PackeSchlichteZeilen(const TPixmap& bild, int w, int h, uint8_t* ziel) {
  PixmapPtr umgewandelt;
  const TPixmap* quelle = Lesbar(bild, w, h, umgewandelt);
  if (!quelle) return false;
  const size_t n = size_t(w) * 3;
  for (int y = 0; y < h; ++y) {
    uint8_t* z = ziel + size_t(y) * (n + 1);
    z[0] = 0;
    const uint8_t* rgb = RgbZeile(*quelle, y, w, z + 1);
    if (rgb != z + 1) std::memcpy(z + 1, rgb, n);
  }
  return true;
}

namespace {

// Row y of plain rows (each behind filter type 0) filtered into `ziel` (1 + 3w bytes) as
// PackePraediktorZeilen filters it, from the plain row above. `platz` holds 6w bytes: a row
// of zeros, then room for the Paeth residuals.
void FiltereSchlichteZeile(const uint8_t* zeilen, int w, int y, uint8_t* ziel, uint8_t* platz) {
  const size_t n = size_t(w) * 3;
  const uint8_t* z = zeilen + size_t(y) * (n + 1) + 1;
  const uint8_t* oben = y > 0 ? z - (n + 1) : platz;
  FiltereZeile(z, oben, w, IstGrau(z, w) && IstGrau(oben, w), ziel, platz + n);
}

// The sample of the rows that chooses their kind: a band of kProbeBand rows in every
// kProbeAbstand.
constexpr int kProbeBand = 16;
constexpr int kProbeAbstand = 128;

}  // namespace

std::string DeflateKleinereZeilen(uint8_t* zeilen, int w, int h, int stufe) {
  const size_t bytes = PraediktorBytes(w, h);
  if (bytes == 0) return DeflateZlib(zeilen, 0, stufe);
  const size_t n = size_t(w) * 3;
  try {
    // The filtered row, a row of zeros, the Paeth residuals.
    std::vector<uint8_t> puffer(3 * n + 1);
    uint8_t* gefiltert = puffer.data();
    uint8_t* platz = gefiltert + n + 1;
    // The sample's bands, plain and filtered.
    std::string schlicht, mit;
    for (int y0 = 0; y0 < h; y0 += kProbeAbstand)
      for (int y = y0; y < std::min(h, y0 + kProbeBand); ++y) {
        schlicht.append(reinterpret_cast<const char*>(zeilen) + size_t(y) * (n + 1), n + 1);
        FiltereSchlichteZeile(zeilen, w, y, gefiltert, platz);
        mit.append(reinterpret_cast<const char*>(gefiltert), n + 1);
      }
    const auto groesse = [stufe](const std::string& p) {
      return DeflateZlib(reinterpret_cast<const uint8_t*>(p.data()), p.size(), stufe).size();
    };
    const size_t mitGroesse = groesse(mit), schlichtGroesse = groesse(schlicht);
    if (mitGroesse == 0 || schlichtGroesse == 0 || mitGroesse <= schlichtGroesse) {
      // From the bottom up: the row above is still plain when a row is filtered.
      for (int y = h - 1; y >= 0; --y) {
        FiltereSchlichteZeile(zeilen, w, y, gefiltert, platz);
        std::memcpy(zeilen + size_t(y) * (n + 1), gefiltert, n + 1);
      }
    }
  } catch (const std::bad_alloc&) {
    // Without the memory for the sample the rows go plain, rows for the predictor all the same.
  }
  return DeflateZlib(zeilen, bytes, stufe);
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
