/*
 * Turns a requester filter text such as "Image Files:png,tif" into a name and a list of lower-case
 * extensions without dots. It then uses that list to accept file names and to complete a typed
 * save path. ParseFileFilter comes first, and the other two functions only read the TFileFilter it
 * returns. Both treat an empty extension list as no filter.
 */
#include "platform/gui/file_filter.h"

#include <cctype>

namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Trim(const std::string& s, const char* junk) {
  const size_t a = s.find_first_not_of(junk);
  if (a == std::string::npos) return {};
  const size_t b = s.find_last_not_of(junk);
  return s.substr(a, b - a + 1);
}

// The file name part of a path ("/" and "\" both separate).
std::string FileNameOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

TFileFilter ParseFileFilter(const std::string& filterText) {
  TFileFilter f;
  const size_t colon = filterText.find(':');
  f.name = Trim(filterText.substr(0, colon), " ");
  if (colon == std::string::npos) return f;
  std::string rest = filterText.substr(colon + 1);
  size_t start = 0;
  // Using <= lets the last piece run even when it is empty: for "A:png," the pieces are "png" and
  // "", and only "png" is kept.
  while (start <= rest.size()) {
    size_t comma = rest.find(',', start);
    if (comma == std::string::npos) comma = rest.size();
    std::string ext = Lower(Trim(rest.substr(start, comma - start), " .*"));
    if (!ext.empty()) f.extensions.push_back(ext);
    start = comma + 1;
  }
  return f;
}

bool FileFilterMatches(const TFileFilter& filter, const std::string& fileName) {
  if (filter.extensions.empty()) return true;
  const std::string name = Lower(FileNameOf(fileName));
  for (const std::string& ext : filter.extensions) {
    // The name must be longer than the extension plus its dot: "a.png" matches "png", but ".png"
    // (size 4, not > 3 + 1) and "apng" (no dot before it) do not.
    if (name.size() > ext.size() + 1 &&
        name.compare(name.size() - ext.size(), ext.size(), ext) == 0 &&
        name[name.size() - ext.size() - 1] == '.')
      return true;
  }
  return false;
}

std::string WithDefaultExtension(const std::string& path, const TFileFilter& filter) {
  if (filter.extensions.empty()) return path;
  const std::string name = FileNameOf(path);
  // Any dot in the file name, a leading one included, counts as an extension already given.
  if (name.empty() || name.find('.') != std::string::npos) return path;
  return path + "." + filter.extensions.front();
}
