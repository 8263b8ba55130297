#include "pdf/pdf_datei.h"

#include <hpdf_objects.h>
#include <hpdf_streams.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "imaging/parallel.h"
#include "imaging/pipeline.h"
#include "model/progress.h"
#include "pdf/bildstrom.h"
#include "pdf/document.h"
#include "platform/core/files.h"
#include "platform/core/services.h"
#include "platform/core/stream.h"
#include "platform/core/system.h"

namespace {

// A PDF number holds at most this much (libharu's real-number limit).
constexpr double kGroessteZahl = 32767;

float PdfZahl(double v) { return float(std::clamp(v, -kGroessteZahl, kGroessteZahl)); }

// Writes the filter of an image whose stream already holds deflated data; libharu itself
// writes it unfiltered.
HPDF_STATUS SchreibeFlateFilter(HPDF_Dict, HPDF_Stream stream) {
  return HPDF_Stream_WriteStr(stream, "/Filter /FlateDecode\012");
}

// An image's stream reads its finished data where the worker left it (TPdfStromDaten), so
// the data is not copied into libharu's own stream first.
TPdfStromDaten& StromDaten(HPDF_Stream strom) { return *static_cast<TPdfStromDaten*>(strom->attr); }

HPDF_STATUS LiesStrom(HPDF_Stream strom, HPDF_BYTE* ziel, HPDF_UINT* groesse) {
  TPdfStromDaten& d = StromDaten(strom);
  const size_t n = std::min(size_t(*groesse), d.daten.size() - d.gelesen);
  std::memcpy(ziel, d.daten.data() + d.gelesen, n);
  d.gelesen += n;
  const bool ende = n < *groesse;
  *groesse = HPDF_UINT(n);
  return ende ? HPDF_STREAM_EOF : HPDF_OK;
}

HPDF_STATUS SucheStrom(HPDF_Stream strom, HPDF_INT stelle, HPDF_WhenceMode von) {
  TPdfStromDaten& d = StromDaten(strom);
  const long long basis = von == HPDF_SEEK_CUR   ? static_cast<long long>(d.gelesen)
                          : von == HPDF_SEEK_END ? static_cast<long long>(d.daten.size())
                                                 : 0;
  const long long ziel = basis + stelle;
  if (ziel < 0 || ziel > static_cast<long long>(d.daten.size()))
    return HPDF_SetError(strom->error, HPDF_STREAM_EOF, 0);
  d.gelesen = size_t(ziel);
  return HPDF_OK;
}

HPDF_INT32 StromStelle(HPDF_Stream strom) { return HPDF_INT32(StromDaten(strom).gelesen); }

HPDF_UINT32 StromGroesse(HPDF_Stream strom) { return HPDF_UINT32(StromDaten(strom).daten.size()); }

// The document goes into one buffer of ours (the stream's attr, a std::string) instead of
// libharu's stream of 4 KB blocks, which copies every byte one at a time on the way in and
// again on the way out.
HPDF_STATUS SchreibeDokument(HPDF_Stream strom, const HPDF_BYTE* daten, HPDF_UINT n) {
  try {
    static_cast<std::string*>(strom->attr)->append(reinterpret_cast<const char*>(daten), n);
    return HPDF_OK;
  } catch (const std::bad_alloc&) {
    return HPDF_SetError(strom->error, HPDF_FAILD_TO_ALLOC_MEM, 0);
  }
}

// The parameters of the predictor for rows of `breite` RGB pixels filtered byte by byte
// (pdf/bildstrom.h); nullptr when libharu cannot make them.
HPDF_Dict PraediktorParameter(HPDF_MMgr mmgr, int breite) {
  HPDF_Dict parameter = HPDF_Dict_New(mmgr);
  if (parameter && (HPDF_Dict_AddNumber(parameter, "Predictor", 15) != HPDF_OK ||
                    HPDF_Dict_AddNumber(parameter, "Colors", 1) != HPDF_OK ||
                    HPDF_Dict_AddNumber(parameter, "BitsPerComponent", 8) != HPDF_OK ||
                    HPDF_Dict_AddNumber(parameter, "Columns", breite * 3) != HPDF_OK)) {
    HPDF_Dict_Free(parameter);
    return nullptr;
  }
  return parameter;
}

// Rows left to libharu, which deflates them while saving. It writes their filter as an array
// of one, so the predictor's parameters must be an array of one as well: readers leave out
// parameters given beside a filter array as a dictionary, and the image shows its filtered
// rows instead of its pixels.
bool LibharuPackt(HPDF_Image bild, int breite) {
  bild->filter = HPDF_STREAM_FILTER_FLATE_DECODE;
  bild->write_fn = nullptr;
  HPDF_Array reihe = HPDF_Array_New(bild->mmgr);
  if (!reihe) return false;
  HPDF_Dict parameter = PraediktorParameter(bild->mmgr, breite);
  // The parameters are the array's once added, or freed by libharu; so is the array.
  if (!parameter || HPDF_Array_Add(reihe, parameter) != HPDF_OK) {
    HPDF_Array_Free(reihe);
    return false;
  }
  return HPDF_Dict_Add(bild, "DecodeParms", reihe) == HPDF_OK;
}

// Packed rows waiting for or in their deflate: a 300-dpi A4 page (26 MB) for each worker, so
// that every worker can deflate a page of its own while the next pages are derived; fewer,
// and the last pages wait for a free place, their deflate ending long after the pages before.
// One picture is always let through, however large.
constexpr size_t kBytesJeFaden = size_t(32) << 20;

// Pictures whose rows take up to this much (lines, not whole pages) are packed plain on their
// worker and deflated filtered or plain, whichever a sample of their rows packs smaller: on
// white paper with little grey the plain rows can pack a little smaller.
constexpr size_t kKleinBytes = size_t(8) << 20;

// A temporary file of a PDF save unchanged for this long, and locked by no save, is a
// leftover: a running save writes its file in one go and holds its lock until the rename.
constexpr int kVerwaistNachSekunden = 60;

// The worker threads of a PDF: one per processor (at most 8), as the main thread mostly waits
// for them while a PDF is built.
int PdfFaeden() { return imaging::Rechenfaeden(); }

// Images handed to the workers and not yet known to be done: one more than the workers, so
// one waits ready for the next free thread.
size_t MeisteAuftraege() { return size_t(PdfFaeden()) + 1; }

size_t OffeneBytes() { return size_t(PdfFaeden()) * kBytesJeFaden; }

}  // namespace

