#include "pdf/pdf_datei.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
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

HPDF_Image TPdfDatei::Bild(const TPixmap& picture, int breite, int hoehe) {
  breite = std::min(breite, picture.width);
  hoehe = std::min(hoehe, picture.height);
  if (!doc_ || breite <= 0 || hoehe <= 0 || !picture.pixels) return nullptr;

  // Packed RGB rows for libharu, read row by row from the picture.
  const TPixmap* quelle = &picture;
  PixmapPtr umgewandelt;
  if (picture.format != PF_RGBA8888 && picture.format != PF_RGB888) {
    umgewandelt = picture.Convert(PF_RGB888);
    if (!umgewandelt) return nullptr;
    quelle = umgewandelt.get();
  }
  const size_t zeile = size_t(breite) * 3;
  std::vector<HPDF_BYTE> rgb(zeile * size_t(hoehe));
  for (int y = 0; y < hoehe; ++y) {
    const uint8_t* s = quelle->Row(y);
    HPDF_BYTE* d = rgb.data() + zeile * size_t(y);
    if (quelle->format == PF_RGB888) {
      std::copy(s, s + zeile, d);
    } else {
      for (int x = 0; x < breite; ++x, s += 4, d += 3) d[0] = s[0], d[1] = s[1], d[2] = s[2];
    }
  }

  HPDF_Image bild = HPDF_LoadRawImageFromMem(doc_, rgb.data(), HPDF_UINT(breite),
                                             HPDF_UINT(hoehe), HPDF_CS_DEVICE_RGB, 8);
  if (!bild) {
    HPDF_ResetError(doc_);
    return nullptr;
  }
  if (HPDF_Image_SetColorMask(bild, 254, 255, 254, 255, 254, 255) != HPDF_OK)
    HPDF_ResetError(doc_);
  return bild;
}

void TPdfDatei::Zeichne(HPDF_Page blatt, HPDF_Image bild, double x, double y, double w,
                        double h) {
  if (!blatt || !bild) return;
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w) || !std::isfinite(h)) return;
  if (HPDF_Page_DrawImage(blatt, bild, PdfZahl(x), PdfZahl(y), PdfZahl(w), PdfZahl(h)) ==
      HPDF_OK)
    ++bilder_;
  else
    HPDF_ResetError(doc_);
}

bool TPdfDatei::Speichere(const std::string& datei) {
  if (!doc_ || HPDF_SaveToStream(doc_) != HPDF_OK) {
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
    NotifyUser("Es wurde kein PDF erstellt: In der Reihenfolge steht nichts, was gezeichnet "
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
