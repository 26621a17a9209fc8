#pragma once
// The reader adapter of every Bluetooth LE card reader (kinds 3, 4, 8, 9 and 12). It
// drives the Bluetooth reader session: finds readers whose advertised names carry the
// product prefixes, reopens the reader chosen last time without asking (otherwise it
// offers the list), identifies the connected reader's kind and stores its PSAM number,
// reads card numbers and cards for payments (magnetic stripe, or chip through the EMV
// flow), hands the issuer's answer back to a chip card, loads the chip-card keys and
// application identifiers page by page and prints slips. Every request ends in one
// CSwiperDelegate event.
//
// Threads: operations on the main thread (openDevice may come from another); events
// are raised on the thread on which the session reported, except the result-code texts,
// which go to the main thread without waiting. Key pages go out from the global queue.
#include "reader/adapters/CSwiper.h"
#include "reader/ble/CommunicationCallBack.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kit {
class RemotePeripheral;
}

namespace reader {

class ReaderContext;
class ZidizCommunicationManagerBase;

// Name prefixes of the readers offered.
inline constexpr const char* kTWLBlueToothPrefixName = "VEDO";
inline constexpr const char* kTWLBlueToothPrefixTestName = "AC";

class CZidizBlueToothSwiper final : public CSwiper,
                                    public CommunicationCallBack,
                                    public DeviceSearchListener,
                                    public std::enable_shared_from_this<CZidizBlueToothSwiper> {
public:
  static constexpr long kSearchMs = 4000;
  static constexpr long kOpenMs = 15000;

  // Takes the session and registers with it as its client.
  static std::shared_ptr<CZidizBlueToothSwiper> create(std::shared_ptr<ZidizCommunicationManagerBase> session);
  ~CZidizBlueToothSwiper() override;

  // The adapter contract.
  void getKSN() override;
  void getCardNo() override;
  void waitForSwipe(const std::string& orderNo, const std::string& transLogNo, const std::string& cash) override;
  void print(const std::vector<std::string>& lines) override;
  // Silences the adapter; the Bluetooth link and the session stay up.
  void closeDevice() override;
  void searchBlueToothDevices() override;
  void openDevice(const std::string& index) override;
  bool isBlueToothDeviceConnected() const override;
  void secondIssuance(const std::string& issuerData, const std::string& responseCode) override;
  void startUpdateTerminalParameters() override;

  // Own operations.
  void getTerminalType();
  void getExtKSN();
  // Opens this reader; `done` hears whether it opened.
  void openSpecificDevice(const std::shared_ptr<kit::RemotePeripheral>& peripheral, std::function<void(bool)> done);
  void getICCardNoForBluetoothMini();
  void showErrorMessage(const std::string& text);
  // The readers kept in the current search, in the order found.
  std::vector<std::string> deviceNames() const;

  // The session's reports.
  void onWaitingForCardSwipe() override {}
  void emvOperationWaitiing() override;
  void onWaitingForCardPin() override {}
  void onICResponse(int result, const std::string& resScript, const std::string& data) override;
  void onLoadParam(const std::string& hex) override;
  void onDeviceKind(int kind) override;
  void dataArrive(const ResultRecord* record, int status) override;
  void onTimeout() override;
  void onError(int code, const std::string& message) override;
  void closeOk() override;
  void onGetKsnCompleted(const std::string& ksn) override;
  void onGetKsnAndVersionCompleted(const std::vector<std::string>& ksnAndVersion) override;
  void onDecodeCompleted(const std::string& formatId, const std::string& ksn, const std::string& encTracks,
                         int track1Length, int track2Length, int track3Length, const std::string& randomNumber,
                         const std::string& cardNumber, const std::string& pan, const std::string& expiryDate,
                         const std::string& cardHolderName, const std::string& mac, const std::string& vexlaReadBuf,
                         int cardType, const std::string& cardserial, const std::string& emvDataInfo,
                         const std::string& cvmData) override;
  void discoverOneDevice(const std::shared_ptr<kit::RemotePeripheral>& peripheral) override;
  void discoverComplete() override;

private:
  explicit CZidizBlueToothSwiper(std::shared_ptr<ZidizCommunicationManagerBase> session);

  // Events that end the request under way.
  void finish(const std::function<void(CSwiperDelegate&)>& event);
  void finishWithText(const std::string& text);
  // A request has gone to the reader; `identifying`: it asks the reader who it is.
  void requestSent(bool identifying = false) {
    identifying_ = identifying;
    pending_ = true;
  }

  void identify(const ResultRecord& res);
  void identifyByTerminalType(const ResultRecord& res);
  void cardData(const ResultRecord& res);
  void resultCode(int code);
  void waitForICSwipe(const std::vector<std::uint8_t>& trace, const std::string& traceText,
                      const std::vector<std::uint8_t>& order, const std::string& cash);
  void offerList();
  void sendNextPage();
  // Ends the key and application-identifier load, if one is running.
  void endLoad();

  const std::shared_ptr<ZidizCommunicationManagerBase> cmManager_;
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<kit::RemotePeripheral>> deviceArr_;
  std::atomic<bool> isMatchingDevice_ = false;
  std::atomic<bool> pending_ = false;   // a request awaits its ending event
  std::atomic<bool> identifying_ = false;  // that request identifies the reader
  std::atomic<bool> printing_ = false;  // a slip awaits the printer's answer
  // The key and application-identifier load.
  int uploadParametersType_ = 0;
  int uploadTotalCount_ = 0;
  int currentCount_ = 0;
  bool loading_ = false;  // a load is under way (guarded by mutex_)
  std::vector<std::string> keys_, aids_;
};

// Registers the Bluetooth adapter with the context's registry; its session is the
// context's one Bluetooth session.
void registerBlueToothSwiper(ReaderContext& context);

}  // namespace reader
