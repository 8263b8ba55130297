#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Pixel formats. Page and line pictures are PF_RGBA8888; the box-filter reduction
// makes PF_RGB888. The others appear only where a loader yields them.
enum PixelFormat : int {
  PF_I8 = 1,        // 8-bit intensity
  PF_A8 = 2,        // 8-bit alpha
  PF_BGR888 = 3,    // 24-bit B, G, R
  PF_RGB888 = 4,    // 24-bit R, G, B
  PF_BGRA8888 = 5,  // 32-bit B, G, R, A
  PF_RGBA8888 = 6,  // 32-bit R, G, B, A
};

int BytesPerPixel(int format);

class TPixmap;
using PixmapPtr = std::shared_ptr<TPixmap>;

// An in-memory picture, shared by reference. A window onto another picture shares the
// parent's memory (and keeps it alive). Every access that reaches outside the picture is
// clipped: reads give 0, writes are dropped, windows and pastes are cut to the overlap.
//
// Pixel values exchanged with ReadPixel/WritePixel/ClearPixels are 0xAARRGGBB whatever
// the format. Pixel loops over PF_RGBA8888 pictures read the cells through Row32() as
// little-endian integers, which puts alpha in the top byte (all values in use are grey,
// so the order of the colour bytes does not matter).
class TPixmap {
 public:
  uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int pitch = 0;
  int format = PF_RGBA8888;
  int64_t capacity = 0;  // bytes owned (pitch * height), -1 for a window

  // A new picture with rows aligned to `align` bytes; its contents are zero.
  // Negative sizes count as 0. Returns nullptr when the memory cannot be had.
  static PixmapPtr Make(int width, int height, int format = PF_RGBA8888, int align = 4);
  // The same without clearing: the pixels hold whatever the memory held (only the spare
  // bytes at the end of each row are zero). For callers that write every pixel at once;
  // saves a pass over the whole picture.
  static PixmapPtr MakeUncleared(int width, int height, int format = PF_RGBA8888, int align = 4);

  int BytesPerPixel() const { return ::BytesPerPixel(format); }
  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }

  PixmapPtr Convert(int newFormat) const;
  PixmapPtr Copy() const;
  // A picture sharing this one's memory; the rectangle is clipped to the picture.
  PixmapPtr Window(int x, int y, int w, int h);
  // Copies src into this picture at (x, y), converting formats; clipped at every edge.
  void Paste(const TPixmap& src, int x, int y);
  void ClearPixels(uint32_t argb);
  uint32_t ReadPixel(int x, int y) const;
  void WritePixel(int x, int y, uint32_t argb);
  // Address of a pixel, or nullptr outside the picture.
  uint8_t* PixelPtr(int x, int y);
  const uint8_t* PixelPtr(int x, int y) const;

  uint8_t* Row(int y) { return pixels + static_cast<ptrdiff_t>(y) * pitch; }
  const uint8_t* Row(int y) const { return pixels + static_cast<ptrdiff_t>(y) * pitch; }
  // Row of 32-bit cells; only for 4-byte formats.
  uint32_t* Row32(int y) { return reinterpret_cast<uint32_t*>(Row(y)); }
  const uint32_t* Row32(int y) const { return reinterpret_cast<const uint32_t*>(Row(y)); }

 private:
  static PixmapPtr Allocate(int width, int height, int format, int align, bool clear);

  std::shared_ptr<uint8_t[]> storage_;  // shared by windows
};

// Memory running out while pictures are made or decoded. Wherever memory for a picture, or
// for a decoder's own buffers, cannot be had, the failure is noted on the thread where it
// happened, so that a caller that got no picture can tell a lack of memory from a file that
// holds no picture. TakeMemoryShortage gives whether memory ran out on the calling thread
// since its last call, and clears the note.
void NoteMemoryShortage();
bool TakeMemoryShortage();

// Called with the size in bytes of every picture about to be made, on the thread that makes
// it; when it returns true the picture is refused as when the system has no memory left.
// For tests: set it only while no other thread makes pictures.
inline std::function<bool(int64_t bytes)> PictureMemoryRefused;

// The program's free functions on pictures.
PixmapPtr MakePixmap(int width, int height, int format = PF_RGBA8888, int align = 4);

