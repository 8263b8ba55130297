// Gadgets on the offscreen platform: values, texts, menus, key filters, clicks, layout,
// the canvas and the waits.

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWindow>
#include <csignal>
#include <vector>

#include "fixtures/bildschirm.h"
#include "platform/core/system.h"
#include "platform/gui/canvas_widget_p.h"
#include "platform/gui/gui.h"
#include "platform/gui/gui_p.h"

namespace {

using gui_detail::Impl;

// Each test starts with a fresh 400 by 300 window in client coordinates and an empty event queue,
// so event counts include only what the test itself causes.
class GuiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGui();
    window_ = CreateWindow("Test", 20, 20, 400, 300, nullptr,
                           WindowTitleBar | WindowResizable | WindowClientCoords);
    // Processing first lets the events of creating and showing the window reach the queue, where
    // Clear then drops them.
    QApplication::processEvents();
    Events().Clear();
  }
  // Freeing, flushing and clearing in this order keeps this window's events out of the next test.
  void TearDown() override {
    FreeGadget(window_);
    QApplication::processEvents();
    Events().Clear();
  }
  // Reaches the Qt widget behind a gadget, so tests can click, type into and inspect it directly.
  static QWidget* W(TGadget* g) { return Impl(g)->widget; }
  // Takes events in queue order until Take gives nothing, which leaves the queue empty.
  static std::vector<TEvent> Drain() {
    std::vector<TEvent> out;
    while (auto e = Events().Take()) out.push_back(*e);
    return out;
  }
  static int CountOf(const std::vector<TEvent>& events, int id) {
    int n = 0;
    // The comparison adds 1 for each matching event and 0 for every other one.
    for (const TEvent& e : events) n += e.id == id;
    return n;
  }
  // Key clicks and focus changes need the window to be the active one, and the wait fails the test
  // if it never becomes active.
  void Activate() {
    W(window_)->activateWindow();
    QApplication::setActiveWindow(W(window_));
    ASSERT_TRUE(QTest::qWaitForWindowActive(W(window_)));
  }

  TGadget* window_ = nullptr;
};

TEST_F(GuiTest, SlidersClampAndScrollBarTakesVisiblePartOfTotal) {
  // A track bar clamps to its range: 300 becomes 250 and -3 becomes 5. After the new range 0..11,
  // the value 12 becomes 11.
  TGadget* track = CreateSlider(5, 40, 170, 20, window_, SliderTrackBar);
  SetSliderRange(track, 5, 250);
  SetSliderValue(track, 300);
  EXPECT_EQ(SliderValue(track), 250);
  SetSliderValue(track, -3);
  EXPECT_EQ(SliderValue(track), 5);
  SetSliderRange(track, 0, 11);
  SetSliderValue(track, 12);
  EXPECT_EQ(SliderValue(track), 11);

  // For a scroll bar the range is the visible part, then the total, and the largest value is total
  // minus visible: 1580 - 700 = 880, so 5000 is cut to 880 and -40 to 0.
  TGadget* bar = CreateSlider(375, 0, 19, 280, window_, SliderScrollBar);
  SetSliderRange(bar, 700, 1580);
  SetSliderValue(bar, 5000);
  EXPECT_EQ(SliderValue(bar), 880);
  SetSliderValue(bar, -40);
  EXPECT_EQ(SliderValue(bar), 0);
  SetSliderValue(bar, 600);
  SetSliderRange(bar, 1400, 1750);  // a taller window: the value follows the new end
  // 600 is above the new largest value 1750 - 1400 = 350, so it is cut to 350. In the next call
  // the visible part exceeds the total, and only 0 remains.
  EXPECT_EQ(SliderValue(bar), 350);
  SetSliderRange(bar, 2000, 1750);  // everything visible
  EXPECT_EQ(SliderValue(bar), 0);

  TGadget* stepper = CreateSlider(10, 30, 160, 40, window_, SliderStepper);
  SetSliderRange(stepper, -1, 1);
  SetSliderValue(stepper, 7);
  // The stepper keeps to -1..1 as well, so 7 becomes 1.
  EXPECT_EQ(SliderValue(stepper), 1);
  SetSliderValue(stepper, 0);
  EXPECT_TRUE(Drain().empty()) << "setting values from the program reports nothing";

  // The stepper is built from two arrow buttons. A click on one reports one GadgetAction whose
  // data is the new value: -1 for the left arrow and 1 for the other, starting from 0 each time.
  const auto arrows = W(stepper)->findChildren<QToolButton*>();
  ASSERT_EQ(arrows.size(), 2);
  for (QToolButton* arrow : arrows) {
    QTest::mouseClick(arrow, Qt::LeftButton);
    const auto events = Drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].id, GadgetAction);
    EXPECT_EQ(events[0].source, stepper);
    const int want = arrow->arrowType() == Qt::LeftArrow ? -1 : 1;
    EXPECT_EQ(events[0].data, want);
    EXPECT_EQ(SliderValue(stepper), want);
    // Back to the middle, so the next arrow's result does not depend on this one.
    SetSliderValue(stepper, 0);
  }
}

