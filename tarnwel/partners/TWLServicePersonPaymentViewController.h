#pragma once
// "我要付款": payment by card to a registered user named by a mobile number, under a
// merchant type and a merchant of it chosen from the payment service's lists. The type
// decides the order's merchant and product; "type-merchant" becomes the order's remark.
// The order is confirmed on the collection's order screen.
#include "tarnwel/models/TWLCollectionMerchants.h"
#include "tarnwel/partners/TWLServicePaymentFormViewController.h"

#include <string>
#include <vector>

namespace tarnwel {

class TWLServicePersonPaymentViewController final : public TWLServicePaymentFormViewController {
public:
  static constexpr const char* kPrompt = "请选择商户类型及商户名称";
  static constexpr const char* kNoMerchant = "请选择商户类型及商户名称!";

  TWLServicePersonPaymentViewController();

  // 0 an ordinary payment; 2 a top-up of the own balance for the credit-card
  // authentication fee (the own number is the payee). Passed on unchanged.
  int paySuccessfulType() const { return paySuccessfulType_; }
  void setPaySuccessfulType(int type) { paySuccessfulType_ = type; }

  const std::vector<TWLCollectionMerchantType>& merchantTypeList() const { return merchantTypeList_; }
  // Of the confirmed type; empty until a merchant is confirmed.
  const std::string& merchantId() const { return merchantId_; }
  const std::string& productId() const { return productId_; }

  // "确认": takes the selected type and merchant; ignored while either column is empty.
  void confirmPaymentReason() override;

  // The merchant picker: types, and the merchants of the type selected in the first column.
  int pickerNumberOfRows(kit::PickerView& picker, int component) override;
  std::string pickerTitleForRow(kit::PickerView& picker, int row, int component) override;
  std::shared_ptr<kit::View> pickerViewForRow(kit::PickerView& picker, int row, int component,
                                              std::shared_ptr<kit::View> reusing) override;
  double pickerWidthForComponent(kit::PickerView&, int component) override { return component == 0 ? 120 : 160; }
  void pickerDidSelectRow(kit::PickerView& picker, int row, int component) override;

protected:
  void viewDidLoad() override;
  bool keepsNextButtonLook() override { return payeeRefused(); }
  // While the number answered not registered the next button does nothing more.
  void payeeRefusedOnNext() override {}
  bool orderAccepted() override;
  OrderIdentity orderIdentity() override;
  void openOrder(TWLModelOrder order) override;
  void handleReply(const XRURLResponse& reply, const std::string& purpose) override;

private:
  int paySuccessfulType_ = 0;
  std::vector<TWLCollectionMerchantType> merchantTypeList_;
  std::string merchantId_;
  std::string productId_;
};

}  // namespace tarnwel
