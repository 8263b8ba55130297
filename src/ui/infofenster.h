#pragma once

#include "platform/gui/events.h"
#include "platform/gui/gui.h"

// The info window "Information über...": a picture, the version and a word of thanks. It
// greets the user at start (without its button) and closes by itself at the fourth tick of
// the 1 Hz timer; "About" shows it again with its "OK" button while the main window waits.
namespace InfoFenster {

inline TGadget* Window = nullptr;
inline TGadget* Panel = nullptr;
inline TGadget* Button = nullptr;  // "OK"; hidden until the first closing

// Builds the window, visible at once, centred over the main window, and hands its events
// (button, close box, the timer's fourth tick) to Event and Close.
void Start();
// Shows the window and disables the main window.
void Show();
// Enables the main window, hides the info window and shows its button.
void Close();
// Closes the window for its button or the window itself; anything else is ignored.
void Event(TEventSource* source);

}  // namespace InfoFenster
