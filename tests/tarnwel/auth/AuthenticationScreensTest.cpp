// The authentication screens against the scripted service: the one entry routing by
// status, type and opener with the return route each screen carries on, the checks of
// the two information forms and the request they send, the submitted screen's ways
// back, and the type screen's rule areas.
#include "kit/ui/Ui.h"
#include "tarnwel/service/TWLPageReader.h"
#include "kit/core/Defaults.h"
#include "kit/core/Runtime.h"
#include "kit/ui/WaitView.h"
#include "tarnwel/auth/TWLAuthenticationSupport.h"
#include "tarnwel/auth/TWLUserAuthenticationAgreementViewController.h"
#include "tarnwel/auth/TWLUserAuthenticationCommitViewController.h"
#include "tarnwel/auth/TWLUserAuthenticationTypeViewController.h"
#include "tarnwel/auth/TWLUserIdentificationPhotoUploadViewController.h"
#include "tarnwel/auth/TWLUserIndividualAuthenticationDetailViewController.h"
#include "tarnwel/auth/TWLUserIndividualRegisterViewController.h"
#include "tarnwel/auth/TWLUserMerchantAuthenticationDetailViewController.h"
#include "tarnwel/auth/TWLUserMerchantRegisterViewController.h"
#include "tarnwel/controls/TWLCompletionButton.h"
#include "tarnwel/screen/TWLAuthenticationEntry.h"
#include "tarnwel/tools/TWLTool.h"
#include "tarnwel/tools/ToolContext.h"
#include "tarnwel/tools/ToolState.h"
#include "tarnwel/auth/TWLUserAuthenticationFailRemarkViewController.h"
#include "tarnwel/auth/TWLUserAuthenticationSignatureAgreementViewController.h"
#include "kit/ui/Label.h"

#include "../support/StackApp.h"

#include <gtest/gtest.h>

#include <map>

