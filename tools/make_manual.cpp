// Sets the user manual from its source text into an A4 PDF with libharu.
//
//   make_manual <source .txt> <output .pdf> <regular .ttf> <bold .ttf>
//
// The source is UTF-8 in a small markup, one block per group of lines:
//   % Title                 the title at the top of the first page
//   %% Subtitle             the line under it
//   # Heading               a section (also an entry of the PDF's bookmarks)
//   ## Heading              a subsection
//   - item                  a bullet; further lines of the item start with two blanks
//       text                a line indented by four blanks: an example, set as it stands
//   ---                     a new page
//   anything else           a paragraph; lines up to the next empty line are joined
// Inside paragraphs, items and headings "**" switches bold on and off.
// Every character must exist in Windows-1252, the encoding the fonts are used with.

#include <hpdf.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Prints the message on standard error and ends the program with status 1. Every failure in
// reading, converting or writing goes through here, so no caller handles a return.
[[noreturn]] void Abbruch(const std::string& text) {
  std::fprintf(stderr, "make_manual: %s\n", text.c_str());
  std::exit(1);
}

// Installed as libharu's error handler in the constructor, so any failing libharu call ends the
// run, with its error code in hex and its detail in decimal.
void HaruFehler(HPDF_STATUS fehler, HPDF_STATUS detail, void*) {
  char puffer[96];
  std::snprintf(puffer, sizeof puffer, "libharu error 0x%04X, detail %u", unsigned(fehler),
                unsigned(detail));
  Abbruch(puffer);
}

// UTF-8 to Windows-1252; stops the build on a character the encoding lacks.
std::string NachCp1252(const std::string& s, int zeile) {
  // Entry k holds the code point that byte 0x80 + k stands for. A zero marks a byte with none and
  // never matches, since code points below 0x80 are handled earlier.
  static const char32_t kObere[32] = {
      0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  std::string out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // Takes the sequence length from the lead byte. A stray continuation byte (0x80 to 0xBF) gives
    // 0 and aborts, as does a sequence cut off by the end of the text.
    const int n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
    if (n == 0 || i + size_t(n) > s.size())
      Abbruch("line " + std::to_string(zeile) + ": not UTF-8");
    // Example: "é" is C3 A9, so n is 2 and v = (0x03 << 6) | 0x29 = 0xE9. That lies between 0xA0
    // and 0xFF and is kept as the single byte E9.
    char32_t v = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
    for (int k = 1; k < n; ++k)
      v = (v << 6) | (static_cast<unsigned char>(s[i + size_t(k)]) & 0x3F);
    i += size_t(n);
    if (v < 0x80 || (v >= 0xA0 && v <= 0xFF)) {
      out += char(v);
      continue;
    }
    // Only code points from 0x80 to 0x9F or above 0xFF reach here, and only those listed in the
    // table get a byte.
    int gefunden = -1;
    for (int k = 0; k < 32; ++k)
      if (kObere[k] == v) gefunden = 0x80 + k;
    if (gefunden < 0)
      Abbruch("line " + std::to_string(zeile) + ": character U+" + std::to_string(unsigned(v)) +
              " (decimal) is not in Windows-1252");
    out += char(gefunden);
  }
  return out;
}

// One kind for each markup form of the source.
enum class Art {
  Titel,
  Untertitel,
  Abschnitt,
  Unterabschnitt,
  Absatz,
  Punkt,
  Beispiel,
  Seitenwechsel
};

struct Block {
  Art art;
  std::string text;  // Windows-1252
};

