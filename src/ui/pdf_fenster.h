#pragma once

#include <array>
#include <optional>
#include <string>

#include "pdf/document.h"
#include "platform/gui/events.h"
#include "platform/gui/gui.h"

// The PDF settings window "Einstellungen": sheet size and margins on a sketch of a sheet,
// quality, squeeze, placement, the line counts of the nine sheets, the sequence text and
// the sheet preview. Built hidden at start-up; Document::Show brings it up. Its widgets
// mirror the field table Document::Feld both ways: the program writes the table (the
// widget follows through FeldGeaendert), the user's edits go into the table as they are
// emitted.
namespace Document {

inline TGadget* Window = nullptr;
inline std::array<TGadget*, kGadgets> Gadget{};
// The handle of the hook that copies the user's edits into the field table.
inline int FeldHookNummer = 0;

// Builds the window and its gadgets (hidden), installs its handlers and hooks.
void Start();
// Gives a gadget another height, keeping its position and width.
void SetGadgetHeight(TGadget* gadget, int height);
// A number field (a single-line text field, 18 pixels high) in slot id of Gadget.
TGadget* CreateZahlenGadget(int x, int y, int width, int id, int value, TGadget* group = nullptr);
// Key filter of the number fields: they take any text; leaving them makes it a number.
int NurZahlen(const TEvent& event, void* context);
// Key filter of the sequence text area.
int NurZeilenIDs(const TEvent& event, void* context);
// The actions of the window's gadgets and its close request.
void Event(TEventSource* source);
// A number field lost the focus: its number is clamped into its range and written back.
void LostFocus(TEventSource* source);

// What the sequence filter does with one key, from the text, the caret (in characters)
// and the mode. Lets the key through or not; Delete gives the text to put in its place.
struct TTastenEntscheid {
  bool Durchlassen = true;
  std::optional<std::string> NeuerText;
};
TTastenEntscheid SequenzTaste(int eventId, int code, const std::string& text, int caret,
                              bool seitenModus);

}  // namespace Document
