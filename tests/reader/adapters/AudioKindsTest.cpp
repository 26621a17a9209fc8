// Every audio reader kind through the real stack (front end, adapter, audio session,
// modems, the virtual jack) against the simulated reader of that kind: identification,
// a stripe read, a chip read with its EMV data, the PIN typed on the reader's keypad,
// the issuer's answer written back, and a printed slip.
#include "ReaderStack.h"
#include "../ShippedKeys.h"
#include "kit/core/NotificationCenter.h"
#include "reader/HexText.h"
#include "sim/payment/CardRecords.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <tuple>

namespace reader {
namespace {

using namespace std::chrono_literals;

using testing::Phone;
using Events = std::vector<std::string>;

const std::string kOrder = "0000000000001234";
const std::vector<std::uint8_t> kOrderBytes(kOrder.begin(), kOrder.end());

struct KindCase {
  int kind;
  // The card record's layout marker after a stripe read, and whether the adapter hands
  // up the record alone (the front end fills in empty chip data, card type and serial).
  const char* stripeMarker;
  bool recordOnly;
  const char* stripeCardType;
};

const KindCase kKinds[] = {
    {0, "FF", false, "00"}, {1, "FE", true, ""},     {2, "FD", true, ""},     {5, "FE", false, "00"},
    {6, "FE", false, "00"}, {7, "FF0000", false, "10"}, {10, "FE0000", false, "10"}, {11, "FE0000", false, "10"},
};

std::string upperHex(const std::vector<std::uint8_t>& bytes) { return hexUpper(bytes); }

class AudioKind : public ::testing::TestWithParam<KindCase> {
protected:
  void SetUp() override {
    phone.plugReader(GetParam().kind);
    phone.front->checkDevice();
    phone.runFor();
    ASSERT_EQ(phone.screen->events, Events{"identified"});
    phone.screen->events.clear();
  }

  void pay(const char* transLogNo = "1234567", const char* cash = "1500") {
    phone.front->waitForSwipe(kOrder, transLogNo, cash);
    phone.runFor();
  }

