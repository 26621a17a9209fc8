// The adapters' own decisions, fed the session's reports directly: identification by
// KSN, extended KSN and terminal type, the reader's status texts, the result codes
// that end a read, and the conversions they share.
#include "ReaderStack.h"
#include "reader/HexText.h"
#include "reader/adapters/CZidizBluetoothFSKSwiper.h"
#include "reader/adapters/CZidizFSKSwiper.h"
#include "reader/adapters/CZidizSwiper.h"
#include "reader/adapters/SwiperSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace reader {
namespace {

using testing::Phone;
using Events = std::vector<std::string>;

struct RecordingFrontEnd final : CSwiperDelegate {
  void showMessage(const std::string& text) override { events.push_back("showMessage " + text); }
  void onError(int code, const std::string& message) override {
    events.push_back("onError " + std::to_string(code) + " " + message);
  }
  void onGetKsnCompleted() override { events.push_back("identified"); }
  void readid(int kind, const std::string& className) override {
    events.push_back("readid " + std::to_string(kind) + " " + className);
  }
  void onSwipeCardCompleted(const std::string& card) override { events.push_back("card " + card); }
  void onBlueToothDiscoverCompleted() override { events.push_back("discovered"); }
  void onTimeout() override { events.push_back("onTimeout"); }
  void onLoadParamProgress(float progress) override {
    events.push_back("progress " + std::to_string(int(progress * 100)));
  }
  void onUploadParamFinished() override { events.push_back("loaded"); }
  Events events;
};

template <class Adapter>
struct AdapterUnderTest {
  Phone phone;
  std::shared_ptr<RecordingFrontEnd> front = std::make_shared<RecordingFrontEnd>();
  std::shared_ptr<Adapter> adapter;
  AdapterUnderTest() {
    phone.plugSilentHeadset();
    adapter = std::make_shared<Adapter>(phone.context.audio().getInstance());
    adapter->setDelegate(front);
  }
  void drain() { phone.advance(kit::Duration(0)); }
};

// A reply record as the parser leaves it: the frame in raw, codes and status.
ResultRecord record(std::uint8_t main, std::uint8_t sub, std::uint8_t status, const std::vector<std::uint8_t>& data) {
  ResultRecord r;
  std::vector<std::uint8_t> frame{'m', 0, std::uint8_t(data.size() + 6), 0, main, sub, status, 0,
                                  std::uint8_t(data.size())};
  frame.insert(frame.end(), data.begin(), data.end());
  frame.push_back(0);
  std::copy(frame.begin(), frame.end(), r.raw.begin());
  r.rawLen = int(frame.size());
  r.cmd = {main, sub};
  r.status = status;
  return r;
}

// The extended-KSN answer: PSAM number, then a serial number whose third byte is the marker.
ResultRecord extendedKsn(std::uint8_t marker) {
  std::vector<std::uint8_t> psam{0x88, 0x60, 0, 0, 0, 0x10, 0, 0x05};
  std::vector<std::uint8_t> data = psam;
  data.insert(data.end(), {'S', 'N', marker, '0', '0', '0', '0', '0', '0', '5'});
  ResultRecord r = record(0x02, 0x80, 0, data);
  std::copy(psam.begin(), psam.end(), r.psamno.begin());
  r.psamnoLen = 8;
  return r;
}

TEST(FourKAdapter, IdentifiesTheReaderFromItsKsn) {
  const struct {
    const char* ksn;
    const char* event;
    int kind;  // -1: unchanged
    bool psam;
  } cases[] = {
      {"d000010000000001", "identified", 0, false},
      {"ac01620000000000000701", "identified", 7, true},  // the prefix test is on the upper-case form
      {"AC12", "identified", 7, true},                     // shorter than a PSAM id: kept whole
      {"f19278230700", "identified", 7, true},
      {"a0031500070000", "identified", 7, true},
      {"1234887000015678", "identified", 0, false},
      {"1234887000025678", "identified", 7, true},
      {"1234567890abcdef", "readid 5 CZidizBluetoothFSKSwiper", -1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ksn);
    AdapterUnderTest<CZidizSwiper> t;
    storeReaderKind(3);
    t.adapter->onGetKsnCompleted(c.ksn);
    EXPECT_EQ(t.front->events, Events{c.event});
    EXPECT_EQ(storedReaderKind(), c.kind < 0 ? 3 : c.kind);
    std::string ksn = c.ksn;
    EXPECT_EQ(t.phone.defaults().string(kTWLCurrentPsamID),
              c.psam ? (ksn.size() > 16 ? ksn.substr(ksn.size() - 16) : ksn) : "");
  }
}

// A failure the 4000 bit/s reader answers, or the session reports, ends what was asked
// in words the person can read: the chip card's own text for a chip failure, else the
// general one.
TEST(FourKAdapter, FailuresEndTheOperationInWords) {
  using Feed = std::function<void(CZidizSwiper&)>;
  auto answer = [](std::uint8_t main, std::uint8_t sub, std::uint8_t status) -> Feed {
    return [=](CZidizSwiper& a) {
      ResultRecord r = record(main, sub, status, {});
      a.dataArrive(&r, 0);
    };
  };
  auto error = [](int code, const char* text) -> Feed { return [=](CZidizSwiper& a) { a.onError(code, text); }; };
  const char* chip = "onError 134 IC卡操作失败，请重新插卡！";
  const struct {
    const char* name;
    int mode;
    Feed feed;
    Events events;
  } cases[] = {
      {"card read: command failed", kReadModePayment, answer(0x02, 0xA0, 0xFC), {"onError 252 操作失败, 请重试!"}},
      {"card read: accepted, nothing more", kReadModePayment, answer(0x02, 0xA0, 0x87), {"onError 135 操作失败, 请重试!"}},
      {"card read: unknown status", kReadModePayment, answer(0x02, 0xA0, 0x55), {"onError 85 操作失败, 请重试!"}},
      {"card read: chip failed", kReadModePayment, answer(0x02, 0xA0, 0x86), {chip}},
      {"card number: command failed", kReadModeCardNo, answer(0x02, 0xA0, 0xFC), {"onError 252 操作失败, 请重试!"}},
      {"KSN refused", kReadModeKsn, answer(0x02, 0x00, 0xFC), {"onError 252 操作失败, 请重试!"}},
      {"session: chip failed", kReadModePayment, error(134, "ic卡操作失败，请重新插卡"), {chip}},
      {"session: command failed", kReadModePayment, error(252, "命令失败"), {"onError 252 操作失败, 请重试!"}},
      {"session: track unreadable", kReadModePayment, error(129, "磁道数据解析失败，请重新刷卡"),
       {"onError 129 操作失败, 请重试!"}},
      // Reported as the reader's kind by the session already.
      {"terminal type unknown", kReadModeKsn, answer(0x09, 0x1B, 0xF2), {}},
      {"success record", kReadModePayment, answer(0x02, 0x00, 0x00), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AdapterUnderTest<CZidizSwiper> t;
    t.adapter->setTarnWelSwipeMethod(c.mode);
    c.feed(*t.adapter);
    t.drain();
    EXPECT_EQ(t.front->events, c.events);
  }
}

TEST(FskAdapter, ExtendedKsnByteNineteenNamesThePrinterReader) {
  const struct {
    std::uint8_t marker;
    int kind;
  } cases[] = {{0x11, 1}, {0x17, 2}, {0x41, 2}, {'Y', 0}};
  for (const auto& c : cases) {
    AdapterUnderTest<CZidizFSKSwiper> t;
    storeReaderKind(0);
    ResultRecord r = extendedKsn(c.marker);
    t.adapter->dataArrive(&r, 0);
    EXPECT_EQ(t.front->events, Events{"identified"});
    EXPECT_EQ(storedReaderKind(), c.kind);
  }
}

TEST(FskAdapter, ReaderStatusShowsItsTextAndEndsNothingElse) {
  const struct {
    std::uint8_t status;
    const char* shown;
  } cases[] = {{10, "用户退出"}, {14, "用户按了取消健"}, {4, ""}, {252, ""}, {99, "cmd exec error:99\n"}};
  for (const auto& c : cases) {
    AdapterUnderTest<CZidizFSKSwiper> t;
    t.adapter->setTarnWelSwipeMethod(kReadModePayment);
    ResultRecord r = record(0x02, 0x93, c.status, {});
    t.adapter->dataArrive(&r, 0);
    EXPECT_EQ(t.front->events, Events{});  // shown through the main queue
    t.drain();
    EXPECT_EQ(t.front->events, Events{std::string("showMessage ") + c.shown});
  }
}

TEST(ModeOneAdapter, TerminalTypeTurnsTheInterimKindIntoTheChipKindOnce) {
  const struct {
    std::uint8_t marker;
    int interim, final;
  } cases[] = {{'Y', 5, 10}, {')', 6, 11}, {'0', 6, 11}};
  for (const auto& c : cases) {
    AdapterUnderTest<CZidizBluetoothFSKSwiper> t;
    t.adapter->setTarnWelSwipeMethod(kReadModeKsn);
    ResultRecord ksn = extendedKsn(c.marker);
    t.adapter->dataArrive(&ksn, 0);
    EXPECT_EQ(storedReaderKind(), c.interim);
    EXPECT_EQ(t.phone.defaults().string(kTWLCurrentPsamID), "8860000000100005");
    // The answer comes as the kind report and as a record: one identification.
    t.adapter->onDeviceKind(3);
    ResultRecord type = record(0x09, 0x1B, 0, {0x03, 0, 0, 0, 0});
    type.deviceKind[0] = 0x03;
    type.deviceKindLen = 1;
    t.adapter->dataArrive(&type, 0);
    EXPECT_EQ(storedReaderKind(), c.final);
    EXPECT_EQ(t.front->events, Events{"identified"});
  }
}

TEST(ModeOneAdapter, TerminalTypeOutsideIdentificationChangesNoKind) {
  AdapterUnderTest<CZidizBluetoothFSKSwiper> t;
  storeReaderKind(5);
  t.adapter->setTarnWelSwipeMethod(kReadModePayment);
  t.adapter->onDeviceKind(0);
  EXPECT_EQ(storedReaderKind(), 5);
  EXPECT_EQ(t.front->events, Events{});
}

TEST(ModeOneAdapter, ResultCodesEndTheOperation) {
  const struct {
    int mode;
    std::uint8_t code;
    const char* event;
  } cases[] = {
      {kReadModeKsn, 0xF2, "discovered"},  // a reader without the terminal-type question
      {kReadModePayment, 0xF2, "onError -3 通信超时"},
      {kReadModePayment, 0xFC, "onError 252 命令失败"},
      {kReadModePayment, 0x42, "showMessage 没有打印机"},
      {kReadModePayment, 0x99, "showMessage cmd exec error:153\n"},
  };
  for (const auto& c : cases) {
    AdapterUnderTest<CZidizBluetoothFSKSwiper> t;
    storeReaderKind(5);
    t.adapter->setTarnWelSwipeMethod(c.mode);
    ResultRecord r = record(0x09, 0x1B, c.code, {});
    t.adapter->dataArrive(&r, 0);
    t.drain();
    EXPECT_EQ(t.front->events, Events{c.event});
    EXPECT_EQ(storedReaderKind(), 5);
  }
}

// A chip card that fails the read: the session's report ends the read in words.
TEST(ModeOneAdapter, ChipFailureReportedBySessionEndsTheRead) {
  const int modes[] = {kReadModePayment, kReadModeCardNo};
  for (int mode : modes) {
    AdapterUnderTest<CZidizBluetoothFSKSwiper> t;
    t.adapter->setTarnWelSwipeMethod(mode);
    t.adapter->onError(134, "ic卡操作失败，请重新插卡");
    t.drain();
    EXPECT_EQ(t.front->events, Events{"onError 134 ic卡操作失败，请重新插卡"});
  }
}

TEST(ModeOneAdapter, CardNumberReadFallsBackToTheCardNumberText) {
  AdapterUnderTest<CZidizBluetoothFSKSwiper> t;
  t.adapter->setTarnWelSwipeMethod(kReadModeCardNo);
  ResultRecord r = record(0x03, 0x00, 0, {});
  const std::string number = "6225880123456789012";
  std::copy(number.begin(), number.end(), r.cardno.begin());
  r.cardnoLen = int(number.size());
  t.adapter->dataArrive(&r, 0);
  EXPECT_EQ(t.front->events, Events{"card " + number});
}

// A key page unanswered gives the load up: the time-out is reported, the page is not
// sent again, and what the reader says afterwards is no step of the load (it sends no
// next page).
template <class Adapter>
Events afterALoadGivenUp(const std::function<void(Adapter&)>& silence, std::uint8_t lateStatus) {
  AdapterUnderTest<Adapter> t;
  t.phone.defaults().setArray(kTWLSwiperParameterList, {"9f0605a000000333"});
  t.phone.defaults().setArray(kTWLSwiperAidList, {"9f0607a0000003330101"});
  t.adapter->setTarnWelSwipeMethod(kReadModePayment);
  t.adapter->startUpdateTerminalParameters();
  t.drain();
  silence(*t.adapter);  // given up
  t.drain();
  ResultRecord late = record(0x09, 0x22, lateStatus, {0x01});
  t.adapter->dataArrive(&late, 0);
  t.drain();
  return t.front->events;
}

TEST(AudioAdapters, AParameterLoadGivenUpTakesNoLaterAnswerAsItsNextStep) {
  const struct {
    const char* name;
    std::function<Events()> run;
    Events events;
  } cases[] = {
      {"4000 bit/s reader, a later failed page",
       [] { return afterALoadGivenUp<CZidizSwiper>([](CZidizSwiper& a) { a.onTimeout(); }, kReplyCommandFailed); },
       {"onTimeout", "onError 252 操作失败, 请重试!"}},
      {"mode-1 reader, a later loaded page",
       [] {
         return afterALoadGivenUp<CZidizBluetoothFSKSwiper>(
             [](CZidizBluetoothFSKSwiper& a) { a.dataArrive(nullptr, kArriveNoReply); }, kReplyOk);
       },
       {"onError -3 通信超时"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.run(), c.events);
  }
}

// The load runs in the identification mode, where a page the reader does not know (F2)
// is no failure: the load moves on to its next page and ends, rather than waiting for an
// identification that is long over.
TEST(ModeOneAdapter, AnUnknownParameterPageMovesTheLoadOn) {
  AdapterUnderTest<CZidizBluetoothFSKSwiper> t;
  t.phone.defaults().setArray(kTWLSwiperParameterList, {"9f0605a000000333"});
  t.phone.defaults().setArray(kTWLSwiperAidList, {"9f0607a0000003330101"});
  t.adapter->setTarnWelSwipeMethod(kReadModeKsn);
  t.adapter->startUpdateTerminalParameters();
  t.drain();
  for (int page = 0; page < 2; ++page) {
    ResultRecord unknown = record(0x09, 0x22, kReplyUnknownSubCode, {});
    t.adapter->dataArrive(&unknown, 0);
    t.drain();
  }
  EXPECT_EQ(t.front->events, (Events{"progress 50", "progress 100", "loaded"}));
}

TEST(SwiperSupport, TraceNumberReachesTheReaderAsSixDigits) {
  const std::pair<const char*, const char*> cases[] = {
      {"123456", "123456"}, {"1234567", "234567"}, {"1000000", "000000"}, {"42", "000042"}, {"12a34", "001234"}};
  for (const auto& [given, sent] : cases) EXPECT_EQ(readerTraceNumber(given), sent) << given;
  EXPECT_EQ(hexLower(traceNumberBytes("234567")), "234567");
  EXPECT_TRUE(traceNumberBytes("12345").empty());
}

TEST(SwiperSupport, Conversions) {
  EXPECT_EQ(orderNumberBytes("09A", 5), (std::vector<std::uint8_t>{0x30, 0x39, 0x47, 0, 0}));
  EXPECT_EQ(orderNumberBytes("\x05z"), (std::vector<std::uint8_t>{0, 0}));
  EXPECT_TRUE(isZeroAmount("") && isZeroAmount("0") && isZeroAmount("000") && !isZeroAmount("1"));
  EXPECT_EQ(cutAfterTransactionCounter("9f2701809f4104000000019f6310aa"), "9f2701809f410400000001");
  EXPECT_EQ(cutAfterTransactionCounter("9f41990000"), "9f41990000");  // claims more than there is
  EXPECT_EQ(cutAfterTransactionCounter("9f27018095050000000000"), "9f27018095050000000000");
  EXPECT_EQ(cutAfterTransactionCounter("9f41xx00"), "9f41xx00");
  const std::pair<const char*, const char*> codes[] = {{"0000", "00"}, {"0051", "51"}, {"00", "00"}, {"", "00"}};
  for (const auto& [reply, sent] : codes) {
    auto bytes = responseCodeBytes(reply);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), sent) << reply;
  }
}

// The chip read's transaction time goes to the reader on the 12-hour clock: hours 01 to
// 12, no day-half marker. The virtual day starts at midnight UTC, 08:00 on the phone's
// clock (China time): sixteen hours on, it is midnight there.
TEST(SwiperSupport, ChipReadTimeIsOnTheTwelveHourClock) {
  kit::Runtime runtime;
  runtime.advance(std::chrono::hours(16) + std::chrono::minutes(5) + std::chrono::seconds(9));
  const std::pair<int, const char*> cases[] = {{0, "120509"},  {1, "010509"},  {11, "110509"},
                                               {12, "120509"}, {13, "010509"}, {23, "110509"}};
  int hoursGone = 0;
  for (const auto& [hours, sent] : cases) {
    runtime.advance(std::chrono::hours(hours - hoursGone));
    hoursGone = hours;
    EXPECT_EQ(chipTransactionInfo("000001", "100").time(), "9F2103" + std::string(sent)) << hours;
  }
}

TEST(CSwiperHelpers, HexAndCardRecords) {
  kit::Runtime runtime;
  EXPECT_EQ(CSwiper::hexValue(10), "0a");
  EXPECT_EQ(CSwiper::hexValue(std::vector<std::uint8_t>{0x1F, 0xA0}), "1fa0");
  const std::pair<int, const char*> markers[] = {{2, "FD"}, {4, "FD"}, {0, "FF"}, {1, "FE"}, {3, "FE"}, {11, "FE"}};
  for (const auto& [kind, marker] : markers) {
    storeReaderKind(kind);
    EXPECT_EQ(CSwiper::handleDataAfterSwipe("6d000e000280abcdef0102"), std::string(marker) + "ABCDEF01");
  }
  storeReaderKind(4);
  EXPECT_EQ(CSwiper::handleDataAfterSwipe("0000000000001122"), "FD11");
  EXPECT_EQ(CSwiper::handleDataAfterSwipe("00000000000011"), "FD");  // 14 characters: the marker alone
  EXPECT_EQ(CSwiper::handleDataAfterSwipe("6d000e0002800"), "");     // 13 characters

  std::string text = "stale";
  dec2hex(10, text);
  EXPECT_EQ(text, "0a");
  const std::vector<std::uint8_t> bytes{0x00, 0x1F, 0xA0, 0x07};
  EXPECT_EQ(BinToHex99(bytes, 1, 2), "1fa0");
  EXPECT_EQ(BinToHex99(bytes, 2, 9), "a007");  // a range past the end stops there
  EXPECT_EQ(BinToHex99(bytes, 4, 1), "");
  EXPECT_EQ(BinToHex99(std::vector<std::uint8_t>(3000, 0xAB), 0, 3000).size(), 2047u * 2);
}

}  // namespace
}  // namespace reader
