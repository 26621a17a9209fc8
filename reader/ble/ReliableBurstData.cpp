/*
 * Sends pieces to the reader's module at the pace it allows. Enabling the burst comes first and
 * asks the module for credits; its events then raise the count, and each unacknowledged write
 * lowers it. While no event has come, a confirmed write is the gate instead: the next piece waits
 * for its confirmation. Both routes end in the delegate call that asks for another piece.
 */
#include "reader/ble/ReliableBurstData.h"

#include "kit/ble/Gatt.h"
#include "kit/ble/RemotePeripheral.h"

namespace reader {

void ReliableBurstData::enableReliableBurstTransmit(const std::shared_ptr<kit::RemotePeripheral>& peripheral,
                                                    const std::shared_ptr<kit::GattCharacteristic>& airPatch) {
  if (!airPatch) return;
  bool enabled = false;
  {
    std::lock_guard lock(mutex_);
    peripheral_ = peripheral;
    airPatchCharacteristic_ = airPatch;
    enabled = vendorMPEnable_;
  }
  // Called after the lock is released, because sendVendorMPEnable takes the same non-recursive
  // mutex.
  if (!enabled) sendVendorMPEnable();
  if (peripheral) peripheral->writeValue({kEnableReliableBurst}, airPatch, kit::WriteType::WithResponse);
}

void ReliableBurstData::sendVendorMPEnable() {
  std::shared_ptr<kit::RemotePeripheral> peripheral;
  std::shared_ptr<kit::GattCharacteristic> airPatch;
  {
    std::lock_guard lock(mutex_);
    peripheral = peripheral_.lock();
    airPatch = airPatchCharacteristic_;
    if (!airPatch) return;
    vendorMPEnable_ = true;
  }
  if (!peripheral) return;
  // Notifications go on before the command is written, since credit events arrive through them.
  peripheral->setNotify(true, airPatch);
  peripheral->writeValue({kVendorEnable}, airPatch, kit::WriteType::WithResponse);
}

bool ReliableBurstData::reliableBurstTransmit(const kit::BleBytes& piece,
                                              const std::shared_ptr<kit::GattCharacteristic>& characteristic) {
  if (!characteristic) return false;
  auto service = characteristic->service();
  auto peripheral = service ? service->peripheral() : nullptr;
  if (!peripheral) return false;
  std::unique_lock lock(mutex_);
  if (transparentDataWriteChar_ != characteristic) transparentDataWriteChar_ = characteristic;
  // No credits known (or none left): the plain way. A characteristic that takes only
  // writes without response cannot be written with response: the link paces those.
  if (credit_ == kNoCredit || credit_ == 0) {
    bool withResponse = characteristic->has(kit::CharacteristicProperty::Write);
    // Closes the gate until isReliableBurstTransmit sees the confirmation;
    // canSendReliableBurstTransmit answers false meanwhile.
    if (credit_ == kNoCredit && withResponse) sendData_ = false;
    return peripheral->writeValue(piece, characteristic,
                                  withResponse ? kit::WriteType::WithResponse : kit::WriteType::WithoutResponse);
  }
  --credit_;
  bool written = peripheral->writeValue(piece, characteristic, kit::WriteType::WithoutResponse);
  // The last credit asks for no further piece; the next credit event does that, seeing haveCredit_
  // false.
  if (credit_ == 0)
    haveCredit_ = false;
  else
    notifyDelegate(characteristic);
  return written;
}

void ReliableBurstData::decodeReliableBurstTransmitEvent(const kit::BleBytes& event) {
  if (event.size() < 5 || event[0] != 0x00 || event[1] != kEnableReliableBurst) return;
  std::lock_guard lock(mutex_);
  std::uint32_t mtu = std::uint32_t(event[2]) << 8 | event[3];
  // Three bytes of the MTU go to the ATT write header: event 00 24 00 B9 04 gives 185 - 3 = 182
  // and four credits.
  maxMtu_ = mtu > 3 ? mtu - 3 : 0;
  // The first event replaces the kNoCredit marker with zero before adding, and its grant becomes
  // the full mark canDisconnect compares with.
  if (credit_ == kNoCredit) {
    credit_ = 0;
    maxCredit_ = event[4];
  }
  credit_ += event[4];
  if (!haveCredit_) {
    haveCredit_ = true;
    if (transparentDataWriteChar_) notifyDelegate(transparentDataWriteChar_);
  }
}

bool ReliableBurstData::canSendReliableBurstTransmit() const {
  std::lock_guard lock(mutex_);
  if (credit_ == kNoCredit) return sendData_;
  return credit_ != 0;
}

bool ReliableBurstData::canDisconnect() const {
  std::lock_guard lock(mutex_);
  if (credit_ == kNoCredit) return true;
  // With a first grant of 4 and two pieces written, credit_ is 2, so this stays false until events
  // return two.
  return credit_ >= maxCredit_;
}

bool ReliableBurstData::isReliableBurstTransmit(const std::shared_ptr<kit::GattCharacteristic>& characteristic) {
  std::lock_guard lock(mutex_);
  // An open gate means no confirmed write of this pacer is outstanding, so the confirmation
  // belongs to someone else.
  if (!transparentDataWriteChar_ || sendData_ || characteristic != transparentDataWriteChar_) return false;
  notifyDelegate(transparentDataWriteChar_);
  sendData_ = true;
  return true;
}

std::uint32_t ReliableBurstData::transmitSize() const {
  std::lock_guard lock(mutex_);
  return maxMtu_;
}

void ReliableBurstData::setDelegate(ReliableBurstDataDelegate* delegate) {
  std::lock_guard lock(mutex_);
  delegate_ = delegate;
}

ReliableBurstDataDelegate* ReliableBurstData::delegate() const {
  std::lock_guard lock(mutex_);
  return delegate_;
}

bool ReliableBurstData::vendorMPEnable() const {
  std::lock_guard lock(mutex_);
  return vendorMPEnable_;
}

// Callers hold mutex_, so the delegate must not call the pacer's locking methods from within this
// call.
void ReliableBurstData::notifyDelegate(const std::shared_ptr<kit::GattCharacteristic>& characteristic) {
  if (delegate_) delegate_->reliableBurstData(*this, characteristic);
}

}  // namespace reader
