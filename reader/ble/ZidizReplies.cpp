// The Bluetooth session's reply parsing. The layouts it shares with the audio link are
// read by the audio parser (over this session's command state); the replies this link
// reads differently are read here.
#include "kit/core/Runtime.h"
#include "reader/HexText.h"
#include "reader/ReaderResult.h"
#include "reader/ble/ZidizCommunicationManagerBase.h"
#include "reader/replies/ReplyFields.h"
#include "reader/replies/ReplyFrame.h"

namespace reader {

int ZidizCommunicationManagerBase::ParseResult(Bytes reply, ResultRecord& res) {
  // The reply ends the command in flight when it arrived, unless it cannot be read:
  // a reply that is not understood leaves the time-out to end the exchange. A chip read
  // under way starts the time-out again: its answer is still to come.
  const std::uint64_t command = commandInFlight();
  int result = parse(reply, res);
  if (result == kParseReported && chipReadUnderWay(reply))
    restartReplyTimer(command);
  else if (result != kParseMalformed && result != kParseUnknownSubCode)
    stopReplyTimer(command);
  return result;
}

int ZidizCommunicationManagerBase::parse(Bytes reply, ResultRecord& res) {
  std::optional<ReplyFrame> frame = readReplyFrame(reply, res);
  if (!frame) return kParseMalformed;
  const std::uint8_t mainCode = frame->mainCode, subCode = frame->subCode, status = frame->status;
  Bytes data = frame->data;
  if (zidizLog1_) log("reply " + hexLower(reply));

  if (!knownReplyStatus(status)) return kParseDone;
  if (status == kReplyTimeout) return kParseReaderTimeout;
  const bool ok = status == kReplyOk;
  const bool kindSix = deviceTag_ == 6;
  FieldReader in(data);
  auto code = [&](int m, int s) { return mainCode == m && subCode == s; };

  if (code(0x02, 0x00)) return delegated(reply, res, kindSix ? 2 : 1);
  if (code(0x02, 0x03) || code(0x02, 0x21) || code(0x02, 0x22)) return kParseDone;
  if (code(0x02, 0x04)) {
    in.put(res.encDecData, res.encDecDataLen, data);
    return in.ok() ? kParseDone : kParseMalformed;
  }
  if (code(0x03, 0x00)) {
    if (ok && reply.size() > 5) {
      in.put(res.cardPlaintext, res.cardPlaintextLen, data);
      if (!in.ok()) return kParseMalformed;
    }
    return kParseDone;
  }
  if (code(0x03, 0x01)) {
    if (!ok && data.empty()) return kParseDone;
    in.put(res.trackPlaintext, res.trackPlaintextLen, data);
    in.put(res.trackA, res.trackALen, in.cursor.takeUntil(0xFF));
    in.cursor.skipWhile(0xFF);
    in.put(res.trackB, res.trackBLen, in.cursor.takeUntil(0xFF));
    return in.ok() ? kParseDone : kParseMalformed;
  }
  if (code(0x02, 0x07)) {
    if (!ok) return kParseDone;
    if (data.size() < 8) return kParseMalformed;
    in.put(res.trackEncryption, res.trackEncryptionLen, data.first(data.size() - 8));
    in.put(res.pan, res.panLen, data.last(8));
    return in.ok() ? kParseDone : kParseMalformed;
  }
  if (code(0x02, 0x06)) {
    res.macOk = ok;
    in.put(res.mac, res.macLen, data);
    in.put(res.spare1, res.spare1Len, data);
    if (!in.ok()) return kParseMalformed;
    const auto& expected = myHandData_.expectedMac();
    bool expecting = std::any_of(expected.begin(), expected.end(), [](std::uint8_t b) { return b != 0; });
    if (expecting) res.macOk = std::equal(expected.begin(), expected.end(), res.mac.begin());
    return kParseDone;
  }
  if (code(0x02, 0x20)) {
    if (!ok) return kParseDone;
    in.put(res.enPin, res.enPinLen, data);
    if (!in.ok()) return kParseMalformed;
    log("_res->enPin =" + hexLower(data));
    return kParseDone;
  }
  if (code(0x09, 0x1B)) return terminalType(status, data, res);
  if (code(0x09, 0x22)) return parameterLoad(status, data, res);
  if (code(0x09, 0x23)) return issuerData(status, data, res);
  if (code(0x09, 0x37)) {
    if (ok) in.put(res.rand, res.randLen, data);
    if (!in.ok()) return kParseMalformed;
    return kParseDone;
  }
  if (code(0x02, 0xA0)) return cardRead(reply, status, res);
  return delegated(reply, res, kindSix ? 2 : 1);
}

int ZidizCommunicationManagerBase::delegated(Bytes reply, ResultRecord& res, int communicationMode) {
  // One reply is parsed at a time (on the transport's reply queue), and only there are
  // the modes touched: they are set for the reply at hand.
  modes_.communicationMode = communicationMode;
  modes_.sendMode = deviceTag_ == 6 ? 0 : 1;
  modes_.fourK = false;
  modes_.customer = customer_;
  return audioParser_.parseResult(reply, res);
}

int ZidizCommunicationManagerBase::terminalType(std::uint8_t status, Bytes data, ResultRecord& res) {
  // An older reader answers F2 with no data: the status alone goes to the client.
  if (status != kReplyOk && data.empty()) return kParseDone;
  if (data.empty()) return kParseMalformed;
  // The kind is told as soon as its byte is read, before the fields after it.
  res.deviceKind[0] = data[0];
  res.deviceKindLen = 1;
  if (auto c2 = client()) c2->onDeviceKind(terminalKind(res));
  if (!readTerminalType(data, res)) {
    if (status != kReplyOk) {
      // The status still counts; the fields do not.
      keepOnlyHeader(res);
      return kParseDone;
    }
    return kParseMalformed;
  }
  return kParseDone;
}

int ZidizCommunicationManagerBase::parameterLoad(std::uint8_t status, Bytes data, ResultRecord& res) {
  CommandState& state = commands_.state();
  FieldReader in(data);
  if (state.icUpdate) {
    if (status != kReplyOk) {
      // The reader refused a key: the load ends here, and the record carries the
      // refusal to the client, whose failure report ends what is waiting for the load.
      log("ic更新出错error = " + std::to_string(status));
      state.endCaKeyLoad();
      return kParseDone;
    }
    in.put(res.paramData, res.paramDataLen, data);
    if (!in.ok()) return kParseMalformed;
    if (intValue(hexLower(data)) == 2) {
      state.endCaKeyLoad();
      publickeyRepairFinished();
      return kParseIcStepHandled;
    }
    // The next page goes out from a background queue: the reply queue does not send.
    kit::Runtime::current().globalQueue().async([weak = weak_from_this()] {
      if (auto self = weak.lock()) self->publickeyRepair();
    });
    return kParseIcStepHandled;
  }
  auto c = client();
  if (status == kReplyUnknownSubCode) {
    if (c) c->onLoadParam("-2");
  } else if (status != kReplyOk) {
    if (c) c->onLoadParam("-1");
  } else {
    in.put(res.paramData, res.paramDataLen, data);
    if (!in.ok()) return kParseMalformed;
    if (c) c->onLoadParam(hexLower(data));
  }
  return kParseIcStepHandled;
}

void ZidizCommunicationManagerBase::publickeyRepairFinished() {
  kit::Runtime::current().mainQueue().sync([weak = weak_from_this()] {
    auto self = weak.lock();
    if (!self) return;
    if (auto c = self->client()) c->didfinishICUpdate();
  });
}

int ZidizCommunicationManagerBase::issuerData(std::uint8_t status, Bytes data, ResultRecord& res) {
  auto c = client();
  if (status == kReplyUnknownSubCode) {
    if (c) c->onICResponse(-2, "", "");
    return kParseIcFailed;
  }
  if (status == kReplyIcFailed) {
    if (c) c->onICResponse(-1, "", "");
    return kParseIcFailed;
  }
  if (status != kReplyOk) {
    if (c) c->onICResponse(-3, "", "");
    return kParseIcFailed;
  }
  FieldReader in(data);
  ByteCursor& cur = in.cursor;
  if (!data.empty()) {
    // The chip's result, the script results as one LV field, then the chip's data.
    res.icResult = cur.u8();
    in.put(res.scriptResult, res.scriptResultLen, cur.lv());
    in.put(res.icData, res.icDataLen, cur.take(cur.remaining()));
  }
  if (!in.ok()) return kParseMalformed;
  if (c)
    c->onICResponse(res.icResult, hexLower(valid(res.scriptResult, res.scriptResultLen)),
                    hexLower(valid(res.icData, res.icDataLen)));
  return kParseIcFailed;
}

int ZidizCommunicationManagerBase::cardRead(Bytes reply, std::uint8_t status, ResultRecord& res) {
  const bool modeTwo = deviceTag_ == 6;
  switch (status) {
    case kReplyOk: return delegated(reply, res, modeTwo ? 2 : 1);
    case kReplyWaitingForCard: return kParseWaitingForCard;
    case kReplyIcWaiting: return kParseReported;
    case kReplyUnknownSubCode: return modeTwo ? kParseUnknownSubCode : kParseDone;
    case kReplyIcFailed:
      if (modeTwo) log("ic卡操作失败");
      return kParseDone;  // the record says what happened
    default: return kParseDone;  // 87, 81 and the rest: the record says what happened
  }
}

}  // namespace reader
