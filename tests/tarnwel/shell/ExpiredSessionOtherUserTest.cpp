// The demo user's session ends on one of his screens, the login comes up over it, and
// another user signs in there. Against the payment simulator in this process: every
// screen of the first user under that login goes (the stack is back at its root, the
// home screen), none of his words shows (no toast or alert of his requests either),
// and nothing of his (a record, a card, an address, a held withdrawal) is asked for or
// sent under the second user's session.
// The same user signing in again keeps his screen, and his held request goes again. An
// attempt that fails there signs the first user out: leaving the login then closes his
// screens too, and nobody's figures show.
#include "../payment/CardPayPhone.h"
#include "../support/CaseNames.h"

#include "kit/ui/NavigationStack.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TextField.h"
#include "sim/payment/MoneyRules.h"
#include "tarnwel/account/TWLAddressInfoViewController.h"
#include "tarnwel/account/TWLAddressListViewController.h"
#include "tarnwel/account/TWLUserCenterViewController.h"
#include "tarnwel/account/TWLUserLoginViewController.h"
#include "tarnwel/auth/TWLUserCreditCardAuthenticationViewController.h"
#include "tarnwel/cards/TWLWithdrawalAccountAddStepTwoViewController.h"
#include "tarnwel/cards/TWLWithdrawalPasswordViewController.h"
#include "tarnwel/cards/TWLWithdrawalPaymentViewController.h"
#include "tarnwel/cards/TWLWithdrawalViewController.h"
#include "tarnwel/controls/TWLMoneyTextField.h"
#include "tarnwel/lottery/TWLDoubleChromosphereLotteryViewController.h"
#include "tarnwel/payment/TWLTransactionDetailViewController.h"
#include "tarnwel/payment/TWLTransactionListViewController.h"
#include "tarnwel/payment/TWLTransactionViewController.h"
#include "tarnwel/redenvelope/TWLRedEnvelope_Scene_HomePage.h"
#include "tarnwel/shop/TWLSellProductEditListViewController.h"
#include "tarnwel/wealth/TWLFinancialManagementViewController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace tarnwel::expiredsession {
namespace {

using testing::CardPayPhone;
using testing::PlainHome;

// The first user's own words on his screens: his withdrawal record, his card, his name
// as the card list masks it, his second address.
const std::vector<std::string> kFirstUsersWords = {"余额提现", "100.00", "30.00", "622202*********0018",
                                                   "*示用户",  "李四",    "西单北大街120号"};

class EsPhone {
public:
  EsPhone() : phone_(options()) {}

  testing::ScreenApp& app() { return phone_.app; }
  kit::Driver& d() { return phone_.app.driver; }
  testing::SimulatorTransport& t() { return *phone_.transport; }
  std::string words() { return d().dumpWords(); }

  template <class T>
  std::shared_ptr<T> push() {
    auto screen = std::make_shared<T>();
    app().stack().push(screen, false);
    app().settle();
    return screen;
  }
  // The screen the person sees: the top of a stack presented over the application's
  // stack, else the application stack's top.
  template <class T>
  std::shared_ptr<T> top() {
    if (auto presented = std::dynamic_pointer_cast<kit::NavigationStack>(app().stack().presentedScreen()))
      return std::dynamic_pointer_cast<T>(presented->topScreen());
    return app().topAs<T>();
  }
  // Every screen, the application stack's then those of a stack presented over it.
  std::vector<std::shared_ptr<kit::Screen>> screens() {
    std::vector<std::shared_ptr<kit::Screen>> all = app().stack().screens();
    if (auto presented = std::dynamic_pointer_cast<kit::NavigationStack>(app().stack().presentedScreen()))
      all.insert(all.end(), presented->screens().begin(), presented->screens().end());
    return all;
  }
  // Taps what the person calls so: words on the screen, or a tile or row by what it reads.
  void tap(std::string_view text) {
    auto tapped = d().tapText(text);
    bool done = static_cast<bool>(tapped);
    for (const kit::Actionable& entry : done ? std::vector<kit::Actionable>{} : d().actionables())
      if (entry.label == text && d().perform(entry)) {
        done = true;
        break;
      }
    ASSERT_TRUE(done) << text << ": " << tapped.reason << "\n" << words();
    app().settle();
  }
  void type(kit::View& field, const std::string& text) { ASSERT_TRUE(d().type(field, text)) << text; }

