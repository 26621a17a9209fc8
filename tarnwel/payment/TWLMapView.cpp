/*
 * Draws a simple map by proportional arithmetic and follows the device's position on it. pointOf
 * turns degrees into view points, and drawContent uses it to lay parks, streets and the position
 * mark over the land. Turning the position on puts a Forwarder in the location service's listener
 * slot; a batch of fixes then goes to the earlier listener and on to located, which stores the
 * last one and calls the owner's callback. Turning it off or destroying the map undoes this
 * through stopListening.
 */
#include "tarnwel/payment/TWLMapView.h"

#include "kit/device/DeviceServices.h"
#include "kit/gfx/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tarnwel {

// The location service's listener while a map listens: the map (weakly) and the
// listener it replaced, which hears every position first.
struct TWLMapView::Forwarder {
  std::weak_ptr<kit::View> map;
  // Only compared, never followed: in the map's destructor the weak pointer is already empty, so
  // stopListening needs this address to recognise its own forwarder.
  const TWLMapView* owner = nullptr;
  std::function<void(const std::vector<kit::LocationFix>&)> previous;

  void operator()(const std::vector<kit::LocationFix>& fixes) const {
    if (previous) previous(fixes);
    auto view = std::static_pointer_cast<TWLMapView>(map.lock());
    // A later listener may still hold this forwarder after the map has gone; the earlier listener
    // has been served by then.
    if (!view || fixes.empty()) return;
    view->located(fixes.back());
  }
};

namespace {

constexpr kit::Color kMapLand = kit::Color::rgb(242, 239, 233);
constexpr kit::Color kMapPark = kit::Color::rgb(200, 228, 190);
constexpr kit::Color kMapStreet = kit::Color::white();
constexpr kit::Color kMapRoadEdge = kit::Color::rgb(214, 208, 196);
constexpr kit::Color kMapRoad = kit::Color::rgb(255, 236, 170);
constexpr kit::Color kMapMark = kit::Color::rgb(0, 122, 255);

// A round step (1, 2 or 5 times a power of ten) near a tenth of the span: the streets'
// spacing in degrees.
double mapStep(double span) {
  // The span must be positive for the logarithm. A span of 180 gives raw 18 and power 10: 18 is
  // over 10 but within 20, so the step is 20 degrees. A span of 70 gives raw 7, which is over 5,
  // and falls through to 10.
  const double raw = span / 10;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0})
    if (raw <= m * power) return m * power;
  return 10 * power;
}

// Some blocks are parks, the same ones whatever the region shown.
bool mapParkBlock(int64_t column, int64_t row) {
  // The casts let negative indices wrap in unsigned arithmetic, which is well defined. Block (1,
  // 0) hashes to 73856093, which leaves 3 when divided by 7, so it is a park; block (0, 0) leaves
  // 0 and stays land.
  const uint64_t h = static_cast<uint64_t>(column) * 73856093u ^ static_cast<uint64_t>(row) * 19349663u;
  return h % 7 == 3;
}

}  // namespace

TWLMapView::TWLMapView(kit::Rect frame) : kit::View(frame) {
  setUserInteractionEnabled(true);
  setBackgroundColor(kMapLand);
  setClipsToBounds(true);
}

// North is at the top. In the default region, latitude 45 and longitude 90 lie at three quarters
// of the width and a quarter of the height. A span of zero gives the middle instead of a division
// by zero, and places outside the region get points outside the bounds.
kit::Point TWLMapView::pointOf(double latitude, double longitude) const {
  const kit::Rect b = bounds();
  const double west = region_.longitude - region_.longitudeDelta / 2;
  const double north = region_.latitude + region_.latitudeDelta / 2;
  const double x = region_.longitudeDelta > 0 ? (longitude - west) / region_.longitudeDelta * b.width() : b.midX();
  const double y = region_.latitudeDelta > 0 ? (north - latitude) / region_.latitudeDelta * b.height() : b.midY();
  return {b.minX() + x, b.minY() + y};
}