// The memory of large pictures (kLargePictureBytes and more) is mapped from the system; the
// memory of the last large 32-bit pictures, up to kKeptPictureBytes, is kept for the next
// ones, but never so that the large blocks in use and those kept together pass the most that
// the large blocks in use ever took at once (kept blocks are handed back first), on any number
// of threads. Nothing is kept under the address sanitizer.
constexpr size_t kLargePictureBytes = size_t(4) << 20;
constexpr size_t kKeptPictureBytes = size_t(384) << 20;

// What the kept picture memory holds, in bytes, for tests and benchmarks.
struct PictureMemoryCounts {
  bool keeps = false;     // false where every block goes straight back (address sanitizer)
  size_t inUse = 0;       // large blocks of live pictures, and those counted but not yet mapped
  size_t kept = 0;        // large blocks kept for the next pictures
  size_t keptBlocks = 0;  // how many
  size_t mostInUse = 0;   // the most inUse has been
  size_t mostHeld = 0;    // the most inUse + kept has been
};
PictureMemoryCounts CountPictureMemory();
// Hands every kept block back to the system and starts both high-water marks again from what
// is in use now.
void ResetPictureMemory();
// A function called on the allocating thread when a new large block has just been counted as
// in use and is about to be mapped (outside every lock); nullptr for none. For tests that make
// allocating threads meet there.
void SetPictureMemoryMapHook(void (*hook)());

constexpr int kMaxPictureSide = 40000;
constexpr int64_t kMaxPicturePixels = 400'000'000;
// The largest scan the program takes on as a page (the page pipeline and project creation
// refuse larger ones). A page runs through the pipeline as several pictures of its size at
// once: at this size about 1.8 GB at the peak (README, "Limits"). A 600-dpi A3 scan has
// about 70 million pixels.
constexpr int64_t kMaxScanPixels = 150'000'000;

// Tries the loaders in turn (TIFF, TGA, PNG, JPEG, BMP). nullptr when the URL cannot be
// read or holds no picture we can decode (corrupt, truncated, a header no scanner writes,
// or larger than kMaxPictureSide on a side or maxPixels in all, which is never above
// kMaxPicturePixels), or when memory runs out on the way (noted: TakeMemoryShortage; the
// loaders throw nothing). The size is checked before anything is allocated.
PixmapPtr LoadPixmapFromUrl(const std::string& url, int64_t maxPixels = kMaxPicturePixels);
// Decodes a picture held in memory; same rules as LoadPixmapFromUrl.
PixmapPtr LoadPixmapFromMemory(const uint8_t* data, size_t size,
                               int64_t maxPixels = kMaxPicturePixels);
// For tests: true makes the loaders read every PNG with libpng, without the fast path.
inline bool PngOhneSchnellweg = false;
// The picture that LoadPixmapFromUrl gives (TTiffImage::Load when tiffOnly), held small: when
// every pixel is opaque grey (equal red, green and blue) it comes as PF_I8, one byte a pixel
// (a grey PNG is read that way at once), and widening each byte v to 0xFF000000 + v * 0x010101
// gives the loader's picture exactly. Any other picture comes as the loader gives it.
PixmapPtr LoadPixmapCompact(const std::string& url, bool tiffOnly = false,
                            int64_t maxPixels = kMaxPicturePixels);

// PNG, 8 bits per channel, not interlaced; RGBA for 4-byte formats, RGB for 3-byte ones
// (other formats are converted). 1 on success, 0 when the file cannot be written.
int SavePixmapPng(const TPixmap& pixmap, const std::string& path, int compression = 5);
// The bytes of the PNG file that SavePixmapPng writes, made in memory (safe on any thread
// for a picture nobody changes meanwhile); empty when the picture cannot be encoded.
std::vector<uint8_t> EncodePixmapPng(const TPixmap& pixmap, int compression = 5);
// The same, but a PF_RGBA8888 picture whose every pixel is opaque black (0xFF000000) or opaque
// white (0xFFFFFFFF) becomes a 1-bit grey PNG, which the loaders read back as those two
// values. Scans of that kind are written back as they came (a black-and-white scan).
std::vector<uint8_t> EncodePixmapPngCompact(const TPixmap& pixmap, int compression = 5);

struct TTiffImage {
  // The first image of a TIFF file as PF_RGBA8888 with the origin at the top left.
  static PixmapPtr Load(const std::string& url, int64_t maxPixels = kMaxPicturePixels);
  // The number of images of the TIFF file at path (a file, not an archive entry), of which
  // Load gives only the first: every directory of the file's chain but a reduced-size
  // preview. A chain that breaks off counts up to there. 0 when path is no readable TIFF.
  static int CountImages(const std::string& path);
};
