#pragma once

#include <string>
#include <vector>

// The extension filter of the file requesters: "Name:ext,ext" (as "Image Files:png,tif").
struct TFileFilter {
  std::string name;
  std::vector<std::string> extensions;  // lower case, without the dot
};

// Parses "Name:ext,ext"; blanks and dots around the extensions are dropped. A text without
// ":" is all name and filters nothing.
TFileFilter ParseFileFilter(const std::string& filterText);

// True when the file name ends in one of the filter's extensions, whatever the case of its
// letters; a filter without extensions takes every name.
bool FileFilterMatches(const TFileFilter& filter, const std::string& fileName);

// A path typed into a save requester with the filter's first extension added when its file
// name has none (a name ending in ".", or a folder, stays as it is).
std::string WithDefaultExtension(const std::string& path, const TFileFilter& filter);
