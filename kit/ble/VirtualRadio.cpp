/*
 * Plays the air between hosted devices and centrals as delayed tasks on the Runtime's run loop. A
 * call checks the present state and schedules a task, which checks again when it runs, since
 * devices, links and scans may have gone meanwhile. announce feeds the scans and tryConnect serves
 * waiting requests; both run again when a device powers up, starts advertising or comes back in
 * range. Answers and notifications of one device share a time cursor that keeps them in order.
 */
#include "kit/ble/VirtualRadio.h"

#include "kit/ble/CentralManager.h"
#include "kit/core/Runtime.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace kit {

namespace {
std::mutex gCurrentMutex;
std::weak_ptr<VirtualRadio> gCurrent;

std::optional<BleError> errorOf(std::optional<BleErrorCode> code) {
  if (!code) return std::nullopt;
  return BleError::of(*code);
}

template <class T>
bool sameOwner(const std::weak_ptr<T>& a, const T* b) {
  auto strong = a.lock();
  return strong && strong.get() == b;
}

bool matches(const std::vector<BleUuid>& filter, const AdvertisementData& ad) {
  if (filter.empty()) return true;
  return std::any_of(ad.serviceUuids.begin(), ad.serviceUuids.end(),
                     [&](const BleUuid& u) { return std::find(filter.begin(), filter.end(), u) != filter.end(); });
}
}  // namespace

// ---- HostedPeripheral ----

void HostedPeripheral::setPowered(bool powered) {
  if (powered == powered_) return;
  powered_ = powered;
  if (!powered) {
    // A connected device hears at once that its link is gone; the central learns it as a timeout
    // after the supervision time.
    dropLink(BleErrorCode::ConnectionTimeout, timing_.supervision, true);
    return;
  }
  if (auto r = radio_.lock()) {
    r->announce(*this);
    r->tryConnect(*this);
  }
}

void HostedPeripheral::setAdvertising(bool advertising) {
  if (advertising == advertising_) return;
  advertising_ = advertising;
  // Going quiet leaves a live link alone; waiting requests stay queued until advertising resumes.
  if (!advertising) return;
  if (auto r = radio_.lock()) {
    r->announce(*this);
    r->tryConnect(*this);
  }
}

void HostedPeripheral::setInRange(bool inRange) {
  if (inRange == inRange_) return;
  inRange_ = inRange;
  if (!inRange) {
    dropLink(BleErrorCode::ConnectionTimeout, timing_.supervision, true);
    return;
  }
  if (auto r = radio_.lock()) {
    r->announce(*this);
    r->tryConnect(*this);
  }
}

// A live link keeps the mtu copied into it at connection, so a change counts from the next link
// on. Asking for 10 gives 23, asking for 600 gives 517.
void HostedPeripheral::setMtu(size_t mtu) { mtu_ = std::clamp<size_t>(mtu, 23, 517); }

void HostedPeripheral::advertisementChanged() {
  if (auto r = radio_.lock()) r->announce(*this);
}

bool HostedPeripheral::isSubscribed(const BleUuid& service, const BleUuid& characteristic) const {
  return link_ && link_->subscriptions.contains({service, characteristic});
}

// Measured on the live link's mtu, or on the configured one without a link: 23 leaves 20 bytes.
size_t HostedPeripheral::maximumNotificationLength() const { return (link_ ? link_->mtu : mtu_) - 3; }

// Searches the services copied at connection, not the device's present ones; the pointer is good
// only while that link lasts.
const SimulatedCharacteristic* HostedPeripheral::find(const BleUuid& service, const BleUuid& characteristic) const {
  if (!link_) return nullptr;
  for (const auto& s : link_->gatt) {
    if (s.uuid != service) continue;
    for (const auto& ch : s.characteristics)
      if (ch.uuid == characteristic) return &ch;
  }
  return nullptr;
}

// Reserves a packet's time, never before one already reserved. With the cursor at 130 ms and now
// at 100 ms, a delay of 20 ms gives 130, not 120; a delay of 50 ms gives 150 and moves the cursor
// there.
TimePoint HostedPeripheral::slot(Duration delay) {
  airCursor_ = std::max(Runtime::current().now() + delay, airCursor_);
  return airCursor_;
}

