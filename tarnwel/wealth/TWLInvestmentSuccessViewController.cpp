#include "tarnwel/wealth/TWLInvestmentSuccessViewController.h"
#include "kit/core/Json.h"

#include "kit/core/Defaults.h"
#include "kit/core/JsonValue.h"
#include "kit/core/Runtime.h"
#include "kit/gfx/Image.h"
#include "kit/ui/Alert.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/UiContext.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/common/TWLToast.h"
#include "tarnwel/controls/TWLCompletionButton.h"
#include "tarnwel/controls/TWLKeptWrites.h"
#include "tarnwel/controls/TWLPaymentOutcome.h"
#include "tarnwel/screen/TWLScreenRegistry.h"
#include "tarnwel/screen/TWLTabStacks.h"
#include "tarnwel/screen/TWLUserPages.h"
#include "tarnwel/service/ServiceContext.h"
#include "tarnwel/service/TWLInterface.h"
#include "tarnwel/service/TextNumbers.h"
#include "tarnwel/service/XRURLResponse.h"
#include "tarnwel/tools/TWLChatAppLink.h"
#include "tarnwel/wealth/MyUtil.h"
#include "tarnwel/wealth/TWLFinancialManagementViewController.h"
#include "tarnwel/wealth/TWLWealthReplies.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tarnwel {

namespace {

constexpr const char* kIsvEnvelopeMerchant = "3835896754";
// The offer query's kept writes, and what is said while one is not known ("%s": until when).
constexpr const char* kTWLWealthEnvelopeList = "wealthEnvelope";
constexpr const char* kTWLWealthEnvelopeUnknownText = "红包结果未知，它仍可能在%s前发放，请点击重新获取";
// Orders made and their pending investments: an array of [order id, product id, flag,
// amount in fen], the newest last.
constexpr const char* kInvestmentOrdersKey = "RedPacketFlagOrders";
constexpr size_t kInvestmentOrdersKept = 20;

nlohmann::json isvData(const XRURLResponse& reply) {
  nlohmann::json data = kit::parseJson(reply.value("data")).value_or(nlohmann::json());
  return data.is_object() ? data : nlohmann::json::object();
}

}  // namespace

TWLInvestmentSuccessViewController::TWLInvestmentSuccessViewController() {
  setModuleName("FinancialManagement");
  setTitleText("投资成功");
}

void TWLInvestmentSuccessViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  view()->setBackgroundColor(kit::Color::white(240.0 / 255));
  const nlohmann::json stored = kit::Runtime::current().defaults().array("RedPacketFlag");
  if (!stored.is_array() || stored.empty()) {
    createView(Content::Plain);
    return;
  }
  auto at = [&stored](size_t i) { return kit::jsonvalue::text(kit::jsonvalue::element(stored, i)).value_or(""); };
  financialRedProductId_ = at(0);
  const std::string flag = at(1);
  redFlagStr_ = flag.empty() || flag == "null" || flag == "(null)" ? "0" : flag;
  const std::string amount = std::to_string(leadingInteger(at(2)));
  step_ = redFlagStr_ != "0" ? Step::Offer : Step::Passwords;
  amountAsked_ = amount;
  if (step_ == Step::Offer) return askOffer();
  createInteface(financialRedProductId_, amount, "1");
}

void TWLInvestmentSuccessViewController::askOffer() {
  step_ = Step::Offer;
  offerItem_ = financialRedProductId_ + "|" + amountAsked_;
  // Kept from before it leaves: a lost reply is not known beyond this screen and run.
  // Asked again while one is kept, the time it was first sent stays.
  offerAskedAgain_ = TWLKeptWrites::find(kTWLWealthEnvelopeList, offerItem_).has_value();
  if (!offerAskedAgain_) TWLKeptWrites::sending(kTWLWealthEnvelopeList, offerItem_, "offer");
  createInteface(financialRedProductId_, amountAsked_, "1");
}

void TWLInvestmentSuccessViewController::showShare() { twlShowWelcomeShare(); }

void TWLInvestmentSuccessViewController::createInteface(const std::string& productId, const std::string& price,
                                                        const std::string& flag) {
  interface().getRedPacket(
      Fields{{"application", "GetRedPacket"}, {"productId", productId}, {"payAmount", price}, {"flag", flag}});
}