TEST_F(GuiTest, SettersEmitNoActionButTheUserDoes) {
  TGadget* field = CreateTextField("5", 10, 10, 100, 20, window_);
  TGadget* area = CreateTextArea("", 10, 40, 200, 60, window_);
  TGadget* list = CreateListBox(10, 110, 200, 100, window_);
  TGadget* radio = CreateButton("a", 220, 10, 60, 20, window_, ButtonRadio);
  TGadget* slider = CreateSlider(220, 40, 100, 20, window_, SliderTrackBar);
  // Each setter here changes a value the user could also change, yet none of them may queue an
  // event.
  SetGadgetText(field, "210");
  SetGadgetText(area, "1A 2B");
  AddGadgetItem(list, "one", "/scans/one.png");
  AddGadgetItem(list, "two", "/scans/two.png");
  SelectGadgetItem(list, 1);
  SetButtonState(radio, 1);
  SetSliderValue(slider, 40);
  EXPECT_TRUE(Drain().empty());
  EXPECT_EQ(GadgetText(field), "210");
  EXPECT_EQ(SelectedGadgetItem(list), 1);
  EXPECT_EQ(GadgetItemExtra(list, 1), "/scans/two.png");
  EXPECT_EQ(ButtonState(radio), 1);

  Activate();
  // Typing needs an active window and a focused field. keyClicks then sends the keys to each
  // widget directly, and the field and the area each report one action for their change.
  ActivateGadget(field);
  QTest::keyClicks(W(field), "7");
  QTest::keyClicks(W(area), "x");
  auto events = Drain();
  ASSERT_EQ(CountOf(events, GadgetAction), 2);
  EXPECT_EQ(events[0].source, field);
  // The typed 7 is appended after the text the program set.
  EXPECT_EQ(GadgetText(field), "2107");
}

TEST_F(GuiTest, TextsBreakLinesAtCarriageReturnAndKeepAmpersands) {
  TGadget* label = CreateLabel("", 10, 10, 200, 40, window_, LabelCenter | LabelSunken);
  // Carriage returns in a set text come back as newlines.
  SetGadgetText(label, "Dieses Projekt...\rBach\r...endgültig löschen");
  EXPECT_EQ(GadgetText(label), "Dieses Projekt...\nBach\n...endgültig löschen");
  // The gadget keeps the text as given. The Qt button holds the ampersand doubled, so Qt shows it
  // instead of making the next letter a shortcut.
  TGadget* button = CreateButton("Q&A", 10, 60, 80, 30, window_);
  EXPECT_EQ(GadgetText(button), "Q&A");
  EXPECT_EQ(static_cast<QPushButton*>(W(button))->text(), "Q&&A");  // no hot key
  SetGadgetText(window_, "Einstellungen");
  EXPECT_EQ(GadgetText(window_), "Einstellungen");
}

TEST_F(GuiTest, MenuSeparatorCannotBeChosenUntilItGetsAText) {
  // Only the client area counts for the window's size here; the widget adds the menu bar and
  // status bar around it.
  TGadget* win =
      CreateWindow("Menus", 0, 0, 300, 200, nullptr,
                   WindowTitleBar | WindowMenuBar | WindowStatusBar | WindowClientCoords);
  TGadget* bar = WindowMenu(win);
  TGadget* file = CreateMenuItem("Projekt", 1, bar);
  TGadget* open = CreateMenuItem("Projekt öffnen", 12, file);
  TGadget* recent = CreateMenuItem("letzte Projekte", 16, file);
  // An item with an empty text becomes a separator line whatever its tag, and the item with tag 0
  // below is one as well.
  TGadget* last1 = CreateMenuItem("", 17, recent);
  TGadget* separator = CreateMenuItem("", 0, file);
  QApplication::processEvents();
  Drain();
  // Fires the item's QAction directly, without opening any menu.
  auto trigger = [](TGadget* item) { Impl(item)->action->trigger(); };

  trigger(open);
  trigger(last1);
  trigger(separator);
  auto events = Drain();
  // Of the three triggers only the open item reports, with its tag 12 as data; separators report
  // nothing.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].id, MenuAction);
  EXPECT_EQ(events[0].source, open);
  EXPECT_EQ(events[0].data, 12);
  EXPECT_TRUE(Impl(last1)->action->isSeparator());
  EXPECT_TRUE(Impl(recent)->menu != nullptr) << "an item with items is a submenu";

  // A text turns the separator into a normal entry that reports its tag 17. Taking the text away
  // makes it a line again, so the second trigger adds nothing and exactly one event remains.
  SetMenuText(last1, "Bach");
  EXPECT_FALSE(Impl(last1)->action->isSeparator());
  trigger(last1);
  SetMenuText(last1, "");
  trigger(last1);
  events = Drain();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].data, 17);
  EXPECT_EQ(MenuText(last1), "");

  // Disabling an item that has items disables its own action, which stands for the whole menu.
  DisableMenu(file);  // the whole menu
  EXPECT_FALSE(Impl(file)->action->isEnabled());
  DisableMenu(open);
  // A disabled item reports nothing, even when triggered directly.
  trigger(open);
  EXPECT_TRUE(Drain().empty());
  EnableMenu(open);
  EnableMenu(file);
  EXPECT_TRUE(Impl(open)->action->isEnabled());
  // Width and height are those of the client area, 300 by 200, while the Qt window is taller by
  // its menu bar and status bar.
  EXPECT_EQ(GadgetWidth(win), 300);
  EXPECT_EQ(GadgetHeight(win), 200) << "the client area lies between menu and status bar";
  EXPECT_GT(W(win)->height(), 200);
  FreeGadget(win);
}

