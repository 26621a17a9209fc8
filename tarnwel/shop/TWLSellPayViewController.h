#pragma once
// The shop's checkout: the chosen goods as rows (selection mark, picture, name, article
// number, minus, quantity, plus, price), the quantity and total of the selected rows,
// and "确认支付", which asks the payment service for the goods order ("RequestOrder" of
// the shop merchant, paid by card with the cardholder's signature) and opens the order
// confirmation. Totals are exact sums in fen; the panel and its button stay on screen
// whatever the number of rows.
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"
#include "tarnwel/screen/TWLBaseViewController.h"
#include "tarnwel/shop/TWLSellGoodsViews.h"
#include "tarnwel/shop/TWLShopBag.h"

namespace tarnwel {

class TWLCompletionButton;

// One checkout row; its taps go to the checkout, which decides and rebuilds the row.
class TWLSellPayCell final : public kit::TableCell {
public:
  static constexpr double kHeight = 89;
  TWLSellPayCell();
  static std::shared_ptr<TWLSellPayCell> make() { return std::make_shared<TWLSellPayCell>(); }

  const std::shared_ptr<kit::ImageView>& productSelectedImageView() const { return mark_; }
  const std::shared_ptr<kit::ImageView>& productImageView() const { return picture_; }
  const std::shared_ptr<kit::Label>& productNameLabel() const { return name_; }
  const std::shared_ptr<kit::Label>& productArticleNumberLabel() const { return article_; }
  const std::shared_ptr<kit::ImageView>& minusImageView() const { return minus_; }
  const std::shared_ptr<kit::Label>& productQuantityLabel() const { return quantity_; }
  const std::shared_ptr<kit::ImageView>& plusImageView() const { return plus_; }
  const std::shared_ptr<kit::Label>& productPriceLabel() const { return price_; }
  const std::shared_ptr<kit::View>& separationLineView() const { return line_; }

  // Taps: the mark, the minus and the plus.
  std::function<void()> onSelect, onMinus, onPlus;

private:
  std::shared_ptr<kit::ImageView> mark_, picture_, minus_, plus_;
  std::shared_ptr<kit::Label> name_, article_, quantity_, price_;
  std::shared_ptr<kit::View> line_;
};

class TWLSellPayViewController final : public TWLBaseViewController,
                                       public kit::TableDataSource,
                                       public kit::TableDelegate {
public:
  TWLSellPayViewController();

  const std::string& shopID() const { return shopID_; }
  void setShopID(std::string id) { shopID_ = std::move(id); }
  // The chosen goods with their quantities, in list order.
  void setChosen(const std::vector<std::pair<TWLShopGoods, int>>& chosen) { checkout_ = TWLShopCheckout(chosen); }
  const TWLShopCheckout& checkout() const { return checkout_; }
  // The list's picture loader, whose pictures are here already.
  void setPictureLoader(std::shared_ptr<TWLShopPictureLoader> loader) {
    if (loader) pictures_ = std::move(loader);
  }

  const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<kit::Label>& quantityTitleLabel() const { return quantityTitleLabel_; }
  const std::shared_ptr<kit::Label>& quantityLabel() const { return quantityLabel_; }
  const std::shared_ptr<kit::Label>& totalTitleLabel() const { return totalTitleLabel_; }
  const std::shared_ptr<kit::Label>& totalLabel() const { return totalLabel_; }
  const std::shared_ptr<TWLCompletionButton>& nextStepButton() const { return nextStepButton_; }
  const std::shared_ptr<kit::View>& contentView() const { return contentView_; }
  bool infomationCompleted() const { return checkout_.completed(); }

  // The row's taps.
  void selectProduct(size_t row);
  void increaseProductQuantity(size_t row);
  void reduceProductQuantity(size_t row);
  // "确认支付".
  void nextStep();

  int numberOfRows(kit::TableView&, int) override { return static_cast<int>(checkout_.rows().size()); }
  std::shared_ptr<kit::TableCell> cellForRow(kit::TableView&, kit::IndexPath path) override;
  // The rows only list the goods checked out: selecting one opens nothing.
  bool canSelectRow(kit::TableView&, kit::IndexPath) override { return false; }
  double heightForRow(kit::TableView&, kit::IndexPath) override { return TWLSellPayCell::kHeight; }
  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;

protected:
  void viewDidLoad() override;

private:
  void productChanged();
  void layoutPanel();
  void layoutFigures();

  std::string shopID_;
  TWLShopCheckout checkout_;
  std::string orderRemark_;
  std::shared_ptr<TWLShopPictureLoader> pictures_ = TWLShopPictureLoader::make();
  std::shared_ptr<kit::TableView> tableView_;
  std::shared_ptr<kit::View> contentView_;
  std::shared_ptr<kit::Label> quantityTitleLabel_, quantityLabel_, totalTitleLabel_, totalLabel_;
  std::shared_ptr<TWLCompletionButton> nextStepButton_;
};

}  // namespace tarnwel
