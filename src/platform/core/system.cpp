/*
 * Wraps standard thread and clock calls and POSIX path calls: detached threads, sleeping, a
 * wrapping millisecond count, Unix time and the folder of the running program file.
 */
#include "platform/core/system.h"

#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <system_error>
#include <thread>

void StartThread(std::function<void(const std::string&)> entry, const std::string& data) {
  try {
    std::thread([entry = std::move(entry), data] { entry(data); }).detach();
  } catch (const std::system_error& e) {
    std::fprintf(stderr, "StartThread: %s\n", e.what());
  }
}

void SleepMillis(int ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

uint32_t MillisecondTicks() {
  using namespace std::chrono;
  const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  // Keeps the low 32 bits, so the count wraps after about 49.7 days.
  return static_cast<uint32_t>(static_cast<uint64_t>(ms));
}

int64_t CurrentUnixTime() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

std::string ProgramFolder() {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "";
  std::string path(buf, size_t(n));
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  // A program file directly under the root, such as "/prog", gives "/" rather than "".
  return slash == 0 ? "/" : path.substr(0, slash);
}

int MakeProgramFolderCurrent() {
  const std::string folder = ProgramFolder();
  // 1 only when the folder was found and chdir succeeded.
  return !folder.empty() && ::chdir(folder.c_str()) == 0 ? 1 : 0;
}