namespace tarnwel {
namespace {

using testing::Answer;
using testing::ScreenAppOptions;

// The root screen of the test stack. It accounts for one place in each depth checked below: one
// opened screen makes two, and a return to the start leaves one.
class Home final : public TWLBaseViewController {
public:
  Home() {
    setModuleName("Main");
    setTitleText("首页");
  }
};

// A signed-in app for one case. The tests build a fresh one for each table row, so stack depth,
// last operation, toasts and recorded requests belong to that row alone.
class AuthApp : public testing::StackApp<Home> {
public:
  // Signing in comes first because setUser() dereferences the stored user record and needs one to
  // exist.
  AuthApp() : StackApp(options()) { signIn("13800138000"); }
  static ScreenAppOptions options() {
    ScreenAppOptions o;
    o.installScreens = false;
    return o;
  }
  // Copies the stored record, changes two fields and writes the whole record back, so the other
  // signed-in fields survive. Call it before opening a screen, because the entry and the detail
  // screens work from the record on file at that moment.
  void setUser(const std::string& authenFlag, const std::string& userType) {
    Dictionary info = *TWLTool::fetchUserInfo();
    info["authenFlag"] = authenFlag;
    info["userType"] = userType;
    TWLTool::userInfo(info);
  }
};

// The screens keep the return route under different accessors, so the concrete type is tried in
// turn. An unexpected screen gives "?", which differs from the empty route too, so a wrong screen
// cannot pass for one that was opened without a route.
std::string returnRoute(const kit::Screen& screen) {
  if (auto* s = dynamic_cast<const TWLUserAuthenticationTypeViewController*>(&screen)) return s->flagId();
  // One cast serves both the individual and the merchant form, through their common base.
  if (auto* s = dynamic_cast<const TWLUserAuthenticationFormViewController*>(&screen)) return s->authenticationFlag();
  if (auto* s = dynamic_cast<const TWLUserIndividualAuthenticationDetailViewController*>(&screen))
    return s->financialAuthentiFlag();
  if (auto* s = dynamic_cast<const TWLUserMerchantAuthenticationDetailViewController*>(&screen))
    return s->financialAuthentiFlag();
  return "?";
}

TEST(AuthenticationEntryTest, RoutesByStatusTypeAndOpener) {
  using T = TWLAuthenticationTarget;
  struct Case {
    const char* flag;
    const char* type;
    T target;
  };
  // Status "0" leads to the type choice even for type "02". With another status the type must be
  // "00" or "01", otherwise there is no target: "1" with "02" gives None. Statuses "1" and "5" go
  // to a form; the rest listed here, including the empty one and the unknown "9", go to the detail
  // screen.
  const Case table[] = {
      {"0", "00", T::TypeChoice},       {"0", "02", T::TypeChoice},       {"1", "00", T::IndividualForm},
      {"1", "01", T::MerchantForm},     {"5", "00", T::IndividualForm},   {"5", "01", T::MerchantForm},
      {"1", "02", T::None},             {"2", "00", T::IndividualDetail}, {"3", "01", T::MerchantDetail},
      {"4", "00", T::IndividualDetail}, {"", "01", T::MerchantDetail},    {"4", "02", T::None},
      {"", "03", T::None},              {"9", "00", T::IndividualDetail},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(std::string(c.flag) + "/" + c.type);
    EXPECT_EQ(authenticationTarget(c.flag, c.type), c.target);
  }

  // Each opener's route reaches the screen it opens; the forms come in animated.
  struct Opened {
    const char* flag;
    const char* type;
    const char* route;
    bool animated;
  };
  for (const Opened& o : {Opened{"0", "00", "", false}, Opened{"0", "01", kTWLAuthenticationReturnWealthList, false},
                          Opened{"1", "00", kTWLAuthenticationReturnWealthList, true},
                          Opened{"5", "01", kTWLAuthenticationReturnInvestment, true},
                          Opened{"3", "00", kTWLAuthenticationReturnWealthList, false},
                          Opened{"4", "01", "", false}}) {
    SCOPED_TRACE(std::string(o.flag) + "/" + o.type + "/" + o.route);
    AuthApp a;
    a.setUser(o.flag, o.type);
    // An assertion rather than an expectation, since the lines below read the screen that this
    // call should have pushed.
    ASSERT_TRUE(openAuthenticationEntry(*a.stack, "0", o.route));
    a.flush();
    // The root plus one screen. An entry that pushed an intermediate screen as well would fail
    // here even with the right screen on top.
    ASSERT_EQ(a.stack->screens().size(), 2u);
    EXPECT_EQ(returnRoute(*a.stack->topScreen()), o.route);
    EXPECT_EQ(a.stack->lastOperation().animated, o.animated);
  }
  AuthApp a;
  a.setUser("2", "02");
  // Status "2" with type "02" has no target, so the entry reports false to its caller.
  EXPECT_FALSE(openAuthenticationEntry(*a.stack, "0"));
}

TEST(AuthenticationFormTest, IndividualChecksInOrderAndSendsTheFieldsInOrder) {
  // Ten characters and six more, the longest name accepted. In UTF-8 this is 48 bytes, so a limit
  // measured in bytes would refuse it; one more character makes 17 and is refused.
  const std::string sixteen = "一二三四五六七八九十一二三四五六";
  struct Case {
    std::string name, pid, toast;
    bool sent;
  };
  // Besides length, the name's letters matter: "Zhang" has five characters but is refused with the
  // length message, while "ab·cd", also five, passes with its middle dot. The number is accepted
  // at 18 characters, with or without a final X, and refused at 16. An empty number stops the form
  // silently, with neither toast nor request.
  const Case table[] = {
      {"张", "11010119900307123X", "姓名字数应为2~16个!", false},
      {sixteen + "七", "11010119900307123X", "姓名字数应为2~16个!", false},
      {"Zhang", "", "姓名字数应为2~16个!", false},  // the name is checked before the empty field
      {"张三", "", "", false},                    // a valid name and an empty field: nothing
      {"张三", "1101011990030712", "请输入有效的身份证号码！", false},
      {"张三", "11010119900307123X", "", true},
      {sixteen, "110101199003071234", "", true},
      {"阿卜杜·热合曼", "110101199003071234", "", true},
      {"ab·cd", "110101199003071234", "", true},  // a transliterated name in Latin letters
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.name + " " + c.pid);
    AuthApp a;
    // The answer is scripted before the tap, because a row that passes the checks sends its
    // request at once. Rows that fail leave it unused.
    a.service().answer("UserUpdateInfo", Answer::ok({{"authenFlag", "1"}, {"realName", c.name}}));
    auto form = a.open<TWLUserIndividualRegisterViewController>();
    if (!c.name.empty()) {
      ASSERT_TRUE(a.driver().type(*form->realNameTextField(), c.name));
    }
    if (!c.pid.empty()) {
      ASSERT_TRUE(a.driver().type(*form->certPidTextField(), c.pid));
    }
    // Completed is not the same as valid: the one-character name and the 16-character number both
    // count as completed here. Validity is decided by the tap on the button.
    EXPECT_EQ(form->infomationCompleted(), !c.pid.empty());
    ASSERT_TRUE(a.driver().tap(*form->nextStepButton()));
    // Read before the flush, so a toast found here comes from the form's own checks and not from a
    // reply.
    EXPECT_EQ(a.driver().toastText(), c.toast);
    a.flush();
    ASSERT_EQ(a.service().requestsFor("UserUpdateInfo").size(), c.sent ? 1u : 0u);
    if (!c.sent) continue;
    const auto sent = a.service().requestsFor("UserUpdateInfo").front();
    std::vector<std::string> keys = sent.body.keys();
    // With fewer than nine keys, resize() would pad with empty strings and the comparison below
    // would fail, so a missing field still shows up.
    keys.resize(9);  // the envelope's own fields follow
    // The order is part of the check, and the individual form sends the merchant keys as well.
    // Dropping or moving one of them fails here.
    EXPECT_EQ(keys, (std::vector<std::string>{"application", "realName", "certPid", "certType", "email", "userType", "merchantName",
                                              "merchantAddres", "businessLicence"}));
    EXPECT_EQ(sent.field("userType"), "00");
    auto photos = a.top<TWLUserIdentificationPhotoUploadViewController>();
    ASSERT_TRUE(photos);
    EXPECT_EQ(photos->authenticationType(), kTWLAuthenticationTypeIndividual);
    // After a successful reply the typed number is on file in the user record. The scripted reply
    // carries no certPid, so the value has to come from the form.
    EXPECT_EQ(TWLTool::fetchUserInfo()->at("certPid"), c.pid);
  }
}

// Each row goes through the whole form, with name and identity card number valid throughout, so
// that the toast can be put down to the licence or the address.
TEST(AuthenticationFormTest, MerchantLicenceAndAddressWithoutTheirSpaces) {
  const std::string pid = "110101199003071234";
  // Nine characters of address and 21 numerals make exactly 30, the longest address accepted. The
  // last table row adds one and is refused at 31.
  const std::string thirty = "北京市朝阳区建国路一二三四五六七八九十一二三四五六七八九十一";
  struct Case {
    std::string licence, address, toast;
  };
  // Lengths are taken after the spaces are removed. "11010 50001 23456" is 17 characters as typed
  // and 15 without spaces, so it passes; one digit fewer or more fails. "北京市 朝阳区建" would be eight
  // with its space but counts as seven and is refused, while eight real characters pass. The
  // address range tested is therefore 8 to 30.
  const Case table[] = {
      {"11010 50001 2345", "北京市朝阳区建国路8号", "营业执照号位数应为15！"},
      {"11010 50001 23456", "北京市朝阳区建国路8号", ""},
      {"11010 50001 234567", "北京市朝阳区建国路8号", "营业执照号位数应为15！"},
      {"11010500012345号", "北京市朝阳区建国路8号", ""},  // fifteen characters, counted as characters
      {"110105000123456", "北京市 朝阳区建", "请输入正确的地址！"},
      {"110105000123456", "北京市 朝阳区建国", ""},
      {"110105000123456", thirty, ""},
      {"110105000123456", thirty + "二", "请输入正确的地址！"},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.licence + " " + c.address);
    AuthApp a;
    a.service().answer("UserUpdateInfo",
                       Answer::ok({{"authenFlag", "1"}, {"realName", "王五"}, {"businessLicence", "110105000123456"}}));
    auto form = a.open<TWLUserMerchantRegisterViewController>();
    ASSERT_TRUE(a.driver().type(*form->realNameTextField(), "王五"));
    ASSERT_TRUE(a.driver().type(*form->certPidTextField(), pid));
    ASSERT_TRUE(a.driver().type(*form->merchantNameTextField(), "王五 小吃"));
    ASSERT_TRUE(a.driver().type(*form->businessLiceneNoTextField(), c.licence));
    ASSERT_TRUE(a.driver().type(*form->businessAddrTextField(), c.address));
    ASSERT_TRUE(a.driver().tap(*form->nextStepButton()));
    EXPECT_EQ(a.driver().toastText(), c.toast);
    a.flush();
    const auto sent = a.service().requestsFor("UserUpdateInfo");
    ASSERT_EQ(sent.size(), c.toast.empty() ? 1u : 0u);
    if (sent.empty()) continue;
    // The merchant name keeps its inner space, unlike the licence and the address below. Stripping
    // spaces from the whole form would break this.
    EXPECT_EQ(sent[0].field("merchantName"), "王五 小吃");
    EXPECT_EQ(sent[0].field("businessLicence").find(' '), std::string::npos);
    EXPECT_EQ(sent[0].field("merchantAddres").find(' '), std::string::npos);
    EXPECT_EQ(sent[0].field("userType"), "01");
    // On file the names change places: realName holds the merchant name and customerName the
    // person's. The reply says realName "王五", so the stored merchant name is taken from the form,
    // not from the reply.
    EXPECT_EQ(TWLTool::fetchUserInfo()->at("realName"), "王五 小吃");
    EXPECT_EQ(TWLTool::fetchUserInfo()->at("customerName"), "王五");
  }
}

