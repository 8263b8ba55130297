#include "ui/menue.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QMenu>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/synthetic_page.h"
#include "imaging/pipeline.h"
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
#include "platform/canvas/canvas.h"
#include "platform/core/files.h"
#include "platform/core/picture_header.h"
#include "platform/core/services.h"
#include "platform/gui/gui_p.h"
#include "ui/ereignisse.h"
#include "ui/hauptprogramm.h"
#include "ui/infofenster.h"
#include "ui/mdi.h"
#include "ui/programm_start.h"
#include "ui/tools.h"
#include "ui/zeichnen.h"
#include "ui_test_hilfen.h"

namespace {

namespace fs = std::filesystem;
using MDI::Gadget;

TEvent Ereignis(int id, TEventSource* quelle, int daten) {
  TEvent e;
  e.id = id;
  e.source = quelle;
  e.data = daten;
  return e;
}

void Ziehe(int x0, int y0, int x1, int y1);

// The program started once per suite in an empty home folder, with small projects made in
// its data folder. What a test changed is put back when it ends, however it ends, so that a
// failed assertion does not leave its project, its list of recent projects or a window open
// to the next test.
class Hauptfenster : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { home_ = programm::Starte("velmora-menue"); }
  static void TearDownTestSuite() { programm::Beende(); }
  void SetUp() override {
    DefaultScriptedServices().calls.clear();
    Schliesse();
    MDI::SwitchMenus(1, {MDI::MENU_NEU, MDI::MENU_OPEN, MDI::MENU_LAST});
    daten_ = AppDataDir;
    mainIni_ = Lies(daten_ + "main.ini");
  }
  void TearDown() override {
    WarteBisAllesGespeichert();
    UebernimmSpeicherFehler();
    programm::OhneProjekt();
    GibProjektSperreFrei();
    DatenPfad = "ZIP::Incbin::Daten.zip//";
    DefaultScriptedServices() = ScriptedServices();
    if (GadgetVisible(Tools::Window)) Tools::Close();
    HideGadget(Document::Window);  // as its close box would leave the menus
    EnableMenu(MDI::Gadget[MDI::FILE_MENU]);
    EnableMenu(MDI::Gadget[MDI::EDIT_MENU]);
    std::error_code fehler;
    for (const auto& e : fs::directory_iterator(AppDataDir, fehler))
      if (e.is_directory()) fs::remove_all(e.path(), fehler);  // the projects made
    if (AppDataDir != daten_) return;  // the test started the program afresh
    std::ofstream(AppDataDir + "main.ini", std::ios::binary | std::ios::trunc) << mainIni_;
    LadeMainIni();
  }

  // Back to no open project in the idle view.
  static void Schliesse() {
    ProjektReset();
    ProjektPfad.clear();
    ProjektName.clear();
    SeitenPrefix.clear();
    TSeitenInfo::MaxSeiten = 0;
    TSeitenInfo::Seite.fill(nullptr);
    AktSeite = 0;
    Stufe = 0;
    PartiturModus = 0;
    TRect::Liste.clear();
  }

  // A project folder with `seiten` small synthetic scans (grey, or black and white).
  static void BaueProjekt(const std::string& name, int seiten, bool schwarzWeiss = false) {
    const std::string ordner = AppDataDir + name + "/";
    MakeDirectory(ordner, 1);
    for (int p = 1; p <= seiten; ++p) {
      fixtures::PageSpec vorgabe;
      vorgabe.dpi = 20;
      vorgabe.systems = 3;
      vorgabe.seed = uint32_t(p);
      vorgabe.blackWhite = schwarzWeiss;
      ASSERT_EQ(SavePixmapPng(*fixtures::MakeSyntheticPage(vorgabe).pixmap,
                              ordner + "Seite" + std::to_string(p) + ".png"),
                1);
    }
  }

  static void Oeffne(const std::string& name, int seiten, bool schwarzWeiss = false) {
    BaueProjekt(name, seiten, schwarzWeiss);
    ASSERT_EQ(OeffneProjekt(name), 1);
  }

  // A project of one page with two lines framed in stage 4 and stored by "Vorschau".
  static void ZweiZeilen(const std::string& name) {
    Oeffne(name, 1);
    Menue(MDI::MENU_H_ZEIL_FIND);
    Ziehe(40, 30, 200, 90);
    Ziehe(40, 120, 200, 180);
    Klick(MDI::BUTTON_FERTIG);
    ASSERT_EQ(TSeitenInfo::Seite[1]->AnzahlZeilen, 2);
  }

  static void Menue(int tag) {
    SetCurrentEvent(Ereignis(MenuAction, Gadget[size_t(tag)], tag));
    BearbeiteEreignis(CurrentEvent());
  }
  static void Klick(int id) { MDI::Event(Gadget[size_t(id)]); }

  static bool Aktiv(int id) { return GadgetEnabled(Gadget[size_t(id)]); }
  static bool Sichtbar(int id) { return GadgetVisible(Gadget[size_t(id)]); }
  static std::string Text(int id) { return GadgetText(Gadget[size_t(id)]); }
  static std::vector<std::string> Letzte() {
    std::vector<std::string> texte;
    for (int id = MDI::MENU_LAST1; id <= MDI::MENU_LAST4; ++id) texte.push_back(Text(id));
    return texte;
  }

  static inline std::string home_;
  std::string daten_, mainIni_;  // the data folder and its main.ini as the test found them
};

using Texte4 = std::vector<std::string>;

// "letzte Projekte" on a first start, no project ever opened: the submenu opens and shows
// its four empty items as separator lines.
TEST_F(Hauptfenster, RecentProjectsSubmenuOpensWithItsSeparatorsBeforeAnyProject) {
  home_ = programm::Starte("velmora-menue");  // a first start, whatever ran before
  for (int id = MDI::MENU_LAST1; id <= MDI::MENU_LAST4; ++id) ASSERT_EQ(Text(id), "") << id;
  QMenu* projekt = gui_detail::Impl(Gadget[MDI::FILE_MENU])->menu;
  QMenu* letzte = gui_detail::Impl(Gadget[MDI::MENU_LAST])->menu;
  ASSERT_TRUE(projekt && letzte);
  projekt->popup(QPoint(0, 0));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(projekt));
  projekt->setActiveAction(gui_detail::Impl(Gadget[MDI::MENU_LAST])->action);
  QTest::keyClick(projekt, Qt::Key_Right);
  for (int i = 0; i < 50 && !letzte->isVisible(); ++i) QTest::qWait(10);
  EXPECT_TRUE(letzte->isVisible());
  for (int id = MDI::MENU_LAST1; id <= MDI::MENU_LAST4; ++id) {
    QAction* eintrag = gui_detail::Impl(Gadget[size_t(id)])->action;
    EXPECT_TRUE(eintrag->isSeparator()) << id;
    EXPECT_GT(letzte->actionGeometry(eintrag).height(), 0) << id;
  }
  letzte->hide();
  projekt->hide();
}

