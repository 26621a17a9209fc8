// The user centre: its header from the user information, the amounts, the
// authentication icon, logout and the picture change.
#include "kit/core/Defaults.h"
#include "kit/ui/Ui.h"
#include "tarnwel/account/TWLUserCenterViewController.h"
#include "tarnwel/account/TWLAddressListViewController.h"
#include "tarnwel/account/TWLUserMesasgeViewController.h"
#include "tarnwel/account/TWLUserSwiperViewController.h"
#include "tarnwel/account/TWLUserPasswordTypeViewController.h"
#include "tarnwel/auth/TWLUserAuthenticationTypeViewController.h"
#include "tarnwel/auth/TWLUserIndividualAuthenticationDetailViewController.h"
#include "tarnwel/auth/TWLUserIndividualRegisterViewController.h"
#include "tarnwel/auth/TWLUserMerchantAuthenticationDetailViewController.h"
#include "tarnwel/auth/TWLUserMerchantRegisterViewController.h"
#include "tarnwel/cards/TWLWithdrawalViewController.h"
#include "tarnwel/payment/TWLTransactionViewController.h"
#include "tarnwel/wealth/TWLMyManageFinancialViewController.h"
#include "tarnwel/tools/TWLTool.h"

#include "../support/FakeLogin.h"
#include "../support/ScreenApp.h"

#include <gtest/gtest.h>

#include <optional>

