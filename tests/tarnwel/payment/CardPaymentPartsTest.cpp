// The card-payment screen's parts on their own: the PIN pad, the printed slip's lines,
// the chip-key lists of the service's reply, and how the prompts look.
#include "CardPayPhone.h"

#include "kit/ui/Button.h"
#include "tarnwel/payment/TWLCardPromptViews.h"
#include "tarnwel/payment/TWLSalesSlip.h"
#include "tarnwel/payment/TWLSwiperParameters.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace tarnwel {
namespace {

using ::testing::ElementsAre;
using testing::ScreenApp;

// --- The PIN pad -------------------------------------------------------------------------

TEST(PasswordPadTest, TakesSixDigitsOneDotEachAndConfirmsOnlyThen) {
  ScreenApp app;
  // The amount is in fen: 123456 appears on the pad as ￥1234.56.
  auto pad = TWLPasswordPadView::make(123456);
  // Every confirmation is collected, so the check at the end also proves that the tap made with
  // five digits confirmed nothing.
  std::vector<std::string> confirmed;
  pad->onConfirm = [&](const std::string& pin) { confirmed.push_back(pin); };
  app.ui.window()->overlay()->addSubview(pad);
  pad->beginEntry();
  kit::TextField& field = *pad->passwordTextField();
  EXPECT_TRUE(field.isFirstResponder());
  EXPECT_EQ(field.keyboardKind(), kit::KeyboardKind::NumberPad);
  EXPECT_TRUE(field.isSecureTextEntry());
  ASSERT_TRUE(app.driver.findText("您本次支付的金额为￥1234.56"));
  EXPECT_FALSE(pad->confirmButton()->isEnabled());

  EXPECT_TRUE(app.driver.type(field, "12345"));
  EXPECT_EQ(pad->dotCount(), 5u);
  EXPECT_FALSE(pad->confirmButton()->isEnabled());
  // The driver reports whether the tap took effect; with five digits the button is disabled, so
  // the tap must come back false.
  EXPECT_FALSE(app.driver.tap(*pad->confirmButton()));
  // Typing appends to what the field holds, so 12345 and 6 make the full six digits.
  EXPECT_TRUE(app.driver.type(field, "6"));
  EXPECT_TRUE(pad->confirmButton()->isEnabled());
  // The dots sit one after the other in the field's picture.
  EXPECT_EQ(pad->dots()[5]->frame(), (kit::Rect{15 + 38 * 5, 15, 9, 9}));
  EXPECT_FALSE(app.driver.type(field, "7"));  // a seventh digit is refused
  EXPECT_EQ(field.text(), "123456");

  // The button has to follow the count downwards too: a PIN shortened after it was complete can no
  // longer be confirmed.
  EXPECT_TRUE(app.driver.deleteBackward(field));
  EXPECT_EQ(pad->dotCount(), 5u);
  EXPECT_FALSE(pad->confirmButton()->isEnabled());
  EXPECT_FALSE(app.driver.type(field, "a"));  // digits only
  // The paste is refused whole, not cut to fit. Had its first digit gone in, the 9 typed next
  // would be the seventh and the PIN would end in 1.
  EXPECT_FALSE(app.driver.paste(field, "12"));  // would make seven
  EXPECT_TRUE(app.driver.type(field, "9"));
  EXPECT_TRUE(app.driver.tap(*pad->confirmButton()));
  // Exactly one entry, holding the text at the moment of the tap: 12345 left after the deletion,
  // then 9.
  EXPECT_THAT(confirmed, ElementsAre("123459"));
}

TEST(PasswordPadTest, ShowsTheAmountInYuanFromFen) {
  EXPECT_EQ(TWLPasswordPadView::amountText(1), "您本次支付的金额为￥0.01");
  EXPECT_EQ(TWLPasswordPadView::amountText(123456), "您本次支付的金额为￥1234.56");
  EXPECT_EQ(TWLPasswordPadView::amountText(0), "您本次支付的金额为￥0.00");
  ScreenApp app;
  // No amount is different from an amount of zero: zero prints ￥0.00, while nullopt leaves the
  // whole amount line out.
  auto pad = TWLPasswordPadView::make(std::nullopt);
  app.ui.window()->overlay()->addSubview(pad);
  EXPECT_FALSE(app.driver.findText("您本次支付的金额为", kit::TextMatch::Containing));
  // Finding the title shows that the pad is up, so the missing amount line above is not merely a
  // missing pad.
  EXPECT_TRUE(app.driver.findText(TWLPasswordPadView::kTitle));
}

// --- The slip --------------------------------------------------------------------------

Dictionary slipRecord() {
  // Each value is a caption and a text joined by a bar, and the amount's text is in fen. tradeType
  // and tradeType2 share one caption because the slip prints them as a single line.
  return {{"hostMerchantName", "商户名称|商品收款"},
          {"acqMerchantId", "商户编号|898310058120001"},
          {"acqTermId", "终端编号|10000001"},
          {"operatorNum", "操作员号|01"},
          {"account", "卡号|622588******9012"},
          {"bankName", "发卡行|招商银行"},
          {"acqBranchName", "收单行|模拟收单行"},
          {"tradeType", "交易类型|消费"},
          {"tradeType2", "交易类型|消费(SALE)"},
          {"valid", "有效期|2028/12"},
          {"batchNo", "批次号|000001"},
          {"hostLogNo", "凭证号|000007"},
          {"hostAuthCode", "授权码|159837"},
          {"date", "日期/时间|2026/01/15 10:00:00"},
          {"orderId", "订单号|20260115000007"},
          {"hostRefNo", "参考号|100000000007"},
          {"amount", "金额|12345"}};
}

TEST(SalesSlipTest, LinesOfTheSlip) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> changes;
    size_t lineCount;
    std::vector<std::pair<size_t, std::string>> lines;  // index, line
  };
  // The 25 lines are two headings of three lines each, sixteen lines of fields (indexes 6 to 21)
  // and three closing lines. The record has seventeen fields, but the two trade types make one
  // line. A case lists only the lines it is about; the others are not compared.
  const Case cases[] = {
      {"the whole slip",
       {},
       25,
       {{0, "11       中国银联POS签购单"},
        {1, "11商户存根             请妥善保管"},
        {2, "11"},
        {3, "12       中国银联POS签购单"},
        {4, "12持卡人存根           请妥善保管"},
        {5, "12"},
        {6, "00商户名称 商品收款"},
        {10, "00卡号 622588******9012"},
        {13, "00交易类型 消费(SALE)"},  // the caption of tradeType, the value of tradeType2
        {19, "00订单号 20260115000007"},
        {21, "00金额 RMB:123.45"},
        {22, "21持卡人签名"},
        {23, "21"},
        {24, "22"}}},
      {"a field without a caption separator", {{"bankName", "招商银行"}}, 25, {{11, "00招商银行 "}}},
      {"a value with a comma",
       {{"hostMerchantName", "商户名称|商品,收款"}},
       25,
       {{6, "00商户名称 商品，收款"}, {7, "00商户编号 898310058120001"}}},
      {"a caption with commas", {{"hostLogNo", "流水,号,|000007"}}, 25, {{16, "00流水，号， 000007"}}},
      {"an amount of one fen", {{"amount", "金额|1"}}, 25, {{21, "00金额 RMB:0.01"}}},
  };
  testing::TestApp app;  // the slip record reads the signed-in user's name
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a fresh record, so one case's changes do not leak into the next.
    Dictionary record = slipRecord();
    for (const auto& [key, value] : c.changes) record[key] = value;
    // A field line is "00", the caption, a space and the value. Text without a bar counts as the
    // caption, which leaves a trailing space. ASCII commas become full-width ones in captions and
    // values alike.
    std::vector<std::string> lines = salesSlipLines(TWLModelTransaction::transactionWithInfo(record));
    // This has to be fatal: the loop below indexes the lines directly, up to 24, and a shorter
    // slip would be read past its end.
    ASSERT_EQ(lines.size(), c.lineCount);
    for (const auto& [index, line] : c.lines) EXPECT_EQ(lines[index], line) << index;
  }
}

