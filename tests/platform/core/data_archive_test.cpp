// The embedded data archive: every member the program asks for, by the names it uses.
#include "platform/core/data_archive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/files.h"
#include "platform/core/pixmap.h"
#include "platform/core/stream.h"

namespace {

// Prefix of every archive URL; the member name follows the double slash, and ReadUrlBytes resolves
// the whole string.
const std::string kDaten = "ZIP::Incbin::Daten.zip//";

// Calls RegisterDataArchive before every read, so a test needs no setup of its own. A missing
// member fails the current test with its name but returns an empty vector, so the caller's own
// checks still run.
std::vector<uint8_t> Member(const std::string& name) {
  RegisterDataArchive();
  std::optional<std::vector<uint8_t>> bytes = ReadUrlBytes(kDaten + name);
  EXPECT_TRUE(bytes.has_value()) << name;
  return bytes.value_or(std::vector<uint8_t>{});
}

// Reads four bytes starting at `at` as a big-endian value, the byte order of PNG header fields and
// of TrueType's version tag; e.g. bytes 00 00 02 5E give 606. The caller must make sure at + 3
// lies inside b.
uint32_t Gross(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

std::string Text(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

TEST(DataArchive, EveryMemberIsFoundUnderTheNamesTheProgramUses) {
  // Each member appears in several spellings, e.g. "pfeil.png" and "PFEIL.PNG", so the archive
  // lookup must ignore case.
  for (const char* name :
       {"Anleitung.PDF", "anleitung.pdf", "arial.ttf", "ARIAL.TTF", "HilfeTexte.txt",
        "hilfetexte.TXT", "Infobox.png", "pfeile.png", "pfeil.png", "PFEIL.PNG", "up.png",
        "down.png", "rechts.png", "ordner.png", "muell.png", "schere_w.png", "Schere_W.PNG"})
    EXPECT_FALSE(Member(name).empty()) << name;
  // Neither an absent name nor a shortened one ("pfeil.pn" of "pfeil.png") may match, so lookup
  // compares whole names and not prefixes.
  EXPECT_FALSE(ReadUrlBytes(kDaten + "fehlt.png").has_value());
  EXPECT_FALSE(ReadUrlBytes(kDaten + "pfeil.pn").has_value());
}

// Size and colour type straight from the PNG header, as the file stores them.
TEST(DataArchive, PicturesHaveTheirSizesAndChannels) {
  struct Bild {
    const char* name;
    uint32_t w, h;
    // Colour type as stored in byte 25 of the PNG file.
    int farbtyp;  // 2 RGB, 6 RGBA
  };
  for (const Bild& b :
       {Bild{"Infobox.png", 606, 386, 2}, Bild{"Pfeile.png", 216, 24, 6},
        Bild{"Pfeil.png", 24, 24, 6}, Bild{"Up.png", 24, 20, 6}, Bild{"Down.png", 24, 20, 6},
        Bild{"Rechts.png", 20, 24, 6}, Bild{"Ordner.png", 21, 24, 6}, Bild{"Muell.png", 35, 35, 6},
        Bild{"schere_w.png", 24, 22, 6}}) {
    const std::vector<uint8_t> png = Member(b.name);
    // 33 bytes are the 8-byte signature plus the IHDR chunk's length, type, 13 data bytes and CRC,
    // so every index read below is in range.
    ASSERT_GE(png.size(), 33u) << b.name;
    // Bytes 8..11 hold the first chunk's length and 12..15 its type, which must be IHDR.
    EXPECT_EQ(Text(std::vector<uint8_t>(png.begin() + 12, png.begin() + 16)), "IHDR") << b.name;
    EXPECT_EQ(Gross(png, 16), b.w) << b.name;
    EXPECT_EQ(Gross(png, 20), b.h) << b.name;
    // Byte 24 is the bit depth: every picture is expected at 8 bits per channel.
    EXPECT_EQ(png[24], 8) << b.name;
    EXPECT_EQ(png[25], b.farbtyp) << b.name;
    // Beyond the header, the pixmap loader must decode the whole file.
    EXPECT_NE(LoadPixmapFromMemory(png.data(), png.size()), nullptr) << b.name;
  }
}

// How much wider the ink is on the side of the cell's centre that lies towards (dx, dy)
// than on the opposite side, measured across that direction: an arrow's head is wider
// than its shaft, so this is largest for the direction the arrow points in.
double Spitze(const TPixmap& p, int x0, int y0, int w, int h, int dx, int dy) {
  // Normalises (dx, dy) so that a diagonal, of length √2, is measured on the same scale as an axis
  // direction.
  const double l = std::hypot(double(dx), double(dy));
  const double ux = dx / l, uy = dy / l;
  double vorn = 0, nVorn = 0, hinten = 0, nHinten = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) {
      // Each pixel counts by its alpha, the top byte of the value, scaled to 0..1.
      const double a = (p.ReadPixel(x, y) >> 24) / 255.0;
      // Offset of the pixel's centre from the cell's centre: in a 24-wide cell at x0 = 48, pixel
      // 48 gives rx = 48.5 − 60 = −11.5.
      const double rx = x + 0.5 - (x0 + w / 2.0), ry = y + 0.5 - (y0 + h / 2.0);
      // laengs is the offset along the direction, quer the unsigned distance across it (the 2-D
      // cross product).
      const double laengs = rx * ux + ry * uy, quer = std::abs(ry * ux - rx * uy);
      // A pixel on the perpendicular through the centre (laengs == 0) counts to the back half.
      if (laengs > 0) {
        vorn += a * quer, nVorn += a;
      } else {
        hinten += a * quer, nHinten += a;
      }
    }
  // Alpha-weighted mean width in front minus behind; a half without ink counts as width 0.
  return (nVorn > 0 ? vorn / nVorn : 0) - (nHinten > 0 ? hinten / nHinten : 0);
}

// The direction (of the eight) an arrow in the given cell points in; {0, 0} without ink.
std::pair<int, int> Richtung(const TPixmap& p, int x0, int y0, int w, int h) {
  std::pair<int, int> beste{0, 0};
  // A direction must beat its opposite by more than half a pixel of mean width. An empty cell
  // scores 0 everywhere and so keeps {0, 0}; on equal scores the first direction in scan order
  // stays.
  double max = 0.5;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      if (dx == 0 && dy == 0) continue;
      const double s = Spitze(p, x0, y0, w, h, dx, dy);
      if (s > max) max = s, beste = {dx, dy};
    }
  return beste;
}

// Sum of alpha over the rectangle, in units of fully opaque pixels.
double Tinte(const TPixmap& p, int x0, int y0, int w, int h) {
  double summe = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) summe += (p.ReadPixel(x, y) >> 24) / 255.0;
  return summe;
}

