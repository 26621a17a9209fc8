/*
 * Lets the user enter an amount to pay into their own account and turns it into an order.
 * viewDidLoad lays out two account rows, an amount field and a button; each appearance then
 * queries the holder's name. A tap on the button stores an order in order_ and requests it from
 * the service. Both replies come back through twlNetworkResponse, which tells them apart by
 * purpose: one fills the name label, the other pushes the confirmation screen. That second step
 * needs order_, so it must be set before the request goes out.
 */
#include "tarnwel/redenvelope/TWLRedEnvelope_Scene_Recharge.h"
#include "kit/core/Json.h"

#include "kit/core/JsonValue.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/UiContext.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/common/TWLToast.h"
#include "tarnwel/controls/TWLMoneyTextField.h"
#include "tarnwel/redenvelope/TWLRedEnvelope_Scene_OrderViewController.h"
#include "tarnwel/screen/TWLUserPages.h"
#include "tarnwel/service/TWLInterface.h"
#include "tarnwel/service/XRURLResponse.h"
#include "tarnwel/tools/TWLTool.h"

#include <nlohmann/json.hpp>

namespace tarnwel {

namespace {

constexpr kit::Color kRrcLine = kit::Color::rgb(200, 199, 204);
constexpr kit::Color kRrcCaption = kit::Color::rgb(85, 85, 85);
constexpr kit::Color kRrcValue = kit::Color::rgb(170, 170, 170);

std::shared_ptr<kit::View> rrcLine(double x, double y, double width) {
  auto line = kit::View::make({x, y, width, 0.5});
  line->setBackgroundColor(kRrcLine);
  return line;
}

}  // namespace

TWLRedEnvelope_Scene_Recharge::TWLRedEnvelope_Scene_Recharge() {
  setModuleName("Service");
  setTitleText("账户充值");
}

void TWLRedEnvelope_Scene_Recharge::viewDidLoad() {
  TWLBottomMenuBaseViewController::viewDidLoad();
  if (bottomMenuView()) bottomMenuView()->setHidden(true);
  const kit::Size screen = kit::UiContext::current().profile().size;
  auto root = view();
  root->setBackgroundColor(kit::Color::white());
  // Starts at y 64 and gives up the same 64 points of height; the rows, lines and button below are
  // placed relative to this view, not to the screen.
  auto list = kit::View::make({0, 64, screen.width, screen.height - 64});
  list->setBackgroundColor(kit::Color::rgb(240, 240, 240));
  root->addSubview(list);

  // Section 0: the account and its holder, 40 points below the top.
  auto rows = kit::View::make({0, 40, screen.width, 90});
  rows->setBackgroundColor(kit::Color::white());
  list->addSubview(rows);
  // Each entry pairs a caption with the address of the label member to fill, so the loop can
  // create the value label and store it in the right field.
  const std::pair<const char*, std::shared_ptr<kit::Label>*> captions[] = {{"充值账户", &chargeMobile_},
                                                                           {"用户姓名", &chargeName_}};
  double y = 0;
  for (const auto& [caption, value] : captions) {
    auto label = kit::Label::make({15, y, 100, 45}, caption);
    label->setFont(kit::Font::system(16));
    label->setTextColor(kRrcCaption);
    rows->addSubview(label);
    *value = kit::Label::make({100, y, 205, 45});
    (*value)->setFont(kit::Font::system(16));
    (*value)->setTextColor(kRrcValue);
    (*value)->setTextAlignment(kit::TextAlignment::Right);
    rows->addSubview(*value);
    y += 45;
  }
  // Must follow the loop, which creates the label. The name label stays without text until the
  // user query is answered.
  chargeMobile_->setText(userInfoValue("mobileNo"));
  rows->addSubview(rrcLine(0, 0, screen.width));
  rows->addSubview(rrcLine(15, 45, screen.width - 15));
  rows->addSubview(rrcLine(0, 89.5, screen.width));

  // Section 1: the amount, 20 points lower, with the button in its footer.
  auto amountRow = kit::View::make({0, 40 + 90 + 20, screen.width, 45.5});
  amountRow->setBackgroundColor(kit::Color::white());
  list->addSubview(amountRow);
  amountRow->addSubview(rrcLine(0, 0, screen.width));
  amountField_ = TWLMoneyTextField::make({15, 0.5, screen.width - 30, 45});
  amountField_->setFont(kit::Font::named("ArialMT", 16));
  amountField_->setTextColor(kRrcCaption);
  amountField_->setPlaceholder("请输入充值金额");
  amountField_->setClearButtonMode(kit::ViewMode::WhileEditing);
  amountRow->addSubview(amountField_);
  // The row spans 150 to 195.5 (a 0.5 line plus a 45 field), so this line begins just under it and
  // belongs to the list; the button follows 40 points further down, at 235.5.
  list->addSubview(rrcLine(0, amountRow->frame().maxY(), screen.width));

  nextButton_ = kit::Button::make({15, amountRow->frame().maxY() + 40, screen.width - 30, 45});
  nextButton_->setTitle("下一步");
  nextButton_->setTitleColor(kit::Color::white());
  nextButton_->titleLabel()->setFont(kit::Font::system(14));
  nextButton_->setBackgroundImage(kit::ImageRef(TWLCommon::imageWithColor(kit::Color::rgb(144, 100, 207))));
  nextButton_->setBackgroundImage(kit::ImageRef(TWLCommon::imageWithColor(kit::Color::rgb(86, 171, 244))),
                                  kit::ControlState::Highlighted);
  nextButton_->setBorderWidth(0.5);
  nextButton_->setBorderColor(kit::Color::rgb(131, 88, 193));
  nextButton_->setCornerRadius(5);
  nextButton_->setClipsToBounds(true);
  // This object owns the button and the button owns the closure, so capturing a strong pointer
  // would form a cycle and keep the screen alive.
  auto weak = weakAs<TWLRedEnvelope_Scene_Recharge>();
  nextButton_->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->buttonClicked();
  };
  list->addSubview(nextButton_);
}

