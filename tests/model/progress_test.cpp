/*
 * Tests SetzeFortschritt with WarteFortschritt as the waiter, driven by FalscheUhr. Its clock
 * moves only when the waiter sleeps, so the length of one wait and the order of its sleeps and
 * system events can be counted exactly. The cases also cover an empty caption, the value 111 and
 * values above 100. TearDown puts back an empty waiter and clears the value and caption.
 */
#include "model/progress.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// A clock that only moves when the waiter sleeps, and a log of what the waiter did.
struct FalscheUhr {
  // A 32-bit millisecond count, so a start near its top exercises the wrap.
  uint32_t jetzt;
  std::vector<char> ablauf;  // 's' sleep, 'e' system event
  std::function<uint32_t()> Uhr() {
    return [this] { return jetzt; };
  }
  std::function<void(int)> Schlaf() {
    return [this](int ms) {
      jetzt += uint32_t(ms);
      ablauf.push_back('s');
    };
  }
  std::function<void()> Ereignis() {
    return [this] { ablauf.push_back('e'); };
  }
};

class FortschrittTest : public ::testing::Test {
 protected:
  void TearDown() override {
    ProgressWaiter = [] {};
    Fortschritt = 0;
    FortschrittText.clear();
  }
};

TEST_F(FortschrittTest, EachStepLastsMoreThan55MsAlternatingSleepAndSystemEvent) {
  for (const uint32_t start : {1000u, 0xFFFFFFF0u}) {  // also across the wrap of the count
    FalscheUhr uhr{start, {}};
    ProgressWaiter = [&] { WarteFortschritt(uhr.Uhr(), uhr.Schlaf(), uhr.Ereignis()); };
    SetzeFortschritt(1, "Projekt wird berechnet...");
    EXPECT_EQ(uhr.jetzt - start, 56u) << start;  // the first tick past start + 55
    // The 112 entries are 56 sleeps of 1 ms, each followed by one system event.
    ASSERT_EQ(uhr.ablauf.size(), 112u);
    for (size_t i = 0; i < uhr.ablauf.size(); ++i)
      EXPECT_EQ(uhr.ablauf[i], i % 2 == 0 ? 's' : 'e') << i;
    EXPECT_EQ(Fortschritt, 1);
    EXPECT_EQ(FortschrittText, "Projekt wird berechnet...");
  }
}

TEST_F(FortschrittTest, EmptyTextKeepsTheCaptionAnd111ClearsAtOnce) {
  FalscheUhr uhr{0, {}};
  ProgressWaiter = [&] { WarteFortschritt(uhr.Uhr(), uhr.Schlaf(), uhr.Ereignis()); };
  SetzeFortschritt(1, "PDF wird erstellt...");
  SetzeFortschritt(42.5, "");
  EXPECT_EQ(Fortschritt, 42.5);
  EXPECT_EQ(FortschrittText, "PDF wird erstellt...");
  SetzeFortschritt(50, "Neu");
  EXPECT_EQ(FortschrittText, "Neu");

  const uint32_t vorher = uhr.jetzt;
  const size_t schritte = uhr.ablauf.size();
  // The value 111 is not stored: it clears the value and caption at once.
  SetzeFortschritt(111, "bleibt nicht");
  EXPECT_EQ(Fortschritt, 0);
  EXPECT_EQ(FortschrittText, "");
  EXPECT_EQ(uhr.jetzt, vorher);  // no wait at all
  EXPECT_EQ(uhr.ablauf.size(), schritte);
}

TEST_F(FortschrittTest, APercentageAbove100IsHeldAt100) {
  for (const double zuViel : {100.5, 136.0, 110.9, 112.0}) {
    // Each value above 100 is stored as 100, while 99.5 stays as given.
    SetzeFortschritt(zuViel, "");
    EXPECT_EQ(Fortschritt, 100) << zuViel;
  }
  SetzeFortschritt(99.5, "");
  EXPECT_EQ(Fortschritt, 99.5);
}

}  // namespace
