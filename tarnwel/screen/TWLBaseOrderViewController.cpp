/*
 * Shows an order for confirmation and starts its payment. viewDidLoad settles the row count first,
 * because the body height and the row loop both depend on it, then places the body, the wave strip
 * and the confirm button, each from the bottom edge of the one above. The text of each row comes
 * from row(), which picks the fields by index and row count. A tap runs confirmTapped, which asks
 * the payment gate and reaches confirmPay only on a go-ahead; clearing_ keeps a second look-up
 * from starting meanwhile.
 */
#include "tarnwel/screen/TWLBaseOrderViewController.h"

#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/UiContext.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/controls/TWLCompletionButton.h"
#include "tarnwel/controls/TWLPaymentGate.h"
#include "tarnwel/service/TextNumbers.h"

namespace tarnwel {

namespace {

constexpr kit::Color kBackground = kit::Color::rgb(240, 240, 240);
constexpr kit::Color kAmountColour = kit::Color::rgb(43, 50, 58);
constexpr kit::Color kLightGrey = kit::Color::white(2.0 / 3);
constexpr kit::Color kDarkGrey = kit::Color::white(1.0 / 3);
// The first row's separator, under the amount.
constexpr double kFirstRowY = 110;
constexpr double kSideMargin = 13;
constexpr double kWaveHeight = 4.5;

}  // namespace

// Set here because the base's viewDidLoad builds the title label once from the title it finds.
TWLBaseOrderViewController::TWLBaseOrderViewController() { setTitleText("确认订单"); }

// Every caller sets the order before the screen shows. Without one the screen reads it
// as an absent object reads: number empty, amount 0.00.
std::pair<std::string, std::string> TWLBaseOrderViewController::row(unsigned index) const {
  const std::string orderId = requestOrder_ ? requestOrder_->orderId() : std::string();
  if (index == 0) return {"订单号", orderId};
  if (index == 1) return {orderDescriptionLabelText_, orderDescriptionLabelTextValue_};
  // With five rows the receiver name takes index 2 and moves the receiver to 3 and the account to
  // 4; with four rows those two sit at 2 and 3.
  if (itemsCount_ == 5) {
    switch (index) {
      case 2: return {orderReceiverNameLabelText_, orderReceiverNameLabelTextValue_};
      case 3: return {orderReceiverLabelText_, orderReceiverLabelTextValue_};
      case 4: return {orderAccountLabelText_, orderAccountLabelTextValue_};
      default: return {};
    }
  }
  // A count above five gives empty captions and values from index 2 on, while viewDidLoad still
  // draws a separator and keeps the space for each such row.
  if (itemsCount_ > 5) return {};
  switch (index) {
    case 2: return {orderReceiverLabelText_, orderReceiverLabelTextValue_};
    case 3: return {orderAccountLabelText_, orderAccountLabelTextValue_};
    default: return {};
  }
}

void TWLBaseOrderViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  const kit::Size screen = kit::UiContext::current().profile().size;
  const double w = screen.width;
  auto root = view();
  root->setBackgroundColor(kBackground);
  // This overrides a count given through setItemsCount and must stay ahead of the height
  // calculation and the loop below.
  if (!orderReceiverNameLabelTextValue_.empty()) itemsCount_ = 5;

  const double rowHeight = itemHeight_;
  const double bodyY = TWLCommon::navigationBarBottom();
  // With the defaults this is 45 * 4 + 118 = 298. The last row then ends at 110 + 4 * 45 = 290,
  // which leaves 8 points of white under it.
  const double bodyHeight = rowHeight * itemsCount_ + kBodyExtraHeight;
  bodyView_ = kit::View::make({0, bodyY, w, bodyHeight});
  bodyView_->setBackgroundColor(kit::Color::white());
  root->addSubview(bodyView_);

  bodyView_->addSubview(kit::ImageView::make({34, 12.5, 58, 23.5}, "common_order_rmb"));

  const int64_t realAmt = requestOrder_ ? requestOrder_->realAmt() : 0;
  amountLabel_ = kit::Label::make({0, 50, w, 40}, formatFenAsYuan(realAmt));
  amountLabel_->setTextAlignment(kit::TextAlignment::Center);
  amountLabel_->setFont(kit::Font::named("ArialMT", 40));
  amountLabel_->setTextColor(kAmountColour);
  bodyView_->addSubview(amountLabel_);

