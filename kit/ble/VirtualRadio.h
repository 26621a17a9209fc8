#pragma once
// The air around the virtual phone: the phone's Bluetooth radio (its state) and the
// simulated peripherals within reach. Centrals made while a radio is current talk
// through it. Everything on the air takes time on the kit clock: a discovery, a
// connection, each request and its answer, each notification; on the virtual clock
// nothing moves until the test advances time or drains the queues. Packets of one
// link keep their order.
//
// The radio, its hosted peripherals and the simulated devices live on the main
// thread: call their controls there. Centrals may be used from any thread.
#include "kit/ble/BleTypes.h"
#include "kit/ble/SimulatedPeripheral.h"
#include "kit/core/Time.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kit {

class CentralManager;
class RemotePeripheral;
class VirtualRadio;

struct AirTiming {
  Duration discovery{50'000};       // advertising (or a scan start) to the discovery report
  Duration connection{40'000};      // a connection request to the connection
  Duration response{15'000};        // a request to its answer; a notification to its arrival
  Duration supervision{2'000'000};  // a link lost (out of range, switched off) to its report
};

// A simulated device as the radio hosts it: where the test moves it about and where
// the device speaks back to its central.
class HostedPeripheral final : public std::enable_shared_from_this<HostedPeripheral> {
public:
  const std::string& identifier() const { return identifier_; }
  SimulatedPeripheral& device() const { return *device_; }

  // Switched off: stops advertising and loses its link. On again: advertises.
  void setPowered(bool powered);
  bool isPowered() const { return powered_; }
  void setAdvertising(bool advertising);
  bool isAdvertising() const { return advertising_; }
  // Out of range: not heard, loses its link; connection requests wait for it.
  void setInRange(bool inRange);
  bool isInRange() const { return inRange_; }
  void setRssi(int rssi) { rssi_ = rssi; }
  int rssi() const { return rssi_; }
  void setTiming(const AirTiming& timing) { timing_ = timing; }
  const AirTiming& timing() const { return timing_; }
  // The link's packet size (23 to 517), taken when a central connects.
  void setMtu(size_t mtu);
  size_t mtu() const { return mtu_; }
  // Connection requests fail with this error (none: they succeed).
  void refuseConnections(std::optional<BleErrorCode> error) { refusal_ = error; }
  // The device's advertisement changed: scanning centrals hear it anew.
  void advertisementChanged();

  // For the device.
  bool isConnected() const { return link_.has_value(); }
  bool isSubscribed(const BleUuid& service, const BleUuid& characteristic) const;
  size_t maximumNotificationLength() const;
  // Sends a notification (or indication) to the connected central. False when no
  // central is connected and subscribed, or the value does not fit one packet.
  bool notify(const BleUuid& service, const BleUuid& characteristic, BleBytes value);
  // Ends the link; the central hears PeripheralDisconnected.
  void disconnect();

  HostedPeripheral(const HostedPeripheral&) = delete;
  HostedPeripheral& operator=(const HostedPeripheral&) = delete;

private:
  friend class VirtualRadio;
  friend class RemotePeripheral;
  struct Link {
    uint64_t id = 0;
    std::weak_ptr<CentralManager> central;
    size_t mtu = 23;
    std::vector<SimulatedService> gatt;
    std::set<std::pair<BleUuid, BleUuid>> subscriptions;
  };
  struct Request {
    std::weak_ptr<CentralManager> central;
    uint64_t attempt = 0;
  };

  HostedPeripheral(std::weak_ptr<VirtualRadio> radio, uint64_t id, std::string identifier,
                   std::shared_ptr<SimulatedPeripheral> device)
      : radio_(std::move(radio)), id_(id), identifier_(std::move(identifier)), device_(std::move(device)) {}
  bool reachable() const { return powered_ && inRange_; }
  bool discoverable() const { return reachable() && advertising_ && !link_; }
  // When a packet sent now with this delay arrives, after those sent before it.
  TimePoint slot(Duration delay);
  // Ends the link at once on this side; the central hears `error` after `delay`.
  void dropLink(std::optional<BleErrorCode> error, Duration delay, bool tellDevice);
  const SimulatedCharacteristic* find(const BleUuid& service, const BleUuid& characteristic) const;

  const std::weak_ptr<VirtualRadio> radio_;
  const uint64_t id_;
  const std::string identifier_;
  const std::shared_ptr<SimulatedPeripheral> device_;
  bool powered_ = true;
  bool advertising_ = true;
  bool inRange_ = true;
  int rssi_ = -60;
  AirTiming timing_;
  size_t mtu_ = 185;
  std::optional<BleErrorCode> refusal_;
  std::optional<Link> link_;
  std::set<uint64_t> lost_;  // links lost on the air: what was on its way is lost too
  std::deque<Request> requests_;
  bool connecting_ = false;  // a request is being answered
  TimePoint airCursor_{};
};

class VirtualRadio final : public std::enable_shared_from_this<VirtualRadio> {
public:
  // Needs a Runtime. The new radio becomes the current one; it starts powered on.
  static std::shared_ptr<VirtualRadio> create();
  static std::shared_ptr<VirtualRadio> current();
  VirtualRadio(const VirtualRadio&) = delete;
  VirtualRadio& operator=(const VirtualRadio&) = delete;

  CentralState state() const { return state_; }
  // Every central hears the new state. Any state but PoweredOn stops their scans and
  // ends their links and pending connections.
  void setState(CentralState state);
  void setPoweredOn(bool on) { setState(on ? CentralState::PoweredOn : CentralState::PoweredOff); }

  // Puts a device on the air (advertising, in range). The identifier is made up
  // when not given.
  std::shared_ptr<HostedPeripheral> host(std::shared_ptr<SimulatedPeripheral> device, std::string identifier = {});
  // Takes a device off the air: its link ends as if it were switched off.
  void remove(const std::shared_ptr<HostedPeripheral>& peripheral);
  const std::vector<std::shared_ptr<HostedPeripheral>>& peripherals() const { return hosted_; }

private:
  friend class CentralManager;
  friend class HostedPeripheral;
  friend class RemotePeripheral;
  struct Scan {
    std::weak_ptr<CentralManager> central;
    uint64_t id = 0;
    std::vector<BleUuid> filter;
    std::map<uint64_t, AdvertisementData> heard;  // by hosted id: what was reported
  };

  VirtualRadio() = default;
  // Runs `task` on the main thread at `at`.
  static void at(TimePoint when, std::function<void()> task);
  HostedPeripheral* hostedById(uint64_t id) const;

  // Requests from centrals, on the main thread.
  void attach(const std::shared_ptr<CentralManager>& central);
  void startScan(const std::shared_ptr<CentralManager>& central, uint64_t scan, std::vector<BleUuid> filter);
  void stopScan(const CentralManager* central);
  void requestConnection(const std::shared_ptr<CentralManager>& central, uint64_t hostedId, uint64_t attempt);
  void withdrawConnection(const CentralManager* central, uint64_t hostedId);
  void endLink(uint64_t hostedId, uint64_t link);
  // Lets go of scans, links and requests of centrals that have gone.
  void forget();
  // A request on a link, answered after the response delay by `answer`, which runs
  // only if the link still stands.
  void onLink(uint64_t hostedId, uint64_t link,
              std::function<void(HostedPeripheral&, const std::shared_ptr<CentralManager>&)> answer);

  // The air's side of things.
  void hear(Scan& scan, HostedPeripheral& peripheral);
  void announce(HostedPeripheral& peripheral);
  void tryConnect(HostedPeripheral& peripheral);
  void finishConnect(uint64_t hostedId);

  CentralState state_ = CentralState::PoweredOn;
  std::vector<std::shared_ptr<HostedPeripheral>> hosted_;
  std::vector<std::weak_ptr<CentralManager>> centrals_;
  std::vector<Scan> scans_;
  uint64_t nextHostedId_ = 1;
  uint64_t nextLinkId_ = 1;
};

}  // namespace kit
