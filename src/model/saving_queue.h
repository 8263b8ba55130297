#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

struct TSaving;

// The saving queue, shared by the main thread (append, count, empty) and the saving thread
// (first job, remove it after writing). Each operation runs as a whole under one lock; the
// writing itself happens outside it.
class TSavingQueue {
 public:
  using Job = std::shared_ptr<TSaving>;

  void Append(Job job);
  int Count() const;
  Job First() const;
  // Removes this very job if it is still queued; false when it is not (the queue was
  // emptied meanwhile), so a job queued later is never removed in its place.
  bool Remove(const Job& job);
  // Drops every waiting job; a job being written is finished by the saving thread.
  void Clear();

  // Saving thread: the first job, marked as being written (nullptr when the queue is empty),
  // and the end of its writing (removes it by identity, clears the mark).
  Job BeginWrite();
  void EndWrite(const Job& job);
  // Waits up to `timeout` for a job to be appended or for Wake().
  void WaitForJob(std::chrono::milliseconds timeout);
  void Wake();

  // Whether a job for this file is queued or being written.
  bool Pending(const std::string& fileName) const;
  // Waits until no job for this file is queued or being written; false on timeout.
  bool WaitUntilWritten(const std::string& fileName, std::chrono::milliseconds timeout);

 private:
  bool PendingLocked(const std::string& fileName) const;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> jobs_;
  Job writing_;
  bool woken_ = false;
};
