#pragma once
// The cardholder's signature, taken after the card was read and before the card
// payment is sent. Confirm uploads the drawing as a PNG with "UserSignatureUpload"
// (its bytes in hexadecimal and their MD5); once the payment service has stored it,
// the delegate gets the picture and the screen pops. Refused because the order is paid
// already, it is no failure: the delegate looks the order up and the screen pops. The
// close icon leaves this screen and the card-payment screen beneath it without telling
// the delegate.
#include "kit/core/Time.h"
#include "kit/gfx/Image.h"
#include "tarnwel/screen/TWLBaseSignatureViewController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace tarnwel {

class TWLCollectionUserSignatureViewControllerDelegate {
public:
  virtual ~TWLCollectionUserSignatureViewControllerDelegate() = default;
  // The payment service has stored the signature.
  virtual void userSignatureFinished(const kit::Image& image) = 0;
  // The payment service refused the signature because the order is paid already: true
  // when the delegate looks the order up (the signature screen then leaves); false
  // leaves the refusal on the signature screen.
  virtual bool userSignatureOrderPaid() { return false; }
};

class TWLCollectionUserSignatureViewController final : public TWLBaseSignatureViewController {
public:
  TWLCollectionUserSignatureViewController();

  const std::string& orderId() const { return orderId_; }
  void setOrderId(std::string value) { orderId_ = std::move(value); }
  const std::string& merchantId() const { return merchantId_; }
  void setMerchantId(std::string value) { merchantId_ = std::move(value); }
  void setDelegate(std::weak_ptr<TWLCollectionUserSignatureViewControllerDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  std::shared_ptr<TWLCollectionUserSignatureViewControllerDelegate> delegate() const { return delegate_.lock(); }
  // Set once a signature has been sent; a clear then returns to signing first.
  bool lastStep() const { return lastStep_; }
  // An upload is on its way; confirm waits for its reply.
  bool isUploading() const { return uploading_; }
  // Whether the screen came on screen animated the first time; nothing before that.
  std::optional<bool> openedAnimated() const { return openedAnimated_; }

  // Confirm: before any touch has ended on the pad, the toast "请先签名！" and nothing is
  // sent; after one, the pad's picture is uploaded, whatever it holds.
  void sign() override;
  // After a send, returns to signing with the drawing kept; otherwise erases it.
  void clearSign() override;
  // Pops this screen and the one beneath it (the card-payment screen), animated.
  void closeWindow() override;

  void willReceivedData(const std::optional<std::string>& respCode, const std::optional<std::string>& respDesc,
                        const std::string& purpose) override;
  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;

  // The PNG bytes as upper-case hexadecimal, two digits a byte.
  static std::string signPicAscii(std::span<const uint8_t> png);
  // The MD5 of the PNG bytes (all of them), as 32 upper-case hexadecimal digits.
  static std::string picSign(std::span<const uint8_t> png);

protected:
  void viewWillAppear(bool animated) override;

private:
  std::string orderId_;
  std::string merchantId_;
  std::weak_ptr<TWLCollectionUserSignatureViewControllerDelegate> delegate_;
  bool lastStep_ = false;
  bool uploading_ = false;
  // When the last upload left: a lost reply tells until when it may still be stored.
  kit::TimePoint uploadSentAt_{};
  bool finished_ = false;
  // The picture sent with the upload in flight: what the service stores is what the
  // delegate gets.
  std::optional<kit::Image> sentImage_;
  std::optional<bool> openedAnimated_;
};

}  // namespace tarnwel
