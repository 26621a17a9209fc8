#include "stock/shell/JQModuleScreens.h"

#include "kit/core/Defaults.h"
#include "kit/core/Runtime.h"

#include "stock/account/JQAccountLists.h"
#include "stock/account/JQUserAccount.h"
#include "stock/funds/JQWithdraw.h"
#include "stock/market/JQFavList.h"
#include "stock/market/JQInformation.h"
#include "stock/market/JQSearch.h"
#include "stock/market/JQSelectStockPresenter.h"
#include "stock/market/JQSelectStockViewController.h"
#include "stock/market/JQStockDetail.h"
#include "stock/market/JQStockIndexDetail.h"
#include "stock/market/JQStockRankList.h"
#include "stock/market/JQStockPriceCell.h"
#include "stock/market/JQStockSummaryCell.h"
#include "stock/foundation/JQContext.h"
#include "stock/foundation/JQStockDBManager.h"
#include "stock/screen/JQMainViewController.h"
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
JQInterfaceCatalogue::ScreenFactory madeScreen() {
  return [](const nlohmann::json& attributes) -> std::shared_ptr<kit::Screen> {
    return std::make_shared<T>(attributes);
  };
}

JQInterfaceCatalogue::Screens catalogueScreens() {
  return {
      {"JQSelectStockViewController", madeScreen<JQSelectStockViewController>()},
      {"JQTradeViewController", madeScreen<JQTradeViewController>()},
      {"JQSettlementViewController", madeScreen<JQSettlementViewController>()},
      {"JQInformationViewController", madeScreen<JQInformationViewController>()},
      {"JQStockSearchViewController", madeScreen<JQStockSearchViewController>()},
      {"JQStockDetailViewController", madeScreen<JQStockDetailViewController>()},
      {"JQStockIndexDetailViewController", madeScreen<JQStockIndexDetailViewController>()},
      {"JQFavListViewContorller", madeScreen<JQFavListViewContorller>()},
      {"JQHotListViewController", madeScreen<JQHotListViewController>()},
      {"JQHeavyListViewController", madeScreen<JQHeavyListViewController>()},
      {"JQUserProfileController", madeScreen<JQUserProfileController>()},
      {"JQUserDetailController", madeScreen<JQUserDetailController>()},
      {"JQUserAssetController", madeScreen<JQUserAssetController>()},
      {"JQAdviceController", madeScreen<JQAdviceController>()},
      {"JQAccountHistoryController", madeScreen<JQAccountHistoryController>()},
      {"JQMessageCenterViewController", madeScreen<JQMessageCenterViewController>()},
      {"JQTradingRecordController", madeScreen<JQTradingRecordController>()},
      {"JQDeclareRecordsController", madeScreen<JQDeclareRecordsController>()},
      {"JQWithdrawController", madeScreen<JQWithdrawController>()},
      {"JQChargeViewController", madeScreen<JQChargeViewController>()},
      {"JQChargeAdvanceController", madeScreen<JQChargeAdvanceController>()},
      {"JQChargeSuccessController", madeScreen<JQChargeSuccessController>()},
      {"JQBindBankCardController", madeScreen<JQBindBankCardController>()},
      {"JQAdvanceBindCardController", madeScreen<JQAdvanceBindCardController>()},
      {"JQBankSelectorController", madeScreen<JQBankSelectorController>()},
      {"JQRegionSelectorController", madeScreen<JQRegionSelectorController>()},
      {"JQCardManagerController", madeScreen<JQCardManagerController>()},
      {"JQWfdSelectorController", madeScreen<JQWfdSelectorController>()},
      {"JQProtocolExplainViewController", madeScreen<JQProtocolExplainViewController>()},
      {"JQOrderDetailController", madeScreen<JQOrderDetailController>()},
      {"JQObjectionController", madeScreen<JQObjectionController>()},
  };
}

JQInterfaceCatalogue::Views catalogueViews() {
  return {
      {"JQSetNickNameView",
       [](const nlohmann::json& a) -> std::shared_ptr<kit::View> { return JQSetNickNameView::make(a); }},
      {"JQStockSummaryView",
       [](const nlohmann::json& a) -> std::shared_ptr<kit::View> { return JQStockSummaryView::make(a); }},
      {"JQStockSummaryCell",
       [](const nlohmann::json& a) -> std::shared_ptr<kit::View> { return JQStockSummaryCell::make(a); }},
      {"JQStockPriceCell",
       [](const nlohmann::json&) -> std::shared_ptr<kit::View> { return std::make_shared<JQStockPriceCell>(); }},
      {"JQWfdAmountCell",
       [](const nlohmann::json&) -> std::shared_ptr<kit::View> { return std::make_shared<JQWfdAmountCell>(); }},
      {"JQWfdHoldingDaysCell",
       [](const nlohmann::json&) -> std::shared_ptr<kit::View> { return std::make_shared<JQWfdHoldingDaysCell>(); }},
      {"JQWfdStopLossCell",
       [](const nlohmann::json&) -> std::shared_ptr<kit::View> { return std::make_shared<JQWfdStopLossCell>(); }},
      {"JQBannerCell",
       [](const nlohmann::json&) -> std::shared_ptr<kit::View> { return std::make_shared<JQBannerCell>(); }},
      {"JQSysTradeAmountCell",
       [](const nlohmann::json&) -> std::shared_ptr<kit::View> { return std::make_shared<JQSysTradeAmountCell>(); }},
      {"JQSelectStockHeaderCell",
       [](const nlohmann::json&) -> std::shared_ptr<kit::View> { return std::make_shared<JQSelectStockHeaderCell>(); }},
      {"JQBuyInformationCell",
       [](const nlohmann::json& a) -> std::shared_ptr<kit::View> { return std::make_shared<JQBuyInformationCell>(a); }},
      {"JQSellInformationCell",
       [](const nlohmann::json& a) -> std::shared_ptr<kit::View> { return std::make_shared<JQSellInformationCell>(a); }},
  };
}

}  // namespace

void forgetMemberTraces() {
  if (kit::Runtime::exists()) {
    kit::Defaults& defaults = kit::Runtime::current().defaults();
    for (const char* key : {kJQSettlementCount, kJQSettlementUnReadedCount, kJQSettlementHasUnReaded, kJQMsgCount,
                            kJQMsgUnReadedCount, kJQMsgHasUnReaded})
      defaults.remove(key);
    defaults.synchronize();
  }
  if (JQContext::exists()) {
    JQContext::current().database().forgetMemberMarks();
    // The search screen kept between visits holds the member's keyword and results.
    JQContext::current().searchScreen().reset();
  }
}

void installModuleScreens() {
  JQInterfaceCatalogue::install(catalogueScreens(), catalogueViews());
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