int GanzePunkte(double v) {
  if (!std::isfinite(v)) return 0;
  return int(std::clamp(v, -kGroessteZahl, kGroessteZahl));
}

void TPdfDatei::Fehler(HPDF_STATUS fehler, HPDF_STATUS detail, void*) {
  std::fprintf(stderr, "libharu: Fehler 0x%04X (%u)\n", unsigned(fehler), unsigned(detail));
}

TPdfDatei::TPdfDatei() : arbeiter_(PdfFaeden()) {
  doc_ = HPDF_New(&TPdfDatei::Fehler, this);
  if (doc_ && HPDF_SetCompressionMode(doc_, HPDF_COMP_ALL) != HPDF_OK) {
    HPDF_Free(doc_);
    doc_ = nullptr;
  }
}

TPdfDatei::~TPdfDatei() {
  for (TAuftrag& a : auftraege_) a.daten.wait();
  if (doc_) HPDF_Free(doc_);
}

HPDF_Page TPdfDatei::NeuesBlatt(int w, int h) {
  if (!doc_) return nullptr;
  HPDF_Page blatt = HPDF_AddPage(doc_);
  if (!blatt) {
    HPDF_ResetError(doc_);
    return nullptr;
  }
  HPDF_Page_SetWidth(blatt, float(std::clamp(w, 3, 14400)));
  HPDF_Page_SetHeight(blatt, float(std::clamp(h, 3, 14400)));
  return blatt;
}

bool TPdfDatei::Abdunkeln(HPDF_Page blatt) {
  if (!doc_ || !blatt) return false;
  if (!abdunkeln_) {
    abdunkeln_ = HPDF_CreateExtGState(doc_);
    if (!abdunkeln_ || HPDF_ExtGState_SetBlendMode(abdunkeln_, HPDF_BM_DARKEN) != HPDF_OK) {
      abdunkeln_ = nullptr;  // the document frees it
      HPDF_ResetError(doc_);
      return false;
    }
  }
  if (HPDF_Page_SetExtGState(blatt, abdunkeln_) == HPDF_OK) return true;
  HPDF_ResetError(doc_);
  return false;
}

