// Draws the pictures of the data archive (icons, arrows, scissors, the info window's
// picture) and writes them as PNG files. Everything is vector artwork filled with
// anti-aliasing, so the output depends only on this file and the two fonts given.
//
//   make_pictures <output folder> <regular .ttf> <bold .ttf>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Pt {
  double x, y;
};
using Contour = std::vector<Pt>;
using Shape = std::vector<Contour>;

struct Farbe {
  double r, g, b, a = 1.0;
};
Farbe Hex(unsigned rgb, double a = 1.0) {
  return {((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0, a};
}

double Flaeche(const Contour& c) {
  double s = 0;
  for (size_t i = 0; i < c.size(); ++i) {
    const Pt& p = c[i];
    const Pt& q = c[(i + 1) % c.size()];
    s += p.x * q.y - q.x * p.y;
  }
  return s / 2;
}

// Solid parts turn one way, holes the other, so the non-zero rule unites overlapping
// parts and cuts holes.
Contour Richte(Contour c, bool loch = false) {
  if ((Flaeche(c) < 0) != loch) std::reverse(c.begin(), c.end());
  return c;
}

Contour Rechteck(double x, double y, double w, double h) {
  return Richte({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
}

Contour Ellipse(double cx, double cy, double rx, double ry, double drehung = 0, bool loch = false) {
  Contour c;
  const int n = 96;
  const double cs = std::cos(drehung), sn = std::sin(drehung);
  for (int i = 0; i < n; ++i) {
    const double a = 2 * kPi * i / n;
    const double x = rx * std::cos(a), y = ry * std::sin(a);
    c.push_back({cx + x * cs - y * sn, cy + x * sn + y * cs});
  }
  return Richte(c, loch);
}

Contour RundesRechteck(double x, double y, double w, double h, double r) {
  Contour c;
  const double mx[4] = {x + w - r, x + w - r, x + r, x + r};
  const double my[4] = {y + r, y + h - r, y + h - r, y + r};
  for (int e = 0; e < 4; ++e)
    for (int i = 0; i <= 12; ++i) {
      const double a = -kPi / 2 + (e + i / 12.0) * kPi / 2;
      c.push_back({mx[e] + r * std::cos(a), my[e] + r * std::sin(a)});
    }
  return Richte(c);
}

// A straight stroke of the given width with flat ends.
Contour Strich(double x0, double y0, double x1, double y1, double breite) {
  const double dx = x1 - x0, dy = y1 - y0, l = std::hypot(dx, dy);
  const double nx = -dy / l * breite / 2, ny = dx / l * breite / 2;
  return Richte({{x0 + nx, y0 + ny}, {x1 + nx, y1 + ny}, {x1 - nx, y1 - ny}, {x0 - nx, y0 - ny}});
}

// A stroke that tapers from width w0 at (x0, y0) to w1 at (x1, y1).
Contour Keil(double x0, double y0, double w0, double x1, double y1, double w1) {
  const double dx = x1 - x0, dy = y1 - y0, l = std::hypot(dx, dy);
  const double nx = -dy / l / 2, ny = dx / l / 2;
  return Richte({{x0 + nx * w0, y0 + ny * w0},
                 {x1 + nx * w1, y1 + ny * w1},
                 {x1 - nx * w1, y1 - ny * w1},
                 {x0 - nx * w0, y0 - ny * w0}});
}

Contour Drehe(Contour c, double cx, double cy, double winkel) {
  const double cs = std::cos(winkel), sn = std::sin(winkel);
  for (Pt& p : c) {
    const double x = p.x - cx, y = p.y - cy;
    p = {cx + x * cs - y * sn, cy + x * sn + y * cs};
  }
  return c;
}

// A picture of premultiplied RGBA in 0..1.
class Bild {
 public:
  Bild(int w, int h) : w_(w), h_(h), px_(size_t(w) * h * 4, 0.0) {}
  int W() const { return w_; }
  int H() const { return h_; }

  void Grund(const Farbe& f) {
    for (size_t i = 0; i < px_.size(); i += 4) Mische(i, 1.0, f);
  }

  // Fills a shape by the non-zero rule with 16 sub-rows per pixel row and exact
  // horizontal coverage.
  void Fuelle(const Shape& s, const Farbe& f) {
    constexpr int kSub = 16;
    std::vector<double> deckung(size_t(w_) + 2);
    struct Kreuzung {
      double x;
      int richtung;
    };
    std::vector<Kreuzung> k;
    for (int y = 0; y < h_; ++y) {
      std::fill(deckung.begin(), deckung.end(), 0.0);
      bool etwas = false;
      for (int sub = 0; sub < kSub; ++sub) {
        const double ys = y + (sub + 0.5) / kSub;
        k.clear();
        for (const Contour& c : s)
          for (size_t i = 0; i < c.size(); ++i) {
            const Pt& p = c[i];
            const Pt& q = c[(i + 1) % c.size()];
            if ((p.y <= ys && q.y > ys) || (q.y <= ys && p.y > ys))
              k.push_back({p.x + (ys - p.y) / (q.y - p.y) * (q.x - p.x), q.y > p.y ? 1 : -1});
          }
        std::sort(k.begin(), k.end(),
                  [](const Kreuzung& a, const Kreuzung& b) { return a.x < b.x; });
        int wicklung = 0;
        for (size_t i = 0; i + 1 < k.size(); ++i) {
          wicklung += k[i].richtung;
          if (wicklung != 0) {
            Spanne(deckung, k[i].x, k[i + 1].x, 1.0 / kSub);
            etwas = true;
          }
        }
      }
      if (!etwas) continue;
      for (int x = 0; x < w_; ++x)
        if (deckung[size_t(x)] > 0)
          Mische((size_t(y) * w_ + x) * 4, std::min(1.0, deckung[size_t(x)]), f);
    }
  }
  void Fuelle(const Contour& c, const Farbe& f) { Fuelle(Shape{c}, f); }

  // Blends a coverage bitmap (such as a rendered glyph) at (x0, y0).
  void Maske(const unsigned char* m, int mw, int mh, int pitch, int x0, int y0, const Farbe& f) {
    for (int y = 0; y < mh; ++y)
      for (int x = 0; x < mw; ++x) {
        const int px = x0 + x, py = y0 + y;
        if (px < 0 || py < 0 || px >= w_ || py >= h_) continue;
        const unsigned char v = m[y * pitch + x];
        if (v) Mische((size_t(py) * w_ + px) * 4, v / 255.0, f);
      }
  }

  // 8-bit RGBA (straight alpha) or RGB.
  bool SpeicherePng(const std::string& pfad, bool mitAlpha) const {
    FILE* fp = std::fopen(pfad.c_str(), "wb");
    if (!fp) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
      png_destroy_write_struct(&png, &info);
      std::fclose(fp);
      return false;
    }
    png_init_io(png, fp);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, png_uint_32(w_), png_uint_32(h_), 8,
                 mitAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const int kanaele = mitAlpha ? 4 : 3;
    std::vector<png_byte> zeile(size_t(w_) * kanaele);
    for (int y = 0; y < h_; ++y) {
      for (int x = 0; x < w_; ++x) {
        const double* p = &px_[(size_t(y) * w_ + x) * 4];
        const double a = p[3];
        for (int c = 0; c < 3; ++c) {
          // Without alpha the picture lies on white.
          const double v = mitAlpha ? (a > 0 ? p[c] / a : 0.0) : p[c] + (1.0 - a);
          zeile[size_t(x) * kanaele + c] = png_byte(std::lround(std::clamp(v, 0.0, 1.0) * 255));
        }
        if (mitAlpha)
          zeile[size_t(x) * 4 + 3] = png_byte(std::lround(std::clamp(a, 0.0, 1.0) * 255));
      }
      png_write_row(png, zeile.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(fp) == 0;
  }

 private:
  void Mische(size_t i, double deckung, const Farbe& f) {
    const double a = f.a * deckung;
    px_[i + 0] = f.r * a + px_[i + 0] * (1 - a);
    px_[i + 1] = f.g * a + px_[i + 1] * (1 - a);
    px_[i + 2] = f.b * a + px_[i + 2] * (1 - a);
    px_[i + 3] = a + px_[i + 3] * (1 - a);
  }

  void Spanne(std::vector<double>& d, double x0, double x1, double gewicht) const {
    x0 = std::clamp(x0, 0.0, double(w_));
    x1 = std::clamp(x1, 0.0, double(w_));
    if (x1 <= x0) return;
    const int a = int(x0), b = int(x1);
    if (a == b) {
      d[size_t(a)] += (x1 - x0) * gewicht;
      return;
    }
    d[size_t(a)] += (a + 1 - x0) * gewicht;
    for (int x = a + 1; x < b; ++x) d[size_t(x)] += gewicht;
    d[size_t(b)] += (x1 - b) * gewicht;
  }

  int w_, h_;
  std::vector<double> px_;
};

// ---------------------------------------------------------------------------------------
// Text through FreeType, for the info window's picture.

class Schrift {
 public:
  Schrift(FT_Library lib, const std::string& pfad) {
    if (FT_New_Face(lib, pfad.c_str(), 0, &face_)) {
      std::fprintf(stderr, "make_pictures: cannot read font %s\n", pfad.c_str());
      std::exit(1);
    }
  }
  ~Schrift() { FT_Done_Face(face_); }
  Schrift(const Schrift&) = delete;
  Schrift& operator=(const Schrift&) = delete;

  // Writes UTF-8 text with its baseline at y; returns the advance in pixels.
  double Schreibe(Bild* bild, const std::string& text, double x, double y, int pixel,
                  const Farbe& f, double sperrung = 0) {
    FT_Set_Pixel_Sizes(face_, 0, FT_UInt(pixel));
    const double start = x;
    FT_UInt vorher = 0;
    for (const char32_t c : Zeichen(text)) {
      const FT_UInt g = FT_Get_Char_Index(face_, c);
      if (vorher && g && FT_HAS_KERNING(face_)) {
        FT_Vector kern;
        FT_Get_Kerning(face_, vorher, g, FT_KERNING_DEFAULT, &kern);
        x += kern.x / 64.0;
      }
      vorher = g;
      FT_Vector versatz{FT_Pos(std::lround((x - std::floor(x)) * 64)), 0};
      FT_Set_Transform(face_, nullptr, &versatz);
      if (FT_Load_Glyph(face_, g, FT_LOAD_DEFAULT) ||
          FT_Render_Glyph(face_->glyph, FT_RENDER_MODE_NORMAL))
        continue;
      const FT_GlyphSlot s = face_->glyph;
      if (bild)
        bild->Maske(s->bitmap.buffer, int(s->bitmap.width), int(s->bitmap.rows), s->bitmap.pitch,
                    int(std::floor(x)) + s->bitmap_left, int(std::lround(y)) - s->bitmap_top, f);
      x += s->advance.x / 64.0 + sperrung;
    }
    FT_Set_Transform(face_, nullptr, nullptr);
    return x - start;
  }

 private:
  static std::u32string Zeichen(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
      const unsigned char c = static_cast<unsigned char>(s[i]);
      int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      char32_t v = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
      for (int k = 1; k < n && i + size_t(k) < s.size(); ++k)
        v = (v << 6) | (s[i + size_t(k)] & 0x3F);
      out += v;
      i += size_t(n);
    }
    return out;
  }
  FT_Face face_ = nullptr;
};

// ---------------------------------------------------------------------------------------
// The pictures.

const Farbe kPfeilFarbe = Hex(0x33393F);
const Farbe kBlau = Hex(0x2F6DB5);

// An arrow pointing right, centred in a 24 x 24 cell, turned by `winkel`.
Contour Pfeil24(double cx, double cy, double winkel) {
  const Contour c = {{cx - 8, cy - 2},     {cx + 1.5, cy - 2}, {cx + 1.5, cy - 6.5}, {cx + 8.5, cy},
                     {cx + 1.5, cy + 6.5}, {cx + 1.5, cy + 2}, {cx - 8, cy + 2}};
  return Richte(Drehe(c, cx, cy, winkel));
}

// Nine placement arrows: up-left, up, up-right, left, blank, right, down-left, down,
// down-right; each points from the centre towards its cell of the 3 x 3 grid.
Bild Pfeile() {
  Bild b(216, 24);
  for (int k = 0; k < 9; ++k) {
    const int dx = k % 3 - 1, dy = k / 3 - 1;
    if (dx == 0 && dy == 0) continue;
    b.Fuelle(Pfeil24(24 * k + 12, 12, std::atan2(double(dy), double(dx))), kPfeilFarbe);
  }
  return b;
}

Bild Pfeil() {
  Bild b(24, 24);
  b.Fuelle(Pfeil24(12, 12, kPi / 4), kPfeilFarbe);
  return b;
}

// A broad arrow for the list buttons of the project assistant, pointing up in a box of
// w x h, turned by `winkel` around the box's centre.
Contour BreiterPfeil(double w, double h, double winkel) {
  const double cx = w / 2, cy = h / 2;
  // Drawn pointing up with a length of 18 and a head 20 wide.
  const Contour c = {{cx, cy - 9},     {cx + 10, cy + 1}, {cx + 4, cy + 1}, {cx + 4, cy + 9},
                     {cx - 4, cy + 9}, {cx - 4, cy + 1},  {cx - 10, cy + 1}};
  return Richte(Drehe(c, cx, cy, winkel));
}

Bild ListenPfeil(int w, int h, double winkel) {
  Bild b(w, h);
  b.Fuelle(BreiterPfeil(w, h, winkel), kBlau);
  return b;
}

Bild Ordner() {
  Bild b(21, 24);
  const Farbe rand = Hex(0x9C7416), hinten = Hex(0xD9A53A), vorn = Hex(0xF4C963);
  // Back with its tab, outlined by drawing it a little larger in the darker colour first.
  b.Fuelle(Richte({{0.5, 4.5}, {8.5, 4.5}, {10.5, 6.5}, {20.5, 6.5}, {20.5, 20.5}, {0.5, 20.5}}),
           rand);
  b.Fuelle(Richte({{1.5, 5.5}, {8.0, 5.5}, {10.0, 7.5}, {19.5, 7.5}, {19.5, 19.5}, {1.5, 19.5}}),
           hinten);
  // The front flap, slanted like an opened folder.
  b.Fuelle(Richte({{2.5, 9.5}, {20.8, 9.5}, {19.3, 20.5}, {0.5, 20.5}}), rand);
  b.Fuelle(Richte({{3.3, 10.5}, {19.7, 10.5}, {18.5, 19.5}, {1.6, 19.5}}), vorn);
  return b;
}

Bild Muell() {
  Bild b(35, 35);
  const Farbe dunkel = Hex(0x5B6168), hell = Hex(0xD4D8DD);
  // Handle and lid.
  b.Fuelle(Shape{RundesRechteck(13.5, 3.5, 8, 5, 1.5), Richte(Rechteck(15.3, 5.3, 4.4, 3.5), true)},
           dunkel);
  b.Fuelle(RundesRechteck(6, 7.5, 23, 3.5, 1.2), dunkel);
  // The can, slightly narrower at the bottom, with three ribs.
  b.Fuelle(Richte({{8.5, 12.5}, {26.5, 12.5}, {25, 31.5}, {10, 31.5}}), dunkel);
  for (const double x : {13.5, 17.5, 21.5}) {
    const double schraeg = (x - 17.5) * 0.07;
    b.Fuelle(Strich(x, 15.5, x - schraeg, 28.5, 1.8), hell);
  }
  return b;
}

// Scissors pointing right, white on transparent (tinted when drawn).
Bild SchereWeiss() {
  Bild b(24, 22);
  const Farbe weiss = Hex(0xFFFFFF);
  Shape s;
  // Two blades, slightly open, crossing at the pivot (10.5, 11).
  s.push_back(Keil(8.0, 12.8, 3.4, 23.6, 6.6, 1.0));
  s.push_back(Keil(8.0, 9.2, 3.4, 23.6, 15.4, 1.0));
  // Arms from the pivot to the rings.
  s.push_back(Strich(10.5, 11, 6.4, 6.8, 2.6));
  s.push_back(Strich(10.5, 11, 6.4, 15.2, 2.6));
  // Finger rings.
  s.push_back(Ellipse(4.7, 5.0, 4.2, 3.8));
  s.push_back(Ellipse(4.7, 17.0, 4.2, 3.8));
  s.push_back(Ellipse(4.5, 4.8, 2.1, 1.8, 0, true));
  s.push_back(Ellipse(4.5, 17.2, 2.1, 1.8, 0, true));
  b.Fuelle(s, weiss);
  return b;
}

// A page of notes as a shape: five-line staves in braced pairs, note heads with stems,
// bar lines. (x, y) top left of the page, w x h its size; turned by `winkel`.
void Notenseite(Bild* b, double x, double y, double w, double h, double winkel, const Farbe& papier,
                const Farbe& tinte, bool flecken) {
  const double cx = x + w / 2, cy = y + h / 2;
  auto T = [&](Contour c, bool loch = false) {
    return Richte(Drehe(std::move(c), cx, cy, winkel), loch);
  };
  b->Fuelle(T(Rechteck(x + 4, y + 5, w, h)), Hex(0x000000, 0.12));  // shadow
  b->Fuelle(T(Rechteck(x, y, w, h)), papier);
  b->Fuelle(Shape{T(Rechteck(x, y, w, h)), T(Rechteck(x + 0.8, y + 0.8, w - 1.6, h - 1.6), true)},
            Hex(0x9AA3AD));
  Shape linien, koepfe;
  const double links = x + 22, rechts = x + w - 14, abstand = 4.2;
  const int systeme = 4;
  unsigned zufall = 7;
  auto Zufall = [&zufall]() {
    zufall = zufall * 1103515245u + 12345u;
    return (zufall >> 16) & 0x7FFF;
  };
  for (int s = 0; s < systeme; ++s) {
    const double top = y + 34 + s * (h - 48) / systeme;
    for (int st = 0; st < 2; ++st) {
      const double y0 = top + st * 26;
      for (int l = 0; l < 5; ++l)
        linien.push_back(T(Rechteck(links, y0 + l * abstand, rechts - links, 0.9)));
      // Bar lines.
      for (int t = 0; t <= 3; ++t) {
        const double bx = links + t * (rechts - links) / 3 - (t == 3 ? 0.9 : 0);
        linien.push_back(T(Rechteck(bx, y0, 0.9, 4 * abstand + 0.9)));
      }
      // Notes: eight per bar at varying pitch.
      for (int n = 0; n < 12; ++n) {
        const double nx = links + 12 + n * (rechts - links - 18) / 12.0;
        const int stufe = int(Zufall() % 9);
        const double ny = y0 + 4 * abstand - stufe * abstand / 2 + 0.45;
        koepfe.push_back(T(Ellipse(nx, ny, 2.7, 1.9, -0.45)));
        const bool hoch = stufe < 4;
        koepfe.push_back(hoch ? T(Rechteck(nx + 2.0, ny - 13, 0.9, 13))
                              : T(Rechteck(nx - 2.8, ny, 0.9, 13)));
      }
    }
    // Brace line joining the pair.
    linien.push_back(T(Rechteck(links - 0.2, top, 1.4, 26 + 4 * abstand + 0.9)));
    linien.push_back(T(Rechteck(links - 6, top, 2.2, 26 + 4 * abstand + 0.9)));
  }
  b->Fuelle(linien, tinte);
  b->Fuelle(koepfe, tinte);
  if (flecken)
    for (int i = 0; i < 40; ++i) {
      const double fx = x + 6 + Zufall() % int(w - 12), fy = y + 6 + Zufall() % int(h - 12);
      b->Fuelle(T(Ellipse(fx, fy, 0.5 + (Zufall() % 10) / 10.0, 0.5 + (Zufall() % 10) / 12.0)),
                Hex(0x55524A, 0.7));
    }
}

// The info window's picture: an illustration of a scanned page and its cleaned copy on
// the left, the program's name on the right. The lower right part stays empty: the
// window puts its version and acknowledgement labels there.
Bild Infobox(Schrift& normal, Schrift& fett) {
  Bild b(606, 386);
  b.Grund(Hex(0xFFFFFF));
  // A soft band behind the illustration.
  b.Fuelle(RundesRechteck(14, 14, 262, 358, 14), Hex(0xEEF2F7));
  // The scan: crooked, grey paper, specks. In front of it the cleaned page.
  Notenseite(&b, 30, 36, 170, 240, -0.07, Hex(0xDCD7CB), Hex(0x4A4A4A), true);
  Notenseite(&b, 92, 112, 170, 240, 0.0, Hex(0xFFFFFF), Hex(0x16181B), false);
  // Title and subtitle.
  fett.Schreibe(&b, "Velmora", 300, 96, 64, Hex(0x1F3A5F));
  b.Fuelle(Rechteck(302, 118, 276, 2.5), kBlau);
  normal.Schreibe(&b, "Notenscans sauber setzen", 302, 148, 19, Hex(0x4A525C));
  normal.Schreibe(&b, "und als PDF ausgeben", 302, 172, 19, Hex(0x4A525C));
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_pictures <output folder> <regular.ttf> <bold.ttf>\n");
    return 2;
  }
  const std::string ziel = std::string(argv[1]) + "/";
  FT_Library ft;
  if (FT_Init_FreeType(&ft)) return 1;
  bool ok = true;
  {
    Schrift normal(ft, argv[2]), fett(ft, argv[3]);
    ok &= Pfeile().SpeicherePng(ziel + "Pfeile.png", true);
    ok &= Pfeil().SpeicherePng(ziel + "Pfeil.png", true);
    ok &= ListenPfeil(24, 20, 0).SpeicherePng(ziel + "Up.png", true);
    ok &= ListenPfeil(24, 20, kPi).SpeicherePng(ziel + "Down.png", true);
    ok &= ListenPfeil(20, 24, kPi / 2).SpeicherePng(ziel + "Rechts.png", true);
    ok &= Ordner().SpeicherePng(ziel + "Ordner.png", true);
    ok &= Muell().SpeicherePng(ziel + "Muell.png", true);
    ok &= SchereWeiss().SpeicherePng(ziel + "schere_w.png", true);
    ok &= Infobox(normal, fett).SpeicherePng(ziel + "Infobox.png", false);
  }
  FT_Done_FreeType(ft);
  if (!ok) std::fprintf(stderr, "make_pictures: cannot write into %s\n", argv[1]);
  return ok ? 0 : 1;
}