TEST_F(Hauptfenster, InfoWindowGreetsUntilTheFourthTickAndClosesByItsButton) {
  home_ = programm::Starte("velmora-menue");  // the greeting of a fresh start, whatever ran
  ASSERT_NE(InfoFenster::Window, nullptr);
  EXPECT_EQ(Fenster::InfoFenster, InfoFenster::Window);
  EXPECT_EQ(GadgetText(InfoFenster::Window), "Information über...");
  EXPECT_EQ(GadgetWidth(InfoFenster::Window), 640);
  EXPECT_EQ(GadgetHeight(InfoFenster::Window), 466);
  EXPECT_TRUE(GadgetVisible(InfoFenster::Window));
  EXPECT_FALSE(GadgetVisible(InfoFenster::Button));
  EXPECT_TRUE(GadgetEnabled(MDI::Window));  // the greeting leaves the main window usable

  for (int tick = 1; tick <= 3; ++tick) {
    BearbeiteEreignis(Ereignis(TimerTick, Timer1, tick));
    EXPECT_TRUE(GadgetVisible(InfoFenster::Window)) << tick;
  }
  BearbeiteEreignis(Ereignis(TimerTick, Timer60, 4));  // another timer's fourth tick
  EXPECT_TRUE(GadgetVisible(InfoFenster::Window));
  // "About" during the greeting: still without its button, the main window waits.
  Menue(MDI::MENU_ABOUT);
  EXPECT_FALSE(GadgetVisible(InfoFenster::Button));
  EXPECT_FALSE(GadgetEnabled(MDI::Window));
  BearbeiteEreignis(Ereignis(TimerTick, Timer1, 4));
  EXPECT_FALSE(GadgetVisible(InfoFenster::Window));
  EXPECT_TRUE(GadgetVisible(InfoFenster::Button));
  EXPECT_TRUE(GadgetEnabled(MDI::Window));

  Menue(MDI::MENU_ABOUT);
  EXPECT_TRUE(GadgetVisible(InfoFenster::Window));
  EXPECT_FALSE(GadgetEnabled(MDI::Window));
  BearbeiteEreignis(Ereignis(TimerTick, Timer1, 5));  // later ticks leave it alone
  EXPECT_TRUE(GadgetVisible(InfoFenster::Window));
  InfoFenster::Event(InfoFenster::Panel);  // no action of the window
  InfoFenster::Event(nullptr);
  EXPECT_TRUE(GadgetVisible(InfoFenster::Window));
  InfoFenster::Event(InfoFenster::Button);
  EXPECT_FALSE(GadgetVisible(InfoFenster::Window));
  EXPECT_TRUE(GadgetEnabled(MDI::Window));

  Menue(MDI::MENU_ABOUT);
  BearbeiteEreignis(Ereignis(WindowClose, InfoFenster::Window, 0));  // its close box
  EXPECT_FALSE(GadgetVisible(InfoFenster::Window));
  EXPECT_TRUE(GadgetEnabled(MDI::Window));
}

TEST_F(Hauptfenster, EveryMenuCommandRunsThePreludeFirst) {
  const struct {
    int tag;
    bool titel;     // the item's text becomes the stage panel's title
    int assistent;  // the project assistant's mode afterwards (0: not shown)
  } faelle[] = {
      {MDI::MENU_NEU, true, 1},     {MDI::MENU_OPEN, true, 4},   {MDI::MENU_PIXELF, true, 0},
      {MDI::MENU_SCRUMPF, true, 0}, {MDI::MENU_ABOUT, false, 0}, {MDI::MENU_ANLEITUNG, false, 0},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.tag);
    Tools::ToolMode = 0;
    SetGadgetText(Gadget[MDI::LABEL_SWITCH], "vorher");
    Texte::t[10] = "verändert";
    MainIni->Set("General", "Probe", std::to_string(f.tag));
    TRect::Liste.push_back(std::make_shared<TRect>());
    PartiturModus = 1;
    ShowGadget(Gadget[MDI::LABEL_PARTI_RESET]);
    SetSliderValue(Gadget[MDI::SLID_VERTIKAL], 300);
    SetGadgetShape(MDI::Canvas, 0, -300, GadgetWidth(MDI::Canvas), GadgetHeight(MDI::Canvas));

    Menue(f.tag);

    EXPECT_NE(Texte::t[10], "verändert");  // reloaded from the data archive
    EXPECT_NE(Lies(AppDataDir + "main.ini").find("Probe=" + std::to_string(f.tag)),
              std::string::npos);
    EXPECT_TRUE(TRect::Liste.empty());
    EXPECT_EQ(PartiturModus, 0);
    EXPECT_FALSE(Sichtbar(MDI::LABEL_PARTI_RESET));
    EXPECT_EQ(SliderValue(Gadget[MDI::SLID_VERTIKAL]), 0);
    EXPECT_EQ(GadgetY(MDI::Canvas), 0);
    EXPECT_EQ(GadgetHeight(MDI::Canvas), 1800);
    EXPECT_EQ(Text(MDI::LABEL_SWITCH), f.titel ? MenuText(Gadget[size_t(f.tag)]) : "vorher");
    EXPECT_EQ(Tools::ToolMode, f.assistent);
    InfoFenster::Close();
    Tools::Close();
  }
  // Without a project the batch tools refuse; the manual opens from the data folder.
  const auto& calls = DefaultScriptedServices().calls;
  EXPECT_EQ(std::count(calls.begin(), calls.end(),
                       "Notify:Zuerst Projekt neu erstellen oder ein Projekt öffnen"),
            2);
  EXPECT_NE(std::find(calls.begin(), calls.end(), "Open:" + AppDataDir + "Anleitung.pdf"),
            calls.end());

  // With a project open the batch tools show the assistant.
  Oeffne("Werkzeug", 1);
  Menue(MDI::MENU_SCRUMPF);
  EXPECT_EQ(Tools::ToolMode, 3);
  Menue(MDI::MENU_PIXELF);
  EXPECT_EQ(Tools::ToolMode, 2);
  EXPECT_TRUE(GadgetVisible(Tools::Window));
  Tools::Close();
}

TEST_F(Hauptfenster, MenuItemsFollowTheProjectAndTheStage) {
  const std::vector<int> projektItems = {
      MDI::MENU_SAVE_BLATT, MDI::MENU_HAND_REIN, MDI::MENU_HAND_WINKEL, MDI::MENU_H_ZEIL_FIND,
      MDI::MENU_HAND_VOR,   MDI::MENU_RECHNEN,   MDI::MENU_DOCUM};
  const std::vector<int> immer = {MDI::MENU_PIXELF, MDI::MENU_SCRUMPF, MDI::MENU_LAST1};
  MDI::EnableMenus();
  for (int id : projektItems) EXPECT_FALSE(Aktiv(id)) << id;
  for (int id : {MDI::MENU_SAVE, MDI::MENU_H_ZEIL_BEARB}) EXPECT_FALSE(Aktiv(id)) << id;
  for (int id : {MDI::MENU_NEU, MDI::MENU_OPEN, MDI::MENU_LAST}) EXPECT_TRUE(Aktiv(id)) << id;

  // Data files from a plain folder: a second project may be opened.
  DatenPfad = home_ + "/daten/";
  Oeffne("Plain", 1);
  for (int id : projektItems) EXPECT_TRUE(Aktiv(id)) << id;
  for (int id : {MDI::MENU_NEU, MDI::MENU_OPEN, MDI::MENU_LAST}) EXPECT_TRUE(Aktiv(id)) << id;
  DatenPfad = "ZIP::Incbin::Daten.zip//";

  Oeffne("Drei", 3);
  for (int id : projektItems) EXPECT_TRUE(Aktiv(id)) << id;
  // Lines need the first line of a page cut.
  for (int id : {MDI::MENU_SAVE, MDI::MENU_H_ZEIL_BEARB}) EXPECT_FALSE(Aktiv(id)) << id;
  for (int id : {MDI::MENU_NEU, MDI::MENU_OPEN, MDI::MENU_LAST}) EXPECT_FALSE(Aktiv(id)) << id;
  // A title page without systems: the lines of page 2 are enough.
  std::ofstream(ProjektPfad + "part/zeile2A.png") << "x";
  MDI::EnableMenus();
  for (int id : {MDI::MENU_SAVE, MDI::MENU_H_ZEIL_BEARB}) EXPECT_TRUE(Aktiv(id)) << id;
  std::ofstream(ProjektPfad + "part/zeile1A.png") << "x";

  for (int stufe : {1, 2, 3, 4, 5, 0}) {
    SCOPED_TRACE(stufe);
    Stufe = stufe;
    MDI::EnableMenus();
    const bool frei = stufe < 4;
    for (int id : projektItems) EXPECT_EQ(Aktiv(id), frei) << id;
    EXPECT_EQ(Aktiv(MDI::MENU_SAVE), frei);
    EXPECT_EQ(Aktiv(MDI::MENU_H_ZEIL_BEARB), frei);
    for (int id : immer) EXPECT_TRUE(Aktiv(id)) << id;
    // One project per run: nothing enables them again.
    for (int id : {MDI::MENU_NEU, MDI::MENU_OPEN, MDI::MENU_LAST}) EXPECT_FALSE(Aktiv(id)) << id;
  }
}

