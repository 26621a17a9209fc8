/*
 * Takes an investment amount and turns it into an order across two network replies. createOrder
 * checks the typed text, keeps the amount in orderFen_ and asks for the user's record; gate reads
 * that reply and either orders, shows a message or offers authentication. The order's own reply
 * comes back through the same twlNetworkResponse and opens the order screen. createFinancialOrder
 * reads orderFen_, so createOrder has to run first. The text field callbacks work beside this
 * path, formatting the amount and showing its income, and one agreement table serves both the
 * links and the help page lookup.
 */
#include "tarnwel/wealth/TWLInvestmentConfirmationViewController.h"
#include "kit/core/Json.h"

#include "kit/core/Defaults.h"
#include "kit/core/Runtime.h"
#include "kit/ui/Alert.h"
#include "kit/ui/Button.h"
#include "kit/ui/Gesture.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/UiContext.h"
#include "tarnwel/common/TWLToast.h"
#include "tarnwel/controls/TWLCompletionButton.h"
#include "tarnwel/controls/TWLPaymentOutcome.h"
#include "tarnwel/screen/TWLScreenRegistry.h"
#include "tarnwel/screen/TWLUserPages.h"
#include "tarnwel/service/TWLInterface.h"
#include "tarnwel/service/TWLNetwork.h"
#include "tarnwel/service/TextNumbers.h"
#include "tarnwel/service/XRURLResponse.h"
#include "tarnwel/tools/TWLTool.h"
#include "tarnwel/wealth/MyUtil.h"
#include "tarnwel/wealth/TWLInvestmentOrderViewController.h"
#include "tarnwel/wealth/TWLInvestmentSuccessViewController.h"
#include "tarnwel/wealth/TWLWealthFigures.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tarnwel {

namespace {

constexpr kit::Color kIcvBlue = kit::Color::rgb(53, 162, 255);
constexpr kit::Color kIcvGrey = kit::Color::rgb(150, 150, 150);

// A row's position is the tag of its link on the screen, and the last row doubles as the fallback
// for an unknown flag, so reordering or appending rows changes both.
constexpr TWLInvestmentAgreement kIcvAgreements[] = {
    {"确认函", "kTWLConfirmation", "confirmation.info"},
    {"回购通知", "kTWLBuyback", "buyback.info"},
    {"投资人咨询服务协议", "kTWLAdvisoryServicesAgreement", "advisoryServices.info"},
    {"客户提示", "KTWLCustomerPrompt", "customerPrompt.info"},
    {"债券转让及服务协议", "KTWLLoanContract", "loanContract.info"},
    {"风险揭示书", "KTWLGuaranteeContract", "guaranteeContract.info"},
};

// The words "null" and "(null)" count as blank too, so that such a text from the service is never
// shown to the user as a message.
bool icvBlank(const std::string& text) { return text.empty() || text == "null" || text == "(null)"; }

// The term description over two lines at its first "|" (the part after the last one).
std::string icvTimesDesc(const std::string& text) {
  // "A|B" becomes A and B on separate lines; with "A|B|C" the middle part is dropped and A and C
  // remain. Text without a bar comes back unchanged.
  const size_t first = text.find('|');
  if (first == std::string::npos) return text;
  return text.substr(0, first) + "\n\r" + text.substr(text.rfind('|') + 1);
}

}  // namespace

// Gives null for a tag outside the table, which callers have to check. The pointer refers to the
// static table, so nobody frees it.
const TWLInvestmentAgreement* twlInvestmentAgreement(int tag) {
  if (tag < 0 || tag >= static_cast<int>(std::size(kIcvAgreements))) return nullptr;
  return &kIcvAgreements[tag];
}

// Compares the flag by content and never returns null: a flag that matches no row gets the last
// row's page.
const char* twlInvestmentAgreementPage(const std::string& flag) {
  for (const auto& agreement : kIcvAgreements)
    if (flag == agreement.flag) return agreement.helpPage;
  return kIcvAgreements[std::size(kIcvAgreements) - 1].helpPage;
}

