#include "reader/adapters/CZidizBlueToothSwiper.h"

#include "kit/ble/RemotePeripheral.h"
#include "kit/core/Defaults.h"
#include "kit/core/Runtime.h"
#include "reader/HexText.h"
#include "reader/ReaderResult.h"
#include "reader/adapters/ReaderContext.h"
#include "reader/adapters/SwiperSupport.h"
#include "reader/ble/BleReaderContext.h"
#include "reader/commands/Transactioninfo.h"
#include "reader/replies/ReplyFields.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace reader {

namespace {

constexpr const char* kNoReaderFound = "未找到匹配的设备!";
constexpr const char* kPairingFailed = "蓝牙配对失败!";
constexpr const char* kCommunicationTimeout = "通信超时";
constexpr const char* kOperationFailed = "操作失败";
constexpr const char* kTimeoutText = "超时";
constexpr const char* kBadDataText = "接收数据的格式错误";
constexpr const char* kIcReading = "IC卡读取中，等待界面跳转，交易完成前请勿拔卡。";

constexpr int kCopies = 2;
constexpr int kPrintPacketBytes = 1000;
constexpr int kReadSeconds = 30;
constexpr int kCardNoSeconds = 60;
constexpr int kIssuanceSeconds = 10;
constexpr int kPageSeconds = 6;

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

kit::Defaults& defaults() { return kit::Runtime::current().defaults(); }

std::vector<std::string> stringList(const std::string& key) {
  std::vector<std::string> out;
  for (const auto& v : defaults().array(key))
    if (v.is_string()) out.push_back(v.get<std::string>());
  return out;
}

}  // namespace

std::shared_ptr<CZidizBlueToothSwiper> CZidizBlueToothSwiper::create(
    std::shared_ptr<ZidizCommunicationManagerBase> session) {
  std::shared_ptr<CZidizBlueToothSwiper> swiper(new CZidizBlueToothSwiper(std::move(session)));
  swiper->cmManager_->setCommunication(swiper);
  // The session's and the link's diagnostic lines go to the log (masked, see BleLog.h).
  swiper->cmManager_->setDebug(1);
  return swiper;
}

CZidizBlueToothSwiper::CZidizBlueToothSwiper(std::shared_ptr<ZidizCommunicationManagerBase> session)
    : cmManager_(std::move(session)) {}

CZidizBlueToothSwiper::~CZidizBlueToothSwiper() = default;

std::vector<std::string> CZidizBlueToothSwiper::deviceNames() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> names;
  for (auto& p : deviceArr_) names.push_back(p->name());
  return names;
}

// --- Ending events ------------------------------------------------------------------

void CZidizBlueToothSwiper::finish(const std::function<void(CSwiperDelegate&)>& event) {
  pending_ = false;
  if (auto d = delegate()) event(*d);
}

void CZidizBlueToothSwiper::finishWithText(const std::string& text) {
  pending_ = false;
  showMessageOnMain(text);
}

void CZidizBlueToothSwiper::showErrorMessage(const std::string& text) {
  if (auto d = delegate()) d->showMessage(text);
}

// --- Search and choice ---------------------------------------------------------------

void CZidizBlueToothSwiper::searchBlueToothDevices() {
  isMatchingDevice_ = false;
  {
    std::lock_guard lock(mutex_);
    deviceArr_.clear();
  }
  if (cmManager_->isConnected()) {
    getTerminalType();
    return;
  }
  cmManager_->searchDevices(weak_from_this(), kSearchMs);
}

