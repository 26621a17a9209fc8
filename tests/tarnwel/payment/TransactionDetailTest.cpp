// A record's detail against the payment simulator: the rows each service's records
// show, the buttons under them, the electronic receipt of a signed card payment, a
// prepaid card's password and the progress of a withdrawal.
#include "kit/core/Dates.h"
#include "kit/ui/Gesture.h"
#include "tarnwel/controls/TWLCompletionButton.h"
#include "tarnwel/payment/TWLCollectionSignedPurchaseViewController.h"
#include "tarnwel/payment/TWLTransactionDetailViewController.h"
#include "tarnwel/payment/TWLTransactionListViewController.h"
#include "tarnwel/payment/TWLTransactionViewController.h"
#include "tarnwel/payment/TWLTransactionWithdrawalProgressViewController.h"

#include "RecordsTestSupport.h"

#include <nlohmann/json.hpp>

namespace tarnwel {
namespace {

using testing::Answer;
using testing::PaidOrder;
using testing::RecordsApp;

// The titles stand in the order of the kind numbers, so kSegments[kind] is the segment to tap for
// the list that listOfKind(kind) returns; reordering them would send openFirstRecord to the wrong
// list.
const char* const kSegments[] = {"收入", "支出", "提现", "便民"};

// Opens the records home on the kind's list and taps its first row.
std::shared_ptr<TWLTransactionDetailViewController> openFirstRecord(RecordsApp& records, int kind) {
  auto home = std::make_shared<TWLTransactionViewController>();
  records.stack->push(home, false);
  records.app.settle();
  // EXPECT rather than ASSERT here, because an ASSERT returns without a value and this helper has
  // to return one. A missed tap is recorded as a failure and the helper goes on.
  EXPECT_TRUE(records.app.driver.tapText(kSegments[kind]));
  records.app.settle();
  auto list = home->listOfKind(kind);
  // Null tells the caller that the list was not made or holds no rows; tapping row 0 of an empty
  // list would prove nothing. Callers check the result with ASSERT_TRUE before they use it.
  if (!list || list->cellData().empty()) return nullptr;
  EXPECT_TRUE(records.app.driver.selectRow(*list->tableView(), {0, 0}));
  records.app.settle();
  // The cast gives null as well when the tap left some other screen on top.
  return std::dynamic_pointer_cast<TWLTransactionDetailViewController>(records.stack->topScreen());
}

// The caption and value labels on the panel, as "caption=value".
std::vector<std::string> shownRows(TWLTransactionDetailViewController& detail) {
  std::vector<std::string> rows;
  std::vector<std::string> texts;
  // Other subviews, such as the closing line, fail the cast and are left out. The labels have to
  // come in the order caption, value, caption, value, since the pairing below goes by position
  // alone.
  for (const auto& view : detail.scrollView()->subviews())
    if (auto label = std::dynamic_pointer_cast<kit::Label>(view)) texts.push_back(label->text());
  // Texts {"手续费", "0.00"} become the one row "手续费=0.00". Testing i + 1 against the size leaves out
  // a last caption without a value and also copes with a panel that has no labels, where size() -
  // 1 would wrap around.
  for (size_t i = 0; i + 1 < texts.size(); i += 2) rows.push_back(texts[i] + "=" + texts[i + 1]);
  return rows;
}

std::vector<std::string> buttonTitles(TWLTransactionDetailViewController& detail) {
  std::vector<std::string> titles;
  for (const auto& button : detail.buttons()) titles.push_back(button->title());
  return titles;
}

// Replaces each occurrence of the mark. The search goes on behind the inserted text, so a
// replacement that itself contains the mark is not expanded again. The mark must not be empty, as
// an empty one is found at every position and the loop would not end.
std::string replaced(std::string text, const std::string& mark, const std::string& by) {
  for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + by.size()))
    text.replace(at, mark.size(), by);
  return text;
}

