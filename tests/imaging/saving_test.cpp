#include "imaging/saving.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

#include "helpers.h"
#include "model/progress.h"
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

// A picture that takes long to compress: grey noise.
PixmapPtr Noise(int w, int h, unsigned seed) {
  auto p = TPixmap::Make(w, h);
  std::mt19937 rng(seed);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p->Row32(y)[x] = testimg::Grey(int(rng() % 256));
  return p;
}

std::string Bytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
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

TEST_F(Saving, TheQueueCountsBytesAndNeverHandsOutADroppedJob) {
  auto& q = TSaving::Liste;
  auto a = Job(Picture(1, 10, 10), dir.Str() + "a.png");
  auto b = Job(Picture(2, 20, 10), dir.Str() + "b.png");
  auto none = Job(nullptr, dir.Str() + "none.png");
  q.Append(a);
  q.Append(none);
  q.Append(b);
  EXPECT_EQ(q.Bytes(), 400 + 800);
  EXPECT_EQ(q.TakeNext(), a);
  EXPECT_EQ(q.TakeNext(), none);
  EXPECT_EQ(q.TakeNext(), b);
  EXPECT_EQ(q.TakeNext(), nullptr) << "taken jobs are not handed out twice";
  EXPECT_EQ(q.Count(), 3) << "taken jobs stay queued until written";
  ASSERT_TRUE(q.BeginWrite(a));
  q.EndWrite(a);
  EXPECT_EQ(q.Bytes(), 800);

  // A project opens while b is compressed: b must not be written afterwards, and a job
  // queued after the emptying is handed out next.
  q.Clear();
  EXPECT_EQ(q.Bytes(), 0);
  auto c = Job(Picture(3, 10, 10), dir.Str() + "c.png");
  q.Append(c);
  EXPECT_FALSE(q.BeginWrite(b));
  q.EndWrite(b);
  EXPECT_EQ(q.Count(), 1);
  EXPECT_EQ(q.TakeNext(), c);
  EXPECT_TRUE(q.BeginWrite(c));
  EXPECT_TRUE(q.Pending(c->FileName));
  q.EndWrite(c);
  EXPECT_EQ(q.Count(), 0);
  EXPECT_EQ(q.Bytes(), 0);
}

// The helpers compress out of order (a slow picture first, quick ones after it), but the
// files appear in the order queued, and each holds the very bytes of the single-threaded
// writer.
TEST_F(Saving, FilesAppearInQueueOrderWithTheBytesOfTheOneThreadWriter) {
  std::vector<PixmapPtr> pics;
  std::vector<std::string> names;
  for (int i = 0; i < 40; ++i) {
    pics.push_back(i % 10 == 0 ? Noise(800, 600, unsigned(i)) : Picture(i, 200 + i, 30));
    names.push_back(dir.Str() + "zeile" + std::to_string(i) + ".png");
  }
  pics.push_back(TPixmap::Make(1, 1));  // dropped unwritten, in the middle of the others
  names.push_back(dir.Str() + "winzig.png");
  pics.push_back(Picture(99, 64, 64)->Convert(PF_RGB888));  // a 3-byte picture: RGB
  names.push_back(dir.Str() + "klein.png");

  StarteSpeicherThread();
  for (size_t i = 0; i < pics.size(); ++i) SpeichereImHintergrund(pics[i], names[i]);
  // Whenever a file is there, every file queued before it is there as well. The files are
  // looked at from the last to the first, so one seen there has its predecessors written
  // before they are looked at.
  while (TSaving::Liste.Count() > 0) {
    std::vector<bool> da(names.size());
    for (size_t i = names.size(); i-- > 0;) da[i] = std::filesystem::exists(names[i]);
    for (size_t i = 1; i < da.size(); ++i) {
      if (!da[i]) continue;
      for (size_t j = 0; j < i; ++j)
        ASSERT_TRUE(da[j] || pics[j]->width == 1) << names[i] << " before " << names[j];
    }
  }
  StoppeSpeicherThread();

  const std::string vergleich = dir.Str() + "vergleich.png";
  for (size_t i = 0; i < pics.size(); ++i) {
    if (pics[i]->width == 1) {
      EXPECT_FALSE(std::filesystem::exists(names[i]));
      continue;
    }
    ASSERT_TRUE(SavePixmapPng(*pics[i], vergleich, 5));
    EXPECT_TRUE(Bytes(names[i]) == Bytes(vergleich)) << names[i];
    const PixmapPtr back = LoadPixmapFromUrl(names[i]);
    ASSERT_TRUE(back) << names[i];
    const PixmapPtr want = pics[i]->Convert(PF_RGBA8888);
    EXPECT_TRUE(testimg::Same(*back->Convert(PF_RGBA8888), *want)) << names[i];
  }
  EXPECT_TRUE(TSaving::Liste.TakeFailures().empty());
}

TEST_F(Saving, AFailedWriteIsNotedOnceAndDroppedWithTheQueue) {
  StarteSpeicherThread();
  const std::string fehlt = dir.Str() + "kein/ordner/zeile1A.png";
  SpeichereImHintergrund(Picture(1), fehlt);
  SpeichereImHintergrund(Picture(2), dir.Str() + "ok.png");
  ASSERT_TRUE(WarteBisAllesGespeichert());
  EXPECT_EQ(TSaving::Liste.TakeFailures(), std::vector<std::string>{fehlt});
  EXPECT_TRUE(TSaving::Liste.TakeFailures().empty());
  EXPECT_TRUE(std::filesystem::exists(dir.Str() + "ok.png"));

  SpeichereImHintergrund(Picture(3), fehlt);
  ASSERT_TRUE(WarteBisAllesGespeichert());
  LeereSpeicherListe();  // a project opens: what failed before belongs to the old one
  EXPECT_TRUE(TSaving::Liste.TakeFailures().empty());
}

