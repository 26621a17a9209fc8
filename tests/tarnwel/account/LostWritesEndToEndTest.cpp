// Every write of the account and card screens whose answer is lost on the way back,
// against the payment simulator in this process: the service carries the request out
// and the phone never hears so. One row per request: what the person is told (never
// that it failed), and what the screen shows once the list, the look-up or the login
// has been asked again, which is the service's state. Nothing is sent again blind, and
// each row ends on its way forward.
#include "../payment/CardPayPhone.h"

#include "kit/ui/Alert.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TextField.h"
#include "sim/payment/BankBranches.h"
#include "tarnwel/account/TWLAddressInfoViewController.h"
#include "tarnwel/account/TWLAddressListViewController.h"
#include "tarnwel/account/TWLAddressModifyViewController.h"
#include "tarnwel/account/TWLPasswordForm.h"
#include "tarnwel/account/TWLRegistrationStepForMobileViewController.h"
#include "tarnwel/account/TWLRegistrationStepForPasswordViewController.h"
#include "tarnwel/account/TWLRegistrationStepForVerificationCodeViewController.h"
#include "tarnwel/account/TWLUserLoginViewController.h"
#include "tarnwel/account/TWLUserPasswordModifyViewController.h"
#include "tarnwel/account/TWLUserPasswordRetrieveStepForPasswordViewController.h"
#include "tarnwel/cards/TWLRepaymentScenes.h"
#include "tarnwel/cards/TWLWithdrawalAccountAddStepTwoViewController.h"
#include "tarnwel/cards/TWLWithdrawalPasswordViewController.h"
#include "tarnwel/cards/TWLWithdrawalPaymentViewController.h"
#include "tarnwel/cards/TWLWithdrawalViewController.h"
#include "tarnwel/controls/TWLAccountSupport.h"
#include "tarnwel/controls/TWLMoneyTextField.h"
#include "tarnwel/controls/TWLPaymentGate.h"
#include "tarnwel/controls/TWLPaymentOutcome.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tarnwel {
namespace {

using testing::CardPayPhone;

constexpr const char* kLwPayeeCard = "6217000987654321098";   // 收款演示's card, 中国建设银行
constexpr const char* kLwCreditCard = "6258091234567893";     // the demo user's own credit card
constexpr const char* kLwNewPassword = "abc12345";
// The demo user's own address, the default, as its row reads.
constexpr const char* kLwDemoAddress = "演示用户 13800138000 北京市 北京市 东城区 东长安街1号东方广场W1座10层 ✓";
// The web app's record of the demo credit card, as the repayment order screen shows it.
constexpr const char* kLwManagerRecord =
    R"({"cardNumber":"625809******7893","cardName":"演示用户","paymentMoney":"12","orderId":"CM0001"})";

// A phone with the demo user signed in, its screens over a plain home.
class LwPhone {
public:
  LwPhone() : phone_(options()) {}

  testing::ScreenApp& app() { return phone_.app; }
  kit::Driver& d() { return phone_.app.driver; }
  testing::SimulatorTransport& t() { return *phone_.transport; }
  XRURLResponse ask(const std::function<void(TWLInterface&)>& send) { return phone_.ask(send); }

  template <class T>
  std::shared_ptr<T> push(std::shared_ptr<T> screen = std::make_shared<T>()) {
    app().stack().push(screen, false);
    app().settle();
    return screen;
  }
  template <class T>
  std::shared_ptr<T> top() {
    return app().topAs<T>();
  }
  // What a step assumes (a screen on top, a panel up), once it holds: the step waits for
  // it on the phone's clock, a tenth of a second at a time, as it may still be on its way
  // (a reply, a push, a panel's slide). What does not come within five seconds fails the
  // row with the words on the screen, where a step that read it at once would act on
  // nothing.
  bool until(std::string_view what, const std::function<bool()>& holds) {
    for (int step = 0; step < 50 && !holds(); ++step) app().advance(0.1);
    if (holds()) return true;
    ADD_FAILURE() << what << " did not come; the screen reads: " << d().dumpWords();
    return false;
  }
  // The screen a step acts on, once it is on top; null (the row failed) when it did not come.
  template <class T>
  std::shared_ptr<T> shown(std::string_view what) {
    return until(what, [this] { return top<T>() != nullptr; }) ? top<T>() : nullptr;
  }
  void tap(std::string_view text) {
    auto tapped = d().tapText(text);
    ASSERT_TRUE(tapped) << text << ": " << tapped.reason;
    app().settle();
  }
  void press(std::string_view button) {
    ASSERT_TRUE(d().pressAlertButton(button)) << button;
    app().settle();
  }
  void tap(const kit::View& view) {
    auto tapped = d().tap(view);
    ASSERT_TRUE(tapped) << tapped.reason;
    app().settle();
  }
  void type(kit::View& field, const std::string& text) { ASSERT_TRUE(d().type(field, text)) << text; }