void TWLMapView::drawContent(kit::Canvas& canvas) {
  const kit::Rect b = bounds();
  canvas.setFillColor(kMapLand);
  canvas.fillRect(b);
  // Written as negations so that a NaN span also stops here, before mapStep takes its logarithm.
  if (!(region_.latitudeDelta > 0) || !(region_.longitudeDelta > 0)) return;
  const double latStep = mapStep(region_.latitudeDelta), lngStep = mapStep(region_.longitudeDelta);
  const double south = region_.latitude - region_.latitudeDelta / 2, north = south + region_.latitudeDelta;
  const double west = region_.longitude - region_.longitudeDelta / 2, east = west + region_.longitudeDelta;
  // Rows and columns count steps from degree zero, which ties the grid to the ground. The extra
  // step on each side covers streets and blocks cut by the edge: the default region, with a step
  // of 20, has rows -6 to 6.
  const auto firstRow = static_cast<int64_t>(std::floor(south / latStep)) - 1;
  const auto lastRow = static_cast<int64_t>(std::ceil(north / latStep)) + 1;
  const auto firstColumn = static_cast<int64_t>(std::floor(west / lngStep)) - 1;
  const auto lastColumn = static_cast<int64_t>(std::ceil(east / lngStep)) + 1;
  // At most a few dozen lines each way, whatever the region.
  if (lastRow - firstRow > 64 || lastColumn - firstColumn > 64) return;

  for (int64_t row = firstRow; row < lastRow; ++row)
    for (int64_t column = firstColumn; column < lastColumn; ++column) {
      if (!mapParkBlock(column, row)) continue;
      // The north-west corner, and below it the south-east one: latitude grows upwards but y
      // downwards, so this order keeps width and height positive.
      const kit::Point a = pointOf(static_cast<double>(row + 1) * latStep, static_cast<double>(column) * lngStep);
      const kit::Point c = pointOf(static_cast<double>(row) * latStep, static_cast<double>(column + 1) * lngStep);
      canvas.setFillColor(kMapPark);
      canvas.fillRect({a.x, a.y, c.x - a.x, c.y - a.y});
    }

  // Streets along every step, every fourth a main road, wider and yellow: first all
  // their edges, then their surfaces, so that crossings stay open.
  canvas.setLineCap(kit::LineCap::butt);
  for (bool surface : {false, true})
    for (bool main : {false, true}) {
      // The edge stroke is wider than the surface later laid on it, so 9 under 7 leaves a border
      // of one point on each side of a main road.
      canvas.setStrokeColor(surface ? (main ? kMapRoad : kMapStreet) : kMapRoadEdge);
      canvas.setLineWidth(main ? (surface ? 7 : 9) : (surface ? 3.5 : 5));
      for (int64_t row = firstRow; row <= lastRow; ++row) {
        if ((row % 4 == 0) != main) continue;
        const double y = pointOf(static_cast<double>(row) * latStep, west).y;
        canvas.moveTo({b.minX(), y});
        canvas.lineTo({b.maxX(), y});
        canvas.strokePath();
      }
      for (int64_t column = firstColumn; column <= lastColumn; ++column) {
        if ((column % 4 == 0) != main) continue;
        const double x = pointOf(north, static_cast<double>(column) * lngStep).x;
        canvas.moveTo({x, b.minY()});
        canvas.lineTo({x, b.maxY()});
        canvas.strokePath();
      }
    }

  if (!showsUserLocation_ || !userLocation_) return;
  // The position: a blue dot in a white ring, in a pale circle as wide as its accuracy.
  const kit::Point at = pointOf(userLocation_->latitude, userLocation_->longitude);
  constexpr double kMetresPerDegree = 111320;
  // Metres become degrees of latitude, then a share of the height: 1113.2 m is 0.01 degrees, which
  // is 20 points in a view 200 high that spans 0.1 degrees. Half the width is the limit.
  const double accuracy =
      std::min(b.width() / 2, userLocation_->accuracy / kMetresPerDegree / region_.latitudeDelta * b.height());
  // The white disc has radius 9 and would hide a smaller circle.
  if (accuracy > 9) {
    canvas.setFillColor(kMapMark.withAlpha(0.15));
    canvas.addRoundedRect({at.x - accuracy, at.y - accuracy, 2 * accuracy, 2 * accuracy}, accuracy);
    canvas.fillPath();
  }
  canvas.setFillColor(kit::Color::white());
  canvas.addRoundedRect({at.x - 9, at.y - 9, 18, 18}, 9);
  canvas.fillPath();
  canvas.setFillColor(kMapMark);
  canvas.addRoundedRect({at.x - 6.5, at.y - 6.5, 13, 13}, 6.5);
  canvas.fillPath();
}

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
  // The map must already be owned by a shared pointer here, as one from make() is. The old
  // listener is moved into the forwarder before the slot is overwritten.
  location.onUpdate = Forwarder{std::static_pointer_cast<kit::View>(shared_from_this()), this,
                                std::move(location.onUpdate)};
  listening_ = true;
  // Read before startUpdates, so that stopListening later ends only updates that were not already
  // running.
  startedUpdates_ = !location.isUpdating();
  location.startUpdates();
}

void TWLMapView::located(const kit::LocationFix& fix) {
  // A forwarder still held by a later listener can deliver after the position was turned off.
  if (!showsUserLocation_) return;
  userLocation_ = fix;
  if (onUserLocationUpdate) onUserLocationUpdate(*this, fix);
}

void TWLMapView::stopListening() {
  // Both the setter and the destructor come here, so a second call must do nothing.
  if (!listening_) return;
  listening_ = false;
  if (!kit::DeviceServices::exists()) return;
  kit::LocationService& location = kit::DeviceServices::current().location();
  // Hand the service back only if no one has taken it over since.
  if (auto* forwarder = location.onUpdate.target<Forwarder>(); forwarder && forwarder->owner == this) {
    // Moved out first, because assigning to the slot destroys the forwarder that holds it.
    auto previous = std::move(forwarder->previous);
    location.onUpdate = std::move(previous);
  }
  if (startedUpdates_) location.stopUpdates();
  startedUpdates_ = false;
}

}  // namespace tarnwel
