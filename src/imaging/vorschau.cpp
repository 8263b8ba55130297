#include "imaging/vorschau.h"

#include <algorithm>
#include <string>
#include <utility>

#include "imaging/pipeline.h"
#include "imaging/resize.h"
#include "imaging/saving.h"
#include "imaging/scan_prefetch.h"
#include "imaging/state.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/progress.h"
#include "model/records.h"
#include "platform/canvas/program_fonts.h"
#include "platform/core/files.h"
#include "platform/core/services.h"
#include "platform/core/system.h"

namespace {

void WartezeigerBisSpaeter() { RuheBis = MillisecondTicks() + 1000; }

ImagePtr* Slot(int page) {
  if (page < 1 || page >= TSeitenInfo::kSlots) return nullptr;
  if (RenderImages.size() < size_t(TSeitenInfo::kSlots)) RenderImages.resize(TSeitenInfo::kSlots);
  return &RenderImages[size_t(page - 1)];
}

// How many of the following pages are read ahead (each on its own thread).
constexpr int kScansVoraus = 2;

// The report of the last whole-project run: due once the run is over and every picture it
// queued is written.
bool berichtOffen = false;
// Whether the run left a page not computed because memory ran out.
bool speicherFehlte = false;
// The pages of the running thumbnail run that memory did not suffice for, in page order; due
// for a report once the run is over.
std::vector<int> vorschauOhneSpeicher;

// Why page p could not be derived from its scan, as one clause of the run's report.
std::string ScanFehler(int p) {
  if (ScanOhneSpeicher(ScanPfad(p))) speicherFehlte = true;
  std::string text = ScanFehlerText(ScanPfad(p));
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

// A page and why it could not be computed (a clause without its full stop).
using SeitenFehler = std::pair<int, std::string>;

// The pages a run could not compute, each with its reason, then the advice (if any) and the
// folders written into in vain; empty when all went well.
std::string BerichtText(const std::vector<SeitenFehler>& fehler, const std::string& rat) {
  constexpr size_t kZeilen = 12;
  std::string text;
  if (!fehler.empty()) text = "Diese Seiten konnten nicht berechnet werden:";
  for (size_t i = 0; i < fehler.size() && i < kZeilen; ++i)
    text += "\nSeite " + std::to_string(fehler[i].first) + ": " + fehler[i].second + ".";
  if (fehler.size() > kZeilen)
    text += "\n... und " + std::to_string(fehler.size() - kZeilen) + " weitere Seiten.";
  if (!fehler.empty() && !rat.empty()) text += "\n" + rat;
  if (const std::vector<TOrdnerFehler> ordner = UngemeldeteSpeicherFehler(); !ordner.empty()) {
    if (!text.empty()) text += "\n\n";
    text += SpeicherFehlerText(ordner);
  }
  return text;
}

// The report of the whole-project run: the pages it left not computed.
std::string ProjektBericht() {
  std::vector<SeitenFehler> fehler;
  for (int p = 1; p <= TSeitenInfo::MaxSeiten && p < TSeitenInfo::kSlots; ++p) {
    const TSeitenInfoPtr& seite = TSeitenInfo::Seite[size_t(p)];
    // A page with lines stays not computed; one without lines is named all the same.
    if (seite && !seite->Fehler.empty()) fehler.emplace_back(p, seite->Fehler);
  }
  const bool ohneSpeicher = std::exchange(speicherFehlte, false);
  return BerichtText(fehler, ohneSpeicher ? "Bitte andere Programme schließen und das Projekt "
                                            "nochmals durchrechnen lassen."
                                          : "");
}

// The report of a thumbnail run: the pages memory did not suffice for, so that their
// thumbnails are missing.
std::string VorschauBericht() {
  std::vector<SeitenFehler> fehler;
  for (int p : std::exchange(vorschauOhneSpeicher, {})) {
    std::string grund = SpeicherFehltText(ScanPfad(p));
    if (!grund.empty() && grund.back() == '.') grund.pop_back();
    fehler.emplace_back(p, std::move(grund));
  }
  return BerichtText(fehler, "Bitte andere Programme schließen und das Projekt nochmals öffnen.");
}

// A page of the thumbnail run whose thumbnail memory did not suffice for.
void MerkeOhneSpeicher(int p) {
  if (std::find(vorschauOhneSpeicher.begin(), vorschauOhneSpeicher.end(), p) ==
      vorschauOhneSpeicher.end())
    vorschauOhneSpeicher.push_back(p);
}

// While the driver rests: the report of the finished run once its pictures are written, or
// else the folders pictures could not be saved into since (each reported once until the
// next run), whichever step took the failures over.
void Nachlese() {
  UebernimmSpeicherFehler();
  if (berichtOffen) {
    if (TSaving::Liste.Count() > 0) return;
    berichtOffen = false;
    const std::string text = ProjektBericht();
    if (!text.empty()) NotifyUser(text);
    return;
  }
  // The pages of the thumbnail run that ended, with whatever else is due, in one message.
  if (const std::string text = VorschauBericht(); !text.empty()) NotifyUser(text);
}

// Whether the run computes the page (one with lines, when the whole project is computed).
bool Faellig(const TSeitenInfo& seite) {
  if (VorschauErzwingen != 0) return true;
  if (GanzesProjekt == 1) return seite.AktBisZeilenNoetig != 0;
  if (GanzesProjekt == 0) return seite.AktualisierungNoetig != 0;
  return true;
}

// The scans of the next pages the run reads are read while page p is computed.
void PrefetchNaechste(int p) {
  int voraus = kScansVoraus;
  for (int q = p + 1; voraus > 0 && q <= TSeitenInfo::MaxSeiten && q < TSeitenInfo::kSlots; ++q) {
    const TSeitenInfoPtr& naechste = TSeitenInfo::Seite[size_t(q)];
    if (naechste && ((GanzesProjekt == 1 && naechste->AnzahlZeilen == 0) || Faellig(*naechste))) {
      PrefetchScan(ScanPfad(q));
      --voraus;
    }
  }
}

// One page of the running run, or nothing while busy (nested calls from the progress wait).
void Tick(bool busyTest) {
  if (busyTest && VorschauBusy == 1) {
    if (VorschauSeite > TSeitenInfo::MaxSeiten) Nachlese();
    return;
  }
  ++VorschauSeite;
  VorschauBusy = 1;
  if (VorschauSeite > TSeitenInfo::MaxSeiten) {  // the run is over; rest until the next start
    DropPrefetchedScans();  // what was read for pages that were not computed after all
    Fortschritt = 0;
    FortschrittText.clear();
    if (GanzesProjekt == 1) berichtOffen = true;
    Nachlese();  // what a thumbnail run took over is due at once
    return;
  }
  SetzeFortschritt(Fortschritt + double(100.0f / float(TSeitenInfo::MaxSeiten + 1)), "");

  const int p = VorschauSeite;
  const TSeitenInfoPtr seite =
      p < TSeitenInfo::kSlots ? TSeitenInfo::Seite[size_t(p)] : TSeitenInfoPtr();
  if (!seite) {
    VorschauBusy = 0;
    return;
  }
  if (GanzesProjekt == 1 && seite->AnzahlZeilen == 0) {
    // Nothing to cut: the page is as computed as it gets. Its scan is read all the same, so
    // the run names a page that a PDF from pages could not show.
    PrefetchNaechste(p);
    seite->AktBisZeilenNoetig = 0;
    if (ScanLesbar(ScanPfad(p)))
      seite->Fehler.clear();
    else
      seite->Fehler = ScanFehler(p);
    WartezeigerBisSpaeter();
    VorschauBusy = 0;
    return;
  }
  if (!Faellig(*seite)) {
    VorschauBusy = 0;
    return;
  }

  SetPointer(Pointer::Wait);
  PrefetchNaechste(p);
  AktSeite = p;
  const bool ok = GanzesProjekt == 1 ? DoTheSteps(4, 5) : DoTheSteps(2, 3);
  if (ok && ArbeitsBild) {
    if (GanzesProjekt == 1) {
      seite->AktBisZeilenNoetig = 0;
      seite->Fehler.clear();
    } else {
      seite->AktualisierungNoetig = 0;
    }
    seite->Weit = ArbeitsBild->width & ~3;
    if (GanzesProjekt == 0) {
      TakeMemoryShortage();  // a note left by earlier work is not this thumbnail's
      ZeichneVorschauBild(p, ArbeitsBild);
      if (TakeMemoryShortage()) MerkeOhneSpeicher(p);
    }
  } else if (GanzesProjekt == 1) {
    seite->Fehler = ScanFehler(p);
  } else if (ScanOhneSpeicher(ScanPfad(p))) {
    MerkeOhneSpeicher(p);
  }
  // Pictures of this or earlier pages that could not be written put their page back; the
  // report follows once the driver rests.
  UebernimmSpeicherFehler();
  VorschauHooks::SeiteFertig();
  ModelHooks::ZeigeProjektInfo();
  WartezeigerBisSpaeter();
  AktSeite = 1;
  VorschauBusy = 0;
}

}  // namespace

ImagePtr VorschauBild(int page) {
  if (page < 1 || page > int(RenderImages.size())) return nullptr;
  return RenderImages[size_t(page - 1)];
}

void VergissVorschauBericht() {
  berichtOffen = false;
  speicherFehlte = false;
  vorschauOhneSpeicher.clear();
  VergissSpeicherFehler();
}

void MeldeVorschauBericht() {
  WarteBisAllesGespeichert();
  Nachlese();
}

void LeereRenderImages() { RenderImages.assign(size_t(TSeitenInfo::kSlots), nullptr); }

std::vector<int> LabelVersatz(const std::vector<int>& ys) {
  std::vector<int> out;
  int prev = -99, k = 0;
  for (int y : ys) {
    if (y - prev <= 20) {
      ++k;
      out.push_back(k % 2 == 1 ? 60 : 0);
    } else {
      k = 0;
      out.push_back(0);
    }
    prev = y;
  }
  return out;
}

void ZeichneVorschauBild(int p, const PixmapPtr& picture) {
  ImagePtr* slot = Slot(p);  // nullptr for a page outside the page table
  if (!slot || !picture) return;
  const TSeitenInfoPtr seite = TSeitenInfo::Seite[size_t(p)];
  if (!seite) return;
  VorschauBreite = VorschauHooks::CanvasPanelBreite() > 1200 ? 360 : 252;
  const int n = picture->width / 358 + 1;
  ImagePtr image;
  if (PixmapPtr klein = SmoothResize(picture, n)) image = LoadImage(*klein);
  if (!image) {
    *slot = nullptr;
    return;
  }
  const int W = image->Width();
  *slot = CreateRenderImage(image->Width(), image->Height());
  if (!*slot) return;

  SetRenderImage(*slot);
  SetImageFont(Font36);  // not the font whatever was drawn last left behind
  Cls();
  SetColor(255, 255, 255);
  SetScale(1, 1);
  DrawImage(image, 0, 0);
  SetColor(0, 0, 255);
  const std::string nummer = std::to_string(p);
  if (seite->AnzahlZeilen == 0) {
    SetScale(0.67, 0.67);
    DrawText(nummer, W - 34 - int(0.4 * TextWidth(nummer)), 30);
  } else {
    const int y0 = seite->MainRect ? seite->MainRect->Y : 0;
    std::vector<std::string> ids;
    std::vector<int> ys;
    for (int i = 1; i <= seite->AnzahlZeilen; ++i) {
      const std::string id = ZeilenIDAusNummer(p, i);
      if (const TZeilePtr z = TZeile::Element(id)) {  // a missing line gets no label
        ids.push_back(id);
        ys.push_back((z->Start - y0) / n);
      }
    }
    const std::vector<int> versatz = LabelVersatz(ys);
    for (size_t i = 0; i < ids.size(); ++i) {
      const double x = versatz[i] + W, y = ys[i];
      SetScale(1, 1);
      SetColor(0, 0, 255);
      DrawRect(x - 120, y, 10, 2);
      DrawRect(x - 110, y, 45, 20);
      SetColor(255, 255, 255);
      DrawRect(x - 108, y + 2, 41, 16);
      SetColor(0, 0, 255);
      SetScale(0.5, 0.5);
      DrawText(ids[i], x - 98 - int(0.25 * TextWidth(nummer)), y);
      SetScale(1, 1);
    }
  }
  SetScale(1, 1);
  SetColor(255, 255, 255);
  if (p == TSeitenInfo::MaxSeiten) VorschauHooks::ZeigeMoveSlider();
  SetRenderImage(nullptr);
}

void ErzeugeVorschau(int kind) {
  if (kind == 1 || kind == 2 || kind == 3) {
    VorschauBusy = 0;
    VorschauSeite = 0;
    GanzesProjekt = 0;
    VorschauErzwingen = 0;
    vorschauOhneSpeicher.clear();  // a run that starts anew reports only its own pages
    if (kind == 1) SetzeFortschritt(1, "Vorschaubilder werden berechnet...");
    if (kind == 2) {
      GanzesProjekt = 1;
      VergissVorschauBericht();
      SetzeFortschritt(1, "Gesamtes Projekt wird berechnet...");
    }
    if (kind == 3) VorschauErzwingen = 1;
    Tick(kind != 3);
    return;
  }
  if (kind == 0) Tick(true);
}

bool VorschauLaeuft() {
  return VorschauBusy == 0 && TSeitenInfo::MaxSeiten > 0 && VorschauSeite <= TSeitenInfo::MaxSeiten;
}

void VorschauZuEnde() {
  // Each tick moves VorschauSeite on by one, so this ends after the last page at the latest.
  while (VorschauLaeuft()) Tick(true);
}
