/*
 * Builds its content once, in viewDidLoad, from the status set beforehand: a stage picture, and a
 * message below it for status 4.
 */
#include "tarnwel/payment/TWLTransactionWithdrawalProgressViewController.h"

#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "tarnwel/common/TWLCommon.h"

namespace tarnwel {

TWLTransactionWithdrawalProgressViewController::TWLTransactionWithdrawalProgressViewController() {
  setModuleName("Transaction");
  setTitleText("资金动态");
}

void TWLTransactionWithdrawalProgressViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  // The default status 0 ends here too, leaving both subviews null.
  if (status_ < 1 || status_ > 4) return;
  const double top = TWLCommon::OSVersionIsAtLeastIOS7() ? 84 : 64;
  // Status 2 loads "withdraw_status2", so an image must exist for each accepted number.
  stageImageView_ = kit::ImageView::make({0, top, 320, 228}, "withdraw_status" + std::to_string(status_));
  view()->addSubview(stageImageView_);
  if (status_ != 4) return;
  // With the picture at 84, the label starts at 84 + 228 + 20 = 332.
  failureLabel_ = kit::Label::make({20, stageImageView_->frame().maxY() + 20, 280, 60});
  failureLabel_->setNumberOfLines(3);
  failureLabel_->setFont(kit::Font::named("ArialMT", 14));
  failureLabel_->setAttributedText(TWLCommon::stringChange(
      "亲爱的用户，您的提款操作未成功，请确认您的提款账户名或银行账号是否正确。此交易需进行人工处理，请耐心等待，如有疑问请详情客服。"));
  view()->addSubview(failureLabel_);
}

}  // namespace tarnwel
