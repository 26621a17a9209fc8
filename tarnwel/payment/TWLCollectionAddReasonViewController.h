#pragma once
// "添加收款商户": the kind of collection is chosen by the opener; the screen lists the
// merchants of that kind as a radio list, then creates the collection order and opens
// its confirmation.
#include "kit/ui/TableView.h"
#include "tarnwel/models/TWLModelOrder.h"
#include "tarnwel/screen/TWLBaseViewController.h"
#include "tarnwel/service/Fields.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarnwel {

class TWLCompletionButton;

class TWLCollectionAddReasonViewController final : public TWLBaseViewController,
                                                   public kit::TableDataSource,
                                                   public kit::TableDelegate {
public:
  static constexpr const char* kWaitTitle = "请求中,请稍等...";
  // "下一步" with no merchant listed: there is nobody to collect for.
  static constexpr const char* kNoMerchantMessage = "暂无可选的收款商户";

  TWLCollectionAddReasonViewController();

  // The kind of collection (`merchantType`, `merchantValue`, `merchantId`, `productId`).
  const Dictionary& dic() const { return dic_; }
  void setDic(Dictionary dic) { dic_ = std::move(dic); }
  // The amount in yuan with two decimals, set by the opener.
  const std::string& orderAmount() const { return orderAmount_; }
  void setOrderAmount(std::string amount) { orderAmount_ = std::move(amount); }

  const std::vector<Dictionary>& tableViewList() const { return tableViewList_; }
  size_t selectedIndex() const { return selectedIndex_; }
  double cellHeight() const { return cellHeight_; }
  const std::optional<TWLModelOrder>& order() const { return order_; }
  const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<TWLCompletionButton>& nextStepButton() const { return nextStepButton_; }

  // "下一步": asks for the order for the chosen merchant.
  void nextStep();

  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;

  int numberOfRows(kit::TableView&, int) override { return static_cast<int>(tableViewList_.size()); }
  std::shared_ptr<kit::TableCell> cellForRow(kit::TableView& table, kit::IndexPath path) override;
  double heightForRow(kit::TableView&, kit::IndexPath) override { return cellHeight_ + 0.5; }
  void didSelectRow(kit::TableView& table, kit::IndexPath path) override;

protected:
  void viewDidLoad() override;
  // Reloads the list; no page view is logged for this screen.
  void viewWillAppear(bool animated) override;

private:
  Dictionary dic_;
  std::string orderAmount_;
  std::vector<Dictionary> tableViewList_;
  size_t selectedIndex_ = 0;
  double cellHeight_ = 48;
  std::optional<TWLModelOrder> order_;
  std::shared_ptr<kit::TableView> tableView_;
  std::shared_ptr<TWLCompletionButton> nextStepButton_;
};

}  // namespace tarnwel
