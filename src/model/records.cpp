/*
 * Implements the project records' helpers: copying rectangles, writing them as CSV, ordering and
 * removing them by Y, scans over the static page table, and the start-up reset of every global
 * table. Page loops run p from 1 to MaxSeiten but stop before kSlots and skip empty slots, so a
 * MaxSeiten above 98 or a page without a record is passed over. Reset resizes ZeilenIDListe but
 * only clears the existing PDF_Sequenz entries, so PDF_Sequenz keeps the 999 slots that
 * ErstelleGlobaleTabellen gave it.
 */
#include "model/records.h"

#include <algorithm>

#include "model/settings.h"

TRectPtr TRect::Copy() const {
  auto r = std::make_shared<TRect>();
  // Set overwrites the constructor's width, so the copy does not depend on RectBreit; Top, Bottom,
  // Bereich and ColorTyp stay 0.
  r->Set(X, Y, B, H);
  return r;
}

std::string TRect::ToCSV() const {
  return std::to_string(X) + "," + std::to_string(Y) + "," + std::to_string(B) + "," +
         std::to_string(H) + "," + std::to_string(Top) + "," + std::to_string(Bottom) + "," +
         std::to_string(Bereich);
}

void SortRects(std::vector<TRectPtr>& list) {
  // The stable sort keeps rectangles of equal Y in their earlier order.
  std::stable_sort(list.begin(), list.end(),
                   [](const TRectPtr& a, const TRectPtr& b) { return a->Compare(*b) < 0; });
}

void RemoveRect(std::vector<TRectPtr>& list, const TRect& r) {
  // Matches by Y alone and skips null entries. With Y values 10, 20, 20, removing any rectangle of
  // Y 20 erases the first of the two, which need not be the same object.
  auto it = std::find_if(list.begin(), list.end(),
                         [&](const TRectPtr& e) { return e && e->Compare(r) == 0; });
  if (it != list.end()) list.erase(it);
}

void TSeitenInfo::VorabGroesseEintragen(const PixmapPtr& pixmap) {
  // Only a first size is taken: once Weit is above 0 (for example, read from the settings), later
  // pictures leave it as it is.
  if (!pixmap || Weit > 0) return;
  Weit = pixmap->width;
  Hoch = pixmap->height;
}

void TSeitenInfo::AlleSeitenNoetig(int flags) {
  for (int p = 1; p <= MaxSeiten && p < kSlots; ++p) {
    if (!Seite[p]) continue;
    // Bit 1 marks the pictures stale and bit 2 marks the lines stale, so flags 3 marks both.
    if (flags & 1) Seite[p]->AktualisierungNoetig = 1;
    if (flags & 2) Seite[p]->AktBisZeilenNoetig = 1;
  }
}

int TSeitenInfo::AnzahlZuErzeugen(int kind) {
  int n = 0;
  for (int p = 1; p <= MaxSeiten && p < kSlots; ++p) {
    if (!Seite[p]) continue;
    // Kind 1 counts stale pictures and any other kind counts stale lines; only the exact value 1
    // counts.
    n += (kind == 1 ? Seite[p]->AktualisierungNoetig : Seite[p]->AktBisZeilenNoetig) == 1;
  }
  return n;
}

// Also 1 when the project has no page records.
int TSeitenInfo::IstProjektBerechnet() { return ErsteNichtBerechneteSeite() == 0 ? 1 : 0; }

int TSeitenInfo::ErsteNichtBerechneteSeite() {
  for (int p = 1; p <= MaxSeiten && p < kSlots; ++p)
    if (Seite[p] && Seite[p]->AktBisZeilenNoetig == 1) return p;
  return 0;
}

void TSeitenInfo::Reset() {
  LastZeilenID = 0;
  ZeilenIDListe.assign(kZeilenIDs, "");
  for (auto& s : PDF_Sequenz) s.clear();
}

int TSeitenInfo::SmallOderBiggestWeit(int mode) {
  // With no page records, mode 1 starts from 99999 and gives 99996.
  int small = 99999, big = 0;
  for (int p = 1; p <= MaxSeiten && p < kSlots; ++p) {
    if (!Seite[p]) continue;
    small = std::min(small, Seite[p]->Weit);
    big = std::max(big, Seite[p]->Weit);
  }
  const int v = mode == 1 ? small : big;
  // Rounds down to a multiple of 4: 2483 gives 2480, and -5 gives -8 because the remainder is made
  // non-negative first.
  return v - (v % 4 + 4) % 4;
}

TZeile::TZeile() {
  // Slot 0 stays null.
  for (int k = 1; k <= 3; ++k) KuerzenFeld[k] = std::make_shared<TRect>();
}

void ErstelleGlobaleTabellen() {
  TSeitenInfo::Seite.fill(nullptr);
  TSeitenInfo::MaxSeiten = 0;
  TSeitenInfo::ZeilenIDListe.assign(TSeitenInfo::kZeilenIDs, "");
  TSeitenInfo::LastZeilenID = 0;
  TSeitenInfo::PDF_Sequenz.assign(TSeitenInfo::kZeilenIDs, "");
  TSeitenInfo::PDF_Orientation = 4;
  TSeitenInfo::KuerzenFeld.fill(nullptr);
  TZeile::GesamtListe.clear();
  TZeile::Liste.clear();
  TRect::Liste.clear();
  TRect::MausRect = std::make_shared<TRect>();
  TRect::TrimRect = std::make_shared<TRect>();
  TRect::SchiebeOffsetMaus = -1;
  MainIni = std::make_unique<TIniDocument>();
  GibProjektIniFrei();
}
