#include "BleFixture.h"

#include "kit/core/Defaults.h"
#include "reader/adapters/CZidizBlueToothSwiper.h"
#include "reader/adapters/ReaderContext.h"

namespace reader::testing {
namespace {

using sim::ReaderReply;

class RecordingDelegate final : public CSwiperDelegate {
public:
  void showMessage(const std::string& text) override { add("showMessage " + text); }
  void onError(int code, const std::string& message) override {
    add("onError " + std::to_string(code) + " " + message);
  }
  void onTimeout() override { add("onTimeout"); }
  void onGetKsnCompleted() override { add("onGetKsnCompleted"); }
  void onSwipeCardCompleted(const std::string& card) override { add("onSwipeCardCompleted " + card); }
  void onSwipeCardCompleted(const std::string& cardInfo, const std::string& icData, const std::string& cardType,
                            const std::string& serialNum) override {
    data = {cardInfo, icData, cardType, serialNum};
    add("onSwipeCardCompleted " + cardType + " " + serialNum);
  }
  void onPrintFinished() override { add("onPrintFinished"); }
  void onBlueToothSearchCompleted(const std::vector<std::string>& names) override {
    std::string line = "onBlueToothSearchCompleted";
    for (auto& n : names) line += " " + n;
    add(line);
  }
  void onBlueToothDiscoverCompleted() override { add("onBlueToothDiscoverCompleted"); }
  void onICResponse() override { add("onICResponse"); }
  void onStartUpdateTerminalParameters() override { add("onStartUpdateTerminalParameters"); }
  void onLoadParamProgress(float progress) override { add("onLoadParamProgress " + std::to_string(int(progress * 100))); }
  void onUploadParamFinished() override { add("onUploadParamFinished"); }
  void showICMessage(const std::string& text) override { add("showICMessage " + text); }

  void add(std::string line) {
    std::lock_guard lock(mutex);
    lines.push_back(std::move(line));
  }
  std::vector<std::string> take() {
    std::lock_guard lock(mutex);
    return std::exchange(lines, {});
  }
  std::mutex mutex;
  std::vector<std::string> lines;
  CardData data;
};

std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// The extended-KSN answer: PSAM number, then the serial number whose third byte (byte 19
// of the frame) tells kind 3 from kind 4.
std::vector<std::uint8_t> extKsn(char mark) {
  std::vector<std::uint8_t> data{0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 'S', 'N'};
  data.push_back(std::uint8_t(mark));
  for (int i = 0; i < 7; ++i) data.push_back(std::uint8_t('0' + i));
  return data;
}

class BleAdapterTest : public BleFixture {
protected:
  std::shared_ptr<TransmitTap> tap;
  std::shared_ptr<RecordingDelegate> events = std::make_shared<RecordingDelegate>();
  std::shared_ptr<CZidizBlueToothSwiper> swiper;

  void SetUp() override {
    tap = host();
    swiper = CZidizBlueToothSwiper::create(context.getInstance());
    swiper->setDelegate(events);
  }
  sim::BleCardReader& reader() { return *tap->reader; }
  kit::Defaults& defaults() { return runtime.defaults(); }

  // Scripts the identification answers of a Bluetooth kind.
  void scriptKind(int kind) {
    storeReaderKind(3);  // as the front end writes before it tries the adapter
    switch (kind) {
      case 3: reader().answerTerminalTypeAsUnknown(); reader().answer(0x02, 0x80, {{.data = extKsn('Y')}}); break;
      case 4: reader().answerTerminalTypeAsUnknown(); reader().answer(0x02, 0x80, {{.data = extKsn(')')}}); break;
      case 8: reader().answer(0x09, 0x1B, {{.data = {0x00, 0, 0, 0, 0}}}); reader().answer(0x02, 0x80, {{.data = extKsn('Y')}}); break;
      case 9: reader().answer(0x09, 0x1B, {{.data = {0x03, 0, 0, 0, 0}}}); reader().answer(0x02, 0x80, {{.data = extKsn('Y')}}); break;
      case 12:
        reader().answer(0x09, 0x1B, {{.data = {0x06, 0x00, 0x01, 0x00, 0x03, 0xAB, 0xCD, 0xEF, 0x00}}});
        break;
    }
  }

