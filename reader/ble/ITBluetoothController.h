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
  bool getCommState() const { return commState_; }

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
  void beginOpen(std::shared_ptr<kit::RemotePeripheral> peripheral, long timeoutMs);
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

  std::atomic<bool> commState_ = false;
  std::atomic<bool> startopen_ = false;
  std::atomic<bool> bleComplete_ = false;
  std::atomic<bool> isISSCPeripheral_ = false;

  // Main thread: the open and the close under way.
  std::shared_ptr<kit::Timer> scanTimer_;
  std::shared_ptr<kit::Timer> pauseTimer_;
  std::shared_ptr<kit::Timer> initTimeOutFlag_;
  std::function<void(int)> openDone_;
  bool waitingForOpen_ = false;
  std::atomic<bool> closing_ = false;
  std::shared_ptr<kit::Timer> closeTimer_;

  // Bluetooth queue only: the reply frame under assembly.
  bool accepting_ = false;
  std::vector<std::uint8_t> acceptData_;
};

}  // namespace reader
