#include "tarnwel/service/TraceNumbers.h"

#include "kit/core/Defaults.h"
#include "kit/core/Runtime.h"
#include "tarnwel/service/TextNumbers.h"

#include <limits>

namespace tarnwel {

namespace {

// A count from which a whole block still fits in the integer range, else 0. Adding one
// to a negative stored value would send a number with a minus sign ("-00004"), and to
// one near the integer's end would overflow; either starts again at 1 instead.
int64_t withRoomForABlock(int64_t last) {
  return last >= 0 && last <= std::numeric_limits<int64_t>::max() - TraceNumbers::kBlock ? last : 0;
}

}  // namespace

int64_t TraceNumbers::lastUsed(std::string_view stored) { return withRoomForABlock(leadingInteger(stored)); }

void TraceNumbers::store(kit::Defaults& defaults, std::string value) {
  const uint64_t before = defaults.changes();
  defaults.setString(key_, std::move(value));
  lastStore_ = {before, defaults.changes()};
}

bool TraceNumbers::reserveIfNeeded(kit::Defaults& defaults) {
  // While nothing in the defaults changed since the block was last seen stored, it still
  // is: a request does not look the value up again.
  const bool unchanged = owned_ && seenIn_ == &defaults && seenAt_ == defaults.changes();
  const bool ours = unchanged || (owned_ && defaults.string(key_) == reservedText_);
  if (ours) {
    seenIn_ = &defaults;
    seenAt_ = defaults.changes();
    if (next_ <= usable_) return false;
    if (usable_ < reserved_) {
      // The block stored ahead: its numbers go once the file holds it, which it does
      // when its background write succeeded; else this request writes the file now.
      usable_ = reserved_;
      flushed_ = writtenAhead_->load(std::memory_order_acquire) == reserved_ || defaults.synchronize();
      return true;
    }
  }
  // The first block of this run, a block used up, or a stored value someone else wrote:
  // reserve the block after the last number that may have been used.
  const int64_t last = ours ? withRoomForABlock(reserved_) : lastUsed(defaults.string(key_));
  next_ = last + 1;
  usable_ = reserved_ = last + kBlock;
  reservedText_ = std::to_string(reserved_);
  store(defaults, reservedText_);
  owned_ = true;
  seenIn_ = &defaults;
  seenAt_ = defaults.changes();
  flushed_ = defaults.synchronize();
  return true;
}

void TraceNumbers::reserveAhead(kit::Defaults& defaults) {
  // With no room for a block above this one, the request that uses it up starts again
  // at 1 as it always did. Only the runtime's own defaults outlive its queues' work.
  if (withRoomForABlock(reserved_) != reserved_) return;
  if (!kit::Runtime::exists() || &kit::Runtime::current().defaults() != &defaults) return;
  reserved_ += kBlock;
  reservedText_ = std::to_string(reserved_);
  store(defaults, reservedText_);
  seenAt_ = defaults.changes();
  // True from synchronize() means every change made before the call is in the file,
  // the block ahead included (written by this call or by an earlier one).
  kit::Defaults* stored = &defaults;
  kit::Runtime::current().globalQueue().async([stored, written = writtenAhead_, block = reserved_] {
    if (stored->synchronize()) written->store(block, std::memory_order_release);
  });
}

void TraceNumbers::reserve(kit::Defaults& defaults) { reserveIfNeeded(defaults); }

int64_t TraceNumbers::take(kit::Defaults& defaults) {
  if (!reserveIfNeeded(defaults)) {
    if (!flushed_) {
      flushed_ = defaults.synchronize();
    } else if (usable_ == reserved_ && usable_ - next_ < kBlock / 2) {
      reserveAhead(defaults);
    }
  }
  return next_++;
}

void TraceNumbers::giveBack(kit::Defaults& defaults) {
  if (!owned_ || defaults.string(key_) != reservedText_) return;
  store(defaults, std::to_string(next_ - 1));
  owned_ = false;
}

}  // namespace tarnwel
