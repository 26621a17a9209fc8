#pragma once
// The events a reader adapter raises toward the reader front end (its one receiver).
// An adapter raises them on the thread on which its session reported; the front end
// decides which of them move to the main thread. Every event has an empty default, so
// a receiver overrides only what it wants.
#include <string>
#include <vector>

namespace reader {

class CSwiperDelegate {
public:
  virtual ~CSwiperDelegate() = default;

  // A message for the user; an empty text means "no text" (the payment screen then
  // closes without a toast).
  virtual void showMessage(const std::string& text) { (void)text; }
  // A reader operation failed. Code -3 (no reader of this adapter's kind answered)
  // makes the front end try another adapter; other codes carry a text for the user.
  virtual void onError(int code, const std::string& message) { (void)code, (void)message; }
  // A command's reply did not come within its time-out.
  virtual void onTimeout() {}
  virtual void onWaitingForCardSwipe() {}
  // Read mode 0 ended: the reader is identified (its kind is stored).
  virtual void onGetKsnCompleted() {}
  // A read ended with one string only: the card record, or the plain card number in
  // read mode 2.
  virtual void onSwipeCardCompleted(const std::string& card) { (void)card; }
  virtual void onGetCardNoCompleted(const std::string& cardNo) { (void)cardNo; }
  virtual void checkDevice(unsigned index) { (void)index; }
  // The reader belongs to another adapter class: store the kind and switch to a new
  // instance of that class.
  virtual void readid(int kind, const std::string& className) { (void)kind, (void)className; }
  // A read ended with the four card-data strings (see CardData in CSwiper.h).
  virtual void onSwipeCardCompleted(const std::string& cardInfo, const std::string& icData,
                                    const std::string& cardType, const std::string& serialNum) {
    (void)cardInfo, (void)icData, (void)cardType, (void)serialNum;
  }
  virtual void onDevicePlugged() {}
  virtual void onDeviceUnPlugged() {}
  virtual void onInterrupted() {}
  virtual void onPrintFinished() {}
  virtual void onCardSwipeDetected() {}
  // A Bluetooth search ended with the names of the readers offered, in order.
  virtual void onBlueToothSearchCompleted(const std::vector<std::string>& names) { (void)names; }
  // A Bluetooth reader (or an audio reader that does not know the terminal-type
  // question) was connected and identified.
  virtual void onBlueToothDiscoverCompleted() {}
  // Read mode 4 ended: the chip card took the issuer's answer.
  virtual void onICResponse() {}
  virtual void onStartUpdateTerminalParameters() {}
  // Entries loaded divided by all entries of both lists, 0 to 1.
  virtual void onLoadParamProgress(float progress) { (void)progress; }
  virtual void onUploadParamFinished() {}
  // A chip-card prompt of the reader, passed on to the user.
  virtual void showICMessage(const std::string& text) { (void)text; }
};

}  // namespace reader
