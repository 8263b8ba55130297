#include "model/settings.h"

#include <algorithm>
#include <set>

#include "model/globals.h"
#include "model/hooks.h"
#include "model/projekt.h"
#include "platform/core/files.h"
#include "platform/core/services.h"

namespace {

bool projektIniDa = false;  // ProjektIni holds the open project's settings
bool projektIniGesperrt = false;
// The pages the settings file holds: its count, as far as it has page sections. A page
// whose scan is missing stays counted, so saving never drops it; a count raised by hand
// beyond the pages there are is not kept.
int gespeicherteSeiten = 0;
std::set<std::string> gemeldeteDateien;  // files whose failed write was reported this run

// Writes a document; the first failure for a file in this run is reported to the user,
// since the settings would otherwise be lost without a word.
void SchreibeIni(const TIniDocument& doc, const std::string& path) {
  if (doc.Save(path)) return;
  if (!gemeldeteDateien.insert(path).second) return;
  NotifyUser("Die Einstellungen konnten nicht gespeichert werden:\n" + path +
             "\n\nBitte prüfen, ob der Ordner beschreibbar ist und der Datenträger Platz hat. "
             "Die Einstellungen bleiben erhalten und werden beim nächsten Speichern erneut "
             "geschrieben.");
}

// A coordinate read from a settings file: pixels, skew offsets and band limits never go
// beyond 99999 (a line's "to the end of the page"), so a hand-edited value is held there and
// no sum or difference of two of them can overflow.
int Koordinate(const std::string& text) { return std::clamp(IniToInt(text), -99999, 99999); }

int Teil(const std::vector<std::string>& parts, size_t i) {
  return i < parts.size() ? Koordinate(parts[i]) : 0;
}

std::string BandText(const TRectPtr& r) {
  return r ? std::to_string(r->Y) + "," + std::to_string(r->H) + "," : "0,0,";
}

}  // namespace

bool ProjektIniGesperrt() { return projektIniGesperrt; }

void GibProjektIniFrei() {
  ProjektIni = std::make_unique<TIniDocument>();
  projektIniDa = false;
  gespeicherteSeiten = 0;
}

int GespeicherteSeiten() { return std::max(TSeitenInfo::MaxSeiten, gespeicherteSeiten); }

void ErstelleMainIni() {
  MainIni = std::make_unique<TIniDocument>();
  MainIni->Set("General", "Projekt1", "");
  SchreibeIni(*MainIni, AppDataDir + "main.ini");
}

void LadeMainIni() {
  if (TIniPtr doc = TIniDocument::Load(AppDataDir + "main.ini"))
    MainIni = std::move(doc);
  else
    ErstelleMainIni();
  ModelHooks::SetLetzteProjekte();
}

void SaveMyIni() {
  SchreibeIni(*MainIni, AppDataDir + "main.ini");
  if (ProjektPfad.empty()) return;
  if (!projektIniDa) CreateMyIni();
  AktualisiereProjektIni();
  if (ProjektIniSchreibbar()) SchreibeIni(*ProjektIni, ProjektPfad + "config.ini");
}

void AktualisiereProjektIni() {
  ProjektIni->Set("general", "MaxSeiten", std::to_string(GespeicherteSeiten()));
  SpeichereKuerzenFelder(TSeitenInfo::KuerzenFeld, "KurzAlle", 0);
  ModelHooks::DocumentSaveToIni();
  for (int p = 1; p <= TSeitenInfo::MaxSeiten && p < TSeitenInfo::kSlots; ++p)
    if (TSeitenInfo::Seite[p]) TSeitenInfo::Seite[p]->SaveToIni();
}

// Not over settings that cannot be read, nor over those of another running instance.
bool ProjektIniSchreibbar() {
  return projektIniDa && !ProjektPfad.empty() && !projektIniGesperrt && !ProjektBelegt();
}

void CreateMyIni() {
  ProjektIni = std::make_unique<TIniDocument>();
  projektIniDa = true;
  gespeicherteSeiten = 0;
  TIniSection& general = ProjektIni->AddSection("general");
  general.AddProperty("MaxSeiten", std::to_string(TSeitenInfo::MaxSeiten));
  general.AddProperty("Version", "1.0");
  general.AddProperty("ZeilenProPDFSeite", "6,6,6,6,6,6,6,6,6");
  general.AddProperty("Konzentration", "100");
  for (int p = 1; p <= TSeitenInfo::MaxSeiten; ++p)
    ProjektIni->AddSection("Seite" + std::to_string(p)).AddProperty("MainRect", "0,0,0,0");
  SaveMyIni();
}