bool HostedPeripheral::notify(const BleUuid& service, const BleUuid& characteristic, BleBytes value) {
  if (!link_ || !isSubscribed(service, characteristic) || value.size() > maximumNotificationLength()) return false;
  // Once sent it arrives, even if the device ends the link right after; only a link
  // lost on the air loses it.
  VirtualRadio::at(slot(timing_.response), [radio = radio_, central = link_->central, host = id_, link = link_->id,
                                            service, characteristic, value = std::move(value)]() mutable {
    auto r = radio.lock();
    auto* hp = r ? r->hostedById(host) : nullptr;
    // Checks lost_ rather than link_, which is already empty after an orderly end.
    if (!hp || hp->lost_.contains(link)) return;
    if (auto c = central.lock()) c->deliverValue(host, link, service, characteristic, std::move(value), std::nullopt);
  });
  return true;
}

void HostedPeripheral::disconnect() {
  if (!link_) return;
  dropLink(BleErrorCode::PeripheralDisconnected, timing_.response, false);
  if (auto r = radio_.lock()) r->announce(*this);
}

void HostedPeripheral::dropLink(std::optional<BleErrorCode> error, Duration delay, bool tellDevice) {
  if (!link_) return;
  // The link is moved out before any callback, so linkEnded and tryConnect already see the device
  // without one.
  Link link = std::move(*link_);
  link_.reset();
  if (error == BleErrorCode::ConnectionTimeout) lost_.insert(link.id);
  // A lost link is noticed only when the supervision time runs out; an ended one
  // after the packets already on their way.
  TimePoint when = error == BleErrorCode::ConnectionTimeout ? Runtime::current().now() + delay : slot(delay);
  VirtualRadio::at(when, [central = link.central, host = id_, id = link.id, error] {
    if (auto c = central.lock()) c->deliverDisconnected(host, id, errorOf(error));
  });
  if (tellDevice) device_->linkEnded();
  if (auto r = radio_.lock()) r->tryConnect(*this);
}

// ---- VirtualRadio ----

std::shared_ptr<VirtualRadio> VirtualRadio::create() {
  std::shared_ptr<VirtualRadio> radio(new VirtualRadio());
  std::lock_guard lock(gCurrentMutex);
  gCurrent = radio;
  return radio;
}

std::shared_ptr<VirtualRadio> VirtualRadio::current() {
  std::lock_guard lock(gCurrentMutex);
  return gCurrent.lock();
}

// Tasks can outlive the radio and its devices, so they hold weak pointers and ids instead of
// references.
void VirtualRadio::at(TimePoint when, std::function<void()> task) {
  Runtime::current().runLoop().schedule(when, std::move(task));
}

// Null once the device is removed. hosted_ keeps the result alive, so each task must look it up
// again.
HostedPeripheral* VirtualRadio::hostedById(uint64_t id) const {
  for (const auto& hp : hosted_)
    if (hp->id_ == id) return hp.get();
  return nullptr;
}

std::shared_ptr<HostedPeripheral> VirtualRadio::host(std::shared_ptr<SimulatedPeripheral> device,
                                                     std::string identifier) {
  uint64_t id = nextHostedId_++;
  if (identifier.empty()) {
    char text[40];
    // Id 26 gives a text ending in 00000000001A, different for each device of this radio.
    std::snprintf(text, sizeof text, "5E1A0000-0000-4000-8000-%012llX", static_cast<unsigned long long>(id));
    identifier = text;
  }
  std::shared_ptr<HostedPeripheral> hp(new HostedPeripheral(weak_from_this(), id, std::move(identifier), device));
  hosted_.push_back(hp);
  device->hosted(hp);
  announce(*hp);
  return hp;
}

void VirtualRadio::remove(const std::shared_ptr<HostedPeripheral>& peripheral) {
  auto it = std::find(hosted_.begin(), hosted_.end(), peripheral);
  if (it == hosted_.end()) return;
  // Requests go first, because dropLink ends in tryConnect, which could otherwise start serving
  // the next one.
  peripheral->requests_.clear();
  peripheral->dropLink(BleErrorCode::ConnectionTimeout, peripheral->timing_.supervision, true);
  // Searched afresh: linkEnded runs device code, which may have hosted another device and made the
  // first iterator stale.
  hosted_.erase(std::find(hosted_.begin(), hosted_.end(), peripheral));
  for (auto& scan : scans_) scan.heard.erase(peripheral->id_);
}

