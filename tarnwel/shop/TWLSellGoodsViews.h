#pragma once
// The shop's goods grid pieces: the picture loader with its cache, the goods tile with
// its quantity strip (TWLSellProductView), the edit tile with its remove and edit marks
// (TWLSellProductEditView) and the grid row of two tiles (TWLSellViewCell).
//
// Tiles only show and report; their owner decides. A tile carries its goods id as the
// text the service sent and changes what it shows only once its owner accepted.
#include "kit/gfx/Image.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableCell.h"

#include <map>
#include <memory>
#include <set>
#include <string>

namespace kit {
class HttpClient;
}

namespace tarnwel {

// Goods pictures by address: a view shows its placeholder ("common_loading" unless
// another is named) until its picture arrives, and keeps it when the picture cannot be
// had; pictures fetched once are kept for the loader's life. A view that asked for
// another address meanwhile keeps what it asked for.
class TWLShopPictureLoader final : public std::enable_shared_from_this<TWLShopPictureLoader> {
public:
  static std::shared_ptr<TWLShopPictureLoader> make() { return std::make_shared<TWLShopPictureLoader>(); }
  TWLShopPictureLoader();
  ~TWLShopPictureLoader();
  static constexpr const char* kLoadingPicture = "common_loading";
  void load(const std::shared_ptr<kit::ImageView>& view, const std::string& address,
            const std::string& placeholder = kLoadingPicture);
  size_t cachedCount() const { return cache_.size(); }

private:
  std::unique_ptr<kit::HttpClient> client_;
  std::map<std::string, kit::Image> cache_;
  std::set<std::string> fetching_;
  std::map<kit::ImageView*, std::pair<std::weak_ptr<kit::ImageView>, std::string>> asked_;
};

class TWLSellProductDelegate {
public:
  virtual ~TWLSellProductDelegate() = default;
  // The quantity went up ("1") or down ("2") by one; true when the owner took it.
  virtual bool didSelectProductByProductId(const std::string& goodId, int quantity, const std::string& mode) = 0;
  // May one more piece go in now? The owner tells the user why not.
  virtual bool productWillSelected(const std::string& goodId) = 0;
};

class TWLSellProductEditDelegate {
public:
  virtual ~TWLSellProductEditDelegate() = default;
  // "1" the add tile, "0" the edit mark, "2" the remove mark.
  virtual void didSelectProductByProductId(const std::string& goodId, const std::string& mode) = 0;
};

class TWLSellProductView final : public kit::View {
public:
  explicit TWLSellProductView(kit::Rect frame);
  static std::shared_ptr<TWLSellProductView> make(kit::Rect frame) { return std::make_shared<TWLSellProductView>(frame); }

  const std::shared_ptr<kit::ImageView>& productImageView() const { return productImageView_; }
  const std::shared_ptr<kit::Label>& productNameLabel() const { return productNameLabel_; }
  const std::shared_ptr<kit::Label>& productQuantityLabel() const { return productQuantityLabel_; }
  const std::shared_ptr<kit::Label>& productPriceLabel() const { return productPriceLabel_; }
  const std::shared_ptr<kit::View>& rightImageBottomView() const { return rightImageBottomView_; }
  const std::shared_ptr<kit::ImageView>& rightMinusImageView() const { return rightMinusImageView_; }
  const std::shared_ptr<kit::ImageView>& rightPlusImageView() const { return rightPlusImageView_; }
  void setDelegate(std::weak_ptr<TWLSellProductDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::string& goodId() const { return goodId_; }
  void setGoodId(std::string id) { goodId_ = std::move(id); }

  // Shows the quantity strip with the quantity, or hides it at 0.
  void setQuantity(int quantity);
  void showEditMenu();
  void hideEditMenu();
  // A tap on the picture (or the plus mark): one more, when the owner agrees; a copy of
  // the picture then flies into the bag.
  void selectProduct();
  // A tap at a point of the picture: on the shown strip only the plus mark counts.
  void pictureTapped(kit::Point point);
  // The copy of the picture on its way into the bag, until it arrives.
  std::shared_ptr<kit::ImageView> flyingImageView() const { return flyingImageView_.lock(); }
  // A tap on the minus mark: one less, when the owner agrees.
  void reduceProductQuantity();

private:
  int quantity() const;
  void flyIntoTheBag();
  std::weak_ptr<kit::ImageView> flyingImageView_;
  std::shared_ptr<kit::ImageView> productImageView_;
  std::shared_ptr<kit::Label> productNameLabel_, productQuantityLabel_, productPriceLabel_;
  std::shared_ptr<kit::View> rightImageBottomView_;
  std::shared_ptr<kit::ImageView> rightMinusImageView_, rightPlusImageView_;
  std::weak_ptr<TWLSellProductDelegate> delegate_;
  std::string goodId_;
};

class TWLSellProductEditView final : public kit::View {
public:
  explicit TWLSellProductEditView(kit::Rect frame);
  static std::shared_ptr<TWLSellProductEditView> make(kit::Rect frame) {
    return std::make_shared<TWLSellProductEditView>(frame);
  }

