// Resource bundles: images only with a scale suffix, looked up from the screen's scale
// down; screens and views by identifier and index; every missing piece gives nothing.
#include "stock/views/BundleResourceLoader.h"

#include "kit/core/Runtime.h"
#include "kit/gfx/ImageCodec.h"
#include "kit/ui/Screen.h"
#include "kit/ui/UiContext.h"
#include "stock/screen/JQSetNickNameView.h"
#include "stock/trade/JQTrade.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

namespace stock {
namespace {

namespace fs = std::filesystem;

// Members are built in declaration order before the constructor body runs, so the runtime is given
// root while nothing exists there yet. The body then fills Test.bundle, ahead of each test's first
// lookup.
class ResourceLoaderTest : public ::testing::Test {
protected:
  ResourceLoaderTest() {
    fs::create_directories(bundle);
    kit::writePng(kit::Image::solid({2, 2}, kit::Color::black(), 2), (bundle / "only2@2x.png").string());
    kit::writePng(kit::Image::solid({2, 2}, kit::Color::black()), (bundle / "plain.png").string());
    // A file at the higher scale that is no picture, one below it that is.
    kit::writePng(kit::Image::solid({2, 2}, kit::Color::black(), 1), (bundle / "broken@1x.png").string());
    // The temporary stream is closed at the end of the statement, so the bytes are on disk before
    // a test reads them.
    std::ofstream(bundle / "broken@2x.png") << "not a picture";
    // NoSuchClass has an entry here, so asking for it finds the identifier and still gives no
    // screen. JQSettlementViewController is the opposite case, a screen without an entry.
    std::ofstream(bundle / "Board.storyboard.json")
        << R"({"screens": {"JQTradeViewController": {"selectedTab": 1}, "NoSuchClass": {}}})";
    std::ofstream(bundle / "Prompt.xib.json") << R"({"views": [{"class": "JQSetNickNameView", "title": "T"}]})";
  }
  // The body runs before the members are destroyed, so the directory goes while the runtime still
  // exists.
  ~ResourceLoaderTest() override { fs::remove_all(root); }

  static kit::RuntimeOptions options(const fs::path& resources) {
    kit::RuntimeOptions o;
    o.resources = resources;
    return o;
  }

  // The process id keeps test processes that run at the same time out of each other's files.
  fs::path root = fs::temp_directory_path() / ("stock-resources-" + std::to_string(::getpid()));
  fs::path bundle = root / "Test.bundle";
  kit::Runtime runtime{options(root)};
  kit::UiContext ui;
  BundleResourceLoader& loader = BundleResourceLoader::shareInstance();
};

TEST_F(ResourceLoaderTest, ImagesAreFoundFromTheScreensScaleDown) {
  struct Case {
    double scale;
    const char* name;
    int found;  // the scale of the file found, 0 for none
  };
  // At scale 3 the lookup steps down to only2@2x, but at scale 1 it never goes up to it. A broken
  // file ends the search: at scale 2 broken@2x gives nothing, although broken@1x would load, as
  // scale 1 shows.
  const Case cases[] = {{2, "only2", 2}, {3, "only2", 2}, {1, "only2", 0}, {2, "plain", 0},
                        {3, "plain", 0}, {2, "broken", 0}, {1, "broken", 1}};
  for (const Case& c : cases) {
    kit::ScreenProfile profile;
    profile.scale = c.scale;
    ui.setProfile(profile);
    auto image = loader.loadImageNamed(c.name, "png", "Test");
    EXPECT_EQ(image ? image->scale() : 0, c.found) << c.name << " at scale " << c.scale;
  }
  EXPECT_FALSE(loader.loadImageNamed("only2", "png", "Missing"));
  // The file exists, so the empty reference comes from its missing scale suffix.
  EXPECT_TRUE(loader.imageRefNamed("plain", "png", "Test").empty());
}

TEST_F(ResourceLoaderTest, ScreensAndViewsByNameWithEveryMissingPieceGivingNothing) {
  auto trade = loader.loadViewControllerWithId("JQTradeViewController", "Board", "Test");
  ASSERT_TRUE(std::dynamic_pointer_cast<JQTradeViewController>(trade));
  EXPECT_TRUE(trade->view());
  // The board's selectedTab of 1 is what selects the trade button.
  EXPECT_TRUE(std::dynamic_pointer_cast<JQTradeViewController>(trade)->tradeBtn()->isSelected())
      << "the screen takes its look from the storyboard";
  EXPECT_FALSE(loader.loadViewControllerWithId("JQTradeViewController", "Board", "Missing"));
  EXPECT_FALSE(loader.loadViewControllerWithId("JQTradeViewController", "NoBoard", "Test"));
  EXPECT_FALSE(loader.loadViewControllerWithId("JQSettlementViewController", "Board", "Test"));
  EXPECT_FALSE(loader.loadViewControllerWithId("NoSuchClass", "Board", "Test"));

  auto prompt = std::dynamic_pointer_cast<JQSetNickNameView>(loader.loadViewWithIndex(0, "Prompt", "Test"));
  ASSERT_TRUE(prompt);
  // Prompt holds a single view, so index 1 is the first one past the end.
  EXPECT_FALSE(loader.loadViewWithIndex(1, "Prompt", "Test"));
  EXPECT_FALSE(loader.loadViewWithIndex(0, "NoFile", "Test"));
  EXPECT_FALSE(loader.loadViewWithIndex(0, "Prompt", "Missing"));
  EXPECT_FALSE(loader.resourceBundleWithName("../Test"));
}

}  // namespace
}  // namespace stock
