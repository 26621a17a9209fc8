#pragma once
// A card reader on the far end of the virtual audio jack. It listens on one link:
// 4000 bit/s square-wave commands answered at 4000 bit/s, or 1200-baud FSK commands
// (each with a MAC, which it checks) answered at 1000 bit/s. Anything else it hears
// it ignores, as a reader of the other kind would. It answers each command from a
// script of (main code, sub code) -> replies, each reply a status and data sent a
// while after the command or after the reply before it. It can misbehave on purpose:
// stay silent, spoil the check byte, send noise before the frame or cut the frame.
#include "kit/core/Time.h"
#include "kit/media/AudioPeer.h"
#include "sim/reader/ReaderCrypto.h"
#include "sim/reader/ReaderFrame.h"
#include "sim/reader/ReaderModem.h"
#include "sim/reader/ReplyScript.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sim {

enum class ReaderLink {
  FourK,  // 4000 bit/s both ways, at 32000 Hz
  Fsk,    // 1200-baud FSK commands with a MAC; replies at 1000 bit/s
};

class AudioCardReader final : public kit::AudioPeer {
public:
  // The MAC key every reader shares with the phone unless another is set.
  static constexpr DesBlock kDefaultMacKey{0x5A, 0x3C, 0x96, 0xE1, 0x27, 0xB4, 0x4B, 0xD8};

  explicit AudioCardReader(ReaderLink link) : link_(link) {}

  ReaderLink link() const { return link_; }

  // The replies to every (main, sub) command from now on.
  void answer(uint8_t main, uint8_t sub, std::vector<ReaderReply> replies) {
    script_.answer(main, sub, std::move(replies));
  }
  // The replies to the next such command only; later ones fall back to answer().
  void answerOnce(uint8_t main, uint8_t sub, std::vector<ReaderReply> replies) {
    script_.answerOnce(main, sub, std::move(replies));
  }
  // The reply to a command without a script: status F2 (sub code not recognised).
  void setUnscriptedReply(ReaderReply reply) { script_.setUnscriptedReply(std::move(reply)); }

  // Spoils every reply from now on (None behaves again); a reply's own fault wins.
  void misbehave(ReplyFault fault) { fault_ = fault; }
  void setNoise(std::vector<uint8_t> bytes) { noise_ = std::move(bytes); }
  void setMacKey(const DesBlock& key) { macKey_ = key; }
  // The pause between hearing the end of a command and answering (at least 5 ms).
  void setTurnaround(kit::Duration d) { turnaround_ = std::max(d, kMinTurnaround); }
  void setSignalLevel(int level) { shape_.level = level; }

  const std::vector<ReaderCommand>& commands() const { return commands_; }
  // Why each burst heard was not taken as a command.
  const std::vector<std::string>& rejections() const { return rejections_; }
  const std::vector<ReaderSent>& sent() const { return sent_; }

  // A command was taken (before its replies are scheduled).
  std::function<void(const ReaderCommand&)> onCommand;

  void consume(kit::TimePoint at, std::span<const int16_t> samples, int sampleRate) override;
  void produce(kit::TimePoint at, std::span<int16_t> out, int sampleRate) override;

private:
  static constexpr kit::Duration kMinTurnaround{5000};
  // A burst ends after this much quiet; shorter than any turnaround.
  static constexpr kit::Duration kEndOfBurst{3000};
  static constexpr int kQuietLevel = 1000;
  // Noise that decodes as bytes, beginning with a reply frame marker.
  static constexpr std::array<uint8_t, 4> kDefaultNoise{0x6D, 0x4E, 0x01, 0xA5};
  // Longer bursts are not commands (the longest command frame takes under 4 s).
  static constexpr size_t kMaxBurstSeconds = 8;

  struct Utterance {
    kit::TimePoint start;
    kit::Duration length;
    std::vector<uint8_t> junk;
    std::vector<uint8_t> frame;
    std::map<int, std::vector<int16_t>> signal;  // by sample rate
    // Where the next window of each rate continues: its time and sample index, so
    // that windows whose times were rounded to microseconds join without a seam.
    std::map<int, std::pair<kit::TimePoint, int64_t>> cursor;
  };

  void endBurst();
  void take(const CommandRecord& record, kit::TimePoint end);
  kit::Duration lengthOf(size_t junkBytes, size_t frameBytes) const;
  const LinkTones& replyTones() const { return link_ == ReaderLink::FourK ? kFourKTones : kThousandTones; }
  const LinkTones& commandTones() const { return link_ == ReaderLink::FourK ? kFourKTones : kFskTones; }

  const ReaderLink link_;
  DesBlock macKey_ = kDefaultMacKey;
  kit::Duration turnaround_{20000};
  SquareWaveShape shape_{.leadingSilence = link_ == ReaderLink::FourK ? kit::Duration(2000) : kit::Duration(4000)};
  ReplyFault fault_ = ReplyFault::None;
  std::vector<uint8_t> noise_{kDefaultNoise.begin(), kDefaultNoise.end()};
  ReplyScript script_;

  // The burst being heard.
  bool hearing_ = false;
  std::vector<int16_t> burst_;
  int burstRate_ = 0;
  kit::TimePoint burstStart_;
  size_t loudEnd_ = 0;          // samples of the burst up to its last loud one
  kit::TimePoint heardUntil_;   // end of the last samples heard

  std::vector<Utterance> speaking_;
  std::vector<ReaderCommand> commands_;
  std::vector<std::string> rejections_;
  std::vector<ReaderSent> sent_;
};

}  // namespace sim
