#include "platform/core/pixmap.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

int BytesPerPixel(int format) {
  switch (format) {
    case PF_I8:
    case PF_A8:
      return 1;
    case PF_BGR888:
    case PF_RGB888:
      return 3;
    case PF_BGRA8888:
    case PF_RGBA8888:
      return 4;
    default:
      return 4;
  }
}

namespace {

// Reads one pixel of any format at p as 0xAARRGGBB.
inline uint32_t Load(const uint8_t* p, int format) {
  switch (format) {
    case PF_I8:
      return 0xFF000000u | (uint32_t(p[0]) * 0x010101u);
    case PF_A8:
      return (uint32_t(p[0]) << 24) | 0xFFFFFFu;
    case PF_BGR888:
      return 0xFF000000u | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
    case PF_RGB888:
      return 0xFF000000u | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    case PF_BGRA8888:
      return (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
    default:  // PF_RGBA8888
      return (uint32_t(p[3]) << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
  }
}

inline void Store(uint8_t* p, int format, uint32_t argb) {
  const uint8_t a = uint8_t(argb >> 24), r = uint8_t(argb >> 16), g = uint8_t(argb >> 8),
                b = uint8_t(argb);
  switch (format) {
    case PF_I8:
      p[0] = uint8_t((r * 77 + g * 151 + b * 28) >> 8);
      break;
    case PF_A8:
      p[0] = a;
      break;
    case PF_BGR888:
      p[0] = b, p[1] = g, p[2] = r;
      break;
    case PF_RGB888:
      p[0] = r, p[1] = g, p[2] = b;
      break;
    case PF_BGRA8888:
      p[0] = b, p[1] = g, p[2] = r, p[3] = a;
      break;
    default:  // PF_RGBA8888
      p[0] = r, p[1] = g, p[2] = b, p[3] = a;
      break;
  }
}

// Clips the rectangle (x, y, w, h) to [0, W) x [0, H); false when nothing is left.
bool Clip(int& x, int& y, int& w, int& h, int W, int H) {
  int x0 = std::max(x, 0), y0 = std::max(y, 0);
  int64_t x1 = std::min<int64_t>(int64_t(x) + w, W), y1 = std::min<int64_t>(int64_t(y) + h, H);
  if (x1 <= x0 || y1 <= y0) {
    w = h = 0;
    return false;
  }
  x = x0, y = y0, w = int(x1 - x0), h = int(y1 - y0);
  return true;
}

#if defined(__SANITIZE_ADDRESS__)
#define VELMORA_KEEP_PICTURE_MEMORY 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORA_KEEP_PICTURE_MEMORY 0
#endif
#endif
#ifndef VELMORA_KEEP_PICTURE_MEMORY
#define VELMORA_KEEP_PICTURE_MEMORY 1
#endif

constexpr size_t kLargeBlock = kLargePictureBytes;  // smaller blocks go straight to the heap

// Large blocks are mapped from the system and unmapped when given back, so their memory
// leaves the process at once; from the heap, a block of up to 32 MB may stay with the
// process after it is freed. A mapped block starts on a 2 MB boundary and asks for huge
// pages: faulting in fresh memory 4 KB at a time costs several times writing it, and a
// picture is written whole soon after it is made. (Not under the address sanitizer, which
// should see every block.) `zeroed` tells whether the memory is known to hold zeros.
uint8_t* NewBlock(size_t size, bool& zeroed) {
  zeroed = false;
  if (!VELMORA_KEEP_PICTURE_MEMORY || size < kLargeBlock) return new (std::nothrow) uint8_t[size];
  constexpr size_t kHuge = size_t(2) << 20;
  const size_t page = size_t(::sysconf(_SC_PAGESIZE));
  const size_t length = (size + page - 1) / page * page;
  void* p =
      ::mmap(nullptr, length + kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  // Only the aligned part is kept; what lies before and after it is unmapped at once.
  const uintptr_t start = reinterpret_cast<uintptr_t>(p);
  const uintptr_t aligned = (start + kHuge - 1) & ~uintptr_t(kHuge - 1);
  if (aligned > start) ::munmap(p, aligned - start);
  if (const size_t after = start + kHuge - aligned)
    ::munmap(reinterpret_cast<void*>(aligned + length), after);
  ::madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);  // a hint only
  zeroed = true;
  return reinterpret_cast<uint8_t*>(aligned);
}

void DeleteBlock(uint8_t* block, size_t size) {
  if (VELMORA_KEEP_PICTURE_MEMORY && size >= kLargeBlock)
    ::munmap(block, size);
  else
    delete[] block;
}

// Page-sized pictures come and go at a high rate: every derivation of a page makes three or
// four of them, and every line of a page a picture or two of its own. Handing their memory
// back to the system and faulting it in again costs more than the work on the pixels, so the
// memory of the last large 32-bit pictures, up to kKeptPictureBytes, is kept for the next ones.
// What is kept never makes the process larger than it has been: in one step under the lock, a
// new block is counted as in use and kept blocks (the oldest first) are handed back as far as
// the large blocks in use, those kept and the new one would pass the most that the large
// blocks in use ever took at once. The block is mapped after that step, so threads allocating
// at once each see the blocks counted before theirs. A block leaves the count only once it is
// unmapped (kept blocks are unmapped under the lock), so the count never falls below what is
// mapped. (Not under the address sanitizer, which should see every release.)
class PictureMemory {
 public:
  static constexpr bool kKeeps = VELMORA_KEEP_PICTURE_MEMORY;
  static constexpr size_t kKeptBlocks = kKeptPictureBytes / kLargeBlock;

  // A block of at least `bytes` bytes (and at most a quarter more), its size in `size`;
  // nullptr when the system has no memory left. Only blocks that may be kept (`keep`) come
  // from or go to what is kept. `zeroed` tells whether the block is known to hold zeros.
  uint8_t* Take(size_t bytes, size_t& size, bool keep, bool& zeroed) {
    if (!kKeeps || bytes < kLargeBlock) {
      size = bytes;
      return NewBlock(bytes, zeroed);
    }
    // A new block that may be kept gets a sixteenth more than asked, so that it can serve the
    // slightly larger pictures that follow (a scan after its trimmed page, a longer line).
    // Pages of it that are never written are never backed by memory.
    size = keep ? bytes + bytes / 16 : bytes;
    {
      std::lock_guard lock(mutex_);
      if (keep)
        if (uint8_t* block = TakeKept(bytes, size)) {
          zeroed = false;
          return block;
        }
      Reserve(size);
    }
    if (auto* hook = mapHook_.load(std::memory_order_acquire)) hook();
    uint8_t* block = NewBlock(size, zeroed);
    if (!block) {
      // What is kept may be just what is missing. (The high-water mark keeps the block that
      // could not be had: it is what the pictures asked for at once.)
      {
        std::lock_guard lock(mutex_);
        inUse_ -= size;
        while (!kept_.empty()) DropOldest();
        size = bytes;
        Reserve(size);
      }
      block = NewBlock(size, zeroed);
      if (!block) {
        std::lock_guard lock(mutex_);
        inUse_ -= size;
      }
    }
    return block;
  }

  void Give(uint8_t* block, size_t size, bool keep) {
    if (!kKeeps || size < kLargeBlock) {
      DeleteBlock(block, size);
      return;
    }
    if (keep && size <= kKeptPictureBytes) {
      std::lock_guard lock(mutex_);
      inUse_ -= size;
      kept_.push_back({block, size});  // room reserved: never more than kKeptBlocks + 1
      keptBytes_ += size;
      while (keptBytes_ > kKeptPictureBytes) DropOldest();
      return;
    }
    DeleteBlock(block, size);  // unmapped before it leaves the count
    std::lock_guard lock(mutex_);
    inUse_ -= size;
  }

  PictureMemoryCounts Counts() {
    std::lock_guard lock(mutex_);
    return {kKeeps, inUse_, keptBytes_, kept_.size(), mostInUse_, mostHeld_};
  }

  void Reset() {
    std::lock_guard lock(mutex_);
    while (!kept_.empty()) DropOldest();
    mostInUse_ = mostHeld_ = inUse_;
  }

  void SetMapHook(void (*hook)()) { mapHook_.store(hook, std::memory_order_release); }

  static PictureMemory& Instance() {
    static auto* memory = new PictureMemory;  // lives until the process ends
    return *memory;
  }

 private:
  struct Block {
    uint8_t* block;
    size_t size;
  };

  PictureMemory() { kept_.reserve(kKeptBlocks + 1); }

  // The smallest kept block of at least `bytes` bytes and at most a quarter more, or nullptr
  // (under the lock).
  uint8_t* TakeKept(size_t bytes, size_t& size) {
    auto best = kept_.end();
    for (auto it = kept_.begin(); it != kept_.end(); ++it)
      if (it->size >= bytes && it->size - bytes <= bytes / 4 &&
          (best == kept_.end() || it->size < best->size))
        best = it;
    if (best == kept_.end()) return nullptr;
    uint8_t* block = best->block;
    size = best->size;
    keptBytes_ -= size;
    inUse_ += size;
    kept_.erase(best);
    return block;
  }

  // Counts a new block of `size` bytes as in use, having handed back kept blocks, the oldest
  // first, until the large blocks stay within the most that those in use ever took (under the
  // lock).
  void Reserve(size_t size) {
    while (!kept_.empty() && inUse_ + keptBytes_ + size > mostInUse_) DropOldest();
    inUse_ += size;
    mostInUse_ = std::max(mostInUse_, inUse_);
    mostHeld_ = std::max(mostHeld_, inUse_ + keptBytes_);
  }

  // Unmaps the oldest kept block (under the lock: no block is counted in its place before its
  // memory has left the process).
  void DropOldest() {
    const Block oldest = kept_.front();
    kept_.erase(kept_.begin());
    keptBytes_ -= oldest.size;
    DeleteBlock(oldest.block, oldest.size);
  }

  std::mutex mutex_;
  std::vector<Block> kept_;  // oldest first
  size_t keptBytes_ = 0;
  size_t inUse_ = 0;      // large blocks handed out or about to be mapped, not given back
  size_t mostInUse_ = 0;  // the most inUse_ has been
  size_t mostHeld_ = 0;   // the most inUse_ + keptBytes_ has been
  std::atomic<void (*)()> mapHook_{nullptr};
};

}  // namespace

namespace {
thread_local bool memoryShort = false;  // memory ran out on this thread (NoteMemoryShortage)
}  // namespace

void NoteMemoryShortage() { memoryShort = true; }

bool TakeMemoryShortage() { return std::exchange(memoryShort, false); }

PixmapPtr TPixmap::Allocate(int width, int height, int format, int align, bool clear) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (align < 1) align = 1;
  const int64_t rowBytes = int64_t(width) * ::BytesPerPixel(format);
  const int64_t pitch = (rowBytes + align - 1) / align * align;
  const int64_t bytes = pitch * height;
  if (pitch > INT32_MAX || bytes > (int64_t(1) << 36)) return nullptr;
  if (PictureMemoryRefused && PictureMemoryRefused(bytes)) {
    NoteMemoryShortage();
    return nullptr;
  }
  PixmapPtr pm;
  try {
    pm = std::make_shared<TPixmap>();
  } catch (const std::bad_alloc&) {
    NoteMemoryShortage();
    return nullptr;
  }
  if (bytes > 0) {
    // Only the 32-bit pictures (pages, lines, the canvas) keep their memory for the next
    // ones; a grey scan read ahead at one byte a pixel gives it back at once.
    const bool keep = ::BytesPerPixel(format) == 4;
    size_t size = 0;
    bool zeroed = false;
    uint8_t* memory = PictureMemory::Instance().Take(size_t(bytes), size, keep, zeroed);
    if (!memory) {
      NoteMemoryShortage();
      return nullptr;
    }
    try {
      pm->storage_ = std::shared_ptr<uint8_t[]>(memory, [size, keep](uint8_t* block) {
        PictureMemory::Instance().Give(block, size, keep);
      });
    } catch (const std::bad_alloc&) {  // the block was given back by the deleter
      NoteMemoryShortage();
      return nullptr;
    }
    if (!zeroed) {  // fresh memory from the system holds zeros and is faulted in by its writer
      if (clear)
        std::memset(memory, 0, size_t(bytes));
      else if (pitch > rowBytes)
        for (int64_t y = 0; y < height; ++y)
          std::memset(memory + y * pitch + rowBytes, 0, size_t(pitch - rowBytes));
    }
  }
  pm->pixels = pm->storage_.get();
  pm->width = width;
  pm->height = height;
  pm->pitch = int(pitch);
  pm->format = format;
  pm->capacity = bytes;
  return pm;
}

PixmapPtr TPixmap::Make(int width, int height, int format, int align) {
  return Allocate(width, height, format, align, true);
}

PixmapPtr TPixmap::MakeUncleared(int width, int height, int format, int align) {
  return Allocate(width, height, format, align, false);
}

PixmapPtr MakePixmap(int width, int height, int format, int align) {
  return TPixmap::Make(width, height, format, align);
}

PictureMemoryCounts CountPictureMemory() { return PictureMemory::Instance().Counts(); }

void ResetPictureMemory() { PictureMemory::Instance().Reset(); }

void SetPictureMemoryMapHook(void (*hook)()) { PictureMemory::Instance().SetMapHook(hook); }

PixmapPtr TPixmap::Convert(int newFormat) const {
  auto out = MakeUncleared(width, height, newFormat);  // the paste covers every pixel
  if (out) out->Paste(*this, 0, 0);
  return out;
}

PixmapPtr TPixmap::Copy() const {
  auto out = MakeUncleared(width, height, format);
  if (!out) return nullptr;
  const size_t rowBytes = size_t(width) * size_t(BytesPerPixel());
  for (int y = 0; y < height; ++y) std::memcpy(out->Row(y), Row(y), rowBytes);
  return out;
}

PixmapPtr TPixmap::Window(int x, int y, int w, int h) {
  Clip(x, y, w, h, width, height);
  auto win = std::make_shared<TPixmap>();
  win->storage_ = storage_;
  win->width = w;
  win->height = h;
  win->pitch = pitch;
  win->format = format;
  win->capacity = -1;
  win->pixels = (w > 0 && h > 0) ? PixelPtr(x, y) : nullptr;
  return win;
}

void TPixmap::Paste(const TPixmap& src, int x, int y) {
  int sx = 0, sy = 0, w = src.width, h = src.height;
  int dx = x, dy = y;
  if (!Clip(dx, dy, w, h, width, height)) return;
  sx = dx - x;
  sy = dy - y;
  // The source may itself be smaller than the clipped area only if it was empty.
  w = std::min(w, src.width - sx);
  h = std::min(h, src.height - sy);
  if (w <= 0 || h <= 0) return;
  const int sbpp = src.BytesPerPixel(), dbpp = BytesPerPixel();
  // A window of this very picture may overlap the target: rows then go bottom-up when the
  // target lies below the source, so no row is overwritten before it is read.
  const bool bottomUp = std::less<const uint8_t*>()(src.Row(sy), Row(dy));
  for (int n = 0; n < h; ++n) {
    const int row = bottomUp ? h - 1 - n : n;
    const uint8_t* s = src.Row(sy + row) + size_t(sx) * sbpp;
    uint8_t* d = Row(dy + row) + size_t(dx) * dbpp;
    if (src.format == format) {
      std::memmove(d, s, size_t(w) * dbpp);
    } else if (src.format == PF_RGB888 && format == PF_RGBA8888) {  // the common pair
      for (int i = 0; i < w; ++i, s += 3, d += 4) d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = 255;
    } else if (src.format == PF_RGBA8888 && format == PF_RGB888) {
      for (int i = 0; i < w; ++i, s += 4, d += 3) d[0] = s[0], d[1] = s[1], d[2] = s[2];
    } else {
      for (int i = 0; i < w; ++i)
        Store(d + size_t(i) * dbpp, format, Load(s + size_t(i) * sbpp, src.format));
    }
  }
}

void TPixmap::ClearPixels(uint32_t argb) {
  if (width <= 0 || height <= 0) return;
  const int bpp = BytesPerPixel();
  uint8_t cell[4];
  Store(cell, format, argb);
  for (int y = 0; y < height; ++y) {
    uint8_t* d = Row(y);
    if (bpp == 4) {
      uint32_t v;
      std::memcpy(&v, cell, 4);
      std::fill_n(reinterpret_cast<uint32_t*>(d), width, v);
    } else {
      for (int x = 0; x < width; ++x) std::memcpy(d + size_t(x) * bpp, cell, size_t(bpp));
    }
  }
}

uint32_t TPixmap::ReadPixel(int x, int y) const {
  if (!Contains(x, y)) return 0;
  return Load(PixelPtr(x, y), format);
}

void TPixmap::WritePixel(int x, int y, uint32_t argb) {
  if (!Contains(x, y)) return;
  Store(PixelPtr(x, y), format, argb);
}

uint8_t* TPixmap::PixelPtr(int x, int y) {
  if (!Contains(x, y)) return nullptr;
  return pixels + static_cast<ptrdiff_t>(y) * pitch + static_cast<ptrdiff_t>(x) * BytesPerPixel();
}

const uint8_t* TPixmap::PixelPtr(int x, int y) const {
  if (!Contains(x, y)) return nullptr;
  return pixels + static_cast<ptrdiff_t>(y) * pitch + static_cast<ptrdiff_t>(x) * BytesPerPixel();
}