void TPdfDatei::MachePlatz(size_t bytes) {
  // Deflates that have ended give their room back without waiting.
  while (offen_ < auftraege_.size() &&
         (auftraege_[offen_].daten.wait_for(std::chrono::seconds(0)) == std::future_status::ready ||
          auftraege_.size() - offen_ >= MeisteAuftraege() ||
          offeneBytes_ + bytes > OffeneBytes())) {
    auftraege_[offen_].daten.wait();
    offeneBytes_ -= auftraege_[offen_].bytes;
    ++offen_;
  }
}

HPDF_Image TPdfDatei::Bild(const PixmapPtr& picture, int breite, int hoehe) {
  if (!doc_ || !picture || !picture->pixels) return nullptr;
  breite = std::min(breite, picture->width);
  hoehe = std::min(hoehe, picture->height);
  if (breite <= 0 || hoehe <= 0) return nullptr;

  // A large picture (a page) is packed here, so it is free as soon as this returns; a small
  // one (a line) is packed by its worker, which lets go of it as soon as its rows are packed.
  // The deflate runs on the worker, and its result reaches the image's stream before the
  // document is saved.
  const size_t bytes = PraediktorBytes(breite, hoehe);
  const bool klein = bytes <= kKleinBytes;
  const size_t gehalten =
      klein ? bytes + size_t(std::max(0, picture->pitch)) * size_t(picture->height) : bytes;
  MachePlatz(gehalten);
  std::unique_ptr<uint8_t[]> zeilen(new (std::nothrow) uint8_t[bytes]);
  if (!zeilen || (!klein && !PackePraediktorZeilen(*picture, breite, hoehe, zeilen.get())))
    return nullptr;
  PixmapPtr quelle = klein ? picture : nullptr;

  // The image is made from one row and then given its height and its stream's parameters.
  const std::vector<HPDF_BYTE> ersteZeile(size_t(breite) * 3);
  HPDF_Image bild = HPDF_LoadRawImageFromMem(doc_, ersteZeile.data(), HPDF_UINT(breite), 1,
                                             HPDF_CS_DEVICE_RGB, 8);
  // The stream is deflated here and libharu writes it as it is, with the filter written by
  // the dictionary: an image whose dictionary writes something of its own, or that libharu
  // would not deflate, cannot be given the data.
  if (!bild || !bild->stream || bild->write_fn ||
      !(bild->filter & HPDF_STREAM_FILTER_FLATE_DECODE)) {
    HPDF_ResetError(doc_);
    return nullptr;
  }
  // The rows are filtered byte by byte (pdf/bildstrom.h).
  HPDF_Dict parameter = nullptr;
  // The parameters are the image's once added, or freed by libharu.
  if (HPDF_Dict_AddNumber(bild, "Height", hoehe) != HPDF_OK ||
      (parameter = PraediktorParameter(bild->mmgr, breite)) == nullptr ||
      HPDF_Dict_Add(bild, "DecodeParms", parameter) != HPDF_OK) {
    HPDF_ResetError(doc_);
    return nullptr;
  }
  HPDF_MemStream_FreeData(bild->stream);
  if (HPDF_Image_SetColorMask(bild, 254, 255, 254, 255, 254, 255) != HPDF_OK) HPDF_ResetError(doc_);
  bild->filter = HPDF_STREAM_FILTER_NONE;
  bild->write_fn = &SchreibeFlateFilter;

  // The worker moves the picture and the rows out of its callable, so they are freed as soon
  // as they are done with.
  auftraege_.push_back({bild, breite, gehalten,
                        arbeiter_.Gib([zeilen = std::move(zeilen), quelle = std::move(quelle),
                                       bytes, breite, hoehe]() mutable {
                          return Packe(std::move(zeilen), std::move(quelle), bytes, breite, hoehe);
                        })});
  offeneBytes_ += gehalten;
  return bild;
}

