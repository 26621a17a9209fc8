#include "tarnwel/shop/TWLSellProductEditViewController.h"

#include "kit/core/Encoding.h"
#include "kit/device/DeviceServices.h"
#include "kit/gfx/ImageCodec.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/Gesture.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/UiContext.h"
#include "tarnwel/common/TWLToast.h"
#include "tarnwel/controls/TWLFormRows.h"
#include "tarnwel/controls/TWLMoneyTextField.h"
#include "tarnwel/controls/TWLPaymentGate.h"
#include "tarnwel/controls/TWLPaymentOutcome.h"
#include "kit/core/Runtime.h"
#include "tarnwel/service/ServiceContext.h"
#include "tarnwel/service/XRURLResponse.h"
#include "tarnwel/tools/TWLTool.h"

namespace tarnwel {

TWLSellProductEditViewController::TWLSellProductEditViewController() {
  setModuleName("Sell");
  setRightMenuText("保存");
  writes_.reload = [this] {
    if (writes_.waiting()) showWaitView("查询中");
    return lookUp_.start();
  };
  lookUp_.onLoaded = [this](const std::vector<TWLShopGoods>& goods) {
    if (writes_.waiting()) hideWaitView();
    // The whole list was read: the lists show it afresh when they show again (a write
    // found done there is then on them).
    TWLTool::saveProductListChanged(true);
    TWLTool::saveProductEditListChanged(true);
    writes_.listLoaded([&](const TWLKeptWrite& kept) { return twlGoodsListShows(goods, kept); });
  };
  lookUp_.onFailed = [this] {
    if (writes_.waiting()) hideWaitView();
    writes_.listFailed();
  };
}

void TWLSellProductEditViewController::viewDidLoad() {
  setTitleText(editMode_ == "0" ? "编辑商品" : "添加新商品");
  TWLBaseViewController::viewDidLoad();
  const double w = kit::UiContext::current().profile().size.width;
  view()->setBackgroundColor(kit::Color::rgb(240, 240, 240));

  productImageView_ = kit::ImageView::make({(w - 138) / 2, 69, 138, 138});
  productImageView_->setBackgroundColor(kit::Color::white());
  productImageView_->setBorderColor(kTWLFormGrey);
  productImageView_->setBorderWidth(0.5);
  productImageView_->setContentMode(kit::ContentMode::AspectFit);
  productImageView_->setUserInteractionEnabled(true);
  // The goods picture says nothing itself: the screen reader calls it by what it holds.
  productImageView_->setAccessibilityLabel("商品图片");
  auto weak = weakAs<TWLSellProductEditViewController>();
  productImageView_->addGestureRecognizer(kit::TapGesture::make([weak](kit::TapGesture&) {
    if (auto self = weak.lock()) self->pickProductPhoto();
  }));
  view()->addSubview(productImageView_);
  plusImageView_ = kit::ImageView::make({(138 - 27) / 2, (138 - 27) / 2, 27, 27}, "sell_product_add");
  plusImageView_->setHidden(isChange());
  productImageView_->addSubview(plusImageView_);
  if (isChange()) pictures_->load(productImageView_, product_->picture);

  const double top = productImageView_->frame().maxY() + 5;
  auto panel = kit::View::make({0, top, w, 91.5});
  panel->setBackgroundColor(kit::Color::white());
  view()->addSubview(panel);
  for (kit::Rect line : {kit::Rect{0, 0, w, 0.5}, kit::Rect{13, 45.5, w - 13, 0.5}, kit::Rect{0, 91, w, 0.5}}) {
    auto hairline = kit::View::make(line);
    hairline->setBackgroundColor(kTWLFormLightGrey);
    panel->addSubview(hairline);
  }
  productNameTextField_ = kit::TextField::make({13, 0.5, w - 13, 45});
  productNameTextField_->setPlaceholder("商品名称");
  productNameTextField_->setFont(kit::Font::named("ArialMT", 15));
  productNameTextField_->setTextColor(kTWLFormDarkGrey);
  productNameTextField_->setClearButtonMode(kit::ViewMode::WhileEditing);
  productNameTextField_->setReturnKeyKind(kit::ReturnKeyKind::Go);
  productNameTextField_->setDelegate(weakAs<kit::TextFieldDelegate>());
  if (isChange()) productNameTextField_->setText(product_->name);
  panel->addSubview(productNameTextField_);
  productPriceTextField_ = TWLMoneyTextField::make({13, 46, w - 13, 45});
  productPriceTextField_->setPlaceholder("商品价格（单价不超过" + std::to_string(kTWLMaxProductPriceFen / 100) + "元）");
  productPriceTextField_->setFont(kit::Font::named("ArialMT", 15));
  productPriceTextField_->setTextColor(kTWLFormDarkGrey);
  productPriceTextField_->setClearButtonMode(kit::ViewMode::WhileEditing);
  // The record's price text as it came, not one formatted again from fen.
  if (isChange()) productPriceTextField_->setText(product_->priceText);
  panel->addSubview(productPriceTextField_);
  // The two fields' keyboards come with the keyboard manager's toolbar over them.
  kit::setKeyboardToolbarEnabled(true);
}

void TWLSellProductEditViewController::pickProductPhoto() {
  productNameTextField_->resignFirstResponder();
  productPriceTextField_->resignFirstResponder();
  auto sheet = kit::ActionSheet::make("选取商品照片来源");
  auto weak = weakAs<TWLSellProductEditViewController>();
  sheet->addButton("拍照", kit::DialogButtonStyle::Default, [weak] {
    if (auto self = weak.lock()) self->openPicker(true);
  });
  sheet->addButton("从手机相册选择", kit::DialogButtonStyle::Default, [weak] {
    if (auto self = weak.lock()) self->openPicker(false);
  });
  sheet->addButton("取消", kit::DialogButtonStyle::Cancel);
  sheet->show();
}

void TWLSellProductEditViewController::openPicker(bool camera) {
  imagePicker_ = Lumetta::make();
  imagePicker_->setDelegate(weakAs<LumettaDelegate>());
  imagePicker_->cropper().cropSize = {300, 300};
  // Without the source nothing opens.
  if (camera)
    imagePicker_->showCameraImagePicker();
  else
    imagePicker_->showGalleryImagePicker();
}

void TWLSellProductEditViewController::imagePickerDidFinish(Lumetta&, const kit::Image& image) {
  if (image.isEmpty()) return;
  selectedImage_ = TWLTool::resizeImage(image, 138 * 2);
  productImageView_->setImage(kit::ImageRef(*selectedImage_, ""));
  plusImageView_->setHidden(true);
  productPhotoChanged_ = true;
}

bool TWLSellProductEditViewController::textFieldShouldReturn(kit::TextField&) {
  save();
  return true;
}

void TWLSellProductEditViewController::save() {
  // One save at a time: a second tap while one is under way would add the goods twice.
  if (saving_) return;
  const std::string name = productNameTextField_->text();
  const int64_t fen = productPriceTextField_->money();
  if (name.empty()) {
    showToast("请输入商品名称！");
    return;
  }
  if (fen < kTWLMinProductPriceFen) {
    showToast("商品价格至少为0.1元！");
    return;
  }
  if (fen > kTWLMaxProductPriceFen) {
    showToast("商品价格超过限额！");
    return;
  }
  if (!isChange() && !selectedImage_) {
    showToast("请上传商品图片！");
    return;
  }
  Fields fields{{"application", isChange() ? "UpdateGood" : "SaveGood"}};
  if (productPhotoChanged_ && selectedImage_) {
    const kit::Bytes jpeg = kit::encodeJpeg(*selectedImage_, 0.1);
    const std::string_view bytes(reinterpret_cast<const char*>(jpeg.data()), jpeg.size());
    fields.set("goodPic", kit::base64Encode(bytes));
    fields.set("imgSign", kit::md5HexUpper(bytes));
  } else {
    // A change keeping its picture.
    fields.set("goodPic", "goodPic");
    fields.set("imgSign", ServiceContext::current().payment().unchangedPictureDigest);
  }
  fields.set("goodName", name);
  fields.set("price", twlShopYuan(fen));
  fields.set("goodStatus", "1");
  if (isChange()) fields.set("goodId", product_->goodId);
  const std::string signature = twlGoodsSignature(name, fen);
  const std::string item = isChange() ? twlGoodsChangeItem(product_->goodId) : twlGoodsAddItem(signature);
  // While an earlier write of the goods list is not known (a save held on its way, here
  // or on another editor, before a restart too), the whole list is looked up first and
  // what became of it told; this save goes only once nothing is open and the same goods
  // was not found saved already.
  auto self = std::static_pointer_cast<TWLSellProductEditViewController>(shared_from_this());
  writes_.before(
      [self, fields, item, signature] {
        if (self->saving_) return;
        self->saving_ = true;
        self->sendingItem_ = item;
        TWLKeptWrites::sending(kTWLGoodsList, item, self->isChange() ? "change" : "save", signature);
        self->showWaitView(self->isChange() ? "修改中" : "保存中");
        // The request leaves a second later and goes even when the screen is left meanwhile.
        self->sendTimer_ = kit::after(kit::seconds(1), [self, fields] {
          self->sendTimer_.reset();
          // Not sent (no network, which the request front has said): "保存" works again.
          if (!(self->isChange() ? self->interface().updateGood(fields) : self->interface().addGood(fields))) {
            self->saving_ = false;
            TWLKeptWrites::settled(kTWLGoodsList, std::exchange(self->sendingItem_, std::string()));
          }
        });
      },
      item, twlTellWriteHeld);
}

namespace {
// "%s": the time until which the save may still be carried out.
constexpr const char* kTWLGoodsSaveUnknownText = "新增商品结果未知，它仍可能在%s前完成，请勿重复添加，请在商品列表中查看";
constexpr const char* kTWLGoodsChangeUnknownText = "修改商品结果未知，它仍可能在%s前完成，请勿重复修改，请在商品列表中查看";
}  // namespace

void TWLSellProductEditViewController::twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) {
  if (purpose != "SaveGood" && purpose != "UpdateGood") return;
  saving_ = false;
  const std::string item = std::exchange(sendingItem_, std::string());
  const std::optional<TWLKeptWrite> kept = TWLKeptWrites::find(kTWLGoodsList, item);
  // Read (taken or refused): final. Lost: kept as not known until the list shows it or
  // it can no longer arrive.
  if (!twlReplyLost(reply)) TWLKeptWrites::settled(kTWLGoodsList, item);
  if (!respOK() && !twlReplyLost(reply)) {
    showToast((purpose == "SaveGood" ? "新增商品失败！" : "修改商品失败！") + respDesc());
    return;
  }
  // No answer: the goods may have been saved, so it is not told as failed. Nor may the
  // editor stay to send it again blind, which would add a second copy: a second later,
  // the words read, it goes back to the list, as after a save, and the lists, asked for
  // again as they show, show whether it was taken. Meanwhile "保存" sends nothing.
  const bool known = respOK();
  TWLTool::saveProductListChanged(true);
  TWLTool::saveProductEditListChanged(true);
  if (purpose == "UpdateGood") {
    if (auto list = productListDelegate_.lock()) list->refetchListWithUpdatedProduct();
  }
  if (known) {
    leave();
    return;
  }
  saving_ = true;
  const char* unknown = purpose == "SaveGood" ? kTWLGoodsSaveUnknownText : kTWLGoodsChangeUnknownText;
  showToast(kept ? TWLKeptWrites::untilText(unknown, *kept) : TWLPaymentGate::untilText(unknown, kit::Runtime::current().now()));
  leaveTimer_ = kit::Timer::singleShot<TWLSellProductEditViewController>(
      kit::seconds(1.0), weakAs<TWLSellProductEditViewController>(),
      [](TWLSellProductEditViewController& self) { self.leave(); });
}

void TWLSellProductEditViewController::leave() {
  // Only this screen: the person may have left it before the delayed return.
  auto stack = navigationStack();
  if (stack && stack->topScreen().get() == this) stack->pop(false);
}

bool TWLSellProductEditViewController::twlRequestNotSent(const std::string& purpose, const std::string& why) {
  if (purpose != "SaveGood" && purpose != "UpdateGood") return false;
  saving_ = false;
  TWLKeptWrites::settled(kTWLGoodsList, std::exchange(sendingItem_, std::string()));
  hideWaitView();
  // Without a network the request front has shown its own alert, which says it all. A
  // save held for a login the person left is told by nobody else: it says it was not
  // saved, and why.
  if (why != kTWLRequestNotSentOffline)
    showToast((purpose == "SaveGood" ? "新增商品失败！" : "修改商品失败！") + why);
  return true;
}

}  // namespace tarnwel
