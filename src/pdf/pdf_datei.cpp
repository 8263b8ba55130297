#include "pdf/pdf_datei.h"

#include <hpdf_objects.h>
#include <hpdf_streams.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

#include "model/progress.h"
#include "platform/core/files.h"
#include "platform/core/services.h"
#include "platform/core/stream.h"
#include "platform/core/system.h"

namespace {

// A PDF number holds at most this much (libharu's real-number limit).
constexpr double kGroessteZahl = 32767;

float PdfZahl(double v) { return float(std::clamp(v, -kGroessteZahl, kGroessteZahl)); }

// Deflate at the level libharu uses for its own streams.
bool Deflate(const std::vector<HPDF_BYTE>& roh, std::string& aus) {
  uLongf n = compressBound(uLong(roh.size()));
  aus.resize(n);
  if (compress2(reinterpret_cast<Bytef*>(aus.data()), &n, roh.data(), uLong(roh.size()),
                Z_DEFAULT_COMPRESSION) != Z_OK)
    return false;
  aus.resize(n);
  return true;
}

// Writes the filter of an image whose stream already holds deflated data; libharu itself
// writes it unfiltered.
HPDF_STATUS SchreibeFlateFilter(HPDF_Dict, HPDF_Stream stream) {
  return HPDF_Stream_WriteStr(stream, "/Filter /FlateDecode\012");
}

size_t Arbeiter() { return std::max(2u, std::thread::hardware_concurrency()); }

}  // namespace

int GanzePunkte(double v) {
  if (!std::isfinite(v)) return 0;
  return int(std::clamp(v, -kGroessteZahl, kGroessteZahl));
}

void TPdfDatei::Fehler(HPDF_STATUS fehler, HPDF_STATUS detail, void*) {
  std::fprintf(stderr, "libharu: Fehler 0x%04X (%u)\n", unsigned(fehler), unsigned(detail));
}

