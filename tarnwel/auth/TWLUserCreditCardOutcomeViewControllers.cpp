#include "tarnwel/auth/TWLUserCreditCardOutcomeViewControllers.h"

#include "kit/ui/Alert.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "tarnwel/auth/TWLAuthenticationSupport.h"
#include "tarnwel/auth/TWLCreditCardSupport.h"
#include "tarnwel/auth/TWLUserCreditCardAuthenticationAddViewController.h"
#include "tarnwel/auth/TWLUserCreditCardAuthenticationViewController.h"
#include "tarnwel/auth/TWLUserSeniorAuthenticationViewController.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/common/TWLToast.h"
#include "tarnwel/controls/TWLCompletionButton.h"
#include "tarnwel/controls/TWLPaymentOutcome.h"
#include "tarnwel/screen/TWLScreenRegistry.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace tarnwel {

namespace {

constexpr const char* kOutcomeDeleteCard = "DeleteCreditCard";
constexpr kit::Color kOutcomeBlue = kit::Color::rgb(17, 127, 250);
constexpr kit::Color kOutcomeRed = kit::Color::rgb(252, 87, 87);

// Whether the authentication road started at the wealth list. There the failure's
// "重新认证" goes back to the add-card screen to try the card again and the submitted
// screen's "我知道了" to the card list; on the road through the user centre they go to
// the card list and to the senior authentication entry.
bool fromWealthList(const kit::NavigationStack& stack) {
  return TWLScreenRegistry::current().firstOnStack(stack, kTWLScreenWealth) != nullptr;
}

// Pops to the nearest screen of the first type on the road from the wealth list, of the
// second type on any other road.
template <class FromWealthList, class Otherwise>
void popOnTheRoad(const std::shared_ptr<kit::NavigationStack>& stack) {
  if (!stack) return;
  if (fromWealthList(*stack))
    auth::popToNearestOrBack<FromWealthList>(*stack, true);
  else
    auth::popToNearestOrBack<Otherwise>(*stack, true);
}

// The place of the screen in the stack, the root being 0.
std::optional<size_t> placeOnStack(const kit::NavigationStack& stack, const kit::Screen& screen) {
  const auto& screens = stack.screens();
  auto at = std::find_if(screens.begin(), screens.end(), [&](const auto& s) { return s.get() == &screen; });
  if (at == screens.end()) return std::nullopt;
  return static_cast<size_t>(at - screens.begin());
}

// Pops to the screen at the place given (the root being 0) when that place lies under
// the screen; answers whether it did. On a shorter road there is no such screen.
bool popToPlaceUnder(kit::NavigationStack& stack, const kit::Screen& screen, size_t place) {
  const std::optional<size_t> own = placeOnStack(stack, screen);
  if (!own || *own <= place) return false;
  stack.popTo(*stack.screens()[place], true);
  return true;
}

double outcomeTop(const TWLBaseViewController& screen) {
  return screen.topBarView() ? screen.topBarView()->frame().size.height : 64;
}

std::shared_ptr<kit::Label> outcomeSpacedLabel(kit::Rect frame, const std::string& text, int lines) {
  auto label = kit::Label::make(frame);
  label->setNumberOfLines(lines);
  label->setFont(kit::Font::named("ArialMT", 15));
  label->setTextColor(auth::kTextDarkGrey);
  label->setAttributedText(TWLCommon::stringChange(text));
  return label;
}

std::shared_ptr<kit::Button> outcomeCentredButton(double w, double y, const char* title) {
  auto button = TWLCompletionButton::make();
  kit::Rect frame = button->frame();
  frame.origin = {(w - frame.size.width) / 2, y};
  button->setFrame(frame);
  button->setTitle(title, kit::ControlState::Normal);
  return button;
}

}  // namespace

// ---- Status details of a refused card.

TWLUserAuthenticationCertificationStatusDetailsViewController::TWLUserAuthenticationCertificationStatusDetailsViewController()
    : writes_(std::make_unique<TWLListWrites>(TWLUserCreditCardAuthenticationViewController::kCardList)) {
  setTitleText("信用卡状态详情");
  setModuleName(auth::kVIPApplyModule);
  writes_->reload = [this] { return askCardList(); };
}

