#include "stock/shell/JQMainSlotController.h"

#include "kit/core/NotificationCenter.h"
#include "kit/core/Runtime.h"
#include "kit/ui/Alert.h"
#include "stock/foundation/JQAlertLook.h"
#include "stock/market/JQSelectStockPresenter.h"
#include "stock/market/JQSelectStockViewController.h"
#include "stock/market/JQInformation.h"
#include "stock/trade/JQTrade.h"

namespace stock {

template <class Wireframe>
std::shared_ptr<JQMainViewController> JQMainSlotController::tab(std::shared_ptr<JQMainViewController>& field,
                                                                const char* title) {
  if (!field) field = Wireframe().installAsRootViewControllerOfNavigationController(
                      *this, weakAs<JQMainViewControllerDelegate>(), title);
  return field;
}

std::shared_ptr<JQMainViewController> JQMainSlotController::selectStockController() {
  return tab<JQSelectStockWireframe>(selectStockController_, "沛立炒股");
}

std::shared_ptr<JQMainViewController> JQMainSlotController::tradeController() {
  return tab<JQTradeWireframe>(tradeController_, "当前交易");
}

std::shared_ptr<JQMainViewController> JQMainSlotController::settlementController() {
  return tab<JQSettlementWireframe>(settlementController_, "结算记录");
}

std::shared_ptr<JQMainViewController> JQMainSlotController::informationController() {
  return tab<JQInformationWireframe>(informationController_, "资讯动态");
}

void JQMainSlotController::viewDidLoad() {
  JQNavigationController::viewDidLoad();
  selectStockController();
}

bool JQMainSlotController::show(const std::shared_ptr<JQMainViewController>& screen) {
  if (screen) setScreens({screen}, false);
  return true;
}

bool JQMainSlotController::showSelectStockControllerFrom(JQMainViewController&) {
  return show(selectStockController());
}

bool JQMainSlotController::showTradeControllerFrom(JQMainViewController&) { return show(tradeController()); }

bool JQMainSlotController::showSettlementControllerFrom(JQMainViewController&) {
  return show(settlementController());
}

bool JQMainSlotController::showInformationControllerFrom(JQMainViewController&) {
  return show(informationController());
}

bool JQMainSlotController::closeMainViewController(JQMainViewController&) {
  auto alert = jqAlert("确认退出", "是否退出沛立炒股？");
  alert->addButton("取消", kit::DialogButtonStyle::Default);
  std::weak_ptr<kit::Screen> weak = weak_from_this();
  alert->addButton("确定", kit::DialogButtonStyle::Destructive, [weak] {
    auto slot = weak.lock();
    if (!slot) return;
    auto presenting = slot->presentingScreen();
    if (!presenting) return;
    kit::NotificationCenter& notifications = kit::Runtime::current().notifications();
    notifications.post(JQNoti_SdkWillClose);
    presenting->dismiss(true, [] {
      if (kit::Runtime::exists()) kit::Runtime::current().notifications().post(JQNoti_SdkDidClose);
    });
  });
  alert->show();
  return true;
}

}  // namespace stock