// Turns the source into blocks in reading order. Each line is converted with its line number, so a
// conversion error names it.
std::vector<Block> LeseQuelle(const std::string& pfad) {
  std::ifstream ein(pfad, std::ios::binary);
  if (!ein) Abbruch("cannot read " + pfad);
  std::vector<Block> bloecke;
  std::string zeile;
  int nummer = 0;
  bool offen = false;  // the last block is a paragraph or item that further lines continue
  while (std::getline(ein, zeile)) {
    ++nummer;
    if (!zeile.empty() && zeile.back() == '\r') zeile.pop_back();
    if (nummer == 1 && zeile.rfind("\xEF\xBB\xBF", 0) == 0) zeile.erase(0, 3);
    auto Neu = [&](Art art, const std::string& text) {
      bloecke.push_back({art, NachCp1252(text, nummer)});
    };
    // A blank or all-space line ends any open paragraph or item, so the next text line starts a
    // new block.
    if (zeile.find_first_not_of(' ') == std::string::npos) {
      offen = false;
    } else if (zeile.rfind("    ", 0) == 0) {
      Neu(Art::Beispiel, zeile.substr(4));
      offen = false;
    } else if (offen && zeile.rfind("  ", 0) == 0) {
      bloecke.back().text += " " + NachCp1252(zeile.substr(zeile.find_first_not_of(' ')), nummer);
    } else if (zeile == "---") {
      Neu(Art::Seitenwechsel, "");
      offen = false;
    } else if (zeile.rfind("%% ", 0) == 0) {
      Neu(Art::Untertitel, zeile.substr(3));
      offen = false;
    } else if (zeile.rfind("% ", 0) == 0) {
      Neu(Art::Titel, zeile.substr(2));
      offen = false;
    } else if (zeile.rfind("## ", 0) == 0) {
      Neu(Art::Unterabschnitt, zeile.substr(3));
      offen = false;
    } else if (zeile.rfind("# ", 0) == 0) {
      Neu(Art::Abschnitt, zeile.substr(2));
      offen = false;
    } else if (zeile.rfind("- ", 0) == 0) {
      Neu(Art::Punkt, zeile.substr(2));
      offen = true;
    } else if (offen && bloecke.back().art == Art::Absatz) {
      bloecke.back().text += " " + NachCp1252(zeile, nummer);
    } else {
      Neu(Art::Absatz, zeile);
      offen = true;
    }
  }
  return bloecke;
}

// One word with its font; the words of a line are set with one blank between them.
struct Wort {
  std::string text;
  bool fett;
};

// Splits at blanks and treats "**" as a bold switch that carries over to the following words. When
// a switch ends a piece and a non-blank follows, the piece gets a trailing 0x01 marker, so Absatz
// sets the next piece without a blank. "**fett**er" gives bold "fett" with the marker, then plain
// "er". No word is ever empty, so later calls to back() are defined.
std::vector<Wort> Woerter(const std::string& text, bool fett) {
  std::vector<Wort> woerter;
  std::string aktuell;
  auto Ende = [&]() {
    if (!aktuell.empty()) woerter.push_back({aktuell, fett});
    aktuell.clear();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "**") == 0) {
      // A switch inside a word splits it; the pieces are set without a blank between.
      if (!aktuell.empty()) {
        const bool klebt = i + 2 < text.size() && text[i + 2] != ' ';
        woerter.push_back({aktuell + (klebt ? "\x01" : ""), fett});
        aktuell.clear();
      }
      fett = !fett;
      // Skips the second asterisk.
      ++i;
    } else if (text[i] == ' ') {
      Ende();
    } else {
      aktuell += text[i];
    }
  }
  Ende();
  return woerter;
}

// Owns the libharu document and frees it in the destructor; copying is deleted so it is never
// freed twice. Blocks are set top-down on A4 pages, with y_ as the cursor in points from the
// bottom.
class Setzer {
 public:
  // Both fonts are embedded and used with the CP1252 encoding, which is why block texts are
  // converted to Windows-1252. The outline root is opened, and the page mode shows the bookmarks
  // when the PDF is opened.
  Setzer(const std::string& normal, const std::string& fett) {
    pdf_ = HPDF_New(HaruFehler, nullptr);
    if (!pdf_) Abbruch("libharu cannot start");
    HPDF_SetCompressionMode(pdf_, HPDF_COMP_ALL);
    HPDF_SetPageMode(pdf_, HPDF_PAGE_MODE_USE_OUTLINE);
    normal_ =
        HPDF_GetFont(pdf_, HPDF_LoadTTFontFromFile(pdf_, normal.c_str(), HPDF_TRUE), "CP1252");
    fett_ = HPDF_GetFont(pdf_, HPDF_LoadTTFontFromFile(pdf_, fett.c_str(), HPDF_TRUE), "CP1252");
    HPDF_SetInfoAttr(pdf_, HPDF_INFO_TITLE, "Velmora - Anleitung");
    HPDF_SetInfoAttr(pdf_, HPDF_INFO_AUTHOR, "Velmora");
    HPDF_SetInfoAttr(pdf_, HPDF_INFO_CREATOR, "Velmora");
    wurzel_ = HPDF_CreateOutline(pdf_, nullptr, "Velmora", nullptr);
    HPDF_Outline_SetOpened(wurzel_, HPDF_TRUE);
  }
  ~Setzer() { HPDF_Free(pdf_); }
  Setzer(const Setzer&) = delete;
  Setzer& operator=(const Setzer&) = delete;

