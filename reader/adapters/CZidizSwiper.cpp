#include "reader/adapters/CZidizSwiper.h"

#include "kit/core/Defaults.h"
#include "kit/core/Runtime.h"
#include "reader/HexText.h"
#include "reader/ReaderResult.h"
#include "reader/adapters/SwiperSupport.h"

namespace reader {

namespace {

// The random field of a card-number read: four ASCII digits, the same on every read.
const std::vector<std::uint8_t> kCardNoRandom{'2', '5', '8', '0'};
const std::vector<std::uint8_t> kIcCtrlMode{0x83, 0x01, 0x00, 0x00};

constexpr const char* kEmvWaiting = "IC卡读取中，等待界面跳转，交易完成前请勿拔卡。";
constexpr const char* kIcFailed = "IC卡操作失败，请重新插卡！";
constexpr const char* kOperationFailed = "操作失败, 请重试!";

bool startsWith(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }
bool contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

}  // namespace

CZidizSwiper::CZidizSwiper(vcom& session) : AudioSwiper(session, 2, 95) {}

void CZidizSwiper::getKSN() {
  trace("CZidiz get ksn");
  setTarnWelSwipeMethod(kReadModeKsn);
  exchange([](CommandSet& c) { return c.Request_GetKsn(); });
}

void CZidizSwiper::getCardNo() {
  if (isICSwiper()) {
    getICCardNo();
    return;
  }
  exchange([](CommandSet& c) { return c.startDetector(8, kCardNoRandom, {}, 30); });
}

void CZidizSwiper::getICCardNo() {
  exchange([](CommandSet& c) { return c.stat_EmvSwiper(0, 1, 1, 1, kIcCtrlMode, {}, {}, {}, 30, Transactioninfo()); });
}

void CZidizSwiper::waitForSwipe(const std::string& orderNo, const std::string& transLogNo, const std::string& cash) {
  if (storedReaderKind() == 7) {
    waitForICSwipe(orderNo, transLogNo, cash);
    return;
  }
  // Mode 07: the random field is FF and the trace number's three bytes; the data is the
  // order number. The amount is not sent.
  std::vector<std::uint8_t> random{0xFF};
  auto trace = traceNumberBytes(transLogNo);
  random.insert(random.end(), trace.begin(), trace.end());
  auto order = orderNumberBytes(orderNo);
  exchange([&](CommandSet& c) { return c.startDetector(7, random, order, 28); });
}

void CZidizSwiper::waitForICSwipe(const std::string& orderNo, const std::string& transLogNo, const std::string& cash) {
  Transactioninfo info = chipTransactionInfo(transLogNo, cash);
  auto random = traceNumberBytes(transLogNo);
  std::vector<std::uint8_t> amount(cash.begin(), cash.end());
  auto order = orderNumberBytes(orderNo, 16);
  exchange([&](CommandSet& c) {
    return c.stat_EmvSwiper(0, 1, 1, 1, kIcCtrlMode, random, amount, order, 30, info);
  });
}

void CZidizSwiper::secondIssuance(const std::string& issuerData, const std::string& responseCode) {
  sendIssuerData(issuerData, responseCode);
}

void CZidizSwiper::startUpdateTerminalParameters() { startParameterLoad(); }

void CZidizSwiper::closeDevice() {
  auto session = letGoOfSession();
  if (!session) return;
  if (!kit::Runtime::exists()) {
    session->closeFor(this);
    return;
  }
  // The adapter stays alive until the session has heard it let go.
  kit::Runtime::current().globalQueue().async(
      [self = shared_from_this(), session] { session->closeFor(self.get()); });
}

void CZidizSwiper::getDeviceKind() {
  exchange([](CommandSet& c) { return c.getTerminalType(); });
}

void CZidizSwiper::showMessage(const std::string& text) {
  if (auto receiver = delegate()) receiver->showMessage(text);
}

// --- Identification ----------------------------------------------------------------

void CZidizSwiper::onGetKsnCompleted(const std::string& ksn) {
  ksn_ = ksn;
  const std::string upper = upperCase(ksn);
  auto receiver = delegate();
  const bool ours = startsWith(upper, "D") || startsWith(upper, "F") || startsWith(upper, "A");
  if (!ours && !contains(ksn, "88700001") && !contains(ksn, "88700002")) {
    // A reader of the mode-1 family: its own adapter takes over.
    if (receiver) receiver->readid(5, kCZidizBluetoothFSKSwiper);
    return;
  }
  kit::Defaults& defaults = kit::Runtime::current().defaults();
  if (startsWith(upper, "AC") || contains(ksn, "92782307") || contains(ksn, "3150007") || contains(ksn, "88700002")) {
    storeReaderKind(7);
    defaults.setString(kTWLCurrentPsamID, ksn.size() > 16 ? ksn.substr(ksn.size() - 16) : ksn);
  } else {
    storeReaderKind(0);
  }
  defaults.synchronize();
  if (receiver) receiver->onGetKsnCompleted();
}

void CZidizSwiper::onDeviceKind(int kind) {
  trace("设备类型 ： " + std::to_string(kind));
  storeReaderKind(7);
  kit::Runtime::current().defaults().synchronize();
  if (auto receiver = delegate()) receiver->onGetKsnCompleted();
}

// --- Card data ---------------------------------------------------------------------

void CZidizSwiper::onDecodeCompleted(const std::string&, const std::string& ksn, const std::string& encTracks,
                                     int track1Length, int track2Length, int track3Length,
                                     const std::string& randomNumber, const std::string& cardNumber,
                                     const std::string&, const std::string& expiryDate, const std::string&,
                                     const std::string& mac, const std::string& vexlaReadBuf, int cardType,
                                     const std::string& cardserial, const std::string& emvDataInfo,
                                     const std::string&) {
  auto receiver = delegate();
  const int mode = tarnWelSwipeMethod();
  if (mode == kReadModeCardNo) {
    if (receiver) receiver->onSwipeCardCompleted(cardNumber);
    return;
  }
  const std::string cardHex = hexLower(cardNumber);
  const std::string expiryHex = hexLower(expiryDate);
  const std::string cardTypeText = (isICSwiper() ? "1" : "0") + std::to_string(cardType);
  std::string serial = zeroPadded(cardserial, 3);
  std::string emv = emvDataInfo;
  const int kind = storedReaderKind();
  if (kind == 7 && cardType == 1) {
    emv = cutAfterTransactionCounter(emv);
    setIsICType(true);
  } else {
    // A stripe card: no chip data, and nothing of an earlier chip card's read is left
    // to make its payment write an issuer's answer back.
    emv.clear();
    serial.clear();
    setIsICType(false);
  }

  std::string trackText = hexValue(track1Length) + hexValue(track2Length) + hexValue(track3Length) +
                          hexValue(static_cast<int>(randomNumber.size() / 2)) +
                          hexValue(static_cast<int>(ksn.size() / 2)) + hexValue(static_cast<int>(cardHex.size() / 2));
  trackText += encTracks + randomNumber + ksn + cardHex + expiryHex + upperCase(mac);
  if (mode == kReadModePayment) {
    if (!receiver) return;
    if (kind == 7) {
      if (trackText.size() / 2 > 255) {
        // The record's length byte cannot say how long it is.
        showMessage("接收数据的格式错误");
        return;
      }
      const std::string record = "FF0000" + hexValue(static_cast<int>(trackText.size() / 2)) + trackText;
      receiver->onSwipeCardCompleted(record, emv, cardTypeText, serial);
    } else {
      receiver->onSwipeCardCompleted(handleDataAfterSwipe(vexlaReadBuf), emv, "00", serial);
    }
  } else if (mode == kReadModeKsn) {
    if (receiver) receiver->onGetKsnCompleted();
  }
}

// --- Other reports -----------------------------------------------------------------

void CZidizSwiper::dataArrive(const ResultRecord* record, int status) {
  if (auto s = session()) s->StopRec();
  switch (status) {
    case -3: fail(-3, "通信超时"); return;
    case -2: showMessage("耳机没有插入"); return;
    case -1: showMessage("接收数据的格式错误"); return;
    default: break;
  }
  if (!record || record->status == 0) return;
  // A reader that does not know the terminal-type question has been reported as a kind.
  if (record->cmd[0] == 0x09 && record->cmd[1] == 0x1B && record->status == kReplyUnknownSubCode) return;
  // A failed parameter page still moves the load on.
  if (record->status == kReplyCommandFailed && parameterLoading()) {
    onLoadParam("");
    return;
  }
  // Any other failure the reader answers ends what was asked of it, in words.
  fail(record->status, record->status == kReplyIcFailed ? kIcFailed : kOperationFailed);
}

void CZidizSwiper::onLoadParam(const std::string&) { parameterLoaded(); }

void CZidizSwiper::onError(int code, const std::string& message) {
  if (code == -3) {
    trace("取ksn失败");
    fail(code, message);
  } else {
    // The chip card failed, or the reader refused the command: the read is over.
    fail(code, code == kErrorIcFailed ? kIcFailed : kOperationFailed);
  }
}

void CZidizSwiper::onTimeout() {
  parameterTimedOut();
  if (auto receiver = delegate()) receiver->onTimeout();
}

void CZidizSwiper::emvOperationWaitiing() {
  if (auto receiver = delegate()) receiver->showICMessage(kEmvWaiting);
}

void CZidizSwiper::onICResponse(int result, const std::string&, const std::string&) { chipCardAnswered(result); }

}  // namespace reader
