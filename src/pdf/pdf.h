#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "pdf/pdf_datei.h"

// The PDF command and the two PDF writers. They read the PDF values of pdf/document.h and
// the sheet entries TSeitenInfo::PDF_Sequenz (expanded when the settings window was
// confirmed), write the file the user chose and hand it to the desktop's PDF viewer.

// The PDF from lines: the shortened picture of every line the entries name
// (ProjektPfad + "part/kurz" + ID + ".png"), one scale for all lines, squeezed by Stauch,
// stacked in the line slots of up to nine sheets. Waits for each picture that the saving
// thread still has to write. Leaves AktSeite as it was.
PdfErgebnis ErstellePDFausZeilen(const std::string& datei);

// The PDF from pages: every page the first nine entries name, derived anew from its scan,
// fitted by one scale for all pages and placed on its sheet by TSeitenInfo::PDF_Orientation.
PdfErgebnis ErstellePDFausSeiten(const std::string& datei);

// The writer of a PDF from lines: from lines when the project has any, else from pages
// with the sequence text expanded again as pages.
PdfErgebnis ErstellePDF(const std::string& datei);

// The command behind "PDF Erstellen aus Seiten" / "aus Zeilen" (PDFModusSeiten set before):
// the first call opens the settings window, the second (after "Weiter") asks for the file
// and writes the PDF.
void PDFDokumentSpeichern();

// What the command needs of the main window (the shell installs them).
namespace PdfHooks {
inline std::function<void()> WarteAufSystemEreignis = [] {};  // wait for and dispatch one
inline std::function<void()> VersteckeSwitchPanel = [] {};    // hide MDI.SWITCH_PANEL
}  // namespace PdfHooks

// Why the PDF command refuses: page `seite` (1..MaxSeiten) is not computed, with the reason
// the last run found, then "Bitte zuerst Projekt durchrechnen lassen.".
std::string NichtBerechnetText(int seite);

// The megabyte text of a file size: "1.3" for 1,234,567 bytes, "0.1" for a missing file.
std::string PDFGroesseText(int64_t bytes);
