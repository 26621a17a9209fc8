/*
 * Tests the simulated audio card reader at the level of sound samples. A command is encoded into
 * samples and played in, and the recorded answer is decoded back into frames, while the reader's
 * own lists of commands, rejections and sent replies show what it made of the signal. Two links
 * are covered: FourK, played at 32000 Hz and answered at 4000 bits per second, and Fsk, played at
 * 16000 Hz with a MAC on each command and answered at 1000. Answers have to be scripted before the
 * command is played.
 */
#include "PhoneWire.h"
#include "kit/core/Runtime.h"
#include "sim/reader/AudioCardReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

using namespace std::chrono_literals;

namespace sim {
namespace {

using testing::Bytes;

// Decodes to main 0x02, sub 0x00, a timeout of 3 and no data. The FSK test sends the same request
// as a bare payload.
const Bytes kGetKsnFrame{0x4D, 0x00, 0x06, 0x00, 0x02, 0x00, 0x03, 0x00, 0x00, 0x4A};
const Bytes kKsn{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x30};

// Drives a reader directly, as the jack would: the phone's samples in, then the
// reader's answer recorded window by window.
class ReaderOnTheWire : public ::testing::Test {
protected:
  // Moment at which the next exchange starts. Tests that send a second command move it forward
  // first, so the reader sees time running on.
  kit::TimePoint t0 = kit::RunLoop::defaultStart();

