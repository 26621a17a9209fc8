#pragma once
// The reader adapter contract. Every kind of card reader is driven by one adapter, a
// class derived from CSwiper: it turns the front end's operations into commands on one
// reader link and the link's replies into CSwiperDelegate events.
//
// Reader kinds: one integer 0 to 12 under DEVICE_TYPE_KEY in the user defaults (absent
// reads 0). The front end writes it when it tries an adapter; an adapter overwrites it
// once it has identified its reader. The capability answers read it afresh every time.
//
//  kind  reader                                          adapter                   keypad chip printer
//   0    audio, 4000 bit/s link, magnetic stripe         CZidizSwiper                no    no    no
//   1    audio, 1200-baud FSK link                       CZidizFSKSwiper             yes   no    no
//   2    audio, 1200-baud FSK link, printer              CZidizFSKSwiper             yes   no    yes
//   3    Bluetooth LE                                    CZidizBlueToothSwiper       yes   no    no
//   4    Bluetooth LE, printer                           CZidizBlueToothSwiper       yes   no    yes
//   5    audio in link mode 1, magnetic stripe           CZidizBluetoothFSKSwiper    yes   no    no
//   6    as 5, second variant (interim; becomes 11)      CZidizBluetoothFSKSwiper    yes   no    no
//   7    audio chip reader, 4000 bit/s link              CZidizSwiper                no    yes   no
//   8    Bluetooth LE chip reader                        CZidizBlueToothSwiper       yes   yes   no
//   9    Bluetooth LE chip reader, printer               CZidizBlueToothSwiper       yes   yes   yes
//  10    audio chip reader in link mode 1                CZidizBluetoothFSKSwiper    yes   yes   no
//  11    audio chip reader in link mode 1, printer       CZidizBluetoothFSKSwiper    yes   yes   yes
//  12    Bluetooth LE chip reader without keypad         CZidizBlueToothSwiper       no    yes   no
//
// Read modes (tarnWelSwipeMethod), set by the front end before each operation:
//   0 identify the reader (getKSN)            -> onGetKsnCompleted
//   2 read the card number (getCardNo)        -> onSwipeCardCompleted(card number)
//   3 read a card for a payment (waitForSwipe) -> onSwipeCardCompleted(the four strings)
//   4 second issuance (secondIssuance)         -> onICResponse
//   5 terminal-type question (set by the Bluetooth adapter itself)
//
// Card data of a payment read, in this order:
//   cardInfo   the reader's enciphered card record as hexadecimal text ("FF", "FE" or
//              "FD" layout marker first); the plain card number in read mode 2
//   icData     the chip card's EMV data as hexadecimal TLV text; empty for a stripe
//   cardType   "1"/"0" (the reader reads chips or not) and the kind of card read; "00"
//              from readers without chip support
//   serialNum  the chip card's sequence number, three decimal digits; empty when none
//
// Threads: operations are called on the main thread; events are raised on the thread
// on which the session reported, except the result-code texts, which an adapter hands
// to the main thread without waiting (showMessageOnMain).
#include "reader/ByteCursor.h"
#include "reader/adapters/CSwiperDelegate.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace reader {

// User-defaults keys of the reader stack.
inline constexpr const char* DEVICE_TYPE_KEY = "DEVICE_TYPE_KEY";
inline constexpr const char* kTWLCurrentPsamID = "kTWLCurrentPsamID";
inline constexpr const char* kTWLSwiperParameterList = "kTWLSwiperParameterList";
inline constexpr const char* kTWLSwiperAidList = "kTWLSwiperAidList";
inline constexpr const char* kTWLDefaultBlueToothDevice = "kTWLDefaultBlueToothDevice";

// Posted on the runtime's notification centre, with the adapter as object, when the
// audio session reports that the reader was pulled out.
inline constexpr const char* kDeviceUnPluggedNotification = "DeviceUnPlugged";

// Adapter class names, as the front end and the registry know them.
inline constexpr const char* kCZidizSwiper = "CZidizSwiper";
inline constexpr const char* kCZidizFSKSwiper = "CZidizFSKSwiper";
inline constexpr const char* kCZidizBluetoothFSKSwiper = "CZidizBluetoothFSKSwiper";
inline constexpr const char* kCZidizBlueToothSwiper = "CZidizBlueToothSwiper";

// Read modes.
inline constexpr int kReadModeKsn = 0;
inline constexpr int kReadModeCardNo = 2;
inline constexpr int kReadModePayment = 3;
inline constexpr int kReadModeSecondIssuance = 4;
inline constexpr int kReadModeTerminalType = 5;

// Error codes of onError besides the readers' own.
inline constexpr int kErrorNoReader = -3;      // no reader of this adapter's kind answered
inline constexpr int kErrorIcRefused = -20;    // the chip card refused the issuer's answer
inline constexpr int kErrorSlipRefused = -21;  // the slip could not be printed (packer or reader refused it)
inline constexpr int kErrorCommandNotSent = -22;  // a command could not be sent (refused by its builder, or too long for the link)

// The stored reader kind and the answers derived from a kind.
int storedReaderKind();
void storeReaderKind(int kind);
bool kindHasKeyboard(int kind);   // all but 0, 7 and 12
bool kindIsICSwiper(int kind);    // 7 to 12
bool kindHasPrinter(int kind);    // 2, 4, 9 and 11
bool isBlueToothKind(int kind);   // 3, 4, 8, 9 and 12
// The Bluetooth kinds the front end holds on to: their adapter stays in the slot when
// the front end closes, and without a headset a reader of these kinds that does not
// answer ends detection at once. The chip reader without keypad (12) is let go, and
// walked on from, like an audio reader.
bool isHeldBlueToothKind(int kind);  // 3, 4, 8 and 9

