#pragma once
// The goods editor: a new goods item for the own shop ("SaveGood", editMode "1") or a
// change of one ("UpdateGood", editMode "0"): picture (camera or album, cropped to
// 300 x 300 and scaled to 276), name and unit price (0.10 to 20000.00 yuan). The
// picture goes as JPEG at quality 0.1 in Base64 with its upper-case MD5; a change that
// keeps its picture sends the marker "goodPic" with the service's agreed digest. A save
// whose reply is lost is kept as not known (TWLKeptWrites, list "goods") and told so
// with the time until which it may still be carried out; a second later the editor goes
// back to the list. While a write of the goods list is not known, a save looks the whole
// list up first (every page) and goes only once nothing is open and the same goods was
// not found saved already; otherwise the person is told and nothing goes.
#include "kit/gfx/Image.h"
#include "kit/core/Timer.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/TextField.h"
#include "tarnwel/controls/Lumetta.h"
#include "tarnwel/screen/TWLBaseViewController.h"
#include "tarnwel/service/Fields.h"
#include "tarnwel/shop/TWLGoodsWrites.h"
#include "tarnwel/shop/TWLSellGoodsViews.h"
#include "tarnwel/shop/TWLShopBag.h"

#include <optional>

namespace tarnwel {

class TWLMoneyTextField;

// The list told about a successful change.
class TWLSellProductListDelegate {
public:
  virtual ~TWLSellProductListDelegate() = default;
  virtual void refetchListWithUpdatedProduct() = 0;
};

class TWLSellProductEditViewController final : public TWLBaseViewController,
                                               public kit::TextFieldDelegate,
                                               public LumettaDelegate {
public:
  TWLSellProductEditViewController();

  const std::string& editMode() const { return editMode_; }
  void setEditMode(std::string mode) { editMode_ = std::move(mode); }
  void setProduct(TWLShopGoods goods) { product_ = std::move(goods); }
  void setProductListDelegate(std::weak_ptr<TWLSellProductListDelegate> delegate) {
    productListDelegate_ = std::move(delegate);
  }
  bool productPhotoChanged() const { return productPhotoChanged_; }
  const std::optional<kit::Image>& selectedImage() const { return selectedImage_; }
  const std::shared_ptr<kit::ImageView>& productImageView() const { return productImageView_; }
  const std::shared_ptr<kit::TextField>& productNameTextField() const { return productNameTextField_; }
  const std::shared_ptr<TWLMoneyTextField>& productPriceTextField() const { return productPriceTextField_; }

  void pickProductPhoto();
  void rightMenuClicked() override { save(); }
  // The checks, in order, then the request a second later.
  void save();

  bool textFieldShouldReturn(kit::TextField&) override;
  void imagePickerDidFinish(Lumetta& picker, const kit::Image& image) override;
  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;
  // A save that did not go out (no network, or held for a login the person left):
  // nothing was saved, 保存 works again.
  bool twlRequestNotSent(const std::string& purpose, const std::string& why) override;

protected:
  void viewDidLoad() override;

private:
  // A change needs the goods item: "0" without one (no opener does that) would send a
  // change without a goods id, so it saves as an addition.
  bool isChange() const { return editMode_ == "0" && product_.has_value(); }
  void openPicker(bool camera);
  // Back to the list that opened the editor.
  void leave();

  std::string editMode_ = "1";
  std::optional<TWLShopGoods> product_;
  std::weak_ptr<TWLSellProductListDelegate> productListDelegate_;
  std::optional<kit::Image> selectedImage_;
  bool productPhotoChanged_ = false;
  bool saving_ = false;
  std::shared_ptr<kit::ImageView> productImageView_, plusImageView_;
  std::shared_ptr<kit::TextField> productNameTextField_;
  std::shared_ptr<TWLMoneyTextField> productPriceTextField_;
  std::shared_ptr<Lumetta> imagePicker_;
  std::shared_ptr<TWLShopPictureLoader> pictures_ = TWLShopPictureLoader::make();
  std::shared_ptr<kit::Timer> sendTimer_;
  std::shared_ptr<kit::Timer> leaveTimer_;
  // The goods list's kept writes, and the look-up that reads the whole list for them.
  TWLListWrites writes_{kTWLGoodsList};
  TWLGoodsLookUp lookUp_;
  // The kept item of the save on its way.
  std::string sendingItem_;
};

}  // namespace tarnwel
