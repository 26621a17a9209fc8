/*
 * Turns a drawn signature into one upload request and, on the code "0000", moves on to the
 * information form for the chosen authentication type. sign() encodes the drawing and raises
 * uploading_, which blocks further uploads until willReceivedData lowers it for the same purpose.
 * twlNetworkResponse then closes the wait view and either shows a toast or pushes the next form,
 * handing on authenticationFlag_. The type and flag have to be set before the reply arrives,
 * because they are read only then.
 */
#include "tarnwel/auth/TWLUserAuthenticationSignatureAgreementViewController.h"

#include "kit/core/Defaults.h"
#include "kit/core/Encoding.h"
#include "kit/core/Runtime.h"
#include "kit/ui/NavigationStack.h"
#include "tarnwel/auth/TWLAuthenticationSupport.h"
#include "tarnwel/auth/TWLUserIndividualRegisterViewController.h"
#include "tarnwel/auth/TWLUserMerchantRegisterViewController.h"
#include "tarnwel/common/TWLToast.h"
#include "tarnwel/controls/TWLPaymentGate.h"
#include "tarnwel/controls/TWLPaymentOutcome.h"
#include "tarnwel/controls/TWLSignatureView.h"
#include "tarnwel/service/TWLConnectionTool.h"
#include "tarnwel/service/ServiceContext.h"
#include "tarnwel/service/TWLNetwork.h"
#include "tarnwel/tools/TWLTool.h"

namespace tarnwel {

namespace {

constexpr const char* kSignatureUpload = "UserSignatureUpload";

// The last position the home screens stored; "0" when none was.
std::string authStoredPosition(const char* key) {
  const kit::Defaults& defaults = kit::Runtime::current().defaults();
  return defaults.has(key) ? defaults.string(key) : std::string("0");
}

}  // namespace

TWLUserAuthenticationSignatureAgreementViewController::TWLUserAuthenticationSignatureAgreementViewController() {
  setModuleName("Authentication");
  setTopLineHidden(true);
  setConfirmButtonText("签字同意");
  setConfirmButtonFillColor(kit::Color::rgb(100, 192, 252));
  setAgreementDescriptionText("本人已阅读" + TWLTool::whiteLabelText(kTWLIPAppName) + "服务协议,并同意履行此协议。");
}

void TWLUserAuthenticationSignatureAgreementViewController::sign() {
  TWLBaseSignatureViewController::sign();
  const auto& canvas = signatureCanvasView();
  // The signature picture's size in points (0 x 0 before anything was drawn).
  const kit::Size drawn = canvas && canvas->incrementalImage() ? canvas->incrementalImage()->size() : kit::Size{};
  ServiceContext::current().log("signature " + std::to_string(drawn.width) + ", " + std::to_string(drawn.height));
  // The base class's sign() and the log line have already run by here, so a tap during an upload
  // still does both; only the second request is held back.
  if (uploading_) return;
  if (!canvas || !canvas->hasSignature()) return;
  const std::vector<uint8_t> png = canvas->pngData();
  if (png.empty()) return;
  showWaitView();
  // Without a network the request layer shows its alert and no reply comes.
  uploadSentAt_ = kit::Runtime::current().now();
  // The flag takes the request layer's answer: false means nothing went out, so the wait view
  // closes below and the next tap may send again. The digest is taken over the raw PNG bytes, not
  // over their hexadecimal text.
  uploading_ = interface().uploadUserSignature({{"application", kSignatureUpload},
                                   {"longitude", authStoredPosition(kTWLCurrentLocationLongitude)},
                                   {"latitude", authStoredPosition(kTWLCurrentLocationLatitude)},
                                   {"merchantId", "0"},
                                   {"orderId", "IDSIGN"},
                                   {"signPicAscii", kit::hexUpper(png)},
                                   {"picSign", kit::md5HexUpper(kit::asChars(png))}});
  if (!uploading_) hideWaitView();
}

void TWLUserAuthenticationSignatureAgreementViewController::willReceivedData(
    const std::optional<std::string>& respCode, const std::optional<std::string>& respDesc,
    const std::string& purpose) {
  // Lowered for a refusal as well as a success, so the person can confirm again. Replies to other
  // purposes leave the flag alone, since the upload may still be on its way.
  if (purpose == kSignatureUpload) uploading_ = false;
  TWLBaseSignatureViewController::willReceivedData(respCode, respDesc, purpose);
}

void TWLUserAuthenticationSignatureAgreementViewController::twlNetworkResponse(const XRURLResponse& reply,
                                                                                const std::string& purpose) {
  if (purpose != kSignatureUpload) return;
  hideWaitView();
  if (respCode() != "0000") {
    // A lost reply may have stored it: confirming again replaces it.
    showToast(twlReplyLost(reply) ? TWLPaymentGate::untilText(kTWLSignatureUnknownText, uploadSentAt_)
                                  : "保存签名失败！" + respDesc());
    return;
  }
  // Any type other than the individual one opens the merchant form.
  if (authenticationType_ == kTWLAuthenticationTypeIndividual)
    auth::pushAuthenticationForm<TWLUserIndividualRegisterViewController>(*this, authenticationFlag_, false);
  else
    auth::pushAuthenticationForm<TWLUserMerchantRegisterViewController>(*this, authenticationFlag_, false);
}

}  // namespace tarnwel
