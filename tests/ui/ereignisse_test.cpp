#include "ui/ereignisse.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Quelle : TEventSource {};

TEST(WaehleAktion, RoutingTable) {
  Quelle haupt, doc, info, tools, timer1, timer60, knopf;
  TLage lage;
  lage.hauptFenster = &haupt;
  lage.document = &doc;
  lage.info = &info;
  lage.tools = &tools;
  lage.timer1 = &timer1;

  const struct {
    int id;
    TEventSource* source;
    int data;
    int stufe;
    TEventSource* fokus;
    Aktion erwartet;
    const char* was;
  } faelle[] = {
      {AppTerminate, nullptr, 0, 0, nullptr, Aktion::Beenden, "terminate"},
      {TimerTick, &timer1, 4, 0, nullptr, Aktion::InfoSchliessenZeichnen, "fourth second"},
      {TimerTick, &timer1, 5, 0, nullptr, Aktion::Zeichnen, "other second"},
      {TimerTick, &timer60, 4, 0, nullptr, Aktion::Zeichnen, "fourth tick of the fast timer"},
      {GadgetPaint, &knopf, 4, 3, nullptr, Aktion::Zeichnen, "paint"},
      {MouseDown, &knopf, 1, 0, nullptr, Aktion::Nichts, "press in the idle view"},
      {MouseDown, &knopf, 1, 1, nullptr, Aktion::MausDruecken, "left press, stage 1"},
      {MouseDown, &knopf, 1, 5, nullptr, Aktion::MausDruecken, "left press, stage 5"},
      {MouseDown, &knopf, 2, 4, nullptr, Aktion::Nichts, "right press"},
      {MouseDown, &knopf, 3, 4, nullptr, Aktion::Nichts, "middle press"},
      {MouseUp, &knopf, 1, 0, nullptr, Aktion::Nichts, "release, idle view"},
      {MouseUp, &knopf, 2, 4, nullptr, Aktion::MausLoslassen, "right release, stage 4"},
      {MouseUp, &knopf, 1, 3, nullptr, Aktion::MausLoslassen, "left release, stage 3"},
      {MouseMove, &knopf, 0, 0, nullptr, Aktion::Nichts, "move, idle view"},
      {MouseMove, &knopf, 0, 2, nullptr, Aktion::MausBewegen, "move, stage 2"},
      {MouseWheel, &knopf, 1, 2, nullptr, Aktion::MausRad, "wheel, stage 2"},
      {MouseWheel, &knopf, 1, 4, nullptr, Aktion::MausRad, "wheel, stage 4"},
      {MouseWheel, &knopf, 1, 1, nullptr, Aktion::Nichts, "wheel, stage 1"},
      {MouseWheel, &knopf, 1, 3, nullptr, Aktion::Nichts, "wheel, stage 3"},
      {MouseWheel, &knopf, 1, 5, nullptr, Aktion::Nichts, "wheel, stage 5"},
      {MouseWheel, &knopf, 1, 0, nullptr, Aktion::Nichts, "wheel, idle view"},
      {MouseEnter, &knopf, 0, 2, nullptr, Aktion::Nichts, "enter"},
      {MouseLeave, &knopf, 0, 0, nullptr, Aktion::ZeigerNormal, "leave"},
      // Gadget events go by the focus window, whatever their source.
      {GadgetAction, &knopf, 0, 0, &haupt, Aktion::MDIEvent, "action, focus main"},
      {GadgetAction, &knopf, 0, 0, &doc, Aktion::DocumentEvent, "action, focus PDF settings"},
      {GadgetAction, &knopf, 0, 0, &info, Aktion::InfoFensterEvent, "action, focus info"},
      {GadgetAction, &knopf, 0, 0, &tools, Aktion::ToolsEvent, "action, focus assistant"},
      {GadgetAction, &knopf, 0, 0, nullptr, Aktion::Nichts, "action without focus"},
      {GadgetAction, &doc, 0, 0, nullptr, Aktion::Nichts, "action from a window, no focus"},
      {GadgetSelect, &knopf, 0, 0, &tools, Aktion::ToolsGadgetSelect, "select, assistant"},
      {GadgetSelect, &knopf, 0, 0, &haupt, Aktion::Nichts, "select, main"},
      {GadgetLostFocus, &knopf, 0, 0, &doc, Aktion::DocumentLostFocus, "lost focus, PDF"},
      {GadgetLostFocus, &knopf, 0, 0, &tools, Aktion::ToolsLostFocus, "lost focus, assistant"},
      {GadgetLostFocus, &knopf, 0, 0, &haupt, Aktion::Nichts, "lost focus, clicked elsewhere"},
      // Close requests go by their source; the assistant's only while it holds the focus.
      {WindowClose, &haupt, 0, 0, nullptr, Aktion::Beenden, "close main, no focus"},
      {WindowClose, &haupt, 0, 0, &tools, Aktion::Beenden, "close main, focus assistant"},
      {WindowClose, &info, 0, 0, nullptr, Aktion::InfoFensterClose, "close info"},
      {WindowClose, &doc, 0, 0, &haupt, Aktion::DocumentEvent, "close PDF settings"},
      {WindowClose, &tools, 0, 0, &tools, Aktion::ToolsClose, "close assistant, focused"},
      {WindowClose, &tools, 0, 0, &haupt, Aktion::Nichts, "close assistant, unfocused"},
      {WindowClose, &tools, 0, 0, nullptr, Aktion::Nichts, "close assistant, no focus"},
      {MenuAction, &knopf, 13, 0, nullptr, Aktion::CheckMenus, "menu"},
      {WindowSize, &haupt, 0, 0, &haupt, Aktion::Nichts, "size (the hook swallows it)"},
      {KeyChar, &knopf, 65, 0, &haupt, Aktion::Nichts, "key"},
  };
  for (const auto& f : faelle) {
    TEvent e;
    e.id = f.id;
    e.source = f.source;
    e.data = f.data;
    lage.stufe = f.stufe;
    lage.fokusFenster = f.fokus;
    EXPECT_EQ(WaehleAktion(e, lage), f.erwartet) << f.was;
  }
}

TEST(WaehleAktion, WindowsNotBuiltYetMatchNothing) {
  TLage lage;  // no windows, no timer
  TEvent e;
  e.id = WindowClose;  // a close request without a source
  EXPECT_EQ(WaehleAktion(e, lage), Aktion::Nichts);
  e.id = GadgetAction;
  EXPECT_EQ(WaehleAktion(e, lage), Aktion::Nichts);
  e.id = TimerTick;
  e.data = 4;
  EXPECT_EQ(WaehleAktion(e, lage), Aktion::Zeichnen);
}

TEST(NeueVorschauBreite, SwitchesAround1200PixelsOncePerResize) {
  const struct {
    int alt, panel, neu;
  } faelle[] = {{360, 1199, 252}, {360, 1200, 360}, {360, 1201, 360}, {252, 1201, 360},
                {252, 1200, 252}, {252, 895, 252},  {360, 895, 252}};
  for (const auto& f : faelle) EXPECT_EQ(NeueVorschauBreite(f.alt, f.panel), f.neu);
}

}  // namespace