void TWLInvestmentSuccessViewController::createOrder() {
  step_ = Step::Order;
  showWaitView();
  interface().requestOrder(Fields{{"merchantId", kIsvEnvelopeMerchant},
                                  {"productId", "0000000000"},
                                  {"orderAmt", std::to_string(redPacketMoney_)},
                                  {"orderDesc", userInfoValue("mobileNo")},
                                  {"orderRemark", redCount_ + "|" + redPacketContent_},
                                  {"payTool", "01"}});
}

void TWLInvestmentSuccessViewController::confirmPay() {
  step_ = Step::Pay;
  showWaitView();
  // The envelope code stands for the password and the SMS code; it comes from the
  // configuration and goes nowhere but into this request.
  const std::string& code = ServiceContext::current().payment().wealthEnvelopeCode;
  interface().accountPay(Fields{{"application", "KalvoAcctPay"},
                                {"acctType", "00"},
                                {"password", code},
                                {"mobileMac", code},
                                {"merchantId", kIsvEnvelopeMerchant},
                                {"productId", "0000000000"},
                                {"orderAmt", std::to_string(redPacketMoney_)},
                                {"orderId", orderId_},
                                {"provname", ""},
                                {"cityname", ""}});
}

void TWLInvestmentSuccessViewController::retryPasswords() {
  // The offer not known: asked again (the service sets one envelope aside per
  // investment, so a second asking cannot make a second).
  if (orderId_.empty() && step_ == Step::Offer && !offerItem_.empty()) {
    showWaitView();
    askOffer();
    return;
  }
  if (orderId_.empty()) return;
  step_ = Step::Passwords;
  showWaitView();
  createInteface(orderId_, std::to_string(redPacketMoney_), "2");
}

void TWLInvestmentSuccessViewController::twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) {
  hideWaitView();
  const bool ok = respCode() == "0000";
  if (purpose == "GetRedPacket") {
    if (step_ == Step::Offer) {
      const bool lost = twlReplyLost(reply);
      const std::optional<TWLKeptWrite> kept = TWLKeptWrites::find(kTWLWealthEnvelopeList, offerItem_);
      // A lost reply, or a refusal of an asking again while an earlier one whose reply was
      // lost may still arrive: not known,
      // told until when; never the plain success as if there were no envelope.
      if (!ok && kept && (lost || (offerAskedAgain_ && TWLKeptWrites::mayStillArrive(*kept)))) {
        offerUnknownText_ = TWLKeptWrites::untilText(kTWLWealthEnvelopeUnknownText, *kept);
        return createView(Content::Retry);
      }
      if (!lost) TWLKeptWrites::settled(kTWLWealthEnvelopeList, offerItem_);
      offerUnknownText_.clear();
      if (!ok) return createView(Content::Plain);
      const nlohmann::json data = isvData(reply);
      // A success without an offer in it: the plain success.
      if (!data.contains("resultBean")) return createView(Content::Plain);
      const nlohmann::json bean = data["resultBean"];
      redPacketMoney_ = parseFen(twlWealthJsonText(bean, "redMoney")).value_or(0);
      redPacketContent_ = twlWealthJsonText(bean, "redContent");
      redCount_ = twlWealthJsonText(bean, "count");
      return createOrder();
    }
    if (step_ != Step::Passwords) return;
    passwords_.clear();
    if (ok) {
      const nlohmann::json data = isvData(reply);
      if (data.contains("resultBeans") && data["resultBeans"].is_array())
        for (const auto& record : data["resultBeans"])
          if (record.is_object() && record.contains("key")) passwords_.push_back(twlWealthJsonText(record, "key"));
    }
    passwordAllString_.clear();
    for (const auto& key : passwords_) passwordAllString_ += (passwordAllString_.empty() ? "" : ",") + key;
    if (!passwords_.empty()) {
      payment_ = payment_ == Payment::None ? Payment::None : Payment::Paid;
      return createView(contentForFlag(redFlagStr_));
    }
    const bool answered = !respCode().empty();
    // After a lost payment reply the service's answer is the look-up: it holds no
    // envelope for the order, so the envelope was never paid.
    if (payment_ == Payment::Unknown && answered) payment_ = Payment::None;
    if (payment_ == Payment::None) return createView(Content::Plain);
    // Paid, or not known yet: say why the passwords did not come, in the service's words
    // where it refused, and offer to ask again.
    showToast(!ok && answered && !respDesc().empty() ? respDesc() : "红包密码获取失败，请重新获取");
    return createView(Content::Retry);
  }
  if (purpose == "RequestOrder" && step_ == Step::Order) {
    if (!ok || reply.value("orderId").empty()) return createView(Content::Plain);
    orderId_ = reply.value("orderId");
    return confirmPay();
  }
  if (purpose == "KalvoAcctPay" && step_ == Step::Pay) {
    if (!ok && !respCode().empty()) {
      // Refused: the envelope was not paid.
      orderId_.clear();
      return createView(Content::Plain);
    }
    // Paid, or its reply was lost on the way: the passwords tell which.
    payment_ = ok ? Payment::Paid : Payment::Unknown;
    step_ = Step::Passwords;
    createInteface(orderId_, std::to_string(redPacketMoney_), "2");
  }
}

