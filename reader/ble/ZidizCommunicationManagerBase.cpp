/*
 * Runs the session with one Bluetooth LE card reader: it searches for and opens the reader, turns
 * requests into command records, and sends each one under a reply time-out. Requests meet in
 * mySendData, which numbers the command and marks it open under the mutex before the transport
 * gets the bytes. A reply, a lost link or the time-out then closes that number, and whichever
 * comes first wins. The timers belong to the main thread, so other threads reach them through
 * onMain. Callbacks given to the transport, the run loop and the queues hold the session weakly,
 * and clients are called with the mutex released.
 */
#include "reader/ble/ZidizCommunicationManagerBase.h"

#include "kit/core/Runtime.h"
#include "kit/core/Timer.h"
#include "reader/HexText.h"
#include "reader/ReaderResult.h"
#include "reader/ble/BleLog.h"
#include "reader/commands/CommandLayouts.h"

#include <cstdio>

namespace reader {

namespace {

// On the main thread the task has finished when this returns; from another thread it is only
// queued. Callers must therefore check again inside the task whatever they knew when they posted
// it.
void onMain(std::function<void()> task) {
  kit::RunLoop& loop = kit::Runtime::current().runLoop();
  if (loop.isMainThread())
    task();
  else
    loop.post(std::move(task));
}

// The 128 filler bytes of the exit test block.
std::vector<std::uint8_t> exitFiller() {
  // The size adds up as 54 bytes from the loop (0x00 to 0x35), 5 times 13 bytes of tail, and 9
  // more: 54 + 65 + 9 = 128.
  std::vector<std::uint8_t> filler;
  for (int v = 0x00; v <= 0x35; ++v) filler.push_back(std::uint8_t(v));
  const std::uint8_t tail[] = {0xF7, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF, 0x32, 0x33, 0x34, 0x35};
  for (int i = 0; i < 5; ++i) filler.insert(filler.end(), std::begin(tail), std::end(tail));
  // The last copy of tail is cut after nine bytes, at 0xFF, to land on 128 exactly.
  filler.insert(filler.end(), std::begin(tail), std::begin(tail) + 9);
  return filler;
}

}  // namespace

// What the audio parser reports for the layouts it reads on this session's behalf,
// passed on to this session's client.
class ZidizCommunicationManagerBase::Reports final : public CSwiperStateChangedListener {
public:
  // A plain reference is enough, as the session owns this object through reports_. A shared
  // pointer here would make the two keep each other alive.
  explicit Reports(ZidizCommunicationManagerBase& session) : session_(session) {}

