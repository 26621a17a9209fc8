#pragma once
// The session with one Bluetooth LE card reader. It speaks the reader command set of
// the audio link over the Bluetooth transport: it searches for readers, opens one,
// sends one command at a time under a reply time-out taken from the command's own
// time-out byte (plus 5 seconds), parses every reply frame the transport hands back and
// reports to its client through CommunicationCallBack and DeviceSearchListener.
//
// Use: public operations on the main thread (commands may be sent from any thread).
// Where reports arrive: the transport's reports on its Bluetooth or reply queue (see
// ITBluetoothController); identification, decoded card data and the end of the CA key
// load on the main thread; a reply time-out on the global queue; search and open
// completions on the main thread. Every wait is a timer on the kit clock.
//
// The reply timer of a command is armed before its first piece is written and carries
// the command's number: a reply that beats the timer leaves nothing to fire, and a
// time-out that finds a newer command in flight does nothing. A reply saying the chip
// card is being read starts the timer again: the read's answer is still to come.
#include "kit/core/Time.h"
#include "reader/ByteCursor.h"
#include "reader/audio/CSwiperStateChangedListener.h"
#include "reader/ble/CommunicationCallBack.h"
#include "reader/ble/ITBluetoothController.h"
#include "reader/commands/CommandSet.h"
#include "reader/commands/HandleData.h"
#include "reader/replies/ReplyParser.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace kit {
class RemotePeripheral;
class Timer;
}  // namespace kit

