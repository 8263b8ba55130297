#include "platform/core/picture_header.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/core/stream.h"

namespace {

// Forward-only access to the bytes of a reader: each request lies at or after the one
// before; what lies before a request is dropped.
class Forward {
 public:
  explicit Forward(TUrlReader& reader) : reader_(reader) {}

  // Bytes [offset, offset + n), or nullptr when they lie before an earlier request or past
  // the end of the data (or of the numbers: an archive entry may claim any size).
  const uint8_t* At(uint64_t offset, size_t n) {
    if (offset < start_ || n > std::numeric_limits<uint64_t>::max() - offset) return nullptr;
    const uint64_t end = start_ + buf_.size();
    if (offset + n <= end) return buf_.data() + (offset - start_);
    if (offset >= end) {
      if (!reader_.Skip(offset - end)) return nullptr;
      buf_.clear();
    } else {
      buf_.erase(buf_.begin(), buf_.begin() + ptrdiff_t(offset - start_));
    }
    start_ = offset;
    while (buf_.size() < n) {
      uint8_t piece[1 << 16];
      const int64_t k = reader_.Read(piece, std::min(sizeof piece, n - buf_.size()));
      if (k <= 0) return nullptr;
      buf_.insert(buf_.end(), piece, piece + k);
    }
    return buf_.data();
  }

 private:
  TUrlReader& reader_;
  std::vector<uint8_t> buf_;
  uint64_t start_ = 0;
};

uint32_t Be32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Reads integers of a TIFF in its byte order.
struct Order {
  bool little;
  uint64_t Get(const uint8_t* p, int bytes) const {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= uint64_t(p[little ? i : bytes - 1 - i]) << (8 * i);
    return v;
  }
};

PictureHeader Png(Forward& in, PictureHeader h) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  const uint8_t* p = in.At(0, 33);
  if (!p || std::memcmp(p, kSignature, 8) != 0) return h;
  const uint8_t* ihdr = p + 8;
  if (Be32(ihdr) != 13 || std::memcmp(ihdr + 4, "IHDR", 4) != 0) return h;
  if (Be32(ihdr + 21) != uint32_t(crc32(0, ihdr + 4, 17))) return h;
  const uint32_t w = Be32(ihdr + 8), ht = Be32(ihdr + 12);
  const int depth = ihdr[16], colour = ihdr[17];
  bool depthOk = false;
  switch (colour) {
    case 0:
      depthOk = depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
      break;
    case 3:
      depthOk = depth == 1 || depth == 2 || depth == 4 || depth == 8;
      break;
    case 2:
    case 4:
    case 6:
      depthOk = depth == 8 || depth == 16;
      break;
    default:
      break;
  }
  if (w == 0 || ht == 0 || w > 0x7FFFFFFFu || ht > 0x7FFFFFFFu || !depthOk || ihdr[18] != 0 ||
      ihdr[19] != 0 || ihdr[20] > 1)
    return h;
  h.kind = PictureKind::Png;
  h.width = w;
  h.height = ht;
  h.bitDepth = depth;
  h.colourType = colour;
  return h;
}

PictureHeader Tiff(Forward& in, PictureHeader h) {
  const uint8_t* p = in.At(0, 8);
  if (!p) return h;
  Order o{p[0] == 'I'};
  if (!((p[0] == 'I' && p[1] == 'I') || (p[0] == 'M' && p[1] == 'M'))) return h;
  const uint64_t version = o.Get(p + 2, 2);
  if (version != 42 && version != 43) return h;
  const bool big = version == 43;
  uint64_t ifd = o.Get(p + 4, 4);
  if (big) {
    const uint8_t* q = in.At(0, 16);
    if (!q || o.Get(q + 4, 2) != 8 || o.Get(q + 6, 2) != 0) return h;
    ifd = o.Get(q + 8, 8);
  }
  const int countBytes = big ? 8 : 2, entryBytes = big ? 20 : 12;
  if (ifd < uint64_t(big ? 16 : 8) || ifd >= h.bytes) return h;
  const uint8_t* c = in.At(ifd, size_t(countBytes));
  if (!c) return h;
  const uint64_t count = o.Get(c, countBytes);
  if (count == 0 || count > 4096) return h;  // no scan has more tags than that
  const uint8_t* e = in.At(ifd + uint64_t(countBytes), size_t(count) * size_t(entryBytes));
  if (!e) return h;
  // The first entry of a tag counts and later ones are passed over, as libtiff reads a
  // directory: a size repeated with another value is the size the loader decodes.
  int64_t w = 0, ht = 0;
  for (uint64_t i = 0; i < count; ++i, e += entryBytes) {
    const uint64_t tag = o.Get(e, 2), type = o.Get(e + 2, 2);
    const uint64_t n = o.Get(e + 4, big ? 8 : 4);
    const uint8_t* value = e + 4 + (big ? 8 : 4);
    if ((tag != 256 && tag != 257) || (tag == 256 ? w : ht) != 0) continue;
    if (n != 1) return h;
    // SHORT, LONG or LONG8, stored in the entry itself.
    uint64_t v = 0;
    if (type == 3)
      v = o.Get(value, 2);
    else if (type == 4)
      v = o.Get(value, 4);
    else if (type == 16 && big)
      v = o.Get(value, 8);
    else
      return h;
    if (v == 0 || v > 0x7FFFFFFFu) return h;
    (tag == 256 ? w : ht) = int64_t(v);
  }
  if (w == 0 || ht == 0) return h;
  h.kind = PictureKind::Tiff;
  h.width = w;
  h.height = ht;
  return h;
}

}  // namespace

PictureHeader ReadPictureHeader(TUrlReader& reader) {
  PictureHeader h;
  h.opened = true;
  h.bytes = reader.Size();
  Forward in(reader);
  const uint8_t* first = in.At(0, 1);
  if (!first) return h;
  return first[0] == 0x89 ? Png(in, h) : Tiff(in, h);
}

PictureHeader ReadPictureHeader(const std::string& url) {
  TUrlReaderPtr reader = OpenUrlReader(url);
  if (!reader) return PictureHeader{};
  return ReadPictureHeader(*reader);
}