namespace tarnwel {
namespace {

using testing::Answer;
using testing::FakeLogin;
using testing::ScreenApp;
using testing::ScreenAppOptions;

// Runs the user centre against scripted service replies and checks what it shows, where its rows
// and alerts lead, and what logout and a new picture do. A test builds a CentreApp, which signs a
// user in, then calls open() to script the balance and power replies, put the screen in the window
// and let the requests finish; labels, power flag and stack are read only after that. The
// signed-in user is held behind TWLTool's static functions, not in the fixture, so the constructor
// sets it afresh, and a test can swap the user while the centre stays in the stack.
struct CentreApp : ScreenApp {
  static ScreenAppOptions options() {
    ScreenAppOptions o;
    // With this off, the constructor itself registers the login under its name: a FakeLogin, which
    // the logout test then looks for on top of the stack.
    o.installScreens = false;
    return o;
  }
  explicit CentreApp(Dictionary user) : ScreenApp(options()) {
    screens().add<FakeLogin>(kTWLScreenLogin);
    // The screen member is already built when this body runs; the user has to be in place before
    // open() shows it, not before it is constructed.
    TWLTool::hasLogin(true);
    TWLTool::userInfo(std::move(user));
  }
  // The power reply carries its flag as JSON text inside "data", not as a field of its own. A test
  // that does not care about the flag gets "1".
  void open(Answer balance, Answer power = Answer::ok({{"data", R"({"FLAG":"1"})"}})) {
    // Both replies are scripted before the screen becomes the root, because showing it is what
    // sends the two requests.
    app.service->answer("KalvoAcctEnquiry", std::move(balance));
    app.service->answer("GetPowerMessage", std::move(power));
    ui.window()->setRootScreen(kit::NavigationStack::make(screen));
    settle();
  }
  // A screen pushed over the centre and popped: the centre shows again.
  void showAgain() {
    auto stack = screen->navigationStack();
    // A failed ASSERT returns from this helper only, and the calling test goes on; it also needs
    // the function to return void.
    ASSERT_TRUE(stack);
    stack->push(std::make_shared<kit::Screen>(), false);
    // Settling here lets the centre be covered before the pop brings it back. Showing it again
    // sends the requests again, so a caller scripts the next replies first.
    settle();
    stack->pop(false);
    settle();
  }
  std::shared_ptr<TWLUserCenterViewController> screen = std::make_shared<TWLUserCenterViewController>();
};

// The customer is C0001 unless a test overwrites the field; the picture test relies on that id in
// the name of the saved file.
Dictionary user(const std::string& realName, const std::string& authenFlag) {
  return {{"realName", realName}, {"mobileNo", "13800138000"}, {"authenFlag", authenFlag},
          {"userType", "00"},     {"tagDesc", "已认证"},        {"customerId", "C0001"}};
}

// The amount is the leading number of the fen text, read as a number reader reads it.
TEST(TWLUserCenterTest, BalanceIsTheLeadingNumberOfItsFenText) {
  // A hundred fen make one yuan, with two decimals shown. "12abc" reads as 12 and gives 0.12;
  // "12.5" keeps its fraction, so 0.125 goes up to 0.13; a leading space is skipped; text without
  // a leading number counts as 0.
  const std::pair<const char*, const char*> cases[] = {
      {"12abc", "0.12"}, {"12.5", "0.13"}, {" 250", "2.50"}, {"abc", "0.00"}, {"", "0.00"}};
  for (const auto& [fen, shown] : cases) {
    CentreApp app(user("", "3"));
    app.open(Answer::ok({{"availableAmt", fen}, {"cashAvailableAmt", "5"}}));
    // value_or makes a label without attributed text compare as empty, so it fails the check
    // instead of being dereferenced.
    EXPECT_EQ(app.screen->accountBalance()->attributedText().value_or(kit::AttributedText{}).plainText(),
              std::string(shown) + "\r\n我的资产")
        << fen;
  }
}

TEST(TWLUserCenterTest, HeaderAndAmountsComeFromTheUserAndTheBalanceReply) {
  CentreApp app(user("", "3"));
  app.open(Answer::ok({{"availableAmt", "12345"}, {"cashAvailableAmt", "5"}}));
  auto& s = *app.screen;
  // An empty realName falls back to the app name followed by 用户.
  EXPECT_EQ(s.userName()->text(), TWLTool::whiteLabelText(kTWLIPAppName) + "用户");
  EXPECT_EQ(s.userPhone()->text(), "13800138000");
  EXPECT_FALSE(s.userAuthenticationVImageView()->isHidden());
  EXPECT_EQ(s.accountCertificationStatus()->text(), "已认证");
  EXPECT_EQ(s.accountBalance()->attributedText().value_or(kit::AttributedText{}).plainText(), "123.45\r\n我的资产");
  // The withdrawable amount has its caption before it and under it.
  EXPECT_EQ(s.accountCash()->attributedText().value_or(kit::AttributedText{}).plainText(),
            "可提现余额 0.05\r\n可提现余额");
  // Each one-line label shows its first line whole, with no "…" for the caption under it;
  // the panel's one line lies at y 62.
  EXPECT_EQ(s.accountBalance()->shown().text, "123.45");
  EXPECT_EQ(s.accountCash()->shown().text, "可提现余额 0.05");
  int lines = 0;
  for (const auto& v : s.accountCash()->superview()->subviews())
    if (v->frame().height() == 0.5) {
      ++lines;
      EXPECT_EQ(v->frame().minY(), 62);
    }
  EXPECT_EQ(lines, 1);
  const auto enquiry = app.app.service->requestsFor("KalvoAcctEnquiry");
  // One showing sends one enquiry. ASSERT stops the test before an empty list is indexed.
  ASSERT_EQ(enquiry.size(), 1u);
  EXPECT_EQ(enquiry[0].field("acctType"), "00");
  EXPECT_EQ(s.accountCertificationImage()->image().name, "account_certification.png");
  EXPECT_EQ(s.powerFlag(), "1");
}

TEST(TWLUserCenterTest, FailedRepliesKeepWhatIsShownAndPowerFailureToasts) {
  CentreApp app(user("李四", "0"));
  app.open(Answer::code("9001", "余额查询失败"), Answer::code("9002", "权限(null)查询失败"));
  auto& s = *app.screen;
  EXPECT_EQ(s.userName()->text(), "李四");
  EXPECT_TRUE(s.userAuthenticationVImageView()->isHidden());
  // A refused enquiry leaves the label empty, unlike a successful reply with an unreadable amount,
  // which shows 0.00.
  EXPECT_EQ(s.accountBalance()->attributedText().value_or(kit::AttributedText{}).plainText(), "");
  auto toast = app.driver.toast();
  ASSERT_TRUE(toast);
  // The text "(null)" is cut out of the service's message before the toast shows it.
  EXPECT_EQ(toast->text(), "权限查询失败");
  // No flag at all, which is a different state from the empty flag that a successful reply without
  // FLAG leaves.
  EXPECT_FALSE(s.powerFlag());
  EXPECT_EQ(s.accountCertificationImage()->image().name, "account_certification_a.png");
}

// A power reply without a flag leaves the flag unknown: the approved icon goes, and the
// status screen opens without a flag.
TEST(TWLUserCenterTest, APowerReplyWithoutAFlagLeavesItUnknown) {
  CentreApp app(user("李四", "3"));
  app.open(Answer::ok({{"availableAmt", "100"}, {"cashAvailableAmt", "100"}}),
           Answer::ok({{"data", R"({"FLAG":"0"})"}}));
  auto& s = *app.screen;
  // Starting from the "_a" picture makes the change after showAgain() visible; with flag "1" the
  // picture would be the same before and after.
  ASSERT_EQ(s.accountCertificationImage()->image().name, "account_certification_a.png");
  app.app.service->answer("KalvoAcctEnquiry", Answer::ok({{"availableAmt", "100"}, {"cashAvailableAmt", "100"}}));
  app.app.service->answer("GetPowerMessage", Answer::ok({{"data", R"({"resultBean":[]})"}}));
  app.showAgain();
  EXPECT_EQ(s.powerFlag(), "");
  // The picture without "_a" goes with flag "1" and with the empty flag; the "_a" one goes with
  // "0" and with no flag at all.
  EXPECT_EQ(s.accountCertificationImage()->image().name, "account_certification.png");
}

// "去认证" of the alert asking for real-name authentication opens the entry without the
// power flag; its other button, and other alerts, open nothing.
TEST(TWLUserCenterTest, TheAuthenticationAlertsSecondButtonOpensTheEntry) {
  struct Case {
    int tag, button;
    bool opens;
  };
  for (Case c : {Case{2000001, 1, true}, Case{2000001, 0, false}, Case{2000000, 1, false}}) {
    SCOPED_TRACE(std::to_string(c.tag) + " " + std::to_string(c.button));
    CentreApp app(user("李四", "3"));
    app.open(Answer::ok({{"availableAmt", "100"}, {"cashAvailableAmt", "100"}}));
    // The centre must hold "1" here, or the empty flag checked on the opened screen would prove
    // nothing. Row tag 30, by contrast, does hand the "1" on.
    ASSERT_EQ(app.screen->powerFlag(), "1");
    auto stack = app.screen->navigationStack();
    app.screen->alertViewClickedButtonAtIndex(c.tag, c.button);
    app.settle();
    // The cast gives null while the centre itself is still on top, which is the outcome expected
    // for the two cases that open nothing.
    auto detail = std::dynamic_pointer_cast<TWLUserIndividualAuthenticationDetailViewController>(stack->topScreen());
    EXPECT_EQ(static_cast<bool>(detail), c.opens);
    if (detail) {
      EXPECT_EQ(detail->powerFlag(), "");
    }
  }
}

// Another user signs in while the centre stays in the stack, or the user's sign-in ends
// (a login attempt that failed signs him out): when it shows again, nothing of the
// previous user is left on it, even where the next replies fail.
TEST(TWLUserCenterTest, AnotherUserOrNobodyFindsNothingOfThePreviousOne) {
  struct Case {
    const char* road;
    std::optional<Dictionary> next;  // none: nobody signed in
    const char* name;
    const char* phone;
  };
  Dictionary other = user("李四", "0");
  // Phone and customer differ from the first user's, so a value left over from him cannot pass for
  // the new one.
  other["mobileNo"] = "13900139000";
  other["customerId"] = "C0002";
  const Case cases[] = {
      {"another user", other, "李四", "13900139000"},
      {"nobody", std::nullopt, "Tarnwel用户", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.road);
    CentreApp app(user("张三", "3"));
    app.open(Answer::ok({{"availableAmt", "12345"}, {"cashAvailableAmt", "5"}}));
    auto& s = *app.screen;
    ASSERT_EQ(s.accountCertificationImage()->image().name, "account_certification.png");
    // The user changes before showAgain(), as the centre takes the new one up when it shows. An
    // empty optional clears the user information.
    TWLTool::userInfo(c.next);
    TWLTool::hasLogin(c.next.has_value());
    // With the enquiry refused, no new amount can cover an old one: a leftover 123.45 would still
    // stand in the label.
    app.app.service->answer("KalvoAcctEnquiry", Answer::code("9001", "余额查询失败"));
    app.showAgain();
    EXPECT_EQ(s.userName()->text(), c.name);
    EXPECT_EQ(s.userPhone()->text(), c.phone);
    EXPECT_EQ(s.accountBalance()->text(), "");
    EXPECT_EQ(s.accountCash()->text(), "");
    EXPECT_EQ(s.accountCertificationImage()->image().name, "account_certification_a.png");
    EXPECT_FALSE(s.powerFlag());
  }
}

TEST(TWLUserCenterTest, LogoutSignsOutOnlyOnConfirmAndOpensTheLogin) {
  for (const char* answer : {"取消", "确定"}) {
    SCOPED_TRACE(answer);
    CentreApp app(user("李四", "3"));
    app.open(Answer::ok({{"availableAmt", "100"}, {"cashAvailableAmt", "100"}}));
    ASSERT_TRUE(app.driver.tapText("退出"));
    auto sheet = app.driver.actionSheet();
    ASSERT_TRUE(sheet);
    testing::expectConfirmationSheet(*sheet, "安全退出");
    // Already set while the sheet waits for its answer, so it holds for cancelling as well as for
    // confirming.
    EXPECT_TRUE(app.app.runtime.defaults().boolean("FirstImage"));
    ASSERT_TRUE(app.driver.pressSheetButton(answer));
    app.settle();
    const bool out = std::string(answer) == "确定";
    EXPECT_EQ(TWLTool::hasLogin(), !out);
    auto login = std::dynamic_pointer_cast<FakeLogin>(app.screen->navigationStack()->topScreen());
    // ASSERT, because the login is dereferenced below when the answer was 确定.
    ASSERT_EQ(login != nullptr, out);
    if (out) {
      EXPECT_EQ(login->pageId, kTWLLoginPageLogout);
      EXPECT_FALSE(login->delegate());
      // Signing out is done locally; no logout request goes to the service.
      EXPECT_EQ(app.app.service->requestsFor("UserLoginExit").size(), 0u);
    }
  }
}

TEST(TWLUserCenterTest, PictureFromTheLibraryIsScaledShownAndKeptForTheCustomer) {
  CentreApp app(user("李四", "3"));
  app.open(Answer::ok({{"availableAmt", "100"}, {"cashAvailableAmt", "100"}}));
  ASSERT_TRUE(app.driver.tap(*app.screen->userHeadImage()));
  ASSERT_TRUE(app.driver.actionSheet());
  ASSERT_TRUE(app.driver.pressSheetButton("从手机相册选择"));
  app.settle();
  ASSERT_TRUE(app.screen->imagePicker());
  // Hands the picture over directly instead of choosing one in the picker. It is 400 wide and
  // comes out 200 wide, both on screen and in the file.
  app.screen->handleUserPicture(kit::Image::solid({400, 400}, kit::Color::rgb(200, 10, 10)));
  EXPECT_EQ(app.screen->userHeadImage()->image().image->width(), 200);
  // The file name is "userPicture", the customerId and ".png", which keeps the pictures of
  // different customers apart.
  auto saved = TWLTool::getImageFromTempDirectory("userPictureC0001.png");
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->width(), 200);
}

// The rows under the balance panel: where each lies, its title, and the row picture that
// only the wealth and records rows carry; the others lie on the scroll view's grey.
TEST(TWLUserCenterTest, RowsAndTheirPictures) {
  struct Row {
    int tag;
    double y;
    const char* title;
    const char* picture;
  };
  // Rows are 45 high, so neighbours touch where y grows by 45, as from 156 to 201. The first row
  // ends at 146, leaving a gap of 10 before 156; the fourth ends at 291, leaving 15 before 306.
  const Row rows[] = {
      {100, 101, "我的理财", "list.png"}, {10, 156, "交易记录", "list.png"}, {20, 201, "修改密码", ""},
      {30, 246, "实名认证", ""},          {80, 306, "我的收货地址", ""},     {40, 351, "我的支付设备", ""},
  };
  CentreApp app(user("李四", "3"));
  app.open(Answer::ok({{"availableAmt", "100"}, {"cashAvailableAmt", "100"}}));
  const auto& scroll = *app.screen->scrollview();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.title);
    std::shared_ptr<kit::ImageView> row;
    for (const auto& view : scroll.subviews())
      if (view->tag() == r.tag) row = std::dynamic_pointer_cast<kit::ImageView>(view);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->frame(), (kit::Rect{0, r.y, 320, 45}));
    EXPECT_EQ(row->image().name, r.picture);
    // The search is limited to this row, so the same title elsewhere on the screen does not count.
    EXPECT_TRUE(app.driver.find<kit::Label>(r.title, kit::TextMatch::Exact, row.get()));
  }
}