TEST_F(Hauptfenster, RecentProjectsComeFromMainIniAndFollowEveryOpening) {
  for (const char* name : {"Alpha", "Beta", "Gamma", "Delta", "Epsilon"}) BaueProjekt(name, 1);
  MakeDirectory(home_ + "/draussen", 1);
  // A hand-edited list: a deleted project, a name outside the data folder, a duplicate.
  std::ofstream(AppDataDir + "main.ini", std::ios::trunc)
      << "[General]\nProjekt1=Alpha\nProjekt2=Weg\nProjekt3=../../../draussen\n"
         "Projekt4=ALPHA\n";
  LadeMainIni();
  EXPECT_EQ(Letzte(), (Texte4{"Alpha", "", "", ""}));
  EXPECT_EQ(MainIni->Get("General", "Projekt2"), "");

  for (const char* name : {"Beta", "Gamma", "Delta", "Epsilon"}) ASSERT_EQ(OeffneProjekt(name), 1);
  EXPECT_EQ(Letzte(), (Texte4{"Epsilon", "Delta", "Gamma", "Beta"}));  // at most four
  ASSERT_EQ(OeffneProjekt("Gamma"), 1);
  EXPECT_EQ(Letzte(), (Texte4{"Gamma", "Epsilon", "Delta", "Beta"}));  // no duplicates
  for (int i = 1; i <= 4; ++i)
    EXPECT_EQ(MainIni->Get("General", "Projekt" + std::to_string(i)), Letzte()[size_t(i - 1)]);

  // A name differing only in the case of its letters takes the old entry's place.
  for (int id = MDI::MENU_LAST1; id <= MDI::MENU_LAST4; ++id) SetMenuText(Gadget[size_t(id)], "");
  SetMenuText(Gadget[MDI::MENU_LAST1], "Alpha");
  SetMenuText(Gadget[MDI::MENU_LAST2], "Beta");
  BaueProjekt("ALPHA", 1);
  ASSERT_EQ(OeffneProjekt("ALPHA"), 1);
  EXPECT_EQ(Letzte(), (Texte4{"ALPHA", "Beta", "", ""}));

  // Choosing an item opens its project; a deleted one disappears at the next opening.
  fs::remove_all(AppDataDir + "Beta");
  Menue(MDI::MENU_LAST1);
  EXPECT_EQ(ProjektName, "ALPHA");
  EXPECT_EQ(Letzte(), (Texte4{"ALPHA", "", "", ""}));

  // Choosing a deleted one says so and drops it.
  BaueProjekt("Beta", 1);
  ASSERT_EQ(OeffneProjekt("Beta"), 1);
  fs::remove_all(AppDataDir + "Beta");
  DefaultScriptedServices().calls.clear();
  Menue(MDI::MENU_LAST1);
  EXPECT_EQ(ProjektName, "Beta");  // still the open one
  EXPECT_EQ(Letzte(), (Texte4{"ALPHA", "", "", ""}));
  EXPECT_EQ(DefaultScriptedServices().calls.back(),
            "Notify:Das Projekt \"Beta\" gibt es nicht mehr.");

  // An item that names something outside the data folder never opens it.
  Schliesse();
  SetMenuText(Gadget[MDI::MENU_LAST2], "../../../draussen");
  Menue(MDI::MENU_LAST2);
  EXPECT_EQ(ProjektName, "");
  EXPECT_EQ(SeitenPrefix, "");
}

TEST_F(Hauptfenster, CompactionSliderAndItsStoredValue) {
  Oeffne("Verdichtet", 2);
  const struct {
    int s;
    const char* gespeichert;
    const char* label;
  } lesen[] = {{11, "0", "Konzentration: AUS"},
               {0, "50", "Konzentration: 50%"},
               {5, "75", "Konzentration: 75%"},
               {10, "100", "Konzentration: 100%"}};
  for (const auto& f : lesen) {
    TSeitenInfo::Seite[1]->AktBisZeilenNoetig = 0;
    TSeitenInfo::Seite[2]->AktBisZeilenNoetig = 0;
    SetSliderValue(Gadget[MDI::SLID_KONZENT], f.s);
    Klick(MDI::SLID_KONZENT);
    EXPECT_EQ(ProjektIni->Get("general", "Konzentration"), f.gespeichert) << f.s;
    EXPECT_EQ(Text(MDI::LABEL_KONZENT), f.label) << f.s;
    EXPECT_EQ(TSeitenInfo::Seite[1]->AktBisZeilenNoetig, 1);
    EXPECT_EQ(TSeitenInfo::Seite[2]->AktBisZeilenNoetig, 1);
  }
  const struct {
    const char* gespeichert;
    int s;
    const char* label;
  } setzen[] = {{"0", 11, "Konzentration: AUS"},
                {"", 11, "Konzentration: AUS"},
                {"90", 8, "Konzentration: 90%"},
                {"72", 4, "Konzentration: 72%"},  // its own value, the slider clamped
                {"300", 11, "Konzentration: 300%"},
                {"-2147483648", 0, "Konzentration: -2147483648%"}};
  for (const auto& f : setzen) {
    ProjektIni->Set("general", "Konzentration", f.gespeichert);
    MDI::SetzeKonzentrationsSlider();
    EXPECT_EQ(SliderValue(Gadget[MDI::SLID_KONZENT]), f.s) << f.gespeichert;
    EXPECT_EQ(Text(MDI::LABEL_KONZENT), f.label) << f.gespeichert;
  }
}

