#pragma once

#include <string>

// Opening a project folder of the data folder AppDataDir and resetting the previous state.
// A project folder holds "Seite1" ... with one extension (".png", ".tif" or ".tiff"),
// "config.ini" and the folder "part" of the line pictures ("zeile", "kurz", "klein" + ID).

// Opens AppDataDir + name: finds the page extension and count, resets, makes the page
// records, loads "config.ini" and sets the window up (ModelHooks). Returns 0 without
// opening when the name is empty, leaves the data folder ("/", "\", "..", ".") or names
// no folder (a message says so for a non-empty name).
int OeffneProjekt(const std::string& name);
// Empties what belongs to the open project: pictures and saving queue (ModelHooks),
// ProjektIni, the line-ID tables, both line lists, AktZeilenID, then the view state.
void ProjektReset();
// True for a name that OeffneProjekt may open (a single folder name inside the data folder).
bool IstGueltigerProjektName(const std::string& name);

// The program's folders as the platform names them (the start-up computes the same).
namespace ApiClass {
inline const std::string Slash = "/";
std::string TarnholtPfad();   // application-data folder + "/Tarnholt/"
std::string AppPfad();        // TarnholtPfad() + AppTitle + "/", the same text as AppDataDir
std::string EigeneDateien();  // the documents folder + "/"
std::string AppIniName();     // AppTitle + ".Ini"
std::string GetTempFolder();  // $TEMP, or $TMP when TEMP is empty
void CreateAppDir();          // creates AppPfad() with every missing level
}  // namespace ApiClass