// A merchant form whose reply is lost is looked up: the record is the form's when it
// holds the sent identity card number with the photos still to come, whatever names it
// carries (a merchant's customerName is the enterprise's) and without a user type.
TEST(AuthenticationFormTest, ALostMerchantFormIsFoundByItsIdentityCardNumber) {
  struct Case {
    const char* certPid;
    bool found;
  };
  // The form below sends the first number in both rounds. The second differs in its last four
  // digits, so the record found then belongs to a different submission.
  for (const Case& c : {Case{"110101199003071234", true}, Case{"110101199003075678", false}}) {
    SCOPED_TRACE(c.certPid);
    AuthApp a;
    a.service().answer("UserUpdateInfo", Answer::failure());
    // The value of "data" is itself JSON text inside the reply, hence the nested raw strings. The
    // names are the same in both rounds, so certPid alone decides the outcome.
    a.service().answer("UserInfoQuery",
                       Answer::ok({{"data", std::string(R"({"resultBean":{"authenFlag":"1","customerName":"王五小吃",)") +
                                                R"("realName":"王五","certPid":")" + c.certPid + R"("}})"}}));
    auto form = a.open<TWLUserMerchantRegisterViewController>();
    ASSERT_TRUE(a.driver().type(*form->realNameTextField(), "王五"));
    ASSERT_TRUE(a.driver().type(*form->certPidTextField(), "110101199003071234"));
    ASSERT_TRUE(a.driver().type(*form->merchantNameTextField(), "王五小吃"));
    ASSERT_TRUE(a.driver().type(*form->businessLiceneNoTextField(), "110105000123456"));
    ASSERT_TRUE(a.driver().type(*form->businessAddrTextField(), "北京市朝阳区建国路8号"));
    ASSERT_TRUE(a.driver().tap(*form->nextStepButton()));
    a.flush();
    ASSERT_EQ(a.service().requestsFor("UserInfoQuery").size(), 1u);
    // Found means the flow has moved on and the form is no longer on top; otherwise the same form
    // object must still be there.
    EXPECT_EQ(a.top<TWLUserMerchantRegisterViewController>() != form, c.found);
    // Not found is no proof while the form may still arrive: not known, with until when.
    EXPECT_EQ(a.driver().toastText(), "");
    if (!c.found) {
      // The alert must exist before its message is read. The text is matched from "后" onward,
      // which leaves the time in front of it out of the comparison.
      ASSERT_TRUE(a.driver().alert());
      EXPECT_NE(a.driver().alert()->message().find("后仍未查到可重新提交"), std::string::npos);
    }
    // The lookup does not send the form a second time, whether or not the record was found.
    EXPECT_EQ(a.service().requestsFor("UserUpdateInfo").size(), 1u);
  }
}

