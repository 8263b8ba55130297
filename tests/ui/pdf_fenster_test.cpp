/*
 * Exercises the PDF settings window in the Document namespace through GoogleTest: its layout,
 * which gadgets each display kind enables, the key filters of the sequence and number fields,
 * number clamping when a field loses focus, sliders and placement buttons, and the Weiter and
 * close paths that store settings and write or skip the PDF. The fixture starts the program once
 * per suite; before each test it writes a fresh generated project into a temporary folder, points
 * NotenDir there, saves its settings and resets the scripted services. Tests act as the user by
 * setting a gadget's text or state and then calling Document::Event or Document::LostFocus
 * directly. Prompts and file requests are answered from the scripted services, and their recorded
 * calls show what the window asked.
 */
#include "ui/pdf_fenster.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>

#include "imaging/saving.h"
#include "model/globals.h"
#include "model/records.h"
#include "model/settings.h"
#include "model/texte.h"
#include "pdf/document.h"
#include "pdf/pdf.h"
#include "pdf/pdf_testprojekt.h"
#include "pdf/sequenz.h"
#include "pdf/vorschau.h"
#include "platform/core/services.h"
#include "platform/gui/gui_p.h"
#include "ui/ereignisse.h"
#include "ui/handler.h"
#include "ui/hauptprogramm.h"
#include "ui/mdi.h"
#include "ui/programm_start.h"
#include "ui_test_hilfen.h"

namespace {

using namespace Document;

// Looks a window gadget up by its id in Document::Gadget; the int id is converted to size_t for
// the index.
TGadget* G(int id) { return Document::Gadget[size_t(id)]; }

// The program started for the suite (in an empty home folder), then a generated project of
// three pages with lines 1A..1C, 2A..2B, 3A for every test.
class PdfFenster : public ::testing::Test {
 protected:
  // The window is built once, by this start, and every test shares it, so whatever a test changes
  // must be undone in SetUp or TearDown.
  static void SetUpTestSuite() { programm::Starte("velmora-pdf"); }
  static void TearDownTestSuite() { programm::Beende(); }

  void SetUp() override {
    // Three pages holding 3, 2 and 1 lines, written anew into the test's own folder.
    pdftest::ZeilenProjekt(ordner_.Str(), {3, 2, 1}, 400, 300, 60, 30);
    // Reading and saving go to the temporary folder instead of any real project.
    NotenDir = ordner_.Str();
    SaveMyIni();  // the project has its settings file
    // dienste_ is a reference, so this assigns a fresh object into the shared default services.
    // Scripted answers and recorded calls from an earlier test are dropped.
    dienste_ = ScriptedServices();
    // Starts every test with the window hidden, whatever the previous test left shown.
    HideGadget(Document::Window);
  }
  void TearDown() override {
    HideGadget(Document::Window);
    // Show disables both menus, as EachKind... checks, and later tests expect them enabled again.
    EnableMenu(MDI::Gadget[MDI::FILE_MENU]);
    EnableMenu(MDI::Gadget[MDI::EDIT_MENU]);
    dienste_ = ScriptedServices();
    // Clears the project globals so the next SetUp starts without a project.
    ProjektPfad.clear();
    ProjektName.clear();
    NotenDir.clear();
  }

  // A user's edit of a text gadget, then the event the edit makes.
  static void Tippe(int id, const std::string& text) {
    SetGadgetText(G(id), text);
    // Calling Event right after the text change lets the window's handler read the new text within
    // the same call.
    Document::Event(G(id));
  }

