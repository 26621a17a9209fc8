// "余额查询" end to end: the live home's tag opens it, it reads the card at once through
// the card-payment screen against the payment simulator, and shows the balance the
// enquiry hands back; a cancelled reading leaves it too.
#include "HomePhone.h"

#include "kit/ui/Label.h"
#include "tarnwel/partners/TWLServiceAccountBalanceViewController.h"

#include <gtest/gtest.h>

namespace tarnwel {
namespace {

using testing::HomePhone;

TEST(AccountBalanceTest, BalanceTextIsTheFenCountInYuan) {
  const std::pair<const char*, const char*> cases[] = {
      {"123456", "可用余额：￥1234.56"}, {"5", "可用余额：￥0.05"}, {"0", "可用余额：￥0.00"},
      // Unreadable: no figure, rather than an empty card.
      {"", "可用余额：--"}, {"abc", "可用余额：--"}, {"12.5", "可用余额：--"}};
  for (const auto& [fen, text] : cases) EXPECT_EQ(TWLServiceAccountBalanceViewController::balanceText(fen), text) << fen;
}

TEST(AccountBalanceTest, ReadsTheCardAtOnceAndShowsItsBalance) {
  struct Case {
    int kind;
    const sim::TestCard& card;
    const char* shown;
    const char* toast;
  };
  const Case cases[] = {
      {0, sim::magneticTestCard(), "可用余额：￥5000.00", ""},
      {7, sim::chipTestCard(), "可用余额：￥10000.00", "查询成功，请移出卡片！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    HomePhone phone;
    phone.plugReader(c.kind);
    phone.model->present(c.card);
    auto swiping = phone.openPage<TWLSwipingCardViewController>(1005);
    ASSERT_TRUE(swiping);
    EXPECT_EQ(swiping->linkSource(), "balance");
    EXPECT_FALSE(swiping->requestOrder());
    phone.drive(swiping);
    auto balance = phone.app.topAs<TWLServiceAccountBalanceViewController>();
    ASSERT_TRUE(balance);
    EXPECT_EQ(balance->titleText(), "余额查询");
    EXPECT_EQ(balance->valueLabel()->text(), c.shown);
    EXPECT_EQ(phone.driver().toastText(), c.toast);

    // "再次查询" reads again; "完成" leaves for the home screen.
    ASSERT_TRUE(phone.driver().tapText("再次查询"));
    phone.app.settle();
    EXPECT_TRUE(phone.app.topAs<TWLSwipingCardViewController>());
    phone.app.stack().pop(false);
    phone.app.settle();
    ASSERT_TRUE(phone.driver().tapText("完成"));
    phone.app.settle();
    EXPECT_TRUE(phone.app.topAs<TWLConvenienceMainViewController>());
  }
}

TEST(AccountBalanceTest, ACancelledReadingReturnsToTheOpener) {
  HomePhone phone;
  phone.plugReader(0);
  auto swiping = phone.openPage<TWLSwipingCardViewController>(1005);
  ASSERT_TRUE(swiping);
  swiping->backToParent();
  phone.app.settle();
  EXPECT_TRUE(phone.app.topAs<TWLConvenienceMainViewController>());
  EXPECT_EQ(phone.app.stack().screens().size(), 1u);
}

}  // namespace
}  // namespace tarnwel
