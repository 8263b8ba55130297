/*
 * Tests of the program's start, its main window and the event hook, each run on a program freshly
 * started by programm::Starte in a new empty home folder and ended by programm::Beende. They check
 * the folders, main.ini and manual written at start, where the windows open on the screen, a
 * sample of gadgets and menus, the MDI helpers, and how EreignisHook and BearbeiteEreignis handle
 * resizing, timer ticks, scrolling and mouse events. Many tests put recording lambdas into Handler
 * pointers or HookUhr. Beende sets those pointers back to null, so lambdas that capture a test's
 * locals are not called after the test. The last test checks that Beenden writes out the
 * background saving queue.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QScreen>
#include <QWindow>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "fixtures/bildschirm.h"
#include "imaging/saving.h"
#include "imaging/vorschau.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/progress.h"
#include "model/records.h"
#include "model/settings.h"
#include "model/texte.h"
#include "platform/core/data_archive.h"
#include "platform/core/files.h"
#include "platform/core/system.h"
#include "platform/gui/gui_p.h"
#include "ui/ereignisse.h"
#include "ui/handler.h"
#include "ui/hauptprogramm.h"
#include "ui/infofenster.h"
#include "ui/mdi.h"
#include "ui/pdf_fenster.h"
#include "ui/programm_start.h"
#include "ui/tools.h"
#include "ui_test_hilfen.h"

namespace {

namespace fs = std::filesystem;

// The program started afresh for every test, in an empty home folder, and ended after it.
class Programm : public ::testing::Test {
 protected:
  // Starte first ends any program still running, then starts a new one and returns its home
  // folder; the string is the prefix LeeresHeim gets for that folder.
  void SetUp() override { home_ = programm::Starte("velmora-ui"); }
  // Frees the timers, hooks and windows and clears the handlers and globals, then HeimWeg restores
  // the environment and the folder noted at the first start and removes the home folder.
  void TearDown() override { programm::Beende(); }
  std::string home_;
};

TEST_F(Programm, FirstStartCreatesTheFoldersMainIniAndTheManual) {
  EXPECT_EQ(AppDataDir, home_ + "/.local/share/Tarnholt/Velmora/");
  EXPECT_EQ(DocsDir, UserDocumentsDir() + "/");
  EXPECT_EQ(NotenDir, UserDocumentsDir() + "/Noten/Velmora/");
  // rfind from position 0 is a prefix test: it passes only if NotenDir starts with the test's home
  // folder, so the start never writes into the real documents folder.
  EXPECT_EQ(NotenDir.rfind(home_, 0), 0u) << NotenDir;
  // FileKind gives 2 for the folders here, and 1 for plain files in the last test.
  EXPECT_EQ(FileKind(AppDataDir), 2);
  EXPECT_EQ(FileKind(NotenDir), 2);
  EXPECT_EQ(DatenPfad, "ZIP::Incbin::Daten.zip//");

  const std::string ini = Lies(AppDataDir + "main.ini");
  EXPECT_NE(ini.find("[General]"), std::string::npos) << ini;
  EXPECT_NE(ini.find("Projekt1="), std::string::npos) << ini;
  // The key is written to the file, but its value is empty because no project has been opened yet.
  EXPECT_EQ(MainIni->Get("General", "Projekt1"), "");

  const std::string handbuch = Lies(AppDataDir + "Anleitung.pdf");
  ASSERT_GT(handbuch.size(), 1000u);
  EXPECT_EQ(handbuch.substr(0, 5), "%PDF-");
  // CopyFileContents returns 1 on success; the copy is made straight from the embedded archive, so
  // the manual can be compared with its source.
  ASSERT_EQ(CopyFileContents(DatenPfad + "ANLEITUNG.pdf", home_ + "/kopie.pdf"), 1);
  EXPECT_TRUE(handbuch == Lies(home_ + "/kopie.pdf"));  // the archive's copy, byte for byte

  EXPECT_EQ(Texte::t[65], "  aktuelle Version: *0*");  // the help texts are loaded
  EXPECT_EQ(Stufe, 0);
  EXPECT_EQ(SeitenPrefix, "");
  ASSERT_NE(Timer60, nullptr);
  ASSERT_NE(Timer1, nullptr);
  // The saving thread is running after the start; Beende stops it again through
  // StoppeSpeicherThread.
  EXPECT_TRUE(SpeicherThreadLaeuft());
}

// Beende returns to the folder noted the first time NeuesHeim ran, so the test must leave "/" as
// the current folder before Starte for the change to show.
TEST_F(Programm, TheStartMakesTheProgramsFolderCurrent) {
  // Ending the program goes back to the folder the tests started in, which may be the
  // program's own: so the program is ended first, then started from elsewhere.
  programm::Beende();
  fs::current_path("/");  // started from elsewhere
  // If the program's folder were "/", the final check would pass whether or not the start changed
  // folders.
  ASSERT_NE(ProgramFolder(), "/");
  // The fixture's TearDown calls Beende again afterwards; that is allowed because Starte sets the
  // running flag once more.
  programm::Starte("velmora-ui");
  EXPECT_EQ(fs::current_path().string(), ProgramFolder());
}

TEST_F(Programm, EveryStartReplacesTheManual) {
  const std::string pfad = AppDataDir + "Anleitung.pdf";
  const std::string original = Lies(pfad);
  // A short text stands in for an outdated manual; trunc throws away the real PDF first.
  std::ofstream(pfad, std::ios::binary | std::ios::trunc) << "eine alte Fassung";
  // Calling only the folder setup, with no full restart, is enough to put the archive's copy back.
  RichteOrdnerEin();
  EXPECT_TRUE(Lies(pfad) == original);
}

TEST_F(Programm, MainWindowTitleSizeAndBoxes) {
  ASSERT_NE(MDI::Window, nullptr);
  EXPECT_EQ(GadgetText(MDI::Window), "Tarnholt Velmora VevurAzarize Beta-Version: 0.9.16");
  EXPECT_EQ(GadgetWidth(MDI::Window), 1150);
  EXPECT_EQ(GadgetHeight(MDI::Window), 725);
  // The version also appears in the title above; the label takes it in place of the *0* of help
  // text 65.
  EXPECT_EQ(GadgetText(MDI::Gadget[MDI::LABEL_INFO]), "  aktuelle Version: 0.9.16");
  // AlsLabelText turns help text 0 into the label's form; the find below makes sure the text is
  // not empty.
  EXPECT_EQ(GadgetText(MDI::Gadget[MDI::LABEL_HELP]), AlsLabelText(Texte::t[0]));
  EXPECT_NE(GadgetText(MDI::Gadget[MDI::LABEL_HELP]).find("\n \n Zuerst ein Projekt"),
            std::string::npos);
}

// On whatever screen the platform has (CTest runs this on screens of common sizes as
// well): every window lies inside the screen's usable area, at its own place where it fits
// there; the main window's bars and stage panel stay in sight; the PDF settings window and
// the assistant stay above the main window, as the info window does.
TEST_F(Programm, WindowsOpenInsideTheScreenAndStayAboveTheMainWindow) {
  // Fails at once unless the screen was set up as the fixture expects, because every position
  // below depends on the available area.
  ASSERT_NO_FATAL_FAILURE(fixtures::PruefeKonfiguriertenBildschirm());
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  const auto widget = [](TGadget* g) -> QWidget* { return gui_detail::Impl(g)->widget; };
  // FUER_BEIDES and 1 make the document and tools windows visible, so all four windows can be
  // checked; processEvents lets them be placed.
  Document::Show(Document::FUER_BEIDES);
  Tools::Show(1);
  QApplication::processEvents();
  const struct {
    TGadget* fenster;
    QPoint ort;  // where it opens when it fits; (-1, -1): centred over the main window
  } faelle[] = {{MDI::Window, {500, 100}},
                {InfoFenster::Window, {-1, -1}},
                {Document::Window, {800, 500}},
                {Tools::Window, {800, 500}}};
  for (const auto& f : faelle) {
    QWidget* w = widget(f.fenster);
    SCOPED_TRACE(w->windowTitle().toStdString());
    ASSERT_TRUE(w->isVisible());
    const QRect rahmen = w->frameGeometry();
    EXPECT_TRUE(area.contains(rahmen))
        << rahmen.x() << "," << rahmen.y() << " " << rahmen.width() << "x" << rahmen.height();
    // The fixed place is only expected when a frame of that size fits there; on smaller screens
    // only containment is checked, and (-1, -1) skips the check.
    if (f.ort.x() >= 0 && area.contains(QRect(f.ort, rahmen.size()))) {
      EXPECT_EQ(w->pos(), f.ort);
    }
    if (f.fenster != MDI::Window) {
      ASSERT_NE(w->windowHandle(), nullptr);
      // A transient parent of the main window, together with a type other than Qt::Window, keeps
      // the window above the main window.
      EXPECT_EQ(w->windowHandle()->transientParent(), widget(MDI::Window)->windowHandle());
      EXPECT_NE(w->windowType(), Qt::Window) << "a dialog or tool window, kept above";
    }
  }
  // The client area keeps its size and scrolls where the screen is smaller; the menu bar,
  // the status bar and the stage panel's corner lie on the screen.
  EXPECT_EQ(GadgetWidth(MDI::Window), 1150);
  // The size asked for stays 1150x725 even on a small screen; the rest of the test checks that the
  // bars still lie within the visible area.
  EXPECT_EQ(GadgetHeight(MDI::Window), 725);
  gui_detail::Gadget* haupt = gui_detail::Impl(MDI::Window);
  for (QWidget* leiste : {static_cast<QWidget*>(haupt->bar), static_cast<QWidget*>(haupt->status)})
    EXPECT_TRUE(area.contains(QRect(leiste->mapToGlobal(QPoint(0, 0)), leiste->size())));
  const QWidget* stufen = widget(MDI::Gadget[MDI::SWITCH_PANEL]);
  // The panel's geometry is relative to its parent, so its top-left is mapped through the parent
  // to screen coordinates.
  EXPECT_TRUE(area.contains(
      QRect(stufen->parentWidget()->mapToGlobal(stufen->geometry().topLeft()), stufen->size())));
}

TEST_F(Programm, SampleOfGadgets) {
  const struct {
    int id;
    const char* text;  // nullptr: not checked
    int x, y, w, h;
    bool sichtbar;
  } faelle[] = {
      {MDI::SWITCH_PANEL, nullptr, 10, 10, 235, 210, false},
      {MDI::LABEL_SWITCH, "Headline", 0, 5, 190, 15, true},
      {MDI::BUTTON_UP, "+", 140, 25, 30, 26, true},
      {MDI::LABEL_ID, "Seite 1", 45, 27, 90, 20, true},
      {MDI::BUTTON_DREH, "180°    ", 110, 120, 80, 30, true},
      {MDI::BUTTON_90, "Querformat ", 10, 120, 80, 30, true},
      {MDI::BUTTON_PARTITUR, "Partitur-Mode", 10, 95, 160, 30, true},
      {MDI::KONTRAST_PANEL, nullptr, 0, 80, 180, 120, false},
      {MDI::GRAU_BEREICH, "", 13, 55, 156, 20, true},  // black point 5 from the start
      {MDI::SLID_SCHWARZ, nullptr, 5, 75, 170, 20, true},
      {MDI::PANEL_KONZENT, nullptr, 0, 130, 210, 80, true},
      {MDI::LABEL_KONZENT, "Verdichten: AUS", 5, 0, 180, 20, true},
      {MDI::MOVE_PANEL, nullptr, 10, 40, 180, 80, true},
      {MDI::SLID_MOVE, nullptr, 10, 30, 160, 40, false},
      {MDI::SLID_VERTIKAL, nullptr, 875, 0, 19, 715, false},
      {MDI::LEFT_PANEL, nullptr, 5, 240, 240, 480, true},
      {MDI::LABEL_INFO, nullptr, 5, 30, 230, 120, true},
      {MDI::LABEL_HELP, nullptr, 5, 190, 230, 280, true},
  };
  // Each row gives the gadget's place relative to its group, its size and its visibility right
  // after the start, in the idle view.
  for (const auto& f : faelle) {
    TGadget* g = MDI::Gadget[size_t(f.id)];
    ASSERT_NE(g, nullptr) << f.id;
    if (f.text) {
      EXPECT_EQ(GadgetText(g), f.text) << f.id;
    }
    EXPECT_EQ(GadgetX(g), f.x) << f.id;
    EXPECT_EQ(GadgetY(g), f.y) << f.id;
    EXPECT_EQ(GadgetWidth(g), f.w) << f.id;
    EXPECT_EQ(GadgetHeight(g), f.h) << f.id;
    EXPECT_EQ(GadgetVisible(g), f.sichtbar) << f.id;
  }
  // The contrast panel sits inside the switch panel, which is why its place (0, 80) is counted
  // from the switch panel.
  EXPECT_EQ(GadgetGroup(MDI::Gadget[MDI::KONTRAST_PANEL]), MDI::Gadget[MDI::SWITCH_PANEL]);
  EXPECT_EQ(GadgetGroup(MDI::Canvas), MDI::CanvasPanel);
  EXPECT_EQ(GadgetWidth(MDI::CanvasPanel), 895);
  EXPECT_EQ(GadgetWidth(MDI::Canvas), 892);
  EXPECT_EQ(GadgetHeight(MDI::Canvas), 1800);
  EXPECT_EQ(SliderValue(MDI::Gadget[MDI::SLID_KONZENT]), 11);  // set to 12, read back
  EXPECT_EQ(SliderValue(MDI::Gadget[MDI::SLID_MOVE]), 0);
}

// Each menu item carries its own gadget index as its tag, so a menu event leads straight back to
// the entry in MDI::Gadget.
TEST_F(Programm, MenusWithTheirTagsAndSlots) {
  const struct {
    int id;
    const char* text;
  } faelle[] = {
      {MDI::MENU_NEU, "Neues Projekt"},
      {MDI::MENU_OPEN, "Projekt öffnen"},
      {MDI::MENU_LAST, "letzte Projekte"},
      {MDI::MENU_LAST1, ""},
      {MDI::MENU_LAST4, ""},
      {MDI::MENU_SAVE_BLATT, "PDF Erstellen aus Seiten"},
      {MDI::MENU_SAVE, "PDF Erstellen aus Zeilen"},
      {MDI::MENU_HAND_VOR, "1. Umdrehen und Zuschneiden"},
      {MDI::MENU_HAND_WINKEL, "2. Neigung korrigieren"},
      {MDI::MENU_HAND_REIN, "3. Kontrast und Reinigen"},
      {MDI::MENU_H_ZEIL_FIND, "4. Zeilen finden"},
      {MDI::MENU_H_ZEIL_BEARB, "5. Zeile kürzen"},
      {MDI::MENU_RECHNEN, "Gesamten Projekt berechnen"},
      {MDI::MENU_DOCUM, "PDF Document Settings"},
      {MDI::MENU_PIXELF, "Pixelfehler entfernen"},
      {MDI::MENU_SCRUMPF, "Bilder grob beschneiden"},
  };
  for (const auto& f : faelle) {
    TGadget* item = MDI::Gadget[size_t(f.id)];
    ASSERT_NE(item, nullptr) << f.id;
    EXPECT_EQ(MenuText(item), f.text) << f.id;
    EXPECT_EQ(MenuTag(item), f.id);
  }
  EXPECT_EQ(MenuText(MDI::Gadget[MDI::FILE_MENU]), "Projekt");
  EXPECT_EQ(MenuTag(MDI::Gadget[MDI::FILE_MENU]), 0);  // the menus carry tag 0
  EXPECT_EQ(MenuText(MDI::Gadget[MDI::EDIT_MENU]), "Bearbeiten");
  EXPECT_EQ(MenuText(MDI::Gadget[MDI::TOOLS_MENU]), "Tools");
  // The recent-project entries are children of the "letzte Projekte" submenu.
  EXPECT_EQ(GadgetGroup(MDI::Gadget[MDI::MENU_LAST2]), MDI::Gadget[MDI::MENU_LAST]);
  // These entries were never created; index 0 is also empty, so a tag of 0, as on the menus, finds
  // no item.
  for (const int ohne :
       {MDI::MENU_EXIT, MDI::MENU_ABOUT, MDI::MENU_ANLEITUNG, MDI::MENU_CLOSE, MDI::BUTTON_UNDO, 0})
    EXPECT_EQ(MDI::Gadget[size_t(ohne)], nullptr) << ohne;
}

TEST_F(Programm, HelpersColoursSlidersAndShowHide) {
  // Argument 1 gives the full range, black 0 to white 255; argument 0 gives the start range of 5
  // to 250 checked below.
  MDI::ManipulateSliders(1);
  EXPECT_EQ(GadgetText(MDI::Gadget[MDI::LABEL_WEISS]), "Weiß=255");
  EXPECT_EQ(GadgetText(MDI::Gadget[MDI::LABEL_SCHWARZ]), "Schwarz=0");
  EXPECT_EQ(GadgetX(MDI::Gadget[MDI::WEISS_BEREICH]), 160);
  EXPECT_EQ(GadgetWidth(MDI::Gadget[MDI::GRAU_BEREICH]), 150);
  MDI::ManipulateSliders(0);
  EXPECT_EQ(SliderValue(MDI::Gadget[MDI::SLID_SCHWARZ]), 5);
  EXPECT_EQ(SliderValue(MDI::Gadget[MDI::SLID_WEISS]), 250);
  EXPECT_EQ(GadgetText(MDI::Gadget[MDI::LABEL_WEISS]), "Weiß=250");
  EXPECT_EQ(GadgetX(MDI::Gadget[MDI::GRAU_BEREICH]), 90);

  // A gadget in both lists ends up hidden because the hide list is applied after the show list.
  MDI::ShowHideGadgets({MDI::KONTRAST_PANEL, MDI::SLID_MOVE}, {MDI::SLID_MOVE});
  EXPECT_TRUE(GadgetVisible(MDI::Gadget[MDI::KONTRAST_PANEL]));
  EXPECT_FALSE(GadgetVisible(MDI::Gadget[MDI::SLID_MOVE]));  // the hide list comes last
  // Hides the contrast panel again so the view matches the start state.
  MDI::ShowHideGadgets({}, {MDI::KONTRAST_PANEL});

  // The first argument turns the listed menu items off (0) or on (1).
  MDI::SwitchMenus(0, {MDI::MENU_SAVE, MDI::MENU_RECHNEN});
  EXPECT_FALSE(GadgetEnabled(MDI::Gadget[MDI::MENU_SAVE]));
  EXPECT_FALSE(GadgetEnabled(MDI::Gadget[MDI::MENU_RECHNEN]));
  MDI::SwitchMenus(1, {MDI::MENU_SAVE, MDI::MENU_RECHNEN});
  EXPECT_TRUE(GadgetEnabled(MDI::Gadget[MDI::MENU_SAVE]));
}

TEST_F(Programm, ResizingWidensTheCanvasWhichStays1800High) {
  int zeichnungen = 0;
  Handler::ZeichneAlles = [&] { ++zeichnungen; };
  // 350 wider and 175 higher than the start size of 1150x725, so each value below is its start
  // value plus 350 or 175, while the left panel keeps its size.
  SetGadgetShape(MDI::Window, GadgetX(MDI::Window), GadgetY(MDI::Window), 1500, 900);
  // Lets the resize arrive, so the window's layout has run before the sizes are read.
  PeekNextEvent();
  EXPECT_EQ(GadgetWidth(MDI::CanvasPanel), 895 + 350);
  EXPECT_EQ(GadgetHeight(MDI::CanvasPanel), 720 + 175);
  EXPECT_EQ(GadgetWidth(MDI::Canvas), 892 + 350);
  EXPECT_EQ(GadgetHeight(MDI::Canvas), 1800);
  EXPECT_EQ(GadgetX(MDI::Gadget[MDI::SLID_VERTIKAL]), 875 + 350);
  EXPECT_EQ(GadgetHeight(MDI::Gadget[MDI::SLID_VERTIKAL]), 715 + 175);
  EXPECT_EQ(GadgetX(MDI::Gadget[MDI::LEFT_PANEL]), 5);
  EXPECT_EQ(GadgetWidth(MDI::Gadget[MDI::LEFT_PANEL]), 240);
  EXPECT_EQ(GadgetHeight(MDI::Gadget[MDI::LEFT_PANEL]), 480);

  // The event hook gave the scroll bar the window's height less 25 out of 1750.
  TEvent groesse;
  groesse.id = WindowSize;
  groesse.source = MDI::Window;
  zeichnungen = 0;
  // The hook handles a WindowSize event itself, redraws once and passes nothing on.
  EXPECT_FALSE(EreignisHook(EmitEventHook, groesse, nullptr).has_value());  // swallowed
  EXPECT_EQ(zeichnungen, 1);
  TGadget* bar = MDI::Gadget[MDI::SLID_VERTIKAL];
  SetSliderValue(bar, 5000);
  // At a height of 900 the page is 900 - 25 = 875 out of 1750, so asking for 5000 is clamped to
  // 1750 - 875 = 875.
  EXPECT_EQ(SliderValue(bar), 1750 - (900 - 25));
  EXPECT_EQ(VorschauBreite, 360);  // the canvas panel is wider than 1200 in the idle view

  // Never smaller than the start size.
  SetGadgetShape(MDI::Window, GadgetX(MDI::Window), GadgetY(MDI::Window), 800, 500);
  // The window refuses to go below 1150x725, and the canvas goes back to 892 wide.
  PeekNextEvent();
  EXPECT_EQ(GadgetWidth(MDI::Window), 1150);
  EXPECT_EQ(GadgetHeight(MDI::Window), 725);
  EXPECT_EQ(GadgetWidth(MDI::Canvas), 892);
  EXPECT_EQ(GadgetHeight(MDI::Canvas), 1800);
  EreignisHook(EmitEventHook, groesse, nullptr);
  // The 895-wide canvas panel is not wider than 1200, so the thumbnails get the narrower width of
  // 252.
  EXPECT_EQ(VorschauBreite, 252);
  // In stage 2 the resize leaves VorschauBreite at 252; in stage 4 the same size gives 360 again.
  Stufe = 2;  // only the idle view and stage 4 adapt the thumbnails
  SetGadgetShape(MDI::Window, GadgetX(MDI::Window), GadgetY(MDI::Window), 1500, 900);
  EreignisHook(EmitEventHook, groesse, nullptr);
  EXPECT_EQ(VorschauBreite, 252);
  Stufe = 4;
  EreignisHook(EmitEventHook, groesse, nullptr);
  EXPECT_EQ(VorschauBreite, 360);
  // Puts the window back to its start size and lets the hook adjust to it.
  SetGadgetShape(MDI::Window, GadgetX(MDI::Window), GadgetY(MDI::Window), 1150, 725);
  EreignisHook(EmitEventHook, groesse, nullptr);
}

// A fixed clock in HookUhr makes the 100 ms rule testable: each redraw calls ZeichneAlles twice,
// and the next one must come more than 100 ms later.
TEST_F(Programm, HookRedrawsForTheProgressAtMostEvery100MsTwice) {
  uint32_t jetzt = 10'000;
  HookUhr = [&] { return jetzt; };
  int zeichnungen = 0;
  Handler::ZeichneAlles = [&] { ++zeichnungen; };
  // Zero lets the first tick with progress redraw at once.
  NaechsterFortschrittZeichnen = 0;
  TEvent tick;
  tick.id = TimerTick;
  tick.source = Timer60;
  tick.data = 7;

  Fortschritt = 0;
  // With Fortschritt at 0 the tick redraws nothing but is still passed on.
  EXPECT_TRUE(EreignisHook(EmitEventHook, tick, nullptr).has_value());
  EXPECT_EQ(zeichnungen, 0);
  Fortschritt = 0.5;  // no box, but the redraws run
  EreignisHook(EmitEventHook, tick, nullptr);
  EXPECT_EQ(zeichnungen, 2);
  jetzt += 50;
  EreignisHook(EmitEventHook, tick, nullptr);
  // 10000 + 50 + 50 is 100 ms after the last redraw, which is not yet past it; one more
  // millisecond, at 10101, gives two more redraws.
  jetzt += 50;  // exactly 100 ms: not past yet
  EreignisHook(EmitEventHook, tick, nullptr);
  EXPECT_EQ(zeichnungen, 2);
  jetzt += 1;
  const auto weiter = EreignisHook(EmitEventHook, tick, nullptr);
  EXPECT_EQ(zeichnungen, 4);
  ASSERT_TRUE(weiter.has_value());
  EXPECT_EQ(weiter->data, 7);  // ticks pass on unchanged
  // NoRedraw stops the redraws even 500 ms later.
  NoRedraw = 1;
  jetzt += 500;
  EreignisHook(EmitEventHook, tick, nullptr);
  EXPECT_EQ(zeichnungen, 4);
}

TEST_F(Programm, ScrollBarAndWheelMoveTheCanvas) {
  int zeichnungen = 0;
  Handler::ZeichneAlles = [&] { ++zeichnungen; };
  TGadget* bar = MDI::Gadget[MDI::SLID_VERTIKAL];
  // A page of 700 out of 1750 leaves 1750 - 700 = 1050 as the highest value.
  SetSliderRange(bar, 700, 1750);  // values 0..1050

  TEvent zug;
  zug.id = GadgetAction;
  zug.source = bar;
  zug.data = 300;
  // Dragging the bar to 300 moves the canvas up by 300, keeps its height and redraws once; the
  // event is passed on.
  EXPECT_TRUE(EreignisHook(EmitEventHook, zug, nullptr).has_value());
  EXPECT_EQ(GadgetY(MDI::Canvas), -300);
  EXPECT_EQ(GadgetHeight(MDI::Canvas), 1800);
  EXPECT_EQ(zeichnungen, 1);

  SetSliderValue(bar, 300);
  TEvent rad;
  rad.id = MouseWheel;
  rad.source = MDI::Canvas;
  rad.data = -3;  // towards the user: down the page
  Stufe = 3;
  BearbeiteEreignis(rad);
  EXPECT_EQ(SliderValue(bar), 300);  // no wheel in stage 3
  Stufe = 2;
  // In stage 2 a wheel value of -3 moves the bar down by 60, from 300 to 360, and the canvas
  // follows.
  BearbeiteEreignis(rad);
  EXPECT_EQ(SliderValue(bar), 360);
  EXPECT_EQ(GadgetY(MDI::Canvas), -360);
  Stufe = 4;
  rad.data = 100;
  // 100 would move 2000 upwards from 360; the bar stops at 0 and the canvas at 0. Three redraws:
  // the drag and the two wheel moves.
  BearbeiteEreignis(rad);  // beyond the top: the canvas stays at the bar's end
  EXPECT_EQ(SliderValue(bar), 0);
  EXPECT_EQ(GadgetY(MDI::Canvas), 0);
  EXPECT_EQ(zeichnungen, 3);
}

TEST_F(Programm, MouseOnTheCanvas) {
  std::vector<std::string> spur;
  Handler::MausCheck = [&](int x, int y, int modus) {
    spur.push_back("Check " + std::to_string(x) + "," + std::to_string(y) + " " +
                   std::to_string(modus));
  };
  Handler::EntferneRect = [&](int x, int y) {
    spur.push_back("EntferneRect " + std::to_string(x) + "," + std::to_string(y));
  };
  Handler::EntferneBeschneideRect = [&](int y) {
    spur.push_back("EntferneBeschneideRect " + std::to_string(y));
  };
  TEvent e;
  e.source = MDI::Canvas;
  e.x = 40;
  e.y = 70;

  e.id = MouseDown;
  e.data = 1;
  // In the idle view a press does not change MausModus.
  BearbeiteEreignis(e);  // idle view: ignored
  EXPECT_EQ(MausModus, 0);
  Stufe = 4;
  BearbeiteEreignis(e);
  EXPECT_EQ(MausModus, 1);
  e.data = 2;  // right press: MausModus unchanged
  BearbeiteEreignis(e);
  EXPECT_EQ(MausModus, 1);
  e.id = MouseUp;
  // In stage 4 a right release removes the rectangle at x, y and then calls the check; stage 5
  // removes a crop rectangle by y only; stage 2 only calls the check.
  BearbeiteEreignis(e);  // right release: remove first, then the state machine
  Stufe = 5;
  BearbeiteEreignis(e);
  Stufe = 2;
  BearbeiteEreignis(e);
  e.data = 1;
  BearbeiteEreignis(e);
  EXPECT_EQ(MausModus, 3);
  e.id = MouseMove;
  Stufe = 0;
  BearbeiteEreignis(e);
  // The checks carry MausModus 1 until the left release in stage 2 sets it to 3, which the last
  // entry shows.
  EXPECT_EQ(spur, (std::vector<std::string>{"EntferneRect 40,70", "Check 40,70 1",
                                            "EntferneBeschneideRect 70", "Check 40,70 1",
                                            "Check 40,70 1", "Check 40,70 3"}));
  // Cleared here as well, although Beende also sets them to null in TearDown.
  Handler::MausCheck = nullptr;
  Handler::EntferneRect = nullptr;
  Handler::EntferneBeschneideRect = nullptr;
}

TEST_F(Programm, BeendenWritesEveryQueuedPictureAndTheSettings) {
  int code = -99;
  // Catches the exit code so that Beenden does not end the test process.
  ModelHooks::BeendeProzess = [&](int c) { code = c; };
  // Removed first, so that a main.ini afterwards can only have been written by Beenden.
  fs::remove(AppDataDir + "main.ini");
  const std::string ordner = home_ + "/bilder/";
  MakeDirectory(ordner, 1);
  for (int i = 0; i < 5; ++i) {
    PixmapPtr bild = MakePixmap(64, 48);
    bild->ClearPixels(0xFF808080u);
    SpeichereImHintergrund(bild, ordner + "b" + std::to_string(i) + ".png");
  }
  // The folders in this path do not exist, so this save fails; the next picture queued after it
  // must still be written.
  SpeichereImHintergrund(MakePixmap(8, 8), home_ + "/fehlt/gibt/es/nicht/x.png");  // fails
  SpeichereImHintergrund(MakePixmap(8, 8), ordner + "zuletzt.png");
  // Beenden works through the whole queue, writes the settings and stops the saving thread before
  // it reports exit code 0.
  Beenden();
  EXPECT_EQ(code, 0);
  EXPECT_EQ(TSaving::Liste.Count(), 0);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(FileKind(ordner + "b" + std::to_string(i) + ".png"), 1) << i;
  EXPECT_EQ(FileKind(ordner + "zuletzt.png"), 1);
  EXPECT_EQ(FileKind(AppDataDir + "main.ini"), 1);  // no project open: main.ini only
  EXPECT_FALSE(SpeicherThreadLaeuft());
}

}  // namespace
