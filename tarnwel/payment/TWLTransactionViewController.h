#pragma once
// The records home "收支明细": a segmented control of the four record kinds ("收入",
// "支出", "提现", "便民") over one records list per kind. The income list is made and
// loaded with the screen; each other list when its kind is first chosen. A list,
// once made, stays with its rows for as long as the screen: choosing its kind again
// brings it to the front without asking the service again.
#include "tarnwel/screen/TWLBaseViewController.h"

#include <array>
#include <memory>
#include <vector>

namespace kit {
class SegmentedControl;
}

namespace tarnwel {

class TWLTransactionListViewController;

class TWLTransactionViewController final : public TWLBaseViewController {
public:
  TWLTransactionViewController();

  const std::shared_ptr<kit::SegmentedControl>& transactiomTypeSegmentedControl() const {
    return transactiomTypeSegmentedControl_;
  }
  // The list of a kind, nullptr until it is made.
  std::shared_ptr<TWLTransactionListViewController> listOfKind(int kind) const;
  const std::shared_ptr<TWLTransactionListViewController>& incomeTransactionListViewController() const {
    return lists_[0];
  }
  const std::shared_ptr<TWLTransactionListViewController>& payTransactionListViewController() const {
    return lists_[1];
  }
  const std::shared_ptr<TWLTransactionListViewController>& withdrawalTransactionListViewController() const {
    return lists_[2];
  }
  const std::shared_ptr<TWLTransactionListViewController>& convenienceTransactionListViewController() const {
    return lists_[3];
  }

  // The segmented control's action: shows the list of the chosen kind.
  void transactiomTypeChanged(int index);

protected:
  void viewDidLoad() override;
  // The lists, the front one last.
  std::vector<std::shared_ptr<kit::Screen>> visibleChildren() const override;

private:
  void addList(int kind);
  void bringToFront(int kind);

  std::shared_ptr<kit::SegmentedControl> transactiomTypeSegmentedControl_;
  std::array<std::shared_ptr<TWLTransactionListViewController>, 4> lists_{};
  std::vector<int> order_;  // the kinds of the lists made, back to front
  kit::Rect listFrame_{};
};

}  // namespace tarnwel