TPdfDatei::TGepackt TPdfDatei::Packe(std::unique_ptr<uint8_t[]> zeilen, PixmapPtr quelle,
                                     size_t bytes, int breite, int hoehe) {
  TGepackt g;
  try {
    if (quelle) {
      const bool gepackt = PackeSchlichteZeilen(*quelle, breite, hoehe, zeilen.get());
      quelle.reset();
      if (!gepackt) return g;
    }
    g.daten = bytes <= kKleinBytes
                  ? DeflateKleinereZeilen(zeilen.get(), breite, hoehe, kBildDeflateStufe)
                  : DeflateZlib(zeilen.get(), bytes, kBildDeflateStufe);
  } catch (const std::bad_alloc&) {
    if (quelle) return g;  // the rows were not packed
    g.daten.clear();       // no memory for the deflate, as below
  }
  g.komprimiert = g.ok = !g.daten.empty();
  if (!g.ok) {
    // No memory for the deflate: libharu deflates the rows (filtered or not, both are rows
    // for the predictor) while saving.
    try {
      g.daten.assign(reinterpret_cast<const char*>(zeilen.get()), bytes);
      g.ok = true;
    } catch (const std::bad_alloc&) {
    }
  }
  return g;
}

bool TPdfDatei::FuelleBilder() {
  // The main thread has nothing left to do but wait: it deflates what no worker has begun.
  while (arbeiter_.Hilf()) {
  }
  bool ok = true;
  for (TAuftrag& a : auftraege_) {
    TGepackt g = a.daten.get();
    HPDF_Stream strom = nullptr;
    if (g.ok && (g.komprimiert || LibharuPackt(a.bild, a.breite))) {
      try {
        TPdfStromDaten& d = stromDaten_.emplace_back();
        d.daten = std::move(g.daten);
        strom = HPDF_CallbackReader_New(a.bild->mmgr, &LiesStrom, &SucheStrom, &StromStelle,
                                        &StromGroesse, &d);
      } catch (const std::bad_alloc&) {
      }
    }
    if (!strom) {
      HPDF_ResetError(doc_);
      ok = false;
      continue;
    }
    HPDF_Stream_Free(a.bild->stream);
    a.bild->stream = strom;
  }
  auftraege_.clear();
  offen_ = offeneBytes_ = 0;
  return ok;
}

void TPdfDatei::Zeichne(HPDF_Page blatt, HPDF_Image bild, double x, double y, double w, double h) {
  if (!blatt || !bild) return;
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w) || !std::isfinite(h)) return;
  // A picture of no or negative size would show mirrored or not at all, one wholly beside
  // the sheet not at all: neither counts as drawn.
  if (w <= 0 || h <= 0 || x >= HPDF_Page_GetWidth(blatt) || y >= HPDF_Page_GetHeight(blatt) ||
      x + w <= 0 || y + h <= 0)
    return;
  if (HPDF_Page_DrawImage(blatt, bild, PdfZahl(x), PdfZahl(y), PdfZahl(w), PdfZahl(h)) == HPDF_OK)
    ++bilder_;
  else
    HPDF_ResetError(doc_);
}

bool TPdfDatei::BaueDokument() {
  // Room for the whole document at once: its images and what libharu writes around them.
  size_t schaetzung = size_t(1) << 20;
  for (const TPdfStromDaten& d : stromDaten_) schaetzung += d.daten.size();
  try {
    dokument_.reserve(schaetzung);
  } catch (const std::bad_alloc&) {
    // It grows as it is written.
  }
  if (doc_->stream) HPDF_Stream_Free(doc_->stream);
  doc_->stream = HPDF_CallbackWriter_New(doc_->mmgr, &SchreibeDokument, &dokument_);
  const bool ok = doc_->stream && HPDF_SaveToStream(doc_) == HPDF_OK;
  stromDaten_.clear();  // in the document now; the document is written once
  return ok;
}

bool TPdfDatei::Speichere(const std::string& datei) {
  if (!doc_ || !FuelleBilder() || !BaueDokument()) {
    if (doc_) HPDF_ResetError(doc_);
    dokument_ = std::string();
    errno = ENOMEM;  // the document could not be put together in memory
    return false;
  }
  // What saves into this folder left behind when their program was killed goes now: only
  // the temporary files of PDF saves that no running save holds.
  RemoveStaleSaveTemps(PathDirectory(datei), ".pdf", "%PDF-", kVerwaistNachSekunden);
  constexpr size_t kStueck = size_t(1) << 20;
  size_t geschrieben = 0;
  // The document goes to the file piece by piece and is let go of as soon as it is written.
  const int ok = SaveFileAtomicPieces(datei, [&](std::string_view& stueck) {
    stueck = std::string_view(dokument_).substr(geschrieben, kStueck);
    geschrieben += stueck.size();
    return true;
  });
  const int fehler = errno;
  dokument_ = std::string();
  errno = fehler;
  return ok == 1;
}

