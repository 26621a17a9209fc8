#include "tarnwel/payment/TWLTransactionViewCell.h"

#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextSize.h"

#include <algorithm>

namespace tarnwel {

namespace {

// The collection service: its convenience records are money received.
constexpr const char* kCollectionMerchantId = "0002000041";

constexpr kit::Color kGrey = kit::Color::white(0.5);

// Room left between the note and the date's icon.
constexpr double kNoteGap = 4;

}  // namespace

TWLTransactionViewCell::AmountStyle TWLTransactionViewCell::amountStyle(int transactionType,
                                                                        const std::string& goodFarmFlag) {
  switch (transactionType) {
    case 0: return {"+", kit::Color::rgb(231, 96, 74)};
    case 1: return {"-", kit::Color::rgb(37, 209, 177)};
    case 2: return {"-", kit::Color::rgb(255, 159, 82)};
    case 3:
      if (goodFarmFlag == kCollectionMerchantId) return {"+", kit::Color::rgb(231, 96, 74)};
      return {"-", kit::Color::rgb(100, 192, 252)};
    default: return {"", std::nullopt};
  }
}

void TWLTransactionViewCell::layoutSubviews() {
  kit::TableCell::layoutSubviews();
  if (!titleLabel_) build();
}

void TWLTransactionViewCell::build() {
  const auto& content = contentView();
  const double width = bounds().width();
  const kit::Font font = kit::Font::system(17);

  titleLabel_ = kit::Label::make({10, 0, 220, 25}, transactionTitle_);
  titleLabel_->setFont(font);
  titleLabel_->setTextColor(kit::Color::black());
  content->addSubview(titleLabel_);

  AmountStyle style = amountStyle(transactionType_, goodFarmFlag_);
  amountLabel_ = kit::Label::make({width - 110, 0, 100, 25}, style.sign + price_);
  amountLabel_->setFont(font);
  amountLabel_->setTextAlignment(kit::TextAlignment::Right);
  if (style.color) amountLabel_->setTextColor(*style.color);
  content->addSubview(amountLabel_);

  const double dateWidth = kit::textWidth(date_, font);
  const double dateX = width - 10 - dateWidth;
  const double iconX = dateX - 16;

  // The note is as wide as the title (220) where that ends before the date's icon; on a
  // narrower row it ends there, so a long note is cut short ("…") rather than written
  // over the date.
  const double descriptionWidth = std::max(0.0, std::min(220.0, iconX - kNoteGap - 10));
  descriptionLabel_ = kit::Label::make({10, 25, descriptionWidth, 25}, description_);
  descriptionLabel_->setFont(font);
  descriptionLabel_->setTextColor(kGrey);
  content->addSubview(descriptionLabel_);

  dateLabel_ = kit::Label::make({dateX, 25, dateWidth, 25}, date_);
  dateLabel_->setFont(font);
  dateLabel_->setTextColor(kGrey);
  dateLabel_->setTextAlignment(kit::TextAlignment::Right);
  dateLabel_->setBackgroundColor(kit::Color::clear());
  content->addSubview(dateLabel_);

  dateIcon_ = kit::ImageView::make({iconX, 31, 13, 13}, "transaction_date");
  content->addSubview(dateIcon_);

  auto line = kit::View::make({0, 50, width, 0.5});
  line->setBackgroundColor(kGrey);
  content->addSubview(line);
}

}  // namespace tarnwel
