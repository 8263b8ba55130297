#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "fixtures/model_haken.h"
#include "imaging/saving.h"
#include "imaging/state.h"
#include "imaging/vorschau.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/progress.h"
#include "model/projekt.h"
#include "model/records.h"
#include "model/settings.h"
#include "model/texte.h"
#include "pdf/document.h"
#include "pdf/pdf.h"
#include "platform/core/services.h"
#include "platform/gui/events.h"
#include "platform/gui/gui.h"
#include "ui/ereignisse.h"
#include "ui/handler.h"
#include "ui/hauptprogramm.h"
#include "ui/infofenster.h"
#include "ui/mdi.h"
#include "ui/pdf_fenster.h"
#include "ui/tools.h"
#include "ui/zeichnen.h"
#include "ui_test_hilfen.h"

// The program as the tests of one suite see it: started in an empty home folder, and ended
// again afterwards so that whatever runs next, in this process, finds the process as it was
// before: no timers, hooks, windows or saving thread of ours, no open project, the start
// values of the globals, the environment and the current folder as they were, and the home
// folder gone.
namespace programm {

namespace detail {

struct Umgebung {
  std::optional<std::string> wert;
};

// The calls up into the shell as the process has them before any start installs them.
struct Haken {
  fixtures::ModelHaken model;
  fixtures::Gemerkt andere{ProgressWaiter,
                           VorschauHooks::CanvasPanelBreite,
                           VorschauHooks::SeiteFertig,
                           VorschauHooks::ZeigeMoveSlider,
                           Document::FeldGeaendert,
                           Document::FensterZeigen,
                           PdfHooks::WarteAufSystemEreignis,
                           PdfHooks::VersteckeSwitchPanel};