TWLInvestmentConfirmationViewController::TWLInvestmentConfirmationViewController() {
  setModuleName("FinancialManagement");
  setTitleText("投资确认");
}

void TWLInvestmentConfirmationViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  const kit::Size screen = kit::UiContext::current().profile().size;
  const double width = screen.width;
  auto root = view();
  root->setBackgroundColor(kit::Color::white(240.0 / 255));
  // The tap handlers live in views this screen owns, so they hold the screen weakly; a strong
  // pointer would keep the two alive through each other.
  auto weak = weakAs<TWLInvestmentConfirmationViewController>();

  auto notice = kit::Button::make({width - 75, 20, 70, 44});
  notice->setTitle("用户须知");
  notice->setTitleColor(kit::Color::black());
  notice->titleLabel()->setFont(kit::Font::named("ArialMT", 14));
  notice->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->rightClick();
  };
  root->addSubview(notice);

  auto times = MyUtil::createLabel({15, 30, 300, 40}, icvTimesDesc(entry_.timesDesc), 13, kIcvGrey);
  times->setNumberOfLines(0);
  // As many lines as the description needs: a term on two lines with a blank one between
  // is taller than the row's 40 points. The line, "可投" and all below move down with it.
  const double timesHeight = std::max(40.0, times->sizeThatFits({300, 0}).height);
  times->setFrame({15, 30, 300, timesHeight});
  // Everything below the description is shifted by this amount. A description 52 points high gives
  // 12, so the panel becomes 122 high and the amount box starts at 206 instead of 194; at 40
  // points or less nothing moves.
  const double grow = timesHeight - 40;
  auto panel = kit::View::make({0, 74, width, 110 + grow});
  panel->setBackgroundColor(kit::Color::white());
  panel->addSubview(MyUtil::createLabel({15, 5, width - 30, 25}, entry_.productTypeStr, 17, kit::Color::black()));
  panel->addSubview(times);
  panel->addSubview(MyUtil::createImageView({15, 75 + grow, width - 30, 1}, "myManageFinancial_splitLine"));
  panel->addSubview(MyUtil::createLabel({15, 80 + grow, 40, 25}, "可投", 14, kit::Color::black()));
  availableLabel_ = MyUtil::createLabel({55, 80 + grow, width - 70, 25},
                                        TWLTool::stringRangeFormater(entry_.availableInvestmentMoney) + "元", 14,
                                        kit::Color::rgb(231, 64, 44));
  panel->addSubview(availableLabel_);
  root->addSubview(panel);

  auto box = kit::View::make({15, 194 + grow, width - 30, 40});
  box->setBackgroundColor(kit::Color::white());
  box->setBorderWidth(1);
  box->setBorderColor(kit::Color::white(200.0 / 255));
  textField_ = std::make_shared<kit::TextField>(kit::Rect{5, 0, width - 40, 40});
  textField_->setClearButtonMode(kit::ViewMode::WhileEditing);
  textField_->setKeyboardKind(kit::KeyboardKind::DecimalPad);
  textField_->setTextColor(kIcvBlue);
  // Whole yuan serve the hint only; createOrder hands the unrounded startMoney to the amount
  // check.
  textField_->setPlaceholder("请输入投资金额," + std::to_string(twlWholeYuanHalfEven(leadingInteger(entry_.startMoney))) +
                             "元起投");
  textField_->setDelegate(weakAs<kit::TextFieldDelegate>());
  box->addSubview(textField_);
  root->addSubview(box);
  root->addSubview(MyUtil::createLabel({15, 240 + grow, 80, 25}, "预期收益", 14, kit::Color::black()));
  incomeLabel_ = MyUtil::createLabel({95, 240 + grow, 60, 25}, "0.00", 14, kIcvBlue, kit::TextAlignment::Right);
  root->addSubview(incomeLabel_);
  unitLabel_ = MyUtil::createLabel({157, 240 + grow, 20, 25}, "元", 14, kit::Color::black());
  root->addSubview(unitLabel_);

  root->addSubview(MyUtil::createLabel({15, 275 + grow, 50, 20}, "我同意", 12, kIcvGrey));
  double x = 60, y = 275 + grow;
  for (int tag = 0; tag < static_cast<int>(std::size(kIcvAgreements)); ++tag) {
    const std::string title = std::string("《") + kIcvAgreements[tag].titleStr + "》";
    // size() counts bytes, and each of these characters takes three in UTF-8, so this allows 12
    // points per character: "《确认函》" is 15 bytes, 5 characters, 60 points. A title with ASCII
    // letters would come out too narrow.
    const double w = 12.0 * (static_cast<double>(title.size()) / 3.0);
    // A link that would pass the right margin starts a new line. At a width of 320 the first two
    // links end at 192, and the third, 132 wide, would reach 324, past 310, so it goes to x 15, 22
    // points lower.
    if (x + w > width - 10) {
      x = 15;
      y += 22;
    }
    auto link = MyUtil::createLabel({x, y, w, 20}, title, 12, kIcvBlue);
    // The table index travels with the label and comes back as the argument of agreementToSelects.
    link->setTag(tag);
    link->setUserInteractionEnabled(true);
    link->addGestureRecognizer(tagTapGesture(weak, &TWLInvestmentConfirmationViewController::agreementToSelects));
    root->addSubview(link);
    x += w;
  }

  confirmButton_ = TWLRedCompletionButton::make();
  confirmButton_->setFrame({15, screen.height - 60, width - 30, 44});
  confirmButton_->setTitle("确认投资");
  confirmButton_->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->createOrder();
  };
  root->addSubview(confirmButton_);
  helpPanel_.build(root, "confirmationInvestment.info");
  // The notice's open flag is one for every confirmation screen of the run, not this
  // screen's own.
  helpPanel_.shareOpenFlag("TWLInvestmentConfirmationViewController");
}

