#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/records.h"

// Scan lists and the project list of the project assistant. The assistant puts the items
// into its list gadget; these functions only gather them.
namespace Tools {

// One scan: Text is what the list shows, Ort where the scan is read from (a full path, or
// "zip::" + archive path + "//" + entry name, opened unchanged by ReadUrlBytes).
struct TScanEintrag {
  std::string Text;
  std::string Ort;
};

// kind 2: the scans of the open project's pages, page 1 first (ScanPfad; a page whose scan
// is missing is left out), and nothing else of its folder. Any other kind: asks for a scan (or a
// ZIP archive) and lists every picture of its folder (or of the archive). A folder's
// pictures come in the order of VergleicheNatuerlich, an archive's in its own order; when
// the user's pick holds none, a message says which kinds are read. Returns 0 when the file
// requester was cancelled (the list is then empty), else 1.
int ScanneVerzeichnis(int kind, std::vector<TScanEintrag>& liste);

// The order of a folder's scans: names compared without regard to case (ASCII and Latin-1
// letters), with each run of digits compared as a number, so "Seite2" comes before
// "seite10". Negative when a comes first, positive when b does; 0 only for equal names.
int VergleicheNatuerlich(const std::string& a, const std::string& b);

// Why the scan at ort (a path or "zip::" URL) cannot become a page file with the extension
// ext ("png", "tif" or "tiff"); "" when it can. Only the header is read: the scan must be a
// PNG or TIFF picture (a ".tif" page a TIFF one) within the pictures' size limits, and the
// file no bigger than such a picture can be. bytes gets the size of the file or entry.
std::string PruefeVorlage(const std::string& ort, const std::string& ext, uint64_t& bytes);

// Makes the project folder `ordner` (with its folder "part") and copies the scans into it
// as "Seite1.ext", "Seite2.ext", ... in order. Every scan is checked first (PruefeVorlage);
// the pages must fit into `freiBytes` (the free space of the disk, -1 when unknown) with
// room to spare. Each problem is told to the user and leaves no folder behind. 1 when the
// folder was made.
int LegeProjektAn(const std::string& ordner, const std::vector<TScanEintrag>& seiten,
                  int64_t freiBytes);

// Every entry of a folder that is no sub-folder, as folder + "/" + name, in listing order.
std::vector<std::string> ReadFiles(const std::string& folder);
// The path names of all entries of a ZIP archive, in archive order (folder entries too).
// ok (when given) is false when the archive could not be read to its end.
std::vector<std::string> ReadZipDir(const std::string& archive, bool* ok = nullptr);
std::vector<std::string> ReadZipDirEinsprung(const std::string& archive);
// The names whose extension equals one item of the comma list, without regard to case.
std::vector<std::string> FindeBilderFiles(const std::vector<std::string>& names,
                                          const std::string& extensions);
std::vector<std::string> FilterNachEndung(const std::vector<std::string>& names,
                                          const std::string& extensions);

// The sub-folders of folder (the projects of the data folder): newest first when byDate is
// not 0, else by name; equal keys keep the listing order.
std::vector<TFolder> ListeProjekte(const std::string& folder, int byDate);
// The two orders, for a stable sort in descending mode: a comes before b when the result
// is 1. CompareDate: 1 when a is newer. CompareName: 1 when a's UpperName comes first.
int CompareDate(const TFolder& a, const TFolder& b);
int CompareName(const TFolder& a, const TFolder& b);
// The upper-case form of a name (ASCII and Latin-1 letters), the key of the name order.
std::string GrossForm(const std::string& name);

// Renames folder + prefix + i + ext (or with "0" + i) for i = 1..99 to gap-free numbers.
void NummeriereDateienNeu(const std::string& folder, const std::string& prefix,
                          const std::string& ext);
// The name shared by the entries of folder with extension ext (see the implementation).
std::string GemeinsamerDateiname(const std::string& folder, const std::string& ext);

}  // namespace Tools
