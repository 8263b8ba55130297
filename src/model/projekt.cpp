#include "model/projekt.h"

#include <algorithm>
#include <cstdlib>

#include "model/globals.h"
#include "model/hooks.h"
#include "model/records.h"
#include "model/settings.h"
#include "model/texte.h"
#include "platform/core/files.h"
#include "platform/core/services.h"

bool IstGueltigerProjektName(const std::string& name) {
  return !name.empty() && name != "." && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos && name.find("..") == std::string::npos &&
         name.find('\0') == std::string::npos;
}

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
  std::string path = ordner + "Seite1.png";
  if (!PathExists(path)) path = ordner + "Seite1.tif";
  if (!PathExists(path)) path = ordner + "Seite1.tiff";

  ModelHooks::UpdateLetzteProjekte(name);
  SeitenExt = "." + PathExtension(path);
  ProjektPfad = ordner;
  SeitenPrefix = "Seite";
  if (!PathExists(ProjektPfad + "part")) MakeDirectory(ProjektPfad + "part", 0);
  ProjektName = name;
  ProjektReset();
  TSeitenInfo::Start();

  ModelHooks::EnableMenus();
  SetHelpText(Texte::t[2]);
  ModelHooks::ZeigeProjektInfo();
  ModelHooks::ErzeugeVorschau(1);
  ModelHooks::SetStatusText("Pfad:   " + ProjektPfad + std::string(11, ' ') + SeitenPrefix);
  return 1;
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
  int n = 1;
  for (; n <= kMaxSeiten; ++n) {
    const std::string datei = ProjektPfad + SeitenPrefix + std::to_string(n) + SeitenExt;
    if (!PathExists(datei)) break;
    auto s = std::make_shared<TSeitenInfo>();
    s->ID = n;
    s->SchwarzPunkt = 5;
    s->WeissPunkt = 250;
    s->MainRect = RectAusCSV("0,0,0,0");
    s->ClearRects = std::make_shared<std::vector<std::string>>();
    s->AktualisierungNoetig = 1;
    s->AktBisZeilenNoetig = 1;
    Seite[n] = std::move(s);
    OriginalBytes += std::max<int64_t>(0, FileByteSize(datei));
  }
  MaxSeiten = n - 1;
  for (int p = n; p < kSlots; ++p) Seite[p] = nullptr;  // nothing left of an earlier project
  AktSeite = 1;
  LadeProjektIni();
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
