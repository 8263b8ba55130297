#include "imaging/scan_prefetch.h"

#include <future>
#include <optional>
#include <system_error>
#include <vector>

#include "imaging/pipeline.h"
#include "platform/core/files.h"
#include "platform/core/stream.h"

namespace {

struct Read {
  PixmapPtr picture;
  FileStamp stamp;
};

struct Pending {
  std::string path;
  std::future<std::optional<Read>> read;
};

// Joined when the program ends: the futures of std::async wait for their thread.
std::vector<Pending>& Reads() {
  static std::vector<Pending> reads;
  return reads;
}

constexpr size_t kMaxReads = 4;

// The background work: the file must be the same before and after it is read.
std::optional<Read> ReadScan(const std::string& path) {
  const auto before = FileStampOf(path);
  if (!before) return std::nullopt;
  PixmapPtr picture = LadeScanKompakt(path);  // a grey scan waits at one byte a pixel
  if (!picture || FileStampOf(path) != before) return std::nullopt;
  return Read{std::move(picture), *before};
}

}  // namespace

void PrefetchScan(const std::string& path) {
  if (path.empty() || IsArchiveUrl(path) || !FileStampOf(path)) return;
  auto& reads = Reads();
  for (const Pending& p : reads)
    if (p.path == path) return;
  if (reads.size() >= kMaxReads) reads.erase(reads.begin());  // waits for its thread
  try {
    reads.push_back({path, std::async(std::launch::async, ReadScan, path)});
  } catch (const std::system_error&) {
    // No thread to be had: the page is read when it is wanted.
  }
}

PixmapPtr TakePrefetchedScanKompakt(const std::string& path) {
  auto& reads = Reads();
  for (auto it = reads.begin(); it != reads.end(); ++it) {
    if (it->path != path) continue;
    std::optional<Read> read = it->read.get();
    reads.erase(it);
    if (!read || FileStampOf(path) != read->stamp) return nullptr;
    return std::move(read->picture);
  }
  return nullptr;
}

PixmapPtr TakePrefetchedScan(const std::string& path, int* grauStufen) {
  return AusKompakt(TakePrefetchedScanKompakt(path), grauStufen);
}

void DropPrefetchedScans() { Reads().clear(); }