void VirtualRadio::setState(CentralState state) {
  if (state == state_) return;
  state_ = state;
  // Waiting requests are dropped too, so centrals must ask again once the radio is back.
  // connecting_ stays as it is; the task already scheduled clears it.
  if (state != CentralState::PoweredOn) {
    scans_.clear();
    for (auto& hp : hosted_) {
      hp->requests_.clear();
      if (hp->link_) {
        // The phone's side simply stops: no disconnection report.
        hp->link_.reset();
        hp->device_->linkEnded();
      }
    }
  }
  std::erase_if(centrals_, [](auto& w) { return w.expired(); });
  for (auto& weak : centrals_)
    if (auto c = weak.lock()) c->deliverState(state);
}

void VirtualRadio::attach(const std::shared_ptr<CentralManager>& central) {
  centrals_.push_back(central);
  central->deliverState(state_);
}

// Clears out what destroyed centrals left behind. With no one to report to, their links end
// without a disconnection event, and the device becomes free for the next request.
void VirtualRadio::forget() {
  std::erase_if(centrals_, [](auto& w) { return w.expired(); });
  std::erase_if(scans_, [](auto& s) { return s.central.expired(); });
  for (auto& hp : hosted_) {
    std::erase_if(hp->requests_, [](auto& q) { return q.central.expired(); });
    if (hp->link_ && hp->link_->central.expired()) {
      hp->link_.reset();
      hp->device_->linkEnded();
      tryConnect(*hp);
    }
  }
}

void VirtualRadio::startScan(const std::shared_ptr<CentralManager>& central, uint64_t scan,
                             std::vector<BleUuid> filter) {
  if (state_ != CentralState::PoweredOn) return;
  // One scan per central: the new one starts with an empty heard list, so devices already reported
  // are reported again.
  stopScan(central.get());
  scans_.push_back(Scan{central, scan, std::move(filter), {}});
  // hear() schedules reports and never touches scans_, so the reference holds.
  for (auto& hp : hosted_) hear(scans_.back(), *hp);
}

void VirtualRadio::stopScan(const CentralManager* central) {
  std::erase_if(scans_, [&](auto& s) { return s.central.expired() || sameOwner(s.central, central); });
}

// Schedules a report unless this scan last heard the same advertisement. Announcing A, A, then B
// gives two reports, one for A and one for B.
void VirtualRadio::hear(Scan& scan, HostedPeripheral& peripheral) {
  if (!peripheral.discoverable()) return;
  auto ad = peripheral.device().advertisement();
  if (!matches(scan.filter, ad)) return;
  auto heard = scan.heard.find(peripheral.id_);
  if (heard != scan.heard.end() && heard->second == ad) return;
  scan.heard[peripheral.id_] = ad;
  at(Runtime::current().now() + peripheral.timing_.discovery,
     [radio = weak_from_this(), host = peripheral.id_, central = scan.central, id = scan.id, ad]() mutable {
       auto r = radio.lock();
       auto c = central.lock();
       if (!r || !c) return;
       // Each central counts its own scans, so the id alone could match another central's. A scan
       // stopped or replaced during the delay is not found, and the report is dropped.
       auto s = std::find_if(r->scans_.begin(), r->scans_.end(),
                             [&](auto& x) { return x.id == id && sameOwner(x.central, c.get()); });
       if (s == r->scans_.end()) return;
       auto* hp = r->hostedById(host);
       if (!hp) return;
       if (!hp->discoverable()) {
         // Gone quiet before it was heard: heard afresh when it advertises again.
         s->heard.erase(host);
         return;
       }
       c->deliverDiscovery(host, hp->identifier_, id, std::move(ad), hp->rssi_);
     });
}

void VirtualRadio::announce(HostedPeripheral& peripheral) {
  if (state_ != CentralState::PoweredOn) return;
  for (auto& scan : scans_)
    if (!scan.central.expired()) hear(scan, peripheral);
}

