/*
 * Runs the PDF settings window. Start builds it hidden under the main window, and the table Feld,
 * indexed by gadget slot, holds each widget's text, value and enabled state. ZeigeFeld pushes an
 * entry into its widget and serves as FeldGeaendert, while an emit hook and the event handlers
 * pull user edits back through UebernimmWidget, so table and widgets follow each other both ways.
 * FensterAuf opens the window and locks the File and Edit menus. Schliessen unlocks them, checks
 * sheet size and margins, stores the sequence in the project settings and, on "Weiter" with
 * PDFDialogOffen at 1, goes on to save the PDF. Focus loss clamps the number fields and hands the
 * sequence text to FillSeitenBalken again.
 */
#include "ui/pdf_fenster.h"

#include <algorithm>

#include "model/globals.h"
#include "model/records.h"
#include "model/settings.h"
#include "pdf/pdf.h"
#include "pdf/sequenz.h"
#include "pdf/vorschau.h"
#include "platform/core/services.h"
#include "ui/bilder.h"
#include "ui/ereignisse.h"
#include "ui/handler.h"
#include "ui/mdi.h"

namespace Document {

namespace {

// kBlaetter consecutive slots starting at INPUT_ANZ_PRO_SEITE, one line-count field per sheet; the
// upper bound is exclusive.
bool IstZeilenzahlFeld(int id) {
  return id >= INPUT_ANZ_PRO_SEITE && id < INPUT_ANZ_PRO_SEITE + kBlaetter;
}
// The upper bound is inclusive, so there are kMaxOrientation + 1 placement buttons, matching the
// creation loop in Start.
bool IstPlatzKnopf(int id) { return id >= BUTTON_ORIENT && id <= BUTTON_ORIENT + kMaxOrientation; }

// The slot of a gadget of the window; -1 for anything else.
int IdVon(TGadget* g) {
  if (!g) return -1;
  // A linear search over all slots; unused slots hold nullptr after Start's fill, so they never
  // match a real gadget.
  for (int id = 0; id < kGadgets; ++id)
    if (Gadget[size_t(id)] == g) return id;
  return -1;
}

// The widget follows its entry in Feld.
void ZeigeFeld(int id) {
  if (id < 0 || id >= kGadgets) return;
  TGadget* g = Gadget[size_t(id)];
  if (!g) return;
  const TFeld& f = Feld[size_t(id)];
  switch (GadgetClassOf(g)) {
    case GadgetTextField:
    case GadgetTextArea:
      // Setting the text emits nothing, so the expansion never runs again for its own text.
      if (GadgetText(g) != f.Text) SetGadgetText(g, f.Text);
      // Line-count fields also carry their ExtraText as the widget's extra text, which Event reads
      // back as a number.
      if (IstZeilenzahlFeld(id)) SetGadgetExtra(g, f.ExtraText);
      break;
    case GadgetLabel:
      SetGadgetText(g, f.Text);
      break;
    case GadgetSlider:
      SetSliderValue(g, f.Wert);
      break;
    case GadgetButton:
      if (IstPlatzKnopf(id)) SetButtonState(g, f.Wert);
      break;
    default:
      break;
  }
  // Every entry decides enabling, whatever the widget class, including classes the switch leaves
  // untouched.
  if (f.Aktiv)
    EnableGadget(g);
  else
    DisableGadget(g);
}

// Feld takes what the user made of a widget.
void UebernimmWidget(int id) {
  // Only a negative id is rejected: callers pass either a fixed slot or what IdVon returned, which
  // is always below kGadgets.
  if (id < 0) return;
  TGadget* g = Gadget[size_t(id)];
  TFeld& f = Feld[size_t(id)];
  switch (GadgetClassOf(g)) {
    case GadgetTextField:
    case GadgetTextArea:
      f.Text = GadgetText(g);
      break;
    case GadgetSlider:
      f.Wert = SliderValue(g);
      break;
    case GadgetButton:
      // A radio group changes several buttons at once, so all placement buttons are read back, not
      // only the one clicked.
      if (IstPlatzKnopf(id))
        for (int k = 0; k <= kMaxOrientation; ++k)
          Feld[size_t(BUTTON_ORIENT + k)].Wert = ButtonState(Gadget[size_t(BUTTON_ORIENT + k)]);
      break;
    default:
      break;
  }
}

// Every user edit of the window reaches Feld as it is emitted, whichever window the event
// is later routed to.
std::optional<TEvent> FeldHook(int, const TEvent& e, void*) {
  if (e.id == GadgetAction || e.id == GadgetLostFocus) UebernimmWidget(IdVon(AsGadget(e.source)));
  // The event goes on unchanged; the hook only mirrors the widget into Feld.
  return e;
}

void FensterAuf(int) {
  ShowGadget(Window);
  // Both menus stay disabled until Schliessen enables them again, whichever way the window is
  // left.
  DisableMenu(MDI::Gadget[MDI::FILE_MENU]);
  DisableMenu(MDI::Gadget[MDI::EDIT_MENU]);
  WaitSystemEvent();
  WaitSystemEvent();
}

TGadget* Label(const std::string& text, int x, int y, int w, int h, TGadget* group,
               int style = LabelLeft) {
  return CreateLabel(text, x, y, w, h, group, style);
}

void Schliessen(bool weiter) {
  // The six fields are read first, so text typed without a focus change still counts.
  for (int id : {INPUT_W, INPUT_H, INPUT_L, INPUT_R, INPUT_T, INPUT_B}) UebernimmWidget(id);
  const int w = ZahlWert(Feld[INPUT_W].Text), h = ZahlWert(Feld[INPUT_H].Text);
  const int l = ZahlWert(Feld[INPUT_L].Text), r = ZahlWert(Feld[INPUT_R].Text);
  const int t = ZahlWert(Feld[INPUT_T].Text), b = ZahlWert(Feld[INPUT_B].Text);
  // Margins that leave no room on the sheet are not taken. "Weiter" keeps the window open
  // to mend them; closing it keeps the size and margins as they were.
  if (const std::string fehler = DruckbereichFehler(w, h, l, r, t, b); !fehler.empty()) {
    if (weiter) {
      NotifyUser(fehler);
      return;
    }
    NotifyUser(fehler + "\nBlattgröße und Ränder bleiben, wie sie waren.");
    // Closing with bad values writes the last accepted PDF_* values back into the fields, so the
    // window shows what is in force.
    SetzeText(INPUT_W, std::to_string(PDF_W));
    SetzeText(INPUT_H, std::to_string(PDF_H));
    SetzeText(INPUT_L, std::to_string(PDF_L));
    SetzeText(INPUT_R, std::to_string(PDF_R));
    SetzeText(INPUT_T, std::to_string(PDF_T));
    SetzeText(INPUT_B, std::to_string(PDF_B));
  } else {
    PDF_W = w, PDF_H = h, PDF_L = l, PDF_R = r, PDF_T = t, PDF_B = b;
  }

  EnableMenu(MDI::Gadget[MDI::FILE_MENU]);
  EnableMenu(MDI::Gadget[MDI::EDIT_MENU]);
  HideGadget(Window);
  ActivateGadget(MDI::Canvas);

  UebernimmWidget(INPUT_SEQUENZ);
  // The sequence goes under "Input" in page mode (PDFModusSeiten 1) and under "InputZeilen"
  // otherwise, so each mode keeps its own.
  ProjektIni->Set("general", PDFModusSeiten == 1 ? "Input" : "InputZeilen",
                  Feld[INPUT_SEQUENZ].Text);

  if (!weiter)
    PDFDialogOffen = 0;  // closed: no PDF
  else if (PDFDialogOffen == 1)
    PDFDokumentSpeichern();
}

void ErweitereSequenz() {
  UebernimmWidget(INPUT_SEQUENZ);
  FillSeitenBalken(Feld[INPUT_SEQUENZ].Text);
}

}  // namespace

TGadget* CreateZahlenGadget(int x, int y, int width, int id, int value, TGadget* group) {
  // The group defaults to Window, so this must run after Start has created it; the fixed height is
  // 18.
  TGadget* g = CreateTextField(std::to_string(value), x, y, width, 18, group ? group : Window);
  SetGadgetFilter(g, NurZahlen, nullptr);
  Gadget[size_t(id)] = g;
  return g;
}

void SetGadgetHeight(TGadget* gadget, int height) {
  SetGadgetShape(gadget, GadgetX(gadget), GadgetY(gadget), GadgetWidth(gadget), height);
}

void Start() {
  // Clears the table of widgets so that IdVon and ZeigeFeld see nullptr in every slot this
  // function does not fill.
  Gadget.fill(nullptr);
  Window = CreateWindow("Einstellungen", 800, 500, 600, 410, MDI::Window,
                        WindowTitleBar | WindowClientCoords | WindowHidden);
  SetGadgetColor(Window, 222, 222, 222);

  Gadget[BUTTON_OK] = CreateButton("Weiter", 500, 360, 80, 30, Window);

  TGadget* platz = Gadget[PANEL_PLATZ] =
      CreatePanel(30, 220, 200, 115, Window, PanelGroupBox, "Ausrichtung der Seiten im PDF:");
  for (int k = 0; k <= kMaxOrientation; ++k) {
    // Three buttons per row: k = 4 lands in column 2 (x 60) of row 1 (y 35).
    TGadget* b = CreateButton("B", 30 * (k % 3 + 1), 30 * (k / 3) + 5, 30, 30, platz,
                              ButtonRadio | ButtonPushLike);
    SetGadgetPixmap(b, PixmapFromIconStrip(IconsPfeile, k), PixmapButtonIcon);
    // The extra text carries the slot number, which Event uses to find the clicked button and its
    // orientation.
    SetGadgetExtra(b, std::to_string(BUTTON_ORIENT + k));
    Gadget[size_t(BUTTON_ORIENT + k)] = b;
  }
  SetButtonState(Gadget[BUTTON_ORIENT + 4], 1);

  TGadget* quali = Gadget[PANEL_QUALI] = CreatePanel(5, 345, 220, 60, Window, PanelPlain);
  TGadget* q = Gadget[SLID_QUALITY] = CreateSlider(5, 20, 180, 20, quali, SliderTrackBar);
  SetSliderRange(q, kMinQuality, kMaxQuality);
  SetSliderValue(q, 6);
  SetGadgetColor(q, 111, 111, 111);
  Label("PDF-Qualität:", 5, 0, 80, 20, quali);
  Label("Klein", 10, 40, 60, 20, quali);
  Label("Scharf", 150, 40, 60, 20, quali, LabelRight);

  TGadget* stauch = Gadget[PANEL_STAUCH] = CreatePanel(230, 345, 220, 60, Window, PanelPlain);
  TGadget* s = Gadget[SLID_STAUCH] = CreateSlider(5, 20, 200, 20, stauch, SliderTrackBar);
  SetSliderRange(s, -10, 10);
  SetSliderValue(s, 0);
  SetGadgetColor(s, 111, 111, 111);
  Gadget[LABEL_STAUCH] = Label("Notenzeilen-Stauchung: 0 %", 5, 0, 180, 20, stauch);
  Label("enger", 10, 40, 60, 20, stauch);
  Label("weiter", 150, 40, 60, 20, stauch, LabelRight);

  TGadget* skizze = CreatePanel(50, 50, 100, 160, Window, PanelSunken);
  SetGadgetColor(skizze, 155, 155, 155);
  CreateZahlenGadget(120, 27, 40, INPUT_W, 210);
  CreateZahlenGadget(153, 190, 40, INPUT_H, 297);
  CreateZahlenGadget(1, 65, 30, INPUT_L, 5, skizze);
  CreateZahlenGadget(75, 65, 30, INPUT_R, 5, skizze);
  CreateZahlenGadget(40, 1, 30, INPUT_T, 5, skizze);
  CreateZahlenGadget(40, 135, 30, INPUT_B, 5, skizze);

  // The two captions reach over the width of what they caption, so that they never wrap
  // in a larger system font.
  Label("Reihenfolge der Seiten bzw. Zeilen:", 230, 10, 355, 20, Window);
  TGadget* sequenz = Gadget[INPUT_SEQUENZ] = CreateTextArea("", 230, 30, 355, 60, Window, 1);
  SetGadgetFont(sequenz, LookupGuiFont(FontMonospaced));
  SetGadgetFilter(sequenz, NurZeilenIDs, nullptr);

  Label("Anzahl Zeilen pro Blatt:", 230, 92, 355, 18, Window);
  for (int k = 0; k < kBlaetter; ++k)
    CreateZahlenGadget(231 + 41 * k, 110, 26, INPUT_ANZ_PRO_SEITE + k, 6);

  Gadget[PANEL_SEITEN] = CreatePanel(230, 130, 360, 223, Window, PanelPlain);
  RenderImage = CreateRenderImage(kVorschauBreit, kVorschauHoch, 0);
  Temp = MakePixmap(kVorschauBreit, kVorschauHoch, PF_RGBA8888, 4);

  // The widgets show what the table holds (a project may have been read already).
  FeldGeaendert = ZeigeFeld;
  // Runs after all widgets exist; ZeigeFeld skips empty slots.
  for (int id = 0; id < kGadgets; ++id) ZeigeFeld(id);
  FensterZeigen = FensterAuf;
  ZeigeVorschauBild = [](const PixmapPtr& bild) {
    SetGadgetPixmap(Gadget[PANEL_SEITEN], bild, PixmapTiled);
  };
  // Priority 1000 for the hook that keeps Feld current for every emitted event; its number is kept
  // in FeldHookNummer.
  FeldHookNummer = AddHookFunction(EmitEventHook, FeldHook, nullptr, 1000);

  Fenster::Document = Window;
  Handler::DocumentEvent = Event;
  Handler::DocumentLostFocus = LostFocus;
}

void Event(TEventSource* source) {
  TGadget* g = AsGadget(source);
  if (!g) return;
  const int id = IdVon(g);
  UebernimmWidget(id);

  // The window's own event (its close box) closes without "Weiter"; only BUTTON_OK passes true to
  // Schliessen.
  if (g == Window || id == BUTTON_OK) {
    Schliessen(id == BUTTON_OK);
  } else if (id == INPUT_SEQUENZ) {
    ErweitereSequenz();
  } else if (id == SLID_QUALITY) {
    // The slider runs the other way round from Quality: the start value 6 gives Quality 1.
    Quality = 7 - SliderValue(g);
  } else if (id == SLID_STAUCH) {
    const int v = SliderValue(g);
    // Stretching is scaled more steeply than compression: v = 2 gives Stauch 8 and "+40 %", while
    // v = -3 gives Stauch -3 and "-15 %".
    if (v > 0) {
      Stauch = 4 * v;
      SetzeText(LABEL_STAUCH, "Notenzeilen-Streckung: +" + std::to_string(20 * v) + " %");
    } else {
      Stauch = v;
      SetzeText(LABEL_STAUCH, "Notenzeilen-Stauchung: " + std::to_string(5 * v) + " %");
    }
  }

  // A placement button carries its id as its extra text. A line-count field may carry a kept
  // count of 80..88 there too, so the text counts only on the button it names.
  const int n = ZahlWert(GadgetExtra(g));
  if (IstPlatzKnopf(n) && Gadget[size_t(n)] == g) {
    // The orientation is the button's offset from BUTTON_ORIENT; the table entries are set so that
    // exactly one is 1, like the radio group.
    TSeitenInfo::PDF_Orientation = n - BUTTON_ORIENT;
    for (int k = 0; k <= kMaxOrientation; ++k)
      Feld[size_t(BUTTON_ORIENT + k)].Wert = k == n - BUTTON_ORIENT ? 1 : 0;
  }
}

void LostFocus(TEventSource* source) {
  const int id = IdVon(AsGadget(source));
  if (id < 0) return;
  UebernimmWidget(id);
  const std::string& text = Feld[size_t(id)].Text;
  if (id == INPUT_W || id == INPUT_H) {
    // Width and height are held within kMinGroesse..kMaxGroesse; SetzeText writes the clamped
    // value back.
    SetzeText(id, std::to_string(std::clamp(ZahlWert(text), kMinGroesse, kMaxGroesse)));
  } else if (id >= INPUT_L && id <= INPUT_B) {
    // The range test relies on the margin slots INPUT_L to INPUT_B being consecutive.
    SetzeText(id, std::to_string(std::clamp(ZahlWert(text), kMinRand, kMaxRand)));
  } else if (IstZeilenzahlFeld(id)) {
    // A field that stands for its kept count ("--", pages kind) keeps it.
    if (text == "--") return;
    const std::string zahl = std::to_string(std::clamp(ZahlWert(text), kMinZeilen, kMaxZeilen));
    SetzeText(id, zahl);
    // Only the first line-count field offers to copy its value into the other kBlaetter - 1
    // fields, and only after the user confirms.
    if (id == INPUT_ANZ_PRO_SEITE && ConfirmUser("Neuen Wert bei allen PDF-Seiten eintragen?") == 1)
      for (int k = 1; k < kBlaetter; ++k) SetzeText(INPUT_ANZ_PRO_SEITE + k, zahl);
    ErweitereSequenz();
  }
}

}  // namespace Document
