// The Bluetooth adapter against the simulated Bluetooth reader playing each Bluetooth
// reader kind: identification, card reads, the PIN of keypad readers, the issuer's data
// back to a chip card, and slips on printer kinds.
#include "BleFixture.h"
#include "../ShippedKeys.h"

#include "kit/core/Defaults.h"
#include "reader/adapters/CZidizBlueToothSwiper.h"
#include "sim/payment/CardRecords.h"
#include "sim/reader/ReaderKinds.h"

#include <tuple>

namespace reader::testing {
namespace {

// Drives the Bluetooth adapter against a simulated reader that takes on one reader kind per test
// parameter. The delegate turns the adapter's callbacks into text lines, and a test makes a call,
// advances the virtual clock and compares the drained lines with an exact list, so an extra event
// fails it as surely as a missing one. The fixture's set-up searches, opens and drains first, so a
// test body starts with an identified reader and no pending lines. Expectations that differ
// between kinds are taken from the simulated kind itself, which lets one body serve them all.
class KindDelegate final : public CSwiperDelegate {
public:
  void showMessage(const std::string& text) override { lines.push_back("showMessage " + text); }
  void onError(int code, const std::string& message) override {
    lines.push_back("onError " + std::to_string(code) + " " + message);
  }
  void onSwipeCardCompleted(const std::string& card) override { lines.push_back("card " + card); }
  void onSwipeCardCompleted(const std::string& cardInfo, const std::string& icData, const std::string& cardType,
                            const std::string& serialNum) override {
    data = {cardInfo, icData, cardType, serialNum};
    lines.push_back("read " + cardType);
  }
  void onPrintFinished() override { lines.push_back("printed"); }
  void onGetKsnCompleted() override { lines.push_back("ksn"); }
  void onBlueToothSearchCompleted(const std::vector<std::string>&) override { lines.push_back("offered"); }
  void onBlueToothDiscoverCompleted() override { lines.push_back("identified"); }
  void onICResponse() override { lines.push_back("issuer data taken"); }
  // Dropped on purpose from the record: a line for it would upset the exact comparisons.
  void showICMessage(const std::string&) override {}
  // Hands over the lines and leaves the list empty, so the next comparison covers only what came
  // after this call. The card data is not reset.
  std::vector<std::string> take() { return std::exchange(lines, {}); }
  std::vector<std::string> lines;
  // Written only by the four-string card callback, so it keeps the previous read's strings until
  // another such read completes.
  CardData data;
};

class BleKindsTest : public BleFixture, public ::testing::WithParamInterface<int> {
protected:
  std::shared_ptr<TransmitTap> tap;
  // GetParam() may be used in a member initialiser because GoogleTest sets the parameter before it
  // constructs the fixture.
  std::shared_ptr<sim::ReaderKind> kind = sim::ReaderKind::make(GetParam());
  std::shared_ptr<KindDelegate> events = std::make_shared<KindDelegate>();
  std::shared_ptr<CZidizBlueToothSwiper> swiper;

  // The order matters: the kind is attached before the search, and the delegate is set before any
  // call whose events are awaited. The ASSERTs are fatal, and GoogleTest skips the test body after
  // a fatal failure here, so no test runs on a reader that was not opened.
  void SetUp() override {
    tap = host();
    ASSERT_TRUE(kind->attach(*tap->reader));
    storeReaderKind(3);  // as the front end writes before it tries the adapter
    swiper = CZidizBlueToothSwiper::create(context.getInstance());
    swiper->setDelegate(events);
    swiper->searchBlueToothDevices();
    runtime.advance(5s);
    ASSERT_EQ(events->take(), std::vector<std::string>{"offered"});
    swiper->openDevice("0");
    runtime.advance(5s);
    ASSERT_EQ(events->take(), std::vector<std::string>{"identified"});
  }

