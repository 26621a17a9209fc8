#include "tarnwel/wealth/TWLFinancialTableViewCell.h"

#include "kit/core/Runtime.h"
#include "kit/core/Timer.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/ProgressView.h"
#include "kit/ui/TextSize.h"
#include "kit/ui/UiContext.h"
#include "tarnwel/service/TextNumbers.h"
#include "tarnwel/wealth/MyUtil.h"
#include "tarnwel/wealth/TWLWealthFigures.h"

#include <cstdio>

namespace tarnwel {

namespace {
constexpr kit::Color kFtcGrey = kit::Color::rgb(129, 129, 135);
constexpr kit::Color kFtcRed = kit::Color::rgb(231, 64, 44);
constexpr kit::Color kFtcBlue = kit::Color::rgb(53, 162, 255);

}  // namespace

std::string twlWealthRepaymentType(const std::string& code) {
  switch (leadingInteger(code)) {
    case 1: return "一次性还本付息";
    case 2: return "提前7七申赎";
    case 3: return "按月付息到期还本";
    default: return "";
  }
}

TWLFinancialTableViewCell::TWLFinancialTableViewCell() : kit::TableCell(kit::CellStyle::Default, {}) {
  setSelectionStyle(kit::SelectionStyle::None);
}

TWLFinancialTableViewCell::~TWLFinancialTableViewCell() { stopTime(); }

void TWLFinancialTableViewCell::build() {
  const double width = kit::UiContext::current().profile().size.width;
  if (content_) content_->removeFromSuperview();
  content_ = kit::View::make({0, 0, width, 140});
  content_->setBackgroundColor(kit::Color::white());
  contentView()->addSubview(content_);
  content_->addSubview(MyUtil::createLabel({15, 10, 140, 30}, productTypeStr, 16, kit::Color::black()));
  content_->addSubview(MyUtil::createLabel({15, 38, 140, 20}, "预期年化收益率", 13, kFtcGrey));
  if (!expectedRateNumberStr.empty()) {
    // The figure, then its "%" in a smaller bold italic face.
    auto rate = MyUtil::createLabel({15, 58, 140, 30}, "", 23, kFtcRed);
    rate->setAttributedText(kit::AttributedText()
                                .append(formatScaled(leadingInteger(expectedRateNumberStr), 2))
                                .append("%", {}, kit::Font::named("Arial-BoldItalicMT", 12)));
    content_->addSubview(rate);
  }
  // The sold-share bar runs under the white term box (10 to 100 points down), which
  // would otherwise hide its middle.
  auto bar = kit::ProgressView::make({16, 103, width - 34, 2});
  bar->setProgressGradient({kit::Color::rgb(255, 176, 39), kit::Color::rgb(248, 144, 41), kFtcRed});
  bar->setCornerRadius(9);
  bar->setProgress(proportion);
  content_->addSubview(bar);
  auto strip = kit::View::make({15, 107, width - 30, 30});
  strip->addSubview(MyUtil::createImageView({0, 8, 14, 14}, "home_time_bg"));
  timeNumberLable_ = MyUtil::createLabel({18, 0, 140, 30}, "", 12, kFtcGrey);
  strip->addSubview(timeNumberLable_);
  // The size in ten thousands of yuan, to the nearest hundredth.
  const int64_t priceFen = parseYuanToFen(productPrice).value_or(0);
  const int64_t hundredthsOfWan = (priceFen + (priceFen < 0 ? -5000 : 5000)) / 10000;
  strip->addSubview(MyUtil::createLabel({140, 0, width - 170, 30},
                                        surplusStr + "/" + formatScaled(hundredthsOfWan, 2) + "万", 12,
                                        kFtcGrey, kit::TextAlignment::Right));
  content_->addSubview(strip);
  auto box = kit::View::make({width - 175, 10, 90, 90});
  box->setBackgroundColor(kit::Color::white());
  char start[32];
  std::snprintf(start, sizeof start, "%lld元起投", static_cast<long long>(twlWholeYuanHalfEven(leadingInteger(startPrice))));
  box->addSubview(MyUtil::createLabel({0, 0, 90, 15}, start, 11, kFtcGrey));
  box->addSubview(MyUtil::createLabel({0, 18, 30, 20}, "期限", 12, kFtcGrey));
  // The term figure as wide as it measures, its unit right after it.
  const double termWidth = kit::textWidth(timeLimitNumberStr, kit::Font::named("ArialMT", 20));
  box->addSubview(
      MyUtil::createLabel({0, 35, termWidth, 35}, timeLimitNumberStr, 20, kFtcBlue, kit::TextAlignment::Right));
  box->addSubview(MyUtil::createLabel({termWidth, 38, 45, 30}, dayStr, 11, kFtcGrey));
  auto badge = MyUtil::createImageView({0, 70, 73.6, 17}, "home_typeState_bg");
  badge->addSubview(
      MyUtil::createLabel({0, 0, 73.6, 17}, twlWealthRepaymentType(typeStateStr), 10, kit::Color::white(),
                          kit::TextAlignment::Center));
  box->addSubview(badge);
  content_->addSubview(box);
  startTime();
}

// The countdown ticks on the main run loop: every change a tick makes is to the label and
// to cellCurTime, both read on the main thread, so a tick worked out on a work queue and
// handed to the main queue would show the same at the same moment (and cellCurTime needs
// no hand-over between threads). Each tick reads the seconds left from the sale's end
// rather than counting ticks down: a run loop timer skips the periods a busy main thread
// missed, and a count of ticks would then show more time left than there is.
void TWLFinancialTableViewCell::startTime() {
  stopTime();
  cellCurTime_.reset();
  const int64_t seconds = leadingInteger(timeNumberStr);
  deadline_ = kit::Runtime::current().now() + std::chrono::seconds(seconds > 0 ? seconds : 0);
  auto weak = std::weak_ptr<TWLFinancialTableViewCell>(
      std::static_pointer_cast<TWLFinancialTableViewCell>(shared_from_this()));
  timer_ = kit::Timer::repeating(kit::seconds(1), weak,
                                 std::function<void(TWLFinancialTableViewCell&)>([](TWLFinancialTableViewCell& cell) {
                                   cell.tick();
                                 }));
  tick();  // the first tick at once
}

void TWLFinancialTableViewCell::tick() {
  const auto left = deadline_ - kit::Runtime::current().now();
  // Whole seconds left, rounded up: a second just begun still counts.
  const int64_t seconds = (std::chrono::duration_cast<std::chrono::microseconds>(left).count() + 999'999) / 1'000'000;
  if (timeNumberLable_) timeNumberLable_->setText(twlWealthRowCountdownText(seconds));
  if (seconds <= 0) {
    stopTime();
    return;
  }
  cellCurTime_ = std::to_string(seconds - 1) + ".00";
}

void TWLFinancialTableViewCell::stopTime() {
  if (timer_) timer_->invalidate();
  timer_.reset();
}

}  // namespace tarnwel
