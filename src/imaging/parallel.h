#pragma once

#include <algorithm>
#include <functional>
#include <thread>

namespace imaging {

// The threads the pixel work is spread over, the calling one included: the processors, at
// most 8.
inline int Rechenfaeden() {
  return int(std::max(1u, std::min(std::thread::hardware_concurrency(), 8u)));
}

// Runs chunk(i) for every i in [0, n) on the calling thread and on the idle helper threads
// (a few, made at the first call and kept). The chunks are handed out one at a time, so
// helpers that start late take fewer of them and the calling thread never waits for a
// helper that has not begun. A call made while another one runs (from a helper, or from a
// second thread) runs all its chunks on its own thread. When a chunk throws (memory running
// out), the chunks not begun yet are skipped and the first exception is thrown on the calling
// thread once every chunk begun has ended, so it ends the work as it would on one thread.
void RunChunks(int n, const std::function<void(int)>& chunk);

// Runs fn(begin, end) over [0, count) split into contiguous ranges, on several threads when
// the work is large enough. fn must only touch what its range owns, so the result is the
// same as one call fn(0, count).
template <class Fn>
void ParallelRanges(int count, long long workPerItem, Fn&& fn) {
  constexpr long long kMinWorkPerThread = 1 << 18;
  const long long hw = Rechenfaeden();
  const long long total = static_cast<long long>(count) * std::max(1LL, workPerItem);
  int parts = static_cast<int>(std::min<long long>(hw, total / kMinWorkPerThread));
  parts = std::min(parts, count);
  if (parts <= 1) {
    if (count > 0) fn(0, count);
    return;
  }
  // Several chunks per thread, so that the work evens out when a helper is held up.
  const int chunks = std::min(count, parts * 4);
  const int size = (count + chunks - 1) / chunks;
  RunChunks((count + size - 1) / size,
            [&](int i) { fn(i * size, std::min(count, (i + 1) * size)); });
}

}  // namespace imaging
