/*
 * Shows a help page beside a screen by transforming the screen's root view, not by moving the
 * panel. build() comes first: it hangs the fillers and the web panel on the root, outside its
 * normal bounds. open() then shrinks the root and shifts its bounds until they come into sight,
 * and close() puts both back. The two share move(), which applies the change at once or animated,
 * and the open flag, which lives here or in the tool state.
 */
#include "tarnwel/controls/TWLHelpSidePanel.h"

#include "kit/ui/Gesture.h"
#include "kit/ui/UiContext.h"
#include "kit/ui/WebView.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/tools/TWLTool.h"
#include "tarnwel/tools/ToolContext.h"
#include "tarnwel/tools/ToolState.h"

#include <cmath>

namespace tarnwel {
namespace {

constexpr kit::Color kPanelGrey = kit::Color::rgb(128, 128, 128);
// Height of the fillers above and below the view.
constexpr double kFillerHeight = 400;

kit::Size screenSize() { return kit::UiContext::current().profile().size; }

}  // namespace

// The open root shows 1 / 0.8 = 1.25 screen widths starting at 0.82, so up to 2.07; the panel
// starts at 1, which leaves 1.07. A 320-point screen gives 342.4, cut to 342.
double TWLHelpSidePanel::panelWidth(double screenWidth) {
  return std::floor(screenWidth * (kXOffset + 1 / kTransformScale - 1));
}

void TWLHelpSidePanel::build(const std::shared_ptr<kit::View>& root, const std::string& helpPageId) {
  root_ = root;
  const kit::Size screen = screenSize();
  const double w = screen.width, h = screen.height;
  const double width = panelWidth(w);
  // The web panel must stay last, because the web view goes into the view the loop made last. When
  // open, the root shows from -0.1h to 1.15h, and the fillers cover those two margins.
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

void TWLHelpSidePanel::shareOpenFlag(std::string screenClass) { screenClass_ = std::move(screenClass); }

// A class without an entry in the shared flags counts as closed.
bool TWLHelpSidePanel::opened() const {
  if (screenClass_.empty() || !ToolContext::exists()) return open_;
  const auto& flags = ToolContext::current().toolState().helpPanelOpen;
  auto it = flags.find(screenClass_);
  return it != flags.end() && it->second;
}

// The local flag is written even when the shared one is used, so opened() can fall back on it
// without a tool context.
void TWLHelpSidePanel::setOpened(bool open) {
  open_ = open;
  if (!screenClass_.empty() && ToolContext::exists())
    ToolContext::current().toolState().helpPanelOpen[screenClass_] = open;
}

void TWLHelpSidePanel::toggle() {
  if (opened())
    close();
  else
    open();
}

void TWLHelpSidePanel::open() {
  auto root = root_.lock();
  if (!root || opened() || moving_) return;
  const kit::Size screen = screenSize();
  const double w = screen.width, h = screen.height;
  if (!coverView_) {
    coverView_ = kit::View::make(root->bounds());
    coverView_->setBackgroundColor(kit::Color::clear());
    coverView_->addGestureRecognizer(
        kit::TapGesture::make(whileAlive([this](kit::TapGesture&) { coverTapped(); })));
  }
  // Added after the fillers and the web panel, so it lies above the screen's content.
  root->addSubview(coverView_);
  setOpened(true);
  std::weak_ptr<kit::View> weakRoot = root;
  move(
      [weakRoot, w, h] {
        auto shrunk = weakRoot.lock();
        if (!shrunk) return;
        shrunk->setTransform(kit::Transform::scale(kTransformScale, kTransformScale));
        // On a 320 x 480 screen the bounds become x 262.4, y -48, 400 x 600, which at scale 0.8
        // fills 320 x 480 again.
        shrunk->setBounds({w * kXOffset, -(h * kYOffset), w / kTransformScale, h / kTransformScale});
      },
      {});
  if (onChange_) onChange_(true);
}

void TWLHelpSidePanel::close() {
  auto root = root_.lock();
  if (!root || !opened() || moving_) return;
  const kit::Size screen = screenSize();
  const double w = screen.width, h = screen.height;
  // Before iOS 7 the 20 points of the status bar are not part of the screen's view.
  const kit::Rect full = TWLCommon::OSVersionIsAtLeastIOS7() ? kit::Rect{0, 0, w, h} : kit::Rect{0, 0, w, h - 20};
  // The toggle form takes the cover away first; the animated form keeps it over the
  // moving screen until the closing has ended. Either way it goes with the panel.
  if (form_ == Form::Toggle && coverView_) coverView_->removeFromSuperview();
  setOpened(false);
  std::weak_ptr<kit::View> weakRoot = root;
  move(
      [weakRoot, full] {
        auto restored = weakRoot.lock();
        if (!restored) return;
        restored->setTransform(kit::Transform::identity());
        restored->setBounds(full);
      },
      [this] {
        if (coverView_) coverView_->removeFromSuperview();
      });
  if (onChange_) onChange_(false);
}

void TWLHelpSidePanel::move(std::function<void()> change, std::function<void()> done) {
  if (form_ == Form::Toggle) {
    change();
    if (done) done();
    return;
  }
  moving_ = true;
  kit::View::animate(kit::seconds(kAnimationSeconds), std::move(change),
                     whileAlive([this, done = std::move(done)](bool) {
                       // Cleared before done runs, so that step already sees the panel at rest.
                       moving_ = false;
                       if (done) done();
                     }));
}

void TWLHelpSidePanel::coverTapped() {
  if (coverTap_ == CoverTap::Closes) {
    // The closing takes the cover away (the animated form when it has ended).
    if (opened()) {
      close();
      return;
    }
  }
  if (!moving_ && coverView_) coverView_->removeFromSuperview();
}

}  // namespace tarnwel