TEST(AuthenticationFormTest, PanelsOfTwoAndFiveRows) {
  // "下一步" stands 81 points below the panel, which starts under the 64-point top bar.
  AuthApp a;
  auto individual = a.open<TWLUserIndividualRegisterViewController>();
  // The panel of two rows is 116 points high, so the button stands at 261. The merchant panel
  // below has five rows and 271 points, which puts its button at 416.
  EXPECT_EQ(individual->nextStepButton()->frame().origin.y, 64 + 116 + 81);
  auto merchant = a.open<TWLUserMerchantRegisterViewController>();
  EXPECT_EQ(merchant->nextStepButton()->frame().origin.y, 64 + 271 + 81);
}

TEST(AuthenticationSignatureTest, TheAgreementSignatureShowsNoAmountAndNoDateLine) {
  AuthApp a;
  auto signature = a.open<TWLUserAuthenticationSignatureAgreementViewController>();
  // The accessors themselves must come back empty: a label that was created and merely hidden
  // would fail.
  EXPECT_FALSE(signature->dateTimeLabel());
  EXPECT_FALSE(signature->amountLabel());
  EXPECT_TRUE(signature->signatureCanvasView());
}

TEST(AuthenticationFormTest, ARefusalKeepsTheFormAndWhatWasTyped) {
  AuthApp a;
  // The service does answer here, with a refusal code and its own words. That is different from a
  // lost reply, which would start a lookup.
  a.service().answer("UserUpdateInfo", Answer::code("3001", "请先签署实名认证协议"));
  auto form = a.open<TWLUserIndividualRegisterViewController>();
  ASSERT_TRUE(a.driver().type(*form->realNameTextField(), "张三"));
  ASSERT_TRUE(a.driver().type(*form->certPidTextField(), "110101199003071234"));
  ASSERT_TRUE(a.driver().tap(*form->nextStepButton()));
  a.flush();
  // The toast is the form's fixed lead followed by the service's message unchanged, so the user
  // learns the reason.
  EXPECT_EQ(a.driver().toastText(), "登记个人信息失败！请先签署实名认证协议");
  // Compared by identity: a newly created form of the same type would not do, even with the fields
  // filled in again.
  EXPECT_EQ(a.top<TWLUserIndividualRegisterViewController>(), form);
  EXPECT_EQ(form->realNameTextField()->text(), "张三");
}