// The recent-projects submenu as the user opens it: the menu, then the submenu's entry with
// the keyboard. Its four empty items are separator lines that stay, so it opens.
TEST_F(GuiTest, SubmenuOfEmptyItemsOpensAndShowsItsSeparators) {
  TGadget* win = CreateWindow("Menus", 0, 0, 300, 200, nullptr,
                              WindowTitleBar | WindowMenuBar | WindowClientCoords);
  TGadget* bar = WindowMenu(win);
  TGadget* file = CreateMenuItem("Projekt", 1, bar);
  CreateMenuItem("Projekt öffnen", 12, file);
  TGadget* recent = CreateMenuItem("letzte Projekte", 16, file);
  std::vector<TGadget*> items;
  // Four items with empty texts and tags 17 to 20, so all of them start as separator lines.
  for (int tag = 17; tag <= 20; ++tag) items.push_back(CreateMenuItem("", tag, recent));
  CreateMenuItem("", 0, file);
  CreateMenuItem("Ende", 15, file);
  QApplication::processEvents();

  // Opens the menu as a user would, selects the submenu's entry and presses Right. It waits at
  // most 50 times 10 ms for the submenu, checks that each item has a height and lies inside the
  // submenu, and counts lines against texts before closing both menus.
  const auto opened = [&](int shownTexts) {
    QMenu* menu = Impl(file)->menu;
    QMenu* sub = Impl(recent)->menu;
    menu->popup(W(win)->mapToGlobal(QPoint(0, 0)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    menu->setActiveAction(Impl(recent)->action);
    QTest::keyClick(menu, Qt::Key_Right);
    for (int i = 0; i < 50 && !sub->isVisible(); ++i) QTest::qWait(10);
    ASSERT_TRUE(sub->isVisible()) << "the submenu opens";
    int separators = 0, texts = 0;
    for (TGadget* item : items) {
      QAction* a = Impl(item)->action;
      const QRect r = sub->actionGeometry(a);
      EXPECT_GT(r.height(), 0) << MenuText(item);
      EXPECT_TRUE(sub->rect().contains(r)) << MenuText(item);
      (a->isSeparator() ? separators : texts) += 1;
    }
    EXPECT_EQ(texts, shownTexts);
    EXPECT_EQ(separators, 4 - shownTexts);
    sub->hide();
    menu->hide();
    QApplication::processEvents();
  };
  opened(0);
  // With one item given a text and the three others still lines, the submenu must still open.
  SetMenuText(items[0], "Bach");  // one recent project: the three others stay lines
  opened(1);
  FreeGadget(win);
}

// One key press, the text its event carries, and the (id, data) pairs the filter must see for it.
struct KeyCase {
  Qt::Key key;
  const char* text;
  std::vector<std::pair<int, int>> seen;  // (id, data) in order
};

TEST_F(GuiTest, KeyFilterSeesKeyDownThenKeyChar) {
  // KeyDown carries the key code, which for a letter is the upper-case code, and KeyChar carries
  // the typed character. Backspace and Delete produce no KeyChar.
  const KeyCase cases[] = {
      {Qt::Key_Backspace, "\b", {{KeyDown, 8}}},
      {Qt::Key_Delete, "\x7f", {{KeyDown, 46}}},
      {Qt::Key_Return, "\r", {{KeyDown, 13}, {KeyChar, 13}}},
      {Qt::Key_5, "5", {{KeyDown, 53}, {KeyChar, 53}}},
      {Qt::Key_A, "a", {{KeyDown, 65}, {KeyChar, 97}}},
  };
  TGadget* area = CreateTextArea("", 10, 10, 200, 60, window_);
  std::vector<std::pair<int, int>> seen;
  int context = 0;
  // The filter must get back the context pointer given here and its own gadget as source.
  // Returning 1 lets each event through.
  SetGadgetFilter(
      area,
      [&](const TEvent& e, void* ctx) {
        EXPECT_EQ(ctx, &context);
        EXPECT_EQ(e.source, area);
        seen.emplace_back(e.id, e.data);
        return 1;
      },
      &context);
  for (const KeyCase& c : cases) {
    seen.clear();
    // sendEvent delivers the press synchronously, so the filter has run before the comparison.
    QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier, QString::fromLatin1(c.text));
    QApplication::sendEvent(W(area), &press);
    EXPECT_EQ(seen, c.seen) << c.text;
  }
  // Only the cases that insert text can queue an action, at most three, while none of the key
  // events themselves is queued.
  EXPECT_TRUE(Drain().size() <= 3u) << "key events reach no queue, only actions do";
}

TEST_F(GuiTest, KeyFilterDropsTypingAndReadsCaretInCharacters) {
  TGadget* area = CreateTextArea("", 10, 10, 200, 60, window_);
  // Lets digits through and drops everything else; Delete cuts the text at the caret.
  SetGadgetFilter(
      area,
      [area](const TEvent& e, void*) {
        // The filter handles Delete itself: it cuts the text at the caret, and returning 0 keeps
        // the key from the widget.
        if (e.id == KeyDown && e.data == KeyDelete) {
          SetGadgetText(area, GadgetText(area).substr(0, TextAreaCursor(area)));
          return 0;
        }
        // A character passes only if it is a digit; every other event, KeyDown included, gets 1
        // and passes.
        if (e.id == KeyChar) return e.data >= '0' && e.data <= '9' ? 1 : 0;
        return 1;
      },
      nullptr);
  QTest::keyClicks(W(area), "1a2\r3");
  // "a" and the carriage return are dropped as characters, so only the digits arrive.
  EXPECT_EQ(GadgetText(area), "123");
  SetGadgetText(area, "12A 4");
  SetTextAreaCursor(area, 2);
  EXPECT_EQ(TextAreaCursor(area, 1), 2);
  // The caret stands after "12", so Delete keeps only "12" of "12A 4", and the caret stays at 2 in
  // the new text.
  QTest::keyClick(W(area), Qt::Key_Delete);
  EXPECT_EQ(GadgetText(area), "12");
  EXPECT_EQ(TextAreaCursor(area, 1), 2) << "the caret keeps its place in the rewritten text";
  QTest::keyClicks(W(area), "5");
  EXPECT_EQ(GadgetText(area), "125");
  SetGadgetText(area, "äö€12");  // characters, not bytes or UTF-16 units
  // Position 4 lies between the "1" and the "2", after the three non-ASCII characters.
  SetTextAreaCursor(area, 4);
  EXPECT_EQ(TextAreaCursor(area, 1), 4);
}

TEST_F(GuiTest, ClickedGadgetsReportAndTakeTheFocus) {
  TGadget* panel = CreatePanel(0, 0, 400, 300, window_, PanelSunken);
  TGadget* button = CreateButton("Weiter", 10, 10, 80, 30, panel, ButtonDefault);
  TGadget* list = CreateListBox(10, 50, 200, 200, panel);
  AddGadgetItem(list, "Seite1.png", "/a/Seite1.png");
  AddGadgetItem(list, "Seite2.png", "/a/Seite2.png");
  Activate();

  // With no gadget focused, the window itself is reported as the active gadget.
  EXPECT_EQ(ActiveGadget(), window_) << "no gadget has the focus: the window holds it";
  // The click both reports one action and moves the focus to the button.
  QTest::mouseClick(W(button), Qt::LeftButton);
  auto events = Drain();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].id, GadgetAction);
  EXPECT_EQ(events[0].source, button);
  EXPECT_EQ(ActiveGadget(), button);
  // The group chain runs from button to panel to window, and the window's class is GadgetWindow.
  EXPECT_EQ(GadgetGroup(ActiveGadget()), panel);
  EXPECT_EQ(GadgetGroup(panel), window_);
  EXPECT_EQ(GadgetClassOf(GadgetGroup(panel)), GadgetWindow);

  auto* view = static_cast<QListWidget*>(W(list));
  const QPoint second = view->visualItemRect(view->item(1)).center();
  // Clicks at the centre of the second item's rectangle, which selects it and focuses the list.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, second);
  EXPECT_EQ(SelectedGadgetItem(list), 1);
  EXPECT_EQ(ActiveGadget(), list);
  // Only two items sit at the top, so y 180 hits none and the selection is cleared to -1. Both
  // changes report GadgetSelect.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(100, 180));  // beside
  EXPECT_EQ(SelectedGadgetItem(list), -1);
  events = Drain();
  EXPECT_EQ(CountOf(events, GadgetSelect), 2);
  // A double click on an item reports one GadgetAction besides its selection events.
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, second);
  EXPECT_EQ(CountOf(Drain(), GadgetAction), 1);
}

