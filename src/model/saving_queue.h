#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct TSaving;

// The saving queue, shared by the main thread (append, count, empty) and the saving thread
// (take the next jobs, write them in order, remove each after writing). Each operation runs
// as a whole under one lock; compressing and writing happen outside it.
class TSavingQueue {
 public:
  using Job = std::shared_ptr<TSaving>;

  void Append(Job job);
  int Count() const;
  // The bytes of the pictures of every job still queued (being written included).
  int64_t Bytes() const;
  Job First() const;
  // Removes this very job if it is still queued; false when it is not (the queue was
  // emptied meanwhile), so a job queued later is never removed in its place.
  bool Remove(const Job& job);
  // Drops every waiting job and every noted failure; a job being written is finished.
  void Clear();

  // Saving thread: the first job, marked as being written (nullptr when the queue is empty),
  // and the end of its writing (removes it by identity, clears the mark). A write that
  // failed is noted for TakeFailures in the same step, so no one sees the failure while the
  // job still counts as pending, nor the job gone before its failure is noted.
  Job BeginWrite();
  void EndWrite(const Job& job, bool failed = false);
  // Saving thread, for compressing ahead: the first job not taken yet, now marked taken
  // (it stays queued); nullptr when every job is taken.
  Job TakeNext();
  // Saving thread: marks this taken job as being written; false when it is no longer
  // queued (the queue was emptied since), so its file must not be written.
  bool BeginWrite(const Job& job);
  // Waits up to `timeout` for a job to be appended or for Wake().
  void WaitForJob(std::chrono::milliseconds timeout);
  void Wake();
  // Waits up to `timeout` until the queue holds at most `bytes`; whether it does.
  bool WaitForRoom(int64_t bytes, std::chrono::milliseconds timeout);
  // Waits up to `timeout` until the queue is empty; whether it is.
  bool WaitForEmpty(std::chrono::milliseconds timeout);

  // Whether this very job is still queued (not dropped by emptying the queue).
  bool Holds(const Job& job) const;
  // Whether a job for this file is queued or being written.
  bool Pending(const std::string& fileName) const;
  // Waits until no job for this file is queued or being written; false on timeout.
  bool WaitUntilWritten(const std::string& fileName, std::chrono::milliseconds timeout);

  // Main thread: the files whose write failed (EndWrite) since the last call, in the order
  // they failed.
  std::vector<std::string> TakeFailures();

 private:
  struct Entry {
    Job job;
    int64_t bytes = 0;
    bool taken = false;
  };

  bool PendingLocked(const std::string& fileName) const;
  // Removes the entry of this job; whether it was there.
  bool EraseLocked(const Job& job);

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Entry> jobs_;
  int64_t bytes_ = 0;
  Job writing_;
  bool woken_ = false;
  std::vector<std::string> failures_;
};