  // Both lists are emptied before the loop so that index i in either one keeps meaning row i, even
  // if the view is built again.
  captionLabels_.clear();
  valueLabels_.clear();
  for (unsigned i = 0; i < itemsCount_; ++i) {
    const double lineY = i * rowHeight + kFirstRowY;
    auto line = kit::View::make({0, lineY, w, 0.5});
    line->setBackgroundColor(kLightGrey);
    bodyView_->addSubview(line);

    auto [caption, value] = row(i);
    // The row's text area begins under the half-point separator, so at the default height of 45 it
    // is 44.5 high.
    const double top = lineY + 0.5;
    const double height = rowHeight - 0.5;
    auto captionLabel = kit::Label::make({kSideMargin, top, 0, 0}, caption);
    captionLabel->setFont(kit::Font::named("ArialMT", 15));
    captionLabel->setTextColor(kDarkGrey);
    // The caption starts with an empty frame and takes its size from the text. That size is needed
    // twice: to centre the caption vertically and to find where the value may begin.
    captionLabel->sizeToFit();
    kit::Rect captionFrame = captionLabel->frame();
    captionFrame.origin.y = top + (height - captionFrame.size.height) / 2;
    captionLabel->setFrame(captionFrame);
    bodyView_->addSubview(captionLabel);

    const double valueX = captionFrame.maxX();
    // The value gets the width the caption leaves. On a screen 320 wide with a caption 45 wide,
    // valueX is 58 and the width 249, so the text ends at 307, 13 points from the edge.
    auto valueLabel = kit::Label::make({valueX, top, w - kSideMargin - valueX, height}, value);
    valueLabel->setFont(kit::Font::named("ArialMT", 15));
    valueLabel->setTextAlignment(kit::TextAlignment::Right);
    bodyView_->addSubview(valueLabel);

    captionLabels_.push_back(captionLabel);
    valueLabels_.push_back(valueLabel);
  }

  auto wave = kit::View::make({0, bodyView_->frame().maxY(), w, kWaveHeight});
  wave->setBackgroundPattern("collection_wave");
  root->addSubview(wave);

  nextStepButton_ = TWLCompletionButton::make();
  nextStepButton_->setTitle("确认支付");
  kit::Rect buttonFrame = nextStepButton_->frame();
  buttonFrame.origin.x = (w - buttonFrame.size.width) / 2;
  buttonFrame.origin.y = wave->frame().maxY() + (TWLCommon::screenIsIphone4() ? 10 : 20);
  nextStepButton_->setFrame(buttonFrame);
  // The screen owns the button and the button owns this handler, so a strong reference here would
  // keep the screen alive for good.
  auto weak = weakAs<TWLBaseOrderViewController>();
  nextStepButton_->onTap = [weak](kit::Button&) {
    if (auto screen = weak.lock()) screen->confirmTapped();
  };
  root->addSubview(nextStepButton_);
}

void TWLBaseOrderViewController::confirmTapped() {
  // A payment of the user's left not known is looked up and told before anything of
  // this one (a card, a PIN, a password, a code) is asked; this one goes on only once
  // it is final or can no longer arrive. A tap while that look-up runs does nothing.
  if (clearing_) return;
  // Set before the gate is called, so it also holds if the gate answers before twlClearPayment
  // returns.
  clearing_ = true;
  auto weak = weakAs<TWLBaseOrderViewController>();
  // Both answers pass through here, so the flag is reset on a refusal too and the button works
  // again. If the screen is gone by then, the answer is dropped and confirmPay does not run.
  auto done = [weak](bool proceed) {
    auto screen = weak.lock();
    if (!screen) return;
    screen->clearing_ = false;
    if (proceed) screen->confirmPay();
  };
  twlClearPayment(requestOrder_ ? requestOrder_->orderId() : "", requestOrder_ ? requestOrder_->realAmt() : 0,
                  [done] { done(true); }, [done] { done(false); }, moneyRoad_);
}

}  // namespace tarnwel