  void Setze(const std::vector<Block>& bloecke) {
    NeueSeite();
    for (size_t i = 0; i < bloecke.size(); ++i) {
      const Block& b = bloecke[i];
      // True when the previous block has the same kind. Only examples use it, so consecutive
      // example lines form one band with no gap between them.
      const bool vorher = i > 0 && bloecke[i - 1].art == b.art;
      switch (b.art) {
        case Art::Titel:
          Absatz(b.text, true, 24, 30, kLinks, kRechts);
          break;
        case Art::Untertitel:
          Absatz(b.text, false, 13, 18, kLinks, kRechts, Grau(0.3));
          y_ -= 8;
          Linie(kLinks, y_, kRechts, 1.2, 0.18, 0.43, 0.71);
          y_ -= 18;
          break;
        case Art::Abschnitt: {
          // Keeps a heading from ending a page: it needs room for its gap, its own line and three
          // body lines, or a new page begins.
          Platz(16 + 20 + 3 * kZeile);
          // The gap above is left out at the top of a page, where Platz has just put y_ at kOben.
          if (y_ < kOben - 1) y_ -= 16;
          HPDF_Outline o =
              HPDF_CreateOutline(pdf_, wurzel_, b.text.c_str(), HPDF_GetEncoder(pdf_, "CP1252"));
          HPDF_Destination ziel = HPDF_Page_CreateDestination(seite_);
          // The bookmark opens the page scrolled to 20 points above the heading's line, because y_
          // is taken before Absatz lowers it.
          HPDF_Destination_SetFitH(ziel, HPDF_REAL(y_ + 20));
          HPDF_Outline_SetDestination(o, ziel);
          Absatz(b.text, true, 15.5, 20, kLinks, kRechts, Farbe{0.12, 0.23, 0.37});
          y_ -= 4;
          break;
        }
        case Art::Unterabschnitt:
          Platz(10 + 16 + 2 * kZeile);
          if (y_ < kOben - 1) y_ -= 8;
          Absatz(b.text, true, 12, 16, kLinks, kRechts);
          y_ -= 2;
          break;
        case Art::Absatz:
          if (i > 0 && bloecke[i - 1].art == Art::Punkt) y_ -= 4;
          Absatz(b.text, false, kGroesse, kZeile, kLinks, kRechts);
          y_ -= 6;
          break;
        case Art::Punkt: {
          // Items are indented by 16 points. The bullet mark is drawn 11 points left of the text,
          // on the first line only.
          Absatz(b.text, false, kGroesse, kZeile, kLinks + 16, kRechts, {0, 0, 0}, "\x95");
          y_ -= 3;
          break;
        }
        case Art::Beispiel: {
          // Example lines are not wrapped and get no bold markup. Each is one shaded band 16.6
          // points high, with its text set as it stands in the regular font.
          const double h = kZeile + 2;
          Platz(h + 6);
          if (!vorher) y_ -= 2;
          HPDF_Page_SetRGBFill(seite_, 0.93f, 0.94f, 0.96f);
          HPDF_Page_Rectangle(seite_, HPDF_REAL(kLinks + 8), HPDF_REAL(y_ - h),
                              HPDF_REAL(kRechts - kLinks - 8), HPDF_REAL(h));
          HPDF_Page_Fill(seite_);
          HPDF_Page_SetRGBFill(seite_, 0, 0, 0);
          Text(y_ - kZeile + 2, kLinks + 16, b.text, normal_, kGroesse);
          y_ -= h;
          // Adds space after the last line of a run of examples only.
          if (i + 1 >= bloecke.size() || bloecke[i + 1].art != Art::Beispiel) y_ -= 8;
          break;
        }
        case Art::Seitenwechsel:
          NeueSeite();
          break;
      }
    }
  }

