#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/core/pixmap.h"

// The memory kept for large pictures, seen through its counters and through the hook it calls
// before it maps a new block: how much it keeps, what it hands back before it maps anew, which
// pictures a kept block serves, and that the bound holds with threads allocating at once.

namespace {

constexpr size_t kMB = size_t(1) << 20;
constexpr int kWidth = 1024;  // 256 rows of 32-bit pixels make one MB

// A 32-bit picture of `mb` MB, uncleared: as long as it is not written, fresh memory costs
// nothing.
PixmapPtr Picture(size_t mb) { return TPixmap::MakeUncleared(kWidth, int(mb * 256)); }

// A new block that may be kept gets a sixteenth more than the picture asks.
constexpr size_t BlockOf(size_t mb) { return mb * kMB + mb * kMB / 16; }

// True while no large block is held beyond the most that the pictures in use ever took.
::testing::AssertionResult WithinBound(const PictureMemoryCounts& c) {
  if (c.inUse + c.kept <= c.mostInUse && c.mostHeld <= c.mostInUse)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "in use " << c.inUse / kMB << " MB + kept " << c.kept / kMB << " MB (at most "
         << c.mostHeld / kMB << " MB) against the most in use " << c.mostInUse / kMB << " MB";
}

// The hook: counts the new blocks, checks the bound as each is mapped, and holds the threads
// there until as many as expected have come.
struct Watch {
  std::atomic<int> maps{0};
  std::atomic<int> outsideBound{0};
  std::mutex mutex;
  std::condition_variable all;
  int expected = 0, arrived = 0;

  static Watch& Get() {
    static Watch watch;
    return watch;
  }
  static void Hook() {
    Watch& w = Get();
    ++w.maps;
    if (!WithinBound(CountPictureMemory())) ++w.outsideBound;
    std::unique_lock lock(w.mutex);
    if (w.expected == 0) return;
    ++w.arrived;
    w.all.notify_all();
    w.all.wait_for(lock, std::chrono::seconds(5), [&] { return w.arrived >= w.expected; });
  }
  void Meet(int threads) {
    std::lock_guard lock(mutex);
    expected = threads;
    arrived = 0;
  }
};

class KeptPictureMemory : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!CountPictureMemory().keeps)
      GTEST_SKIP() << "this build hands every large block straight back (address sanitizer): "
                      "nothing is kept";
    ResetPictureMemory();
    watch_.maps = 0;
    watch_.outsideBound = 0;
    SetPictureMemoryMapHook(&Watch::Hook);
  }
  void TearDown() override {
    SetPictureMemoryMapHook(nullptr);
    watch_.Meet(0);
    ResetPictureMemory();
  }
  Watch& watch_ = Watch::Get();
};

TEST_F(KeptPictureMemory, KeepsNoMoreThanItsCap) {
  {
    std::vector<PixmapPtr> pages;
    for (int i = 0; i < 30; ++i) pages.push_back(Picture(16));  // 510 MB of blocks
    ASSERT_TRUE(pages.back());
  }
  auto c = CountPictureMemory();
  EXPECT_EQ(c.inUse, 0u);
  EXPECT_LE(c.kept, kKeptPictureBytes);
  EXPECT_EQ(c.keptBlocks, kKeptPictureBytes / BlockOf(16)) << "as many as the cap holds";
  EXPECT_TRUE(WithinBound(c));

  // Blocks that are never kept: a grey picture's and one past the cap.
  struct Case {
    const char* what;
    int width, height, format;
  };
  for (const Case& k :
       {Case{"8-bit grey", 4096, 4096, PF_I8},
        Case{"past the cap", kWidth, int(kKeptPictureBytes / kMB + 16) * 256, PF_RGBA8888}}) {
    auto picture = TPixmap::MakeUncleared(k.width, k.height, k.format);
    ASSERT_TRUE(picture) << k.what;
    const auto before = CountPictureMemory();
    picture.reset();
    c = CountPictureMemory();
    EXPECT_EQ(c.inUse, 0u) << k.what;
    EXPECT_EQ(c.keptBlocks, before.keptBlocks) << k.what;
    EXPECT_TRUE(WithinBound(c)) << k.what;
  }
  EXPECT_EQ(watch_.outsideBound.load(), 0);
}

// Four pages freed, then a picture none of their blocks can serve: the two oldest blocks go
// back before it is mapped, so the process does not grow; the two newest serve the next pages.
TEST_F(KeptPictureMemory, HandsBackTheOldestBlocksBeforeMapping) {
  {
    std::vector<PixmapPtr> pages;
    for (int i = 0; i < 4; ++i) pages.push_back(Picture(20));
    for (uint32_t i = 0; i < 4; ++i) {
      ASSERT_TRUE(pages[i]);
      std::fill_n(pages[i]->Row32(0), kWidth, 0xFF000000u | i);
      pages[i].reset();  // freed in the order made: the first is the oldest kept
    }
  }
  auto c = CountPictureMemory();
  ASSERT_EQ(c.keptBlocks, 4u);
  ASSERT_EQ(c.mostInUse, 4 * BlockOf(20));

  watch_.maps = 0;
  auto large = Picture(40);
  ASSERT_TRUE(large);
  EXPECT_EQ(watch_.maps.load(), 1);
  c = CountPictureMemory();
  EXPECT_EQ(c.keptBlocks, 2u);
  EXPECT_EQ(c.mostInUse, 4 * BlockOf(20)) << "no larger than before";
  EXPECT_TRUE(WithinBound(c));

  auto first = Picture(20), second = Picture(20);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(watch_.maps.load(), 1) << "both served by kept blocks";
  EXPECT_EQ(std::set<uint32_t>({first->Row32(0)[0], second->Row32(0)[0]}),
            std::set<uint32_t>({0xFF000002u, 0xFF000003u}));
  c = CountPictureMemory();
  EXPECT_EQ(c.keptBlocks, 0u);
  EXPECT_TRUE(WithinBound(c));
  EXPECT_EQ(watch_.outsideBound.load(), 0);
}

