/*
 * Puts the kit's camera and this screen's own buttons together around one presentation id,
 * camera_. viewDidLoad presents the camera and keeps the id; the shutter, cancel and switch
 * handlers act on that id, and 0 makes them leave the camera alone. A taken picture does not come
 * back from takePhoto but through the callback given at presentation, which ends in pictureTaken:
 * that closes the screen and passes the media to the delegate. The callbacks hold the screen
 * weakly, so a late one finds nothing to act on.
 */
#include "tarnwel/controls/Scene_TakePhoto.h"

#include "kit/device/DeviceServices.h"
#include "kit/ui/Label.h"
#include "kit/ui/UiContext.h"
#include "tarnwel/controls/Lumetta.h"

namespace tarnwel {

namespace {

// Falls back to a default profile when there is no UI context, so the layout still has a size to
// work from.
kit::ScreenProfile profile() {
  return kit::UiContext::exists() ? kit::UiContext::current().profile() : kit::ScreenProfile{};
}

std::shared_ptr<kit::Button> titledButton(kit::Rect frame, const char* title) {
  auto button = kit::Button::make(frame);
  button->setTitle(title);
  button->setTitleColor(kit::Color::white());
  button->titleLabel()->setFont(kit::Font::system(14));
  return button;
}

}  // namespace

Scene_TakePhoto::Scene_TakePhoto(std::weak_ptr<Lumetta> delegate) : delegate_(std::move(delegate)) {}

// Ends a camera that is still presented when the screen goes away by another path. pictureTaken
// and cancelPhoto set camera_ to 0, so a presentation they ended is not dismissed again here.
Scene_TakePhoto::~Scene_TakePhoto() {
  if (camera_ && kit::DeviceServices::exists()) kit::DeviceServices::current().imagePicker().dismiss(camera_);
}

void Scene_TakePhoto::viewDidLoad() {
  const kit::ScreenProfile screen = profile();
  const kit::Size s = screen.size;
  // Exactly 500 points counts as short. With posY_ at 20, a tall screen moves the finder and the
  // guide frame down by 60.
  const bool tall = s.height > 500;
  posY_ = screen.isAtLeast7() ? 20 : 0;
  if (tall) cameraViewTransform_ = kit::Transform::translation(0, posY_ + 40);

  // The camera, worked by the controls below.
  if (kit::DeviceServices::exists()) {
    kit::ImagePickerOptions options;
    options.source = kit::ImageSource::Camera;
    options.editing = false;
    options.showsCameraControls = false;
    // shared_from_this needs the screen to be owned by a shared_ptr already, which is why this
    // cannot move into the constructor.
    std::weak_ptr<Scene_TakePhoto> weak = std::static_pointer_cast<Scene_TakePhoto>(shared_from_this());
    auto& pickers = kit::DeviceServices::current().imagePicker();
    // Without a camera source camera_ stays 0; the overlay is still built and cancel still closes
    // the screen.
    if (pickers.isSourceAvailable(kit::ImageSource::Camera))
      camera_ = pickers.present(options, [weak](std::optional<kit::PickedMedia> media) {
        if (auto self = weak.lock()) self->pictureTaken(std::move(media));
      });
  }

  auto root = view();
  // The camera's live picture under the overlay, where the lens's view shows: the
  // stand-in camera shows a dark field, so the white guide frame and controls drawn over
  // it read as on a phone.
  auto preview = kit::View::make(root->bounds());
  preview->setBackgroundColor(kit::Color::rgb(24, 26, 30));
  root->addSubview(preview);
  overlay_ = kit::View::make(root->bounds());
  overlay_->setBackgroundColor(kit::Color::clear());

  guideFrame_ = kit::ImageView::make({0, tall ? posY_ + 40 : 0, 320, 428}, "photograph_line");
  overlay_->addSubview(guideFrame_);
  if (!tall) {
    // On a 480-point screen with posY_ at 20 the bands cover 0 to 60 and 400 to 480. They are
    // added after the guide frame and before the buttons, so they shade the frame but not the
    // controls.
    for (kit::Rect band : {kit::Rect{0, 0, 320, posY_ + 40}, kit::Rect{0, s.height - 80, 320, 80}}) {
      auto shade = kit::View::make(band);
      shade->setBackgroundColor(kit::Color::black());
      shade->setAlpha(0.3);
      overlay_->addSubview(shade);
    }
  }
  // Added before the torch button, whose clear background lets this icon show through at its left
  // end.
  overlay_->addSubview(kit::ImageView::make({10, posY_ + 5, 20, 20}, "photograph_flashlight"));

  std::weak_ptr<Scene_TakePhoto> weak = std::static_pointer_cast<Scene_TakePhoto>(shared_from_this());
  torchButton_ = titledButton({10, posY_, 60, 30}, "开");
  torchButton_->setBackgroundColor(kit::Color::clear());
  // The screen owns its buttons, so a strong capture in their handlers would form a cycle and keep
  // the screen alive.
  torchButton_->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->flash();
  };
  overlay_->addSubview(torchButton_);

