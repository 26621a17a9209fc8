#pragma once
// The reader front end: the one object through which the application uses a card
// reader. The payment screen makes one per visit, sets itself as the delegate and
// calls: find the reader (checkDevice), read a card number, read a card for a
// payment, give the issuer's answer to a chip card, load chip-card keys, print a slip,
// close. The front end picks the adapter to try, creates it by class name from the
// context's registry, walks on to the next adapter when a reader does not answer
// (error -3), and passes the adapter's events on to its delegate.
//
// Detection: with permission to record and a headset plugged in, the audio adapter of
// the stored kind ("CZidizFSKSwiper" for kinds 1 and 2, else "CZidizSwiper"), then the
// other audio adapter, then "CZidizBlueToothSwiper"; without permission or headset,
// the Bluetooth adapter at once. When every adapter has failed the delegate hears
// "检测设备失败，请在设置中打开麦克风或蓝牙!". Once a reader has been identified
// (onGetKsnCompleted, or onBlueToothDiscoverCompleted), an error -3 or a time-out is a
// read that timed out ("读卡超时，请重试"): no detection follows and the stored reader
// kind stays. Detecting afresh in the middle of a read would close the reader being
// read and end in events the payment screen no longer waits for, leaving it waiting.
//
// Threads: showMessage reaches the delegate on the main thread (the adapter's thread
// waits for it); every other callback arrives on the thread on which the adapter raised
// it. Operations are called on the main thread.
#include "reader/adapters/CSwiper.h"
#include "reader/adapters/ReaderContext.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace reader {

// The front end's events; each has an empty default.
class VexraSwipeDelegate {
public:
  virtual ~VexraSwipeDelegate() = default;

  // A failure for the user (an empty text: close without a toast). Main thread.
  virtual void showMessage(const std::string& text) { (void)text; }
  // The reader is identified.
  virtual void onGetSwiperKsnCompleted() {}
  // A read ended: card record (the plain number in a card-number read), chip data,
  // card type, card sequence number.
  virtual void onSwipeCardCompleted(const std::string& cardInfo, const std::string& icData,
                                    const std::string& cardType, const std::string& serialNum) {
    (void)cardInfo, (void)icData, (void)cardType, (void)serialNum;
  }
  virtual void onPrintFinished() {}
  // A Bluetooth search ended: the names to offer, in order (openDevice takes the index).
  virtual void onBlueToothSearchCompleted(const std::vector<std::string>& names) { (void)names; }
  // The chip card took the issuer's answer.
  virtual void onICResponse() {}
  virtual void onStartUpdateTerminalParameters() {}
  virtual void onLoadParamProgress(float progress) { (void)progress; }
  virtual void onUploadParamFinished() {}
  // A chip-card prompt of the reader.
  virtual void showICMessage(const std::string& text) { (void)text; }
};

class VexraSwipe final : public CSwiperDelegate, public std::enable_shared_from_this<VexraSwipe> {
public:
  // The audio adapters in the order tried, and the Bluetooth one.
  static constexpr std::array<const char*, 2> kDevicePool{kCZidizSwiper, kCZidizFSKSwiper};
  static constexpr const char* kBlueToothDevicePool = kCZidizBlueToothSwiper;
  static constexpr const char* kDetectionFailed = "检测设备失败，请在设置中打开麦克风或蓝牙!";
  static constexpr const char* kReadTimedOut = "读卡超时，请重试";

  // The context outlives the front end.
  static std::shared_ptr<VexraSwipe> create(ReaderContext& context);
  VexraSwipe(const VexraSwipe&) = delete;
  VexraSwipe& operator=(const VexraSwipe&) = delete;

  void setDelegate(std::weak_ptr<VexraSwipeDelegate> delegate);

  // Starts detection; it ends in onGetSwiperKsnCompleted, onBlueToothSearchCompleted
  // or showMessage.
  void checkDevice();
  // Connects the Bluetooth reader at this decimal index of the last search.
  void openDevice(const std::string& index);
  // Read mode 2.
  void getCardNo();
  // Read mode 3: order number, trace number and amount in fen as decimal text. The
  // reader gets the last six digits of the trace number.
  void waitForSwipe(const std::string& orderNo, const std::string& transLogNo, const std::string& cash);
  // Read mode 4: the issuer's chip data and the payment service's reply code.
  void secondIssuance(const std::string& issuerData, const std::string& responseCode);
  void startUpdateTerminalParameters();
  void print(const std::vector<std::string>& lines);
  // Closes the adapter; the adapter of a Bluetooth reader of kind 3, 4, 8 or 9 stays in
  // the context's slot (silenced) for the next detection, any other (the chip reader
  // without keypad, kind 12, too) is let go. Letting go of an adapter leaves the
  // Bluetooth link as it is.
  void closeDevice();

  // The current adapter's answers; false when there is none.
  bool hasKeyboard() const;
  bool hasPrinter() const;
  bool isICSwiper() const;
  // The last card read was a chip card.
  bool isICType() const;
  // A wired headset (or headphones) is on the audio route.
  bool hasHeadset() const;

  // Detection state: a reader was identified during this front end's life; the pool
  // index or kind last tried; the count of -3 errors so far.
  bool deviceChecked() const { return deviceChecked_; }
  int deviceType() const { return deviceType_; }
  int retry() const { return retry_; }

  // The adapter's events.
  void showMessage(const std::string& text) override;
  void onError(int code, const std::string& message) override;
  void onTimeout() override;
  void onGetKsnCompleted() override;
  void onSwipeCardCompleted(const std::string& card) override;
  void readid(int kind, const std::string& className) override;
  void onSwipeCardCompleted(const std::string& cardInfo, const std::string& icData, const std::string& cardType,
                            const std::string& serialNum) override;
  void onDevicePlugged() override;
  void onPrintFinished() override;
  void onBlueToothSearchCompleted(const std::vector<std::string>& names) override;
  void onBlueToothDiscoverCompleted() override;
  void onICResponse() override;
  void onStartUpdateTerminalParameters() override;
  void onLoadParamProgress(float progress) override;
  void onUploadParamFinished() override;
  void showICMessage(const std::string& text) override;

private:
  explicit VexraSwipe(ReaderContext& context) : context_(context) {}

  std::shared_ptr<VexraSwipeDelegate> delegate() const;
  std::shared_ptr<CSwiper> swiper() const { return context_.currentSwiper(); }
  void audioDetection();
  void blueToothDetection();
  void readidnext();
  // Silences an adapter and releases it once the current event has run its course:
  // it may be the adapter whose event is being handled.
  static void letGo(std::shared_ptr<CSwiper> swiper);
  void trace(const std::string& line) const;

  ReaderContext& context_;
  mutable std::mutex delegateMutex_;
  std::weak_ptr<VexraSwipeDelegate> delegate_;
  std::atomic<bool> deviceChecked_ = false;
  std::atomic<int> deviceType_ = 0;
  std::atomic<int> retry_ = 0;
};

}  // namespace reader