// A kept block serves a picture of at most its size and at least four fifths of it; a picture
// made uncleared keeps what the memory held (only the spare bytes at the row ends are zero),
// one made by Make is all zeros.
TEST_F(KeptPictureMemory, ReusesBlocksWithoutClearingThemUnlessAsked) {
  struct Served {
    size_t mb;
    bool reused;
  };
  for (const Served& s : {Served{20, true}, Served{18, true}, Served{21, true}, Served{22, false},
                          Served{16, false}}) {
    ResetPictureMemory();
    Picture(20).reset();
    watch_.maps = 0;
    auto next = Picture(s.mb);
    ASSERT_TRUE(next);
    EXPECT_EQ(watch_.maps == 0, s.reused) << s.mb << " MB after 20 MB";
  }

  for (const bool clear : {false, true}) {
    ResetPictureMemory();
    auto page = Picture(20);
    ASSERT_TRUE(page);
    page->ClearPixels(0xFF123456u);  // every byte of the picture, to the end of its rows
    page.reset();
    // One pixel narrower, rows of 16 bytes: the same bytes, 4 of them spare in every row.
    const int w = kWidth - 1, h = 20 * 256;
    watch_.maps = 0;
    auto next = clear ? TPixmap::Make(w, h, PF_RGBA8888, 16)
                      : TPixmap::MakeUncleared(w, h, PF_RGBA8888, 16);
    ASSERT_TRUE(next);
    ASSERT_EQ(next->pitch, kWidth * 4);
    EXPECT_EQ(watch_.maps.load(), 0) << "the kept block serves it; clear " << clear;
    for (int y = 0; y < h; y += 97) {
      for (int x = 0; x < w; x += 31)
        ASSERT_EQ(next->ReadPixel(x, y), clear ? 0u : 0xFF123456u)
            << x << "," << y << " clear " << clear;
      ASSERT_EQ(next->Row32(y)[w], 0u) << "spare bytes of row " << y << " clear " << clear;
    }
  }
}

// Four pages kept, then four threads each making a picture that no kept block serves, held
// where the block is mapped until all four have come: each must find the blocks of those
// before it counted, and kept ones handed back for them.
TEST_F(KeptPictureMemory, ThreadsMappingAtOnceStayWithinTheBound) {
  constexpr int kThreads = 4;
  for (int round = 0; round < 5; ++round) {
    ResetPictureMemory();
    {
      std::vector<PixmapPtr> pages;
      for (int i = 0; i < 4; ++i) pages.push_back(Picture(20));
    }
    watch_.Meet(kThreads);
    std::vector<PixmapPtr> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&made, t] { made[size_t(t)] = Picture(30); });
    for (auto& thread : threads) thread.join();
    watch_.Meet(0);
    std::set<uint8_t*> blocks;
    for (const auto& picture : made) {
      ASSERT_TRUE(picture);
      blocks.insert(picture->pixels);
    }
    EXPECT_EQ(blocks.size(), size_t(kThreads));
    EXPECT_TRUE(WithinBound(CountPictureMemory())) << "round " << round;
  }
  EXPECT_EQ(watch_.outsideBound.load(), 0);
}

// Threads making and freeing pictures of many sizes at once, each holding two. No two live
// pictures share memory; where memory is kept, the bound holds at every moment (the high-water
// marks). Runs in every build, the sanitizers' included.
TEST(KeptPictureMemoryAnyBuild, ManyThreadsMakingAndFreeingAtOnce) {
  constexpr int kThreads = 8, kRounds = 40;
  ResetPictureMemory();
  std::atomic<int> shared{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&shared, t] {
      PixmapPtr held[2];
      uint32_t marks[2] = {0, 0};
      for (int round = 0; round < kRounds; ++round) {
        const int slot = round % 2;
        held[slot] = Picture(4 + size_t(t * 7 + round * 5) % 33);
        if (!held[slot]) continue;
        marks[slot] = uint32_t(t) << 16 | uint32_t(round);
        TPixmap& p = *held[slot];
        for (const int y : {0, p.height / 2, p.height - 1})
          std::fill_n(p.Row32(y), p.width, marks[slot]);
        std::this_thread::yield();
        for (int s = 0; s < 2; ++s)
          if (held[s])
            for (const int y : {0, held[s]->height / 2, held[s]->height - 1})
              if (held[s]->Row32(y)[held[s]->width - 1] != marks[s]) ++shared;
      }
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(shared.load(), 0) << "rows of a live picture written through another";
  const auto c = CountPictureMemory();
  if (!c.keeps) return;  // nothing kept, nothing counted
  EXPECT_EQ(c.inUse, 0u);
  EXPECT_LE(c.kept, kKeptPictureBytes);
  EXPECT_TRUE(WithinBound(c));
  ResetPictureMemory();
}

}  // namespace
