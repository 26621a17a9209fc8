/*
 * Shows the withdrawal cards on top of the shared account list and leads from a chosen card to the
 * amount screen. The settlement type kept by the base class decides both the help page and the
 * kind the amount screen starts with, so an opener must set it before the view loads.
 */
#include "tarnwel/cards/TWLWithdrawalViewController.h"

#include "kit/ui/ImageView.h"
#include "kit/ui/NavigationStack.h"
#include "tarnwel/cards/TWLWithdrawalAccountAddStepOneViewController.h"
#include "tarnwel/cards/TWLWithdrawalPaymentViewController.h"
#include "tarnwel/models/TWLModelBankCard.h"
#include "tarnwel/tools/TWLTool.h"

namespace tarnwel {

TWLWithdrawalViewController::TWLWithdrawalViewController() {
  setTitleText("提款账户列表");
  setModuleName("Withdrawal");
  setBindType(kTWLBankCardTypeWithDrawal);
  setWelcomeImageName("withdrawl_welcome");
  setPromptImageName("service_creditcard_prompt");
  setWithdrawalType(kTWLWithdrawalTypeNormal);
}

std::string TWLWithdrawalViewController::helpPageId() const {
  return withdrawalHelpPageId(withdrawalType());
}

void TWLWithdrawalViewController::viewDidLoad() {
  TWLServiceBaseAccountListViewController::viewDidLoad();
  addUserNotice();
}

void TWLWithdrawalViewController::addUserNotice() {
  helpPanel_->build(view(), helpPageId());
  std::weak_ptr<TWLWithdrawalViewController> weak = weakAs<TWLWithdrawalViewController>();
  // The add image is hidden while the help panel is open and comes back when it closes; it may not
  // exist yet, hence the test.
  helpPanel_->setOnChange([weak](bool open) {
    auto screen = weak.lock();
    if (screen && screen->addImageView()) screen->addImageView()->setHidden(open);
  });
}

void TWLWithdrawalViewController::rightMenuClicked() { helpPanel_->toggle(); }

void TWLWithdrawalViewController::removeCovers() {
  TWLServiceBaseAccountListViewController::removeCovers();
  // The cover is taken away along with the base class's own, if there is one.
  if (helpPanel_->coverView()) helpPanel_->coverView()->removeFromSuperview();
}

void TWLWithdrawalViewController::addMenuClicked() {
  if (auto stack = navigationStack()) stack->push(std::make_shared<TWLWithdrawalAccountAddStepOneViewController>(), false);
}

// Each card is a section of its own, so the section picks the card and the row is not looked at.
void TWLWithdrawalViewController::didSelectRow(kit::TableView&, kit::IndexPath path) {
  const Dictionary* card = cardAt(path.section);
  auto stack = navigationStack();
  if (!card || !stack) return;
  auto amount = std::make_shared<TWLWithdrawalPaymentViewController>();
  // Type and card are set before the push, because the amount screen reads both when its view
  // loads.
  amount->setWithdrawalType(withdrawalType());
  amount->setBankCard(TWLModelBankCard::cardWithDictionary(*card));
  stack->push(amount, false);
}

}  // namespace tarnwel