// --- The chip-key lists ------------------------------------------------------------------

TEST(SwiperParametersTest, KeyListsFromTheServicesReply) {
  auto two = TWLSwiperParameters::fromReplyData(
      R"({"resultBean":[{"rid":"A000000333","keyIndex":"01","icKeys":"ABCD"},)"
      R"({"rid":"A000000333","keyIndex":"02","icKeys":"EF"}],"resultAic":["9F0608A000000333010101"]})");
  ASSERT_TRUE(two);
  // A key entry is "31" followed by rid, keyIndex and icKeys: A000000333, 01 and ABCD give
  // 31A00000033301ABCD. The service's order is kept.
  EXPECT_THAT(two->keys, ElementsAre("31A00000033301ABCD", "31A00000033302EF"));
  EXPECT_EQ(two->applications, nlohmann::json::array({"9F0608A000000333010101"}));

  // Without a usable key list the whole reply is refused, even when the applications are present.
  // A keyIndex sent as a number instead of a string is enough for that.
  const char* none[] = {
      R"({"resultBean":[],"resultAic":["9F06"]})",
      R"({"resultAic":["9F06"]})",
      R"({"resultBean":[{"rid":"A000000333","keyIndex":1,"icKeys":"AB"}]})",
      "not json",
      "",
  };
  for (const char* data : none) EXPECT_FALSE(TWLSwiperParameters::fromReplyData(data)) << data;
  // A reply's data nested far deeper than any service writes is not read (parsing it
  // whole would run out of stack).
  const std::string deep = R"({"resultBean":)" + std::string(100000, '[') + std::string(100000, ']') + "}";
  EXPECT_FALSE(TWLSwiperParameters::fromReplyData(deep));

  // Applications are optional, unlike keys: a missing resultAic gives an empty array and not a
  // refusal.
  auto noApplications = TWLSwiperParameters::fromReplyData(R"({"resultBean":[{"rid":"A","keyIndex":"B","icKeys":"C"}]})");
  ASSERT_TRUE(noApplications);
  EXPECT_EQ(noApplications->applications, nlohmann::json::array());
}

