// The front end's own rules, with stand-in adapters whose reports the test chooses:
// time-outs, error codes, the adapter slot on closing, the thread of its messages,
// and the capability answers per reader kind.
#include "../adapters/FakeBlueToothSwiper.h"
#include "../adapters/ReaderStack.h"

#include <gtest/gtest.h>

#include <functional>

namespace reader {
namespace {

using testing::FakeBlueToothSwiper;
using testing::FakeRadio;
using testing::Phone;
using testing::PhoneOptions;
using Events = std::vector<std::string>;

// An adapter whose identification the test scripts; it counts what the front end did.
struct ScriptedSwiper final : CSwiper {
  std::function<void(ScriptedSwiper&)> onGetKsn;
  int closes = 0;
  void getKSN() override {
    if (onGetKsn) onGetKsn(*this);
  }
  void getCardNo() override {}
  void waitForSwipe(const std::string&, const std::string&, const std::string&) override {}
  void closeDevice() override { ++closes; }
  void raise(const std::function<void(CSwiperDelegate&)>& event) {
    if (auto d = delegate()) event(*d);
  }
};

struct FrontEnd : ::testing::Test {
  explicit FrontEnd(PhoneOptions options = {}) : phone(options) {
    phone.plugSilentHeadset();
    for (const char* name : VexraSwipe::kDevicePool) {
      phone.context.registry().add(name, [this, name](ReaderContext&) {
        auto s = std::make_shared<ScriptedSwiper>();
        s->onGetKsn = script;
        tried.push_back(name);
        made.push_back(s);
        return s;
      });
    }
    phone.context.registry().add(kCZidizBlueToothSwiper, [this](ReaderContext&) {
      tried.push_back(kCZidizBlueToothSwiper);
      return std::make_shared<FakeBlueToothSwiper>(radio);
    });
  }

