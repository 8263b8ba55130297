#pragma once

#include <cstdint>
#include <string>

class TUrlReader;

// The kind and size of a picture file read from its header alone, without decoding a pixel:
// for a PNG its IHDR chunk, for a TIFF (classic or BigTIFF) the width and height of its first
// directory. Meant for checking a file before it is taken on (copied into a project).
enum class PictureKind { None, Png, Tiff };

struct PictureHeader {
  PictureKind kind = PictureKind::None;  // None: no PNG or TIFF, or a damaged header
  int64_t width = 0, height = 0;
  bool opened = false;  // the URL could be opened at all
  uint64_t bytes = 0;   // bytes of the file, or that the archive entry claims to hold
  int bitDepth = 0;     // PNG only: bits per sample (1 for a black-and-white picture)
  int colourType = -1;  // PNG only: 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA
};

// Reads the header behind a URL (a path or an archive entry) piece by piece: a TIFF whose
// first directory lies at its end is read up to that directory, the bytes before it are
// dropped as they come. A URL that cannot be opened gives kind None, not opened.
PictureHeader ReadPictureHeader(const std::string& url);
// The same from a reader that is open at its start (opened is true).
PictureHeader ReadPictureHeader(TUrlReader& reader);