  void Speichere(const std::string& pfad) {
    if (HPDF_SaveToFile(pdf_, pfad.c_str()) != HPDF_OK) Abbruch("cannot write " + pfad);
  }

 private:
  struct Farbe {
    double r, g, b;
  };
  static Farbe Grau(double v) { return {v, v, v}; }

  // A4 in points.
  static constexpr double kBreite = 595.276, kHoehe = 841.89;
  static constexpr double kLinks = 64, kRechts = kBreite - 64, kOben = kHoehe - 66, kUnten = 70;
  static constexpr double kGroesse = 10.5, kZeile = 14.6;

  // Adds a page, resets the cursor to the top margin and draws the page number centred 40 points
  // above the bottom. Pages after the first also get the running head with a rule under it. The
  // fill is left black so that the following text is not grey.
  void NeueSeite() {
    seite_ = HPDF_AddPage(pdf_);
    HPDF_Page_SetSize(seite_, HPDF_PAGE_SIZE_A4, HPDF_PAGE_PORTRAIT);
    ++nummer_;
    y_ = kOben;
    const std::string fuss = "Seite " + std::to_string(nummer_);
    HPDF_Page_SetRGBFill(seite_, 0.45f, 0.45f, 0.45f);
    Text(40, (kBreite - Breite(fuss, normal_, 8.5)) / 2, fuss, normal_, 8.5);
    if (nummer_ > 1) {
      const std::string kopf = "Velmora \x96 Anleitung";
      Text(kHoehe - 42, kRechts - Breite(kopf, normal_, 8.5), kopf, normal_, 8.5);
      Linie(kLinks, kHoehe - 47, kRechts, 0.5, 0.7, 0.7, 0.7);
    }
    HPDF_Page_SetRGBFill(seite_, 0, 0, 0);
  }

  // Starts a new page unless `hoehe` points still fit on this one.
  void Platz(double hoehe) {
    // Example: with y_ at 120, Platz(60) would leave only 60 points, below the bottom margin of
    // 70, so a new page begins.
    if (y_ - hoehe < kUnten) NeueSeite();
  }

  double Breite(const std::string& s, HPDF_Font f, double groesse) const {
    const HPDF_TextWidth tw =
        HPDF_Font_TextWidth(f, reinterpret_cast<const HPDF_BYTE*>(s.data()), HPDF_UINT(s.size()));
    // libharu gives widths in thousandths of the font size: a width of 500 at 10.5 points is 5.25
    // points.
    return tw.width * groesse / 1000.0;
  }

  void Text(double y, double x, const std::string& s, HPDF_Font f, double groesse) {
    HPDF_Page_BeginText(seite_);
    HPDF_Page_SetFontAndSize(seite_, f, HPDF_REAL(groesse));
    HPDF_Page_TextOut(seite_, HPDF_REAL(x), HPDF_REAL(y), s.c_str());
    HPDF_Page_EndText(seite_);
  }

  void Linie(double x0, double y, double x1, double dicke, double r, double g, double b) {
    HPDF_Page_SetRGBStroke(seite_, HPDF_REAL(r), HPDF_REAL(g), HPDF_REAL(b));
    HPDF_Page_SetLineWidth(seite_, HPDF_REAL(dicke));
    HPDF_Page_MoveTo(seite_, HPDF_REAL(x0), HPDF_REAL(y));
    HPDF_Page_LineTo(seite_, HPDF_REAL(x1), HPDF_REAL(y));
    HPDF_Page_Stroke(seite_);
  }