  Phone phone;
  std::function<void(ScriptedSwiper&)> script;
  std::vector<std::string> tried;
  std::vector<std::shared_ptr<ScriptedSwiper>> made;
  std::shared_ptr<FakeRadio> radio = std::make_shared<FakeRadio>();
};

TEST_F(FrontEnd, TimeOutBeforeIdentificationTriesTheNextAdapterAndAfterItEndsTheRead) {
  script = [this](ScriptedSwiper& s) {
    if (made.size() == 1)
      s.raise([](CSwiperDelegate& d) { d.onTimeout(); });
    else
      s.raise([](CSwiperDelegate& d) { d.onGetKsnCompleted(); });
  };
  phone.front->checkDevice();
  phone.runFor();
  EXPECT_EQ(tried, (std::vector<std::string>{kCZidizSwiper, kCZidizFSKSwiper}));
  EXPECT_EQ(phone.screen->events, Events{"identified"});
  EXPECT_TRUE(phone.front->deviceChecked());
  EXPECT_EQ(made[0]->closes, 1);

  made.back()->raise([](CSwiperDelegate& d) { d.onTimeout(); });
  phone.runFor();
  EXPECT_EQ(phone.screen->events, (Events{"identified", "showMessage 读卡超时，请重试"}));
  EXPECT_EQ(tried.size(), 2u);
}

// However the reader was identified, its later silence (a time-out of the session, or
// the adapter's "no answer" error) ends the read in words: no adapter is tried again and
// the kind stored for the reader stays.
TEST(FrontEndIdentified, SilenceIsAReadTimeOutNotADetection) {
  struct Visit final : FrontEnd {
    void TestBody() override {}
  };
  using Event = std::function<void(CSwiperDelegate&)>;
  const struct {
    const char* name;
    Event identified;
    Event silence;
  } cases[] = {
      {"KSN, time-out", [](CSwiperDelegate& d) { d.onGetKsnCompleted(); }, [](CSwiperDelegate& d) { d.onTimeout(); }},
      {"KSN, no answer", [](CSwiperDelegate& d) { d.onGetKsnCompleted(); },
       [](CSwiperDelegate& d) { d.onError(kErrorNoReader, "通信超时"); }},
      {"discovered, no answer", [](CSwiperDelegate& d) { d.onBlueToothDiscoverCompleted(); },
       [](CSwiperDelegate& d) { d.onError(kErrorNoReader, "通信超时"); }},
      {"discovered, time-out", [](CSwiperDelegate& d) { d.onBlueToothDiscoverCompleted(); },
       [](CSwiperDelegate& d) { d.onTimeout(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Visit t;
    t.script = [&c](ScriptedSwiper& s) { s.raise(c.identified); };
    t.phone.front->checkDevice();
    t.phone.runFor();
    ASSERT_EQ(t.phone.screen->events, Events{"identified"});
    EXPECT_TRUE(t.phone.front->deviceChecked());
    const int kind = t.phone.storedKind();

    t.made.back()->raise(c.silence);
    t.phone.runFor();
    t.phone.advance(std::chrono::seconds(10));
    EXPECT_EQ(t.phone.screen->events, (Events{"identified", "showMessage 读卡超时，请重试"}));
    EXPECT_EQ(t.tried, std::vector<std::string>{kCZidizSwiper});
    EXPECT_EQ(t.made.back()->closes, 0);
    EXPECT_EQ(t.phone.storedKind(), kind);
  }
}

TEST_F(FrontEnd, ErrorsOtherThanNoReaderEndAsOneMessage) {
  script = [](ScriptedSwiper& s) { s.raise([](CSwiperDelegate& d) { d.onError(-2, "耳机没有插入"); }); };
  phone.front->checkDevice();
  phone.runFor();
  phone.advance(std::chrono::seconds(10));
  EXPECT_EQ(phone.screen->events, Events{"showMessage 耳机没有插入"});
  EXPECT_EQ(tried, std::vector<std::string>{kCZidizSwiper});
  EXPECT_EQ(phone.front->retry(), 0);
}

TEST_F(FrontEnd, OneStringReadIsPassedOnWithEmptyChipData) {
  script = [](ScriptedSwiper& s) { s.raise([](CSwiperDelegate& d) { d.onGetKsnCompleted(); }); };
  phone.front->checkDevice();
  phone.runFor();
  made[0]->raise([](CSwiperDelegate& d) { d.onSwipeCardCompleted("FE0102"); });
  EXPECT_EQ(phone.screen->card, (CardData{"FE0102", "", "", ""}));
}

TEST_F(FrontEnd, MessagesRaisedOnAReaderQueueReachTheScreenOnTheMainThreadBeforeTheAdapterGoesOn) {
  script = [](ScriptedSwiper& s) { s.raise([](CSwiperDelegate& d) { d.onGetKsnCompleted(); }); };
  phone.front->checkDevice();
  phone.runFor();
  auto queue = kit::Runtime::current().serialQueue("reader.test");
  bool heardBeforeReturn = false;
  queue->async([&, s = made[0]] {
    s->raise([](CSwiperDelegate& d) { d.showMessage("通信超时"); });
    heardBeforeReturn = phone.screen->last() == "showMessage 通信超时";
  });
  phone.runFor();
  EXPECT_TRUE(heardBeforeReturn);
  EXPECT_EQ(phone.screen->onMainThread, std::vector<bool>{true});
}

TEST_F(FrontEnd, NoMessageWithoutADelegate) {
  script = [](ScriptedSwiper& s) { s.raise([](CSwiperDelegate& d) { d.onError(-1, "x"); }); };
  phone.front->setDelegate({});
  phone.front->checkDevice();
  phone.advance(std::chrono::seconds(1));
  EXPECT_TRUE(phone.screen->events.empty());
}

// The chip reader without keypad (kind 12) is let go like an audio reader.
TEST_F(FrontEnd, ClosingKeepsABlueToothReadersAdapterSilencedAndLetsGoOfAnyOther) {
  const struct {
    int kind;
    bool kept;
  } cases[] = {{3, true}, {4, true}, {8, true}, {9, true}, {12, false}, {0, false}, {5, false}, {7, false}, {11, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    auto adapter = std::make_shared<ScriptedSwiper>();
    phone.context.registry().add("Probe", [adapter](ReaderContext&) { return adapter; });
    phone.front->readid(c.kind, "Probe");
    ASSERT_EQ(phone.context.currentSwiper(), adapter);
    ASSERT_NE(adapter->delegate(), nullptr);
    phone.front->closeDevice();
    EXPECT_EQ(adapter->closes, 1);
    EXPECT_EQ(phone.context.currentSwiper() == adapter, c.kept);
    EXPECT_EQ(adapter->delegate(), nullptr);
    phone.context.setCurrentSwiper(nullptr);
  }
}

// Without a headset, a reader of any Bluetooth kind that stops answering during a read
// ends the read as timed out: no try on the empty jack, no detection failure.
TEST(FrontEndWithoutHeadset, NoAnswerFromAnIdentifiedBlueToothKindIsAReadTimeOut) {
  for (int kind : {3, 4, 8, 9, 12}) {
    SCOPED_TRACE(kind);
    Phone phone({.headset = false});
    auto radio = std::make_shared<FakeRadio>();
    radio->readers = {"VEDO-0001"};
    radio->kind = kind;
    std::vector<std::string> tried;
    phone.context.registry().add(kCZidizBlueToothSwiper, [&](ReaderContext&) {
      tried.push_back(kCZidizBlueToothSwiper);
      return std::make_shared<FakeBlueToothSwiper>(radio);
    });
    phone.context.registry().add(kCZidizSwiper, [&](ReaderContext&) -> std::shared_ptr<CSwiper> {
      tried.push_back(kCZidizSwiper);
      return nullptr;
    });
    phone.front->checkDevice();
    phone.runFor();
    phone.front->openDevice("0");
    phone.runFor();
    ASSERT_EQ(phone.storedKind(), kind);
    // The reader goes out of range during a read.
    phone.context.currentSwiper()->delegate()->onError(-3, "通信超时");
    phone.runFor();
    EXPECT_EQ(phone.screen->last(), std::string("showMessage ") + VexraSwipe::kReadTimedOut);
    EXPECT_EQ(tried, std::vector<std::string>{kCZidizBlueToothSwiper});
    EXPECT_EQ(phone.storedKind(), kind);
  }
}

// Without a headset, a reader of kind 3, 4, 8 or 9 that does not answer before it is
// identified ends detection at once; with kind 12 stored the front end walks on to the
// next audio adapter, as for an audio kind.
TEST(FrontEndWithoutHeadset, NoAnswerBeforeIdentificationEndsDetectionForKindsThreeFourEightAndNine) {
  for (int kind : {3, 4, 8, 9, 12}) {
    SCOPED_TRACE(kind);
    Phone phone({.headset = false});
    std::vector<std::string> tried;
    for (const char* name : VexraSwipe::kDevicePool) {
      phone.context.registry().add(name, [&tried, name](ReaderContext&) {
        tried.push_back(name);
        return std::make_shared<ScriptedSwiper>();
      });
    }
    auto probe = std::make_shared<ScriptedSwiper>();
    phone.context.registry().add("Probe", [probe](ReaderContext&) { return probe; });
    phone.front->readid(kind, "Probe");
    probe->raise([](CSwiperDelegate& d) { d.onError(kErrorNoReader, "未找到匹配的设备!"); });
    phone.runFor();
    if (kind == 12) {
      EXPECT_EQ(tried, std::vector<std::string>{kCZidizFSKSwiper});
      EXPECT_EQ(phone.front->retry(), 1);
      EXPECT_TRUE(phone.screen->events.empty());
    } else {
      EXPECT_TRUE(tried.empty());
      EXPECT_EQ(phone.front->retry(), 0);
      EXPECT_EQ(phone.screen->events, Events{std::string("showMessage ") + VexraSwipe::kDetectionFailed});
    }
  }
}

TEST(FrontEndAnswers, CapabilitiesFollowTheStoredKind) {
  // kind, keypad, chip reader, printer
  const struct {
    int kind;
    bool keyboard, ic, printer;
  } table[] = {
      {0, false, false, false}, {1, true, false, false}, {2, true, false, true},   {3, true, false, false},
      {4, true, false, true},   {5, true, false, false}, {6, true, false, false},  {7, false, true, false},
      {8, true, true, false},   {9, true, true, true},   {10, true, true, false},  {11, true, true, true},
      {12, false, true, false},
  };
  Phone phone;
  // No adapter: every answer is no, whatever is stored.
  storeReaderKind(11);
  EXPECT_FALSE(phone.front->hasKeyboard() || phone.front->isICSwiper() || phone.front->hasPrinter() ||
               phone.front->isICType());
  auto adapter = std::make_shared<ScriptedSwiper>();
  phone.context.registry().add("Probe", [adapter](ReaderContext&) { return adapter; });
  phone.front->readid(0, "Probe");
  for (const auto& row : table) {
    SCOPED_TRACE(row.kind);
    storeReaderKind(row.kind);
    EXPECT_EQ(phone.front->hasKeyboard(), row.keyboard);
    EXPECT_EQ(phone.front->isICSwiper(), row.ic);
    EXPECT_EQ(phone.front->hasPrinter(), row.printer);
    EXPECT_FALSE(phone.front->isICType());
  }
  adapter->setIsICType(true);
  EXPECT_TRUE(phone.front->isICType());
  // An adapter created for a try starts with no chip card read.
  phone.front->readid(7, "Probe");
  EXPECT_FALSE(phone.front->isICType());
  // Nothing stored reads as kind 0.
  phone.defaults().remove(DEVICE_TYPE_KEY);
  EXPECT_FALSE(phone.front->hasKeyboard() || phone.front->isICSwiper() || phone.front->hasPrinter());
}

}  // namespace
}  // namespace reader
