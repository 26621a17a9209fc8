#pragma once
// The 4000 bit/s square-wave modem of the reader link, used both ways at 32000 Hz:
// 4000 Hz for a 1 bit, 8000 Hz for a 0 bit. The transmitter is the 1000 bit/s one
// scaled up and sends plain (unpadded, MAC-less) frames. The receiver is the shared
// tone receiver (bursts found against the noise floor it measures, bits decided by one
// correlator per tone, what came before a preamble thrown away); it queues one result
// record per burst, so several replies in one buffer are all kept.
//
// Receiving, for every recorded buffer: inputsample, getsamples, then GetFskData once;
// a result of 2 leaves the bytes of the burst in f2f_res().
#include "reader/link/ModemFrontEnd.h"
#include "reader/link/ToneReceiver.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace reader {

class zidiz_4k final : public modem::CommandTransmitter {
public:
  static constexpr int SampleFrequency = 32000;
  static constexpr int Commrate = 4000;
  static constexpr int Frequency1 = 4000;
  static constexpr int Frequency0 = 8000;
  // The longest frame whose signal fits the 64000-sample play buffer.
  static constexpr std::size_t kMaxFrame = 788;

  static constexpr int DSampleFrequency = 32000;
  static constexpr int DataFrequency = 4000;
  static constexpr std::size_t kInputCapacity = 8192;
  static constexpr std::size_t kQueueCapacity = 1024;
  static constexpr std::size_t kResultCapacity = 500;

  enum Decoding { WAIT = 0, DECODING = 1, DECODEOK = 2, DECODEERR = 3 };

  // The transmitter sends plain frames (GetCmdData, MakeCmd, GetPlayData).
  zidiz_4k()
      : CommandTransmitter(CommandFrameKind::Plain, kMaxFrame,
                           modem::squareWaveShape(SampleFrequency, Commrate, Frequency1, Frequency0)) {}

  // Takes one recorded buffer: 1, or 0 when it holds more than kInputCapacity samples
  // (then it is ignored and the next getsamples has nothing to process).
  int inputsample(std::span<const std::int16_t> samples) { return input_.take(samples); }
  // Processes the buffer taken last (once), queueing a record for every burst that
  // ends in it.
  void getsamples();
  // Takes the oldest queued record: returns its state, DECODEOK (the burst's bytes are
  // in f2f_res()) or DECODEERR. With nothing queued returns -1; a burst being received
  // goes on undisturbed.
  int GetFskData();
  std::span<const std::uint8_t> f2f_res() const { return std::span<const std::uint8_t>(f2f_res_.data(), f2f_res_len_); }
  int f2f_res_len() const { return static_cast<int>(f2f_res_len_); }
  int f2f_res_state() const { return f2f_res_state_; }
  // The frame check: the burst begins with a sound reply frame.
  static bool CheckMAC(std::span<const std::uint8_t> bytes) { return !CheckReplyFrame(bytes).empty(); }

private:
  void endBurst();
  void queueRecord(int state, std::span<const std::uint8_t> bytes);

  modem::SampleWindow<kInputCapacity> input_;
  modem::ToneReceiver receiver_{
      {.sampleRate = DSampleFrequency, .bitRate = DataFrequency, .mark = Frequency1, .space = Frequency0}};
  int DecodeFlag_ = WAIT;

  // Records of 2 bytes L + 1 (big-endian), 1 byte state, L bytes.
  std::array<std::uint8_t, kQueueCapacity> DecodeList_{};
  std::size_t DecodeList_len_ = 0;
  std::size_t DecodeListpos_ = 0;

  std::array<std::uint8_t, kResultCapacity> f2f_res_{};
  std::size_t f2f_res_len_ = 0;
  int f2f_res_state_ = 0;
};

}  // namespace reader
