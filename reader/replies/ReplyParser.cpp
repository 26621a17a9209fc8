/*
 * Turns one reply into fields of the result record, a result code for the caller and calls to the
 * registered listener. parseResult frames the reply and settles unknown statuses and time-outs,
 * then dispatch chooses a branch by main and sub code, with the link modes and the command state
 * deciding which layout applies. Branches that end a command ask for recording to stop through a
 * callback, while report carries events to the listener on the main queue. The command state is
 * shared with CommandSet, so an answer can also change or trigger what is sent next.
 */
#include "reader/replies/ReplyParser.h"

#include "kit/core/Bundle.h"
#include "kit/core/Directories.h"
#include "kit/core/Files.h"
#include "kit/core/PropertyList.h"
#include "kit/core/Runtime.h"
#include "reader/ReaderLog.h"
#include "reader/ReaderResult.h"
#include "reader/audio/CSwiperStateChangedListener.h"
#include "reader/replies/ReplyFields.h"

#include <chrono>
#include <thread>

namespace reader {

ReplyParser::ReplyParser(CommandSet& commands, const LinkModes& modes) : commands_(commands), modes_(modes) {}

void ReplyParser::log(const std::string& line) const { readerLog(commands_.debug(), line); }

// The line is built only in debug mode, which spares the formatting of every field otherwise.
void ReplyParser::logField(std::string_view label, Bytes value) const {
  if (commands_.debug()) log(fieldLine(label, value));
}

std::string ReplyParser::logValue(std::string_view label, Bytes value) const { return valueText(label, value); }

int ReplyParser::parseResult(Bytes reply, ResultRecord& res) {
  std::optional<ReplyFrame> r = readReplyFrame(reply, res);
  // No keepOnlyHeader is needed here: the record has just been cleared and holds at most the raw
  // copy, the codes and the status.
  if (!r) return kParseMalformed;
  // An unknown status still reaches the caller through res.status, though the result is the
  // ordinary kParseDone.
  if (!knownReplyStatus(r->status)) return kParseDone;
  if (r->status == kReplyTimeout) return kParseReaderTimeout;
  int result = dispatch(*r, res);
  // This lets the branches store and log fields first and ask ok() afterwards: whatever they wrote
  // before a bad length is wiped here.
  if (result == kParseMalformed) keepOnlyHeader(res);
  return result;
}

int ReplyParser::dispatch(const Reply& r, ResultRecord& res) {
  const bool ok = r.status == kReplyOk;
  // Layouts of fields are read from a reply that carries data; an error reply without
  // data leaves the record empty.
  const bool bare = !ok && r.data.empty();
  // Copying r.data whole does not move this cursor, so it starts at the first data byte in
  // whichever branch uses it.
  FieldReader in(r.data);
  auto code = [&](int mainCode, int subCode) { return r.mainCode == mainCode && r.subCode == subCode; };

  if (code(0x02, 0x00)) {
    // Send mode 0 returns here, so the fixed layout below is not tried in that mode even when
    // fourK is set.
    if (modes_.sendMode == 0) return identification(r, res);
    if ((modes_.sendMode == 1 || modes_.fourK) && ok) {
      // This layout has no lengths: 8 bytes of KSN and 10 of serial number, so fewer than 18 bytes
      // of data are malformed and further bytes are ignored.
      in.put(res.ksn, res.ksnLen, in.cursor.take(8));
      in.put(res.hardSerialNo, res.hardSerialNoLen, in.cursor.take(10));
      if (!in.ok()) return kParseMalformed;
      log("KSN=" + logValue("KSN", valid(res.ksn, res.ksnLen)));
      log("hardSerialNo=" + logValue("hardSerialNo", valid(res.hardSerialNo, res.hardSerialNoLen)));
      stopRecording();
    }
    return kParseDone;
  }
  // In another send mode this code matches none of the tests below and ends as kParseDone.
  if (code(0x02, 0x03) && modes_.sendMode == 0) return swipeCardRead(r, res);
  if (code(0x02, 0x21)) {
    if (ok) calldeInitComplete();
    stopRecording();
    return kParseReported;
  }
  if (code(0x02, 0x04)) {
    in.put(res.encDecData, res.encDecDataLen, r.data);
    if (!in.ok()) return kParseMalformed;
    calledEncComplete(hexLower(r.data));
    stopRecording();
    return kParseReported;
  }
  if (code(0x02, 0x22)) {
    if (ok) {
      in.put(res.encDecData, res.encDecDataLen, r.data);
      if (!in.ok()) return kParseMalformed;
      calledDecComplete(hexLower(r.data));
    }
    return kParseDone;
  }
  if (code(0x03, 0x00)) {
    if (ok) {
      in.put(res.cardno, res.cardnoLen, r.data);
      if (!in.ok()) return kParseMalformed;
      stopRecording();
      return kParseDone;
    }
    return r.status == kReplyWaitingForCard ? kParseReported : kParseDone;
  }
  if (code(0x03, 0x01)) return bare ? kParseDone : trackPlaintext(r, res);
  if (code(0x02, 0x87)) {
    in.put(res.input, res.inputLen, r.data);
    log("input=" + logValue("input", r.data));
    return in.ok() ? kParseDone : kParseMalformed;
  }
  if (code(0x02, 0x07)) {
    if (bare) return kParseDone;
    // The PAN is the last 8 bytes, so 40 bytes of data give 32 of track. Without this test the
    // subtraction would wrap on shorter data.
    if (r.data.size() < 8) return kParseMalformed;
    in.put(res.trackEncryption, res.trackEncryptionLen, r.data.first(r.data.size() - 8));
    in.put(res.pan, res.panLen, r.data.last(8));
    log("track encryption=" + logValue("track", r.data.first(r.data.size() - 8)));
    log("pan=" + logValue("pan", r.data.last(8)));
    return in.ok() ? kParseDone : kParseMalformed;
  }
  if (code(0x0D, 0x00)) return kParseDone;
  if (code(0x0B, 0x01)) return ok ? printAcknowledgement(r) : kParseDone;
  if (code(0x02, 0x12)) {
    if (bare) return kParseDone;
    in.put(res.vendor, res.vendorLen, in.cursor.lv());
    in.put(res.terid, res.teridLen, in.cursor.lv());
    return in.ok() ? kParseDone : kParseMalformed;
  }
  if (code(0x02, 0x06)) return macAnswer(r, res);
  if (code(0x02, 0x20)) {
    if (!ok) return kParseDone;
    in.put(res.enPin, res.enPinLen, r.data);
    if (!in.ok()) return kParseMalformed;
    log("enPin == " + logValue("enPin", r.data));
    calledTranPinComplete(hexLower(r.data));
    stopRecording();
    return kParseReported;
  }
  if (code(0x02, 0x80)) {
    if (bare) return kParseDone;
    in.put(res.psamno, res.psamnoLen, in.cursor.take(8));
    in.put(res.hardSerialNo, res.hardSerialNoLen, in.cursor.take(10));
    log("psamno=" + logValue("psamno", valid(res.psamno, res.psamnoLen)));
    log("hardSerialNo=" + logValue("hardSerialNo", valid(res.hardSerialNo, res.hardSerialNoLen)));
    return in.ok() ? kParseDone : kParseMalformed;
  }
  if (code(0x02, 0x05)) {
    in.put(res.pinEncryption, res.pinEncryptionLen, r.data);
    log("pin encryption=" + logValue("pin", r.data));
    return in.ok() ? kParseDone : kParseMalformed;
  }
  if (code(0x02, 0x93)) return controlOperation(r, res);
  if (code(0x02, 0xFF)) {
    if (!ok) return kParseDone;
    // The length counts the index byte too: with 10 bytes of data throughLen is 10, while 9 bytes
    // go into throughData. The local length below only satisfies put.
    res.throughLen = static_cast<int>(r.data.size());
    res.throughIndex = in.cursor.u8();
    int throughDataLen = 0;
    in.put(res.throughData, throughDataLen, in.cursor.take(in.cursor.remaining()));
    return in.ok() ? kParseDone : kParseMalformed;
  }
  if (code(0x09, 0x31)) log(ok ? "设置设备日期时间成功" : "设置设备日期时间失败");
  if (code(0x09, 0x33)) log(ok ? "保存参数数据成功" : "保存参数数据失败");
  if (code(0x0B, 0x02) || code(0x09, 0x31) || code(0x09, 0x33)) return kParseDone;
  if (code(0x09, 0x32)) {
    if (ok) log("读取设备日期时间成功");
    if (ok) in.put(res.dateTime, res.dateTimeLen, r.data);
    // After an error status nothing has been read, so ok() still holds and the reply ends as done
    // with an empty field. The two branches that follow work the same way.
    return in.ok() ? kParseDone : kParseMalformed;
  }
  if (code(0x09, 0x34)) {
    if (ok) log("获取设备保存参数成功!");
    if (ok) in.put(res.savedData, res.savedDataLen, r.data);
    return in.ok() ? kParseDone : kParseMalformed;
  }
  if (code(0x09, 0x35)) {
    if (ok) log("获取自增流水号成功!");
    if (ok) in.put(res.flowNumber, res.flowNumberLen, r.data);
    return in.ok() ? kParseDone : kParseMalformed;
  }
  if (code(0x09, 0x36)) {
    if (!ok) return kParseDone;
    log("获取存储的数据！");
    // Eight bytes of header precede the stored data.
    in.cursor.skip(8);
    // Exactly 8 bytes of data are valid and give an empty result; fewer fail the skip and make the
    // reply malformed.
    in.put(res.storedData, res.storedDataLen, in.cursor.take(in.cursor.remaining()));
    return in.ok() ? kParseDone : kParseMalformed;
  }
  if (code(0x09, 0x1B)) return terminalIdentification(r, res);
  if (code(0x09, 0x22)) return parameterLoad(r, res);
  if (code(0x09, 0x23)) return issuerData(r, res);
  if (code(0x02, 0xA0)) {
    // A communication mode other than 1 or 2 leaves the data unread and falls through to
    // kParseDone.
    if (modes_.communicationMode == 2) return cardReadModeTwo(r, res);
    if (modes_.communicationMode == 1) return cardReadModeOne(r, res);
  }
  return kParseDone;
}

int ReplyParser::identification(const Reply& r, ResultRecord& res) {
  log("vu");
  if (r.status != kReplyOk) return kParseDone;
  // The KSN, then a 7-byte version.
  if (r.data.size() < 7) return kParseMalformed;
  FieldReader in(r.data);
  // The version has a fixed width and the KSN takes the rest: 17 bytes of data give a 10-byte KSN.
  // Seven bytes exactly give an empty one.
  Bytes ksn = in.cursor.take(r.data.size() - 7);
  Bytes version = in.cursor.take(7);
  in.put(res.ksn, res.ksnLen, ksn);
  in.put(res.ver, res.verLen, version);
  if (!in.ok()) return kParseMalformed;
  log("\n KSN=" + logValue("KSN", ksn));
  log("DoZadi ver:" + asText(version));
  std::string ksnText = hexLower(ksn);
  // Neither report waits for the listener, so parsing can finish before the listener has heard of
  // the KSN.
  calldelegateksn(ksnText);
  calldelegateksnAndVersion({ksnText, asText(version)});
  // Reached only after the reply was read in full; an error status or a malformed reply leaves the
  // question pending.
  commands_.state().pendingKsn = false;
  stopRecording();
  return kParseIdentified;
}

int ReplyParser::trackPlaintext(const Reply& r, ResultRecord& res) {
  FieldReader in(r.data);
  // The whole data is kept beside its parts. Data 11 22 FF FF 33 FF 05 followed by eight bytes
  // gives track A 11 22 and track B 33, passes over 05 and takes the eight bytes as the PAN.
  in.put(res.trackPlaintext, res.trackPlaintextLen, r.data);
  // Track A, a run of FF, track B, a run of FF, one byte, then the 8-byte PAN.
  in.put(res.trackA, res.trackALen, in.cursor.takeUntil(0xFF));
  in.cursor.skipWhile(0xFF);
  in.put(res.trackB, res.trackBLen, in.cursor.takeUntil(0xFF));
  in.cursor.skipWhile(0xFF);
  in.cursor.skip(1);
  in.put(res.pan, res.panLen, in.cursor.take(8));
  log("TrackA=" + logValue("TrackA", valid(res.trackA, res.trackALen)));
  log("TrackB=" + logValue("TrackB", valid(res.trackB, res.trackBLen)));
  log("pan=" + logValue("pan", valid(res.pan, res.panLen)));
  return in.ok() ? kParseDone : kParseMalformed;
}

int ReplyParser::printAcknowledgement(const Reply& r) {
  ByteCursor in(r.data);
  std::uint8_t asked = in.u8();
  if (!in.ok()) return kParseMalformed;
  // The high half of the byte is the packet asked for and the low half the total, so 0x23 asks for
  // packet 2 of 3 and neither number can exceed 15.
  int packet = asked >> 4;
  int total = asked & 0x0F;
  log("cpage=" + std::to_string(packet) + " total=" + std::to_string(total));
  // Asking for a packet past the total means the reader has them all; asking for
  // packet 0 of 0 asks for nothing. Either way nothing is sent.
  if (packet > total || (packet == 0 && total == 0)) return kParseDone;
  CommandState& state = commands_.state();
  // Packet 0 of a total above zero gets this far, and so does a request made when no packets are
  // held. Both must be caught before the index packet - 1 is formed.
  if (packet < 1 || static_cast<std::size_t>(packet) > state.printPackets.size()) {
    // The reader asks for a packet this job does not have: the job ends here.
    state.printPackets.clear();
    stopRecording();
    return kParseCommandFailed;
  }
  // A reference into the shared packet list, so the list must not change until the request below
  // has returned.
  const auto& block = state.printPackets[static_cast<std::size_t>(packet - 1)];
  // A short pause before the next packet goes out, as the reader expects.
  std::this_thread::sleep_for(std::chrono::microseconds(200));
  commands_.Request_PrtData(packet, total, state.printCopies, block);
  // With a total of 3, packets 1 and 2 return here and the reader's next request continues the
  // job; packet 3 goes on to end it.
  if (packet < total) return kParsePrintMore;
  // The last packet is out and the reader asks for nothing after it: the job ends here,
  // and no answer is waited for.
  if (onNoAnswerExpected) onNoAnswerExpected();
  return kParseDone;
}

int ReplyParser::macAnswer(const Reply& r, ResultRecord& res) {
  FieldReader in(r.data);
  // The status gives the first verdict, which a comparison below may replace. The method returns
  // kParseDone for a match and a mismatch alike, so a caller has to look at macOk.
  res.macOk = r.status == kReplyOk;
  in.put(res.mac, res.macLen, r.data);
  if (!in.ok()) return kParseMalformed;
  const auto& expected = commands_.state().expectedMac;
  // An expected MAC of zeros alone means there is nothing to compare, and the status verdict
  // stands.
  bool expecting = std::any_of(expected.begin(), expected.end(), [](std::uint8_t b) { return b != 0; });
  // The comparison covers the full width of the expected value, so res.mac must be at least that
  // wide. Bytes a shorter answer did not fill are still zero from the clearing of the record.
  if (expecting) res.macOk = std::equal(expected.begin(), expected.end(), res.mac.begin());
  if (commands_.debug()) keepMacAnswer(hexLower(r.data));
  return kParseDone;
}

void ReplyParser::keepMacAnswer(const std::string& macHex) {
  if (!kit::Runtime::exists()) return;
  kit::Runtime& runtime = kit::Runtime::current();
  // The dictionary of the bundle's "mac.plist", with the last MAC answer under mac_Value.
  nlohmann::json values = runtime.bundle().plist("mac").value_or(nlohmann::json::object());
  if (!values.is_object()) values = nlohmann::json::object();
  values["mac_Value"] = macHex;
  std::string error;
  auto text = kit::writePropertyList(values, &error);
  // The write is tried only when the conversion gave text. A failure of either ends in the trace
  // and does not affect the parse result.
  if (!text || !kit::writeFileAtomically(runtime.directories().documents() / "mac.plist", *text, &error))
    commands_.trace("mac.plist: " + error);
}

int ReplyParser::controlOperation(const Reply& r, ResultRecord& res) {
  if (r.status == kReplyWaitingForCard) {
    // The caller sees a record with status 0 and learns of the wait from the return code alone.
    res.status = 0;
    return kParseWaitingForCard;
  }
  // An unreadable track is returned as a reader time-out here, unlike in the swipe and mode-two
  // card reads, which have a code of their own for it.
  if (r.status == kReplyTrackUnreadable) return kParseReaderTimeout;
  if (r.status != kReplyOk && r.data.empty()) return kParseDone;
  // The layout depends on the mode held in the command state, since the reply's flag byte does not
  // tell the modes apart. With another mode the data is left unread.
  const int mode = commands_.state().extCtrlMode;
  if (mode != 1 && mode != 2 && mode != 3) return kParseDone;
  FieldReader in(r.data);
  ByteCursor& c = in.cursor;
  std::uint8_t flags = c.u8();
  // Each field read is logged as it is taken.
  auto take = [&](std::string_view label, auto& field, auto& length) {
    Bytes value = c.lv();
    in.put(field, length, value);
    logField(label, value);
  };
  if (mode == 3) {
    if (flags & 0x08) {
      log("包含卡号数据");
      take("cardno=", res.cardno, res.cardnoLen);
    }
    take("trackPlaintext=", res.trackPlaintext, res.trackPlaintextLen);
  } else {
    // In modes 1 and 2 the flags choose the first fields, and the PIN and PSAM fields follow
    // regardless. Flags 0x28 give an enciphered card number, a plain track, the PIN and the PSAM
    // number.
    if (flags & 0x08) take("Encryption cardno=", res.cardEncryption, res.cardEncryptionLen);
    if (flags & 0x20)
      take("pin trackPlaintextLen=", res.trackPlaintext, res.trackPlaintextLen);
    else
      take("track encryption=", res.trackEncryption, res.trackEncryptionLen);
    take("pin encryption=", res.pinEncryption, res.pinEncryptionLen);
    take("psam=", res.psamno, res.psamnoLen);
    // The serial number and the MAC follow when the data goes on: one LV field each.
    if (c.remaining() >= 2) {
      take("hardSerialNo=", res.hardSerialNo, res.hardSerialNoLen);
      take("mac=", res.mac, res.macLen);
    }
  }
  return in.ok() ? kParseDone : kParseMalformed;
}

int ReplyParser::terminalIdentification(const Reply& r, ResultRecord& res) {
  const bool modeTwo = modes_.communicationMode == 2;
  if (r.status == kReplyUnknownSubCode) {
    // A kind of -1 cannot be confused with a real one, because terminalKind yields 0 to 99.
    if (modeTwo) calldelegateKind(-1);
    return kParseDone;
  }
  if (r.status != kReplyOk) {
    if (!modeTwo) return kParseDone;
    stopRecording();
    return kParseCommandFailed;
  }
  // The kind is told as soon as its byte is read, before the fields after it.
  if (r.data.empty()) return kParseMalformed;
  // Stored here because terminalKind reads the record, not the reply; readTerminalType later
  // writes the same byte again.
  res.deviceKind[0] = r.data[0];
  res.deviceKindLen = 1;
  calldelegateKind(terminalKind(res));
  // Fields after the kind that do not fit are dropped: the kind, which the question was
  // asked for, has been told, and a second report of a malformed reply would end the
  // identification twice. What was read until then stays in the record.
  if (!readTerminalType(r.data, res)) commands_.trace("09 1B: fields after the kind dropped");
  if (commands_.debug()) {
    logField("deviceKind=", valid(res.deviceKind, res.deviceKindLen));
    auto named = [this](const char* label, Bytes value, bool asText) {
      // Empty fields are passed over, so the log shows what the reply really carried. Versions,
      // names and dates print as text, the others through logValue.
      if (!value.empty()) log(std::string(label) + (asText ? std::string(value.begin(), value.end()) : logValue(label, value)));
    };
    named("hardSerialNo == ", valid(res.hardSerialNo, res.hardSerialNoLen), false);
    named("ksn == ", valid(res.ksn, res.ksnLen), false);
    named("ver == ", valid(res.ver, res.verLen), true);
    named("bleName == ", valid(res.bleName, res.bleNameLen), true);
    named("bleVer == ", valid(res.bleVer, res.bleVerLen), true);
    named("bleMac == ", valid(res.bleMac, res.bleMacLen), false);
    named("verDate == ", valid(res.verDate, res.verDateLen), true);
    named("psamno == ", valid(res.psamno, res.psamnoLen), false);
  }
  return kParseDone;
}

int ReplyParser::parameterLoad(const Reply& r, ResultRecord& res) {
  CommandState& state = commands_.state();
  const bool modeTwo = modes_.communicationMode == 2;
  FieldReader in(r.data);
  // One reply code serves two exchanges: a step of a key load while icUpdate is set, and otherwise
  // the answer to a single parameter command. The flag must therefore be right before the reply
  // arrives.
  if (state.icUpdate) {
    if (r.status != kReplyOk) {
      log("ic更新出错error = " + std::to_string(r.status));
      // The reader refused a key: the load ends here, and the record carries the
      // refusal to the listener, whose failure report ends what is waiting for the load.
      stopRecording();
      state.endCaKeyLoad();
      return kParseDone;
    }
    in.put(res.paramData, res.paramDataLen, r.data);
    if (!in.ok()) return kParseMalformed;
    // The data is turned into hexadecimal text and read as a number, so a single byte 02 ends the
    // load; other values ask for the next page.
    if (intValue(hexLower(r.data)) == 2) {
      // calldelegateParam reads icUpdate to choose the listener's method, so it has to run before
      // the load's state is ended. The text is empty because that path does not use it.
      calldelegateParam("");
      stopRecording();
      state.endCaKeyLoad();
      return kParseIcStepHandled;
    }
    // The next page goes out from a background queue, as the reader's reply thread
    // must not wait for the link.
    if (!kit::Runtime::exists()) {
      // With no runtime there is no queue, and the page is sent on the calling thread.
      commands_.publickeyRepair();
    } else {
      CommandSet* commands = &commands_;
      // The job may run after the command set is gone, so it carries a lifetime token and tests it
      // before using the bare pointer.
      kit::Runtime::current().globalQueue().async([commands, alive = commands_.lifetime()] {
        if (alive.lock()) commands->publickeyRepair();
      });
    }
    return kParseIcStepHandled;
  }
  if (r.status == kReplyUnknownSubCode || r.status != kReplyOk) {
    // Outside mode two the caller learns of the refusal from res.status; in mode two recording is
    // stopped and the return code says which kind of refusal it was.
    if (!modeTwo) return kParseDone;
    stopRecording();
    return r.status == kReplyUnknownSubCode ? kParseUnknownSubCode : kParseCommandFailed;
  }
  in.put(res.paramData, res.paramDataLen, r.data);
  if (!in.ok()) return kParseMalformed;
  calldelegateParam(hexLower(r.data));
  stopRecording();
  return kParseReported;
}

int ReplyParser::issuerData(const Reply& r, ResultRecord& res) {
  if (r.status == kReplyUnknownSubCode) {
    stopRecording();
    return kParseUnknownSubCode;
  }
  if (r.status == kReplyIcFailed) {
    // A failed chip operation reaches the listener as result -1 with two empty texts. This report
    // waits for the listener, so recording stops only after it has been told.
    calldelegateIcReturnData({"-1", "", ""}, true);
    stopRecording();
    return kParseIcStepHandled;
  }
  if (r.status != kReplyOk) {
    if (modes_.communicationMode != 2) return kParseDone;
    stopRecording();
    return kParseCommandFailed;
  }
  FieldReader in(r.data);
  ByteCursor& c = in.cursor;
  // An accepted reply without data is not malformed: the result stays 0 from the cleared record
  // and both texts are empty.
  if (!r.data.empty()) {
    // The chip's result, the script results as one LV field, then the chip's data.
    res.icResult = c.u8();
    Bytes script = c.lv();
    in.put(res.scriptResult, res.scriptResultLen, script);
    in.put(res.icData, res.icDataLen, c.take(c.remaining()));
  }
  if (!in.ok()) return kParseMalformed;
  // The order of the three texts is fixed, as calldelegateIcReturnData picks them by position.
  // Result 0, script bytes AB CD and chip data 01 become 0, abcd and 01.
  calldelegateIcReturnData({std::to_string(res.icResult), hexLower(valid(res.scriptResult, res.scriptResultLen)),
                            hexLower(valid(res.icData, res.icDataLen))},
                           false);
  stopRecording();
  return kParseIcStepHandled;
}

void ReplyParser::stopRecording() {
  // The callback is optional; without one, the branches still return their codes.
  if (onStopRecording) onStopRecording();
}

// The listener is called through here alone. With wait set, the calling thread blocks until the
// listener's method has returned; otherwise the call is queued and parsing goes on. Without a
// runtime the call is made directly on the calling thread and wait makes no difference.
void ReplyParser::report(bool wait, std::function<void(CSwiperStateChangedListener&)> call) {
  auto slot = commands_.listenerSlot();
  if (!kit::Runtime::exists()) {
    if (auto* listener = commands_.eventListener()) call(*listener);
    return;
  }
  auto deliver = [slot, call = std::move(call)] {
    // The slot is looked up when the job runs, not when it is queued, so a listener removed in
    // between is simply not called.
    auto held = slot.lock();
    if (held && *held) call(**held);
  };
  kit::DispatchQueue& main = kit::Runtime::current().mainQueue();
  if (wait)
    main.sync(deliver);
  else
    main.async(deliver);
}

void ReplyParser::calldeInitComplete() {
  report(true, [](CSwiperStateChangedListener& l) { l.initComplete(); });
}

void ReplyParser::calledEncComplete(const std::string& hex) {
  report(true, [hex](CSwiperStateChangedListener& l) { l.desEncComplete(hex); });
}

void ReplyParser::calledDecComplete(const std::string& hex) {
  report(true, [hex](CSwiperStateChangedListener& l) { l.desDecComplete(hex); });
}

void ReplyParser::calledTranPinComplete(const std::string& hex) {
  // The text is captured by value because nothing waits for this call: a reference to the caller's
  // string would dangle by the time the main queue runs it. The other reports that do not wait
  // need the same.
  report(false, [hex](CSwiperStateChangedListener& l) { l.tranPinComplete(hex); });
}

void ReplyParser::calldelegateksn(const std::string& ksn) {
  report(false, [ksn](CSwiperStateChangedListener& l) { l.onGetKsnCompleted(ksn); });
}

void ReplyParser::calldelegateksnAndVersion(const std::vector<std::string>& list) {
  report(false, [list](CSwiperStateChangedListener& l) { l.onGetKsnAndVersionCompleted(list); });
}

void ReplyParser::calldelegateKind(int kind) {
  report(true, [kind](CSwiperStateChangedListener& l) { l.onDeviceKind(kind); });
}

void ReplyParser::calldelegateParam(const std::string& hex) {
  // Read on the calling thread, before the hand-over, so the choice of method reflects the state
  // at the moment of the reply.
  const bool icUpdate = commands_.state().icUpdate;
  report(true, [hex, icUpdate](CSwiperStateChangedListener& l) {
    if (icUpdate)
      l.didfinishICUpdate();
    else
      l.onLoadParam(hex);
  });
}

void ReplyParser::calldelegateIcReturnData(const std::array<std::string, 3>& list, bool wait) {
  // The result travels as text and becomes a number again only here, which is how -1 arrives as an
  // integer.
  report(wait, [list](CSwiperStateChangedListener& l) { l.onICResponse(intValue(list[0]), list[1], list[2]); });
}

void ReplyParser::calldelegateUser() {
  report(true, [](CSwiperStateChangedListener& l) { l.emvOperationWaitiing(); });
}

void ReplyParser::calldelegateICCompleted(const CardDataList& list) {
  // Capturing the list by reference is allowed only because this report waits; switching it to a
  // queued call would need a copy.
  report(true, [&list](CSwiperStateChangedListener& l) {
    auto upper = [](const std::string& hex) {
      // Only the letters a to f change, so 0a1f becomes 0A1F. It is applied to chosen hexadecimal
      // entries, while text such as the card number is passed on as it is.
      std::string text = hex;
      for (char& ch : text)
        if (ch >= 'a' && ch <= 'f') ch = static_cast<char>(ch - 'a' + 'A');
      return text;
    };
    // The positions must agree with the lists built by swipeCardRead and cardReadModeTwo. Entry
    // 15, the whole reply, is passed ahead of entry 11, the card type, and the track lengths turn
    // from decimal text back into numbers.
    l.onDecodeCompleted("d", upper(list[0]), upper(list[1]), intValue(list[2]), intValue(list[3]),
                        intValue(list[4]), upper(list[5]), list[6], upper(list[7]), list[8], list[9], list[10],
                        list[15], intValue(list[11]), list[12], list[13], list[14]);
  });
}

}  // namespace reader