  testimg::TempDir ordner_;
  // Tests script confirmAnswers and pathAnswers here and read calls to see which prompts or
  // requesters the window raised.
  ScriptedServices& dienste_ = DefaultScriptedServices();
};

// The window exists before any Show: it is created hidden at program start, and its event and
// focus-loss handlers are installed then.
TEST_F(PdfFenster, IsBuiltHiddenAtStartUpAndRouted) {
  ASSERT_NE(Document::Window, nullptr);
  EXPECT_EQ(Fenster::Document, Document::Window);
  EXPECT_TRUE(Handler::DocumentEvent);
  EXPECT_TRUE(Handler::DocumentLostFocus);
  EXPECT_FALSE(GadgetVisible(Document::Window));
  EXPECT_EQ(GadgetText(Document::Window), "Einstellungen");
  EXPECT_EQ(GadgetWidth(Document::Window), 600);
  EXPECT_EQ(GadgetHeight(Document::Window), 410);
  EXPECT_EQ(GadgetGroup(Document::Window), MDI::Window);
  ASSERT_NE(RenderImage, nullptr);
  ASSERT_NE(Temp, nullptr);
}

TEST_F(PdfFenster, GadgetsStandWhereTheyBelongWithTheirTexts) {
  // One row per gadget. gruppe -2 stands for the group skizze that holds the four margin fields;
  // it has no id, so it is found at run time.
  const struct {
    int id;
    int klasse;
    const char* text;  // nullptr: not a text gadget
    int x, y, w, h;
    int gruppe;  // -1 the window
  } faelle[] = {
      {BUTTON_OK, GadgetButton, "Weiter", 500, 360, 80, 30, -1},
      {PANEL_PLATZ, GadgetPanel, "Ausrichtung der Seiten im PDF:", 30, 220, 200, 115, -1},
      {BUTTON_ORIENT + 0, GadgetButton, nullptr, 30, 5, 30, 30, PANEL_PLATZ},
      {BUTTON_ORIENT + 5, GadgetButton, nullptr, 90, 35, 30, 30, PANEL_PLATZ},
      {BUTTON_ORIENT + 8, GadgetButton, nullptr, 90, 65, 30, 30, PANEL_PLATZ},
      {PANEL_QUALI, GadgetPanel, nullptr, 5, 345, 220, 60, -1},
      {SLID_QUALITY, GadgetSlider, nullptr, 5, 20, 180, 20, PANEL_QUALI},
      {PANEL_STAUCH, GadgetPanel, nullptr, 230, 345, 220, 60, -1},
      {SLID_STAUCH, GadgetSlider, nullptr, 5, 20, 200, 20, PANEL_STAUCH},
      {LABEL_STAUCH, GadgetLabel, "Notenzeilen-Stauchung: 0 %", 5, 0, 180, 20, PANEL_STAUCH},
      {INPUT_W, GadgetTextField, "210", 120, 27, 40, 18, -1},
      {INPUT_H, GadgetTextField, "297", 153, 190, 40, 18, -1},
      {INPUT_L, GadgetTextField, "5", 1, 65, 30, 18, -2},
      {INPUT_R, GadgetTextField, "5", 75, 65, 30, 18, -2},
      {INPUT_T, GadgetTextField, "5", 40, 1, 30, 18, -2},
      {INPUT_B, GadgetTextField, "5", 40, 135, 30, 18, -2},
      {INPUT_SEQUENZ, GadgetTextArea, "", 230, 30, 355, 60, -1},
      {INPUT_ANZ_PRO_SEITE, GadgetTextField, "6", 231, 110, 26, 18, -1},
      {INPUT_ANZ_PRO_SEITE + 8, GadgetTextField, "6", 559, 110, 26, 18, -1},
      {PANEL_SEITEN, GadgetPanel, nullptr, 230, 130, 360, 223, -1},
  };
  // The margin fields' group is reached through INPUT_L's group and is checked on its own.
  TGadget* skizze = GadgetGroup(G(INPUT_L));
  ASSERT_NE(skizze, nullptr);
  EXPECT_EQ(GadgetX(skizze), 50);
  EXPECT_EQ(GadgetY(skizze), 50);
  EXPECT_EQ(GadgetWidth(skizze), 100);
  EXPECT_EQ(GadgetHeight(skizze), 160);
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.id);
    TGadget* g = G(f.id);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(GadgetClassOf(g), f.klasse);
    if (f.text) {
      EXPECT_EQ(GadgetText(g), f.text);
    }
    EXPECT_EQ(GadgetX(g), f.x);
    EXPECT_EQ(GadgetY(g), f.y);
    EXPECT_EQ(GadgetWidth(g), f.w);
    EXPECT_EQ(GadgetHeight(g), f.h);
    // Maps the row's group code: -1 to the window, -2 to skizze, any other value to the gadget
    // with that id.
    TGadget* gruppe = f.gruppe == -1 ? Document::Window : f.gruppe == -2 ? skizze : G(f.gruppe);
    EXPECT_EQ(GadgetGroup(g), gruppe);
  }
  // Count field k stands at 231 + 41·k; for k = 8 that is 559, matching the row for
  // INPUT_ANZ_PRO_SEITE + 8.
  for (int k = 0; k < kBlaetter; ++k) EXPECT_EQ(GadgetX(G(INPUT_ANZ_PRO_SEITE + k)), 231 + 41 * k);
  for (int k = 0; k <= 8; ++k) {
    // Button k carries the extra text "80"+k, so "80" to "88"; only the middle button, k = 4,
    // starts selected.
    EXPECT_EQ(GadgetExtra(G(BUTTON_ORIENT + k)), std::to_string(80 + k));
    EXPECT_EQ(ButtonState(G(BUTTON_ORIENT + k)), k == 4 ? 1 : 0);
  }
  EXPECT_EQ(SliderValue(G(SLID_QUALITY)), 6);
  EXPECT_EQ(SliderValue(G(SLID_STAUCH)), 0);
}