  // The service's next answer to the request code never reaches the phone.
  void loseOnce(const std::string& code) {
    t().replyEdits[code] = [left = 1](std::string& reply) mutable {
      if (left-- > 0) reply.clear();
    };
  }
  std::string sms(const std::string& mobileNo, const std::string& appType) {
    return t().service().smsCode(mobileNo, appType).value_or("");
  }
  void signOut() {
    TWLTool::userInfo(std::nullopt);
    TWLTool::hasLogin(false);
  }
  bool logsIn(const std::string& mobileNo, const std::string& password) {
    return ask([&](TWLInterface& i) { i.userLogin(mobileNo, password, mobileNo); }).value("respCode") == "0000";
  }

  // What the service holds before the road starts.
  void saveAddress(const std::string& name, const std::string& street, const std::string& status) {
    XRURLResponse reply = ask([&](TWLInterface& i) {
      i.saveReceivAddress({{"application", "SaveReceivAddress"},
                           {"contactName", name},
                           {"contactPhone", "13900139000"},
                           {"postalCode", "100000"},
                           {"address", "北京市|北京市|西城区|" + street},
                           {"status", status}});
    });
    EXPECT_EQ(reply.value("respCode"), "0000") << reply.value("respDesc");
  }
  void bindCard(const std::string& cardNo, const std::string& holder, const std::string& tradeCode) {
    XRURLResponse reply = ask([&](TWLInterface& i) {
      i.bindCreditCard({{"application", "BindCreditCard"},
                        {"accountNo", cardNo},
                        {"userName", holder},
                        {"merchantId", kTWLRepaymentBindMerchantId},
                        {"productId", "0000000000"},
                        {"tradeCode", tradeCode}});
    });
    EXPECT_EQ(reply.value("respCode"), "0000") << reply.value("respDesc");
  }

  // From the card list of a kind to its add screen, the card typed.
  template <class List, class Add>
  void addCard(const std::string& cardNo, const std::string& holder) {
    auto list = push<List>();
    tap(*list->addButton());
    auto add = shown<Add>("the add screen");
    ASSERT_TRUE(add);
    type(*add->cardNoTextField(), cardNo);
    type(*add->cardOwnerTextField(), holder);
  }

  // The withdrawal list, its cards arrived and the guide cover, if one came up, tapped away.
  std::shared_ptr<TWLWithdrawalViewController> withdrawalList() {
    auto list = push<TWLWithdrawalViewController>();
    if (auto cover = list->coverView()) {
      EXPECT_TRUE(d().tap(*cover));
      app().settle();
    }
    return list;
  }

private:
  static testing::PhoneOptions options() {
    testing::PhoneOptions o;
    o.home = [] { return std::make_shared<testing::PlainHome>(); };
    return o;
  }