TEST_F(GuiTest, LayoutRulesFollowEveryResize) {
  TGadget* panel = CreatePanel(253, 3, 100, 250, window_, PanelSunken);
  // The four flags decide which edges follow the window. The panel has all four set and grows by
  // the same 100 and 50 as the window.
  SetGadgetLayout(panel, 1, 1, 1, 1);
  TGadget* bar = CreateSlider(80, 0, 19, 245, panel, SliderScrollBar);
  // With the first flag 0 the bar keeps its width and moves with the right edge, from x 80 to 180,
  // while its height grows from 245 to 295.
  SetGadgetLayout(bar, 0, 1, 1, 1);
  TGadget* canvas = CreateCanvas(0, 0, 78, 1800, panel);
  // With the last flag 0 the canvas keeps its height of 1800, while its width grows from 78 to
  // 178.
  SetGadgetLayout(canvas, 1, 1, 1, 0);
  TGadget* fixed = CreateLabel("INFO:", 10, 10, 80, 15, window_);
  // Flags 1, 0, 1, 0 keep the label at its place and size.
  SetGadgetLayout(fixed, 1, 0, 1, 0);

  SetGadgetShape(window_, 20, 20, 500, 350);  // 100 wider, 50 higher
  EXPECT_EQ(GadgetWidth(window_), 500);
  EXPECT_EQ(GadgetHeight(window_), 350);
  EXPECT_EQ(GadgetWidth(panel), 200);
  EXPECT_EQ(GadgetHeight(panel), 300);
  EXPECT_EQ(GadgetX(bar), 180);
  EXPECT_EQ(GadgetHeight(bar), 295);
  EXPECT_EQ(GadgetWidth(canvas), 178);
  EXPECT_EQ(GadgetHeight(canvas), 1800);
  EXPECT_EQ(GadgetX(fixed), 10);
  EXPECT_EQ(GadgetWidth(fixed), 80);

  // A resize of the widget itself, not through SetGadgetShape, applies the same rules: 50 less
  // width gives a canvas 128 wide and a bar at x 130.
  W(window_)->resize(W(window_)->width() - 50, W(window_)->height());  // as the user does
  EXPECT_EQ(GadgetWidth(canvas), 128);
  EXPECT_EQ(GadgetX(bar), 130);

  SetMinWindowSize(window_, 420, 320);
  // The window is held at 420 by 320, so the canvas is 98 wide: its first 78 plus the 20 gained
  // over the first 400. The resizes queued at least one WindowSize event.
  W(window_)->resize(100, 100);  // no smaller than the minimum client size
  EXPECT_EQ(GadgetWidth(window_), 420);
  EXPECT_EQ(GadgetHeight(window_), 320);
  EXPECT_EQ(GadgetWidth(canvas), 98);
  EXPECT_GE(CountOf(Drain(), WindowSize), 1);
}