void CZidizBlueToothSwiper::discoverOneDevice(const std::shared_ptr<kit::RemotePeripheral>& peripheral) {
  std::string name = peripheral->name();
  if (startsWith(name, kTWLBlueToothPrefixName) || startsWith(name, kTWLBlueToothPrefixTestName)) {
    std::lock_guard lock(mutex_);
    deviceArr_.push_back(peripheral);
  }
  std::string remembered = defaults().string(kTWLDefaultBlueToothDevice);
  // One open of the remembered reader at a time: a second reader of the same name heard
  // while the first is being opened is not opened too, since its failure (the link
  // opens one reader at a time) would offer the list while the first open goes on, and
  // the search would end twice. It is offered in the list if the first one fails.
  if (remembered.empty() || name != remembered || isMatchingDevice_) return;
  isMatchingDevice_ = true;
  openSpecificDevice(peripheral, [weak = weak_from_this()](bool opened) {
    auto self = weak.lock();
    if (!self) return;
    if (opened) {
      self->getTerminalType();
      return;
    }
    self->isMatchingDevice_ = false;
    self->offerList();
  });
}

void CZidizBlueToothSwiper::discoverComplete() {
  trace("-----------------搜索结束-----------------");
  if (isMatchingDevice_) return;
  offerList();
}

void CZidizBlueToothSwiper::offerList() {
  auto names = deviceNames();
  if (names.empty()) {
    finish([](CSwiperDelegate& d) { d.onError(kErrorNoReader, kNoReaderFound); });
    return;
  }
  finish([&names](CSwiperDelegate& d) { d.onBlueToothSearchCompleted(names); });
}

void CZidizBlueToothSwiper::openSpecificDevice(const std::shared_ptr<kit::RemotePeripheral>& peripheral,
                                               std::function<void(bool)> done) {
  cmManager_->openDevice(peripheral, weak_from_this(), kOpenMs,
                         [done = std::move(done)](int result) { done(result == 0); });
}

void CZidizBlueToothSwiper::openDevice(const std::string& index) {
  std::shared_ptr<kit::RemotePeripheral> chosen;
  {
    std::lock_guard lock(mutex_);
    if (!deviceArr_.empty()) {
      int at = intValue(index);
      // An index outside the list offered chooses nothing.
      if (at < 0 || std::size_t(at) >= deviceArr_.size()) return;
      chosen = deviceArr_[std::size_t(at)];
    }
  }
  if (!chosen) {
    finish([](CSwiperDelegate& d) { d.onError(kErrorNoReader, kPairingFailed); });
    return;
  }
  // The session's timers live on the main thread.
  kit::dispatchToMain([weak = weak_from_this(), chosen] {
    auto self = weak.lock();
    if (!self) return;
    self->openSpecificDevice(chosen, [weak, chosen](bool opened) {
      auto s = weak.lock();
      if (!s) return;
      if (!opened) {
        s->finish([](CSwiperDelegate& d) { d.onError(kErrorNoReader, kPairingFailed); });
        return;
      }
      defaults().setString(kTWLDefaultBlueToothDevice, chosen->name());
      defaults().synchronize();
      s->getTerminalType();
    });
  });
}

bool CZidizBlueToothSwiper::isBlueToothDeviceConnected() const { return cmManager_->isConnected(); }

void CZidizBlueToothSwiper::closeDevice() { setDelegate({}); }

// --- Requests ------------------------------------------------------------------------

void CZidizBlueToothSwiper::getTerminalType() {
  setTarnWelSwipeMethod(kReadModeTerminalType);
  requestSent(true);
  // Identification starts here, on whatever reader the link now reaches: the kind tag
  // of the reader before (kind 12's 6, which makes replies read as that reader's) goes.
  cmManager_->startIdentification();
  cmManager_->getTerminalType();
}

void CZidizBlueToothSwiper::getExtKSN() {
  setTarnWelSwipeMethod(kReadModeKsn);
  requestSent(true);
  cmManager_->Request_GetExtKsn();
}

void CZidizBlueToothSwiper::getKSN() {
  setTarnWelSwipeMethod(kReadModeKsn);
  requestSent(true);
  cmManager_->Request_GetKsn();
}