TEST_F(Hauptfenster, ContrastSlidersKeepBothPointsApartAndInRange) {
  Oeffne("Kontrast", 1);
  AktSeite = 1;
  const struct {
    int bewegt;  // the slider moved
    int schwarz, weiss;
    int erwSchwarz, erwWeiss;
  } faelle[] = {
      {MDI::SLID_SCHWARZ, 200, 203, 200, 205}, {MDI::SLID_WEISS, 50, 52, 47, 52},
      {MDI::SLID_SCHWARZ, 250, 150, 200, 205}, {MDI::SLID_WEISS, 5, 250, 5, 250},
      {MDI::SLID_WEISS, 100, 5, 45, 50},       {MDI::SLID_SCHWARZ, 100, 180, 100, 180},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(std::to_string(f.schwarz) + "/" + std::to_string(f.weiss));
    TSeitenInfo::Seite[1]->AktualisierungNoetig = 0;
    SetSliderValue(Gadget[MDI::SLID_SCHWARZ], f.schwarz);
    SetSliderValue(Gadget[MDI::SLID_WEISS], f.weiss);
    Klick(f.bewegt);
    EXPECT_EQ(SliderValue(Gadget[MDI::SLID_SCHWARZ]), f.erwSchwarz);
    EXPECT_EQ(SliderValue(Gadget[MDI::SLID_WEISS]), f.erwWeiss);
    EXPECT_EQ(TSeitenInfo::Seite[1]->SchwarzPunkt, f.erwSchwarz);
    EXPECT_EQ(TSeitenInfo::Seite[1]->WeissPunkt, f.erwWeiss);
    EXPECT_EQ(TSeitenInfo::Seite[1]->AktualisierungNoetig, 1);
    EXPECT_EQ(Text(MDI::LABEL_SCHWARZ), "Schwarz=" + std::to_string(f.erwSchwarz));
    EXPECT_EQ(Text(MDI::LABEL_WEISS), "Weiß=" + std::to_string(f.erwWeiss));
    const int s = f.erwSchwarz * 160 / 250, w = f.erwWeiss * 160 / 250;
    TGadget* grau = Gadget[MDI::GRAU_BEREICH];
    TGadget* weiss = Gadget[MDI::WEISS_BEREICH];
    EXPECT_EQ(GadgetX(grau), s + 10);
    EXPECT_EQ(GadgetWidth(grau), 159 - s);
    EXPECT_EQ(GadgetX(weiss), w + 10);
    EXPECT_EQ(GadgetWidth(weiss), 160 - w);
  }
  // Black 5 and white 250: the grey band spans 13 to 168, the white one is empty.
  EXPECT_EQ(GadgetX(Gadget[MDI::GRAU_BEREICH]) + GadgetWidth(Gadget[MDI::GRAU_BEREICH]), 169);

  // Without a page the sliders change no record.
  AktSeite = 0;
  MDI::ChangeKontrastSlider(1, 60, 70);
  EXPECT_EQ(TSeitenInfo::Seite[1]->SchwarzPunkt, 100);
}

TEST_F(Hauptfenster, StageCommandsSetUpThePanelAndStepInARing) {
  Oeffne("Stufen", 3);
  const struct {
    int tag;
    std::vector<int> gezeigt;
    int hilfe;
    int stufe;
  } faelle[] = {
      {MDI::MENU_HAND_VOR, {MDI::BUTTON_DREH, MDI::BUTTON_90}, 10, 1},
      {MDI::MENU_HAND_WINKEL, {MDI::BUTTON_ZOOM_OUT}, 25, 3},
      {MDI::MENU_HAND_REIN, {MDI::KONTRAST_PANEL, MDI::SLID_VERTIKAL}, 15, 2},
      {MDI::MENU_H_ZEIL_FIND, {MDI::SLID_VERTIKAL, MDI::BUTTON_PARTITUR}, 20, 4},
  };
  const std::vector<int> alle = {MDI::BUTTON_DREH,    MDI::BUTTON_90,     MDI::BUTTON_ZOOM_OUT,
                                 MDI::KONTRAST_PANEL, MDI::SLID_VERTIKAL, MDI::BUTTON_PARTITUR,
                                 MDI::PANEL_KONZENT};
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.tag);
    AktSeite = 2;
    ArbeitsBild = MakePixmap(4, 4);
    ZoomStufe = 2;
    Menue(f.tag);
    for (int id : alle)
      EXPECT_EQ(Sichtbar(id), std::count(f.gezeigt.begin(), f.gezeigt.end(), id) == 1) << id;
    EXPECT_TRUE(Sichtbar(MDI::SWITCH_PANEL));
    EXPECT_EQ(AktSeite, 2);  // entered at the current page
    EXPECT_EQ(Stufe, f.stufe);
    EXPECT_NE(ArbeitsBild, nullptr);  // derived again by the stage entry
    EXPECT_EQ(Text(MDI::LABEL_ID), "Seite 2");
    EXPECT_EQ(Text(MDI::LABEL_SWITCH), MenuText(Gadget[size_t(f.tag)]));
    EXPECT_EQ(Text(MDI::LABEL_HELP), AlsLabelText(Texte::t[size_t(f.hilfe)]));
    if (f.tag == MDI::MENU_HAND_WINKEL) {
      EXPECT_EQ(ZoomStufe, 1);  // starts at full size
    }
  }

  Stufe = 1;
  AktSeite = 3;
  Klick(MDI::BUTTON_UP);
  EXPECT_EQ(AktSeite, 1);
  EXPECT_EQ(TSeitenInfo::Seite[3]->AktualisierungNoetig, 1);
  Klick(MDI::BUTTON_DOWN);
  EXPECT_EQ(AktSeite, 3);
  EXPECT_EQ(Text(MDI::LABEL_ID), "Seite 3");

  // Stage 4's reset forgets the page's lines.
  Stufe = 4;
  PartiturModus = 1;
  TSeitenInfo::Seite[3]->AnzahlZeilen = 4;
  TRect::Liste.push_back(std::make_shared<TRect>());
  Klick(MDI::BUTTON_RESET);
  EXPECT_EQ(PartiturModus, 0);
  EXPECT_EQ(TSeitenInfo::Seite[3]->AnzahlZeilen, 0);
  EXPECT_TRUE(TRect::Liste.empty());
  EXPECT_EQ(LetzterInfoText, Texte::Formatiere(63, {"0"}));
}

TEST_F(Hauptfenster, StageFiveOnATitlePageWithoutLinesStartsAtTheFirstLineThere) {
  Oeffne("Titel", 3);
  TSeitenInfo::Seite[1]->AnzahlZeilen = 0;  // a title page
  TSeitenInfo::Seite[2]->AnzahlZeilen = 1;
  TSeitenInfo::Seite[3]->AnzahlZeilen = 1;
  for (const char* id : {"2A", "3A"}) {
    auto z = std::make_shared<TZeile>();
    z->ID = id;
    TZeile::GesamtListe.push_back(z);
  }
  Menue(MDI::MENU_H_ZEIL_BEARB);
  EXPECT_EQ(AktZeilenID, "2A");
  EXPECT_EQ(Text(MDI::LABEL_ID), "Zeile 2A");
  Stufe = 5;
  Klick(MDI::BUTTON_UP);
  EXPECT_EQ(AktZeilenID, "3A");  // the stepper is not stuck on a line that does not exist
}

TEST_F(Hauptfenster, StageFiveStartsAtTheFirstLineAndStepsThroughAllLines) {
  Oeffne("Zeilen", 2);
  TSeitenInfo::Seite[1]->AnzahlZeilen = 2;  // written to the settings by every menu command
  TSeitenInfo::Seite[2]->AnzahlZeilen = 1;
  for (const char* id : {"1A", "1B", "2A"}) {
    auto z = std::make_shared<TZeile>();
    z->ID = id;
    z->PartiturAn = std::string(id) == "1B" ? 1 : 0;
    TZeile::GesamtListe.push_back(z);
  }
  ProjektIni->Set("general", "Konzentration", "60");
  AktZeilenID = "2A";
  Menue(MDI::MENU_H_ZEIL_BEARB);
  EXPECT_EQ(AktZeilenID, "1A");
  EXPECT_EQ(Text(MDI::LABEL_ID), "Zeile 1A");
  EXPECT_EQ(Text(MDI::LABEL_KONZENT), "Konzentration: 60%");
  EXPECT_TRUE(Sichtbar(MDI::PANEL_KONZENT));
  EXPECT_TRUE(Sichtbar(MDI::BUTTON_PARTITUR));
  EXPECT_FALSE(Sichtbar(MDI::SLID_VERTIKAL));

  Stufe = 5;
  Klick(MDI::BUTTON_UP);
  EXPECT_EQ(AktZeilenID, "1B");
  EXPECT_EQ(PartiturModus, 1);  // taken from the line shown
  EXPECT_TRUE(Sichtbar(MDI::LABEL_PARTI_RESET));
  Klick(MDI::BUTTON_DOWN);
  Klick(MDI::BUTTON_DOWN);
  EXPECT_EQ(AktZeilenID, "2A");  // "-" on the first line goes to the last
  EXPECT_EQ(PartiturModus, 0);
  EXPECT_FALSE(Sichtbar(MDI::LABEL_PARTI_RESET));

  // Score mode switched on and off for the line shown.
  Klick(MDI::BUTTON_PARTITUR);
  EXPECT_EQ(PartiturModus, 1);
  EXPECT_EQ(TZeile::Element("2A")->PartiturAn, 1);
  EXPECT_TRUE(Sichtbar(MDI::LABEL_PARTI_RESET));
  TZeile::Element("2A")->KuerzenFeld[2]->H = 12;
  Klick(MDI::BUTTON_PARTITUR);
  EXPECT_EQ(PartiturModus, 0);
  EXPECT_EQ(TZeile::Element("2A")->PartiturAn, 0);
  EXPECT_EQ(TZeile::Element("2A")->KuerzenFeld[2]->H, 0);  // its own bands cleared
  EXPECT_FALSE(Sichtbar(MDI::LABEL_PARTI_RESET));
}

