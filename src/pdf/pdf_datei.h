#pragma once

#include <hpdf.h>

#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pdf/arbeitsgruppe.h"
#include "platform/core/pixmap.h"

// The finished data of an image, which its stream reads while the document is written.
struct TPdfStromDaten {
  std::string daten;
  size_t gelesen = 0;
};

// A PDF being built with libharu: every stream deflate-compressed, sheets sized in points,
// pictures embedded as 8-bit RGB whose near-white pixels (254..255 on red, green and blue)
// are not painted. libharu's errors are traced, never fatal.
//
// A picture's rows are packed (8-bit RGB behind PNG row filters, pdf/bildstrom.h) and
// deflated on the PDF's worker threads, several images at once, while the next picture is
// prepared, instead of one image after another inside libharu's save, and libharu then
// writes the finished stream as it is. The streams go into the document in the order their
// images were made. A page is packed when its image is made, so the writer may let go of it
// at once; a line by its worker. Rows waiting for their deflate are held to a bound; what is
// kept to the end is compressed.
class TPdfDatei {
 public:
  TPdfDatei();
  ~TPdfDatei();
  TPdfDatei(const TPdfDatei&) = delete;
  TPdfDatei& operator=(const TPdfDatei&) = delete;

  bool Ok() const { return doc_ != nullptr; }

  // A new sheet of w x h points (clamped to 3..14400); nullptr when libharu refuses.
  HPDF_Page NeuesBlatt(int w, int h);
  // Images drawn on the sheet from now on keep, pixel by pixel, the darker of themselves and
  // what is already there: where two overlap, the ink of both shows, paper (grey or not)
  // never hides the ink below it, and paper over paper stays that paper's own grey. Over an
  // empty sheet an image looks as before. false when libharu refuses (the images are then
  // drawn over one another as usual).
  bool Abdunkeln(HPDF_Page blatt);
  // The top left `breite` x `hoehe` pixels of a picture (any format) as an RGB image with
  // the colour key; nullptr when libharu cannot make it, the memory for its rows cannot be
  // had or nothing is left. A large picture (a page) is read before this returns; a small
  // one (a line) is read on a worker and must not change any more. Neither is kept longer.
  HPDF_Image Bild(const PixmapPtr& picture, int breite, int hoehe);
  // Draws the image with its lower left corner at (x, y), w x h points. Coordinates that
  // are not finite, a size that is not above 0 and a place wholly beside the sheet are not
  // drawn (nor counted); the others are kept within the range a PDF number holds.
  void Zeichne(HPDF_Page blatt, HPDF_Image bild, double x, double y, double w, double h);
  // Writes the document to the file (through a temporary file renamed into place, so a
  // failed save leaves any older file as it was). false when it could not be written; errno
  // then tells why (ENOMEM when the document could not be put together in memory). Called
  // once, at the end: the images' data is let go of on the way.
  bool Speichere(const std::string& datei);

  int Bilder() const { return bilder_; }  // images drawn so far

  // The worker threads of this PDF, for the writer's own work beside the images.
  TArbeitsgruppe& Arbeiter() { return arbeiter_; }

 private:
  static void Fehler(HPDF_STATUS fehler, HPDF_STATUS detail, void* user);
  // Waits for the oldest deflates until `bytes` more packed rows stay within the bound.
  void MachePlatz(size_t bytes);
  // Gives every image the finished data as its stream, read from where it lies.
  bool FuelleBilder();
  // libharu's document written into `dokument_`, whole; false when memory ran out.
  bool BaueDokument();

  struct TGepackt {
    bool ok = false;           // the rows could be packed
    bool komprimiert = false;  // daten is deflated, not the filtered rows
    std::string daten;
  };
  // A worker's part of an image: packs the picture's rows into `zeilen` when it is given
  // (`quelle`, a line) and deflates them; without the memory for the deflate the rows are
  // handed on as they are.
  static TGepackt Packe(std::unique_ptr<uint8_t[]> zeilen, PixmapPtr quelle, size_t bytes,
                        int breite, int hoehe);
  struct TAuftrag {
    HPDF_Image bild;
    int breite;    // its pixels a row
    size_t bytes;  // packed rows the deflate holds until it ends
    std::future<TGepackt> daten;
  };

  // Declared first, so it ends last: its jobs may still hold what the others give them.
  TArbeitsgruppe arbeiter_;
  HPDF_Doc doc_ = nullptr;
  HPDF_ExtGState abdunkeln_ = nullptr;  // made for the first sheet that asks for it
  int bilder_ = 0;
  std::deque<TAuftrag> auftraege_;
  size_t offen_ = 0;                       // auftraege_[0, offen_) are known to have ended
  size_t offeneBytes_ = 0;                 // packed rows held by the others
  std::deque<TPdfStromDaten> stromDaten_;  // the images' streams read these until the end
  std::string dokument_;                   // the whole document, as libharu writes it
};

