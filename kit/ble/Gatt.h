#pragma once
// A connected peripheral's services and characteristics as a central discovers them.
// The objects stay the same for the same attribute while the central lives, so they
// can be kept and compared; the central fills them, readers may be on any thread.
#include "kit/ble/BleTypes.h"

#include <memory>
#include <mutex>
#include <vector>

namespace kit {

class GattService;
class RemotePeripheral;

class GattCharacteristic final {
public:
  const BleUuid& uuid() const { return uuid_; }
  CharacteristicProperties properties() const;
  bool has(CharacteristicProperty p) const { return properties().has(p); }
  std::shared_ptr<GattService> service() const { return service_.lock(); }
  // The last value read or notified.
  BleBytes value() const;
  bool isNotifying() const;

  GattCharacteristic(const GattCharacteristic&) = delete;
  GattCharacteristic& operator=(const GattCharacteristic&) = delete;

private:
  friend class CentralManager;
  GattCharacteristic(BleUuid uuid, std::weak_ptr<GattService> service) : uuid_(uuid), service_(std::move(service)) {}

  const BleUuid uuid_;
  const std::weak_ptr<GattService> service_;
  mutable std::mutex mutex_;
  CharacteristicProperties properties_;
  BleBytes value_;
  bool notifying_ = false;
};

class GattService final {
public:
  const BleUuid& uuid() const { return uuid_; }
  std::shared_ptr<RemotePeripheral> peripheral() const { return peripheral_.lock(); }
  // Those discovered so far, in the peripheral's order.
  std::vector<std::shared_ptr<GattCharacteristic>> characteristics() const;
  std::shared_ptr<GattCharacteristic> characteristic(const BleUuid& uuid) const;

  GattService(const GattService&) = delete;
  GattService& operator=(const GattService&) = delete;

private:
  friend class CentralManager;
  GattService(BleUuid uuid, std::weak_ptr<RemotePeripheral> peripheral)
      : uuid_(uuid), peripheral_(std::move(peripheral)) {}

  const BleUuid uuid_;
  const std::weak_ptr<RemotePeripheral> peripheral_;
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<GattCharacteristic>> characteristics_;
};

}  // namespace kit
