/*
 * Implements a FIFO of save jobs behind one mutex, with a running byte total and a condition
 * variable. Append, Remove, Clear, EndWrite and Wake notify every waiter after the lock is
 * released, and the waiting calls then re-check their conditions. The saving thread either takes
 * the front with BeginWrite(), or takes jobs ahead with TakeNext and confirms each with
 * BeginWrite(job) before writing. Both paths finish with EndWrite, which removes the job by
 * identity.
 */
#include "model/saving_queue.h"

#include <algorithm>

#include "model/records.h"

namespace {

// The size is pitch times height, so row padding counts: pitch 4000 and height 3000 give 12000000
// bytes. A null job or pixmap counts 0.
int64_t PictureBytes(const TSavingQueue::Job& job) {
  if (!job || !job->Pixmap) return 0;
  return int64_t(job->Pixmap->pitch) * int64_t(job->Pixmap->height);
}

}  // namespace

void TSavingQueue::Append(Job job) {
  {
    std::lock_guard lock(mutex_);
    const int64_t bytes = PictureBytes(job);
    // The size is stored with the entry, so removal subtracts exactly what was added.
    jobs_.push_back(Entry{std::move(job), bytes, false});
    bytes_ += bytes;
  }
  changed_.notify_all();
}

int TSavingQueue::Count() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(jobs_.size());
}

int64_t TSavingQueue::Bytes() const {
  std::lock_guard lock(mutex_);
  return bytes_;
}

TSavingQueue::Job TSavingQueue::First() const {
  std::lock_guard lock(mutex_);
  return jobs_.empty() ? nullptr : jobs_.front().job;
}

bool TSavingQueue::EraseLocked(const Job& job) {
  auto it = std::find_if(jobs_.begin(), jobs_.end(), [&](const Entry& e) { return e.job == job; });
  if (it == jobs_.end()) return false;
  bytes_ -= it->bytes;
  jobs_.erase(it);
  return true;
}

bool TSavingQueue::Remove(const Job& job) {
  bool removed = false;
  {
    std::lock_guard lock(mutex_);
    removed = EraseLocked(job);
  }
  changed_.notify_all();
  return removed;
}

void TSavingQueue::Clear() {
  // Entries are moved out so their pictures are released after the lock. writing_ is kept, so
  // Pending reports the file being written until EndWrite.
  std::deque<Entry> dropped;  // released outside the lock
  {
    std::lock_guard lock(mutex_);
    dropped.swap(jobs_);
    bytes_ = 0;
    failures_.clear();
  }
  changed_.notify_all();
}

TSavingQueue::Job TSavingQueue::BeginWrite() {
  std::lock_guard lock(mutex_);
  // Cleared first, so an empty queue leaves no job marked as being written.
  writing_ = nullptr;
  if (!jobs_.empty()) {
    // Marking the front taken makes TakeNext and WaitForJob skip it.
    jobs_.front().taken = true;
    writing_ = jobs_.front().job;
  }
  return writing_;
}

void TSavingQueue::EndWrite(const Job& job, bool failed) {
  {
    std::lock_guard lock(mutex_);
    // The failure is noted under the same lock as the removal.
    if (failed && job) failures_.push_back(job->FileName);
    EraseLocked(job);
    // If Clear dropped the job, EraseLocked finds nothing; writing_ is cleared only for this job.
    if (writing_ == job) writing_ = nullptr;
  }
  changed_.notify_all();
}

TSavingQueue::Job TSavingQueue::TakeNext() {
  std::lock_guard lock(mutex_);
  for (Entry& e : jobs_) {
    if (e.taken) continue;
    e.taken = true;
    return e.job;
  }
  return nullptr;
}

bool TSavingQueue::BeginWrite(const Job& job) {
  std::lock_guard lock(mutex_);
  const bool queued =
      std::any_of(jobs_.begin(), jobs_.end(), [&](const Entry& e) { return e.job == job; });
  writing_ = queued ? job : nullptr;
  return queued;
}

void TSavingQueue::WaitForJob(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // Taken jobs do not count, so a queue holding only taken jobs waits until the timeout. woken_ is
  // reset either way, so one Wake ends one wait.
  changed_.wait_for(lock, timeout, [&] {
    return woken_ ||
           std::any_of(jobs_.begin(), jobs_.end(), [](const Entry& e) { return !e.taken; });
  });
  woken_ = false;
}

void TSavingQueue::Wake() {
  {
    std::lock_guard lock(mutex_);
    woken_ = true;
  }
  changed_.notify_all();
}

bool TSavingQueue::WaitForRoom(int64_t bytes, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return bytes_ <= bytes; });
}

bool TSavingQueue::WaitForEmpty(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return jobs_.empty(); });
}

bool TSavingQueue::PendingLocked(const std::string& fileName) const {
  // writing_ is checked as well because after Clear the job being written is no longer in jobs_.
  if (writing_ && writing_->FileName == fileName) return true;
  return std::any_of(jobs_.begin(), jobs_.end(),
                     [&](const Entry& e) { return e.job && e.job->FileName == fileName; });
}

bool TSavingQueue::Holds(const Job& job) const {
  std::lock_guard lock(mutex_);
  return std::any_of(jobs_.begin(), jobs_.end(), [&](const Entry& e) { return e.job == job; });
}

bool TSavingQueue::Pending(const std::string& fileName) const {
  std::lock_guard lock(mutex_);
  return PendingLocked(fileName);
}

bool TSavingQueue::WaitUntilWritten(const std::string& fileName,
                                    std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // Uses PendingLocked because the wait already holds mutex_.
  return changed_.wait_for(lock, timeout, [&] { return !PendingLocked(fileName); });
}

std::vector<std::string> TSavingQueue::TakeFailures() {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  out.swap(failures_);
  return out;
}