// A length in points truncated toward zero to a whole number; values that are not finite
// give 0 and the others stay within the range a PDF number holds.
int GanzePunkte(double v);

// How a PDF writer ended.
enum class PdfErgebnis {
  Geschrieben,  // the PDF was written and handed to the viewer
  Abgelehnt,    // the user declined the writer's question, or to retry a locked target
  Leer,         // nothing could be drawn: no file written
  Fehler,       // the file could not be written
};

// Before writing: while a file of that name exists and cannot be opened for reading and
// writing, asks whether to try again (ZielGesperrtFrage). false when the user declines.
bool ZielIstFrei(const std::string& datei);
// The question for the error number of the failed opening: "PDF Saven nicht möglich!", the
// system's reason and what to do, each on a line of its own, then whether to try again.
// Where the system gives no reason (0), the reader holding the file is named instead.
std::string ZielGesperrtFrage(int fehler);
// The reason for the error number: "Grund: ..." in plain words.
std::string SchreibGrund(int fehler);
// What the user can do about it: a sentence, empty for 0.
std::string SchreibAbhilfe(int fehler);
// The message for a PDF that could not be saved at `datei`: the reason for the error number
// and what to do before making the PDF again.
std::string NichtGespeichertText(const std::string& datei, int fehler);

// An entry of the sequence for the user: "Eintrag " + its place from 1 (`index` from 0),
// ": " and what it names.
std::string EintragsName(size_t index, const std::string& was);

// Tells the user that the entries `namen` found no room on the nine sheets of a PDF:
// `einleitung`, then the names (the first few dozen, and how many more).
void MeldeAusgelassen(const std::string& einleitung, const std::vector<std::string>& namen);

// A place on a sheet in points: the lower left corner and the size.
struct TPdfRechteck {
  double x = 0, y = 0, w = 0, h = 0;
};

// The start both writers share: margins that leave no room are refused (the user is told,
// Fehler); otherwise the progress shows "PDF wird erstellt..." and nothing is returned.
std::optional<PdfErgebnis> BeginnePdf();

// What helps a picture that a PDF would lack.
enum class PdfAbhilfe {
  Keine,
  NeuBerechnen,  // "Gesamten Projekt berechnen" writes the picture anew
  Speicher,      // memory ran out: closing other programs
};

// Why the picture at `pfad` could not be read, in a sentence for the user (it is missing,
// too large or damaged, or else, when it can be read after all, `speicher`: the memory ran
// out), and what helps. A picture the whole-project run writes (`neuBerechenbar`) is written
// anew by it, whatever became of the file.
struct TLeseFehler {
  std::string grund;
  PdfAbhilfe abhilfe = PdfAbhilfe::Keine;
};
TLeseFehler LeseFehler(const std::string& pfad, const std::string& speicher, bool neuBerechenbar);
// The reason given for a picture that could be read but not made an image of the PDF.
inline const std::string kKeinPdfBildText =
    "Ihr Bild kann nicht ins PDF übernommen werden (zu wenig Speicher).";

// What a PDF would lack, each entry named once ("Seite 3") with the first reason found.
class TFehlende {
 public:
  void Fehlt(const std::string& name, const std::string& grund,
             PdfAbhilfe abhilfe = PdfAbhilfe::Keine);
  void Fehlt(const std::string& name, const TLeseFehler& fehler) {
    Fehlt(name, fehler.grund, fehler.abhilfe);
  }
  bool Leer() const { return namen_.empty(); }
  // Tells the user that no PDF was made, naming every entry with its reason (`was`: what
  // the entries are, "Seiten"), then what helps, and clears the progress. Always Fehler.
  PdfErgebnis LehneAb(const std::string& was) const;

 private:
  struct TEintrag {
    std::string name, grund;
    PdfAbhilfe abhilfe;
  };
  std::vector<TEintrag> namen_;
};

// What a writer hands to its end besides the document.
struct TPdfAbschluss {
  // Asked once every picture is placed and before the target is tested, when set: false
  // leaves the PDF unwritten (Abgelehnt).
  std::function<bool()> frage;
  // Entries that found no room on the nine sheets, told with `ausgelassenText` before them
  // (MeldeAusgelassen) once the PDF is written; none: nothing to tell.
  std::string ausgelassenText;
  std::vector<std::string> ausgelassen;
};

// The end of both writers once the pages are drawn, in this order: nothing drawn -> Leer
// (the user is told); the writer's question; the locked-file question; saving; then, only
// with a PDF written, the entries left out and the viewer. Clears the progress.
PdfErgebnis SchliessePdfAb(TPdfDatei& pdf, const std::string& datei,
                           const TPdfAbschluss& abschluss = {});