// Plays the screen that waits for authentication during an order. It notes the stack's state at
// each createOrder() call, which lets the test check the order of ordering and returning.
class Confirmation final : public TWLBaseViewController, public TWLAuthenticationOrderStep {
public:
  // Adds true when another screen is on top at the time of the call, false when this one is. Had
  // the stack come back first, the entry would be false.
  void createOrder() override { ordersWhileOnTop.push_back(navigationStack()->topScreen().get() != this); }
  std::vector<bool> ordersWhileOnTop;
};

TEST(AuthenticationCommitTest, ReturnsByItsRoute) {
  {
    // The confirmation orders again before the stack comes back to it.
    AuthApp a;
    auto confirmation = a.open<Confirmation>();
    a.open<TWLUserIndividualRegisterViewController>();
    // The stack is now root, confirmation, form, submitted screen. The return has to pass over the
    // form to reach the confirmation.
    auto commit = a.open<TWLUserAuthenticationCommitViewController>([](auto& s) {
      s.setAuthenticationFlag(kTWLAuthenticationReturnInvestment);
    });
    EXPECT_TRUE(commit->backButton()->isHidden());
    ASSERT_TRUE(a.driver().tapText("我知道了"));
    a.flush();
    // A vector with one element checks two things: createOrder() ran exactly once, and it ran
    // while the confirmation was still covered.
    EXPECT_EQ(confirmation->ordersWhileOnTop, std::vector<bool>{true});
    EXPECT_EQ(a.stack->topScreen(), confirmation);
  }
  for (const char* route : {kTWLAuthenticationReturnInvestment, kTWLAuthenticationReturnWealthList}) {
    // Nothing to return to: nothing happens.
    AuthApp a;
    auto commit = a.open<TWLUserAuthenticationCommitViewController>([route](auto& s) { s.setAuthenticationFlag(route); });
    ASSERT_TRUE(a.driver().tapText("我知道了"));
    a.flush();
    EXPECT_EQ(a.stack->topScreen(), commit);
  }
  AuthApp a;
  a.open<TWLUserIndividualRegisterViewController>();
  // No route is set here, so the button leads back to the root, past the form in between.
  a.open<TWLUserAuthenticationCommitViewController>();
  ASSERT_TRUE(a.driver().tapText("我知道了"));
  // The return is animated, so the clock is moved on before the depth is read.
  a.advance(1);
  EXPECT_EQ(a.stack->screens().size(), 1u);
  EXPECT_TRUE(a.stack->lastOperation().animated);
}

