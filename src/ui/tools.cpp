#include "ui/tools.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "imaging/pipeline.h"
#include "imaging/rahmen.h"
#include "imaging/resize.h"
#include "imaging/state.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/projekt.h"
#include "model/scans.h"
#include "model/settings.h"
#include "model/texte.h"
#include "pdf/pdf_datei.h"
#include "platform/core/files.h"
#include "platform/core/services.h"
#include "ui/bilder.h"
#include "ui/ereignisse.h"
#include "ui/handler.h"
#include "ui/mdi.h"
#include "ui/zeilen_rects.h"

namespace Tools {

namespace {

constexpr int kVorschauBreite = 290;
constexpr int kVorschauHoehe = 330;

std::string Klein(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

bool IstZip(const std::string& ort) { return Klein(ort.substr(0, 5)) == "zip::"; }

void Zeige(std::initializer_list<TGadget*> gadgets) {
  for (TGadget* g : gadgets) ShowGadget(g);
}
void Verstecke(std::initializer_list<TGadget*> gadgets) {
  for (TGadget* g : gadgets) HideGadget(g);
}

TGadget* BildKnopf(int x, int y, int size, const PixmapPtr& bild) {
  TGadget* b = CreateButton("", x, y, size, size, Window, ButtonPlain);
  SetGadgetPixmap(b, bild, PixmapButtonIcon);
  return b;
}

// Fills the left list with the projects of the data folder; the radio buttons show the order.
void ZeigeProjekte(int nachDatum) {
  SetButtonState(nachDatum ? ButtonDatum : ButtonABC, 1);
  SetButtonState(nachDatum ? ButtonABC : ButtonDatum, 0);
  ClearGadgetItems(ComboFolder);
  for (const TFolder& f : ListeProjekte(AppDataDir, nachDatum)) AddGadgetItem(ComboFolder, f.Name);
}

// Fills the left list with scans; 0 when the user cancelled.
int ZeigeScans(int kind) {
  std::vector<TScanEintrag> liste;
  ClearGadgetItems(ComboFolder);
  const int ok = ScanneVerzeichnis(kind, liste);
  for (const TScanEintrag& e : liste) AddGadgetItem(ComboFolder, e.Text, e.Ort);
  return ok;
}

// The name of the folder that holds the first scan of the left list.
std::string VorgeschlagenerName() {
  if (CountGadgetItems(ComboFolder) == 0) return GadgetText(InputFeld);
  std::string ort = GadgetItemExtra(ComboFolder, 0);
  const size_t schnitt = ort.find_last_of("/\\");
  ort = schnitt == std::string::npos ? std::string() : ort.substr(0, schnitt);
  // "zip::archive" alone: the entry lies at the archive's top level.
  if (ort.size() >= 2 && ort.compare(ort.size() - 1, 1, "/") == 0) return "";
  return PathFileName(ort);
}

void VerschiebeRechts(int richtung) {
  const int s = SelectedGadgetItem(ComboTarget);
  const int ziel = s + richtung;
  if (s < 0 || ziel < 0 || ziel >= CountGadgetItems(ComboTarget)) return;
  const std::string text = GadgetItemText(ComboTarget, s);
  const std::string ort = GadgetItemExtra(ComboTarget, s);
  RemoveGadgetItem(ComboTarget, s);
  InsertGadgetItem(ComboTarget, ziel, text, ort);
  SelectGadgetItem(ComboTarget, ziel);
}

// What the user did in the main window is saved before a project is opened, the open one
// included. The rectangles of stage 4 are the page's lines only once they are stored as
// such, as a page change or "Vorschau" does; they stay on the canvas, in case no project is
// opened after all.
void SichereOffenesProjekt() {
  if (ProjektName.empty()) return;
  if (Stufe == 4 && ArbeitsBild) {
    ErzeugeZeilenAusRectListe(1);
    LeseRectsAusZeilen(ArbeitsBild, "");
  }
  SaveMyIni();
}

void OeffneGewaehltes() {
  const int s = SelectedGadgetItem(ComboFolder);
  if (s < 0) return;
  HideGadget(Window);
  OeffneProjekt(GadgetItemText(ComboFolder, s));
}

void LoescheProjekt() {
  const int s = SelectedGadgetItem(ComboFolder);
  if (s < 0) return;
  const std::string name = GadgetItemText(ComboFolder, s);
  if (name.empty() || name.find('.') != std::string::npos || !IstGueltigerProjektName(name)) return;
  // The open project's settings, pages and lines are still being written into its folder.
  if (!ProjektName.empty() && ProjektPfad == AppDataDir + name + "/") {
    NotifyUser("Das geöffnete Projekt kann nicht gelöscht werden.");
    return;
  }
  // Nor one that another running instance has open: its settings and pictures would be lost
  // under it. The lock is held until the folder is gone, so none can open it meanwhile.
  const TFileLock sperre(AppDataDir + name + "/" + kSperrDatei);
  if (sperre.status() == TFileLock::kHeldElsewhere) {
    NotifyUser(BelegtText(name) +
               "\n\nEs kann erst gelöscht werden, wenn es dort geschlossen ist.");
    return;
  }
  if (!ConfirmUser("Dieses Projekt...\r" + name + "\r...endgültig löschen")) return;
  RemoveDirectory(AppDataDir + name, 1);
  ZeigeProjekte(1);
  ModelHooks::UpdateLetzteProjekte(name);
}

// Why a scan could not be written, as the PDF save says it: "Grund: ...".
std::string SpeicherGrund(const std::string& ort, int fehler) {
  if (fehler == EEXIST)
    return "Grund: Daneben liegt schon eine Datei " + PathBaseName(ort) + ".png.";
  if (fehler == ENOMEM) return "Grund: Zu wenig Speicher.";
  return SchreibGrund(fehler);
}

// The text of a batch tool's result line for a scan that was not rewritten.
std::string NichtGeaendert(const std::string& ort, const TScanErgebnis& r) {
  if (IstZip(ort)) return "   (nicht geändert: Seite liegt in einem ZIP-Archiv)";
  if (r.Graustufen) return "   (nicht geändert: Graustufen-Bild)";
  if (r.Unlesbar) return "   (nicht geändert: Bilddatei beschädigt oder nicht lesbar)";
  if (r.Belegt) return "   (nicht geändert: Projekt ist in einem anderen Velmora geöffnet)";
  if (r.EinstellungenGesperrt)
    return "   (nicht geändert: Die Projekteinstellungen können nicht gelesen werden)";
  if (r.Fehler) return "   (nicht gespeichert. " + SpeicherGrund(ort, r.Fehler) + ")";
  return "   (nicht geändert)";
}

// How to run the batch tool of the assistant's mode again: its item of the menu "Tools".
std::string NochmalsWaehlen() {
  return std::string("im Menü \"Tools\" den Punkt \"") +
         (ToolMode == 2 ? "Pixelfehler entfernen" : "Bilder grob beschneiden") +
         "\" nochmals wählen.";
}

// Names the scans that could not be written, each with its reason, once the run is over,
// and how to have them done still.
void MeldeNichtGespeichert(const std::vector<std::string>& scans) {
  if (scans.empty()) return;
  constexpr size_t kHoechstens = 10;
  std::string text = "Diese Bilder konnten nicht gespeichert werden und sind unverändert:";
  for (size_t i = 0; i < scans.size() && i < kHoechstens; ++i) text += "\n\n" + scans[i];
  if (scans.size() > kHoechstens)
    text += "\n\nund " + std::to_string(scans.size() - kHoechstens) + " weitere";
  NotifyUser(text + "\n\nSollen sie doch bearbeitet werden, bitte den Grund beheben und " +
             NochmalsWaehlen());
}

// True when a scan of the list is a page of the open project while another running instance
// holds that project: this one does not write its settings, so its scans must stay as they
// are. The user is told, in the words used for deleting such a project.
bool ProjektAndersWoOffen(const std::string& wasNichtGeht) {
  if (!ProjektBelegt()) return false;
  bool seiteDesProjekts = false;
  for (int i = 0; i < CountGadgetItems(ComboFolder) && !seiteDesProjekts; ++i)
    seiteDesProjekts = SeiteDesScans(GadgetItemExtra(ComboFolder, i)) > 0;
  if (!seiteDesProjekts) return false;
  SetGadgetText(ButtonOK, "Abbruch");
  NotifyUser(BelegtText(ProjektName) + "\n\n" + wasNichtGeht);
  return true;
}

// What a cropped page could not simply keep, for its result line; "" when it kept it all.
std::string FolgeText(int seite, const TSeitenFolge& f) {
  std::vector<std::string> teile;
  if (f.ZuschnittZurueck) teile.push_back("Zuschnitt zurückgesetzt");
  if (f.ZuschnittGekuerzt) teile.push_back("Zuschnitt an das neue Bild angepasst");
  if (f.ZeilenZurueck) teile.push_back("Zeilen zurückgesetzt");
  if (f.RechteckeWeg == 1) teile.push_back("1 Reinigungsrechteck entfernt");
  if (f.RechteckeWeg > 1)
    teile.push_back(std::to_string(f.RechteckeWeg) + " Reinigungsrechtecke entfernt");
  if (teile.empty()) return "";
  std::string text = "   Seite " + std::to_string(seite) + ": " + teile[0];
  for (size_t i = 1; i < teile.size(); ++i) text += ", " + teile[i];
  return text;
}

// Runs a batch tool over the left list, last scan first. False when it was refused since
// another instance holds the open project.
template <typename Werkzeug, typename Zeile>
bool AlleScans(const std::string& wasNichtGeht, Werkzeug werkzeug, Zeile ergebnisZeile) {
  if (ProjektAndersWoOffen(wasNichtGeht)) return false;
  if (!GrauStufenTest()) return true;
  std::vector<std::string> nichtGespeichert;
  for (int i = CountGadgetItems(ComboFolder) - 1; i >= 0; --i) {
    SelectGadgetItem(ComboFolder, i);
    const std::string text = GadgetItemText(ComboFolder, i);
    const std::string ort = GadgetItemExtra(ComboFolder, i);
    const TScanErgebnis r = werkzeug(ort);
    AddGadgetItem(ComboTarget, text + (r.Geschrieben ? ergebnisZeile(r) : NichtGeaendert(ort, r)),
                  ort);
    if (!r.Geschrieben && r.Fehler && !IstZip(ort))
      nichtGespeichert.push_back(text + "\n" + SpeicherGrund(ort, r.Fehler));
    ModifyGadgetItem(ComboFolder, i, "");
    SetGadgetItemExtra(ComboFolder, i, "");
    WaitSystemEvent();
  }
  SetGadgetText(ButtonOK, "Ende");
  std::reverse(nichtGespeichert.begin(), nichtGespeichert.end());  // in page order
  MeldeNichtGespeichert(nichtGespeichert);
  return true;
}

// Lists names one a line, at most ten of them, as the other lists of the assistant do.
std::string Aufzaehlung(const std::vector<std::string>& namen) {
  constexpr size_t kHoechstens = 10;
  std::string text;
  for (size_t i = 0; i < namen.size() && i < kHoechstens; ++i) text += "\r" + namen[i];
  if (namen.size() > kHoechstens)
    text += "\r... und " + std::to_string(namen.size() - kHoechstens) + " weitere";
  return text;
}

// Every page file takes its scan's ending in lower case, and the project finds its pages by
// the ending of page 1: why the scans cannot make one project, "" when they can. Names every
// scan whose ending is not that of page 1.
std::string EndungenText(const std::vector<TScanEintrag>& seiten) {
  const std::string erste = Klein(PathExtension(seiten[0].Ort));
  std::vector<std::string> andere;
  bool tifUndTiff = false;
  for (size_t k = 1; k < seiten.size(); ++k) {
    const std::string endung = Klein(PathExtension(seiten[k].Ort));
    if (endung == erste) continue;
    andere.push_back(seiten[k].Text + " (Seite " + std::to_string(k + 1) + ")");
    tifUndTiff = tifUndTiff || (endung + erste == "tiftiff" || endung + erste == "tifftif");
  }
  if (andere.empty()) return "";
  return "Alle Vorlagen eines Projekts müssen dieselbe Dateiendung haben wie die Vorlage für "
         "Seite 1: ." +
         erste + " (" + seiten[0].Text + ").\r\r" +
         (andere.size() == 1 ? "Diese Vorlage hat eine andere Endung:"
                             : "Diese Vorlagen haben eine andere Endung:") +
         Aufzaehlung(andere) + "\r\r" +
         (tifUndTiff ? ".tif und .tiff gelten dabei als verschieden. " : "") + "Bitte " +
         (andere.size() == 1 ? "diese Vorlage" : "diese Vorlagen") +
         " aus der Seiten-Reihenfolge entfernen oder so speichern, dass " +
         (andere.size() == 1 ? "sie auf ." + erste + " endet" : "alle auf ." + erste + " enden") +
         ".\rDas Projekt wurde nicht erstellt.";
}

// Tells which scans were left out since a project has no more pages than the page table.
void MeldeUebrigeVorlagen(const std::vector<TScanEintrag>& vorlagen) {
  constexpr size_t kSeiten = TSeitenInfo::kMaxSeiten;
  if (vorlagen.size() <= kSeiten) return;
  const size_t rest = vorlagen.size() - kSeiten;
  const std::string welche = rest == 1 ? "die letzte, " + vorlagen.back().Text + ", wurde"
                                       : "die übrigen " + std::to_string(rest) + " (" +
                                             vorlagen[kSeiten].Text + " bis " +
                                             vorlagen.back().Text + ") wurden";
  NotifyUser("Ein Projekt hat höchstens " + std::to_string(kSeiten) + " Seiten. Von den " +
             std::to_string(vorlagen.size()) + " Vorlagen wurden die ersten " +
             std::to_string(kSeiten) + " zu Seiten; " + welche +
             " nicht übernommen.\r\rFür sie bitte ein weiteres Projekt erstellen.");
}

// Names the page files of the new project in `ordner` that hold more images than the one
// that became the page (a TIFF of several pages, as scanners and fax programs write them).
void MeldeMehrereBilder(const std::string& ordner, const std::vector<TScanEintrag>& seiten) {
  std::vector<std::string> dateien;
  for (size_t k = 0; k < seiten.size(); ++k) {
    const std::string datei =
        ordner + "/Seite" + std::to_string(k + 1) + "." + Klein(PathExtension(seiten[k].Ort));
    const int bilder = TTiffImage::CountImages(datei);
    if (bilder < 2) continue;
    dateien.push_back(
        seiten[k].Text + " (Seite " + std::to_string(k + 1) + "): " + std::to_string(bilder) +
        " Bilder, " +
        (bilder == 2 ? "1 davon fehlt" : std::to_string(bilder - 1) + " davon fehlen") +
        " im Projekt");
  }
  if (dateien.empty()) return;
  const bool eine = dateien.size() == 1;
  NotifyUser(std::string(eine ? "Diese Datei enthält mehrere Bilder, aber nur ihr erstes Bild "
                                "wurde eine Seite des Projekts:"
                              : "Diese Dateien enthalten mehrere Bilder, aber von jeder wurde "
                                "nur das erste Bild eine Seite des Projekts:") +
             Aufzaehlung(dateien) + "\r\rUm alle Bilder als Seiten zu bekommen, bitte " +
             (eine ? "die Datei" : "jede dieser Dateien") +
             " in einzelne Bilder aufteilen (ein Bild je Datei) und das Projekt damit neu "
             "erstellen.");
}

}  // namespace

void Start() {
  Window = CreateWindow("Tools", 800, 500, 600, 410, MDI::Window, 97);
  SetGadgetColor(Window, 222, 222, 222);
  ButtonOK = CreateButton("Erstellen", 450, 360, 120, 30, Window, ButtonDefault);
  ButtonWEG = CreateButton("Entfernen", 300, 350, 80, 30, Window, ButtonPlain);
  ButtonDown = BildKnopf(380, 350, 30, PixDown);
  ButtonUp = BildKnopf(410, 350, 30, PixUp);
  ButtonRechts = BildKnopf(280, 200, 30, PixRechts);
  ButtonOrdner = BildKnopf(20, 20, 30, PixOrdner);
  ButtonMuell = BildKnopf(20, 360, 40, PixMuell);
  ButtonABC = CreateButton("alphabetisch", 160, 10, 90, 20, Window, ButtonRadio);
  ButtonDatum = CreateButton("nach Datum", 160, 30, 90, 20, Window, ButtonRadio);
  SetButtonState(ButtonDatum, 1);
  PANEL_PROJEKT = CreatePanel(300, 0, 300, 350, Window, PanelPlain);
  labelVorlagen = CreateLabel("Seiten-Vorlagen:", 60, 30, 180, 20, Window, LabelLeft);
  labelProjektName = CreateLabel("ProjektName:", 20, 30, 80, 20, PANEL_PROJEKT, LabelLeft);
  labelReihenfolge = CreateLabel("Seiten-Reihenfolge:", 20, 90, 180, 20, PANEL_PROJEKT, LabelLeft);
  InputFeld = CreateTextField("", 20, 50, 260, 30, PANEL_PROJEKT);
  ComboFolder = CreateListBox(10, 50, 270, 300, Window);
  ComboTarget = CreateListBox(10, 120, 270, 230, PANEL_PROJEKT);
  PicturePanel = CreatePanel(300, 30, 290, 330, Window, PanelSunken);

  Fenster::Tools = Window;
  Handler::ToolsEvent = Event;
  Handler::ToolsEventGadgetSelect = Event_GadgetSelect;
  Handler::ToolsLostFocus = LostFocus;
  Handler::ToolsClose = Close;
}

void Show(int kind) {
  if (!Window) return;
  ToolMode = kind;
  Verstecke({PANEL_PROJEKT, PicturePanel, ButtonMuell});
  SetGadgetText(InputFeld, "");
  ClearGadgetItems(ComboFolder);
  ClearGadgetItems(ComboTarget);
  SetGadgetTextColor(ComboTarget, 0, 0, 0);  // the guard's red refusal does not outlive a run
  SetGadgetPixmap(PicturePanel, nullptr, 8);
  DisableGadget(InputFeld);

  struct Modus {
    int hilfe;
    const char *titel, *vorlagen, *reihenfolge, *ok;
  };
  static const Modus modi[] = {
      {4, "Projekt Ordner zusammenstellen",
       "Seiten-Vorlagen:", "Seiten-Reihenfolge:", "Projekt erstellen"},
      {6, "Pixelfehler entfernen",
       "zu untersuchende Seiten:", "gereinigte Seiten:", "Pixel jetzt entfernen"},
      {7, "Vorlage Bider grob beschneiden",
       "zu untersuchende Seiten:", "beschnittene Seiten:", "Jetzt beschneiden"},
      {5, "Projekt öffnen", "Liste der Projekte", "Vorschau Seite 1:", "Öffnen"},
  };
  if (kind >= 1 && kind <= 4) {
    const Modus& m = modi[kind - 1];
    SetHelpText(Texte::t[m.hilfe]);
    SetGadgetText(Window, m.titel);
    SetGadgetText(labelVorlagen, m.vorlagen);
    SetGadgetText(labelProjektName, "ProjektName:");
    SetGadgetText(labelReihenfolge, m.reihenfolge);
    SetGadgetText(ButtonOK, m.ok);
    // The project order buttons fill the left list with projects: only opening uses them.
    if (kind == 4)
      Zeige({ButtonABC, ButtonDatum});
    else
      Verstecke({ButtonABC, ButtonDatum});
  }
  switch (kind) {
    case 1:
      Zeige({ButtonWEG, ButtonUp, ButtonDown, ButtonRechts, ButtonOrdner, PANEL_PROJEKT});
      EnableGadget(InputFeld);
      break;
    case 2:
    case 3:
      Zeige({PANEL_PROJEKT, ButtonOrdner});
      Verstecke({ButtonWEG, ButtonUp, ButtonDown, ButtonRechts});
      SetGadgetText(InputFeld, ProjektName);
      ZeigeScans(2);
      break;
    case 4:
      Zeige({ButtonMuell, PicturePanel});
      Verstecke({ButtonOrdner, ButtonWEG, ButtonUp, ButtonDown, ButtonRechts});
      ZeigeProjekte(1);
      break;
    default:
      break;
  }
  ShowGadget(Window);
}

void Close() {
  EnableGadget(MDI::Window);
  HideGadget(Window);
}

void Event(TEventSource* source) {
  TGadget* g = AsGadget(source);
  if (!g) return;
  if (g == ButtonOK) {
    const std::string text = GadgetText(ButtonOK);
    if (text == "Ende" || text == "Abbruch") {
      HideGadget(Window);
      return;
    }
    // Every way on opens a project, the open one included: what the user did in the main
    // window while the assistant stood beside it is saved first.
    SichereOffenesProjekt();
    switch (ToolMode) {
      case 1:
        ProjektErstellen();
        break;
      // A refused run changed nothing: the project is not opened (and announced) again.
      case 2:
        if (AllePixelEntfernen()) OeffneProjekt(ProjektName);
        break;
      case 3:
        if (AlleBilderBeschneiden()) OeffneProjekt(ProjektName);
        break;
      case 4:
        OeffneGewaehltes();
        break;
      default:
        break;
    }
  } else if (g == ButtonWEG) {
    const int s = SelectedGadgetItem(ComboTarget);
    if (s >= 0) RemoveGadgetItem(ComboTarget, s);
  } else if (g == ButtonUp) {
    VerschiebeRechts(-1);
  } else if (g == ButtonDown) {
    VerschiebeRechts(1);
  } else if (g == ButtonRechts || g == ComboFolder) {
    if (ToolMode == 4) {
      SichereOffenesProjekt();
      OeffneGewaehltes();
    } else {
      Transfer(SelectedGadgetItem(ComboFolder));
    }
  } else if (g == ButtonOrdner) {
    if (!ZeigeScans(ToolMode)) return;
    if (ToolMode == 2 || ToolMode == 3) SetGadgetText(InputFeld, VorgeschlagenerName());
  } else if (g == ButtonABC) {
    ZeigeProjekte(0);
  } else if (g == ButtonDatum) {
    ZeigeProjekte(1);
  } else if (g == ButtonMuell) {
    LoescheProjekt();
  }
}

void Event_GadgetSelect(TEventSource* source) {
  if (ToolMode <= 3 || AsGadget(source) != ComboFolder) return;
  const int s = SelectedGadgetItem(ComboFolder);
  if (s < 0) return;
  const std::string name = GadgetItemText(ComboFolder, s);
  // Page 1 of a project is "Seite1" with the project's page extension.
  PixmapPtr vorschau;
  for (const char* ext : {".png", ".tif", ".tiff"}) {
    const std::string seite = AppDataDir + name + "/Seite1" + ext;
    if (FileKind(seite) == 1) {
      vorschau = LoadPreViewPage(seite);
      break;
    }
  }
  SetGadgetPixmap(PicturePanel, vorschau, 8);
  SetGadgetText(InputFeld, name);
}

PixmapPtr LoadPreViewPage(const std::string& path) {
  PixmapPtr seite = LadeScan(path);
  if (!seite || seite->width < 1 || seite->height < 1) return nullptr;
  const int n = seite->width / kVorschauBreite + 1;
  PixmapPtr klein = SmoothResize(seite, n);
  if (!klein) return nullptr;
  SetGadgetShape(PicturePanel, 300, 20, std::min(klein->width, kVorschauBreite),
                 std::min(klein->height, kVorschauHoehe));
  return klein;
}

void Transfer(int index) {
  if (index < 0 || index >= CountGadgetItems(ComboFolder)) return;
  AddGadgetItem(ComboTarget, GadgetItemText(ComboFolder, index),
                GadgetItemExtra(ComboFolder, index));
  if (index < CountGadgetItems(ComboFolder) - 1) SelectGadgetItem(ComboFolder, index + 1);
  SelectGadgetItem(ComboTarget, CountGadgetItems(ComboTarget) - 1);
  RemoveGadgetItem(ComboFolder, index);
}

void LostFocus(TEventSource* source) {
  if (AsGadget(source) != InputFeld || !InputFeld) return;
  SetGadgetText(InputFeld, PathBaseName(GadgetText(InputFeld)));
}

int ProjektErstellen() {
  // Blanks at either end would not survive the way through main.ini.
  std::string name = PathBaseName(GadgetText(InputFeld));
  const size_t anfang = name.find_first_not_of(" \t");
  name = anfang == std::string::npos
             ? std::string()
             : name.substr(anfang, name.find_last_not_of(" \t") - anfang + 1);
  if (name.empty()) {
    NotifyUser("Bitte Projektname festlegen!");
    return 0;
  }
  if (!IstGueltigerProjektName(name)) {
    NotifyUser("\"" + name +
               "\" kann kein Projektname sein.\rBitte einen Namen ohne \"/\", \"\\\" und "
               "\"..\" wählen.");
    return 0;
  }
  const int anzahl = CountGadgetItems(ComboTarget);
  if (anzahl == 0) {
    NotifyUser("Bitte Seiten-Vorlagen in die Seiten-Reihenfolge übernehmen!");
    return 0;
  }
  std::vector<TScanEintrag> vorlagen;
  for (int k = 0; k < anzahl; ++k)
    vorlagen.push_back({GadgetItemText(ComboTarget, k), GadgetItemExtra(ComboTarget, k)});
  // Scans beyond the page table could never be pages: they are not copied.
  const std::vector<TScanEintrag> seiten(
      vorlagen.begin(), vorlagen.begin() + std::min(anzahl, TSeitenInfo::kMaxSeiten));
  if (const std::string text = EndungenText(seiten); !text.empty()) {
    NotifyUser(text);
    return 0;
  }
  const std::string ordner = AppDataDir + name;
  if (FileKind(ordner) > 0) {
    NotifyUser("Ein Projekt mit diesem Namen exisitiert schon!");
    return 0;
  }
  if (!LegeProjektAn(ordner, seiten, FreeDiskSpace(AppDataDir))) return 0;
  OeffneProjekt(name);
  HideGadget(Window);
  // What did not become a page is told over the opened project.
  MeldeUebrigeVorlagen(vorlagen);
  MeldeMehrereBilder(ordner, seiten);
  return 1;
}

int GrauStufenTest() {
  if (CountGadgetItems(ComboFolder) == 0) return 0;
  const std::string ort = GadgetItemExtra(ComboFolder, 0);
  TakeMemoryShortage();  // a note left by earlier work is not this load's
  PixmapPtr scan = LadeScan(ort);
  const bool ohneSpeicher = !scan && TakeMemoryShortage();
  if (scan && IstGraustufenBild(*scan) != 255) return 1;
  SetGadgetText(ButtonOK, "Abbruch");
  if (ohneSpeicher) {
    NotifyUser(SpeicherFehltText(ort) + "\rBitte andere Programme schließen und " +
               NochmalsWaehlen());
    return 0;
  }
  if (!scan) {
    NotifyUser("Die Vorlage kann nicht gelesen werden:\r" + GadgetItemText(ComboFolder, 0));
    return 0;
  }
  AddGadgetItem(ComboTarget, "ABRUCH");
  AddGadgetItem(ComboTarget, "Bilder sind keine 2bit Schwarz-Weiß-Bilder");
  SetGadgetTextColor(ComboTarget, 255, 0, 0);
  return 0;
}

bool AllePixelEntfernen() {
  return AlleScans("Die Pixelfehler können erst entfernt werden, wenn es dort geschlossen ist.",
                   Bearbeite, [](const TScanErgebnis& r) {
                     return "   (ca " + std::to_string(r.Wert / 1000) + ".000 Fehler entfernt)";
                   });
}

bool AlleBilderBeschneiden() {
  return AlleScans("Die Bilder können erst beschnitten werden, wenn es dort geschlossen ist.",
                   Beschneide, [](const TScanErgebnis& r) {
                     return "   (ca " + std::to_string(r.Wert) + "% verkleinert)" +
                            FolgeText(r.Seite, r.Folge);
                   });
}

}  // namespace Tools
