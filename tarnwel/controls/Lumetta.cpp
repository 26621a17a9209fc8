/*
 * Takes a picture from the camera or the photo library through the cropper to the delegate. A
 * picker's image goes to imagePickerDidFinishPicking, which opens the cropper; cropperAnswered
 * then delivers the result, starts a retake or stops. picker_ and cropperShown_ hold the ids of
 * what is open and return to 0 with the answer, so the destructor closes only what is still
 * waiting. The callbacks hold the object weakly, so the caller must keep its shared_ptr until the
 * picture arrives.
 */
#include "tarnwel/controls/Lumetta.h"

#include "kit/device/DeviceServices.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/Screen.h"
#include "tarnwel/controls/Scene_TakePhoto.h"

namespace tarnwel {

Lumetta::~Lumetta() {
  if (!kit::DeviceServices::exists()) return;
  auto& device = kit::DeviceServices::current();
  if (picker_) device.imagePicker().dismiss(picker_);
  if (cropperShown_) device.imageCropper().dismiss(cropperShown_);
}

void Lumetta::showCameraImagePicker() {
  // This check stands before both routes because the Scene_TakePhoto route does not pass through
  // presentKitPicker, which makes its own.
  if (!kit::DeviceServices::exists() ||
      !kit::DeviceServices::current().imagePicker().isSourceAvailable(kit::ImageSource::Camera))
    return;
  if (!needframe_) {
    presentKitPicker(kit::ImageSource::Camera);
    return;
  }
  // The delegate doubles as the presenting screen; the cast gives null, and nothing opens, when it
  // is gone or is not a kit::Screen.
  auto screen = std::dynamic_pointer_cast<kit::Screen>(delegate_.lock());
  if (!screen) return;
  screen->present(std::make_shared<Scene_TakePhoto>(weak_from_this()), true);
}

void Lumetta::showGalleryImagePicker() { presentKitPicker(kit::ImageSource::PhotoLibrary); }

void Lumetta::presentKitPicker(kit::ImageSource source) {
  if (!kit::DeviceServices::exists()) return;
  auto& pickers = kit::DeviceServices::current().imagePicker();
  if (!pickers.isSourceAvailable(source)) return;
  kit::ImagePickerOptions options;
  options.source = source;
  options.editing = false;
  std::weak_ptr<Lumetta> weak = weak_from_this();
  picker_ = pickers.present(options, [weak](std::optional<kit::PickedMedia> media) {
    auto self = weak.lock();
    if (!self) return;
    self->picker_ = 0;
    if (media) self->imagePickerDidFinishPicking(*media);
  });
}

void Lumetta::presentPicker() {
  auto sheet = kit::ActionSheet::make();
  sheet->setTag(1);
  sheet->setBlackStyle(true);
  sheet->setAlpha(0.9);
  sheet->addButton("Image from Camera");
  sheet->addButton("Image from Gallery");
  sheet->addButton("Cancel", kit::DialogButtonStyle::Cancel);
  std::weak_ptr<Lumetta> weak = weak_from_this();
  std::weak_ptr<kit::ActionSheet> weakSheet = sheet;
  // The sheet owns this handler, so holding the sheet strongly here would form a cycle that keeps
  // it alive. Index 2, Cancel, matches neither branch.
  sheet->onDismiss = [weak, weakSheet](int index) {
    auto self = weak.lock();
    auto shown = weakSheet.lock();
    if (!self || !shown || shown->tag() != 1) return;
    if (index == 0) self->showCameraImagePicker();
    if (index == 1) self->showGalleryImagePicker();
  };
  sheet->show();
}

void Lumetta::imagePickerDidFinishPicking(const kit::PickedMedia& media) {
  if (media.kind != kit::MediaKind::Image || media.original.isEmpty()) return;
  presentImageCropperWithImage(media.original);
}

void Lumetta::presentImageCropperWithImage(kit::Image picture) {
  if (!kit::DeviceServices::exists()) return;
  // The request is a copy, so cropper_ keeps the caller's settings and holds no picture
  // afterwards.
  kit::CropRequest request = cropper_;
  request.picture = std::move(picture);
  request.framed = needframe_;
  std::weak_ptr<Lumetta> weak = weak_from_this();
  cropperShown_ =
      kit::DeviceServices::current().imageCropper().present(std::move(request), [weak](kit::CropResult result) {
        if (auto self = weak.lock()) {
          self->cropperShown_ = 0;
          self->cropperAnswered(result);
        }
      });
}

void Lumetta::cropperAnswered(const kit::CropResult& result) {
  switch (result.outcome) {
    case kit::CropOutcome::Cropped: imageCropperDidFinish(result.picture); break;
    case kit::CropOutcome::Retake: retakePhoto(); break;
    case kit::CropOutcome::Cancelled: break;
  }
}

void Lumetta::imageCropperDidFinish(const kit::Image& picture) {
  // The delegate may drop the last shared_ptr to this object inside its callback; keep holds it
  // until the call returns.
  auto keep = shared_from_this();
  if (auto d = delegate_.lock()) d->imagePickerDidFinish(*this, picture);
}

// The cropper's retake button: a new cropper with the tall 300 x 450 frame of a
// retaken shot, whatever size the screen set for the first one, and the camera again.
void Lumetta::retakePhoto() {
  // The 300 x 450 stays in cropper_ for later pictures too, until the caller sets another size.
  cropper_ = kit::CropRequest{};
  cropper_.cropSize = {300, 450};
  showCameraImagePicker();
}

}  // namespace tarnwel