class TransactionDetailTest : public ::testing::Test {
protected:
  // A fatal failure in SetUp keeps the test body from running, so the tests below can count on a
  // signed-in user.
  void SetUp() override { ASSERT_TRUE(records.signIn()); }
  RecordsApp records;
};

// A plain TEST without the fixture, because each case signs in to an app of its own.
TEST(TransactionDetailRowsTest, EachServiceShowsItsFieldsInItsOrderAndForm) {
  enum class Pay { Balance, Card };
  struct Case {
    const char* merchantId;
    Pay pay;
    // Amounts go in as hundredths: 3000 shows as 30.00. The case of 123456 shows that 交易金额 is
    // written without a thousands separator (1234.56) while 实付金额 has one (1,234.56).
    int64_t fen;
    int kind;  // the list the record shows in
    std::vector<std::string> rows;  // {id}, {name} and {time} stand for the record's own
    std::vector<std::string> buttons;
  };
  const std::string receipt = "查看电子收据";
  // The rows are compared in order, so a moved row fails just as a missing one does. Merchant
  // 0002000041 comes twice: paid by card its record is in list 3, has one more row and loses the
  // receipt button. The last case expects no rows at all but still a receipt button.
  const Case cases[] = {
      {"0002000002", Pay::Balance, 3000, 1,
       {"订单号={id}", "交易名称={name}", "收款账户=139****9000", "交易时间={time}", "订单金额=30.00", "手续费=0.00",
        "手机号码=139****5678", "支付方式=账户支付", "付款账户=138****8000"},
       {}},
      {"0002000003", Pay::Balance, 3000, 1,
       {"订单号={id}", "交易名称={name}", "充值账号=139123*5678", "交易时间={time}", "交易金额=30.00", "手续费=0.00",
        "支付账户=138****8000", "支付方式=账户支付", "付款账户=138****8000"},
       {receipt}},
      {"0002000007", Pay::Balance, 3000, 1,
       {"订单号={id}", "交易名称={name}", "充值账号=139****5678", "交易时间={time}", "订单金额=30.00",
        "支付账户=138****8000", "支付方式=账户支付", "付款账户=138****8000"},
       {receipt, "查看卡密"}},
      {"0002000040", Pay::Balance, 3000, 1,
       {"订单号={id}", "交易名称={name}", "充值账号=139****5678", "交易时间={time}", "交易金额=30.00",
        "支付账户=138****8000", "支付方式=账户支付"},
       {receipt}},
      {"0001000001", Pay::Balance, 3000, 1,
       {"订单号={id}", "交易名称={name}", "充值手机号=139****5678", "交易时间={time}", "交易金额=30.00",
        "支付账户=138****8000", "支付方式=账户支付", "付款账户=138****8000"},
       {receipt}},
      {"0002000041", Pay::Balance, 3000, 1,
       {"订单号={id}", "交易名称={name}", "收款账户=138****8000", "交易时间={time}", "交易金额=30.00", "手续费=0.00"},
       {receipt}},
      {"0002000041", Pay::Card, 123456, 3,
       {"订单号={id}", "交易名称={name}", "收款账户=138****8000", "交易时间={time}", "交易金额=1234.56",
        "手续费=0.00", "实付金额=1,234.56"},
       {}},
      {"0009000001", Pay::Balance, 3000, 1,
       {"交易名称={name}", "付款账户=138****8000", "交易时间={time}", "交易金额=30.00", "支付账户=138****8000",
        "支付方式=账户支付"},
       {receipt}},
      {"0001000007", Pay::Balance, 3000, 1,
       {"交易名称={name}", "付款账户=138****8000", "交易时间={time}", "订单金额=30.00", "支付账户=138****8000",
        "支付方式=账户支付"},
       {receipt}},
      {"0003000001", Pay::Card, 1250, 0,
       {"订单号={id}", "交易名称=商品收款", "收款账户=138****8000", "交易时间={time}", "订单金额=12.50",
        "手续费=0.07", "手机号码=139****5678", "支付方式=刷卡支付", "付款账户=622588*********9012"},
       {receipt}},
      {"0002000099", Pay::Balance, 3000, 1, {}, {receipt}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.merchantId) + (c.pay == Pay::Card ? " by card" : " from the balance"));
    // A new app for each case leaves the payment made here as the only one of this case, so the
    // first row of the list is its record.
    RecordsApp records;
    ASSERT_TRUE(records.signIn());
    PaidOrder paid = c.pay == Pay::Card ? records.payByCard(c.merchantId, c.fen)
                                        : records.payFromBalance(c.merchantId, c.fen);
    ASSERT_EQ(paid.respCode, "0000");
    // Read straight after the payment, before any screen opens, because the text must match the
    // record to the second. The zone is fixed to China so that the result doesn't depend on the
    // machine's own.
    const std::string time =
        kit::formatDate(records.app.app.runtime.now(), "yyyy-MM-dd HH:mm:ss", kit::TimeZone::china());
    auto detail = openFirstRecord(records, c.kind);
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->merchantId(), c.merchantId);
    std::vector<std::string> expected;
    for (const std::string& row : c.rows) {
      std::string text = replaced(row, "{id}", paid.orderId);
      // The name is taken from the record the screen holds, so this checks that the row repeats
      // it, not what the name is. The order number, by contrast, comes from the payment's reply.
      text = replaced(text, "{name}", detail->transactionData().apply);
      expected.push_back(replaced(text, "{time}", time));
    }
    EXPECT_EQ(shownRows(*detail), expected);
    EXPECT_EQ(buttonTitles(*detail), c.buttons);
    // The buttons stand 26.5 points under the line that closes the panel.
    const double lineY = 45.5 * static_cast<double>(expected.size());
    // Each row is 45.5 high: nine rows put the line at 409.5, and the case without rows puts it at
    // 0.
    EXPECT_EQ(detail->lineView()->frame(), (kit::Rect{0, lineY, 320, 0.5}));
    // The 27 is the line's own height of 0.5 plus the gap of 26.5.
    for (const auto& button : detail->buttons()) EXPECT_EQ(button->frame(), (kit::Rect{14.5, lineY + 27, 291, 43}));
  }
}

