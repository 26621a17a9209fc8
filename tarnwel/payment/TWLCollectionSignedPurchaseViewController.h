#pragma once
// The electronic receipt: the on-screen sales slip of a card payment.
// Stands in until the real screen is built.
#include "kit/gfx/Image.h"
#include "tarnwel/main/TWLStandInScreen.h"
#include "tarnwel/models/TWLModelTransaction.h"

#include <optional>
#include <string>

namespace tarnwel {

class TWLCollectionSignedPurchaseViewController final : public TWLStandInScreen<> {
public:
  TWLCollectionSignedPurchaseViewController() : TWLStandInScreen<>("Collection", "电子收据") {}

  // "0": right after a payment; "1": reopened from the records.
  const std::string& signedPurchaseType() const { return signedPurchaseType_; }
  void setSignedPurchaseType(std::string value) { signedPurchaseType_ = std::move(value); }
  bool showBottomMenu() const { return showBottomMenu_; }
  void setShowBottomMenu(bool value) { showBottomMenu_ = value; }
  const TWLModelTransaction& transaction() const { return transaction_; }
  void setTransaction(TWLModelTransaction value) { transaction_ = std::move(value); }
  const std::optional<kit::Image>& signImage() const { return signImage_; }
  void setSignImage(std::optional<kit::Image> image) { signImage_ = std::move(image); }
  // Address of the stored signature picture; when set it wins over signImage.
  const std::string& signImageUrl() const { return signImageUrl_; }
  void setSignImageUrl(std::string value) { signImageUrl_ = std::move(value); }
  const std::string& icTransactionCompletedMessage() const { return icTransactionCompletedMessage_; }
  void setIcTransactionCompletedMessage(std::string value) { icTransactionCompletedMessage_ = std::move(value); }
  int paySuccessfulType() const { return paySuccessfulType_; }
  void setPaySuccessfulType(int value) { paySuccessfulType_ = value; }

private:
  std::string signedPurchaseType_ = "0";
  bool showBottomMenu_ = true;
  TWLModelTransaction transaction_;
  std::optional<kit::Image> signImage_;
  std::string signImageUrl_;
  std::string icTransactionCompletedMessage_;
  int paySuccessfulType_ = 0;
};

}  // namespace tarnwel