TEST_F(Hauptfenster, VorschauLeavesTheStageForTheIdleView) {
  Oeffne("Vorschau", 1);
  Stufe = 3;
  PartiturModus = 1;
  ShowGadget(Gadget[MDI::SWITCH_PANEL]);
  ShowGadget(Gadget[MDI::SLID_VERTIKAL]);
  SetSliderValue(Gadget[MDI::SLID_VERTIKAL], 200);
  TSeitenInfo::Seite[1]->GrauStufen = 255;
  Klick(MDI::BUTTON_FERTIG);
  EXPECT_EQ(Stufe, 0);
  EXPECT_EQ(PartiturModus, 0);
  EXPECT_FALSE(Sichtbar(MDI::SWITCH_PANEL));
  EXPECT_FALSE(Sichtbar(MDI::SLID_VERTIKAL));
  EXPECT_EQ(SliderValue(Gadget[MDI::SLID_VERTIKAL]), 0);
  EXPECT_EQ(Text(MDI::LABEL_HELP), AlsLabelText(Texte::Get(2, 3)));
  EXPECT_TRUE(Aktiv(MDI::MENU_HAND_VOR));

  // The next redraw swaps the panels once per change of stage.
  StufeVorher = 3;
  WechslePanels();
  EXPECT_TRUE(Sichtbar(MDI::MOVE_PANEL));
  EXPECT_FALSE(Sichtbar(MDI::SWITCH_PANEL));
  Stufe = 2;
  WechslePanels();
  EXPECT_FALSE(Sichtbar(MDI::MOVE_PANEL));
  EXPECT_TRUE(Sichtbar(MDI::SWITCH_PANEL));
}

TEST_F(Hauptfenster, TurnButtonsDeriveThePageAgain) {
  Oeffne("Drehen", 1);
  Stufe = 1;
  AktSeite = 1;
  Zoom = 0;  // a project reset leaves it 0 until a stage view computes it
  Klick(MDI::BUTTON_DREH);
  EXPECT_EQ(TSeitenInfo::Seite[1]->Muss180Grad, 1);
  ASSERT_NE(ArbeitsBild, nullptr);
  ASSERT_NE(CanvasBild, nullptr);
  EXPECT_EQ(CanvasBild->width, ArbeitsBild->width);
  const int breit = ArbeitsBild->width, hoch = ArbeitsBild->height;
  Zoom = 2;
  Klick(MDI::BUTTON_90);
  EXPECT_EQ(TSeitenInfo::Seite[1]->Muss90Grad, 1);
  EXPECT_EQ(ArbeitsBild->width, hoch);
  EXPECT_EQ(ArbeitsBild->height, breit);
  EXPECT_EQ(CanvasBild->width, hoch / 2);
  Klick(MDI::BUTTON_DREH);
  EXPECT_EQ(TSeitenInfo::Seite[1]->Muss180Grad, 0);
}

TEST_F(Hauptfenster, StageFourTurnsTheRectanglesIntoLinesBeforeThePageChanges) {
  Oeffne("Vierte", 2);
  AktSeite = 1;
  Stufe = 4;
  ASSERT_TRUE(DoTheSteps(3, 3));
  Zoom = 1;
  auto rect = std::make_shared<TRect>();
  rect->Set(15, 30, ArbeitsBild->width - 30, 60);
  TRect::Liste = {rect};
  Klick(MDI::BUTTON_UP);
  EXPECT_EQ(AktSeite, 2);
  EXPECT_EQ(TSeitenInfo::Seite[1]->AnzahlZeilen, 1);
  EXPECT_NE(TZeile::Element("1A"), nullptr);
  EXPECT_TRUE(TRect::Liste.empty());  // page 2 has no lines yet

  // Score mode on a page without lines takes the previous page's rectangles; "Vorschau"
  // stores them as this page's lines.
  Klick(MDI::BUTTON_PARTITUR);
  EXPECT_EQ(PartiturModus, 1);
  EXPECT_EQ(TRect::Liste.size(), 1u);
  Klick(MDI::BUTTON_FERTIG);
  EXPECT_EQ(Stufe, 0);
  EXPECT_EQ(PartiturModus, 0);
  EXPECT_EQ(TSeitenInfo::Seite[2]->AnzahlZeilen, 1);
  EXPECT_NE(TZeile::Element("2A"), nullptr);
}

TEST_F(Hauptfenster, StageFourKeepsThePagesLinesAcrossAMenuCommand) {
  // The prelude empties the canvas rectangles; a command that stays in stage 4 must show the
  // page's lines again, or the next page change would store "no lines" over them.
  Oeffne("Vierte", 2);
  AktSeite = 1;
  Stufe = 4;
  ASSERT_TRUE(DoTheSteps(3, 3));
  Zoom = 1;
  auto rect = std::make_shared<TRect>();
  rect->Set(15, 30, ArbeitsBild->width - 30, 60);
  TRect::Liste = {rect};
  Klick(MDI::BUTTON_UP);
  Klick(MDI::BUTTON_DOWN);
  ASSERT_EQ(AktSeite, 1);
  ASSERT_EQ(TRect::Liste.size(), 1u);
  // ("Gesamten Projekt berechnen" leaves the stage: WholeProjectRunStartedInAStage...)
  for (int tag : {MDI::MENU_ABOUT, MDI::MENU_ANLEITUNG}) {
    Menue(tag);
    EXPECT_EQ(Stufe, 4) << tag;
    EXPECT_EQ(TRect::Liste.size(), 1u) << tag;
  }
  Klick(MDI::BUTTON_UP);
  EXPECT_EQ(TSeitenInfo::Seite[1]->AnzahlZeilen, 1);
  EXPECT_NE(TZeile::Element("1A"), nullptr);

  // What the user drew or reset and has not stored yet stays on the canvas as well.
  Klick(MDI::BUTTON_DOWN);
  auto neu = std::make_shared<TRect>();
  neu->Set(15, 120, ArbeitsBild->width - 30, 60);
  TRect::Liste.push_back(neu);
  Menue(MDI::MENU_ABOUT);
  InfoFenster::Close();
  ASSERT_EQ(TRect::Liste.size(), 2u);
  EXPECT_EQ(TRect::Liste[1], neu);
  Klick(MDI::BUTTON_RESET);
  Menue(MDI::MENU_ANLEITUNG);
  EXPECT_TRUE(TRect::Liste.empty());
  Klick(MDI::BUTTON_UP);
  EXPECT_EQ(TSeitenInfo::Seite[1]->AnzahlZeilen, 0);
}