// The nine placement buttons stand in the group's client area, below its title, and are
// shown whole: none is cut by the area's or the box's edge.
TEST_F(PdfFenster, PlacementButtonsAreWhollyShownInTheirGroup) {
  // Impl exposes the Qt widget behind a gadget, so the real placement on screen can be checked.
  QWidget* box = gui_detail::Impl(G(PANEL_PLATZ))->widget;
  ASSERT_NE(box, nullptr);
  // The title's height is taken as the line height of the box's font.
  const int titel = QFontMetrics(box->font()).height();
  for (int k = 0; k <= 8; ++k) {
    SCOPED_TRACE(k);
    TGadget* knopf = G(BUTTON_ORIENT + k);
    // Column k % 3 and row k / 3. For k = 5 that gives x = 30·3 = 90 and y = 30·1 + 5 = 35,
    // matching the table in the previous test.
    EXPECT_EQ(GadgetX(knopf), 30 * (k % 3 + 1));
    EXPECT_EQ(GadgetY(knopf), 30 * (k / 3) + 5);
    QWidget* w = gui_detail::Impl(knopf)->widget;
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->size(), QSize(30, 30));
    // geometry() is relative to the parent, which is the client area, so it is compared with the
    // parent's own rect.
    EXPECT_TRUE(w->parentWidget()->rect().contains(w->geometry())) << "inside the client area";
    // Mapping the top-left into box coordinates measures against the box and its title, whatever
    // widgets lie in between.
    const QRect imKasten(w->mapTo(box, QPoint(0, 0)), w->size());
    EXPECT_TRUE(box->rect().contains(imKasten)) << "inside the group box";
    EXPECT_GE(imKasten.top(), titel) << "below the title";
  }
}

TEST_F(PdfFenster, EachKindEnablesItsGadgetsAndDisablesTheMenus) {
  const struct {
    int kind;
    bool platz, stauch, zahlen;
    const char* zahl;
  } faelle[] = {
      {FUER_BEIDES, true, true, true, "4"},
      {FUER_SEITEN, true, false, false, "--"},
      {FUER_SEITEN, true, false, false, "--"},  // a second time in a row keeps the counts
      {FUER_ZEILEN, false, true, true, "4"},
  };
  SetzeText(INPUT_ANZ_PRO_SEITE + 2, "4");
  ProjektIni->Set("general", "ZeilenProPDFSeite", "6,6,4,6,6,6,6,6,6,");
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.kind);
    // Stufe is set to 3 before each Show to prove that Show resets it to 0.
    Stufe = 3;
    Document::Show(f.kind);
    EXPECT_TRUE(GadgetVisible(Document::Window));
    EXPECT_FALSE(GadgetEnabled(MDI::Gadget[MDI::FILE_MENU]));
    EXPECT_FALSE(GadgetEnabled(MDI::Gadget[MDI::EDIT_MENU]));
    EXPECT_EQ(Stufe, 0);
    EXPECT_EQ(GadgetEnabled(G(PANEL_PLATZ)), f.platz);
    EXPECT_EQ(GadgetEnabled(G(PANEL_STAUCH)), f.stauch);
    for (int k = 0; k < kBlaetter; ++k)
      EXPECT_EQ(GadgetEnabled(G(INPUT_ANZ_PRO_SEITE + k)), f.zahlen);
    EXPECT_EQ(GadgetText(G(INPUT_ANZ_PRO_SEITE + 2)), f.zahl);
    EXPECT_EQ(AnzahlZeilenInPDFSeite(2), 4);
    // The stored text is empty: every page, expanded for the kind.
    EXPECT_EQ(GadgetText(G(INPUT_SEQUENZ)), "1 2 3 ");
    // The pages kind expands to one entry per page, which is 3. The line kinds expand to one per
    // line, which is 3 + 2 + 1 = 6.
    EXPECT_EQ(TSeitenInfo::PDF_Sequenz.size(), f.kind == FUER_SEITEN ? 3u : 6u);
  }
}