TEST(SwiperParametersTest, ProgressTextIsCutNotRounded) {
  // 0.999 tells cutting from rounding: 99.9 becomes 99. The float nearest 0.29 lies just below it,
  // so multiplied by 100 in double it would be cut to 28; a float product rounds to 29, the text
  // expected here. Progress above 1 is capped at 100%.
  const std::pair<double, const char*> cases[] = {
      {0, "已完成 0%"},     {0.999, "已完成 99%"},          {0.5, "已完成 50%"},
      {1, "已完成 100%"}, {static_cast<float>(0.29), "已完成 29%"}, {1.5, "已完成 100%"},
  };
  for (const auto& [progress, text] : cases) EXPECT_EQ(loadProgressText(progress), text) << progress;
}

// --- How the prompts look ----------------------------------------------------------------

std::string screenshotPath(const char* name) {
  // Creating a folder that already exists is no error, so each screenshot can ask for it.
  std::filesystem::create_directories(std::filesystem::path(TARNWEL_BUILD_DIR) / "screenshots");
  return std::string(TARNWEL_BUILD_DIR) + "/screenshots/" + name;
}

TEST(CardPayScreenshotTest, TheSwipePromptAndThePinPad) {
  testing::CardPayPhone phone;
  // A failed assertion inside plugReader leaves only that function, and the test carries on; the
  // fatal check on the prompt below is what stops it.
  phone.plugReader(0);
  auto screen = phone.open(phone.order(2000, false));
  // Waits up to 30 seconds of virtual time in steps of 0.1. drive() would not do here, since it
  // types the whole PIN and runs on past the views to be pictured.
  for (int i = 0; i < 300 && !screen->swipingView(); ++i) phone.app.advance(0.1);
  ASSERT_TRUE(screen->swipingView());
  // Over the whole window, the top bar included.
  EXPECT_EQ(screen->coverView()->frame(), (kit::Rect{0, 0, 320, 568}));
  EXPECT_EQ(screen->swipingView()->frame(), (kit::Rect{20, 120, 280, 280}));
  EXPECT_EQ(screen->swipingView()->readerLabel()->text(), TWLSwipePromptView::kOnDevice);
  EXPECT_EQ(screen->swipingView()->titleLabel()->text(), "");
  EXPECT_TRUE(phone.app.driver.saveScreenshot(screenshotPath("swipe_prompt.png")));

  for (int i = 0; i < 300 && !screen->inputPasswordView(); ++i) phone.app.advance(0.1);
  ASSERT_TRUE(screen->inputPasswordView());
  EXPECT_EQ(screen->inputPasswordView()->frame(), (kit::Rect{25, 100, 270, 190}));
  // Three digits leave the pad open and partly filled for the picture, as confirming takes six.
  EXPECT_TRUE(phone.app.driver.type(*screen->inputPasswordView()->passwordTextField(), "123"));
  EXPECT_TRUE(phone.app.driver.saveScreenshot(screenshotPath("pin_pad.png")));
}