bool TWLUserAuthenticationCertificationStatusDetailsViewController::askCardList() {
  showWaitView();
  return interface().getAdvancedVipList("1", "01");
}

void TWLUserAuthenticationCertificationStatusDetailsViewController::sendDeletion() {
  const std::string id = cardNum_;
  // While a deletion of the list is not known (this card's too) the list is looked up
  // first: a deletion already done would be refused, and told as failed.
  writes_->before(writes_->whileAlive([this, id] {
                    TWLKeptWrites::sending(writes_->list(), id, "delete");
                    // Not sent (no network): nothing was deleted; the request layer said so.
                    if (!interface().deleteCreditCard(id)) TWLKeptWrites::settled(writes_->list(), id);
                  }),
                  id, writes_->whileAlive([this](const std::vector<TWLKeptWrite>& notKnown, bool loaded) {
                    twlTellWriteHeld(notKnown, loaded);
                    // This card's deletion was found made: these details are of a card
                    // gone, and the fresh list takes their place as after a deletion.
                    if (loaded && notKnown.empty()) replaceByFreshList();
                  }));
}

void TWLUserAuthenticationCertificationStatusDetailsViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  view()->setBackgroundColor(auth::kBackgroundGrey);
  cardDetailStr_ = resonMessage_;
  const double w = screenWidth();
  auto container = kit::View::make({20, outcomeTop(*this) + 6, w - 40, 60 * 3 + 18 + 43});
  container->setBackgroundColor(kit::Color::clear());
  view()->addSubview(container);
  const double inner = w - 40;
  container->addSubview(outcomeSpacedLabel({0, 0, inner, 60}, "亲爱的用户，您的信用卡由于以下原因未能通过审核：\r\n", 3));
  detailLable_ = outcomeSpacedLabel({0, 60, inner, 60}, cardDetailStr_, 2);
  detailLable_->setTextColor(kOutcomeBlue);
  container->addSubview(detailLable_);
  container->addSubview(outcomeSpacedLabel({0, 120, inner, 60}, "您可重新进行认证，如果有疑问可详询客服！", 2));

  auto weak = weakAs<TWLUserAuthenticationCertificationStatusDetailsViewController>();
  const double left = (inner - 135 * 2 - 10) / 2;
  deleteCardButton_ = kit::Button::make({left, 198, 135, 43});
  deleteCardButton_->setTitle("删除该卡", kit::ControlState::Normal);
  deleteCardButton_->setTitleColor(kOutcomeRed, kit::ControlState::Normal);
  deleteCardButton_->setBackgroundImage("button_delete", kit::ControlState::Normal);
  deleteCardButton_->setBackgroundImage("button_delete_a", kit::ControlState::Highlighted);
  deleteCardButton_->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->deleteCardChange();
  };
  container->addSubview(deleteCardButton_);
  againAuthenticationButton_ = kit::Button::make({left + 145, 198, 135, 43});
  againAuthenticationButton_->setTitle("重新认证", kit::ControlState::Normal);
  againAuthenticationButton_->setTitleColor(kit::Color::white(), kit::ControlState::Normal);
  againAuthenticationButton_->setBackgroundImage("button_restart", kit::ControlState::Normal);
  againAuthenticationButton_->setBackgroundImage("button_restart_a",
                                                 kit::ControlState::Highlighted);
  againAuthenticationButton_->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->againAuthenticationChange();
  };
  container->addSubview(againAuthenticationButton_);
}

void TWLUserAuthenticationCertificationStatusDetailsViewController::deleteCardChange() {
  auto alert = kit::Alert::make("确认删除该信用卡吗？", "");
  alert->addButton("取消", kit::DialogButtonStyle::Cancel);
  auto weak = weakAs<TWLUserAuthenticationCertificationStatusDetailsViewController>();
  alert->addButton("确定", kit::DialogButtonStyle::Default, [weak] {
    if (auto self = weak.lock()) self->sendDeletion();
  });
  alert->show();
}

void TWLUserAuthenticationCertificationStatusDetailsViewController::againAuthenticationChange() {
  auto stack = navigationStack();
  if (!stack) return;
  addflag_ = "1";
  auto add = std::make_shared<TWLUserCreditCardAuthenticationAddViewController>();
  add->setAddflag1(addflag_);
  add->setCardID(cardNum_);
  stack->push(add, true);
}

