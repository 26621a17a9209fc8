// Every request of the screens below that changes something at the payment service, sent
// against the payment simulator in this process with its reply lost once the service has
// carried it out: what the person is told, and what the screen shows once the list or the
// state has been asked again. No row says "失败" for what was done, none leaves a stale
// list, and each ends with the service's truth on the screen and a way on. Where the
// screen looks its outcome up, the first look-up is lost too, so that the person meets
// the "not known" alert, and "重新查询" shows the truth.
#include "../auth/AuthPhone.h"
#include "../payment/CardPayPhone.h"

#include "../../stock/support/ScriptedTransport.h"
#include "kit/core/Encoding.h"
#include "kit/gfx/ImageCodec.h"
#include "kit/net/Reachability.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/Alert.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/TextField.h"
#include "stock/facade/JQSdkFacade.h"
#include "stock/foundation/JQApi.h"
#include "stock/foundation/JQContext.h"
#include "stock/shell/JQMainSlotController.h"
#include "tarnwel/account/TWLUserLoginViewController.h"
#include "tarnwel/auth/TWLAuthenticationSupport.h"
#include "tarnwel/auth/TWLUserAuthenticationCommitViewController.h"
#include "tarnwel/auth/TWLUserAuthenticationSignatureAgreementViewController.h"
#include "tarnwel/auth/TWLUserCreditCardAuthenticationAccountPayViewController.h"
#include "tarnwel/auth/TWLUserCreditCardAuthenticationViewController.h"
#include "tarnwel/auth/TWLUserCreditCardOutcomeViewControllers.h"
#include "tarnwel/auth/TWLUserCreditCardPhotographViewController.h"
#include "tarnwel/auth/TWLUserIndividualRegisterViewController.h"
#include "tarnwel/controls/TWLCompletionButton.h"
#include "tarnwel/controls/TWLMoneyTextField.h"
#include "tarnwel/controls/TWLPaymentGate.h"
#include "tarnwel/controls/TWLPaymentOutcome.h"
#include "tarnwel/controls/TWLSignatureView.h"
#include "tarnwel/service/TWLNetwork.h"
#include "tarnwel/service/TextNumbers.h"
#include "tarnwel/lottery/TWL_Scene_DoubleColorBallBet.h"
#include "tarnwel/lottery/TWL_Scene_LotteryOrderViewController.h"
#include "tarnwel/partners/TWLServicePXHVStartViewController.h"
#include "tarnwel/partners/TWLServicePaymentCompletionViewController.h"
#include "tarnwel/payment/TWLAccountPayViewController.h"
#include "tarnwel/shop/TWLSellBagListViewController.h"
#include "tarnwel/shop/TWLSellOrderViewController.h"
#include "tarnwel/shop/TWLSellPayViewController.h"
#include "tarnwel/shop/TWLSellProductEditListViewController.h"
#include "tarnwel/shop/TWLSellProductEditViewController.h"
#include "tarnwel/wealth/TWLBoundBankCardViewController.h"
#include "tarnwel/wealth/TWLChangeFinancialCardViewController.h"
#include "tarnwel/wealth/TWLMyManageFinancialViewController.h"
#include "tarnwel/wealth/TWLInvestmentSuccessViewController.h"

#include <gtest/gtest.h>

