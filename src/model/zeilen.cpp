/*
 * Keeps the line records of the project's pages: the current page's lines in Liste, behind an
 * empty placeholder at index 0, and the lines of all pages in GesamtListe. A line's ID is its page
 * number followed by a letter, A for the first, and SeiteAusZeilenID reads the page back from it.
 * Lines drawn by hand are added to Liste with provisional letters; FuegeAlleZeilenInGesamtListe
 * then replaces the page's entries in GesamtListe and letters the kept lines anew. TSeitenInfo
 * builds, from the project settings, the flat list of all line IDs through which the current line
 * is stepped.
 */
#include <algorithm>
#include <cstdio>

#include "model/globals.h"
#include "model/records.h"
#include "model/settings.h"
#include "model/texte.h"

namespace {

// k counts from 0: 0 gives "A", 25 gives "Z".
std::string Buchstabe(int k) { return std::string(1, char('A' + k)); }

TSeitenInfoPtr AktuelleSeite() {
  // nullptr when AktSeite lies outside 1..kSlots-1, so callers need no range check of their own.
  return AktSeite >= 1 && AktSeite < TSeitenInfo::kSlots ? TSeitenInfo::Seite[AktSeite] : nullptr;
}

}  // namespace

int SeiteAusZeilenID(const std::string& id) {
  int page = 0;
  for (char c : id) {
    // Only the leading digits are read: "12C" gives 12, and an ID without digits gives 0; the
    // bound stops the number before it overflows an int.
    if (c < '0' || c > '9' || page > 99999) break;
    page = page * 10 + (c - '0');
  }
  return page;
}

// n counts from 1 here, unlike Buchstabe: (3, 2) gives "3B".
std::string ZeilenIDAusNummer(int page, int n) { return std::to_string(page) + char(64 + n); }

std::string HaengeBuchstabeAn(const std::string& text, int n) { return text + char(64 + n); }

void TZeile::StartUp(int mode) {
  Liste.clear();
  // Mode 1 leaves Liste without its placeholder.
  if (mode == 1)
    GesamtListe.clear();
  else
    Liste.push_back(std::make_shared<TZeile>());
}

int TZeile::AddZeileAusHand(int start, int ende, int top, int bottom) {
  const auto echte = std::count_if(Liste.begin(), Liste.end(),
                                   [](const TZeilePtr& z) { return z && !z->ID.empty(); });
  if (echte >= TSeitenInfo::kMaxZeilenProSeite) {
    SetHelpText(
        "Eine Seite kann höchstens 26 Zeilen haben. Die weiteren Rahmen werden nicht "
        "übernommen; bitte benachbarte Systeme zu einem Rahmen zusammenfassen.");
    return 0;
  }
  const TSeitenInfoPtr seite = AktuelleSeite();
  const int y0 = seite && seite->MainRect ? seite->MainRect->Y : 0;
  auto z = std::make_shared<TZeile>();
  // The letter counts the placeholder as well, so it is only provisional until the lines go into
  // GesamtListe.
  z->ID = std::to_string(AktSeite) + Buchstabe(int(Liste.size()));
  z->Start = start + y0;
  z->Ende = ende + y0;
  z->Top = top + y0;
  // The line above ends where this one begins: with y0 = 100 and top 50, its Bottom becomes 150.
  if (!Liste.empty() && Liste.back()) Liste.back()->Bottom = z->Top;
  // 99999 marks a line that is open downwards when no bottom in 1..99998 is given.
  z->Bottom = bottom >= 1 && bottom < 99999 ? bottom + y0 : 99999;
  Liste.push_back(std::move(z));
  return 1;
}

void TZeile::FuegeAlleZeilenInGesamtListe(const Reparatur& heilen) {
  std::erase_if(GesamtListe,
                [](const TZeilePtr& z) { return !z || SeiteAusZeilenID(z->ID) == AktSeite; });
  // Letters are given after the repair, so the kept lines are A, B, C, ... without gaps
  // and the page's line count names exactly the keys "Z" + letter that are read back.
  int kept = 0;
  for (const TZeilePtr& z : Liste) {
    if (!z || z->ID.empty()) continue;  // the placeholder is no line
    // A repair that returns 0 drops the line.
    if (heilen && heilen(*z) == 0) continue;
    if (kept >= TSeitenInfo::kMaxZeilenProSeite) break;
    z->ID = std::to_string(AktSeite) + Buchstabe(kept++);
    GesamtListe.push_back(z);
  }
}

TZeilePtr TZeile::Element(const std::string& id) {
  for (const TZeilePtr& z : GesamtListe)
    if (z && z->ID == id) return z;
  return nullptr;
}

void TZeile::KleineListeAusGesamtListe(bool arbeitsBildDa) {
  if (!arbeitsBildDa) return;
  Liste.clear();
  Liste.push_back(std::make_shared<TZeile>());
  const TSeitenInfoPtr seite = AktuelleSeite();
  // Every number gets its entry, nullptr where no line has that name (none has): the
  // users of Liste skip such entries as they skip the placeholder.
  for (int i = 0; seite && i < seite->AnzahlZeilen; ++i)
    Liste.push_back(Element(std::to_string(AktSeite) + std::to_string(i)));
}

void TZeile::ShowGesamtListe() {
  for (const TZeilePtr& z : GesamtListe)
    if (z)
      std::printf("Zeile %s: Top %d Start %d Ende %d Bottom %d OffsetY %d FileBreit %d\n",
                  z->ID.c_str(), z->Top, z->Start, z->Ende, z->Bottom, z->OffsetY, z->FileBreit);
}

void TSeitenInfo::ErstelleZeilenIDListe() {
  LastZeilenID = 0;
  // Slots that no page fills keep "0".
  ZeilenIDListe.assign(kZeilenIDs, "0");
  for (int i = 1; i <= MaxSeiten; ++i) {
    // Example: AnzahlZeilen 2 for page 1 and 1 for page 2 give "1A", "1B", "2A" and a LastZeilenID
    // of 3.
    const int n = std::clamp(IniToInt(ProjektIni->Get("Seite" + std::to_string(i), "AnzahlZeilen")),
                             0, kMaxZeilenProSeite);
    for (int k = 0; k < n && LastZeilenID < kZeilenIDs; ++k)
      ZeilenIDListe[LastZeilenID++] = std::to_string(i) + Buchstabe(k);
  }
}

void TSeitenInfo::FindeNextZeilenID(int delta) {
  const int n = std::min<int>(LastZeilenID, int(ZeilenIDListe.size()));
  for (int i = 0; i < n; ++i) {
    if (ZeilenIDListe[i] != AktZeilenID) continue;
    // The double modulo wraps both ways: i = 0, delta = -1, n = 3 gives index 2. An ID that is not
    // in the list leaves AktZeilenID as it was.
    AktZeilenID = ZeilenIDListe[((i + delta) % n + n) % n];
    return;
  }
}
