#pragma once
// The trace counter behind every request's number and every card payment's, kept under
// one user-defaults key. The service refuses a number it has seen, so no number may come
// twice, also after the application ended without warning; and writing the defaults
// file for every number made each request cost a write of the whole file. So numbers
// are reserved ahead in blocks, as database sequences reserve theirs: the stored value
// is the highest number reserved, written and flushed once a block, and the numbers up
// to it are handed out from memory. An application ended without warning counts on
// past its block (a gap, never a repeat); one closed cleanly gives the unused rest of
// its block back, so the next opening counts on without a gap.
//
// The request that used up a block would wait for the file. So once half of the block in
// use is taken, the next one is stored and the runtime's background queue writes the
// file; its numbers go only once that write has succeeded (or, when it has not by the
// time the block in use runs out, once that request wrote the file itself). Every
// number handed out is at most the value in the file, whenever the application is
// killed: one killed in the second half of a block counts on past the block ahead.
//
// The stored value is read as it always was, the last number that may have been used
// (decimal text; absent, empty or no count reads as 0), so a value written by an older
// build counts on from where it stood. A stored value changed by anyone else is taken
// up at the next number.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace kit {
class Defaults;
}

namespace tarnwel {

class TraceNumbers final {
public:
  // Numbers reserved by one write.
  static constexpr int64_t kBlock = 10000;

  // The user-defaults key the counter is kept under.
  explicit TraceNumbers(std::string key) : key_(std::move(key)) {}

  // The next number: 1, 2, ... with no wrap. Writes the defaults file itself only when
  // it reserves a block that was not written ahead. A block whose write failed is
  // written again at the next number, until it is safe.
  int64_t take(kit::Defaults& defaults);
  // Reserves a block now when none is held, so that the first request of a run does not
  // pay for writing the defaults file (the service context does it when it starts).
  void reserve(kit::Defaults& defaults);
  // Stores the last number taken in place of the reserved block, when the block is
  // still the stored value; not written until the defaults are (so an application that
  // is killed keeps its block). The next take() reserves a new block.
  void giveBack(kit::Defaults& defaults);

  // The defaults' change count just before and just after the counter last stored a
  // value (0, 0 before it stored any): when the two are one apart, that one change was the
  // counter's own, so a reader that keeps other values it read from the defaults can tell
  // that they still hold.
  std::pair<uint64_t, uint64_t> lastStore() const { return lastStore_; }

  // The number a stored value says may have been used last; 0 for what is no count
  // (absent, empty, negative, or so high that no block fits above it).
  static int64_t lastUsed(std::string_view stored);

private:
  // Stores the value under the key and notes the change counts around it.
  void store(kit::Defaults& defaults, std::string value);
  // Reserves the next block when none is held, or the held one is used up or no longer
  // the stored value; true when it did.
  bool reserveIfNeeded(kit::Defaults& defaults);
  // Stores the block after the one in use and has the runtime's background queue write
  // the file; nothing for defaults that are not the runtime's, or with no room above.
  void reserveAhead(kit::Defaults& defaults);

  const std::string key_;
  bool owned_ = false;      // the stored value is the block reserved here
  bool flushed_ = false;    // and the block in use reached the file
  int64_t next_ = 1;
  int64_t usable_ = 0;      // the last number of the block in use
  int64_t reserved_ = 0;    // the stored value: usable_, or the end of the block ahead
  std::string reservedText_;
  // The block end the last background write stored in the file (0: none yet). Shared
  // with the write, which may finish after this counter is gone.
  std::shared_ptr<std::atomic<int64_t>> writtenAhead_ = std::make_shared<std::atomic<int64_t>>(0);
  // The defaults the block was last seen stored in, and their change count then.
  const kit::Defaults* seenIn_ = nullptr;
  uint64_t seenAt_ = 0;
  std::pair<uint64_t, uint64_t> lastStore_{0, 0};
};

}  // namespace tarnwel
