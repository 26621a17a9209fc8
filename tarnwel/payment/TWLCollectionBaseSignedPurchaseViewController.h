#pragma once
// The base of the electronic-receipt screens: a grey background and, unless told
// otherwise, two buttons at the bottom: "保存电子收据" (saveSignedPurchase) and "完成"
// (complete), both doing nothing here.
#include "tarnwel/screen/TWLBaseViewController.h"

#include <memory>
#include <string>

namespace kit {
class Button;
}

namespace tarnwel {

class TWLCollectionBaseSignedPurchaseViewController : public TWLBaseViewController {
public:
  TWLCollectionBaseSignedPurchaseViewController() = default;

  // "0": right after a payment; "1": reopened from the records.
  const std::string& signedPurchaseType() const { return signedPurchaseType_; }
  void setSignedPurchaseType(std::string value) { signedPurchaseType_ = std::move(value); }
  // The two bottom buttons; read when the view loads.
  bool showBottomMenu() const { return showBottomMenu_; }
  void setShowBottomMenu(bool value) { showBottomMenu_ = value; }

  // Nothing while the bottom buttons are not shown.
  const std::shared_ptr<kit::Button>& saveButton() const { return saveButton_; }
  const std::shared_ptr<kit::Button>& completeButton() const { return completeButton_; }

  // The left and the right bottom button.
  virtual void saveSignedPurchase() {}
  virtual void complete() {}

protected:
  void viewDidLoad() override;
  static double screenHeight();

private:
  std::string signedPurchaseType_ = "0";
  bool showBottomMenu_ = true;
  std::shared_ptr<kit::Button> saveButton_;
  std::shared_ptr<kit::Button> completeButton_;
};

}  // namespace tarnwel