  switchButton_ = kit::Button::make({280, posY_, 30, 30});
  switchButton_->setBackgroundImage("photograph_invert");
  switchButton_->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->caremaChange();
  };
  overlay_->addSubview(switchButton_);

  cancelButton_ = titledButton({10, s.height - 70, 60, 60}, "取消");
  cancelButton_->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->cancelPhoto();
  };
  overlay_->addSubview(cancelButton_);

  shutterButton_ = kit::Button::make({(s.width - 70) / 2, s.height - 70, 60, 60});
  shutterButton_->setBackgroundImage("photograph_button");
  shutterButton_->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->takePhoto();
  };
  overlay_->addSubview(shutterButton_);

  root->addSubview(overlay_);
}

void Scene_TakePhoto::takePhoto() {
  if (camera_ && kit::DeviceServices::exists()) kit::DeviceServices::current().imagePicker().takePicture(camera_);
}

// Clears camera_ first, so that nothing later acts on the finished presentation. Without media the
// screen closes and the delegate hears nothing.
void Scene_TakePhoto::pictureTaken(std::optional<kit::PickedMedia> media) {
  camera_ = 0;
  // Keeps the screen alive to the end of this method, since dismiss may drop the last other
  // reference and delegate_ is read afterwards.
  auto keep = shared_from_this();
  dismiss(false);
  if (!media) return;
  if (auto picker = delegate_.lock()) picker->imagePickerDidFinishPicking(*media);
}

void Scene_TakePhoto::cancelPhoto() {
  if (camera_ && kit::DeviceServices::exists()) kit::DeviceServices::current().imagePicker().dismiss(camera_);
  camera_ = 0;
  dismiss(true);
}

// Reads the mode from the device on each tap instead of remembering it. Any mode other than Off is
// switched to Off, and the title names what the next tap will do.
void Scene_TakePhoto::flash() {
  if (!kit::DeviceServices::exists()) return;
  kit::Torch& torch = kit::DeviceServices::current().torch();
  if (!torch.hasTorch()) return;
  const bool wasOff = torch.mode() == kit::TorchMode::Off;
  torch.setMode(wasOff ? kit::TorchMode::On : kit::TorchMode::Off);
  torchButton_->setTitle(wasOff ? "关" : "开");
}

void Scene_TakePhoto::caremaChange() {
  if (!camera_ || !kit::DeviceServices::exists()) return;
  auto& pickers = kit::DeviceServices::current().imagePicker();
  // The camera in use is asked of the picker, not stored here, so the toggle follows the
  // presentation's real setting.
  auto options = pickers.options(camera_);
  if (!options) return;
  pickers.setCameraDevice(
      camera_, options->camera == kit::CameraDevice::Front ? kit::CameraDevice::Rear : kit::CameraDevice::Front);
}

std::optional<kit::CameraDevice> Scene_TakePhoto::cameraWithPosition(kit::CameraDevice position) {
  if (!kit::DeviceServices::exists() ||
      !kit::DeviceServices::current().imagePicker().isSourceAvailable(kit::ImageSource::Camera))
    return std::nullopt;
  return position;
}

}  // namespace tarnwel
