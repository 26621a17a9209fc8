/*
 * Lays out the card prompts by hand from the screen size read when each view is built. Positions
 * inside a panel count from the panel's own top left, and the label, hint and style helpers here
 * are shared by both panels. The swipe prompt does not change once built, while the progress panel
 * keeps its bar and label and updates them through setProgress. The cover stands apart from the
 * panels and can lose its tap action while it stays up.
 */
#include "tarnwel/payment/TWLCardPromptViews.h"

#include "kit/ui/Gesture.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/ProgressView.h"
#include "kit/ui/UiContext.h"
#include "tarnwel/payment/TWLSwiperParameters.h"

namespace tarnwel {

namespace {

const kit::Color kPanelGrey = kit::Color::rgb(234, 234, 234);
const kit::Color kPromptBlue = kit::Color::rgb(98, 157, 215);
const kit::Color kHintGrey = kit::Color::white(0.5);

kit::Size screenSize() { return kit::UiContext::current().profile().size; }

std::shared_ptr<kit::Label> label(kit::Rect frame, std::string text, kit::Font font,
                                  kit::TextAlignment alignment = kit::TextAlignment::Left) {
  auto l = kit::Label::make(frame, std::move(text));
  l->setFont(std::move(font));
  l->setTextAlignment(alignment);
  l->setBackgroundColor(kit::Color::clear());
  return l;
}

// The box is 50 points high whatever the number of lines. The chip prompt adds that same 50 to
// step past a hint, so the two must change together.
std::shared_ptr<kit::Label> hint(double y, double panelWidth, std::string text, int lines, double size) {
  auto l = label({15, y, panelWidth - 30, 50}, std::move(text), kit::Font::named("ArialMT", size));
  l->setNumberOfLines(lines);
  l->setLineBreakMode(kit::LineBreakMode::WordWrap);
  l->setTextColor(kHintGrey);
  return l;
}

// A picture centred across the panel.
std::shared_ptr<kit::ImageView> centredPicture(const char* name, double panelWidth, double y, kit::Size size) {
  return kit::ImageView::make({(panelWidth - size.width) / 2, y, size.width, size.height}, name);
}

void stylePanel(kit::View& panel) {
  panel.setBackgroundColor(kPanelGrey);
  panel.setCornerRadius(6);
  panel.setClipsToBounds(true);
}

}  // namespace

// On a screen 320 points wide the panel is 280 wide.
kit::Rect promptPanelFrame(double y, double height) { return {20, y, screenSize().width - 40, height}; }

// Compares pixels, not points, and in this order only: a profile that reports 1136 by 640 does not
// match.
bool screenIs640x1136() {
  const kit::Size pixels = kit::UiContext::current().profile().pixelSize();
  return pixels.width == 640 && pixels.height == 1136;
}

bool screenIs640x960() {
  const kit::Size pixels = kit::UiContext::current().profile().pixelSize();
  return pixels.width == 640 && pixels.height == 960;
}

// --- Cover -------------------------------------------------------------------------

TWLDimmedCover::TWLDimmedCover(std::function<void()> onTap)
    : kit::View({0, 0, screenSize().width, screenSize().height}) {
  setBackgroundColor(kit::Color::black());
  setAlpha(0.7);
  setAutoresizingMask(kit::FlexibleSize);
  // Without an action the cover gets neither a recognizer nor the spoken label.
  if (onTap) {
    tap_ = kit::TapGesture::make([onTap = std::move(onTap)](kit::TapGesture&) { onTap(); });
    addGestureRecognizer(tap_);
    // What a touch on the dim does, as the screen reader says it.
    setAccessibilityLabel("取消刷卡");
  }
}

// Clears the spoken label too, since it describes the tap. A second call, or one on a cover made
// without an action, returns at once.
void TWLDimmedCover::removeTapAction() {
  if (!tap_) return;
  removeGestureRecognizer(*tap_);
  tap_.reset();
  setAccessibilityLabel("");
}

// --- Swipe prompts -----------------------------------------------------------------

TWLSwipePromptView::TWLSwipePromptView(Kind kind, bool headset, const std::string& readerName)
    : kit::View(kind == Kind::Chip ? promptPanelFrame(screenIs640x960() ? 30 : 68, 450) : promptPanelFrame(120, 280)),
      kind_(kind) {
  stylePanel(*this);
  const double w = bounds().width();
  const kit::Font titleFont = kit::Font::named("Arial-BoldMT", 18);

  title_ = label({0, 10, w / 2, 30}, kTitle, titleFont, kit::TextAlignment::Right);
  title_->setTextColor(kPromptBlue);
  addSubview(title_);
  // With a headset the title stays in place but empty, and the reader label takes the panel's full
  // width for the on-device text.
  if (headset) {
    title_->setText("");
    reader_ = label({0, 10, w, 30}, kind == Kind::Chip ? kOnChipDevice : kOnDevice, titleFont,
                    kit::TextAlignment::Center);
  } else {
    // The name starts 2 points before the title's right edge: in a panel 280 wide the title ends
    // at 140 and the name begins at 138.
    const kit::Rect t = title_->frame();
    reader_ = label({t.x() + t.width() - 2, 10, w / 2, 30}, readerName, titleFont);
    reader_->setTextColor(kPromptBlue);
  }
  addSubview(reader_);

  const double hintY = reader_->frame().y() + reader_->frame().height() + 10;
  auto swipeHint = hint(hintY, w, kSwipeHint, 3, 14);
  addSubview(swipeHint);
  // The stripe prompt ends here; its picture reaches 120 + 128 = 248 of the panel's 280 points.
  if (kind == Kind::Stripe) {
    addSubview(kit::ImageView::make({36, 120, 198, 128}, "common_card_swipe"));
    return;
  }
  // From here y runs down the chip panel: swipe picture at 110, line at 221, insert hint at 232,
  // insert picture at 292. That one ends at 440 of 450 points, so little room is left for another
  // element.
  double y = hintY + 50 + 10;
  auto swipe = centredPicture("common_card_icswipe", w, y, {160, 101});
  addSubview(swipe);
  y += 101 + 10;
  addSubview(centredPicture("common_card_line", w, y, {233, 1}));
  y += 1 + 10;
  addSubview(hint(y, w, kInsertHint, 3, 14));
  y += 50 + 10;
  addSubview(centredPicture("common_card_insert", w, y, {160, 148}));
}

// --- Synchronisation panel ---------------------------------------------------------

TWLSwipeProgressView::TWLSwipeProgressView() : kit::View(promptPanelFrame(120, 200)) {
  stylePanel(*this);
  const double w = bounds().width();
  addSubview(label({0, 20, w, 30}, kTitle, kit::Font::named("Arial-BoldMT", 18), kit::TextAlignment::Center));
  addSubview(hint(60, w, kHint, 2, 16));
  progressView_ = kit::ProgressView::make({15, 120, w - 30, 20});
  progressView_->setProgressTintColor(kit::Color::rgb(51, 156, 225));
  addSubview(progressView_);
  progressLabel_ = label({0, 150, w, 30}, loadProgressText(0), kit::Font::named("ArialMT", 18),
                         kit::TextAlignment::Center);
  addSubview(progressLabel_);
}

// Bar and text get the same value as it came; no range is enforced here.
void TWLSwipeProgressView::setProgress(double progress) {
  progressView_->setProgress(progress, true);
  progressLabel_->setText(loadProgressText(progress));
}

}  // namespace tarnwel
