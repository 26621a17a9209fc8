// The lines a person types, from a pipe: whole lines as they come, never a wait for one,
// and a wake once something can be read.
#include "kit/testing/ConsoleInput.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <future>
#include <string>
#include <thread>

namespace kit::testing {
namespace {

class ConsoleInputTest : public ::testing::Test {
protected:
  // The input goes first, while the descriptor it reads from is still open; an end set to -1 is
  // skipped.
  ~ConsoleInputTest() override {
    input.reset();
    for (int end : ends)
      if (end >= 0) ::close(end);
  }
  void type(const std::string& text) {
    ASSERT_EQ(::write(ends[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  void closeWriting() {
    ::close(ends[1]);
    // Keeps the destructor from closing the same number twice, which could by then belong to
    // another descriptor.
    ends[1] = -1;
  }

  static std::array<int, 2> openPipe() {
    int made[2] = {-1, -1};
    EXPECT_EQ(::pipe(made), 0);
    return {made[0], made[1]};
  }

  // Must stay declared before input, whose initializer reads ends[0].
  std::array<int, 2> ends = openPipe();
  std::unique_ptr<ConsoleInput> input = ConsoleInput::fromDescriptor(ends[0]);
};

TEST_F(ConsoleInputTest, HandsOverWholeLinesAsTheyCome) {
  EXPECT_EQ(input->take(), std::nullopt) << "nothing typed yet: no wait";
  type("tap 1\ntap");
  EXPECT_EQ(input->take(), "tap 1");
  EXPECT_EQ(input->take(), std::nullopt) << "half a line stays until its end comes";
  EXPECT_EQ(input->pending(), "tap");
  EXPECT_FALSE(input->echoedHere()) << "a pipe is no terminal: nothing is echoed";
  // Completes the waiting "tap" into "tap 2\r", as only the newline is dropped; the second newline
  // gives an empty line, which differs from nullopt.
  type(" 2\r\n\n");
  EXPECT_EQ(input->take(), "tap 2\r");
  EXPECT_EQ(input->take(), "");
  type("quit");
  closeWriting();
  EXPECT_FALSE(input->ended());
  EXPECT_EQ(input->take(), "quit") << "the end finishes the last line";
  EXPECT_EQ(input->take(), std::nullopt);
  EXPECT_TRUE(input->ended());
}

TEST_F(ConsoleInputTest, HandsOverALineWithoutEndOnceItIsVeryLong) {
  const std::string flood(70 * 1024, 'a');
  // A pipe may hold less than 70 KiB, so this write can block until the loop below reads.
  std::thread writer([&] { type(flood); });
  std::string got;
  // Each piece replaces got, so the loop ends only when a single take() hands over at least 64
  // KiB.
  while (got.size() < 64 * 1024)
    if (auto line = input->take()) got = *line;
  writer.join();
  EXPECT_EQ(got, std::string(64 * 1024, 'a'));
}

TEST_F(ConsoleInputTest, WakesOnceSomethingCanBeReadAndNotAfterTheWakeIsTakenBack) {
  std::promise<void> woke;
  // The test thread blocks in wait(), so the wake must come from another thread, and once only: a
  // second set_value() throws.
  input->wakeWhenReadable([&] { woke.set_value(); });
  type("tap 3\n");
  woke.get_future().wait();
  EXPECT_EQ(input->take(), "tap 3");

  input->wakeWhenReadable([] { ADD_FAILURE() << "a wake taken back"; });
  // The pipe is empty here, so the wake is withdrawn before "tap 4" could set it off.
  input->wakeWhenReadable(nullptr);
  type("tap 4\n");
  input.reset();
}

}  // namespace
}  // namespace kit::testing