  // Sets text ragged right between x0 and x1, breaking lines between words and pages
  // between lines; `fett`: the text starts in bold.
  void Absatz(const std::string& text, bool fett, double groesse, double zeile, double x0,
              double x1, Farbe farbe = {0, 0, 0}, const char* marke = nullptr) {
    const std::vector<Wort> woerter = Woerter(text, fett);
    // The blank of the regular font separates words in either font.
    const double blank = Breite(" ", normal_, groesse);
    HPDF_Page_SetRGBFill(seite_, HPDF_REAL(farbe.r), HPDF_REAL(farbe.g), HPDF_REAL(farbe.b));
    bool erste = true;
    for (size_t i = 0; i < woerter.size();) {
      // Collect the words of one line.
      double breite = 0;
      size_t j = i;
      // Greedy fill: words are added while the line still fits between x0 and x1. The first word
      // is always taken, so a word wider than the line sits alone instead of stalling the loop.
      while (j < woerter.size()) {
        const double w = WortBreite(woerter[j], groesse);
        const bool klebt = j > i && woerter[j - 1].text.back() == '\x01';
        const double neu = breite + (j > i && !klebt ? blank : 0) + w;
        if (j > i && neu > x1 - x0) break;
        breite = neu;
        ++j;
      }
      // Pieces glued by a change of font stay on one line.
      const size_t ohneGruppe = j;
      while (j < woerter.size() && j > i && woerter[j - 1].text.back() == '\x01') --j;
      // When one glued group fills the whole line, it is broken where it ran out instead.
      if (j == i) j = ohneGruppe;
      // Page break between lines. NeueSeite leaves the fill black, so the block's colour is set
      // again.
      if (y_ - zeile < kUnten) {
        NeueSeite();
        HPDF_Page_SetRGBFill(seite_, HPDF_REAL(farbe.r), HPDF_REAL(farbe.g), HPDF_REAL(farbe.b));
      }
      y_ -= zeile;
      // Centres the text in the line's height. For body text: (14.6 - 10.5) / 2 + 1 = 3.05 points
      // above the line's bottom.
      const double grundlinie = y_ + (zeile - groesse) / 2 + 1;
      if (erste && marke) Text(grundlinie, x0 - 11, marke, normal_, groesse);
      erste = false;
      double x = x0;
      for (size_t k = i; k < j; ++k) {
        std::string s = woerter[k].text;
        const bool klebt = s.back() == '\x01';
        if (klebt) s.pop_back();
        Text(grundlinie, x, s, woerter[k].fett ? fett_ : normal_, groesse);
        // A glued piece is followed directly by the next, with no blank between them.
        x += Breite(s, woerter[k].fett ? fett_ : normal_, groesse) + (klebt ? 0 : blank);
      }
      i = j;
    }
    // Back to black for whatever is drawn next.
    HPDF_Page_SetRGBFill(seite_, 0, 0, 0);
  }

  // Measures the word without its glue marker.
  double WortBreite(const Wort& w, double groesse) const {
    std::string s = w.text;
    if (s.back() == '\x01') s.pop_back();
    return Breite(s, w.fett ? fett_ : normal_, groesse);
  }

  HPDF_Doc pdf_ = nullptr;
  HPDF_Font normal_ = nullptr, fett_ = nullptr;
  HPDF_Page seite_ = nullptr;
  HPDF_Outline wurzel_ = nullptr;
  // Top of the next line on seite_. Each block lowers it, and NeueSeite resets it to kOben.
  double y_ = 0;
  // Pages added so far, used for the footer number.
  int nummer_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  // A wrong argument count prints the usage on standard error and returns status 2, apart from the
  // status 1 of Abbruch.
  if (argc != 5) {
    std::fprintf(stderr, "usage: make_manual <source.txt> <output.pdf> <regular.ttf> <bold.ttf>\n");
    return 2;
  }
  // The source is read and converted before libharu starts, so a bad source ends the run before
  // any font is loaded.
  const std::vector<Block> bloecke = LeseQuelle(argv[1]);
  Setzer setzer(argv[3], argv[4]);
  setzer.Setze(bloecke);
  setzer.Speichere(argv[2]);
  return 0;
}