  Phone phone;
};

TEST_P(AudioKind, IsIdentifiedAsItsKind) {
  const int kind = GetParam().kind;
  EXPECT_EQ(phone.storedKind(), kind);
  EXPECT_EQ(phone.front->hasKeyboard(), phone.model->hasKeypad());
  EXPECT_EQ(phone.front->isICSwiper(), phone.model->readsChips());
  EXPECT_EQ(phone.front->hasPrinter(), phone.model->hasPrinter());
  // Chip readers leave their PSAM number for the key download.
  std::string psam = phone.defaults().string(kTWLCurrentPsamID);
  if (kind == 7) {
    EXPECT_EQ(psam, hexLower(phone.model->ksn()).substr(4));
  } else if (kind >= 5) {
    EXPECT_EQ(psam, hexLower(phone.model->psamNumber()));
  }
}

TEST_P(AudioKind, ReadsAStripeCardWithTheKeypadPin) {
  const KindCase& c = GetParam();
  phone.model->present(sim::magneticTestCard());
  pay();
  ASSERT_EQ(phone.screen->events, Events{"card"});
  const CardData& card = phone.screen->card;
  EXPECT_EQ(card.cardInfo.substr(0, std::string(c.stripeMarker).size()), c.stripeMarker);
  EXPECT_EQ(card.icData, "");
  EXPECT_EQ(card.cardType, c.stripeCardType);
  EXPECT_EQ(card.serialNum, "");
  EXPECT_FALSE(phone.front->isICType());
  // The PIN typed on the reader travels enciphered inside the card record.
  auto pin = phone.model->encipheredPinBlock();
  EXPECT_EQ(pin.empty(), !phone.model->hasKeypad());
  if (!pin.empty()) {
    EXPECT_NE(card.cardInfo.find(upperHex(pin)), std::string::npos);
  }

  // The reader got the last six digits of the trace number and the order number.
  ASSERT_EQ(phone.model->cardReads().size(), 1u);
  const sim::SimCardRead& read = phone.model->cardReads()[0];
  ASSERT_GE(read.random.size(), 3u);
  EXPECT_EQ(hexLower(Bytes(read.random).last(3)), "234567");
  EXPECT_EQ(read.appendData, kOrderBytes);
}

TEST(AudioReader, PullingTheReaderOutIsPostedWithTheAdapter) {
  Phone phone;
  phone.plugReader(0);
  phone.front->checkDevice();
  phone.runFor();
  std::vector<const void*> senders;
  kit::Runtime::current().notifications().addObserver(
      kDeviceUnPluggedNotification, nullptr, [&](const kit::Notification& n) { senders.push_back(n.object); });
  phone.audio->jack().unplug();
  phone.advance(1s);
  EXPECT_EQ(senders, std::vector<const void*>{phone.context.currentSwiper().get()});
}

// A read asked for on a mode-1 reader after it was pulled out is told once ("耳机没有插入"),
// although the session reports the missing reader both as a status and as an error.
using ModeOneKind = AudioKind;

TEST_P(ModeOneKind, ReadWithoutTheReaderIsToldOnce) {
  phone.audio->jack().unplug();
  phone.advance(1s);
  phone.screen->events.clear();
  pay();
  phone.advance(40s);
  EXPECT_EQ(phone.screen->events, Events{"showMessage 耳机没有插入"});
}

using ChipReaderKind = AudioKind;

TEST_P(ChipReaderKind, ReadsAChipCardWithItsEmvDataAndWritesTheIssuersAnswerBack) {
  const KindCase& c = GetParam();
  pay();
  ASSERT_EQ(phone.screen->events, Events{"card"});
  const CardData& card = phone.screen->card;
  EXPECT_EQ(card.cardInfo.substr(0, 6), c.stripeMarker);
  EXPECT_EQ(card.cardType, "11");
  EXPECT_EQ(card.serialNum, "001");
  EXPECT_TRUE(phone.front->isICType());
  // The EMV data runs from the cryptogram to the transaction counter; what follows the
  // counter is cut off.
  EXPECT_EQ(card.icData.substr(0, 6), "9f2608");
  ASSERT_GE(card.icData.size(), 14u);
  EXPECT_EQ(card.icData.substr(card.icData.size() - 14), "9f410400000001");
  EXPECT_NE(card.icData.find("9f0206000000001500"), std::string::npos);
  auto pin = phone.model->encipheredPinBlock();
  if (!pin.empty()) {
    EXPECT_NE(card.cardInfo.find(upperHex(pin)), std::string::npos);
  }

  // The transaction the reader was given: at 13:05:09 UTC (21:05:09 China time, the
  // phone's) the time on the 12-hour clock.
  const sim::SimCardRead& read = phone.model->cardReads().at(0);
  EXPECT_EQ(read.date, "20260314");
  EXPECT_EQ(read.time, "090509");
  EXPECT_EQ(read.type, "00");
  EXPECT_EQ(read.cash, "1500");
  EXPECT_EQ(hexLower(read.random), "234567");

  phone.screen->events.clear();
  phone.front->secondIssuance("910a1122334455667788", "0000");
  phone.runFor();
  EXPECT_EQ(phone.screen->events, Events{"icResponse"});
  ASSERT_EQ(phone.model->issuerData().size(), 1u);
  const sim::SimIssuerData& issuer = phone.model->issuerData()[0];
  EXPECT_EQ(issuer.responseCode, (std::vector<std::uint8_t>{'0', '0'}));
  EXPECT_EQ(hexLower(issuer.data), "910a1122334455667788");
  EXPECT_TRUE(issuer.accepted);
}

TEST_P(AudioKind, ThePaymentServiceFindsTheCardAndTheKeypadPinInTheRecord) {
  const sim::TestCard& card = sim::testCards()[2];
  phone.model->present(card);
  phone.model->setTypedPin(card.pin);
  pay();
  const std::string& record = phone.screen->card.cardInfo;
  EXPECT_EQ(sim::payment::cardInRecord(record), &card) << record;
  EXPECT_EQ(sim::payment::recordCarriesPin(record, card, card.pin), phone.model->hasKeypad());
  EXPECT_FALSE(sim::payment::recordCarriesPin(record, card, "123456"));
}

TEST_P(AudioKind, ReadsACardNumber) {
  phone.front->getCardNo();
  phone.runFor();
  ASSERT_EQ(phone.screen->events, Events{"card"});
  EXPECT_EQ(phone.screen->card, (CardData{phone.model->card().pan, "", "", ""}));
}

// The reader holds no CA keys: the default key update loads the built-in ones, index 03
// as page 0 and index 02 as page 1, and ends with the reader's answer 02; the chip read
// then goes on as usual.
TEST_P(ChipReaderKind, DefaultKeyUpdateLoadsIndex03ThenIndex02AndTheReadGoesOn) {
  vcom& session = phone.context.audio().getInstance();
  session.commands().setCaPublicKeys(testing::shippedCaPublicKeys());
  ASSERT_TRUE(phone.model->parameterPages().empty());
  session.StopRec();
  ASSERT_EQ(session.commands().publickeyRepair(), 0);
  session.StartRec();
  for (int step = 0; step < 600 && session.commands().state().icUpdate; ++step) phone.advance(100ms);
  EXPECT_FALSE(session.commands().state().icUpdate);
  EXPECT_EQ(session.commands().state().caKeyPage, 0);
  std::vector<std::tuple<int, int, std::string>> pages;
  for (const auto& p : phone.model->parameterPages()) pages.emplace_back(p.type, p.page, testing::caKeyIndexOf(hexLower(p.data)));
  EXPECT_EQ(pages, (std::vector<std::tuple<int, int, std::string>>{{0, 0, "03"}, {0, 1, "02"}}));
  EXPECT_TRUE(phone.screen->events.empty());

  pay();
  ASSERT_EQ(phone.screen->events, Events{"card"});
  EXPECT_EQ(phone.screen->card.cardType, "11");
}

TEST_P(ChipReaderKind, ChipCardRefusingTheIssuersAnswerIsReportedAsAFailure) {
  pay();
  phone.model->refuseIssuerData();
  phone.screen->events.clear();
  phone.front->secondIssuance("910a1122334455667788", "0000");
  phone.runFor();
  EXPECT_EQ(phone.screen->events, Events{"showMessage IC卡写回失败"});
  ASSERT_EQ(phone.model->issuerData().size(), 1u);
  EXPECT_FALSE(phone.model->issuerData()[0].accepted);
}

// A card read the reader answers with a failure ends in words, and nothing waits on:
// the chip card failing the read (86), the command failing (FC), a status with no
// card data (87).
TEST_P(ChipReaderKind, CardReadAnsweredWithAFailureEndsInWords) {
  const bool modeOne = GetParam().kind != 7;
  const struct {
    std::uint8_t status;
    std::string fourK, modeOne;
  } cases[] = {
      {0x86, "IC卡操作失败，请重新插卡！", "ic卡操作失败，请重新插卡"},
      {0xFC, "操作失败, 请重试!", "命令失败"},
      {0x87, "操作失败, 请重试!", "cmd exec error:135\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.status));
    phone.screen->events.clear();
    phone.model->failNextRead(c.status);
    pay();
    phone.advance(40s);
    EXPECT_EQ(phone.screen->events, Events{"showMessage " + (modeOne ? c.modeOne : c.fourK)});
  }
}

TEST_P(ChipReaderKind, ThePaymentServiceFindsTheChipCardInTheRecord) {
  phone.model->present(sim::testCards()[3]);
  pay();
  EXPECT_EQ(sim::payment::cardInRecord(phone.screen->card.cardInfo), &sim::testCards()[3]);
}

TEST_P(ChipReaderKind, StripeCardNeedsNoWriteBack) {
  phone.model->present(sim::magneticTestCard());
  pay();
  phone.screen->events.clear();
  phone.front->secondIssuance("910a1122334455667788", "0000");
  EXPECT_EQ(phone.screen->events, Events{"icResponse"});
  phone.runFor(0);
  EXPECT_TRUE(phone.model->issuerData().empty());
}

TEST_P(ChipReaderKind, LoadsKeysThenApplicationsOnePageAtATime) {
  phone.defaults().setArray(kTWLSwiperParameterList, {"9f0605a000000333", "9f0605a000000334"});
  phone.defaults().setArray(kTWLSwiperAidList, {"9f0608a000000333010101", "not hex", "9f0608a000000333010102"});
  phone.front->startUpdateTerminalParameters();
  phone.runFor(6);
  EXPECT_EQ(phone.screen->events,
            (Events{"loadStarted", "progress 0.2", "progress 0.4", "progress 0.6", "progress 1", "loadFinished"}));
  // The entry that is not hexadecimal text is passed over; the others go in order.
  std::vector<std::tuple<int, int, std::string>> pages;
  for (const auto& p : phone.model->parameterPages()) pages.emplace_back(p.type, p.page, hexLower(p.data));
  EXPECT_EQ(pages, (std::vector<std::tuple<int, int, std::string>>{{0, 0, "9f0605a000000333"},
                                                                   {0, 1, "9f0605a000000334"},
                                                                   {1, 0, "9f0608a000000333010101"},
                                                                   {1, 2, "9f0608a000000333010102"}}));
}

// A key page whose answer does not come ends the load in the reader's time-out report,
// and the page is not sent again: the next load starts from the first page.
TEST_P(ChipReaderKind, AKeyPageWithoutAnswerEndsTheLoadInWords) {
  phone.defaults().setArray(kTWLSwiperParameterList, {"9f0605a000000333", "9f0605a000000334"});
  phone.defaults().setArray(kTWLSwiperAidList, nlohmann::json::array());
  const std::size_t heard = phone.reader->commands().size();
  phone.reader->misbehave(sim::ReplyFault::NoAnswer);
  phone.front->startUpdateTerminalParameters();
  phone.runFor(2);
  phone.advance(10s);  // nothing more follows
  phone.reader->misbehave(sim::ReplyFault::None);
  EXPECT_EQ(phone.reader->commands().size(), heard + 1) << "the unanswered page went out once";
  ASSERT_EQ(phone.screen->events.size(), 2u);
  EXPECT_EQ(phone.screen->events[0], "loadStarted");
  EXPECT_EQ(phone.screen->events[1], "showMessage 读卡超时，请重试");

  phone.screen->events.clear();
  phone.front->startUpdateTerminalParameters();
  phone.runFor(4);
  EXPECT_EQ(phone.screen->events, (Events{"loadStarted", "progress 0.5", "progress 1", "loadFinished"}));
  EXPECT_EQ(phone.reader->commands().size(), heard + 3);
}

// A command that cannot go out (a key page too long for the link's frame, or too long
// for its record) sends nothing and could never be answered: the load ends in words at
// once instead of leaving the screen waiting.
TEST_P(ChipReaderKind, AKeyPageThatCannotBeSentEndsTheLoadInWords) {
  const std::size_t sizes[] = {1200, 2100};  // over the link's frame; over a record
  for (std::size_t size : sizes) {
    SCOPED_TRACE(size);
    phone.screen->events.clear();
    phone.defaults().setArray(kTWLSwiperParameterList, {std::string(size * 2, 'a')});
    phone.defaults().setArray(kTWLSwiperAidList, nlohmann::json::array());
    const std::size_t heard = phone.reader->commands().size();
    phone.front->startUpdateTerminalParameters();
    phone.runFor(2);
    EXPECT_EQ(phone.screen->events, (Events{"loadStarted", "showMessage 命令失败"}));
    phone.advance(10s);
    EXPECT_EQ(phone.screen->events.size(), 2u) << "nothing follows";
    EXPECT_EQ(phone.reader->commands().size(), heard);
  }
}

using PrinterKind = AudioKind;

TEST_P(PrinterKind, PrintsASlip) {
  std::vector<std::string> slip;
  for (int i = 1; i <= 25; ++i)
    slip.push_back((i < 10 ? "0" : "") + std::to_string(i) + "商户名称：模拟商户 No." + std::to_string(i));
  phone.front->print(slip);
  phone.runFor();
  EXPECT_EQ(phone.screen->events, Events{"printed"});
  // Printing is reported done once the last packet has gone out; the reader asks for
  // nothing after it, and no time-out of that packet follows.
  phone.advance(40s);
  EXPECT_EQ(phone.screen->events, Events{"printed"});
  phone.front->closeDevice();
  ASSERT_EQ(phone.model->slips().size(), 1u);
  EXPECT_EQ(phone.model->slips()[0], slip);
}

std::string kindName(const ::testing::TestParamInfo<KindCase>& info) { return "kind" + std::to_string(info.param.kind); }

TEST_P(PrinterKind, SlipTheSessionRefusesEndsInAFailure) {
  const std::vector<std::vector<std::string>> refused = {
      std::vector<std::string>(40, "01" + std::string(60, 'x')),  // over 1500 bytes
      {"01商户名称", "1"},                                         // a line too short for its code
  };
  for (const auto& slip : refused) {
    phone.screen->events.clear();
    phone.front->print(slip);
    phone.runFor();
    EXPECT_EQ(phone.screen->events, Events{"showMessage 打印失败"});
  }
  EXPECT_TRUE(phone.model->slips().empty());
}

// What a printer kind shows when the reader refuses a print packet: the audio mode-1
// reader says it failed; the FSK reader's own table has no text for it.
std::string refusedPrintShown(int kind) { return kind == 11 ? "showMessage 命令失败" : "showMessage "; }

TEST_P(PrinterKind, PrinterReportingAFailedCommandEndsThePrint) {
  phone.reader->answerOnce(0x0B, 0x01, {{.status = 0xFC}});
  phone.front->print({"01商户名称：模拟商户"});
  phone.runFor();
  EXPECT_EQ(phone.screen->events, Events{refusedPrintShown(GetParam().kind)});
}

TEST_P(PrinterKind, PrinterRefusingALaterPacketEndsThePrintInAFailure) {
  // Two lines that fill their blocks make three packets: the lines, then the empty last
  // block. The reader asks for the second and refuses it.
  phone.reader->answerOnce(0x0B, 0x01, {{.data = {0x23}}});
  phone.reader->answerOnce(0x0B, 0x01, {{.status = 0xFC}});
  const std::string line = "01" + std::string(198, 'x');
  phone.front->print({line, line});
  phone.runFor();
  EXPECT_EQ(phone.screen->events, Events{refusedPrintShown(GetParam().kind)});
}

INSTANTIATE_TEST_SUITE_P(, AudioKind, ::testing::ValuesIn(kKinds), kindName);
INSTANTIATE_TEST_SUITE_P(, ChipReaderKind, ::testing::Values(kKinds[5], kKinds[6], kKinds[7]), kindName);
INSTANTIATE_TEST_SUITE_P(, ModeOneKind, ::testing::Values(kKinds[3], kKinds[4], kKinds[6], kKinds[7]), kindName);
INSTANTIATE_TEST_SUITE_P(, PrinterKind, ::testing::Values(kKinds[2], kKinds[7]), kindName);

}  // namespace
}  // namespace reader