  // As in the other forwarders, client() gives a strong pointer for the length of the call, so the
  // client cannot be destroyed halfway through a report. When the client is gone the report is
  // dropped.
  void onGetKsnCompleted(const std::string& ksn) override {
    if (auto c = session_.client()) c->onGetKsnCompleted(ksn);
  }
  void onGetKsnAndVersionCompleted(const std::vector<std::string>& list) override {
    if (auto c = session_.client()) c->onGetKsnAndVersionCompleted(list);
  }
  void onDecodeCompleted(const std::string& formatId, const std::string& ksn, const std::string& encTracks, int t1,
                         int t2, int t3, const std::string& randomNumber, const std::string& cardNumber,
                         const std::string& pan, const std::string& expiryDate, const std::string& cardHolderName,
                         const std::string& mac, const std::string& readBuf, int cardType,
                         const std::string& cardserial, const std::string& emvDataInfo,
                         const std::string& cvmData) override {
    if (auto c = session_.client())
      c->onDecodeCompleted(formatId, ksn, encTracks, t1, t2, t3, randomNumber, cardNumber, pan, expiryDate,
                           cardHolderName, mac, readBuf, cardType, cardserial, emvDataInfo, cvmData);
  }
  void dataArrive(const ResultRecord* record, int status) override {
    if (auto c = session_.client()) c->dataArrive(record, status);
  }
  void emvOperationWaitiing() override {
    if (auto c = session_.client()) c->emvOperationWaitiing();
  }
  void didfinishICUpdate() override {
    if (auto c = session_.client()) c->didfinishICUpdate();
  }
  void onTimeout() override {
    if (auto c = session_.client()) c->onTimeout();
  }
  void onError(int code, const std::string& message) override {
    if (auto c = session_.client()) c->onError(code, message);
  }
  // The kind goes to the client only. deviceTag_, which decides how a time-out is reported, is
  // left as it was.
  void onDeviceKind(int kind) override {
    if (auto c = session_.client()) c->onDeviceKind(kind);
  }
  void onLoadParam(const std::string& hex) override {
    if (auto c = session_.client()) c->onLoadParam(hex);
  }
  void onICResponse(int result, const std::string& script, const std::string& data) override {
    if (auto c = session_.client()) c->onICResponse(result, script, data);
  }
  // The audio link's own events: none of them happens on this link.
  void initComplete() override {}
  void desEncComplete(const std::string&) override {}
  void desDecComplete(const std::string&) override {}
  void tranPinComplete(const std::string&) override {}
  void onDevicePlugged() override {}
  void onDeviceUnPlugged() override {}
  void onWaitingForDevice() override {}
  void onNoDeviceDetected() override {}
  void onWaitingForCardSwipe() override {}
  void onWaitingForCardSwipeForDoZadi() override {}
  void secondReturnDataFromDoZadi() override {}
  void onCardSwipeDetected() override {}
  void onDecodingStart() override {}
  void onICcardInput() override {}
  void onDeviceReady() override {}
  void onInterrupted() override {}
  void onDecodeDrror() override {}
  void onMicInOut() override {}

private:
  ZidizCommunicationManagerBase& session_;
};

// The only way to make a session. init has to run after the shared_ptr exists, because
// weak_from_this gives an empty pointer inside the constructor and every callback built on it
// would find no session.
std::shared_ptr<ZidizCommunicationManagerBase> ZidizCommunicationManagerBase::create() {
  std::shared_ptr<ZidizCommunicationManagerBase> session(new ZidizCommunicationManagerBase());
  session->init();
  return session;
}

ZidizCommunicationManagerBase::ZidizCommunicationManagerBase()
    : transport_(ITBluetoothController::create()), reports_(std::make_unique<Reports>(*this)) {
  // Set in the body, when commands_ has been built; reports_ is declared before commands_ and so
  // also outlives it.
  commands_.setEventListener(reports_.get());
}

ZidizCommunicationManagerBase::~ZidizCommunicationManagerBase() {
  // Detaches the listener before the members go, so that commands_ holds no pointer to reports_
  // during teardown.
  commands_.setEventListener(nullptr);
  if (ttimer_) ttimer_->invalidate();
  if (itTimer_) itTimer_->invalidate();
}

void ZidizCommunicationManagerBase::init() {
  std::weak_ptr<ZidizCommunicationManagerBase> weak = weak_from_this();
  // The parser is a member: it never outlives the session whose reply timer it stops.
  audioParser_.onNoAnswerExpected = [this] { stopReplyTimer(commandInFlight()); };
  // The transport stores this callback and may be kept by others through its shared_ptr. The weak
  // pointer avoids an ownership cycle, and a frame that arrives after the session has gone is
  // answered as malformed.
  transport_->parseResult = [weak](Bytes frame, ResultRecord& res) {
    auto self = weak.lock();
    return self ? self->ParseResult(frame, res) : kParseMalformed;
  };
  // A lost link closes the command in flight, so its time-out is not reported to the client later.
  // With no command open the number is 0 and stopReplyTimer does nothing.
  transport_->onLinkLost = [weak] {
    if (auto self = weak.lock()) self->stopReplyTimer(self->commandInFlight());
  };
  // Opened last, so that both callbacks are in place before the transport can have anything to
  // report.
  transport_->open();
}

void ZidizCommunicationManagerBase::log(const std::string& line) const { bleLog(zidizLog1_ != 0, line); }

void ZidizCommunicationManagerBase::setDebug(int on) {
  zidizLog1_ = on;
  transport_->setDebug(on);
}

void ZidizCommunicationManagerBase::setCustomer(int code) { customer_ = code; }

// Tag -1 means no kind is known yet. With it, a time-out is reported through dataArrive and not
// through onTimeout.
void ZidizCommunicationManagerBase::startIdentification() {
  deviceTag_ = -1;
  commands_.state().startOver();
  myHandData_.startOver();
}

void ZidizCommunicationManagerBase::setCommunication(std::weak_ptr<CommunicationCallBack> client) {
  // The transport gets its copy first, because the pointer is moved from below. The call is made
  // outside the mutex.
  transport_->setCommunication(client);
  std::lock_guard lock(mutex_);
  communication_ = std::move(client);
}

// Callers use the returned pointer after the lock is released. The mutex is not recursive, so a
// client called under it would deadlock as soon as it sent a command or set a message.
std::shared_ptr<CommunicationCallBack> ZidizCommunicationManagerBase::client() const {
  std::lock_guard lock(mutex_);
  return communication_.lock();
}

// Returns a copy made under the lock, so a setter on another thread cannot change the text while
// the caller reads it. The three accessors below follow the same rule.
std::string ZidizCommunicationManagerBase::cardMsg() const {
  std::lock_guard lock(mutex_);
  return cardMsg_;
}
void ZidizCommunicationManagerBase::setCardMsg(std::string text) {
  std::lock_guard lock(mutex_);
  cardMsg_ = std::move(text);
}
std::string ZidizCommunicationManagerBase::pinMsg() const {
  std::lock_guard lock(mutex_);
  return pinMsg_;
}
void ZidizCommunicationManagerBase::setPinMsg(std::string text) {
  std::lock_guard lock(mutex_);
  pinMsg_ = std::move(text);
}

// --- Search and open ---------------------------------------------------------------

int ZidizCommunicationManagerBase::searchDevices(std::weak_ptr<DeviceSearchListener> listener, long timeoutMs) {
  transport_->startScan();
  // A second search drops the first one's timer; otherwise that timer would end the new scan
  // early.
  if (ttimer_) ttimer_->invalidate();
  // The division is on whole numbers: 2500 ms gives a search of 2 seconds.
  ttimer_ = kit::Timer::singleShot<ZidizCommunicationManagerBase>(
      kit::seconds(double(timeoutMs / 1000)), weak_from_this(),
      [](ZidizCommunicationManagerBase& s) { s.stopSearching(); });
  transport_->setItdeviceListener(std::move(listener));
  return 0;
}

// Reached from the search timer, from startOpen and from callers. ttimer_ is cleared before the
// listener hears discoverComplete, so isSearching already answers false inside that callback.
void ZidizCommunicationManagerBase::stopSearching() {
  if (ttimer_) ttimer_->invalidate();
  ttimer_.reset();
  transport_->stopScan();
  log("search ended");
  if (auto listener = transport_->itdeviceListener()) listener->discoverComplete();
}

void ZidizCommunicationManagerBase::openDevice(const std::shared_ptr<kit::RemotePeripheral>& peripheral,
                                               std::weak_ptr<CommunicationCallBack> client, long timeoutMs,
                                               std::function<void(int)> done) {
  // The two openDevice forms differ only in the transport call they wrap. The lambda keeps its own
  // copy of the peripheral pointer, since later attempts run after this method has returned.
  startOpen(
      [peripheral](ITBluetoothController& t, std::weak_ptr<CommunicationCallBack> c, long ms,
                   std::function<void(int)> d) { t.openDevice(peripheral, std::move(c), ms, std::move(d)); },
      std::move(client), timeoutMs, std::move(done));
}

void ZidizCommunicationManagerBase::openDevice(const std::string& identifier,
                                               std::weak_ptr<CommunicationCallBack> client, long timeoutMs,
                                               std::function<void(int)> done) {
  startOpen(
      [identifier](ITBluetoothController& t, std::weak_ptr<CommunicationCallBack> c, long ms,
                   std::function<void(int)> d) { t.openDevice(identifier, std::move(c), ms, std::move(d)); },
      std::move(client), timeoutMs, std::move(done));
}

void ZidizCommunicationManagerBase::startOpen(TransportOpen open, std::weak_ptr<CommunicationCallBack> client,
                                              long timeoutMs, std::function<void(int)> done) {
  // The test matters: stopSearching tells the listener discoverComplete whether or not a search is
  // running, so it is called only when there is one to end.
  if (ttimer_) stopSearching();
  {
    std::lock_guard lock(mutex_);
    communication_ = client;
  }
  attemptOpen(std::move(open), timeoutMs, 1, std::move(done));
}

// Opens once and, on failure, calls itself from the completion with the next attempt number.
// Attempts count from 1, so with kOpenAttempts at 3 the third failure is the one reported. Each
// attempt is given the whole timeoutMs: 10000 ms can add up to about 30 seconds.
void ZidizCommunicationManagerBase::attemptOpen(TransportOpen open, long timeoutMs, int attempt,
                                                std::function<void(int)> done) {
  // Read again for each attempt, so a client set between two attempts is the one passed to the
  // next.
  std::weak_ptr<CommunicationCallBack> client;
  {
    std::lock_guard lock(mutex_);
    client = communication_;
  }
  // The callback captures a copy of open. It can then move that copy into the next attempt without
  // emptying the function object that is running here.
  open(*transport_, client, timeoutMs,
       [weak = weak_from_this(), open, timeoutMs, attempt, done](int result) mutable {
         auto self = weak.lock();
         // If the session has gone, there is no retry, but done still runs with the last result,
         // so the caller is not left waiting.
         if (result == 0 || attempt >= kOpenAttempts || !self) {
           if (done) done(result);
           return;
         }
         self->attemptOpen(std::move(open), timeoutMs, attempt + 1, std::move(done));
       });
}

// --- Sending and the reply timer ----------------------------------------------------

int ZidizCommunicationManagerBase::mySendData(std::string_view recordHex) {
  auto bytes = bytesFromHex(recordHex);
  // Six bytes is the least accepted here, which also keeps the read of byte 3 below in range. Text
  // that is not hexadecimal is refused before a command number is used, so a command in flight is
  // not disturbed.
  if (!bytes || bytes->size() < 6) return -1;
  // One byte, so 0 to 255 seconds. A value of 0x0A gives 10 + 5 = 15 seconds for the reply timer
  // and 15000 ms for the transport.
  const int timeoutSeconds = (*bytes)[3];
  const double replySeconds = timeoutSeconds + kReplyGraceSeconds;
  char line[32];
  std::snprintf(line, sizeof line, "ti == %f", replySeconds);
  log(line);
  std::uint64_t command = 0;
  {
    std::lock_guard lock(mutex_);
    // Taking a new number supersedes the command before it: a timer or posted task that carries
    // the old number no longer matches and does nothing.
    command = ++command_;
    commandOpen_ = true;
    commandTimeout_ = kit::seconds(replySeconds);
  }
  // The timer first: a reply may come back before the last piece is confirmed.
  onMain([weak = weak_from_this(), command, timeout = kit::seconds(replySeconds)] {
    if (auto self = weak.lock()) self->armReplyTimer(command, timeout);
  });
  // A refused send is logged and the result is still 0. The command stays open, so the client
  // hears of it through the reply time-out unless something closes the command first.
  if (transport_->sendTransparentData(*bytes, long(replySeconds * 1000)) != 0) log("command not sent");
  return 0;
}

// Numbers start at 1, which leaves 0 free to mean that no command waits. stopReplyTimer and
// restartReplyTimer both turn 0 away.
std::uint64_t ZidizCommunicationManagerBase::commandInFlight() const {
  std::lock_guard lock(mutex_);
  return commandOpen_ ? command_ : 0;
}

void ZidizCommunicationManagerBase::armReplyTimer(std::uint64_t command, kit::Duration timeout) {
  {
    std::lock_guard lock(mutex_);
    // Answered, or superseded, before the timer could be set.
    if (command != command_ || !commandOpen_) return;
  }
  if (itTimer_) itTimer_->invalidate();
  // Remembers whose timer is set, so that a late stop for an older command cannot remove it.
  timerCommand_ = command;
  itTimer_ = kit::Timer::singleShot<ZidizCommunicationManagerBase>(
      timeout, weak_from_this(), [command](ZidizCommunicationManagerBase& s) { s.replyTimerFired(command); });
}

// Moves off the main thread, because updateStatus calls the client and the client's work should
// not hold up the run loop. The number goes along, as a reply can still close the command before
// the queue gets to it.
void ZidizCommunicationManagerBase::replyTimerFired(std::uint64_t command) {
  kit::Runtime::current().globalQueue().async([weak = weak_from_this(), command] {
    if (auto self = weak.lock()) self->updateStatus(command);
  });
}

void ZidizCommunicationManagerBase::updateStatus(std::uint64_t command) {
  {
    std::lock_guard lock(mutex_);
    // The check and the closing share one lock, so a reply and a time-out that race cannot both
    // claim the command.
    if (command != command_ || !commandOpen_) return;
    // Closed before the client is called, so the client may send its next command from within the
    // callback.
    commandOpen_ = false;
  }
  log("定时器超时调用");
  auto c = client();
  if (!c) return;
  // Kind 6 is told through onTimeout. Other kinds get dataArrive with a null record, so a client
  // must look at the status before it touches the record.
  if (deviceTag_ == 6)
    c->onTimeout();
  else
    c->dataArrive(nullptr, kArriveNoReply);
}

// Gives the open command its full time-out again, not what was left of it, and keeps its number.
// With a time-out byte of 60, the client hears of silence 65 seconds after the timer is set again.
void ZidizCommunicationManagerBase::restartReplyTimer(std::uint64_t command) {
  kit::Duration timeout{};
  {
    std::lock_guard lock(mutex_);
    if (command == 0 || command != command_ || !commandOpen_) return;
    timeout = commandTimeout_;
  }
  onMain([weak = weak_from_this(), command, timeout] {
    if (auto self = weak.lock()) self->armReplyTimer(command, timeout);
  });
}

void ZidizCommunicationManagerBase::stopReplyTimer(std::uint64_t command) {
  {
    std::lock_guard lock(mutex_);
    if (command == 0 || command != command_ || !commandOpen_) return;
    // This line alone settles the matter: a timer that fires before the task below has run finds
    // the command closed in updateStatus. Dropping the timer afterwards is tidying up, and it can
    // wait for the main thread.
    commandOpen_ = false;
  }
  onMain([weak = weak_from_this(), command] {
    auto self = weak.lock();
    // By the time this runs, a newer command may have armed its own timer. Without the comparison,
    // a stop for command 7 would cancel the timer of command 8.
    if (!self || !self->itTimer_ || self->timerCommand_ != command) return;
    self->itTimer_->invalidate();
    self->itTimer_.reset();
  });
}

// --- Commands -----------------------------------------------------------------------

int ZidizCommunicationManagerBase::Request_GetKsn() { return send(*layout::plain(0x02, 0x00, 4)); }

int ZidizCommunicationManagerBase::Request_Exit() {
  // Only the low eight bits go into the block, so a count of 300 is sent as 0x2C. tCount_ itself
  // keeps the full value.
  int count = ++tCount_;
  // The declared length stays 0x0301 whatever follows: the reader expects this block.
  std::vector<std::uint8_t> block{0x00, 0x09, 0x07, 0x0A, 0x03, 0x01, std::uint8_t(count & 0xFF)};
  auto filler = exitFiller();
  block.insert(block.end(), filler.begin(), filler.end());
  // The exit command that follows takes the next number, so the time-out that can still be
  // reported is the exit command's. The return value speaks for the exit command only.
  mySendData(hexLower(block));
  return send(*layout::plain(0x09, 0x07, 0x04));
}

// The whole record is built before anything is sent, so one bad key text at the end of the list
// means that none of the keys goes out.
int ZidizCommunicationManagerBase::Request_ReNewTMK2(const std::vector<std::string>& indexes,
                                                     const std::vector<std::string>& keys, int time) {
  if (indexes.size() != keys.size()) {
    log("索引和数据个数不对应！");
    return -1;
  }
  RecordBuilder b(0x09, 0x26, time);
  b.byte(int(keys.size()));
  for (std::size_t i = 0; i < keys.size(); ++i) {
    auto key = bytesFromHex(keys[i]);
    if (!key) return -1;
    b.byte(intValue(indexes[i])).lv(*key);
  }
  auto record = b.finish();
  return record ? send(*record) : -1;
}

int ZidizCommunicationManagerBase::Request_ReNewTMK3(Bytes data, int time) {
  auto record = layout::withData(0x09, 0x37, time, data);
  return record ? send(*record) : -1;
}

int ZidizCommunicationManagerBase::stat_EmvSwiper(int mode, int pinKeyIndex, int desKeyIndex, int macKeyIndex,
                                                  Bytes ctrlMode, Bytes random, Bytes cash, Bytes appendData,
                                                  int time, const Transactioninfo& info) {
  // The size is tested first, which keeps ctrlMode[3] in range. An empty string falls back to the
  // local clock even when the fourth byte is 2 or 4.
  bool fromInfo = ctrlMode.size() == 4 && (ctrlMode[3] == 2 || ctrlMode[3] == 4) && !info.dateTimeString().empty();
  std::string dateTime = fromInfo ? info.dateTimeString() : localDateTimeDigits();
  auto record = layout::emvSwiper(mode, pinKeyIndex, desKeyIndex, macKeyIndex, ctrlMode, random, cash, appendData,
                                  time, info, dateTime);
  // Returning here, before the state is touched, means a refused request does not change how the
  // answer to an earlier read is understood.
  if (!record) return -1;
  // The state is written before the send, since the answer may be parsed on another thread before
  // send returns.
  CommandState& state = commands_.state();
  state.emvMode = mode & 0xFF;
  std::copy(ctrlMode.begin(), ctrlMode.end(), state.emvCtrlMode.begin());
  // The answer is laid out by this read's own random number (none: length 0), never by
  // an earlier read's.
  state.emvRandomLength = int(random.size());
  return send(*record);
}

// This form takes the clock whatever the fourth control byte says; info supplies only the block
// read from getString.
int ZidizCommunicationManagerBase::stat_EmvSwiper(int mode, int pinKeyIndex, int desKeyIndex, int macKeyIndex,
                                                  Bytes ctrlMode, Bytes titleCard, Bytes titlePwd, Bytes random,
                                                  Bytes cash, Bytes appendData, int time,
                                                  const Transactioninfo& info) {
  // Two digits make one byte, so the 14 digits kept here become 7 bytes in the record.
  auto dateTime = bytesFromHex(localDateTimeDigits().substr(0, 14));
  auto block = bytesFromHex(info.getString());
  if (ctrlMode.size() != 4 || !dateTime || !block) return -1;
  RecordBuilder b(0x02, 0xA0, time);
  b.byte(mode).bytes(ctrlMode).bytes(*dateTime).byte(pinKeyIndex).byte(desKeyIndex).byte(macKeyIndex);
  b.lv(titleCard).lv(titlePwd).lv(random).lv(cash).bytes(*block).lv(appendData);
  auto record = b.finish();
  if (!record) return -1;
  CommandState& state = commands_.state();
  state.emvMode = mode & 0xFF;
  state.emvRandomLength = int(random.size());
  return send(*record);
}

// HandleData returns the record as text, and an empty text means there is nothing to send. sendHex
// turns that into -1 without using a command number, so a command in flight keeps its timer. The
// wrappers below work the same way.
int ZidizCommunicationManagerBase::Request_ReNewKey(int mode, Bytes pinKey, Bytes macKey, Bytes desKey) {
  return sendHex(myHandData_.Request_ReNewKey(mode, pinKey, macKey, desKey));
}
int ZidizCommunicationManagerBase::Request_ReNewVT(Bytes vendor, Bytes terid) {
  return sendHex(myHandData_.Request_ReNewVT(vendor, terid));
}
int ZidizCommunicationManagerBase::Request_GetDes(int mode, int keyIndex, Bytes random, int time) {
  return sendHex(myHandData_.Request_GetDes(mode, keyIndex, random, time));
}
int ZidizCommunicationManagerBase::Request_GetPin(int mode, int keyIndex, Bytes cash, Bytes random, Bytes panData,
                                                  int time) {
  return sendHex(myHandData_.Request_GetPin(mode, keyIndex, cash, random, panData, time));
}
int ZidizCommunicationManagerBase::Request_GetMac(int mode, int keyIndex, Bytes random, Bytes data) {
  return sendHex(myHandData_.Request_GetMac(mode, keyIndex, random, data));
}
int ZidizCommunicationManagerBase::Request_GetMac1(int mode, int keyIndex, Bytes random, Bytes otherData, Bytes data) {
  return sendHex(myHandData_.Request_GetMac1(mode, keyIndex, random, otherData, data));
}
int ZidizCommunicationManagerBase::Request_CheckMac(int mode, int keyIndex, Bytes random, Bytes data) {
  return sendHex(myHandData_.Request_CheckMac(mode, keyIndex, random, data));
}
int ZidizCommunicationManagerBase::Request_CheckMac2(int mode, int keyIndex, Bytes random, Bytes data, Bytes mac) {
  return sendHex(myHandData_.Request_CheckMac2(mode, keyIndex, random, data, mac));
}
int ZidizCommunicationManagerBase::Request_CheckMacEx(int mode, int keyIndex, Bytes random, Bytes data, Bytes mac) {
  return sendHex(myHandData_.Request_CheckMacEx(mode, keyIndex, random, data, mac));
}
int ZidizCommunicationManagerBase::get_Userinput(int mode, int timeout, int min, int max, int keyindex, Bytes random,
                                                 Bytes title) {
  return sendHex(myHandData_.get_Userinput(mode, timeout, min, max, keyindex, random, title));
}
int ZidizCommunicationManagerBase::Request_ExtCtrlConOper(int mode, int pinKeyIndex, int desKeyIndex, int macKeyIndex,
                                                          int ctrlMode, Bytes random, Bytes cash, Bytes appendData,
                                                          int time) {
  auto hex = myHandData_.Request_ExtCtrlConOper(mode, pinKeyIndex, desKeyIndex, macKeyIndex, ctrlMode, random, cash,
                                                appendData, time);
  // The reply is read by the mode of the request.
  if (!hex.empty()) commands_.state().extCtrlMode = mode & 0xFF;
  return sendHex(hex);
}
int ZidizCommunicationManagerBase::Request_ConOper(int mode, Bytes random, Bytes cash, Bytes appendData, int time) {
  return sendHex(myHandData_.Request_ConOper(mode, random, cash, appendData, time));
}
int ZidizCommunicationManagerBase::Request_ExtConOper(int mode, Bytes random, Bytes cash, Bytes appendData, int time) {
  return sendHex(myHandData_.Request_ExtConOper(mode, random, cash, appendData, time));
}
int ZidizCommunicationManagerBase::Request_DataEnc(int keyIndex, int timeout, int mode, Bytes random, Bytes data) {
  return sendHex(myHandData_.Request_DataEnc(keyIndex, timeout, mode, random, data));
}
// A display text is a command like the others and takes a new number. Sent while another command
// waits, it supersedes that one, whose time-out is then no longer reported.
int ZidizCommunicationManagerBase::display(std::string_view text, int seconds) {
  return sendHex(myHandData_.display(text, seconds));
}

}  // namespace reader