template <class T>
bool isA(const std::shared_ptr<kit::Screen>& screen) {
  // A subclass of T passes too, and a null screen gives false. Each instantiation has the
  // signature that Destination::opened stores.
  return std::dynamic_pointer_cast<T>(screen) != nullptr;
}

struct Destination {
  int tag;
  std::string authenFlag, userType;
  std::function<bool(const std::shared_ptr<kit::Screen>&)> opened;  // empty: nothing opens
  // Last and defaulted, so that table entries without animation can leave it out.
  bool animated = false;
};

TEST(TWLUserCenterTest, EachRowTagOpensItsScreen) {
  auto detailWithFlag = [](const std::shared_ptr<kit::Screen>& s) {
    auto d = std::dynamic_pointer_cast<TWLUserIndividualAuthenticationDetailViewController>(s);
    return d && d->powerFlag() == "1";
  };
  // For tag 30 the flag and user type decide together: flag "0" asks for the type, "1" and "5"
  // lead to registration, "3" and "4" to the details, with "00" opening the individual screens and
  // "01" the merchant ones. Type "02" opens nothing with flags "1" and "2", nor does the unknown
  // tag 4711.
  const Destination table[] = {
      {10, "3", "00", isA<TWLTransactionViewController>},
      {20, "3", "00", isA<TWLUserPasswordTypeViewController>},
      {40, "3", "00", isA<TWLUserSwiperViewController>},
      {50, "3", "00", isA<TWLUserMesasgeViewController>},
      {80, "3", "00", isA<TWLAddressListViewController>, true},
      {70, "3", "00",
       [](const auto& s) {
         auto w = std::dynamic_pointer_cast<TWLWithdrawalViewController>(s);
         return w && w->withdrawalType() == kTWLWithdrawalTypeNormal;
       }},
      {100, "3", "00", isA<TWLMyManageFinancialViewController>, true},
      {30, "0", "01", isA<TWLUserAuthenticationTypeViewController>},
      {30, "1", "00", isA<TWLUserIndividualRegisterViewController>, true},
      {30, "5", "01", isA<TWLUserMerchantRegisterViewController>, true},
      {30, "1", "02", {}},
      {30, "3", "00", detailWithFlag},
      {30, "4", "01", isA<TWLUserMerchantAuthenticationDetailViewController>},
      {30, "2", "02", {}},
      {4711, "3", "00", {}},
  };
  for (const Destination& d : table) {
    SCOPED_TRACE(std::to_string(d.tag) + " " + d.authenFlag + " " + d.userType);
    Dictionary info = user("李四", d.authenFlag);
    info["userType"] = d.userType;
    CentreApp app(info);
    app.open(Answer::ok({{"availableAmt", "100"}, {"cashAvailableAmt", "100"}}));
    auto stack = app.screen->navigationStack();
    // Called directly rather than by tapping, since tags such as 50 and 70 are not among the rows
    // checked above.
    app.screen->navigateToPage(d.tag);
    app.settle();
    // Calling an empty std::function throws, so these cases must leave the loop turn here.
    if (!d.opened) {
      EXPECT_EQ(stack->topScreen(), app.screen);
      continue;
    }
    EXPECT_TRUE(d.opened(stack->topScreen()));
    EXPECT_EQ(stack->lastOperation().animated, d.animated);
  }
}

}  // namespace
}  // namespace tarnwel