TEST_F(GuiTest, GroupBoxPlacesItsGadgetsBelowItsTitle) {
  TGadget* box =
      CreatePanel(30, 20, 200, 115, window_, PanelGroupBox, "Ausrichtung der Seiten im PDF:");
  TGadget* first = CreateButton("B", 30, 5, 30, 30, box, ButtonRadio | ButtonPushLike);
  TGadget* last = CreateButton("B", 90, 65, 30, 30, box, ButtonRadio | ButtonPushLike);
  // GadgetY answers in the group's own client coordinates, while the widget lies at least a text
  // line lower, under the title.
  EXPECT_EQ(GadgetY(first), 5) << "positions stay client pixels of the group";
  const QPoint atBox = W(first)->mapTo(W(box), QPoint(0, 0));
  EXPECT_GE(atBox.y(), 5 + QFontMetrics(W(box)->font()).height()) << "below the title";
  // Both rows lie wholly inside the client area, which lies inside the box: nothing is cut.
  QWidget* client = W(first)->parentWidget();
  for (TGadget* b : {first, last}) {
    EXPECT_TRUE(client->rect().contains(W(b)->geometry())) << GadgetY(b);
    const QRect atGroup(W(b)->mapTo(W(box), QPoint(0, 0)), W(b)->size());
    EXPECT_TRUE(W(box)->rect().contains(atGroup)) << GadgetY(b);
  }
  EXPECT_EQ(GadgetText(box), "Ausrichtung der Seiten im PDF:");
  // Disabling the box disables the gadgets inside it, and enabling it gives them back.
  DisableGadget(box);
  EXPECT_FALSE(W(first)->isEnabled());
  EnableGadget(box);
  EXPECT_TRUE(W(last)->isEnabled());
}

TEST_F(GuiTest, CanvasInAHiddenWindowIsSizedAtOnceAndKeepsItsFrameWhenShown) {
  TGadget* hidden =
      CreateWindow("MDI", 0, 0, 300, 200, nullptr,
                   WindowTitleBar | WindowResizable | WindowClientCoords | WindowHidden);
  TGadget* panel = CreatePanel(0, 0, 300, 200, hidden);
  SetGadgetLayout(panel, 1, 1, 1, 1);
  TGadget* canvas = CreateCanvas(0, 0, 300, 900, panel);
  SetGadgetLayout(canvas, 1, 1, 1, 0);
  // The graphics take the canvas size at once, although the window was never shown. VisibleBottom
  // is 200 because the panel shows the first 200 of the 900 rows.
  GraphicsPtr g = CanvasGraphics(canvas);
  EXPECT_EQ(g->Width(), 300);
  EXPECT_EQ(g->Height(), 900);
  EXPECT_EQ(g->VisibleBottom(), 200);
  // Layout applies while hidden: the width follows the window to 400, and the visible rows end at
  // 250.
  SetGadgetShape(hidden, 0, 0, 400, 250);
  EXPECT_EQ(g->Width(), 400);
  EXPECT_EQ(g->VisibleBottom(), 250);
  // Drops the events of the resize, so the count below sees only what showing causes.
  Drain();
  // A flipped blue frame must be on screen once the window appears, without asking the program to
  // repaint.
  g->SetClsColor(0, 0, 200);
  g->Cls();
  g->Flip();
  ShowGadget(hidden);
  QApplication::processEvents();
  EXPECT_EQ(W(canvas)->grab().toImage().pixelColor(5, 5), QColor(0, 0, 200));
  EXPECT_EQ(CountOf(Drain(), GadgetPaint), 0) << "showing changes no size";
  FreeGadget(hidden);
}

TEST_F(GuiTest, CanvasShowsOnlyFlippedFramesAndKnowsItsVisibleRows) {
  TGadget* panel = CreatePanel(0, 0, 200, 150, window_);
  TGadget* canvas = CreateCanvas(0, 0, 200, 600, panel);
  GraphicsPtr g = CanvasGraphics(canvas);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->Width(), 200);
  EXPECT_EQ(g->Height(), 600);
  int first = 0, count = 0;
  // Moving the canvas 100 pixels up inside a 150-high panel shows rows 100 to 250, so first is 100
  // and count is 150.
  SetGadgetShape(canvas, 0, -100, 200, 600);
  CanvasVisibleRows(canvas, &first, &count);
  EXPECT_EQ(first, 100);
  EXPECT_EQ(count, 150);
  EXPECT_EQ(g->VisibleTop(), 100);
  EXPECT_EQ(g->VisibleBottom(), 250);

  // Grabs the canvas widget as rendered, in canvas pixel coordinates.
  auto pixelAt = [&](int x, int y) { return W(canvas)->grab().toImage().pixelColor(x, y); };
  g->SetClsColor(200, 0, 0);
  g->Cls();
  g->Flip();
  // Row 120 lies inside the visible rows 100 to 250.
  EXPECT_EQ(pixelAt(10, 120), QColor(200, 0, 0));
  g->SetClsColor(0, 200, 0);
  g->Cls();  // not flipped: never shown
  EXPECT_EQ(pixelAt(10, 120), QColor(200, 0, 0));
  g->Flip();
  EXPECT_EQ(pixelAt(10, 120), QColor(0, 200, 0));
  EXPECT_EQ(pixelAt(10, 20), QColor(0, 0, 0)) << "rows above the panel are not drawn";

  Drain();
  auto* w = W(canvas);
  // The move may also bring enter and leave events, so those are filtered below. The right button
  // reports 2, and a wheel delta of 240, two steps of 120, reports 2.
  QTest::mouseMove(w, QPoint(30, 140));
  QTest::mousePress(w, Qt::RightButton, {}, QPoint(30, 140));
  QTest::mouseRelease(w, Qt::RightButton, {}, QPoint(31, 141));
  QWheelEvent wheel(QPointF(5, 130), w->mapToGlobal(QPointF(5, 130)), {}, QPoint(0, 240),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(w, &wheel);
  const auto events = Drain();
  std::vector<std::pair<int, int>> got;
  for (const TEvent& e : events)
    if (e.id != MouseEnter && e.id != MouseLeave) got.emplace_back(e.id, e.data);
  const std::vector<std::pair<int, int>> want = {
      {MouseMove, 0}, {MouseDown, 2}, {MouseUp, 2}, {MouseWheel, 2}};
  EXPECT_EQ(got, want);
  // The polled position stays at the move's 30,140, although the release came at 31,141 and the
  // wheel at 5,130.
  EXPECT_EQ(PolledMouseX(), 30);
  EXPECT_EQ(PolledMouseY(), 140);
}

