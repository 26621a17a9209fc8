#pragma once
// The cardholder's signature, taken after the card was read and before the card
// payment is sent; uploaded to the payment service, then handed back.
// Stands in until the real screen is built.
#include "kit/gfx/Image.h"
#include "tarnwel/main/TWLStandInScreen.h"

#include <memory>
#include <string>

namespace tarnwel {

class TWLCollectionUserSignatureViewControllerDelegate {
public:
  virtual ~TWLCollectionUserSignatureViewControllerDelegate() = default;
  // The payment service has stored the signature.
  virtual void userSignatureFinished(const kit::Image& image) = 0;
};

class TWLCollectionUserSignatureViewController final : public TWLStandInScreen<> {
public:
  TWLCollectionUserSignatureViewController() : TWLStandInScreen<>("Collection", "持卡人签名") {}

  const std::string& orderId() const { return orderId_; }
  void setOrderId(std::string value) { orderId_ = std::move(value); }
  const std::string& merchantId() const { return merchantId_; }
  void setMerchantId(std::string value) { merchantId_ = std::move(value); }
  // The amount in fen as decimal text.
  const std::string& total() const { return total_; }
  void setTotal(std::string value) { total_ = std::move(value); }
  void setDelegate(std::weak_ptr<TWLCollectionUserSignatureViewControllerDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  std::shared_ptr<TWLCollectionUserSignatureViewControllerDelegate> delegate() const { return delegate_.lock(); }

private:
  std::string orderId_;
  std::string merchantId_;
  std::string total_;
  std::weak_ptr<TWLCollectionUserSignatureViewControllerDelegate> delegate_;
};

}  // namespace tarnwel
