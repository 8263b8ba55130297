// Menus: a window's menu bar holds menus; a menu holds items and submenus. An item with
// the empty text is a separator that cannot be chosen.

#include "platform/gui/gui_p.h"

namespace gui_detail {
namespace {

// Applies an item's text and enabled state to its entry.
void Refresh(Gadget* g) {
  if (!g->action) return;
  if (g->menu) {  // a menu or submenu: its title
    g->menu->setTitle(ToQtMnemonicFree(g->text));
    g->action->setEnabled(g->wantEnabled);
    return;
  }
  const bool separator = g->text.empty();
  g->action->setSeparator(separator);
  g->action->setText(ToQtMnemonicFree(g->text));
  g->action->setEnabled(g->wantEnabled && !separator);
}

// A new menu. Every item with the empty text shows as a separator line, also at the ends of
// a menu or next to another one (Qt would fold those away, and a submenu of separators
// only would not open at all).
QMenu* NewMenu(QWidget* parent) {
  auto* menu = new QMenu(parent);
  menu->setSeparatorsCollapsible(false);
  return menu;
}

// Turns a plain item into a submenu: its entry is replaced by the entry of a new menu.
void MakeSubmenu(Gadget* item) {
  Gadget* parent = item->group;
  if (!parent || !parent->menu) return;
  auto* menu = NewMenu(parent->menu);
  QAction* old = item->action;
  parent->menu->insertAction(old, menu->menuAction());
  item->menu = menu;
  item->action = menu->menuAction();
  delete old;
  Refresh(item);
}

}  // namespace
}  // namespace gui_detail

using namespace gui_detail;

TGadget* WindowMenu(TGadget* window) {
  Gadget* w = Impl(window);
  if (!w || w->cls != GadgetWindow || !w->bar) return nullptr;
  for (Gadget* child : w->children)
    if (child->menuBar) return child;
  Gadget* bar = NewGadget(GadgetMenuItem, w);
  bar->menuBar = true;
  return bar;
}

TGadget* CreateMenuItem(const std::string& text, int tag, TGadget* parentGadget) {
  Gadget* parent = Impl(parentGadget);
  if (!parent || parent->cls != GadgetMenuItem) return nullptr;
  Gadget* g = NewGadget(GadgetMenuItem, parent);
  g->text = text;
  g->tag = tag;
  if (parent->menuBar) {
    QMenuBar* bar = parent->window ? parent->window->bar.data() : nullptr;
    if (!bar) return g;
    auto* menu = NewMenu(bar);
    bar->addMenu(menu);
    g->menu = menu;
    g->action = menu->menuAction();
  } else {
    if (!parent->menu) MakeSubmenu(parent);
    if (!parent->menu) return g;
    auto* action = new QAction(parent->menu);
    parent->menu->addAction(action);
    g->action = action;
    QObject::connect(action, &QAction::triggered, action, [g] {
      if (!g->dead && !g->text.empty() && g->wantEnabled) Emit(MenuAction, g, g->tag);
    });
  }
  Refresh(g);
  return g;
}

void UpdateWindowMenu(TGadget* window) {
  Gadget* w = Impl(window);
  if (w && w->bar) w->bar->update();
}

void SetMenuText(TGadget* item, const std::string& text) {
  Gadget* g = Impl(item);
  if (!g || g->cls != GadgetMenuItem) return;
  g->text = text;
  Refresh(g);
}

std::string MenuText(TGadget* item) {
  Gadget* g = Impl(item);
  return g && g->cls == GadgetMenuItem ? g->text : std::string();
}

void EnableMenu(TGadget* item) {
  Gadget* g = Impl(item);
  if (!g || g->cls != GadgetMenuItem) return;
  g->wantEnabled = true;
  Refresh(g);
}

void DisableMenu(TGadget* item) {
  Gadget* g = Impl(item);
  if (!g || g->cls != GadgetMenuItem) return;
  g->wantEnabled = false;
  Refresh(g);
}

int MenuTag(TGadget* item) {
  Gadget* g = Impl(item);
  return g ? g->tag : 0;
}