  // Searches, chooses the first reader offered and waits for identification.
  void identify(int kind) {
    scriptKind(kind);
    swiper->searchBlueToothDevices();
    runtime.advance(5s);
    ASSERT_EQ(events->take(), std::vector<std::string>{"onBlueToothSearchCompleted VEDO-SIM-0001"});
    swiper->openDevice("0");
    runtime.advance(5s);
    ASSERT_EQ(events->take(), std::vector<std::string>{"onBlueToothDiscoverCompleted"});
  }

  std::vector<sim::ReaderCommand> commandsOf(std::uint8_t main, std::uint8_t sub) {
    std::vector<sim::ReaderCommand> out;
    for (auto& c : reader().commands())
      if (c.record.main == main && c.record.sub == sub) out.push_back(c);
    return out;
  }
};

TEST_F(BleAdapterTest, IdentifiesEachBluetoothKindAndStoresItsPsamNumber) {
  struct Case {
    int kind;
    std::string psam;
    std::vector<std::string> commands;
  };
  const std::vector<Case> cases{
      {3, "5051525354555657", {"091b", "0280"}},
      {4, "5051525354555657", {"091b", "0280"}},
      {8, "5051525354555657", {"091b", "0280"}},
      {9, "5051525354555657", {"091b", "0280"}},
      {12, "abcdef", {"091b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    radio->remove(radio->peripherals().front());
    runtime.advance(3s);
    events->take();  // the link lost
    hosted.clear();
    tap = host();
    session().setDeviceKind(-1);
    defaults().remove(kTWLDefaultBlueToothDevice);
    identify(c.kind);
    EXPECT_EQ(storedReaderKind(), c.kind);
    EXPECT_EQ(defaults().string(kTWLCurrentPsamID), c.psam);
    std::vector<std::string> sent;
    for (auto& cmd : reader().commands()) sent.push_back(hexLower(std::vector<std::uint8_t>{cmd.record.main, cmd.record.sub}));
    EXPECT_EQ(sent, c.commands);
    EXPECT_EQ(defaults().string(kTWLDefaultBlueToothDevice), "VEDO-SIM-0001");
  }
}

TEST_F(BleAdapterTest, SearchOffersOnlyReadersWithTheProductPrefixes) {
  host({.name = "AC0815"});
  host({.name = "POS-12"});
  host({.name = "XVEDO"});
  swiper->searchBlueToothDevices();
  runtime.advance(5s);
  auto heard = events->take();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_TRUE(heard[0] == "onBlueToothSearchCompleted VEDO-SIM-0001 AC0815" ||
              heard[0] == "onBlueToothSearchCompleted AC0815 VEDO-SIM-0001")
      << heard[0];

  // Only readers without the prefixes: nothing to offer.
  radio->remove(radio->peripherals()[0]);
  radio->remove(radio->peripherals()[0]);
  swiper->searchBlueToothDevices();
  runtime.advance(5s);
  EXPECT_EQ(events->take(), std::vector<std::string>{"onError -3 未找到匹配的设备!"});
  // Choosing from an empty list fails; an index beyond a list does nothing.
  swiper->openDevice("0");
  runtime.drain();
  EXPECT_EQ(events->take(), std::vector<std::string>{"onError -3 蓝牙配对失败!"});
}

TEST_F(BleAdapterTest, TheRememberedReaderIsReopenedWithoutAsking) {
  identify(3);
  // The link goes; the next search finds the remembered reader and opens it at once.
  reader().powerOff();
  runtime.advance(3s);
  events->take();
  reader().powerOn();
  swiper->searchBlueToothDevices();
  runtime.advance(10s);
  EXPECT_EQ(events->take(), std::vector<std::string>{"onBlueToothDiscoverCompleted"});

  // Connected already: a search goes straight to identification.
  swiper->searchBlueToothDevices();
  runtime.advance(2s);
  EXPECT_EQ(events->take(), std::vector<std::string>{"onBlueToothDiscoverCompleted"});
}

TEST_F(BleAdapterTest, ATraceNumberIsSixDigitsAndTheOrderIdSixteen) {
  identify(3);
  reader().answer(0x02, 0x93, {{.status = 0x00, .data = {0x00, 0x02, 0xAA, 0xBB, 0x00, 0x01, 0x11}}});
  swiper->waitForSwipe("2025010200000042", "1000001", "1234");
  runtime.advance(2s);
  auto reads = commandsOf(0x02, 0x93);
  ASSERT_EQ(reads.size(), 1u);
  // mode, control 1F, three key indexes, the trace as three BCD bytes, the amount, the order id.
  EXPECT_EQ(hexLower(reads[0].record.data),
            "011f010101" "03000001" "0431323334" "1032303235303130323030303030303432");
}

TEST_F(BleAdapterTest, AChipReadSendsItsTimeOnThe12HourClockAndAnEmptyAmountAsAnEnquiry) {
  identify(8);
  runtime.advance(13h);  // the virtual day starts at midnight: past 1 p.m. now
  swiper->waitForSwipe("", "42", "");
  runtime.advance(1s);
  auto reads = commandsOf(0x02, 0xA0);
  ASSERT_EQ(reads.size(), 1u);
  const auto& d = reads[0].record.data;
  // mode 1, control 22 3B 00 00, the record's own date and time (the clock's), key indexes.
  EXPECT_EQ(hexLower(Bytes(d).first(5)), "01223b0000");
  std::string dateTime = hexLower(Bytes(d).subspan(5, 7));
  std::string block = hexLower(d);
  std::string time = dateTime.substr(8, 6);
  ASSERT_GE(time.substr(0, 2), "13");
  // The transaction data carries the time on the 12-hour clock: past 1 p.m. the hour is
  // 01 and up.
  const int hour = std::stoi(time.substr(0, 2)) - 12;
  const std::string twelveHour = (hour < 10 ? "0" : "") + std::to_string(hour) + time.substr(2);
  EXPECT_NE(block.find("9f2103" + twelveHour), std::string::npos) << block;
  EXPECT_NE(block.find("9c0131"), std::string::npos) << block;
}

TEST_F(BleAdapterTest, ResultCodesEndTheRequestIncludingThoseWithoutAText) {
  identify(9);
  struct Case {
    std::uint8_t status;
    std::string heard;
  };
  for (const auto& c : std::vector<Case>{{0x02, "showMessage PSAM卡认证失败"},
                                         {0x42, "showMessage "},
                                         {0x99, "showMessage "},
                                         {0xFC, "showMessage 操作失败"}}) {
    SCOPED_TRACE(int(c.status));
    reader().answer(0x03, 0x00, {{.status = c.status}});
    swiper->getCardNo();
    runtime.advance(2s);
    EXPECT_EQ(events->take(), std::vector<std::string>{c.heard});
  }
  // No answer at all.
  reader().answer(0x03, 0x00, {{.fault = sim::ReplyFault::NoAnswer}});
  swiper->getCardNo();
  runtime.advance(70s);
  EXPECT_EQ(events->take(), std::vector<std::string>{"onError -3 通信超时"});
}

TEST_F(BleAdapterTest, ALinkLostDuringARequestEndsIt) {
  identify(3);
  reader().setNotificationSizes({5});
  reader().setPieceInterval(100ms);
  reader().disconnectDuringNextReply(1);
  reader().answer(0x03, 0x00, {{.data = bytesOf("6228480000000001")}});
  swiper->getCardNo();
  runtime.advance(70s);
  EXPECT_EQ(events->take(), std::vector<std::string>{"showMessage 操作失败"});
}

// A link lost while the reader still counted as connected is asked who it is: no reader
// is there, told as a search that found none.
TEST_F(BleAdapterTest, ALinkLostWhileTheReaderIsIdentifiedIsNoReaderFound) {
  identify(12);
  reader().setNotificationSizes({5});
  reader().setPieceInterval(100ms);
  reader().disconnectDuringNextReply(1);
  swiper->searchBlueToothDevices();
  runtime.advance(20s);
  EXPECT_EQ(events->take(), std::vector<std::string>{"onError -3 未找到匹配的设备!"});
  EXPECT_EQ(commandsOf(0x09, 0x1B).size(), 2u);
}

TEST_F(BleAdapterTest, PrintingEndsOnceAndARefusedSlipIsReported) {
  identify(4);
  EXPECT_TRUE(swiper->hasPrinter());
  reader().answerOnce(0x0B, 0x01, {{.data = {0x22}}});
  reader().answerOnce(0x0B, 0x01, {{.data = {0x32}}});
  std::vector<std::string> lines(30, "01abcdefgh");
  swiper->print(lines);
  runtime.advance(5s);
  EXPECT_EQ(events->take(), std::vector<std::string>{"onPrintFinished"});
  EXPECT_EQ(commandsOf(0x0B, 0x01).size(), 2u);

  swiper->print({"01" + std::string(300, 'x')});
  runtime.drain();
  EXPECT_EQ(events->take(), std::vector<std::string>{"onError -21 操作失败"});
  swiper->print(std::vector<std::string>(80, "01" + std::string(30, 'y')));
  runtime.drain();
  EXPECT_EQ(events->take(), std::vector<std::string>{"onError -21 操作失败"});

  // The reader asks for a packet the slip does not have: the slip is not printed, and
  // the print ends saying so, once.
  reader().answerOnce(0x0B, 0x01, {{.data = {0x02}}});
  swiper->print(lines);
  runtime.advance(5s);
  EXPECT_EQ(events->take(), std::vector<std::string>{"showMessage 操作失败"});
  runtime.advance(60s);
  EXPECT_EQ(events->take(), std::vector<std::string>{});
}

TEST_F(BleAdapterTest, ACardRecordTooLongForItsLengthByteIsRefused) {
  identify(12);
  swiper->setTarnWelSwipeMethod(kReadModePayment);
  // 300 bytes of enciphered tracks: the record's one length byte cannot hold its length.
  const std::string tracks(600, 'A');
  swiper->onDecodeCompleted("", "", tracks, 100, 100, 100, "", "6228480000000001", "", "2812", "", "", "", 0,
                            "", "", "");
  runtime.drain();
  EXPECT_EQ(events->take(), std::vector<std::string>{"showMessage 接收数据的格式错误"});
}

TEST_F(BleAdapterTest, TheIssuersAnswerGoesBackWithBothResponseCodeBytesAndARefusalIsReported) {
  identify(8);
  swiper->setIsICType(true);
  reader().answer(0x09, 0x23, {{.data = {0x00, 0x00}}});
  swiper->setTarnWelSwipeMethod(kReadModeSecondIssuance);
  swiper->secondIssuance("910a0102030405060708", "0005");
  runtime.advance(2s);
  EXPECT_EQ(events->take(), std::vector<std::string>{"onICResponse"});
  auto sent = commandsOf(0x09, 0x23);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(hexLower(Bytes(sent[0].record.data).first(2)), "3035");

  for (std::uint8_t refusal : {0x86, 0xF2, 0xFC}) {
    reader().answer(0x09, 0x23, {{.status = refusal}});
    swiper->setTarnWelSwipeMethod(kReadModeSecondIssuance);
    swiper->secondIssuance("910a0102030405060708", "0000");
    runtime.advance(2s);
    EXPECT_EQ(events->take(), std::vector<std::string>{"onError -20 操作失败"});
  }
  // A stripe card has no issuer data to take.
  swiper->setIsICType(false);
  swiper->setTarnWelSwipeMethod(kReadModeSecondIssuance);
  swiper->secondIssuance("910a", "0000");
  runtime.drain();
  EXPECT_EQ(events->take(), std::vector<std::string>{"onICResponse"});
}

TEST_F(BleAdapterTest, KeysAndApplicationsLoadPageByPage) {
  identify(8);
  defaults().setArray(kTWLSwiperParameterList, {"9f0605a000000333", "9f0605a000000334"});
  defaults().setArray(kTWLSwiperAidList, {"9f0607a0000003330101"});
  reader().answer(0x09, 0x22, {{.data = {0x00}}});
  swiper->startUpdateTerminalParameters();
  runtime.advance(5s);
  EXPECT_EQ(events->take(), (std::vector<std::string>{"onStartUpdateTerminalParameters", "onLoadParamProgress 33",
                                                      "onLoadParamProgress 66", "onLoadParamProgress 100",
                                                      "onUploadParamFinished"}));
  std::vector<std::string> pages;
  for (auto& c : commandsOf(0x09, 0x22)) pages.push_back(hexLower(Bytes(c.record.data).first(2)));
  EXPECT_EQ(pages, (std::vector<std::string>{"0000", "0001", "0100"}));

  defaults().remove(kTWLSwiperParameterList);
  defaults().remove(kTWLSwiperAidList);
  swiper->startUpdateTerminalParameters();
  runtime.advance(1s);
  EXPECT_EQ(events->take(), (std::vector<std::string>{"onStartUpdateTerminalParameters", "onUploadParamFinished"}));
}

// A page the reader refuses, or leaves unanswered, ends the load as a failure: the
// load is never reported finished, no later page goes out, and a late answer moves
// nothing on.
TEST_F(BleAdapterTest, ALoadThatFailsAtAPageEndsThere) {
  identify(8);
  defaults().setArray(kTWLSwiperParameterList, {"9f0605a000000333", "9f0605a000000334"});
  defaults().setArray(kTWLSwiperAidList, {"9f0607a0000003330101"});
  struct Case {
    const char* name;
    ReaderReply answer;
    std::string heard;
  };
  const std::vector<Case> cases{
      {"command failed", {.status = 0xFC}, "onError 252 命令失败"},
      {"command not known", {.status = 0xF2}, "onError 242 不识别的子命令"},
      {"chip failure", {.status = 0x86}, "onError 252 命令失败"},
      {"no answer", {.fault = sim::ReplyFault::NoAnswer}, "onError -3 通信超时"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t sent = commandsOf(0x09, 0x22).size();
    reader().answer(0x09, 0x22, {c.answer});
    swiper->startUpdateTerminalParameters();
    runtime.advance(15s);
    EXPECT_EQ(events->take(), (std::vector<std::string>{"onStartUpdateTerminalParameters", c.heard}));
    EXPECT_EQ(commandsOf(0x09, 0x22).size(), sent + 1);
    swiper->onLoadParam("01");
    runtime.advance(15s);
    EXPECT_EQ(events->take(), std::vector<std::string>{});
    EXPECT_EQ(commandsOf(0x09, 0x22).size(), sent + 1);
  }
  // The next load starts again from the first page.
  reader().answer(0x09, 0x22, {{.data = {0x00}}});
  const std::size_t sent = commandsOf(0x09, 0x22).size();
  swiper->startUpdateTerminalParameters();
  runtime.advance(5s);
  EXPECT_EQ(events->take().back(), "onUploadParamFinished");
  std::vector<std::string> pages;
  auto all = commandsOf(0x09, 0x22);
  for (std::size_t i = sent; i < all.size(); ++i) pages.push_back(hexLower(Bytes(all[i].record.data).first(2)));
  EXPECT_EQ(pages, (std::vector<std::string>{"0000", "0001", "0100"}));
}

// Status 81 to a payment read: the stripe readers' control operation reports it as the
// reader's own time-out, which the session passes on as one ("超时"); the chip readers'
// transaction start passes it to the result codes ("操作失败").
TEST_F(BleAdapterTest, StatusEightyOneToAPaymentReadIsToldByTheCommandThatGotIt) {
  const std::pair<int, const char*> cases[] = {{3, "showMessage 超时"}, {4, "showMessage 超时"},
                                               {9, "showMessage 操作失败"}, {8, "showMessage 操作失败"}};
  for (const auto& [kind, heard] : cases) {
    SCOPED_TRACE(kind);
    // A new reader for each kind, as in the identification test.
    radio->remove(radio->peripherals().front());
    runtime.advance(3s);
    events->take();
    hosted.clear();
    tap = host();
    session().setDeviceKind(-1);
    defaults().remove(kTWLDefaultBlueToothDevice);
    identify(kind);
    reader().answer(0x02, 0x93, {{.status = 0x81}});
    reader().answer(0x02, 0xA0, {{.status = 0x81}});
    swiper->waitForSwipe("2025010200000042", "1000001", "1234");
    runtime.advance(2s);
    EXPECT_EQ(events->take(), std::vector<std::string>{heard});
  }
}

}  // namespace
}  // namespace reader::testing
