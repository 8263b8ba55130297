#include "model/projekt.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "model/globals.h"
#include "model/hooks.h"
#include "model/records.h"
#include "model/settings.h"
#include "model/texte.h"
#include "model/wechsel.h"
#include "platform/core/files.h"
#include "platform/core/services.h"

bool IstGueltigerProjektName(const std::string& name) {
  return !name.empty() && name != "." && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos && name.find("..") == std::string::npos &&
         name.find('\0') == std::string::npos;
}

namespace {

std::unique_ptr<TFileLock> projektSperre;  // on the folder sperrOrdner
std::string sperrOrdner;
bool projektBelegt = false;
// The project had settings when it was opened: a page's scan may then carry another page
// extension than page 1's, since the batch tools rewrite TIFF pages as PNG one by one.
bool andereEndungen = false;

const char* const kEndungen[] = {".png", ".tif", ".tiff"};

// Takes the lock of the project folder unless this instance holds it already. True when it
// was taken now: no one else works in the folder, nor did this instance before.
bool SperreProjekt(const std::string& ordner) {
  if (projektSperre && sperrOrdner == ordner && projektSperre->status() == TFileLock::kLocked)
    return false;
  projektSperre.reset();
  projektSperre = std::make_unique<TFileLock>(ordner + kSperrDatei);
  sperrOrdner = ordner;
  projektBelegt = projektSperre->status() == TFileLock::kHeldElsewhere;
  return projektSperre->status() == TFileLock::kLocked;
}

// The first page's file, which gives the extension of every page: "Seite1.png", else
// "Seite1.tif", else "Seite1.tiff". When page 1 is missing from a project that has
// settings, the first page file there is tells the extension, so the other pages open.
std::string SeitenErweiterung(const std::string& ordner) {
  for (const char* e : kEndungen)
    if (PathExists(ordner + "Seite1" + e)) return ordner + "Seite1" + e;
  if (PathExists(ordner + "config.ini"))
    for (int n = 2; n <= TSeitenInfo::kMaxSeiten; ++n)
      for (const char* e : kEndungen)
        if (PathExists(ordner + "Seite" + std::to_string(n) + e)) return ordner + "Seite1" + e;
  return ordner + "Seite1.tiff";
}

// Tells the user which page files of the project are missing: those below the page count
// and those the settings file still holds the pages of.
void MeldeFehlendeSeiten() {
  std::vector<std::string> fehlen;
  const int bis = std::min(GespeicherteSeiten(), TSeitenInfo::kMaxSeiten);
  for (int n = 1; n <= bis; ++n)
    if (!PathExists(ScanPfad(n))) fehlen.push_back(PathFileName(ScanPfad(n)));
  if (fehlen.empty()) return;
  std::string liste;
  for (size_t i = 0; i < fehlen.size() && i < 10; ++i) liste += "\n" + fehlen[i];
  if (fehlen.size() > 10) liste += "\nund " + std::to_string(fehlen.size() - 10) + " weitere";
  NotifyUser(
      "Im Projektordner fehlen Bilddateien:" + liste +
      "\n\nDiese Seiten können nicht angezeigt werden. Die Einstellungen und Zeilen dieser Seiten "
      "bleiben erhalten und sind wieder da, sobald die Dateien zurück im Projektordner "
      "sind.");
}

}  // namespace

