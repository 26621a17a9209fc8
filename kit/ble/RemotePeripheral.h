#pragma once
// A peripheral as a central sees it: found by a scan, connected by the central, then
// asked to discover its services and characteristics, read, write and subscribe.
// Every request is answered over the air a while later; the answers arrive as the
// events below, on the central's dispatch queue. Requests may be made on any thread;
// a request the link cannot carry (not connected, a write the characteristic does
// not allow without response, a value too long) is refused at once with false.
#include "kit/ble/BleTypes.h"
#include "kit/ble/Gatt.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kit {

class CentralManager;

enum class PeripheralState { Disconnected, Connecting, Connected, Disconnecting };

class RemotePeripheral final : public std::enable_shared_from_this<RemotePeripheral> {
public:
  // The longest value a write with response may carry (split by the link as needed).
  static constexpr size_t kMaximumWriteWithResponse = 512;

  // The peripheral's identifier as UUID text, the same for each scan.
  const std::string& identifier() const { return identifier_; }
  // The name it last advertised, empty if it never advertised one.
  std::string name() const;
  PeripheralState state() const;
  std::shared_ptr<CentralManager> central() const { return central_.lock(); }

  // Services discovered so far (all of them with an empty filter).
  std::vector<std::shared_ptr<GattService>> services() const;
  std::shared_ptr<GattService> service(const BleUuid& uuid) const;

  bool discoverServices(std::vector<BleUuid> filter = {});
  bool discoverCharacteristics(const std::shared_ptr<GattService>& service, std::vector<BleUuid> filter = {});
  bool readValue(const std::shared_ptr<GattCharacteristic>& characteristic);
  // With response: onWrite follows with the peripheral's answer. Without response:
  // nothing follows; refused unless the characteristic allows it and the value fits
  // maximumWriteLength(WithoutResponse).
  bool writeValue(const BleBytes& value, const std::shared_ptr<GattCharacteristic>& characteristic, WriteType type);
  bool setNotify(bool enabled, const std::shared_ptr<GattCharacteristic>& characteristic);
  // With response: 512. Without response: what one packet of the link carries.
  size_t maximumWriteLength(WriteType type) const;

  std::function<void(RemotePeripheral&, const std::optional<BleError>&)> onServicesDiscovered;
  std::function<void(RemotePeripheral&, const std::shared_ptr<GattService>&, const std::optional<BleError>&)>
      onCharacteristicsDiscovered;
  // A read answered or a notification arrived; the value is also the characteristic's
  // value() from now on. On error the value is empty and value() is unchanged.
  std::function<void(RemotePeripheral&, const std::shared_ptr<GattCharacteristic>&, const BleBytes& value,
                     const std::optional<BleError>&)>
      onValueUpdate;
  // A write with response was confirmed (no error) or refused.
  std::function<void(RemotePeripheral&, const std::shared_ptr<GattCharacteristic>&, const std::optional<BleError>&)>
      onWrite;
  std::function<void(RemotePeripheral&, const std::shared_ptr<GattCharacteristic>&, const std::optional<BleError>&)>
      onNotifyStateChange;

  RemotePeripheral(const RemotePeripheral&) = delete;
  RemotePeripheral& operator=(const RemotePeripheral&) = delete;

private:
  friend class CentralManager;
  RemotePeripheral(std::weak_ptr<CentralManager> central, uint64_t hostedId, std::string identifier)
      : central_(std::move(central)), hostedId_(hostedId), identifier_(std::move(identifier)) {}
  // The link a request goes out on, when connected.
  std::optional<uint64_t> liveLink() const;

  const std::weak_ptr<CentralManager> central_;
  const uint64_t hostedId_;
  const std::string identifier_;
  mutable std::mutex mutex_;
  std::string name_;
  PeripheralState state_ = PeripheralState::Disconnected;
  uint64_t link_ = 0;     // the current link while connected
  uint64_t attempt_ = 0;  // the connection attempt under way, counted
  size_t mtu_ = 23;
  std::vector<std::shared_ptr<GattService>> services_;
};

}  // namespace kit