void TWLUserAuthenticationCertificationStatusDetailsViewController::twlNetworkResponse(const XRURLResponse& reply,
                                                                                       const std::string& purpose) {
  if (purpose == "GetAdvancedVipList") {
    hideWaitView();
    std::optional<std::vector<Dictionary>> cards;
    if (respOK()) cards = TWLUserCreditCardAuthenticationViewController::cardsOf(reply.value("data"));
    if (!cards) {
      writes_->listFailed();
      return;
    }
    writes_->listLoaded([&](const TWLKeptWrite& kept) {
      return TWLUserCreditCardAuthenticationViewController::listShows(*cards, kept);
    });
    return;
  }
  if (purpose != kOutcomeDeleteCard) return;
  // Read (deleted or refused): final. Lost: kept until the list no longer shows the card
  // or the deletion can no longer arrive.
  if (!twlReplyLost(reply)) TWLKeptWrites::settled(writes_->list(), cardNum_);
  if (twlReplyLost(reply)) {
    // The card may be gone: the fresh list shows the cards as the service has them, and
    // tells the person once they answer.
    if (auto cards = std::dynamic_pointer_cast<TWLUserCreditCardAuthenticationViewController>(replaceByFreshList()))
      cards->cardDeletionInDoubt();
    return;
  }
  if (!respOK()) {
    showToast(respDesc());
    return;
  }
  showToast("删除成功");
  replaceByFreshList();
}

std::shared_ptr<kit::Screen> TWLUserAuthenticationCertificationStatusDetailsViewController::replaceByFreshList() {
  auto stack = navigationStack();
  // Replaced already (a deletion's answer, then a repeat's look-up finding it made).
  if (!stack || !placeOnStack(*stack, *this)) return nullptr;
  std::shared_ptr<kit::Screen> list = std::make_shared<TWLUserCreditCardAuthenticationViewController>();
  std::vector<std::shared_ptr<kit::Screen>> screens;
  for (const auto& screen : stack->screens())
    if (screen.get() != this) screens.push_back(screen);
  screens.push_back(list);
  stack->setScreens(std::move(screens), true);
  return list;
}

// ---- Failure after the card check.

TWLUserAuthenticationFailureViewController::TWLUserAuthenticationFailureViewController() {
  setTitleText("信用卡认证");
  setModuleName(auth::kVIPApplyModule);
  // Hidden from creation on, and again once the view has made it ("取消" stands there).
  if (backButton()) backButton()->setHidden(true);
}

void TWLUserAuthenticationFailureViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  view()->setBackgroundColor(auth::kBackgroundGrey);
  if (backButton()) backButton()->setHidden(true);
  auto weak = weakAs<TWLUserAuthenticationFailureViewController>();
  backBtn_ = kit::Button::make({5, TWLCommon::OSVersionIsAtLeastIOS7() ? 20.0 : 0.0, 44, 44});
  backBtn_->setTitle("取消", kit::ControlState::Normal);
  backBtn_->setTitleColor(kit::Color::white(), kit::ControlState::Normal);
  backBtn_->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->back();
  };
  if (topBarView())
    topBarView()->addSubview(backBtn_);
  else
    view()->addSubview(backBtn_);

  const double w = screenWidth();
  auto container = kit::View::make({20, outcomeTop(*this) + 30, w - 40, 80});
  view()->addSubview(container);
  container->addSubview(kit::ImageView::make({0, 0, 57, 59}, "failed"));
  messageLabel_ = outcomeSpacedLabel({57 + 24, 0, w - 40 - 57 - 24, 80}, "抱歉，" + resonMessage_ + "，重新进行认证。", 4);
  container->addSubview(messageLabel_);

  nextButton_ = outcomeCentredButton(w, container->frame().maxY() + 15, "重新认证");
  nextButton_->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->nextStepChange();
  };
  view()->addSubview(nextButton_);
}

void TWLUserAuthenticationFailureViewController::back() {
  if (auto stack = navigationStack()) stack->pop(true);
}