TEST_F(PdfFenster, SequenceFilterTakesOnlyWhatCanFormAToken) {
  const struct {
    int kind;
    const char* text;
    int caret;
    int id, code;
    int erwartet;
  } faelle[] = {
      // lines mode, end of an empty text
      {FUER_ZEILEN, "", 0, KeyChar, '1', 1},
      {FUER_ZEILEN, "", 0, KeyChar, '*', 1},
      {FUER_ZEILEN, "", 0, KeyChar, '+', 1},
      {FUER_ZEILEN, "", 0, KeyChar, '-', 1},
      {FUER_ZEILEN, "", 0, KeyChar, '0', 0},
      {FUER_ZEILEN, "", 0, KeyChar, 'A', 0},
      {FUER_ZEILEN, "", 0, KeyChar, ' ', 1},
      // after a digit: digits and letters A..Z, a..n
      {FUER_ZEILEN, "1", 1, KeyChar, '0', 1},
      {FUER_ZEILEN, "1", 1, KeyChar, '9', 1},
      {FUER_ZEILEN, "1", 1, KeyChar, 'A', 1},
      {FUER_ZEILEN, "1", 1, KeyChar, 'a', 1},
      {FUER_ZEILEN, "1", 1, KeyChar, 'n', 1},
      {FUER_ZEILEN, "1", 1, KeyChar, 'Z', 1},
      {FUER_ZEILEN, "1", 1, KeyChar, 'o', 0},
      {FUER_ZEILEN, "1", 1, KeyChar, '*', 0},
      {FUER_ZEILEN, "1", 1, KeyChar, '+', 0},
      {FUER_ZEILEN, "1A", 2, KeyChar, '1', 0},
      {FUER_ZEILEN, "1A", 2, KeyChar, ' ', 1},
      {FUER_ZEILEN, "+", 1, KeyChar, '2', 0},
      {FUER_ZEILEN, "10", 2, KeyChar, '5', 1},
      {FUER_BEIDES, "3A", 1, KeyChar, '1', 1},
      {FUER_BEIDES, "3A", 0, KeyChar, '1', 0},  // only a blank before another character
      {FUER_BEIDES, "A", 0, KeyChar, '1', 1},
      {FUER_BEIDES, "A", 0, KeyChar, '0', 0},
      {FUER_BEIDES, "1 A", 2, KeyChar, '2', 1},
      {FUER_BEIDES, "3U", 1, KeyChar, '1', 0},  // U is no line letter
      {FUER_ZEILEN, "3A", 1, KeyDown, KeyBackspace, 0},
      {FUER_ZEILEN, "12A 4", 3, KeyDown, KeyBackspace, 1},
      {FUER_ZEILEN, "12A", 3, KeyDown, KeyBackspace, 1},
      // Enter: the key passes, the line break it types does not
      {FUER_ZEILEN, "1", 1, KeyDown, KeyReturn, 1},
      {FUER_ZEILEN, "1", 1, KeyChar, 13, 0},
      {FUER_ZEILEN, "1", 1, KeyDown, 'A', 1},
      // pages mode
      {FUER_SEITEN, "", 0, KeyChar, '1', 1},
      {FUER_SEITEN, "", 0, KeyChar, '0', 1},
      {FUER_SEITEN, "", 0, KeyChar, 'A', 0},
      {FUER_SEITEN, "", 0, KeyChar, '*', 0},
      {FUER_SEITEN, "", 0, KeyChar, '+', 0},
      {FUER_SEITEN, "", 0, KeyChar, '-', 0},
      {FUER_SEITEN, "1 ", 2, KeyChar, '3', 1},
      {FUER_SEITEN, "1 ", 2, KeyChar, '0', 0},
      {FUER_SEITEN, "1 5", 2, KeyChar, '3', 1},
      {FUER_SEITEN, "10", 2, KeyChar, '5', 0},
      {FUER_SEITEN, "1", 1, KeyChar, 'a', 0},
  };
  TGadget* area = G(INPUT_SEQUENZ);
  for (const auto& f : faelle) {
    SCOPED_TRACE(std::string(f.text) + " | " + std::to_string(f.caret) + " | " +
                 std::to_string(f.code) + " kind " + std::to_string(f.kind));
    // ZeigeFenster chooses the filter's mode; it is set directly here without showing the window.
    ZeigeFenster = f.kind;
    SetGadgetText(area, f.text);
    SetTextAreaCursor(area, f.caret);
    // A synthetic key event: id tells KeyChar from KeyDown, and data carries the key code.
    TEvent e;
    e.id = f.id;
    e.source = area;
    e.data = f.code;
    // 1 lets the key through and 0 drops it. For example, in lines mode after "1" the letters
    // 'A'..'Z' and 'a'..'n' pass, but 'o' is dropped.
    EXPECT_EQ(NurZeilenIDs(e, nullptr), f.erwartet);
    EXPECT_EQ(GadgetText(area), f.text);  // only Delete rewrites the text
  }

  // The number fields take every key.
  for (int code : {int('A'), int('-'), int('0'), int(' '), 13}) {
    TEvent e;
    // Even letters, blanks and code 13 pass here; the number is checked only when the field loses
    // focus, in LeavingAFieldClampsItsNumber.
    e.id = KeyChar;
    e.source = G(INPUT_W);
    e.data = code;
    EXPECT_EQ(NurZahlen(e, nullptr), 1);
  }
}

