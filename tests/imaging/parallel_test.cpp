#include "imaging/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <thread>
#include <vector>

namespace {

// Every item is visited exactly once, with or without helpers, however the ranges fall.
void ExpectEachOnce(int count, long long work) {
  std::vector<std::atomic<int>> seen(size_t(std::max(count, 0)));
  imaging::ParallelRanges(count, work, [&](int b, int e) {
    ASSERT_LE(0, b);
    ASSERT_LT(b, e);
    ASSERT_LE(e, count);
    for (int i = b; i < e; ++i) ++seen[size_t(i)];
  });
  for (int i = 0; i < count; ++i) ASSERT_EQ(seen[size_t(i)].load(), 1) << count << " item " << i;
}

}  // namespace

TEST(ParallelRanges, EveryItemOnceForAnySplit) {
  for (int count : {0, 1, 2, 7, 31, 100, 3508})
    for (long long work : {1LL, 1000LL, 1LL << 20}) ExpectEachOnce(count, work);
}

// Calls from inside a range (the line pictures reduce their own pictures) and from two
// threads at once finish and cover everything.
TEST(ParallelRanges, NestedAndConcurrentCalls) {
  std::atomic<int> inner{0};
  imaging::ParallelRanges(16, 1 << 20, [&](int b, int e) {
    for (int i = b; i < e; ++i)
      imaging::ParallelRanges(64, 1 << 20, [&](int b2, int e2) { inner += e2 - b2; });
  });
  EXPECT_EQ(inner.load(), 16 * 64);

  std::thread other([] {
    for (int k = 0; k < 20; ++k) ExpectEachOnce(500, 1 << 12);
  });
  for (int k = 0; k < 20; ++k) ExpectEachOnce(700, 1 << 12);
  other.join();
}

// Memory running out in a chunk on a helper thread reaches the caller as the exception, once
// every chunk begun has ended (the caller's own chunk waits until a helper has thrown); the
// helpers serve the next call as before.
TEST(ParallelRanges, AChunkThatThrowsOnAHelperThrowsOnTheCallingThread) {
  if (imaging::Rechenfaeden() < 2) GTEST_SKIP() << "no helper threads on one processor";
  const std::thread::id aufrufer = std::this_thread::get_id();
  std::atomic<bool> geworfen{false};
  std::atomic<int> laufend{0};
  bool gefangen = false;
  try {
    imaging::RunChunks(64, [&](int) {
      struct Laeuft {  // counts the chunk as running until it has ended, thrown or not
        std::atomic<int>& n;
        explicit Laeuft(std::atomic<int>& zaehler) : n(zaehler) { ++n; }
        ~Laeuft() { --n; }
      } laeuft(laufend);
      if (std::this_thread::get_id() != aufrufer) {
        geworfen = true;
        throw std::bad_alloc();
      }
      while (!geworfen) std::this_thread::yield();
    });
  } catch (const std::bad_alloc&) {
    gefangen = true;
    EXPECT_EQ(laufend.load(), 0);
  }
  EXPECT_TRUE(gefangen);
  ExpectEachOnce(3508, 1 << 20);
}
