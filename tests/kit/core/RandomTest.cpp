/*
 * Checks that a seed fixes the whole sequence of a Random, that draws stay within their bounds,
 * and that queued draws are handed out before the generator's own. Tests compare two generators
 * with equal seeds, which agree only as long as both have made the same calls.
 */
#include "kit/core/Random.h"

#include <gtest/gtest.h>

#include <set>

namespace kit {
namespace {

TEST(Random, TheSameSeedRepeatsTheSameSequence) {
  Random a(2026), b(2026), c(2027);
  std::vector<int64_t> fromA, fromB, fromC;
  for (int i = 0; i < 20; ++i) {
    fromA.push_back(a.uniform(0, 1'000'000));
    fromB.push_back(b.uniform(0, 1'000'000));
    fromC.push_back(c.uniform(0, 1'000'000));
  }
  EXPECT_EQ(fromA, fromB);
  EXPECT_NE(fromA, fromC);
  // Both generators have made the same 20 draws so far, so their next unit and bytes must match as
  // well.
  EXPECT_EQ(a.unit(), b.unit());
  EXPECT_EQ(a.bytes(13), b.bytes(13));
}

TEST(Random, DrawsStayInTheirRangesAndReachBothEnds) {
  Random random(7);
  std::set<int64_t> seen;
  for (int i = 0; i < 500; ++i) {
    int64_t v = random.uniform(3, 5);
    ASSERT_GE(v, 3);
    ASSERT_LE(v, 5);
    seen.insert(v);
    double u = random.unit();
    ASSERT_GE(u, 0.0);
    ASSERT_LT(u, 1.0);
    // Bounds in reverse order are accepted and mean the range from -10 to 10.
    int64_t reversed = random.uniform(10, -10);
    ASSERT_GE(reversed, -10);
    ASSERT_LE(reversed, 10);
  }
  // Seeing exactly 3, 4 and 5 shows that both bounds can be drawn. The fixed seed makes the result
  // the same on each run.
  EXPECT_EQ(seen, (std::set<int64_t>{3, 4, 5}));
  EXPECT_EQ(random.uniform(42, 42), 42);
  random.uniform(INT64_MIN, INT64_MAX);  // the whole range: no overflow
  EXPECT_EQ(random.bytes(0).size(), 0u);
  EXPECT_EQ(random.bytes(13).size(), 13u);
}

TEST(Random, QueuedDrawsComeFirstThenTheSequenceGoesOn) {
  Random random(11), same(11);
  random.queueDraws({3, 0});
  // A second call adds behind the first, so the queue holds 3, 0, 7, 4294967295 and the last two
  // of the six draws come from the sequence.
  random.queueDraws({7, 4294967295u});
  std::vector<uint32_t> drawn;
  for (int i = 0; i < 6; ++i) drawn.push_back(random.draw32());
  EXPECT_EQ(std::vector<uint32_t>(drawn.begin(), drawn.begin() + 4), (std::vector<uint32_t>{3, 0, 7, 4294967295u}));
  // The queue takes nothing from the sequence: it carries on where it was.
  EXPECT_EQ(drawn[4], same.draw32());
  EXPECT_EQ(drawn[5], same.draw32());
  EXPECT_EQ(random.uniform(0, 1'000'000), same.uniform(0, 1'000'000));
}

}  // namespace
}  // namespace kit