  // The service ends every session: the next request gets "0001".
  void expire() { t().service().expireAllSessions(); }

  // Signs in on the login screen on top as a person does.
  void logIn(const std::string& mobile) {
    auto login = top<TWLUserLoginViewController>();
    ASSERT_TRUE(login) << "no login on top\n" << words();
    ASSERT_TRUE(d().clear(*login->userNameTextField()));
    type(*login->userNameTextField(), mobile);
    type(*login->userPasswordTextField(), sim::payment::kDemoPassword);
    tap("登录");
    app().settle();
  }

  // The demo user's second address, not the default.
  void saveSecondAddress() {
    XRURLResponse reply = phone_.ask([](TWLInterface& i) {
      i.saveReceivAddress({{"application", "SaveReceivAddress"},
                           {"contactName", "李四"},
                           {"contactPhone", "13800138000"},
                           {"postalCode", "100032"},
                           {"address", "北京市|北京市|西城区|西单北大街120号"},
                           {"status", "0"}});
    });
    ASSERT_EQ(reply.value("respCode"), "0000") << reply.value("respDesc");
  }

  // A shopping card of 30.00 yuan paid from the balance: its record's detail asks for
  // the card's password ("查看卡密").
  void payShopCard() {
    const char* merchant = "0002000007";
    XRURLResponse made = phone_.ask([&](TWLInterface& i) {
      i.requestOrder({{"merchantId", merchant},
                      {"productId", "0000000000"},
                      {"orderAmt", "3000"},
                      {"orderDesc", sim::payment::paysMobileNumber(merchant) ? sim::payment::kPayeeMobileNo : "测试订单"},
                      {"orderRemark", ""},
                      {"payTool", "02"},
                      {"mobileNo", "13912345678"}});
    });
    ASSERT_EQ(made.value("respCode"), "0000") << made.value("respDesc");
    phone_.ask([](TWLInterface& i) { i.getMobileMacWithType("KalvoCash", sim::payment::kDemoMobileNo); });
    const std::string code = t().service().smsCode(sim::payment::kDemoMobileNo, "KalvoCash").value_or("");
    XRURLResponse paid = phone_.ask([&](TWLInterface& i) {
      i.accountPay({{"application", "KalvoAcctPay"},
                    {"acctType", "00"},
                    {"password", sim::payment::kDemoPassword},
                    {"encodetype", "userpassword"},
                    {"mobileMac", code},
                    {"merchantId", made.value("merchantId")},
                    {"productId", made.value("productId")},
                    {"orderAmt", made.value("orderAmt")},
                    {"orderId", made.value("orderId")},
                    {"provname", ""},
                    {"cityname", ""}});
    });
    ASSERT_EQ(paid.value("respCode"), "0000") << paid.value("respDesc");
  }

