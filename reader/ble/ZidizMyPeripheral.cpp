/*
 * Drives one reader's radio module: sends data pieces, asks for its information values, and runs
 * the module's own commands and connection-parameter changes. Air-patch commands go out on one
 * characteristic after the vendor enable, and their replies come back through updateAirPatchEvent,
 * where airPatchAction_ and queuedTask_ carry a rename from its EEPROM write to its memory write.
 * A connection-parameter change is written, then read back on a timer until its status is 0, and
 * the result is judged against the backup record. Requests return before their answers arrive, so
 * results reach the caller through proprietaryDelegate_.
 */
#include "reader/ble/ZidizMyPeripheral.h"

#include "kit/ble/Gatt.h"
#include "kit/ble/RemotePeripheral.h"
#include "kit/core/Timer.h"
#include "reader/HexText.h"
#include "reader/ble/BleLog.h"

#include <algorithm>
#include <cmath>

namespace reader {

namespace {

// With the four bytes of opcode, address and length in front, a full write is 20 bytes long.
constexpr std::size_t kMaxAirPatchData = 16;
// The whole field is written each time, so the zero padding also overwrites the tail of a longer
// earlier name.
constexpr std::size_t kNameBytes = 16;
// Name operations under way.
constexpr std::int16_t kNameToEeprom = 1, kNameToMemory = 5;
// Addresses the name is written to.
constexpr std::uint16_t kNameEepromAddress = 0x000B, kNameMemoryAddress = 0x4E0B;
// The wait before a requested change is read back, and again between reads while its status is not
// yet 0.
constexpr kit::Duration kStatusRecheck{500'000};

}  // namespace

// With no description the domain serves as both texts. The text has to be taken before the domain
// is moved into the result.
ZidizISError ZidizISError::make(std::string domain, int code, std::string description) {
  std::string text = description.empty() ? domain : std::move(description);
  return {std::move(domain), code, std::move(text)};
}

// The low byte goes first whatever the host's byte order: a maxInterval of 1600 (0x0640) becomes
// 40 06 at offsets 3 and 4.
std::array<std::uint8_t, 9> ConnectionParameters::bytes() const {
  return {status,
          std::uint8_t(minInterval & 0xFF),
          std::uint8_t(minInterval >> 8),
          std::uint8_t(maxInterval & 0xFF),
          std::uint8_t(maxInterval >> 8),
          std::uint8_t(latency & 0xFF),
          std::uint8_t(latency >> 8),
          std::uint8_t(connectionTimeout & 0xFF),
          std::uint8_t(connectionTimeout >> 8)};
}

std::optional<ConnectionParameters> ConnectionParameters::from(const kit::BleBytes& b) {
  if (b.size() < 9) return std::nullopt;
  // Inverse of bytes(): 40 06 gives 0x0640, or 1600. The size check above covers the highest index
  // used, 8.
  auto le = [&](std::size_t at) { return std::uint16_t(b[at] | b[at + 1] << 8); };
  return ConnectionParameters{b[0], le(1), le(3), le(5), le(7)};
}

ZidizMyPeripheral::~ZidizMyPeripheral() {
  if (statusTimer_) statusTimer_->invalidate();
}

// The returned type may differ from the one asked for, because the characteristic's properties
// have the last word.
int ZidizMyPeripheral::sendTransparentData(const kit::BleBytes& piece, int type) {
  if (!canSendData_ || !transparentDataWriteChar || !peripheral_) return 0;
  const auto& c = transparentDataWriteChar;
  // Switches to the other kind of write when the characteristic lacks the requested one. At most
  // one switch is made, so the second test cannot undo the first.
  if (type == 1 && !c->has(kit::CharacteristicProperty::WriteWithoutResponse)) type = 0;
  else if (type == 0 && !c->has(kit::CharacteristicProperty::Write)) type = 1;
  if (type == 1) {
    bleLog(debug_, "1调用蓝牙4.0方法发送数据1：" + hexLower(piece));
    // Writes without response go through the pacer, not straight to the peripheral.
    transmit_.reliableBurstTransmit(piece, c);
  } else {
    bleLog(debug_, "2调用蓝牙4.0方法发送数据2：" + hexLower(piece));
    peripheral_->writeValue(piece, c, kit::WriteType::WithResponse);
  }
  return type;
}

void ZidizMyPeripheral::setTransDataNotification(bool enabled) {
  if (!transparentDataReadChar || !peripheral_) return;
  bleLog(debug_, "[MyPeripheral] setTransDataNotification UUID = " + transparentDataReadChar->uuid().text());
  peripheral_->setNotify(enabled, transparentDataReadChar);
}

// Only starts the read. A role whose characteristic was not found is skipped silently, and the
// caller is not told.
void ZidizMyPeripheral::read(const Characteristic& characteristic) {
  if (characteristic && peripheral_) peripheral_->readValue(characteristic);
}

void ZidizMyPeripheral::readManufactureName() { read(manufactureNameChar); }
void ZidizMyPeripheral::readModelNumber() { read(modelNumberChar); }
void ZidizMyPeripheral::readSerialNumber() { read(serialNumberChar); }
void ZidizMyPeripheral::readHardwareRevision() {
  bleLog(debug_, "[MyPeripheral] readHardwareRevision：" + (hardwareRevisionChar ? hardwareRevisionChar->uuid().text() : ""));
  read(hardwareRevisionChar);
}
void ZidizMyPeripheral::readFirmwareRevision() { read(firmwareRevisionChar); }
void ZidizMyPeripheral::readSoftwareRevison() { read(softwareRevisionChar); }
void ZidizMyPeripheral::readSystemID() { read(systemIDChar); }
void ZidizMyPeripheral::readCertificationData() { read(certDataListChar); }
void ZidizMyPeripheral::readSpecificUUID1() { read(specificChar1); }
void ZidizMyPeripheral::readSpecificUUID2() { read(specificChar2); }

// Notifications are requested before the command is written, because the reply to it arrives as an
// air-patch event.
void ZidizMyPeripheral::sendVendorMPEnable() {
  if (!airPatchChar || !peripheral_) return;
  peripheral_->setNotify(true, airPatchChar);
  writeAirPatch({kVendorEnable});
  // Set on sending, not on the module's confirmation. It stays false when the early return was
  // taken, so a later command tries again.
  vendorMPEnable_ = true;
}

void ZidizMyPeripheral::writeAirPatch(const kit::BleBytes& command) {
  if (airPatchChar && peripheral_) peripheral_->writeValue(command, airPatchChar, kit::WriteType::WithResponse);
}

// Builds opcode, address high byte, address low byte, length, then the data if there is any.
// Address 0x4E0B goes out as 4E 0B, the opposite order to the connection-parameter record. If the
// enable is still to be sent, it is written just ahead of the command without waiting for its
// reply.
void ZidizMyPeripheral::addressed(std::uint8_t opcode, std::uint16_t address, std::uint16_t length,
                                  const kit::BleBytes* data) {
  if (!airPatchChar) return;
  if (!vendorMPEnable_) sendVendorMPEnable();
  kit::BleBytes command{opcode, std::uint8_t(address >> 8), std::uint8_t(address & 0xFF)};
  if (data) {
    // A write carries at most 16 bytes, and never more than the caller gave.
    std::size_t n = std::min({std::size_t(length), kMaxAirPatchData, data->size()});
    // The length byte states what is really sent: length 20 with 18 bytes of data gives 16, and
    // length 8 with 5 bytes gives 5.
    command.push_back(std::uint8_t(n));
    command.insert(command.end(), data->begin(), data->begin() + long(n));
  } else {
    command.push_back(std::uint8_t(length & 0xFF));
  }
  writeAirPatch(command);
}

void ZidizMyPeripheral::readMemoryValue(std::uint16_t address, std::uint16_t length) {
  addressed(kReadMemory, address, length, nullptr);
}
void ZidizMyPeripheral::writeMemoryValue(std::uint16_t address, std::uint16_t length, const kit::BleBytes& data) {
  addressed(kWriteMemory, address, length, &data);
}
void ZidizMyPeripheral::readE2promValue(std::uint16_t address, std::uint16_t length) {
  addressed(kReadEeprom, address, length, nullptr);
}
void ZidizMyPeripheral::writeE2promValue(std::uint16_t address, std::uint16_t length, const kit::BleBytes& data) {
  addressed(kWriteEeprom, address, length, &data);
}

kit::BleBytes ZidizMyPeripheral::nameBytes(const std::string& name) {
  // The first n bytes of the name's UTF-8 form, n being the name's length in characters
  // (UTF-16 units, as the phone counts them) but at most 16, padded with zeros. A
  // character that would be cut by the n-th byte is left out whole.
  std::size_t characters = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto byte = static_cast<unsigned char>(name[i]);
    // Continuation bytes are not counted. A lead byte from 0xF0 up starts a four-byte character,
    // which takes two UTF-16 units.
    if ((byte & 0xC0) != 0x80) characters += byte >= 0xF0 ? 2 : 1;
  }
  std::size_t n = std::min({characters, kNameBytes, name.size()});
  // name[n] is the first byte left out, so the size test keeps the index in range. For "aé" (61 C3
  // A9) n starts at 2, where A9 is a continuation byte, so n drops to 1 and only 61 is kept.
  if (n < name.size())
    while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
  kit::BleBytes bytes(kNameBytes, 0);
  std::copy_n(name.begin(), n, bytes.begin());
  return bytes;
}

// Renames in two steps, EEPROM first and then memory, each started by the successful reply to the
// one before. The delegate hears of success only after the memory write.
void ZidizMyPeripheral::changePeripheralName(const std::string& name) {
  if (!airPatchChar) return;
  if (!vendorMPEnable_) {
    sendVendorMPEnable();
    // The whole call is put off until the enable reply runs the queue. The weak pointer matters
    // because the object owns this queue: a strong one would keep the object alive through its own
    // member.
    queuedTask_.push_back([weak = weak_from_this(), name] {
      if (auto self = weak.lock()) self->changePeripheralName(name);
    });
    return;
  }
  kit::BleBytes command{kWriteEeprom, std::uint8_t(kNameEepromAddress >> 8), std::uint8_t(kNameEepromAddress),
                        std::uint8_t(kNameBytes)};
  auto bytes = nameBytes(name);
  command.insert(command.end(), bytes.begin(), bytes.end());
  writeAirPatch(command);
  // Lets updateAirPatchEvent tell that the EEPROM reply belongs to a rename.
  airPatchAction_ = kNameToEeprom;
  queuedTask_.push_back([weak = weak_from_this(), name] {
    if (auto self = weak.lock()) self->changePeripheralNameMemory(name);
  });
}

// Second step of a rename, though it can be called by itself. Unlike the first step it does not
// wait for the enable reply.
void ZidizMyPeripheral::changePeripheralNameMemory(const std::string& name) {
  if (!airPatchChar) return;
  if (!vendorMPEnable_) sendVendorMPEnable();
  kit::BleBytes command{kWriteMemory, std::uint8_t(kNameMemoryAddress >> 8), std::uint8_t(kNameMemoryAddress),
                        std::uint8_t(kNameBytes)};
  auto bytes = nameBytes(name);
  command.insert(command.end(), bytes.begin(), bytes.end());
  writeAirPatch(command);
  airPatchAction_ = kNameToMemory;
}

// Runs one task per call. The task is taken off the queue before it runs, because a put-off rename
// appends its own next step while running.
void ZidizMyPeripheral::checkQueuedTask() {
  if (queuedTask_.empty()) return;
  auto task = std::move(queuedTask_.front());
  queuedTask_.pop_front();
  task();
}

// Byte 0 is the status, with 0 for success, and byte 1 repeats the opcode being answered. Shorter
// events are ignored.
void ZidizMyPeripheral::updateAirPatchEvent(const kit::BleBytes& received) {
  kit::BleBytes event(received.begin(), received.begin() + long(std::min(received.size(), kMaxAirPatchEvent)));
  if (event.size() < 2) return;
  const bool ok = event[0] == 0x00;
  switch (event[1]) {
    case kVendorEnable:
      if (ok) checkQueuedTask();
      break;
    case kReadMemory: {
      if (!ok || event.size() < 5) break;
      // The data starts at byte 5 and is cut to what arrived: a 20-byte event holds at most 15
      // data bytes. The delegate still gets the stated length, which can therefore exceed the
      // data's size.
      std::size_t count = std::min<std::size_t>(event[4], event.size() - 5);
      if (proprietaryDelegate_)
        proprietaryDelegate_->MyPeripheral_didReceiveMemoryAddress(
            *this, {event[2], event[3]}, event[4], kit::BleBytes(event.begin() + 5, event.begin() + 5 + long(count)));
      break;
    }
    case kWriteMemory:
      if (!proprietaryDelegate_) break;
      // Both kinds of memory write are answered with the same opcode, so the recorded action
      // decides which delegate call is made.
      if (airPatchAction_ == kNameToMemory)
        proprietaryDelegate_->MyPeripheral_didChangePeripheralName(
            *this, ok ? std::nullopt
                      : std::optional(ZidizISError::make("Change peripheral name fail!", -3,
                                                         "Write device name to Xmemory fail!")));
      else
        proprietaryDelegate_->MyPeripheral_didWriteMemoryAddress(
            *this, ok ? std::nullopt
                      : std::optional(ZidizISError::make("Write Memory Address fail!", -3, "Write to Xmemory fail!")));
      break;
    case kWriteEeprom:
      // EEPROM replies matter here only as the middle of a rename: success starts the queued
      // memory write, failure is reported at once.
      if (airPatchAction_ != kNameToEeprom) break;
      if (ok)
        checkQueuedTask();
      else if (proprietaryDelegate_)
        proprietaryDelegate_->MyPeripheral_didChangePeripheralName(
            *this, ZidizISError::make("Change peripheral name fail!", -2, "Write device name to EEPROM fail!"));
      break;
    default: break;
  }
}

// An error returned here means nothing was written. Nothing returned means only that the request
// was sent; the outcome comes later through updateConnectionParameter.
std::optional<ZidizISError> ZidizMyPeripheral::setMaxConnectionInterval(std::uint16_t interval, std::uint16_t timeout,
                                                                        std::uint16_t latency) {
  auto refuse = [](const char* text, int code) { return ZidizISError::make(text, code); };
  // Status 1 in the backup marks a change still waiting for its result.
  if (backupConnectionParameter_.status == 1) return refuse("Last operation does not complete yet!", -1);
  if (!connectionParameterChar || !peripheral_) return refuse("Can't get the characteristic!", -1);
  if (interval < 20) return refuse("Max Connection Interval must not be less than 20 ms!", -1);
  if (interval > 2000) return refuse("Max Connection Interval must be less than 2000 ms!", -2);
  if (timeout < 500) return refuse("Connection Timeout must not be less than 500 ms!", -3);
  if (timeout > 6000) return refuse("Connection Timeout must be less than 6000 ms!", -4);
  // An interval of 700 ms, for example, needs a time-out of at least 2100 ms.
  if (timeout < 3 * interval)
    return refuse("Connection Timeout must greater than three times Max Connection Interval!", -4);

  // 0xFF is kept because it tells updateConnectionParameter to store the next value as the backup.
  if (backupConnectionParameter_.status != 0xFF) backupConnectionParameter_.status = 1;
  ConnectionParameters p;
  p.status = 0xFF;
  auto maxInterval = std::uint16_t(std::lround(interval / 1.25));
  if (maxInterval * 1.25 > 2000) --maxInterval;
  p.maxInterval = maxInterval;
  // The lower bound lies 20 ms under the requested interval, but not below 8 units, or 10 ms. For
  // 100 ms the record holds 64 to 80 units, that is 80 to 100 ms.
  p.minInterval = std::uint16_t(std::max(8, int((interval - 20) / 1.25)));
  p.connectionTimeout = std::uint16_t(timeout / 10);
  // Finds the largest latency up to 4 for which the interval times (n + 1) stays within 2000 ms
  // and three times that fits the time-out. With 100 ms and 1000 ms, 4 and 3 need 1500 and 1200
  // ms, so 2 is the limit, needing 900. The caller's latency is lowered to this limit, not
  // refused.
  std::uint16_t n = 4;
  while (n > 0 && !(interval * (n + 1) <= 2000 && timeout >= 3 * interval * (n + 1))) --n;
  p.latency = std::min(n, latency);
  connectionParameter_ = p;
  auto bytes = p.bytes();
  peripheral_->writeValue(kit::BleBytes(bytes.begin(), bytes.end()), connectionParameterChar,
                          kit::WriteType::WithResponse);
  // From now on an arriving value is taken as the result of this change.
  updateConnectionParameterStep_ = 1;
  checkConnectionParameterStatus();
  return std::nullopt;
}

void ZidizMyPeripheral::checkIsAllowUpdateConnectionParameter() {
  // Step 0 makes the value that arrives be reported as the allow status, even after an earlier
  // change.
  updateConnectionParameterStep_ = 0;
  readConnectionParameters();
}

void ZidizMyPeripheral::readConnectionParameters() { read(connectionParameterChar); }

void ZidizMyPeripheral::checkConnectionParameterStatus() {
  // Dropping the earlier timer keeps a single read pending however often this is called.
  if (statusTimer_) statusTimer_->invalidate();
  statusTimer_ = kit::Timer::singleShot<ZidizMyPeripheral>(kStatusRecheck, weak_from_this(),
                                                           [](ZidizMyPeripheral& self) { self.readConnectionParameters(); });
}

// Also changes the backup: its status is cleared first, which ends the pending mark and keeps a
// leftover 1 from making equal records differ.
bool ZidizMyPeripheral::compareBackupConnectionParameter(const ConnectionParameters& record) {
  backupConnectionParameter_.status = 0;
  return backupConnectionParameter_ == record;
}

void ZidizMyPeripheral::updateBackupConnectionParameter(const ConnectionParameters& record) {
  backupConnectionParameter_ = record;
}

void ZidizMyPeripheral::updateConnectionParameter(const kit::BleBytes& value) {
  auto record = ConnectionParameters::from(value);
  if (!record) return;
  // The first value after an 0xFF backup is only stored; no delegate is called for it.
  if (backupConnectionParameter_.status == 0xFF) {
    backupConnectionParameter_ = *record;
    return;
  }
  if (updateConnectionParameterStep_ == 1) {
    // Any status other than 0 counts as not finished, so another read is scheduled.
    if (record->status != 0) {
      bleLog(debug_, "[CBController] check connection parameter status again");
      checkConnectionParameterStatus();
      return;
    }
    if (!proprietaryDelegate_) return;
    bool changed = !compareBackupConnectionParameter(*record);
    if (!changed)
      bleLog(debug_, "[CBController] connection parameter no change");
    else
      updateBackupConnectionParameter(*record);
    // Turns record units back into milliseconds: 80 units give 100 ms and a time-out of 50 gives
    // 500 ms. Fractions are dropped, so 61 units give 76.
    proprietaryDelegate_->MyPeripheral_didUpdateConnectionParameterStatus(
        *this, changed, std::uint16_t(record->maxInterval * 5 / 4), std::uint16_t(record->connectionTimeout * 10),
        record->latency);
    return;
  }
  if (proprietaryDelegate_) proprietaryDelegate_->MyPeripheral_didUpdateConnectionParameterAllowStatus(*this, record->status == 0);
}

}  // namespace reader
