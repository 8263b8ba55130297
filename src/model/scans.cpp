#include "model/scans.h"

#include <archive.h>
#include <archive_entry.h>
#include <locale.h>

#include <algorithm>

#include "model/globals.h"
#include "platform/core/files.h"
#include "platform/core/ini.h"
#include "platform/core/services.h"

namespace Tools {

namespace {

std::string AsciiGross(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

}  // namespace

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
  bool zip = false;
  if (kind == 2) {
    names = ReadFiles(AppDataDir + ProjektName);
  } else {
    path = RequestFilePath("Wähle ein Notenblatt aus", "Image Files:png,tif,tiff,zip", 0, DocsDir);
    if (path.empty()) return 0;
    zip = AsciiGross(PathExtension(path)) == "ZIP";
    if (zip) {
      bool ok = false;
      names = ReadZipDir(path, &ok);
      if (!ok && names.empty())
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
  for (const std::string& name : FindeBilderFiles(names, "png,tif,tiff")) {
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
