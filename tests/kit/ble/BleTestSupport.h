/*
 * Gives the radio tests both ends of a link: a simulated device that records what reaches it, and
 * a log that hooks a central's callbacks and turns each event into a line. A write to the device's
 * kIn goes back through its host as a notification of kOut, which the log then writes as a value
 * line. Tests compare whole lists of these lines, so their wording, spacing and order matter. The
 * log's closures hold its address, so it must stay alive and in place for as long as those
 * callbacks can run.
 */
#pragma once
// A tiny echo device for the radio tests, and a central whose events are written
// down as text lines in the order they arrive.
#include "kit/ble/CentralManager.h"
#include "kit/ble/VirtualRadio.h"
#include "kit/core/Runtime.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace kit::testing {

// Two capital digits a byte with nothing between: {0x0A, 0x0B} gives 0A0B, and no bytes give an
// empty string.
inline std::string hex(const BleBytes& bytes) {
  std::string out;
  char b[4];
  for (uint8_t x : bytes) {
    std::snprintf(b, sizeof b, "%02X", x);
    out += b;
  }
  return out;
}

// Echoes what is written to `kIn` as a notification of `kOut`; `kInfo` reads a fixed
// text, `kFixed` can only be read, `kQuiet` takes only writes without response.
class EchoDevice final : public SimulatedPeripheral {
public:
  static inline const BleUuid kService{"A1B2C3D4-0001-4E5F-8000-00000000EC00"};
  static inline const BleUuid kOther{"A1B2C3D4-0002-4E5F-8000-00000000EC00"};
  static inline const BleUuid kIn{"A1B2C3D4-0011-4E5F-8000-00000000EC00"};
  static inline const BleUuid kOut{"A1B2C3D4-0012-4E5F-8000-00000000EC00"};
  static inline const BleUuid kInfo{"A1B2C3D4-0013-4E5F-8000-00000000EC00"};
  static inline const BleUuid kFixed{"A1B2C3D4-0014-4E5F-8000-00000000EC00"};
  static inline const BleUuid kQuiet{"A1B2C3D4-0015-4E5F-8000-00000000EC00"};

  explicit EchoDevice(std::optional<std::string> name, std::vector<BleUuid> advertised = {kService})
      : name_(std::move(name)), advertised_(std::move(advertised)) {}

  std::shared_ptr<HostedPeripheral> host() const { return host_.lock(); }

  void hosted(const std::shared_ptr<HostedPeripheral>& host) override { host_ = host; }
  AdvertisementData advertisement() const override { return {name_, advertised_, {}}; }
  std::vector<SimulatedService> services() const override {
    using P = CharacteristicProperty;
    // Tests count these entries: discovery logs "services 2", then "characteristics 5" for
    // kService. kOther has no characteristics and serves as a second UUID to scan for.
    return {{kService,
             {{kIn, P::Write | P::WriteWithoutResponse},
              {kOut, P::Notify},
              {kInfo, P::Read},
              {kFixed, P::Read},
              {kQuiet, P::WriteWithoutResponse}}},
            {kOther, {}}};
  }
  ReadAnswer read(const BleUuid&, const BleUuid& characteristic) override {
    if (characteristic == kInfo) return {{'E', 'C', 'H', 'O'}, {}};
    return {{0x01}, {}};
  }
  std::optional<BleErrorCode> write(const BleUuid&, const BleUuid& characteristic, const BleBytes& value,
                                    WriteType type) override {
    // Recorded before the answer is chosen, so a write that `refusal` turns down is still listed:
    // {3} sent with response leaves "with 03".
    writes.push_back((type == WriteType::WithResponse ? "with " : "without ") + hex(value));
    if (characteristic == kIn && echo)
      if (auto h = host()) h->notify(kService, kOut, value);
    return refusal;
  }
  void subscriptionChanged(const BleUuid&, const BleUuid&, bool on) override {
    events.push_back(on ? "subscribed" : "unsubscribed");
  }
  void linkStarted() override { events.push_back("link started"); }
  void linkEnded() override { events.push_back("link ended"); }

