#pragma once
// Stand-ins for the market screens the stock selection tab opens until they are built:
// stock detail, index detail and favourites. Each wireframe
// pushes a screen titled as the real one would be, showing its title and remembering
// the stock it was opened for. The stock detail marks the stock as viewed in the local
// database, as the real one does, so that it shows among the recently viewed.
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

class JQStockDetailWireframe final {
public:
  std::shared_ptr<kit::Screen> pushStockDetail(const JQStock& stock, kit::NavigationStack& navigation);
};

class JQStockIndexDetailWireframe final {
public:
  std::shared_ptr<kit::Screen> pushStockIndexDetail(const JQStock& stock, kit::NavigationStack& navigation);
};

class JQFavListWireframe final {
public:
  std::shared_ptr<kit::Screen> presentFavListViewFormViewController(kit::Screen& from, bool animated,
                                                                      const std::string& title);
};


}  // namespace stock
