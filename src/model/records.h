#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/saving_queue.h"
#include "platform/core/pixmap.h"

class TIniSection;

// The records of an open project. Records are shared by reference (std::shared_ptr);
// the "tables on the type" are static members. Operations that belong to a higher layer
// (cutting, shortening, drawing, mouse editing) are free functions of that layer taking
// the record as their first argument.

struct TRect;
struct TZeile;
struct TSeitenInfo;
struct TSaving;
struct TFolder;
using TRectPtr = std::shared_ptr<TRect>;
using TZeilePtr = std::shared_ptr<TZeile>;
using TSeitenInfoPtr = std::shared_ptr<TSeitenInfo>;
using TSavingPtr = std::shared_ptr<TSaving>;
using TFolderPtr = std::shared_ptr<TFolder>;

// A rectangle: trim rectangle (page pixels), shortening band (line-picture pixels, Y from
// the line's OffsetY) or canvas rectangle (display pixels).
struct TRect {
  int X = 15;
  int Y = 0;
  int B;  // width: TRect::RectBreit - 10 at construction
  int H = 0;
  int Top = 0;      // divider above a line rectangle (canvas pixels, 0 = none)
  int Bottom = 0;   // divider below
  int Bereich = 0;  // band area: 1 above, 2 inside, 3 below the staff system
  int ColorTyp = 0;

  TRect() : B(RectBreit - 10) {}

  // Orders by Y: -1, 0, 1.
  int Compare(const TRect& other) const { return Y < other.Y ? -1 : (Y > other.Y ? 1 : 0); }
  void Set(int x, int y, int b, int h) { X = x, Y = y, B = b, H = h; }
  // X, Y, B, H copied; the other fields as constructed (0).
  TRectPtr Copy() const;
  std::string ToCSV() const;

  // Canvas editing state.
  static inline std::vector<TRectPtr> Liste;  // kept sorted by Y (stable)
  static inline TRectPtr MausRect;
  static inline TRectPtr TrimRect;
  static inline TRectPtr movingRect;
  static inline TRectPtr vorherRect;
  static inline TRectPtr nachherRect;
  static inline int MausX = 0;
  static inline int MausY = 0;
  static inline int SchiebeOffsetMaus = -1;
  static inline int RectBreit = 0;
};

// Stable sort of a rectangle list by Y.
void SortRects(std::vector<TRectPtr>& list);
// Removes the first rectangle of the list whose Y equals r's (the list removal compares).
void RemoveRect(std::vector<TRectPtr>& list, const TRect& r);

// One page of the open project.
struct TSeitenInfo {
  int ID = 0;
  int AnzahlZeilen = 0;
  int Hoch = 0;
  int HandWinkel = 0;
  TRectPtr MainRect;  // none until the page is made by Start()
  int Weit = 0;
  int Muss180Grad = 0;
  int Muss90Grad = 0;
  int GrauStufen = 0;
  int SchwarzPunkt = 0;
  int WeissPunkt = 0;
  int AktualisierungNoetig = 0;
  int AktBisZeilenNoetig = 0;
  std::shared_ptr<std::vector<std::string>> ClearRects;  // "x,y,w,h" in page pixels
  // Why the last whole-project run left the page not computed (or, for a page without
  // lines, could not read its scan), or why its pictures are stale (empty when nothing went
  // wrong); not stored.
  std::string Fehler;
  // The page's scan file was missing when the project was opened: the record keeps the
  // page's settings (and writes them back) until the file is there again.
  int ScanFehlt = 0;

  // Takes a first page size from a freshly loaded scan while Weit is still 0 or less.
  void VorabGroesseEintragen(const PixmapPtr& pixmap);
  // Writes the page's section "Seite" + ID, its cleaning rectangles and its lines into
  // ProjektIni; reads the section back (values clamped to their ranges).
  void SaveToIni();
  void ReadFromIni();

  static constexpr int kSlots = 99;  // slot 0 stays empty: at most 98 pages
  static constexpr int kMaxSeiten = kSlots - 1;
  static constexpr int kZeilenIDs = 999;
  static constexpr int kMaxClearRects = 99;      // cleaning rectangles a page keeps
  static constexpr int kMaxZeilenProSeite = 26;  // line letters A..Z
  static inline std::array<TSeitenInfoPtr, kSlots> Seite{};
  static inline int MaxSeiten = 0;
  static inline std::vector<std::string> ZeilenIDListe;  // 999 entries from start-up
  static inline int LastZeilenID = 0;
  static inline std::vector<std::string> PDF_Sequenz;  // 999 "" at start-up
  static inline int PDF_Orientation = 4;
  static inline std::array<TRectPtr, 4> KuerzenFeld{};  // slots 1..3