TEST_F(PdfFenster, DeleteRemovesTheRestOfTheTokenAndExpandsAgain) {
  // Twelve pages, so "12A" names a real line; page 3 has two lines, which the final expansion
  // relies on.
  pdftest::ZeilenProjekt(ordner_.Str(), {1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 400, 300, 60, 30);
  const struct {
    const char* text;
    int caret;
    const char* danach;
  } faelle[] = {
      {"3A", 1, "3"},
      {"12A 4", 0, " 4"},
      {"12A 4", 3, "12A 4"},  // before the blank: nothing to remove
      {"1A 3B", 4, "1A 3"},
  };
  TGadget* area = G(INPUT_SEQUENZ);
  ZeigeFenster = FUER_ZEILEN;
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.text);
    Tippe(INPUT_SEQUENZ, f.text);
    // Tippe has brought the stored copy in Feld up to the typed text before Delete acts on it.
    ASSERT_EQ(Feld[INPUT_SEQUENZ].Text, f.text);
    SetTextAreaCursor(area, f.caret);
    TEvent e;
    e.id = KeyDown;
    e.source = area;
    e.data = KeyDelete;
    // Delete is swallowed in every row because the handler rewrites the text itself, even when
    // nothing is removed.
    EXPECT_EQ(NurZeilenIDs(e, nullptr), 0);
    // From caret 0, "12A 4" loses "12A" up to the blank and becomes " 4". From caret 4, "1A 3B"
    // loses only "B".
    EXPECT_EQ(GadgetText(area), f.danach);
    EXPECT_EQ(Feld[INPUT_SEQUENZ].Text, f.danach);
    // The caret stays where it was before the deletion.
    EXPECT_EQ(TextAreaCursor(area, 1), f.caret);
  }
  // The expansion followed the last deletion.
  EXPECT_EQ(TSeitenInfo::PDF_Sequenz, (std::vector<std::string>{"1A", "3A", "3B"}));
}

TEST_F(PdfFenster, LeavingAFieldClampsItsNumber) {
  const struct {
    int id;
    const char* eingabe;
    const char* danach;
  } faelle[] = {
      {INPUT_W, "50", "100"},
      {INPUT_W, "1500", "999"},
      {INPUT_H, "", "100"},
      {INPUT_H, " 420mm", "420"},
      {INPUT_L, "-150", "-99"},
      {INPUT_R, "abc", "0"},
      {INPUT_T, "+12", "12"},
      {INPUT_B, "99", "99"},
      {INPUT_ANZ_PRO_SEITE + 3, "25", "19"},
      {INPUT_ANZ_PRO_SEITE + 8, "x", "1"},
  };
  // The rows fit this rule: read the leading number, use 0 if there is none, then clamp. Width or
  // height runs from 100 to 999, margins reach down to -99, and counts run from 1 to 19. So empty
  // height becomes 100, "abc" as a margin becomes 0, and "x" as a count becomes 1.
  for (const auto& f : faelle) {
    SCOPED_TRACE(std::string(f.eingabe) + " in " + std::to_string(f.id));
    Tippe(f.id, f.eingabe);
    EXPECT_EQ(Feld[size_t(f.id)].Text, f.eingabe);  // typed, not yet clamped
    // Called directly, as the focus handler would call it once the field is left.
    Document::LostFocus(G(f.id));
    EXPECT_EQ(GadgetText(G(f.id)), f.danach);
    EXPECT_EQ(Feld[size_t(f.id)].Text, f.danach);
  }
  EXPECT_TRUE(dienste_.calls.empty());  // no message for any of them
  // The clamped 19 from the row for field 3 has reached the count table.
  EXPECT_EQ(AnzahlZeilenInPDFSeite(3), 19);
  EXPECT_EQ(PDF_W, 210);  // sizes take effect only when the window is left
}

TEST_F(PdfFenster, UserEditsReachTheTableAsTheyAreEmitted) {
  // Whatever window the action is routed to later, the readers see the typed count at once.
  SetGadgetText(G(INPUT_ANZ_PRO_SEITE + 4), "11");
  TEvent e;
  e.id = GadgetAction;
  e.source = G(INPUT_ANZ_PRO_SEITE + 4);
  // The count is read before any event is waited for, so the table must already hold the value
  // when the action is emitted.
  EmitEvent(e);
  EXPECT_EQ(AnzahlZeilenInPDFSeite(4), 11);
  SetSliderValue(G(SLID_QUALITY), 3);
  e.source = G(SLID_QUALITY);
  EmitEvent(e);
  EXPECT_EQ(Feld[SLID_QUALITY].Wert, 3);
  while (PeekNextEvent()) WaitNextEvent();  // the two actions and whatever else waits
}