TEST(DataArchive, ArrowsPointWhereTheirPlaceSays) {
  const std::vector<uint8_t> png = Member("pfeile.png");
  const PixmapPtr streifen = LoadPixmapFromMemory(png.data(), png.size());
  ASSERT_NE(streifen, nullptr);
  // up-left, up, up-right, left, blank, right, down-left, down, down-right
  for (int k = 0; k < 9; ++k) {
    if (k == 4) {
      // Exact comparison: the blank cell must have alpha 0 in every pixel.
      EXPECT_EQ(Tinte(*streifen, 24 * k, 0, 24, 24), 0) << "the centre icon is blank";
      continue;
    }
    EXPECT_GT(Tinte(*streifen, 24 * k, 0, 24, 24), 30) << k;
    // Cell k of the 3×3 order maps to dx = k % 3 − 1, dy = k / 3 − 1, with y growing downwards: k
    // = 2 gives (1, −1), up-right.
    EXPECT_EQ(Richtung(*streifen, 24 * k, 0, 24, 24), std::make_pair(k % 3 - 1, k / 3 - 1)) << k;
  }
  const std::vector<uint8_t> bytes = Member("pfeil.png");
  const PixmapPtr pfeil = LoadPixmapFromMemory(bytes.data(), bytes.size());
  ASSERT_NE(pfeil, nullptr);
  // The single arrow must point down-right.
  EXPECT_EQ(Richtung(*pfeil, 0, 0, 24, 24), std::make_pair(1, 1));
}