  // The withdrawal list, the guide cover tapped away if it came up.
  void withdrawalList() {
    auto list = push<TWLWithdrawalViewController>();
    if (auto cover = list->coverView()) {
      EXPECT_TRUE(d().tap(*cover));
      app().settle();
    }
  }
  // From the withdrawal list to the card's settlement screen.
  void settlement() {
    withdrawalList();
    tap("工商银行 622202*********0018");
    ASSERT_TRUE(top<TWLWithdrawalPaymentViewController>()) << words();
  }
  // Down to the password of a withdrawal of 100.00 yuan to the demo card.
  void withdrawalPassword() {
    settlement();
    type(*top<TWLWithdrawalPaymentViewController>()->paymentTextField(), "100");
    tap("下一步");
    auto password = top<TWLWithdrawalPasswordViewController>();
    ASSERT_TRUE(password) << words();
    type(*password->passwordTextField(), sim::payment::kDemoPassword);
  }
  // A withdrawal of 100.00 yuan, made, and back home.
  void withdraw() {
    withdrawalPassword();
    tap("确认提款");
    ASSERT_NE(words().find("提款完成"), std::string::npos) << words();
    app().stack().popToRoot(false);
    app().settle();
  }
  // Step two of a new withdrawal account over the withdrawal list: the card, its bank,
  // city and branch picked.
  void accountStepTwo() {
    withdrawalList();
    auto two = std::make_shared<TWLWithdrawalAccountAddStepTwoViewController>();
    two->setAccountType(kTWLAccountTypeWithdrawal);
    two->setAccountNo("6217000987654321098");
    two->setCardOwner("演示用户");
    app().stack().push(two, false);
    app().settle();
    two->didSelectBank({{"bankId", "105"}, {"bankName", "中国建设银行"}});
    two->didSelectCity(
        {{"provinceName", "北京市"}, {"provinceCode", "110000"}, {"cityName", "北京市"}, {"cityCode", "110100"}});
    two->didSelectBankBranch({{"bankId", "105110100009"}, {"bankName", "中国建设银行北京中关村支行"}});
  }
  // The records, on the withdrawal list.
  void records() {
    push<TWLTransactionViewController>();
    tap("提现");
  }
  // The first record's detail of the list of the kind (0 income, 1 expense, 2 withdrawal).
  void recordDetail(int kind) {
    push<TWLTransactionViewController>();
    tap(kind == 1 ? "支出" : "提现");
    auto home = top<TWLTransactionViewController>();
    ASSERT_TRUE(home);
    auto list = home->listOfKind(kind);
    ASSERT_TRUE(list && !list->cellData().empty()) << words();
    ASSERT_TRUE(d().selectRow(*list->tableView(), {0, 0}));
    app().settle();
    ASSERT_TRUE(top<TWLTransactionDetailViewController>()) << words();
  }
  // The second address's detail, from the address list.
  void addressDetail() {
    push<TWLAddressListViewController>();
    tap("李四 13800138000");
    ASSERT_TRUE(top<TWLAddressInfoViewController>()) << words();
  }

private:
  static testing::PhoneOptions options() {
    testing::PhoneOptions o;
    o.home = [] { return std::make_shared<PlainHome>(); };
    return o;
  }

