#pragma once
// The two send forms of the red envelopes over their one difference: a normal envelope
// names its receiver by a registered mobile number (checked with "UserInfoQuery", or
// picked from the contacts), a lucky one a share count of 1 to 50. Both show the
// available balance ("KalvoAcctEnquiry" each time they are shown), take an amount and a
// greeting of up to 50 characters, check them, ask for the order ("RequestOrder") and
// push the order confirmation.
//
// The receiver check belongs to the number in the field: each edit of the number clears
// the shown name and the check, a reply counts only for the number still in the field,
// and confirming needs that number's positive check. The greeting takes no "|" (the
// lucky order's remark is "n|greeting"), no emoji, and never grows past 50 characters,
// pasted or typed.
#include "kit/ui/TextField.h"
#include "kit/ui/TextStyle.h"
#include "kit/ui/TextView.h"
#include "tarnwel/controls/TWLContactsIntake.h"
#include "tarnwel/models/TWLModelOrder.h"
#include "tarnwel/screen/TWLBottomMenuBaseViewController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kit {
class Button;
class Label;
}  // namespace kit

namespace tarnwel {

class TWLMoneyTextField;

// Whether the greeting may take the replacement: deletions always; never a "|", a line
// break or another control character (ESC, BEL, a tab...), an emoji (the emoji keyboard's
// input), or a change that leaves more than 50 characters.
bool twlRedEnvelopeGreetingAccepts(const std::string& greeting, kit::TextRange range, const std::string& replacement);

// "您目前账户的可用余额为：%.2f元" with the amount in blue, the rest black.
kit::AttributedText twlRedEnvelopeBalanceLine(int64_t availableFen);

class TWLRedEnvelopePackageForm : public TWLBottomMenuBaseViewController,
                                  public kit::TextFieldDelegate,
                                  public kit::TextViewDelegate {
public:
  static constexpr const char* kWaitTitle = "请求中,请稍等...";
  static constexpr const char* kDefaultGreeting = "恭喜发财，大吉大利！";
  static constexpr size_t kGreetingLimit = 50;

  // The receiver's number (normal) or the share count (lucky).
  const std::shared_ptr<kit::TextField>& firstField() const { return firstField_; }
  const std::shared_ptr<TWLMoneyTextField>& amountField() const { return amountField_; }
  const std::shared_ptr<kit::TextView>& greetingView() const { return greetingView_; }
  const std::shared_ptr<kit::Label>& realNameLabel() const { return realNameLabel_; }
  const std::shared_ptr<kit::Label>& balanceLabel() const { return balanceLabel_; }
  const std::shared_ptr<kit::Button>& confirmButton() const { return confirmButton_; }
  int64_t availableFen() const { return availableFen_; }
  // The number whose positive check holds ("" none); it is always the field's number.
  const std::string& checkedNumber() const { return checkedNumber_; }
  bool isValidUser() const { return !checkedNumber_.empty() && firstField_ && checkedNumber_ == firstField_->text(); }
  const std::optional<TWLModelOrder>& requestOrder() const { return requestOrder_; }

  void confirmButtonClicked();
  // The contacts button of the normal form.
  void mobileButtonClicked();
  // The receiver check of the number in the field.
  void checkReceiver();

  bool textFieldShouldChange(kit::TextField& field, kit::TextRange range, const std::string& replacement) override;
  void textFieldDidEndEditing(kit::TextField& field) override;
  bool textFieldShouldReturn(kit::TextField& field) override;
  bool textViewShouldChange(kit::TextView& view, kit::TextRange range, const std::string& replacement) override;

  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;

protected:
  explicit TWLRedEnvelopePackageForm(bool lucky);
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;

private:
  void showBalance();
  void receiverChecked(const XRURLResponse& reply);
  void orderMade(const XRURLResponse& reply);
  // The toast of the first check that fails, or nothing.
  std::optional<std::string> refusal() const;
  int shareCount() const;

  bool lucky_;
  std::shared_ptr<kit::TextField> firstField_;
  std::shared_ptr<TWLMoneyTextField> amountField_;
  std::shared_ptr<kit::TextView> greetingView_;
  std::shared_ptr<kit::Label> realNameLabel_;
  std::shared_ptr<kit::Label> balanceLabel_;
  std::shared_ptr<kit::Button> confirmButton_;
  int64_t availableFen_ = 0;
  std::string checkedNumber_;
  std::optional<TWLModelOrder> requestOrder_;
  TWLContactsIntake contacts_;
};

}  // namespace tarnwel
