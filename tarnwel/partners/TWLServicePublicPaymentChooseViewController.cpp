/*
 * Links a chosen region to the bills that can be paid there. The city picker returns a region
 * through didSelectCity, which stores it, drops the old bill types and queries new ones;
 * twlNetworkResponse keeps an answer only if it belongs to the stored region. A tapped tile goes
 * from its tag through billName to a lookup in availablePayProject_, and only a match pushes the
 * account entry screen. cityInfo_ and availablePayProject_ are the state these steps share, so a
 * new region must reset the list as well.
 */
#include "tarnwel/partners/TWLServicePublicPaymentChooseViewController.h"

#include "kit/ui/Gesture.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "tarnwel/common/TWLToast.h"
#include "tarnwel/models/TWLReplyRows.h"
#include "tarnwel/partners/TWLPublicPaymentLayout.h"
#include "tarnwel/partners/TWLServicePublicPaymentCitySelectViewController.h"
#include "tarnwel/partners/TWLServicePublicPaymentViewController.h"

#include <array>

namespace tarnwel {

using namespace publicpayment;

namespace {

// The caption is the text drawn under the image and may hold a space, as in "水 费". The name is the
// unspaced form compared with the service's payprojectname, so changing it can stop the tile from
// matching.
struct BillTile {
  const char* image;
  const char* caption;
  const char* name;
};
// A tile's index here becomes its tag in viewDidLoad, and billName maps the tag back to the name.
constexpr std::array<BillTile, 3> kBillTiles{{
    {"service_public_payment_water", "水 费", "水费"},
    {"service_public_payment_electric", "电 费", "电费"},
    {"service_public_payment_gas", "燃气费", "燃气费"},
}};
// The width is fixed: three tiles take 319.8 points together, whatever the screen width is.
constexpr double kBillTileWidth = 106.6;

}  // namespace

TWLServicePublicPaymentChooseViewController::TWLServicePublicPaymentChooseViewController() {
  setModuleName("Service");
  setTitleText("公共缴费");
  setRightMenuImageName("setting_user_instructions_right");
}

std::string TWLServicePublicPaymentChooseViewController::billName(int tag) {
  return tag >= 0 && static_cast<size_t>(tag) < kBillTiles.size() ? kBillTiles[static_cast<size_t>(tag)].name : "";
}

void TWLServicePublicPaymentChooseViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  kit::View& root = *view();
  root.setBackgroundColor(kBackground);
  const double w = screenSize().width;
  // y runs down the screen as each block is added. With a top bar ending at 64 the region row
  // spans 104 to 149, the tile panel 189 to 269, and the tip begins at 279.
  double y = topBarView() ? topBarView()->frame().maxY() : 64;
  // The tap handler captures a weak pointer. The row it hangs on belongs to this controller's
  // view, and a strong pointer would form a cycle that keeps the screen alive.
  auto weak = weakAs<TWLServicePublicPaymentChooseViewController>();

  root.addSubview(label({15, y + 10, w - 30, 20}, "选择缴费地区", 16, kDarkGrey));
  y += 40;
  auto row = addPanel(root, y, 45);
  auto icon = kit::ImageView::make({10, 0, 25, 45}, "service_public_payment_location");
  icon->setContentMode(kit::ContentMode::Center);
  row->addSubview(icon);
  row->addSubview(label({40, 0, 80, 45}, "选择省市", 16, kDarkGrey));
  // The value ends at w - 35, exactly where the arrow image begins, and its right alignment keeps
  // the text next to the arrow.
  addressValueLabel_ = label({w - 235, 0, 200, 45}, "", 16, kDarkGrey);
  addressValueLabel_->setTextAlignment(kit::TextAlignment::Right);
  row->addSubview(addressValueLabel_);
  auto arrow = kit::ImageView::make({w - 35, 0, 35, 45}, "common_arrow_more");
  arrow->setContentMode(kit::ContentMode::Center);
  row->addSubview(arrow);
  row->setUserInteractionEnabled(true);
  row->addGestureRecognizer(kit::TapGesture::make([weak](kit::TapGesture&) {
    if (auto self = weak.lock()) self->navigateToAddressSelect();
  }));
  y += 45;

