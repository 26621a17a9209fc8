/*
 * Getters for state the central fills while other threads read it: each works under its object's
 * mutex and returns a copy, which later updates leave unchanged.
 */
#include "kit/ble/Gatt.h"

namespace kit {

CharacteristicProperties GattCharacteristic::properties() const {
  std::lock_guard lock(mutex_);
  return properties_;
}

BleBytes GattCharacteristic::value() const {
  std::lock_guard lock(mutex_);
  return value_;
}

bool GattCharacteristic::isNotifying() const {
  std::lock_guard lock(mutex_);
  return notifying_;
}

std::vector<std::shared_ptr<GattCharacteristic>> GattService::characteristics() const {
  std::lock_guard lock(mutex_);
  return characteristics_;
}

std::shared_ptr<GattCharacteristic> GattService::characteristic(const BleUuid& uuid) const {
  std::lock_guard lock(mutex_);
  for (const auto& c : characteristics_)
    if (c->uuid() == uuid) return c;
  // Null when no characteristic discovered so far has this uuid.
  return nullptr;
}

}  // namespace kit
