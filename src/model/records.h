#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/saving_queue.h"
#include "platform/core/pixmap.h"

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
  int Top = 0;     // divider above a line rectangle (canvas pixels, 0 = none)
  int Bottom = 0;  // divider below
  int Bereich = 0; // band area: 1 above, 2 inside, 3 below the staff system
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

  // Takes a first page size from a freshly loaded scan while Weit is still 0 or less.
  void VorabGroesseEintragen(const PixmapPtr& pixmap);

  static constexpr int kSlots = 99;
  static constexpr int kZeilenIDs = 999;
  static inline std::array<TSeitenInfoPtr, kSlots> Seite{};
  static inline int MaxSeiten = 0;
  static inline std::vector<std::string> ZeilenIDListe;   // 999 entries from start-up
  static inline int LastZeilenID = 0;
  static inline std::vector<std::string> PDF_Sequenz;     // 999 "" at start-up
  static inline int PDF_Orientation = 4;
  static inline std::array<TRectPtr, 4> KuerzenFeld{};    // slots 1..3

  static void AlleSeitenNoetig(int flags);
  static int AnzahlZuErzeugen(int kind);
  static int IstProjektBerechnet();
  static void Reset();
  static int SmallOderBiggestWeit(int mode);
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
};

// One job of the saving queue.
struct TSaving {
  PixmapPtr Pixmap;
  std::string FileName;

  // The queue of the saving thread (imaging/saving.h), safe to use from both threads.
  static inline TSavingQueue Liste;
};

// One project folder in the project list.
struct TFolder {
  std::string Name;
  std::string UpperName;
  int64_t date = 0;
};

// Creates the global tables with their start values (the start-up's second step).
void ErstelleGlobaleTabellen();