  // Plays the samples at t0 and records `seconds` from t0 in windows of `window`.
  std::vector<int16_t> exchange(AudioCardReader& reader, const std::vector<int16_t>& command, int playRate,
                                int recordRate, double seconds = 1.0, size_t window = 6401) {
    // The whole command goes in before any output is asked for, so a reply can be produced from
    // the first window on.
    reader.consume(t0, command, playRate);
    std::vector<int16_t> heard(size_t(seconds * recordRate));
    for (size_t at = 0; at < heard.size(); at += window) {
      size_t n = std::min(window, heard.size() - at);
      // The time comes from the sample index, not from adding up window lengths, so rounding to
      // whole microseconds cannot build up. The usual windows, 6401 samples at 32000 Hz and 1601
      // at 8000 Hz, are one sample longer than a whole number of 8-sample bits, so the cuts fall
      // at shifting places within a bit.
      reader.produce(t0 + kit::Duration(int64_t(at) * 1'000'000 / recordRate), std::span(heard).subspan(at, n), recordRate);
    }
    return heard;
  }
  // The MAC covers the payload alone and is added before the frame is built around both.
  static Bytes fskFrame(const Bytes& payload, const DesBlock& key) {
    auto mac = commandMac(payload, key);
    return testing::commandFrame(payload, Bytes(mac.begin(), mac.end()));
  }
  // Demands exact zeros, so even faint noise counts as an answer.
  static bool silent(const std::vector<int16_t>& x) {
    return std::all_of(x.begin(), x.end(), [](int16_t s) { return s == 0; });
  }
};

TEST_F(ReaderOnTheWire, FourKReaderAnswersTheKsnRequestAsScripted) {
  AudioCardReader reader(ReaderLink::FourK);
  reader.answer(0x02, 0x00, {{.status = 0x00, .data = kKsn}});
  auto heard = exchange(reader, testing::fourKCommand(kGetKsnFrame), 32000, 32000);

  // On failure this prints the reader's first reason for rejecting the signal, which is far more
  // use than a bare count.
  ASSERT_EQ(reader.commands().size(), 1u) << (reader.rejections().empty() ? "" : reader.rejections()[0]);
  const auto& command = reader.commands()[0].record;
  EXPECT_EQ(command.main, 0x02);
  EXPECT_EQ(command.sub, 0x00);
  EXPECT_EQ(command.timeout, 3);
  EXPECT_TRUE(command.data.empty());

  auto expected = testing::replyFrame(0x02, 0x00, 0x00, kKsn);
  EXPECT_EQ(testing::decodeReplies(heard, 32000, 4000), std::vector<Bytes>{expected});
  ASSERT_EQ(reader.sent().size(), 1u);
  // The answer starts a turnaround after the command's signal ends: 64 silent
  // samples and 203 bits of 8 samples at 32000 Hz.
  EXPECT_EQ(reader.commands()[0].at - t0, kit::Duration((64 + 203 * 8) * 1'000'000 / 32000));
  // The turnaround. The command ends 1688 samples in, at 52.75 ms, so the answer starts at 72.75
  // ms.
  EXPECT_EQ(reader.sent()[0].at - reader.commands()[0].at, 20ms);
}

TEST_F(ReaderOnTheWire, FskReaderChecksTheMacAndAnswersAtOneThousandBitsPerSecond) {
  const Bytes getKsn{0x00, 0x02, 0x00, 0x03, 0x00, 0x00};
  struct Case {
    const char* what;
    DesBlock key;
    bool answered;
  };
  const Case cases[] = {
      {"right MAC", AudioCardReader::kDefaultMacKey, true},
      {"MAC under another key", DesBlock{1, 2, 3, 4, 5, 6, 7, 8}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AudioCardReader reader(ReaderLink::Fsk);
    reader.answer(0x02, 0x00, {{.status = 0x00, .data = kKsn}});
    auto heard = exchange(reader, testing::fskCommand(fskFrame(getKsn, c.key)), 16000, 8000, 1.0, 1601);
    if (c.answered) {
      ASSERT_EQ(reader.commands().size(), 1u) << (reader.rejections().empty() ? "" : reader.rejections()[0]);
      EXPECT_EQ(testing::decodeReplies(heard, 8000, 1000),
                std::vector<Bytes>{testing::replyFrame(0x02, 0x00, 0x00, kKsn)});
    } else {
      EXPECT_TRUE(reader.commands().empty());
      // The reason is compared as exact text, which shows that the frame was decoded in full and
      // failed on its MAC, not on a damaged signal.
      EXPECT_EQ(reader.rejections(), std::vector<std::string>{"bad MAC"});
      EXPECT_TRUE(silent(heard));
    }
  }
}

TEST_F(ReaderOnTheWire, CommandsOfEveryLengthAreDecodedOnBothLinks) {
  for (size_t dataLength : {0, 1, 57, 242, 600}) {
    // The last two bytes are the data length, high byte first: 600 becomes 0x02 0x58.
    Bytes payload{0x00, 0x09, 0x22, 0x10, uint8_t(dataLength >> 8), uint8_t(dataLength)};
    // The step of 37 is odd, so the bytes run through all 256 values before repeating, and a lost
    // or shifted byte shows up in the comparison.
    for (size_t i = 0; i < dataLength; ++i) payload.push_back(uint8_t(i * 37 + 11));
    SCOPED_TRACE(dataLength);
    {
      AudioCardReader reader(ReaderLink::FourK);
      auto signal = testing::fourKCommand(testing::commandFrame(payload));
      // Long commands outlast the default second, so the recording is sized from the signal with
      // 0.1 s to spare.
      exchange(reader, signal, 32000, 32000, double(signal.size()) / 32000 + 0.1);
      ASSERT_EQ(reader.commands().size(), 1u) << (reader.rejections().empty() ? "no rejection" : reader.rejections()[0]);
      EXPECT_EQ(reader.commands()[0].record.data, Bytes(payload.begin() + 6, payload.end()));
    }
    if (dataLength > 400) continue;  // beyond what the FSK transmitter can hold
    // The FSK transmitter's phase runs on from the command before.
    for (double phase : {0.0, 1.3, 4.0}) {
      AudioCardReader reader(ReaderLink::Fsk);
      Bytes padded = payload;
      // Payloads of 248 to 251 bytes get four zero bytes more; here that is the 242-byte case, 248
      // with its header. The MAC is computed afterwards and so covers the padding. The reader must
      // still return the original data, going by the length in the header and not by the size of
      // the frame.
      if (padded.size() >= 248 && padded.size() <= 251) padded.resize(padded.size() + 4, 0);
      auto mac = commandMac(padded, AudioCardReader::kDefaultMacKey);
      auto signal = testing::fskCommand(testing::commandFrame(padded, Bytes(mac.begin(), mac.end())), phase, phase / 5);
      exchange(reader, signal, 16000, 8000, double(signal.size()) / 16000 + 0.1, 1601);
      ASSERT_EQ(reader.commands().size(), 1u) << (reader.rejections().empty() ? "no rejection" : reader.rejections()[0]);
      EXPECT_EQ(reader.commands()[0].record.data, Bytes(payload.begin() + 6, payload.end()));
    }
  }
}

TEST_F(ReaderOnTheWire, ReaderIgnoresTheOtherLink) {
  AudioCardReader fourK(ReaderLink::FourK), fsk(ReaderLink::Fsk);
  auto fskSignal = testing::fskCommand(fskFrame({0x00, 0x02, 0x00, 0x03, 0x00, 0x00}, AudioCardReader::kDefaultMacKey));
  EXPECT_TRUE(silent(exchange(fourK, fskSignal, 16000, 32000)));
  EXPECT_TRUE(silent(exchange(fsk, testing::fourKCommand(kGetKsnFrame), 32000, 8000, 1.0, 1601)));
  EXPECT_TRUE(fourK.commands().empty());
  EXPECT_TRUE(fsk.commands().empty());
  // The foreign signal is noticed and logged once, not silently dropped, yet it must produce
  // neither a command nor a sound.
  EXPECT_EQ(fourK.rejections().size(), 1u);
  EXPECT_EQ(fsk.rejections().size(), 1u);
}

TEST_F(ReaderOnTheWire, UnscriptedCommandGetsSubCodeNotRecognised) {
  AudioCardReader reader(ReaderLink::FourK);
  auto heard = exchange(reader, testing::fourKCommand(kGetKsnFrame), 32000, 32000);
  // With nothing scripted the reader still answers, with status 0xF2 and no data.
  EXPECT_EQ(testing::decodeReplies(heard, 32000, 4000), std::vector<Bytes>{testing::replyFrame(0x02, 0x00, 0xF2, {})});
}

TEST_F(ReaderOnTheWire, MisbehaviourSpoilsTheReplyAsAsked) {
  const Bytes good = testing::replyFrame(0x02, 0x00, 0x00, kKsn);
  Bytes badCheck = good;
  badCheck.back() ^= 0x5A;
  // Drops the check byte and the last data byte, then adds a check that fits what is left. The
  // frame is thus wrong in its length alone, unlike the bad check case.
  Bytes shortFrame(good.begin(), good.end() - 2);
  shortFrame.push_back(testing::xorAll(shortFrame, shortFrame.size()));
  Bytes noisy{0x6D, 0x4E, 0x01, 0xA5};
  noisy.insert(noisy.end(), good.begin(), good.end());
  struct Case {
    const char* what;
    ReplyFault fault;
    std::vector<Bytes> heard;
  };
  const Case cases[] = {
      {"none", ReplyFault::None, {good}},
      {"no answer", ReplyFault::NoAnswer, {}},
      {"bad check byte", ReplyFault::BadCheckByte, {badCheck}},
      {"short frame", ReplyFault::ShortFrame, {shortFrame}},
      {"noise before the frame", ReplyFault::NoiseBeforeFrame, {noisy}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fault can be set on a single scripted reply or on the reader as a whole, and both ways
    // must sound the same.
    for (bool perReply : {false, true}) {
      AudioCardReader reader(ReaderLink::FourK);
      if (perReply) {
        reader.answer(0x02, 0x00, {{.status = 0x00, .data = kKsn, .fault = c.fault}});
      } else {
        reader.answer(0x02, 0x00, {{.status = 0x00, .data = kKsn}});
        reader.misbehave(c.fault);
      }
      auto heard = exchange(reader, testing::fourKCommand(kGetKsnFrame), 32000, 32000);
      EXPECT_EQ(testing::decodeReplies(heard, 32000, 4000), c.heard);
    }
  }
}

TEST_F(ReaderOnTheWire, StatusSequenceComesAsSeparateRepliesAtTheirTimes) {
  AudioCardReader reader(ReaderLink::FourK);
  const Bytes card{0x62, 0x22, 0x00, 0x01};
  reader.answer(0x03, 0x00, {{.status = 0x80}, {.status = 0x00, .data = card, .delay = 300ms}});
  // The one-time answer goes before the standing one although it was set later. The first command
  // uses it up, and the second gets the two-part sequence.
  reader.answerOnce(0x03, 0x00, {{.status = 0x01}});
  auto command = testing::fourKCommand(testing::commandFrame({0x00, 0x03, 0x00, 0x40, 0x00, 0x00}));

  auto first = exchange(reader, command, 32000, 32000);
  EXPECT_EQ(testing::decodeReplies(first, 32000, 4000), std::vector<Bytes>{testing::replyFrame(0x03, 0x00, 0x01, {})});

  t0 += 2s;
  auto heard = exchange(reader, command, 32000, 32000);
  EXPECT_EQ(testing::decodeReplies(heard, 32000, 4000),
            (std::vector<Bytes>{testing::replyFrame(0x03, 0x00, 0x80, {}), testing::replyFrame(0x03, 0x00, 0x00, card)}));
  ASSERT_EQ(reader.sent().size(), 3u);
  // Entry 0 belongs to the first command, so entry 1 is the 0x80 status. Its signal lasts 2 ms and
  // then 203 bits of 250 microseconds, 52.75 ms in all.
  auto firstEnds = reader.sent()[1].at + 2ms + kit::Duration((10 * 10 + 103) * 250);
  // The delay counts from the end of the reply before and the turnaround is added to it: 300 + 20
  // ms.
  EXPECT_EQ(reader.sent()[2].at - firstEnds, 320ms);
}

TEST_F(ReaderOnTheWire, NewCommandSilencesRepliesNotYetBegun) {
  AudioCardReader reader(ReaderLink::FourK);
  reader.answer(0x02, 0x00, {{.status = 0x00, .delay = 2s}});
  auto command = testing::fourKCommand(kGetKsnFrame);
  // Fed in without recording, so the first reply is still waiting when the second command arrives
  // half a second later.
  reader.consume(t0, command, 32000);
  t0 += 500ms;
  // Two seconds from the second command cover the moment when the first reply was due, about 2.07
  // s after its own command, but stop just short of the second reply. Silence here therefore
  // proves that the first was cancelled.
  auto heard = exchange(reader, command, 32000, 32000, 2.0);
  EXPECT_EQ(testing::decodeReplies(heard, 32000, 4000).size(), 0u);
  // Only the second command's reply is still to come.
  auto later = exchange(reader, {}, 32000, 32000, 3.0);
  EXPECT_EQ(testing::decodeReplies(later, 32000, 4000).size(), 1u);
  EXPECT_EQ(reader.commands().size(), 2u);
}

}  // namespace
}  // namespace sim
