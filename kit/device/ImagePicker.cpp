/*
 * Presents image pickers and croppers and answers them with pictures cut to whole-pixel regions.
 * Camera shots and supplied pictures meet in ImagePicker::answer(), which crops only if editing
 * was requested; ImageCropper::crop() always cuts. Both take the given region or a centred
 * default, and pass it through pixelRegion() before cutting. A refused picture or region leaves
 * the request waiting, so the driver can try again.
 */
#include "kit/device/ImagePicker.h"

#include "kit/core/Log.h"

#include <cmath>
#include <string>

namespace kit {

namespace {

std::string describe(const ImagePickerOptions& o) {
  std::string text = o.source == ImageSource::Camera ? "camera" : "photo library";
  if (o.source == ImageSource::Camera) {
    text += o.camera == CameraDevice::Rear ? " (rear" : " (front";
    // Closes the bracket opened above in both cases, giving for example "camera (rear,
    // application's controls), editing".
    text += o.showsCameraControls ? ")" : ", application's controls)";
  }
  if (o.editing) text += ", editing";
  return text;
}

std::string dimensions(double w, double h) {
  return std::to_string(std::lround(w)) + " x " + std::to_string(std::lround(h));
}

// The casts drop fractions, so pass a region from pixelRegion(), whose edges are already whole.
Image cut(const Image& picture, const Rect& r) {
  return picture.cropped(static_cast<int>(r.x()), static_cast<int>(r.y()), static_cast<int>(r.width()),
                         static_cast<int>(r.height()));
}

}  // namespace

// The largest centred region of the given width-to-height ratio. A 640 x 480 picture at ratio 1 is
// too wide, so the width shrinks to 480 and the result is (80, 0, 480, 480). An empty picture or
// an unusable ratio gives the picture's whole area.
Rect centredRegion(const Image& picture, double aspect) {
  double w = picture.width(), h = picture.height();
  if (picture.isEmpty() || !std::isfinite(aspect) || aspect <= 0) return {0, 0, w, h};
  double rw = w, rh = h;
  if (w / h > aspect) {
    // An extreme ratio could round a side to 0; at least one pixel is kept.
    rw = std::max(1.0, std::round(h * aspect));
  } else {
    rh = std::max(1.0, std::round(w / aspect));
  }
  return {std::floor((w - rw) / 2), std::floor((h - rh) / 2), rw, rh};
}

// Clips the region to the picture and rounds its edges, not its size: x from 10.4 to 20.6 becomes
// 10 to 21, eleven pixels wide. Nothing is returned when no whole pixel remains.
std::optional<Rect> pixelRegion(const Image& picture, const Rect& region) {
  // Checked first, because NaN or infinity must not reach the conversion to int in cut().
  if (!std::isfinite(region.x()) || !std::isfinite(region.y()) || !std::isfinite(region.width()) ||
      !std::isfinite(region.height()))
    return std::nullopt;
  Rect clipped = region.intersection(Rect(0, 0, picture.width(), picture.height()));
  double x0 = std::round(clipped.minX()), y0 = std::round(clipped.minY());
  double x1 = std::round(clipped.maxX()), y1 = std::round(clipped.maxY());
  if (clipped.isEmpty() || x1 <= x0 || y1 <= y0) return std::nullopt;
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

// Starts with a non-empty scene, since answer() would refuse an empty one from takePicture().
ImagePicker::ImagePicker() : scene_(Image::solid({640, 480}, Color::white(0.5))) {}

bool ImagePicker::isSourceAvailable(ImageSource source) const {
  return source == ImageSource::Camera ? cameraAvailable_ : libraryAvailable_;
}

void ImagePicker::setSourceAvailable(ImageSource source, bool available) {
  (source == ImageSource::Camera ? cameraAvailable_ : libraryAvailable_) = available;
}

PresentationId ImagePicker::present(ImagePickerOptions options, Completion completion) {
  // On this path the completion is dropped without being called; the caller learns of it only from
  // the 0.
  if (!isSourceAvailable(options.source)) {
    logError("image picker", "the source is not available on this device; nothing presented");
    return 0;
  }
  return pending_.add(options, std::move(completion));
}

std::optional<ImagePickerOptions> ImagePicker::options(PresentationId id) const {
  if (auto e = pending_.find(id)) return e->request;
  return std::nullopt;
}

bool ImagePicker::setCameraDevice(PresentationId id, CameraDevice camera) {
  auto e = pending_.find(id);
  if (!e || e->request.source != ImageSource::Camera) return false;
  e->request.camera = camera;
  return true;
}

bool ImagePicker::takePicture(PresentationId id) {
  auto e = pending_.find(id);
  if (!e || e->request.source != ImageSource::Camera) return false;
  return answer(id, scene_, std::nullopt);
}

std::vector<PendingPresentation> ImagePicker::pending() const {
  std::vector<PendingPresentation> out;
  for (auto& e : pending_.entries()) out.push_back({PresentationKind::ImagePicker, e.id, describe(e.request)});
  return out;
}

bool ImagePicker::supply(Image picture, std::optional<Rect> crop) {
  auto top = pending_.top();
  if (!top) return false;
  return answer(top->id, std::move(picture), crop);
}

// The id must belong to a waiting picker, as the result of find() is used unchecked; takePicture()
// and supply() look it up first.
bool ImagePicker::answer(PresentationId id, Image picture, std::optional<Rect> crop) {
  if (picture.isEmpty()) {
    logError("image picker", "refused an empty picture");
    return false;
  }
  auto e = pending_.find(id);
  PickedMedia media{MediaKind::Image, picture, {}, {}};
  if (e->request.editing) {
    // A crop matters only when editing; without one the centred square is used. The full picture
    // stays in the media beside the edited cut.
    auto region = pixelRegion(picture, crop ? *crop : centredRegion(picture, 1.0));
    if (!region) {
      logError("image picker", "refused a crop that keeps nothing of the picture");
      return false;
    }
    media.cropRect = *region;
    media.edited = cut(picture, *region);
  }
  return pending_.answer(*this, id, std::move(media));
}

bool ImagePicker::cancel() { return pending_.answer(*this, std::nullopt); }

bool ImagePicker::supplyMovie() { return pending_.answer(*this, PickedMedia{MediaKind::Movie, {}, {}, {}}); }

PresentationId ImageCropper::present(CropRequest request, Completion completion) {
  // Positive, finite sides also keep the ratio that crop() later computes from them valid.
  const Size& s = request.cropSize;
  if (request.picture.isEmpty() || !std::isfinite(s.width) || !std::isfinite(s.height) || s.width <= 0 ||
      s.height <= 0) {
    logError("image cropper", "nothing to crop, or a crop size that is not positive; nothing presented");
    return 0;
  }
  return pending_.add(std::move(request), std::move(completion));
}

std::vector<PendingPresentation> ImageCropper::pending() const {
  std::vector<PendingPresentation> out;
  for (auto& e : pending_.entries()) {
    const auto& r = e.request;
    std::string text = "crop " + dimensions(r.cropSize.width, r.cropSize.height) + " from a " +
                       dimensions(r.picture.width(), r.picture.height()) + " picture";
    if (r.framed) text += ", framed";
    out.push_back({PresentationKind::ImageCropper, e.id, std::move(text)});
  }
  return out;
}

// The pointer reaches into the waiting request, so don't keep it once that request may be
// answered.
const CropRequest* ImageCropper::top() const {
  auto e = pending_.top();
  return e ? &e->request : nullptr;
}

bool ImageCropper::crop(std::optional<Rect> region) {
  auto e = pending_.top();
  if (!e) return false;
  const Image& picture = e->request.picture;
  // Only the ratio of cropSize counts; the cut isn't scaled to it. For 300 x 200 the ratio is 1.5,
  // so a 640 x 480 picture gives (0, 26, 640, 427).
  auto kept = pixelRegion(picture, region ? *region
                                          : centredRegion(picture, e->request.cropSize.width / e->request.cropSize.height));
  if (!kept) {
    logError("image cropper", "refused a region that keeps nothing of the picture");
    return false;
  }
  // The cut is made while the arguments are evaluated, before answer() runs, so `picture` still
  // refers to the waiting request.
  return pending_.answer(*this, {CropOutcome::Cropped, cut(picture, *kept)});
}

}  // namespace kit