TEST_F(PdfFenster, FirstLineCountAsksWhetherAllSheetsTakeIt) {
  // Declined: only the first field changes. Asked again without a change.
  dienste_.confirmAnswers = {0, 0, 1};
  Tippe(INPUT_ANZ_PRO_SEITE, "25");
  Document::LostFocus(G(INPUT_ANZ_PRO_SEITE));
  // "25" is clamped to 19 in the first field only, because the offer was declined.
  EXPECT_EQ(GadgetText(G(INPUT_ANZ_PRO_SEITE)), "19");
  EXPECT_EQ(GadgetText(G(INPUT_ANZ_PRO_SEITE + 1)), "6");
  // Losing focus again with no change still asks, which uses up the second scripted 0.
  Document::LostFocus(G(INPUT_ANZ_PRO_SEITE));
  EXPECT_EQ(dienste_.calls,
            (std::vector<std::string>{"Confirm:Neuen Wert bei allen PDF-Seiten eintragen?",
                                      "Confirm:Neuen Wert bei allen PDF-Seiten eintragen?"}));
  // Confirmed: every sheet takes it, and the preview's sequence follows.
  Tippe(INPUT_ANZ_PRO_SEITE, "2");
  // The accepted third answer copies 2 into every field and every sheet's count.
  Document::LostFocus(G(INPUT_ANZ_PRO_SEITE));
  for (int k = 0; k < kBlaetter; ++k) {
    EXPECT_EQ(GadgetText(G(INPUT_ANZ_PRO_SEITE + k)), "2");
    EXPECT_EQ(AnzahlZeilenInPDFSeite(k), 2);
  }
}

TEST_F(PdfFenster, AHiddenCountKeepsItsValueWhenItsFieldLosesTheFocus) {
  SetzeText(INPUT_ANZ_PRO_SEITE + 1, "7");
  Document::Show(FUER_SEITEN);
  // The field shows "--" for the pages kind. Losing focus must neither read "--" as a number nor
  // ask anything, so the stored 7 stays.
  Document::LostFocus(G(INPUT_ANZ_PRO_SEITE + 1));
  EXPECT_EQ(GadgetText(G(INPUT_ANZ_PRO_SEITE + 1)), "--");
  EXPECT_EQ(AnzahlZeilenInPDFSeite(1), 7);
  EXPECT_TRUE(dienste_.calls.empty());
}

TEST_F(PdfFenster, SlidersAndPlacementTakeEffectAtOnce) {
  SetSliderValue(G(SLID_QUALITY), 2);
  Document::Event(G(SLID_QUALITY));
  // Feld keeps the slider position while Quality holds the derived value. This check and the
  // ReadFromIni one below both fit Quality = 7 − slider: 2 gives 5 here, and Quality 3 gives
  // slider 4.
  EXPECT_EQ(Document::Quality, 5);
  EXPECT_EQ(Feld[SLID_QUALITY].Wert, 2);

  const struct {
    int v, stauch;
    const char* text;
  } faelle[] = {{10, 40, "Notenzeilen-Streckung: +200 %"},
                {2, 8, "Notenzeilen-Streckung: +40 %"},
                {0, 0, "Notenzeilen-Stauchung: 0 %"},
                {-3, -3, "Notenzeilen-Stauchung: -15 %"},
                {-10, -10, "Notenzeilen-Stauchung: -50 %"}};
  for (const auto& f : faelle) {
    SetSliderValue(G(SLID_STAUCH), f.v);
    Document::Event(G(SLID_STAUCH));
    // Positive positions are multiplied by 4 and negative ones are kept. The label shows Stauch·5
    // %, e.g. 2 → 8 → "+40 %"; it says Streckung above zero and Stauchung otherwise.
    EXPECT_EQ(Stauch, f.stauch);
    EXPECT_EQ(GadgetText(G(LABEL_STAUCH)), f.text);
  }

  SetButtonState(G(BUTTON_ORIENT + 8), 1);  // the user's click selects it
  Document::Event(G(BUTTON_ORIENT + 8));
  // Selecting button 8 deselects the former choice, 4, in both the widgets and their Feld copies.
  EXPECT_EQ(TSeitenInfo::PDF_Orientation, 8);
  EXPECT_EQ(ButtonState(G(BUTTON_ORIENT + 4)), 0);
  EXPECT_EQ(Feld[BUTTON_ORIENT + 8].Wert, 1);
  EXPECT_EQ(Feld[BUTTON_ORIENT + 4].Wert, 0);
  // A line-count field keeping a count of 84 (shown for pages, then for lines) is no
  // placement button.
  Tippe(INPUT_ANZ_PRO_SEITE, "84");
  Document::Show(FUER_SEITEN);
  ASSERT_EQ(GadgetExtra(G(INPUT_ANZ_PRO_SEITE)), "84");
  Document::Show(FUER_ZEILEN);
  ASSERT_EQ(GadgetExtra(G(INPUT_ANZ_PRO_SEITE)), "84");
  // The field's extra "84" resembles a placement button's extra. If the handler took the field for
  // such a button, the orientation would change, but it must stay 8.
  Tippe(INPUT_ANZ_PRO_SEITE, "8");
  EXPECT_EQ(TSeitenInfo::PDF_Orientation, 8);

  // The project's settings read later reach the widgets.
  ProjektIni->Set("general", "Quality", "3");
  ProjektIni->Set("general", "PDF_Orientation", "2");
  ProjektIni->Set("general", "PDFSize", "148,210");
  // Reading the settings again pushes them into the widgets: slider, selected placement button,
  // and the width field taken from the first number of PDFSize.
  ReadFromIni();
  EXPECT_EQ(SliderValue(G(SLID_QUALITY)), 4);
  EXPECT_EQ(ButtonState(G(BUTTON_ORIENT + 2)), 1);
  EXPECT_EQ(ButtonState(G(BUTTON_ORIENT + 8)), 0);
  EXPECT_EQ(GadgetText(G(INPUT_W)), "148");
}

