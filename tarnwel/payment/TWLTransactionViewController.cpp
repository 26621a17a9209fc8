/*
 * Keeps up to four record lists stacked under one segmented control and shows the chosen one by
 * moving its view to the front. A change of segment goes to transactiomTypeChanged, which makes
 * the list through addList if its slot in lists_ is still empty, then calls bringToFront. lists_
 * is indexed by kind, while order_ holds the stacking order that visibleChildren reports.
 * viewDidLoad must set listFrame_ before the first addList, which sizes the list from it.
 */
#include "tarnwel/payment/TWLTransactionViewController.h"

#include "kit/ui/SegmentedControl.h"
#include "kit/ui/UiContext.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/payment/TWLTransactionListViewController.h"

#include <algorithm>

namespace tarnwel {

TWLTransactionViewController::TWLTransactionViewController() {
  setModuleName("Transaction");
  setTitleText("收支明细");
}

std::shared_ptr<TWLTransactionListViewController> TWLTransactionViewController::listOfKind(int kind) const {
  return kind >= 0 && kind < static_cast<int>(lists_.size()) ? lists_[static_cast<size_t>(kind)] : nullptr;
}

void TWLTransactionViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  const kit::Size screen = kit::UiContext::current().profile().size;
  view()->setBackgroundColor(kit::Color::rgb(240, 240, 240));

  const double top = TWLCommon::OSVersionIsAtLeastIOS7() ? 77 : 57;
  transactiomTypeSegmentedControl_ =
      kit::SegmentedControl::make({"收入", "支出", "提现", "便民"}, {10, top, screen.width - 20, 35});
  transactiomTypeSegmentedControl_->setTintColor(kit::Color::rgb(83, 96, 115));
  transactiomTypeSegmentedControl_->setSelectedIndex(0);
  std::weak_ptr<TWLTransactionViewController> weak = weakAs<TWLTransactionViewController>();
  // The screen owns the control and the control owns this closure, so a strong capture would keep
  // the screen alive in a cycle.
  transactiomTypeSegmentedControl_->onChange = [weak](kit::SegmentedControl& control) {
    if (auto self = weak.lock()) self->transactiomTypeChanged(control.selectedIndex());
  };
  view()->addSubview(transactiomTypeSegmentedControl_);

  // Every list fills the area under the segmented control, its table with it.
  const double listTop = transactiomTypeSegmentedControl_->frame().maxY() + 14;
  // With the control at 77, the list starts at 77 + 35 + 14 = 126 and ends at the screen's bottom;
  // at 57 it starts at 106 and ends 20 points above.
  listFrame_ = {0, listTop, screen.width, screen.height - 126};
  addList(0);
}

void TWLTransactionViewController::addList(int kind) {
  auto list = std::make_shared<TWLTransactionListViewController>();
  // The kind must be set before list->view() below, because the first request is chosen by it.
  list->setTransactionType(kind);
  lists_[static_cast<size_t>(kind)] = list;
  adoptChild(list);
  // Loading the list's view sends its first page request.
  auto listView = list->view();
  listView->setFrame(listFrame_);
  if (list->tableView()) list->tableView()->setFrame({0, 0, listFrame_.width(), listFrame_.height()});
  view()->addSubview(listView);
  order_.push_back(kind);
  if (appearance() == Appearance::Shown || appearance() == Appearance::Appearing) {
    beginAppearance(*list, true, false);
    if (appearance() == Appearance::Shown) endAppearance(*list);
  }
}

void TWLTransactionViewController::bringToFront(int kind) {
  const auto& list = lists_[static_cast<size_t>(kind)];
  if (!list || !list->viewIfLoaded()) return;
  view()->bringSubviewToFront(*list->viewIfLoaded());
  // Erasing first keeps each kind in order_ once: {0, 2, 1} becomes {2, 1, 0} when kind 0 is
  // chosen.
  std::erase(order_, kind);
  order_.push_back(kind);
}

void TWLTransactionViewController::transactiomTypeChanged(int index) {
  // Guards the unchecked array indexing here, in addList and in bringToFront.
  if (index < 0 || index > 3) return;
  if (!lists_[static_cast<size_t>(index)]) addList(index);
  bringToFront(index);
}

std::vector<std::shared_ptr<kit::Screen>> TWLTransactionViewController::visibleChildren() const {
  std::vector<std::shared_ptr<kit::Screen>> children;
  for (int kind : order_) children.push_back(lists_[static_cast<size_t>(kind)]);
  return children;
}

}  // namespace tarnwel
