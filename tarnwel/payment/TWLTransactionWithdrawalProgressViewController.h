#pragma once
// "资金动态": the stage of a withdrawal, 1 to 4, as its stage picture; the fourth
// stage (the withdrawal failed) adds a text telling the user it is handled by hand.
#include "tarnwel/screen/TWLBaseViewController.h"

#include <memory>

namespace kit {
class ImageView;
class Label;
}  // namespace kit

namespace tarnwel {

class TWLTransactionWithdrawalProgressViewController final : public TWLBaseViewController {
public:
  TWLTransactionWithdrawalProgressViewController();

  // Set before the view loads; any other number shows nothing.
  int status() const { return status_; }
  void setStatus(int status) { status_ = status; }

  const std::shared_ptr<kit::ImageView>& stageImageView() const { return stageImageView_; }
  const std::shared_ptr<kit::Label>& failureLabel() const { return failureLabel_; }

protected:
  void viewDidLoad() override;

private:
  int status_ = 0;
  std::shared_ptr<kit::ImageView> stageImageView_;
  std::shared_ptr<kit::Label> failureLabel_;
};

}  // namespace tarnwel