  void ZurueckSetzen() const {
    model.ZurueckSetzen();
    andere.ZurueckSetzen();
  }
};

struct Zustand {
  bool laeuft = false;
  std::string heim;
  std::string ordner;  // the current folder before the first start
  Umgebung home, data, config, documents;
  std::optional<Haken> haken;  // taken before the first start
  bool gemerkt = false;
};

inline Zustand& Lauf() {
  static Zustand z;
  return z;
}

inline Umgebung Merke(const char* name) {
  const char* v = getenv(name);
  return {v ? std::optional<std::string>(v) : std::nullopt};
}

inline void Setze(const char* name, const Umgebung& u) {
  if (u.wert)
    setenv(name, u.wert->c_str(), 1);
  else
    unsetenv(name);
}

}  // namespace detail

// No project open, the idle view: the globals of the project and the views at their start
// values (the ProjektReset of the model, then what only a new process would give).
inline void OhneProjekt() {
  ProjektReset();
  ProjektPfad.clear();
  ProjektName.clear();
  SeitenPrefix.clear();
  SeitenExt.clear();
  OriginalBytes = 0;
  TSeitenInfo::MaxSeiten = 0;
  TSeitenInfo::Seite.fill(nullptr);
  TRect::Liste.clear();
  AktSeite = 0;
  AktZeilenID.clear();
  Stufe = 0;
  MausModus = 0;
  PartiturModus = 0;
  ZoomStufe = 1;
  Zoom = 1;
  Fortschritt = 0;
  FortschrittText.clear();
  NoRedraw = 0;
  RuheBis = 0;
  KontrastZeit = 0;
  KontrastAufschub = 0;
  VorschauScroll = 0;
  VorschauOffset = 0;
  VorschauSeite = 0;
  VorschauBusy = 0;
  GanzesProjekt = 0;
  VorschauErzwingen = 0;
  PDFDialogOffen = 0;
  PDFName.clear();
  PDFGroesse.clear();
}

// A new empty home folder (LeeresHeim) for the tests of a suite; the environment and the
// current folder are noted the first time, for HeimWeg.
inline const std::string& NeuesHeim(const std::string& praefix) {
  detail::Zustand& z = detail::Lauf();
  if (!z.gemerkt) {
    z.gemerkt = true;
    z.ordner = std::filesystem::current_path().string();
    z.home = detail::Merke("HOME");
    z.data = detail::Merke("XDG_DATA_HOME");
    z.config = detail::Merke("XDG_CONFIG_HOME");
    z.documents = detail::Merke("XDG_DOCUMENTS_DIR");
  }
  z.heim = LeeresHeim(praefix);
  return z.heim;
}

// The home folder removed; the environment and the current folder as they were.
inline void HeimWeg() {
  detail::Zustand& z = detail::Lauf();
  if (!z.gemerkt) return;
  if (!z.ordner.empty() && chdir(z.ordner.c_str()) != 0) ADD_FAILURE() << z.ordner;
  detail::Setze("HOME", z.home);
  detail::Setze("XDG_DATA_HOME", z.data);
  detail::Setze("XDG_CONFIG_HOME", z.config);
  detail::Setze("XDG_DOCUMENTS_DIR", z.documents);
  if (!z.heim.empty()) {
    std::error_code fehler;
    std::filesystem::remove_all(z.heim, fehler);
  }
  z.heim.clear();
}

// Ends the program that Starte started, if one runs.
inline void Beende() {
  detail::Zustand& z = detail::Lauf();
  if (!z.laeuft) return;
  z.laeuft = false;
  StoppeSpeicherThread();
  OhneProjekt();
  LeereSpeicherListe();
  RemoveHookFunction(EreignisHookNummer);
  RemoveHookFunction(Document::FeldHookNummer);
  EreignisHookNummer = Document::FeldHookNummer = 0;
  FreeTimer(Timer60);
  FreeTimer(Timer1);
  Timer60 = Timer1 = nullptr;
  for (TGadget* fenster : {Tools::Window, InfoFenster::Window, Document::Window, MDI::Window})
    FreeGadget(fenster);
  Tools::Window = InfoFenster::Window = Document::Window = MDI::Window = nullptr;
  MDI::CanvasPanel = MDI::Canvas = nullptr;
  MDI::Gadget.fill(nullptr);
  Document::Gadget.fill(nullptr);
  Fenster::Document = Fenster::InfoFenster = Fenster::Tools = nullptr;
  Handler::ZeichneAlles = nullptr;
  Handler::MDIEvent = nullptr;
  Handler::MDICheckMenus = nullptr;
  Handler::DocumentEvent = nullptr;
  Handler::DocumentLostFocus = nullptr;
  Handler::ToolsEvent = nullptr;
  Handler::ToolsEventGadgetSelect = nullptr;
  Handler::ToolsLostFocus = nullptr;
  Handler::ToolsClose = nullptr;
  Handler::InfoFensterEvent = nullptr;
  Handler::InfoFensterClose = nullptr;
  Handler::MausCheck = nullptr;
  Handler::HooverErfolg = nullptr;
  Handler::EntferneRect = nullptr;
  Handler::EntferneBeschneideRect = nullptr;
  HookUhr = nullptr;
  Events().Clear();
  Texte::t.fill("");
  LetzterInfoText.clear();
  LetzterHilfeText.clear();
  DatenPfad.clear();
  AppDataDir.clear();
  DocsDir.clear();
  NotenDir.clear();
  DefaultScriptedServices() = ScriptedServices();
  if (z.haken) z.haken->ZurueckSetzen();
  HeimWeg();
}

// The process's last word: a program still running is ended.
class Ende : public ::testing::Environment {
 public:
  void TearDown() override {
    Beende();
    HeimWeg();
  }
};
inline ::testing::Environment* const kEnde = ::testing::AddGlobalTestEnvironment(new Ende);

// Ends a program of an earlier suite, then starts the program afresh in a new empty home
// folder; that folder.
inline const std::string& Starte(const std::string& praefix) {
  detail::Zustand& z = detail::Lauf();
  Beende();
  if (!z.haken) z.haken.emplace();
  NeuesHeim(praefix);
  z.laeuft = true;
  ProgrammStart();
  return z.heim;
}

}  // namespace programm
