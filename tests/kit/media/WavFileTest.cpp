/*
 * Checks that 16-bit mono clips come back unchanged from WAV files, whether written whole or in
 * pieces, that malformed bytes are refused with a reason, and that the virtual jack can record to
 * such files and play clips read from them. Most tests build a clip with a shared generator, pass
 * it through the encoder or writer and compare the parsed result with the original, sample rate
 * included. The jack test runs an output and an input queue on a runtime whose clock it advances
 * by hand. Each test works in a temporary directory that is removed afterwards.
 */
#include "AudioTestSupport.h"
#include "kit/core/Runtime.h"
#include "kit/media/AudioInputQueue.h"
#include "kit/media/AudioOutputQueue.h"
#include "kit/media/AudioSession.h"
#include "kit/media/WavFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

using namespace std::chrono_literals;

namespace kit {
namespace {

namespace fs = std::filesystem;

class WavFileTest : public ::testing::Test {
protected:
  // The process id and test name keep tests that run at the same time, in one process or several,
  // out of each other's files.
  fs::path dir = fs::temp_directory_path() / ("tarnwel-wav-" + std::to_string(::getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override { fs::remove_all(dir); }
};

// Samples that jump across the whole 16-bit range, so lost, swapped or shifted ones show up:
// -32768, -24849, -16930 and so on, wrapping from 30584 at index 8 to -27033 at index 9. As 7919
// is odd, no value repeats within 65536 samples.
PcmClip sweep(int rate, size_t n) {
  PcmClip clip{rate, std::vector<int16_t>(n)};
  for (size_t i = 0; i < n; ++i) clip.samples[i] = int16_t(int(i * 7919 % 65536) - 32768);
  return clip;
}

TEST_F(WavFileTest, ClipsSurviveTheRoundTripWholeAndStreamed) {
  auto clip = sweep(32000, 1001);
  ASSERT_TRUE(writeWav(dir / "whole.wav", clip));
  EXPECT_EQ(readWav(dir / "whole.wav"), clip);
  EXPECT_EQ(fs::file_size(dir / "whole.wav"), 44u + 2002u);

  WavWriter writer;
  ASSERT_TRUE(writer.open(dir / "stream.wav", 32000));
  ASSERT_TRUE(writer.append(std::span(clip.samples).first(500)));
  // Readable while still being written.
  auto partial = readWav(dir / "stream.wav");
  // An assertion, not an expectation, because the next line dereferences the result.
  ASSERT_TRUE(partial);
  EXPECT_EQ(partial->samples.size(), 500u);
  ASSERT_TRUE(writer.append(std::span(clip.samples).subspan(500)));
  writer.close();
  EXPECT_EQ(readWav(dir / "stream.wav"), clip);

  std::string error;
  EXPECT_FALSE(readWav(dir / "missing.wav", &error));
  EXPECT_FALSE(error.empty());
}

TEST_F(WavFileTest, FilesThatAreNot16BitMonoPcmAreRefusedWithAReason) {
  const auto good = encodeWav(sweep(8000, 10));
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> spoil;
  };
  // The good file is a 44-byte header and 20 bytes of samples. The odd-size case declares 19 bytes
  // and also drops one, so size and content agree and only the oddness is left to refuse. The
  // cut-short case keeps the declared 20 with 17 present. Cutting to 36 bytes leaves the format
  // chunk whole but nothing after it.
  const Case cases[] = {
      {"not RIFF", [](auto& b) { b[0] = 'X'; }},
      {"float samples", [](auto& b) { b[20] = 3; }},
      {"stereo", [](auto& b) { b[22] = 2; }},
      {"8-bit", [](auto& b) { b[34] = 8; }},
      {"data cut short", [](auto& b) { b.resize(b.size() - 3); }},
      {"odd data size", [](auto& b) { b[40] = 19; b.resize(b.size() - 1); }},
      {"no data chunk", [](auto& b) { b.resize(36); }},
      {"data before format", [](auto& b) { std::memcpy(&b[12], "data", 4); }},
      {"too short", [](auto& b) { b.resize(8); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto bytes = good;
    c.spoil(bytes);
    std::string error;
    EXPECT_FALSE(parseWav(bytes, &error));
    EXPECT_FALSE(error.empty());
  }
}

TEST_F(WavFileTest, UnknownChunksAreSkippedWithTheirPadding) {
  auto clip = sweep(16000, 4);
  auto good = encodeWav(clip);
  // A 3-byte "LIST" chunk (padded to 4) between the format and data chunks.
  std::vector<uint8_t> bytes(good.begin(), good.begin() + 36);
  // The size field says 3, without the padding byte. A reader that skipped only 3 would look for
  // the data chunk one byte early, at the zero.
  const uint8_t list[] = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
  bytes.insert(bytes.end(), std::begin(list), std::end(list));
  bytes.insert(bytes.end(), good.begin() + 36, good.end());
  EXPECT_EQ(parseWav(bytes), clip);
}

TEST_F(WavFileTest, JackCapturesBothDirectionsAndPlaysClipsIntoThem) {
  Runtime runtime;
  auto audio = AudioSession::create();
  audio->setCategory(AudioCategory::PlayAndRecord);
  auto device = std::make_shared<testing::TapeDevice>();
  device->voice = [](uint64_t n) { return int16_t(n); };
  audio->jack().plug(JackAccessory::HeadsetWithMicrophone, device);
  EXPECT_FALSE(audio->jack().captureInput(dir / "no-such-dir" / "x.wav"));
  ASSERT_TRUE(audio->jack().captureOutput(dir / "played.wav"));
  ASSERT_TRUE(audio->jack().captureInput(dir / "recorded.wav"));

  auto out = AudioOutputQueue::create(AudioFormat::pcm16Mono(16000));
  auto& buffer = *out->allocateBuffer(320);
  auto tone = sweep(16000, 320);
  std::copy(tone.samples.begin(), tone.samples.end(), buffer.samples().begin());
  buffer.setFrameCount(320);
  out->enqueue(buffer);
  out->start();

  // A clip read from a file is mixed into what is recorded.
  ASSERT_TRUE(writeWav(dir / "into.wav", PcmClip{8000, std::vector<int16_t>(100, 1000)}));
  audio->jack().playIntoInput(*readWav(dir / "into.wav"));
  std::vector<int16_t> recorded;
  auto in = AudioInputQueue::create(AudioFormat::pcm16Mono(8000));
  in->onBufferRecorded = [&](AudioInputQueue&, AudioBuffer& b, TimePoint, size_t) {
    recorded.assign(b.frames().begin(), b.frames().end());
  };
  // 400 frames at 8000 Hz last 50 ms, so the 60 ms advance fills the buffer. The callback does not
  // queue it again, so one buffer is all that gets recorded and the capture must match it exactly.
  in->enqueue(*in->allocateBuffer(400));
  in->start();
  runtime.advance(60ms);
  audio->jack().endCaptures();

  EXPECT_EQ(readWav(dir / "played.wav"), tone);
  ASSERT_EQ(recorded.size(), 400u);
  // The device speaks 0, 1, 2 and so on, and the clip adds 1000 to the first 100 samples: 0 +
  // 1000, 99 + 1000, then plain 100 once the clip has ended.
  EXPECT_EQ(recorded[0], 1000);
  EXPECT_EQ(recorded[99], 1099);
  EXPECT_EQ(recorded[100], 100);
  EXPECT_EQ(readWav(dir / "recorded.wav"), (PcmClip{8000, recorded}));

  // A file played to the device reaches it as if the phone had played it.
  device->heard.clear();
  audio->jack().playToDevice(*readWav(dir / "played.wav"));
  // Heard without advancing the clock, as one block stamped with the current time.
  ASSERT_EQ(device->heard.size(), 1u);
  EXPECT_EQ(device->heard[0].samples, tone.samples);
  EXPECT_EQ(device->heard[0].at, runtime.now());
}

}  // namespace
}  // namespace kit
