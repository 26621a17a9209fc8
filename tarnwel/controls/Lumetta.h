#pragma once
// The picture picker of every screen that lets the user supply a picture (an avatar,
// a card photo, an identity document, a goods picture): it opens the camera or the
// photo library, hands the chosen picture to the image cropper with the crop size
// the screen set, and returns the cropped picture to the calling screen in
// imagePickerDidFinish. With `needframe` the camera is Scene_TakePhoto, a full-screen
// camera with a guide frame, presented by the calling screen (which must then be a
// kit::Screen on a window), and the cropper works in its framed mode.
//
// Callers keep the picker (a shared_ptr), set the delegate and the cropper's crop
// size, then call showCameraImagePicker or showGalleryImagePicker. Without a camera
// (or a library) nothing opens.
#include "kit/device/ImagePicker.h"
#include "kit/gfx/Image.h"

#include <memory>

namespace tarnwel {

class Lumetta;

class LumettaDelegate {
public:
  virtual ~LumettaDelegate() = default;
  virtual void imagePickerDidFinish(Lumetta& picker, const kit::Image& image) = 0;
};

class Lumetta final : public std::enable_shared_from_this<Lumetta> {
public:
  Lumetta() = default;
  static std::shared_ptr<Lumetta> make() { return std::make_shared<Lumetta>(); }
  ~Lumetta();
  Lumetta(const Lumetta&) = delete;
  Lumetta& operator=(const Lumetta&) = delete;

  std::shared_ptr<LumettaDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<LumettaDelegate> delegate) { delegate_ = std::move(delegate); }
  // What the cropper is asked for: its crop size (300 x 300 until set); the picture
  // and the framed flag are filled in when it opens.
  kit::CropRequest& cropper() { return cropper_; }
  bool needframe() const { return needframe_; }
  void setNeedframe(bool needframe) { needframe_ = needframe; }

  void showCameraImagePicker();
  void showGalleryImagePicker();
  // The sheet "Image from Camera" / "Image from Gallery" / "Cancel", black, at 0.9
  // alpha (no screen uses it).
  void presentPicker();
  // Opens the cropper over the picture.
  void presentImageCropperWithImage(kit::Image picture);

  // A picker (the camera scene included) came back with something: a picture goes
  // on to the cropper, anything else ends here.
  void imagePickerDidFinishPicking(const kit::PickedMedia& media);
  // The cropper's answers.
  void imageCropperDidFinish(const kit::Image& picture);
  // A new cropper (crop size 300 x 450) and the camera again.
  void retakePhoto();

private:
  void presentKitPicker(kit::ImageSource source);
  void cropperAnswered(const kit::CropResult& result);

  std::weak_ptr<LumettaDelegate> delegate_;
  kit::CropRequest cropper_;
  bool needframe_ = false;
  kit::PresentationId picker_ = 0;
  kit::PresentationId cropperShown_ = 0;
};

}  // namespace tarnwel