std::string SchreibGrund(int fehler) {
  switch (fehler) {
    case ENOMEM:
      return "Grund: Zu wenig Speicher.";
    case EFBIG:
      return "Grund: Die Datei ist zu groß für den Datenträger.";
    case ENOENT:
    case ENOTDIR:
      return "Grund: Der Ordner fehlt.";
    case EACCES:
    case EPERM:
      return "Grund: Keine Schreibrechte für die Datei oder ihren Ordner.";
    case EROFS:
      return "Grund: Der Datenträger ist schreibgeschützt.";
    case EISDIR:
      return "Grund: Unter diesem Namen steht ein Ordner, keine Datei.";
    case ETXTBSY:
    case EBUSY:
      return "Grund: Die Datei wird gerade als Programm ausgeführt oder vom System benutzt.";
    case ENOSPC:
    case EDQUOT:
      return "Grund: Der Datenträger ist voll.";
    case EMFILE:
    case ENFILE:
      return "Grund: Es sind zu viele Dateien geöffnet.";
    case 0:
      return "Grund: Die Datei lässt sich nicht zum Schreiben öffnen.";
    default:
      return "Grund: Die Datei lässt sich nicht zum Schreiben öffnen (" +
             std::string(std::strerror(fehler)) + ").";
  }
}

namespace {

// What the user can do about a failed write: what mends its cause, and what to choose
// instead; either may be empty.
struct TAbhilfe {
  std::string beheben, ausweichen;
};

TAbhilfe AbhilfeFuer(int fehler) {
  switch (fehler) {
    case EACCES:
    case EPERM:
      return {"Schreibrechte geben", "einen anderen Ordner wählen"};
    case EISDIR:
      return {"", "einen anderen Dateinamen wählen"};
    case ETXTBSY:
    case EBUSY:
      return {"das Programm beenden, das die Datei benutzt", ""};
    case ENOSPC:
    case EDQUOT:
      return {"Platz auf dem Datenträger schaffen", ""};
    case EMFILE:
    case ENFILE:
    case ENOMEM:
      return {"andere Programme schließen", ""};
    default:
      return {"", "einen anderen Speicherort wählen"};
  }
}

}  // namespace

std::string SchreibAbhilfe(int fehler) {
  if (fehler == 0) return "";
  const TAbhilfe a = AbhilfeFuer(fehler);
  std::string text = "Bitte " + a.beheben;
  if (!a.ausweichen.empty())
    text += (a.beheben.empty() ? "" : ", oder ") + std::string("abbrechen und ") + a.ausweichen;
  return text + ".";
}

std::string NichtGespeichertText(const std::string& datei, int fehler) {
  const TAbhilfe a = AbhilfeFuer(fehler);
  const std::string tun =
      a.beheben + (a.beheben.empty() || a.ausweichen.empty() ? "" : " oder ") + a.ausweichen;
  return "Das PDF konnte nicht gespeichert werden:\n" + datei + "\n\n" + SchreibGrund(fehler) +
         "\nBitte " + tun + " und das PDF nochmals erstellen.";
}

std::string ZielGesperrtFrage(int fehler) {
  // Without a reason from the system, the likeliest one is a reader holding the file.
  const std::string warum = fehler == 0 ? "Der PDF-Reader verhindert den Zugriff\r"
                                          "Bitte zuerst PDF-Reader schließen!"
                                        : SchreibGrund(fehler) + "\r" + SchreibAbhilfe(fehler);
  return "PDF Saven nicht möglich!\r" + warum + "\rJetzt nochmals versuchen?";
}

bool ZielIstFrei(const std::string& datei) {
  while (PathExists(datei)) {
    errno = 0;
    TStreamPtr s = OpenStream(datei, 1, 1);
    const int fehler = errno;
    if (s) {
      CloseStream(s);
      return true;
    }
    if (ConfirmUser(ZielGesperrtFrage(FileKind(datei) == 2 ? EISDIR : fehler)) != 1) return false;
  }
  return true;
}

std::string EintragsName(size_t index, const std::string& was) {
  return "Eintrag " + std::to_string(index + 1) + ": " + was;
}

