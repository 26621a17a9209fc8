#pragma once
// What a simulated card reader answers, whatever link it is on: a script of
// (main code, sub code) -> replies, each reply a status and data sent a while after
// the command or after the reply before it, possibly spoilt on purpose.
#include "kit/core/Time.h"
#include "sim/reader/ReaderFrame.h"

#include <cstdint>
#include <deque>
#include <map>
#include <utility>
#include <vector>

namespace sim {

enum class ReplyFault {
  None,
  NoAnswer,          // the reply is not sent
  BadCheckByte,      // the check byte is wrong
  NoiseBeforeFrame,  // bytes of noise run straight into the reply
  ShortFrame,        // the last reply byte before the check byte is missing; the check byte fits what is sent
};

struct ReaderReply {
  uint8_t status = 0x00;
  std::vector<uint8_t> data{};
  // Waited after the command (first reply) or after the reply before, on top of the
  // reader's turnaround.
  kit::Duration delay{};
  ReplyFault fault = ReplyFault::None;
};

// A command the reader took.
struct ReaderCommand {
  kit::TimePoint at;  // when it was complete
  CommandRecord record;
};

// A reply the reader sent (or meant to: NoAnswer replies are listed too).
struct ReaderSent {
  kit::TimePoint at;  // when it starts
  std::vector<uint8_t> frame;  // the frame bytes as sent, faults included
  ReplyFault fault = ReplyFault::None;
};

class ReplyScript final {
public:
  // The replies to every (main, sub) command from now on.
  void answer(uint8_t main, uint8_t sub, std::vector<ReaderReply> replies) {
    standing_[{main, sub}] = std::move(replies);
  }
  // The replies to the next such command only; later ones fall back to answer().
  void answerOnce(uint8_t main, uint8_t sub, std::vector<ReaderReply> replies) {
    once_[{main, sub}].push_back(std::move(replies));
  }
  // The reply to a command without a script: status F2 (sub code not recognised).
  void setUnscriptedReply(ReaderReply reply) { unscripted_ = std::move(reply); }

  // The replies to a command just taken (a one-time answer is used up).
  std::vector<ReaderReply> repliesFor(uint8_t main, uint8_t sub) {
    auto once = once_.find({main, sub});
    if (once != once_.end() && !once->second.empty()) {
      auto replies = std::move(once->second.front());
      once->second.pop_front();
      return replies;
    }
    auto standing = standing_.find({main, sub});
    if (standing != standing_.end()) return standing->second;
    return {unscripted_};
  }

private:
  ReaderReply unscripted_{.status = 0xF2};
  std::map<std::pair<uint8_t, uint8_t>, std::vector<ReaderReply>> standing_;
  std::map<std::pair<uint8_t, uint8_t>, std::deque<std::vector<ReaderReply>>> once_;
};

}  // namespace sim
