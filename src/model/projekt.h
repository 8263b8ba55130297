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

// The scan file of page n of the open project: "Seite" + n + the project's page extension
// (page 1's). In a project that had settings when it was opened, a page whose file is there
// only with another page extension (".png", ".tif", ".tiff") is found under that one: the
// batch tools rewrite TIFF pages as PNG one page at a time.
std::string ScanPfad(int seite);
// True for a name that OeffneProjekt may open (a single folder name inside the data folder).
bool IstGueltigerProjektName(const std::string& name);

// A project is held by one running instance: OeffneProjekt takes an advisory lock on
// kSperrDatei in the project folder and keeps it until another project is opened or the
// process ends (the system drops it then, however the process ends). Only the holder
// removes stale temporary files of the folder when it opens it.
inline const std::string kSperrDatei = "projekt.lock";
// True while another running instance holds the open project: the user was told so, and
// this instance writes no "config.ini" (SaveMyIni).
bool ProjektBelegt();
// The message that another running instance holds the project of this name.
std::string BelegtText(const std::string& name);
// Lets go of the project folder's lock (tests; at exit the system drops it).
void GibProjektSperreFrei();
// Removes what ended saves left behind in a project folder: the temporary files of atomic
// saves of the project's own files ("config.ini", the change journal and the page scans
// + ".tmpXXXXXX", and "part/*.png.tmpXXXXXX"), and the rewritten scans a killed batch tool
// of earlier versions left beside their scans (".SeiteN.png.neu.png" for a scan "SeiteN.png",
// ".tif" or ".tiff" that is there; empty or the start of a PNG): each only when it is a
// plain file of this user that no running save holds locked. With `auchSpeicherReste` also
// the saving thread's "part/*.png.tmp" (when no save of this instance can be running there).
// Returns how many files were removed.
int RaeumeTempDateienAuf(const std::string& ordner, bool auchSpeicherReste = true);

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