  // The name changes before the announcement, so an advertisement() asked for because of it
  // already carries the new one.
  void rename(std::string name) {
    name_ = std::move(name);
    if (auto h = host()) h->advertisementChanged();
  }

  bool echo = true;
  std::optional<BleErrorCode> refusal;
  std::vector<std::string> writes;
  std::vector<std::string> events;

private:
  // Weak, so the device does not keep its host alive. host() is null before hosted() has run and
  // after the host is gone; echoes and renames then announce nothing.
  std::weak_ptr<HostedPeripheral> host_;
  std::optional<std::string> name_;
  std::vector<BleUuid> advertised_;
};

// Writes down every event of the central and of the peripherals it finds.
class CentralLog {
public:
  // Attach the log before the runtime first drains, or the central's first state report is missed.
  explicit CentralLog(CentralManager& c) {
    c.onStateChange = [this](CentralState s) { add(std::string("state ") + toText(s)); };
    c.onDiscover = [this](const std::shared_ptr<RemotePeripheral>& p, const AdvertisementData& ad, int rssi) {
      watch(p);
      add("discover " + (ad.localName ? *ad.localName : std::string("(no name)")) + " " + std::to_string(rssi));
    };
    c.onConnect = [this](const std::shared_ptr<RemotePeripheral>& p) { add("connect " + p->name()); };
    c.onConnectFail = [this](const std::shared_ptr<RemotePeripheral>& p, const BleError& e) {
      add("connect failed " + p->name() + " " + std::to_string(e.number()));
    };
    c.onDisconnect = [this](const std::shared_ptr<RemotePeripheral>& p, const std::optional<BleError>& e) {
      add("disconnect " + p->name() + " " + code(e));
    };
  }

  void watch(const std::shared_ptr<RemotePeripheral>& p) {
    // The closures take the peripheral as an argument instead of capturing the shared pointer,
    // which would make the peripheral keep itself alive.
    p->onServicesDiscovered = [this](RemotePeripheral& p, const std::optional<BleError>& e) {
      add("services " + std::to_string(p.services().size()) + " " + code(e));
    };
    p->onCharacteristicsDiscovered = [this](RemotePeripheral&, const std::shared_ptr<GattService>& s,
                                            const std::optional<BleError>& e) {
      add("characteristics " + std::to_string(s->characteristics().size()) + " " + code(e));
    };
    p->onValueUpdate = [this](RemotePeripheral&, const std::shared_ptr<GattCharacteristic>& c, const BleBytes& v,
                              const std::optional<BleError>& e) {
      // Characters 9 to 12 are the second group of a full UUID, 0012 for kOut. A short one such as
      // 180A would make substr throw, so watched characteristics need full UUIDs. A failed read
      // has no bytes and leaves two spaces before its error number.
      add("value " + c->uuid().text().substr(9, 4) + " " + hex(v) + " " + code(e));
    };
    p->onWrite = [this](RemotePeripheral&, const std::shared_ptr<GattCharacteristic>& c,
                        const std::optional<BleError>& e) {
      add("written " + c->uuid().text().substr(9, 4) + " " + code(e));
    };
    p->onNotifyStateChange = [this](RemotePeripheral&, const std::shared_ptr<GattCharacteristic>& c,
                                    const std::optional<BleError>& e) {
      add(std::string("notifying ") + (c->isNotifying() ? "on " : "off ") + code(e));
    };
  }

  // The lines so far, emptied.
  std::vector<std::string> take() {
    auto out = std::move(lines_);
    // A moved-from vector has no promised content, so it is cleared before the next line is added.
    lines_.clear();
    return out;
  }
  // Every event ran on one of these queues.
  const std::vector<std::string>& queues() const { return queues_; }

private:
  static std::string code(const std::optional<BleError>& e) { return e ? std::to_string(e->number()) : "ok"; }
  void add(std::string line) {
    lines_.push_back(std::move(line));
    // Off any queue there is no label, and the "?" stored instead fails a test that expects its
    // queue's name. take() leaves this list alone, so it covers the log's whole life.
    auto* q = DispatchQueue::current();
    queues_.push_back(q ? q->label() : "?");
  }

  std::vector<std::string> lines_;
  std::vector<std::string> queues_;
};

}  // namespace kit::testing