TEST_F(TransactionDetailTest, TheReceiptOfASignedCardPaymentOpensWithTheSignatureAddress) {
  PaidOrder paid = records.payByCard("0003000001", 1250, true);
  ASSERT_EQ(paid.respCode, "0000");
  auto detail = openFirstRecord(records, 0);
  ASSERT_TRUE(detail);
  records.saveScreenshot("record_detail");
  ASSERT_TRUE(records.app.driver.tapText("查看电子收据"));
  records.app.settle();

  auto asked = records.app.app.service->requestsFor("GetSignSalesSlipInfo");
  // Exactly one request: a single tap must not ask for the slip twice.
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].field("orderId"), paid.orderId);
  EXPECT_EQ(asked[0].field("flag"), "0");
  auto receipt = std::dynamic_pointer_cast<TWLCollectionSignedPurchaseViewController>(records.stack->topScreen());
  ASSERT_TRUE(receipt);
  EXPECT_EQ(receipt->signedPurchaseType(), "1");
  EXPECT_FALSE(receipt->showBottomMenu());
  // The address carries the user's session: the service serves the picture to its owner only.
  EXPECT_EQ(receipt->signImageUrl(), std::string(testing::kSimBaseUrl) + "/signature/" + paid.orderId +
                                         ".png?token=" + ServiceContext::current().login().info()->at("token"));
  EXPECT_EQ(receipt->transaction().orderId, paid.orderId);
  // The receipt shows the amount with the fee: 12.50 paid plus 0.07 makes 12.57.
  EXPECT_EQ(receipt->transaction().amount, "12.57");
  EXPECT_EQ(receipt->transaction().amountLabel, "金额");
  EXPECT_EQ(receipt->openedAnimated(), true);

  // A refused slip request tells why and opens nothing.
  records.stack->pop(false);
  records.app.settle();
  records.app.app.service->answer("GetSignSalesSlipInfo", Answer::code("0100", "无此订单"));
  ASSERT_TRUE(records.app.driver.tapText("查看电子收据"));
  records.app.settle();
  EXPECT_EQ(records.app.driver.toastText(), "无此订单");
  // Compares the screen object itself, so a second detail screen opened over the first would fail
  // too.
  EXPECT_EQ(records.stack->topScreen(), detail);
  // A success that holds no slip (an empty list, no list at all) opens nothing and says so.
  for (const char* data : {R"({"resultBean":[]})", R"({"summary":{}})", R"({"resultBean":{}})"}) {
    SCOPED_TRACE(data);
    // The reply's data is JSON carried as text, so each variant is a string that the app has to
    // parse itself.
    records.app.app.service->answer("GetSignSalesSlipInfo", Answer::ok({{"data", data}}));
    ASSERT_TRUE(records.app.driver.tapText("查看电子收据"));
    records.app.settle();
    EXPECT_EQ(records.app.driver.toastText(), "未查到该笔交易的电子收据");
    EXPECT_EQ(records.stack->topScreen(), detail);
    // Each round expects the same words. The clock runs on so that a toast left from this round
    // can't pass for the next one's.
    records.app.advance(4);
  }
}

