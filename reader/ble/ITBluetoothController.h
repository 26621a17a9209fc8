#pragma once
// The Bluetooth LE link under the Bluetooth reader session: the central role towards a
// card reader whose radio module offers the transparent-UART service. It scans and
// reports the readers it hears, connects the one the session names and discovers its
// services, writes one command frame at a time in pieces of at most 45 bytes,
// reassembles each reply frame from the module's notifications, checks it and hands it
// to the session's parser, and reports link events to the session's client.
//
// Threads: every Bluetooth event runs on the serial queue "aps.processUpgrade.queue",
// and so do the writes of a command and the reply assembly (a command clears the
// assembly there, never from another thread). Complete replies and damaged ones are
// handed to a serial reply queue, where the parser and the client's calls run, in the
// order the replies arrived. Discovery reports and the completions of open and close
// reach the main thread. Every wait (the pause before connecting, the open's time-out,
// the scan's start, the bound on a close) is a timer on the kit clock.
//
// Opening and closing do not block: each ends with a completion (open) or the client's
// closeOk (close), in the order of events a blocking call would have shown.
#include "kit/ble/BleTypes.h"
#include "kit/core/Time.h"
#include "reader/ByteCursor.h"
#include "reader/ble/CommunicationCallBack.h"
#include "reader/ble/ZidizMyPeripheral.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class CentralManager;
class DispatchQueue;
class GattCharacteristic;
class GattService;
class RemotePeripheral;
class Timer;
enum class CentralState;
}  // namespace kit

