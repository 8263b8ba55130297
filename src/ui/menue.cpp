#include "ui/menue.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imaging/info_bild.h"
#include "imaging/pipeline.h"
#include "imaging/resize.h"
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
#include "platform/canvas/canvas.h"
#include "platform/core/files.h"
#include "platform/core/ini.h"
#include "platform/core/services.h"
#include "platform/core/system.h"
#include "platform/gui/events.h"
#include "platform/gui/gui.h"
#include "ui/handler.h"
#include "ui/hauptprogramm.h"
#include "ui/infofenster.h"
#include "ui/mdi.h"
#include "ui/stufen.h"
#include "ui/tools.h"
#include "ui/zeichnen.h"
#include "ui/zeilen_rects.h"

void WechslePanels() {
  if (Stufe == StufeVorher) return;
  StufeVorher = Stufe;
  if (Stufe != 0)
    MDI::ShowHideGadgets({MDI::SWITCH_PANEL}, {MDI::MOVE_PANEL});
  else
    MDI::ShowHideGadgets({MDI::MOVE_PANEL}, {MDI::SWITCH_PANEL});
  WaitSystemEvent();
}

namespace MDI {
namespace {

TGadget* G(int id) { return Gadget[size_t(id)]; }

void Hilfe(int key) { SetHelpText(Texte::t[size_t(key)]); }

// The canvas back at its top: scroll bar to 0, canvas to (0, 0) at its size.
void ScrolleNachOben() {
  SetSliderValue(G(SLID_VERTIKAL), 0);
  SetGadgetShape(Canvas, 0, 0, GadgetWidth(Canvas), GadgetHeight(Canvas));
}

void PartiturAus() {
  PartiturModus = 0;
  HideGadget(G(LABEL_PARTI_RESET));
}

void AlleSeitenZeilenNoetig() {
  for (int p = 1; p <= TSeitenInfo::MaxSeiten && p < TSeitenInfo::kSlots; ++p)
    if (const TSeitenInfoPtr& seite = TSeitenInfo::Seite[size_t(p)]) seite->AktBisZeilenNoetig = 1;
}

void AktuelleSeiteNoetig() {
  if (const TSeitenInfoPtr seite = AktuelleSeite()) seite->AktualisierungNoetig = 1;
}

// The upper-case form by which recent entries are compared: ASCII and the Latin-1 letters
// (two-byte UTF-8 sequences of U+00E0..U+00FE without U+00F7); everything else stays.
std::string Gross(const std::string& text) {
  std::string out = text;
  for (size_t i = 0; i < out.size(); ++i) {
    const auto c = static_cast<unsigned char>(out[i]);
    if (c >= 'a' && c <= 'z') {
      out[i] = char(c - 32);
    } else if (c == 0xC3 && i + 1 < out.size()) {
      const auto d = static_cast<unsigned char>(out[i + 1]);
      if (d >= 0xA0 && d <= 0xBE && d != 0xB7) out[i + 1] = char(d - 32);
      ++i;
    }
  }
  return out;
}

// Stage 1's turn buttons: the flag toggled, the page derived again from its scan.
void DreheSeite(int TSeitenInfo::*flag) {
  const TSeitenInfoPtr seite = AktuelleSeite();
  if (!seite) return;
  int& f = (*seite).*flag;
  f = 1 - f;
  seite->AktualisierungNoetig = 1;
  SetGadgetColors();
  if (!DoTheSteps(0, 1) || !ArbeitsBild) return;
  CanvasBild = SmoothResize(ArbeitsBild, std::max(1, Zoom));
  ZeigeGroessenInfo();
}

void Partitur() {
  if (PartiturModus == 1) {
    PartiturAus();
    if (Stufe == 5) {
      if (const TZeilePtr zeile = TZeile::Element(AktZeilenID)) zeile->PartiturAn = 0;
      ZeileKuerzenReset();  // the line's own bands cleared, the line shown again
    }
    return;
  }
  PartiturModus = 1;
  if (Stufe == 4) KopiereZeilenAusVorherigerSeite();
  if (Stufe == 5) {
    ShowGadget(G(LABEL_PARTI_RESET));
    if (const TZeilePtr zeile = TZeile::Element(AktZeilenID)) zeile->PartiturAn = 1;
    ZeigeZeilenBild();
  }
}

// From a stage back to the idle view: the canvas at its top without its scroll bar, score
// mode off, stage 4's rectangles stored as the page's lines, the menus of the idle view.
void ZurVorschau() {
  SetSliderValue(G(SLID_VERTIKAL), 0);
  HideGadget(G(SLID_VERTIKAL));
  SetGadgetShape(Canvas, 0, 0, GadgetWidth(Canvas), GadgetHeight(Canvas));
  PartiturAus();
  if (Stufe == 4) ErzeugeZeilenAusRectListe(1);  // the rectangles become the page's lines
  Stufe = 0;
  EnableMenus();
  SetColor(255, 255, 255);
  SetAlpha(1.0);
}

// A stage command: a run of the preview driver goes on only in the idle view, so it is run
// to its end before the stage is entered instead of standing still under the stage.
bool IstStufenBefehl(int tag) {
  return tag == MENU_HAND_VOR || tag == MENU_HAND_WINKEL || tag == MENU_HAND_REIN ||
         tag == MENU_H_ZEIL_FIND || tag == MENU_H_ZEIL_BEARB;
}

void Fertig() {
  ZurVorschau();
  const TSeitenInfoPtr& erste = TSeitenInfo::Seite[1];
  SetHelpText(erste && erste->GrauStufen > 0 ? Texte::Get(2, 3) : Texte::t[2]);
  ErzeugeVorschau(1);
  HideGadget(G(SWITCH_PANEL));
}

void Zuruecksetzen() {
  AktuelleSeiteNoetig();
  switch (Stufe) {
    case 1:
      VorbereitenReset();
      break;
    case 2:
      ReinigeReset();
      break;
    case 3:
      WinkelReset();
      break;
    case 5:
      ZeileKuerzenReset();
      break;
    case 4: {
      PartiturModus = 0;
      const TSeitenInfoPtr seite = AktuelleSeite();
      if (seite) seite->AnzahlZeilen = 0;
      TRect::Liste.clear();
      SetInfoText(63, {std::to_string(seite ? seite->AnzahlZeilen : 0)});
      break;
    }
    default:
      break;
  }
}

void Blaettern(int delta) {
  AktuelleSeiteNoetig();
  ScrolleNachOben();
  switch (Stufe) {
    case 1:
      HandleAsSeitenChanger(delta);
      VorbereitenVonHand();
      break;
    case 2:
      HandleAsSeitenChanger(delta);
      ReinigeSeiteVonHand();
      break;
    case 3:
      HandleAsSeitenChanger(delta);
      ActivateGadget(Canvas);
      FindeWinkelVonHand();
      break;
    case 4:
      PartiturModus = 0;
      ErzeugeZeilenAusRectListe(1);  // the page's rectangles become its lines first
      HandleAsSeitenChanger(delta);
      FindeZeilenVonHand();
      LeseRectsAusZeilen(ArbeitsBild, "");
      break;
    case 5:
      HandleAsZeilenChanger(delta);
      break;
    default:
      break;
  }
}

void OhneProjektAblehnen() { NotifyUser("Zuerst Projekt neu erstellen oder ein Projekt öffnen"); }

// The command of a menu item; false when it refused and the button colours stay.
bool FuehreAus(int tag) {
  if (IstStufenBefehl(tag)) VorschauZuEnde();
  switch (tag) {
    case MENU_NEU:
      Tools::Show(1);
      break;
    case MENU_OPEN:
      Tools::Show(4);
      break;
    case MENU_LAST1:
    case MENU_LAST2:
    case MENU_LAST3:
    case MENU_LAST4:
      // A project that cannot be opened any more leaves the list at once.
      if (!OeffneProjekt(MenuText(G(tag)))) UpdateLetzteProjekte(MenuText(G(MENU_LAST1)));
      break;
    case MENU_SAVE_BLATT:
      PDFModusSeiten = 1;
      PDFDokumentSpeichern();
      break;
    case MENU_SAVE:
      PDFModusSeiten = 0;
      PDFDokumentSpeichern();
      break;
    case MENU_EXIT:
      Beenden();
      break;
    case MENU_HAND_VOR:
      ShowHideGadgets({BUTTON_DREH, BUTTON_90}, {BUTTON_ZOOM_OUT, KONTRAST_PANEL, SLID_VERTIKAL,
                                                 BUTTON_PARTITUR, PANEL_KONZENT});
      Hilfe(10);
      HandleAsSeitenChanger(0);
      VorbereitenVonHand();
      break;
    case MENU_HAND_WINKEL:
      ZoomStufe = 1;
      ShowHideGadgets({BUTTON_ZOOM_OUT}, {KONTRAST_PANEL, BUTTON_DREH, BUTTON_90, SLID_VERTIKAL,
                                          BUTTON_PARTITUR, PANEL_KONZENT});
      ArbeitsBild = nullptr;
      HandleAsSeitenChanger(0);
      ActivateGadget(Canvas);
      Hilfe(25);
      FindeWinkelVonHand();
      break;
    case MENU_HAND_REIN:
      Hilfe(15);
      ShowHideGadgets({KONTRAST_PANEL, SLID_VERTIKAL},
                      {BUTTON_ZOOM_OUT, BUTTON_DREH, BUTTON_90, BUTTON_PARTITUR, PANEL_KONZENT});
      HandleAsSeitenChanger(0);
      ReinigeSeiteVonHand();
      break;
    case MENU_H_ZEIL_FIND:
      ShowHideGadgets({SLID_VERTIKAL, BUTTON_PARTITUR},
                      {KONTRAST_PANEL, BUTTON_DREH, BUTTON_90, BUTTON_ZOOM_OUT, PANEL_KONZENT});
      HandleAsSeitenChanger(0);
      Hilfe(20);
      FindeZeilenVonHand();
      EnableMenus();
      break;
    case MENU_H_ZEIL_BEARB:
      SetzeKonzentrationsSlider();
      ShowHideGadgets({BUTTON_PARTITUR, PANEL_KONZENT},
                      {KONTRAST_PANEL, BUTTON_DREH, BUTTON_90, BUTTON_ZOOM_OUT, SLID_VERTIKAL});
      TSeitenInfo::ErstelleZeilenIDListe();
      HandleAsZeilenChanger(0);
      Hilfe(30);
      BearbeiteZeilenVonHand();
      EnableMenus();
      break;
    case MENU_RECHNEN:
      // The run goes on page by page in the idle view: it starts there.
      if (Stufe != 0) {
        ZurVorschau();
        HideGadget(G(SWITCH_PANEL));
      }
      Hilfe(35);
      AlleSeitenZeilenNoetig();
      SetzeFortschritt(1, "Projekt wird berechnet...");
      ErzeugeVorschau(2);
      break;
    case MENU_DOCUM:
      Hilfe(50);
      Document::Show(Document::FUER_BEIDES);
      break;
    case MENU_PIXELF:
    case MENU_SCRUMPF:
      if (ProjektName.empty()) {
        OhneProjektAblehnen();
        return false;
      }
      Tools::Show(tag == MENU_PIXELF ? 2 : 3);
      break;
    case MENU_ABOUT:
      InfoFenster::Show();
      break;
    case MENU_ANLEITUNG:
      OpenUrlOrFile(ApiClass::AppPfad() + "Anleitung.pdf");
      break;
    default:
      break;
  }
  return true;
}

}  // namespace

void InstalliereMenues() {
  Handler::MDIEvent = Event;
  Handler::MDICheckMenus = CheckMenus;
  ModelHooks::SetLetzteProjekte = SetLetzteProjekte;
  ModelHooks::UpdateLetzteProjekte = UpdateLetzteProjekte;
  ModelHooks::SetzeKonzentrationsSlider = SetzeKonzentrationsSlider;
  ModelHooks::EnableMenus = EnableMenus;
  PdfHooks::WarteAufSystemEreignis = [] { WaitSystemEvent(); };
  PdfHooks::VersteckeSwitchPanel = [] { HideGadget(G(SWITCH_PANEL)); };
}

void CheckMenus() {
  const int tag = CurrentEventData();
  // The rectangles on the canvas of stage 4 are the page's lines until the page is left; a
  // command that keeps the user there (only a few stay enabled in stage 4) keeps them too,
  // drawn or reset ones alike, so the next page change stores what the user saw.
  const std::vector<TRectPtr> rechtecke = TRect::Liste;
  const int seite = AktSeite;
  const std::string projekt = ProjektPfad;
  const bool inStufe4 = Stufe == 4;
  Texte::StartUp();
  SaveMyIni();
  TRect::Liste.clear();
  // The whole-project run starts in the idle view; from stage 4 the way there stores the
  // rectangles as the page's lines, as "Vorschau" does.
  if (inStufe4 && tag == MENU_RECHNEN) TRect::Liste = rechtecke;
  PartiturAus();
  ScrolleNachOben();
  // "Ende", "About" and "Anleitung" have no slot and leave the title as it is.
  if (tag > 0 && tag < kGadgets && G(tag)) SetGadgetText(G(LABEL_SWITCH), MenuText(G(tag)));
  if (FuehreAus(tag)) SetGadgetColors();
  if (inStufe4 && Stufe == 4 && AktSeite == seite && ProjektPfad == projekt)
    TRect::Liste = rechtecke;
  else if (Stufe == 4 && TRect::Liste.empty() && ArbeitsBild)
    LeseRectsAusZeilen(ArbeitsBild, "");
}

void Event(TEventSource* source) {
  TGadget* g = AsGadget(source);
  if (!g) return;
  if (g == G(BUTTON_PARTITUR)) {
    Partitur();
  } else if (g == G(SLID_MOVE)) {
    VorschauScroll = std::clamp(SliderValue(g), -1, 1);
    SetSliderValue(g, 0);
  } else if (g == G(BUTTON_FERTIG)) {
    Fertig();
  } else if (g == G(BUTTON_DREH)) {
    DreheSeite(&TSeitenInfo::Muss180Grad);
  } else if (g == G(BUTTON_90)) {
    DreheSeite(&TSeitenInfo::Muss90Grad);
  } else if (g == G(BUTTON_ZOOM_OUT)) {
    ZoomStufe = ZoomStufe == 2 ? 1 : 2;
    FindeWinkelVonHand();
  } else if (g == G(BUTTON_RESET)) {
    Zuruecksetzen();
  } else if (g == G(BUTTON_UP)) {
    Blaettern(1);
  } else if (g == G(BUTTON_DOWN)) {
    Blaettern(-1);
  } else if (g == G(SLID_WEISS) || g == G(SLID_SCHWARZ)) {
    ChangeKontrastSlider(g == G(SLID_WEISS) ? 2 : 1, SliderValue(G(SLID_SCHWARZ)),
                         SliderValue(G(SLID_WEISS)));
    AktuelleSeiteNoetig();
  } else if (g == G(SLID_KONZENT)) {
    LeseKonzentrationsSlider();
    BearbeiteZeilenVonHand();
  }
  // SLID_VERTIKAL: the event hook has moved the canvas already.
  SetGadgetColors();
}

void EnableMenus() {
  if (SeitenPrefix.empty() || Stufe == 4 || Stufe == 5) {
    SwitchMenus(0, {MENU_SAVE, MENU_SAVE_BLATT, MENU_HAND_REIN, MENU_HAND_WINKEL, MENU_H_ZEIL_FIND,
                    MENU_H_ZEIL_BEARB, MENU_HAND_VOR, MENU_DOCUM, MENU_RECHNEN});
  } else {
    // Data files from the archive inside the program: one project per run.
    if (DatenPfad.find("::") != std::string::npos) SwitchMenus(0, {MENU_OPEN, MENU_NEU, MENU_LAST});
    // Lines exist once the first line of any page has been cut: a title page without
    // staff systems must not lock the lines away. A picture still waiting in the saving
    // queue counts as there: leaving stage 4 queues the page's lines just before this. One
    // that cannot be written calls this again when its failure is taken over, and the items
    // follow the files then.
    bool zeilenDa = false;
    for (int p = 1; p <= TSeitenInfo::MaxSeiten && !zeilenDa; ++p) {
      const std::string bild = ProjektPfad + "part/zeile" + std::to_string(p) + "A.png";
      zeilenDa = FileKind(bild) == 1 || TSaving::Liste.Pending(bild);
    }
    SwitchMenus(zeilenDa ? 1 : 0, {MENU_SAVE, MENU_H_ZEIL_BEARB});
    SwitchMenus(1, {MENU_HAND_VOR, MENU_HAND_REIN, MENU_HAND_WINKEL, MENU_H_ZEIL_FIND,
                    MENU_SAVE_BLATT, MENU_DOCUM, MENU_RECHNEN});
  }
  UpdateWindowMenu(Window);
}

void HandleAsSeitenChanger(int delta) {
  ShowGadget(G(SWITCH_PANEL));
  AktSeite += delta;
  if (AktSeite > TSeitenInfo::MaxSeiten) AktSeite = 1;
  if (AktSeite <= 0) AktSeite = TSeitenInfo::MaxSeiten;
  if (delta == 0) ArbeitsBild = nullptr;
  SetGadgetText(G(LABEL_ID), "Seite " + std::to_string(AktSeite));
}

void HandleAsZeilenChanger(int delta) {
  ShowGadget(G(SWITCH_PANEL));
  TSeitenInfo::FindeNextZeilenID(delta);
  // Stage 5 opens on the project's first line; a title page without lines has no "1A".
  if (delta == 0)
    AktZeilenID = TSeitenInfo::LastZeilenID > 0 ? TSeitenInfo::ZeilenIDListe[0] : "1A";
  const TZeilePtr zeile = TZeile::Element(AktZeilenID);
  PartiturModus = zeile ? zeile->PartiturAn : 0;
  if (PartiturModus != 0)
    ShowGadget(G(LABEL_PARTI_RESET));
  else
    HideGadget(G(LABEL_PARTI_RESET));
  SetGadgetText(G(LABEL_ID), "Zeile " + AktZeilenID);
  ZeigeZeilenBild();
  // The rubber band belongs to the line it was drawn on: the next line starts with an empty
  // one at the mouse.
  auto band = std::make_shared<TRect>();
  band->Set(PolledMouseX(), PolledMouseY(), 0, 0);
  TRect::MausRect = band;
}

void ChangeKontrastSlider(int kind, int schwarz, int weiss) {
  KontrastZeit = MillisecondTicks();
  PeekNextEvent();
  schwarz = std::clamp(schwarz, 5, 200);
  weiss = std::clamp(weiss, 50, 250);
  if (weiss - schwarz < 5) {
    if (kind == 2)
      schwarz = weiss - 5;
    else
      weiss = schwarz + 5;
  }
  SetSliderValue(G(SLID_SCHWARZ), schwarz);
  SetSliderValue(G(SLID_WEISS), weiss);
  const int s = schwarz * 160 / 250;
  const int w = weiss * 160 / 250;
  SetGadgetShape(G(GRAU_BEREICH), s + 10, 55, 159 - s, 20);
  SetGadgetShape(G(WEISS_BEREICH), w + 10, 55, 160 - w, 20);
  SetGadgetText(G(LABEL_WEISS), "Weiß=" + std::to_string(weiss));
  SetGadgetText(G(LABEL_SCHWARZ), "Schwarz=" + std::to_string(schwarz));
  if (AktSeite != 0) {
    if (const TSeitenInfoPtr seite = AktuelleSeite()) {
      seite->SchwarzPunkt = schwarz;
      seite->WeissPunkt = weiss;
    }
  }
}

void SetzeKonzentrationsSlider() {
  // In 64 bits: a hand-edited value near the 32-bit limits must not overflow.
  const int64_t k = IniToInt(ProjektIni->Get("general", "Konzentration"));
  const int64_t s = k == 0 ? 11 : (k - 50) / 5;
  SetSliderValue(G(SLID_KONZENT), int(std::clamp<int64_t>(s, 0, 11)));
  SetGadgetText(G(LABEL_KONZENT),
                "Konzentration: " + (k == 0 ? std::string("AUS") : std::to_string(k) + "%"));
}

void LeseKonzentrationsSlider() {
  const int s = SliderValue(G(SLID_KONZENT));
  const int k = s == 11 ? 0 : 5 * s + 50;
  ProjektIni->Set("general", "Konzentration", std::to_string(k));
  SetGadgetText(G(LABEL_KONZENT),
                "Konzentration: " + (k == 0 ? std::string("AUS") : std::to_string(k) + "%"));
  AlleSeitenZeilenNoetig();
}

void UpdateLetzteProjekte(const std::string& name) {
  const std::string gross = Gross(name);
  std::vector<std::string> liste{name};
  for (int id = MENU_LAST1; id <= MENU_LAST4; ++id) {
    const std::string text = MenuText(G(id));
    if (Gross(text) != gross) liste.push_back(text);
  }
  // An entry stays while something of its name exists in the data folder; the empty entry
  // (a separator) names the data folder itself. A name that would leave the data folder, or
  // a second entry for one project, never reaches the menu.
  std::vector<std::string> bleibt;
  for (const std::string& e : liste) {
    if (!e.empty()) {
      if (!IstGueltigerProjektName(e) || PathExists(AppDataDir + e) != 1) continue;
      const bool doppelt = std::any_of(bleibt.begin(), bleibt.end(),
                                       [&](const std::string& b) { return Gross(b) == Gross(e); });
      if (doppelt) continue;
    }
    bleibt.push_back(e);
  }
  bleibt.resize(bleibt.size() + 4);
  for (int i = 1; i <= 4; ++i) {
    SetMenuText(G(MENU_LAST + i), bleibt[size_t(i - 1)]);
    MainIni->Set("General", "Projekt" + std::to_string(i), bleibt[size_t(i - 1)]);
  }
  SaveIniLetzteProjekte();
  UpdateWindowMenu(Window);
}

void SaveIniLetzteProjekte() {
  for (int i = 1; i <= 4; ++i)
    MainIni->Set("General", "Projekt" + std::to_string(i), MenuText(G(MENU_LAST + i)));
}

void SetLetzteProjekte() {
  for (int i = 1; i <= 4; ++i)
    SetMenuText(G(MENU_LAST + i), MainIni->Get("General", "Projekt" + std::to_string(i)));
  UpdateLetzteProjekte(MainIni->Get("General", "Projekt1"));
  UpdateWindowMenu(Window);
}

}  // namespace MDI
