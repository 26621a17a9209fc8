#pragma once
// The older lists of bound transfer payees (bind type "02") and credit cards ("04"),
// each with its help side panel, and the older credit-card add screen: number (typed
// or read) and holder, an optional repayment day of the month, checked with
// "QueryCreditInfo" and handed straight to a repayment screen without binding. No
// screen of the application opens these lists.
#include "kit/ui/PickerView.h"
#include "tarnwel/cards/TWLServiceBaseAccountListViewController.h"
#include "tarnwel/controls/TWLCardNumberField.h"
#include "tarnwel/controls/TWLHelpSidePanel.h"
#include "tarnwel/screen/TWLBaseViewController.h"
#include "tarnwel/screen/TWLScreenRoles.h"

#include <memory>
#include <string>

namespace kit {
class Button;
class ImageView;
class Label;
class Switch;
class TextField;
class View;
}  // namespace kit

namespace tarnwel {

// Chooses the older repayment screen: non-zero the mode screen, zero the default one.
inline constexpr unsigned char kTWLCreditcardRepaymentFlag = 1;

class TWLServiceBaseRepaymentViewController;
// The older repayment screen of the build flag, for the card.
std::shared_ptr<TWLServiceBaseRepaymentViewController> twlOlderRepaymentScreen(std::shared_ptr<Dictionary> card);

// A list with the help side panel: a tap on its cover takes the cover only, and the
// add image hides while the panel is open.
class TWLServiceOlderAccountList : public TWLServiceBaseAccountListViewController {
public:
  const std::shared_ptr<TWLHelpSidePanel>& helpPanel() const { return helpPanel_; }
  void rightMenuClicked() override { helpPanel_->toggle(); }

protected:
  virtual std::string helpPageId() const = 0;
  void viewDidLoad() override;
  void removeCovers() override;

private:
  std::shared_ptr<TWLHelpSidePanel> helpPanel_ =
      std::make_shared<TWLHelpSidePanel>(TWLHelpSidePanel::CoverTap::RemovesCoverOnly);
};

class TWLServiceTransferAccountListViewController final : public TWLServiceOlderAccountList {
public:
  TWLServiceTransferAccountListViewController();
  void addMenuClicked() override;
  void didSelectRow(kit::TableView&, kit::IndexPath path) override;

protected:
  std::string helpPageId() const override { return "Transfer.TransferInfo"; }
};

class TWLServiceCreditCardAccountListViewController final : public TWLServiceOlderAccountList {
public:
  TWLServiceCreditCardAccountListViewController();
  void addMenuClicked() override;
  void didSelectRow(kit::TableView&, kit::IndexPath path) override;

protected:
  std::string helpPageId() const override { return "CreditCardPayment.PaymentInfo"; }
};

class TWLServiceCreditCardAddViewController final : public TWLBaseViewController,
                                                    public TWLCardNumberDelegate,
                                                    public kit::PickerDataSource,
                                                    public kit::PickerDelegate {
public:
  TWLServiceCreditCardAddViewController();

  const std::shared_ptr<kit::TextField>& creditCardNoTextField() const { return creditCardNoTextField_; }
  const std::shared_ptr<kit::ImageView>& swipingcardImageView() const { return swipingcardImageView_; }
  const std::shared_ptr<kit::TextField>& cardOwnerTextField() const { return cardOwnerTextField_; }
  const std::shared_ptr<kit::Switch>& repaymentDateSwitch() const { return repaymentDateSwitch_; }
  const std::shared_ptr<kit::Label>& repaymentDateLabel() const { return repaymentDateLabel_; }
  const std::shared_ptr<kit::PickerView>& repaymentDatePicker() const { return repaymentDatePicker_; }
  const std::shared_ptr<kit::View>& pickerMenuLabel() const { return pickerMenuLabel_; }
  const std::shared_ptr<kit::Button>& nextStepButton() const { return nextStepButton_; }
  // The day the label shows (1 to 31), which is the day sent; the picker starts on the
  // fifth.
  int repaymentDay() const { return repaymentDay_; }

  void nextStep();
  void switchChanged();
  void showDayPicker();
  void confirmDay();
  void cancelDay();
  void swipeCard();
  void changeNextButtonBackground();
  void onGetCardNoCompleted(const std::string& cardNo) override;
  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;

  int pickerNumberOfComponents(kit::PickerView&) override { return 2; }
  int pickerNumberOfRows(kit::PickerView&, int component) override { return component == 0 ? 1 : 31; }
  std::string pickerTitleForRow(kit::PickerView&, int row, int component) override;
  double pickerWidthForComponent(kit::PickerView&, int component) override { return component == 0 ? 60 : 100; }
  double pickerRowHeight(kit::PickerView&, int) override { return 30; }

  // The first-use card-reader guide while it is up.
  std::shared_ptr<kit::View> coverView() const { return coverView_.lock(); }

protected:
  void viewDidLoad() override;

private:
  void showDayText();

  std::shared_ptr<kit::TextField> creditCardNoTextField_;
  std::shared_ptr<kit::TextField> cardOwnerTextField_;
  std::shared_ptr<kit::ImageView> swipingcardImageView_;
  std::shared_ptr<kit::Switch> repaymentDateSwitch_;
  std::shared_ptr<kit::Label> repaymentDateLabel_;
  std::shared_ptr<kit::PickerView> repaymentDatePicker_;
  std::shared_ptr<kit::View> pickerMenuLabel_;
  std::shared_ptr<kit::Button> nextStepButton_;
  std::shared_ptr<TWLCardNumberFieldDelegate> numberDelegate_ = std::make_shared<TWLCardNumberFieldDelegate>();
  std::weak_ptr<kit::View> coverView_;
  int repaymentDay_ = 5;
  // The number and holder the query was sent for.
  std::string queriedNo_;
  std::string queriedName_;
};

}  // namespace tarnwel
