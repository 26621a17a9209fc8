#include "stock/views/JQInterfaceCatalogue.h"

#include "stock/account/JQAccountLists.h"
#include "stock/account/JQUserAccount.h"
#include "stock/funds/JQWithdraw.h"
#include "stock/market/JQInformation.h"
#include "stock/market/JQSearch.h"
#include "stock/market/JQSelectStockPresenter.h"
#include "stock/market/JQSelectStockViewController.h"
#include "stock/market/JQStockSummaryCell.h"
#include "stock/screen/JQSetNickNameView.h"
#include "stock/trade/JQOrderDetail.h"
#include "stock/trade/JQTrade.h"
#include "stock/trade/JQWfdSelector.h"
#include "stock/views/JQStockSummaryView.h"

#include <map>
#include <string>

namespace stock {
namespace {

template <class T>
JQInterfaceCatalogue::ScreenFactory screen() {
  return [](const nlohmann::json& attributes) -> std::shared_ptr<kit::Screen> {
    return std::make_shared<T>(attributes);
  };
}

const std::map<std::string, JQInterfaceCatalogue::ScreenFactory, std::less<>>& screens() {
  static const std::map<std::string, JQInterfaceCatalogue::ScreenFactory, std::less<>> table = {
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
  return table;
}

const std::map<std::string, JQInterfaceCatalogue::ViewFactory, std::less<>>& views() {
  static const std::map<std::string, JQInterfaceCatalogue::ViewFactory, std::less<>> table = {
      {"JQSetNickNameView",
       [](const nlohmann::json& a) -> std::shared_ptr<kit::View> { return JQSetNickNameView::make(a); }},
      {"JQStockSummaryView",
       [](const nlohmann::json& a) -> std::shared_ptr<kit::View> { return JQStockSummaryView::make(a); }},
      {"JQStockSummaryCell",
       [](const nlohmann::json& a) -> std::shared_ptr<kit::View> { return JQStockSummaryCell::make(a); }},
  };
  return table;
}

}  // namespace

const JQInterfaceCatalogue::ScreenFactory* JQInterfaceCatalogue::screen(std::string_view className) {
  auto it = screens().find(className);
  return it == screens().end() ? nullptr : &it->second;
}

const JQInterfaceCatalogue::ViewFactory* JQInterfaceCatalogue::view(std::string_view className) {
  auto it = views().find(className);
  return it == views().end() ? nullptr : &it->second;
}

}  // namespace stock