void TWLInvestmentConfirmationViewController::rightClick() { helpPanel_.toggle(); }

// Does nothing for a tag outside the table or when the screen is on no navigation stack. The title
// and flag are set before the push, so the page has them when it is shown.
void TWLInvestmentConfirmationViewController::agreementToSelects(int tag) {
  const TWLInvestmentAgreement* agreement = twlInvestmentAgreement(tag);
  auto stack = navigationStack();
  if (!agreement || !stack) return;
  auto page = std::make_shared<TWLInvestmentServicesAgreementViewController>();
  page->setTitleStr(agreement->titleStr);
  page->setFlag(agreement->flag);
  stack->push(page, true);
}

// Formatted text ends in "元", so editing starts from an empty field. The earlier amount is not
// kept: it has to be typed again.
void TWLInvestmentConfirmationViewController::textFieldDidBeginEditing(kit::TextField& field) { field.setText(""); }

bool TWLInvestmentConfirmationViewController::textFieldShouldChange(kit::TextField& field, kit::TextRange,
                                                                     const std::string& replacement) {
  return twlWealthAmountAccepts(field.text(), replacement);
}

// Text that gives no amount counts as zero, for the income as well as for the field. The amount is
// read first, because the last step overwrites the field with the formatted figure.
void TWLInvestmentConfirmationViewController::textFieldDidEndEditing(kit::TextField& field) {
  const int64_t fen = twlWealthAmountFen(field.text()).value_or(0);
  if (incomeLabel_) {
    incomeLabel_->setText(
        twlWealthIncomeText(fen, leadingInteger(entry_.expectedRateNumber), leadingInteger(entry_.incomeDays)));
    // The figure takes its text's width, and "元" stands right after it.
    kit::Rect frame = incomeLabel_->frame();
    // The huge width keeps the measure from being limited by the label's present frame, which
    // starts at 60 points and may be too small for a larger income.
    frame.size.width = incomeLabel_->sizeThatFits({1e6, frame.height()}).width;
    incomeLabel_->setFrame(frame);
    if (unitLabel_) {
      kit::Rect unit = unitLabel_->frame();
      unit.origin.x = frame.maxX();
      unitLabel_->setFrame(unit);
    }
  }
  field.setText(formatFenAsYuan(fen) + "元");
}

