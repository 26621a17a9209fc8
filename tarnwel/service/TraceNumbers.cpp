#include "tarnwel/service/TraceNumbers.h"

#include "kit/core/Defaults.h"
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

bool TraceNumbers::reserveIfNeeded(kit::Defaults& defaults) {
  // While nothing in the defaults changed since the block was last seen stored, it still
  // is: a request does not look the value up again.
  const bool unchanged = owned_ && seenIn_ == &defaults && seenAt_ == defaults.changes();
  const std::string stored = unchanged ? reservedText_ : defaults.string(key_);
  const bool ours = owned_ && stored == reservedText_;
  if (ours && next_ <= reserved_) {
    seenIn_ = &defaults;
    seenAt_ = defaults.changes();
    return false;
  }
  // The first block of this run, a block used up, or a stored value someone else wrote:
  // reserve the block after the last number that may have been used.
  const int64_t last = ours ? withRoomForABlock(reserved_) : lastUsed(stored);
  next_ = last + 1;
  reserved_ = last + kBlock;
  reservedText_ = std::to_string(reserved_);
  defaults.setString(key_, reservedText_);
  owned_ = true;
  seenIn_ = &defaults;
  seenAt_ = defaults.changes();
  flushed_ = defaults.synchronize();
  return true;
}

void TraceNumbers::reserve(kit::Defaults& defaults) { reserveIfNeeded(defaults); }

int64_t TraceNumbers::take(kit::Defaults& defaults) {
  if (!reserveIfNeeded(defaults) && !flushed_) flushed_ = defaults.synchronize();
  return next_++;
}

void TraceNumbers::giveBack(kit::Defaults& defaults) {
  if (!owned_ || defaults.string(key_) != reservedText_) return;
  defaults.setString(key_, std::to_string(next_ - 1));
  owned_ = false;
}

}  // namespace tarnwel