TEST_F(PdfFenster, ClosingKeepsTheValuesAndWritesNoPdf) {
  PDFDokumentSpeichern();  // first call: the window for lines
  ASSERT_EQ(PDFDialogOffen, 1);
  ASSERT_TRUE(GadgetVisible(Document::Window));
  Tippe(INPUT_W, "1500");  // typed, never left: taken unclamped
  Tippe(INPUT_L, "12");
  Tippe(INPUT_SEQUENZ, "3a 1b");
  // Letters in the sequence are turned into capitals as they are typed.
  EXPECT_EQ(GadgetText(G(INPUT_SEQUENZ)), "3A 1B");

  Document::Event(Document::Window);  // the close box
  EXPECT_EQ(PDFDialogOffen, 0);
  EXPECT_FALSE(GadgetVisible(Document::Window));
  EXPECT_TRUE(GadgetEnabled(MDI::Gadget[MDI::FILE_MENU]));
  EXPECT_TRUE(GadgetEnabled(MDI::Gadget[MDI::EDIT_MENU]));
  // The fields were never left, so no clamping ran and closing takes 1500 as typed.
  EXPECT_EQ(PDF_W, 1500);
  EXPECT_EQ(PDF_L, 12);
  // In lines mode the sequence is stored under InputZeilen.
  EXPECT_EQ(ProjektIni->Get("general", "InputZeilen"), "3A 1B");
  // No "Request:" call means that no file requester appeared.
  for (const std::string& c : dienste_.calls) EXPECT_EQ(c.rfind("Request:", 0), std::string::npos);
  for (const auto& e : std::filesystem::directory_iterator(ordner_.Str()))
    EXPECT_NE(e.path().extension(), ".pdf") << e.path();

  // Shown again, the text comes back.
  PDFDokumentSpeichern();
  EXPECT_EQ(GadgetText(G(INPUT_SEQUENZ)), "3A 1B");
  EXPECT_EQ(TSeitenInfo::PDF_Sequenz, (std::vector<std::string>{"3A", "1B"}));
}

