#pragma once
// Pictures from the camera and the photo library, and the cropper that frames them.
//
// ImagePicker: the application presents a picker for a source it has checked is
// available; a test or the terminal front end supplies the picture (or a movie) or
// cancels. With editing on, the result also carries the edited picture: the crop the
// driver gives, or the centred square. A camera presented without its own controls is
// worked by the application's overlay: takePicture() shoots what the lens sees (the
// scene, settable by the driver).
//
// ImageCropper: the application presents a picture with the crop size it wants; the
// driver crops (a given region, or the largest centred region of the crop size's
// shape), asks for a retake or cancels. The result keeps the picture's pixels: the
// region is cut out, not resampled.
//
// Completions arrive on the main queue at a later turn of the run loop; dismiss()
// closes a presentation without an answer. Crop regions are in the picture's pixels.
#include "kit/device/Presentation.h"
#include "kit/gfx/Geometry.h"
#include "kit/gfx/Image.h"

#include <functional>
#include <optional>
#include <vector>

namespace kit {

enum class ImageSource { Camera, PhotoLibrary };
enum class CameraDevice { Rear, Front };
enum class MediaKind { Image, Movie };

struct ImagePickerOptions {
  ImageSource source = ImageSource::PhotoLibrary;
  bool editing = false;
  bool showsCameraControls = true;  // camera only; off, the application's overlay drives it
  CameraDevice camera = CameraDevice::Rear;
};

struct PickedMedia {
  MediaKind kind = MediaKind::Image;
  Image original{};  // empty for a movie
  Image edited{};    // editing on: the cropped picture; otherwise empty
  Rect cropRect{};   // editing on: the region of the original kept, in pixels
};

class ImagePicker final : public Anchored {
public:
  using Completion = std::function<void(std::optional<PickedMedia>)>;  // nothing: cancelled

  ImagePicker();
  ImagePicker(const ImagePicker&) = delete;
  ImagePicker& operator=(const ImagePicker&) = delete;

  // The application's side.
  bool isSourceAvailable(ImageSource source) const;
  // Presents the picker; 0 (nothing presented) when the source is not available.
  PresentationId present(ImagePickerOptions options, Completion completion);
  void dismiss(PresentationId id) { pending_.remove(id); }
  // The options a presented picker now has; nothing once it has gone.
  std::optional<ImagePickerOptions> options(PresentationId id) const;
  // A presented camera: turns to the other lens. False when it is not a camera.
  bool setCameraDevice(PresentationId id, CameraDevice camera);
  // A presented camera: shoots the scene and answers with it. False when it is not a camera.
  bool takePicture(PresentationId id);

  // The driver's side: answers go to the picker on top.
  void setSourceAvailable(ImageSource source, bool available);
  // What the camera sees; a plain grey 640 x 480 picture until set.
  void setScene(Image scene) { scene_ = std::move(scene); }
  std::vector<PendingPresentation> pending() const;
  // False when no picker waits, the picture is empty, or the crop keeps nothing of it.
  bool supply(Image picture, std::optional<Rect> crop = {});
  bool supplyMovie();
  bool cancel();

private:
  bool answer(PresentationId id, Image picture, std::optional<Rect> crop);

  bool cameraAvailable_ = true;
  bool libraryAvailable_ = true;
  Image scene_;
  detail::PendingList<ImagePickerOptions, std::optional<PickedMedia>> pending_;
};

enum class CropOutcome { Cropped, Retake, Cancelled };

struct CropRequest {
  Image picture{};
  Size cropSize{300, 300};  // the shape wanted, in points
  bool framed = false;      // show the framing guide
};

struct CropResult {
  CropOutcome outcome = CropOutcome::Cancelled;
  Image picture{};  // Cropped only
};

class ImageCropper final : public Anchored {
public:
  using Completion = std::function<void(CropResult)>;

  ImageCropper() = default;
  ImageCropper(const ImageCropper&) = delete;
  ImageCropper& operator=(const ImageCropper&) = delete;

  // The application's side. 0 (nothing presented) for an empty picture or a crop
  // size that is not positive.
  PresentationId present(CropRequest request, Completion completion);
  void dismiss(PresentationId id) { pending_.remove(id); }

  // The driver's side: answers go to the cropper on top.
  std::vector<PendingPresentation> pending() const;
  const CropRequest* top() const;
  // False when no cropper waits or the region keeps nothing of the picture.
  bool crop(std::optional<Rect> region = {});
  bool retake() { return pending_.answer(*this, {CropOutcome::Retake, {}}); }
  bool cancel() { return pending_.answer(*this, {CropOutcome::Cancelled, {}}); }

private:
  detail::PendingList<CropRequest, CropResult> pending_;
};

// The largest region of the given shape (width / height) centred on the picture, in
// pixels; the whole picture when the shape is not a positive finite number.
Rect centredRegion(const Image& picture, double aspect);
// The region's whole pixels inside the picture (edges rounded to the nearest pixel);
// nothing when that keeps no pixel or the region is not finite.
std::optional<Rect> pixelRegion(const Image& picture, const Rect& region);

}  // namespace kit
