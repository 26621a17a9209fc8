#pragma once
// Paces writes without response to the reader's transparent-UART module. The module
// grants write credits through events on its air-patch characteristic; each write
// without response spends one. Until the first credit event arrives the pacer knows no
// credits and writes each piece the plain way: with response when the characteristic
// allows it, otherwise without (the link itself then paces it).
//
// Pieces are handed over on the sending thread while credit events arrive on the
// Bluetooth queue: the credit state is guarded by the pacer's own lock.
#include "kit/ble/BleTypes.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace kit {
class GattCharacteristic;
class RemotePeripheral;
}  // namespace kit

namespace reader {

class ReliableBurstData;

class ReliableBurstDataDelegate {
public:
  virtual ~ReliableBurstDataDelegate() = default;
  // Another piece may be sent now.
  virtual void reliableBurstData(ReliableBurstData& pacer,
                                 const std::shared_ptr<kit::GattCharacteristic>& characteristic) = 0;
};

class ReliableBurstData final {
public:
  // The credit count before the first credit event.
  static constexpr std::uint32_t kNoCredit = 0x7FFFFFFF;
  static constexpr std::uint8_t kVendorEnable = 0x03;
  static constexpr std::uint8_t kEnableReliableBurst = 0x24;  // '$'

  // Keeps the peripheral and its air-patch characteristic, enables the vendor commands
  // (once) and asks the module for reliable burst. Nothing without a characteristic.
  void enableReliableBurstTransmit(const std::shared_ptr<kit::RemotePeripheral>& peripheral,
                                   const std::shared_ptr<kit::GattCharacteristic>& airPatch);
  // Switches the air-patch notifications on and writes the vendor enable command.
  void sendVendorMPEnable();
  // Writes one piece. False when the link refused it.
  bool reliableBurstTransmit(const kit::BleBytes& piece, const std::shared_ptr<kit::GattCharacteristic>& characteristic);
  // Takes the credits of a credit event (status 00, opcode 24, MTU, credits); ignores
  // anything else and the bytes after the fifth.
  void decodeReliableBurstTransmitEvent(const kit::BleBytes& event);
  bool canSendReliableBurstTransmit() const;
  // Every granted credit has come back.
  bool canDisconnect() const;
  // A write with response was confirmed: true when it was this pacer's.
  bool isReliableBurstTransmit(const std::shared_ptr<kit::GattCharacteristic>& characteristic);
  std::uint32_t transmitSize() const;
  std::string version() const { return "1.2"; }

  // Not owned; cleared before it goes.
  void setDelegate(ReliableBurstDataDelegate* delegate);
  ReliableBurstDataDelegate* delegate() const;
  bool vendorMPEnable() const;

private:
  void notifyDelegate(const std::shared_ptr<kit::GattCharacteristic>& characteristic);

  mutable std::mutex mutex_;
  std::uint32_t credit_ = kNoCredit;
  std::uint32_t maxCredit_ = 0;
  std::uint32_t maxMtu_ = 20;
  bool haveCredit_ = true;
  bool sendData_ = true;
  bool vendorMPEnable_ = false;
  std::weak_ptr<kit::RemotePeripheral> peripheral_;
  std::shared_ptr<kit::GattCharacteristic> airPatchCharacteristic_;
  std::shared_ptr<kit::GattCharacteristic> transparentDataWriteChar_;
  ReliableBurstDataDelegate* delegate_ = nullptr;
};

}  // namespace reader
