/*
 * Copies the data of whole replies into buffers of their own, stepping over the seven bytes before
 * the length and testing the cursor once before copying.
 */
#include "reader/replies/ReplyHelpers.h"

#include <algorithm>

namespace reader {

namespace {

constexpr std::size_t kDataOffset = 9;

}  // namespace

int getEnPinData(Bytes reply, std::vector<std::uint8_t>& pin) {
  pin.clear();
  if (reply.size() < kDataOffset) return 0;
  ByteCursor in(reply);
  in.skip(7);
  Bytes data = in.take(in.u16be());
  if (!in.ok()) return -1;
  pin.assign(data.begin(), data.end());
  return static_cast<int>(data.size());
}

std::optional<En23CiDao> getEn23CiDao(Bytes reply) {
  ByteCursor in(reply);
  in.skip(7);
  Bytes data = in.take(in.u16be());
  Bytes pan = in.take(8);
  // A single byte left after the PAN is ignored; two or more must hold a complete field.
  Bytes rand = in.remaining() > 1 ? in.lv() : Bytes{};
  if (!in.ok()) return std::nullopt;
  En23CiDao out;
  out.cardData.assign(data.begin(), data.end());
  std::copy(pan.begin(), pan.end(), out.pan.begin());
  out.rand.assign(rand.begin(), rand.end());
  return out;
}

}  // namespace reader
