/*
 * Implements the central's side of Bluetooth LE over a simulated radio, split between two places
 * of execution: the Runtime's run loop, where the radio lives, and the central's own queue, where
 * callbacks run. A public call checks and marks state under a lock, posts its request with toAir()
 * and returns; the radio side answers through a deliver method, which uses toQueue() to update the
 * objects and then call the client. Because both hops are asynchronous, requests carry a scan,
 * attempt or link number, and answers whose number is no longer current are dropped. Callbacks are
 * made with no lock of this code held, so a client may call back into these objects from them.
 */
#include "kit/ble/CentralManager.h"

#include "kit/ble/VirtualRadio.h"
#include "kit/core/Runtime.h"

#include <algorithm>

namespace kit {

namespace {
std::optional<BleError> errorOf(std::optional<BleErrorCode> code) {
  if (!code) return std::nullopt;
  return BleError::of(*code);
}

// An empty filter accepts every UUID.
bool wanted(const std::vector<BleUuid>& filter, const BleUuid& uuid) {
  return filter.empty() || std::find(filter.begin(), filter.end(), uuid) != filter.end();
}
}  // namespace

// ---- CentralManager ----

std::shared_ptr<CentralManager> CentralManager::create(std::shared_ptr<DispatchQueue> queue) {
  return create(std::move(queue), VirtualRadio::current());
}

std::shared_ptr<CentralManager> CentralManager::create(std::shared_ptr<DispatchQueue> queue,
                                                       const std::shared_ptr<VirtualRadio>& radio) {
  std::shared_ptr<CentralManager> central(new CentralManager(std::move(queue), radio));
  if (radio) {
    // Attaching waits until the shared pointer exists, because the radio is handed a shared
    // pointer to the central. The task holds it weakly, so a central released before the run loop
    // gets here is not attached.
    central->toAir([weak = std::weak_ptr(central)](VirtualRadio& r) {
      if (auto c = weak.lock()) r.attach(c);
    });
  } else {
    // With no radio the client still hears of it through onStateChange, later on the queue, which
    // leaves the caller time to set that callback after create() returns.
    central->deliverState(CentralState::Unsupported);
  }
  return central;
}

// No shared or weak pointer to this object can be locked any more, so the task captures nothing
// and forget() is called without naming a central.
CentralManager::~CentralManager() {
  // Links and scans of a central that has gone end on the air as well.
  toAir([](VirtualRadio& r) { r.forget(); });
}

void CentralManager::toAir(std::function<void(VirtualRadio&)> task) const {
  // The air lives on the Runtime's run loop. Once the Runtime has ended (the process is
  // closing) there is no air left to reach, so a central or peripheral that is let go of
  // afterwards (a cancelled link, a last write) asks nothing of it.
  if (!Runtime::exists()) return;
  // The task takes its own copy of the weak radio pointer instead of this, since the central may
  // be destroyed before the task runs, as it is when the destructor posts. If the radio has gone,
  // the task is dropped.
  Runtime::current().runLoop().post([radio = radio_, task = std::move(task)] {
    if (auto r = radio.lock()) task(*r);
  });
}

// Work for the client goes through here so that state changes and callbacks keep the order of the
// queue. The weak pointer means that waiting work does not keep the central alive; if it has gone,
// the task does nothing.
void CentralManager::toQueue(std::function<void(CentralManager&)> task) {
  queue_->async([weak = weak_from_this(), task = std::move(task)] {
    if (auto c = weak.lock()) task(*c);
  });
}

CentralState CentralManager::state() const {
  std::lock_guard lock(mutex_);
  return state_;
}

// Returns false unless the radio is on; true means only that the request was posted. Calling it
// during a scan is allowed: the new number makes reports still queued from the earlier scan stale.
bool CentralManager::scan(std::vector<BleUuid> services) {
  uint64_t id;
  {
    std::lock_guard lock(mutex_);
    if (state_ != CentralState::PoweredOn) return false;
    scanning_ = true;
    id = ++scan_;
  }
  toAir([weak = weak_from_this(), id, services = std::move(services)](VirtualRadio& r) {
    if (auto c = weak.lock()) r.startScan(c, id, services);
  });
  return true;
}

void CentralManager::stopScan() {
  {
    std::lock_guard lock(mutex_);
    if (!scanning_) return;
    scanning_ = false;
    // Moves the number on so that a late report cannot match a later scan: scan() takes 1,
    // stopScan() moves to 2, the next scan() takes 3, and a report tagged 1 is dropped even though
    // scanning is on again.
    ++scan_;
  }
  toAir([weak = weak_from_this()](VirtualRadio& r) {
    if (auto c = weak.lock()) r.stopScan(c.get());
  });
}

bool CentralManager::isScanning() const {
  std::lock_guard lock(mutex_);
  return scanning_;
}

// Starts a connection only for a disconnected peripheral of this central, with the radio on. The
// outcome comes later, through onConnect or onConnectFail.
bool CentralManager::connect(const std::shared_ptr<RemotePeripheral>& peripheral) {
  if (!peripheral || peripheral->central().get() != this || state() != CentralState::PoweredOn) return false;
  uint64_t attempt;
  {
    std::lock_guard lock(peripheral->mutex_);
    if (peripheral->state_ != PeripheralState::Disconnected) return false;
    peripheral->state_ = PeripheralState::Connecting;
    // Identifies this request among repeated ones. If attempt 1 is cancelled, the count becomes 2
    // and the next connect() uses 3, so a late answer to attempt 1 cannot be taken for the new
    // connection.
    attempt = ++peripheral->attempt_;
  }
  toAir([weak = weak_from_this(), host = peripheral->hostedId_, attempt](VirtualRadio& r) {
    if (auto c = weak.lock()) r.requestConnection(c, host, attempt);
  });
  return true;
}

void CentralManager::cancelConnection(const std::shared_ptr<RemotePeripheral>& peripheral) {
  if (!peripheral || peripheral->central().get() != this) return;
  // A unique_lock, so that it can be released before work is posted while the state is still
  // tested and changed in one step.
  std::unique_lock lock(peripheral->mutex_);
  switch (peripheral->state_) {
    case PeripheralState::Disconnected:
    case PeripheralState::Disconnecting: return;
    // No link is up yet, so the peripheral becomes Disconnected at once and the client is told
    // without waiting for the radio. Raising the attempt number guards against a connection
    // completed meanwhile: deliverConnected() then finds a mismatch and ends that link.
    case PeripheralState::Connecting: {
      peripheral->state_ = PeripheralState::Disconnected;
      ++peripheral->attempt_;
      lock.unlock();
      toAir([weak = weak_from_this(), host = peripheral->hostedId_](VirtualRadio& r) {
        if (auto c = weak.lock()) r.withdrawConnection(c.get(), host);
      });
      toQueue([peripheral](CentralManager& c) {
        if (c.onDisconnect) c.onDisconnect(peripheral, std::nullopt);
      });
      return;
    }
    // The link has to be ended by the radio first, so the state is only Disconnecting here. New
    // requests are refused from now on, as liveLink() wants Connected, and onDisconnect follows
    // when deliverDisconnected() arrives for this link number.
    case PeripheralState::Connected: {
      peripheral->state_ = PeripheralState::Disconnecting;
      uint64_t link = peripheral->link_;
      lock.unlock();
      toAir([host = peripheral->hostedId_, link](VirtualRadio& r) { r.endLink(host, link); });
      return;
    }
  }
}

std::vector<std::shared_ptr<RemotePeripheral>> CentralManager::peripherals() const {
  std::lock_guard lock(mutex_);
  return found_;
}

std::shared_ptr<RemotePeripheral> CentralManager::peripheralFor(uint64_t hostedId) const {
  std::lock_guard lock(mutex_);
  auto it = byHost_.find(hostedId);
  return it == byHost_.end() ? nullptr : it->second;
}

// Finds the peripheral an answer is meant for, or null if that link is over. With link 4 ended and
// link 5 up, an answer tagged 4 is dropped. Disconnecting still passes, because the report that
// ends the link must get through, and so do answers already on their way.
std::shared_ptr<RemotePeripheral> CentralManager::onLink(uint64_t hostedId, uint64_t link) const {
  auto p = peripheralFor(hostedId);
  if (!p) return nullptr;
  std::lock_guard lock(p->mutex_);
  if (p->link_ != link || p->state_ == PeripheralState::Disconnected) return nullptr;
  return p;
}

std::shared_ptr<GattCharacteristic> CentralManager::characteristicOf(RemotePeripheral& p, const BleUuid& service,
                                                                     const BleUuid& characteristic) const {
  auto s = p.service(service);
  return s ? s->characteristic(characteristic) : nullptr;
}

// Applies a radio state on the queue, so state() changes only when this task runs, just before
// onStateChange. Any state other than PoweredOn also ends the scan and resets the peripherals;
// they get no onDisconnect from here, so a client learns of the loss from onStateChange alone.
void CentralManager::deliverState(CentralState state) {
  toQueue([state](CentralManager& c) {
    std::vector<std::shared_ptr<RemotePeripheral>> peripherals;
    {
      std::lock_guard lock(c.mutex_);
      c.state_ = state;
      if (state != CentralState::PoweredOn && c.scanning_) {
        c.scanning_ = false;
        ++c.scan_;
      }
      // Copied so that the peripherals' locks are taken below without holding the central's.
      peripherals = c.found_;
    }
    if (state != CentralState::PoweredOn) {
      // The radio has let go of every link and request.
      for (auto& p : peripherals) {
        std::vector<std::shared_ptr<GattService>> services;
        {
          std::lock_guard lock(p->mutex_);
          if (p->state_ == PeripheralState::Disconnected) continue;
          p->state_ = PeripheralState::Disconnected;
          p->link_ = 0;
          // Makes the answer to a connection request still under way stale, so it cannot revive
          // the peripheral after the radio went off.
          ++p->attempt_;
          services = p->services_;
        }
        for (auto& s : services)
          for (auto& ch : s->characteristics()) {
            std::lock_guard lock(ch->mutex_);
            ch->notifying_ = false;
          }
      }
    }
    if (c.onStateChange) c.onStateChange(state);
  });
}

void CentralManager::deliverDiscovery(uint64_t hostedId, std::string identifier, uint64_t scan, AdvertisementData ad,
                                      int rssi) {
  toQueue([hostedId, identifier = std::move(identifier), scan, ad = std::move(ad), rssi](CentralManager& c) {
    std::shared_ptr<RemotePeripheral> p;
    {
      std::lock_guard lock(c.mutex_);
      // Checked on the queue, not when the report was made, because the scan may have stopped or
      // been replaced in between.
      if (!c.scanning_ || c.scan_ != scan) return;
      auto& slot = c.byHost_[hostedId];
      // One object is kept per hosted id, so repeated advertisements give the client the same
      // pointer and found_ gets no duplicates. found_ keeps the order of first discovery, which
      // the map is not relied on for.
      if (!slot) {
        slot.reset(new RemotePeripheral(c.weak_from_this(), hostedId, identifier));
        c.found_.push_back(slot);
      }
      p = slot;
    }
    // An advertisement without a name leaves the last known name in place.
    if (ad.localName) {
      std::lock_guard lock(p->mutex_);
      p->name_ = *ad.localName;
    }
    if (c.onDiscover) c.onDiscover(p, ad, rssi);
  });
}

void CentralManager::deliverConnected(uint64_t hostedId, uint64_t attempt, uint64_t link, size_t mtu) {
  toQueue([hostedId, attempt, link, mtu](CentralManager& c) {
    auto p = c.peripheralFor(hostedId);
    bool current = false;
    if (p) {
      std::lock_guard lock(p->mutex_);
      // Both tests and the change to Connected happen under one lock, so a cancelConnection() on
      // another thread comes either wholly before, and makes this stale, or wholly after, and sees
      // a connected peripheral with its link number.
      current = p->attempt_ == attempt && p->state_ == PeripheralState::Connecting;
      if (current) {
        p->state_ = PeripheralState::Connected;
        p->link_ = link;
        p->mtu_ = mtu;
        // Services found on an earlier link do not carry over; the client has to discover them
        // again.
        p->services_.clear();
      }
    }
    if (!current) {
      // The request was withdrawn while the connection was being made.
      c.toAir([hostedId, link](VirtualRadio& r) { r.endLink(hostedId, link); });
      return;
    }
    if (c.onConnect) c.onConnect(p);
  });
}

void CentralManager::deliverConnectFail(uint64_t hostedId, uint64_t attempt, BleError error) {
  toQueue([hostedId, attempt, error = std::move(error)](CentralManager& c) {
    auto p = c.peripheralFor(hostedId);
    if (!p) return;
    {
      std::lock_guard lock(p->mutex_);
      // A request that was cancelled or cut short by the radio has already been dealt with, so its
      // failure is not reported.
      if (p->attempt_ != attempt || p->state_ != PeripheralState::Connecting) return;
      p->state_ = PeripheralState::Disconnected;
    }
    if (c.onConnectFail) c.onConnectFail(p, error);
  });
}

// Ends the link once: link_ becomes 0 and the state Disconnected, so a second report for the same
// link fails in onLink() and onDisconnect is not repeated. The services stay listed until the next
// connection, but their characteristics no longer count as notifying.
void CentralManager::deliverDisconnected(uint64_t hostedId, uint64_t link, std::optional<BleError> error) {
  toQueue([hostedId, link, error = std::move(error)](CentralManager& c) {
    auto p = c.onLink(hostedId, link);
    if (!p) return;
    std::vector<std::shared_ptr<GattService>> services;
    {
      std::lock_guard lock(p->mutex_);
      p->state_ = PeripheralState::Disconnected;
      p->link_ = 0;
      services = p->services_;
    }
    for (auto& s : services)
      for (auto& ch : s->characteristics()) {
        std::lock_guard lock(ch->mutex_);
        ch->notifying_ = false;
      }
    if (c.onDisconnect) c.onDisconnect(p, error);
  });
}

void CentralManager::deliverServices(uint64_t hostedId, uint64_t link, std::vector<BleUuid> services) {
  toQueue([hostedId, link, services = std::move(services)](CentralManager& c) {
    auto p = c.onLink(hostedId, link);
    if (!p) return;
    {
      std::lock_guard lock(p->mutex_);
      for (const auto& uuid : services) {
        // Results are merged, not replaced. Discovering 180A and later 180F leaves both listed,
        // and a service found again keeps its object, so pointers and characteristics the client
        // already holds stay valid.
        bool known = std::any_of(p->services_.begin(), p->services_.end(), [&](auto& s) { return s->uuid() == uuid; });
        if (!known) p->services_.push_back(std::shared_ptr<GattService>(new GattService(uuid, p)));
      }
    }
    if (p->onServicesDiscovered) p->onServicesDiscovered(*p, std::nullopt);
  });
}

void CentralManager::deliverCharacteristics(uint64_t hostedId, uint64_t link, BleUuid service,
                                            std::vector<SimulatedCharacteristic> characteristics) {
  toQueue([hostedId, link, service, characteristics = std::move(characteristics)](CentralManager& c) {
    auto p = c.onLink(hostedId, link);
    if (!p) return;
    // The answer names its service by UUID and is dropped without a callback if that service is
    // not in the peripheral's current list.
    auto s = p->service(service);
    if (!s) return;
    {
      std::lock_guard lock(s->mutex_);
      for (const auto& declared : characteristics) {
        auto it = std::find_if(s->characteristics_.begin(), s->characteristics_.end(),
                               [&](auto& ch) { return ch->uuid() == declared.uuid; });
        std::shared_ptr<GattCharacteristic> ch;
        if (it != s->characteristics_.end()) {
          ch = *it;
        } else {
          ch.reset(new GattCharacteristic(declared.uuid, s));
          s->characteristics_.push_back(ch);
        }
        // Taken while the service's lock is held. Code that needs both must take them in this
        // order, or two threads could block each other. Properties are refreshed even on a
        // characteristic that was already known.
        std::lock_guard chLock(ch->mutex_);
        ch->properties_ = declared.properties;
      }
    }
    if (p->onCharacteristicsDiscovered) p->onCharacteristicsDiscovered(*p, s, std::nullopt);
  });
}

// Answers readValue(). A success is stored before the callback, so the characteristic already
// holds the new value when the client looks; a failure leaves the stored value alone and passes
// empty bytes with the error.
void CentralManager::deliverValue(uint64_t hostedId, uint64_t link, BleUuid service, BleUuid characteristic,
                                  BleBytes value, std::optional<BleError> error) {
  toQueue([=, value = std::move(value), error = std::move(error)](CentralManager& c) {
    auto p = c.onLink(hostedId, link);
    if (!p) return;
    auto ch = c.characteristicOf(*p, service, characteristic);
    if (!ch) return;
    if (!error) {
      std::lock_guard lock(ch->mutex_);
      ch->value_ = value;
    }
    if (p->onValueUpdate) p->onValueUpdate(*p, ch, error ? BleBytes{} : value, error);
  });
}

void CentralManager::deliverWrite(uint64_t hostedId, uint64_t link, BleUuid service, BleUuid characteristic,
                                  std::optional<BleError> error) {
  toQueue([=, error = std::move(error)](CentralManager& c) {
    auto p = c.onLink(hostedId, link);
    if (!p) return;
    auto ch = c.characteristicOf(*p, service, characteristic);
    // A characteristic the client has not discovered on this link has no object to report on, so
    // the answer is dropped.
    if (ch && p->onWrite) p->onWrite(*p, ch, error);
  });
}

void CentralManager::deliverNotifyState(uint64_t hostedId, uint64_t link, BleUuid service, BleUuid characteristic,
                                        bool enabled, std::optional<BleError> error) {
  toQueue([=, error = std::move(error)](CentralManager& c) {
    auto p = c.onLink(hostedId, link);
    if (!p) return;
    auto ch = c.characteristicOf(*p, service, characteristic);
    if (!ch) return;
    // The flag follows the radio's answer, not the request: it changes here, and a refusal leaves
    // it as it was.
    if (!error) {
      std::lock_guard lock(ch->mutex_);
      ch->notifying_ = enabled;
    }
    if (p->onNotifyStateChange) p->onNotifyStateChange(*p, ch, error);
  });
}

// ---- RemotePeripheral ----

std::string RemotePeripheral::name() const {
  std::lock_guard lock(mutex_);
  return name_;
}

PeripheralState RemotePeripheral::state() const {
  std::lock_guard lock(mutex_);
  return state_;
}

std::vector<std::shared_ptr<GattService>> RemotePeripheral::services() const {
  std::lock_guard lock(mutex_);
  return services_;
}

std::shared_ptr<GattService> RemotePeripheral::service(const BleUuid& uuid) const {
  std::lock_guard lock(mutex_);
  for (const auto& s : services_)
    if (s->uuid() == uuid) return s;
  return nullptr;
}

// Gives the link number only while fully connected. Requests take it along, and their answers
// bring it back for CentralManager::onLink() to compare.
std::optional<uint64_t> RemotePeripheral::liveLink() const {
  std::lock_guard lock(mutex_);
  if (state_ != PeripheralState::Connected) return std::nullopt;
  return link_;
}

size_t RemotePeripheral::maximumWriteLength(WriteType type) const {
  if (type == WriteType::WithResponse) return kMaximumWriteWithResponse;
  std::lock_guard lock(mutex_);
  // A write without response spends three bytes of the MTU on the opcode and the attribute handle,
  // so an MTU of 23 leaves 20 for the value.
  return mtu_ - 3;
}

// True means the request was posted; the result comes through onServicesDiscovered. It is false
// without a live link or once the central has gone. An empty filter asks for all services.
bool RemotePeripheral::discoverServices(std::vector<BleUuid> filter) {
  auto link = liveLink();
  auto central = central_.lock();
  if (!link || !central) return false;
  central->toAir([host = hostedId_, link = *link, filter = std::move(filter)](VirtualRadio& r) {
    r.onLink(host, link, [host, link, filter](HostedPeripheral& hp, const std::shared_ptr<CentralManager>& c) {
      std::vector<BleUuid> found;
      for (const auto& s : hp.link_->gatt)
        if (wanted(filter, s.uuid)) found.push_back(s.uuid);
      c->deliverServices(host, link, std::move(found));
    });
  });
  return true;
}

bool RemotePeripheral::discoverCharacteristics(const std::shared_ptr<GattService>& service,
                                               std::vector<BleUuid> filter) {
  auto link = liveLink();
  auto central = central_.lock();
  // The service must belong to this peripheral, since only its UUID travels to the radio, where
  // another peripheral's service of the same UUID would look alike.
  if (!link || !central || !service || service->peripheral().get() != this) return false;
  central->toAir([host = hostedId_, link = *link, uuid = service->uuid(), filter = std::move(filter)](VirtualRadio& r) {
    r.onLink(host, link, [=](HostedPeripheral& hp, const std::shared_ptr<CentralManager>& c) {
      std::vector<SimulatedCharacteristic> found;
      // The loop does not stop at the first match, so services sharing a UUID all contribute their
      // characteristics.
      for (const auto& s : hp.link_->gatt)
        if (s.uuid == uuid)
          for (const auto& ch : s.characteristics)
            if (wanted(filter, ch.uuid)) found.push_back(ch);
      c->deliverCharacteristics(host, link, uuid, std::move(found));
    });
  });
  return true;
}

// False covers only what is known here: no live link, no central, or a characteristic that is null
// or belongs elsewhere. Whether reading is permitted is decided on the air against the declared
// properties, and a refusal arrives as an error in onValueUpdate.
bool RemotePeripheral::readValue(const std::shared_ptr<GattCharacteristic>& characteristic) {
  auto link = liveLink();
  auto central = central_.lock();
  auto service = characteristic ? characteristic->service() : nullptr;
  if (!link || !central || !service || service->peripheral().get() != this) return false;
  central->toAir([host = hostedId_, link = *link, s = service->uuid(), ch = characteristic->uuid()](VirtualRadio& r) {
    r.onLink(host, link, [=](HostedPeripheral& hp, const std::shared_ptr<CentralManager>& c) {
      const auto* declared = hp.find(s, ch);
      if (!declared) return c->deliverValue(host, link, s, ch, {}, BleError::of(BleErrorCode::InvalidParameters));
      if (!declared->properties.has(CharacteristicProperty::Read))
        return c->deliverValue(host, link, s, ch, {}, BleError::of(BleErrorCode::ReadNotPermitted));
      auto answer = hp.device().read(s, ch);
      c->deliverValue(host, link, s, ch, std::move(answer.value), errorOf(answer.error));
    });
  });
  return true;
}

bool RemotePeripheral::writeValue(const BleBytes& value, const std::shared_ptr<GattCharacteristic>& characteristic,
                                  WriteType type) {
  auto link = liveLink();
  auto central = central_.lock();
  auto service = characteristic ? characteristic->service() : nullptr;
  if (!link || !central || !service || service->peripheral().get() != this) return false;
  if (value.size() > maximumWriteLength(type)) return false;
  // Refused on the spot, because this kind of write has no answer that could carry an error later.
  // A write with response is not checked for its property here; its refusal comes through onWrite.
  if (type == WriteType::WithoutResponse && !characteristic->has(CharacteristicProperty::WriteWithoutResponse))
    return false;
  central->toAir([host = hostedId_, link = *link, s = service->uuid(), ch = characteristic->uuid(), value,
                  type](VirtualRadio& r) {
    r.onLink(host, link, [=](HostedPeripheral& hp, const std::shared_ptr<CentralManager>& c) {
      const auto* declared = hp.find(s, ch);
      if (type == WriteType::WithoutResponse) {
        // Tested again against what the device declares, since the check before posting used the
        // properties recorded at discovery. A mismatch drops the write silently.
        if (declared && declared->properties.has(CharacteristicProperty::WriteWithoutResponse))
          hp.device().write(s, ch, value, type);
        return;
      }
      // Stays empty on success. The checks run from missing characteristic to missing permission,
      // and the device sees the value only if both pass; its own verdict then becomes the answer.
      std::optional<BleErrorCode> error;
      if (!declared)
        error = BleErrorCode::InvalidParameters;
      else if (!declared->properties.has(CharacteristicProperty::Write))
        error = BleErrorCode::WriteNotPermitted;
      else
        error = hp.device().write(s, ch, value, type);
      c->deliverWrite(host, link, s, ch, errorOf(error));
    });
  });
  return true;
}

// Asks for notifications to be turned on or off. The characteristic must declare Notify or
// Indicate for either direction, otherwise RequestNotSupported comes back through
// onNotifyStateChange.
bool RemotePeripheral::setNotify(bool enabled, const std::shared_ptr<GattCharacteristic>& characteristic) {
  auto link = liveLink();
  auto central = central_.lock();
  auto service = characteristic ? characteristic->service() : nullptr;
  if (!link || !central || !service || service->peripheral().get() != this) return false;
  central->toAir([host = hostedId_, link = *link, s = service->uuid(), ch = characteristic->uuid(),
                  enabled](VirtualRadio& r) {
    r.onLink(host, link, [=](HostedPeripheral& hp, const std::shared_ptr<CentralManager>& c) {
      const auto* declared = hp.find(s, ch);
      if (!declared || !(declared->properties.has(CharacteristicProperty::Notify) ||
                     declared->properties.has(CharacteristicProperty::Indicate)))
        return c->deliverNotifyState(host, link, s, ch, enabled, BleError::of(BleErrorCode::RequestNotSupported));
      // Recorded before the device is told below, so a value it sends in response already finds
      // the subscription in place, or gone.
      if (enabled)
        hp.link_->subscriptions.insert({s, ch});
      else
        hp.link_->subscriptions.erase({s, ch});
      // The answer goes out before anything the device sends on hearing of it.
      c->deliverNotifyState(host, link, s, ch, enabled, std::nullopt);
      hp.device().subscriptionChanged(s, ch, enabled);
    });
  });
  return true;
}

}  // namespace kit
