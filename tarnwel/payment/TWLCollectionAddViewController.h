#pragma once
// Face-to-face collection, second step: the merchant picks the transaction mode (a kind
// of collection and a merchant of that kind) in a two-column picker filled from the
// payment service, then the screen creates the order and opens its confirmation.
#include "kit/ui/PickerView.h"
#include "tarnwel/models/TWLCollectionMerchants.h"
#include "tarnwel/models/TWLModelOrder.h"
#include "tarnwel/screen/TWLBaseViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class Button;
class Label;
class View;
}  // namespace kit

namespace tarnwel {

class TWLCompletionButton;

class TWLCollectionAddViewController final : public TWLBaseViewController,
                                             public kit::PickerDataSource,
                                             public kit::PickerDelegate {
public:
  static constexpr const char* kPlaceholder = "请选择交易方式";
  static constexpr const char* kWaitTitle = "请求中,请稍等...";

  TWLCollectionAddViewController();

  // The amount in yuan with two decimals ("12.50"), set by the opener.
  const std::string& orderAmount() const { return orderAmount_; }
  void setOrderAmount(std::string amount) { orderAmount_ = std::move(amount); }
  // Passed on to the order confirmation.
  int paySuccessfulType() const { return paySuccessfulType_; }
  void setPaySuccessfulType(int type) { paySuccessfulType_ = type; }

  const std::vector<TWLCollectionMerchantType>& merchantTypeList() const { return merchantTypeList_; }
  // The kind confirmed in the picker.
  const std::optional<TWLCollectionMerchantType>& merchantInfo() const { return merchantInfo_; }
  // The order last asked for.
  const std::optional<TWLModelOrder>& order() const { return order_; }

  const std::shared_ptr<kit::PickerView>& rechargePricePicker() const { return rechargePricePicker_; }
  const std::shared_ptr<kit::View>& pickerMenuLabel() const { return pickerMenuLabel_; }
  const std::shared_ptr<kit::Label>& valueLabel() const { return valueLabel_; }
  const std::shared_ptr<TWLCompletionButton>& nextStepButton() const { return nextStepButton_; }

  // Shows or hides the picker with its bar.
  void showPicker(bool shown);
  // "确认" on the picker's bar: takes the chosen kind and merchant.
  void confirmPicker();
  // "下一步": asks for the order.
  void nextStep();

  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;

  int pickerNumberOfComponents(kit::PickerView&) override { return 2; }
  int pickerNumberOfRows(kit::PickerView& picker, int component) override;
  // The row's text: a kind's name in the first column, a merchant's in the second.
  std::string pickerTitleForRow(kit::PickerView& picker, int row, int component) override;
  std::shared_ptr<kit::View> pickerViewForRow(kit::PickerView& picker, int row, int component,
                                              std::shared_ptr<kit::View> reusing) override;
  double pickerWidthForComponent(kit::PickerView&, int component) override { return component == 0 ? 120 : 160; }
  double pickerRowHeight(kit::PickerView&, int) override { return 30; }
  void pickerDidSelectRow(kit::PickerView& picker, int row, int component) override;

protected:
  void viewDidLoad() override;
  // No page view is logged for this screen.
  void viewWillAppear(bool animated) override;

private:
  void buildModeRow();
  void buildPicker();
  void handleMerchantTypes(const XRURLResponse& reply);
  void handleMerchants(const XRURLResponse& reply);
  void handleOrder(const XRURLResponse& reply);
  // The kind selected in the picker's first column, or nullptr.
  const TWLCollectionMerchantType* selectedType();

  std::string orderAmount_;
  int paySuccessfulType_ = 0;
  std::vector<TWLCollectionMerchantType> merchantTypeList_;
  // The kinds or some kind's merchants were asked for and did not come.
  bool listNotLoaded_ = false;
  std::optional<TWLCollectionMerchantType> merchantInfo_;
  std::optional<TWLModelOrder> order_;
  std::shared_ptr<kit::PickerView> rechargePricePicker_;
  std::shared_ptr<kit::View> pickerMenuLabel_;
  std::shared_ptr<kit::Label> valueLabel_;
  std::shared_ptr<TWLCompletionButton> nextStepButton_;
};

}  // namespace tarnwel