  CardPayPhone phone_;
};

// Every label's text under the view, in order, blanks between; a button's own words
// (a row's delete button, drawn under the row until it is swiped open) are left out.
void lwWords(const kit::View& view, std::string& out) {
  if (view.isHidden() || dynamic_cast<const kit::Button*>(&view)) return;
  if (auto label = dynamic_cast<const kit::Label*>(&view); label && !label->text().empty())
    out += (out.empty() ? "" : " ") + label->text();
  for (const auto& sub : view.subviews()) lwWords(*sub, out);
}

// A list's rows as the person reads them, " | " between rows; a row's default mark ✓.
std::string lwRows(LwPhone& p, kit::TableView* table) {
  if (!table) return "(no list)";
  std::string rows;
  for (const auto& cell : p.d().visibleCells(*table)) {
    std::string row;
    lwWords(*cell, row);
    std::function<bool(const kit::View&)> ticked = [&](const kit::View& v) {
      if (auto image = dynamic_cast<const kit::ImageView*>(&v); image && image->imageName() == "user_address_tick.png")
        return true;
      for (const auto& sub : v.subviews())
        if (ticked(*sub)) return true;
      return false;
    };
    if (ticked(*cell)) row += " ✓";
    rows += (rows.empty() ? "" : " | ") + row;
  }
  return rows;
}

std::string lwAddresses(LwPhone& p) {
  auto list = p.top<TWLAddressListViewController>();
  return list ? lwRows(p, list->tableView().get()) : "(not the address list)";
}

template <class List>
std::string lwCards(LwPhone& p) {
  auto list = p.top<List>();
  return list ? lwRows(p, list->list().get()) : "(not the card list)";
}

std::string lwWithdrawalCards(LwPhone& p) {
  auto list = p.top<TWLWithdrawalViewController>();
  return list ? lwRows(p, list->tableView().get()) : "(not the withdrawal list)";
}

// The title of the screen on top.
std::string lwTitle(LwPhone& p) {
  if (p.top<TWLUserLoginViewController>()) return "登录";
  auto screen = p.top<TWLBaseViewController>();
  return screen ? screen->titleText() : "(no screen)";
}

struct LwRow {
  const char* request;  // the write whose answer is lost
  const char* screen;   // where it is sent from
  std::function<void(LwPhone&)> road;  // up to the tap that sends it
  std::function<void(LwPhone&)> send;  // that tap
  // The alert's message, else the toast ("" for neither); "%s" is the time (HH:mm) until
  // which the write may still be made.
  const char* told;
  std::function<std::string(LwPhone&)> shows;  // once the list (or look-up, or login) answered
  const char* expected;
  std::function<void(LwPhone&)> forward;  // the way on
};

std::vector<LwRow> lwTable() {
  std::vector<LwRow> rows;

  // ---- Delivery addresses (the demo user starts with one, the default)
  rows.push_back(
      {"DeleteReceivAddress", "管理收货地址",
       [](LwPhone& p) {
         p.saveAddress("李四", "西单北大街120号", "0");
         auto list = p.push<TWLAddressListViewController>();
         list->commitEditing(*list->tableView(), kit::EditingStyle::Delete, {1, 0});
       },
       [](LwPhone& p) { p.press("确认"); },
       kTWLAddressDeletionDoneMessage, lwAddresses, kLwDemoAddress,
       [](LwPhone& p) {
         // Nothing left to delete twice: the row went with the list asked again.
         auto list = p.shown<TWLAddressListViewController>("the address list");
         ASSERT_TRUE(list);
         EXPECT_EQ(list->addressArray().size(), 1u);
       }});
  rows.push_back(
      {"UpdateReceivAddress", "收货地址 (设置为默认收货地址)",
       [](LwPhone& p) {
         p.saveAddress("李四", "西单北大街120号", "0");
         auto list = p.push<TWLAddressListViewController>();
         ASSERT_TRUE(p.d().selectRow(*list->tableView(), {1, 0}));
         p.app().settle();
       },
       [](LwPhone& p) { p.tap("设置为默认收货地址"); }, TWLAddressInfoViewController::kDefaultUnknownText, lwAddresses,
       "演示用户 13800138000 北京市 北京市 东城区 东长安街1号东方广场W1座10层 | "
       "李四 13900139000 北京市 北京市 西城区 西单北大街120号 ✓",
       nullptr});
  rows.push_back(
      {"SaveReceivAddress", "新建收货地址",
       [](LwPhone& p) {
         auto list = p.push<TWLAddressListViewController>();
         p.tap(*list->rightMenuImageView());
         auto editor = p.shown<TWLAddressModifyViewController>("the address editor");
         ASSERT_TRUE(editor);
         p.type(*editor->nameTextField(), "李四");
         p.type(*editor->phoneTextField(), "13900139000");
         p.tap(*editor->addressInfoLabel());
         p.tap("确定");
         p.type(*editor->postalCodeTextField(), "100000");
         p.type(*editor->addressDetailTextView(), "西单北大街120号");
       },
       [](LwPhone& p) { p.tap("保存"); }, "新增收货地址结果未知，它仍可能在%s前完成，届时将重新查询地址列表，请勿重复新增", lwAddresses,
       "演示用户 13800138000 北京市 北京市 东城区 东长安街1号东方广场W1座10层 ✓ | "
       "李四 13900139000 北京市 北京市 东城区 西单北大街120号",
       nullptr});
  rows.push_back(
      {"UpdateReceivAddress", "修改收货地址",
       [](LwPhone& p) {
         auto list = p.push<TWLAddressListViewController>();
         ASSERT_TRUE(p.d().selectRow(*list->tableView(), {0, 0}));
         p.app().settle();
         p.tap("修改");
         auto editor = p.shown<TWLAddressModifyViewController>("the address editor");
         ASSERT_TRUE(editor);
         ASSERT_TRUE(p.d().clear(*editor->addressDetailTextView()));
         p.type(*editor->addressDetailTextView(), "东长安街2号");
       },
       [](LwPhone& p) { p.tap("保存"); }, "修改收货地址结果未知，它仍可能在%s前完成，届时将重新查询地址列表", lwAddresses,
       "演示用户 13800138000 北京市 北京市 东城区 东长安街2号 ✓", nullptr});

  // ---- Repayment and transfer cards
  rows.push_back(
      {"BindCreditCard", "添加银行卡 (收款人确认)",
       [](LwPhone& p) {
         p.addCard<TWLTransfer_Scene_Home, TWLTransfer_Scene_AddCard>(kLwPayeeCard, "收款演示");
         p.tap("下一步");
       },
       [](LwPhone& p) {
         auto add = p.shown<TWLTransfer_Scene_AddCard>("the add screen");
         ASSERT_TRUE(add);
         ASSERT_TRUE(p.until("the payee's confirmation",
                             [&] { return add->confirmPanel() && add->confirmPanel()->isShown(); }));
         p.tap(*add->confirmPanel()->confirmButton());
       },
       kTWLCardBindingDoneMessage, lwCards<TWLTransfer_Scene_Home>, "中国建设银行 尾号1098 *款演示",
       [](LwPhone& p) {
         // The card is there to transfer to.
         p.tap("中国建设银行");
         EXPECT_TRUE(p.top<TWLTransfer_Scene_Repayment>());
       }});
  rows.push_back({"BindCreditCard", "添加信用卡",
                  [](LwPhone& p) {
                    p.addCard<TWLCreditCardRepayment_Scene_Home, TWLCreditCardRepayment_Scene_AddCard>(kLwCreditCard,
                                                                                                      "演示用户");
                  },
                  [](LwPhone& p) { p.tap("下一步"); }, kTWLCardBindingDoneMessage,
                  lwCards<TWLCreditCardRepayment_Scene_Home>, "招商银行 尾号7893 *示用户", nullptr});
  rows.push_back({"BindCreditCard", "添加信用卡 (信用卡管家交来的卡)",
                  [](LwPhone& p) {
                    // The web app's hand-over has no card list below: one takes the add screen's place.
                    auto add = std::make_shared<TWLCreditCardRepayment_Scene_AddCard>();
                    add->creditCardRepaymentSource = 1;
                    add->creditCardInfoFromManagement = kLwManagerRecord;
                    p.push(add);
                    p.type(*add->cardNoTextField(), kLwCreditCard);
                  },
                  [](LwPhone& p) { p.tap("下一步"); }, kTWLCardBindingDoneMessage,
                  lwCards<TWLCreditCardRepayment_Scene_Home>, "招商银行 尾号7893 *示用户",
                  [](LwPhone& p) {
                    EXPECT_EQ(p.app().stack().screens().size(), 2u) << "the list in the add screen's place";
                  }});
  rows.push_back(
      {"BindCreditCard", "信用卡还款 (身份证后六位)",
       [](LwPhone& p) {
         p.bindCard(kLwCreditCard, "演示用户", "01");
         p.push<TWLCreditCardRepayment_Scene_Home>();
         p.tap("招商银行");
         auto amount = p.shown<TWLCreditCardRepayment_Scene_Repayment>("the repayment amount");
         ASSERT_TRUE(amount);
         p.type(*amount->amountField(), "100");
         p.tap("下一步");
         ASSERT_TRUE(p.until("the identity digits",
                             [&] { return amount->identityPanel() && amount->identityPanel()->isShown(); }));
         for (char digit : std::string("070011")) p.type(*amount->identityPanel()->hiddenField(), std::string(1, digit));
       },
       [](LwPhone& p) {
         auto amount = p.shown<TWLCreditCardRepayment_Scene_Repayment>("the repayment amount");
         ASSERT_TRUE(amount && amount->identityPanel());
         p.tap(*amount->identityPanel()->confirmButton());
       },
       "",
       // The card list shows the digits taken: the repayment goes on to its order.
       [](LwPhone& p) { return lwTitle(p); }, "确认订单", nullptr});
  rows.push_back({"DeleteBindCard", "转账汇款",
                  [](LwPhone& p) {
                    p.bindCard(kLwPayeeCard, "收款演示", "02");
                    auto list = p.push<TWLTransfer_Scene_Home>();
                    auto cells = p.d().visibleCells(*list->list());
                    ASSERT_EQ(cells.size(), 1u);
                    list->cellDidSelectDelete(dynamic_cast<TLSwipeForOptionsCell&>(*cells[0]));
                  },
                  [](LwPhone& p) { p.press("确认"); }, kTWLCardDeletionDoneMessage,
                  lwCards<TWLTransfer_Scene_Home>, "", nullptr});
  rows.push_back(
      {"SendCreditManagerOrderId", "确认订单 (信用卡管家)",
       [](LwPhone& p) {
         auto amount = std::make_shared<TWLCreditCardRepayment_Scene_Repayment>();
         amount->setCardInfo(TWLRepaymentCardInfo{{"cardNo", kLwCreditCard}, {"cardHolderName", "演示用户"},
                                                  {"bankName", "招商银行"}, {"issUsers", "308"}});
         amount->creditCardRepaymentSource = 1;
         amount->creditCardInfoFromManagement = kLwManagerRecord;
         p.push(amount);
         amount->payTypeClicked(1);
         p.tap("下一步");
         ASSERT_TRUE(p.shown<TWLServiceCreditCardOrderViewController>("the repayment order"));
       },
       [](LwPhone& p) { p.tap("确认支付"); },
       // A notice of no money of its own: the service takes a repeat as the first one.
       TWLServiceCreditCardOrderViewController::kNoticeUnknownText, [](LwPhone& p) { return lwTitle(p); }, "确认订单",
       [](LwPhone& p) {
         p.tap("确认支付");
         EXPECT_EQ(p.t().count("SendCreditManagerOrderId"), 2);
         EXPECT_TRUE(p.top<TWLSwipingCardViewController>()) << "on to the card payment";
       }});
  rows.push_back({"CheckVerificationCode", "输入验证码 (还款)",
                  [](LwPhone& p) {
                    auto verify = std::make_shared<TWLCreditCardRepayment_Scene_Verify>();
                    verify->setCardInfo({{"cardNo", kLwCreditCard}, {"cardHolderName", "演示用户"},
                                         {"amount", "60000"}, {"payType", "0"}, {"merchantId", "0002000001"},
                                         {"productId", "0000000002"}});
                    p.push(verify);
                    p.tap(*verify->refetchVerificationCodeLabel());
                    p.type(*verify->verifyCodeField(), p.sms(sim::payment::kDemoMobileNo, "KalvoCash"));
                  },
                  [](LwPhone& p) {
                    auto verify = p.shown<TWLRepaymentVerifyScene>("the code screen");
                    ASSERT_TRUE(verify);
                    p.tap(*verify->confirmButton());
                  },
                  TWLRepaymentVerifyScene::kCheckUnknownText, [](LwPhone& p) { return lwTitle(p); }, "输入验证码",
                  [](LwPhone& p) {
                    // The same code checks again, and the order is made.
                    auto verify = p.shown<TWLRepaymentVerifyScene>("the code screen");
                    ASSERT_TRUE(verify);
                    p.tap(*verify->confirmButton());
                    EXPECT_TRUE(p.top<TWLServiceCreditCardOrderViewController>());
                  }});

  // ---- Withdrawal cards and withdrawal
  rows.push_back({"BankCardUnBind", "提款账户列表",
                  [](LwPhone& p) { p.withdrawalList(); },
                  [](LwPhone& p) {
                    auto list = p.shown<TWLWithdrawalViewController>("the withdrawal list");
                    ASSERT_TRUE(list);
                    auto cells = p.d().visibleCells(*list->tableView());
                    ASSERT_EQ(cells.size(), 1u);
                    list->cellDidSelectDelete(dynamic_cast<TLSwipeForOptionsCell&>(*cells[0]));
                    p.app().settle();
                  },
                  kTWLCardDeletionDoneMessage, lwWithdrawalCards, "", nullptr});
  rows.push_back(
      {"BankCardBind", "添加提款账户",
       [](LwPhone& p) {
         p.withdrawalList();
         auto step = std::make_shared<TWLWithdrawalAccountAddStepTwoViewController>();
         step->setAccountNo("6217000066667777880");
         step->setCardOwner("演示用户");
         step->setAccountType(kTWLAccountTypeWithdrawal);
         step->setBindCardUserType("00");
         p.push(step);
         ASSERT_TRUE(sim::payment::branchById("105110100001"));
         step->didSelectBank({{"bankId", "105"}, {"bankName", "中国建设银行"}});
         step->didSelectCity(
             {{"provinceName", "北京市"}, {"cityName", "北京市"}, {"provinceCode", "110000"}, {"cityCode", "110100"}});
         step->didSelectBankBranch({{"bankId", "105110100001"}, {"bankName", "中国建设银行北京朝阳支行"}});
       },
       [](LwPhone& p) {
         auto step = p.shown<TWLWithdrawalAccountAddStepTwoViewController>("the account's bank step");
         ASSERT_TRUE(step);
         p.tap(*step->nextStepButton());
       },
       kTWLCardBindingDoneMessage, lwWithdrawalCards,
       "工商银行 622202*********0018 *示用户 | 建设银行 621700*********7880 *示用户", nullptr});
  rows.push_back({"KalvoCash", "提款",
                  [](LwPhone& p) {
                    p.withdrawalList();
                    p.tap("622202*********0018");
                    auto amount = p.shown<TWLWithdrawalPaymentViewController>("the withdrawal amount");
                    ASSERT_TRUE(amount);
                    p.type(*amount->paymentTextField(), "100");
                    p.tap("下一步");
                    auto password = p.shown<TWLWithdrawalPasswordViewController>("the withdrawal password");
                    ASSERT_TRUE(password);
                    p.type(*password->passwordTextField(), sim::payment::kDemoPassword);
                  },
                  [](LwPhone& p) { p.tap("确认提款"); },
                  // The withdrawal records show it made: done, said once.
                  "", [](LwPhone& p) { return lwTitle(p); }, "提款完成", nullptr});

  // ---- Registration and passwords
  rows.push_back(
      {"GetMobileMac", "注册 (手机号)",
       [](LwPhone& p) {
         p.signOut();
         auto step = p.push<TWLRegistrationStepForMobileViewController>();
         p.type(*step->mobileNoTextField(), "13900003333");
         p.tap(*step->agreementImageView());
         p.tap("下一步");
       },
       [](LwPhone& p) { p.press("好"); }, account::kCodeUnknownText,
       [](LwPhone& p) { return lwTitle(p); }, "注册新账号",
       [](LwPhone& p) {
         // The screen stays; "下一步" asks again, and the service answers in its words.
         const int sent = p.t().count("GetMobileMac");
         p.tap("下一步");
         p.press("好");
         EXPECT_EQ(p.t().count("GetMobileMac"), sent + 1);
       }});
  rows.push_back(
      {"UserRegister", "注册 (设置密码)",
       [](LwPhone& p) {
         p.signOut();
         XRURLResponse code = p.ask([](TWLInterface& i) {
           i.fetchMobileMac({{"application", "GetMobileMac"},
                             {"mobileNo", "13900002222"},
                             {"appType", "UserRegister"},
                             {"token", "0002"},
                             {"phone", "13900002222"}});
         });
         ASSERT_EQ(code.value("respCode"), "0000");
         auto step = std::make_shared<TWLRegistrationStepForPasswordViewController>();
         step->setMobileNo("13900002222");
         step->setMobileMac(p.sms("13900002222", "UserRegister"));
         p.push(step);
         p.type(*step->passwordForm()->userPasswordTextField(), kLwNewPassword);
         p.type(*step->passwordForm()->userPasswordConfirmTextField(), kLwNewPassword);
       },
       [](LwPhone& p) {
         auto step = p.shown<TWLRegistrationStepForPasswordViewController>("the registration's password step");
         ASSERT_TRUE(step);
         p.tap(*step->registrationButton());
       },
       account::kRegistrationUnknownText, [](LwPhone& p) { return lwTitle(p); }, "登录",
       [](LwPhone& p) { EXPECT_TRUE(p.logsIn("13900002222", kLwNewPassword)) << "the account was made"; }});
  rows.push_back(
      {"UserUpdatePwd", "修改登录密码",
       [](LwPhone& p) {
         auto screen = p.push<TWLUserPasswordModifyViewController>();
         p.tap(*screen->refetchVerificationCodeLabel());
         p.type(*screen->userOldPasswordTextField(), sim::payment::kDemoPassword);
         p.type(*screen->mobileMacTextField(), p.sms(sim::payment::kDemoMobileNo, "UserUpdatePwd"));
         p.type(*screen->passwordForm()->userPasswordTextField(), kLwNewPassword);
         p.type(*screen->passwordForm()->userPasswordConfirmTextField(), kLwNewPassword);
       },
       [](LwPhone& p) {
         auto screen = p.shown<TWLUserPasswordModifyViewController>("the password change");
         ASSERT_TRUE(screen);
         p.tap(*screen->modifyPasswordButton());
       },
       account::kPasswordChangeUnknownText, [](LwPhone& p) { return lwTitle(p); }, "设置密码",
       [](LwPhone& p) { EXPECT_TRUE(p.logsIn(sim::payment::kDemoMobileNo, kLwNewPassword)) << "it was changed"; }});
  rows.push_back(
      {"RetrievePassword", "找回密码 (设置密码)",
       [](LwPhone& p) {
         p.signOut();
         XRURLResponse code =
             p.ask([](TWLInterface& i) { i.getMobileMacWithType("RetrievePassword", sim::payment::kDemoMobileNo); });
         ASSERT_EQ(code.value("respCode"), "0000");
         auto step = std::make_shared<TWLUserPasswordRetrieveStepForPasswordViewController>();
         step->setMobileNo(sim::payment::kDemoMobileNo);
         step->setMobileMac(p.sms(sim::payment::kDemoMobileNo, "RetrievePassword"));
         step->setRealName("演示用户");
         step->setCertPid("110101199003070011");
         p.push(step);
         p.type(*step->passwordForm()->userPasswordTextField(), kLwNewPassword);
         p.type(*step->passwordForm()->userPasswordConfirmTextField(), kLwNewPassword);
       },
       [](LwPhone& p) {
         auto step = p.shown<TWLUserPasswordRetrieveStepForPasswordViewController>("the password reset");
         ASSERT_TRUE(step);
         p.tap(*step->retrievePasswordButton());
       },
       account::kPasswordResetUnknownText, [](LwPhone& p) { return lwTitle(p); }, "设置密码",
       [](LwPhone& p) { EXPECT_TRUE(p.logsIn(sim::payment::kDemoMobileNo, kLwNewPassword)) << "it was set"; }});
  return rows;
}

// What the person is told: the alert on the screen, else the one the application's
// presenter put up since, else the toast.
std::string lwTold(LwPhone& p, size_t alertsBefore) {
  if (auto alert = p.d().alert()) return alert->message();
  const auto& shown = p.app().app.alerts->shown;
  if (shown.size() > alertsBefore) return shown.back().message;
  return p.d().toastText();
}

TEST(LostWritesEndToEnd, EveryWriteWhoseAnswerIsLostEndsOnTheServicesWord) {
  for (const LwRow& row : lwTable()) {
    SCOPED_TRACE(std::string(row.request) + " on " + row.screen);
    LwPhone p;
    row.road(p);
    if (::testing::Test::HasFatalFailure()) return;
    const int sent = p.t().count(row.request);
    const size_t alertsBefore = p.app().app.alerts->shown.size();
    p.loseOnce(row.request);
    const kit::TimePoint sentAt = p.app().app.runtime.now();
    row.send(p);
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_EQ(p.t().count(row.request), sent + 1);

    const std::string told = lwTold(p, alertsBefore);
    EXPECT_EQ(told, TWLPaymentGate::untilText(row.told, sentAt));
    EXPECT_EQ(told.find("失败"), std::string::npos);
    // An alert of an outcome not known is left for later, one of a change the list shows
    // made is closed; the list stays as it answered.
    if (auto alert = p.d().alert()) {
      EXPECT_TRUE(p.d().pressAlertButton(kTWLPaymentCheckLater) || p.d().pressAlertButton("确定"));
    }
    p.app().advance(2);
    EXPECT_EQ(row.shows(p), row.expected);
    EXPECT_EQ(p.t().count(row.request), sent + 1) << "not sent again blind";
    if (row.forward) row.forward(p);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace tarnwel
