#pragma once
// Stand-in for the scheme selector the buy buttons open until the trading screens are
// built: the wireframe pushes a screen titled as the real one would be, showing its
// title and remembering the stock it was opened for, and subscribes the stock at the
// market centre as the real one does.
#include "stock/foundation/JQStock.h"
#include "stock/shell/JQMyViewController.h"

#include <memory>
#include <optional>
#include <string>

namespace kit {
class NavigationStack;
}

namespace stock {

class JQMarketStandInScreen final : public JQMyViewController {
public:
  JQMarketStandInScreen(std::string wireframe, std::optional<JQStock> stock)
      : wireframe_(std::move(wireframe)), stock_(std::move(stock)) {}
  const std::string& openedBy() const { return wireframe_; }
  const std::optional<JQStock>& stock() const { return stock_; }

protected:
  void viewDidLoad() override;

private:
  std::string wireframe_;
  std::optional<JQStock> stock_;
};

class JQWfdSelectorWireframe final {
public:
  std::shared_ptr<kit::Screen> pushWfdSelectorWithStock(const JQStock& stock, kit::NavigationStack& navigation);
};


}  // namespace stock
