#pragma once
// The user's wealth card as my wealth handed it over: the bank, the card's last digits
// and the service's note on it, sample pictures of what a change needs (the first one
// shown large on a tap), and the way to apply for another card.
#include "tarnwel/screen/TWLBaseViewController.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kit {
class Label;
class ImageView;
class Timer;
}  // namespace kit

namespace tarnwel {

class TWLMyBankCardViewController final : public TWLBaseViewController {
public:
  TWLMyBankCardViewController() {
    setModuleName("FinancialManagement");
    setTitleText("我的理财卡");
  }
  kit::StatusBarStyle preferredStatusBarStyle() const override { return kit::StatusBarStyle::Default; }

  // The bank's id, "尾号" and the last digits, the full card number.
  const std::vector<std::string>& bankDataArr() const { return bankDataArr_; }
  void setBankDataArr(std::vector<std::string> data) { bankDataArr_ = std::move(data); }
  void setMessageFlag(std::string flag) { messageFlag_ = std::move(flag); }
  void setReturnMessage(std::string message) { returnMessage_ = std::move(message); }
  const std::shared_ptr<kit::Label>& tipsLabel() const { return tipsLabel_; }
  bool isSampleShown() const { return btnPressed_; }
  const std::shared_ptr<kit::ImageView>& enlargedSample() const { return imageView_; }

  void picBtnClick();
  void removeImage();
  void changeCardBtnClick();

protected:
  void viewDidLoad() override;

private:
  // Moves the enlarged sample to toY and the dimming to toAlpha over 0.8 seconds, then
  // runs done.
  void slide(double toY, double toAlpha, std::function<void(TWLMyBankCardViewController&)> done);
  std::string dataAt(size_t index) const { return index < bankDataArr_.size() ? bankDataArr_[index] : ""; }

  std::vector<std::string> bankDataArr_;
  std::string messageFlag_;
  std::string returnMessage_;
  bool btnPressed_ = false;
  std::shared_ptr<kit::Label> tipsLabel_;
  std::shared_ptr<kit::ImageView> imageView_;
  std::shared_ptr<kit::View> shadowView_;
  std::shared_ptr<kit::Timer> slideTimer_;
};

}  // namespace tarnwel
