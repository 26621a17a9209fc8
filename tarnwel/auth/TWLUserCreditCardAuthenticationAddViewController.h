#pragma once
// Adding a credit card, step 1 of 3 ("刷卡验证"): the user reads the card on the card
// reader in card-number mode, the service checks it ("CheckAdvancedVip"); an accepted
// card shows its number and asks for the expiry month and year, then "下一步" opens
// the photograph step. A refused card opens the failure screen with the reply's
// description; a check whose reply was lost is told not known ("重新查询" checks the
// card read again), never as a refusal.
//
// Month keys: 1 to 9 as a first digit (or any second digit) move the focus to the year
// 0.3 s later, a lone digit becoming 01 to 09; 00, months above 12, a third digit and
// anything but digits are refused, so the month stays 01 to 12. The year takes two digits.
#include "kit/core/Timer.h"
#include "kit/ui/TextField.h"
#include "tarnwel/screen/TWLBaseViewController.h"
#include "tarnwel/screen/TWLScreenRoles.h"

#include <memory>
#include <string>
#include <vector>

namespace kit {
class Button;
class Label;
class ScrollView;
class View;
}  // namespace kit

namespace tarnwel {

class TWLUserCreditCardAuthenticationAddViewController final : public TWLBaseViewController,
                                                               public TWLCardNumberDelegate,
                                                               public kit::TextFieldDelegate {
public:
  // The card check's reply never came: whether the card passed is not known.
  static constexpr const char* kCardCheckUnknownTitle = "校验结果未知";
  static constexpr const char* kCardCheckUnknownMessage = "暂时无法确认该卡是否通过校验，可重新查询，或稍后重新刷卡。";

  TWLUserCreditCardAuthenticationAddViewController();

  const std::string& addflag1() const { return addflag1_; }
  void setAddflag1(std::string flag) { addflag1_ = std::move(flag); }
  const std::string& addflagStatus() const { return addflagStatus_; }
  const std::string& cardID() const { return cardID_; }
  void setCardID(std::string id) { cardID_ = std::move(id); }
  bool isRenewal() const { return isRenewal_; }
  void setIsRenewal(bool renewal) { isRenewal_ = renewal; }
  const std::string& swipeCardNumber() const { return swipeCardNumber_; }

  const std::shared_ptr<kit::View>& blowView() const { return blowView_; }
  const std::shared_ptr<kit::Button>& swipeButton() const { return swipeButton_; }
  const std::shared_ptr<kit::ScrollView>& scrollView() const { return scrollView_; }
  const std::shared_ptr<kit::Label>& cardNumberLable() const { return cardNumberLable_; }
  const std::shared_ptr<kit::TextField>& monthTextField() const { return monthTextField_; }
  const std::shared_ptr<kit::TextField>& yearTextField() const { return yearTextField_; }
  const std::shared_ptr<kit::Button>& nextStepButton() const { return nextStepButton_; }
  // Whether "下一步" looks enabled (it is never disabled; next() checks again).
  bool nextLooksEnabled() const { return nextLooksEnabled_; }

  void goSwipeButtonChange();
  void getCardNoBySwipe();
  void onGetCardNoCompleted(const std::string& cardNo) override;
  void checkCreditInfo();
  void next();
  void changeFirstResponder();
  void handleMonthTextString();
  void changeNextButtonBackground();
  void backToParent() override;
  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;

  bool textFieldShouldChange(kit::TextField& field, kit::TextRange range, const std::string& replacement) override;
  void textFieldDidEndEditing(kit::TextField& field) override;

protected:
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

private:
  void setNextLook(bool enabled);
  std::string addflag1_ = "0";
  std::string addflagStatus_ = "0";
  std::string cardID_ = "0";
  bool isRenewal_ = false;
  std::string swipeCardNumber_;
  bool nextLooksEnabled_ = false;

  std::shared_ptr<kit::View> topView_;
  std::shared_ptr<kit::View> blowView_;
  std::shared_ptr<kit::Button> swipeButton_;
  std::shared_ptr<kit::ScrollView> scrollView_;
  std::shared_ptr<kit::Label> cardNumberLable_;
  std::shared_ptr<kit::TextField> monthTextField_;
  std::shared_ptr<kit::TextField> yearTextField_;
  std::shared_ptr<kit::Button> nextStepButton_;
  // Focus moves already scheduled; later keys do not cancel them.
  std::vector<std::shared_ptr<kit::Timer>> focusTimers_;
};

}  // namespace tarnwel
