/*
 * Shows a paid order as a filled-in slip and can save that slip as a picture. Loading the view
 * builds a scroll view holding the form picture, a transparent panel of value labels and the
 * signature area. The transaction, signature and type must therefore be set before the view loads.
 * A signature address starts a download whose bytes are decoded on a global queue and shown from
 * the main thread, while a picture already in memory is set at once. Work that may finish late
 * holds the screen weakly, so leaving the receipt drops the result.
 */
#include "tarnwel/payment/TWLCollectionSignedPurchaseViewController.h"

#include "kit/core/Runtime.h"
#include "kit/device/DeviceServices.h"
#include "kit/gfx/CairoCanvas.h"
#include "kit/gfx/ImageCodec.h"
#include "kit/net/HttpClient.h"
#include "kit/testing/ScreenDump.h"
#include "kit/ui/Button.h"
#include "kit/ui/Gesture.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/UiContext.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/common/TWLToast.h"
#include "tarnwel/payment/TWLCollectionLocationViewController.h"
#include "tarnwel/screen/TWLScreenRegistry.h"
#include "tarnwel/service/ServiceContext.h"

#include <cmath>

namespace tarnwel {

namespace {

constexpr kit::Color kValueColour = kit::Color::rgb(51, 157, 255);

// Where each value stands on the slip form: its centre in the panel and its size.
struct SlipRow {
  // A pointer to member, so that one loop can read a different string of the transaction for each
  // row.
  std::string TWLModelTransaction::*field;
  bool amount;  // shown as "RMB:<amount>"
  double x, y, fontSize;
};

// Row order is also the order of valueLabels_. Coordinates are label centres inside the 209 by 277
// panel, not corners: the first row, centred at 128.5, 15 with a 129 by 17 label, starts at 64,
// 6.5. Moving the panel or changing the label size shifts the text against the printed form.
const SlipRow kSlipRows[] = {
    {&TWLModelTransaction::hostMerchantName, false, 128.5, 15, 14},
    {&TWLModelTransaction::acqMerchantId, false, 124.5, 35, 10},
    {&TWLModelTransaction::acqTermId, false, 124.5, 52, 10},
    {&TWLModelTransaction::account, false, 98.5, 75, 10},
    {&TWLModelTransaction::bankName, false, 100.5, 95, 10},
    {&TWLModelTransaction::acqBranchName, false, 189.5, 94, 10},
    {&TWLModelTransaction::tradeType, false, 100.5, 112, 10},
    {&TWLModelTransaction::valid, false, 189.5, 112, 10},
    {&TWLModelTransaction::batchNo, false, 100.5, 135, 10},
    {&TWLModelTransaction::hostLogNo, false, 189.5, 135, 10},
    {&TWLModelTransaction::hostAuthCode, false, 100.5, 155, 10},
    {&TWLModelTransaction::operatorNum, false, 189.5, 155, 10},
    {&TWLModelTransaction::date, false, 100.5, 180, 10},
    {&TWLModelTransaction::orderId, false, 100.5, 200, 10},
    {&TWLModelTransaction::hostRefNo, false, 100.5, 218, 10},
    {&TWLModelTransaction::amount, true, 100.5, 238, 10},
    {&TWLModelTransaction::amount, true, 100.5, 255, 14},
};

}  // namespace

TWLCollectionSignedPurchaseViewController::TWLCollectionSignedPurchaseViewController() {
  setModuleName("Collection");
  setTitleText("电子收据");
}

// Defined here, where HttpClient is a complete type; the header only forward-declares it, and the
// unique_ptr member needs the full type to delete it.
TWLCollectionSignedPurchaseViewController::~TWLCollectionSignedPurchaseViewController() = default;

void TWLCollectionSignedPurchaseViewController::viewDidLoad() {
  TWLCollectionBaseSignedPurchaseViewController::viewDidLoad();
  const double w = screenWidth();
  auto weak = weakAs<TWLCollectionSignedPurchaseViewController>();

  // Type "1" gets no map icon, and mapIconView_ then stays null.
  if (signedPurchaseType() != "1") {
    auto icon = kit::ImageView::make({w - 45, 29.5, 25, 25}, "collection_map");
    icon->setUserInteractionEnabled(true);
    // The screen owns the icon and the icon owns this gesture, so a strong capture would form a
    // cycle and keep the screen alive.
    icon->addGestureRecognizer(kit::TapGesture::make([weak](kit::TapGesture&) {
      if (auto self = weak.lock()) self->showLocation();
    }));
    mapIconView_ = icon;
    view()->addSubview(icon);
  }

  buildSlip();

  // After a payment the receipt is left only through its buttons.
  if (showBottomMenu() && backButton()) backButton()->setHidden(true);
  if (!icTransactionCompletedMessage_.empty()) showToast(*view(), icTransactionCompletedMessage_);
}

void TWLCollectionSignedPurchaseViewController::viewWillAppear(bool animated) {
  TWLCollectionBaseSignedPurchaseViewController::viewWillAppear(animated);
  // Tests whether a value is stored, not what it is: a first appearance without animation stores
  // false, and a later animated return does not overwrite it.
  if (!openedAnimated_) openedAnimated_ = animated;
}

void TWLCollectionSignedPurchaseViewController::buildSlip() {
  const double w = screenWidth();
  const double top = TWLCommon::navigationBarBottom();
  // With the bottom buttons shown, 58 more points are left free below the slip. On a screen 568
  // high that gives 568 - 64 - 58 = 446, against 504 without them.
  const double height = screenHeight() - 64 - (showBottomMenu() ? 58 : 0);
  scrollView_ = kit::ScrollView::make({0, top, w, height});
  // 435 is the form picture's top margin of 10 plus its height of 425. renderScrollViewToImage
  // takes the size of the saved picture from here, so the value must cover everything drawn on the
  // slip.
  scrollView_->setContentSize({view()->bounds().width(), 435});
  view()->addSubview(scrollView_);

  scrollView_->addSubview(kit::ImageView::make({(w - 289) / 2, 10, 289, 425}, "collection_signedpurchase"));
  // Centred like the form picture, so the two stay aligned at any width: at 320 the form starts at
  // x 15.5 and the panel at 55.5, 40 points in and 40 down from the form's corner.
  auto panel = kit::View::make({(w - 209) / 2, 50, 209, 277});
  panel->setBackgroundColor(kit::Color::clear());
  scrollView_->addSubview(panel);

  valueLabels_.clear();
  for (const SlipRow& row : kSlipRows) {
    const std::string& value = transaction_.*row.field;
    auto label = kit::Label::make({0, 0, 129, 17}, row.amount ? "RMB:" + value : value);
    label->setCenter({row.x, row.y});
    label->setTextColor(kValueColour);
    label->setBackgroundColor(kit::Color::clear());
    label->setFont(kit::Font::named("Arial-BoldMT", row.fontSize));
    panel->addSubview(label);
    valueLabels_.push_back(std::move(label));
  }

  signImageView_ = kit::ImageView::make({0, 0, 200, 30});
  signImageView_->setBackgroundColor(kit::Color::clear());
  // Centred at 335 and 30 high, the area spans 320 to 350 in panel coordinates, below the panel's
  // own height of 277. It shows only as long as the panel does not clip its subviews.
  signImageView_->setCenter({99.5, 335});
  panel->addSubview(signImageView_);
  if (!signImageUrl_.empty()) {
    fetchSignature();
  } else if (signImage_) {
    signImageView_->setImage(kit::ImageRef(*signImage_));
  }
}

void TWLCollectionSignedPurchaseViewController::fetchSignature() {
  // The stored signature is served by the payment service, under its certificate.
  kit::HttpClientOptions options;
  options.caBundle = ServiceContext::current().payment().caBundle;
  pictureClient_ = std::make_unique<kit::HttpClient>(options);
  // Raised before the request is sent, so that a quick reply cannot clear the flag first and leave
  // it set for good.
  fetchingSignature_ = true;
  auto weak = weakAs<TWLCollectionSignedPurchaseViewController>();
  // A copy, so the failure log can still name the address after the screen is gone.
  const std::string address = signImageUrl_;
  pictureClient_->send(kit::HttpRequest::get(address), [weak, address](kit::HttpResponse response) {
    // A reply without a body counts as a failure even with a success status such as 204, since
    // there is nothing to decode.
    const bool ok = response.ok() && response.status >= 200 && response.status < 300 && !response.body.empty();
    if (!ok) {
      if (auto self = weak.lock()) self->fetchingSignature_ = false;
      ServiceContext::current().log("signature picture not loaded: " + address);
      return;
    }
    const int scale = static_cast<int>(kit::UiContext::current().profile().scale);
    // Decoding is no work for the main thread; the picture comes back to it.
    kit::Runtime::current().globalQueue().async([weak, scale, bytes = std::move(response.body)] {
      // The span only borrows the bytes, which the closure owns until decoding is over.
      std::optional<kit::Image> picture =
          kit::decodeImage(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), scale);
      kit::dispatchToMain([weak, picture = std::move(picture)] {
        auto self = weak.lock();
        if (!self) return;
        self->fetchingSignature_ = false;
        // A picture that cannot be read leaves the signature area empty.
        if (picture && self->signImageView_) self->signImageView_->setImage(kit::ImageRef(*picture));
      });
    });
  });
}