TEST(CardPayPromptTest, ABluetoothReaderIsNamedAndTheChipPromptIsBuiltOnce) {
  ScreenApp app;
  kit::Runtime::current().defaults().setString(reader::kTWLDefaultBlueToothDevice, "VEDO-0042");
  auto stripe = TWLSwipePromptView::make(TWLSwipePromptView::Kind::Stripe, false, "VEDO-0042");
  EXPECT_EQ(stripe->titleLabel()->text(), "请使用刷卡器 :");
  EXPECT_EQ(stripe->readerLabel()->text(), "VEDO-0042");
  // Half of the prompt's width of 280 is 140, less 2 gives 138.
  EXPECT_EQ(stripe->readerLabel()->frame().x(), 138);  // 2 points into the title's half
  auto chip = TWLSwipePromptView::make(TWLSwipePromptView::Kind::Chip, true, "");
  EXPECT_EQ(chip->readerLabel()->text(), TWLSwipePromptView::kOnChipDevice);
  EXPECT_EQ(chip->frame(), (kit::Rect{20, 68, 280, 450}));

  // On the screen: shown twice (after a key load), built once.
  auto screen = std::make_shared<TWLSwipingCardViewController>();
  // The screen is never pushed on the stack; the prompt is shown by calling it directly.
  screen->showICSwipingView();
  auto first = screen->icSwipingView();
  screen->showICSwipingView();
  EXPECT_EQ(screen->icSwipingView(), first);
  // The pointer check alone would miss a second prompt left in the window, so the views are
  // counted as well.
  EXPECT_EQ(app.driver.findAll<TWLSwipePromptView>().size(), 1u);
  // After a prompt of the reader the cover no longer cancels.
  screen->showICMessage("请插卡");
  EXPECT_EQ(app.driver.toastText(), "请插卡");
  // The point (10, 10) lies outside the chip prompt, whose frame starts at (20, 68), so the tap
  // lands on the cover itself. It must be delivered, or the unchanged stage below would prove
  // nothing.
  ASSERT_TRUE(app.driver.tap(*screen->coverView(), {10, 10}));
  EXPECT_EQ(screen->stage(), TWLSwipingCardViewController::Stage::Created);
  // Removing the prompt has to take the cover with it.
  screen->removeSwipingView();
  EXPECT_TRUE(app.driver.findAll<TWLDimmedCover>().empty());
}

}  // namespace
}  // namespace tarnwel