// "1" and "2" carry an envelope, "0" none; any other flag shows no content.
TWLInvestmentSuccessViewController::Content TWLInvestmentSuccessViewController::contentForFlag(const std::string& flag) {
  if (flag == "1" || flag == "2") return Content::Offer;
  if (flag == "0") return Content::Plain;
  return Content::None;
}

void TWLInvestmentSuccessViewController::createView(Content content) {
  content_ = content;
  if (backButton()) backButton()->setHidden(true);
  const kit::Size screen = kit::UiContext::current().profile().size;
  auto root = view();
  if (contentView_) contentView_->removeFromSuperview();
  auto weak = weakAs<TWLInvestmentSuccessViewController>();
  if (!closeButton_) {
    closeButton_ = kit::Button::make({screen.width - 80, screen.height <= 480 ? 25.0 : 28.0, 90, 30});
    closeButton_->setTitle("关闭");
    closeButton_->setTitleColor(kit::Color::black());
    closeButton_->titleLabel()->setFont(kit::Font::named("ArialMT", 14));
    closeButton_->onTap = [weak](kit::Button&) {
      if (auto self = weak.lock()) self->buttonClose();
    };
    root->addSubview(closeButton_);
  }
  contentView_ = kit::View::make({30, 64, screen.width - 60, 370});
  contentView_->setBackgroundColor(kit::Color::clear());
  root->addSubview(contentView_);
  const double areaWidth = screen.width - 60;
  const double centreY = 370 / 2.5;
  for (const auto& old : {sendButton_, retryButton_})
    if (old) old->removeFromSuperview();
  sendButton_.reset();
  retryButton_.reset();
  if (content == Content::Plain) {
    auto picture = MyUtil::createImageView({(areaWidth - 320) / 2, centreY - 135, 320, 270}, "investmentDetails_success");
    picture->addSubview(MyUtil::createLabel({0, 230, 320, 30}, "恭喜您！开始赚钱啦！", 16, kit::Color::black(),
                                            kit::TextAlignment::Center));
    contentView_->addSubview(picture);
    return;
  }
  if (content == Content::None) return;
  auto picture =
      MyUtil::createImageView({(areaWidth - 202) / 2, centreY - 121.5, 202, 243}, "red_investmentDetails_success");
  contentView_->addSubview(picture);
  const double bottom = centreY + 121.5;
  // An envelope whose payment is not known yet is not promised.
  const std::string message = content == Content::Retry && !offerUnknownText_.empty() ? offerUnknownText_
                              : content == Content::Retry && payment_ != Payment::Paid
                                  ? std::string("红包结果未知，请点击重新获取")
                                  : "送给您" + formatFenAsYuan(redPacketMoney_) + "元红包,分享给朋友吧，可以提现哦！";
  messageLabel_ = MyUtil::createLabel({-10, bottom + 5, screen.width - 40, 80}, message, 15, kit::Color::black(),
                                      kit::TextAlignment::Center);
  messageLabel_->setNumberOfLines(0);
  messageLabel_->setAttributedText(TWLCommon::stringChange(messageLabel_->text()));
  contentView_->addSubview(messageLabel_);
  // On the screen, centred, 180 points under the picture's bottom edge (taken in the
  // content area's coordinates).
  auto button = TWLCompletionButton::make();
  button->setTitle(content == Content::Offer ? "我要发红包" : "重新获取");
  button->setBackgroundImage(kit::Image::solid({1, 1}, kit::Color::rgb(230, 74, 61)), kit::ControlState::Normal);
  button->setBackgroundImage(kit::Image::solid({1, 1}, kit::Color::rgb(214, 66, 48)), kit::ControlState::Highlighted);
  if (content == Content::Offer) {
    button->onTap = [weak](kit::Button&) {
      if (auto self = weak.lock()) self->sendButton();
    };
    sendButton_ = button;
  } else {
    button->onTap = [weak](kit::Button&) {
      if (auto self = weak.lock()) self->retryPasswords();
    };
    retryButton_ = button;
  }
  // The completion button keeps its standard size; only its centre is placed.
  button->setCenter({screen.width / 2, bottom + 180});
  root->addSubview(button);
}

