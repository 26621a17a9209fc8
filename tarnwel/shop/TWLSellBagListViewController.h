#pragma once
// The goods lists with a bag: the own shop (TWLSellProductListViewController) and
// another shop found by its id (TWLSellSearchProductListViewController). Both page
// through the shop's goods, search them by name (the search bar appears when the grid
// is pulled down), keep a bag of at most 5 kinds worth at most 999999.99 yuan in the
// payment bar and hand the bag to the checkout.
#include "kit/ui/Button.h"
#include "kit/ui/SearchBar.h"
#include "tarnwel/shop/TWLSellBaseProductListViewController.h"

namespace tarnwel {

class TWLSellBagListViewController : public TWLSellBaseProductListViewController,
                                     public TWLSellProductDelegate,
                                     public kit::SearchBarDelegate {
public:
  const std::shared_ptr<kit::SearchBar>& searchBar() const { return searchBar_; }
  const std::shared_ptr<kit::View>& searchCoverView() const { return searchCoverView_; }
  const std::shared_ptr<kit::View>& paymentMenuView() const { return paymentMenuView_; }
  const std::shared_ptr<kit::Label>& quantityLabel() const { return quantityLabel_; }
  const std::shared_ptr<kit::Label>& totalLabel() const { return totalLabel_; }
  const std::shared_ptr<kit::ImageView>& shoppingbagClearImageView() const { return shoppingbagClearImageView_; }
  const std::shared_ptr<kit::Button>& payButton() const { return payButton_; }
  bool isSearch() const { return isSearch_; }
  // The shop the checkout pays.
  virtual std::string shopId() const = 0;

  void clearShoppingbag();
  void pay();

  std::shared_ptr<kit::TableCell> cellForRow(kit::TableView&, kit::IndexPath path) override;
  void scrollViewDidScroll(kit::ScrollView& scrollView) override;

  bool didSelectProductByProductId(const std::string& goodId, int quantity, const std::string& mode) override;
  bool productWillSelected(const std::string& goodId) override;

  bool searchBarShouldBeginEditing(kit::SearchBar&) override;
  void searchBarDidEndEditing(kit::SearchBar&) override { hideSearchCoverView(); }
  void searchBarSearchButtonClicked(kit::SearchBar&) override;
  void searchBarCancelButtonClicked(kit::SearchBar&) override;
  void hideSearchCoverView();

  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;

protected:
  TWLSellBagListViewController() = default;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // Empties the bag's labels (not the choice itself).
  void resetProductList();
  void refreshBag();
  // The whole shop again from offset 1, the bag and the search dropped.
  void reloadFromStart();
  // These lists are asked again only after a change of the seller's goods, and they
  // sell what they show: goods kept from before could be put in the bag and paid at a
  // price since changed, so the goods go as the list is asked again.
  bool keepsGoodsWhenAskedAgain() const override { return false; }
  virtual bool isListCode(const std::string& purpose) const = 0;
  // What a successful page that leaves the list empty shows.
  virtual void showEmpty() = 0;
  virtual void showListed() {}
  // The failure toast of a list request.
  virtual std::string failureText(const std::string& purpose) const = 0;

  bool isSearch_ = false;

private:
  void addPaymentMenu();

  std::shared_ptr<kit::SearchBar> searchBar_;
  std::shared_ptr<kit::View> searchCoverView_;
  std::shared_ptr<kit::View> paymentMenuView_;
  std::shared_ptr<kit::Label> quantityLabel_;
  std::shared_ptr<kit::Label> totalLabel_;
  std::shared_ptr<kit::ImageView> shoppingbagClearImageView_;
  std::shared_ptr<kit::ImageView> shoppingbag_;
  std::shared_ptr<kit::Button> payButton_;
};

class TWLSellProductListViewController final : public TWLSellBagListViewController {
public:
  TWLSellProductListViewController() = default;
  std::string shopId() const override;
  void rightMenuClicked() override;

protected:
  void viewDidLoad() override;
  bool sendPage(int offset, const std::string& filter) override;
  bool isListCode(const std::string& purpose) const override {
    return purpose == "GetGoodsList" || purpose == "SelectGoodLikeName";
  }
  void showEmpty() override;
  void showListed() override;
  std::string failureText(const std::string& purpose) const override {
    return purpose == "GetGoodsList" ? "获取商品列表失败！" : "查询商品失败！";
  }
};

class TWLSellSearchProductListViewController final : public TWLSellBagListViewController {
public:
  TWLSellSearchProductListViewController() = default;
  const std::string& shopID() const { return shopID_; }
  void setShopID(std::string id) { shopID_ = std::move(id); }
  std::string shopId() const override { return shopID_; }

protected:
  void viewDidLoad() override;
  bool sendPage(int offset, const std::string& filter) override;
  bool isListCode(const std::string& purpose) const override { return purpose == "SelectShopInfo"; }
  void showEmpty() override;
  std::string failureText(const std::string&) const override { return "获取商品列表失败！"; }

private:
  std::string shopID_;
};

}  // namespace tarnwel