TEST_F(GuiTest, WaitsWakeOnTimerTicksAndNestedSystemWaitReturnsAtOnce) {
  int depth = 0, deepest = 0, ticksSeen = 0;
  // The hook sees each emitted event. On a tick it calls WaitSystemEvent while a wait is already
  // running, and depth records how deep this nesting goes.
  const int hook = AddHookFunction(
      EmitEventHook,
      [&](int, const TEvent& e, void*) -> std::optional<TEvent> {
        if (e.id == TimerTick) {
          ++ticksSeen;
          ++depth;
          deepest = std::max(deepest, depth);
          WaitSystemEvent();  // inside a running wait: returns at once
          --depth;
        }
        // Returning the event unchanged lets it go on to the queue.
        return e;
      },
      nullptr, 0);
  const uint32_t before = MillisecondTicks();
  WaitSystemEvent();  // no timer runs and no message comes: it still returns
  // The check allows up to one second for this wait.
  EXPECT_LT(MillisecondTicks() - before, 1000u);

  // Waits until the hook has seen three ticks. deepest staying 1 shows that the nested waits
  // returned instead of waiting in turn.
  TTimer* timer = CreateTimer(200.0);
  while (ticksSeen < 3) WaitSystemEvent();
  EXPECT_EQ(deepest, 1);
  RemoveHookFunction(hook);

  // After three or more ticks only one TimerTick waits, and its data counts the ticks it stands
  // for, at least 3.
  const TEvent* waiting = PeekNextEvent();
  ASSERT_NE(waiting, nullptr);
  EXPECT_EQ(waiting->id, TimerTick);
  EXPECT_EQ(Events().Count(), 1) << "ticks of one timer wait as one event";
  // WaitNextEvent returns the id and sets the current source and data that are read below.
  EXPECT_EQ(WaitNextEvent(), TimerTick);
  EXPECT_EQ(CurrentEventSource(), static_cast<TEventSource*>(timer));
  EXPECT_GE(CurrentEventData(), 3);
  FreeTimer(timer);
}

TEST_F(GuiTest, WindowCloseAndTerminateSignalBecomeEvents) {
  DisableGadget(window_);
  W(window_)->close();  // a disabled window takes no input
  EnableGadget(window_);
  // The enabled window's close is refused but reported as one WindowClose.
  W(window_)->close();
  EXPECT_TRUE(W(window_)->isVisible()) << "the program decides about closing";
  // SIGTERM becomes an AppTerminate event. The loop processes events for at most 20 rounds of 50
  // ms, until two events are queued.
  std::raise(SIGTERM);
  for (int i = 0; i < 20 && CountOf(std::vector<TEvent>(), 0) == 0 && Events().Count() < 2; ++i)
    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  const auto events = Drain();
  ASSERT_GE(events.size(), 2u);
  // WindowClose comes first, because the close happened before the signal.
  EXPECT_EQ(events[0].id, WindowClose);
  EXPECT_EQ(events[0].source, window_);
  EXPECT_EQ(CountOf(events, WindowClose), 1);
  EXPECT_EQ(CountOf(events, AppTerminate), 1);
}

TEST_F(GuiTest, WindowStylesAndPointer) {
  TGadget* tool = CreateWindow("Information über...", 800, 500, 640, 466, window_,
                               WindowTitleBar | WindowTool | WindowClientCoords | WindowCenter);
  // A tool window without WindowResizable gets a fixed size, with its minimum equal to its
  // maximum.
  EXPECT_TRUE(W(tool)->isVisible());
  EXPECT_EQ(GadgetWidth(tool), 640);
  EXPECT_EQ(GadgetHeight(tool), 466);
  EXPECT_EQ(W(tool)->minimumSize(), W(tool)->maximumSize()) << "not resizable";
  HideGadget(tool);
  // The group window moves while the tool is hidden, and showing the tool again must centre it
  // over the group's new place, within 2 pixels.
  SetGadgetShape(window_, 200, 200, 400, 300);  // centred over it, the tool fits the screen
  ShowGadget(tool);
  EXPECT_LE(
      (W(tool)->frameGeometry().center() - W(window_)->frameGeometry().center()).manhattanLength(),
      2)
      << "shown again centred over its group";
  TGadget* hidden = CreateWindow("Tools", 800, 500, 600, 410, window_,
                                 WindowTitleBar | WindowClientCoords | WindowHidden);
  EXPECT_FALSE(W(hidden)->isVisible());
  // Disabling the group window must not disable the windows that belong to it.
  DisableGadget(window_);
  EXPECT_TRUE(W(tool)->isEnabled()) << "a disabled group leaves its windows usable";
  EnableGadget(window_);

  // Setting the same shape twice and then another must still leave Qt's override-cursor stack
  // empty after a single Default.
  SetPointerShape(Pointer::Wait);
  SetPointerShape(Pointer::Wait);
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  SetPointerShape(Pointer::Move);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::SizeAllCursor);
  SetPointerShape(Pointer::Default);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  FreeGadget(tool);
  FreeGadget(hidden);
}