void CZidizBlueToothSwiper::getCardNo() {
  setTarnWelSwipeMethod(kReadModeCardNo);
  requestSent();
  if (storedReaderKind() == 12)
    getICCardNoForBluetoothMini();
  else
    cmManager_->Request_GetCardNo(kCardNoSeconds);
}

void CZidizBlueToothSwiper::getICCardNoForBluetoothMini() {
  const std::uint8_t ctrl[] = {0x83, 0x01, 0x00, 0x00};
  Transactioninfo info;
  cmManager_->stat_EmvSwiper(0, 1, 1, 1, ctrl, {}, {}, {}, kReadSeconds, info);
}

void CZidizBlueToothSwiper::waitForSwipe(const std::string& orderNo, const std::string& transLogNo,
                                         const std::string& cashText) {
  setTarnWelSwipeMethod(kReadModePayment);
  requestSent();
  const std::string cash = cashText.empty() ? "0" : cashText;
  // Six digits whatever the counter has reached: three BCD bytes for the reader.
  const std::string traceText = readerTraceNumber(transLogNo);
  const std::vector<std::uint8_t> trace = traceNumberBytes(traceText);
  const std::vector<std::uint8_t> order = orderNumberBytes(orderNo.empty() ? "0000000000000000" : orderNo, 16);
  if (isICSwiper()) {
    waitForICSwipe(trace, traceText, order, cash);
    return;
  }
  const std::vector<std::uint8_t> amount(cash.begin(), cash.end());
  cmManager_->Request_ExtCtrlConOper(1, 1, 1, 1, 0x1F, trace, amount, order, kReadSeconds);
}

void CZidizBlueToothSwiper::waitForICSwipe(const std::vector<std::uint8_t>& trace, const std::string& traceText,
                                           const std::vector<std::uint8_t>& order, const std::string& cash) {
  const bool mini = storedReaderKind() == 12;
  // Date and time of the transaction (the time on the 12-hour clock).
  const Transactioninfo info = chipTransactionInfo(traceText, cash);
  const std::uint8_t miniCtrl[] = {0x83, 0x01, 0x00, 0x00};
  const std::uint8_t ctrl[] = {0x22, 0x3B, 0x00, 0x00};
  const std::vector<std::uint8_t> amount(cash.begin(), cash.end());
  cmManager_->stat_EmvSwiper(mini ? 0 : 1, 1, 1, 1, mini ? Bytes(miniCtrl) : Bytes(ctrl), trace, amount, order,
                             kReadSeconds, info);
}

void CZidizBlueToothSwiper::secondIssuance(const std::string& issuerData, const std::string& responseCode) {
  // The front end has set read mode 4 before calling.
  if (!isICType()) {
    finish([](CSwiperDelegate& d) { d.onICResponse(); });
    return;
  }
  auto issuer = bytesFromHex(issuerData);
  if (!issuer) {
    finish([](CSwiperDelegate& d) { d.onError(kErrorIcRefused, kOperationFailed); });
    return;
  }
  // Both bytes of the authorisation response code, from the payment service's reply code.
  const auto codeBytes = responseCodeBytes(responseCode);
  requestSent();
  if (cmManager_->secondIssuance(codeBytes, *issuer, kIssuanceSeconds) != 0)
    finish([](CSwiperDelegate& d) { d.onError(kErrorIcRefused, kOperationFailed); });
}

void CZidizBlueToothSwiper::print(const std::vector<std::string>& lines) {
  printing_ = true;
  requestSent();
  if (cmManager_->rmPrint3(lines, kCopies, kPrintPacketBytes) != 0) {
    // The packer refused the slip (a line or the whole too long): nothing was sent.
    printing_ = false;
    finish([](CSwiperDelegate& d) { d.onError(kErrorSlipRefused, kOperationFailed); });
  }
}

// --- Key and application-identifier load ---------------------------------------------