TEST(AuthenticationTypeTest, RulesOpenAndTheTypesLeadToTheirAgreement) {
  AuthApp a;
  auto type = a.open<TWLUserAuthenticationTypeViewController>([](auto& s) { s.setFlagId("Message00E2"); });
  // Taken before any rule area is opened, as the base for the positions compared below.
  const double merchantY = type->merchantBackgrouondView()->frame().origin.y;
  EXPECT_TRUE(type->individualRuleDetailView()->isHidden());
  // The merchant rules open below their own block, so the block stays where it is. Opening the
  // individual rules above it pushes it down.
  type->navigateToMenu(TWLUserAuthenticationTypeViewController::kMerchantRuleTag);
  EXPECT_FALSE(type->merchantRuleDetailView()->isHidden());
  EXPECT_EQ(type->merchantBackgrouondView()->frame().origin.y, merchantY);
  type->navigateToMenu(TWLUserAuthenticationTypeViewController::kIndividualRuleTag);
  EXPECT_FALSE(type->individualRuleDetailView()->isHidden());
  // The block moves by the height of the opened area plus 80 points; an area 200 high would move
  // it by 280.
  const double shift = type->individualRuleDetailView()->frame().size.height + 80;
  EXPECT_EQ(type->merchantBackgrouondView()->frame().origin.y, merchantY + shift);
  EXPECT_FALSE(type->merchantRuleDetailView()->isHidden());  // moved with the block, still open
  // The same tag a second time closes the area, and the block returns exactly to its starting
  // position. A shift that was not fully undone would add up with each opening.
  type->navigateToMenu(TWLUserAuthenticationTypeViewController::kIndividualRuleTag);
  EXPECT_EQ(type->merchantBackgrouondView()->frame().origin.y, merchantY);

  ASSERT_TRUE(a.driver().tapText("我是商户"));
  a.flush();
  auto agreement = a.top<TWLUserAuthenticationAgreementViewController>();
  ASSERT_TRUE(agreement);
  EXPECT_FALSE(a.stack->lastOperation().animated);
  EXPECT_EQ(agreement->authenticationType(), kTWLAuthenticationTypeMerchant);
  // The opener's id given to the type screen travels on to the agreement, so the later screens can
  // still tell where to return.
  EXPECT_EQ(agreement->authenticationStr(), "Message00E2");
  // An empty text has no rules, not one empty rule. Three lines parted by two CRLF pairs count as
  // three, so the last needs no line end.
  EXPECT_EQ(TWLUserAuthenticationTypeViewController::ruleCount(""), 0u);
  EXPECT_EQ(TWLUserAuthenticationTypeViewController::ruleCount("a\r\nb\r\nc"), 3u);
}

// Each rules page is read as text and shown as HTML; the wait view covers the screen
// until both reads have answered. A failed read, or text that is not UTF-8, leaves its
// area empty; a help id without an address reads nothing.
TEST(AuthenticationTypeTest, TheRulesAreReadAsTextAndTheScreenWaitsForBoth) {
  AuthApp a;
  // The addresses must be in the defaults before the screen opens, because it looks them up and
  // starts its reads on opening.
  kit::Runtime::current().defaults().setDictionary(
      "kTWLHelpInfoList", {{"signPersonText.info", "https://help.test/person"}, {"signmerchantText.info", "https://help.test/merchant"}});
  std::map<std::string, TWLPageText> reads;
  // The replacement reader answers nothing by itself. It keeps each completion under its address,
  // so the test decides when, in what order and with what each read ends.
  twlSetPageReader([&reads](const std::string& address, TWLPageText done) { reads[address] = std::move(done); });
  auto type = a.open<TWLUserAuthenticationTypeViewController>();
  ASSERT_EQ(reads.size(), 2u);
  // Two separate counts must agree: the screen's own and the reader's count of pending reads. Both
  // matter, since a read that was not counted down would keep the wait view up.
  EXPECT_EQ(type->rulePagesReading(), 2);
  EXPECT_EQ(twlPageReadsPending(), 2);
  EXPECT_TRUE(kit::WaitView::shown());
  reads["https://help.test/person"]("<p>本人身份证</p>");
  a.flush();
  EXPECT_TRUE(kit::WaitView::shown()) << "the merchant rules are still being read";
  ASSERT_EQ(type->individualRuleWebView()->loads().size(), 1u);
  EXPECT_EQ(type->individualRuleWebView()->loads()[0].html, "<p>本人身份证</p>");
  // An empty optional is a failed read. It still has to count as answered, otherwise the wait view
  // would stay over the screen for good.
  reads["https://help.test/merchant"](std::nullopt);
  a.flush();
  EXPECT_FALSE(kit::WaitView::shown());
  EXPECT_EQ(twlPageReadsPending(), 0);
  EXPECT_TRUE(type->merchantRuleWebView()->loads().empty()) << "a failed read leaves the area empty";

  // Text that is not UTF-8 is no page either; without addresses nothing is read at all.
  reads.clear();
  auto again = a.open<TWLUserAuthenticationTypeViewController>();
  // The bytes FF and FE cannot occur in UTF-8. The read itself succeeds here, so the refusal must
  // come from checking the text.
  reads["https://help.test/person"](std::string("\xff\xfe"));
  reads["https://help.test/merchant"]("<p>营业执照</p>");
  a.flush();
  EXPECT_TRUE(again->individualRuleWebView()->loads().empty());
  EXPECT_EQ(again->merchantRuleWebView()->loads().size(), 1u);
  kit::Runtime::current().defaults().setDictionary("kTWLHelpInfoList", nlohmann::json::object());
  reads.clear();
  auto none = a.open<TWLUserAuthenticationTypeViewController>();
  EXPECT_TRUE(reads.empty());
  EXPECT_FALSE(kit::WaitView::shown());
}

