#pragma once
// A stand-in for the Bluetooth reader adapter: a search finds the readers a test puts
// in range (or none: error -3), and opening one identifies it as the kind given.
#include "kit/core/Runtime.h"
#include "reader/adapters/CSwiper.h"

#include <memory>
#include <string>
#include <vector>

namespace reader::testing {

struct FakeRadio {
  std::vector<std::string> readers;  // names in range
  int kind = 8;                      // the kind a reader opened turns out to be
  bool connected = false;
  int searches = 0;
  int closes = 0;
};

class FakeBlueToothSwiper final : public CSwiper, public std::enable_shared_from_this<FakeBlueToothSwiper> {
public:
  explicit FakeBlueToothSwiper(std::shared_ptr<FakeRadio> radio) : radio_(std::move(radio)) {}

  void searchBlueToothDevices() override {
    ++radio_->searches;
    later([](FakeBlueToothSwiper& self, CSwiperDelegate& d) {
      if (self.radio_->connected) {
        d.onBlueToothDiscoverCompleted();
      } else if (self.radio_->readers.empty()) {
        d.onError(-3, "未找到匹配的设备!");
      } else {
        d.onBlueToothSearchCompleted(self.radio_->readers);
      }
    });
  }
  void openDevice(const std::string&) override {
    radio_->connected = true;
    storeReaderKind(radio_->kind);
    later([](FakeBlueToothSwiper&, CSwiperDelegate& d) { d.onBlueToothDiscoverCompleted(); });
  }
  bool isBlueToothDeviceConnected() const override { return radio_->connected; }
  void closeDevice() override { ++radio_->closes; }
  void getKSN() override {}
  void getCardNo() override {}
  void waitForSwipe(const std::string&, const std::string&, const std::string&) override {}

private:
  // Reports come later, from the radio's queue in the real adapter.
  void later(void (*report)(FakeBlueToothSwiper&, CSwiperDelegate&)) {
    kit::dispatchToMain([weak = weak_from_this(), report] {
      auto self = weak.lock();
      if (!self) return;
      if (auto d = self->delegate()) report(*self, *d);
    });
  }

  std::shared_ptr<FakeRadio> radio_;
};

}  // namespace reader::testing
