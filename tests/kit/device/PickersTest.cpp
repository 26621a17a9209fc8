/*
 * Exercises the sheets an application presents and waits on: contacts, pictures, cropping, sharing
 * and mail. Presenting returns an id, or 0 when nothing could be shown, and the test then answers
 * in the person's place. An answer that does not fit returns false and leaves the sheet waiting;
 * one that fits closes it at once and queues the result. The callback runs when the runtime is
 * drained, so the tests check for silence first and for results after.
 */
#include "kit/device/ContactsPicker.h"
#include "kit/device/ImagePicker.h"
#include "kit/device/MailComposer.h"
#include "kit/device/ShareSheet.h"

#include "kit/core/Runtime.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
namespace {

// Two telephone numbers and one mail address, so phone index 2 and mail index 1 are the first that
// do not exist.
const Person kPerson{"晓明", "王", "", {{"home", "010-8888 6666"}, {"mobile", "+86 138-0000-0000"}},
                     {{"work", "wang@example.com"}}};

// A picture whose every pixel tells its position, so a crop can be checked by its corner.
Image gradient(int width, int height) {
  // Red holds x and green holds y. Both are cut to 8 bits, so positions stay distinct up to 256
  // pixels a side; the largest picture here is 200.
  Image image(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.setPixel(x, y, {static_cast<uint8_t>(x), static_cast<uint8_t>(y), 0, 255});
  return image;
}

TEST(ContactsPicker, AChosenPropertyArrivesAtTheNextTurn) {
  Runtime runtime;
  ContactsPicker picker;
  std::vector<std::optional<ContactSelection>> heard;
  picker.present([&](std::optional<ContactSelection> s) { heard.push_back(std::move(s)); });
  ASSERT_EQ(picker.pending().size(), 1u);

  EXPECT_FALSE(picker.choose(kPerson, ContactProperty::Phone, 2));  // no such number: still waiting
  EXPECT_FALSE(picker.choose(kPerson, ContactProperty::Email, 1));
  ASSERT_TRUE(picker.choose(kPerson, ContactProperty::Phone, 1));
  EXPECT_TRUE(picker.pending().empty());
  EXPECT_TRUE(heard.empty());
  runtime.drain();
  ASSERT_EQ(heard.size(), 1u);
  ASSERT_TRUE(heard[0]);
  EXPECT_EQ(heard[0]->value, "+86 138-0000-0000");
  EXPECT_EQ(heard[0]->property, ContactProperty::Phone);
  EXPECT_EQ(heard[0]->index, 1u);
  EXPECT_EQ(heard[0]->person, kPerson);
}

TEST(ContactsPicker, CancelDismissAndAGonePickerDeliverAsThePlatformDoes) {
  Runtime runtime;
  int called = 0;
  // Starts with a value so that the empty result of a cancel can be seen to overwrite it.
  std::optional<ContactSelection> last = ContactSelection{};
  {
    ContactsPicker picker;
    picker.present([&](std::optional<ContactSelection> s) { ++called, last = std::move(s); });
    ASSERT_TRUE(picker.cancel());
    runtime.drain();
    EXPECT_EQ(called, 1);
    EXPECT_FALSE(last);
    EXPECT_FALSE(picker.cancel());  // nothing waits any more

    PresentationId id = picker.present([&](std::optional<ContactSelection>) { ++called; });
    // Unlike cancel, dismissing calls nobody back: the count stays at 1 to the end.
    picker.dismiss(id);
    EXPECT_FALSE(picker.choose(kPerson, ContactProperty::Phone));
    picker.present([&](std::optional<ContactSelection>) { ++called; });
    // The choice is accepted and its delivery queued, but the picker is destroyed before the
    // drain, and the callback must then not run.
    ASSERT_TRUE(picker.choose(kPerson, ContactProperty::Email));
  }  // gone before the answer is delivered
  runtime.drain();
  EXPECT_EQ(called, 1);
}

class ImagePickerTest : public ::testing::Test {
protected:
  PresentationId present(ImagePickerOptions options) {
    return picker.present(options, [this](std::optional<PickedMedia> m) { heard.push_back(std::move(m)); });
  }

  Runtime runtime;
  ImagePicker picker;
  std::vector<std::optional<PickedMedia>> heard;
};

TEST_F(ImagePickerTest, AnUnavailableSourcePresentsNothing) {
  picker.setSourceAvailable(ImageSource::Camera, false);
  EXPECT_FALSE(picker.isSourceAvailable(ImageSource::Camera));
  EXPECT_EQ(present({.source = ImageSource::Camera}), 0u);
  EXPECT_TRUE(picker.pending().empty());
  EXPECT_NE(present({.source = ImageSource::PhotoLibrary}), 0u);
  EXPECT_EQ(picker.pending().size(), 1u);
}

TEST_F(ImagePickerTest, EditingCropsTheCentredSquareOrTheGivenRegion) {
  // The centred square of a 40 by 20 picture has side 20 and starts at x = (40 - 20) / 2 = 10,
  // which gives the first crop rectangle below.
  Image photo = gradient(40, 20);
  present({.source = ImageSource::PhotoLibrary, .editing = true});
  ASSERT_TRUE(picker.supply(photo));
  present({.source = ImageSource::PhotoLibrary, .editing = true});
  EXPECT_FALSE(picker.supply(photo, Rect(50, 0, 10, 10)));  // keeps nothing: still waiting
  // Columns 30 to 50 end at the picture's width of 40 and rows -5 to 10 begin at 0, leaving
  // Rect(30, 0, 10, 10).
  ASSERT_TRUE(picker.supply(photo, Rect(30, -5, 20, 15)));  // clipped to the picture
  present({.source = ImageSource::PhotoLibrary});
  ASSERT_TRUE(picker.supply(photo));
  EXPECT_TRUE(heard.empty());
  runtime.drain();

  ASSERT_EQ(heard.size(), 3u);
  ASSERT_TRUE(heard[0] && heard[1] && heard[2]);
  EXPECT_EQ(heard[0]->original, photo);
  EXPECT_EQ(heard[0]->cropRect, Rect(10, 0, 20, 20));
  EXPECT_EQ(heard[0]->edited, photo.cropped(10, 0, 20, 20));
  EXPECT_EQ(heard[1]->cropRect, Rect(30, 0, 10, 10));
  // The corner pixel carries its old position, x = 30 and y = 0, which proves where the crop was
  // taken and not just its size.
  EXPECT_EQ(heard[1]->edited.pixel(0, 0), (Pixel{30, 0, 0, 255}));
  EXPECT_TRUE(heard[2]->edited.isEmpty());  // no editing, no edited picture
}

TEST_F(ImagePickerTest, TheApplicationsShutterTakesTheSceneThroughTheChosenLens) {
  PresentationId library = present({.source = ImageSource::PhotoLibrary});
  PresentationId camera = present({.source = ImageSource::Camera, .showsCameraControls = false});
  Image card = gradient(30, 20);
  picker.setScene(card);
  // Both pickers wait at once, and the id decides which is meant. Lens and shutter are refused for
  // one that shows the library.
  EXPECT_FALSE(picker.setCameraDevice(library, CameraDevice::Front));
  EXPECT_FALSE(picker.takePicture(library));
  ASSERT_TRUE(picker.setCameraDevice(camera, CameraDevice::Front));
  EXPECT_EQ(picker.options(camera)->camera, CameraDevice::Front);
  ASSERT_TRUE(picker.takePicture(camera));
  // Taking the picture ends that presentation, so its options are no longer to be had.
  EXPECT_FALSE(picker.options(camera));
  // No id is given, and the library picker is the only one left to cancel. Its empty result comes
  // second, after the camera's picture.
  ASSERT_TRUE(picker.cancel());  // the library picker, still waiting
  runtime.drain();
  ASSERT_EQ(heard.size(), 2u);
  ASSERT_TRUE(heard[0]);
  EXPECT_EQ(heard[0]->original, card);
  EXPECT_FALSE(heard[1]);
}

TEST_F(ImagePickerTest, AMovieAndAnEmptyPictureAreToldApart) {
  present({.source = ImageSource::PhotoLibrary});
  // An empty picture is refused and the request stays open, which lets the movie answer it.
  EXPECT_FALSE(picker.supply(Image{}));
  ASSERT_TRUE(picker.supplyMovie());
  runtime.drain();
  ASSERT_EQ(heard.size(), 1u);
  ASSERT_TRUE(heard[0]);
  EXPECT_EQ(heard[0]->kind, MediaKind::Movie);
  // A movie arrives as a result with no picture in it, so the kind has to be read before the
  // picture is used.
  EXPECT_TRUE(heard[0]->original.isEmpty());
}

TEST(ImageCropper, CropsToTheShapeAskedForOrAsksForARetake) {
  Runtime runtime;
  ImageCropper cropper;
  std::vector<CropResult> heard;
  auto listen = [&](CropResult r) { heard.push_back(std::move(r)); };
  Image photo = gradient(200, 200);
  // An empty picture, or a shape with a side of 0, gives nothing to crop to, so no cropper is
  // shown and the listener is not called.
  EXPECT_EQ(cropper.present({Image{}, {300, 450}, true}, listen), 0u);
  EXPECT_EQ(cropper.present({photo, {300, 0}, false}, listen), 0u);

  cropper.present({photo, {300, 450}, true}, listen);
  ASSERT_TRUE(cropper.top() && cropper.top()->framed);
  ASSERT_TRUE(cropper.crop());
  cropper.present({photo, {300, 200}, false}, listen);
  // The region has the same 3 : 2 shape as the 300 by 200 asked for.
  ASSERT_TRUE(cropper.crop(Rect(0, 0, 60, 40)));
  cropper.present({photo, {300, 300}, false}, listen);
  ASSERT_TRUE(cropper.retake());
  EXPECT_TRUE(heard.empty());
  runtime.drain();

  ASSERT_EQ(heard.size(), 3u);
  EXPECT_EQ(heard[0].outcome, CropOutcome::Cropped);
  // At the full height of 200 the width is 200 * 2 / 3 = 133, rounded down, and the left edge is
  // (200 - 133) / 2 = 33, rounded down as well.
  EXPECT_EQ(heard[0].picture, photo.cropped(33, 0, 133, 200));  // 2 : 3, centred
  EXPECT_EQ(heard[1].picture, photo.cropped(0, 0, 60, 40));
  EXPECT_EQ(heard[2].outcome, CropOutcome::Retake);
  EXPECT_TRUE(heard[2].picture.isEmpty());
}

TEST(ShareSheet, OffersWhatIsNotExcludedAndTheApplicationsActivityPerformsFirst) {
  Runtime runtime;
  ShareSheet sheet;
  // Shared by the activity and the listener, so that the order of the two can be checked.
  std::vector<std::string> log;
  ShareRequest request{
      {ShareItem::ofText("欢迎使用"), ShareItem::ofUrl("https://example.com")},
      {{"chat.session", "会话", [&](const std::vector<ShareItem>& items) { log.push_back("perform " + items[0].text); }},
       {"chat.timeline", "朋友圈", {}}},
      {std::string(kSharePrint), std::string(kShareCopyToPasteboard), std::string(kShareAssignToContact),
       std::string(kShareSaveToCameraRoll), std::string(kShareAddToReadingList), std::string(kSharePostToFlickr),
       std::string(kSharePostToVimeo)}};
  auto listen = [&](ShareResult r) {
    log.push_back("done " + r.activity + (r.completed ? " completed" : " not completed"));
  };
  sheet.present(request, listen);
  // The platform's own activities that were not excluded come first, followed by the application's
  // in the order given.
  EXPECT_EQ(sheet.offered(), (std::vector<std::string>{"message", "mail", "chat.session", "chat.timeline"}));
  // An excluded activity cannot be chosen, and trying to leaves the sheet open for the next
  // choice.
  EXPECT_FALSE(sheet.choose(kSharePrint));
  ASSERT_TRUE(sheet.choose("chat.session"));
  sheet.present(request, listen);
  ASSERT_TRUE(sheet.cancel());
  EXPECT_TRUE(log.empty());
  runtime.drain();
  // A cancelled sheet reports an empty activity name, hence the two spaces in the last entry.
  EXPECT_EQ(log, (std::vector<std::string>{"perform 欢迎使用", "done chat.session completed", "done  not completed"}));
  EXPECT_TRUE(sheet.pending().empty());
}

TEST(MailComposer, FinishesWithTheDriversResultOrIsNeverShown) {
  Runtime runtime;
  MailComposer mail;
  std::vector<MailResult> heard;
  mail.setCanSend(false);
  EXPECT_EQ(mail.present({.subject = "意见反馈"}, [&](MailResult r) { heard.push_back(r); }), 0u);
  // The refused mail was not kept waiting, so there is nothing to finish and its listener is not
  // called.
  EXPECT_FALSE(mail.finish(MailResult::Sent));

  mail.setCanSend(true);
  mail.present({.subject = "意见反馈", .to = {"service@example.com"}}, [&](MailResult r) { heard.push_back(r); });
  ASSERT_NE(mail.top(), nullptr);
  EXPECT_EQ(mail.top()->to, std::vector<std::string>{"service@example.com"});
  EXPECT_FALSE(mail.top()->bodyIsHtml);
  ASSERT_TRUE(mail.finish(MailResult::Failed));
  EXPECT_TRUE(heard.empty());
  runtime.drain();
  // One entry from two calls of present: the mail that was shown, with the result the test gave
  // it.
  EXPECT_EQ(heard, std::vector<MailResult>{MailResult::Failed});
}

}  // namespace
}  // namespace kit