TEST_F(Hauptfenster, ReopeningTheProjectFromStageFourLeavesTheStage) {
  // The batch tools reopen the open project from any stage; stage 4's rectangles of one
  // page must not become another page's lines afterwards.
  Oeffne("Vierte", 2);
  AktSeite = 2;
  Stufe = 4;
  PartiturModus = 1;
  ASSERT_TRUE(DoTheSteps(3, 3));
  Zoom = 1;
  for (int y : {30, 120}) {
    auto rect = std::make_shared<TRect>();
    rect->Set(15, y, ArbeitsBild->width - 30, 60);
    TRect::Liste.push_back(rect);
  }
  ASSERT_EQ(OeffneProjekt("Vierte"), 1);
  EXPECT_EQ(Stufe, 0);
  EXPECT_EQ(PartiturModus, 0);
  EXPECT_TRUE(TRect::Liste.empty());
  EXPECT_TRUE(Aktiv(MDI::MENU_H_ZEIL_FIND));
  Klick(MDI::BUTTON_UP);
  Klick(MDI::BUTTON_FERTIG);
  EXPECT_EQ(TSeitenInfo::Seite[1]->AnzahlZeilen, 0);
}

TEST_F(Hauptfenster, ProjectCommandsRecomputeAndShowThePdfSettings) {
  Oeffne("Rechnen", 2);
  for (int p : {1, 2}) TSeitenInfo::Seite[size_t(p)]->AktBisZeilenNoetig = 0;
  NoRedraw = 1;  // no idle redraws inside the progress wait: they would go on with the run
  Menue(MDI::MENU_RECHNEN);
  NoRedraw = 0;
  EXPECT_EQ(Text(MDI::LABEL_HELP), AlsLabelText(Texte::t[35]));
  EXPECT_EQ(GanzesProjekt, 1);                              // the run has begun with its first page
  EXPECT_EQ(TSeitenInfo::Seite[1]->AktBisZeilenNoetig, 0);  // done at once
  EXPECT_EQ(TSeitenInfo::Seite[2]->AktBisZeilenNoetig, 1);  // waits for the next redraw
  Fortschritt = 0;
  GanzesProjekt = 0;

  Stufe = 2;
  Document::ZeigeFenster = Document::FUER_SEITEN;
  Menue(MDI::MENU_DOCUM);
  EXPECT_EQ(Text(MDI::LABEL_HELP), AlsLabelText(Texte::t[50]));
  EXPECT_EQ(Document::ZeigeFenster, Document::FUER_BEIDES);
  EXPECT_EQ(Stufe, 0);
  EXPECT_FALSE(Aktiv(MDI::EDIT_MENU));  // until the settings window is closed
  BearbeiteEreignis(Ereignis(WindowClose, Fenster::Document, 0));
  EXPECT_TRUE(Aktiv(MDI::EDIT_MENU));
}

// The mouse on the canvas, as the canvas emits it: the event loop's path.
void Maus(int id, int x, int y, int taste = 0) {
  TEvent e = Ereignis(id, MDI::Canvas, taste);
  e.x = x;
  e.y = y;
  BearbeiteEreignis(e);
}

// A left drag on the canvas from (x0, y0) to (x1, y1).
void Ziehe(int x0, int y0, int x1, int y1) {
  Maus(MouseMove, x0, y0);
  Maus(MouseDown, x0, y0, 1);
  Maus(MouseMove, (x0 + x1) / 2, (y0 + y1) / 2);
  Maus(MouseMove, x1, y1);
  Maus(MouseUp, x1, y1, 1);
}

// Wheel notches on the canvas at (x, y); negative turns towards the user, down the page.
void Rad(int rasten, int x, int y) {
  TEvent e = Ereignis(MouseWheel, MDI::Canvas, rasten);
  e.x = x;
  e.y = y;
  BearbeiteEreignis(e);
}

// The canvas as last presented (opaque 0xRRGGBB).
uint32_t Vorne(int x, int y) { return CurrentGraphics().FrontBuffer().ReadPixel(x, y) & 0xFFFFFFu; }

// The preview driver rests after the end of its run.
bool LaufRuht() { return VorschauBusy == 1 && VorschauSeite > TSeitenInfo::MaxSeiten; }

// The event loop, until the preview driver rests after its run; false when it took longer
// than a minute.
bool LaufBisZumEnde() {
  const auto ende = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!LaufRuht()) {
    if (std::chrono::steady_clock::now() > ende) return false;
    WaitNextEvent();
    BearbeiteEreignis(CurrentEvent());
  }
  return true;
}

// The saving thread held for the length of a scope: queued pictures stay queued.
struct SpeichernAngehalten {
  SpeichernAngehalten() { StoppeSpeicherThread(); }
  ~SpeichernAngehalten() { StarteSpeicherThread(); }
};

TEST_F(Hauptfenster, LinesJustCutEnableTheLineItemsWhileTheirPicturesAreStillQueued) {
  Oeffne("Gleich", 2);
  Menue(MDI::MENU_H_ZEIL_FIND);
  ASSERT_EQ(Stufe, 4);
  EXPECT_FALSE(Aktiv(MDI::MENU_SAVE));
  {
    SpeichernAngehalten angehalten;
    Ziehe(40, 30, 200, 90);
    ASSERT_EQ(TRect::Liste.size(), 1u);
    Klick(MDI::BUTTON_FERTIG);
    ASSERT_EQ(Stufe, 0);
    ASSERT_EQ(TSeitenInfo::Seite[1]->AnzahlZeilen, 1);
    ASSERT_NE(FileKind(ProjektPfad + "part/zeile1A.png"), 1);  // still waiting in the queue
    // At once, not only at some later call.
    EXPECT_TRUE(Aktiv(MDI::MENU_SAVE));
    EXPECT_TRUE(Aktiv(MDI::MENU_H_ZEIL_BEARB));
  }
  // Stage 5 chosen at once finds the line's picture, written by then.
  Menue(MDI::MENU_H_ZEIL_BEARB);
  EXPECT_EQ(Stufe, 5);
  EXPECT_NE(ArbeitsBild, nullptr);
  EXPECT_EQ(Text(MDI::LABEL_INFO), "Zeilen ID=1A");
}

TEST_F(Hauptfenster, LineItemsFollowTheDiskOnceTheLinePicturesCouldNotBeSaved) {
  Oeffne("Gesperrt", 2);
  // A folder in the place of each temporary file refuses the write, under root as well.
  for (const char* art : {"zeile", "klein", "kurz"})
    fs::create_directories(ProjektPfad + "part/" + art + "1A.png.tmp");
  Menue(MDI::MENU_H_ZEIL_FIND);
  {
    SpeichernAngehalten angehalten;
    Ziehe(40, 30, 200, 90);
    Klick(MDI::BUTTON_FERTIG);
    ASSERT_EQ(TSeitenInfo::Seite[1]->AnzahlZeilen, 1);
    ASSERT_TRUE(Aktiv(MDI::MENU_H_ZEIL_BEARB));  // queued, not failed yet
  }
  ASSERT_TRUE(LaufBisZumEnde());
  ASSERT_TRUE(WarteBisAllesGespeichert());
  for (int i = 0; i < 3; ++i) ZeichneAlles();  // the idle view takes the failures over
  ASSERT_NE(FileKind(ProjektPfad + "part/zeile1A.png"), 1);
  EXPECT_FALSE(Aktiv(MDI::MENU_SAVE));
  EXPECT_FALSE(Aktiv(MDI::MENU_H_ZEIL_BEARB));
  const auto& calls = DefaultScriptedServices().calls;
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                          [](const std::string& c) {
                            return c.rfind(
                                       "Notify:Die Bilder der Seite 1 konnten nicht im "
                                       "Ordner",
                                       0) == 0;
                          }),
            1);

  // Written once the folder takes them: the items follow again.
  for (const char* art : {"zeile", "klein", "kurz"})
    fs::remove(ProjektPfad + "part/" + art + "1A.png.tmp");
  Menue(MDI::MENU_H_ZEIL_FIND);
  Klick(MDI::BUTTON_FERTIG);
  ASSERT_TRUE(LaufBisZumEnde());
  ASSERT_TRUE(WarteBisAllesGespeichert());
  ZeichneAlles();
  EXPECT_EQ(FileKind(ProjektPfad + "part/zeile1A.png"), 1);
  EXPECT_TRUE(Aktiv(MDI::MENU_SAVE));
  EXPECT_TRUE(Aktiv(MDI::MENU_H_ZEIL_BEARB));
}

