#include "model/wechsel.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>

#include "platform/core/files.h"

namespace {

const std::string kKopf = "velmora-wechsel 1";

bool GueltigerName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("/\\ \t\r\n") == std::string::npos;
}

bool IstDatei(const std::string& pfad) {
  struct stat st;
  return ::lstat(pfad.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool Da(const std::string& pfad) {
  struct stat st;
  return ::lstat(pfad.c_str(), &st) == 0;
}

// True when the files that the renames of the change make are all there.
bool AlleDa(const std::string& ordner, const std::vector<TWechselSchritt>& schritte) {
  for (const TWechselSchritt& s : schritte)
    if (s.art != TWechselSchritt::kEntferne && !Da(ordner + s.nach)) return false;
  return true;
}

// Drops a change none of whose renames was made. The journal goes first: a process ended
// meanwhile must never find it without the temporary files and take their absence for
// renames made.
int RolleZurueck(const std::string& ordner, const std::vector<TWechselSchritt>& schritte,
                 int grund) {
  if (::unlink((ordner + kWechselDatei).c_str()) != 0 && errno != ENOENT)
    return errno ? errno : EIO;
  SyncDirectory(ordner);
  for (const TWechselSchritt& s : schritte)
    if (s.art != TWechselSchritt::kEntferne && IstDatei(ordner + s.von))
      ::unlink((ordner + s.von).c_str());
  return grund;
}

// Makes the steps not made yet, in order: a rename is made when its temporary file is still
// there, a removal when its file is. 0 when every step is made; else the reason, after the
// change was dropped when none of its renames had been made.
int WendeAn(const std::string& ordner, const std::vector<TWechselSchritt>& schritte) {
  bool begonnen = false;
  for (const TWechselSchritt& s : schritte) {
    const std::string von = ordner + s.von, nach = ordner + s.nach;
    if (s.art == TWechselSchritt::kEntferne) {
      // Never the old scan without the new one that takes its place.
      if (!Da(von) || !AlleDa(ordner, schritte)) continue;
      if (::unlink(von.c_str()) != 0 && errno != ENOENT) return errno ? errno : EIO;
      MeldeDateiSchritt("entfernt " + s.von);
      continue;
    }
    if (!IstDatei(von)) {  // renamed before
      begonnen = true;
      continue;
    }
    const bool ok = s.art == TWechselSchritt::kErsetze ? ::rename(von.c_str(), nach.c_str()) == 0
                                                       : RenamePath(von, nach) == 1;
    if (!ok) {
      const int grund = s.art == TWechselSchritt::kNeu && Da(nach) ? EEXIST : (errno ? errno : EIO);
      return begonnen ? grund : RolleZurueck(ordner, schritte, grund);
    }
    begonnen = true;
    MeldeDateiSchritt("umbenannt " + s.nach);
  }
  return 0;
}

}  // namespace

void MeldeDateiSchritt(const std::string& schritt) {
  if (NachDateiSchritt) NachDateiSchritt(schritt);
}

std::string WechselText(const std::vector<TWechselSchritt>& schritte) {
  std::string text = kKopf + "\n";
  for (const TWechselSchritt& s : schritte) {
    switch (s.art) {
      case TWechselSchritt::kErsetze:
        text += "ersetze " + s.von + " " + s.nach + "\n";
        break;
      case TWechselSchritt::kNeu:
        text += "neu " + s.von + " " + s.nach + "\n";
        break;
      case TWechselSchritt::kEntferne:
        text += "entferne " + s.von + "\n";
        break;
    }
  }
  return text;
}

bool LeseWechsel(const std::string& text, std::vector<TWechselSchritt>& schritte) {
  schritte.clear();
  std::istringstream in(text);
  std::string zeile;
  if (!std::getline(in, zeile) || zeile != kKopf) return false;
  while (std::getline(in, zeile)) {
    std::istringstream teile(zeile);
    std::string art, von, nach, rest;
    teile >> art >> von >> nach >> rest;
    TWechselSchritt s{TWechselSchritt::kErsetze, von, nach};
    if (art == "neu")
      s.art = TWechselSchritt::kNeu;
    else if (art == "entferne")
      s.art = TWechselSchritt::kEntferne;
    else if (art != "ersetze")
      return false;
    const bool zweiNamen = s.art != TWechselSchritt::kEntferne;
    if (!rest.empty() || !GueltigerName(von) || zweiNamen != !nach.empty() ||
        (zweiNamen && !GueltigerName(nach)))
      return false;
    schritte.push_back(std::move(s));
  }
  return !schritte.empty();
}

int WechsleDateien(const std::string& ordner, const std::vector<TWechselSchritt>& schritte) {
  for (const TWechselSchritt& s : schritte)
    if (!GueltigerName(s.von) || (s.art != TWechselSchritt::kEntferne && !GueltigerName(s.nach)))
      return EINVAL;
  const std::string journal = ordner + kWechselDatei;
  // A change left from before is completed first; one that cannot be is never overwritten.
  if (Da(journal) && !VollendeWechsel(ordner)) return EBUSY;
  if (!SaveFileAtomic(journal, WechselText(schritte))) return errno ? errno : EIO;
  SyncDirectory(ordner);  // the change counts from here
  MeldeDateiSchritt("journal");
  const int fehler = WendeAn(ordner, schritte);
  if (fehler != 0) return Da(journal) ? 0 : fehler;  // left to the next opening, or dropped
  SyncDirectory(ordner);
  ::unlink(journal.c_str());
  MeldeDateiSchritt("journal entfernt");
  return 0;
}

bool VollendeWechsel(const std::string& ordner) {
  const std::string journal = ordner + kWechselDatei;
  if (!Da(journal)) return true;
  const auto text = LoadTextFile(journal, 0);
  if (!text) return false;  // it cannot be read now: kept, with its files
  std::vector<TWechselSchritt> schritte;
  // Not a journal this program wrote (it writes them whole): nothing in it is done.
  if (!LeseWechsel(*text, schritte)) return ::unlink(journal.c_str()) == 0;
  if (WendeAn(ordner, schritte) != 0) return !Da(journal);
  SyncDirectory(ordner);
  return ::unlink(journal.c_str()) == 0 || errno == ENOENT;
}
