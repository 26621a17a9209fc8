/*
 * Each reader callback packs its arguments into a small closure and passes it to post, which sends
 * it to the main queue and there makes the same call on the receiver. The caller is not told
 * whether the receiver was still there. Events are neither merged nor filtered, so two progress
 * reports give two calls.
 */
#include "tarnwel/payment/TWLMainThreadSwipeDelegate.h"

#include "kit/core/Runtime.h"

namespace tarnwel {

template <class Event>
void TWLMainThreadSwipeDelegate::post(Event event) const {
  // The closure holds its own copy of the weak reference and not this object, so it still works
  // when the delegate is destroyed before the main queue gets to it.
  kit::dispatchToMain([receiver = receiver_, event = std::move(event)] {
    // The locked pointer keeps the receiver alive until its handler returns.
    if (auto r = receiver.lock()) event(*r);
  });
}

void TWLMainThreadSwipeDelegate::showMessage(const std::string& text) {
  // Captured by value: the caller's string may be gone when the main thread runs this.
  post([text](reader::VexraSwipeDelegate& r) { r.showMessage(text); });
}

void TWLMainThreadSwipeDelegate::onGetSwiperKsnCompleted() {
  post([](reader::VexraSwipeDelegate& r) { r.onGetSwiperKsnCompleted(); });
}

void TWLMainThreadSwipeDelegate::onSwipeCardCompleted(const std::string& cardInfo, const std::string& icData,
                                                      const std::string& cardType, const std::string& serialNum) {
  post([cardInfo, icData, cardType, serialNum](reader::VexraSwipeDelegate& r) {
    r.onSwipeCardCompleted(cardInfo, icData, cardType, serialNum);
  });
}

void TWLMainThreadSwipeDelegate::onPrintFinished() {
  post([](reader::VexraSwipeDelegate& r) { r.onPrintFinished(); });
}

void TWLMainThreadSwipeDelegate::onBlueToothSearchCompleted(const std::vector<std::string>& names) {
  post([names](reader::VexraSwipeDelegate& r) { r.onBlueToothSearchCompleted(names); });
}

void TWLMainThreadSwipeDelegate::onICResponse() {
  post([](reader::VexraSwipeDelegate& r) { r.onICResponse(); });
}

void TWLMainThreadSwipeDelegate::onStartUpdateTerminalParameters() {
  post([](reader::VexraSwipeDelegate& r) { r.onStartUpdateTerminalParameters(); });
}

void TWLMainThreadSwipeDelegate::onLoadParamProgress(float progress) {
  post([progress](reader::VexraSwipeDelegate& r) { r.onLoadParamProgress(progress); });
}

void TWLMainThreadSwipeDelegate::onUploadParamFinished() {
  post([](reader::VexraSwipeDelegate& r) { r.onUploadParamFinished(); });
}

void TWLMainThreadSwipeDelegate::showICMessage(const std::string& text) {
  post([text](reader::VexraSwipeDelegate& r) { r.showICMessage(text); });
}

}  // namespace tarnwel