int OeffneProjekt(const std::string& name) {
  if (!IstGueltigerProjektName(name)) {
    if (!name.empty()) NotifyUser("\"" + name + "\" ist kein Projektname und wird nicht geöffnet.");
    return 0;
  }
  if (FileKind(AppDataDir + name) != 2) {
    NotifyUser("Das Projekt \"" + name + "\" gibt es nicht mehr.");
    return 0;
  }
  const std::string ordner = AppDataDir + name + "/";
  const bool neuGesperrt = SperreProjekt(ordner);
  // Only the instance that holds the project touches what a run left in its folder: a
  // change of scans and settings interrupted midway is completed first, then what never
  // got so far is removed.
  if (projektSperre && projektSperre->status() == TFileLock::kLocked && VollendeWechsel(ordner))
    RaeumeTempDateienAuf(ordner, neuGesperrt);
  andereEndungen = PathExists(ordner + "config.ini");
  const std::string path = SeitenErweiterung(ordner);
  if (projektBelegt)
    NotifyUser(BelegtText(name) +
               "\n\nHier gemachte Änderungen der Projekteinstellungen werden nicht gespeichert, "
               "damit sie die des anderen nicht überschreiben.");

  ModelHooks::UpdateLetzteProjekte(name);
  SeitenExt.assign(1, '.');
  SeitenExt += PathExtension(path);
  ProjektPfad = ordner;
  SeitenPrefix = "Seite";
  if (!PathExists(ProjektPfad + "part")) MakeDirectory(ProjektPfad + "part", 0);
  ProjektName = name;
  ProjektReset();
  TSeitenInfo::Start();
  MeldeFehlendeSeiten();

  ModelHooks::EnableMenus();
  SetHelpText(Texte::t[2]);
  ModelHooks::ZeigeProjektInfo();
  ModelHooks::ErzeugeVorschau(1);
  ModelHooks::SetStatusText("Pfad:   " + ProjektPfad + std::string(11, ' ') + SeitenPrefix);
  return 1;
}

bool ProjektBelegt() { return projektBelegt; }

std::string BelegtText(const std::string& name) {
  return "Das Projekt \"" + name + "\" ist schon in einem anderen laufenden Velmora geöffnet.";
}

void GibProjektSperreFrei() {
  projektSperre.reset();
  sperrOrdner.clear();
  projektBelegt = false;
}

