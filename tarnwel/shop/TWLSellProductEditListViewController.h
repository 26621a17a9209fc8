#pragma once
// The own shop's goods management: the add tile first, then an edit tile per goods
// item with its remove and edit marks. Goods are added and changed in the goods editor
// and deleted here ("DeleteGood", after the delete sheet). A deletion whose answer is lost
// is kept as not known (TWLKeptWrites, list "goods"): the whole list is read, page after
// page, and the person told what it shows, or that it proves nothing yet and until when;
// the listing is asked afresh. Coming back after a change reloads every page of the
// listing from offset 1 (the name search kept); after an addition the whole shop is
// listed again. A reload keeps the goods shown until its first page has come; one that
// does not come leaves them, and is asked again when the screen shows again or the
// service answers a look-up.
#include "tarnwel/controls/TWLPaymentOutcome.h"
#include "tarnwel/shop/TWLGoodsWrites.h"
#include "tarnwel/shop/TWLSellBaseProductListViewController.h"
#include "tarnwel/shop/TWLSellProductEditViewController.h"

namespace tarnwel {

class TWLSellProductEditListViewController final : public TWLSellBaseProductListViewController,
                                                   public TWLSellProductEditDelegate,
                                                   public TWLSellProductListDelegate {
public:
  TWLSellProductEditListViewController();

  void setProductList(std::vector<TWLShopGoods> goods) { productList_ = std::move(goods); }
  void setAllProductsShown(bool shown) { allProductsShown_ = shown; }
  bool isSearch() const { return isSearch_; }
  void setIsSearch(bool search) { isSearch_ = search; }
  const std::string& searchText() const { return searchText_; }
  void setSearchText(std::string text) { searchText_ = std::move(text); }
  const std::string& selectedProductId() const { return selectedProductId_; }
  bool productUpdated() const { return productUpdated_; }

  void rightMenuClicked() override;
  void didSelectProductByProductId(const std::string& goodId, const std::string& mode) override;
  void refetchListWithUpdatedProduct() override { productUpdated_ = true; }

  std::shared_ptr<kit::TableCell> cellForRow(kit::TableView&, kit::IndexPath path) override;
  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;

protected:
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  bool sendPage(int offset, const std::string& filter) override;
  bool showsUnpricedGoods() const override { return true; }
  int tileCount() const override { return static_cast<int>(bag_.goods().size()) + 1; }

private:
  void deleteSelected();
  // The listing from its first page again, with its filter.
  void reloadListing();

  std::vector<TWLShopGoods> productList_;
  bool isSearch_ = false;
  std::string searchText_;
  std::string selectedProductId_;
  bool productUpdated_ = false;
  bool loaded_ = false;
  // A deletion whose answer was lost, told once the whole list was read (lookUp_).
  TWLDeletionInDoubt deletion_{TWLDeletionInDoubt::kGoods};
  TWLGoodsLookUp lookUp_;
};

}  // namespace tarnwel
