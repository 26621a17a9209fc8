#pragma once
// One card reader's radio module as the central sees it: its characteristics by role
// (transparent UART, connection parameters, air patch, Device Information), the writes
// of command pieces, the reply notifications, and the module's own commands: vendor
// enable, memory and EEPROM reads and writes, the device name and the connection
// parameters. It owns the burst pacer that writes pieces without response.
//
// Used on the central's Bluetooth queue (its events arrive there); its results go to
// the three delegates, which it does not own.
#include "kit/ble/BleTypes.h"
#include "reader/ble/ReliableBurstData.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kit {
class GattCharacteristic;
class RemotePeripheral;
class Timer;
}  // namespace kit

namespace reader {

class ZidizMyPeripheral;

// An error of the module's own commands: the short text as its domain, a negative
// code, and the long text as its description.
struct ZidizISError {
  std::string domain;
  int code = 0;
  std::string errorDescription;

  static ZidizISError make(std::string domain, int code, std::string description = {});
  const std::string& localizedDescription() const { return errorDescription; }
  bool operator==(const ZidizISError&) const = default;
};

// The 9-byte connection-parameter record; multi-byte fields little-endian on the air.
struct ConnectionParameters {
  std::uint8_t status = 0;  // 0 success in a reply, 0xFF in a request
  std::uint16_t minInterval = 0;  // 1.25 ms
  std::uint16_t maxInterval = 0;  // 1.25 ms
  std::uint16_t latency = 0;      // connection events
  std::uint16_t connectionTimeout = 0;  // 10 ms

  std::array<std::uint8_t, 9> bytes() const;
  // Nothing for fewer than 9 bytes; bytes after the ninth are not used.
  static std::optional<ConnectionParameters> from(const kit::BleBytes& bytes);
  bool operator==(const ConnectionParameters&) const = default;
};

// Every call is optional: the default does nothing.
class MyPeripheralDelegate {
public:
  virtual ~MyPeripheralDelegate() = default;
  // Data.
  virtual void MyPeripheral_didReceiveTransparentData(ZidizMyPeripheral&, const kit::BleBytes&) {}
  virtual void MyPeripheral_didSendTransparentDataStatus(ZidizMyPeripheral&, const std::optional<kit::BleError>&) {}
  virtual void MyPeripheral_didUpdateTransDataNotifyStatus(ZidizMyPeripheral&, bool) {}
  // Proprietary.
  virtual void MyPeripheral_didUpdateConnectionParameterAllowStatus(ZidizMyPeripheral&, bool) {}
  virtual void MyPeripheral_didUpdateConnectionParameterStatus(ZidizMyPeripheral&, bool changed, std::uint16_t intervalMs,
                                                               std::uint16_t timeoutMs, std::uint16_t latency) {
    (void)changed, (void)intervalMs, (void)timeoutMs, (void)latency;
  }
  virtual void MyPeripheral_didChangePeripheralName(ZidizMyPeripheral&, const std::optional<ZidizISError>&) {}
  virtual void MyPeripheral_didReceiveMemoryAddress(ZidizMyPeripheral&, const kit::BleBytes& address,
                                                    std::uint16_t length, const kit::BleBytes& data) {
    (void)address, (void)length, (void)data;
  }
  virtual void MyPeripheral_didWriteMemoryAddress(ZidizMyPeripheral&, const std::optional<ZidizISError>&) {}
  // Device information: texts, or raw bytes, with the read's error.
  virtual void MyPeripheral_didUpdateManufactureName(ZidizMyPeripheral&, const std::string&,
                                                     const std::optional<kit::BleError>&) {}
  virtual void MyPeripheral_didUpdateModelNumber(ZidizMyPeripheral&, const std::string&,
                                                 const std::optional<kit::BleError>&) {}
  virtual void MyPeripheral_didUpdateSerialNumber(ZidizMyPeripheral&, const std::string&,
                                                  const std::optional<kit::BleError>&) {}
  virtual void MyPeripheral_didUpdateHardwareRevision(ZidizMyPeripheral&, const std::string&,
                                                      const std::optional<kit::BleError>&) {}
  virtual void MyPeripheral_didUpdateFirmwareRevision(ZidizMyPeripheral&, const std::string&,
                                                      const std::optional<kit::BleError>&) {}
  virtual void MyPeripheral_didUpdateSoftwareRevision(ZidizMyPeripheral&, const std::string&,
                                                      const std::optional<kit::BleError>&) {}
  virtual void MyPeripheral_didUpdateSystemId(ZidizMyPeripheral&, const kit::BleBytes&,
                                              const std::optional<kit::BleError>&) {}
  virtual void MyPeripheral_didUpdateIEEE_11073_20601(ZidizMyPeripheral&, const kit::BleBytes&,
                                                      const std::optional<kit::BleError>&) {}
  virtual void MyPeripheral_didUpdateSpecificUUID1(ZidizMyPeripheral&, const kit::BleBytes&,
                                                   const std::optional<kit::BleError>&) {}
  virtual void MyPeripheral_didUpdateSpecificUUID2(ZidizMyPeripheral&, const kit::BleBytes&,
                                                   const std::optional<kit::BleError>&) {}
};

class ZidizMyPeripheral final : public std::enable_shared_from_this<ZidizMyPeripheral> {
public:
  using Characteristic = std::shared_ptr<kit::GattCharacteristic>;
  enum class WriteKind { withResponse = 0, withoutResponse = 1 };
  // Air-patch opcodes.
  static constexpr std::uint8_t kVendorEnable = 0x03, kReadMemory = 0x08, kWriteMemory = 0x09,
                                kReadEeprom = 0x0A, kWriteEeprom = 0x0B;
  // The longest air-patch event; bytes beyond it are not read.
  static constexpr std::size_t kMaxAirPatchEvent = 20;

