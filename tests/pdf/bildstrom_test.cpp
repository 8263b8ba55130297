#include "pdf/bildstrom.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "fixtures/neu_verweigert.h"
#include "pdf_testprojekt.h"

namespace {

// What a PDF reader does with the stream: inflate, then undo the PNG filter of every row
// (one byte per sample, rows of `spalten` bytes).
std::vector<uint8_t> Entpacke(const std::string& strom, size_t spalten, size_t zeilen) {
  std::vector<uint8_t> gefiltert(zeilen * (spalten + 1) + 1);
  uLongf n = uLongf(gefiltert.size());
  EXPECT_EQ(uncompress(gefiltert.data(), &n, reinterpret_cast<const Bytef*>(strom.data()),
                       uLong(strom.size())),
            Z_OK);
  EXPECT_EQ(size_t(n), zeilen * (spalten + 1));
  std::vector<uint8_t> aus(spalten * zeilen);
  for (size_t y = 0; y < zeilen && size_t(n) == zeilen * (spalten + 1); ++y) {
    const uint8_t* f = gefiltert.data() + y * (spalten + 1);
    uint8_t* z = aus.data() + y * spalten;
    const uint8_t* o = y ? z - spalten : nullptr;
    for (size_t i = 0; i < spalten; ++i) {
      const int a = i ? z[i - 1] : 0, b = o ? o[i] : 0, c = o && i ? o[i - 1] : 0;
      int vorhersage = 0;
      switch (f[0]) {
        case 0:
          break;
        case 1:
          vorhersage = a;
          break;
        case 2:
          vorhersage = b;
          break;
        case 3:
          vorhersage = (a + b) / 2;
          break;
        case 4: {
          const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
          vorhersage = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
          break;
        }
        default:
          ADD_FAILURE() << "filter " << int(f[0]) << " in row " << y;
          return {};
      }
      z[i] = uint8_t(f[1 + i] + vorhersage);
    }
  }
  return aus;
}

// Scanned-looking grey (mottled, with black, white and the values around the wrap of a
// byte), colours that differ in every channel, or rows that repeat the row above apart from
// scattered new colours (mostly Paeth rows, with every way through the predictor).
enum class Art { Grau, Farbe, Kopien };

PixmapPtr Bild(int w, int h, int format, Art art, uint32_t seed) {
  PixmapPtr p = TPixmap::Make(w, h, format);
  std::mt19937 zufall(seed);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int r = int(zufall() % 256);
      const int g = (x / 7 + y / 5) % 3 == 0 ? r % 2 * 255 : 230 + (x + y) % 26;
      uint32_t wert = art == Art::Grau ? uint32_t(g) * 0x010101u : zufall() & 0xFFFFFFu;
      if (art == Art::Kopien && y > 0 && zufall() % 8 != 0) wert = p->ReadPixel(x, y - 1);
      p->WritePixel(x, y, 0xFF000000u | wert);
    }
  return p;
}

TEST(Bildstrom, RowsDecodeToThePixelsInEveryFormat) {
  struct Fall {
    const char* name;
    int bildW, bildH, format;
    Art art;
    int w, h;  // the part packed
  };
  const Fall faelle[] = {
      {"grey RGBA", 61, 40, PF_RGBA8888, Art::Grau, 61, 40},
      {"colour RGBA", 33, 17, PF_RGBA8888, Art::Farbe, 33, 17},
      {"copied rows RGBA", 80, 60, PF_RGBA8888, Art::Kopien, 80, 60},
      {"grey RGB", 40, 30, PF_RGB888, Art::Grau, 40, 30},
      {"copied rows RGB", 50, 40, PF_RGB888, Art::Kopien, 50, 40},
      {"BGRA converted", 12, 12, PF_BGRA8888, Art::Farbe, 12, 12},
      {"grey intensity", 10, 7, PF_I8, Art::Grau, 10, 7},
      {"top left part", 50, 30, PF_RGBA8888, Art::Grau, 36, 28},
      {"one pixel", 1, 1, PF_RGBA8888, Art::Grau, 1, 1},
      {"one column", 1, 25, PF_RGBA8888, Art::Farbe, 1, 25},
      {"one row", 25, 1, PF_RGBA8888, Art::Grau, 25, 1},
      // Large enough to be split between threads.
      {"page-sized", 900, 700, PF_RGBA8888, Art::Grau, 900, 700},
  };
  for (const Fall& f : faelle) {
    PixmapPtr quelle = Bild(f.bildW, f.bildH, PF_RGBA8888, f.art, uint32_t(f.bildW));
    PixmapPtr bild = f.format == PF_RGBA8888 ? quelle : quelle->Convert(f.format);
    ASSERT_TRUE(bild) << f.name;
    const std::vector<uint8_t> erwartet = pdftest::Rgb(*bild, f.w, f.h);
    // Filled with a pattern: every byte must be written.
    std::vector<uint8_t> zeilen(PraediktorBytes(f.w, f.h), 0xA5);
    ASSERT_EQ(zeilen.size(), size_t(f.h) * (1 + 3 * size_t(f.w)));
    ASSERT_TRUE(PackePraediktorZeilen(*bild, f.w, f.h, zeilen.data())) << f.name;
    const size_t zeile = 1 + 3 * size_t(f.w);
    for (size_t y = 0; y < size_t(f.h); ++y)
      EXPECT_TRUE(zeilen[y * zeile] == kFilterSub || zeilen[y * zeile] == kFilterPaeth)
          << f.name << " row " << y;
    const std::string strom = DeflateZlib(zeilen.data(), zeilen.size(), kBildDeflateStufe);
    ASSERT_FALSE(strom.empty()) << f.name;
    EXPECT_EQ(Entpacke(strom, 3 * size_t(f.w), size_t(f.h)), erwartet) << f.name;

    // With the filters undone: the bytes themselves behind filter type 0.
    EntfiltereZeilen(zeilen.data(), f.w, f.h);
    for (size_t y = 0; y < size_t(f.h); ++y) {
      ASSERT_EQ(zeilen[y * zeile], 0) << f.name << " row " << y;
      ASSERT_TRUE(std::equal(erwartet.begin() + ptrdiff_t(y * (zeile - 1)),
                             erwartet.begin() + ptrdiff_t((y + 1) * (zeile - 1)),
                             zeilen.begin() + ptrdiff_t(y * zeile + 1)))
          << f.name << " row " << y;
    }
    // Packed plain straight from the picture: the same rows.
    std::vector<uint8_t> schlicht(zeilen.size(), 0xA5);
    ASSERT_TRUE(PackeSchlichteZeilen(*bild, f.w, f.h, schlicht.data())) << f.name;
    EXPECT_TRUE(schlicht == zeilen) << f.name;
  }
}

