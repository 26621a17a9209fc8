#include "reader/adapters/CZidizBluetoothFSKSwiper.h"

#include "kit/core/Defaults.h"
#include "kit/core/Runtime.h"
#include "reader/HexText.h"
#include "reader/ReaderResult.h"
#include "reader/adapters/SwiperSupport.h"
#include "reader/replies/ReplyFields.h"

namespace reader {

namespace {

const std::vector<std::uint8_t> kIcCtrlMode{0x22, 0x3B, 0x00, 0x00};
constexpr const char* kEmvWaiting = "IC卡读取中，等待界面跳转，交易完成前请勿拔卡。";
constexpr const char* kCommandFailed = "命令失败";

}  // namespace

void CZidizBluetoothFSKSwiper::getKSN() {
  identified_ = false;
  exchange([](CommandSet& c) { return c.Request_GetExtKsn(); });
}

void CZidizBluetoothFSKSwiper::getCardNo() {
  exchange([](CommandSet& c) { return c.Request_GetCardNo(10); });
}

void CZidizBluetoothFSKSwiper::waitForSwipe(const std::string& orderNo, const std::string& transLogNo,
                                            const std::string& cash) {
  trace("aaaaaaaa");
  setTarnWelSwipeMethod(kReadModePayment);
  const std::string amount = cash.empty() ? "0" : cash;
  if (isICSwiper()) {
    waitForICSwipe(orderNo, transLogNo, amount);
    return;
  }
  // Three BCD bytes, as the reader takes them, whatever the counter has reached.
  auto random = traceNumberBytes(readerTraceNumber(transLogNo));
  std::vector<std::uint8_t> cashBytes(amount.begin(), amount.end());
  auto order = orderNumberBytes(orderNo, 16);
  exchange([&](CommandSet& c) { return c.Request_ExtCtrlConOper(1, 1, 1, 1, 0x1F, random, cashBytes, order, 30); });
}

void CZidizBluetoothFSKSwiper::waitForICSwipe(const std::string& orderNo, const std::string& transLogNo,
                                              const std::string& cash) {
  const std::string traceText = readerTraceNumber(transLogNo);
  Transactioninfo info = chipTransactionInfo(traceText, cash);
  auto random = traceNumberBytes(traceText);
  std::vector<std::uint8_t> cashBytes(cash.begin(), cash.end());
  auto order = orderNumberBytes(orderNo, 16);
  exchange([&](CommandSet& c) {
    return c.stat_EmvSwiper(1, 1, 1, 1, kIcCtrlMode, random, cashBytes, order, 30, info);
  });
}

void CZidizBluetoothFSKSwiper::secondIssuance(const std::string& issuerData, const std::string& responseCode) {
  trace("==========secondIssuance str: " + issuerData + "   responseCode: " + responseCode);
  sendIssuerData(issuerData, responseCode);
}

// --- Replies -----------------------------------------------------------------------

void CZidizBluetoothFSKSwiper::dataArrive(const ResultRecord* record, int status) {
  if (auto s = session()) s->StopRec();
  auto receiver = delegate();
  if (status == kArriveNoReply) {
    parameterTimedOut();
    trace("通信超时");
  }
  if (status == kArriveNoReply || status == kArriveNoReader || status == kArriveMalformed) {
    ResultMessage message = arrivalStatusMessage(status, ResultAdapter::audioModeOne);
    if (message.action == ResultMessage::Action::error)
      fail(message.errorCode, message.text);
    else
      showMessage(message.text);
    return;
  }
  // A slip the session refused (-4) is reported by print.
  if (!record) return;
  const int mode = tarnWelSwipeMethod();
  if (record->status != 0) {
    trace("cmd exec error:" + std::to_string(record->status));
    if (record->status == kReplyCommandFailed) {
      // The reader says the command failed (FC). Its reply has stopped the time-out, so
      // if nothing were said the screen would wait for ever for a read that is over:
      // the caller hears that it ended, in the words of the failed-command report.
      fail(kReplyCommandFailed, kCommandFailed);
      return;
    }
    ResultMessage message = resultCodeMessage(record->status, ResultAdapter::audioModeOne, mode);
    switch (message.action) {
      case ResultMessage::Action::showText:
      case ResultMessage::Action::showNoText: showMessageOnMain(message.text); break;
      case ResultMessage::Action::error: fail(message.errorCode, message.text); break;
      case ResultMessage::Action::nextStep:
        if (parameterLoading() && record->cmd[0] == 0x09 && record->cmd[1] == 0x22) {
          // A parameter page the reader does not know (the load runs in the
          // identification mode, where this code is no failure): taken for the end of
          // an identification, nothing would move the load on or end it and the screen
          // would wait for good. It moves on as an answered page does.
          onLoadParam("");
          break;
        }
        // A reader that does not know the terminal-type question is identified by its
        // extended KSN alone.
        if (receiver) receiver->onBlueToothDiscoverCompleted();
        break;
      case ResultMessage::Action::silent: break;
    }
    return;
  }
  if (record->cmd[0] == 0x0B) {
    if (receiver) receiver->onPrintFinished();
  } else if (record->paramDataLen > 0) {
    onLoadParam("");
  } else if (record->psamnoLen > 0 && mode == kReadModeKsn) {
    extendedKsnAnswered(*record);
  } else if (record->deviceKindLen > 0 && mode == kReadModeKsn) {
    terminalTypeAnswered();
  } else {
    cardData(*record);
  }
}

void CZidizBluetoothFSKSwiper::extendedKsnAnswered(const ResultRecord& record) {
  if (record.rawLen > 19) {
    const std::uint8_t marker = record.raw[19];
    if (marker == 'Y') storeReaderKind(5);
    if (marker == ')' || marker == '0') storeReaderKind(6);
  }
  kit::Defaults& defaults = kit::Runtime::current().defaults();
  defaults.setString(kTWLCurrentPsamID, hexLower(valid(record.psamno, record.psamnoLen)));
  defaults.synchronize();
  exchange([](CommandSet& c) { return c.getTerminalType(); });
}

void CZidizBluetoothFSKSwiper::terminalTypeAnswered() {
  if (identified_.exchange(true)) return;
  const int kind = storedReaderKind();
  if (kind == 5) storeReaderKind(10);
  if (kind == 6) storeReaderKind(11);
  if (auto receiver = delegate()) receiver->onGetKsnCompleted();
}

void CZidizBluetoothFSKSwiper::onDeviceKind(int kind) {
  trace("设备类型 ： " + std::to_string(kind));
  if (tarnWelSwipeMethod() == kReadModeKsn) terminalTypeAnswered();
}

void CZidizBluetoothFSKSwiper::cardData(const ResultRecord& record) {
  auto receiver = delegate();
  const int mode = tarnWelSwipeMethod();
  std::string cardType = "0";
  std::string icData;
  std::string serialNum;
  if (mode == kReadModePayment && record.cardTypeLen > 0) cardType = hexLower(valid(record.cardType, record.cardTypeLen));
  if (record.xulieDataLen > 0) serialNum = zeroPadded(hexLower(valid(record.xulieData, record.xulieDataLen)), 3);
  if (record.data55Len > 0) {
    icData = hexLower(valid(record.data55, record.data55Len));
    if (isICSwiper() && intValue(cardType) == 1) {
      icData = cutAfterTransactionCounter(icData);
      setIsICType(true);
    } else {
      icData.clear();
      serialNum.clear();
    }
  }
  if (mode == kReadModeCardNo) {
    std::string number = asText(valid(record.cardPlaintext, record.cardPlaintextLen));
    if (number.empty()) {
      number = asText(valid(record.cardno, record.cardnoLen));
      trace(number);
    }
    if (receiver) receiver->onSwipeCardCompleted(number);
    return;
  }
  if (mode != kReadModePayment || !receiver) return;
  if (icData.empty()) setIsICType(false);
  if (isICSwiper()) {
    auto part = [](Bytes bytes) { return hexValue(static_cast<int>(bytes.size())) + hexLower(bytes); };
    Bytes track = valid(record.trackEncryption, record.trackEncryptionLen);
    Bytes random = valid(record.rand, record.randLen);
    std::string text = "1F" + part(valid(record.cardPlaintext, record.cardPlaintextLen));
    text += hexValue(static_cast<int>(track.size() + random.size())) + hexLower(track) + hexLower(random);
    text += part(valid(record.pinEncryption, record.pinEncryptionLen));
    text += part(valid(record.psamno, record.psamnoLen));
    text += part(valid(record.hardSerialNo, record.hardSerialNoLen));
    text += part(valid(record.mac, record.macLen));
    if (text.size() / 2 > 255 || track.size() + random.size() > 255) {
      // A length byte of the record cannot say how long its part is.
      showMessage("接收数据的格式错误");
      return;
    }
    const std::string cardInfo = "FE0000" + hexValue(static_cast<int>(text.size() / 2)) + upperCase(text);
    receiver->onSwipeCardCompleted(cardInfo, icData, "1" + std::to_string(intValue(cardType)), serialNum);
  } else {
    receiver->onSwipeCardCompleted(handleDataAfterSwipe(hexLower(valid(record.raw, record.rawLen))), "", "00", "");
  }
}

// --- Other reports -----------------------------------------------------------------

void CZidizBluetoothFSKSwiper::onICResponse(int result, const std::string& resScript, const std::string& data) {
  trace("==========onICResponse result: " + std::to_string(result) + " resuiltScript: " + resScript +
        "   data: " + data);
  chipCardAnswered(result);
}

void CZidizBluetoothFSKSwiper::onLoadParam(const std::string&) { parameterLoaded(); }

void CZidizBluetoothFSKSwiper::emvOperationWaitiing() {
  if (auto receiver = delegate()) receiver->showICMessage(kEmvWaiting);
}

void CZidizBluetoothFSKSwiper::onError(int code, const std::string& message) {
  if (code == kArriveNoReader) {
    // No reader plugged in: the session reports it twice, as this and as dataArrive
    // with -2, which has told the person already ("耳机没有插入").
    trace("其它错误");
    return;
  }
  if (code == -3) {
    trace("取ksn失败");
    fail(code, message);
  } else if (tarnWelSwipeMethod() == kReadModeSecondIssuance) {
    // The reader did not take the issuer's data (it does not know the command, or the
    // command failed): the write-back did not happen.
    chipCardAnswered(-2);
  } else {
    // A failure the session reports (the chip card failed the read): the read is over,
    // and the person is told why.
    trace("其它错误");
    fail(code, message);
  }
}

}  // namespace reader
