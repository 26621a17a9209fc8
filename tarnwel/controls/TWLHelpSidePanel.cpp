#include "tarnwel/controls/TWLHelpSidePanel.h"

#include "kit/ui/Gesture.h"
#include "kit/ui/UiContext.h"
#include "kit/ui/WebView.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/tools/TWLTool.h"

#include <cmath>

namespace tarnwel {
namespace {

constexpr kit::Color kPanelGrey = kit::Color::rgb(128, 128, 128);
// Height of the fillers above and below the view.
constexpr double kFillerHeight = 400;

kit::Size screenSize() { return kit::UiContext::current().profile().size; }

}  // namespace

double TWLHelpSidePanel::panelWidth(double screenWidth) {
  return std::floor(screenWidth * (kXOffset + 1 / kTransformScale - 1));
}

void TWLHelpSidePanel::build(const std::shared_ptr<kit::View>& root, const std::string& helpPageId) {
  root_ = root;
  const kit::Size screen = screenSize();
  const double w = screen.width, h = screen.height;
  const double width = panelWidth(w);
  const kit::Rect frames[] = {
      {0, -kFillerHeight, w + width, kFillerHeight},
      {0, h, w + width, kFillerHeight},
      {w, 0, width, h},
  };
  std::shared_ptr<kit::View> panel;
  for (const kit::Rect& frame : frames) {
    panel = kit::View::make(frame);
    panel->setBackgroundColor(kPanelGrey);
    root->addSubview(panel);
  }
  webView_ = kit::WebView::make({0, 0, width, h});
  webView_->setBackgroundColor(kPanelGrey);
  panel->addSubview(webView_);
  if (auto address = TWLTool::fetchUserInstruction(helpPageId)) webView_->loadRequest({*address});
}

void TWLHelpSidePanel::toggle() {
  if (open_)
    close();
  else
    open();
}

void TWLHelpSidePanel::open() {
  auto root = root_.lock();
  if (!root || open_) return;
  const kit::Size screen = screenSize();
  const double w = screen.width, h = screen.height;
  if (!coverView_) {
    coverView_ = kit::View::make(root->bounds());
    coverView_->setBackgroundColor(kit::Color::clear());
    coverView_->addGestureRecognizer(
        kit::TapGesture::make(whileAlive([this](kit::TapGesture&) { coverTapped(); })));
  }
  root->addSubview(coverView_);
  root->setTransform(kit::Transform::scale(kTransformScale, kTransformScale));
  root->setBounds({w * kXOffset, -(h * kYOffset), w / kTransformScale, h / kTransformScale});
  open_ = true;
  if (onChange_) onChange_(true);
}

void TWLHelpSidePanel::close() {
  auto root = root_.lock();
  if (!root || !open_) return;
  const kit::Size screen = screenSize();
  const double w = screen.width, h = screen.height;
  // Closing by any path takes the cover away with the panel.
  if (coverView_) coverView_->removeFromSuperview();
  root->setTransform(kit::Transform::identity());
  root->setBounds(TWLCommon::OSVersionIsAtLeastIOS7() ? kit::Rect{0, 0, w, h} : kit::Rect{0, 0, w, h - 20});
  open_ = false;
  if (onChange_) onChange_(false);
}

void TWLHelpSidePanel::coverTapped() {
  if (coverView_) coverView_->removeFromSuperview();
  if (coverTap_ == CoverTap::Closes) close();
}

}  // namespace tarnwel
