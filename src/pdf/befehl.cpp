/*
 * Writes the project's PDF. PDFDokumentSpeichern is called twice for one save. The first call
 * first flushes the queued preview pictures and stops if any page is not yet computed; otherwise
 * it opens the document dialog and sets PDFDialogOffen. The second call clears that flag, asks for
 * a file path and writes the PDF, either from pages or through ErstellePDF. ErstellePDF builds
 * from lines when any line has a non-empty ID; otherwise it first sets the page sequence from the
 * dialog's sequence field.
 */
#include <algorithm>

#include "imaging/vorschau.h"
#include "model/globals.h"
#include "model/info_texte.h"
#include "model/records.h"
#include "model/texte.h"
#include "pdf/document.h"
#include "pdf/pdf.h"
#include "pdf/sequenz.h"
#include "platform/core/files.h"
#include "platform/core/services.h"
#include "platform/core/system.h"

std::string PDFGroesseText(int64_t bytes) { return FormatiereMByte(bytes); }

std::string NichtBerechnetText(int seite) {
  std::string text = "Seite " + std::to_string(seite) + " ist nicht berechnet";
  // The page's entry may be null, and then the message carries no error reason.
  const TSeitenInfoPtr& s = TSeitenInfo::Seite[size_t(seite)];
  if (s && !s->Fehler.empty()) text += ": " + s->Fehler;
  return text + ".\nBitte zuerst Projekt durchrechnen lassen.";
}

PdfErgebnis ErstellePDF(const std::string& datei) {
  SetPointer(Pointer::Wait);
  const bool zeilenDa = std::any_of(TZeile::GesamtListe.begin(), TZeile::GesamtListe.end(),
                                    [](const TZeilePtr& z) { return z && !z->ID.empty(); });
  if (zeilenDa) return ErstellePDFausZeilen(datei);
  // Without lines the page numbers of the text stand for the pages themselves.
  TSeitenInfo::PDF_Sequenz =
      Document::ExpandiereSequenz(Document::Feld[Document::INPUT_SEQUENZ].Text, true).Sequenz;
  return ErstellePDFausSeiten(datei);
}

void PDFDokumentSpeichern() {
  Stufe = 0;
  PdfHooks::WarteAufSystemEreignis();
  PdfHooks::WarteAufSystemEreignis();
  SetHelpText(Texte::t[PDFModusSeiten == 1 ? 51 : 52]);
  SleepMillis(1);
  PdfHooks::VersteckeSwitchPanel();
  // The pictures still queued are written first: one that cannot be written puts its page
  // back, so no PDF is made from the pictures of an earlier run.
  MeldeVorschauBericht();
  // A result of 0 means no page is missing; any other number stops the save and names that page.
  if (const int seite = TSeitenInfo::ErsteNichtBerechneteSeite()) {
    NotifyUser(NichtBerechnetText(seite));
    return;
  }

  // This call only opens the dialog, in mode PDFModusSeiten + 1, and returns; the flag sends the
  // next call on to the file request.
  if (PDFDialogOffen == 0) {
    Document::Show(PDFModusSeiten + 1);
    PDFDialogOffen = 1;
    return;
  }

  SetHelpText(Texte::t[53]);
  PDFDialogOffen = 0;
  const std::string datei =
      RequestFilePath("PDF Dokument speichern unter", "PDF Files:pdf", 1, NotenDir + ProjektName);
  PdfErgebnis ergebnis = PdfErgebnis::Abgelehnt;
  // A path without the "pdf" extension leaves the result Abgelehnt, so the failure text is shown.
  if (PathExtension(datei) == "pdf")
    ergebnis = PDFModusSeiten == 1 ? ErstellePDFausSeiten(datei) : ErstellePDF(datei);
  if (ergebnis == PdfErgebnis::Geschrieben) {
    SetHelpText(Texte::t[54]);
    PDFName = PathFileName(datei);
    PDFGroesse = PDFGroesseText(FileByteSize(datei));
  } else {
    SetHelpText(Texte::t[2] + Texte::t[3]);
  }
  ZeigeProjektInfo();
}