// Opens both detail screens for each row on the same app and counts their rows, with the record's
// user type switched in between.
TEST(AuthenticationDetailTest, RowsByStatusAndOfferAndTheDotByPowerFlag) {
  struct Case {
    const char* flag;
    bool senior;
    const char* powerFlag;
    size_t individualRows;
    size_t merchantRows;
  };
  // The offer adds a row to each screen: status "3" has 5 and 7 rows without it, 6 and 8 with it.
  // With an empty status the offer adds nothing, giving 5 and 7 again. The power flag changes the
  // dot but not the number of rows.
  for (const Case& c : {Case{"2", true, "0", 4, 8}, Case{"4", true, "0", 4, 7}, Case{"3", true, "0", 6, 8},
                        Case{"3", false, "0", 5, 7}, Case{"3", true, "1", 6, 8}, Case{"", true, "0", 5, 7}}) {
    SCOPED_TRACE(std::string(c.flag) + (c.senior ? " offered " : " ") + c.powerFlag);
    AuthApp a;
    // Set before the screens open, because the rows are laid out with this flag in mind.
    ToolContext::current().toolState().seniorAuthenticationFlag = c.senior;
    a.setUser(c.flag, "00");
    // A standing answer, since the individual and the merchant screen each ask for the user's
    // information.
    a.service().answerAlways("UserInfoQuery", Answer::ok({{"data", R"({"resultBean":{"authenFlag":")" +
                                                                       std::string(c.flag) + R"(","tagDesc":"审核中"}})"}}));
    auto individual = a.open<TWLUserIndividualAuthenticationDetailViewController>(
        [&](auto& s) { s.setPowerFlag(c.powerFlag); });
    EXPECT_EQ(individual->rowTitles().size(), c.individualRows);
    if (individual->imageRedView()) {
      // Compares two truth values: the dot image is shown exactly when the power flag is "0". A
      // plain check for the image would miss a dot shown for "1".
      EXPECT_EQ(individual->imageRedView()->image().name == "user_menu_authentication_dot",
                std::string(c.powerFlag) == "0");
    }
    // Read while the individual screen is on top. The button to authenticate again belongs to
    // status "4" alone.
    EXPECT_EQ(a.driver().findText("重新认证") != nullptr, std::string(c.flag) == "4");
    a.setUser(c.flag, "01");
    auto merchant = a.open<TWLUserMerchantAuthenticationDetailViewController>(
        [&](auto& s) { s.setPowerFlag(c.powerFlag); });
    EXPECT_EQ(merchant->rowTitles().size(), c.merchantRows);
  }
}