namespace {

// A scan name of the project's kind: "Seite" + a page number + ".png", ".tif" or ".tiff".
bool IstSeitenName(const std::string& name) {
  const size_t punkt = name.find('.');
  if (name.rfind("Seite", 0) != 0 || punkt == std::string::npos || punkt == 5) return false;
  const std::string nummer = name.substr(5, punkt - 5), endung = name.substr(punkt);
  return nummer[0] != '0' &&
         std::all_of(nummer.begin(), nummer.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
         (endung == ".png" || endung == ".tif" || endung == ".tiff");
}

// "." + a scan's name + ".neu.png": the file that the batch tools of earlier versions wrote
// beside a scan before it replaced the scan, left behind when they were killed meanwhile.
// Only for a scan name of the project's kind whose file is there.
bool IstBeschnittRest(const std::string& ordner, const std::string& name) {
  static const std::string kVorn = ".Seite", kHinten = ".neu.png";
  if (name.size() <= kVorn.size() + kHinten.size() || name.compare(0, kVorn.size(), kVorn) != 0 ||
      name.compare(name.size() - kHinten.size(), kHinten.size(), kHinten) != 0)
    return false;
  const std::string scan = name.substr(1, name.size() - 1 - kHinten.size());
  return IstSeitenName(scan) && FileKind(ordner + scan) == 1;
}

// The temporary file of an atomic save of one of the project's own files: "config.ini",
// the change journal or a page's scan in the folder, a line picture in "part".
bool IstEigeneTempDatei(const std::string& name, bool inPart) {
  if (!IsAtomicSaveTempName(name)) return false;
  const std::string datei = name.substr(0, name.size() - std::string(".tmpXXXXXX").size());
  if (inPart) return datei.size() > 4 && datei.compare(datei.size() - 4, 4, ".png") == 0;
  return datei == "config.ini" || datei == kWechselDatei || IstSeitenName(datei);
}

}  // namespace

int RaeumeTempDateienAuf(const std::string& ordner, bool auchSpeicherReste) {
  // A rewritten scan that was never finished: empty, or the beginning of a PNG.
  int entfernt = RemoveStaleFiles(
      ordner, [&ordner](const std::string& name) { return IstBeschnittRest(ordner, name); },
      "\x89PNG", 0);
  // Temporary files of saves that never got renamed: only this program's own kind, a plain
  // file of this user that no running save holds locked.
  for (const bool inPart : {false, true})
    entfernt += RemoveStaleFiles(
        ordner + (inPart ? "part/" : ""),
        [inPart](const std::string& name) { return IstEigeneTempDatei(name, inPart); }, "", 0);
  // The saving thread's unfinished line pictures, which it does not lock: only when no save
  // of this instance can be running into the folder.
  if (auchSpeicherReste) {
    const std::string dir = ordner + "part/";
    for (const std::string& name : ListDirectory(dir)) {
      if (name.size() > 8 && name.compare(name.size() - 8, 8, ".png.tmp") == 0 &&
          FileKind(dir + name) == 1 && RemoveFile(dir + name))
        ++entfernt;
    }
  }
  return entfernt;
}

void ProjektReset() {
  ModelHooks::LeereBilder();
  GibProjektIniFrei();
  TSeitenInfo::Reset();
  TZeile::StartUp(1);
  AktZeilenID.clear();
  ModelHooks::LeereAnsicht();
}

void TSeitenInfo::Start() {
  OriginalBytes = 0;
  for (int k = 1; k <= 3; ++k) KuerzenFeld[k] = std::make_shared<TRect>();
  int bisLuecke = 0, letzte = 0;
  for (int n = 1; n <= kMaxSeiten; ++n) {
    if (!PathExists(ScanPfad(n))) continue;
    if (bisLuecke == n - 1) bisLuecke = n;
    letzte = n;
  }
  for (int n = 1; n <= letzte; ++n) {
    auto s = std::make_shared<TSeitenInfo>();
    s->ID = n;
    s->SchwarzPunkt = 5;
    s->WeissPunkt = 250;
    s->MainRect = RectAusCSV("0,0,0,0");
    s->ClearRects = std::make_shared<std::vector<std::string>>();
    s->AktualisierungNoetig = 1;
    s->AktBisZeilenNoetig = 1;
    s->ScanFehlt = n > bisLuecke && !PathExists(ScanPfad(n)) ? 1 : 0;
    Seite[n] = std::move(s);
  }
  MaxSeiten = bisLuecke;
  for (int p = letzte + 1; p < kSlots; ++p) Seite[p] = nullptr;  // nothing of an earlier project
  AktSeite = 1;
  LadeProjektIni();
  for (int n = 1; n <= MaxSeiten; ++n)
    OriginalBytes += std::max<int64_t>(0, FileByteSize(ScanPfad(n)));
}

namespace ApiClass {

std::string TarnholtPfad() { return UserAppDataDir() + Slash + "Tarnholt" + Slash; }
std::string AppPfad() { return TarnholtPfad() + AppTitle + Slash; }
std::string EigeneDateien() { return UserDocumentsDir() + Slash; }
std::string AppIniName() { return PathBaseName(AppTitle) + ".Ini"; }

std::string GetTempFolder() {
  const char* temp = std::getenv("TEMP");
  if (temp && *temp) return temp;
  const char* tmp = std::getenv("TMP");
  return tmp ? tmp : "";
}

void CreateAppDir() { MakeDirectory(UserAppDataDir() + Slash + "Tarnholt" + Slash + AppTitle, 1); }

}  // namespace ApiClass

std::string ScanPfad(int seite) {
  const std::string stamm = ProjektPfad + SeitenPrefix + std::to_string(seite);
  if (!andereEndungen || PathExists(stamm + SeitenExt)) return stamm + SeitenExt;
  for (const char* e : kEndungen)
    if (e != SeitenExt && PathExists(stamm + e)) return stamm + e;
  return stamm + SeitenExt;
}
