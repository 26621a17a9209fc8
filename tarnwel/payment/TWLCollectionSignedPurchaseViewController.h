#pragma once
// The electronic receipt: the on-screen sales slip of a card payment. The slip's values
// are drawn over the picture of a blank slip form, with the cardholder's signature
// under them: the picture drawn during the payment, or the stored one fetched from
// signImageUrl (which wins) on the network's thread and decoded off the main thread.
// Right after a payment the receipt has a map icon and the buttons "保存电子收据" (the
// whole slip into the photo album) and "完成", and no back button; reopened from the
// records it has none of them and a normal back button.
#include "kit/gfx/Image.h"
#include "tarnwel/models/TWLModelTransaction.h"
#include "tarnwel/payment/TWLCollectionBaseSignedPurchaseViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class HttpClient;
class ImageView;
class Label;
class ScrollView;
class View;
}  // namespace kit

namespace tarnwel {

class TWLCollectionSignedPurchaseViewController final : public TWLCollectionBaseSignedPurchaseViewController {
public:
  TWLCollectionSignedPurchaseViewController();
  ~TWLCollectionSignedPurchaseViewController() override;

  // Set before the screen is shown.
  const TWLModelTransaction& transaction() const { return transaction_; }
  void setTransaction(TWLModelTransaction value) { transaction_ = std::move(value); }
  const std::optional<kit::Image>& signImage() const { return signImage_; }
  void setSignImage(std::optional<kit::Image> image) { signImage_ = std::move(image); }
  // Address of the stored signature picture; when set it wins over signImage.
  const std::string& signImageUrl() const { return signImageUrl_; }
  void setSignImageUrl(std::string value) { signImageUrl_ = std::move(value); }
  // Shown once as a toast when the screen loads; empty: none.
  const std::string& icTransactionCompletedMessage() const { return icTransactionCompletedMessage_; }
  void setIcTransactionCompletedMessage(std::string value) { icTransactionCompletedMessage_ = std::move(value); }
  // 2: "完成" returns to the credit-card authentication payment page.
  int paySuccessfulType() const { return paySuccessfulType_; }
  void setPaySuccessfulType(int value) { paySuccessfulType_ = value; }

  // Whether the screen came on screen animated the first time; nothing before that.
  std::optional<bool> openedAnimated() const { return openedAnimated_; }

  // Made when the view loads.
  const std::shared_ptr<kit::ScrollView>& scrollView() const { return scrollView_; }
  // The slip's value labels, in the order of the slip (the amount twice at the end).
  const std::vector<std::shared_ptr<kit::Label>>& valueLabels() const { return valueLabels_; }
  const std::shared_ptr<kit::ImageView>& signImageView() const { return signImageView_; }
  // Nothing when the receipt was reopened from the records.
  const std::shared_ptr<kit::View>& mapIconView() const { return mapIconView_; }
  // The signature download is on its way.
  bool isFetchingSignature() const { return fetchingSignature_; }

  void saveSignedPurchase() override;
  void complete() override;
  // Opens the map screen.
  void showLocation();
  // Renders the whole slip, whatever its scroll position, and hands it to the photo
  // album; the scroll position is put back.
  void renderScrollViewToImage();
  // Back to the credit-card authentication payment page, if it is in the stack.
  void returnToCreditCardPayPage();

protected:
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

private:
  void buildSlip();
  void fetchSignature();
  void signatureSaved(bool failed);

  TWLModelTransaction transaction_;
  std::optional<kit::Image> signImage_;
  std::string signImageUrl_;
  std::string icTransactionCompletedMessage_;
  int paySuccessfulType_ = 0;
  std::optional<bool> openedAnimated_;

  std::shared_ptr<kit::ScrollView> scrollView_;
  std::vector<std::shared_ptr<kit::Label>> valueLabels_;
  std::shared_ptr<kit::ImageView> signImageView_;
  std::shared_ptr<kit::View> mapIconView_;
  std::unique_ptr<kit::HttpClient> pictureClient_;
  bool fetchingSignature_ = false;
};

}  // namespace tarnwel
