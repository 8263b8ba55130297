#include "model/scans.h"

#include <archive.h>
#include <archive_entry.h>
#include <locale.h>

#include <algorithm>

#include "model/globals.h"
#include "model/projekt.h"
#include "platform/core/files.h"
#include "platform/core/ini.h"
#include "platform/core/picture_header.h"
#include "platform/core/pixmap.h"
#include "platform/core/services.h"

namespace Tools {

namespace {

std::string AsciiGross(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

bool IstZiffer(char c) { return c >= '0' && c <= '9'; }

// Room kept free beside the pages for the project's settings and line pictures.
constexpr uint64_t kReserve = uint64_t(32) << 20;
// Beyond its pixels (at most 8 bytes each, 16-bit RGBA), a scan holds no more than this.
constexpr uint64_t kKopfUndRest = uint64_t(16) << 20;

std::string Megabytes(uint64_t bytes) { return std::to_string((bytes + (1 << 20) - 1) >> 20); }

}  // namespace

int VergleicheNatuerlich(const std::string& a, const std::string& b) {
  const std::string x = GrossForm(a), y = GrossForm(b);
  size_t i = 0, j = 0;
  int nullen = 0;  // the first difference in leading zeros, for names otherwise equal
  while (i < x.size() && j < y.size()) {
    if (IstZiffer(x[i]) && IstZiffer(y[j])) {
      size_t i0 = i, j0 = j;
      while (i < x.size() && IstZiffer(x[i])) ++i;
      while (j < y.size() && IstZiffer(y[j])) ++j;
      size_t si = i0, sj = j0;  // the significant digits, leading zeros skipped
      while (si + 1 < i && x[si] == '0') ++si;
      while (sj + 1 < j && y[sj] == '0') ++sj;
      if (i - si != j - sj) return i - si < j - sj ? -1 : 1;
      if (const int c = x.compare(si, i - si, y, sj, j - sj); c != 0) return c < 0 ? -1 : 1;
      if (nullen == 0 && si - i0 != sj - j0) nullen = si - i0 < sj - j0 ? -1 : 1;
      continue;
    }
    const auto cx = static_cast<unsigned char>(x[i]), cy = static_cast<unsigned char>(y[j]);
    if (cx != cy) return cx < cy ? -1 : 1;
    ++i, ++j;
  }
  if (i < x.size() || j < y.size()) return i < x.size() ? 1 : -1;
  if (nullen != 0) return nullen;
  // Names equal but for the case of letters: a fixed order all the same.
  const int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::string PruefeVorlage(const std::string& ort, const std::string& ext, uint64_t& bytes) {
  const PictureHeader kopf = ReadPictureHeader(ort);
  bytes = kopf.bytes;
  if (kopf.kind == PictureKind::None)
    return kopf.opened ? "kein PNG- oder TIFF-Bild" : "nicht lesbar";
  // A ".tif" page is read by the TIFF loader alone.
  if (AsciiGross(ext) == "TIF" && kopf.kind != PictureKind::Tiff)
    return "kein TIFF-Bild, obwohl die Datei auf .tif endet";
  const std::string groesse = std::to_string(kopf.width) + " x " + std::to_string(kopf.height);
  if (kopf.width > kMaxPictureSide || kopf.height > kMaxPictureSide ||
      kopf.width * kopf.height > kMaxScanPixels)
    return "mit " + groesse + " Pixeln zu groß";
  if (bytes > uint64_t(kopf.width * kopf.height) * 8 + kKopfUndRest)
    return "mit " + Megabytes(bytes) + " MB größer, als ein Bild von " + groesse +
           " Pixeln sein kann";
  return "";
}

int LegeProjektAn(const std::string& ordner, const std::vector<TScanEintrag>& seiten,
                  int64_t freiBytes) {
  auto endung = [](const std::string& ort) {
    std::string e = PathExtension(ort);
    for (char& c : e)
      if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return e;
  };
  // Every scan is checked before anything is made, so that all bad ones are named at once.
  std::string fehler;
  int schlecht = 0;
  uint64_t summe = 0;
  for (const TScanEintrag& s : seiten) {
    uint64_t bytes = 0;
    const std::string grund = PruefeVorlage(s.Ort, endung(s.Ort), bytes);
    summe += bytes;
    if (grund.empty()) continue;
    if (++schlecht <= 10) fehler += "\r" + s.Text + ": " + grund;
  }
  if (schlecht > 10) fehler += "\r... und " + std::to_string(schlecht - 10) + " weitere";
  if (schlecht > 0) {
    NotifyUser(std::string(schlecht == 1 ? "Diese Vorlage kann keine Seite werden:"
                                         : "Diese Vorlagen können keine Seiten werden:") +
               fehler + "\rDas Projekt wurde nicht erstellt.");
    return 0;
  }
  if (freiBytes >= 0 && summe + kReserve > uint64_t(freiBytes)) {
    // The reserve counts as needed, so the two figures never seem to agree.
    NotifyUser("Die Seiten brauchen mit etwas Reserve " + Megabytes(summe + kReserve) +
               " MB, auf dem Datenträger sind aber nur " + Megabytes(uint64_t(freiBytes)) +
               " MB frei.\rDas Projekt wurde nicht erstellt.");
    return 0;
  }
  if (!MakeDirectory(ordner + "/part", 1)) {
    RemoveDirectory(ordner, 1);
    NotifyUser("Der Projektordner kann nicht angelegt werden:\r" + ordner);
    return 0;
  }
  for (size_t k = 0; k < seiten.size(); ++k) {
    const std::string ziel =
        ordner + "/Seite" + std::to_string(k + 1) + "." + endung(seiten[k].Ort);
    if (CopyFileContents(seiten[k].Ort, ziel) != 1) {
      // A project that lacks a page would open as if it ended before it.
      RemoveDirectory(ordner, 1);
      NotifyUser("Die Vorlage für Seite " + std::to_string(k + 1) +
                 " kann nicht kopiert werden:\r" + seiten[k].Text +
                 "\rDas Projekt wurde nicht erstellt.");
      return 0;
    }
  }
  return 1;
}

std::string GrossForm(const std::string& name) {
  std::string s = AsciiGross(name);
  // Latin-1 small letters U+00E0..U+00FE (but U+00F7) are two bytes C3 A0..BE in UTF-8.
  for (size_t i = 0; i + 1 < s.size(); ++i) {
    const auto b0 = static_cast<unsigned char>(s[i]), b1 = static_cast<unsigned char>(s[i + 1]);
    if (b0 == 0xC3 && b1 >= 0xA0 && b1 <= 0xBE && b1 != 0xB7) s[i + 1] = char(b1 - 0x20);
    if (b0 >= 0xC0) ++i;
  }
  return s;
}

std::vector<std::string> ReadFiles(const std::string& folder) {
  std::vector<std::string> files;
  for (const std::string& name : ListDirectory(folder, 1)) {
    const std::string path = folder + "/" + name;
    if (FileKind(path) != 2) files.push_back(path);
  }
  return files;
}

std::vector<std::string> ReadZipDir(const std::string& archive, bool* ok) {
  std::vector<std::string> names;
  // libarchive hands out names flagged as UTF-8 only when it can convert them to the
  // current locale's character set; under the "C" locale it cannot, so this thread reads
  // in a UTF-8 locale. Unflagged names come out as their stored bytes, which is also the
  // name the ZIP reader looks for.
  const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
  const locale_t vorher = utf8 ? uselocale(utf8) : locale_t(0);
  struct archive* a = archive_read_new();
  archive_read_support_format_zip(a);
  int r = archive_read_open_filename(a, archive.c_str(), 10240);
  if (r == ARCHIVE_OK) {
    struct archive_entry* entry = nullptr;
    // A warning (a name that needs converting, say) still gives a readable header.
    while ((r = archive_read_next_header(a, &entry)) == ARCHIVE_OK || r == ARCHIVE_WARN) {
      const char* name = archive_entry_pathname_utf8(entry);
      if (!name) name = archive_entry_pathname(entry);
      if (name) names.emplace_back(name);
    }
  }
  if (ok) *ok = r == ARCHIVE_EOF;
  archive_read_free(a);
  if (utf8) {
    uselocale(vorher);
    freelocale(utf8);
  }
  return names;
}

std::vector<std::string> ReadZipDirEinsprung(const std::string& archive) {
  return ReadZipDir(archive);
}

std::vector<std::string> FindeBilderFiles(const std::vector<std::string>& names,
                                          const std::string& extensions) {
  const std::vector<std::string> wanted = IniSplitList(AsciiGross(extensions));
  std::vector<std::string> found;
  for (const std::string& name : names) {
    const std::string ext = AsciiGross(PathExtension(name));
    if (!ext.empty() && std::find(wanted.begin(), wanted.end(), ext) != wanted.end())
      found.push_back(name);
  }
  return found;
}

std::vector<std::string> FilterNachEndung(const std::vector<std::string>& names,
                                          const std::string& extensions) {
  return FindeBilderFiles(names, extensions);
}

int ScanneVerzeichnis(int kind, std::vector<TScanEintrag>& liste) {
  liste.clear();
  std::string path;
  std::vector<std::string> names;
  bool zip = false, unlesbar = false;
  if (kind == 2) {
    // The pages of the open project, and nothing else that lies in its folder.
    for (int n = 1; n <= TSeitenInfo::MaxSeiten && n < TSeitenInfo::kSlots; ++n)
      if (FileKind(ScanPfad(n)) == 1) names.push_back(ScanPfad(n));
  } else {
    path = RequestFilePath("Wähle ein Notenblatt aus", "Image Files:png,tif,tiff,zip", 0, DocsDir);
    if (path.empty()) return 0;
    zip = AsciiGross(PathExtension(path)) == "ZIP";
    if (zip) {
      bool ok = false;
      names = ReadZipDir(path, &ok);
      unlesbar = !ok && names.empty();
      if (unlesbar)
        NotifyUser("Das ZIP-Archiv kann nicht gelesen werden:\n" + path);
      else if (!ok)
        NotifyUser(
            "Das ZIP-Archiv ist beschädigt; es werden nur die lesbaren Einträge "
            "angezeigt:\n" +
            path);
    } else {
      names = ReadFiles(PathDirectory(path));
    }
  }
  std::vector<std::string> bilder = FindeBilderFiles(names, "png,tif,tiff");
  // A folder lists in the file system's order; the user wants page 2 before page 10.
  if (!zip && kind != 2)
    std::stable_sort(bilder.begin(), bilder.end(), [](const std::string& a, const std::string& b) {
      return VergleicheNatuerlich(PathFileName(a), PathFileName(b)) < 0;
    });
  if (bilder.empty() && kind != 2 && !unlesbar)
    NotifyUser(std::string(zip ? "Im ZIP-Archiv\n" : "Im Ordner\n") +
               (zip ? path : PathDirectory(path)) +
               "\nliegt keine Vorlage. Gelesen werden PNG- und TIFF-Bilder (Endung .png, .tif "
               "oder .tiff).");
  for (const std::string& name : bilder) {
    if (zip)
      liste.push_back({name, "zip::" + path + "//" + name});
    else
      liste.push_back({PathFileName(name), name});
  }
  return 1;
}

int CompareDate(const TFolder& a, const TFolder& b) {
  return a.date < b.date ? -1 : (a.date > b.date ? 1 : 0);
}

int CompareName(const TFolder& a, const TFolder& b) {
  const int c = a.UpperName.compare(b.UpperName);
  return c < 0 ? 1 : (c > 0 ? -1 : 0);
}

std::vector<TFolder> ListeProjekte(const std::string& folder, int byDate) {
  std::vector<TFolder> projekte;
  for (const std::string& name : ListDirectory(folder, 1)) {
    const std::string path = folder + "/" + name;
    if (FileKind(path) != 2) continue;
    projekte.push_back({name, GrossForm(name), FileTimestamp(path, 0)});
  }
  auto compare = byDate ? CompareDate : CompareName;
  std::stable_sort(projekte.begin(), projekte.end(),
                   [&](const TFolder& a, const TFolder& b) { return compare(a, b) > 0; });
  return projekte;
}

void NummeriereDateienNeu(const std::string& folder, const std::string& prefix,
                          const std::string& ext) {
  int n = 0;
  for (int i = 1; i <= 99; ++i) {
    std::string src = folder + prefix + std::to_string(i) + ext;
    if (!PathExists(src)) src = folder + prefix + "0" + std::to_string(i) + ext;
    if (!PathExists(src)) continue;
    const std::string dst = folder + prefix + std::to_string(++n) + ext;
    if (dst != src) RenamePath(src, dst);
  }
}

// None: "". One: its base name without the last character. Several: the longest prefix of
// all their names ("" when that is the whole first name).
std::string GemeinsamerDateiname(const std::string& folder, const std::string& ext) {
  std::vector<std::string> names;
  for (const std::string& name : ListDirectory(folder, 1))
    if (AsciiGross(PathExtension(name)) == AsciiGross(ext)) names.push_back(name);
  if (names.empty()) return "";
  if (names.size() == 1) {
    std::string base = PathBaseName(names[0]);
    size_t cut = base.size();
    while (cut > 0 && (static_cast<unsigned char>(base[--cut]) & 0xC0) == 0x80) {
    }
    return base.substr(0, cut);  // without its last character
  }
  size_t len = names[0].size();
  for (const std::string& n : names) {
    size_t k = 0;
    while (k < len && k < n.size() && n[k] == names[0][k]) ++k;
    len = k;
  }
  // Never end inside a UTF-8 sequence.
  while (len > 0 && (static_cast<unsigned char>(names[0][len]) & 0xC0) == 0x80) --len;
  return len == names[0].size() ? "" : names[0].substr(0, len);
}

}  // namespace Tools
