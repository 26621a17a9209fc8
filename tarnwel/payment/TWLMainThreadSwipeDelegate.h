#pragma once
// Hands the reader front end's events to a receiver on the main thread. The front end
// raises most events on the thread its adapter reported on (the audio input queue,
// a timer thread, the Bluetooth transport queue); screens work on the main thread
// only. Every event is queued on the main queue in the order it came and dropped when
// the receiver has gone by then.
#include "reader/frontend/VexraSwipe.h"

#include <memory>
#include <string>
#include <vector>

namespace tarnwel {

class TWLMainThreadSwipeDelegate final : public reader::VexraSwipeDelegate {
public:
  explicit TWLMainThreadSwipeDelegate(std::weak_ptr<reader::VexraSwipeDelegate> receiver)
      : receiver_(std::move(receiver)) {}

  void showMessage(const std::string& text) override;
  void onGetSwiperKsnCompleted() override;
  void onSwipeCardCompleted(const std::string& cardInfo, const std::string& icData, const std::string& cardType,
                            const std::string& serialNum) override;
  void onPrintFinished() override;
  void onBlueToothSearchCompleted(const std::vector<std::string>& names) override;
  void onICResponse() override;
  void onStartUpdateTerminalParameters() override;
  void onLoadParamProgress(float progress) override;
  void onUploadParamFinished() override;
  void showICMessage(const std::string& text) override;

private:
  template <class Event>
  void post(Event event) const;

  std::weak_ptr<reader::VexraSwipeDelegate> receiver_;
};

}  // namespace tarnwel