void TWLInvestmentConfirmationViewController::viewWillDisappear(bool animated) {
  // Leaving the screen puts the keyboard away: the amount is formatted and its income shown.
  if (view()) view()->endEditing(true);
  TWLBaseViewController::viewWillDisappear(animated);
}

// Nothing is recorded or sent until both the connection and the amount have passed. The order does
// not leave from here: the user's record is asked first, and gate decides on its reply.
void TWLInvestmentConfirmationViewController::createOrder() {
  // The amount is taken as the field holds it: a field still being edited is not
  // formatted first, so one just emptied asks for an amount.
  if (!TWLNetwork::isNetworkConnected()) {
    TWLNetwork::showNetworkError();
    return;
  }
  const std::string text = textField_ ? textField_->text() : std::string();
  if (std::optional<std::string> problem =
          twlWealthAmountProblem(text, leadingInteger(entry_.startMoney), entry_.availableInvestmentMoney)) {
    showToast(*problem);
    return;
  }
  // Kept in a member because the order goes out only after the user's record has arrived; editing
  // the field in the meantime does not change what is ordered.
  orderFen_ = twlWealthAmountFen(text).value_or(0);
  // The pending investment, for the success screen: the whole yuan the amount starts
  // with, in fen (the fraction of a yuan the order carries is not counted here).
  const int64_t wholeYuan = leadingInteger(withoutEvery(text, "￥"));
  kit::Defaults& defaults = kit::Runtime::current().defaults();
  defaults.remove("RedPacketFlag");
  // The position in the array tells the values apart, and an empty envelope flag is stored as "0"
  // so the second place is always filled. For an amount of 1234.56 the third is "123400", while
  // orderFen_ holds 123456.
  defaults.setArray("RedPacketFlag", nlohmann::json::array({entry_.productId,
                                                            entry_.redPacketFlag.empty() ? "0" : entry_.redPacketFlag,
                                                            std::to_string(wholeYuan * 100)}));
  defaults.synchronize();
  showWaitView();
  interface().userInfoQuery();
}

// Reached only from gate's Pass case. The same values are written twice, into the model kept in
// requestOrder_ and into the request fields, so a change to one has to be made in the other.
void TWLInvestmentConfirmationViewController::createFinancialOrder() {
  showWaitView();
  TWLModelOrder order;
  order.setMerchantId("9175213499");
  order.setProductId(std::string("0000000001"));
  order.setOrderAmt(orderFen_);
  order.setOrderRemark(entry_.productId);
  order.setPayTool("01");
  // An amount of 123456 fen for product P1 gives "123456|P1|", with the closing bar included.
  const std::string desc = std::to_string(orderFen_) + "|" + entry_.productId + "|";
  order.setOrderDesc(desc);
  requestOrder_ = order;
  interface().requestOrder(Fields{{"merchantId", "9175213499"},
                                  {"productId", "0000000001"},
                                  {"orderAmt", std::to_string(orderFen_)},
                                  {"orderDesc", desc},
                                  {"orderRemark", entry_.productId},
                                  {"payTool", "01"}});
}

// Successful replies are taken by purpose; a lost user record has its own text, and whatever is
// left falls through to the service's description. The wait view is hidden first, before gate can
// show it again for the order request.
void TWLInvestmentConfirmationViewController::twlNetworkResponse(const XRURLResponse& reply,
                                                                 const std::string& purpose) {
  hideWaitView();
  if (purpose == "UserInfoQuery" && respOK()) {
    gate(reply);
    return;
  }
  // The request layer has no words for a reply that never came: the screen's own.
  if (purpose == "UserInfoQuery" && twlReplyLost(reply)) {
    showToast(kUserInfoNotAnsweredText);
    return;
  }
  if (purpose == "RequestOrder" && respOK()) {
    auto stack = navigationStack();
    if (!stack) return;
    // The order shown next is built from the reply, not from requestOrder_; only its merchant name
    // is replaced, by the product's title.
    TWLModelOrder order = TWLModelOrder::orderWithDictionary(reply.response);
    order.setMerchantName(entry_.productTypeStr);
    twlRememberInvestmentOrder(order.orderId());
    auto screen = std::make_shared<TWLInvestmentOrderViewController>();
    screen->setRequestOrder(order);
    stack->push(screen, false);
    return;
  }
  // A refusal, or a reply that never came: the person reads why, and may try again.
  showToast(respDesc());
}

