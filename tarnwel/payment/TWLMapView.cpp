#include "tarnwel/payment/TWLMapView.h"

#include "kit/device/DeviceServices.h"

namespace tarnwel {

// The location service's listener while a map listens: the map (weakly) and the
// listener it replaced, which hears every position first.
struct TWLMapView::Forwarder {
  std::weak_ptr<kit::View> map;
  const TWLMapView* owner = nullptr;
  std::function<void(const std::vector<kit::LocationFix>&)> previous;

  void operator()(const std::vector<kit::LocationFix>& fixes) const {
    if (previous) previous(fixes);
    auto view = std::static_pointer_cast<TWLMapView>(map.lock());
    if (!view || fixes.empty()) return;
    view->located(fixes.back());
  }
};

TWLMapView::TWLMapView(kit::Rect frame) : kit::View(frame) { setUserInteractionEnabled(true); }

TWLMapView::~TWLMapView() { stopListening(); }

void TWLMapView::setShowsUserLocation(bool shows) {
  if (shows == showsUserLocation_) return;
  showsUserLocation_ = shows;
  if (!shows) {
    stopListening();
    userLocation_.reset();
    return;
  }
  if (!kit::DeviceServices::exists()) return;
  kit::LocationService& location = kit::DeviceServices::current().location();
  location.onUpdate = Forwarder{std::static_pointer_cast<kit::View>(shared_from_this()), this,
                                std::move(location.onUpdate)};
  listening_ = true;
  startedUpdates_ = !location.isUpdating();
  location.startUpdates();
}

void TWLMapView::located(const kit::LocationFix& fix) {
  if (!showsUserLocation_) return;
  userLocation_ = fix;
  if (onUserLocationUpdate) onUserLocationUpdate(*this, fix);
}

void TWLMapView::stopListening() {
  if (!listening_) return;
  listening_ = false;
  if (!kit::DeviceServices::exists()) return;
  kit::LocationService& location = kit::DeviceServices::current().location();
  // Hand the service back only if no one has taken it over since.
  if (auto* forwarder = location.onUpdate.target<Forwarder>(); forwarder && forwarder->owner == this) {
    auto previous = std::move(forwarder->previous);
    location.onUpdate = std::move(previous);
  }
  if (startedUpdates_) location.stopUpdates();
  startedUpdates_ = false;
}

}  // namespace tarnwel