  CardPayPhone phone_;

public:
  // The first user's screens under the login. Held after the phone, so that they end
  // before it (and its run loop) does.
  std::vector<std::shared_ptr<kit::Screen>> firstScreens;
};

using Step = std::function<void(EsPhone&)>;

struct Road {
  const char* screen;
  // What the first user has before (beyond the withdrawal every road starts with).
  Step before;
  // Opens the first user's screen.
  Step open;
  // Words of his the screen (or the one under it) shows.
  std::vector<std::string> shown;
  // After the session ended: what brings the login up over it.
  Step expireOn;
  // The request the login holds (sent again when the same user signs in).
  const char* held;
  // How often it goes once the same user signed in: the replay, and again where the
  // screen asks for it each time it appears.
  int sentAgain = 1;
};

void PrintTo(const Road& road, std::ostream* os) { *os << road.screen; }

const Road kRoads[] = {
    {"records", {}, [](EsPhone& p) { p.records(); }, {"-100.00"},
     // The expense list asks for its records on its first showing.
     [](EsPhone& p) { p.tap("支出"); }, "GetTradeRecordOut2"},
    {"shopping card record detail", [](EsPhone& p) { p.payShopCard(); }, [](EsPhone& p) { p.recordDetail(1); },
     {"30.00"},
     // The card's password is asked on the detail.
     [](EsPhone& p) { p.tap("查看卡密"); }, "GetCardPassword"},
    {"withdrawal settlement", {}, [](EsPhone& p) { p.withdrawalList(); }, {"622202*********0018", "*示用户"},
     // The settlement screen asks for the balance as it comes.
     [](EsPhone& p) { p.tap("工商银行 622202*********0018"); }, "KalvoAcctEnquiry"},
    {"withdrawal password", {}, [](EsPhone& p) { p.withdrawalPassword(); }, {},
     // The withdrawal itself is held for the login.
     [](EsPhone& p) { p.tap("确认提款"); }, "KalvoCash"},
    {"withdrawal account step two", {}, [](EsPhone& p) { p.accountStepTwo(); }, {"中国建设银行北京中关村支行"},
     // The binding itself is held for the login.
     [](EsPhone& p) { p.tap("下一步"); }, "BankCardBind"},
    {"address detail", [](EsPhone& p) { p.saveSecondAddress(); }, [](EsPhone& p) { p.addressDetail(); },
     {"李四", "西单北大街120号"},
     // Made the default: held for the login.
     [](EsPhone& p) { p.tap("设置为默认收货地址"); }, "UpdateReceivAddress"},
    {"red envelope recharge, presented over the red envelopes",
     {},
     [](EsPhone& p) { p.push<TWLRedEnvelope_Scene_HomePage>(); },
     {},
     // The recharge screen, in a stack of its own presented over the red envelopes, asks
     // who the user is as it appears.
     [](EsPhone& p) {
       p.tap("账户充值");
       p.app().settle();
     },
     "UserInfoQuery", 2},
    {"user centre", {}, [](EsPhone& p) { p.push<TWLUserCenterViewController>(); }, {"900.00"},
     // The addresses ask for their list as they come (and again as the login goes).
     [](EsPhone& p) { p.tap("我的收货地址"); }, "GetReceivAddress", 2},
    // Screens that ask as they appear: the session has ended as the person opens them.
    {"shop goods list", {}, [](EsPhone&) {}, {},
     [](EsPhone& p) { p.push<TWLSellProductEditListViewController>(); }, nullptr},
    {"wealth products", {}, [](EsPhone&) {}, {},
     [](EsPhone& p) { p.push<TWLFinancialManagementViewController>(); }, nullptr},
    {"lottery draws", {}, [](EsPhone&) {}, {},
     [](EsPhone& p) { p.push<TWLDoubleChromosphereLotteryViewController>(); }, nullptr},
    {"credit card authentication", {}, [](EsPhone&) {}, {},
     [](EsPhone& p) { p.push<TWLUserCreditCardAuthenticationViewController>(); }, nullptr},
};

class ExpiredSessionOtherUser : public ::testing::TestWithParam<Road> {
protected:
  // The first user's screen, on top, with the login about to come up over it.
  void reachLogin(EsPhone& p, const Road& road) {
    p.withdraw();
    if (road.before) road.before(p);
    road.open(p);
    if (HasFatalFailure()) return;
    for (const std::string& word : road.shown)
      EXPECT_NE(p.words().find(word), std::string::npos) << "the first user sees " << word << "\n" << p.words();
    p.expire();
    road.expireOn(p);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(p.top<TWLUserLoginViewController>()) << "the login came up\n" << p.words();
    p.firstScreens = p.screens();
    p.firstScreens.pop_back();
  }
  // No toast and no alert reaches the person, now or once replies would have come.
  static void expectNothingSaid(EsPhone& p) {
    for (int look = 0; look < 2; ++look) {
      EXPECT_EQ(p.d().toastText(), "") << look;
      EXPECT_FALSE(p.d().alert()) << look << "\n" << p.words();
      p.app().advance(1.5);
    }
  }
  // Back at the home screen, nothing presented over it: the first user's screens went,
  // and none of his words shows.
  static void expectHomeWithNothingOfHis(EsPhone& p) {
    EXPECT_EQ(p.app().stack().screens().size(), 1u) << p.words();
    EXPECT_TRUE(p.top<PlainHome>()) << p.words();
    EXPECT_FALSE(p.app().stack().presentedScreen());
    for (const auto& screen : p.firstScreens) {
      if (screen == p.app().stack().rootScreen()) continue;
      EXPECT_FALSE(screen->navigationStack()) << "a screen of the first user stays";
    }
    const std::string seen = p.words() + " " + p.d().toastText();
    for (const std::string& word : kFirstUsersWords)
      EXPECT_EQ(seen.find(word), std::string::npos) << "the next person sees " << word << "\n" << seen;
  }
};

TEST_P(ExpiredSessionOtherUser, AnotherUserFindsNothingOfTheFirstAndNothingOfHisIsSent) {
  const Road& road = GetParam();
  EsPhone p;
  reachLogin(p, road);
  if (HasFatalFailure()) return;
  const size_t since = p.t().codes().size();
  const int heldBefore = road.held ? p.t().count(road.held) : 0;
  p.logIn(sim::payment::kPayeeMobileNo);
  // Nothing the first user's screens would have said of his requests reaches him.
  expectNothingSaid(p);
  expectHomeWithNothingOfHis(p);
  // Only the login went out: nothing asked for the first user's screens, nothing of his
  // sent under the second user's session, the held request included.
  const std::vector<std::string> after(p.t().codes().begin() + static_cast<std::ptrdiff_t>(since), p.t().codes().end());
  EXPECT_EQ(after, (std::vector<std::string>{"UserLogin"}));
  if (road.held) { EXPECT_EQ(p.t().count(road.held), heldBefore); }
  EXPECT_EQ(TWLTool::fetchUserInfo()->at("mobileNo"), sim::payment::kPayeeMobileNo);
}

TEST_P(ExpiredSessionOtherUser, TheSameUserKeepsHisScreenAndHisHeldRequestGoesAgain) {
  const Road& road = GetParam();
  EsPhone p;
  reachLogin(p, road);
  if (HasFatalFailure()) return;
  const int heldBefore = road.held ? p.t().count(road.held) : 0;
  p.logIn(sim::payment::kDemoMobileNo);
  p.app().advance(3);
  // His screens are there still, as far as the held request's answer left them (a
  // default address made closes its detail; a withdrawal made goes on to its result).
  const auto now = p.screens();
  ASSERT_GE(now.size(), 2u) << p.words();
  for (size_t i = 0; i < std::min(now.size(), p.firstScreens.size()); ++i)
    EXPECT_EQ(now[i], p.firstScreens[i]) << i;
  EXPECT_FALSE(p.top<TWLUserLoginViewController>());
  if (road.held) { EXPECT_EQ(p.t().count(road.held), heldBefore + road.sentAgain) << road.held; }
}

// An attempt that fails on that login signs the first user out, and the person leaves
// the login: nobody is signed in, so his screens under it close (nothing of his figures
// stays) and what they would have said of his requests goes with them; nothing of his
// is sent.
TEST_P(ExpiredSessionOtherUser, AFailedAttemptThenLeavingLeavesNobodysFigures) {
  const Road& road = GetParam();
  EsPhone p;
  reachLogin(p, road);
  if (HasFatalFailure()) return;
  const int heldBefore = road.held ? p.t().count(road.held) : 0;
  auto login = p.top<TWLUserLoginViewController>();
  ASSERT_TRUE(p.d().clear(*login->userNameTextField()));
  p.type(*login->userNameTextField(), sim::payment::kDemoMobileNo);
  p.type(*login->userPasswordTextField(), "654321");
  p.tap("登录");
  ASSERT_TRUE(p.top<TWLUserLoginViewController>()) << p.words();
  ASSERT_FALSE(TWLTool::hasLogin()) << "the attempt failed";
  const size_t since = p.t().codes().size();
  ASSERT_TRUE(p.d().tap(*login->backButton()));
  p.app().settle();
  expectNothingSaid(p);
  expectHomeWithNothingOfHis(p);
  EXPECT_EQ(p.t().codes().size(), since) << "nothing asked for his closed screens";
  if (road.held) { EXPECT_EQ(p.t().count(road.held), heldBefore); }
  EXPECT_FALSE(TWLTool::hasLogin());
}

INSTANTIATE_TEST_SUITE_P(Roads, ExpiredSessionOtherUser, ::testing::ValuesIn(kRoads),
                         [](const ::testing::TestParamInfo<Road>& info) {
                           return tarnwel::testing::caseName(info.param.screen);
                         });

}  // namespace
}  // namespace tarnwel::expiredsession