TPdfDatei::TPdfDatei() {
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

namespace {

// The top left w x h pixels of a picture as packed 8-bit RGB rows.
std::vector<HPDF_BYTE> RgbZeilen(const TPixmap& picture, int w, int h) {
  const TPixmap* quelle = &picture;
  PixmapPtr umgewandelt;
  if (picture.format != PF_RGBA8888 && picture.format != PF_RGB888) {
    umgewandelt = picture.Convert(PF_RGB888);
    if (!umgewandelt) return {};
    quelle = umgewandelt.get();
  }
  const size_t zeile = size_t(w) * 3;
  std::vector<HPDF_BYTE> rgb(zeile * size_t(h));
  for (int y = 0; y < h; ++y) {
    const uint8_t* s = quelle->Row(y);
    HPDF_BYTE* d = rgb.data() + zeile * size_t(y);
    if (quelle->format == PF_RGB888) {
      std::copy(s, s + zeile, d);
    } else {
      for (int x = 0; x < w; ++x, s += 4, d += 3) d[0] = s[0], d[1] = s[1], d[2] = s[2];
    }
  }
  return rgb;
}

}  // namespace

HPDF_Image TPdfDatei::Bild(const PixmapPtr& picture, int breite, int hoehe) {
  if (!doc_ || !picture || !picture->pixels) return nullptr;
  breite = std::min(breite, picture->width);
  hoehe = std::min(hoehe, picture->height);
  if (breite <= 0 || hoehe <= 0) return nullptr;

  // The image is made from its first row and then given its height: its rows are converted
  // and deflated on a worker and reach the image's stream before the document is saved.
  const std::vector<HPDF_BYTE> ersteZeile = RgbZeilen(*picture->Window(0, 0, breite, 1), breite, 1);
  if (ersteZeile.empty()) return nullptr;
  HPDF_Image bild = HPDF_LoadRawImageFromMem(doc_, ersteZeile.data(), HPDF_UINT(breite), 1,
                                             HPDF_CS_DEVICE_RGB, 8);
  if (!bild || !bild->stream || HPDF_Dict_AddNumber(bild, "Height", hoehe) != HPDF_OK) {
    HPDF_ResetError(doc_);
    return nullptr;
  }
  HPDF_MemStream_FreeData(bild->stream);
  if (HPDF_Image_SetColorMask(bild, 254, 255, 254, 255, 254, 255) != HPDF_OK) HPDF_ResetError(doc_);

  // libharu writes the deflated stream as it is; the filter is written with the dictionary.
  // An image whose dictionary writes something of its own is left to libharu's deflate.
  const bool umgeleitet = !bild->write_fn && bild->filter == HPDF_STREAM_FILTER_FLATE_DECODE;
  if (umgeleitet) {
    bild->filter = HPDF_STREAM_FILTER_NONE;
    bild->write_fn = &SchreibeFlateFilter;
  }
  // At most one picture per worker waits for its turn.
  if (auftraege_.size() >= Arbeiter()) auftraege_[auftraege_.size() - Arbeiter()].daten.wait();
  auftraege_.push_back(
      {bild, umgeleitet, std::async(std::launch::async, [picture, breite, hoehe, umgeleitet] {
         TGepackt g;
         const std::vector<HPDF_BYTE> rgb = RgbZeilen(*picture, breite, hoehe);
         g.ok = !rgb.empty();
         g.komprimiert = umgeleitet && g.ok && Deflate(rgb, g.daten);
         if (g.ok && !g.komprimiert) g.daten.assign(rgb.begin(), rgb.end());
         return g;
       })});
  return bild;
}

bool TPdfDatei::FuelleBilder() {
  bool ok = true;
  for (TAuftrag& a : auftraege_) {
    TGepackt g = a.daten.get();
    if (a.umgeleitet && !g.komprimiert) {
      // libharu deflates the raw rows itself.
      a.bild->filter = HPDF_STREAM_FILTER_FLATE_DECODE;
      a.bild->write_fn = nullptr;
    }
    if (!g.ok ||
        HPDF_Stream_Write(a.bild->stream, reinterpret_cast<const HPDF_BYTE*>(g.daten.data()),
                          HPDF_UINT(g.daten.size())) != HPDF_OK) {
      HPDF_ResetError(doc_);
      ok = false;
    }
  }
  auftraege_.clear();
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

bool TPdfDatei::Speichere(const std::string& datei) {
  if (!doc_ || !FuelleBilder() || HPDF_SaveToStream(doc_) != HPDF_OK) {
    if (doc_) HPDF_ResetError(doc_);
    return false;
  }
  std::string bytes;
  bytes.reserve(HPDF_GetStreamSize(doc_));
  HPDF_ResetStream(doc_);
  std::vector<HPDF_BYTE> puffer(1 << 16);
  for (;;) {
    HPDF_UINT32 n = HPDF_UINT32(puffer.size());
    const HPDF_STATUS st = HPDF_ReadFromStream(doc_, puffer.data(), &n);
    bytes.append(reinterpret_cast<const char*>(puffer.data()), n);
    if (st == HPDF_STREAM_EOF) break;
    if (st != HPDF_OK) {
      HPDF_ResetError(doc_);
      return false;
    }
  }
  return SaveFileAtomic(datei, bytes) == 1;
}

bool ZielIstFrei(const std::string& datei) {
  while (PathExists(datei)) {
    TStreamPtr s = OpenStream(datei, 1, 1);
    if (s) {
      CloseStream(s);
      return true;
    }
    if (ConfirmUser("PDF Saven nicht möglich!\rDer PDF-Reader verhindert den Zugriff\r"
                    "Bitte zuerst PDF-Reader schließen!\rJetzt nochmals versuchen?") != 1)
      return false;
  }
  return true;
}

PdfErgebnis SchliessePdfAb(TPdfDatei& pdf, const std::string& datei) {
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
  } else if (!ZielIstFrei(datei)) {
    ergebnis = PdfErgebnis::Abgelehnt;
  } else if (!pdf.Speichere(datei)) {
    NotifyUser("Das PDF konnte nicht gespeichert werden:\n" + datei +
               "\n\nBitte prüfen, ob der Ordner beschreibbar ist und der Datenträger Platz hat.");
    ergebnis = PdfErgebnis::Fehler;
  } else {
    OpenUrlOrFile(datei);
  }
  Fortschritt = 0;
  FortschrittText.clear();
  if (ergebnis == PdfErgebnis::Geschrieben) RuheBis = MillisecondTicks() + 1000;
  return ergebnis;
}
