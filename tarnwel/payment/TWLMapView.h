#pragma once
// A map as the receipt's map screen needs it: a map type, the region shown (a centre
// and a span in degrees) and, while showsUserLocation is on, the device's position,
// taken from the device's location service. The map is drawn here, opaque: land, a
// street grid fixed to the ground (it moves with the region), parks on some blocks, and
// the position as a blue mark in its accuracy circle. Each position reaches onUserLocationUpdate
// on the main thread. The location service keeps whatever listener it had before: it
// goes on hearing every position, and gets the service back to itself when the map
// goes away (updates the map started are then stopped).
#include "kit/device/Location.h"
#include "kit/ui/View.h"

#include <functional>
#include <memory>
#include <optional>

namespace tarnwel {

struct TWLMapRegion {
  double latitude = 0;
  double longitude = 0;
  double latitudeDelta = 0;
  double longitudeDelta = 0;
  bool operator==(const TWLMapRegion&) const = default;
};

class TWLMapView final : public kit::View {
public:
  // The world, as a map shows before it knows better.
  static constexpr TWLMapRegion kDefaultRegion{0, 0, 180, 360};

  explicit TWLMapView(kit::Rect frame = {});
  static std::shared_ptr<TWLMapView> make(kit::Rect frame = {}) { return std::make_shared<TWLMapView>(frame); }
  ~TWLMapView() override;
  std::string_view kind() const override { return "MapView"; }

  // 0: the standard map.
  int mapType() const { return mapType_; }
  void setMapType(int type) { mapType_ = type; }
  bool showsUserLocation() const { return showsUserLocation_; }
  void setShowsUserLocation(bool shows);
  // The device's last position shown on the map.
  const std::optional<kit::LocationFix>& userLocation() const { return userLocation_; }

  const TWLMapRegion& region() const { return region_; }
  void setRegion(const TWLMapRegion& region) { region_ = region; }

  std::function<void(TWLMapView&, const kit::LocationFix&)> onUserLocationUpdate;

  // The point of the view where a place lies in the region shown.
  kit::Point pointOf(double latitude, double longitude) const;
  void drawContent(kit::Canvas& canvas) override;

private:
  struct Forwarder;
  void located(const kit::LocationFix& fix);
  void stopListening();

  int mapType_ = 0;
  bool showsUserLocation_ = false;
  bool startedUpdates_ = false;
  bool listening_ = false;
  std::optional<kit::LocationFix> userLocation_;
  TWLMapRegion region_ = kDefaultRegion;
};

}  // namespace tarnwel
