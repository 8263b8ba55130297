/*
 * Checks the process helpers: a started thread receives its string argument, sleeping agrees with
 * the millisecond ticks, and the program folder can be made current. Calls to the user-facing
 * services go to whichever backend is set, and to a default scripted one when none is.
 */
#include "platform/core/system.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <mutex>

#include "platform/core/services.h"

namespace {

TEST(System, ThreadSleepAndTicks) {
  std::atomic<int> state{0};
  std::string seen;
  std::mutex m;
  StartThread(
      [&](const std::string& data) {
        std::lock_guard lock(m);
        seen = data;
        state = 1;
      },
      "daten");
  // Polls for up to 5 s. Casting the difference of two uint32_t ticks to int32_t keeps the elapsed
  // time right even across a wraparound of the counter.
  const uint32_t start = MillisecondTicks();
  while (state == 0 && int32_t(MillisecondTicks() - start) < 5000) SleepMillis(1);
  ASSERT_EQ(state, 1);
  {
    std::lock_guard lock(m);
    EXPECT_EQ(seen, "daten");
  }
  const uint32_t before = MillisecondTicks();
  SleepMillis(20);
  const int32_t elapsed = int32_t(MillisecondTicks() - before);
  EXPECT_GE(elapsed, 20);
  EXPECT_LT(elapsed, 2000);
  EXPECT_GT(CurrentUnixTime(), 1600000000);
}

TEST(System, ProgramFolderBecomesCurrent) {
  const std::filesystem::path before = std::filesystem::current_path();
  const std::string folder = ProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_TRUE(std::filesystem::exists(folder + "/test_platform_core"));
  ASSERT_EQ(MakeProgramFolderCurrent(), 1);
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(folder));
  // Restores the old folder so that later tests see the usual current path.
  std::filesystem::current_path(before);
}

TEST(Services, ScriptedBackendAnswersFromQueues) {
  ScriptedServices s;
  SetServicesBackend(&s);
  s.confirmAnswers = {1};
  s.pathAnswers = {"/tmp/x.pdf"};
  EXPECT_EQ(NotifyUser("Hallo"), 1);
  EXPECT_EQ(ConfirmUser("Sicher?"), 1);
  EXPECT_EQ(ConfirmUser("Noch einmal?"), 0);  // queue empty
  EXPECT_EQ(RequestFilePath("PDF speichern", "PDF:pdf", 1, ""), "/tmp/x.pdf");
  EXPECT_EQ(RequestFilePath("Wähle", "Image Files:png", 0, ""), "");
  EXPECT_EQ(OpenUrlOrFile("/tmp/x.pdf"), 1);
  SetPointer(Pointer::Wait);
  EXPECT_EQ(s.pointer, Pointer::Wait);
  // Each call is logged as its kind and argument; the pointer is logged by its numeric value.
  EXPECT_EQ(s.calls, (std::vector<std::string>{"Notify:Hallo", "Confirm:Sicher?",
                                               "Confirm:Noch einmal?", "Request:PDF speichern",
                                               "Request:Wähle", "Open:/tmp/x.pdf", "Pointer:3"}));
  // With the backend cleared, calls go to the default scripted backend, and the earlier one
  // records nothing more.
  SetServicesBackend(nullptr);
  NotifyUser("default");
  EXPECT_EQ(DefaultScriptedServices().calls.back(), "Notify:default");
  EXPECT_EQ(s.calls.size(), 7u);
}

}  // namespace