namespace reader {

struct ResultRecord;

class BleReaderContext;

class ITBluetoothController final : public MyPeripheralDelegate,
                                    public std::enable_shared_from_this<ITBluetoothController> {
public:
  // The longest piece of a command frame the module takes in one write.
  static constexpr std::size_t kPieceBytes = 45;
  // The command frame buffer: 'M', length, payload, check byte.
  static constexpr std::size_t kFrameBufferBytes = 2048;
  static constexpr std::size_t kMaxPayloadBytes = kFrameBufferBytes - 4;
  // How long a close waits for the reader to let go before it ends anyway.
  static constexpr kit::Duration kCloseLimit{5'000'000};
  // Module types and firmware releases whose memory the module check patches.
  static constexpr const char* kModuleTypeSpp = "5050_SPP";
  static constexpr const char* kModuleTypeBletr = "5050_BLETR";
  static constexpr const char* kReleaseSpp = "2023020";
  static constexpr const char* kReleaseBletr = "2002010";

  // Needs a Runtime.
  static std::shared_ptr<ITBluetoothController> create();
  // The context's own controller, made on first use (the session makes its own instead).
  static std::shared_ptr<ITBluetoothController> getInstance(BleReaderContext& context);
  ~ITBluetoothController() override;
  ITBluetoothController(const ITBluetoothController&) = delete;
  ITBluetoothController& operator=(const ITBluetoothController&) = delete;

  // Creates the Bluetooth queue (first time) and the central. bleComplete turns true at
  // the central's first state report.
  void open();
  void setDebug(int on);
  void setCommunication(std::weak_ptr<CommunicationCallBack> callback);
  void setItdeviceListener(std::weak_ptr<DeviceSearchListener> listener);
  std::shared_ptr<DeviceSearchListener> itdeviceListener() const { return listener(); }

  // Forgets the readers found and scans half a second later (once the radio is on).
  void startScan();
  void stopScan();

  // Connects the reader (a peripheral a scan reported) and discovers its services.
  // `done` runs on the main thread with 0 once the link is open, or -1 when the attempt
  // failed: the reader was not found, a disconnection, or no link within the time-out
  // (whole seconds of timeoutMs) after a pause of a second. An open link answers 0 at once.
  void openDevice(const std::shared_ptr<kit::RemotePeripheral>& peripheral,
                  std::weak_ptr<CommunicationCallBack> callback, long timeoutMs, std::function<void(int)> done);
  // The same, naming the reader by its identifier text: the central retrieves the
  // peripheral it knows by that identifier, keeps it as found and connects it. A reader
  // the central does not know fails the open at once.
  void openDevice(const std::string& identifier, std::weak_ptr<CommunicationCallBack> callback, long timeoutMs,
                  std::function<void(int)> done);
  // The peripherals retrieved for an open by identifier: none ends the open as failed;
  // each one is kept as found, under its name, and connected.
  void centralManager_didRetrievePeripherals(const std::vector<std::shared_ptr<kit::RemotePeripheral>>& peripherals);
  bool getCommState() const { return commState_; }

  // A transparent service of the module's own, instead of the standard one: its UUID
  // and those of the characteristic the module notifies replies on (tx) and the one
  // the phone writes to (rx). No service text clears all three. open() clears them.
  void configureTransparentServiceUUID(const std::optional<std::string>& service, const std::optional<std::string>& tx,
                                       const std::optional<std::string>& rx);
  // Two extra Device Information characteristics, each set or cleared by its own text.
  void configureDeviceInformationServiceUUID(const std::optional<std::string>& uuid1,
                                             const std::optional<std::string>& uuid2);
  // Connects the wrapper's peripheral when it is not connected (connectStaus 0).
  void connectDevice(const std::shared_ptr<ZidizMyPeripheral>& wrapper);
  // Ends the connection of the wrapper's peripheral.
  void disconnectDevice(const std::shared_ptr<ZidizMyPeripheral>& wrapper);
  // Forgets the wrapper of the peripheral (connectStaus back to 0).
  void removeMyPeripheral(const std::shared_ptr<kit::RemotePeripheral>& peripheral);
  // Watches for a reply for `milliseconds` (whole seconds), checking once a second
  // whether any reply has been delivered since the controller was made; when none has
  // at the end, logs "发送数据超时" and tells the client onTimeout (from the global queue).
  void isOverTime(long milliseconds);
  // Lower-case hexadecimal text of `length` bytes from `offset` (a range past the end
  // stops there).
  static std::string BinToHex(Bytes bytes, std::size_t offset, std::size_t length);
  // A restored central's state: logged only.
  void centralManager_willRestoreState(const std::string& state);
  // Nothing to do on this platform.
  void closeResource() {}
  void calldelegateonBluetoothSendOK() {}
  void calldelegateReceive(Bytes) {}

  // Frames one command payload and writes it in pieces on the Bluetooth queue. Returns
  // 0; -1 for a payload too long for the frame buffer (nothing is sent). The time-out
  // is the session's business.
  int sendTransparentData(Bytes payload, long timeoutMs);

  // Lets go of the open reader; the client hears closeOk once it is gone (or after
  // kCloseLimit). Nothing happens, and no closeOk, when no link is open.
  void closeDevice();

  bool bleComplete() const { return bleComplete_; }
  void setBleComplete(bool on) { bleComplete_ = on; }

  // The session's parser: fills the record from a reply frame, returns the parse result.
  std::function<int(Bytes frame, ResultRecord& res)> parseResult;
  // The session's reply timer must stop: the link went away.
  std::function<void()> onLinkLost;

  // What the controller knows, for inspection.
  std::vector<std::shared_ptr<ZidizMyPeripheral>> devicesList() const;
  std::shared_ptr<ZidizMyPeripheral> connectedPeripheral() const;
  std::shared_ptr<kit::CentralManager> manager() const { return manager_; }
  std::string hardwareRevision() const;
  std::string firmwareRevision() const;

  // Module check and reply assembly, as the wrapper reports (on the Bluetooth queue).
  void MyPeripheral_didReceiveTransparentData(ZidizMyPeripheral&, const kit::BleBytes& piece) override;
  void MyPeripheral_didSendTransparentDataStatus(ZidizMyPeripheral&, const std::optional<kit::BleError>&) override;
  void MyPeripheral_didUpdateHardwareRevision(ZidizMyPeripheral&, const std::string& text,
                                              const std::optional<kit::BleError>& error) override;
  void MyPeripheral_didUpdateFirmwareRevision(ZidizMyPeripheral&, const std::string& text,
                                              const std::optional<kit::BleError>& error) override;
  void MyPeripheral_didReceiveMemoryAddress(ZidizMyPeripheral&, const kit::BleBytes& address, std::uint16_t length,
                                            const kit::BleBytes& data) override;
  void MyPeripheral_didWriteMemoryAddress(ZidizMyPeripheral&, const std::optional<ZidizISError>& error) override;

private:
  ITBluetoothController();
  void log(const std::string& line) const;
  std::shared_ptr<CommunicationCallBack> callback() const;
  std::shared_ptr<DeviceSearchListener> listener() const;
  std::shared_ptr<ZidizMyPeripheral> wrapperFor(const kit::RemotePeripheral& p) const;
  void watch(const std::shared_ptr<kit::RemotePeripheral>& p);

  // Main thread.
  void scanNow();
  void scheduleOpen(std::weak_ptr<CommunicationCallBack> callback, std::function<void(ITBluetoothController&)> begin,
                    std::function<void(int)> done);
  void beginOpen(std::shared_ptr<kit::RemotePeripheral> peripheral, long timeoutMs);
  void beginOpenByIdentifier(const std::string& identifier, long timeoutMs);
  // Starts the open's time-out; `false` when the link is already open (the open ends).
  bool awaitOpen(long timeoutMs);
  // The wrapper of a peripheral found (made and kept in devicesList when new).
  std::shared_ptr<ZidizMyPeripheral> keepFound(const std::shared_ptr<kit::RemotePeripheral>& p,
                                               const std::string& name, bool* isNew = nullptr);
  void overTimeTick(int secondsLeft);
  void openTimedOut();
  void finishOpen();
  void finishClose();

  // Bluetooth queue.
  void stateChanged(kit::CentralState state);
  void discovered(const std::shared_ptr<kit::RemotePeripheral>& p, const kit::AdvertisementData& ad);
  void connected(const std::shared_ptr<kit::RemotePeripheral>& p);
  void disconnected(const std::shared_ptr<kit::RemotePeripheral>& p, const std::optional<kit::BleError>& error);
  void characteristicsFound(kit::RemotePeripheral& p, const std::shared_ptr<kit::GattService>& service);
  void valueArrived(kit::RemotePeripheral& p, const std::shared_ptr<kit::GattCharacteristic>& c,
                    const kit::BleBytes& value, const std::optional<kit::BleError>& error);
  void notifyStateChanged(kit::RemotePeripheral& p, const std::optional<kit::BleError>& error);
  void markOpen();
  void endOpenAttempt();
  void writeFrame(std::vector<std::uint8_t> frame);
  void clearAssembly();
  void checkAssembly();
  void reportDamaged(const char* text);
  void deliver(std::vector<std::uint8_t> frame);
  void stopSessionTimer();

  std::shared_ptr<kit::DispatchQueue> queue_;  // "aps.processUpgrade.queue"
  std::shared_ptr<kit::DispatchQueue> replyQueue_;
  std::shared_ptr<kit::CentralManager> manager_;
  std::atomic<int> zidizLog1_ = 0;

  mutable std::mutex mutex_;
  std::weak_ptr<CommunicationCallBack> itcommunicatCallBack_;
  std::weak_ptr<DeviceSearchListener> itdeviceListener_;
  std::vector<std::shared_ptr<ZidizMyPeripheral>> devicesList_;
  int devicesListIndex_ = 0;
  std::vector<std::shared_ptr<ZidizMyPeripheral>> connectedPeripheralList_;
  std::shared_ptr<ZidizMyPeripheral> myCurrentPeripheral_ = ZidizMyPeripheral::create();
  std::shared_ptr<ZidizMyPeripheral> connectedPeripheral_;
  std::string hardwareRevision_, firmwareRevision_;
  bool scanWanted_ = false;
  // The module's own transparent service and the extra Device Information
  // characteristics, when configured.
  std::optional<kit::BleUuid> transServiceUUID_, transTxUUID_, transRxUUID_, disUUID1_, disUUID2_;

  std::atomic<bool> commState_ = false;
  std::atomic<bool> startopen_ = false;
  std::atomic<bool> bleComplete_ = false;
  std::atomic<bool> isISSCPeripheral_ = false;
  std::atomic<bool> replyDelivered_ = false;  // a reply has been delivered since the controller was made

  // Main thread: the open and the close under way.
  std::shared_ptr<kit::Timer> scanTimer_;
  std::shared_ptr<kit::Timer> pauseTimer_;
  std::shared_ptr<kit::Timer> initTimeOutFlag_;
  std::function<void(int)> openDone_;
  bool waitingForOpen_ = false;
  std::atomic<bool> closing_ = false;
  std::shared_ptr<kit::Timer> closeTimer_;
  std::shared_ptr<kit::Timer> overTimeTimer_;

  // Bluetooth queue only: the reply frame under assembly.
  bool accepting_ = false;
  std::vector<std::uint8_t> acceptData_;
};

}  // namespace reader
