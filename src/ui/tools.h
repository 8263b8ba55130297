#pragma once

#include <string>

#include "platform/core/pixmap.h"
#include "platform/gui/events.h"
#include "platform/gui/gui.h"

// The project assistant: one small window in four modes: 1 compose a new project from scans,
// 2 remove pixel errors from the open project's scans, 3 crop scans roughly, 4 open (or
// delete) a project. Main thread only.
namespace Tools {

inline int ToolMode = 0;  // the mode of the last Show: 1 to 4 (0 before the first)

inline TGadget* Window = nullptr;
inline TGadget* ButtonOK = nullptr;
inline TGadget* ButtonWEG = nullptr;
inline TGadget* ButtonDown = nullptr;
inline TGadget* ButtonUp = nullptr;
inline TGadget* ButtonRechts = nullptr;
inline TGadget* ButtonOrdner = nullptr;
inline TGadget* ButtonMuell = nullptr;
inline TGadget* ButtonABC = nullptr;
inline TGadget* ButtonDatum = nullptr;
inline TGadget* PANEL_PROJEKT = nullptr;
inline TGadget* labelVorlagen = nullptr;
inline TGadget* labelProjektName = nullptr;
inline TGadget* labelReihenfolge = nullptr;
inline TGadget* InputFeld = nullptr;     // the project name
inline TGadget* ComboFolder = nullptr;   // left list: scans or projects
inline TGadget* ComboTarget = nullptr;   // right list: page order or results
inline TGadget* PicturePanel = nullptr;  // preview of page 1 (mode 4)

// Builds the window (hidden) under the main window and hands the event loop its handlers.
void Start();
// Shows the window in mode kind (1 to 4); any other kind only shows it.
void Show(int kind);
// Enables the main window and hides the assistant.
void Close();
// A gadget action in the assistant; anything that is not one of its gadgets is ignored.
void Event(TEventSource* source);
// A selection change: in mode 4 the selected project's page 1 is previewed.
void Event_GadgetSelect(TEventSource* source);
// The page reduced to at most 290 pixels wide; sizes the preview panel. nullptr when the
// page cannot be read.
PixmapPtr LoadPreViewPage(const std::string& path);
// Moves left item index to the end of the right list; a negative index does nothing.
void Transfer(int index);
// The name field loses the focus: its text is cut to its base name.
void LostFocus(TEventSource* source);

// Creates the project named in the name field from the right list and opens it. Returns 1
// when the project was created. Scans whose ending is not page 1's are refused, all named;
// scans beyond the page table are not copied, and they and files holding more images than
// their first (a TIFF of several pages) are named over the opened project.
int ProjektErstellen();
// 1 when the first scan of the left list is black and white; else refuses and returns 0.
int GrauStufenTest();
// The two batch tools over every scan of the left list, last scan first. Both rewrite
// scans in place: while another running instance holds the open project, a list with a
// scan of that project is refused with a message (the OK button reads "Abbruch") and false
// is returned; otherwise true. Scans that could not be written are named afterwards, each
// with its reason, in one message.
bool AllePixelEntfernen();
bool AlleBilderBeschneiden();

}  // namespace Tools