void CZidizBlueToothSwiper::startUpdateTerminalParameters() {
  if (auto d = delegate()) d->onStartUpdateTerminalParameters();
  {
    std::lock_guard lock(mutex_);
    keys_ = stringList(kTWLSwiperParameterList);
    aids_ = stringList(kTWLSwiperAidList);
    uploadTotalCount_ = int(keys_.size() + aids_.size());
    currentCount_ = 0;
    uploadParametersType_ = 0;
    loading_ = true;
  }
  pageNum_ = 0;
  kit::Runtime::current().globalQueue().async([weak = weak_from_this()] {
    if (auto self = weak.lock()) self->sendNextPage();
  });
}

void CZidizBlueToothSwiper::sendNextPage() {
  std::vector<std::uint8_t> page;
  int type = 0, index = 0;
  {
    std::lock_guard lock(mutex_);
    // A load that has ended (refused or unanswered) sends nothing more.
    if (!loading_) return;
    for (;;) {
      const auto& list = uploadParametersType_ == 0 ? keys_ : aids_;
      if (pageNum_ >= int(list.size())) {
        pageNum_ = 0;
        if (uploadParametersType_ == 0) {
          uploadParametersType_ = 1;
          continue;
        }
        uploadParametersType_ = 0;
        loading_ = false;
        type = -1;
        break;
      }
      ++currentCount_;
      index = pageNum_++;
      auto bytes = bytesFromHex(list[std::size_t(index)]);
      if (!bytes) {
        trace("参数不是十六进制: " + list[std::size_t(index)]);
        continue;
      }
      page = std::move(*bytes);
      type = uploadParametersType_;
      break;
    }
  }
  if (type < 0) {
    finish([](CSwiperDelegate& d) { d.onUploadParamFinished(); });
    return;
  }
  requestSent();
  cmManager_->updateTerminalParameters(type, index, page, kPageSeconds);
}

void CZidizBlueToothSwiper::onLoadParam(const std::string& hex) {
  float progress = 0;
  {
    std::lock_guard lock(mutex_);
    trace("参数下载回调" + std::to_string(pageNum_.load()));
    // An answer after the load has ended moves nothing on.
    if (!loading_) return;
    progress = uploadTotalCount_ > 0 ? float(currentCount_) / float(uploadTotalCount_) : 1.0f;
  }
  // The session passes a refused page on as "-2" (the reader does not know the command)
  // or "-1" (any other refusal): the reader has not taken its keys, so the load ends
  // there as a failure and is never reported as finished.
  if (hex == "-1" || hex == "-2") {
    endLoad();
    auto error = parseResultError(hex == "-2" ? kParseUnknownSubCode : kParseCommandFailed);
    finish([&error](CSwiperDelegate& d) { d.onError(error->code, error->message); });
    return;
  }
  if (auto d = delegate()) d->onLoadParamProgress(progress);
  kit::Runtime::current().globalQueue().async([weak = weak_from_this()] {
    if (auto self = weak.lock()) self->sendNextPage();
  });
}

// --- Replies -------------------------------------------------------------------------

void CZidizBlueToothSwiper::endLoad() {
  std::lock_guard lock(mutex_);
  pageNum_ = 0;
  uploadParametersType_ = 0;
  loading_ = false;
}

