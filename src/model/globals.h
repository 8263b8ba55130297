#pragma once

#include <cstdint>
#include <string>

// The program-wide state of the open project and the program's folders.
// (Pictures of the current page live in imaging/state.h; the settings documents
// ProjektIni and MainIni in model/settings.h.)

inline int AktSeite = 0;         // the page the pipeline and the stage views work on
inline std::string AktZeilenID;  // the line shown in stage 5
inline int PartiturModus = 0;    // score mode
inline int Stufe = 0;            // 0 idle view, 1..5 the editing stages
inline int MausModus = 0;        // canvas mouse: 0 no button, 1 left held, 3 left released
inline int ZoomStufe = 1;        // stage 3: 1 edge strips at full size, 2 zoomed out

inline std::string ProjektPfad;  // project folder with a trailing "/"
inline std::string ProjektName;
inline std::string SeitenPrefix;   // "Seite" while a project is open
inline std::string SeitenExt;      // ".png", ".tif" or ".tiff"
inline int64_t OriginalBytes = 0;  // bytes of the page images found when opening
inline std::string AppDataDir;     // with a trailing "/"
inline std::string DocsDir;
inline std::string NotenDir;
inline std::string DatenPfad;  // "ZIP::Incbin::Daten.zip//"

inline std::string PDFName;     // file name of the last PDF written ("" before the first)
inline std::string PDFGroesse;  // its size in megabytes with one decimal ("1.3")
