#pragma once
// The receipt's map screen: a standard map under the top bar showing where the phone
// is now, centred on the first position that arrives (0.01 degree across) and not
// recentred afterwards.
#include "tarnwel/payment/TWLCollectionBaseSignedPurchaseViewController.h"

#include <memory>

namespace kit {
struct LocationFix;
}

namespace tarnwel {

class TWLMapView;

class TWLCollectionLocationViewController final : public TWLCollectionBaseSignedPurchaseViewController {
public:
  TWLCollectionLocationViewController();
  ~TWLCollectionLocationViewController() override;

  const std::shared_ptr<TWLMapView>& mapView() const { return mapView_; }
  bool userLocationFound() const { return userLocationFound_; }

  // Builds the map and turns on the user's position.
  void showUserLocation();
  void mapViewDidUpdateUserLocation(TWLMapView& map, const kit::LocationFix& location);

protected:
  void viewDidLoad() override;

private:
  std::shared_ptr<TWLMapView> mapView_;
  bool userLocationFound_ = false;
};

}  // namespace tarnwel