TEST(Bildstrom, EachRowTakesTheFilterThatLeavesFewerResiduals) {
  // Row 1 repeats row 0 (vertical stripes: Paeth leaves only zeros); row 3 is a few grey
  // steps under a row of noise (Sub leaves a residual at each step). Grey rows and rows with
  // colours (or colours above them) go different ways through the filter.
  for (const bool grau : {true, false}) {
    const int w = 64;
    const uint32_t farbe = grau ? 0 : 0x00FF11u;  // channels made to differ
    PixmapPtr bild = TPixmap::Make(w, 4, PF_RGBA8888);
    std::mt19937 zufall(7);
    for (int x = 0; x < w; ++x) {
      const uint32_t streifen = (x % 5 < 2 ? 0x202020u : 0xE0E0E0u) ^ farbe;
      const uint32_t rauschen = grau ? (zufall() % 256) * 0x010101u : zufall() & 0xFFFFFFu;
      const uint32_t stufe = x < 20 ? 0x404040u : x < 40 ? 0x808080u : 0xC0C0C0u;
      for (const auto& [y, wert] :
           {std::pair{0, streifen}, {1, streifen}, {2, rauschen}, {3, stufe}})
        bild->WritePixel(x, y, 0xFF000000u | wert);
    }
    std::vector<uint8_t> zeilen(PraediktorBytes(w, 4));
    ASSERT_TRUE(PackePraediktorZeilen(*bild, w, 4, zeilen.data()));
    const size_t zeile = 1 + 3 * size_t(w);
    EXPECT_EQ(zeilen[0], kFilterSub) << grau;  // nothing above: Paeth would be Sub
    EXPECT_EQ(zeilen[zeile], kFilterPaeth) << grau;
    EXPECT_EQ(zeilen[3 * zeile], kFilterSub) << grau;
    const std::string strom = DeflateZlib(zeilen.data(), zeilen.size(), kBildDeflateStufe);
    EXPECT_EQ(Entpacke(strom, 3 * size_t(w), 4), pdftest::Rgb(*bild, w, 4)) << grau;
  }
}

TEST(Bildstrom, GreyPixelsLeaveTwoZerosBehindEachResidual) {
  PixmapPtr bild = Bild(40, 20, PF_RGBA8888, Art::Grau, 3);
  std::vector<uint8_t> zeilen(PraediktorBytes(40, 20), 0xA5);
  ASSERT_TRUE(PackePraediktorZeilen(*bild, 40, 20, zeilen.data()));
  for (size_t y = 0; y < 20; ++y)
    for (size_t x = 0; x < 40; ++x) {
      const uint8_t* p = zeilen.data() + y * 121 + 1 + 3 * x;
      ASSERT_EQ(p[1], 0) << x << "," << y;
      ASSERT_EQ(p[2], 0) << x << "," << y;
    }
}

// No memory for a thread's row buffers: the rows are not packed (false), whichever thread
// found none, and they are packed with memory back.
TEST(Bildstrom, NoMemoryForTheRowBuffersGivesFalse) {
  PixmapPtr bild = Bild(600, 500, PF_RGBA8888, Art::Grau, 3);
  std::vector<uint8_t> zeilen(PraediktorBytes(600, 500));
  {
    const fixtures::NeuVerweigert ohne(size_t(600) * 3 * 4);
    EXPECT_FALSE(PackePraediktorZeilen(*bild, 600, 500, zeilen.data()));
  }
  EXPECT_TRUE(PackePraediktorZeilen(*bild, 600, 500, zeilen.data()));
}

