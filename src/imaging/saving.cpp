#include "imaging/saving.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/core/system.h"

namespace {

std::atomic<bool> threadRunning{false};
std::mutex threadMutex;  // guards saverThread
std::thread saverThread;

}  // namespace

void SpeichereImHintergrund(PixmapPtr picture, const std::string& fileName) {
  auto job = std::make_shared<TSaving>();
  job->Pixmap = std::move(picture);
  job->FileName = fileName;
  SleepMillis(1);
  TSaving::Liste.Append(std::move(job));
  SleepMillis(1);
}

bool SpeicherePngSicher(const TPixmap& picture, const std::string& fileName) {
  const std::string temp = fileName + ".tmp";
  std::error_code ec;
  if (!SavePixmapPng(picture, temp, 5)) {
    std::filesystem::remove(temp, ec);
    std::fprintf(stderr, "Bild nicht gespeichert: %s\n", fileName.c_str());
    return false;
  }
  std::filesystem::rename(temp, fileName, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    std::fprintf(stderr, "Bild nicht gespeichert: %s\n", fileName.c_str());
    return false;
  }
  return true;
}

void SpeicherThread(const std::string& /*data*/) {
  threadRunning = true;
  for (;;) {
    if (const auto job = TSaving::Liste.BeginWrite()) {
      const auto& pic = job->Pixmap;
      if (pic && pic->width > 1 && pic->height > 1) SpeicherePngSicher(*pic, job->FileName);
      TSaving::Liste.EndWrite(job);
      continue;
    }
    if (SpeicherStopp.load() == 1) break;
    TSaving::Liste.WaitForJob(std::chrono::milliseconds(100));
  }
  threadRunning = false;
}

void StarteSpeicherThread() {
  std::lock_guard lock(threadMutex);
  if (saverThread.joinable()) return;
  SpeicherStopp = 0;
  threadRunning = true;  // before the thread runs, so waiters see it at once
  saverThread = std::thread(SpeicherThread, std::string());
}

void StoppeSpeicherThread() {
  std::lock_guard lock(threadMutex);
  SpeicherStopp = 1;
  TSaving::Liste.Wake();
  if (saverThread.joinable()) saverThread.join();
}

bool SpeicherThreadLaeuft() { return threadRunning.load(); }

bool WarteAufDatei(const std::string& fileName) {
  while (TSaving::Liste.Pending(fileName)) {
    if (!threadRunning.load()) return false;
    TSaving::Liste.WaitUntilWritten(fileName, std::chrono::milliseconds(100));
  }
  return true;
}
