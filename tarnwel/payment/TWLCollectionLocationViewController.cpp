/*
 * Shows the phone's position on a map laid over the inherited receipt screen. Loading the view
 * builds the map, and position updates then arrive through its callback. Each one is logged, but
 * only the first moves the map, after which a flag leaves the merchant's own panning alone.
 */
#include "tarnwel/payment/TWLCollectionLocationViewController.h"

#include "kit/ui/Button.h"
#include "kit/ui/UiContext.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/payment/TWLMapView.h"
#include "tarnwel/service/ServiceContext.h"

#include <cstdio>

namespace tarnwel {

namespace {

std::string degrees(double value) {
  // Six decimals are printed; a longitude such as -122.500000 takes 11 characters, and snprintf
  // cuts off anything beyond the buffer.
  char text[48];
  std::snprintf(text, sizeof text, "%f", value);
  return text;
}

}  // namespace

TWLCollectionLocationViewController::TWLCollectionLocationViewController() {
  setModuleName("Collection");
  setTitleText("电子收据");
}

TWLCollectionLocationViewController::~TWLCollectionLocationViewController() = default;

void TWLCollectionLocationViewController::viewDidLoad() {
  TWLCollectionBaseSignedPurchaseViewController::viewDidLoad();
  // The map covers everything under the top bar: no bottom buttons on this screen (those
  // the base made lie under the map and are put away).
  setShowBottomMenu(false);
  // Either pointer is null if the menu was already switched off before loading.
  for (const auto& button : {saveButton(), completeButton()})
    if (button) button->setHidden(true);
  showUserLocation();
}

void TWLCollectionLocationViewController::showUserLocation() {
  const double top = TWLCommon::navigationBarBottom();
  mapView_ = TWLMapView::make({0, top, screenWidth(), screenHeight() - 64});
  mapView_->setMapType(0);
  view()->addSubview(mapView_);
  auto weak = weakAs<TWLCollectionLocationViewController>();
  // The handler is attached before positions are turned on, so the first one cannot be missed.
  mapView_->onUserLocationUpdate = [weak](TWLMapView& map, const kit::LocationFix& fix) {
    if (auto self = weak.lock()) self->mapViewDidUpdateUserLocation(map, fix);
  };
  mapView_->setShowsUserLocation(true);
}

void TWLCollectionLocationViewController::mapViewDidUpdateUserLocation(TWLMapView& map,
                                                                       const kit::LocationFix& location) {
  ServiceContext::current().log("lat:" + degrees(location.latitude));
  ServiceContext::current().log("lng:" + degrees(location.longitude));
  if (userLocationFound_) return;
  userLocationFound_ = true;
  map.setRegion({location.latitude, location.longitude, 0.01, 0.01});
}

}  // namespace tarnwel