  root.addSubview(label({15, y + 10, w - 30, 20}, "选择缴费服务", 16, kDarkGrey));
  y += 40;
  auto panel = addPanel(root, y, 80);
  for (size_t i = 0; i < kBillTiles.size(); ++i) {
    const double x = kBillTileWidth * static_cast<double>(i);
    // Starting at 0.5 with a height of 79 leaves half a point free at the top and bottom of the
    // 80-point panel.
    auto tile = kit::View::make({x, 0.5, kBillTileWidth, 79});
    tile->setTag(static_cast<int>(i));
    auto image = kit::ImageView::make({0, 8, kBillTileWidth, 40}, kBillTiles[i].image);
    image->setContentMode(kit::ContentMode::Center);
    tile->addSubview(image);
    auto caption = label({0, 52, kBillTileWidth, 20}, kBillTiles[i].caption, 14, kDarkGrey);
    caption->setTextAlignment(kit::TextAlignment::Center);
    tile->addSubview(caption);
    tile->setUserInteractionEnabled(true);
    tile->addGestureRecognizer(tagTapGesture(weak, &TWLServicePublicPaymentChooseViewController::navigateToPage));
    panel->addSubview(tile);
    tiles_.push_back(tile);
    // A separator sits on the left edge of each tile but the first, so three tiles get two lines.
    if (i > 0) {
      auto separator = kit::View::make({x, 0, 0.5, 80});
      separator->setBackgroundColor(kLightGrey);
      panel->addSubview(separator);
    }
  }
  y += 80;

  auto tip = label({10, y + 10, 300, 54}, "", 14, kLightGrey);
  tip->setNumberOfLines(3);
  kit::AttributedText tipText;
  tipText.append("温馨提示：\r\n现支持部分城市的水电煤缴费业务，请根据提示\r\n选择地区。城市列表陆续完善中，尽请期待！");
  tipText.lineSpacing = 2;
  tip->setAttributedText(std::move(tipText));
  root.addSubview(tip);

  // The drawer's open flag belongs to the screen class: every instance shares it.
  helpPanel_.shareOpenFlag("TWLServicePublicPaymentChooseViewController");
  helpPanel_.build(view(), kHelpPageId);
}

void TWLServicePublicPaymentChooseViewController::navigateToAddressSelect() {
  auto picker = std::make_shared<TWLServicePublicPaymentCitySelectViewController>();
  picker->setDelegate(weakAs<TWLCitySelectDelegate>());
  if (auto stack = navigationStack()) stack->push(picker, true);
}

void TWLServicePublicPaymentChooseViewController::didSelectCity(const Dictionary& city) {
  // The region is stored before the query goes out, because the reply is matched against it.
  cityInfo_ = city;
  addressValueLabel_->setText(valueOf(city, "provincename") + " " + valueOf(city, "cityname"));
  // The bill types of an earlier region do not hold for this one.
  availablePayProject_.clear();
  showWaitView();
  interface().queryPayProjectWithProvinceId(valueOf(city, "provinceid"), valueOf(city, "cityid"));
}

void TWLServicePublicPaymentChooseViewController::twlNetworkResponse(const XRURLResponse& reply,
                                                                     const std::string& purpose) {
  // If region A is picked and then B while A's answer is still under way, A's reply carries
  // request ids that differ from cityInfo_ and is dropped, so A's bills do not appear under B.
  if (purpose != "QueryPayProject" || !cityInfo_) return;
  // Only the answer for the region chosen now counts.
  if (reply.request.value("provinceid") != valueOf(*cityInfo_, "provinceid") ||
      reply.request.value("cityid") != valueOf(*cityInfo_, "cityid"))
    return;
  // After a failure the list stays empty, since didSelectCity cleared it, and the tiles answer
  // with kUnsupported.
  if (!respOK()) {
    showToast(respDesc());
    return;
  }
  availablePayProject_ = resultBeanRows(reply.value("data")).value_or(std::vector<Dictionary>{});
}

bool TWLServicePublicPaymentChooseViewController::canNavigateToNextPage(const std::string& name) const {
  for (const Dictionary& project : availablePayProject_)
    if (valueOf(project, "payprojectname") == name) return true;
  return false;
}

// With two projects of the same name the first one's id wins. navigateToPage calls
// canNavigateToNextPage first, so it does not reach the not-found result.
std::string TWLServicePublicPaymentChooseViewController::getProjectId(const std::string& name) const {
  for (const Dictionary& project : availablePayProject_)
    if (valueOf(project, "payprojectname") == name) return valueOf(project, "payprojectid");
  return {};
}

void TWLServicePublicPaymentChooseViewController::navigateToPage(int tag) {
  if (!cityInfo_) {
    showToast(kNoRegion);
    return;
  }
  const std::string name = billName(tag);
  // billName gives an empty name for an unknown tag. Testing that first keeps it from matching a
  // project whose name is empty.
  if (name.empty() || !canNavigateToNextPage(name)) {
    showToast(kUnsupported);
    return;
  }
  auto entry = std::make_shared<TWLServicePublicPaymentViewController>();
  entry->setCityInfo(*cityInfo_);
  entry->setTitleText(name);
  entry->setPayProjectType(getProjectId(name));
  if (auto stack = navigationStack()) stack->push(entry, true);
}

}  // namespace tarnwel
