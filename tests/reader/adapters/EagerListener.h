#pragma once
// Puts the phone's threads in their worst order on the virtual clock. On a phone, a
// reply is handed up on the audio input thread while the main thread and the background
// queues go on: what a report sets off (the next key page queued on a background
// queue, the next command the screen starts) may run before the reply's own handling
// has finished (the parser's stop of recording, the adapter's dataArrive). On the
// virtual clock that work would always wait until the reply's handling is over.
//
// This listener stands between the audio session and its adapter: it passes every
// report on, then runs what the report queued (the background queue, the main queue)
// before it returns to the reply's handling. `wrap` puts it in front of whatever
// adapter listens to the session now; call it again after the front end changes
// adapters.
#include "kit/core/Runtime.h"
#include "reader/adapters/ReaderContext.h"
#include "reader/audio/CSwiperStateChangedListener.h"
#include "reader/audio/Vcom.h"

#include <memory>
#include <string>
#include <vector>

namespace reader::testing {

class EagerListener final : public CSwiperStateChangedListener {
public:
  // Stands in front of the context's current adapter, if it is the session's listener.
  void wrap(ReaderContext& context) {
    vcom& session = context.audio().getInstance();
    if (session.eventListener() == this) return;
    auto adapter = std::dynamic_pointer_cast<CSwiperStateChangedListener>(context.currentSwiper());
    if (!adapter || session.eventListener() != adapter.get()) return;
    target_ = adapter;
    session.setEventListener(this);
  }
  // Gives the session back to the adapter.
  void unwrap(ReaderContext& context) {
    vcom& session = context.audio().getInstance();
    if (session.eventListener() != this) return;
    auto adapter = target_.lock();
    session.setEventListener(adapter.get());
  }

  void initComplete() override { pass([](auto& l) { l.initComplete(); }); }
  void desEncComplete(const std::string& hex) override { pass([&](auto& l) { l.desEncComplete(hex); }); }
  void desDecComplete(const std::string& hex) override { pass([&](auto& l) { l.desDecComplete(hex); }); }
  void tranPinComplete(const std::string& hex) override { pass([&](auto& l) { l.tranPinComplete(hex); }); }
  void onDevicePlugged() override { pass([](auto& l) { l.onDevicePlugged(); }); }
  void onDeviceUnPlugged() override { pass([](auto& l) { l.onDeviceUnPlugged(); }); }
  void onWaitingForDevice() override { pass([](auto& l) { l.onWaitingForDevice(); }); }
  void onNoDeviceDetected() override { pass([](auto& l) { l.onNoDeviceDetected(); }); }
  void onWaitingForCardSwipe() override { pass([](auto& l) { l.onWaitingForCardSwipe(); }); }
  void onWaitingForCardSwipeForDoZadi() override { pass([](auto& l) { l.onWaitingForCardSwipeForDoZadi(); }); }
  void secondReturnDataFromDoZadi() override { pass([](auto& l) { l.secondReturnDataFromDoZadi(); }); }
  void onCardSwipeDetected() override { pass([](auto& l) { l.onCardSwipeDetected(); }); }
  void onDecodingStart() override { pass([](auto& l) { l.onDecodingStart(); }); }
  void onICcardInput() override { pass([](auto& l) { l.onICcardInput(); }); }
  void onError(int code, const std::string& message) override { pass([&](auto& l) { l.onError(code, message); }); }
  void onDeviceReady() override { pass([](auto& l) { l.onDeviceReady(); }); }
  void onInterrupted() override { pass([](auto& l) { l.onInterrupted(); }); }
  void onTimeout() override { pass([](auto& l) { l.onTimeout(); }); }
  void onGetKsnCompleted(const std::string& ksn) override { pass([&](auto& l) { l.onGetKsnCompleted(ksn); }); }
  void onGetKsnAndVersionCompleted(const std::vector<std::string>& list) override {
    pass([&](auto& l) { l.onGetKsnAndVersionCompleted(list); });
  }
  void onDecodeCompleted(const std::string& formatId, const std::string& ksn, const std::string& encTracks,
                         int track1Length, int track2Length, int track3Length, const std::string& randomNumber,
                         const std::string& cardNumber, const std::string& pan, const std::string& expiryDate,
                         const std::string& cardHolderName, const std::string& mac, const std::string& readBuf,
                         int cardType, const std::string& cardserial, const std::string& emvDataInfo,
                         const std::string& cvmData) override {
    pass([&](auto& l) {
      l.onDecodeCompleted(formatId, ksn, encTracks, track1Length, track2Length, track3Length, randomNumber,
                          cardNumber, pan, expiryDate, cardHolderName, mac, readBuf, cardType, cardserial,
                          emvDataInfo, cvmData);
    });
  }
  void onDecodeDrror() override { pass([](auto& l) { l.onDecodeDrror(); }); }
  void dataArrive(const ResultRecord* record, int status) override {
    pass([&](auto& l) { l.dataArrive(record, status); });
  }
  void onMicInOut() override { pass([](auto& l) { l.onMicInOut(); }); }
  void emvOperationWaitiing() override { pass([](auto& l) { l.emvOperationWaitiing(); }); }
  void onDeviceKind(int kind) override { pass([&](auto& l) { l.onDeviceKind(kind); }); }
  void onLoadParam(const std::string& hex) override { pass([&](auto& l) { l.onLoadParam(hex); }); }
  void onICResponse(int result, const std::string& script, const std::string& data) override {
    pass([&](auto& l) { l.onICResponse(result, script, data); });
  }
  void didfinishICUpdate() override { pass([](auto& l) { l.didfinishICUpdate(); }); }

private:
  template <class Call>
  void pass(Call call) {
    auto adapter = target_.lock();
    if (!adapter) return;
    call(*adapter);
    kit::Runtime& runtime = kit::Runtime::current();
    runtime.globalQueue().drain();
    runtime.mainQueue().drain();
  }

  std::weak_ptr<CSwiperStateChangedListener> target_;
};

}  // namespace reader::testing
