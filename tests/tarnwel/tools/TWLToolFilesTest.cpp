// TWLTool's files, guide flags, help pages, white-label settings, trace numbers,
// dialling and the "coming soon" notice.
#include "kit/core/Defaults.h"
#include "kit/core/Directories.h"
#include "kit/core/Files.h"
#include "kit/device/DeviceServices.h"
#include "kit/ui/Ui.h"
#include "tarnwel/service/TWLConnectionTool.h"
#include "tarnwel/tools/TWLTool.h"

#include "../../kit/core/TempFolder.h"
#include "../support/TestApp.h"

#include <gtest/gtest.h>

namespace tarnwel {
namespace {

using testing::TestApp;
using testing::TestAppOptions;

// The folder is that of the runtime current at the call, so a test must build its TestApp before
// asking for a path.
std::filesystem::path temporary(const char* name) {
  return kit::Runtime::current().directories().temporary() / name;
}

TEST(TWLToolFilesTest, MobileHistoryRoundTripsAndAnUnreadableFileIsEmpty) {
  TestApp app;
  EXPECT_TRUE(TWLTool::fetchMobileHistory().empty());
  ASSERT_TRUE(TWLTool::saveMobileHistory({"13800138000", "13900139000"}));
  EXPECT_EQ(TWLTool::fetchMobileHistory(), (std::vector<std::string>{"13800138000", "13900139000"}));
  // The text stops in the middle of a string, so it does not parse. The reader then gives the same
  // empty list as for a missing file, and only the "err:" entry in the log tells the two apart.
  ASSERT_TRUE(kit::writeFileAtomically(temporary(kTWLMobileFile), "<plist><array><string>1"));
  EXPECT_TRUE(TWLTool::fetchMobileHistory().empty());
  EXPECT_TRUE(app.log.back().starts_with("err:"));
}

TEST(TWLToolFilesTest, ImagesInTheTemporaryFolder) {
  TestApp app;
  kit::Image red = kit::Image::solid({40, 20}, kit::Color::rgb(255, 0, 0));
  ASSERT_TRUE(TWLTool::saveImageToTempDirectory(red, "userPicture42.png"));
  auto back = TWLTool::getImageFromTempDirectory("userPicture42.png");
  ASSERT_TRUE(back);
  // Only the size is compared, because JPEG does not keep pixel values exactly.
  EXPECT_EQ(back->width(), 40);
  EXPECT_EQ(back->height(), 20);
  // JPEG whatever the name says.
  auto bytes = kit::readFile(temporary("userPicture42.png"));
  ASSERT_TRUE(bytes);
  // 0xFF 0xD8 opens a JPEG stream; a PNG would begin with 0x89.
  EXPECT_EQ(bytes->substr(0, 2), "\xFF\xD8");
  // A name from a reply cannot reach out of the folder.
  for (const char* name : {"../escape.png", "a/b.png", "", ".."}) {
    // Even "a/b.png", which would stay below the folder, is refused. Saving and loading apply the
    // same rule to these names.
    EXPECT_FALSE(TWLTool::saveImageToTempDirectory(red, name)) << name;
    EXPECT_FALSE(TWLTool::getImageFromTempDirectory(name)) << name;
  }
  EXPECT_FALSE(TWLTool::getImageFromTempDirectory("missing.png"));
}

// The width limits the shorter side and the other side follows in proportion: 1000x500 at 300 is
// scaled by 300/500 to 600x300. Nothing is enlarged, so 1000x200 stays as it is because 200 is
// already below 300. A width of -1 gives the same result as 300.
TEST(TWLToolFilesTest, ResizeBringsTheShorterSideDownToTheWidth) {
  const std::tuple<int, int, double, int, int> cases[] = {
      {1000, 500, 300, 600, 300}, {400, 400, 300, 300, 300}, {200, 100, 300, 200, 100},
      {1000, 200, 300, 1000, 200}, {800, 800, -1, 300, 300},
  };
  for (const auto& [w, h, width, outW, outH] : cases) {
    kit::Image out = TWLTool::resizeImage(kit::Image(w, h), width);
    EXPECT_EQ(out.width(), outW) << w << "x" << h;
    EXPECT_EQ(out.height(), outH) << w << "x" << h;
  }
  EXPECT_TRUE(TWLTool::resizeImage(kit::Image(), 300).isEmpty());
  // A picture of two pixels per point comes back at one pixel per point, sized in points.
  const std::tuple<int, int, int, int> scaled[] = {{1600, 1200, 400, 300}, {400, 200, 200, 100}};
  // The limit is applied in points: 1600x1200 pixels at scale 2 are 800x600 points, and bringing
  // 600 down to 300 gives 400x300. The second picture is 200x100 points, short enough already, yet
  // it still comes back at scale 1 with 200x100 pixels.
  for (const auto& [w, h, outW, outH] : scaled) {
    kit::Image out = TWLTool::resizeImage(kit::Image(w, h, 2), 300);
    EXPECT_EQ(out.scale(), 1) << w << "x" << h;
    EXPECT_EQ(out.width(), outW) << w << "x" << h;
    EXPECT_EQ(out.height(), outH) << w << "x" << h;
  }
}

TEST(TWLToolFilesTest, TextFilesLiveInTheAppFolder) {
  TestApp app;
  // A missing file reads as empty text, so a caller cannot tell it from a file with nothing in it.
  EXPECT_EQ(TWLTool::fetchContentFromFile("note.txt"), "");
  ASSERT_TRUE(TWLTool::writeTextFile("便签", "note.txt"));
  EXPECT_EQ(TWLTool::fetchContentFromFile("note.txt"), "便签");
  EXPECT_TRUE(std::filesystem::exists(temporary("app") / "note.txt"));
  EXPECT_FALSE(TWLTool::writeTextFile("x", "../note.txt"));
}

TEST(TWLToolFilesTest, GuideFlagsBelongToEachMobileNumber) {
  TestApp app;
  // The flag keys end in the mobileNo of the current user dictionary, so a user must be set before
  // a flag is saved or read.
  TWLTool::userInfo(Dictionary{{"mobileNo", "13800138000"}});
  EXPECT_FALSE(TWLTool::fetchProductGuideMapShown());
  TWLTool::saveProductGuideMapShown(true);
  TWLTool::saveBankCardBindGuideMapShownWithType(kTWLBankCardTypeCreditCard, true);
  EXPECT_TRUE(TWLTool::fetchProductGuideMapShown());
  EXPECT_EQ(kit::Runtime::current().defaults().integer("ProductGuide13800138000"), 1);
  // The flag saved under the credit card constant is read back here with the literal type code.
  EXPECT_TRUE(TWLTool::fetchBankCardBindGuideMapShownWithType("04"));
  EXPECT_EQ(kit::Runtime::current().defaults().integer("CreditCardGuide13800138000"), 1);
  // Type "03" has no guide name: its key is the bare number.
  EXPECT_FALSE(TWLTool::fetchBankCardBindGuideMapShownWithType("03"));
  kit::Runtime::current().defaults().setInteger("13800138000", 1);
  EXPECT_TRUE(TWLTool::fetchBankCardBindGuideMapShownWithType("03"));
  // Only exactly 1 counts.
  kit::Runtime::current().defaults().setInteger("CardSwipingGuide13800138000", 2);
  EXPECT_FALSE(TWLTool::fetchCardSwipingGuideMapShown());

  TWLTool::userInfo(Dictionary{{"mobileNo", "13900139000"}});
  EXPECT_FALSE(TWLTool::fetchProductGuideMapShown());
  TWLTool::userInfo(Dictionary{{"mobileNo", "13800138000"}});
  // The first number's flag is still 1 from the save above, so the false read below comes from
  // this call and not from a missing key.
  TWLTool::saveProductGuideMapShown(false);
  EXPECT_FALSE(TWLTool::fetchProductGuideMapShown());
}

TEST(TWLToolFilesTest, HelpPagesAndWhiteLabelSettings) {
  {
    TestAppOptions bare;
    bare.resources = std::filesystem::path();
    TestApp without(bare);
    // With no resources folder there are no settings to load: the dictionary is absent, while the
    // text lookup turns that into an empty string.
    EXPECT_FALSE(TWLTool::dicPlist());
    EXPECT_EQ(TWLTool::whiteLabelText(kTWLEmail), "");
  }
  TestApp app;
  EXPECT_FALSE(TWLTool::fetchUserInstruction("aboutUs.info"));
  kit::Runtime::current().defaults().setDictionary(
      kTWLHelpInfoList, {{"aboutUs.info", "https://help.example/about"}, {"odd.info", 3}});
  EXPECT_EQ(TWLTool::fetchUserInstruction("aboutUs.info"), "https://help.example/about");
  EXPECT_FALSE(TWLTool::fetchUserInstruction("AuthTips.info"));
  // The stored value is the number 3, not text, so it is treated like a key that is absent.
  EXPECT_FALSE(TWLTool::fetchUserInstruction("odd.info"));

  auto settings = TWLTool::dicPlist();
  ASSERT_TRUE(settings);
  for (const char* key : {kTWLIPAppName, kTWLWebsite, kTWLEnglish, kTWLDefaultServicePhone, kTWLEmail})
    EXPECT_FALSE(TWLTool::whiteLabelText(key).empty()) << key;
  EXPECT_EQ(TWLTool::whiteLabelText(kTWLIPAppName), "Tarnwel");
}

TEST(TWLToolFilesTest, TraceNumbersShareOneCounterWithTheRequestEnvelope) {
  kit::testing::TempFolder folder;
  TestAppOptions options;
  // Both apps below run over this one folder, which lets the counter go on at 4 after the restart
  // instead of starting again at 1.
  options.root = folder.path();
  {
    TestApp app(options);
    EXPECT_EQ(TWLTool::getTransLogNo(), "000001");
    EXPECT_EQ(TWLConnectionTool::getTransLogNo(), "000002");
    EXPECT_EQ(TWLTool::getTransLogNo(), "000003");
  }
  TestApp restarted(options);
  EXPECT_EQ(TWLTool::getTransLogNo(), "000004");
}

TEST(TWLToolFilesTest, DiallingTheServiceNumber) {
  TestApp app;
  EXPECT_FALSE(TWLTool::callHotLine());  // no device services
  // Creating this object is enough for the tool to find a dialler, so the next refusal is due to
  // the number alone.
  kit::DeviceServices device;
  EXPECT_FALSE(TWLTool::callHotLine());  // no number stored
  kit::Runtime::current().defaults().setString(kTWLServicePhone, "4006008866");
  EXPECT_TRUE(TWLTool::callHotLine());
  EXPECT_TRUE(TWLTool::sendCall("95588"));
  // The list holds just the two accepted calls in order; the refused ones left no entry.
  EXPECT_EQ(device.urlOpener().dialled(), (std::vector<std::string>{"4006008866", "95588"}));
}

TEST(TWLToolFilesTest, ComingSoonNoticeCoversTheWindowForOneSecond) {
  TestApp app;
  kit::UiContext ui;
  auto& overlay = ui.window()->overlay();
  // The window's overlay may already hold views, so the new ones are found by counting from here:
  // the cover first, then the picture above it.
  size_t before = overlay->subviews().size();
  TWLTool::showTipDevelopingView();
  ASSERT_EQ(overlay->subviews().size(), before + 2);
  auto cover = overlay->subviews()[before];
  auto picture = std::dynamic_pointer_cast<kit::ImageView>(overlay->subviews()[before + 1]);
  EXPECT_EQ(cover->frame(), (kit::Rect{0, 0, 320, 568}));
  EXPECT_DOUBLE_EQ(cover->alpha(), 0.7);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->imageName(), "common_tip_developing");
  // The picture is centred in the 320x568 window: (320 - 270) / 2 = 25 and (568 - 226) / 2 = 171.
  EXPECT_EQ(picture->frame(), (kit::Rect{25, 171, 270, 226}));
  // The test moves the runtime's clock itself. At 0.9 seconds both views are still there; the last
  // 0.1 completes the second and removes both.
  app.runtime.advance(kit::seconds(0.9));
  EXPECT_EQ(overlay->subviews().size(), before + 2);
  app.runtime.advance(kit::seconds(0.1));
  EXPECT_EQ(overlay->subviews().size(), before);
}

TEST(TWLToolFilesTest, ShopFlagsAndTheSharedInstanceStartFresh) {
  const TWLTool* first = nullptr;
  {
    TestApp app;
    TWLTool::saveProductListChanged(true);
    TWLTool::saveProductEditListChanged(true);
    EXPECT_TRUE(TWLTool::productListChanged());
    first = &TWLTool::sharedClient();
    EXPECT_EQ(&TWLTool::sharedClient(), first);  // one instance
  }
  TestApp fresh;
  // Both flags were set to true under the first app, so false here shows that a new app does not
  // inherit them.
  EXPECT_FALSE(TWLTool::productListChanged());
  EXPECT_FALSE(TWLTool::productEditListChanged());
  EXPECT_EQ(&TWLTool::sharedClient(), &TWLTool::sharedClient());
}

}  // namespace
}  // namespace tarnwel
