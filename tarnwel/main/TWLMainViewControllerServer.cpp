// The older home screen and the payment service: the start-up chain (activity picture,
// then the update check and the help pages), the notices badge, the stock entry's
// permission, the power flag and the balances on the assets strip.
#include "tarnwel/main/TWLMainViewController.h"

#include "kit/ui/Ui.h"
#include "tarnwel/common/TWLToast.h"
#include "tarnwel/models/TWLNoticeStore.h"
#include "tarnwel/service/ServiceContext.h"

#include <utility>

namespace tarnwel {

// ---- The start-up chain.

void TWLMainViewController::GetActivePictures() {
  ServiceContext::current().log("GetActivePictures");
  home::requestActivePictures(*this);
}

void TWLMainViewController::requestClientUpdateAndHelpInfo() { home::requestClientUpdateAndHelpInfo(*this); }

void TWLMainViewController::handleActivePictures(const XRURLResponse& reply) {
  // No list of pictures (an empty one, or an error reply that carries none): the chain
  // ends here. A first entry without an address or a name, or with a name that cannot
  // be kept, lets it go straight on to the update check and the help pages.
  auto picture = home::namedActivePicture(reply);
  if (!picture) return;
  if (picture->address.empty() || picture->name.empty()) {
    requestClientUpdateAndHelpInfo();
    return;
  }
  auto weak = weakAs<TWLMainViewController>();
  const bool shown = home::showActivePicture(pictureClient_, view(), *picture, [weak] {
    if (auto screen = weak.lock()) screen->requestClientUpdateAndHelpInfo();
  });
  if (!shown) requestClientUpdateAndHelpInfo();
}

// ---- Replies.

void TWLMainViewController::twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) {
  if (purpose == "GetActivePictures") {
    handleActivePictures(reply);
  } else if (purpose == "ClientUpdate2") {
    if (respOK()) updateOffer_.offer(reply);
  } else if (purpose == "GetUserNote") {
    home::storeHelpList(reply, home::HelpListReplies::Every);
  } else if (purpose == "GetPublicNotice") {
    home::receiveNotices(*this, reply);
    if (respCode() == "0000") refreshNoticeBadge();
  } else if (purpose == "KalvoAcctEnquiry") {
    if (respOK())
      showAmounts(reply);
    else
      showToast("获取我的资产信息失败！" + respDesc());
  } else if (purpose == "GetPowerMessage") {
    handlePowerMessage(reply);
  } else if (purpose == "WhetherAccessToFunction") {
    handleAccessToFunction(reply);
  } else if (purpose == "WhetherCertification") {
    partnerEntry_.handleCertification(*this, reply);
  }
}

void TWLMainViewController::refreshNoticeBadge() {
  if (!messageNumImageView_) return;
  const int unread = TWLNoticeStore::unreadCount();
  messageNumImageView_->setHidden(unread == 0);
  messageNumLabel_->setText(unread == 0 ? "" : std::to_string(unread));
}

void TWLMainViewController::getPowerMessage() { interface().getPowerMessage(); }

void TWLMainViewController::handlePowerMessage(const XRURLResponse& reply) {
  auto flag = readPowerFlag(reply);
  if (!flag) return;
  powerFlag_ = *flag;
  if (userAuthenticationOKImageView_) userAuthenticationOKImageView_->setHidden(powerFlag_ != "0");
}

void TWLMainViewController::handleAccessToFunction(const XRURLResponse& reply) {
  askingAuthority_ = false;
  if (home::readStockEntryAuthority(*this, reply, hasPXHVAuthority_) && mainPage_) showMainMenu();
  // A failed answer leaves the permission as it was; the page opens with that.
  const int page = std::exchange(pageAwaitingAuthority_, 0);
  auto stack = navigationStack();
  if (page != 0 && stack && stack->topScreen().get() == this) openPage(page);
}

bool TWLMainViewController::twlRequestNotSent(const std::string& purpose, const std::string& /*why*/) {
  // Held for a new login that the person left: nothing opens after it.
  if (purpose == "WhetherAccessToFunction") {
    askingAuthority_ = false;
    pageAwaitingAuthority_ = 0;
  }
  return false;
}

// ---- The assets strip.

void TWLMainViewController::showAmounts(const XRURLResponse& reply) {
  const double w = kit::UiContext::current().profile().size.width;
  const double y = propertyImageView_->center().y;
  propertyDetailLabel_->setAttributedText(balanceText(reply.value("availableAmt"), "我的资产"));
  propertyDetailLabel_->sizeToFit();
  propertyDetailLabel_->setCenter({w / 2 - 80, y});
  userAvailablePropertyDetailLabel_->setAttributedText(balanceText(reply.value("cashAvailableAmt"), "可提现余额"));
  userAvailablePropertyDetailLabel_->sizeToFit();
  userAvailablePropertyDetailLabel_->setCenter({w / 2 + 80, y});

  for (const auto& caption : std::initializer_list<std::shared_ptr<kit::View>>{
           propertyImageView_, userPropertyLabel_, availablepropertyImageView_, userAvailablePropertyLabel_})
    caption->removeFromSuperview();
  view()->addSubview(propertyDetailLabel_);
  view()->addSubview(userAvailablePropertyDetailLabel_);
  // The next tap on the strip shows the captions again.
  propertyView_->setTag(kTWLMainPageHideAmounts);
}

void TWLMainViewController::hideAmounts() {
  for (const auto& caption : std::initializer_list<std::shared_ptr<kit::View>>{
           propertyImageView_, userPropertyLabel_, availablepropertyImageView_, userAvailablePropertyLabel_})
    view()->addSubview(caption);
  propertyDetailLabel_->removeFromSuperview();
  userAvailablePropertyDetailLabel_->removeFromSuperview();
  propertyView_->setTag(kTWLMainPageShowAmounts);
}

}  // namespace tarnwel
