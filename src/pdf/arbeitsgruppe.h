#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

// A few worker threads that one PDF shares for its work beside the main thread (loading line
// pictures, tracing their ink, packing and deflating images): the jobs start in the order
// they are given, each as soon as a thread is free, and their results come back through
// futures. Kept threads instead of a thread per job: each thread's heap keeps memory it has
// freed, so fewer threads hold less. When no thread can be started, every job is done on the
// calling thread as it is given.
class TArbeitsgruppe {
 public:
  // Starts up to `faeden` threads (PdfArbeiterStart before each), as many as the system gives.
  explicit TArbeitsgruppe(int faeden);
  // Runs the jobs given to the end, then ends the threads.
  ~TArbeitsgruppe();
  TArbeitsgruppe(const TArbeitsgruppe&) = delete;
  TArbeitsgruppe& operator=(const TArbeitsgruppe&) = delete;

  int Faeden() const { return int(faeden_.size()); }

  // Hands `arbeit` to the threads; an exception of the work reaches whoever takes the result.
  template <typename Fn>
  auto Gib(Fn&& arbeit) -> std::future<std::invoke_result_t<std::decay_t<Fn>&>> {
    using Ergebnis = std::invoke_result_t<std::decay_t<Fn>&>;
    auto aufgabe = std::make_shared<std::packaged_task<Ergebnis()>>(std::forward<Fn>(arbeit));
    std::future<Ergebnis> ergebnis = aufgabe->get_future();
    if (faeden_.empty()) {
      (*aufgabe)();
    } else {
      {
        std::lock_guard lock(mutex_);
        auftraege_.push_back([aufgabe] { (*aufgabe)(); });
      }
      neu_.notify_one();
    }
    return ergebnis;
  }

  // Takes the oldest job no thread has begun and does it on the calling thread; false when
  // there is none. For a caller that would otherwise only wait for the results.
  bool Hilf();

 private:
  void Arbeite();

  std::mutex mutex_;
  std::condition_variable neu_;
  std::deque<std::function<void()>> auftraege_;
  bool ende_ = false;
  std::vector<std::thread> faeden_;
};

// Called before each worker thread of a PDF is started; a test makes it throw
// std::system_error, as starting a thread does when the system has none to give. The work is
// then done on the calling thread.
inline std::function<void()> PdfArbeiterStart;