TEST_F(Hauptfenster, ReopeningGivesEveryLineTheBandsItHadWhenSaved) {
  ZweiZeilen("Wieder");
  ASSERT_TRUE(LaufBisZumEnde());
  // A shared band inside the staff system, as score mode on some other line leaves it; the
  // two lines framed here follow their own bands, which are none.
  TSeitenInfo::KuerzenFeld[2]->Set(0, 2, 0, 4);
  const auto kurzHoehen = [] {
    Menue(MDI::MENU_RECHNEN);
    EXPECT_TRUE(LaufBisZumEnde());
    EXPECT_TRUE(WarteBisAllesGespeichert());
    std::vector<int64_t> h;
    for (const char* id : {"1A", "1B"})
      h.push_back(ReadPictureHeader(ProjektPfad + "part/kurz" + id + ".png").height);
    return h;
  };
  const std::vector<int64_t> vorher = kurzHoehen();
  ASSERT_GT(vorher[0], 6);
  ASSERT_GT(vorher[1], 6);
  SaveMyIni();

  ASSERT_EQ(OeffneProjekt("Wieder"), 1);
  for (const char* id : {"1A", "1B"}) {
    const TZeilePtr z = TZeile::Element(id);
    ASSERT_NE(z, nullptr) << id;
    EXPECT_EQ(z->PartiturAn, 0) << id;
  }
  EXPECT_EQ(TSeitenInfo::KuerzenFeld[2]->H, 4);
  EXPECT_EQ(kurzHoehen(), vorher);
}

TEST_F(Hauptfenster, BatchToolsKeepTheRectanglesDrawnInStageFourAsLines) {
  for (const int tag : {MDI::MENU_PIXELF, MDI::MENU_SCRUMPF}) {
    SCOPED_TRACE(tag);
    Schliesse();
    const std::string name = "Rahmen" + std::to_string(tag);
    Oeffne(name, 2, true);  // black and white: the tool runs
    const std::string scan = Lies(ProjektPfad + "Seite1.png");
    Menue(MDI::MENU_H_ZEIL_FIND);
    ASSERT_EQ(AktSeite, 1);
    Ziehe(40, 30, 200, 90);
    Menue(tag);  // the assistant beside the main window, which stays usable
    ASSERT_EQ(Tools::ToolMode, tag == MDI::MENU_PIXELF ? 2 : 3);
    Ziehe(40, 120, 200, 180);  // drawn while the assistant is shown
    ASSERT_EQ(TRect::Liste.size(), 2u);
    Tools::Event(Tools::ButtonOK);  // the tool runs and the project opens again

    EXPECT_EQ(GadgetText(Tools::ButtonOK), "Ende");
    if (tag == MDI::MENU_PIXELF) {  // specks removed, written again (nothing to crop here)
      EXPECT_FALSE(Lies(ProjektPfad + "Seite1.png") == scan);
    }
    EXPECT_EQ(ProjektName, name);
    EXPECT_EQ(Stufe, 0);
    EXPECT_EQ(TSeitenInfo::Seite[1]->AnzahlZeilen, 2);
    EXPECT_NE(TZeile::Element("1A"), nullptr);
    EXPECT_NE(TZeile::Element("1B"), nullptr);
    EXPECT_NE(Lies(ProjektPfad + "config.ini").find("AnzahlZeilen=2"), std::string::npos);
    Menue(MDI::MENU_H_ZEIL_FIND);  // the page shows its two rectangles again
    EXPECT_EQ(TRect::Liste.size(), 2u);
    Klick(MDI::BUTTON_FERTIG);
    Tools::Close();
  }

  // No project opened after all: the rectangles stay on the canvas of stage 4.
  Menue(MDI::MENU_H_ZEIL_FIND);
  Ziehe(40, 200, 200, 230);
  ASSERT_EQ(TRect::Liste.size(), 3u);
  Menue(MDI::MENU_OPEN);
  Tools::Event(Tools::ButtonOK);  // no project chosen
  EXPECT_EQ(Stufe, 4);
  EXPECT_EQ(TRect::Liste.size(), 3u);
  Tools::Close();
}

TEST_F(Hauptfenster, ATrimmedPageShowsItsTrimAgainAfterAnUntrimmedOne) {
  Oeffne("Zuschnitt", 2);
  Menue(MDI::MENU_HAND_VOR);
  ASSERT_EQ(Stufe, 1);
  ASSERT_EQ(AktSeite, 1);
  Ziehe(30, 40, 130, 180);
  const TRect trim = *TSeitenInfo::Seite[1]->MainRect;
  ASSERT_GT(trim.H, 0);
  const auto erwartet = [&] {
    return std::vector<int>{trim.X / Zoom + 10, trim.Y / Zoom + 10, trim.B / Zoom, trim.H / Zoom};
  };
  const auto gezeigt = [] {
    const TRect& t = *TRect::TrimRect;
    return std::vector<int>{t.X, t.Y, t.B, t.H};
  };
  // Left of the trim, on the page: darkened by the mask only while a trim is shown.
  const auto maskiert = [] {
    ZeichneAlles();
    return int(Vorne(12, 100) & 0xFF) + 30 < int(CanvasBild->ReadPixel(2, 90) & 0xFF);
  };
  EXPECT_TRUE(maskiert());

  Klick(MDI::BUTTON_UP);  // page 2 has no trim
  ASSERT_EQ(AktSeite, 2);
  EXPECT_EQ(TRect::TrimRect->H, 0);
  EXPECT_FALSE(maskiert());
  for (int delta : {-1, 1, -1}) {  // back to page 1 and round again
    Klick(delta < 0 ? MDI::BUTTON_DOWN : MDI::BUTTON_UP);
    SCOPED_TRACE(AktSeite);
    if (AktSeite == 1) {
      EXPECT_EQ(gezeigt(), erwartet());
      EXPECT_TRUE(maskiert());
    } else {
      EXPECT_EQ(TRect::TrimRect->H, 0);
      EXPECT_FALSE(maskiert());
    }
  }
  // Entered from the menu after the untrimmed page as well.
  Klick(MDI::BUTTON_UP);
  ASSERT_EQ(AktSeite, 2);
  Klick(MDI::BUTTON_FERTIG);
  Menue(MDI::MENU_HAND_VOR);  // the page shown last: 1 after the thumbnail run
  ASSERT_EQ(AktSeite, 1);
  EXPECT_EQ(gezeigt(), erwartet());
}