  bool cellForAddProduct() const { return cellForAddProduct_; }
  void setCellForAddProduct(bool add) { cellForAddProduct_ = add; }
  const std::shared_ptr<kit::ImageView>& productImageView() const { return productImageView_; }
  const std::shared_ptr<kit::Label>& productNameLabel() const { return productNameLabel_; }
  const std::shared_ptr<kit::Label>& productPriceLabel() const { return productPriceLabel_; }
  const std::shared_ptr<kit::View>& rightImageBottomView() const { return rightImageBottomView_; }
  const std::shared_ptr<kit::ImageView>& rightMinusImageView() const { return rightMinusImageView_; }
  const std::shared_ptr<kit::ImageView>& rightPlusImageView() const { return rightPlusImageView_; }
  void setDelegate(std::weak_ptr<TWLSellProductEditDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::string& goodId() const { return goodId_; }
  void setGoodId(std::string id) { goodId_ = std::move(id); }

  void showEditMenu();
  void hideEditMenu();
  void selectProduct();
  void removeProduct();
  void upateProduct();

private:
  bool cellForAddProduct_ = false;
  std::shared_ptr<kit::ImageView> productImageView_;
  std::shared_ptr<kit::Label> productNameLabel_, productPriceLabel_;
  std::shared_ptr<kit::View> rightImageBottomView_;
  std::shared_ptr<kit::ImageView> rightMinusImageView_, rightPlusImageView_;
  std::weak_ptr<TWLSellProductEditDelegate> delegate_;
  std::string goodId_;
};

// The payment bar along the bottom of a goods grid: 49.5 high, white at alpha 0.95 with a
// hairline along its top; the shopping bag at the left holding the count of pieces, the
// total in the middle and "结账" at the right. Its owner adds the bag's clearing mark and
// what the bag and the button do.
struct TWLSellPaymentBar {
  std::shared_ptr<kit::View> view;
  std::shared_ptr<kit::ImageView> shoppingbag;
  std::shared_ptr<kit::Label> quantityLabel;
  std::shared_ptr<kit::Label> totalLabel;
  std::shared_ptr<kit::Button> payButton;
};
// The count stands at countFrame inside the bag; the total reads total.
TWLSellPaymentBar twlSellPaymentBar(kit::Size screen, kit::Rect countFrame, const std::string& total);

// One grid row: two goods tiles (type 0) or two edit tiles (any other type).
class TWLSellViewCell final : public kit::TableCell {
public:
  static constexpr double kTileWidth = 138;
  static constexpr double kTileHeight = 180;
  explicit TWLSellViewCell(int type = 0);
  static std::shared_ptr<TWLSellViewCell> make(int type = 0) { return std::make_shared<TWLSellViewCell>(type); }

  const std::shared_ptr<kit::View>& leftProductView() const { return left_; }
  const std::shared_ptr<kit::View>& rightProductView() const { return right_; }

private:
  std::shared_ptr<kit::View> left_, right_;
};

}  // namespace tarnwel