// Screen-relative: the offscreen screen is whatever size the platform was given.
TEST_F(GuiTest, WindowsOpenInsideTheScreenAndDialogsStayAboveTheirGroup) {
  // The screen size comes from the platform set-up, so each position here is derived from the
  // available area.
  ASSERT_NO_FATAL_FAILURE(fixtures::PruefeKonfiguriertenBildschirm());
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  const auto inside = [&](TGadget* g) { return area.contains(W(g)->frameGeometry()); };

  // Asked for beyond the bottom right corner, with a least client size larger than the
  // screen: the window lies inside, its client area keeps the least size and scrolls, and
  // the menu bar and status bar stay on the screen.
  TGadget* big = CreateWindow(
      "Haupt", area.right() - 100, area.bottom() - 100, 300, 200, nullptr,
      WindowTitleBar | WindowResizable | WindowMenuBar | WindowStatusBar | WindowClientCoords);
  CreateMenuItem("Projekt", 0, WindowMenu(big));
  // The least client size is larger than the screen by 100 by 80.
  const QSize least = area.size() + QSize(100, 80);
  SetMinWindowSize(big, least.width(), least.height());
  QApplication::processEvents();
  EXPECT_TRUE(inside(big)) << "frame " << W(big)->frameGeometry().x() << ","
                           << W(big)->frameGeometry().y() << " " << W(big)->frameGeometry().width()
                           << "x" << W(big)->frameGeometry().height();
  // The frame must shrink to fit, while the client area keeps the least size and scrolls inside
  // it.
  EXPECT_LE(W(big)->minimumHeight(), area.height()) << "the least size yields to the screen";
  EXPECT_EQ(GadgetWidth(big), least.width());
  EXPECT_EQ(GadgetHeight(big), least.height());
  // Both the menu bar and the status bar must lie wholly on the screen.
  for (QWidget* bar : {static_cast<QWidget*>(Impl(big)->bar.data()),
                       static_cast<QWidget*>(Impl(big)->status.data())}) {
    ASSERT_NE(bar, nullptr);
    const QRect global(bar->mapToGlobal(QPoint(0, 0)), bar->size());
    EXPECT_TRUE(area.contains(global)) << global.y() << " " << global.height();
  }
  // A gadget in the far corner of the client area is reached by scrolling.
  TGadget* corner = CreateButton("Ecke", least.width() - 60, least.height() - 30, 50, 20, big);
  QApplication::processEvents();
  EXPECT_TRUE(W(corner)->visibleRegion().isEmpty());
  // The container's parent is the scroll area's viewport, and the viewport's parent is the scroll
  // area itself.
  auto* scroll = qobject_cast<QScrollArea*>(Impl(big)->container->parentWidget()->parentWidget());
  ASSERT_NE(scroll, nullptr);
  scroll->ensureWidgetVisible(W(corner));
  // After scrolling, all of the button is visible.
  EXPECT_EQ(W(corner)->visibleRegion().boundingRect(), W(corner)->rect());

  // A fixed window of a group, hidden, then shown where it would stick out: inside, a
  // dialog whose transient parent is its group's window.
  TGadget* dialog = CreateWindow("Einstellungen", area.right() - 50, area.bottom() - 50, 300, 200,
                                 window_, WindowTitleBar | WindowClientCoords | WindowHidden);
  // Created hidden and shown where it would stick out, the dialog is moved inside the screen.
  ShowGadget(dialog);
  QApplication::processEvents();
  EXPECT_TRUE(inside(dialog));
  EXPECT_EQ(GadgetWidth(dialog), 300);
  EXPECT_EQ(GadgetHeight(dialog), 200);
  // A window with a group becomes a Qt dialog whose transient parent is the group's window, which
  // keeps it above that window.
  EXPECT_EQ(W(dialog)->windowType(), Qt::Dialog);
  ASSERT_NE(W(dialog)->windowHandle(), nullptr);
  EXPECT_EQ(W(dialog)->windowHandle()->transientParent(), W(window_)->windowHandle());
  EXPECT_EQ(W(window_)->windowType(), Qt::Window) << "a window without a group stays one";

  // A window that fits keeps the place it was asked for.
  TGadget* fits = CreateWindow("Passt", area.x() + 40, area.y() + 30, 200, 100, window_,
                               WindowTitleBar | WindowClientCoords);
  QApplication::processEvents();
  // A window that fits is not moved.
  EXPECT_EQ(W(fits)->pos(), QPoint(area.x() + 40, area.y() + 30));
  for (TGadget* g : {big, dialog, fits}) FreeGadget(g);
}

TEST_F(GuiTest, PanelPicturesAndIconStrips) {
  // A strip of three 24-pixel cells, each filled with its own value.
  PixmapPtr strip = TPixmap::Make(72, 24);
  for (int i = 0; i < 3; ++i)
    strip->Window(i * 24, 0, 24, 24)->ClearPixels(0xFF000000u | (0x40u * (i + 1)));
  // Cell 2 starts at x 48, so its first pixel equals the strip's pixel at 48. Cell 3 would lie
  // past the 72-pixel strip and gives nullptr.
  PixmapPtr icon = PixmapFromIconStrip(strip, 2);
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->width, 24);
  EXPECT_EQ(icon->ReadPixel(0, 0), strip->ReadPixel(48, 0));
  EXPECT_EQ(PixmapFromIconStrip(strip, 3), nullptr);

  TGadget* button = CreateButton("B", 0, 0, 30, 30, window_, ButtonRadio | ButtonPushLike);
  // A button given an icon shows no text.
  SetGadgetPixmap(button, icon, PixmapButtonIcon);
  EXPECT_EQ(GadgetText(button), "");
  EXPECT_FALSE(static_cast<QPushButton*>(W(button))->icon().isNull());

  TGadget* panel = CreatePanel(0, 40, 100, 60, window_);
  PixmapPtr dot = TPixmap::Make(10, 10);
  dot->ClearPixels(0xFF0000FFu);
  // A centred 10 by 10 dot covers the middle of the 100 by 60 panel, but not its corner.
  SetGadgetPixmap(panel, dot, PixmapCentred);
  const QImage shot = W(panel)->grab().toImage();
  EXPECT_EQ(shot.pixelColor(50, 30), QColor(0, 0, 255));
  EXPECT_NE(shot.pixelColor(2, 2), QColor(0, 0, 255));
  SetGadgetPixmap(panel, dot, 8);  // tiled from the top left corner
  EXPECT_EQ(W(panel)->grab().toImage().pixelColor(2, 2), QColor(0, 0, 255));
}

}  // namespace