void CZidizBlueToothSwiper::dataArrive(const ResultRecord* record, int status) {
  if (status == kArriveNoReply) {
    trace("操作超时" + std::to_string(tarnWelSwipeMethod()));
    printing_ = false;
    endLoad();
    finish([](CSwiperDelegate& d) { d.onError(kErrorNoReader, kCommunicationTimeout); });
    return;
  }
  // -1 and -2 do not happen on this link; -4 (a slip refused by the packer) is
  // reported where the slip was handed over.
  if (status != kArriveOk || !record) return;
  const ResultRecord& res = *record;
  if (res.status != 0) {
    resultCode(res.status);
    return;
  }
  const int mode = tarnWelSwipeMethod();
  if (res.cmd[0] == 0x0B) {
    // One slip, one answer: a later acknowledgement of the same slip is not another.
    if (printing_.exchange(false)) finish([](CSwiperDelegate& d) { d.onPrintFinished(); });
    return;
  }
  if (res.paramDataLen > 0) {
    onLoadParam("");
    return;
  }
  if (res.icDataLen > 0 || mode == kReadModeSecondIssuance) {
    finish([](CSwiperDelegate& d) { d.onICResponse(); });
    return;
  }
  if (res.psamnoLen > 0 && mode == kReadModeKsn) {
    identify(res);
    return;
  }
  if (res.deviceKindLen > 0 && mode == kReadModeTerminalType) {
    identifyByTerminalType(res);
    return;
  }
  cardData(res);
}

void CZidizBlueToothSwiper::resultCode(int code) {
  char line[40];
  std::snprintf(line, sizeof line, "cmd exec error:%d\n", code);
  trace(line);
  auto message = resultCodeMessage(code, ResultAdapter::blueTooth, tarnWelSwipeMethod());
  printing_ = false;
  switch (message.action) {
    case ResultMessage::Action::showText: finishWithText(message.text); break;
    case ResultMessage::Action::showNoText: finishWithText(""); break;
    case ResultMessage::Action::error:
      finish([&message](CSwiperDelegate& d) { d.onError(message.errorCode, message.text); });
      break;
    case ResultMessage::Action::nextStep: getExtKSN(); break;
    // A failure the reader gives no reason for (FC, the command failed) still ends the
    // request in words: its reply has stopped the time-out, so if nothing were said the
    // screen would wait for ever for a read that is over.
    case ResultMessage::Action::silent: finishWithText(kOperationFailed); break;
  }
}

void CZidizBlueToothSwiper::identifyByTerminalType(const ResultRecord& res) {
  const std::string kind = hexLower(valid(res.deviceKind, res.deviceKindLen));
  std::string psam;
  if (kind == "06") {
    storeReaderKind(12);
    psam = hexLower(valid(res.hardSerialNo, res.hardSerialNoLen));
    cmManager_->setDeviceKind(6);
  } else if (kind == "00" || kind == "03") {
    storeReaderKind(kind == "00" ? 8 : 9);
  }
  if (storedReaderKind() != 12) {
    getExtKSN();
    return;
  }
  defaults().setString(kTWLCurrentPsamID, psam);
  defaults().synchronize();
  finish([](CSwiperDelegate& d) { d.onBlueToothDiscoverCompleted(); });
}

void CZidizBlueToothSwiper::identify(const ResultRecord& res) {
  const int kind = storedReaderKind();
  if (kind != 8 && kind != 9 && res.rawLen > 19) {
    const std::uint8_t mark = res.raw[19];
    if (mark == 'Y') storeReaderKind(3);
    else if (mark == ')' || mark == '0') storeReaderKind(4);
  }
  defaults().setString(kTWLCurrentPsamID, hexLower(valid(res.psamno, res.psamnoLen)));
  defaults().synchronize();
  finish([](CSwiperDelegate& d) { d.onBlueToothDiscoverCompleted(); });
}

