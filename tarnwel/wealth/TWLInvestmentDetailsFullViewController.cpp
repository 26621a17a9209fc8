/*
 * Lays out a fixed picture with a one-line notice beneath it, centred on the screen; it reads no
 * product data and sends no request.
 */
#include "tarnwel/wealth/TWLInvestmentDetailsFullViewController.h"

#include "kit/ui/UiContext.h"
#include "tarnwel/wealth/MyUtil.h"

namespace tarnwel {

void TWLInvestmentDetailsFullViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  const double width = kit::UiContext::current().profile().size.width;
  view()->setBackgroundColor(kit::Color::white(240.0 / 255));
  auto container = kit::View::make({30, 64, width - 60, 370});
  container->setBackgroundColor(kit::Color::clear());
  // Centres the picture in the container even where it is wider: at a screen width of 320 the
  // container is 260, so x is -30, which cancels the container's own 30.
  auto picture = MyUtil::createImageView({(width - 60 - 320) / 2, (370 - 300) / 2.0, 320, 300}, "investmentDetails_full");
  picture->setBackgroundColor(kit::Color::clear());
  // The label's own font: the notice names none.
  auto notice = MyUtil::createLabelFrame({0, 300, width, 30}, "项目详情仅对本项目投资人公开");
  notice->setBackgroundColor(kit::Color::clear());
  notice->setTextAlignment(kit::TextAlignment::Center);
  picture->addSubview(notice);
  container->addSubview(picture);
  view()->addSubview(container);
}

}  // namespace tarnwel