namespace {

TEST_F(GuiTest, FreedGadgetIsInertAndItsWidgetGoes) {
  TGadget* panel = CreatePanel(0, 0, 100, 100, window_);
  TGadget* button = CreateButton("OK", 0, 0, 50, 20, panel);
  TGadget* field = CreateTextField("", 0, 30, 50, 20, panel);
  // A second field outside the panel, so the focus has somewhere to go when the panel is freed.
  CreateTextField("", 200, 30, 50, 20, window_);  // where the focus goes next
  Activate();
  ActivateGadget(field);
  ASSERT_EQ(ActiveGadget(), field);
  QPointer<QWidget> widget = W(button);
  // The field's lost focus and the button's click each queue one event.
  QTest::mouseClick(widget, Qt::LeftButton);  // the field loses the focus to the button
  ASSERT_EQ(Events().Count(), 2);
  ActivateGadget(field);
  Drain();
  // Freeing the panel frees its button and field as well.
  FreeGadget(panel);  // hiding the focused field reports no lost focus for it
  EXPECT_EQ(Events().Count(), 0) << "events of freed gadgets are dropped";
  // A freed gadget ignores setters and reads back as empty text and zero size.
  SetGadgetText(button, "x");
  EXPECT_EQ(GadgetText(button), "");
  EXPECT_EQ(GadgetWidth(button), 0);
  // An arbitrary event lets WaitNextEvent return at once. The wait runs the event loop, after
  // which the widget is gone, as the QPointer shows.
  EmitEvent(TEvent{MenuAction, nullptr, 1, 0, 0, 0, nullptr});
  WaitNextEvent();
  EXPECT_TRUE(widget.isNull());
}

}  // namespace

namespace {

// Each gadget that reports actions must take the focus when clicked. The click lands where Qt
// delivers the mouse: the viewport for the text area and the list, and an arrow button for the
// stepper.
TEST_F(GuiTest, EveryGadgetThatReportsActionsTakesTheFocusWhenClicked) {
  struct Case {
    const char* what;
    TGadget* gadget;
    QWidget* target;  // where the click lands
  };
  TGadget* button = CreateButton("+", 0, 0, 30, 26, window_);
  TGadget* radio = CreateButton("alphabetisch", 40, 0, 90, 20, window_, ButtonRadio);
  TGadget* field = CreateTextField("5", 140, 0, 40, 18, window_);
  TGadget* area = CreateTextArea("", 190, 0, 150, 60, window_);
  TGadget* list = CreateListBox(0, 70, 150, 80, window_);
  TGadget* track = CreateSlider(160, 70, 170, 20, window_, SliderTrackBar);
  TGadget* bar = CreateSlider(370, 0, 19, 200, window_, SliderScrollBar);
  SetSliderRange(bar, 100, 1000);
  TGadget* stepper = CreateSlider(160, 100, 160, 40, window_, SliderStepper);
  TGadget* canvas = CreateCanvas(0, 160, 150, 100, window_);
  const Case cases[] = {
      {"button", button, W(button)},
      {"radio button", radio, W(radio)},
      {"text field", field, W(field)},
      {"text area", area, static_cast<QPlainTextEdit*>(W(area))->viewport()},
      {"list box", list, static_cast<QListWidget*>(W(list))->viewport()},
      {"track bar", track, W(track)},
      {"scroll bar", bar, W(bar)},
      {"stepper", stepper, W(stepper)->findChildren<QToolButton*>().value(0)},
      {"canvas", canvas, W(canvas)},
  };
  Activate();
  for (const Case& c : cases) {
    // The focus goes back to the window before each click, so a gadget that ignored the click
    // would leave the window active and fail the check.
    ActivateGadget(window_);
    W(window_)->setFocus();
    QTest::mouseClick(c.target, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(ActiveGadget(), c.gadget) << c.what;
  }
}

// A line longer than its list is wrapped at its blanks, so that all of it can be read in the
// window without scrolling sideways.
TEST_F(GuiTest, ListBoxWrapsALongLineSoAllOfItShows) {
  TGadget* list = CreateListBox(10, 10, 270, 230, window_);
  const std::string lang =
      "Seite4.png   (nicht gespeichert. Grund: Keine Schreibrechte für die Datei oder ihren "
      "Ordner.)";
  AddGadgetItem(list, "Seite3.png   (ca 23% verkleinert)", "");
  AddGadgetItem(list, lang, "");
  ShowGadget(window_);
  QApplication::processEvents();
  auto* l = static_cast<QListWidget*>(W(list));
  // kurz is the rectangle of the short item and ganz that of the long one.
  const QRect kurz = l->visualItemRect(l->item(0)), ganz = l->visualItemRect(l->item(1));
  // The long item fits the viewport's width, takes at least two lines and needs no horizontal
  // scrolling, while its text reads back unchanged by the wrapping.
  EXPECT_LE(ganz.right(), l->viewport()->width());
  EXPECT_GE(ganz.height(), 2 * l->fontMetrics().height()) << "on two lines or more";
  EXPECT_LT(kurz.height(), 2 * l->fontMetrics().height()) << "a short line stays one line";
  EXPECT_EQ(l->horizontalScrollBar()->maximum(), 0);
  EXPECT_EQ(GadgetItemText(list, 1), lang);
}

}  // namespace
