#include "model/saving_queue.h"

#include <algorithm>

#include "model/records.h"

void TSavingQueue::Append(Job job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  changed_.notify_all();
}

int TSavingQueue::Count() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(jobs_.size());
}

TSavingQueue::Job TSavingQueue::First() const {
  std::lock_guard lock(mutex_);
  return jobs_.empty() ? nullptr : jobs_.front();
}

bool TSavingQueue::Remove(const Job& job) {
  bool removed = false;
  {
    std::lock_guard lock(mutex_);
    auto it = std::find(jobs_.begin(), jobs_.end(), job);
    if (it != jobs_.end()) {
      jobs_.erase(it);
      removed = true;
    }
  }
  changed_.notify_all();
  return removed;
}

void TSavingQueue::Clear() {
  std::deque<Job> dropped;  // released outside the lock
  {
    std::lock_guard lock(mutex_);
    dropped.swap(jobs_);
  }
  changed_.notify_all();
}

TSavingQueue::Job TSavingQueue::BeginWrite() {
  std::lock_guard lock(mutex_);
  writing_ = jobs_.empty() ? nullptr : jobs_.front();
  return writing_;
}

void TSavingQueue::EndWrite(const Job& job) {
  {
    std::lock_guard lock(mutex_);
    auto it = std::find(jobs_.begin(), jobs_.end(), job);
    if (it != jobs_.end()) jobs_.erase(it);
    if (writing_ == job) writing_ = nullptr;
  }
  changed_.notify_all();
}

void TSavingQueue::WaitForJob(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, timeout, [&] { return !jobs_.empty() || woken_; });
  woken_ = false;
}

void TSavingQueue::Wake() {
  {
    std::lock_guard lock(mutex_);
    woken_ = true;
  }
  changed_.notify_all();
}

bool TSavingQueue::PendingLocked(const std::string& fileName) const {
  if (writing_ && writing_->FileName == fileName) return true;
  return std::any_of(jobs_.begin(), jobs_.end(),
                     [&](const Job& j) { return j && j->FileName == fileName; });
}

bool TSavingQueue::Pending(const std::string& fileName) const {
  std::lock_guard lock(mutex_);
  return PendingLocked(fileName);
}

bool TSavingQueue::WaitUntilWritten(const std::string& fileName,
                                    std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return !PendingLocked(fileName); });
}
