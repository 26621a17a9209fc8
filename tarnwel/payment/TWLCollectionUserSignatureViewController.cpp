#include "tarnwel/payment/TWLCollectionUserSignatureViewController.h"

#include "kit/core/Defaults.h"
#include "kit/core/Encoding.h"
#include "kit/core/Runtime.h"
#include "kit/ui/Button.h"
#include "kit/ui/NavigationStack.h"
#include "tarnwel/common/TWLToast.h"
#include "tarnwel/controls/TWLPaymentGate.h"
#include "tarnwel/controls/TWLPaymentOutcome.h"
#include "tarnwel/controls/TWLSignatureView.h"
#include "tarnwel/service/TWLConnectionTool.h"
#include "tarnwel/service/TWLNetwork.h"

namespace tarnwel {

namespace {

constexpr const char* kUpload = "UserSignatureUpload";

// The last known position as the home screens stored it; "0" when none is stored.
std::string storedPosition(const char* key) {
  const kit::Defaults& defaults = kit::Runtime::current().defaults();
  return defaults.has(key) ? defaults.string(key) : std::string("0");
}

}  // namespace

TWLCollectionUserSignatureViewController::TWLCollectionUserSignatureViewController() {
  // No title and no module name: the screen has no top bar, and its page views go
  // under no page name.
  setTotalHidden(false);
  setTopLineHidden(false);
}

std::string TWLCollectionUserSignatureViewController::signPicAscii(std::span<const uint8_t> png) {
  return kit::hexUpper(png);
}

std::string TWLCollectionUserSignatureViewController::picSign(std::span<const uint8_t> png) {
  return kit::md5HexUpper(kit::asChars(png));
}

void TWLCollectionUserSignatureViewController::viewWillAppear(bool animated) {
  TWLBaseSignatureViewController::viewWillAppear(animated);
  if (!openedAnimated_) openedAnimated_ = animated;
}

void TWLCollectionUserSignatureViewController::sign() {
  TWLBaseSignatureViewController::sign();
  // One upload at a time: a second tap while one is on its way would store the
  // signature twice and pop twice.
  if (uploading_ || finished_) return;
  const auto& canvas = signatureCanvasView();
  // No picture before a touch has ended on the pad: nothing to upload.
  if (!canvas || !canvas->hasSignature()) {
    showToast("请先签名！");
    return;
  }
  const std::vector<uint8_t> png = canvas->pngData();
  if (png.empty()) {
    showToast("请先签名！");
    return;
  }
  lastStep_ = true;
  showWaitView();
  sentImage_ = canvas->incrementalImage();
  // Without a network the request layer shows its alert and no reply comes.
  uploadSentAt_ = kit::Runtime::current().now();
  uploading_ = interface().uploadUserSignature({{"application", kUpload},
                                   {"longitude", storedPosition(kTWLCurrentLocationLongitude)},
                                   {"latitude", storedPosition(kTWLCurrentLocationLatitude)},
                                   {"merchantId", merchantId_},
                                   {"orderId", orderId_},
                                   {"signPicAscii", signPicAscii(png)},
                                   {"picSign", picSign(png)}});
}

void TWLCollectionUserSignatureViewController::clearSign() {
  if (!lastStep_) {
    TWLBaseSignatureViewController::clearSign();
    return;
  }
  lastStep_ = false;
  if (const auto& canvas = signatureCanvasView()) canvas->setStopDrawing(false);
  if (const auto& clear = clearSignatureButton()) clear->setTitle("清除签名", kit::ControlState::Normal);
  applyConfirmButtonLook();
}

void TWLCollectionUserSignatureViewController::closeWindow() {
  auto stack = navigationStack();
  if (!stack) return;
  const auto& screens = stack->screens();
  for (size_t i = screens.size(); i-- > 1;)
    if (screens[i].get() == this) {
      // Back to the screen that opened the card payment; the payment is not sent.
      stack->popTo(*screens[i >= 2 ? i - 2 : 0], true);
      return;
    }
}

void TWLCollectionUserSignatureViewController::willReceivedData(const std::optional<std::string>& respCode,
                                                                const std::optional<std::string>& respDesc,
                                                                const std::string& purpose) {
  // Every reply ends the upload in flight, a session expiry included (the user may
  // confirm again after signing in).
  if (purpose == kUpload) uploading_ = false;
  TWLBaseSignatureViewController::willReceivedData(respCode, respDesc, purpose);
}

void TWLCollectionUserSignatureViewController::twlNetworkResponse(const XRURLResponse& reply,
                                                                  const std::string& purpose) {
  hideWaitView();
  if (purpose != kUpload || finished_) return;
  // "Already paid": perhaps by an earlier try of the same order whose reply was lost.
  // The card-payment screen looks the order up and ends as its records say, never with
  // a refusal on the pad.
  if (twlAnsweredPaid(reply)) {
    auto self = shared_from_this();
    if (auto target = delegate(); target && target->userSignatureOrderPaid()) {
      finished_ = true;
      TWLBaseSignatureViewController::closeWindow();
      return;
    }
  }
  if (respCode() != "0000") {
    // A lost reply may have stored it: confirming again replaces it.
    showToast(twlReplyLost(reply) ? TWLPaymentGate::untilText(kTWLSignatureUnknownText, uploadSentAt_)
                                  : "保存签名失败！" + respDesc());
    return;
  }
  finished_ = true;
  const kit::Image signed_ = sentImage_.value_or(kit::Image());
  // The delegate may change the stack; this screen is held for the pop below.
  auto self = shared_from_this();
  if (auto target = delegate()) target->userSignatureFinished(signed_);
  // Off the pad to the screen under it (this screen's own close goes one further back).
  TWLBaseSignatureViewController::closeWindow();
}

}  // namespace tarnwel