void TWLRedEnvelope_Scene_Recharge::viewDidAppear(bool animated) {
  TWLBottomMenuBaseViewController::viewDidAppear(animated);
  // The wait view goes up before the query, and twlNetworkResponse takes it down again, whether
  // the reply succeeds or fails.
  showWaitView("请求中,请稍等...");
  interface().userInfoQuery(userInfoValue("mobileNo"));
}

void TWLRedEnvelope_Scene_Recharge::backToParent() {
  // The whole presented stack goes.
  if (auto stack = navigationStack())
    stack->dismiss(true);
  else
    dismiss(true);
}

void TWLRedEnvelope_Scene_Recharge::buttonClicked() {
  const int64_t fen = amountField_->money();
  // Zero or less ends here with a toast: no request is sent and order_ keeps its earlier value.
  if (fen <= 0) {
    showToast("请输入充值金额！");
    return;
  }
  const std::string own = userInfoValue("mobileNo");
  TWLModelOrder order;
  order.setAllowPayTools({"01"});
  order.setPayTool("01");
  order.setMerchantId("0001000003");
  order.setMerchantName("账户充值");
  order.setProductId("0000000000");
  order.setOrderAmt(fen);
  order.setOrderRemark(std::string());
  order.setOrderDesc(own);
  order.setNeedHandsign(true);
  // Stored before the request because the reply handler ignores a "RequestOrder" reply while
  // order_ is empty. A later tap with a valid amount replaces it.
  order_ = order;
  showWaitView("请求中,请稍等...");
  // These fields repeat by hand the values set on the order above, so a change to one must be made
  // in the other. The amount goes out as a plain integer: 1250 fen becomes "1250".
  interface().requestOrder(Fields{{"merchantId", "0001000003"},
                                  {"productId", "0000000000"},
                                  {"orderAmt", std::to_string(fen)},
                                  {"orderDesc", own},
                                  {"orderRemark", ""},
                                  {"payTool", "01"}});
}

void TWLRedEnvelope_Scene_Recharge::twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) {
  hideWaitView();
  if (!respOK()) {
    // A failure is reported just for the two requests this screen handles; with another purpose
    // the method returns silently.
    if (purpose == "UserInfoQuery" || purpose == "RequestOrder") showToast(respDesc());
    return;
  }
  if (purpose == "UserInfoQuery") {
    // A successful response still carries its own result code inside "data". Text that fails to
    // parse becomes a null JSON value, so the lookups below have something to work on.
    const nlohmann::json data = kit::parseJson(reply.value("data")).value_or(nlohmann::json());
    const bool known = kit::jsonvalue::string(kit::jsonvalue::field(data, "result"), "resultCode") == "0000";
    if (!known) {
      showToast("抱歉,此手机号用户暂未注册!");
      return;
    }
    const std::string name = kit::jsonvalue::string(kit::jsonvalue::field(data, "resultBean"), "realName");
    // A registered user without a real name is shown as the app name followed by "用户".
    chargeName_->setText(name.empty() ? TWLTool::whiteLabelText(kTWLIPAppName) + "用户" : name);
  } else if (purpose == "RequestOrder" && order_) {
    TWLModelOrder made = TWLModelOrder::orderWithDictionary(reply.response);
    // The new order is built from the reply, so the signature flag is carried over from the order
    // kept at the tap.
    made.setNeedHandsign(order_->needHandsign());
    auto next = std::make_shared<TWLRedEnvelope_Scene_OrderViewController>();
    next->setRequestOrder(made);
    // Takes whatever the label shows at this moment, including the fallback name.
    next->setReceivePersonName(chargeName_->text());
    next->setPayDesc("账户充值");
    next->setSourceType(TWLRedEnvelope_Scene_OrderViewController::kRecharge);
    if (auto stack = navigationStack()) stack->push(next, true);
  }
}

}  // namespace tarnwel
