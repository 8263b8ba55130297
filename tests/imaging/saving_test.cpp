#include "imaging/saving.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "helpers.h"
#include "temp_dir.h"

namespace {

std::shared_ptr<TSaving> Job(PixmapPtr pic, const std::string& name) {
  auto job = std::make_shared<TSaving>();
  job->Pixmap = std::move(pic);
  job->FileName = name;
  return job;
}

// A picture that tells its job apart: grey bands shifted by i.
PixmapPtr Picture(int i, int w = 240, int h = 40) {
  auto p = TPixmap::Make(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p->Row32(y)[x] = testimg::Grey((x + y * 3 + i * 7) % 256);
  return p;
}

class Saving : public ::testing::Test {
 protected:
  void SetUp() override { LeereSpeicherListe(); }
  void TearDown() override {
    StoppeSpeicherThread();
    LeereSpeicherListe();
  }
  testimg::TempDir dir;
};

}  // namespace

TEST_F(Saving, AJobWrittenWhileTheQueueWasEmptiedRemovesOnlyItself) {
  auto& q = TSaving::Liste;
  auto a = Job(Picture(1), dir.Str() + "a.png");
  auto b = Job(Picture(2), dir.Str() + "b.png");
  q.Append(a);
  ASSERT_EQ(q.BeginWrite(), a);
  q.Clear();  // a project opens while a is written
  EXPECT_TRUE(q.Pending(a->FileName)) << "being written still counts";
  q.Append(b);
  q.EndWrite(a);
  EXPECT_EQ(q.Count(), 1);
  EXPECT_EQ(q.First(), b);
  EXPECT_FALSE(q.Pending(a->FileName));
  EXPECT_FALSE(q.Remove(a));
  EXPECT_TRUE(q.Remove(b));
  EXPECT_EQ(q.Count(), 0);
}

// 200 jobs queued at once, the queue emptied halfway, files read while they are written:
// every file is complete or absent, the jobs queued after the emptying are all written,
// no temporary file and no job are left.
TEST_F(Saving, BurstWithTheQueueEmptiedMidway) {
  StarteSpeicherThread();
  const int kJobs = 200, kClearAt = 100;
  std::vector<PixmapPtr> pics;
  for (int i = 0; i < kJobs; ++i) {
    pics.push_back(Picture(i));
    TSaving::Liste.Append(Job(pics.back(), dir.Str() + "zeile" + std::to_string(i) + ".png"));
    if (i == kClearAt - 1) LeereSpeicherListe();
    if (i % 10 == 0) {
      // Read what is there while the saving thread writes.
      for (int j = 0; j <= i; ++j) {
        const std::string name = dir.Str() + "zeile" + std::to_string(j) + ".png";
        if (!std::filesystem::exists(name)) continue;
        auto back = LoadPixmapFromUrl(name);
        ASSERT_TRUE(back) << "half-written " << name;
      }
    }
  }
  StoppeSpeicherThread();  // writes what is queued, then joins
  EXPECT_EQ(TSaving::Liste.Count(), 0);
  int written = 0;
  for (int i = 0; i < kJobs; ++i) {
    const std::string name = dir.Str() + "zeile" + std::to_string(i) + ".png";
    if (!std::filesystem::exists(name)) {
      EXPECT_LT(i, kClearAt) << "a job queued after the emptying was lost";
      continue;
    }
    ++written;
    auto back = LoadPixmapFromUrl(name);
    ASSERT_TRUE(back) << name;
    auto asRgba = back->Convert(PF_RGBA8888);
    EXPECT_TRUE(testimg::Same(*asRgba, *pics[size_t(i)])) << name;
  }
  EXPECT_GE(written, kJobs - kClearAt);
  for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
    EXPECT_EQ(e.path().extension(), ".png") << e.path();
}

TEST_F(Saving, TinyMissingAndFailingJobsAreRemovedUnwritten) {
  StarteSpeicherThread();
  SpeichereImHintergrund(TPixmap::Make(1, 50), dir.Str() + "thin.png");
  SpeichereImHintergrund(nullptr, dir.Str() + "none.png");
  SpeichereImHintergrund(Picture(3), dir.Str() + "no/such/folder/x.png");
  SpeichereImHintergrund(Picture(4), dir.Str() + "ok.png");
  EXPECT_TRUE(WarteAufDatei(dir.Str() + "ok.png"));
  EXPECT_TRUE(std::filesystem::exists(dir.Str() + "ok.png"));
  EXPECT_EQ(TSaving::Liste.Count(), 0);
  EXPECT_FALSE(std::filesystem::exists(dir.Str() + "thin.png"));
  EXPECT_FALSE(std::filesystem::exists(dir.Str() + "none.png"));
  EXPECT_FALSE(std::filesystem::exists(dir.Str() + "no"));
}

TEST_F(Saving, WaitingForAFileWithoutASavingThreadReturns) {
  TSaving::Liste.Append(Job(Picture(5), dir.Str() + "w.png"));
  EXPECT_FALSE(WarteAufDatei(dir.Str() + "w.png"));
  EXPECT_TRUE(WarteAufDatei(dir.Str() + "other.png"));
  StarteSpeicherThread();
  EXPECT_TRUE(WarteAufDatei(dir.Str() + "w.png"));
  EXPECT_TRUE(std::filesystem::exists(dir.Str() + "w.png"));
}

// Jobs are written in the order queued: of three jobs for one file, the last one stays.
TEST_F(Saving, AnExistingFileIsReplacedWholeInTheOrderQueued) {
  {
    std::ofstream old(dir.Str() + "r.png");
    old << "old contents that are no picture";
  }
  for (int i : {6, 7, 8}) SpeichereImHintergrund(Picture(i, 60 + i), dir.Str() + "r.png");
  StarteSpeicherThread();
  ASSERT_TRUE(WarteAufDatei(dir.Str() + "r.png"));
  auto back = LoadPixmapFromUrl(dir.Str() + "r.png");
  ASSERT_TRUE(back);
  EXPECT_TRUE(testimg::Same(*back->Convert(PF_RGBA8888), *Picture(8, 68)));
}
