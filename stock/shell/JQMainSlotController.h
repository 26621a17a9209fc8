#pragma once
// The module's root: the navigation stack the facade presents. It owns the four tab
// screens, builds each one on its first visit through its module's wireframe and shows a
// tab by making its screen the whole stack (a tab keeps its state between visits;
// screens pushed above it are dropped). It opens on stock selection and asks before
// the module closes: "确定" posts "jqsdk.willClose", dismisses the module and posts
// "jqsdk.didClose" once the dismissal is over.
#include "stock/screen/JQMainViewController.h"
#include "stock/screen/JQNavigationController.h"

#include <memory>

namespace stock {

inline constexpr char JQNoti_SdkWillClose[] = "jqsdk.willClose";
inline constexpr char JQNoti_SdkDidClose[] = "jqsdk.didClose";

class JQMainSlotController final : public JQNavigationController, public JQMainViewControllerDelegate {
public:
  JQMainSlotController() = default;

  // Each builds its tab on first use (which also shows it); nothing while the tab's
  // screen cannot be loaded.
  std::shared_ptr<JQMainViewController> selectStockController();
  std::shared_ptr<JQMainViewController> tradeController();
  std::shared_ptr<JQMainViewController> settlementController();
  std::shared_ptr<JQMainViewController> informationController();

  bool showSelectStockControllerFrom(JQMainViewController&) override;
  bool showTradeControllerFrom(JQMainViewController&) override;
  bool showSettlementControllerFrom(JQMainViewController&) override;
  bool showInformationControllerFrom(JQMainViewController&) override;
  // The close dialogue.
  bool closeMainViewController(JQMainViewController&) override;

protected:
  void viewDidLoad() override;

private:
  template <class Wireframe>
  std::shared_ptr<JQMainViewController> tab(std::shared_ptr<JQMainViewController>& field, const char* title);
  bool show(const std::shared_ptr<JQMainViewController>& screen);

  std::shared_ptr<JQMainViewController> selectStockController_;
  std::shared_ptr<JQMainViewController> tradeController_;
  std::shared_ptr<JQMainViewController> settlementController_;
  std::shared_ptr<JQMainViewController> informationController_;
};

}  // namespace stock