namespace reader {

class ZidizCommunicationManagerBase final : public CommandSink,
                                            public std::enable_shared_from_this<ZidizCommunicationManagerBase> {
public:
  // Seconds added to a command's own time-out for its reply.
  static constexpr int kReplyGraceSeconds = 5;
  static constexpr int kOpenAttempts = 3;

  // Makes the transport and opens it. Needs a Runtime. The transport is ready once the
  // radio has reported its state (isReady); a search asked for earlier starts then.
  static std::shared_ptr<ZidizCommunicationManagerBase> create();
  ~ZidizCommunicationManagerBase() override;
  ZidizCommunicationManagerBase(const ZidizCommunicationManagerBase&) = delete;
  ZidizCommunicationManagerBase& operator=(const ZidizCommunicationManagerBase&) = delete;

  void setDebug(int on);
  void setCustomer(int code);
  void setDeviceKind(int kind) { deviceTag_ = kind; }
  int getDeviceKind() const { return deviceTag_; }
  // A reader is being identified on the link: what an earlier reader left (its kind
  // tag, by which replies and time-outs are read; the command state of its reads; the
  // MAC expected of its last MAC command) goes, and the reader starts from its own.
  void startIdentification();
  // The client; held weakly.
  void setCommunication(std::weak_ptr<CommunicationCallBack> client);
  std::string GetSDKVerson() const { return "doveve sdk ver 5.10 2015-02-09"; }
  bool isReady() const { return transport_->bleComplete(); }

  // Scans for timeoutMs (whole seconds), then stops and tells the listener
  // discoverComplete. Returns 0.
  int searchDevices(std::weak_ptr<DeviceSearchListener> listener, long timeoutMs);
  void stopSearching();
  bool isSearching() const { return ttimer_ != nullptr; }
  // Ends a search under way, then opens the reader (up to three attempts). `done` runs
  // on the main thread with 0 when open, else the last attempt's result.
  void openDevice(const std::shared_ptr<kit::RemotePeripheral>& peripheral, std::weak_ptr<CommunicationCallBack> client,
                  long timeoutMs, std::function<void(int)> done);
  // The same, naming the reader by its identifier text (the transport's second open).
  void openDevice(const std::string& identifier, std::weak_ptr<CommunicationCallBack> client, long timeoutMs,
                  std::function<void(int)> done);
  void closeDevice() { transport_->closeDevice(); }
  bool isConnected() const { return transport_->getCommState(); }

  // Sends one command record given as hexadecimal text. Returns 0; -1 when the text is
  // not a record (nothing is sent).
  int mySendData(std::string_view recordHex);
  int send(const CommandRecord& record) override { return mySendData(record.hexText()); }
  // Parses one reply frame; the transport calls it on its reply queue.
  int ParseResult(Bytes reply, ResultRecord& res);

  // Commands built here.
  int Request_GetKsn();
  int Request_GetExtKsn() { return commands_.Request_GetExtKsn(); }
  int Request_VT() { return commands_.Request_VT(); }
  int Request_BatLevel() { return commands_.Request_BatLevel(); }
  int Request_PrtState() { return commands_.Request_PrtState(); }
  int Request_ReTrans() { return commands_.Request_ReTrans(); }
  int Request_GetRandom(int count) { return commands_.Request_GetRandom(count); }
  int Request_GetCardNo(int timeout) { return commands_.Request_GetCardNo(timeout); }
  int Request_GetTrackPlaintext(int timeout) { return commands_.Request_GetTrackPlaintext(timeout); }
  int Request_GetDateTime() { return commands_.Request_GetDateTime(); }
  int Request_FlowNumber() { return commands_.Request_FlowNumber(); }
  int getTerminalType() { return commands_.getTerminalType(); }
  int Request_GetDataFromDevice(int index) { return commands_.Request_GetDataFromDevice(index); }
  int Request_GetDataFromDevice1(const std::vector<int>& indexes) { return commands_.Request_GetDataFromDevice1(indexes); }
  // A test block carrying the exit counter, then the exit command.
  int Request_Exit();
  int Request_PrtData(int packet, int totalPackage, int count, Bytes block) {
    return commands_.Request_PrtData(packet, totalPackage, count, block);
  }
  int Request_ThroughOrders(int mode, int ordersIndex, Bytes ordersData, int timeout) {
    return commands_.Request_ThroughOrders(mode, ordersIndex, ordersData, timeout);
  }
  int Request_SetDateTime(Bytes dateTime, int timeout) { return commands_.Request_SetDateTime(dateTime, timeout); }
  int Request_SaveDataToDevice(Bytes data, int timeout) { return commands_.Request_SaveDataToDevice(data, timeout); }
  int saveData(Bytes data, int timeout) { return commands_.saveData(data, timeout); }
  int Request_ReNewTMK(Bytes key, int time) { return commands_.Request_ReNewTMK(key, time); }
  int transPinEnc(Bytes pin, Bytes random, int timeout) { return commands_.transPinEnc(pin, random, timeout); }
  int updateTerminalParameters(int type, int pageNum, Bytes data, int time) {
    return commands_.updateTerminalParameters(type, pageNum, data, time);
  }
  int secondIssuance(Bytes responseCode, Bytes issuerData, int time) {
    return commands_.secondIssuance(responseCode, issuerData, time);
  }
  // Several terminal master keys: indexes (decimal texts) and keys (hexadecimal texts)
  // pair up; lists of different lengths, or a text that is no key, send nothing (-1).
  int Request_ReNewTMK2(const std::vector<std::string>& indexes, const std::vector<std::string>& keys, int time);
  int Request_ReNewTMK3(Bytes data, int time);
  // ctrlMode is four bytes. The date and time come from info's dateTimeString when the
  // fourth control byte is 2 or 4 and the string is there, else from the clock.
  int stat_EmvSwiper(int mode, int pinKeyIndex, int desKeyIndex, int macKeyIndex, Bytes ctrlMode, Bytes random,
                     Bytes cash, Bytes appendData, int time, const Transactioninfo& info);
  // The card-read start with the two prompt titles the reader shows.
  int stat_EmvSwiper(int mode, int pinKeyIndex, int desKeyIndex, int macKeyIndex, Bytes ctrlMode, Bytes titleCard,
                     Bytes titlePwd, Bytes random, Bytes cash, Bytes appendData, int time, const Transactioninfo& info);

  // Commands built by HandleData.
  int Request_ReNewKey(int mode, Bytes pinKey, Bytes macKey, Bytes desKey);
  int Request_ReNewVT(Bytes vendor, Bytes terid);
  int Request_GetDes(int mode, int keyIndex, Bytes random, int time);
  int Request_GetPin(int mode, int keyIndex, Bytes cash, Bytes random, Bytes panData, int time);
  int Request_GetMac(int mode, int keyIndex, Bytes random, Bytes data);
  int Request_GetMac1(int mode, int keyIndex, Bytes random, Bytes otherData, Bytes data);
  int Request_CheckMac(int mode, int keyIndex, Bytes random, Bytes data);
  int Request_CheckMac2(int mode, int keyIndex, Bytes random, Bytes data, Bytes mac);
  int Request_CheckMacEx(int mode, int keyIndex, Bytes random, Bytes data, Bytes mac);
  int get_Userinput(int mode, int timeout, int min, int max, int keyindex, Bytes random, Bytes title);
  int Request_ExtCtrlConOper(int mode, int pinKeyIndex, int desKeyIndex, int macKeyIndex, int ctrlMode, Bytes random,
                             Bytes cash, Bytes appendData, int time);
  int Request_ConOper(int mode, Bytes random, Bytes cash, Bytes appendData, int time);
  int Request_ExtConOper(int mode, Bytes random, Bytes cash, Bytes appendData, int time);
  int Request_DataEnc(int keyIndex, int timeout, int mode, Bytes random, Bytes data);
  int display(std::string_view text, int seconds);

  // Printing: the slip lines packed for the printer, the later packets sent as the
  // reader asks for them.
  int rmPrint2(const std::vector<std::string>& lines, int copies) { return commands_.rmPrint2(lines, copies); }
  int rmPrint3(const std::vector<std::string>& lines, int copies, int pakLen) {
    return commands_.rmPrint3(lines, copies, pakLen);
  }
  int rmPrint(Bytes, int, int) { return 0; }

  // The built-in CA public key load, one page per call.
  void setCaPublicKeys(std::vector<CaPublicKey> keys) { commands_.setCaPublicKeys(std::move(keys)); }
  int publickeyRepair() { return commands_.publickeyRepair(); }

  int tCount() const { return tCount_; }
  void setTCount(int count) { tCount_ = count; }
  std::string cardMsg() const;
  void setCardMsg(std::string text);
  std::string pinMsg() const;
  void setPinMsg(std::string text);

  ITBluetoothController& transport() { return *transport_; }
  HandleData& handleData() { return myHandData_; }
  const CommandState& commandState() const { return commands_.state(); }

private:
  class Reports;
  ZidizCommunicationManagerBase();
  void init();
  void log(const std::string& line) const;
  std::shared_ptr<CommunicationCallBack> client() const;
  int sendHex(const std::string& hex) { return hex.empty() ? -1 : mySendData(hex); }
  // One open of the transport, with the client, the time-out and its completion.
  using TransportOpen = std::function<void(ITBluetoothController&, std::weak_ptr<CommunicationCallBack>, long,
                                           std::function<void(int)>)>;
  void startOpen(TransportOpen open, std::weak_ptr<CommunicationCallBack> client, long timeoutMs,
                 std::function<void(int)> done);
  void attemptOpen(TransportOpen open, long timeoutMs, int attempt, std::function<void(int)> done);

  // The reply timer.
  void armReplyTimer(std::uint64_t command, kit::Duration timeout);
  void replyTimerFired(std::uint64_t command);
  void updateStatus(std::uint64_t command);
  // Closes the command, when it is still the one in flight, and drops its timer.
  void stopReplyTimer(std::uint64_t command);
  // Starts the command's reply time-out again, when it is still the one in flight.
  void restartReplyTimer(std::uint64_t command);
  std::uint64_t commandInFlight() const;

  // Reply parsing (ZidizReplies.cpp).
  int parse(Bytes reply, ResultRecord& res);
  int delegated(Bytes reply, ResultRecord& res, int communicationMode);
  int terminalType(std::uint8_t status, Bytes data, ResultRecord& res);
  int parameterLoad(std::uint8_t status, Bytes data, ResultRecord& res);
  int issuerData(std::uint8_t status, Bytes data, ResultRecord& res);
  int cardRead(Bytes reply, std::uint8_t status, ResultRecord& res);
  void publickeyRepairFinished();

  std::shared_ptr<ITBluetoothController> transport_;
  HandleData myHandData_;
  std::atomic<int> zidizLog1_ = 0;
  std::atomic<int> deviceTag_ = -1;
  std::atomic<int> tCount_ = 0;
  std::atomic<int> customer_ = 0;

  // The command set keeps this session's print job, CA key load and card-read modes;
  // the audio parser reads the layouts this link shares with the audio link.
  std::unique_ptr<Reports> reports_;
  LinkModes modes_;
  CommandSet commands_{*this};
  ReplyParser audioParser_{commands_, modes_};

  mutable std::mutex mutex_;
  std::weak_ptr<CommunicationCallBack> communication_;
  std::string cardMsg_, pinMsg_;
  std::uint64_t command_ = 0;  // the last command sent
  bool commandOpen_ = false;   // it waits for its reply or its time-out
  kit::Duration commandTimeout_{};  // its reply time-out

  // Main thread.
  std::shared_ptr<kit::Timer> ttimer_;  // the search
  std::shared_ptr<kit::Timer> itTimer_;  // the reply time-out
  std::uint64_t timerCommand_ = 0;
};

}  // namespace reader