void CZidizBlueToothSwiper::cardData(const ResultRecord& res) {
  const int mode = tarnWelSwipeMethod();
  const bool chipReader = isICSwiper();
  std::string cardType = "0", icData, serialNum;
  if (mode == kReadModePayment && res.cardTypeLen > 0) cardType = hexLower(valid(res.cardType, 1));
  if (res.xulieDataLen > 0) serialNum = zeroPadded(hexLower(valid(res.xulieData, res.xulieDataLen)), 3);
  if (res.data55Len > 0) {
    icData = hexLower(valid(res.data55, res.data55Len));
    if (chipReader && intValue(cardType) == 1) {
      icData = cutAfterTransactionCounter(icData);
      setIsICType(true);
    } else {
      icData.clear();
      serialNum.clear();
    }
  }
  if (res.cardPlaintextLen > 0 && mode == kReadModeCardNo) {
    std::string number = asText(valid(res.cardPlaintext, res.cardPlaintextLen));
    finish([&number](CSwiperDelegate& d) { d.onSwipeCardCompleted(number); });
    return;
  }
  if (mode == kReadModeKsn) {
    // The KSN answer of getKSN: the reader has answered.
    finish([](CSwiperDelegate& d) { d.onGetKsnCompleted(); });
    return;
  }
  if (mode != kReadModePayment) return;
  if (icData.empty()) setIsICType(false);
  if (!chipReader) {
    std::string record = handleDataAfterSwipe(hexLower(valid(res.raw, res.rawLen)));
    finish([&record](CSwiperDelegate& d) { d.onSwipeCardCompleted(record, "", "00", ""); });
    return;
  }
  auto field = [](Bytes b) { return hexNumber(b.size()) + hexLower(b); };
  std::string body = "1F" + field(valid(res.cardPlaintext, res.cardPlaintextLen)) +
                     hexNumber(std::size_t(std::max(0, res.trackEncryptionLen) + std::max(0, res.randLen))) +
                     hexLower(valid(res.trackEncryption, res.trackEncryptionLen)) +
                     hexLower(valid(res.rand, res.randLen)) + field(valid(res.pinEncryption, res.pinEncryptionLen)) +
                     field(valid(res.psamno, res.psamnoLen)) + field(valid(res.hardSerialNo, res.hardSerialNoLen)) +
                     field(valid(res.mac, res.macLen));
  if (body.size() / 2 > 255 || std::size_t(std::max(0, res.trackEncryptionLen) + std::max(0, res.randLen)) > 255) {
    // A length byte of the record cannot say how long its part is.
    finishWithText(kBadDataText);
    return;
  }
  body = upperCase(body);
  std::string cardInfo = "FE0000" + hexNumber(body.size() / 2) + body;
  std::string typeText = "1" + std::to_string(intValue(cardType));
  finish([&](CSwiperDelegate& d) { d.onSwipeCardCompleted(cardInfo, icData, typeText, serialNum); });
}

void CZidizBlueToothSwiper::onDecodeCompleted(const std::string&, const std::string& ksn, const std::string& encTracks,
                                              int track1Length, int track2Length, int track3Length,
                                              const std::string& randomNumber, const std::string& cardNumber,
                                              const std::string&, const std::string& expiryDate, const std::string&,
                                              const std::string& mac, const std::string& vexlaReadBuf, int cardType,
                                              const std::string& cardserial, const std::string& emvDataInfo,
                                              const std::string&) {
  const int mode = tarnWelSwipeMethod();
  if (mode == kReadModeCardNo) {
    finish([&cardNumber](CSwiperDelegate& d) { d.onSwipeCardCompleted(cardNumber); });
    return;
  }
  const bool mini = storedReaderKind() == 12;
  const std::string cardHex = hexLower(cardNumber);
  const std::string expiryHex = hexLower(expiryDate);
  std::string typeText = std::string(isICSwiper() ? "1" : "0") + std::to_string(cardType);
  std::string serial = zeroPadded(cardserial, 3);
  std::string emv = emvDataInfo;
  if (mini && cardType == 1) {
    emv = cutAfterTransactionCounter(emv);
    setIsICType(true);
  } else {
    // No chip data, and nothing of an earlier chip card's read left to write back to.
    emv.clear();
    serial.clear();
    setIsICType(false);
  }
  std::string tracks = hexNumber(std::size_t(track1Length)) + hexNumber(std::size_t(track2Length)) +
                       hexNumber(std::size_t(track3Length)) + hexNumber(randomNumber.size() / 2) +
                       hexNumber(ksn.size() / 2) + hexNumber(cardHex.size() / 2) + encTracks + randomNumber + ksn +
                       cardHex + expiryHex + upperCase(mac);
  std::string cardInfo = "FF0000" + hexNumber(tracks.size() / 2) + tracks;
  if (mode == kReadModePayment) {
    if (mini && tracks.size() / 2 > 255) {
      // The record's length byte cannot say how long it is.
      finishWithText(kBadDataText);
    } else if (mini) {
      finish([&](CSwiperDelegate& d) { d.onSwipeCardCompleted(cardInfo, emv, typeText, serial); });
    } else {
      std::string record = handleDataAfterSwipe(vexlaReadBuf);
      finish([&](CSwiperDelegate& d) { d.onSwipeCardCompleted(record, emv, "00", serial); });
    }
  } else if (mode == kReadModeKsn) {
    finish([](CSwiperDelegate& d) { d.onGetKsnCompleted(); });
  }
}

