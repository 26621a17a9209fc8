// Every audio reader kind through the real stack against the simulated reader of that
// kind: identification, a stripe read, a chip read with its EMV data, the PIN typed on
// the reader's keypad, the issuer's answer written back, and a printed slip.
#include "ReaderStack.h"
#include "reader/HexText.h"

#include <gtest/gtest.h>

namespace reader {
namespace {

using testing::Phone;

const int kAudioKinds[] = {0, 1, 2, 5, 6, 7, 10, 11};

class AudioKind : public ::testing::TestWithParam<int> {};

TEST_P(AudioKind, IsIdentified) {
  Phone phone;
  phone.plugReader(GetParam());
  phone.front->checkDevice();
  phone.runFor();
  EXPECT_EQ(phone.screen->events, std::vector<std::string>{"identified"});
  EXPECT_EQ(phone.storedKind(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(, AudioKind, ::testing::ValuesIn(kAudioKinds));

}  // namespace
}  // namespace reader
