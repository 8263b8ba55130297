#include "imaging/parallel.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <vector>

namespace imaging {

namespace {

// One call of RunChunks: the chunks are claimed through `next`; the call returns once
// `finished` reaches n. A helper touches `chunk` only after claiming a chunk below n, which
// the caller is still waiting for, so the function outlives every use. A chunk that throws
// (memory running out on a helper as on the caller) leaves its exception for the caller, and
// the chunks not begun yet are skipped: each still counts as finished.
struct Job {
  const std::function<void(int)>* chunk = nullptr;
  int n = 0;
  std::atomic<int> next{0};
  std::atomic<int> finished{0};
  std::atomic<bool> failed{false};
  std::mutex errorMutex;
  std::exception_ptr error;  // the first exception a chunk threw

  // Runs chunks until none is left; how many it claimed.
  int Work() {
    int done = 0;
    for (int i = next.fetch_add(1); i < n; i = next.fetch_add(1)) {
      ++done;
      if (failed.load(std::memory_order_relaxed)) continue;
      try {
        (*chunk)(i);
      } catch (...) {
        std::lock_guard lock(errorMutex);
        if (!error) error = std::current_exception();
        failed = true;
      }
    }
    return done;
  }
};

// Set on the helpers, and on a caller while its call runs: a call from such a thread runs
// on its own.
thread_local bool inChunks = false;

class Helpers {
 public:
  static Helpers& Instance() {
    static auto* helpers = new Helpers;  // kept until the process ends; the threads wait idle
    return *helpers;
  }

  void Run(int n, const std::function<void(int)>& chunk) {
    if (inChunks || count_ == 0) return RunHere(n, chunk);
    std::unique_lock busy(busy_, std::try_to_lock);
    if (!busy) return RunHere(n, chunk);
    inChunks = true;
    auto job = std::make_shared<Job>();
    job->chunk = &chunk;
    job->n = n;
    {
      std::lock_guard lock(mutex_);
      job_ = job;
    }
    wake_.notify_all();
    Finish(*job, job->Work());
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return job->finished.load() == n; });
    job_ = nullptr;
    inChunks = false;
    lock.unlock();
    // Every chunk is done or skipped, so nobody uses `chunk` any more: what a chunk threw
    // goes on from here, on the calling thread.
    if (job->error) std::rethrow_exception(job->error);
  }

 private:
  static void RunHere(int n, const std::function<void(int)>& chunk) {
    for (int i = 0; i < n; ++i) chunk(i);
  }

  Helpers() {
    for (int i = 1; i < Rechenfaeden(); ++i) {
      try {
        std::thread([this] { Serve(); }).detach();
        ++count_;
      } catch (const std::system_error&) {
        break;  // fewer helpers, or none: the caller does the work
      }
    }
  }

  void Serve() {
    inChunks = true;
    std::shared_ptr<Job> seen;
    for (;;) {
      std::shared_ptr<Job> job;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return job_ && job_ != seen; });
        job = seen = job_;
      }
      Finish(*job, job->Work());
    }
  }

  void Finish(Job& job, int done) {
    if (done == 0) return;
    if (job.finished.fetch_add(done) + done == job.n) {
      std::lock_guard lock(mutex_);  // the caller checks under this lock before it waits
      done_.notify_all();
    }
  }

  std::mutex busy_;  // one call at a time uses the helpers
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::shared_ptr<Job> job_;  // the call being worked on
  int count_ = 0;
};

}  // namespace

void RunChunks(int n, const std::function<void(int)>& chunk) {
  if (n <= 0) return;
  if (n == 1) {
    chunk(0);
    return;
  }
  Helpers::Instance().Run(n, chunk);
}

}  // namespace imaging