void MeldeAusgelassen(const std::string& einleitung, const std::vector<std::string>& namen) {
  constexpr size_t kGenannt = 40;
  std::string liste;
  for (size_t i = 0; i < namen.size() && i < kGenannt; ++i) liste += (i > 0 ? ", " : "") + namen[i];
  if (namen.size() > kGenannt)
    liste += " und " + std::to_string(namen.size() - kGenannt) + " weitere";
  NotifyUser(einleitung + "\n" + liste);
}

std::optional<PdfErgebnis> BeginnePdf() {
  // Margins that leave no room would draw every picture mirrored and off the sheet.
  if (const std::string fehler = Document::DruckbereichFehler(); !fehler.empty()) {
    NotifyUser(fehler + "\nEs wurde kein PDF erstellt.");
    return PdfErgebnis::Fehler;
  }
  SetzeFortschritt(1.0, "PDF wird erstellt...");
  return std::nullopt;
}

TLeseFehler LeseFehler(const std::string& pfad, const std::string& speicher, bool neuBerechenbar) {
  if (ScanLesbar(pfad)) return {speicher, PdfAbhilfe::Speicher};
  return {ScanFehlerText(pfad), ScanOhneSpeicher(pfad) ? PdfAbhilfe::Speicher
                                : neuBerechenbar       ? PdfAbhilfe::NeuBerechnen
                                                       : PdfAbhilfe::Keine};
}

void TFehlende::Fehlt(const std::string& name, const std::string& grund, PdfAbhilfe abhilfe) {
  if (std::none_of(namen_.begin(), namen_.end(), [&](const TEintrag& n) { return n.name == name; }))
    namen_.push_back({name, grund, abhilfe});
}

PdfErgebnis TFehlende::LehneAb(const std::string& was) const {
  std::string text = "Es wurde kein PDF erstellt, denn diese " + was + " würden darin fehlen:";
  for (const TEintrag& n : namen_) text += "\n" + n.name + ": " + n.grund;
  const auto braucht = [&](PdfAbhilfe abhilfe) {
    return std::any_of(namen_.begin(), namen_.end(),
                       [&](const TEintrag& n) { return n.abhilfe == abhilfe; });
  };
  text += "\n";
  if (braucht(PdfAbhilfe::NeuBerechnen))
    text +=
        "\nBitte im Menü \"Bearbeiten\" den Punkt \"Gesamten Projekt berechnen\" wählen: Er "
        "schreibt die Bilder der Zeilen neu. Danach das PDF nochmals erstellen.";
  if (braucht(PdfAbhilfe::Speicher))
    text += "\nBitte andere Programme schließen und das PDF nochmals erstellen.";
  if (text.back() == '\n') text.pop_back();
  NotifyUser(text);
  Fortschritt = 0;
  FortschrittText.clear();
  return PdfErgebnis::Fehler;
}

PdfErgebnis SchliessePdfAb(TPdfDatei& pdf, const std::string& datei,
                           const TPdfAbschluss& abschluss) {
  SetzeFortschritt(90.0, "");
  PdfErgebnis ergebnis = PdfErgebnis::Geschrieben;
  if (!pdf.Ok()) {
    NotifyUser("Das PDF konnte nicht angelegt werden (zu wenig Speicher).");
    ergebnis = PdfErgebnis::Fehler;
  } else if (pdf.Bilder() == 0) {
    NotifyUser(
        "Es wurde kein PDF erstellt: In der Reihenfolge steht nichts, was gezeichnet "
        "werden kann.");
    ergebnis = PdfErgebnis::Leer;
  } else if (abschluss.frage && !abschluss.frage()) {
    ergebnis = PdfErgebnis::Abgelehnt;
  } else if (!ZielIstFrei(datei)) {
    ergebnis = PdfErgebnis::Abgelehnt;
  } else if (!pdf.Speichere(datei)) {
    const int fehler = errno;
    NotifyUser(NichtGespeichertText(datei, fehler));
    ergebnis = PdfErgebnis::Fehler;
  }
  Fortschritt = 0;
  FortschrittText.clear();
  if (ergebnis == PdfErgebnis::Geschrieben) {
    // What the PDF lacks is told only with a PDF that exists, before the viewer shows it.
    if (!abschluss.ausgelassen.empty())
      MeldeAusgelassen(abschluss.ausgelassenText, abschluss.ausgelassen);
    OpenUrlOrFile(datei);
    RuheBis = MillisecondTicks() + 1000;
  }
  return ergebnis;
}
