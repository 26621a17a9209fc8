/*
 * Builds the version screen on loading as a column of views, each placed from the bottom of the
 * one above. Whether an update address is stored decides if the button shows, and a tap reads that
 * address afresh before handing it to the system. The address is only read here; the settings list
 * stores it when a reply names a newer client.
 */
#include "tarnwel/settings/TWLSettingVersionUpdateViewController.h"

#include "kit/core/Bundle.h"
#include "kit/core/Defaults.h"
#include "kit/core/Runtime.h"
#include "kit/device/DeviceServices.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/UiContext.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/controls/TWLCompletionButton.h"
#include "tarnwel/service/RequestCatalogue.h"

namespace tarnwel {

TWLSettingVersionUpdateViewController::TWLSettingVersionUpdateViewController() {
  setModuleName("Setting");
  setTitleText("版本信息");
}

std::string TWLSettingVersionUpdateViewController::getBundleVersion() {
  auto version = kit::Runtime::current().bundle().info("CFBundleVersion");
  // A missing entry, or one that is not a string, leaves just "V "; a stored "2.1" gives "V 2.1".
  return "V " + (version.is_string() ? version.get<std::string>() : std::string());
}

void TWLSettingVersionUpdateViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  const double w = kit::UiContext::current().profile().size.width;
  const double top = TWLCommon::navigationBarBottom();
  const kit::Color grey = kit::Color::white(0.5);  // the platform's grey
  auto root = view();
  root->setBackgroundColor(kit::Color::rgb(240, 240, 240));

  auto icon = kit::ImageView::make({0, top, w, 100}, "Icon-60");
  icon->setContentMode(kit::ContentMode::Center);
  root->addSubview(icon);
  const double firstLineY = top + 100;
  auto line1 = kit::View::make({0, firstLineY, w, 0.5});
  line1->setBackgroundColor(grey);
  root->addSubview(line1);

  const double rowY = firstLineY + 0.5;
  auto caption = kit::Label::make({0, rowY, w, 48}, "    当前版本");
  caption->setFont(kit::Font::named("ArialMT", 16));
  caption->setTextColor(kit::Color::black());
  caption->setBackgroundColor(kit::Color::white());
  root->addSubview(caption);
  // Ends 15 short of the right edge: with w = 320 it runs from 210 to 305. It overlaps the
  // caption, which spans the whole width, and so is added after it.
  auto value = kit::Label::make({w - 110, rowY, 95, 48}, getBundleVersion());
  value->setFont(kit::Font::named("ArialMT", 16));
  value->setTextAlignment(kit::TextAlignment::Right);
  value->setTextColor(kit::Color::black());
  value->setBackgroundColor(kit::Color::white());
  root->addSubview(value);

  const double secondLineY = rowY + 48;
  auto line2 = kit::View::make({0, secondLineY, w, 0.5});
  line2->setBackgroundColor(grey);
  root->addSubview(line2);

  versionUpdateButton_ = TWLCompletionButton::make();
  versionUpdateButton_->setTitle("立即更新");
  const kit::Size size = versionUpdateButton_->frame().size;
  // Placed by its centre so that its top edge lies 15 below the second hairline whatever the
  // button's height.
  versionUpdateButton_->setCenter({w * 0.5, secondLineY + 0.5 + 15 + size.height / 2});
  // The screen owns the button and the button holds this handler, so a strong capture would keep
  // both alive for good.
  auto weak = weakAs<TWLSettingVersionUpdateViewController>();
  versionUpdateButton_->onTap = [weak](kit::Button&) {
    if (auto s = weak.lock()) s->updateApp();
  };
  root->addSubview(versionUpdateButton_);
  versionUpdateButton_->setHidden(kit::Runtime::current().defaults().string(kTWLUpdateUrl).empty());
}

void TWLSettingVersionUpdateViewController::updateApp() {
  // Checked here too, since the method is public and can be called while the button is hidden.
  const std::string url = kit::Runtime::current().defaults().string(kTWLUpdateUrl);
  if (!url.empty()) kit::DeviceServices::current().urlOpener().openUrl(url);
}

}  // namespace tarnwel
