#pragma once
// Stand-ins for two tab modules until their area is built (trades and settlement:
// scheme trading). Each
// wireframe loads its real storyboard identifier from "Market_Stocks_Resources" and
// installs the screen as the tab's root; each screen is a tab screen of the right type
// that records how it was opened.
#include "stock/foundation/JQPage.h"
#include "stock/shell/JQMainViewController.h"
#include "stock/shell/JQMainWireframe.h"

#include <string>

namespace stock {

// A tab screen standing in for its module: which wireframe installed it and how often
// its module was wired.
class JQStandInTabScreen : public JQMainViewController {
public:
  using JQMainViewController::JQMainViewController;

  const std::string& openedBy() const { return openedBy_; }
  int configureCount() const { return configureCount_; }
  void recordOpening(std::string wireframe) {
    openedBy_ = std::move(wireframe);
    ++configureCount_;
  }

protected:
  void viewDidLoad() override;

private:
  std::string openedBy_;
  int configureCount_ = 0;
};

class JQTradeViewController final : public JQStandInTabScreen {
public:
  using JQStandInTabScreen::JQStandInTabScreen;
};
class JQSettlementViewController final : public JQStandInTabScreen {
public:
  using JQStandInTabScreen::JQStandInTabScreen;
};

// Installs the stand-in screen of the identifier and records the opening.
class JQStandInTabWireframe : public JQMainWireframe {
public:
  JQStandInTabWireframe(std::string wireframe, std::string screenId)
      : wireframe_(std::move(wireframe)), screenId_(std::move(screenId)) {}
  std::string viewControllerId() const override { return screenId_; }
  void configureDependenciesForViewController(const std::shared_ptr<JQMainViewController>& screen) override {
    if (auto standIn = std::dynamic_pointer_cast<JQStandInTabScreen>(screen)) standIn->recordOpening(wireframe_);
  }

private:
  std::string wireframe_, screenId_;
};

class JQTradeWireframe final : public JQStandInTabWireframe {
public:
  JQTradeWireframe() : JQStandInTabWireframe("JQTradeWireframe", "JQTradeViewController") {}
};
class JQSettlementWireframe final : public JQStandInTabWireframe {
public:
  JQSettlementWireframe() : JQStandInTabWireframe("JQSettlementWireframe", "JQSettlementViewController") {}
};

// What the trade module does with the number of settled orders it was told
// ("pager"."totalCount"): when it exceeds the records the member has been shown, the
// difference is stored as unread, the settlement dot is switched on and
// "jq.settlementChanged" announces it; otherwise nothing changes.
void jqCountSettledOrders(const JQPage& pager);

}  // namespace stock
