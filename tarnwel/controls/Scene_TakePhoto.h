#pragma once
// The framed camera: a full-screen camera (the kit's camera with its own controls
// hidden) under an overlay of the guide frame "photograph_line" and controls of its
// own: the torch ("开" / "关"), the front/back switch, "取消" and the shutter. On a
// screen taller than 500 points the guide frame and the view finder sit posY + 40
// points down; on a shorter one the frame sits at the top between two translucent
// bands. A picture taken goes to the Lumetta that opened the scene.
#include "kit/device/ImagePicker.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Screen.h"

#include <memory>
#include <optional>

namespace tarnwel {

class Lumetta;

class Scene_TakePhoto final : public kit::Screen {
public:
  explicit Scene_TakePhoto(std::weak_ptr<Lumetta> delegate);
  ~Scene_TakePhoto() override;

  // The top of the controls: 20 from system 7 on (below the status bar), else 0.
  double posY() const { return posY_; }
  // Where the view finder is moved.
  const kit::Transform& cameraViewTransform() const { return cameraViewTransform_; }
  // The camera presented while the scene shows (0 when none).
  kit::PresentationId camera() const { return camera_; }

  const std::shared_ptr<kit::View>& overlay() const { return overlay_; }
  const std::shared_ptr<kit::ImageView>& guideFrame() const { return guideFrame_; }
  const std::shared_ptr<kit::Button>& torchButton() const { return torchButton_; }
  const std::shared_ptr<kit::Button>& switchButton() const { return switchButton_; }
  const std::shared_ptr<kit::Button>& cancelButton() const { return cancelButton_; }
  const std::shared_ptr<kit::Button>& shutterButton() const { return shutterButton_; }

  void takePhoto();
  void cancelPhoto();
  // Turns the torch on when it is off, otherwise off; the button reads "关" while it is on.
  void flash();
  // The rear camera when the front one is in use, otherwise the front one.
  void caremaChange();
  // The camera at the position, or nothing when the device has no camera there.
  static std::optional<kit::CameraDevice> cameraWithPosition(kit::CameraDevice position);

protected:
  void viewDidLoad() override;

private:
  void pictureTaken(std::optional<kit::PickedMedia> media);

  std::weak_ptr<Lumetta> delegate_;
  double posY_ = 0;
  kit::Transform cameraViewTransform_;
  kit::PresentationId camera_ = 0;
  std::shared_ptr<kit::View> overlay_;
  std::shared_ptr<kit::ImageView> guideFrame_;
  std::shared_ptr<kit::Button> torchButton_;
  std::shared_ptr<kit::Button> switchButton_;
  std::shared_ptr<kit::Button> cancelButton_;
  std::shared_ptr<kit::Button> shutterButton_;
};

}  // namespace tarnwel