void TWLInvestmentSuccessViewController::sendButton() {
  auto stack = navigationStack();
  if (!stack) return;
  auto screen = TWLScreenRegistry::current().make(kTWLScreenWealthRedEnvelopeSent, formatFenAsYuan(redPacketMoney_),
                                                  passwordAllString_, redPacketContent_);
  if (screen) stack->push(screen, true);
}

void TWLInvestmentSuccessViewController::buttonClose() {
  if (redFlagStr_ != "0" && !passwords_.empty()) {
    auto alert = kit::Alert::make("确认要放弃吗？", "放弃这个红包后就没有机会了");
    auto weak = weakAs<TWLInvestmentSuccessViewController>();
    alert->addButton("不放弃", kit::DialogButtonStyle::Cancel, [weak] {
      if (auto self = weak.lock()) self->sendButton();
    });
    alert->addButton("确认放弃", kit::DialogButtonStyle::Default, [weak] {
      if (auto self = weak.lock()) self->backToList();
    });
    alert->show();
    return;
  }
  backToList();
}

void TWLInvestmentSuccessViewController::backToList() {
  auto stack = navigationStack();
  if (!stack) return;
  if (auto list = stack->firstOfType<TWLFinancialManagementViewController>()) stack->popTo(*list, false);
}

void twlRememberInvestmentOrder(const std::string& orderId) {
  kit::Defaults& defaults = kit::Runtime::current().defaults();
  const nlohmann::json pending = defaults.array("RedPacketFlag");
  if (orderId.empty() || !pending.is_array() || pending.empty()) return;
  nlohmann::json orders = defaults.array(kInvestmentOrdersKey);
  if (!orders.is_array()) orders = nlohmann::json::array();
  nlohmann::json entry = nlohmann::json::array({orderId});
  for (const nlohmann::json& value : pending) entry.push_back(value);
  orders.push_back(std::move(entry));
  while (orders.size() > kInvestmentOrdersKept) orders.erase(orders.begin());
  defaults.setArray(kInvestmentOrdersKey, std::move(orders));
  defaults.synchronize();
}

void twlInvestmentFoundPaid(const std::string& orderId) {
  if (!kit::Runtime::exists() || !TWLScreenRegistry::exists() || orderId.empty()) return;
  kit::Defaults& defaults = kit::Runtime::current().defaults();
  nlohmann::json orders = defaults.array(kInvestmentOrdersKey);
  if (!orders.is_array()) return;
  // Read as outside input: an entry of another shape is no investment of ours.
  auto it = std::find_if(orders.begin(), orders.end(), [&](const nlohmann::json& entry) {
    return entry.is_array() && entry.size() == 4 && kit::jsonvalue::text(entry[0]).value_or("") == orderId;
  });
  if (it == orders.end()) return;
  nlohmann::json pending = nlohmann::json::array({(*it)[1], (*it)[2], (*it)[3]});
  orders.erase(it);
  defaults.setArray(kInvestmentOrdersKey, std::move(orders));
  const TWLScreenRegistry& screens = TWLScreenRegistry::current();
  TWLTabStacks* tabs = screens.tabStacks();
  const std::shared_ptr<kit::NavigationStack> stack = tabs ? tabs->mainNavigationController() : nullptr;
  // Every road out of the success screen ends in the wealth list: without it there is no
  // way out of that screen, and the alert that told the payment made is all.
  if (!stack || !screens.firstOnStack(*stack, kTWLScreenWealth)) {
    defaults.synchronize();
    return;
  }
  screens.popToFirst(*stack, kTWLScreenWealth);
  // Written once the list is back (it clears the pending investment when it appears).
  defaults.setArray("RedPacketFlag", std::move(pending));
  defaults.synchronize();
  screens.open(*stack, true, kTWLScreenInvestmentSuccess, std::string("0"));
}

}  // namespace tarnwel