TEST(Bildstrom, RefusesWhatItCannotRead) {
  PixmapPtr bild = TPixmap::Make(8, 8, PF_RGBA8888);
  std::vector<uint8_t> zeilen(PraediktorBytes(9, 9));
  EXPECT_FALSE(PackePraediktorZeilen(*bild, 9, 8, zeilen.data()));  // wider than the picture
  EXPECT_FALSE(PackePraediktorZeilen(*bild, 8, 9, zeilen.data()));  // higher
  EXPECT_FALSE(PackePraediktorZeilen(*bild, 0, 8, zeilen.data()));
  EXPECT_FALSE(PackePraediktorZeilen(TPixmap{}, 1, 1, zeilen.data()));  // no pixels
  EXPECT_FALSE(PackeSchlichteZeilen(*bild, 9, 8, zeilen.data()));
  EXPECT_FALSE(PackeSchlichteZeilen(*bild, 8, 0, zeilen.data()));
  EXPECT_FALSE(PackeSchlichteZeilen(TPixmap{}, 1, 1, zeilen.data()));
  EXPECT_EQ(PraediktorBytes(0, 5), 0u);
  EXPECT_EQ(PraediktorBytes(5, -1), 0u);
}

TEST(Bildstrom, TheKindThatPacksSmallerIsChosenFromASample) {
  // Black staff lines on transparent white pack smaller filtered, the patterned grey smaller
  // plain: plain rows are left in the kind that packs the whole smaller, filtered exactly as
  // PackePraediktorZeilen filters them. Heights around the sample's bands.
  struct Fall {
    const char* name;
    PixmapPtr bild;
  };
  const Fall faelle[] = {
      {"staff lines", pdftest::Zeilenbild(400, 300, 150)},
      {"grey", Bild(400, 300, PF_RGBA8888, Art::Grau, 5)},
      {"grey, a band and a row", Bild(120, 129, PF_RGBA8888, Art::Grau, 6)},
      {"colour", Bild(64, 40, PF_RGBA8888, Art::Farbe, 7)},
      {"copied rows", Bild(64, 200, PF_RGBA8888, Art::Kopien, 8)},
      {"one row", Bild(30, 1, PF_RGBA8888, Art::Grau, 9)},
  };
  std::set<bool> gewaehlt;
  for (const Fall& f : faelle) {
    const int w = f.bild->width, h = f.bild->height;
    std::vector<uint8_t> gefiltert(PraediktorBytes(w, h));
    ASSERT_TRUE(PackePraediktorZeilen(*f.bild, w, h, gefiltert.data())) << f.name;
    std::vector<uint8_t> schlicht = gefiltert;
    EntfiltereZeilen(schlicht.data(), w, h);
    const bool schlichtKleiner =
        DeflateZlib(schlicht.data(), schlicht.size(), kBildDeflateStufe).size() <
        DeflateZlib(gefiltert.data(), gefiltert.size(), kBildDeflateStufe).size();
    gewaehlt.insert(schlichtKleiner);

    std::vector<uint8_t> zeilen(gefiltert.size());
    ASSERT_TRUE(PackeSchlichteZeilen(*f.bild, w, h, zeilen.data())) << f.name;
    const std::string strom = DeflateKleinereZeilen(zeilen.data(), w, h, kBildDeflateStufe);
    EXPECT_EQ(Entpacke(strom, 3 * size_t(w), size_t(h)), pdftest::Rgb(*f.bild, w, h)) << f.name;
    EXPECT_TRUE(zeilen == (schlichtKleiner ? schlicht : gefiltert)) << f.name;
    EXPECT_EQ(strom, DeflateZlib(zeilen.data(), zeilen.size(), kBildDeflateStufe)) << f.name;
  }
  EXPECT_EQ(gewaehlt.size(), 2u);  // both kinds were chosen
}

TEST(Bildstrom, DeflateGivesAZlibStream) {
  // Nothing at all, and data that packs badly.
  EXPECT_EQ(Entpacke(DeflateZlib(nullptr, 0, kBildDeflateStufe), 0, 0), std::vector<uint8_t>{});
  std::vector<uint8_t> rauschen(100000);
  std::mt19937 zufall(11);
  for (uint8_t& b : rauschen) b = uint8_t(zufall());
  const std::string strom = DeflateZlib(rauschen.data(), rauschen.size(), kBildDeflateStufe);
  std::vector<uint8_t> zurueck(rauschen.size());
  uLongf n = uLongf(zurueck.size());
  ASSERT_EQ(uncompress(zurueck.data(), &n, reinterpret_cast<const Bytef*>(strom.data()),
                       uLong(strom.size())),
            Z_OK);
  EXPECT_EQ(zurueck, rauschen);
}

}  // namespace
