/*
 * Splits a reply into its header and data and fills the shared ResultRecord, whose byte fields
 * each carry a length beside them. Framing comes first: it empties the record and fixes the bounds
 * of the data, which the terminal-type reader then walks with a bounded cursor. The remaining
 * functions judge a status or condense a record, and none keeps state between calls.
 */
#include "reader/replies/ReplyFrame.h"

#include "reader/ReaderResult.h"
#include "reader/replies/ReplyFields.h"

#include <algorithm>
#include <cstring>

namespace reader {

namespace {

// 'm', frame length, 00, main, sub, status, data length.
constexpr std::size_t kHeaderBytes = 9;

}  // namespace

std::optional<ReplyFrame> readReplyFrame(Bytes reply, ResultRecord& res) {
  // Clearing by bytes holds only while ResultRecord stays trivially copyable; a string or vector
  // member would be corrupted here.
  std::memset(static_cast<void*>(&res), 0, sizeof res);
  std::size_t copied = std::min(reply.size(), res.raw.size());
  std::copy_n(reply.begin(), copied, res.raw.begin());
  res.rawLen = static_cast<int>(copied);
  // The copy is made before this test, so even a refused reply leaves its bytes, cut to the
  // array's size, in the record.
  if (reply.size() < kHeaderBytes || reply.size() > res.raw.size()) return std::nullopt;

  ReplyFrame r;
  r.all = reply;
  r.mainCode = reply[4];
  r.subCode = reply[5];
  r.status = reply[6];
  res.cmd = {r.mainCode, r.subCode};
  res.status = r.status;
  std::size_t dataLength = static_cast<std::size_t>(reply[7] << 8 | reply[8]);
  // The size test above keeps this subtraction from wrapping. Bytes beyond the claimed length are
  // tolerated and stay visible through r.all alone.
  if (reply.size() - kHeaderBytes < dataLength) return std::nullopt;
  r.data = reply.subspan(kHeaderBytes, dataLength);
  return r;
}

bool chipReadUnderWay(Bytes reply) {
  // 'm', the 16-bit frame length, 00, main code, sub code, status.
  ByteCursor head(reply);
  head.skip(4);
  const std::uint8_t mainCode = head.u8();
  const std::uint8_t subCode = head.u8();
  const std::uint8_t status = head.u8();
  return head.ok() && mainCode == 0x02 && subCode == 0xA0 && status == kReplyIcWaiting;
}

bool knownReplyStatus(std::uint8_t status) {
  switch (status) {
    case kReplyOk:
    case kReplyWaitingForCard:
    case kReplyTimeout:
    case kReplyIcWaiting:
    case kReplyIcFailed:
    case kReplyTrackUnreadable:
    case kReplyAccepted:
    case kReplyUnknownSubCode:
    case kReplyCommandFailed:
      return true;
    default:
      return false;
  }
}

void keepOnlyHeader(ResultRecord& res) {
  auto raw = res.raw;
  int rawLen = res.rawLen;
  int status = res.status;
  auto cmd = res.cmd;
  // Fields filled before the fault was found must not pass for an answer, so everything is reset
  // and four saved values return.
  res = ResultRecord{};
  res.raw = raw;
  res.rawLen = rawLen;
  res.status = status;
  res.cmd = cmd;
}

int terminalKind(const ResultRecord& res) {
  // The byte's two hexadecimal digits read as a decimal number, up to the first letter.
  static constexpr char kDigits[] = "0123456789abcdef";
  const std::uint8_t byte = res.deviceKind[0];
  int kind = 0;
  // For 0x25 the digits give 2, then 2 * 10 + 5 = 25; 0xA5 stops at once and gives 0.
  for (char c : {kDigits[byte >> 4], kDigits[byte & 0x0F]}) {
    if (c < '0' || c > '9') break;
    kind = kind * 10 + (c - '0');
  }
  return kind;
}

bool readTerminalType(Bytes data, ResultRecord& res) {
  FieldReader in(data);
  ByteCursor& c = in.cursor;
  std::uint8_t kind = c.u8();
  c.skip(1);
  std::uint8_t flags = c.u8();
  c.skip(1);
  res.deviceKind[0] = kind;
  res.deviceKindLen = 1;
  if (flags & 0x01) {
    Bytes serial = c.lv();
    in.put(res.hardSerialNo, res.hardSerialNoLen, serial);
    in.put(res.ksn, res.ksnLen, serial);
  }
  if (flags & 0x02) in.put(res.ver, res.verLen, c.lv());
  if (flags & 0x04) in.put(res.bleName, res.bleNameLen, c.lv());
  if (flags & 0x08) in.put(res.bleVer, res.bleVerLen, c.lv());
  if (flags & 0x10) in.put(res.bleMac, res.bleMacLen, c.lv());
  if (flags & 0x20) in.put(res.verDate, res.verDateLen, c.lv());
  if (flags & 0x40) {
    // Length N, a two-byte status word, then N bytes: the number counts only after 90 00.
    std::size_t length = c.u8();
    std::uint16_t statusWord = c.u16be();
    // The number is taken whatever the status word says, or the feature byte would be read from
    // the wrong place.
    Bytes number = c.take(length);
    if (statusWord == 0x9000) in.put(res.psamno, res.psamnoLen, number);
  }
  std::uint8_t features = c.u8();
  if (!in.ok()) return false;
  res.feature0 = features & 0x01 ? 1 : 0;
  res.feature1 = features & 0x02 ? 1 : 0;
  res.feature2 = features & 0x04 ? 1 : 0;
  res.feature3 = features & 0x08 ? 1 : 0;
  return true;
}

}  // namespace reader