// The list buttons' broad arrows end in a point at their tip and flat at their tail.
TEST(DataArchive, ListButtonArrowsEndInAPointWhereTheyPoint) {
  struct Fall {
    const char* name;
    bool waagrecht;   // points sideways: rows become columns
    bool spitzeVorn;  // the tip at the top (or, sideways, on the left)
  };
  for (const Fall& f : {Fall{"up.png", false, true}, Fall{"down.png", false, false},
                        Fall{"rechts.png", true, false}}) {
    const std::vector<uint8_t> bytes = Member(f.name);
    const PixmapPtr p = LoadPixmapFromMemory(bytes.data(), bytes.size());
    ASSERT_NE(p, nullptr) << f.name;
    std::vector<double> breite;  // ink across the arrow, row by row along it
    const int n = f.waagrecht ? p->width : p->height;
    for (int i = 0; i < n; ++i) {
      // Ink summed over one column for sideways arrows, over one row otherwise.
      const double t = f.waagrecht ? Tinte(*p, i, 0, 1, p->height) : Tinte(*p, 0, i, p->width, 1);
      // Rows with 0.5 or less of ink are dropped, so front and back are the first and last rows
      // that clearly carry ink.
      if (t > 0.5) breite.push_back(t);
    }
    ASSERT_GE(breite.size(), 10u) << f.name;
    const double vorn = breite.front(), hinten = breite.back();
    // The narrower end is the tip: for up.png the first (top) row is narrower, for rechts.png the
    // last column.
    EXPECT_EQ(vorn < hinten, f.spitzeVorn) << f.name << ": ends " << vorn << " and " << hinten;
    // The widest row must exceed both ends twice over, so the arrow's broad head lies between
    // them.
    EXPECT_GT(*std::max_element(breite.begin(), breite.end()), 2 * std::max(vorn, hinten))
        << f.name;
  }
}

TEST(DataArchive, ScissorsAreWhiteOnTransparent) {
  const std::vector<uint8_t> png = Member("schere_w.png");
  const PixmapPtr p = LoadPixmapFromMemory(png.data(), png.size());
  ASSERT_NE(p, nullptr);
  int deckend = 0, durchsichtig = 0;
  for (int y = 0; y < p->height; ++y)
    for (int x = 0; x < p->width; ++x) {
      const uint32_t v = p->ReadPixel(x, y);
      // Fully transparent pixels are skipped whatever their colour bits hold.
      if (v >> 24 == 0) {
        ++durchsichtig;
        continue;
      }
      // Every pixel with any alpha, partly transparent edges included, must be pure white.
      EXPECT_EQ(v & 0xFFFFFF, 0xFFFFFFu) << x << "," << y;
      deckend += v >> 24 == 255;
    }
  EXPECT_GT(deckend, 40);
  // More than half of the picture's 24 × 22 pixels must be transparent.
  EXPECT_GT(durchsichtig, 24 * 22 / 2);
}

TEST(DataArchive, HelpTextFileHasByteOrderMarkAndCrLfLines) {
  const std::string s = Text(Member("HilfeTexte.txt"));
  ASSERT_GE(s.size(), 3u);
  // The UTF-8 byte-order mark.
  EXPECT_EQ(s.substr(0, 3), "\xEF\xBB\xBF");
  size_t zeilen = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\n') {
      // The i > 0 guard keeps a line feed at the very first byte from reading before the string.
      EXPECT_TRUE(i > 0 && s[i - 1] == '\r') << "bare line feed at " << i;
      ++zeilen;
    }
    if (s[i] == '\r') {
      EXPECT_TRUE(i + 1 < s.size() && s[i + 1] == '\n') << "bare carriage return at " << i;
    }
  }
  EXPECT_GT(zeilen, 26u);
  // The last line must end with CR LF too.
  EXPECT_EQ(s.substr(s.size() - 2), "\r\n");
}

TEST(DataArchive, FontIsTheTrueTypeFileBesideItsLicence) {
  const std::vector<uint8_t> ttf = Member("arial.ttf");
  ASSERT_GE(ttf.size(), 4u);
  // The TrueType version tag that opens the file.
  EXPECT_EQ(Gross(ttf, 0), 0x00010000u);
  // The archive member must have the same byte count as the font file under the source tree's data
  // folder.
  EXPECT_EQ(int64_t(ttf.size()), FileByteSize(std::string(VELMORA_SOURCE_DIR) + "/data/arial.ttf"));
  EXPECT_NE(Text(Member("arial-license.txt")).find("SIL Open Font License"), std::string::npos);
}

TEST(DataArchive, ManualIsAPdfWithEmbeddedFontAndSeveralPages) {
  const std::string pdf = Text(Member("Anleitung.PDF"));
  ASSERT_GT(pdf.size(), 1000u);
  EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
  EXPECT_NE(pdf.rfind("%%EOF"), std::string::npos);
  EXPECT_NE(pdf.find("/FontFile2"), std::string::npos);
  int seiten = 0;
  for (size_t at = pdf.find("/Type /Page"); at != std::string::npos;
       at = pdf.find("/Type /Page", at + 1))
    seiten += pdf.compare(at, 12, "/Type /Pages") != 0;
  EXPECT_GE(seiten, 4);
}

}  // namespace