void LadeProjektIni() {
  if (ProjektPfad.empty()) return;
  projektIniGesperrt = false;
  const std::string path = ProjektPfad + "config.ini";
  TIniPtr doc = TIniDocument::Load(path);
  if (!doc) {
    if (PathExists(path)) {
      // Never replace settings that exist but cannot be read (rights, a folder, a disk
      // error): the project opens with its defaults and the file stays as it is.
      projektIniGesperrt = true;
      NotifyUser("Die Projekteinstellungen können nicht gelesen werden:\n" + path +
                 "\n\nDas Projekt wird mit Grundeinstellungen geöffnet; die Datei wird in "
                 "dieser Sitzung nicht überschrieben.");
    }
    CreateMyIni();
    return;
  }
  ProjektIni = std::move(doc);
  projektIniDa = true;

  // The count of the file never exceeds the last page file there is; below it, pages whose
  // file is missing keep their records. A file without the key (or without "general")
  // keeps the pages up to the first gap rather than losing every page.
  const std::string maxSeiten = ProjektIni->Get("general", "MaxSeiten");
  if (!maxSeiten.empty()) {
    const int gespeichert = std::clamp(IniToInt(maxSeiten), 0, TSeitenInfo::kMaxSeiten);
    int letzte = 0;  // the last page whose file is there
    for (int p = 1; p <= TSeitenInfo::kMaxSeiten; ++p)
      if (TSeitenInfo::Seite[p] && TSeitenInfo::Seite[p]->ScanFehlt == 0) letzte = p;
    TSeitenInfo::MaxSeiten = std::min(gespeichert, letzte);
    for (int p = gespeichert; p > 0 && gespeicherteSeiten == 0; --p)
      if (ProjektIni->FindSection("Seite" + std::to_string(p))) gespeicherteSeiten = p;
  }
  const std::string version = ProjektIni->Get("general", "Version");
  ModelHooks::SetzeKonzentrationsSlider();
  if (version != "1.0") {
    if (ConfirmUser("Projekt basiert auf alter version| Reset aller Werte?")) {
      CreateMyIni();
    } else {
      NotifyUser("Lieber neues Projekt aufsetzen!");
      ModelHooks::BeendeProzess(-1);
      return;
    }
  }
  for (int p = 1; p <= TSeitenInfo::MaxSeiten; ++p) {
    if (!TSeitenInfo::Seite[p]) continue;
    TSeitenInfo::Seite[p]->ReadFromIni();
    TZeile::ReadGesamtListeFromIni(p);
  }
  LeseKurzFelder(TSeitenInfo::KuerzenFeld, "KurzAlle");
  ModelHooks::DocumentReadFromIni();
}

void SetzeIniWert(TIniSection& section, const std::string& key, const std::string& value) {
  if (value.empty() && !section.FindProperty(key)) return;
  section.Set(key, value);
}

void SpeichereKuerzenFelder(const std::array<TRectPtr, 4>& felder, const std::string& key,
                            int flag) {
  std::string value;
  for (int k = 1; k <= 3; ++k) value += BandText(felder[k]);
  ProjektIni->Set("Zeilen", key, value + std::to_string(flag));
}

int LeseKurzFelder(std::array<TRectPtr, 4>& felder, const std::string& key) {
  const std::vector<std::string> parts = IniSplitList(ProjektIni->Get("Zeilen", key));
  if (parts.size() < 7) return 1;
  for (int k = 1; k <= 3; ++k) {
    if (!felder[k]) felder[k] = std::make_shared<TRect>();
    felder[k]->Y = Koordinate(parts[2 * k - 2]);
    felder[k]->H = Koordinate(parts[2 * k - 1]);
  }
  return IniToInt(parts[6]);
}

TRectPtr RectAusCSV(const std::string& text) {
  auto r = std::make_shared<TRect>();
  const std::vector<std::string> parts = IniSplitList(text);
  r->Set(Teil(parts, 0), Teil(parts, 1), Teil(parts, 2), Teil(parts, 3));
  if (parts.size() > 4) {
    r->Top = Teil(parts, 4);
    r->Bottom = Teil(parts, 5);
  }
  return r;
}

std::string IntArrayZuCSV(const std::vector<int>& values) {
  std::string s;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i) s += ',';
    s += std::to_string(values[i]);
  }
  return s;
}

std::vector<int> CSVZuInts(const std::string& text) {
  std::vector<int> values;
  for (const std::string& part : IniSplitList(text)) values.push_back(IniToInt(part));
  return values;
}

TIniProperty& HoleOderErzeugeEintrag(TIniSection& section, const std::string& key) {
  if (TIniProperty* p = section.FindProperty(key)) return *p;
  return section.AddProperty(key, "");
}

// --- the page and line records in the project document ---

