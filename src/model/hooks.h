#pragma once

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

// Calls from the project model up into the layers above it (menus, sliders, the PDF
// settings, the pictures of the imaging layer, the saving queue). The shell installs them
// at start-up; until then, and in tests, they do nothing (BeendeProzess ends the process).
namespace ModelHooks {

// Settings files.
inline std::function<void()> SetLetzteProjekte = [] {};          // fill the recent-projects items
inline std::function<void()> SetzeKonzentrationsSlider = [] {};  // slider from ProjektIni
inline std::function<void()> DocumentSaveToIni = [] {};          // PDF keys into ProjektIni
inline std::function<void()> DocumentReadFromIni = [] {};        // PDF keys from ProjektIni
// Ends the process at once (declined version question: code -1, nothing written). No exit
// handlers or destructors of globals run: the detached saving thread may still be waiting on
// its queue, which must not be torn down under it. _Exit skips the leak checker's exit
// handler, so a sanitizer build runs the check here (a leak ends the process with its code).
inline std::function<void(int)> BeendeProzess = [](int code) {
  std::fflush(nullptr);
#if defined(__SANITIZE_ADDRESS__)
  __lsan_do_leak_check();
#endif
  std::_Exit(code);
};

// Opening a project, in the order OeffneProjekt calls them.
inline std::function<void(const std::string&)> UpdateLetzteProjekte = [](const std::string&) {};
// ProjektReset, first: thumbnails, ArbeitsBild, AnzeigeBild, the saving queue emptied (its
// pictures dropped unsaved), the skew strips and CanvasBild released.
inline std::function<void()> LeereBilder = [] {};
// ProjektReset, after the model's own reset: Zoom 0, PDFDialogOffen 0, the thumbnail
// scroll slider hidden, VorschauScroll and VorschauOffset 0.
inline std::function<void()> LeereAnsicht = [] {};
inline std::function<void()> EnableMenus = [] {};
inline std::function<void()> ZeigeProjektInfo = [] {};
inline std::function<void(int)> ErzeugeVorschau = [](int) {};
inline std::function<void(const std::string&)> SetStatusText = [](const std::string&) {};

}  // namespace ModelHooks
