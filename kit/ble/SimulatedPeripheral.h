#pragma once
// A device on the virtual radio: what it advertises, the GATT services it offers and
// its answers to a central's reads, writes and subscriptions. The radio calls it on
// the main thread, one call at a time, when a central's request reaches it over the
// air. It speaks back (notifications, ending the link) through the HostedPeripheral
// the radio hands it when it is hosted.
#include "kit/ble/BleTypes.h"

#include <memory>
#include <optional>
#include <vector>

namespace kit {

class HostedPeripheral;

struct SimulatedCharacteristic {
  BleUuid uuid;
  CharacteristicProperties properties;
};

struct SimulatedService {
  BleUuid uuid;
  std::vector<SimulatedCharacteristic> characteristics{};
};

// The answer to a read: a value, or an attribute error.
struct ReadAnswer {
  BleBytes value{};
  std::optional<BleErrorCode> error{};
};

class SimulatedPeripheral {
public:
  virtual ~SimulatedPeripheral() = default;

  // Called once by VirtualRadio::host. The handle lives as long as the radio hosts
  // the device; keep it weakly.
  virtual void hosted(const std::shared_ptr<HostedPeripheral>& host) { (void)host; }

  virtual AdvertisementData advertisement() const = 0;
  // Read when a central connects; the central discovers this set.
  virtual std::vector<SimulatedService> services() const = 0;

  // The radio checks the characteristic's properties first: these are called only
  // for readable characteristics, and writes with response only for writable ones.
  virtual ReadAnswer read(const BleUuid& service, const BleUuid& characteristic) = 0;
  // A write with response gets the error returned (none: accepted); for a write
  // without response the result is not used.
  virtual std::optional<BleErrorCode> write(const BleUuid& service, const BleUuid& characteristic,
                                            const BleBytes& value, WriteType type) = 0;
  virtual void subscriptionChanged(const BleUuid& service, const BleUuid& characteristic, bool subscribed) {
    (void)service, (void)characteristic, (void)subscribed;
  }

  // A central connected.
  virtual void linkStarted() {}
  // The link ended other than by the device's own HostedPeripheral::disconnect: the
  // central let go, the device went out of range or was switched off, or the phone's
  // radio went off.
  virtual void linkEnded() {}
};

}  // namespace kit
