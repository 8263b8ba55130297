#pragma once

#include <string>

#include "platform/gui/events.h"

// What the main window does when it is used: the menu commands, the buttons and sliders of
// the stage panel, the enabling of the menu items and the recent-projects submenu.

// The stage the last panel swap saw (WechslePanels).
inline int StufeVorher = 0;

// Swaps the stage panel and the thumbnail scroller when Stufe changed since the last call.
// Every canvas redraw calls it before it draws anything.
void WechslePanels();

namespace MDI {

// Hands the menu and gadget events of the main window to the functions below and installs
// the calls of the project model into them (recent projects, compaction slider, menus).
void InstalliereMenues();

// Runs the command of the current menu event (its tag is the event's data) behind the
// common prelude: help texts reloaded, settings saved, rectangles cleared, score mode off,
// canvas scrolled to its top, the item's text in the stage panel's title.
void CheckMenus();
// Handles a gadget action of the main window.
void Event(TEventSource* source);

// Enables and disables the menu items for the open project, the stage and the data path.
void EnableMenus();

// Steps the current page (a ring over 1..MaxSeiten); 0 keeps it and drops ArbeitsBild.
void HandleAsSeitenChanger(int delta);
// Steps the current line of stage 5 through the project's line IDs; 0 starts at "1A".
void HandleAsZeilenChanger(int delta);

// Sets the contrast sliders, their scale and labels and the current page's black and white
// points. kind 2: the white slider moved (it wins), any other: the black one.
void ChangeKontrastSlider(int kind, int schwarz, int weiss);

// Compaction slider (0..10 for 50..100 %, 11 off) from / into the project settings.
void SetzeKonzentrationsSlider();
void LeseKonzentrationsSlider();

// The recent projects: the four items of "letzte Projekte" and "Projekt1".."Projekt4" of
// "main.ini", most recent first.
void UpdateLetzteProjekte(const std::string& name);
void SetLetzteProjekte();
void SaveIniLetzteProjekte();

}  // namespace MDI