void TWLUserAuthenticationFailureViewController::nextStepChange() {
  auto stack = navigationStack();
  if (!stack) return;
  // The fifth screen of the stack, by its place alone: the credit-card list on the road
  // through the user centre (home, user centre, authentication details, senior entry,
  // list). That list loads its cards afresh when it shows again.
  if (popToPlaceUnder(*stack, *this, 4)) return;
  popOnTheRoad<TWLUserCreditCardAuthenticationAddViewController, TWLUserCreditCardAuthenticationViewController>(stack);
}

// ---- Application submitted.

TWLUserAuthenticationCardCommitViewController::TWLUserAuthenticationCardCommitViewController() {
  setTitleText("信用卡认证");
  setModuleName(auth::kVIPApplyModule);
}

void TWLUserAuthenticationCardCommitViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  view()->setBackgroundColor(auth::kBackgroundGrey);
  if (backButton()) backButton()->setHidden(true);
  view()->addSubview(kit::ImageView::make({48 - 37, 127 - 37, 74, 74}, "user_authentication_tip"));
  auto label = kit::Label::make({93, 96, 212, 68});
  label->setNumberOfLines(0);
  label->setFont(kit::Font::named("ArialMT", 16));
  label->setTextColor(auth::kTextDarkGrey);
  kit::AttributedText text;
  text.append("你的申请已提交，我们会及时处理。预计需要1－3工作日，请耐心等待！");
  text.lineSpacing = 2;
  label->setAttributedText(std::move(text));
  view()->addSubview(label);
  auto button = outcomeCentredButton(screenWidth(), 197, "我知道了");
  auto weak = weakAs<TWLUserAuthenticationCardCommitViewController>();
  button->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->nextStep();
  };
  view()->addSubview(button);
}

void TWLUserAuthenticationCardCommitViewController::nextStep() {
  // The fourth screen of the stack, by its place alone: the senior authentication entry
  // on the road through the user centre, the card list on the road from the wealth list.
  auto stack = navigationStack();
  if (stack && popToPlaceUnder(*stack, *this, 3)) return;
  popOnTheRoad<TWLUserCreditCardAuthenticationViewController, TWLUserSeniorAuthenticationViewController>(
      navigationStack());
}

// ---- Senior authentication done.

TWLUserAuthenticationSuccessViewController::TWLUserAuthenticationSuccessViewController() {
  setTitleText("高级认证");
  setModuleName(auth::kVIPApplyModule);
}

void TWLUserAuthenticationSuccessViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  view()->setBackgroundColor(auth::kBackgroundGrey);
  if (backButton()) backButton()->setHidden(true);
  const double top = outcomeTop(*this) + 30;
  auto picture = kit::ImageView::make({30, top, 57, 59}, "user_authentication_completion");
  view()->addSubview(picture);
  auto label = kit::Label::make({picture->frame().maxX() + 15, top, 190, 60}, message_);
  label->setNumberOfLines(3);
  label->setFont(kit::Font::named("ArialMT", 15));
  label->setTextColor(kit::Color::white(0.5));
  label->setTextAlignment(kit::TextAlignment::Left);
  view()->addSubview(label);
  auto button = outcomeCentredButton(screenWidth(), label->frame().maxY() + 20, "我知道了");
  auto weak = weakAs<TWLUserAuthenticationSuccessViewController>();
  button->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->completeAuthentication();
  };
  view()->addSubview(button);
}

void TWLUserAuthenticationSuccessViewController::completeAuthentication() {
  auto stack = navigationStack();
  if (!stack) return;
  if (moduleName() == "Authentication") {
    stack->popToRoot(true);
    return;
  }
  // The screen two under this one, by its place alone.
  const std::optional<size_t> own = placeOnStack(*stack, *this);
  if (own && *own >= 2 && popToPlaceUnder(*stack, *this, *own - 2)) return;
  auth::popToNearestOrBack<TWLUserSeniorAuthenticationViewController>(*stack, true);
}

void TWLUserAuthenticationSuccessViewController::backToParent() {
  auto stack = navigationStack();
  if (!stack) return;
  if (moduleName() == auth::kVIPApplyModule)
    stack->pop(true);
  else
    stack->popToRoot(true);
}

}  // namespace tarnwel