  static std::shared_ptr<ZidizMyPeripheral> create() { return std::shared_ptr<ZidizMyPeripheral>(new ZidizMyPeripheral); }
  ZidizMyPeripheral(const ZidizMyPeripheral&) = delete;
  ZidizMyPeripheral& operator=(const ZidizMyPeripheral&) = delete;
  ~ZidizMyPeripheral();

  // Writes one command piece. Returns the type used (0 with response, 1 without), or
  // 0 when nothing was written (no write characteristic, sending not allowed).
  int sendTransparentData(const kit::BleBytes& piece, int type);
  void setTransDataNotification(bool enabled);

  void readManufactureName();
  void readModelNumber();
  void readSerialNumber();
  void readHardwareRevision();
  void readFirmwareRevision();
  void readSoftwareRevison();
  void readSystemID();
  void readCertificationData();
  void readSpecificUUID1();
  void readSpecificUUID2();

  void sendVendorMPEnable();
  void readMemoryValue(std::uint16_t address, std::uint16_t length);
  void writeMemoryValue(std::uint16_t address, std::uint16_t length, const kit::BleBytes& data);
  void readE2promValue(std::uint16_t address, std::uint16_t length);
  void writeE2promValue(std::uint16_t address, std::uint16_t length, const kit::BleBytes& data);
  void changePeripheralName(const std::string& name);
  void changePeripheralNameMemory(const std::string& name);
  void checkQueuedTask();
  // An air-patch notification.
  void updateAirPatchEvent(const kit::BleBytes& event);

  // Interval and supervision time-out in ms. Nothing when the request went out.
  std::optional<ZidizISError> setMaxConnectionInterval(std::uint16_t intervalMs, std::uint16_t timeoutMs,
                                                       std::uint16_t latency);
  void checkIsAllowUpdateConnectionParameter();
  void readConnectionParameters();
  // Reads the connection parameters again after half a second.
  void checkConnectionParameterStatus();
  // A value of the connection-parameter characteristic.
  void updateConnectionParameter(const kit::BleBytes& value);
  ConnectionParameters retrieveBackupConnectionParameter() const { return backupConnectionParameter_; }
  bool compareBackupConnectionParameter(const ConnectionParameters& record);
  void updateBackupConnectionParameter(const ConnectionParameters& record);

  // Accessors.
  std::shared_ptr<kit::RemotePeripheral> peripheral() const { return peripheral_; }
  void setPeripheral(std::shared_ptr<kit::RemotePeripheral> p) { peripheral_ = std::move(p); }
  const std::string& advName() const { return advName_; }
  void setAdvName(std::string name) { advName_ = std::move(name); }
  std::uint8_t connectStaus() const { return connectStaus_; }
  void setConnectStaus(std::uint8_t s) { connectStaus_ = s; }
  bool canSendData() const { return canSendData_; }
  void setCanSendData(bool on) { canSendData_ = on; }
  MyPeripheralDelegate* transDataDelegate() const { return transDataDelegate_; }
  void setTransDataDelegate(MyPeripheralDelegate* d) { transDataDelegate_ = d; }
  MyPeripheralDelegate* proprietaryDelegate() const { return proprietaryDelegate_; }
  void setProprietaryDelegate(MyPeripheralDelegate* d) { proprietaryDelegate_ = d; }
  MyPeripheralDelegate* deviceInfoDelegate() const { return deviceInfoDelegate_; }
  void setDeviceInfoDelegate(MyPeripheralDelegate* d) { deviceInfoDelegate_ = d; }
  ReliableBurstData& transmit() { return transmit_; }
  bool vendorMPEnable() const { return vendorMPEnable_; }
  std::int16_t airPatchAction() const { return airPatchAction_; }
  std::uint8_t updateConnectionParameterStep() const { return updateConnectionParameterStep_; }
  const ConnectionParameters& connectionParameter() const { return connectionParameter_; }
  bool isNotifying() const { return isNotifying_; }
  void setIsNotifying(bool on) { isNotifying_ = on; }
  // Diagnostic lines on the error console.
  void setDebug(bool on) { debug_ = on; }

  Characteristic transparentDataWriteChar, transparentDataReadChar, connectionParameterChar, airPatchChar;
  Characteristic manufactureNameChar, modelNumberChar, serialNumberChar, hardwareRevisionChar, firmwareRevisionChar,
      softwareRevisionChar, systemIDChar, certDataListChar, specificChar1, specificChar2;

private:
  ZidizMyPeripheral() = default;
  void read(const Characteristic& characteristic);
  void writeAirPatch(const kit::BleBytes& command);
  void addressed(std::uint8_t opcode, std::uint16_t address, std::uint16_t length, const kit::BleBytes* data);
  static kit::BleBytes nameBytes(const std::string& name);

  std::shared_ptr<kit::RemotePeripheral> peripheral_;
  std::string advName_;
  std::uint8_t connectStaus_ = 0;
  bool canSendData_ = false;
  MyPeripheralDelegate* transDataDelegate_ = nullptr;
  MyPeripheralDelegate* proprietaryDelegate_ = nullptr;
  MyPeripheralDelegate* deviceInfoDelegate_ = nullptr;
  ReliableBurstData transmit_;
  bool vendorMPEnable_ = false;
  std::int16_t airPatchAction_ = 0;
  std::deque<std::function<void()>> queuedTask_;
  std::uint8_t updateConnectionParameterStep_ = 0;
  ConnectionParameters connectionParameter_;
  ConnectionParameters backupConnectionParameter_;
  bool isNotifying_ = false;
  std::atomic<bool> debug_ = false;
  std::shared_ptr<kit::Timer> statusTimer_;
};

}  // namespace reader
