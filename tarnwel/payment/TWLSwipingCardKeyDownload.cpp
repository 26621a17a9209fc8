// The card-payment screen's chip-key download: each time a chip reader is identified,
// the screen asks the payment service for the scheme keys and card applications of the
// reader's PSAM, stores them where the adapters read them, has the reader load them
// (the synchronisation panel shows the progress) and tells the service the PSAM has
// them. Without keys from the service the read starts at once.
#include "tarnwel/payment/TWLCardPromptViews.h"
#include "tarnwel/payment/TWLSwiperParameters.h"
#include "tarnwel/payment/TWLSwipingCardViewController.h"

namespace tarnwel {

void TWLSwipingCardViewController::requestSwiperParameters() {
  stage_ = Stage::LoadingKeys;
  showWaitView(kOperating);
  interface().requestSwiperParameters();
}

void TWLSwipingCardViewController::swiperParametersReplied(const XRURLResponse& reply) {
  auto parameters = TWLSwiperParameters::fromReplyData(reply.value("data"));
  if (!parameters) {
    showICSwipingView();
    startRead();
    return;
  }
  parameters->store();
  swiper_->startUpdateTerminalParameters();
}

void TWLSwipingCardViewController::onStartUpdateTerminalParameters() {
  if (stage_ != Stage::LoadingKeys) return;
  showProgressView();
  if (swipeProgressView_) swipeProgressView_->setProgress(0);
}

void TWLSwipingCardViewController::onLoadParamProgress(float progress) {
  if (stage_ != Stage::LoadingKeys || !swipeProgressView_) return;
  swipeProgressView_->setProgress(progress);
}

void TWLSwipingCardViewController::onUploadParamFinished() {
  if (stage_ != Stage::LoadingKeys) return;
  interface().updateSwipeParamStatus();
}

void TWLSwipingCardViewController::swiperParametersUpdated() {
  removeSwipeProgressView();
  showICSwipingView();
  startRead();
}

}  // namespace tarnwel
