#pragma once
// Helpers shared by the benchmark programs: the process's memory as Linux reports it, scans
// written as a scanner stores them, and page records with one line per staff system.

#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/synthetic_page.h"
#include "model/records.h"
#include "platform/core/pixmap.h"

namespace benchhilfen {

// A value of /proc/self/status in MB: "VmRSS" (resident now) or "VmHWM" (the peak since the
// last ResetPeak).
inline double StatusMB(const std::string& name) {
  std::ifstream status("/proc/self/status");
  for (std::string zeile; std::getline(status, zeile);)
    if (zeile.rfind(name + ":", 0) == 0) return std::stod(zeile.substr(name.size() + 1)) / 1024.0;
  return 0;
}

// Starts the peak resident memory again from what the process holds now.
inline void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Writes the page as a scanner stores it: 8-bit grey, or 1 bit for black and white.
inline void WriteScannerPng(const TPixmap& page, const std::string& path, bool oneBit = false) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(p);
  png_init_io(p, f);
  png_set_IHDR(p, info, png_uint_32(page.width), png_uint_32(page.height), oneBit ? 1 : 8,
               PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(p, info);
  if (oneBit) png_set_packing(p);
  std::vector<uint8_t> row(size_t(page.width));
  for (int y = 0; y < page.height; ++y) {
    const uint32_t* src = page.Row32(y);
    for (int x = 0; x < page.width; ++x)
      row[size_t(x)] = oneBit ? uint8_t((src[x] & 0xFF) >= 128) : uint8_t(src[x]);
    png_write_row(p, row.data());
  }
  png_write_end(p, nullptr);
  png_destroy_write_struct(&p, &info);
  std::fclose(f);
}

// The black-and-white page as a Group 4 TIFF (ink below grey 128).
inline void WriteG4Tiff(const TPixmap& page, const std::string& path) {
  TIFF* t = TIFFOpen(path.c_str(), "w");
  if (!t) return;
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, page.width);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, page.height);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
  TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, page.height);
  std::vector<uint8_t> row(size_t(page.width + 7) / 8);
  for (int y = 0; y < page.height; ++y) {
    std::fill(row.begin(), row.end(), 0);
    for (int x = 0; x < page.width; ++x)
      if ((page.Row32(y)[x] & 0xFF) >= 128) row[size_t(x) / 8] |= uint8_t(0x80 >> (x % 8));
    TIFFWriteScanline(t, row.data(), uint32_t(y), 0);
  }
  TIFFClose(t);
}

// The page as an 8-bit grey LZW TIFF.
inline void WriteGreyTiff(const TPixmap& page, const std::string& path) {
  TIFF* t = TIFFOpen(path.c_str(), "w");
  if (!t) return;
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, page.width);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, page.height);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
  TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 64);
  std::vector<uint8_t> row(size_t(page.width));
  for (int y = 0; y < page.height; ++y) {
    const uint32_t* src = page.Row32(y);
    for (int x = 0; x < page.width; ++x) row[size_t(x)] = uint8_t(src[x]);
    TIFFWriteScanline(t, row.data(), uint32_t(y), 0);
  }
  TIFFClose(t);
}

// Page s of the project as the generated page shows it: contrast 40..200, not trimmed, one
// line per staff system with the cut limits half-way to its neighbours and three shortening
// bands; the lines go into TZeile::GesamtListe.
inline void SeiteMitZeilen(int s, const fixtures::SyntheticPage& page) {
  auto seite = std::make_shared<TSeitenInfo>();
  seite->ID = s;
  seite->SchwarzPunkt = 40;
  seite->WeissPunkt = 200;
  seite->MainRect = std::make_shared<TRect>();
  seite->MainRect->Set(0, 0, 0, 0);
  seite->ClearRects = std::make_shared<std::vector<std::string>>();
  TSeitenInfo::Seite[size_t(s)] = seite;
  const auto& sys = page.systems;
  for (size_t i = 0; i < sys.size(); ++i) {
    auto z = std::make_shared<TZeile>();
    z->ID = ZeilenIDAusNummer(s, int(i) + 1);
    z->Start = sys[i].top;
    z->Ende = sys[i].bottom;
    z->Top = i == 0 ? sys[i].top / 2 : (sys[i - 1].bottom + sys[i].top) / 2;
    z->Bottom = i + 1 < sys.size() ? (sys[i].bottom + sys[i + 1].top) / 2 : page.pixmap->height - 2;
    z->KuerzenFeld[1]->Set(15, -(z->Start - z->Top) / 2, 100, (z->Start - z->Top) / 3);
    z->KuerzenFeld[2]->Set(15, (z->Ende - z->Start) / 2 - 10, 100, 20);
    z->KuerzenFeld[3]->Set(15, z->Ende - z->Start + 20, 100, 30);
    TZeile::GesamtListe.push_back(z);
  }
  seite->AnzahlZeilen = int(sys.size());
}

}  // namespace benchhilfen