TEST(AuthenticationDetailTest, RowsStayAsLaidOutFromTheStatusOnFile) {
  // The status on file predates the review; the reply reads the review's outcome. The
  // rows, the band and the button stay those of the status on file; the reply brings the
  // review's words and the status the next visit lays out from.
  struct Case {
    const char* stored;
    const char* read;
    const char* userType;
    const char* band;
    std::vector<std::string> lastRows;
    bool restart;
  };
  // The second row reads "4" yet gets no restart button, and the fourth reads "3" yet keeps it:
  // the stored status decides. In the third row the stored "2" gives a merchant the upgrade row at
  // the end, which the stored "4" in the fourth does not.
  const Case cases[] = {
      {"2", "3", "00", "未认证", {"身份证", "证件审核"}, false},
      {"2", "4", "00", "未认证", {"身份证", "证件审核"}, false},
      {"2", "4", "01", "未认证", {"营业执照", "证件审核", "我要升级"}, false},
      {"4", "3", "01", "未认证", {"营业执照", "证件审核"}, true},
      {"", "3", "00", "未认证", {"证件审核", "用户等级"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stored) + " then " + c.read + " for " + c.userType);
    AuthApp a;
    ToolContext::current().toolState().seniorAuthenticationFlag = true;
    a.setUser(c.stored, c.userType);
    a.service().answer("UserInfoQuery",
                       Answer::ok({{"data", std::string(R"({"resultBean":{"authenFlag":")") + c.read +
                                                R"(","tagDesc":"已审核","vipLevelDescription":"普通用户"}})"}}));
    std::vector<std::string> titles;
    if (std::string(c.userType) == "00") {
      auto screen = a.open<TWLUserIndividualAuthenticationDetailViewController>();
      a.flush();
      // Taken after the flush, when the reply has been handled, so a layout rebuilt from the reply
      // would be caught.
      titles = screen->rowTitles();
      EXPECT_EQ(screen->userProgressDescLabel()->text(), "已审核");
      // Laid out for another status, the level row is not on the screen: the level read
      // shows nowhere.
      if (screen->userLevelLabel()) {
        EXPECT_FALSE(screen->userLevelLabel()->superview());
      }
      EXPECT_FALSE(a.driver().findText("普通用户"));
    } else {
      auto screen = a.open<TWLUserMerchantAuthenticationDetailViewController>();
      a.flush();
      titles = screen->rowTitles();
      EXPECT_EQ(screen->valueLabel(TWLUserMerchantAuthenticationDetailViewController::kReviewTag)->text(), "已审核");
    }
    // Guards the next line, where stepping back from end() by more rows than exist would be
    // undefined.
    ASSERT_GE(titles.size(), c.lastRows.size());
    EXPECT_EQ(std::vector<std::string>(titles.end() - static_cast<long>(c.lastRows.size()), titles.end()), c.lastRows);
    EXPECT_TRUE(a.driver().findText(c.band));
    // Looks for the opposite band word, so a screen showing both would fail.
    EXPECT_FALSE(a.driver().findText(std::string(c.band) == "已认证" ? "未认证" : "已认证"));
    EXPECT_EQ(a.driver().findText("重新认证") != nullptr, c.restart);
    // The reply's status is on file even though the open screen does not follow it.
    EXPECT_EQ(TWLTool::fetchUserInfo()->at("authenFlag"), c.read);
  }
}

// A reply without the status leaves the approved status on file: the home's mark and
// the entry's routing do not lose it.
TEST(AuthenticationDetailTest, AReplyWithoutTheStatusKeepsTheOneOnFile) {
  AuthApp a;
  a.setUser("3", "00");
  // The reply succeeds but its record has no authenFlag key. A missing key must not be stored as
  // an empty status, which the screens treat as a status of its own.
  a.service().answer("UserInfoQuery", Answer::ok({{"data", R"({"resultBean":{}})"}}));
  a.open<TWLUserIndividualAuthenticationDetailViewController>();
  a.flush();
  EXPECT_EQ(TWLTool::fetchUserInfo()->at("authenFlag"), "3");
}

TEST(AuthenticationDetailTest, TheMerchantsReasonWaitsForTheFirstReply) {
  AuthApp a;
  a.setUser("4", "01");
  // Replies are held back before the screen opens, since opening it sends the query. This gives
  // the test the time before the first reply.
  a.service().hold(true);
  a.service().answer("UserInfoQuery",
                     Answer::ok({{"data", R"({"resultBean":{"authenFlag":"4","tagDesc":"审核未通过","remark":"照片模糊",)"
                                          R"("customerName":"王五","businessLicence":"1234567890"}})"}}));
  auto merchant = a.open<TWLUserMerchantAuthenticationDetailViewController>();
  // There is no reason to show yet, so the call must leave the merchant screen on top. The same
  // call after the release opens the reason.
  merchant->navigateToSelect();
  a.flush();
  EXPECT_EQ(a.top<TWLUserMerchantAuthenticationDetailViewController>(), merchant);
  a.service().releaseAll();
  a.flush();
  // Ten characters or fewer are shown whole.
  EXPECT_EQ(merchant->valueLabel(TWLUserMerchantAuthenticationDetailViewController::kLicenceTag)->text(), "1234567890");
  merchant->navigateToSelect();
  a.advance(1);
  auto reason = a.top<TWLUserAuthenticationFailRemarkViewController>();
  ASSERT_TRUE(reason);
  // The text comes from the reply's remark, not from tagDesc, which holds the review status.
  EXPECT_EQ(reason->remarkLabel()->text(), "照片模糊");
}

}  // namespace
}  // namespace tarnwel