TEST_F(TransactionDetailTest, APrepaidCardsPasswordShowsOverTheScreenUntilTheNextTap) {
  ASSERT_EQ(records.payFromBalance("0002000007", 5000).respCode, "0000");
  auto detail = openFirstRecord(records, 1);
  ASSERT_TRUE(detail);
  auto& service = *records.app.app.service;
  struct Case {
    const char* cardNo;
    const char* password;
    std::vector<kit::Rect> lines;  // the card and password labels shown
  };
  // Without a card number the password stands alone at 54; with one the two lines stand at 49 and
  // 74, 25 apart. The widths are measured in the labels' font, so each label must be exactly as
  // wide as its text.
  const Case cases[] = {
      {"", "88886666", {{20, 54, kit::textWidth("密码：88886666", kit::Font::named("Arial-BoldMT", 14)), 15}}},
      {"1234567890123456789", "88886666",
       {{20, 49, kit::textWidth("卡号：1234567890123456789", kit::Font::named("Arial-BoldMT", 14)), 15},
        {20, 74, kit::textWidth("密码：88886666", kit::Font::named("Arial-BoldMT", 14)), 15}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cardNo);
    nlohmann::json data = {{"resultBean", {{"cardNo", c.cardNo}, {"cardPassword", c.password}}}};
    service.answer("GetCardPassword", Answer::ok({{"data", data.dump()}}));
    ASSERT_TRUE(records.app.driver.tapText("查看卡密"));
    records.app.settle();
    // Requests add up over the rounds, so the last one belongs to this tap.
    EXPECT_EQ(service.requestsFor("GetCardPassword").back().field("orderId"), detail->transactionData().orderId);
    auto cover = detail->coverView();
    ASSERT_TRUE(cover);
    EXPECT_EQ(cover->frame().height(), 100);
    EXPECT_GE(cover->frame().width(), 180);
    EXPECT_EQ(cover->center(), (kit::Point{detail->view()->bounds().midX(), detail->view()->bounds().midY()}));
    // The cover's heading has the same words as the button and is filtered out, which leaves the
    // card and password lines in their order on the cover.
    std::vector<kit::Rect> lines;
    for (const auto& view : cover->subviews())
      if (auto label = std::dynamic_pointer_cast<kit::Label>(view); label && label->text() != "查看卡密")
        lines.push_back(label->frame());
    EXPECT_EQ(lines, c.lines);
    // This point is below the 100-high cover in the middle of the screen, so a tap beside the
    // cover has to close it as well.
    ASSERT_TRUE(records.app.driver.tapAt({160, 520}));
    records.app.settle();
    EXPECT_FALSE(detail->coverView());
  }
  service.answer("GetCardPassword", Answer::code("0100", "卡密查询失败"));
  ASSERT_TRUE(records.app.driver.tapText("查看卡密"));
  records.app.settle();
  EXPECT_EQ(records.app.driver.toastText(), "卡密查询失败");
  EXPECT_FALSE(detail->coverView());
  // A success without the card's data says so instead of doing nothing.
  records.app.advance(4);
  service.answer("GetCardPassword", Answer::ok({{"data", R"({"summary":{}})"}}));
  ASSERT_TRUE(records.app.driver.tapText("查看卡密"));
  records.app.settle();
  EXPECT_EQ(records.app.driver.toastText(), "未查到该卡的卡密");
  EXPECT_FALSE(detail->coverView());
}

TEST_F(TransactionDetailTest, AWithdrawalShowsItsProgressStage) {
  struct Case {
    const char* status;
    const char* picture;  // "" for none
    bool failureText;
  };
  // Statuses 1 to 4 each have a picture and only 4 has the failure text. The values just outside,
  // 0 and 5, must still open the screen, but with neither.
  const Case cases[] = {{"1", "withdraw_status1", false}, {"2", "withdraw_status2", false},
                        {"3", "withdraw_status3", false}, {"4", "withdraw_status4", true},
                        {"0", "", false},                 {"5", "", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    // Each field travels as "caption|value|", and the part between the bars is the value. The key
    // deawstatus has to keep this spelling to match what the app reads.
    nlohmann::json record = {{"orderId", "订单号|900001|"},        {"transName", "交易名称|提现|"},
                             {"merchantId", "商户编号|0001000002|"}, {"localDate", "交易日期|20260110|"},
                             {"localTime", "交易时间|083005|"},     {"amount", "交易金额|50000|"},
                             {"deawstatus", std::string("提现状态|") + c.status + "|"}};
    // The braces around record make a list of one row, and isLast "1" marks the page as the last.
    nlohmann::json data = {{"summary", {{"isLast", "1"}}}, {"resultBean", {record}}};
    // Scripted again in each round, because each openFirstRecord makes a new home whose list asks
    // for its own first page.
    records.app.app.service->answer("GetTradeRecordDeaw2", Answer::ok({{"data", data.dump()}}));
    auto detail = openFirstRecord(records, 2);
    ASSERT_TRUE(detail);
    EXPECT_EQ(buttonTitles(*detail), std::vector<std::string>{"查看资金动态"});
    ASSERT_TRUE(records.app.driver.tapText("查看资金动态"));
    records.app.settle();
    auto progress =
        std::dynamic_pointer_cast<TWLTransactionWithdrawalProgressViewController>(records.stack->topScreen());
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->titleText(), "资金动态");
    // Tests the first character, which is the terminating zero for "".
    if (*c.picture) {
      ASSERT_TRUE(progress->stageImageView());
      EXPECT_EQ(progress->stageImageView()->imageName(), c.picture);
      EXPECT_EQ(progress->stageImageView()->frame(), (kit::Rect{0, 84, 320, 228}));
    } else {
      EXPECT_FALSE(progress->stageImageView());
    }
    EXPECT_EQ(progress->failureLabel() != nullptr, c.failureText);
    // The guard keeps the frame check from going through a null label in the cases without failure
    // text.
    if (c.failureText) {
      EXPECT_EQ(progress->failureLabel()->frame(), (kit::Rect{20, 332, 280, 60}));
    }
    // Takes the progress, detail and home screens off together, so the next round starts from the
    // same stack.
    records.stack->popToRoot(false);
    records.app.settle();
  }
}

}  // namespace
}  // namespace tarnwel