// The value 0 to 255 as two lower-case hexadecimal digits ("%02x"), written into the
// caller's text.
void dec2hex(int value, std::string& out);
// The hexadecimal text (lower case) of `length` bytes from `start`; at most 2047 bytes
// are written, and a range past the end of the bytes stops at their end.
std::string BinToHex99(Bytes bytes, std::size_t start, std::size_t length);

// The four card-data strings of a payment read.
struct CardData {
  std::string cardInfo;
  std::string icData;
  std::string cardType;
  std::string serialNum;
  bool operator==(const CardData&) const = default;
};

// The operations the front end calls on an adapter. The first group every adapter
// carries out; the rest have do-nothing defaults for adapters without them.
class CSwiperAbstract {
public:
  virtual ~CSwiperAbstract() = default;

  virtual void setDelegate(std::weak_ptr<CSwiperDelegate> delegate) = 0;
  // Read mode 0: find and identify the reader, store its kind (a chip reader's PSAM id
  // under kTWLCurrentPsamID), then onGetKsnCompleted; or readid to switch adapters;
  // or onError -3 when no reader answers; or onTimeout.
  virtual void getKSN() = 0;
  // Read mode 2: one card, its plain card number.
  virtual void getCardNo() = 0;
  // Read mode 3: order number, trace number, amount in fen, all decimal text.
  virtual void waitForSwipe(const std::string& orderNo, const std::string& transLogNo, const std::string& cash) = 0;
  virtual bool hasKeyboard() const = 0;
  virtual bool hasPrinter() const = 0;

  // Prints the slip lines, then onPrintFinished.
  virtual void print(const std::vector<std::string>& lines) { (void)lines; }
  // Stops the reader link and any recording.
  virtual void closeDevice() {}
  // Bluetooth: scan, then onBlueToothSearchCompleted.
  virtual void searchBlueToothDevices() {}
  // Bluetooth: connect the reader at this decimal index of the last search and identify it.
  virtual void openDevice(const std::string& index) { (void)index; }
  virtual bool isBlueToothDeviceConnected() const { return false; }
  // Read mode 4: the issuer's chip data (hexadecimal text) and the payment service's
  // reply code, then onICResponse.
  virtual void secondIssuance(const std::string& issuerData, const std::string& responseCode) {
    (void)issuerData, (void)responseCode;
  }
  virtual bool isICSwiper() const { return false; }
  virtual bool isICCardType() const { return false; }
  // Chip readers: load the key list, then the application list, one entry per command:
  // onStartUpdateTerminalParameters, onLoadParamProgress after each, onUploadParamFinished.
  virtual void startUpdateTerminalParameters() {}
};

// The base of every adapter: the fields all adapters share, the capability answers
// from the stored kind, and the hexadecimal helpers.
class CSwiper : public CSwiperAbstract {
public:
  ~CSwiper() override = default;

  void setDelegate(std::weak_ptr<CSwiperDelegate> delegate) override;
  // The receiver, or null when none is set or it has gone.
  std::shared_ptr<CSwiperDelegate> delegate() const;

  // The capability answers, read from DEVICE_TYPE_KEY on every call.
  bool hasKeyboard() const override { return kindHasKeyboard(storedReaderKind()); }
  bool hasPrinter() const override { return kindHasPrinter(storedReaderKind()); }
  bool isICSwiper() const override { return kindIsICSwiper(storedReaderKind()); }
  bool isICCardType() const override { return isICType(); }

  // The card of the last read was a chip card.
  bool isICType() const { return isICType_; }
  void setIsICType(bool on) { isICType_ = on; }
  // The read mode of the operation under way.
  int tarnWelSwipeMethod() const { return tarnWelSwipeMethod_; }
  void setTarnWelSwipeMethod(int mode) { tarnWelSwipeMethod_ = mode; }
  int pageNum() const { return pageNum_; }
  // Non-zero: the adapter's diagnostic lines go to the error console.
  void setDebug(int on) { debug_ = on != 0; }

  // The value 0 to 255 as two lower-case hexadecimal digits.
  static std::string hexValue(int value);
  // The bytes as lower-case hexadecimal text.
  static std::string hexValue(Bytes bytes);
  // A card record from a reply's hexadecimal text: the layout marker of the stored kind
  // ("FD" for kinds 2 and 4, "FF" for 0, "FE" otherwise), then the text without its
  // first 12 and its last 2 characters, all upper case. Empty when the text holds fewer
  // than 14 characters.
  static std::string handleDataAfterSwipe(const std::string& replyHex);

protected:
  CSwiper() = default;

  // The delegate's showMessage, handed to the main thread without waiting (how the
  // adapters show the readers' result-code texts).
  void showMessageOnMain(const std::string& text);
  // The audio session's plug events, shared by the audio adapters: plugged in raises
  // onDevicePlugged; pulled out posts kDeviceUnPluggedNotification with this adapter.
  void devicePlugged();
  void deviceUnPlugged();
  // A diagnostic line, written only while the debug switch is on.
  void trace(const std::string& line) const;

  std::atomic<int> pageNum_ = 0;

private:
  mutable std::mutex delegateMutex_;
  std::weak_ptr<CSwiperDelegate> delegate_;
  std::atomic<bool> isICType_ = false;
  std::atomic<int> tarnWelSwipeMethod_ = 0;
  std::atomic<bool> debug_ = false;
};

}  // namespace reader
