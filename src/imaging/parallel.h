#pragma once

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

namespace imaging {

// Runs fn(begin, end) over [0, count) split into contiguous ranges, on several threads when
// the work is large enough (when the system gives no more threads, the remaining ranges run
// on the calling thread). fn must only touch what its range owns, so the result is the same
// as one call fn(0, count).
template <class Fn>
void ParallelRanges(int count, long long workPerItem, Fn&& fn) {
  constexpr long long kMinWorkPerThread = 1 << 18;
  const unsigned hw = std::max(1u, std::min(std::thread::hardware_concurrency(), 8u));
  const long long total = static_cast<long long>(count) * std::max(1LL, workPerItem);
  int parts = static_cast<int>(std::min<long long>(hw, total / kMinWorkPerThread));
  parts = std::min(parts, count);
  if (parts <= 1) {
    if (count > 0) fn(0, count);
    return;
  }
  std::vector<std::thread> threads;
  threads.reserve(static_cast<size_t>(parts - 1));
  const int chunk = (count + parts - 1) / parts;
  int rest = count;  // from here on the ranges got no thread: they run on this one
  for (int p = 1; p < parts; ++p) {
    const int b = p * chunk, e = std::min(count, b + chunk);
    if (b >= e) break;
    try {
      threads.emplace_back([&fn, b, e] { fn(b, e); });
    } catch (const std::system_error&) {
      rest = b;
      break;
    }
  }
  fn(0, std::min(count, chunk));
  if (rest < count) fn(rest, count);
  for (auto& t : threads) t.join();
}

}  // namespace imaging
