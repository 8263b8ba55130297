#include "ui/hauptprogramm.h"

#include "imaging/pipeline.h"
#include "imaging/saving.h"
#include "imaging/state.h"
#include "imaging/vorschau.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/info_texte.h"
#include "model/progress.h"
#include "model/projekt.h"
#include "model/records.h"
#include "model/settings.h"
#include "model/texte.h"
#include "pdf/document.h"
#include "platform/canvas/program_fonts.h"
#include "platform/core/data_archive.h"
#include "platform/core/files.h"
#include "platform/core/system.h"
#include "platform/gui/events.h"
#include "platform/gui/gui.h"
#include "ui/bilder.h"
#include "ui/ereignisse.h"
#include "ui/infofenster.h"
#include "ui/maus.h"
#include "ui/mdi.h"
#include "ui/menue.h"
#include "ui/pdf_fenster.h"
#include "ui/tools.h"
#include "ui/zeichnen.h"

namespace {

void Startwerte() {
  ErstelleGlobaleTabellen();  // page table, line lists, rectangles, ProjektIni and MainIni
  Texte::t.fill("");
  MDI::Gadget.fill(nullptr);
  Stufe = 0;
  MausModus = 0;
  ZoomStufe = 1;
  Fortschritt = 0;
  FortschrittText.clear();
  NaechsterFortschrittZeichnen = 0;
  VorschauBreite = 252;
  Document::SetzeStartwerte();  // Quality 1, sheet 210 x 297 mm, margins 5 mm
}

void BilderUndSchriften() {
  ImgSchereW = LoadImage(DatenPfad + "schere_w.png");
  PixPfeil = LoadPixmapFromUrl(DatenPfad + "pfeil.png");
  IconsPfeile = LoadIconStrip(DatenPfad + "pfeile.png");
  PixInfobox = LoadPixmapFromUrl(DatenPfad + "Infobox.png");
  PixUp = LoadPixmapFromUrl(DatenPfad + "up.png");
  PixDown = LoadPixmapFromUrl(DatenPfad + "down.png");
  PixRechts = LoadPixmapFromUrl(DatenPfad + "rechts.png");
  PixOrdner = LoadPixmapFromUrl(DatenPfad + "ordner.png");
  PixMuell = LoadPixmapFromUrl(DatenPfad + "muell.png");
  Font36 = LoadImageFont(DatenPfad + "arial.ttf", 36, SMOOTHFONT);
  Font12 = LoadImageFont(DatenPfad + "arial.ttf", 12, SMOOTHFONT);
  Font11 = LoadImageFont(DatenPfad + "arial.ttf", 11, SMOOTHFONT);
}

// The calls of the lower layers up into the shell.
void HaengeEin() {
  ProgressWaiter = [] { WarteFortschritt(MillisecondTicks, SleepMillis, WaitSystemEvent); };
  ModelHooks::ZeigeProjektInfo = ZeigeProjektInfo;
  ModelHooks::SetStatusText = [](const std::string& text) { SetStatusText(MDI::Window, text); };
  ModelHooks::ErzeugeVorschau = ErzeugeVorschau;
  ModelHooks::LeereBilder = [] {
    LeereBilder();
    LeereRenderImages();
  };
  ModelHooks::LeereAnsicht = [] {
    // A project opens in the idle view. A batch tool reopens the project from whatever
    // stage the user was in; the rectangles and score mode of that stage belong to the old
    // page records and must not be stored over the new ones by the next page change.
    Stufe = 0;
    PartiturModus = 0;
    TRect::Liste.clear();
    HideGadget(MDI::Gadget[MDI::LABEL_PARTI_RESET]);
    Zoom = 0;
    PDFDialogOffen = 0;
    HideGadget(MDI::Gadget[MDI::SLID_MOVE]);
    VorschauScroll = 0;
    VorschauOffset = 0;
  };
  Document::InstallModelHooks();
  VorschauHooks::CanvasPanelBreite = [] { return GadgetWidth(MDI::CanvasPanel); };
  VorschauHooks::SeiteFertig = [] { HideGadget(MDI::Gadget[MDI::SLID_VERTIKAL]); };
  VorschauHooks::ZeigeMoveSlider = [] { ShowGadget(MDI::Gadget[MDI::SLID_MOVE]); };
  InstalliereMaus();
}

}  // namespace

void RichteOrdnerEin() {
  DatenPfad = "ZIP::Incbin::Daten.zip//";
  DocsDir = UserDocumentsDir() + ApiClass::Slash;
  AppDataDir = ApiClass::AppPfad();
  NotenDir = UserDocumentsDir() + ApiClass::Slash + "Noten/Velmora/";
  // Failures here report nothing: a viewer may hold the previous manual open.
  MakeDirectory(AppDataDir, 1);
  CopyFileContents(DatenPfad + "Anleitung.PDF", AppDataDir + "Anleitung.pdf");
  MakeDirectory(NotenDir, 1);
}

void ProgrammStart() {
  RegisterDataArchive();
  MakeProgramFolderCurrent();
  InitGui();
  Startwerte();
  RichteOrdnerEin();
  Texte::StartUp();
  BilderUndSchriften();
  LeereRenderImages();
  HaengeEin();

  MDI::InstalliereMenues();
  MDI::Start();
  InstalliereZeichnen();
  MDI::SetInfoText(65, {"0.9.16", ""});
  Document::Start();  // the PDF settings window, hidden
  InfoFenster::Start();
  Tools::Start();

  LadeMainIni();

  Timer60 = CreateTimer(60.0);
  Timer1 = CreateTimer(1.0);
  EreignisHookNummer = AddHookFunction(EmitEventHook, EreignisHook, nullptr, 0);
  StarteSpeicherThread();
}

void Hauptprogramm() {
  ProgrammStart();
  Ereignisschleife();
}

void Beenden() {
  FreeGadget(MDI::Canvas);
  SaveMyIni();
  // The saving thread removes every job, written or not, so the queue runs empty.
  while (TSaving::Liste.Count() > 0 && SpeicherThreadLaeuft()) SleepMillis(100);
  StoppeSpeicherThread();  // sets SpeicherStopp and waits for the thread's end
  ModelHooks::BeendeProzess(0);
}
