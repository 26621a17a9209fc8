// The card-read replies: the swipe answer (02 03) and the two layouts of the card-read
// answer (02 A0) of communication modes 2 and 1.
#include "reader/ReaderResult.h"
#include "reader/replies/ReplyFields.h"
#include "reader/replies/ReplyParser.h"

namespace reader {

namespace {

std::string decimal(int value) { return std::to_string(value); }

// The first four characters of the expiry date.
std::string expiryText(const ResultRecord& res) { return asText(valid(res.carddate, res.carddateLen)).substr(0, 4); }

}  // namespace

int ReplyParser::swipeCardRead(const Reply& r, ResultRecord& res) {
  log("vu刷卡返回");
  switch (r.status) {
    case kReplyOk: break;
    case kReplyWaitingForCard: return kParseWaitingForCard;
    case kReplyTrackUnreadable: return kParseTrackUnreadable;
    case kReplyUnknownSubCode: stopRecording(); return kParseUnknownSubCode;
    default: return kParseDone;
  }
  log("刷卡成功");
  // The first control byte of the read asked for: none when a swipe command asked
  // (it carries none), a chip-card read's when that read's answer comes as a swipe's.
  const std::uint8_t control = commands_.state().emvCtrlMode[0];
  FieldReader in(r.data);
  ByteCursor& c = in.cursor;
  // Lengths: three track parts (their sum is the enciphered data), random, KSN, card
  // number; with control bit 0x08 three separate track lengths follow.
  Bytes lengths = c.take(6);
  Bytes trackLengths = (control & 0x08) ? c.take(3) : lengths.first(std::min<std::size_t>(3, lengths.size()));
  if (!c.ok()) return kParseMalformed;
  res.track1Length = trackLengths[0];
  res.track2Length = trackLengths[1];
  res.track3Length = trackLengths[2];
  const std::size_t cardNumberLength = lengths[5];
  in.put(res.cdmw, res.cdmwLen, c.take(std::size_t{lengths[0]} + lengths[1] + lengths[2]));
  in.put(res.rand, res.randLen, c.take(lengths[3]));
  in.put(res.ksn, res.ksnLen, c.take(lengths[4]));
  in.put(res.cardPlaintext, res.cardPlaintextLen, c.take(cardNumberLength));
  // Four bytes follow the card number's place: its expiry date when there is a number.
  if (cardNumberLength > 0)
    in.put(res.carddate, res.carddateLen, c.take(4));
  else if (control & 0x02)
    c.skip(4);
  if (control & 0x02) in.put(res.mac, res.macLen, c.take(8));
  if (!in.ok()) return kParseMalformed;

  CardDataList list{
      hexLower(valid(res.ksn, res.ksnLen)),
      hexLower(valid(res.cdmw, res.cdmwLen)),
      decimal(res.track1Length),
      decimal(res.track2Length),
      decimal(res.track3Length),
      hexLower(valid(res.rand, res.randLen)),
      asText(valid(res.cardPlaintext, res.cardPlaintextLen)),
      "",
      expiryText(res),
      "",
      hexLower(valid(res.mac, res.macLen)),
      "-1",
      "",
      "",
      "",
      hexLower(r.all),
  };
  calldelegateICCompleted(list);
  stopRecording();
  return kParseReported;
}

int ReplyParser::cardReadModeTwo(const Reply& r, ResultRecord& res) {
  switch (r.status) {
    case kReplyOk: break;
    case kReplyWaitingForCard: return kParseWaitingForCard;
    case kReplyIcWaiting: calldelegateUser(); return kParseReported;
    case kReplyIcFailed: log("ic卡操作失败"); return kParseIcFailed;
    case kReplyTrackUnreadable: return kParseTrackUnreadable;
    case kReplyUnknownSubCode: stopRecording(); return kParseUnknownSubCode;
    default: return kParseDone;
  }
  res.status = 0;
  const CommandState& state = commands_.state();
  FieldReader in(r.data);
  ByteCursor& c = in.cursor;
  const std::uint8_t flagsA = c.u8();
  c.skip(1);
  const std::uint8_t flagsC = c.u8();
  const std::uint8_t flagsD = c.u8();
  const std::uint8_t cardType = c.u8();
  Bytes block = c.take(c.u8());
  Bytes cdmw = block;
  Bytes rand;
  if (!(flagsA & 0x10)) {
    if (flagsD & 0x02) {
      rand = c.lv();
    } else {
      // The random number closes the block: 8 bytes, or what is left of 7 after the
      // caller's random when flag 0x01 says it is short.
      std::size_t embedded = 8;
      if (flagsA & 0x01) embedded = state.emvRandomLength < 7 ? static_cast<std::size_t>(7 - state.emvRandomLength) : 0;
      if (modes_.customer == 36) embedded = 0;
      if (embedded > block.size()) in.refuse();
      else {
        rand = block.last(embedded);
        cdmw = block.first(block.size() - embedded);
      }
    }
  }
  in.put(res.cdmw, res.cdmwLen, cdmw);
  in.put(res.rand, res.randLen, rand);
  if (!cdmw.empty()) logField("cdmw = ", cdmw);
  if (!(flagsA & 0x10)) logField("rand = ", rand);
  if (flagsA & 0x80) {
    res.track1Length = c.u8();
    res.track2Length = c.u8();
    res.track3Length = c.u8();
  }
  if (flagsA & 0x08) {
    res.track1Length = c.u8();
    res.track2Length = c.u8();
    res.track3Length = c.u8();
  }
  // Each field is logged as it is read.
  auto take = [&](std::string_view label, auto& field, auto& length, Bytes value) {
    in.put(field, length, value);
    logField(label, value);
  };
  take("carddate = ", res.carddate, res.carddateLen, c.take(4));
  if (flagsC & 0x40) {
    c.skip(1);
    take("cardEncryption=", res.cardEncryption, res.cardEncryptionLen, c.lv());
    take("cardPlaintext=", res.cardPlaintext, res.cardPlaintextLen, c.lv());
  } else {
    take("cardPlaintext = ", res.cardPlaintext, res.cardPlaintextLen, c.lv());
  }
  if (!(flagsA & 0x20)) take("pan = ", res.pan, res.panLen, c.take(8));
  res.cardType[0] = cardType;
  res.cardTypeLen = 1;
  logField("cardType = ", Bytes(&cardType, 1));
  if (cardType == 0x01) {
    c.skip(1);
    take("xulieData = ", res.xulieData, res.xulieDataLen, c.take(1));
    take("cvmData = ", res.cvmData, res.cvmDataLen, c.take(3));
    take("data55 = ", res.data55, res.data55Len, c.take(c.u16be()));
  } else {
    logField("xulieData = ", {});
  }
  if (Bytes ksn = c.lv(); !ksn.empty()) take("ksn = ", res.ksn, res.ksnLen, ksn);
  if (flagsA & 0x02) take("mac = ", res.mac, res.macLen, c.take(8));
  if (!in.ok()) return kParseMalformed;

  CardDataList list{
      hexLower(valid(res.ksn, res.ksnLen)),
      hexLower(valid(res.cdmw, res.cdmwLen)),
      decimal(res.track1Length),
      decimal(res.track2Length),
      decimal(res.track3Length),
      hexLower(valid(res.rand, res.randLen)),
      asText(valid(res.cardPlaintext, res.cardPlaintextLen)),
      hexLower(valid(res.pan, res.panLen)),
      expiryText(res),
      "",
      hexLower(valid(res.mac, res.macLen)),
      hexLower(Bytes(&cardType, 1)),
      hexLower(valid(res.xulieData, res.xulieDataLen)),
      hexLower(valid(res.data55, res.data55Len)),
      hexLower(res.cvmData),
      hexLower(r.all),
  };
  calldelegateICCompleted(list);
  stopRecording();
  return kParseCardDataDelivered;
}

int ReplyParser::cardReadModeOne(const Reply& r, ResultRecord& res) {
  switch (r.status) {
    case kReplyOk: break;
    case kReplyWaitingForCard: return kParseWaitingForCard;
    case kReplyIcWaiting: return kParseIcWaiting;
    // The receive path has stopped the command's time-out: the failure is reported, or
    // nothing would ever end the read.
    case kReplyIcFailed: return kParseIcFailed;
    default: return kParseDone;
  }
  res.status = 0;
  const int recordedMode = commands_.state().emvMode;
  FieldReader in(r.data);
  ByteCursor& c = in.cursor;
  const std::uint8_t flagsA = c.u8();
  const std::uint8_t flagsB = c.u8();
  const std::uint8_t flagsC = c.u8();
  c.skip(1);
  const std::uint8_t cardType = c.u8();
  res.cardType[0] = cardType;
  res.cardTypeLen = 1;
  // Each field is logged as it is read.
  auto take = [&](std::string_view label, auto& field, auto& length, Bytes value) {
    in.put(field, length, value);
    logField(label, value);
  };
  if (recordedMode == 2 || recordedMode == 3) take("cardno=", res.cardno, res.cardnoLen, c.lv());
  if (flagsB & 0x08) take("cardPlaintext=", res.cardPlaintext, res.cardPlaintextLen, c.lv());
  // The track block holds the track data, then the PAN and the expiry date if present.
  const std::size_t blockLength = c.u8();
  const std::size_t dateLength = (flagsC & 0x04) ? 4 : 0;
  const std::size_t panLength = (flagsA & 0x20) ? 0 : 8;
  if (blockLength < dateLength + panLength) in.refuse();
  Bytes track = c.take(blockLength >= dateLength + panLength ? blockLength - dateLength - panLength : 0);
  if (flagsA & 0x10)
    take("trackPlaintext=", res.trackPlaintext, res.trackPlaintextLen, track);
  else
    take("trackEncryption=", res.trackEncryption, res.trackEncryptionLen, track);
  if (panLength) take("pan=", res.pan, res.panLen, c.take(panLength));
  if (dateLength) take("carddate=", res.carddate, res.carddateLen, c.take(dateLength));
  if (recordedMode == 1) take("pin=", res.pinEncryption, res.pinEncryptionLen, c.lv());
  if (cardType == 0x01) {
    c.skip(2);  // the sequence number's tag
    take("xulieData=", res.xulieData, res.xulieDataLen, c.lv());
    take("cvmData=", res.cvmData, res.cvmDataLen, c.take(3));
    take("data55=", res.data55, res.data55Len, c.take(c.u16be()));
  }
  if (flagsB & 0x10) take("psamno=", res.psamno, res.psamnoLen, c.lv());
  if (flagsB & 0x20) take("hardSerialNo=", res.hardSerialNo, res.hardSerialNoLen, c.lv());
  // One byte precedes the MAC's place, with or without a MAC. A reply without a MAC
  // that ends just before that byte is whole all the same: nothing is read from it.
  if (c.remaining() > 0 || (flagsA & 0x02)) c.skip(1);
  if (flagsA & 0x02) take("mac=", res.mac, res.macLen, c.take(8));
  return in.ok() ? kParseDone : kParseMalformed;
}

}  // namespace reader
