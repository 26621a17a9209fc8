#pragma once
// The phone's Bluetooth LE central: reports the radio's state, scans for advertising
// peripherals, connects and disconnects them. Every event (its own and those of the
// peripherals it found) runs on the dispatch queue given at creation, in the order
// things happened on the air. Requests may be made on any thread.
//
// It talks through the current VirtualRadio (the newest one alive when it is made);
// with none it reports Unsupported. The first state report comes shortly after
// creation, on the queue; until then state() is Unknown.
#include "kit/ble/BleTypes.h"
#include "kit/ble/RemotePeripheral.h"
#include "kit/ble/SimulatedPeripheral.h"
#include "kit/core/DispatchQueue.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace kit {

class VirtualRadio;

class CentralManager final : public std::enable_shared_from_this<CentralManager> {
public:
  // Needs a Runtime.
  static std::shared_ptr<CentralManager> create(std::shared_ptr<DispatchQueue> queue);
  static std::shared_ptr<CentralManager> create(std::shared_ptr<DispatchQueue> queue,
                                                const std::shared_ptr<VirtualRadio>& radio);
  ~CentralManager();
  CentralManager(const CentralManager&) = delete;
  CentralManager& operator=(const CentralManager&) = delete;

  CentralState state() const;
  DispatchQueue& queue() const { return *queue_; }

  // Reports advertising peripherals (only those advertising one of `services`, when
  // given): each once per scan, and again when its advertisement changes. A new scan
  // replaces the one under way. False unless powered on.
  bool scan(std::vector<BleUuid> services = {});
  void stopScan();
  bool isScanning() const;

  // Connects when the peripheral can be reached (it may be out of range or not yet
  // advertising: the request waits, without a time limit, until cancelled). False
  // unless powered on, or when the peripheral is not this central's or is connected
  // or connecting already.
  bool connect(const std::shared_ptr<RemotePeripheral>& peripheral);
  // Ends a connection or a pending request; onDisconnect follows without an error.
  void cancelConnection(const std::shared_ptr<RemotePeripheral>& peripheral);

  // The peripherals this central has found, in the order found.
  std::vector<std::shared_ptr<RemotePeripheral>> peripherals() const;

  std::function<void(CentralState)> onStateChange;
  std::function<void(const std::shared_ptr<RemotePeripheral>&, const AdvertisementData&, int rssi)> onDiscover;
  std::function<void(const std::shared_ptr<RemotePeripheral>&)> onConnect;
  std::function<void(const std::shared_ptr<RemotePeripheral>&, const BleError&)> onConnectFail;
  // No error when this central let go; else why the link ended. When the radio goes
  // off, connections end without this event (the state change says it all).
  std::function<void(const std::shared_ptr<RemotePeripheral>&, const std::optional<BleError>&)> onDisconnect;

private:
  friend class RemotePeripheral;
  friend class VirtualRadio;
  friend class HostedPeripheral;

  CentralManager(std::shared_ptr<DispatchQueue> queue, std::weak_ptr<VirtualRadio> radio)
      : queue_(std::move(queue)), radio_(std::move(radio)) {}
  // Runs `task` on the main thread, where the radio lives.
  void toAir(std::function<void(VirtualRadio&)> task) const;
  // Runs `task` on this central's queue while it lives.
  void toQueue(std::function<void(CentralManager&)> task);
  std::shared_ptr<RemotePeripheral> peripheralFor(uint64_t hostedId) const;
  // The peripheral if `link` is its current link.
  std::shared_ptr<RemotePeripheral> onLink(uint64_t hostedId, uint64_t link) const;
  std::shared_ptr<GattCharacteristic> characteristicOf(RemotePeripheral& p, const BleUuid& service,
                                                       const BleUuid& characteristic) const;

  // Called by the radio; each delivers on the queue.
  void deliverState(CentralState state);
  void deliverDiscovery(uint64_t hostedId, std::string identifier, uint64_t scan, AdvertisementData ad, int rssi);
  void deliverConnected(uint64_t hostedId, uint64_t attempt, uint64_t link, size_t mtu);
  void deliverConnectFail(uint64_t hostedId, uint64_t attempt, BleError error);
  void deliverDisconnected(uint64_t hostedId, uint64_t link, std::optional<BleError> error);
  void deliverServices(uint64_t hostedId, uint64_t link, std::vector<BleUuid> services);
  void deliverCharacteristics(uint64_t hostedId, uint64_t link, BleUuid service,
                              std::vector<SimulatedCharacteristic> characteristics);
  void deliverValue(uint64_t hostedId, uint64_t link, BleUuid service, BleUuid characteristic, BleBytes value,
                    std::optional<BleError> error);
  void deliverWrite(uint64_t hostedId, uint64_t link, BleUuid service, BleUuid characteristic,
                    std::optional<BleError> error);
  void deliverNotifyState(uint64_t hostedId, uint64_t link, BleUuid service, BleUuid characteristic, bool enabled,
                          std::optional<BleError> error);

  const std::shared_ptr<DispatchQueue> queue_;
  const std::weak_ptr<VirtualRadio> radio_;
  mutable std::mutex mutex_;
  CentralState state_ = CentralState::Unknown;
  bool scanning_ = false;
  uint64_t scan_ = 0;  // the scan under way (or the last one), counted
  std::map<uint64_t, std::shared_ptr<RemotePeripheral>> byHost_;
  std::vector<std::shared_ptr<RemotePeripheral>> found_;
};

}  // namespace kit
