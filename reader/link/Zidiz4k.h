#pragma once
// The 4000 bit/s square-wave modem of the reader link, used both ways at 32000 Hz:
// 4000 Hz for a 1 bit, 8000 Hz for a 0 bit. The transmitter is the 1000 bit/s one
// scaled up and sends plain (unpadded, MAC-less) frames. The receiver is the 1000
// bit/s one scaled up, with a start detector that also wants a zero crossing at least
// every 30 samples, half-periods classified as they arrive, a byte assembler that
// starts afresh at every preamble, and a queue of result records between the receiver
// and the recorder, so several replies in one buffer are all kept.
//
// Receiving, for every recorded buffer: inputsample, getsamples, then GetFskData once;
// a result of 2 leaves the bytes of the burst in f2f_res().
#include "reader/link/ModemFrontEnd.h"

#include <array>
#include <cstdint>
#include <functional>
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

  static constexpr std::size_t kBitCapacity = 16000;
  static constexpr std::size_t kByteCapacity = 1024;
  static constexpr std::size_t kHalfPeriodCapacity = 4 * kBitCapacity;
  // Derived from the rates: k = 32000 / (4000 / 1000 * 8000) = 1.
  static constexpr int kScale = DSampleFrequency / (DataFrequency / 1000 * 8000);
  static constexpr int CriticalPoint = 3 * kScale;
  static constexpr int HighFPoint = (DSampleFrequency / 8000) / 2;
  static constexpr int End_CriticalPoint = 50 * kScale;
  // Appended after the last half-period of a burst that ends in a short one.
  static constexpr std::int8_t E_Terminator = End_CriticalPoint + 1;
  static constexpr int kSamplesPerBit = DSampleFrequency / DataFrequency;
  static constexpr double ThredShouldint = 500.0;
  enum Decoding { WAIT = 0, DECODING = 1, DECODEOK = 2, DECODEERR = 3 };
  enum Status { IDLE = 0, START = 1, SINGLE = 2, DELAY1 = 3 };
  enum Burst { SINGLENONE = 0, SINGLESTART = 1, SINGLEEND = 2 };

  // The transmitter sends plain frames (GetCmdData, MakeCmd, GetPlayData).
  zidiz_4k()
      : CommandTransmitter(CommandFrameKind::Plain, kMaxFrame,
                           modem::squareWaveShape(SampleFrequency, Commrate, Frequency1, Frequency0),
                           "zidiz_4k_GetCmdData") {}

  // Takes one recorded buffer: 1, or 0 when it holds more than kInputCapacity samples
  // (then it is ignored and the next getsamples has nothing to process).
  int inputsample(std::span<const std::int16_t> samples) { return x_.take(samples); }
  // Processes the buffer taken last (once), queueing a record for every burst that
  // ends in it.
  void getsamples();
  // Takes the oldest queued record (its length goes to `trace` as "datelen=..."):
  // returns its state, DECODEOK (the burst's bytes are
  // in f2f_res()) or DECODEERR. With nothing queued sets the decode flag to WAIT, puts
  // the threshold back to its floor and returns -1.
  int GetFskData();
  std::span<const std::uint8_t> f2f_res() const { return std::span<const std::uint8_t>(f2f_res_.data(), f2f_res_len_); }
  int f2f_res_len() const { return static_cast<int>(f2f_res_len_); }
  int f2f_res_state() const { return f2f_res_state_; }
  // The frame check: the burst begins with a sound reply frame.
  static bool CheckMAC(std::span<const std::uint8_t> bytes) { return !CheckReplyFrame(bytes).empty(); }
  int DecodeFlag() const { return DecodeFlag_; }
  int STATUS() const { return STATUS_; }
  double ThredShould() const { return ThredShould_; }

private:
  int decode(std::size_t n);
  void decodebyte(std::size_t k);
  void endBurst();
  // IDLE with the start counters cleared; resetDetector also resets the threshold.
  void fallBack();
  void resetDetector();
  void queueRecord(int state, std::span<const std::uint8_t> bytes);

  modem::SampleHistory<kInputCapacity> x_;
  double ThredShould_ = ThredShouldint;
  int STATUS_ = IDLE;
  int flag_ = SINGLENONE;
  int DecodeFlag_ = WAIT;
  std::size_t startPoint_ = 0;
  double ZeroPositon_ = 0;
  int delaycount_ = 0;
  int pzc_ = 0;
  // The open runs, in samples.
  long count0_ = 0;
  long count1_ = 0;
  modem::BoundedList<std::int8_t, kHalfPeriodCapacity> halfPeriods_;
  modem::BoundedList<std::uint8_t, kBitCapacity> bits_;
  modem::BoundedList<std::uint8_t, kByteCapacity> Decodebuffer_;

  // Records of 2 bytes L + 1 (big-endian), 1 byte state, L bytes.
  std::array<std::uint8_t, kQueueCapacity> DecodeList_{};
  std::size_t DecodeList_len_ = 0;
  std::size_t DecodeListpos_ = 0;

  std::array<std::uint8_t, kResultCapacity> f2f_res_{};
  std::size_t f2f_res_len_ = 0;
  int f2f_res_state_ = 0;
};

}  // namespace reader
