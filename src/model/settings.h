#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "model/records.h"
#include "platform/core/ini.h"

// The two settings documents. Both always exist: MainIni ("main.ini" in AppDataDir) for the
// run, ProjektIni ("config.ini" in ProjektPfad) for the open project; while no project is
// open ProjektIni is an empty document. Reading a missing section or key gives "".
inline TIniPtr MainIni = std::make_unique<TIniDocument>();
inline TIniPtr ProjektIni = std::make_unique<TIniDocument>();

// Loads "main.ini" (created with an empty "Projekt1" when missing), then fills the
// recent-projects menu (ModelHooks::SetLetzteProjekte).
void LadeMainIni();
// A new "main.ini": section "General" with "Projekt1" empty, written at once.
void ErstelleMainIni();
// Writes "main.ini", and "config.ini" while a project is open, after rewriting every page
// section from the page records. A file that cannot be written is reported once per run.
void SaveMyIni();
// The project document brought up to date from the records, as SaveMyIni writes it, without
// writing it (for a caller that writes "config.ini" together with other files).
void AktualisiereProjektIni();
// True when "config.ini" of the open project is written: its document is loaded, the file
// was readable, and no other running instance holds the project.
bool ProjektIniSchreibbar();
// A new project document for MaxSeiten pages, completed and written by SaveMyIni.
void CreateMyIni();
// Loads the open project's "config.ini" into the records and lines (created when missing;
// an old version asks whether to reset). A file that exists but cannot be read is left
// alone: the project opens with its defaults and "config.ini" is not written this run.
void LadeProjektIni();
// Releases the project document (ProjektIni becomes empty; the project reset).
void GibProjektIniFrei();
// True while "config.ini" of the open project exists but could not be read.
bool ProjektIniGesperrt();
// The page count SaveMyIni writes: MaxSeiten, or more while the settings file holds pages
// whose scans are missing at the end of the project (so they come back with their files).
int GespeicherteSeiten();

// Sets section[key] = value, unless the key is missing and the value empty.
void SetzeIniWert(TIniSection& section, const std::string& key, const std::string& value);
// "Zeilen"/key = Y,H of bands 1..3, then the flag.
void SpeichereKuerzenFelder(const std::array<TRectPtr, 4>& felder, const std::string& key,
                            int flag);
// Bands 1..3 from "Zeilen"/key; fewer than seven numbers leave them and give 1.
int LeseKurzFelder(std::array<TRectPtr, 4>& felder, const std::string& key);
// A new rectangle from "X,Y,B,H[,Top,Bottom]"; missing numbers read as 0.
TRectPtr RectAusCSV(const std::string& text);
// Decimal values joined by "," ("" for none).
std::string IntArrayZuCSV(const std::vector<int>& values);
// The parts of a list, each read as an integer.
std::vector<int> CSVZuInts(const std::string& text);
// The property key of a section, added with an empty value when absent.
TIniProperty& HoleOderErzeugeEintrag(TIniSection& section, const std::string& key);