  // A payment read of the card; the four strings.
  CardData pay(const sim::TestCard& card, const std::string& cash = "1000") {
    kind->present(card);
    swiper->waitForSwipe("2025010200000042", "17", cash);
    runtime.advance(5s);
    // The expected text is built from the delivered data, so this proves that exactly one read was
    // reported, not which card type it had; callers check cardType themselves. The check is not
    // fatal: if no read arrives, the strings returned are those of the read before, or empty ones.
    EXPECT_EQ(events->take(), std::vector<std::string>{"read " + events->data.cardType});
    return events->data;
  }
};

TEST_P(BleKindsTest, IsIdentifiedAsItsKind) {
  // Set-up stored 3, so for kinds 4, 8, 9 and 12 this holds only if the stored value has been
  // replaced since.
  EXPECT_EQ(storedReaderKind(), GetParam());
  EXPECT_FALSE(runtime.defaults().string(kTWLCurrentPsamID).empty());
  EXPECT_EQ(runtime.defaults().string(kTWLDefaultBlueToothDevice), "VEDO-SIM-0001");
  EXPECT_EQ(swiper->hasKeyboard(), kind->hasKeypad());
  EXPECT_EQ(swiper->isICSwiper(), kind->readsChips());
  EXPECT_EQ(swiper->hasPrinter(), kind->hasPrinter());
}

TEST_P(BleKindsTest, AnswersTheKsnRequest) {
  swiper->getKSN();
  runtime.advance(5s);
  EXPECT_EQ(events->take(), std::vector<std::string>{"ksn"});
}

TEST_P(BleKindsTest, ReadsTheCardNumber) {
  kind->present(sim::magneticTestCard());
  swiper->getCardNo();
  runtime.advance(5s);
  // The card number alone arrives through the one-string callback, so the line starts with "card"
  // and the four-string data stays untouched.
  EXPECT_EQ(events->take(), std::vector<std::string>{"card " + sim::magneticTestCard().pan});
}

TEST_P(BleKindsTest, ReadsAMagneticStripeCardForAPayment) {
  auto data = pay(sim::magneticTestCard());
  EXPECT_EQ(data.icData, "");
  // A stripe card gives "10" on a kind that reads chips and "00" on one that does not; a chip card
  // gives "11".
  EXPECT_EQ(data.cardType, kind->readsChips() ? "10" : "00");
  EXPECT_FALSE(swiper->isICCardType());
  // Fatal, because the lines below index the first element.
  ASSERT_EQ(kind->cardReads().size(), 1u);
  // The trace number went out as three BCD bytes.
  EXPECT_EQ(hexLower(kind->cardReads()[0].random), "000017");
  EXPECT_EQ(kind->cardReads()[0].cash, "1000");
  if (kind->hasKeypad()) {
    // The PIN typed on the reader's keypad travels in the card record.
    EXPECT_NE(data.cardInfo.find(hexUpper(kind->encipheredPinBlock())), std::string::npos) << data.cardInfo;
  }
}

TEST_P(BleKindsTest, ThePaymentServiceFindsTheCardAndTheKeypadPinInTheRecord) {
  const sim::TestCard& card = sim::testCards()[2];
  // Must come before the read, since the PIN is looked for in the record that this read produces.
  kind->setTypedPin(card.pin);
  auto data = pay(card);
  // Compares addresses, not contents: the lookup has to return the very element of the test card
  // list.
  EXPECT_EQ(sim::payment::cardInRecord(data.cardInfo), &card) << data.cardInfo;
  EXPECT_EQ(sim::payment::recordCarriesPin(data.cardInfo, card, card.pin), kind->hasKeypad());
  // A counter-check with another PIN, so that a check accepting just anything would fail. It
  // relies on the card's own PIN not being 123456.
  EXPECT_FALSE(sim::payment::recordCarriesPin(data.cardInfo, card, "123456"));
  if (kind->readsChips()) {
    auto chip = pay(sim::testCards()[3], "1000");
    EXPECT_EQ(sim::payment::cardInRecord(chip.cardInfo), &sim::testCards()[3]) << chip.cardInfo;
  }
}

using BleChipKindsTest = BleKindsTest;

// The alias gives these tests a suite name of their own on the same fixture, so they can be
// instantiated for fewer kinds.
TEST_P(BleChipKindsTest, ReadsAChipCardWithItsEmvDataAndTakesTheIssuersAnswer) {
  auto data = pay(sim::chipTestCard(), "");
  EXPECT_EQ(data.cardType, "11");
  EXPECT_FALSE(data.icData.empty());
  EXPECT_EQ(data.serialNum.size(), 3u);
  EXPECT_TRUE(swiper->isICCardType());
  ASSERT_EQ(kind->cardReads().size(), 1u);
  EXPECT_EQ(kind->cardReads()[0].type, "31");  // no amount: an enquiry
  EXPECT_EQ(kind->cardReads()[0].time.size(), 6u);
  if (kind->hasKeypad()) {
    EXPECT_NE(data.cardInfo.find(hexUpper(kind->encipheredPinBlock())), std::string::npos) << data.cardInfo;
  }

  swiper->setTarnWelSwipeMethod(kReadModeSecondIssuance);

  // As tag, length and value: tag 91, length 0a, then ten bytes, 01 to 08 and 30 30; the byte 72
  // is left over after them.
  swiper->secondIssuance("910a0102030405060708303072", "0000");
  runtime.advance(5s);
  EXPECT_EQ(events->take(), std::vector<std::string>{"issuer data taken"});
  ASSERT_EQ(kind->issuerData().size(), 1u);
  EXPECT_EQ(hexLower(kind->issuerData()[0].responseCode), "3030");

  // The same issuer data is sent again without a new card read; the refusal must surface as the
  // single error line, with no "issuer data taken" beside it.
  kind->refuseIssuerData();
  swiper->setTarnWelSwipeMethod(kReadModeSecondIssuance);
  swiper->secondIssuance("910a0102030405060708303072", "0005");
  runtime.advance(5s);
  EXPECT_EQ(events->take(), std::vector<std::string>{"onError -20 操作失败"});
}

// The reader holds no CA keys: the default key update loads the built-in ones, index 03
// as page 0 and index 02 as page 1, ending on the reader's answer 02; the chip read then
// goes on as usual.
TEST_P(BleChipKindsTest, DefaultKeyUpdateLoadsIndex03ThenIndex02AndTheReadGoesOn) {
  auto session = context.getInstance();
  session->setCaPublicKeys(shippedCaPublicKeys());
  // Starts from no pages, so the list compared below holds only what this update wrote.
  ASSERT_TRUE(kind->parameterPages().empty());
  ASSERT_EQ(session->publickeyRepair(), 0);
  runtime.advance(5s);
  std::vector<std::tuple<int, int, std::string>> pages;
  // Each page becomes (type, page number, key index), with the index found from the page's own
  // data; this checks both which key was sent and its place in the order.
  for (const auto& p : kind->parameterPages()) pages.emplace_back(p.type, p.page, caKeyIndexOf(hexLower(p.data)));
  EXPECT_EQ(pages, (std::vector<std::tuple<int, int, std::string>>{{0, 0, "03"}, {0, 1, "02"}}));
  // The update is silent towards the delegate. An event left here would also break the payment
  // read below, which expects a single line.
  EXPECT_TRUE(events->take().empty());

  auto data = pay(sim::chipTestCard(), "");
  EXPECT_EQ(data.cardType, "11");
  EXPECT_FALSE(data.icData.empty());
}

TEST_P(BleKindsTest, PrintsASlipOnPrinterKinds) {
  std::vector<std::string> lines;
  // Each line starts with a two-digit number, zero-padded below 10: i = 7 gives "07商户名称 TARNWEL
  // 7".
  for (int i = 1; i <= 25; ++i) lines.push_back((i < 10 ? "0" : "") + std::to_string(i) + "商户名称 TARNWEL " + std::to_string(i));
  swiper->print(lines);
  runtime.advance(10s);
  if (kind->hasPrinter()) {
    EXPECT_EQ(events->take(), std::vector<std::string>{"printed"});
    ASSERT_FALSE(kind->slips().empty());
    // All 25 lines must come back in one slip, unchanged and in order.
    EXPECT_EQ(kind->slips().front(), lines);
    // The last packet goes out unanswered: no time-out of it follows.
    runtime.advance(60s);
    EXPECT_TRUE(events->take().empty());
  } else {
    EXPECT_EQ(events->take(), std::vector<std::string>{"showMessage "});  // no printer: no text
  }
}

// Ends test names in the kind, such as "kind9", instead of GoogleTest's default running index, so
// a failure shows which reader it concerns.
auto kindName = [](const ::testing::TestParamInfo<int>& info) { return "kind" + std::to_string(info.param); };
INSTANTIATE_TEST_SUITE_P(BluetoothKinds, BleKindsTest, ::testing::Values(3, 4, 8, 9, 12), kindName);
// Kinds listed here run both suites, so a new chip-reading kind belongs in both lists.
INSTANTIATE_TEST_SUITE_P(BluetoothChipKinds, BleChipKindsTest, ::testing::Values(8, 9, 12), kindName);

}  // namespace
}  // namespace reader::testing
