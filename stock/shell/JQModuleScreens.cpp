#include "stock/shell/JQModuleScreens.h"

#include "stock/account/JQAccountLists.h"
#include "stock/account/JQUserAccount.h"
#include "stock/funds/JQWithdraw.h"
#include "stock/market/JQInformation.h"
#include "stock/market/JQSearch.h"
#include "stock/market/JQSelectStockPresenter.h"
#include "stock/market/JQSelectStockViewController.h"
#include "stock/market/JQStockSummaryCell.h"
#include "stock/screen/JQScreenRoles.h"
#include "stock/screen/JQSetNickNameView.h"
#include "stock/trade/JQOrderDetail.h"
#include "stock/trade/JQTrade.h"
#include "stock/trade/JQWfdSelector.h"
#include "stock/views/JQInterfaceCatalogue.h"
#include "stock/views/JQStockSummaryView.h"

namespace stock {

namespace {

template <class T>
JQInterfaceCatalogue::ScreenFactory screen() {
  return [](const nlohmann::json& attributes) -> std::shared_ptr<kit::Screen> {
    return std::make_shared<T>(attributes);
  };
}

JQInterfaceCatalogue::Screens screens() {
  return {
      {"JQSelectStockViewController", screen<JQSelectStockViewController>()},
      {"JQTradeViewController", screen<JQTradeViewController>()},
      {"JQSettlementViewController", screen<JQSettlementViewController>()},
      {"JQInformationViewController", screen<JQInformationViewController>()},
      {"JQStockSearchViewController", screen<JQStockSearchViewController>()},
      {"JQUserProfileController", screen<JQUserProfileController>()},
      {"JQUserDetailController", screen<JQUserDetailController>()},
      {"JQUserAssetController", screen<JQUserAssetController>()},
      {"JQAdviceController", screen<JQAdviceController>()},
      {"JQAccountHistoryController", screen<JQAccountHistoryController>()},
      {"JQMessageCenterViewController", screen<JQMessageCenterViewController>()},
      {"JQTradingRecordController", screen<JQTradingRecordController>()},
      {"JQDeclareRecordsController", screen<JQDeclareRecordsController>()},
      {"JQWithdrawController", screen<JQWithdrawController>()},
      {"JQChargeViewController", screen<JQChargeViewController>()},
      {"JQChargeAdvanceController", screen<JQChargeAdvanceController>()},
      {"JQChargeSuccessController", screen<JQChargeSuccessController>()},
      {"JQBindBankCardController", screen<JQBindBankCardController>()},
      {"JQAdvanceBindCardController", screen<JQAdvanceBindCardController>()},
      {"JQBankSelectorController", screen<JQBankSelectorController>()},
      {"JQRegionSelectorController", screen<JQRegionSelectorController>()},
      {"JQCardManagerController", screen<JQCardManagerController>()},
      {"JQWfdSelectorController", screen<JQWfdSelectorController>()},
      {"JQProtocolExplainViewController", screen<JQProtocolExplainViewController>()},
      {"JQOrderDetailController", screen<JQOrderDetailController>()},
      {"JQObjectionController", screen<JQObjectionController>()},
  };
}

JQInterfaceCatalogue::Views views() {
  return {
      {"JQSetNickNameView",
       [](const nlohmann::json& a) -> std::shared_ptr<kit::View> { return JQSetNickNameView::make(a); }},
      {"JQStockSummaryView",
       [](const nlohmann::json& a) -> std::shared_ptr<kit::View> { return JQStockSummaryView::make(a); }},
      {"JQStockSummaryCell",
       [](const nlohmann::json& a) -> std::shared_ptr<kit::View> { return JQStockSummaryCell::make(a); }},
  };
}

}  // namespace

void installModuleScreens() {
  JQInterfaceCatalogue::install(screens(), views());
  JQScreenRoles::install(JQScreenRoles::Roles{
      .stockSearch =
          [](kit::Screen& from, std::weak_ptr<JQStockSearchViewControllerDelegate> delegate) {
            JQSearchWireframe().presentInViewController(from, std::move(delegate));
          },
      .userAccount = [](kit::Screen& from) { JQUserAccountDependencies().installUserAccountControlerFormView(from); },
      .wfdSelector =
          [](const JQStock& stock, kit::NavigationStack& navigation) {
            JQWfdSelectorWireframe().pushWfdSelectorWithStock(stock, navigation);
          },
  });
}

}  // namespace stock
