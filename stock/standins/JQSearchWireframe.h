#pragma once
// Stand-ins for the stock search module until the market screens are built: the
// wireframe presents the search screen (from the storyboard of the tab screens) in a
// navigation stack of its own over the screen given; the screen records who opened it
// and hands its closing to its delegate.
#include "stock/shell/JQMainViewController.h"
#include "stock/shell/JQMyViewController.h"

#include <nlohmann/json.hpp>

#include <memory>

namespace stock {

class JQStockSearchViewController final : public JQMyViewController {
public:
  explicit JQStockSearchViewController(const nlohmann::json& = {}) {}

  std::shared_ptr<JQStockSearchViewControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<JQStockSearchViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }
  // The screen it was presented over.
  std::shared_ptr<kit::Screen> presentedFrom() const { return presentedFrom_.lock(); }
  void setPresentedFrom(std::weak_ptr<kit::Screen> from) { presentedFrom_ = std::move(from); }
  // The user leaves the search.
  void cancel() {
    if (auto target = delegate()) target->closeStockSearchViewController(*this);
  }

private:
  std::weak_ptr<JQStockSearchViewControllerDelegate> delegate_;
  std::weak_ptr<kit::Screen> presentedFrom_;
};

class JQSearchWireframe final {
public:
  // The presented search screen, or nothing when it cannot be loaded.
  std::shared_ptr<JQStockSearchViewController> presentInViewController(
      kit::Screen& from, std::weak_ptr<JQStockSearchViewControllerDelegate> delegate);
};

}  // namespace stock
