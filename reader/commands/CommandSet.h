#pragma once
// The audio reader session's command vocabulary: one builder per reader command. Each
// lays out its record, records what the reply parser will need, and hands the record to
// the session's sink. A builder returns the sink's result (0 when sent), or -1 when its
// arguments cannot make a valid record; nothing is sent then.
// Byte-string arguments are spans: their length is the span's.
#include "reader/commands/CaPublicKey.h"
#include "reader/commands/CommandLayouts.h"
#include "reader/commands/CommandSink.h"
#include "reader/commands/Transactioninfo.h"

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace reader {

class CSwiperStateChangedListener;

// What the builders leave for the reply parser, and the print job in progress. Each
// value belongs to the command that set it: a reply is laid out by the command that
// asked for it, never by one sent for an earlier read or an earlier reader. A reader
// being identified starts from nothing (startOver).
struct CommandState {
  bool pendingKsn = false;      // the command in flight is a KSN request
  int returnedDataLength = 0;   // length of the last returned reply; cleared by a KSN request
  int extCtrlMode = 0;          // mode byte of the last control operation (02 93)
  int emvMode = 0;              // mode byte of the last card read (02 A0)
  // The control bytes of the last card read: a chip-card read's four (02 A0); none (all
  // zero) after a swipe read (02 03), whose command carries none and whose answer is
  // laid out without them.
  std::array<std::uint8_t, 4> emvCtrlMode{};
  int emvRandomLength = 0;      // the last card read's random number's length
  // The last MAC command's (02 06) expectation: 4 MAC bytes, 4 zero bytes; all zero: none.
  std::array<std::uint8_t, 8> expectedMac{};
  std::vector<std::vector<std::uint8_t>> printPackets;  // the blocks of the slip being printed
  int printCopies = 0;
  int caKeyPage = 0;            // next page of the built-in CA key load
  bool icUpdate = false;        // a built-in CA key load is running

  // The built-in CA key load is over (all pages loaded, or one refused).
  void endCaKeyLoad() {
    caKeyPage = 0;
    icUpdate = false;
  }
  // A reader is being identified: nothing a command sent to an earlier reader (or for
  // an earlier read) lays out what this reader answers, and no print job or key load
  // of an earlier reader goes on.
  void startOver() { *this = CommandState{}; }
};

class CommandSet final {
public:
  explicit CommandSet(CommandSink& sink);
  CommandSet(const CommandSet&) = delete;
  CommandSet& operator=(const CommandSet&) = delete;

  // The session's listener; not owned. Reports queued for later reach whichever
  // listener is set when they run, and none once it is cleared.
  void setEventListener(CSwiperStateChangedListener* listener) { *listener_ = listener; }
  CSwiperStateChangedListener* eventListener() const { return *listener_; }
  std::weak_ptr<CSwiperStateChangedListener* const> listenerSlot() const { return listener_; }
  // Expires when this command set is destroyed: work queued for later checks it first.
  std::weak_ptr<const void> lifetime() const { return listener_; }

  // Non-zero: the builders' and the parser's diagnostic lines are written (the
  // session's debug switch).
  void setDebug(bool on) { debug_ = on; }
  bool debug() const { return debug_; }
  // A diagnostic line, written only while the debug switch is on.
  void trace(const std::string& line) const;

  CommandState& state() { return state_; }
  const CommandState& state() const { return state_; }

  // The CA public keys that publickeyRepair loads: page 0 first, then page 1.
  void setCaPublicKeys(std::vector<CaPublicKey> keys) { caKeys_ = std::move(keys); }

  // Commands without variable data. The KSN requests (Request_GetKsn, f2f_getksn,
  // Request_GetExtKsn) are the questions with which a reader is identified: each starts
  // the command state over.
  int Request_GetKsn();
  int f2f_getksn();
  int Request_GetExtKsn();
  int Request_GetRandom(int count);
  int Request_VT();
  int Request_InitApp();
  int Request_GetCardNo(int timeout);
  int request_cardNo();
  int Request_GetTrackPlaintext(int timeout);
  int request_TrackExpress();
  int Request_Exit();
  int Request_BatLevel();
  int Request_ReTrans();
  int getTerminalType();
  int Request_GetDateTime();
  int Request_GetDataFromDevice(int index);
  int Request_GetDataFromDevice1(const std::vector<int>& indexes);
  int Request_FlowNumber();
  int Request_PrtState();

  // Commands with variable data.
  int display(std::string_view text, int seconds);
  int Request_GetDes(int mode, int keyIndex, Bytes random, int time);
  int Request_GetPin(int mode, int keyIndex, Bytes cash, Bytes random, Bytes panData, int time);
  int Request_GetMac(int mode, int keyIndex, Bytes random, Bytes data);
  // keyIndex -1 leaves the key byte out.
  int Request_GetMac1(int mode, int keyIndex, Bytes random, Bytes otherData, Bytes data);
  int Request_GetMac2(bool raw, int mode, int keyIndex, Bytes random, Bytes otherData, Bytes data);
  int Request_CheckMac(int mode, int keyIndex, Bytes random, Bytes data);
  int Request_CheckMac2(int mode, int keyIndex, Bytes random, Bytes data, Bytes mac);
  int Request_CheckMacEx(int mode, int keyIndex, Bytes random, Bytes data, Bytes mac);
  int get_Userinput(int mode, int timeout, int min, int max, int keyindex, Bytes random, Bytes title);
  int Request_ExtCtrlConOper(int mode, int pinKeyIndex, int desKeyIndex, int macKeyIndex, int ctrlMode,
                             Bytes random, Bytes cash, Bytes appendData, int time);
  int Request_ConOper(int mode, Bytes random, Bytes cash, Bytes appendData, int time);
  int Request_ExtConOper(int mode, Bytes random, Bytes cash, Bytes appendData, int time);
  int startDetector(int mode, Bytes random, Bytes data, int time);
  int f2f_getMiWenCiKa(int mode, int timeout, Bytes rand, Bytes fjData);
  // ctrlMode is four bytes. The date and time come from info's dateTimeString when bit
  // 0x02 of the fourth control byte is set and the string is there, else from the clock.
  int stat_EmvSwiper(int mode, int pinKeyIndex, int desKeyIndex, int macKeyIndex, Bytes ctrlMode, Bytes random,
                     Bytes cash, Bytes appendData, int time, const Transactioninfo& info);
  int transPinEnc(Bytes pin, Bytes random, int timeout);
  int Request_DataEnc(int keyIndex, int timeout, int mode, Bytes random, Bytes data);
  int Request_DESEnc(int mode, int pinIndex, Bytes random, Bytes data, int timeout);
  int Request_DESDec(int mode, int pinIndex, Bytes random, Bytes data, int timeout);
  // An empty key is not given.
  int Request_ReNewKey(int mode, Bytes pinKey, Bytes macKey, Bytes desKey);
  int Request_ReNewVT(Bytes vendor, Bytes terid);
  int Request_ThroughOrders(int mode, int ordersIndex, Bytes ordersData, int timeout);
  // type 0: chip-card CA public keys; 1: application parameters.
  int updateTerminalParameters(int type, int pageNum, Bytes data, int time);
  // responseCode is two bytes.
  int secondIssuance(Bytes responseCode, Bytes issuerData, int time);
  int Request_ReNewTMK(Bytes key, int time);
  int Request_SetDateTime(Bytes dateTime, int timeout);
  int Request_SaveDataToDevice(Bytes data, int timeout);
  int saveData(Bytes data, int timeout);
  // packet and totalPackage are 1 to 15.
  int Request_PrtData(int packet, int totalPackage, int count, Bytes block);

  // Packs slip lines for the printer and sends the first packet; the reply parser sends
  // the rest as the reader asks for them. Each line is a two-digit line code followed by
  // its text; the code byte is made from the first two encoded bytes as they are.
  // Returns 0, or -1 when nothing is sent: a line under 2 bytes, not valid UTF-8 or over
  // 200 bytes in GB 18030, or a slip over 1500 text bytes or 15 packets (these two also
  // tell the listener dataArrive with status -4).
  int rmPrint2(const std::vector<std::string>& lines, int copies);
  int rmPrint3(const std::vector<std::string>& lines, int copies, int pakLen);

  // Starts or continues loading the built-in CA public keys, one page per call, two in
  // all. Returns the send result; 0 when both pages are out; -1 when the page's key is
  // not set.
  int publickeyRepair();

private:
  // Sends the record; the command in flight is a KSN request only when `ksnRequest`.
  int send(const layout::Record& record, bool ksnRequest = false);
  // Sends a swipe command (02 03).
  int swipe(const layout::Record& record);

  CommandSink& sink_;
  std::shared_ptr<CSwiperStateChangedListener*> listener_ = std::make_shared<CSwiperStateChangedListener*>(nullptr);
  CommandState state_;
  std::vector<CaPublicKey> caKeys_;
  std::atomic<bool> debug_ = false;
};

}  // namespace reader
