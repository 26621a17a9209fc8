/*
 * Drives one Bluetooth LE link to a card reader: scanning, connecting, finding characteristics,
 * cutting command frames into writes and rebuilding reply frames from notifications. Radio events
 * and writes run on one serial queue, timers and the open result on the main thread, and whole
 * replies are parsed on a separate reply queue. open() comes first, because it makes the queue and
 * the manager that the other steps need. commState_ says whether the link is up, and finishOpen
 * turns it into the answer of a waiting open. mutex_ guards the device lists, the configured
 * UUIDs, the revision texts and the weak client references.
 */
#include "reader/ble/ITBluetoothController.h"

#include "kit/ble/CentralManager.h"
#include "kit/ble/Gatt.h"
#include "kit/ble/RemotePeripheral.h"
#include "kit/core/Runtime.h"
#include "kit/core/Timer.h"
#include "reader/HexText.h"
#include "reader/ReaderResult.h"
#include "reader/ble/BleLog.h"
#include "reader/ble/BleReaderContext.h"
#include "reader/link/CommandFrame.h"
#include "reader/replies/ResultRecord.h"

#include <algorithm>

namespace reader {

namespace {

const kit::BleUuid kTransparentService{"49535343-FE7D-4AE5-8FA9-9FAFD205E455"};
// Tx and Rx are seen from the phone here. The configured transTxUUID_ and transRxUUID_ are seen
// from the module, so characteristicsFound uses them the other way round.
const kit::BleUuid kTransTx{"49535343-8841-43F4-A8D4-ECBE34729BB3"};  // the phone writes here
const kit::BleUuid kTransRx{"49535343-1E4D-4BD9-BA61-23C647249616"};  // the replies
const kit::BleUuid kConnectionParameter{"49535343-6DAA-4D02-ABF6-19569ACA69FE"};
const kit::BleUuid kAirPatch{"49535343-ACA3-481C-91EC-D85E28A60318"};
const kit::BleUuid kDeviceInformation{"180A"};
const kit::BleUuid kManufacturerName{"2A29"}, kModelNumber{"2A24"}, kSerialNumber{"2A25"},
    kHardwareRevision{"2A27"}, kFirmwareRevision{"2A26"}, kSoftwareRevision{"2A28"}, kSystemId{"2A23"},
    kCertificationData{"2A2A"};

constexpr kit::Duration kScanDelay{500'000};
// Time between an open request and its connect. A connection asked for earlier can complete in it,
// which awaitOpen checks for.
constexpr kit::Duration kOpenPause{1'000'000};
// The address read from each module type. Either is expected to hold kPatchValue, sent high byte
// first as 00 17.
constexpr std::uint16_t kPatchAddressSpp = 0xD97E, kPatchAddressBletr = 0x4833;
constexpr std::uint16_t kPatchValue = 0x0017;

// These texts reach the client through onError: the first with code 14, the other two with code
// -1.
constexpr const char* kPoweredOffText = "从控制中心关掉了蓝牙";
constexpr const char* kBadCheckText = "数据校验失败";
constexpr const char* kBadLengthText = "数据长度错误";

// With position 0, rfind can match only at the very start, so the rest of the text is not
// searched.
bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Copies the bytes as they are; nothing checks that they form valid UTF-8.
std::string utf8(const kit::BleBytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Runs on the main thread: in place when already there.
void onMain(std::function<void()> task) {
  // On the main thread the task has finished when onMain returns; from another thread it runs
  // later, so tasks capture a weak pointer and look again at the state they need.
  kit::RunLoop& loop = kit::Runtime::current().runLoop();
  if (loop.isMainThread())
    task();
  else
    loop.post(std::move(task));
}

}  // namespace

// The controller has to be owned by a shared_ptr: without one weak_from_this() is empty, and every
// queued task and handler would return without doing anything.
std::shared_ptr<ITBluetoothController> ITBluetoothController::create() {
  return std::shared_ptr<ITBluetoothController>(new ITBluetoothController());
}

// Replies are parsed and handed to the client on this queue, in order, so a client that is slow
// with a reply does not hold up radio events.
ITBluetoothController::ITBluetoothController()
    : replyQueue_(kit::Runtime::current().serialQueue("reader.ble.reply")) {}

ITBluetoothController::~ITBluetoothController() {
  // Tasks still queued hold weak pointers that no longer lock, so they end by themselves; the
  // timers are stopped here directly.
  for (auto* t : {&scanTimer_, &pauseTimer_, &initTimeOutFlag_, &closeTimer_, &overTimeTimer_})
    if (*t) (*t)->invalidate();
  // A controller that goes lets go of its reader.
  if (manager_ && connectedPeripheral_ && connectedPeripheral_->peripheral())
    manager_->cancelConnection(connectedPeripheral_->peripheral());
}

void ITBluetoothController::log(const std::string& line) const { bleLog(zidizLog1_ != 0, line); }

// Existing wrappers get the switch here; keepFound and connected pass zidizLog1_ to those made
// later.
void ITBluetoothController::setDebug(int on) {
  zidizLog1_ = on;
  std::lock_guard lock(mutex_);
  for (auto& w : devicesList_) w->setDebug(on != 0);
  myCurrentPeripheral_->setDebug(on != 0);
}

void ITBluetoothController::setCommunication(std::weak_ptr<CommunicationCallBack> callback) {
  std::lock_guard lock(mutex_);
  itcommunicatCallBack_ = std::move(callback);
}

void ITBluetoothController::setItdeviceListener(std::weak_ptr<DeviceSearchListener> listener) {
  std::lock_guard lock(mutex_);
  itdeviceListener_ = std::move(listener);
}

// Gives a strong pointer, so the client stays alive for the call even though the mutex is already
// released. It is null once the client has gone, and every caller checks for that.
std::shared_ptr<CommunicationCallBack> ITBluetoothController::callback() const {
  std::lock_guard lock(mutex_);
  return itcommunicatCallBack_.lock();
}

std::shared_ptr<DeviceSearchListener> ITBluetoothController::listener() const {
  std::lock_guard lock(mutex_);
  return itdeviceListener_.lock();
}

// Returns a copy of the list, which can be walked while a scan goes on adding readers; the
// wrappers themselves are shared.
std::vector<std::shared_ptr<ZidizMyPeripheral>> ITBluetoothController::devicesList() const {
  std::lock_guard lock(mutex_);
  return devicesList_;
}

std::shared_ptr<ZidizMyPeripheral> ITBluetoothController::connectedPeripheral() const {
  std::lock_guard lock(mutex_);
  return connectedPeripheral_;
}

std::string ITBluetoothController::hardwareRevision() const {
  std::lock_guard lock(mutex_);
  return hardwareRevision_;
}

std::string ITBluetoothController::firmwareRevision() const {
  std::lock_guard lock(mutex_);
  return firmwareRevision_;
}

// The caller holds mutex_. Wrappers are matched by the address of the peripheral object, newest
// first. The second list matters because startScan empties devicesList_, and a connected reader
// must still be found after that.
std::shared_ptr<ZidizMyPeripheral> ITBluetoothController::wrapperFor(const kit::RemotePeripheral& p) const {
  for (const auto* list : {&devicesList_, &connectedPeripheralList_})
    for (auto it = list->rbegin(); it != list->rend(); ++it)
      if ((*it)->peripheral().get() == &p) return *it;
  // myCurrentPeripheral_ is used without a null check here, in setDebug and in closeDevice, so it
  // must always hold a wrapper, even one with no peripheral.
  if (myCurrentPeripheral_->peripheral().get() == &p) return myCurrentPeripheral_;
  return nullptr;
}

// --- Start-up and scan -------------------------------------------------------------

void ITBluetoothController::open() {
  // Made once and kept when open() is called again, while the manager below is replaced by a new
  // one.
  if (!queue_) queue_ = kit::Runtime::current().serialQueue("aps.processUpgrade.queue");
  commState_ = false;
  {
    // Clears the configured UUIDs, so the configure methods take effect only when called after
    // open().
    std::lock_guard lock(mutex_);
    transServiceUUID_.reset();
    transTxUUID_.reset();
    transRxUUID_.reset();
    disUUID1_.reset();
    disUUID2_.reset();
  }
  manager_ = kit::CentralManager::create(queue_);
  // The controller owns the manager, and the manager owns these handlers. A strong capture would
  // close a cycle and neither would ever be destroyed.
  std::weak_ptr<ITBluetoothController> weak = weak_from_this();
  manager_->onStateChange = [weak](kit::CentralState s) {
    if (auto self = weak.lock()) self->stateChanged(s);
  };
  manager_->onDiscover = [weak](const std::shared_ptr<kit::RemotePeripheral>& p, const kit::AdvertisementData& ad,
                                int) {
    if (auto self = weak.lock()) self->discovered(p, ad);
  };
  manager_->onConnect = [weak](const std::shared_ptr<kit::RemotePeripheral>& p) {
    if (auto self = weak.lock()) self->connected(p);
  };
  // A failed connect is only logged. An open that waits for it is ended by its own timer with -1.
  manager_->onConnectFail = [weak](const std::shared_ptr<kit::RemotePeripheral>&, const kit::BleError& e) {
    if (auto self = weak.lock()) self->log("connect failed: " + e.description);
  };
  manager_->onDisconnect = [weak](const std::shared_ptr<kit::RemotePeripheral>& p,
                                  const std::optional<kit::BleError>& e) {
    if (auto self = weak.lock()) self->disconnected(p, e);
  };
}

void ITBluetoothController::stateChanged(kit::CentralState state) {
  log("蓝牙对象初始化完成");
  bleComplete_ = true;
  if (state == kit::CentralState::PoweredOn) {
    bool scan = false;
    {
      std::lock_guard lock(mutex_);
      // Takes and clears the wish in one step, so a scan asked for while the radio was off starts
      // once and not again at a later power-on.
      std::swap(scan, scanWanted_);
    }
    if (scan) manager_->scan();
    return;
  }
  // Without the radio the link is gone (no disconnection follows): the reply timer
  // stops and an open under way fails.
  bool wasOpen = commState_.exchange(false);
  // The command timer is stopped before the client hears of the loss, so that one lost link is not
  // followed by a time-out as well.
  if (wasOpen) stopSessionTimer();
  // commState_ is already false, so a waiting open is answered with -1.
  endOpenAttempt();
  if (state == kit::CentralState::PoweredOff) {
    // Told whether or not a link was open, unlike the other states below, which are reported only
    // if one was.
    if (auto cb = callback()) cb->onError(14, kPoweredOffText);
  } else if (wasOpen) {
    // A radio that resets or is no longer allowed ends the link as well, and no
    // disconnection follows: a command under way would wait for a reply that cannot
    // come. It is told as the link lost.
    const kit::BleError lost = kit::BleError::of(kit::BleErrorCode::PeripheralDisconnected);
    if (auto cb = callback()) cb->onError(lost.number(), lost.description);
  }
}

void ITBluetoothController::startScan() {
  {
    // Emptied at once, before the delayed scan starts. Only readers not in the list are announced,
    // so this is what lets a new search report known readers again.
    std::lock_guard lock(mutex_);
    devicesList_.clear();
  }
  onMain([weak = weak_from_this()] {
    auto self = weak.lock();
    if (!self) return;
    // A repeated startScan moves the start: the pending timer is dropped and the full delay begins
    // again.
    if (self->scanTimer_) self->scanTimer_->invalidate();
    self->scanTimer_ = kit::Timer::singleShot<ITBluetoothController>(
        kScanDelay, weak, [](ITBluetoothController& c) { c.scanNow(); });
  });
}

void ITBluetoothController::scanNow() {
  if (!manager_) return;
  // Ends a scan that may still be running, so that the search starts afresh.
  manager_->stopScan();
  if (!manager_->scan()) {
    // The radio is not on yet: scan at its first report of being on.
    std::lock_guard lock(mutex_);
    scanWanted_ = true;
  }
}

// A search can be waiting for the radio, waiting for its timer or running, and each of these is
// cancelled. Missing the first would let a scan start at the next power-on.
void ITBluetoothController::stopScan() {
  {
    std::lock_guard lock(mutex_);
    scanWanted_ = false;
  }
  onMain([weak = weak_from_this()] {
    if (auto self = weak.lock(); self && self->scanTimer_) self->scanTimer_->invalidate();
  });
  if (manager_) manager_->stopScan();
}

// Sets the peripheral's handlers, replacing earlier ones. It runs when a reader is first kept and
// again when it connects, which covers a reader whose wrapper is made only in connected(). The
// handlers hold the controller weakly, since the controller keeps the peripheral through its
// wrapper.
void ITBluetoothController::watch(const std::shared_ptr<kit::RemotePeripheral>& p) {
  std::weak_ptr<ITBluetoothController> weak = weak_from_this();
  p->onServicesDiscovered = [weak](kit::RemotePeripheral& peripheral, const std::optional<kit::BleError>& error) {
    if (error) return;
    if (!weak.lock()) return;
    // Each service answers separately, so characteristicsFound runs once per service and must not
    // count on their order.
    for (auto& s : peripheral.services()) peripheral.discoverCharacteristics(s);
  };
  p->onCharacteristicsDiscovered = [weak](kit::RemotePeripheral& peripheral,
                                          const std::shared_ptr<kit::GattService>& service,
                                          const std::optional<kit::BleError>& error) {
    if (auto self = weak.lock(); self && !error) self->characteristicsFound(peripheral, service);
  };
  p->onValueUpdate = [weak](kit::RemotePeripheral& peripheral, const std::shared_ptr<kit::GattCharacteristic>& c,
                            const kit::BleBytes& value, const std::optional<kit::BleError>& error) {
    if (auto self = weak.lock()) self->valueArrived(peripheral, c, value, error);
  };
  p->onWrite = [weak](kit::RemotePeripheral& peripheral, const std::shared_ptr<kit::GattCharacteristic>& c,
                      const std::optional<kit::BleError>& error) {
    auto self = weak.lock();
    if (!self) return;
    std::shared_ptr<ZidizMyPeripheral> w;
    {
      std::lock_guard lock(self->mutex_);
      // wrapperFor needs the mutex; the delegate is called after it is released.
      w = self->wrapperFor(peripheral);
    }
    if (w && c == w->transparentDataWriteChar && w->transDataDelegate())
      w->transDataDelegate()->MyPeripheral_didSendTransparentDataStatus(*w, error);
  };
  p->onNotifyStateChange = [weak](kit::RemotePeripheral& peripheral, const std::shared_ptr<kit::GattCharacteristic>&,
                                  const std::optional<kit::BleError>& error) {
    if (auto self = weak.lock()) self->notifyStateChanged(peripheral, error);
  };
}

void ITBluetoothController::discovered(const std::shared_ptr<kit::RemotePeripheral>& p,
                                       const kit::AdvertisementData& ad) {
  // An advertisement without a name is ignored: that reader is neither kept nor announced.
  if (!ad.localName) return;
  log("advertisement: " + p->identifier() + " " + *ad.localName);
  bool isNew = false;
  keepFound(p, *ad.localName, &isNew);
  // Readers advertise again and again. A known one has only its name refreshed, so the client
  // hears of each reader once per search.
  if (!isNew) return;
  std::string identifier = p->identifier().empty() ? "00000000" : p->identifier();
  // A reader "A1" named "Pad" gives {"A1": "Pad", "mainKey": "A1"}; the second entry tells the
  // client which key to look under.
  std::map<std::string, std::string> device{{identifier, *ad.localName}, {"mainKey", identifier}};
  kit::dispatchToMain([weak = weak_from_this(), p, device] {
    auto self = weak.lock();
    if (!self) return;
    if (auto l = self->listener()) {
      l->discoverOneDevice(p);
      l->discoverBLeDevice(device);
    }
  });
}

// Finds or makes the wrapper for a peripheral. Readers are told apart by the peripheral object,
// not by name, so two with the same name stay separate and a changed name updates the existing
// wrapper.
std::shared_ptr<ZidizMyPeripheral> ITBluetoothController::keepFound(const std::shared_ptr<kit::RemotePeripheral>& p,
                                                                    const std::string& name, bool* isNew) {
  {
    std::lock_guard lock(mutex_);
    for (auto& w : devicesList_) {
      if (w->peripheral() == p) {
        w->setAdvName(name);
        if (isNew) *isNew = false;
        return w;
      }
    }
  }
  auto w = ZidizMyPeripheral::create();
  w->setPeripheral(p);
  w->setAdvName(name);
  w->setDebug(zidizLog1_ != 0);
  {
    std::lock_guard lock(mutex_);
    devicesList_.push_back(w);
  }
  // Called outside the mutex, after the wrapper is in the list, so that an event can already find
  // it through wrapperFor.
  watch(p);
  if (isNew) *isNew = true;
  return w;
}

// --- Open ------------------------------------------------------------------------------

void ITBluetoothController::openDevice(const std::shared_ptr<kit::RemotePeripheral>& peripheral,
                                       std::weak_ptr<CommunicationCallBack> callback, long timeoutMs,
                                       std::function<void(int)> done) {
  // Both overloads share scheduleOpen and differ only in the step that runs after the pause. done
  // gets 0 when the link is up and -1 when it is not.
  scheduleOpen(std::move(callback),
               [peripheral, timeoutMs](ITBluetoothController& c) { c.beginOpen(peripheral, timeoutMs); },
               std::move(done));
}

void ITBluetoothController::openDevice(const std::string& identifier, std::weak_ptr<CommunicationCallBack> callback,
                                       long timeoutMs, std::function<void(int)> done) {
  scheduleOpen(std::move(callback),
               [identifier, timeoutMs](ITBluetoothController& c) { c.beginOpenByIdentifier(identifier, timeoutMs); },
               std::move(done));
}

void ITBluetoothController::scheduleOpen(std::weak_ptr<CommunicationCallBack> callback,
                                         std::function<void(ITBluetoothController&)> begin,
                                         std::function<void(int)> done) {
  // Happens before the checks below, so the new client replaces the old one even when this open is
  // refused.
  setCommunication(std::move(callback));
  onMain([weak = weak_from_this(), begin = std::move(begin), done = std::move(done)]() mutable {
    auto self = weak.lock();
    if (!self) return;
    // With the link already up the request succeeds with 0, and no new connection is made.
    if (self->commState_) {
      kit::dispatchToMain([done = std::move(done)] { done(0); });
      return;
    }
    if (self->openDone_) {
      // One open at a time: a second one fails at once.
      kit::dispatchToMain([done = std::move(done)] { done(-1); });
      return;
    }
    // A stored openDone_ also marks an open as under way, from here until finishOpen clears it.
    // The check above relies on that.
    self->openDone_ = std::move(done);
    self->pauseTimer_ = kit::Timer::singleShot<ITBluetoothController>(kOpenPause, weak, std::move(begin));
  });
}

// Common start of both kinds of open, run after the pause. True means that the caller should now
// connect; false means that the link is already up and done has been called with 0.
bool ITBluetoothController::awaitOpen(long timeoutMs) {
  stopScan();
  // Set before finishOpen can run, because finishOpen ignores calls while no open is waiting.
  waitingForOpen_ = true;
  if (commState_) {
    // A connection asked for earlier completed during the pause.
    startopen_ = true;
    finishOpen();
    return false;
  }
  // Drops an end mark left by an earlier attempt or by an event during the pause; otherwise the
  // next call of finishOpen would end this open too early.
  startopen_ = false;
  // Integer division keeps whole seconds: 2500 ms gives 2 seconds, and anything under 1000 ms
  // gives 0.
  initTimeOutFlag_ = kit::Timer::singleShot<ITBluetoothController>(
      kit::seconds(timeoutMs / 1000), weak_from_this(), [](ITBluetoothController& c) { c.openTimedOut(); });
  return true;
}

void ITBluetoothController::beginOpenByIdentifier(const std::string& identifier, long timeoutMs) {
  if (!awaitOpen(timeoutMs)) return;
  std::vector<std::shared_ptr<kit::RemotePeripheral>> found;
  if (manager_)
    for (auto& p : manager_->peripherals())
      if (p->identifier() == identifier) found.push_back(p);
  // With no match the open fails at once with -1 and does not wait for its timer.
  centralManager_didRetrievePeripherals(found);
}

void ITBluetoothController::centralManager_didRetrievePeripherals(
    const std::vector<std::shared_ptr<kit::RemotePeripheral>>& peripherals) {
  if (peripherals.empty()) {
    commState_ = false;
    endOpenAttempt();
    return;
  }
  for (const auto& p : peripherals) {
    // The reader may never have been seen in a scan, so a wrapper is made if there is none. If
    // several peripherals match, each is connected and the last becomes the current one.
    auto w = keepFound(p, p->name());
    {
      // The reader being opened; devicesListIndex stays where it was.
      std::lock_guard lock(mutex_);
      myCurrentPeripheral_ = w;
    }
    if (manager_) manager_->connect(p);
  }
}

void ITBluetoothController::beginOpen(std::shared_ptr<kit::RemotePeripheral> peripheral, long timeoutMs) {
  if (!awaitOpen(timeoutMs)) return;
  {
    std::lock_guard lock(mutex_);
    // Only a reader kept by a scan or an earlier open is accepted. Its wrapper becomes current,
    // which closeDevice uses, and connected, which writeFrame uses, before the link is up.
    for (std::size_t i = 0; i < devicesList_.size(); ++i) {
      auto& w = devicesList_[i];
      if (!peripheral || w->peripheral() != peripheral) continue;
      devicesListIndex_ = int(i);
      myCurrentPeripheral_ = w;
      connectedPeripheral_ = w;
      // The status is 1 from here until connected() sets 2; connectDevice acts only on 0.
      w->setConnectStaus(1);
      break;
    }
  }
  // A reader that is not among those found is not connected: the open ends by time-out.
  if (peripheral && myCurrentPeripheral_->peripheral() == peripheral && manager_) manager_->connect(peripheral);
}

void ITBluetoothController::openTimedOut() {
  log("蓝牙连接超时");
  // With startopen_ set and commState_ false, finishOpen reports -1. The connection request is not
  // withdrawn, so it may still complete later; the next open then finds commState_ true and
  // succeeds without connecting.
  startopen_ = true;
  commState_ = false;
  finishOpen();
}

// The single exit of an open, run on the main thread. Time-out, success and failure may all call
// it for the same attempt; the first to pass clears waitingForOpen_, so done is called once.
void ITBluetoothController::finishOpen() {
  if (!waitingForOpen_ || !startopen_) return;
  waitingForOpen_ = false;
  if (initTimeOutFlag_) initTimeOutFlag_->invalidate();
  initTimeOutFlag_.reset();
  int result = commState_ ? 0 : -1;
  log(result == 0 ? "蓝牙连接成功" : "蓝牙连接失败");
  // Moved out and cleared before the call, so done may itself ask for another open without being
  // refused as a second one. The explicit nullptr is needed because a moved-from function has no
  // defined content.
  auto done = std::move(openDone_);
  openDone_ = nullptr;
  if (done) done(result);
}

void ITBluetoothController::markOpen() {
  // Set before startopen_: a finishOpen running on the main thread between the two lines would
  // otherwise see an ended attempt without a link and report -1.
  commState_ = true;
  startopen_ = true;
  // One connection can get here several times, from the write characteristic and from each
  // notification change; finishOpen ignores the repeats.
  onMain([weak = weak_from_this()] {
    if (auto self = weak.lock()) self->finishOpen();
  });
}

void ITBluetoothController::endOpenAttempt() {
  // Leaves commState_ alone, and finishOpen derives the result from it, so a caller that means
  // failure clears commState_ first.
  startopen_ = true;
  onMain([weak = weak_from_this()] {
    if (auto self = weak.lock()) self->finishOpen();
  });
}

// --- Connection and discovery (Bluetooth queue) -------------------------------------

void ITBluetoothController::connected(const std::shared_ptr<kit::RemotePeripheral>& p) {
  {
    std::lock_guard lock(mutex_);
    auto w = wrapperFor(*p);
    // The scan list may have been emptied since the connect was asked for, so the wrapper can be
    // missing.
    if (!w) {
      w = ZidizMyPeripheral::create();
      w->setPeripheral(p);
      w->setAdvName(p->name());
      w->setDebug(zidizLog1_ != 0);
    }
    w->setConnectStaus(2);
    // Keeps the wrapper within reach of wrapperFor when a new search empties devicesList_.
    connectedPeripheralList_.push_back(w);
  }
  watch(p);
  // Discovery is limited to these services, so a configured service has to be added here to be
  // found at all.
  std::vector<kit::BleUuid> services{kDeviceInformation, kTransparentService};
  {
    std::lock_guard lock(mutex_);
    if (transServiceUUID_) services.push_back(*transServiceUUID_);
  }
  p->discoverServices(services);
}

void ITBluetoothController::characteristicsFound(kit::RemotePeripheral& p,
                                                 const std::shared_ptr<kit::GattService>& service) {
  std::shared_ptr<ZidizMyPeripheral> w;
  {
    std::lock_guard lock(mutex_);
    w = wrapperFor(p);
  }
  if (!w) return;
  auto peripheral = w->peripheral();
  std::optional<kit::BleUuid> custom, customTx, customRx, extra1, extra2;
  {
    // Copied under the mutex so that the work below, which calls into the peripheral and the
    // wrapper, runs without it.
    std::lock_guard lock(mutex_);
    custom = transServiceUUID_;
    customTx = transTxUUID_;
    customRx = transRxUUID_;
    extra1 = disUUID1_;
    extra2 = disUUID2_;
  }
  if (custom && service->uuid() == *custom) {
    // The module's own transparent service: the phone writes to its rx characteristic
    // and hears replies on its tx one.
    isISSCPeripheral_ = true;
    w->setCanSendData(true);
    for (auto& c : service->characteristics()) {
      if (customRx && c->uuid() == *customRx) w->transparentDataWriteChar = c;
      if (customTx && c->uuid() == *customTx) {
        w->transparentDataReadChar = c;
        // This branch does not mark the link open. That happens in notifyStateChanged, once the
        // peripheral confirms a notification change.
        if (peripheral) peripheral->setNotify(true, c);
      }
    }
  } else if (service->uuid() == kTransparentService) {
    isISSCPeripheral_ = true;
    w->setCanSendData(true);
    for (auto& c : service->characteristics()) {
      const auto& id = c->uuid();
      if (id == kTransTx) {
        // A configured service takes precedence: the standard data characteristics must not
        // replace its own. The two control characteristics below are still taken from here.
        if (custom) continue;
        w->transparentDataWriteChar = c;
        // The open succeeds as soon as there is a characteristic to write to, without waiting for
        // the notifications to be confirmed.
        markOpen();
      } else if (id == kTransRx) {
        if (custom) continue;
        w->transparentDataReadChar = c;
        if (peripheral) peripheral->setNotify(true, c);
      } else if (id == kConnectionParameter) {
        w->connectionParameterChar = c;
      } else if (id == kAirPatch) {
        w->airPatchChar = c;
        if (peripheral) peripheral->setNotify(true, c);
        w->transmit().enableReliableBurstTransmit(peripheral, c);
      }
    }
  } else if (service->uuid() == kDeviceInformation) {
    w->manufactureNameChar = service->characteristic(kManufacturerName);
    w->modelNumberChar = service->characteristic(kModelNumber);
    w->serialNumberChar = service->characteristic(kSerialNumber);
    w->hardwareRevisionChar = service->characteristic(kHardwareRevision);
    w->firmwareRevisionChar = service->characteristic(kFirmwareRevision);
    w->softwareRevisionChar = service->characteristic(kSoftwareRevision);
    w->systemIDChar = service->characteristic(kSystemId);
    w->certDataListChar = service->characteristic(kCertificationData);
    // Looked for only inside the device information service, and only when configured.
    if (extra1) w->specificChar1 = service->characteristic(*extra1);
    if (extra2) w->specificChar2 = service->characteristic(*extra2);
  }
  // If device information is found before any transparent service, its characteristics are only
  // stored. The reader becomes the connected one when the transparent service arrives.
  if (!isISSCPeripheral_) return;
  {
    std::lock_guard lock(mutex_);
    connectedPeripheral_ = w;
  }
  // The controller is its own delegate for all three roles, so the wrapper's events come back to
  // the MyPeripheral_ methods below.
  w->setDeviceInfoDelegate(this);
  w->setProprietaryDelegate(this);
  w->setTransDataDelegate(this);
  // Starts the module check: hardware revision, then firmware revision, then a memory value and,
  // if that differs, a write. Each step is started by the answer to the one before.
  w->readHardwareRevision();
}

void ITBluetoothController::notifyStateChanged(kit::RemotePeripheral& p, const std::optional<kit::BleError>& error) {
  if (error || p.state() != kit::PeripheralState::Connected) return;
  auto w = connectedPeripheral();
  // Only the connected reader counts, and only once this controller is its data delegate. Which
  // characteristic changed is not looked at.
  if (w && w->peripheral().get() == &p && w->transDataDelegate() == this) markOpen();
}

void ITBluetoothController::valueArrived(kit::RemotePeripheral& p, const std::shared_ptr<kit::GattCharacteristic>& c,
                                         const kit::BleBytes& value, const std::optional<kit::BleError>& error) {
  std::shared_ptr<ZidizMyPeripheral> w;
  {
    std::lock_guard lock(mutex_);
    // The mutex is released before the delegate is called, since the controller's own handlers
    // take it again.
    w = wrapperFor(p);
  }
  auto service = c->service();
  if (!w || !service) return;
  // Device information goes to the delegate together with its error, and the delegate decides. On
  // the transparent services below, an update with an error is dropped.
  if (service->uuid() == kDeviceInformation) {
    auto* d = w->deviceInfoDelegate();
    if (!d) return;
    const auto& id = c->uuid();
    if (id == kManufacturerName) d->MyPeripheral_didUpdateManufactureName(*w, utf8(value), error);
    else if (id == kModelNumber) d->MyPeripheral_didUpdateModelNumber(*w, utf8(value), error);
    else if (id == kSerialNumber) d->MyPeripheral_didUpdateSerialNumber(*w, utf8(value), error);
    else if (id == kHardwareRevision) d->MyPeripheral_didUpdateHardwareRevision(*w, utf8(value), error);
    else if (id == kFirmwareRevision) d->MyPeripheral_didUpdateFirmwareRevision(*w, utf8(value), error);
    else if (id == kSoftwareRevision) d->MyPeripheral_didUpdateSoftwareRevision(*w, utf8(value), error);
    else if (id == kSystemId) d->MyPeripheral_didUpdateSystemId(*w, value, error);
    else if (id == kCertificationData) d->MyPeripheral_didUpdateIEEE_11073_20601(*w, value, error);
    else if (c == w->specificChar1) d->MyPeripheral_didUpdateSpecificUUID1(*w, value, error);
    else if (c == w->specificChar2) d->MyPeripheral_didUpdateSpecificUUID2(*w, value, error);
    return;
  }
  std::optional<kit::BleUuid> custom;
  {
    std::lock_guard lock(mutex_);
    custom = transServiceUUID_;
  }
  if (custom && service->uuid() == *custom) {
    // With a configured service the replies come through here, because transparentDataReadChar
    // then belongs to that service.
    if (!error && c == w->transparentDataReadChar && w->transDataDelegate())
      w->transDataDelegate()->MyPeripheral_didReceiveTransparentData(*w, value);
    return;
  }
  if (service->uuid() != kTransparentService || error) return;
  // One service carries three kinds of value. The first two steer the wrapper; only the last is
  // reply data and goes on to assembly.
  if (c == w->connectionParameterChar)
    w->updateConnectionParameter(value);
  else if (c == w->airPatchChar)
    w->updateAirPatchEvent(value);
  else if (c == w->transparentDataReadChar && w->transDataDelegate())
    w->transDataDelegate()->MyPeripheral_didReceiveTransparentData(*w, value);
}

void ITBluetoothController::disconnected(const std::shared_ptr<kit::RemotePeripheral>& p,
                                         const std::optional<kit::BleError>& error) {
  // A disconnection without an error is reported as code 0 with an empty text.
  int code = error ? error->number() : 0;
  std::string text = error ? error->description : std::string();
  log("[CBController] didDisonnectPeripheral uuid = " + p->identifier() + ", error msg:" + std::to_string(code) +
      ", " + text);
  commState_ = false;
  // Only these codes end a waiting open at once. With code 3, for example, it goes on until its
  // timer.
  if (!error || code == 0 || code == 6 || code == 7 || code == 10 || code == 14) endOpenAttempt();
  // The rest of a half-received reply cannot come over a new link, so the part is thrown away.
  clearAssembly();
  stopSessionTimer();
  // Also sent for a close that was asked for, so the client gets this report first and closeOk
  // after it.
  if (auto cb = callback()) cb->onError(code, text);
  if (closing_) {
    onMain([weak = weak_from_this()] {
      if (auto self = weak.lock()) self->finishClose();
    });
  }
}

void ITBluetoothController::stopSessionTimer() {
  // The timer is not the controller's own; it can only signal through this hook, which may be
  // unset.
  if (onLinkLost) onLinkLost();
}

// --- Module check (Bluetooth queue) -------------------------------------------------

void ITBluetoothController::MyPeripheral_didUpdateHardwareRevision(ZidizMyPeripheral& w, const std::string& text,
                                                                   const std::optional<kit::BleError>& error) {
  if (error) return;
  {
    // Kept because the memory answer carries only an address, and
    // MyPeripheral_didReceiveMemoryAddress needs both revisions to judge it.
    std::lock_guard lock(mutex_);
    hardwareRevision_ = text;
  }
  if (startsWith(text, kModuleTypeSpp)) {
    log("BM77SPP_HW");
    w.readFirmwareRevision();
  } else if (startsWith(text, kModuleTypeBletr)) {
    log("BLETR_HW");
    w.readFirmwareRevision();
  } else {
    log("Other");
    // Other module types have no value to check, so the check ends here and replies are switched
    // on.
    w.setTransDataNotification(true);
  }
}

void ITBluetoothController::MyPeripheral_didUpdateFirmwareRevision(ZidizMyPeripheral& w, const std::string& text,
                                                                   const std::optional<kit::BleError>& error) {
  // Done before the error check, so that replies can be heard even when the firmware revision
  // could not be read.
  w.setTransDataNotification(true);
  if (error) return;
  {
    std::lock_guard lock(mutex_);
    firmwareRevision_ = text;
  }
  if (startsWith(text, kReleaseSpp))
    w.readMemoryValue(kPatchAddressSpp, 2);
  else if (startsWith(text, kReleaseBletr))
    w.readMemoryValue(kPatchAddressBletr, 2);
  else
    w.setTransDataNotification(true);
}

void ITBluetoothController::MyPeripheral_didReceiveMemoryAddress(ZidizMyPeripheral& w, const kit::BleBytes& address,
                                                                 std::uint16_t, const kit::BleBytes& data) {
  // As above, replies are switched on first, whatever the memory answer turns out to hold.
  w.setTransDataNotification(true);
  if (address.size() < 2) return;
  // The address comes high byte first: D9 7E becomes 0xD97E.
  std::uint16_t at = std::uint16_t(address[0] << 8 | address[1]);
  std::string hardware = hardwareRevision(), firmware = firmwareRevision();
  // Hardware, firmware and address must all belong to the same module type. Without this, a value
  // meant for one type could be written into the memory of the other.
  bool spp = startsWith(hardware, kModuleTypeSpp) && startsWith(firmware, kReleaseSpp) && at == kPatchAddressSpp;
  bool bletr =
      startsWith(hardware, kModuleTypeBletr) && startsWith(firmware, kReleaseBletr) && at == kPatchAddressBletr;
  if (!spp && !bletr) return;
  // Fewer than two bytes count as 0. That differs from kPatchValue, so the value is then written.
  std::uint16_t value = data.size() >= 2 ? std::uint16_t(data[0] << 8 | data[1]) : 0;
  if (value != kPatchValue)
    w.writeMemoryValue(at, 2, {std::uint8_t(kPatchValue >> 8), std::uint8_t(kPatchValue & 0xFF)});
  else
    w.setTransDataNotification(true);
}

void ITBluetoothController::MyPeripheral_didWriteMemoryAddress(ZidizMyPeripheral& w,
                                                               const std::optional<ZidizISError>& error) {
  if (!error) w.setTransDataNotification(true);
}

void ITBluetoothController::MyPeripheral_didSendTransparentDataStatus(ZidizMyPeripheral&,
                                                                      const std::optional<kit::BleError>& error) {
  if (error) log("write failed: " + error->description);
}

// --- Sending --------------------------------------------------------------------------

int ITBluetoothController::sendTransparentData(Bytes payload, long) {
  // Returns -1 for a payload over the limit or before open(). 0 means only that the frame is
  // queued: writeFrame drops it later if there is no connected reader or no write characteristic.
  if (payload.size() > kMaxPayloadBytes || !queue_) return -1;
  std::vector<std::uint8_t> frame;
  frame.reserve(payload.size() + 4);
  frame.push_back(kCommandMark);
  // The length counts the payload alone, high byte first. Five payload bytes give 00 05 and a
  // frame of 9 bytes: mark, two length bytes, payload and check byte.
  frame.push_back(std::uint8_t(payload.size() >> 8));
  frame.push_back(std::uint8_t(payload.size() & 0xFF));
  frame.insert(frame.end(), payload.begin(), payload.end());
  // The check byte covers the mark and the length as well as the payload, as checkAssembly expects
  // of replies.
  frame.push_back(XorFold(frame));
  // Only logs; the frame is sent like any other.
  if (!payload.empty() && payload[0] == 0x01) log("8583协议命令,不需要启动超时");
  // Writing on the Bluetooth queue keeps frames in order and lets writeFrame touch the assembly
  // state without a lock.
  queue_->async([weak = weak_from_this(), frame = std::move(frame)]() mutable {
    if (auto self = weak.lock()) self->writeFrame(std::move(frame));
  });
  return 0;
}

void ITBluetoothController::writeFrame(std::vector<std::uint8_t> frame) {
  // A new command: whatever was left of an earlier reply is not its reply.
  clearAssembly();
  auto w = connectedPeripheral();
  if (!w) return;
  // Every command starts the module check again, and its later steps switch the reply
  // notifications on once more.
  w->readHardwareRevision();
  auto writeChar = w->transparentDataWriteChar;
  if (!writeChar) return;
  int type = writeChar->has(kit::CharacteristicProperty::Write) ? 0 : 1;
  // Sent in pieces of at most kPieceBytes. If that were 20, a frame of 45 bytes would go out as
  // 20, 20 and 5. The reader has to join them by the length in the header.
  for (std::size_t at = 0; at < frame.size(); at += kPieceBytes) {
    std::size_t n = std::min(kPieceBytes, frame.size() - at);
    kit::BleBytes piece(frame.begin() + long(at), frame.begin() + long(at + n));
    log(std::string(n == kPieceBytes ? "发送的数据： " : "最后一包发送的数据： ") + hexLower(piece));
    w->sendTransparentData(piece, type);
  }
}

// --- Reply assembly (Bluetooth queue) -----------------------------------------------

void ITBluetoothController::clearAssembly() {
  // The flag and the buffer change together: accepting_ is true only while acceptData_ holds the
  // start of a frame. Both are used on the Bluetooth queue alone, so they need no lock.
  accepting_ = false;
  acceptData_.clear();
}

void ITBluetoothController::MyPeripheral_didReceiveTransparentData(ZidizMyPeripheral&, const kit::BleBytes& piece) {
  if (piece.empty()) return;
  if (!accepting_) {
    // Only a piece that begins with 'm' starts a frame; anything else is dropped.
    if (piece[0] != kReplyMark) return;
    acceptData_.assign(piece.begin(), piece.end());
    accepting_ = true;
  } else {
    // Inside a frame the first byte is not examined: a continuation may begin with any value, even
    // 'm'.
    acceptData_.insert(acceptData_.end(), piece.begin(), piece.end());
  }
  checkAssembly();
}

void ITBluetoothController::checkAssembly() {
  // A first piece too short for the length waits for the rest of the header.
  if (acceptData_.size() < 3) return;
  // The four extra bytes are the mark, the two length bytes and the check byte. 6d 00 02 announces
  // two payload bytes, so the frame is whole at 6 bytes.
  std::size_t total = (std::size_t(acceptData_[1]) << 8 | acceptData_[2]) + 4;
  if (acceptData_.size() < total) return;
  // Surplus bytes spoil the whole assembly: it is dropped and reported, and no attempt is made to
  // cut a second frame out of it.
  if (acceptData_.size() > total) {
    clearAssembly();
    reportDamaged(kBadLengthText);
    return;
  }
  // The buffer is emptied before the check, so the next piece starts a new frame whatever the
  // result.
  std::vector<std::uint8_t> frame = std::move(acceptData_);
  clearAssembly();
  // total is at least 4, so there is always a last byte to leave out of the sum.
  if (XorFold(std::span(frame).first(frame.size() - 1)) != frame.back()) {
    reportDamaged(kBadCheckText);
    return;
  }
  replyQueue_->async([weak = weak_from_this(), frame = std::move(frame)]() mutable {
    if (auto self = weak.lock()) self->deliver(std::move(frame));
  });
}

void ITBluetoothController::reportDamaged(const char* text) {
  // text is captured as a bare pointer, so callers must pass a string that lives as long as the
  // program, as the constants above do. The reply queue keeps the report in order with earlier
  // replies.
  replyQueue_->async([weak = weak_from_this(), text] {
    auto self = weak.lock();
    if (!self) return;
    if (auto cb = self->callback()) cb->onError(-1, text);
  });
}

void ITBluetoothController::deliver(std::vector<std::uint8_t> frame) {
  log("zidiz 接受数据： " + hexLower(frame));
  // Set before parsing, so even a reply that cannot be understood ends the watch of overTimeTick.
  replyDelivered_ = true;
  if (!parseResult) return;
  auto res = std::make_unique<ResultRecord>();
  // Runs before the client is looked up, so whatever the parser does takes place even when no
  // client is left.
  int result = parseResult(frame, *res);
  auto cb = callback();
  if (!cb) return;
  switch (result) {
    // The record belongs to this method and is destroyed when it returns; the client must copy
    // what it wants to keep.
    case kParseDone: cb->dataArrive(res.get(), kArriveOk); break;
    case kParseWaitingForCard: cb->onWaitingForCardSwipe(); break;
    case kParseReaderTimeout: cb->onTimeout(); break;
    case kParseReported: cb->emvOperationWaitiing(); break;
    case kParseCommandFailed:
      // The session has ended the command (a print job whose reader asked for a packet
      // the job does not have) and stopped its time-out: only this report ends it.
      if (auto error = parseResultError(result)) cb->onError(error->code, error->message);
      break;
    default: break;
  }
}

// --- Close ----------------------------------------------------------------------------

void ITBluetoothController::closeDevice() {
  // Before open() there is nothing to close, and closeOk is not reported.
  if (!queue_) return;
  queue_->async([weak = weak_from_this()] {
    auto self = weak.lock();
    if (!self) return;
    std::shared_ptr<ZidizMyPeripheral> w;
    {
      std::lock_guard lock(self->mutex_);
      w = self->myCurrentPeripheral_;
    }
    // Sending and notifications are switched off even when the link is not up.
    w->setCanSendData(false);
    w->setTransDataNotification(false);
    // Without an open link no disconnection would follow, so the close ends here and closeOk is
    // not reported.
    if (!self->commState_ || !w->peripheral() || !self->manager_) return;
    // Set before the cancel, because disconnected() looks at it to decide whether to finish a
    // close.
    self->closing_ = true;
    self->manager_->cancelConnection(w->peripheral());
    onMain([weak] {
      auto c = weak.lock();
      // The disconnection may have finished the close before this task runs; then no timer is
      // started.
      if (!c || !c->closing_) return;
      // Ends the close if the disconnection is not reported within kCloseLimit.
      c->closeTimer_ = kit::Timer::singleShot<ITBluetoothController>(
          kCloseLimit, weak, [](ITBluetoothController& t) { t.finishClose(); });
    });
  });
}

void ITBluetoothController::finishClose() {
  // The disconnection and the timer may both arrive; exchange lets only the first through, so
  // closeOk is sent once per close.
  if (!closing_.exchange(false)) return;
  if (closeTimer_) closeTimer_->invalidate();
  closeTimer_.reset();
  commState_ = false;
  startopen_ = true;
  if (auto cb = callback()) cb->closeOk();
}

}  // namespace reader

namespace reader {

// --- Operations nothing in the reader stack calls -----------------------------------

std::shared_ptr<ITBluetoothController> ITBluetoothController::getInstance(BleReaderContext& context) {
  return context.controller();
}

void ITBluetoothController::configureTransparentServiceUUID(const std::optional<std::string>& service,
                                                            const std::optional<std::string>& tx,
                                                            const std::optional<std::string>& rx) {
  // Call it after open(), which clears these values, and before connecting, since connected()
  // decides then which services to discover. Without a service, all three values are cleared.
  std::lock_guard lock(mutex_);
  if (!service) {
    transServiceUUID_.reset();
    transTxUUID_.reset();
    transRxUUID_.reset();
    return;
  }
  transServiceUUID_ = kit::BleUuid::parse(*service);
  transTxUUID_ = tx ? kit::BleUuid::parse(*tx) : std::nullopt;
  transRxUUID_ = rx ? kit::BleUuid::parse(*rx) : std::nullopt;
}

void ITBluetoothController::configureDeviceInformationServiceUUID(const std::optional<std::string>& uuid1,
                                                                  const std::optional<std::string>& uuid2) {
  // These name extra characteristics of the device information service; characteristicsFound
  // stores them as specificChar1 and specificChar2.
  std::lock_guard lock(mutex_);
  disUUID1_ = uuid1 ? kit::BleUuid::parse(*uuid1) : std::nullopt;
  disUUID2_ = uuid2 ? kit::BleUuid::parse(*uuid2) : std::nullopt;
}

void ITBluetoothController::connectDevice(const std::shared_ptr<ZidizMyPeripheral>& wrapper) {
  // A bare connect outside the open sequence: no timer runs and no done is called. A wrapper
  // already connecting or connected is left alone.
  if (!wrapper || wrapper->connectStaus() != 0 || !wrapper->peripheral() || !manager_) return;
  manager_->connect(wrapper->peripheral());
}

void ITBluetoothController::disconnectDevice(const std::shared_ptr<ZidizMyPeripheral>& wrapper) {
  if (!wrapper || !wrapper->peripheral() || !manager_) return;
  manager_->cancelConnection(wrapper->peripheral());
}

// Only takes the reader off the found list and resets its status. The link is not cut, and other
// references keep the wrapper alive.
void ITBluetoothController::removeMyPeripheral(const std::shared_ptr<kit::RemotePeripheral>& peripheral) {
  std::lock_guard lock(mutex_);
  auto it = std::find_if(devicesList_.begin(), devicesList_.end(),
                         [&](const auto& w) { return w->peripheral() == peripheral; });
  if (it == devicesList_.end()) return;
  (*it)->setConnectStaus(0);
  devicesList_.erase(it);
}

void ITBluetoothController::isOverTime(long milliseconds) {
  // Whole seconds count: 2500 ms becomes 2, so ticks come with 1 and then 0, and the time-out is
  // reported after about two seconds. Under 1000 ms it is reported at once.
  const int seconds = static_cast<int>(milliseconds / 1000);
  onMain([weak = weak_from_this(), seconds] {
    auto self = weak.lock();
    if (!self) return;
    if (seconds <= 0) {
      self->overTimeTick(0);
      return;
    }
    self->overTimeTimer_ = kit::Timer::singleShot<ITBluetoothController>(
        kit::seconds(1), weak, [seconds](ITBluetoothController& c) { c.overTimeTick(seconds - 1); });
  });
}

void ITBluetoothController::overTimeTick(int secondsLeft) {
  // A reply delivered (ever, since the controller was made) ends the watch at once.
  if (replyDelivered_) return;
  if (secondsLeft > 0) {
    // Each tick starts the next one-second timer, so a reply is noticed within a second and the
    // countdown then stops.
    overTimeTimer_ = kit::Timer::singleShot<ITBluetoothController>(
        kit::seconds(1), weak_from_this(),
        [secondsLeft](ITBluetoothController& c) { c.overTimeTick(secondsLeft - 1); });
    return;
  }
  log("发送数据超时");
  // The client hears of this time-out on the global queue, not on the main thread or the reply
  // queue.
  kit::Runtime::current().globalQueue().async([weak = weak_from_this()] {
    auto self = weak.lock();
    if (!self) return;
    if (auto cb = self->callback()) cb->onTimeout();
  });
}

std::string ITBluetoothController::BinToHex(Bytes bytes, std::size_t offset, std::size_t length) {
  return hexRange(bytes, offset, length);
}

void ITBluetoothController::centralManager_willRestoreState(const std::string& state) {
  // Only logged: neither the device lists nor the link state are rebuilt from it.
  log("willRestoreState: " + state);
}

}  // namespace reader