// Missing or unreadable data becomes a null JSON value, so the gate is still asked, with whatever
// twlWealthJsonText gives for it.
void TWLInvestmentConfirmationViewController::gate(const XRURLResponse& reply) {
  const nlohmann::json data = kit::parseJson(reply.value("data")).value_or(nlohmann::json());
  // data is const, and operator[] on a const object must not be given an absent key, so contains
  // has to be asked first.
  const nlohmann::json bean = data.is_object() && data.contains("resultBean") ? data["resultBean"] : nlohmann::json();
  const std::string tagDesc = twlWealthJsonText(bean, "tagDesc");
  const std::string statusDesc = twlWealthJsonText(bean, "statusDesc");
  // The status text wins unless it is blank: a statusDesc of "(null)" shows tagDesc instead.
  // TagToast below skips this choice and takes tagDesc directly.
  const std::string message = icvBlank(statusDesc) ? tagDesc : statusDesc;
  switch (twlWealthGate(twlWealthJsonText(bean, "authenFlag"), twlWealthJsonText(bean, "checkrange"))) {
    case TWLWealthGate::Pass: createFinancialOrder(); break;
    case TWLWealthGate::Toast: showToast(message); break;
    case TWLWealthGate::TagToast: showToast(tagDesc); break;
    // The last argument is more than a label: openAuthentication picks the screen by it, 1 for the
    // type choice and 2 for the individual form.
    case TWLWealthGate::RetryAlert: alertViewCreate("抱歉，您的实名认证未通过，请重新认证", "去认证", 2); break;
    case TWLWealthGate::AuthenticateAlert:
      alertViewCreate("\n投资理财产品需要实名认证。如果按要求提交相关资料，我们将尽快在1～3个工作日处理你的申请",
                      "去实名认证", 1);
      break;
    case TWLWealthGate::Nothing: break;
  }
}

// The cancel button has no handler, so declining leaves the user here with no order made. The
// other handler copies the tag and holds the screen weakly, as the screen may be gone by the time
// it is tapped.
void TWLInvestmentConfirmationViewController::alertViewCreate(const std::string& text, const std::string& button,
                                                              int tag) {
  auto alert = kit::Alert::make(text, "");
  alert->setTag(tag);
  alert->addButton("算了，下次在说", kit::DialogButtonStyle::Cancel);
  auto weak = weakAs<TWLInvestmentConfirmationViewController>();
  alert->addButton(button, kit::DialogButtonStyle::Default, [weak, tag] {
    if (auto self = weak.lock()) self->openAuthentication(tag);
  });
  alert->show();
}

void TWLInvestmentConfirmationViewController::openAuthentication(int tag) {
  auto stack = navigationStack();
  if (!stack) return;
  const TWLScreenRegistry& screens = TWLScreenRegistry::current();
  std::shared_ptr<kit::Screen> screen;
  // A refused or unfinished authentication is taken up again in the individual form,
  // whatever the user's type; a user not yet authenticated chooses the type first.
  screen = screens.make(tag == 1 ? kTWLScreenAuthenticationType : kTWLScreenIndividualRegister);
  // The registry may have no screen to give; the user then stays here.
  if (!screen) return;
  // Set before the push, so the authentication screen already knows its way back when it opens.
  setAuthenticationReturnRoute(*screen, kTWLAuthenticationReturnInvestment);
  stack->push(screen, true);
}

}  // namespace tarnwel
