/*
 * Follows a picture from camera or library through the cropper to the screen that asked for it,
 * with simulated devices in place of real ones. The picker opens either its own framed camera
 * screen or a device request that waits in pending(); the test answers it, and the picture then
 * becomes a crop request. Answers are delivered at a later turn of the run loop, so a drain() has
 * to stand between an answer and the check of its effect. Presenting or closing the camera screen
 * takes time as well, hence the advance(0.5) calls.
 */
#include "ControlsTestSupport.h"
#include "kit/ui/ActionSheet.h"
#include "tarnwel/controls/Lumetta.h"
#include "tarnwel/controls/Scene_TakePhoto.h"

#include <gtest/gtest.h>

namespace tarnwel {
namespace {

using testing::ControlsWorld;

// A screen that asks for a picture and keeps what comes back.
class AvatarScreen final : public kit::Screen, public LumettaDelegate {
public:
  void imagePickerDidFinish(Lumetta&, const kit::Image& image) override { pictures.push_back(image); }
  std::vector<kit::Image> pictures;
};

// A 40 x 30 picture with one colour per quarter, so a crop shows where it came from.
kit::Image quarters() {
  // Red tells left from right and green tells top from bottom: x = 20, y = 0 gives red 10 and
  // green 200, a pair found only in the top right quarter.
  kit::Image picture(40, 30);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x)
      picture.setPixel(x, y,
                       {static_cast<uint8_t>(x < 20 ? 200 : 10), static_cast<uint8_t>(y < 15 ? 200 : 10), 0, 255});
  return picture;
}

class PhotoPickerTest : public ::testing::Test {
protected:
  // The profile is a parameter so that a derived fixture can run on another screen size; TEST_F
  // builds fixtures without arguments, which makes the default necessary.
  explicit PhotoPickerTest(kit::ScreenProfile profile = kit::ScreenProfile::phone568()) : world(std::move(profile)) {
    world.window().setRootScreen(screen);
    picker->setDelegate(screen);
  }
  kit::ImagePicker& pickers() { return world.device.imagePicker(); }
  kit::ImageCropper& cropper() { return world.device.imageCropper(); }
  std::shared_ptr<Scene_TakePhoto> scene() {
    // Null when nothing is presented or when the presented screen is of another type, so tests
    // assert on the result before using it.
    return std::dynamic_pointer_cast<Scene_TakePhoto>(screen->presentedScreen());
  }