void VirtualRadio::requestConnection(const std::shared_ptr<CentralManager>& central, uint64_t hostedId,
                                     uint64_t attempt) {
  if (state_ != CentralState::PoweredOn) return;
  auto* hp = hostedById(hostedId);
  if (!hp) return;  // taken off the air: the request waits for nothing
  // A central holds at most one request per device; asking again puts the newer attempt at the
  // back.
  std::erase_if(hp->requests_, [&](auto& q) { return q.central.expired() || sameOwner(q.central, central.get()); });
  hp->requests_.push_back({central, attempt});
  tryConnect(*hp);
}

void VirtualRadio::withdrawConnection(const CentralManager* central, uint64_t hostedId) {
  if (auto* hp = hostedById(hostedId))
    std::erase_if(hp->requests_, [&](auto& q) { return q.central.expired() || sameOwner(q.central, central); });
}

// Runs at most one attempt at a time per device. No request is picked yet: finishConnect takes the
// first one still queued, so one withdrawn during the delay is passed over.
void VirtualRadio::tryConnect(HostedPeripheral& peripheral) {
  if (state_ != CentralState::PoweredOn || peripheral.connecting_ || peripheral.link_) return;
  if (!peripheral.reachable() || !peripheral.advertising_) return;
  std::erase_if(peripheral.requests_, [](auto& q) { return q.central.expired(); });
  if (peripheral.requests_.empty()) return;
  peripheral.connecting_ = true;
  at(Runtime::current().now() + peripheral.timing_.connection,
     [radio = weak_from_this(), host = peripheral.id_] {
       if (auto r = radio.lock()) r->finishConnect(host);
     });
}

void VirtualRadio::finishConnect(uint64_t hostedId) {
  auto* hp = hostedById(hostedId);
  if (!hp) return;
  // Cleared before the checks, or an attempt that stops below would block tryConnect for good.
  hp->connecting_ = false;
  if (state_ != CentralState::PoweredOn || hp->link_) return;
  // Gone out of reach meanwhile: the request waits until it is back.
  if (!hp->reachable() || !hp->advertising_ || hp->requests_.empty()) return;
  auto request = hp->requests_.front();
  hp->requests_.pop_front();
  auto central = request.central.lock();
  if (!central) return tryConnect(*hp);
  if (hp->refusal_) {
    central->deliverConnectFail(hostedId, request.attempt, BleError::of(*hp->refusal_));
    return tryConnect(*hp);
  }
  HostedPeripheral::Link link;
  link.id = nextLinkId_++;
  link.central = central;
  link.mtu = hp->mtu_;
  link.gatt = hp->device_->services();
  hp->link_ = std::move(link);
  // Must come before linkStarted, where the device may call disconnect() and empty link_.
  central->deliverConnected(hostedId, request.attempt, hp->link_->id, hp->link_->mtu);
  hp->device_->linkStarted();
}

void VirtualRadio::endLink(uint64_t hostedId, uint64_t link) {
  auto* hp = hostedById(hostedId);
  // The id keeps a late call for an earlier link from ending the present one.
  if (!hp || !hp->link_ || hp->link_->id != link) return;
  hp->dropLink(std::nullopt, hp->timing_.response, true);
  announce(*hp);
}

// Checks the link twice, when the request goes out and when the answer is due. If it ended in
// between, or a new one took its place, answer never runs and the request stays unanswered.
void VirtualRadio::onLink(uint64_t hostedId, uint64_t link,
                          std::function<void(HostedPeripheral&, const std::shared_ptr<CentralManager>&)> answer) {
  auto* hp = hostedById(hostedId);
  // A request on a link that has gone is lost on the air.
  if (!hp || !hp->link_ || hp->link_->id != link) return;
  at(hp->slot(hp->timing_.response), [radio = weak_from_this(), hostedId, link, answer = std::move(answer)] {
    auto r = radio.lock();
    auto* hp = r ? r->hostedById(hostedId) : nullptr;
    if (!hp || !hp->link_ || hp->link_->id != link) return;
    if (auto c = hp->link_->central.lock()) answer(*hp, c);
  });
}

}  // namespace kit
