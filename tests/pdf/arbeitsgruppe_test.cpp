#include "pdf/arbeitsgruppe.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "platform/core/pixmap.h"

namespace {

// A caller that would only wait takes the jobs no thread has begun and does them itself; a
// job's note that memory ran out stays with that job, and the caller's own note stays too.
TEST(Arbeitsgruppe, HilfDoesTheJobsNotBegunOnTheCallingThread) {
  TArbeitsgruppe gruppe(1);
  ASSERT_EQ(gruppe.Faeden(), 1);
  std::promise<void> begonnen, weiter;
  std::shared_future<void> frei = weiter.get_future().share();
  std::future<void> erste = gruppe.Gib([&begonnen, frei] {
    begonnen.set_value();
    frei.wait();
  });
  begonnen.get_future().wait();  // the only thread is busy from now on

  for (const bool eigeneNotiz : {false, true}) {
    SCOPED_TRACE(eigeneNotiz ? "the caller had a note" : "the caller had none");
    std::thread::id wo;
    std::future<int> zweite = gruppe.Gib([&wo] {
      wo = std::this_thread::get_id();
      NoteMemoryShortage();
      return 7;
    });
    TakeMemoryShortage();
    if (eigeneNotiz) NoteMemoryShortage();
    EXPECT_TRUE(gruppe.Hilf());
    EXPECT_EQ(wo, std::this_thread::get_id());
    EXPECT_EQ(zweite.get(), 7);
    EXPECT_EQ(TakeMemoryShortage(), eigeneNotiz);
    EXPECT_FALSE(gruppe.Hilf()) << "nothing is left that no thread has begun";
  }
  weiter.set_value();
  erste.get();
}

}  // namespace