  ControlsWorld world;
  std::shared_ptr<AvatarScreen> screen = std::make_shared<AvatarScreen>();
  std::shared_ptr<Lumetta> picker = Lumetta::make();
};

TEST_F(PhotoPickerTest, TheFramedCameraReturnsTheCroppedShotToTheScreen) {
  picker->setNeedframe(true);
  // Set before the camera opens; the crop request checked below has to carry this size instead of
  // the 300 x 300 seen when nothing is set.
  picker->cropper().cropSize = {300, 200};
  picker->showCameraImagePicker();
  world.advance(0.5);
  auto camera = scene();
  ASSERT_TRUE(camera);
  ASSERT_TRUE(camera->isShown());
  auto options = pickers().options(camera->camera());
  ASSERT_TRUE(options);
  EXPECT_EQ(options->source, kit::ImageSource::Camera);
  // The device's own controls are off because the camera screen brings its own shutter, torch,
  // switch and cancel buttons.
  EXPECT_FALSE(options->showsCameraControls);

  // The simulated camera needs something to look at before the shutter is pressed, as the shot is
  // a picture of this scene.
  pickers().setScene(quarters());
  ASSERT_TRUE(world.window().tap(*camera->shutterButton()));
  world.runtime.drain();
  EXPECT_FALSE(screen->presentedScreen());  // the camera has gone
  const kit::CropRequest* request = cropper().top();
  ASSERT_TRUE(request);
  EXPECT_TRUE(request->framed);
  EXPECT_EQ(request->cropSize, (kit::Size{300, 200}));
  EXPECT_EQ(request->picture, quarters());

  // The rectangle is in the picture's pixels: x 20 to 39 and y 0 to 14. Its first pixel must
  // therefore have red 10 and green 200, which proves that the crop was neither shifted nor
  // mirrored.
  ASSERT_TRUE(cropper().crop(kit::Rect{20, 0, 20, 15}));  // the top right quarter
  EXPECT_TRUE(screen->pictures.empty());                  // answers arrive at a later turn
  world.runtime.drain();
  ASSERT_EQ(screen->pictures.size(), 1u);
  EXPECT_EQ(screen->pictures[0].width(), 20);
  EXPECT_EQ(screen->pictures[0].pixel(0, 0), (kit::Pixel{10, 200, 0, 255}));
}

TEST_F(PhotoPickerTest, TheLibraryPictureGoesThroughTheCropper) {
  // Without setNeedframe the crop request comes out unframed and with the default square size.
  picker->showGalleryImagePicker();
  ASSERT_EQ(pickers().pending().size(), 1u);
  EXPECT_EQ(pickers().options(pickers().pending()[0].id)->source, kit::ImageSource::PhotoLibrary);
  ASSERT_TRUE(pickers().supply(quarters()));
  world.runtime.drain();
  ASSERT_TRUE(cropper().top());
  EXPECT_FALSE(cropper().top()->framed);
  EXPECT_EQ(cropper().top()->cropSize, (kit::Size{300, 300}));
  ASSERT_TRUE(cropper().crop());
  world.runtime.drain();
  ASSERT_EQ(screen->pictures.size(), 1u);
  EXPECT_EQ(screen->pictures[0].width(), 30);  // the largest centred square
}

TEST_F(PhotoPickerTest, AMovieOrACancelReturnsNothing) {
  picker->showGalleryImagePicker();
  // The movie is accepted as an answer to the request, but it must not reach the cropper, which
  // works on still pictures.
  ASSERT_TRUE(pickers().supplyMovie());
  world.runtime.drain();
  EXPECT_FALSE(cropper().top());
  // No frame is asked for here, so the camera is a pending device request that cancel() can answer
  // directly, with no camera screen in between.
  picker->showCameraImagePicker();
  ASSERT_TRUE(pickers().cancel());
  world.runtime.drain();
  EXPECT_FALSE(cropper().top());
  EXPECT_TRUE(screen->pictures.empty());
}

// A retake always crops to the tall 300 x 450 frame, whatever the screen set first.
TEST_F(PhotoPickerTest, RetakeReopensTheCameraWithATallCrop) {
  picker->cropper().cropSize = {300, 200};
  picker->showGalleryImagePicker();
  pickers().supply(quarters());
  world.runtime.drain();
  // Retake answers the open crop request by asking for a new picture, from the camera even though
  // the first one came from the library.
  ASSERT_TRUE(cropper().retake());
  world.runtime.drain();
  ASSERT_EQ(pickers().pending().size(), 1u);
  EXPECT_EQ(pickers().options(pickers().pending()[0].id)->source, kit::ImageSource::Camera);
  pickers().supply(quarters());
  world.runtime.drain();
  ASSERT_TRUE(cropper().top());
  EXPECT_EQ(cropper().top()->cropSize, (kit::Size{300, 450}));
  // The tall size is written to the picker's own settings, replacing the 300 x 200 set above, and
  // not just to this one request.
  EXPECT_EQ(picker->cropper().cropSize, (kit::Size{300, 450}));
}

TEST_F(PhotoPickerTest, WithoutACameraNothingOpens) {
  // Asked first while a camera exists, so that the nullopt below can be put down to the missing
  // source.
  EXPECT_EQ(Scene_TakePhoto::cameraWithPosition(kit::CameraDevice::Front), kit::CameraDevice::Front);
  pickers().setSourceAvailable(kit::ImageSource::Camera, false);
  EXPECT_EQ(Scene_TakePhoto::cameraWithPosition(kit::CameraDevice::Rear), std::nullopt);
  picker->setNeedframe(true);
  picker->showCameraImagePicker();
  // Waits as long as the other tests do for the camera screen, so a late presentation would be
  // caught too.
  world.advance(0.5);
  EXPECT_FALSE(screen->presentedScreen());
  EXPECT_TRUE(pickers().pending().empty());
}

TEST_F(PhotoPickerTest, TheCameraControlsWorkTheTorchAndTheLens) {
  picker->setNeedframe(true);
  picker->showCameraImagePicker();
  world.advance(0.5);
  auto camera = scene();
  ASSERT_TRUE(camera);
  auto& torch = world.device.torch();
  // The title names what the next tap will do, not the present state: 开 (on) while the torch is
  // off, 关 (off) while it is lit.
  EXPECT_EQ(camera->torchButton()->currentTitle(), "开");
  world.window().tap(*camera->torchButton());
  EXPECT_EQ(torch.mode(), kit::TorchMode::On);
  EXPECT_EQ(camera->torchButton()->currentTitle(), "关");
  world.window().tap(*camera->torchButton());
  EXPECT_EQ(torch.mode(), kit::TorchMode::Off);
  EXPECT_EQ(camera->torchButton()->currentTitle(), "开");

  // The first tap turns to the front lens and the second back to the rear, both on the same
  // running camera request, looked up by its id.
  world.window().tap(*camera->switchButton());
  EXPECT_EQ(pickers().options(camera->camera())->camera, kit::CameraDevice::Front);
  world.window().tap(*camera->switchButton());
  EXPECT_EQ(pickers().options(camera->camera())->camera, kit::CameraDevice::Rear);

  world.window().tap(*camera->cancelButton());
  world.advance(0.5);
  EXPECT_FALSE(screen->presentedScreen());
  // Closing the screen must also end its device request; one left pending would be picked up by
  // later answers.
  EXPECT_TRUE(pickers().pending().empty());
}

TEST_F(PhotoPickerTest, OnATallScreenTheGuideFrameAndViewFinderSitSixtyPointsDown) {
  picker->setNeedframe(true);
  picker->showCameraImagePicker();
  world.advance(0.5);
  auto camera = scene();
  ASSERT_TRUE(camera);
  EXPECT_EQ(camera->posY(), 20);
  // The frame runs from y = 60 to 488, and the lower buttons start ten points below it at 498. The
  // view finder is moved by the same 60 points, so that picture and frame stay aligned.
  EXPECT_EQ(camera->guideFrame()->frame(), (kit::Rect{0, 60, 320, 428}));
  EXPECT_EQ(camera->guideFrame()->imageName(), "photograph_line");
  EXPECT_EQ(camera->cameraViewTransform(), kit::Transform::translation(0, 60));
  EXPECT_EQ(camera->torchButton()->frame(), (kit::Rect{10, 20, 60, 30}));
  EXPECT_EQ(camera->switchButton()->frame(), (kit::Rect{280, 20, 30, 30}));
  EXPECT_EQ(camera->cancelButton()->frame(), (kit::Rect{10, 498, 60, 60}));
  EXPECT_EQ(camera->shutterButton()->frame(), (kit::Rect{125, 498, 60, 60}));
  EXPECT_EQ(camera->shutterButton()->backgroundImage().name, "photograph_button");
  EXPECT_EQ(camera->overlay()->subviews().size(), 6u);
}

// A fixture of its own is needed because TEST_F cannot pass a profile to the constructor.
class ShortScreenPhotoPickerTest : public PhotoPickerTest {
protected:
  ShortScreenPhotoPickerTest() : PhotoPickerTest(kit::ScreenProfile::phone480()) {}
};

TEST_F(ShortScreenPhotoPickerTest, TheGuideFrameSitsAtTheTopBetweenTwoBands) {
  picker->setNeedframe(true);
  picker->showCameraImagePicker();
  world.advance(0.5);
  auto camera = scene();
  ASSERT_TRUE(camera);
  EXPECT_EQ(camera->guideFrame()->frame(), (kit::Rect{0, 0, 320, 428}));
  EXPECT_TRUE(camera->cameraViewTransform().isIdentity());
  auto& overlay = camera->overlay()->subviews();
  // Two more subviews than on the tall screen. The assertion guards the indexing below, which
  // depends on the bands being second and third in the overlay.
  ASSERT_EQ(overlay.size(), 8u);
  EXPECT_EQ(overlay[1]->frame(), (kit::Rect{0, 0, 320, 60}));
  // This band starts at 400 while the guide frame reaches down to 428, so they overlap by 28
  // points; at alpha 0.3 the band does not hide what lies beneath it.
  EXPECT_EQ(overlay[2]->frame(), (kit::Rect{0, 400, 320, 80}));
  EXPECT_EQ(overlay[2]->alpha(), 0.3);
}

TEST_F(PhotoPickerTest, TheSheetOffersCameraAndGallery) {
  picker->presentPicker();
  auto sheet = kit::ActionSheet::shown();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->tag(), 1);
  EXPECT_TRUE(sheet->isBlackStyle());
  EXPECT_EQ(sheet->alpha(), 0.9);
  EXPECT_EQ(sheet->buttonTitle(sheet->cancelButtonIndex()), "Cancel");
  // Buttons are pressed by title, so changing the wording breaks this test. The press must lead to
  // the same library request as showGalleryImagePicker().
  ASSERT_TRUE(sheet->press("Image from Gallery"));
  ASSERT_EQ(pickers().pending().size(), 1u);
  EXPECT_EQ(pickers().options(pickers().pending()[0].id)->source, kit::ImageSource::PhotoLibrary);
}

}  // namespace
}  // namespace tarnwel