// The message names the folders and, in page order, the pages whose pictures they were.
TEST(SpeicherFehler, TheMessageNamesTheFoldersAndTheirPages) {
  const std::string ein =
      "\ngespeichert werden. Ist der Ordner schreibgeschützt oder der "
      "Datenträger voll?";
  const std::string zwei =
      "\ngespeichert werden. Sind die Ordner schreibgeschützt oder der "
      "Datenträger voll?";
  const struct {
    std::vector<TOrdnerFehler> ordner;
    std::string text;
  } faelle[] = {
      {{{"/a/part/", {}}}, "Bilder konnten nicht im Ordner\n/a/part/" + ein},
      {{{"/a/part/", {7}}}, "Die Bilder der Seite 7 konnten nicht im Ordner\n/a/part/" + ein},
      {{{"/a/part/", {2, 3}}},
       "Die Bilder der Seiten 2 und 3 konnten nicht im Ordner\n/a/part/" + ein},
      {{{"/a/part/", {1, 2, 3, 4, 7, 9, 10, 11}}},
       "Die Bilder der Seiten 1 bis 4, 7 und 9 bis 11 konnten nicht im Ordner\n/a/part/" + ein},
      {{{"/a/part/", {5}}, {"/b/", {}}, {"/c/part/", {1, 3}}},
       "Bilder konnten nicht in den Ordnern\n/a/part/ (Seite 5)\n/b/\n/c/part/ (Seiten 1 und 3)" +
           zwei},
  };
  for (const auto& fall : faelle) EXPECT_EQ(SpeicherFehlerText(fall.ordner), fall.text);
}

// With the saving thread held up (its file is a pipe nobody reads yet), a producer that
// finds the queue above its bound waits, and meanwhile keeps calling the progress setter
// with the values it had; it goes on once the saving thread has made room.
class SavingBound : public Saving {
 protected:
  void SetUp() override {
    Saving::SetUp();
    schranke_ = SpeicherSchranke;
    warter_ = ProgressWaiter;
    fifo_ = dir.Str() + "halt.png.tmp";
    ASSERT_EQ(::mkfifo(fifo_.c_str(), 0600), 0);
  }
  void TearDown() override {
    Freigeben();  // whatever happened, the saving thread must not stay blocked
    Saving::TearDown();
    // A reader whose writer never came is let go by a writer that writes nothing.
    while (!gelesen_) {
      const int fd = ::open(fifo_.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) ::close(fd);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (leser_.joinable()) leser_.join();
    SpeicherSchranke = schranke_;
    ProgressWaiter = warter_;
    Fortschritt = 0;
    FortschrittText.clear();
  }
  // Reads the pipe to its end on a thread of its own, which lets the saving thread go on.
  void Freigeben() {
    if (freigegeben_.exchange(true)) return;
    leser_ = std::thread([this] {
      const int fd = ::open(fifo_.c_str(), O_RDONLY);
      if (fd >= 0) {
        char puffer[4096];
        while (::read(fd, puffer, sizeof puffer) > 0) {
        }
        ::close(fd);
      }
      gelesen_ = true;
    });
  }

  std::string fifo_;
  std::thread leser_;
  std::atomic<bool> freigegeben_{false};
  std::atomic<bool> gelesen_{false};
  int64_t schranke_ = 0;
  std::function<void()> warter_;
};

TEST_F(SavingBound, TheProducerWaitsAboveTheBoundAndKeepsTheProgressMoving) {
  const PixmapPtr bild = Picture(1);  // 240 x 40 x 4 = 38400 bytes
  SpeicherSchranke = 50000;
  Fortschritt = 42;
  FortschrittText = "Gesamtes Projekt wird berechnet...";
  const std::string spaeter = dir.Str() + "spaeter.png";
  int aufrufe = 0;
  bool zuFrueh = false;
  ProgressWaiter = [&] {
    ++aufrufe;
    // The producer is still waiting: its job is not queued, the queue is above the bound,
    // and the progress keeps its values.
    if (TSaving::Liste.Pending(spaeter) || TSaving::Liste.Bytes() <= SpeicherSchranke ||
        Fortschritt != 42 || FortschrittText != "Gesamtes Projekt wird berechnet...")
      zuFrueh = true;
    if (aufrufe == 5) Freigeben();
  };

  StarteSpeicherThread();
  SpeichereImHintergrund(bild, dir.Str() + "halt.png");  // held up in its write
  SpeichereImHintergrund(bild, dir.Str() + "a.png");     // 38400 bytes queued: no wait
  EXPECT_EQ(aufrufe, 0);
  SpeichereImHintergrund(bild, spaeter);  // 76800 bytes queued: waits
  EXPECT_GE(aufrufe, 5);
  EXPECT_FALSE(zuFrueh);
  EXPECT_LE(TSaving::Liste.Bytes(), SpeicherSchranke + 38400);
  ASSERT_TRUE(WarteAufDatei(spaeter));
  for (const char* n : {"halt.png", "a.png", "spaeter.png"})
    EXPECT_TRUE(std::filesystem::exists(dir.Str() + n)) << n;
  EXPECT_EQ(Fortschritt, 42);
}

TEST_F(SavingBound, WithoutASavingThreadTheProducerDoesNotWait) {
  SpeicherSchranke = 1;
  int aufrufe = 0;
  ProgressWaiter = [&] { ++aufrufe; };
  for (int i = 0; i < 3; ++i) SpeichereImHintergrund(Picture(i), dir.Str() + "x.png");
  EXPECT_EQ(aufrufe, 0);
  EXPECT_EQ(TSaving::Liste.Count(), 3);
}