TEST_F(Hauptfenster, MarksFollowTheMouseWhenTheWheelScrollsTheCanvas) {
  Oeffne("Rad", 1);
  Menue(MDI::MENU_HAND_REIN);
  ASSERT_EQ(Stufe, 2);
  TGadget* bar = Gadget[MDI::SLID_VERTIKAL];
  SetSliderRange(bar, 700, 1750);  // values 0..1050
  Maus(MouseMove, 300, 200);
  for (int i = 0; i < 10; ++i) Rad(-1, 300, 200 + 20 * i);  // the canvas moved under the mouse
  EXPECT_EQ(SliderValue(bar), 200);
  EXPECT_EQ(TRect::MausX, 300);
  EXPECT_EQ(TRect::MausY, 400);  // the canvas row now under the mouse
  ZeichneAlles();
  EXPECT_EQ(Vorne(500, 400), 0xFF0000u);  // the crosshair's row
  EXPECT_NE(Vorne(500, 200), 0xFF0000u);  // nothing left where it was
  EXPECT_EQ(Vorne(300, 600), 0xFF0000u);

  // A rubber band held while the wheel turns stretches with the mouse; at the bar's end the
  // canvas and the marks stand still.
  Maus(MouseDown, 300, 400, 1);
  Rad(-5, 300, 400);
  EXPECT_EQ(TRect::MausRect->H, 100);
  Rad(100, 300, 500);  // past the top: the canvas goes back by 300 only
  EXPECT_EQ(SliderValue(bar), 0);
  EXPECT_EQ(TRect::MausY, 200);
  EXPECT_EQ(TRect::MausRect->H, -200);
  Rad(1, 300, 200);
  EXPECT_EQ(TRect::MausY, 200);
  Maus(MouseUp, 300, 200, 1);
}

TEST_F(Hauptfenster, TheRubberBandOfStageFiveStaysWithItsLine) {
  ZweiZeilen("Baender");
  Menue(MDI::MENU_H_ZEIL_BEARB);
  ASSERT_EQ(AktZeilenID, "1A");
  ASSERT_NE(CanvasBild, nullptr);
  const int unten = std::min(CanvasBild->height + 5, 60);
  Ziehe(60, 12, 120, unten);         // a band across line 1A
  ASSERT_GT(TRect::MausRect->B, 1);  // drawn on line 1A until the mouse moves on
  ASSERT_GT(TRect::MausRect->H, 1);

  Klick(MDI::BUTTON_UP);  // the mouse left the canvas for the button
  ASSERT_EQ(AktZeilenID, "1B");
  EXPECT_EQ(TRect::MausRect->B, 0);  // nothing of it on line 1B
  EXPECT_EQ(TRect::MausRect->H, 0);
  Klick(MDI::BUTTON_DOWN);
  EXPECT_EQ(TRect::MausRect->B, 0);
}

TEST_F(Hauptfenster, WholeProjectRunStartedInAStageGoesOnToItsEnd) {
  for (const int stufe : {MDI::MENU_H_ZEIL_FIND, MDI::MENU_HAND_VOR}) {
    SCOPED_TRACE(stufe);
    Schliesse();
    Oeffne("Ganz" + std::to_string(stufe), 3);
    Menue(MDI::MENU_H_ZEIL_FIND);
    Ziehe(40, 30, 200, 90);  // page 1's rectangle, not stored yet
    if (stufe == MDI::MENU_HAND_VOR) {
      Klick(MDI::BUTTON_FERTIG);
      ASSERT_TRUE(LaufBisZumEnde());
      Menue(MDI::MENU_HAND_VOR);
    }
    Menue(MDI::MENU_RECHNEN);
    // The run goes on in the idle view, one page per redraw of the event loop.
    EXPECT_EQ(Stufe, 0);
    EXPECT_FALSE(Sichtbar(MDI::SWITCH_PANEL));
    EXPECT_FALSE(Sichtbar(MDI::SLID_VERTIKAL));
    EXPECT_EQ(GanzesProjekt, 1);
    EXPECT_EQ(TSeitenInfo::Seite[1]->AnzahlZeilen, 1);  // the rectangle became its line
    ASSERT_TRUE(LaufBisZumEnde());
    EXPECT_EQ(Fortschritt, 0);
    EXPECT_EQ(FortschrittText, "");
    for (int p = 1; p <= 3; ++p) EXPECT_EQ(TSeitenInfo::Seite[size_t(p)]->AktBisZeilenNoetig, 0);
    EXPECT_TRUE(TSeitenInfo::IstProjektBerechnet());
    EXPECT_EQ(TSeitenInfo::Seite[1]->AnzahlZeilen, 1);
  }
}

TEST_F(Hauptfenster, AStageEnteredDuringARunWaitsForItsEnd) {
  Oeffne("Warten", 3);  // the thumbnail run has made page 1's thumbnail
  ASSERT_EQ(VorschauBusy, 0);
  ASSERT_LE(VorschauSeite, 3);
  Menue(MDI::MENU_HAND_REIN);
  EXPECT_EQ(Stufe, 2);
  EXPECT_TRUE(LaufRuht());
  EXPECT_EQ(Fortschritt, 0);  // no box left over the stage
  for (int p = 1; p <= 3; ++p) EXPECT_NE(VorschauBild(p), nullptr) << p;
  for (int p = 1; p <= 3; ++p) EXPECT_EQ(TSeitenInfo::Seite[size_t(p)]->AktualisierungNoetig, 0);
  EXPECT_EQ(Text(MDI::LABEL_ID), "Seite " + std::to_string(AktSeite));

  // Back to the idle view, and at once to another stage: the new run ends first as well.
  Klick(MDI::BUTTON_FERTIG);
  Menue(MDI::MENU_H_ZEIL_FIND);
  EXPECT_EQ(Stufe, 4);
  EXPECT_TRUE(LaufRuht());
  EXPECT_EQ(Fortschritt, 0);
  Klick(MDI::BUTTON_FERTIG);
  ASSERT_TRUE(LaufBisZumEnde());
}

}  // namespace

// A project created from an empty page order opens with no page at all: the page commands
// must not reach for a page that is not there.
TEST_F(Hauptfenster, AProjectWithoutPagesSurvivesEveryCommand) {
  Oeffne("OhneSeiten", 0);
  ASSERT_EQ(TSeitenInfo::MaxSeiten, 0);
  for (int tag : {MDI::MENU_HAND_VOR, MDI::MENU_HAND_REIN, MDI::MENU_HAND_WINKEL,
                  MDI::MENU_H_ZEIL_FIND, MDI::MENU_RECHNEN, MDI::MENU_DOCUM}) {
    SCOPED_TRACE(tag);
    Menue(tag);
    for (int id : {MDI::BUTTON_UP, MDI::BUTTON_DOWN, MDI::BUTTON_RESET, MDI::BUTTON_DREH,
                   MDI::BUTTON_90, MDI::SLID_SCHWARZ, MDI::BUTTON_FERTIG})
      Klick(id);
    if (GadgetVisible(Fenster::Document))
      BearbeiteEreignis(Ereignis(WindowClose, Fenster::Document, 0));
  }
  EXPECT_EQ(Stufe, 0);

  // A line picture left on disk from lines the project no longer has lets stage 5 be
  // chosen without a line "1A".
  Schliesse();
  Oeffne("OhneZeilen", 1);
  ASSERT_EQ(SavePixmapPng(*TPixmap::Make(40, 20), ProjektPfad + "part/zeile1A.png"), 1);
  ASSERT_EQ(TZeile::Element("1A"), nullptr);
  Menue(MDI::MENU_H_ZEIL_BEARB);
  for (int id : {MDI::BUTTON_UP, MDI::BUTTON_DOWN, MDI::BUTTON_PARTITUR, MDI::BUTTON_PARTITUR,
                 MDI::BUTTON_RESET, MDI::SLID_KONZENT, MDI::BUTTON_FERTIG})
    Klick(id);
  EXPECT_EQ(Stufe, 0);
}
