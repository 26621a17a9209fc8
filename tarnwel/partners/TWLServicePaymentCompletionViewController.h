#pragma once
// The transaction-success screen that closes a successful payment: a picture, the
// payment service's description of the transaction (or a default text), and the way
// on that fits the flow which started the payment (paySuccessfulType): 0 and every
// other value the records or the home screen, 1 (the credit-card authentication fee)
// back to the authenticated credit-card list, 2 back to the membership-fee page. The
// screen has no back button and sends no request; its views are built once.
#include "tarnwel/screen/TWLBaseViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class Button;
class ImageView;
class Label;
}  // namespace kit

namespace tarnwel {

class TWLServicePaymentCompletionViewController final : public TWLBaseViewController {
public:
  TWLServicePaymentCompletionViewController();

  // The payment reply's description of the transaction.
  const std::string& successfulMessage() const { return successfulMessage_; }
  void setSuccessfulMessage(std::string value) { successfulMessage_ = std::move(value); }
  // Shown as a toast when the screen comes into view; empty: none.
  const std::string& icTransactionCompletedMessage() const { return icTransactionCompletedMessage_; }
  void setIcTransactionCompletedMessage(std::string value) { icTransactionCompletedMessage_ = std::move(value); }
  // 0 ordinary, 1 credit-card authentication fee, 2 back to the membership-fee page.
  int paySuccessfulType() const { return paySuccessfulType_; }
  void setPaySuccessfulType(int value) { paySuccessfulType_ = value; }

  // Whether the screen came on screen animated the first time; nothing before that.
  std::optional<bool> openedAnimated() const { return openedAnimated_; }

  // Made when the view loads.
  const std::shared_ptr<kit::ImageView>& pictureView() const { return pictureView_; }
  const std::shared_ptr<kit::Label>& messageLabel() const { return messageLabel_; }
  const std::vector<std::shared_ptr<kit::Button>>& buttons() const { return buttons_; }

  // The records screen above the root screen, in place of the whole stack.
  void showDetail();
  // Back to the root screen.
  void returnHome();
  // Back to the membership-fee page, if it is in the stack.
  void returnToCreditCardPayPage();
  // Back to the authenticated credit-card list, if it is in the stack.
  void returnToCreditCardListPage();

protected:
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

private:
  void initNormalButton();
  void initBackToCreditCardPayPageButton();
  void initBackToCreditCardListPageButton();
  void addButton(std::shared_ptr<kit::Button> button);

  std::string successfulMessage_;
  std::string icTransactionCompletedMessage_;
  int paySuccessfulType_ = 0;
  std::optional<bool> openedAnimated_;
  std::shared_ptr<kit::ImageView> pictureView_;
  std::shared_ptr<kit::Label> messageLabel_;
  std::vector<std::shared_ptr<kit::Button>> buttons_;
};

}  // namespace tarnwel