namespace tarnwel {
namespace {

using testing::AuthPhone;
using testing::CardPayPhone;
using testing::ScreenApp;
using testing::SimulatorTransport;
using Photos = TWLUserIdentificationPhotoUploadViewController;

constexpr const char* kLweDemo = sim::payment::kDemoMobileNo;
constexpr const char* kLwePassword = sim::payment::kDemoPassword;
constexpr const char* kLweCreditCard = "6258091234567893";  // the demo user's own credit card

// What the person met: what was told when the reply was lost, and what the screen showed
// once the list or state had been asked again.
struct LweSeen {
  std::string told;
  std::string after;
};

// The next replies of the code are lost once the service has carried the request out:
// `skip` of them arrive, then `count` are lost, then the rest arrive.
void lweLose(SimulatorTransport& transport, const std::string& code, int count = 1, int skip = 0) {
  transport.replyEdits[code] = [count, skip](std::string& reply) mutable {
    if (skip > 0) {
      --skip;
    } else if (count > 0) {
      --count;
      reply.clear();
    }
  };
}

// The alert in front, as "title：message"; "" when none shows.
std::string lweAlert() {
  auto alert = kit::Alert::shown();
  return alert ? alert->title() + "：" + alert->message() : std::string();
}

// The alert's "重新查询", then the answers.
void lweLookAgain(ScreenApp& app) {
  ASSERT_TRUE(app.driver.pressAlertButton(kTWLPaymentCheckAgain));
  app.settle();
}

std::string lweNames(const std::vector<TWLShopGoods>& goods) {
  std::string names;
  for (const TWLShopGoods& item : goods) names += (names.empty() ? "" : "、") + item.name;
  return names.empty() ? "无商品" : names;
}

// ---- The real-name and credit-card authentication ------------------------------------

// A JPEG of one colour, for a goods picture or a photo.
std::string lweJpeg() {
  std::vector<kit::Pixel> pixels(20 * 20, kit::Pixel{200, 100, 50, 255});
  const kit::Bytes jpeg = kit::encodeJpeg(kit::Image::fromPixels(20, 20, pixels), 0.5);
  return std::string(kit::asChars(jpeg));
}

// The demo user's credit card checked and put forward, waiting for its fee.
void lwePutCardForward(AuthPhone& phone) {
  XRURLResponse checked = phone.ask([](TWLInterface& i) { i.checkAdvancedVip("01", kLweCreditCard); });
  ASSERT_EQ(checked.value("payStatus"), "0") << checked.value("oldText");
  const kit::Bytes png = kit::encodePng(kit::Image::solid({30, 20}, kit::Color::rgb(30, 80, 150)));
  const std::string_view bytes = kit::asChars(png);
  XRURLResponse put = phone.ask([&](TWLInterface& i) {
    i.uploadAdvancedVip({{"application", "UploadAdvancedVip"}, {"flag", "01"},
                         {"signPicAscii", kit::hexUpper(bytes)}, {"picSign", kit::md5HexUpper(bytes)},
                         {"accountNo", kLweCreditCard}, {"CreditCardDate", "07/29"}, {"addFlag", "0"}, {"id", "0"}});
  });
  ASSERT_EQ(put.value("respCode"), "0000") << put.value("respDesc");
}

std::string lweCards(const TWLUserCreditCardAuthenticationViewController& list) {
  if (list.tableViewList().empty()) return "信用卡列表：无卡";
  std::string rows;
  for (const auto& card : list.tableViewList()) rows += (rows.empty() ? "" : "、") + card.at("statusDesc");
  return "信用卡列表：" + rows;
}

// The demo user's credit card put forward, then deleted with the reply lost, from the
// list's row or from the card's status details (which a fresh list replaces).
LweSeen lweDeleteCreditCard(bool fromDetails) {
  AuthPhone phone(kLweDemo, kLwePassword);
  lwePutCardForward(phone);
  auto list = std::make_shared<TWLUserCreditCardAuthenticationViewController>();
  phone.app.stack().push(list, false);
  phone.app.settle();
  if (list->tableViewList().size() != 1) return {"not one card listed", ""};
  lweLose(*phone.transport, "DeleteCreditCard");
  if (fromDetails) {
    auto details = std::make_shared<TWLUserAuthenticationCertificationStatusDetailsViewController>();
    details->setCardNum(list->tableViewList()[0].at("id"));
    phone.app.stack().push(details, false);
    phone.app.settle();
    EXPECT_TRUE(phone.app.driver.tap(*details->deleteCardButton()));
  } else {
    list->showDeleteCardView(0);
  }
  EXPECT_TRUE(phone.app.driver.pressAlertButton("确定"));
  phone.app.settle();
  auto shown = phone.app.topAs<TWLUserCreditCardAuthenticationViewController>();
  return {lweAlert(), shown ? lweCards(*shown) : "the details stayed"};
}

// A new user's signature under the agreement: the screen, drawn and confirmed.
std::shared_ptr<TWLUserAuthenticationSignatureAgreementViewController> lweSign(AuthPhone& phone) {
  auto signature = std::make_shared<TWLUserAuthenticationSignatureAgreementViewController>();
  signature->setAuthenticationType(kTWLAuthenticationTypeIndividual);
  phone.app.stack().push(signature, false);
  phone.app.settle();
  EXPECT_TRUE(phone.app.driver.drawSignature(*signature->signatureCanvasView()));
  EXPECT_TRUE(phone.app.driver.tap(*signature->signatureConfirmButton()));
  phone.app.settle();
  return signature;
}

std::string lweAuthenticationStep(AuthPhone& phone) {
  const std::string flag = "（状态" + phone.info("authenFlag") + "）";
  if (phone.app.topAs<TWLUserIndividualRegisterViewController>()) return "登记个人信息" + flag;
  if (phone.app.topAs<Photos>()) return "上传证件" + flag;
  if (phone.app.topAs<TWLUserAuthenticationCommitViewController>()) return "认证已提交" + flag;
  return "another screen" + flag;
}

LweSeen lweSignatureUpload() {
  AuthPhone phone("13600136001");
  lweLose(*phone.transport, "UserSignatureUpload");
  const kit::TimePoint sentAt = phone.app.app.runtime.now();
  auto signature = lweSign(phone);
  // Told with until when the lost upload may still be stored.
  const std::string told = phone.app.driver.toastText();
  EXPECT_EQ(told, TWLPaymentGate::untilText(kTWLSignatureUnknownText, sentAt));
  // Confirmed again: a second signature replaces the first, and the form follows.
  EXPECT_TRUE(phone.app.driver.tap(*signature->signatureConfirmButton()));
  phone.app.settle();
  return {told, lweAuthenticationStep(phone)};
}

// The individual form of a new user who has signed, filled and sent.
std::shared_ptr<TWLUserIndividualRegisterViewController> lweSendForm(AuthPhone& phone) {
  lweSign(phone);
  auto form = phone.app.topAs<TWLUserIndividualRegisterViewController>();
  EXPECT_TRUE(form);
  if (!form) return nullptr;
  EXPECT_TRUE(phone.app.driver.type(*form->realNameTextField(), "张三"));
  EXPECT_TRUE(phone.app.driver.type(*form->certPidTextField(), "110101199003077777"));
  EXPECT_TRUE(phone.app.driver.tap(*form->nextStepButton()));
  phone.app.settle();
  return form;
}

LweSeen lweUserUpdateInfo() {
  AuthPhone phone("13600136002");
  lweLose(*phone.transport, "UserUpdateInfo");
  lweLose(*phone.transport, "UserInfoQuery");
  lweSendForm(phone);
  const std::string told = lweAlert();
  lweLookAgain(phone.app);
  return {told, lweAuthenticationStep(phone)};
}

LweSeen lweIdentityPhotos() {
  AuthPhone phone("13600136003");
  lweSendForm(phone);
  auto photos = phone.app.topAs<Photos>();
  if (!photos) return {"no photo screen", ""};
  for (int slot = 1; slot <= photos->requiredSlots(); ++slot) phone.takePhoto(*photos, slot);
  // The last photo's reply is lost: the set is complete and the review has begun.
  lweLose(*phone.transport, "UserIdentityPicUpload2", 1, photos->requiredSlots() - 1);
  lweLose(*phone.transport, "UserInfoQuery");
  EXPECT_TRUE(phone.app.driver.tap(*photos->nextStepButton()));
  phone.app.advance(0.3);
  phone.app.settle();
  const std::string told = lweAlert();
  lweLookAgain(phone.app);
  return {told, lweAuthenticationStep(phone)};
}

LweSeen lweCreditCardPhoto() {
  AuthPhone phone(kLweDemo, kLwePassword);
  XRURLResponse checked = phone.ask([](TWLInterface& i) { i.checkAdvancedVip("01", kLweCreditCard); });
  EXPECT_EQ(checked.value("payStatus"), "0") << checked.value("oldText");
  auto photo = std::make_shared<TWLUserCreditCardPhotographViewController>();
  photo->setCardNo(kLweCreditCard);
  photo->setMonthStr("07");
  photo->setYearStr("29");
  phone.app.stack().push(photo, false);
  phone.app.settle();
  EXPECT_TRUE(phone.app.driver.tap(*photo->cardImageView()));
  phone.app.settle();
  auto& device = kit::DeviceServices::current();
  EXPECT_TRUE(device.imagePicker().supply(kit::Image::solid({900, 600}, kit::Color::rgb(30, 80, 150))));
  phone.app.settle();
  EXPECT_TRUE(device.imageCropper().crop());
  phone.app.settle();
  lweLose(*phone.transport, "UploadAdvancedVip");
  lweLose(*phone.transport, "GetAdvancedVipList");
  EXPECT_TRUE(phone.app.driver.tap(*photo->completeButton()));
  phone.app.settle();
  const std::string told = lweAlert();
  lweLookAgain(phone.app);
  XRURLResponse cards = phone.ask([](TWLInterface& i) { i.getAdvancedVipList("1", "01"); });
  const nlohmann::json data = nlohmann::json::parse(cards.value("data"), nullptr, false);
  const size_t held = data.is_object() && data.contains("resultBean") ? data["resultBean"].size() : 0;
  const std::string screen =
      phone.app.topAs<TWLUserCreditCardAuthenticationAccountPayViewController>() ? "会员费" : "another screen";
  return {told, screen + "（服务记有" + std::to_string(held) + "张卡）"};
}

// ---- The shop --------------------------------------------------------------------------

// A goods of the demo user's own shop, added at the service.
std::string lweAddGoods(AuthPhone& phone, const std::string& name) {
  const std::string jpeg = lweJpeg();
  XRURLResponse saved = phone.ask([&](TWLInterface& i) {
    i.addGood({{"application", "SaveGood"}, {"goodPic", kit::base64Encode(jpeg)}, {"imgSign", kit::md5HexUpper(jpeg)},
               {"goodName", name}, {"price", "0.29"}, {"goodStatus", "1"}});
  });
  EXPECT_EQ(saved.value("respCode"), "0000") << saved.value("respDesc");
  return saved.value("goodId");
}

// The own shop's management list, as "管理" opens it.
std::shared_ptr<TWLSellProductEditListViewController> lweManage(AuthPhone& phone) {
  auto own = std::make_shared<TWLSellProductListViewController>();
  phone.app.stack().push(own, false);
  phone.app.settle();
  own->rightMenuClicked();
  phone.app.settle();
  return phone.app.topAs<TWLSellProductEditListViewController>();
}

std::string lweGoodsList(AuthPhone& phone) {
  auto manage = phone.app.topAs<TWLSellProductEditListViewController>();
  return manage ? "商品管理：" + lweNames(manage->bag().goods()) : "the editor stayed";
}

// The goods editor opened from the management list for a new goods item (no id) or a
// change of one, named "杯" and saved, its reply lost.
LweSeen lweSaveInTheEditor(bool change) {
  AuthPhone phone(kLweDemo, kLwePassword);
  const std::string goodId = change ? lweAddGoods(phone, "明信片") : std::string();
  auto manage = lweManage(phone);
  if (!manage) return {"no management list", ""};
  manage->didSelectProductByProductId(goodId, change ? "0" : "1");
  phone.app.settle();
  auto editor = phone.app.topAs<TWLSellProductEditViewController>();
  if (!editor) return {"no editor", ""};
  if (!change) {
    editor->imagePickerDidFinish(*Lumetta::make(), kit::Image::solid({300, 300}, kit::Color::rgb(200, 100, 50)));
    EXPECT_TRUE(phone.app.driver.type(*editor->productPriceTextField(), "1.00"));
  }
  EXPECT_TRUE(phone.app.driver.clear(*editor->productNameTextField()));
  EXPECT_TRUE(phone.app.driver.type(*editor->productNameTextField(), "杯"));
  lweLose(*phone.transport, change ? "UpdateGood" : "SaveGood");
  editor->save();
  phone.app.advance(1.1);
  const std::string told = phone.app.driver.toastText();
  phone.app.settle();
  phone.app.settle();
  return {told, lweGoodsList(phone)};
}

LweSeen lweDeleteGoods() {
  AuthPhone phone(kLweDemo, kLwePassword);
  const std::string goodId = lweAddGoods(phone, "明信片");
  auto manage = lweManage(phone);
  if (!manage) return {"no management list", ""};
  lweLose(*phone.transport, "DeleteGood");
  manage->didSelectProductByProductId(goodId, "2");
  auto sheet = kit::ActionSheet::shown();
  EXPECT_TRUE(sheet && sheet->press("确定"));
  phone.app.settle();
  return {lweAlert(), lweGoodsList(phone)};
}

LweSeen lweShopOrder() {
  AuthPhone phone(kLweDemo, kLwePassword);
  auto checkout = std::make_shared<TWLSellPayViewController>();
  checkout->setShopID(sim::payment::kPayeeMobileNo);
  checkout->setChosen({{TWLShopGoods{"000000000001", "杯", 1250, "", "12.50"}, 1}});
  phone.app.stack().push(checkout, false);
  phone.app.settle();
  lweLose(*phone.transport, "RequestOrder");
  checkout->nextStep();
  phone.app.settle();
  const std::string told = phone.app.driver.toastText();
  // Checked out again: a new order; the one that may have been made stays unpaid.
  checkout->nextStep();
  phone.app.settle();
  auto order = phone.app.topAs<TWLSellOrderViewController>();
  return {told, order ? "商品订单 " + formatFenAsYuan(order->requestOrder()->orderAmt()) + "元" : "no order screen"};
}

// ---- The lottery -----------------------------------------------------------------------

// The bet list of one group on the service's open issue.
std::shared_ptr<TWL_Scene_DoubleColorBallBet> lweBets(AuthPhone& phone) {
  XRURLResponse period =
      phone.ask([](TWLInterface& i) { i.getLotteryCurrentPeriod({{"application", "GetLotteryCurrentPeriod"}}); });
  const nlohmann::json data = nlohmann::json::parse(period.value("data"), nullptr, false);
  std::string issue;
  if (data.is_object())
    for (const auto& entry : data.value("resultBean", nlohmann::json::array()))
      if (entry.value("lottery_Id", "") == "F001" && entry.value("status", "") == "4") issue = entry.value("issue", "");
  EXPECT_FALSE(issue.empty());
  auto bets = std::make_shared<TWL_Scene_DoubleColorBallBet>();
  bets->issue = issue;
  bets->lotteryId = "F001";
  bets->betArray = {"01  02  03  04  05  06  |  07"};
  bets->typeArray = {"0"};
  bets->betcountArray = {"1"};
  bets->mulitCount = "1";
  phone.app.stack().push(bets, false);
  phone.app.settle();
  return bets;
}

std::string lweLotteryOrder(AuthPhone& phone) {
  const std::string screen = phone.app.topAs<TWL_Scene_LotteryOrderViewController>() ? "彩票订单" : "no order screen";
  return screen + "（保存投注" + std::to_string(phone.transport->count("SaveLotteryBetOrder")) + "次，下单" +
         std::to_string(phone.transport->count("RequestOrder")) + "次）";
}

// The bet list confirmed with the reply of the code lost, then confirmed again.
LweSeen lweConfirmBets(const char* lost) {
  AuthPhone phone(kLweDemo, kLwePassword);
  auto bets = lweBets(phone);
  lweLose(*phone.transport, lost);
  bets->confirmClicked();
  phone.app.settle();
  const std::string told = phone.app.driver.toastText();
  bets->confirmClicked();
  phone.app.settle();
  // A saving of the same bets while the lost one may still arrive is held, and told.
  std::string held;
  if (auto alert = kit::Alert::shown()) {
    held = alert->title() + "；";
    phone.app.driver.pressAlertButton("确定");
    phone.app.settle();
  }
  return {told, held + lweLotteryOrder(phone)};
}

// ---- Wealth, partner and card payments -------------------------------------------------

LweSeen lweBindWealthCard() {
  // The payee demo user holds no wealth card.
  AuthPhone phone(sim::payment::kPayeeMobileNo, kLwePassword);
  auto bind = std::make_shared<TWLBoundBankCardViewController>();
  phone.app.stack().push(bind, false);
  phone.app.settle();
  bind->didSelectBank({{"bankName", "中国工商银行"}, {"bankId", "102"}});
  bind->didSelectCity({{"provinceName", "北京市"}, {"cityName", "北京市"}, {"provinceCode", "110000"}, {"cityCode", "110100"}});
  bind->didSelectBankBranch({{"bankName", "工行北京分行"}, {"bankId", "102110100001"}});
  bind->onGetCardNoCompleted("6222020200000005432");
  lweLose(*phone.transport, "BindFinancingCard");
  lweLose(*phone.transport, "GetFinancingCardList");
  bind->bindingButtonClick();
  phone.app.settle();
  const std::string told = lweAlert();
  lweLookAgain(phone.app);
  const std::string screen = phone.app.topAs<TWLInvestmentSuccessViewController>() ? "投资成功" : "another screen";
  return {told, screen + "（绑定" + std::to_string(phone.transport->count("BindFinancingCard")) + "次）"};
}

// The demo user applies to change his wealth card; the application's reply and the
// look-up that follows are lost, and "重新查询" finds the card under review.
LweSeen lweChangeWealthCard() {
  AuthPhone phone(kLweDemo, kLwePassword);
  XRURLResponse list = phone.ask([](TWLInterface& i) {
    i.getFinancingCardList({{"application", "GetFinancingCardList"}, {"tradeCode", "400001"}, {"status", "1,2"}, {"bindType", "L"}});
  });
  const std::optional<TWLWealthCard> card = twlWealthCard(list.value("data"));
  EXPECT_TRUE(card);
  auto change = std::make_shared<TWLChangeFinancialCardViewController>();
  change->setOldCardNo(card ? card->cardNo : "");
  phone.app.stack().push(change, false);
  phone.app.settle();
  change->didSelectBank({{"bankName", "中国工商银行"}, {"bankId", "102"}});
  change->didSelectCity({{"provinceName", "北京市"}, {"cityName", "北京市"}, {"provinceCode", "110000"}, {"cityCode", "110100"}});
  change->didSelectBankBranch({{"bankName", "工行北京分行"}, {"bankId", "102110100001"}});
  EXPECT_TRUE(phone.app.driver.type(*change->accountNoTextField(), "6222020200000005432"));
  for (int slot = 1; slot <= 3; ++slot) {
    change->uploadPhoto(slot);
    phone.app.driver.pressSheetButton("取消");
    change->handleUploadImage(kit::Image::solid({8, 8}, kit::Color::white(0.5)));
  }
  lweLose(*phone.transport, "UplodFinancingPic");
  lweLose(*phone.transport, "GetFinancingCardList");
  change->confirmBtnClick();
  phone.app.settle();
  const std::string told = lweAlert();
  lweLookAgain(phone.app);
  const std::string screen = phone.app.topAs<TWLFinancialCardChangedSuccessedViewController>() ? "申请成功" : "another screen";
  return {told, screen + "（申请" + std::to_string(phone.transport->count("UplodFinancingPic")) + "次）"};
}

LweSeen lweOpenStockAccount() {
  using stock::testing::ScriptedTransport;
  AuthPhone phone(kLweDemo, kLwePassword);
  auto partner = std::make_shared<ScriptedTransport>();
  partner->answer("POST", "/refresh/session",
                  ScriptedTransport::ok({{"token", "partner-token"}, {"user", {{"memberId", 1001}}}}, "登录成功"));
  partner->answer("GET", "/trading/day", ScriptedTransport::ok({{"isTradingDay", true}}));
  partner->answer("GET", "/stocks", ScriptedTransport::ok({{"items", nlohmann::json::array()}}));
  partner->answer("GET", "/favourite/stock/list", ScriptedTransport::ok({{"items", nlohmann::json::array()}}));
  auto reachability = std::make_shared<kit::FixedReachability>(kit::ReachabilityStatus::Wifi);
  stock::JQContext module(stock::JQContextOptions{partner, [reachability] { return reachability; }});
  stock::JQSdkFacade facade;
  auto consent = std::make_shared<TWLServicePXHVStartViewController>();
  phone.app.stack().push(consent, false);
  phone.app.settle();
  lweLose(*phone.transport, "AuthorizeOpenAccount");
  EXPECT_TRUE(phone.app.driver.tap(*consent->nextButton()));
  phone.app.settle();
  const std::string told = phone.app.driver.toastText();
  // "确认" again: the service keeps one member for the user and opens it again.
  EXPECT_TRUE(phone.app.driver.tap(*consent->nextButton()));
  phone.app.settle();
  phone.app.advance(1);
  auto login = partner->requests("POST", "/refresh/session");
  const bool presented = static_cast<bool>(std::dynamic_pointer_cast<stock::JQMainSlotController>(consent->presentedScreen()));
  std::string after = presented ? "沛立炒股" : "not presented";
  if (!login.empty()) after += "（会员" + login.back().data["memberId"].dump() + "）";
  stock::JQApi::shutdown();
  return {told, after};
}

std::string lweCompletion(CardPayPhone& phone) {
  auto done = phone.app.topAs<TWLServicePaymentCompletionViewController>();
  return done ? done->successfulMessage() : "no completion screen";
}

LweSeen lweReaderKeysNoted() {
  CardPayPhone phone;
  phone.plugReader(8);  // a chip reader the service has sent no keys to
  const TWLModelOrder order = phone.order(1000, false);
  lweLose(*phone.transport, "UpdatePsamid");
  auto screen = phone.open(order);
  testing::Visit visit = phone.drive(screen);
  const std::string told = visit.toasts.empty() ? "" : visit.toasts.front();
  phone.home();
  // Paid again: the service, told the reader has its keys, sends none.
  screen = phone.open(order);
  visit = phone.drive(screen);
  return {told, lweCompletion(phone) + "（再付时" + (visit.keysLoaded ? "又载入密钥" : "未再载入密钥") + "）"};
}

LweSeen lweCardPayment() {
  CardPayPhone phone;
  phone.plugReader(0);
  const TWLModelOrder order = phone.order(1050, false);
  lweLose(*phone.transport, "KalvoCardPay");
  lweLose(*phone.transport, "GetSignSalesSlipInfo");
  auto screen = phone.open(order);
  phone.model->present(sim::magneticTestCard());
  phone.drive(screen, "123456", 20);
  const std::string told = lweAlert();
  lweLookAgain(phone.app);
  return {told, lweCompletion(phone) + "（扣款" + std::to_string(phone.transport->count("KalvoCardPay")) + "次）"};
}

LweSeen lweBalancePayment() {
  CardPayPhone phone;
  XRURLResponse made = phone.ask([](TWLInterface& i) {
    i.requestOrder({{"merchantId", "0002000001"}, {"productId", "0000000000"}, {"orderAmt", "1050"},
                    {"orderDesc", "测试订单"}, {"orderRemark", ""}, {"payTool", "02"}});
  });
  auto screen = std::make_shared<TWLAccountPayViewController>();
  screen->setRequestOrder(TWLModelOrder::orderWithDictionary(made.response));
  phone.app.stack().push(screen, false);
  phone.app.settle();
  EXPECT_TRUE(phone.app.driver.type(*screen->userPasswordTextField(), kLwePassword));
  EXPECT_TRUE(phone.app.driver.tap(*screen->refetchVerificationCodeLabel()));
  phone.app.settle();
  const std::string code = phone.transport->service().smsCode(kLweDemo, "KalvoCash").value_or("");
  EXPECT_TRUE(phone.app.driver.type(*screen->mobileMacTextField(), code));
  lweLose(*phone.transport, "KalvoAcctPay");
  lweLose(*phone.transport, "GetSignSalesSlipInfo");
  EXPECT_TRUE(phone.app.driver.tapText("确认支付"));
  phone.app.settle();
  const std::string told = lweAlert();
  lweLookAgain(phone.app);
  phone.app.advance(1);
  return {told, lweCompletion(phone) + "（扣款" + std::to_string(phone.transport->count("KalvoAcctPay")) + "次）"};
}

struct LweCase {
  const char* request;
  const char* told;
  const char* after;
  LweSeen (*run)();
};

std::string lweUnknown(const char* title, const char* message) { return std::string(title) + "：" + message; }

TEST(PaymentLostWritesEndToEnd, EachWriteWhoseReplyIsLostEndsToldAndShowingTheServicesTruth) {
  // A deletion the list asked again shows made is told so.
  const std::string deletion = lweUnknown(kTWLDeletionDoneTitle, kTWLCardDeletionDoneMessage);
  const std::string form = lweUnknown(TWLUserIndividualRegisterViewController::kUnknownTitle,
                                      TWLUserIndividualRegisterViewController::kUnknownMessage);
  const std::string photos = lweUnknown(Photos::kUnknownTitle, Photos::kUnknownMessage);
  const std::string cardPhoto = lweUnknown(TWLUserCreditCardPhotographViewController::kUnknownTitle,
                                           TWLUserCreditCardPhotographViewController::kUnknownMessage);
  const std::string goods = lweUnknown(kTWLDeletionDoneTitle, kTWLGoodsDeletionDoneMessage);
  const std::string binding = lweUnknown(kTWLCardBindingUnknownTitle, TWLBoundBankCardViewController::kUnknownMessage);
  const std::string cardChange = lweUnknown(TWLChangeFinancialCardViewController::kUnknownTitle,
                                            TWLChangeFinancialCardViewController::kUnknownMessage);
  const std::string payment = lweUnknown(kTWLPaymentUnknownTitle, kTWLPaymentUnknownMessage);
  const std::string saveBets = TWL_Scene_DoubleColorBallBet::kSaveUnknownText;
  const std::string lotteryOrder = TWL_Scene_DoubleColorBallBet::kOrderUnknownText;
  const LweCase cases[] = {
      {"DeleteCreditCard (list)", deletion.c_str(), "信用卡列表：无卡", [] { return lweDeleteCreditCard(false); }},
      {"DeleteCreditCard (status details)", deletion.c_str(), "信用卡列表：无卡", [] { return lweDeleteCreditCard(true); }},
      {"UserSignatureUpload", kTWLSignatureUnknownText, "登记个人信息（状态0）", lweSignatureUpload},
      {"UserUpdateInfo", form.c_str(), "上传证件（状态1）", lweUserUpdateInfo},
      {"UserIdentityPicUpload2", photos.c_str(), "认证已提交（状态2）", lweIdentityPhotos},
      {"UploadAdvancedVip", cardPhoto.c_str(), "会员费（服务记有1张卡）", lweCreditCardPhoto},
      {"SaveGood", "新增商品结果未知，它仍可能在%s前完成，请勿重复添加，请在商品列表中查看", "商品管理：杯",
       [] { return lweSaveInTheEditor(false); }},
      {"UpdateGood", "修改商品结果未知，它仍可能在%s前完成，请勿重复修改，请在商品列表中查看", "商品管理：杯",
       [] { return lweSaveInTheEditor(true); }},
      {"DeleteGood", goods.c_str(), "商品管理：无商品", lweDeleteGoods},
      {"RequestOrder (shop checkout)", kTWLOrderUnknownText, "商品订单 12.50元", lweShopOrder},
      {"SaveLotteryBetOrder", saveBets.c_str(), "上一次投注保存结果未知；no order screen（保存投注1次，下单0次）", [] { return lweConfirmBets("SaveLotteryBetOrder"); }},
      {"RequestOrder (lottery)", lotteryOrder.c_str(), "彩票订单（保存投注1次，下单2次）", [] { return lweConfirmBets("RequestOrder"); }},
      {"BindFinancingCard", binding.c_str(), "投资成功（绑定1次）", lweBindWealthCard},
      {"UplodFinancingPic", cardChange.c_str(), "申请成功（申请1次）", lweChangeWealthCard},
      {"AuthorizeOpenAccount", TWLServicePXHVStartViewController::kOpeningUnknownText, "沛立炒股（会员1001）", lweOpenStockAccount},
      // The reader's keys are noted in the background, unseen: nothing is said.
      {"UpdatePsamid", "", "支付成功，金额10.05元（再付时未再载入密钥）",
       lweReaderKeysNoted},
      {"KalvoCardPay", payment.c_str(), "支付成功，金额10.56元（扣款1次）", lweCardPayment},
      {"KalvoAcctPay", payment.c_str(), "支付成功，金额10.50元（扣款1次）", lweBalancePayment},
  };
  for (const LweCase& c : cases) {
    SCOPED_TRACE(c.request);
    const LweSeen seen = c.run();
    // "%s" stands for the time until which the write may still be carried out (HH:mm).
    if (const std::string told = c.told; told.find("%s") != std::string::npos) {
      const size_t at = told.find("%s");
      EXPECT_TRUE(seen.told.starts_with(told.substr(0, at)) && seen.told.ends_with(told.substr(at + 2)) &&
                  seen.told.size() == told.size() - 2 + 5)
          << seen.told;
    } else {
      EXPECT_EQ(seen.told, c.told);
    }
    EXPECT_EQ(seen.after, c.after);
    EXPECT_EQ(seen.told.find("失败"), std::string::npos) << "told as failed";
  }
}

// A write refused for an ended session waits for the login this brings up; the person
// leaves that login. The write was never carried out, and the screen says so as the
// refusal it is, never "not known"; nothing more is sent, and the next confirmation
// goes once someone has signed in.
TEST(PaymentLostWritesEndToEnd, AWriteHeldForALoginThePersonLeftIsToldNotSentNeverNotKnown) {
  AuthPhone phone("13600136001");
  phone.app.screens().add<TWLUserLoginViewController>(kTWLScreenLogin);
  phone.transport->service().expireAllSessions();
  auto signature = lweSign(phone);
  auto login = phone.app.topAs<TWLUserLoginViewController>();
  ASSERT_TRUE(login) << phone.app.driver.dumpWords();
  ASSERT_TRUE(phone.app.driver.tap(*login->backButton()));
  phone.app.settle();
  EXPECT_EQ(phone.app.topAs<TWLUserAuthenticationSignatureAgreementViewController>(), signature);
  EXPECT_EQ(phone.app.driver.toastText(), std::string("保存签名失败！") + kTWLRequestNotSentDesc);
  EXPECT_FALSE(kit::Alert::shown());
  phone.app.advance(3);
  EXPECT_EQ(phone.transport->count("UserSignatureUpload"), 1u);
}

}  // namespace
}  // namespace tarnwel