void TSeitenInfo::SaveToIni() {
  TIniSection& sec = ProjektIni->FindOrAddSection("Seite" + std::to_string(ID));
  auto zahl = [&](const char* key, int v) { SetzeIniWert(sec, key, std::to_string(v)); };
  zahl("Hoch", Hoch);
  zahl("Weit", Weit);
  zahl("Graustufen", GrauStufen);
  zahl("Handwinkel", HandWinkel);
  zahl("AnzahlZeilen", AnzahlZeilen);
  const TRect r = MainRect ? *MainRect : TRect{};
  SetzeIniWert(sec, "MainRect", MainRect ? IntArrayZuCSV({r.X, r.Y, r.B, r.H}) : "0,0,0,0");
  zahl("SchwarzPunkt", SchwarzPunkt);
  zahl("WeissPunkt", WeissPunkt);
  zahl("Gedreht", Muss180Grad);
  zahl("Querformat", Muss90Grad);

  // Only non-empty texts count: an empty one would end the list when it is read back.
  std::vector<std::string> rects;
  if (ClearRects)
    for (const std::string& c : *ClearRects)
      if (!c.empty() && int(rects.size()) < kMaxClearRects) rects.push_back(c);
  for (int k = int(rects.size()) + 1; k <= kMaxClearRects; ++k)
    SetzeIniWert(sec, "Clear" + std::to_string(k), "");
  for (size_t k = 0; k < rects.size(); ++k) sec.Set("Clear" + std::to_string(k + 1), rects[k]);

  TZeile::SaveToIni(sec, std::to_string(ID));
}

void TSeitenInfo::ReadFromIni() {
  static const TIniSection leer("");
  const TIniSection* found = ProjektIni->FindSection("Seite" + std::to_string(ID));
  const TIniSection& sec = found ? *found : leer;
  auto zahl = [&](const char* key, int lo, int hi) {
    return std::clamp(IniToInt(sec.Get(key)), lo, hi);
  };
  constexpr int kMaxSeite = 40000;  // the largest side the picture loaders accept
  Hoch = zahl("Hoch", 0, kMaxSeite);
  Weit = zahl("Weit", 0, kMaxSeite);
  GrauStufen = zahl("Graustufen", 0, 255);
  HandWinkel = Koordinate(sec.Get("Handwinkel"));
  AnzahlZeilen = zahl("AnzahlZeilen", 0, kMaxZeilenProSeite);
  MainRect = RectAusCSV(sec.Get("MainRect"));
  // Contrast points: a missing key keeps the page default, a value is held in range.
  SchwarzPunkt = sec.Get("SchwarzPunkt").empty() ? 5 : zahl("SchwarzPunkt", 5, 200);
  WeissPunkt = sec.Get("WeissPunkt").empty() ? 250 : zahl("WeissPunkt", 50, 250);
  WeissPunkt = std::max(WeissPunkt, SchwarzPunkt + 5);
  Muss180Grad = zahl("Gedreht", 0, 1);
  Muss90Grad = zahl("Querformat", 0, 1);
  ClearRects = std::make_shared<std::vector<std::string>>();
  for (int k = 1; k <= kMaxClearRects; ++k) {
    std::string v = sec.Get("Clear" + std::to_string(k));
    if (v.empty()) break;
    ClearRects->push_back(std::move(v));
  }
}

void TSeitenInfo::KuerzenFeldToIni() {
  std::string value;
  for (int k = 1; k <= 3; ++k) value += BandText(KuerzenFeld[k]);
  ProjektIni->Set("Zeilen", "KurzAlle", value);
}

void TZeile::SaveToIni(TIniSection& section, const std::string& page) {
  section.Set("ZX", "Top,Start,Ende,Bottom,OffsetY,FileBreit,OffsetKurz");
  for (const TZeilePtr& z : GesamtListe) {
    if (!z || z->ID.empty() || std::to_string(SeiteAusZeilenID(z->ID)) != page) continue;
    section.Set(std::string("Z") + z->ID.back(),
                IntArrayZuCSV({z->Top, z->Start, z->Ende, z->Bottom, z->OffsetY, z->FileBreit,
                               z->OffsetKurz}));
    // Its own bands and score flag too: a line without the key is read as following the
    // shared bands, which a line framed in this session does not.
    SpeichereKuerzenFelder(z->KuerzenFeld, "Kurz" + z->ID, z->PartiturAn);
  }
}

TZeilePtr TZeile::ReadOneZeileFromIni(int n, int page) {
  auto z = std::make_shared<TZeile>();
  const std::string letter(1, char('A' + n));
  z->ID = std::to_string(page) + letter;
  const std::vector<std::string> parts =
      IniSplitList(ProjektIni->Get("Seite" + std::to_string(page), "Z" + letter) + ",0");
  z->Top = Teil(parts, 0);
  z->Start = Teil(parts, 1);
  z->Ende = Teil(parts, 2);
  z->Bottom = Teil(parts, 3);
  z->OffsetY = Teil(parts, 4);
  z->FileBreit = Teil(parts, 5);
  z->OffsetKurz = Teil(parts, 6);
  z->PartiturAn = std::clamp(LeseKurzFelder(z->KuerzenFeld, "Kurz" + z->ID), 0, 1);
  return z;
}

void TZeile::ReadGesamtListeFromIni(int page) {
  if (page < 1 || page >= TSeitenInfo::kSlots || !TSeitenInfo::Seite[page]) return;
  for (int n = 0; n < TSeitenInfo::Seite[page]->AnzahlZeilen; ++n)
    GesamtListe.push_back(ReadOneZeileFromIni(n, page));
}
