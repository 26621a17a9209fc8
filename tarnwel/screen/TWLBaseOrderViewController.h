#pragma once
// The base of every order-confirmation screen: shown once the payment service has
// created an order and before the user pays it. It shows the amount to pay, the order
// number and the caption/value rows its subclass fills, and a confirm button whose
// action (confirmPay) each subclass overrides to open the payment screen it pays with.
// Captions, values and the row count are read once, when the view loads.
#include "tarnwel/service/TWLMoneyGate.h"
#include "tarnwel/models/TWLModelOrder.h"
#include "tarnwel/screen/TWLBaseViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class Label;
class View;
}  // namespace kit

namespace tarnwel {

class TWLCompletionButton;

class TWLBaseOrderViewController : public TWLBaseViewController {
public:
  static constexpr unsigned kDefaultItemsCount = 4;
  static constexpr unsigned kDefaultItemHeight = 45;
  // The body's height beyond its rows: the amount above them.
  static constexpr double kBodyExtraHeight = 118;

  TWLBaseOrderViewController();

  // The order shown and paid; set before the screen is pushed.
  const std::optional<TWLModelOrder>& requestOrder() const { return requestOrder_; }
  void setRequestOrder(std::optional<TWLModelOrder> order) { requestOrder_ = std::move(order); }

  // Created when the view loads; subclasses may retitle it afterwards.
  const std::shared_ptr<TWLCompletionButton>& nextStepButton() const { return nextStepButton_; }

  const std::string& orderDescriptionLabelText() const { return orderDescriptionLabelText_; }
  void setOrderDescriptionLabelText(std::string text) { orderDescriptionLabelText_ = std::move(text); }
  const std::string& orderDescriptionLabelTextValue() const { return orderDescriptionLabelTextValue_; }
  void setOrderDescriptionLabelTextValue(std::string text) { orderDescriptionLabelTextValue_ = std::move(text); }
  // A receiver-name value other than "" makes the screen show five rows.
  const std::string& orderReceiverNameLabelText() const { return orderReceiverNameLabelText_; }
  void setOrderReceiverNameLabelText(std::string text) { orderReceiverNameLabelText_ = std::move(text); }
  const std::string& orderReceiverNameLabelTextValue() const { return orderReceiverNameLabelTextValue_; }
  void setOrderReceiverNameLabelTextValue(std::string text) { orderReceiverNameLabelTextValue_ = std::move(text); }
  const std::string& orderReceiverLabelText() const { return orderReceiverLabelText_; }
  void setOrderReceiverLabelText(std::string text) { orderReceiverLabelText_ = std::move(text); }
  const std::string& orderReceiverLabelTextValue() const { return orderReceiverLabelTextValue_; }
  void setOrderReceiverLabelTextValue(std::string text) { orderReceiverLabelTextValue_ = std::move(text); }
  const std::string& orderAccountLabelText() const { return orderAccountLabelText_; }
  void setOrderAccountLabelText(std::string text) { orderAccountLabelText_ = std::move(text); }
  const std::string& orderAccountLabelTextValue() const { return orderAccountLabelTextValue_; }
  void setOrderAccountLabelTextValue(std::string text) { orderAccountLabelTextValue_ = std::move(text); }
  // Kept for subclasses; the screen shows the order's own number.
  const std::string& orderIdLabelTextValue() const { return orderIdLabelTextValue_; }
  void setOrderIdLabelTextValue(std::string text) { orderIdLabelTextValue_ = std::move(text); }

  // Rows, the order-number row included.
  unsigned itemsCount() const { return itemsCount_; }
  void setItemsCount(unsigned count) { itemsCount_ = count; }
  unsigned itemHeight() const { return itemHeight_; }
  void setItemHeight(unsigned height) { itemHeight_ = height; }

  // What the screen built: the white body, the amount label and, per row, the caption
  // and value labels.
  const std::shared_ptr<kit::View>& bodyView() const { return bodyView_; }
  const std::shared_ptr<kit::Label>& amountLabel() const { return amountLabel_; }
  const std::vector<std::shared_ptr<kit::Label>>& captionLabels() const { return captionLabels_; }
  const std::vector<std::shared_ptr<kit::Label>>& valueLabels() const { return valueLabels_; }

  // The confirm button's action; nothing here.
  virtual void confirmPay() {}
  // The confirm button: the payment gate is heard first (twlClearPayment), then
  // confirmPay.
  void confirmTapped();
  // What the person pays here, in the gate's words (a payment unless the screen says).
  TWLMoneyRoad moneyRoad() const { return moneyRoad_; }

protected:
  void viewDidLoad() override;
  void setMoneyRoad(TWLMoneyRoad road) { moneyRoad_ = road; }

private:
  // The gate is looking an earlier payment up for the confirm button.
  bool clearing_ = false;
  TWLMoneyRoad moneyRoad_ = TWLMoneyRoad::Payment;
  // The caption and value of the row at the index for the screen's row count.
  std::pair<std::string, std::string> row(unsigned index) const;

  std::optional<TWLModelOrder> requestOrder_;
  std::shared_ptr<TWLCompletionButton> nextStepButton_;
  std::string orderDescriptionLabelText_;
  std::string orderDescriptionLabelTextValue_;
  std::string orderReceiverNameLabelText_;
  std::string orderReceiverNameLabelTextValue_;
  std::string orderReceiverLabelText_;
  std::string orderReceiverLabelTextValue_;
  std::string orderAccountLabelText_;
  std::string orderAccountLabelTextValue_;
  std::string orderIdLabelTextValue_;
  unsigned itemsCount_ = kDefaultItemsCount;
  unsigned itemHeight_ = kDefaultItemHeight;

  std::shared_ptr<kit::View> bodyView_;
  std::shared_ptr<kit::Label> amountLabel_;
  std::vector<std::shared_ptr<kit::Label>> captionLabels_;
  std::vector<std::shared_ptr<kit::Label>> valueLabels_;
};

}  // namespace tarnwel