void TWLCollectionSignedPurchaseViewController::saveSignedPurchase() { renderScrollViewToImage(); }

void TWLCollectionSignedPurchaseViewController::renderScrollViewToImage() {
  if (!scrollView_) return;
  kit::ScrollView& slip = *scrollView_;
  const kit::Point offset = slip.contentOffset();
  const kit::Rect frame = slip.frame();
  const kit::Size content = slip.contentSize();

  // Lay the whole slip out, draw it, then put the scroll view back as it was.
  slip.setContentOffset({0, 0});
  // The frame grows to the content size because the scroll view would otherwise show only the part
  // that fits on screen. A slip of 320 by 435 at scale 2 gives a canvas of 640 by 870 pixels.
  slip.setFrame({0, 0, content.width, content.height});
  const int scale = static_cast<int>(kit::UiContext::current().profile().scale);
  kit::CairoCanvas canvas(static_cast<int>(std::lround(content.width * scale)),
                          static_cast<int>(std::lround(content.height * scale)), scale);
  kit::drawView(slip, canvas);
  kit::Image picture = canvas.image();
  // The frame goes back before the offset, so the offset is applied to the same visible height it
  // was read with.
  slip.setFrame(frame);
  slip.setContentOffset(offset);

  if (picture.isEmpty() || !kit::DeviceServices::exists()) return;
  // The album may answer after the user has left the receipt; the result is then dropped without a
  // toast.
  auto weak = weakAs<TWLCollectionSignedPurchaseViewController>();
  kit::DeviceServices::current().photoAlbum().save(std::move(picture),
                                                   [weak](std::optional<kit::PhotoAlbumError> error) {
                                                     if (auto self = weak.lock()) self->signatureSaved(error.has_value());
                                                   });
}

void TWLCollectionSignedPurchaseViewController::signatureSaved(bool failed) {
  hideWaitView();
  showToast(failed ? "保存失败!" : "保存成功!");
}

void TWLCollectionSignedPurchaseViewController::complete() {
  // Type 2 goes back to a page inside the stack; other values unwind to the root screen.
  if (paySuccessfulType_ == 2) {
    returnToCreditCardPayPage();
    return;
  }
  if (auto stack = navigationStack()) stack->popToRoot(true);
}

void TWLCollectionSignedPurchaseViewController::returnToCreditCardPayPage() {
  if (auto stack = navigationStack())
    TWLScreenRegistry::current().popToFirst(*stack, kTWLScreenCreditCardAuthenticationAccountPay);
}

void TWLCollectionSignedPurchaseViewController::showLocation() {
  auto stack = navigationStack();
  if (!stack) return;
  auto map = std::make_shared<TWLCollectionLocationViewController>();
  // Handed over before the push, so the map screen already knows whether to show its bottom menu
  // when it loads.
  map->setShowBottomMenu(showBottomMenu());
  stack->push(map, true);
}

}  // namespace tarnwel