  // Counts the pages of the project folder, makes their records and loads the settings.
  // Every page up to the last page file present gets a record, those whose file is missing
  // marked ScanFehlt; MaxSeiten counts the pages up to the first gap, and the settings file
  // may raise it up to the last page file present (LadeProjektIni).
  static void Start();
  static void AlleSeitenNoetig(int flags);
  static int AnzahlZuErzeugen(int kind);
  static int IstProjektBerechnet();
  // The first page 1..MaxSeiten whose lines are out of date, 0 when there is none.
  static int ErsteNichtBerechneteSeite();
  static void Reset();
  static int SmallOderBiggestWeit(int mode);
  // Rebuilds ZeilenIDListe from the line counts stored in ProjektIni.
  static void ErstelleZeilenIDListe();
  // Steps AktZeilenID by delta through ZeilenIDListe, wrapping at both ends.
  static void FindeNextZeilenID(int delta);
  // Sets "Zeilen"/"KurzAlle" to the six numbers of the shared bands, each followed by ",".
  static void KuerzenFeldToIni();
};

// One line (staff system) of a page.
struct TZeile {
  std::string ID;
  int X = -1;
  int Start = 0;
  int Ende = 0;
  int FileBreit = 0;
  int Top = 0;
  int Bottom = 0;
  int OffsetY = 0;
  int OffsetKurz = 0;
  std::array<TRectPtr, 4> KuerzenFeld{};  // slots 1..3 made by the constructor
  int PartiturAn = 0;

  TZeile();

  static inline std::vector<TZeilePtr> GesamtListe;  // every line of the project
  static inline std::vector<TZeilePtr> Liste;        // the page being made

  // The repair a new line must pass before it is stored: non-zero keeps it.
  using Reparatur = std::function<int(TZeile&)>;

  // Empties Liste; mode 1 also empties GesamtListe, any other mode leaves a placeholder.
  static void StartUp(int mode);
  // Adds a line of the current page (working-picture rows) to Liste. Returns 0 and shows
  // a help text when the page already holds kMaxZeilenProSeite lines.
  static int AddZeileAusHand(int start, int ende, int top, int bottom);
  // Replaces the current page's lines in GesamtListe by those of Liste that pass the
  // repair (all of them without one); the kept lines get consecutive letters from "A".
  static void FuegeAlleZeilenInGesamtListe(const Reparatur& heilen = {});
  // The first line of GesamtListe with exactly this ID, or nullptr.
  static TZeilePtr Element(const std::string& id);
  // Liste becomes a placeholder followed by Element(page + digits of i) for i = 0..n-1, n
  // the current page's AnzahlZeilen; no line has such an ID, so each entry is nullptr. Only
  // while a working picture exists.
  static void KleineListeAusGesamtListe(bool arbeitsBildDa);
  // A trace of GesamtListe on standard output.
  static void ShowGesamtListe();
  // Appends lines 0..AnzahlZeilen-1 of a page, read from ProjektIni, to GesamtListe.
  static void ReadGesamtListeFromIni(int page);
  // Line n (from 0) of a page as stored in ProjektIni.
  static TZeilePtr ReadOneZeileFromIni(int n, int page);
  // Writes the legend "ZX" and the page's lines ("Z" + letter) into the section, and each
  // line's own bands and PartiturAn into "Zeilen"/"Kurz" + ID.
  static void SaveToIni(TIniSection& section, const std::string& page);
};

// The page number of a line ID (its leading decimal number; 0 without digits).
int SeiteAusZeilenID(const std::string& id);
// The ID of line n (from 1) of a page: the page number followed by Chr(64 + n).
std::string ZeilenIDAusNummer(int page, int n);
// text followed by Chr(64 + n).
std::string HaengeBuchstabeAn(const std::string& text, int n);

// One job of the saving queue. The queue itself (TSaving.Liste) is shared with the saving
// thread, so it lives with that thread in the imaging layer, guarded there.
struct TSaving {
  PixmapPtr Pixmap;
  std::string FileName;

  // The queue of the saving thread (imaging/saving.h), safe to use from both threads.
  static inline TSavingQueue Liste;
};

// One project folder while the project list is built (Tools::ListeProjekte).
struct TFolder {
  std::string Name;
  std::string UpperName;
  int64_t date = 0;
};

// Creates the global tables with their start values and the two settings documents
// empty (the start-up's second step).
void ErstelleGlobaleTabellen();