// --- Other reports -------------------------------------------------------------------

void CZidizBlueToothSwiper::onICResponse(int result, const std::string&, const std::string&) {
  // Negative results are the card's (or the reader's) refusal of the issuer's answer.
  if (result < 0) {
    finish([](CSwiperDelegate& d) { d.onError(kErrorIcRefused, kOperationFailed); });
    return;
  }
  finish([](CSwiperDelegate& d) { d.onICResponse(); });
}

void CZidizBlueToothSwiper::emvOperationWaitiing() {
  if (auto d = delegate()) d->showICMessage(kIcReading);
}

void CZidizBlueToothSwiper::onTimeout() {
  trace("-----------------超时--------------------");
  printing_ = false;
  pending_ = false;
  endLoad();
  if (auto d = delegate()) d->showMessage(kTimeoutText);
}

void CZidizBlueToothSwiper::onError(int code, const std::string& message) {
  trace("onError:" + std::to_string(code) + " mesage:" + message);
  // A lost link, or a command the session has ended as failed (code 0 and up; damaged
  // replies are -1 and leave the time-out running), ends the request under way, which
  // would otherwise wait for ever: a print asking for a packet the slip does not have
  // is a slip not printed.
  if (code >= 0 && pending_ && identifying_) {
    // The link ended while the reader was being identified (a reader still counted as
    // connected from an earlier visit has gone out of reach, or was switched off): no
    // reader is there, which the front end tells as it tells a search that found none.
    pending_ = false;
    endLoad();
    if (auto d = delegate()) d->onError(kErrorNoReader, kNoReaderFound);
    return;
  }
  if (code == 6 || (code >= 0 && pending_)) {
    printing_ = false;
    pending_ = false;
    endLoad();
    if (auto d = delegate()) d->showMessage(kOperationFailed);
  }
}

void CZidizBlueToothSwiper::closeOk() { trace("BlueTooth CloseOK"); }
void CZidizBlueToothSwiper::onGetKsnCompleted(const std::string& ksn) {
  trace("ksn is " + ksn);
  // The kind-12 reader's KSN answer reaches the adapter only this way.
  if (tarnWelSwipeMethod() == kReadModeKsn && pending_) finish([](CSwiperDelegate& d) { d.onGetKsnCompleted(); });
}
void CZidizBlueToothSwiper::onGetKsnAndVersionCompleted(const std::vector<std::string>& list) {
  if (list.size() > 1) {
    trace("ksn is " + list[0]);
    trace("version is " + list[1]);
  }
}
void CZidizBlueToothSwiper::onDeviceKind(int kind) { trace("设备类型 ： " + std::to_string(kind)); }

void registerBlueToothSwiper(ReaderContext& context) {
  context.registry().add(kCZidizBlueToothSwiper, [](ReaderContext& c) -> std::shared_ptr<CSwiper> {
    return CZidizBlueToothSwiper::create(c.shared<BleReaderContext>().getInstance());
  });
}

}  // namespace reader