TEST_F(PdfFenster, MarginsThatLeaveNoRoomAreRefused) {
  // 99 mm margins on a 100 mm sheet: "Weiter" says why, keeps the window open and writes
  // nothing; mended, it goes on to the PDF.
  PDFDokumentSpeichern();
  ASSERT_EQ(PDFDialogOffen, 1);
  Tippe(INPUT_W, "100");
  Tippe(INPUT_H, "100");
  for (int id : {INPUT_L, INPUT_R, INPUT_T, INPUT_B}) Tippe(id, "99");
  Document::Event(G(BUTTON_OK));
  // All reasons come in one notification rather than one per side.
  ASSERT_EQ(dienste_.calls.size(), 1u);
  EXPECT_NE(dienste_.calls[0].find("Notify:Die Ränder lassen zu wenig Platz"), std::string::npos);
  EXPECT_NE(dienste_.calls[0].find("größer als die Blattbreite (100 mm)"), std::string::npos);
  EXPECT_NE(dienste_.calls[0].find("größer als die Blatthöhe (100 mm)"), std::string::npos);
  EXPECT_TRUE(GadgetVisible(Document::Window));
  EXPECT_EQ(PDFDialogOffen, 1);
  // After the refusal the globals still hold the earlier values: 210 × 297 with 5 mm margins.
  EXPECT_EQ(std::tie(PDF_W, PDF_H, PDF_L, PDF_R, PDF_T, PDF_B), std::tuple(210, 297, 5, 5, 5, 5));

  // 100 − 20 − 20 = 60 mm remain each way, and this is accepted.
  for (int id : {INPUT_L, INPUT_R, INPUT_T, INPUT_B}) Tippe(id, "20");
  const std::string ziel = ordner_.Str() + "Klein.pdf";
  dienste_.calls.clear();
  // The file requester is answered with this path, so the PDF is written there.
  dienste_.pathAnswers = {ziel};
  Document::Event(G(BUTTON_OK));
  EXPECT_FALSE(GadgetVisible(Document::Window));
  EXPECT_EQ(std::tie(PDF_W, PDF_H, PDF_L, PDF_R, PDF_T, PDF_B),
            std::tuple(100, 100, 20, 20, 20, 20));
  EXPECT_TRUE(std::filesystem::exists(ziel));

  // Closed with such margins: the window closes, the earlier size and margins stay and come
  // back into the fields, and the user is told.
  Document::Show(FUER_BEIDES);
  Tippe(INPUT_R, "40");  // 100 - 20 - 40 = 40 mm
  dienste_.calls.clear();
  Document::Event(Document::Window);
  EXPECT_FALSE(GadgetVisible(Document::Window));
  // Closing refuses the new right margin: the global keeps 20, and the field is reset to it.
  EXPECT_EQ(PDF_R, 20);
  EXPECT_EQ(GadgetText(G(INPUT_R)), "20");
  ASSERT_EQ(dienste_.calls.size(), 1u);
  EXPECT_NE(dienste_.calls[0].find("bleiben nur 40 mm der Blattbreite von 100 mm"),
            std::string::npos)
      << dienste_.calls[0];
  EXPECT_NE(dienste_.calls[0].find("bleiben, wie sie waren"), std::string::npos);
}

TEST_F(PdfFenster, WeiterInSettingsOnlyHidesTheWindow) {
  // Shown without PDFDokumentSpeichern, so Weiter only hides the window and asks for no file.
  Document::Show(FUER_BEIDES);
  Document::Event(G(BUTTON_OK));
  EXPECT_FALSE(GadgetVisible(Document::Window));
  EXPECT_TRUE(GadgetEnabled(MDI::Gadget[MDI::FILE_MENU]));
  EXPECT_TRUE(dienste_.calls.empty());
}

TEST_F(PdfFenster, WeiterStoresTheSequenceAndWritesThePdf) {
  // Pages mode: the text goes to "Input"; the file requester is cancelled.
  PDFModusSeiten = 1;
  PDFDokumentSpeichern();
  ASSERT_EQ(ZeigeFenster, FUER_SEITEN);
  Tippe(INPUT_SEQUENZ, "2 3");
  // An empty path answer cancels the file requester.
  dienste_.pathAnswers = {""};
  Document::Event(G(BUTTON_OK));
  EXPECT_EQ(PDFDialogOffen, 0);
  EXPECT_EQ(ProjektIni->Get("general", "Input"), "2 3");
  // In pages mode, only the Input key receives the text.
  EXPECT_EQ(ProjektIni->Get("general", "InputZeilen"), "");
  ASSERT_FALSE(dienste_.calls.empty());
  // The last call is the file requester with its title.
  EXPECT_EQ(dienste_.calls.back(), "Request:PDF Dokument speichern unter");

  // Lines mode with a real target: the PDF is written and the text reaches config.ini.
  PDFModusSeiten = 0;
  PDFDokumentSpeichern();
  Tippe(INPUT_SEQUENZ, "1a 1c 2b");
  Tippe(INPUT_W, "148");
  Tippe(INPUT_H, "210");
  const std::string ziel = ordner_.Str() + "Stueck.pdf";
  dienste_.pathAnswers = {ziel};
  Document::Event(G(BUTTON_OK));
  EXPECT_EQ(PDFDialogOffen, 0);
  EXPECT_EQ(PDF_W, 148);
  ASSERT_TRUE(std::filesystem::exists(ziel));
  // A written PDF starts with the "%PDF-" header.
  EXPECT_EQ(Lies(ziel).substr(0, 5), "%PDF-");
  // PDFName keeps only the file name, without the folder.
  EXPECT_EQ(PDFName, "Stueck.pdf");
  // Writes the settings to config.ini so they can be read back. Input from the first, cancelled
  // part is still there next to the new keys.
  SaveMyIni();
  const std::string ini = Lies(ordner_.Str() + "config.ini");
  EXPECT_NE(ini.find("InputZeilen=1A 1C 2B"), std::string::npos) << ini;
  EXPECT_NE(ini.find("Input=2 3"), std::string::npos) << ini;
  EXPECT_NE(ini.find("PDFSize=148,210"), std::string::npos) << ini;
}

}  // namespace
