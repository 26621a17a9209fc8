/*
 * Draws a bar chart in two layers, column pictures in front and bars behind, with the number
 * labels added to the graph itself. setMode lays out the pictures and setValues the bars and
 * labels; both walk x from 10 by picture width plus step, which keeps bars and columns aligned.
 * setValues uses the mode current at the call, so setMode comes first: a later change of mode
 * leaves existing bars where they were.
 */
#include "tarnwel/controls/RZBarGraph.h"

#include "kit/ui/ImageView.h"
#include "tarnwel/common/TWLImages.h"

#include <algorithm>

namespace tarnwel {

namespace {

struct Look {
  const char* picture;
  int columns;
  double step;
  double cornerRadius;
  double fontSize;
};

Look lookFor(int mode) {
  return mode == RZBarGraph::Week ? Look{"graph_week", 7, 24, 3, 16} : Look{"graph_year", 12, 13, 5, 14};
}

}  // namespace

// Only the origin of the frame counts; the size is fixed.
RZBarGraph::RZBarGraph(kit::Rect frame) : kit::Control({frame.x(), frame.y(), 320, 170}) {
  setBackgroundColor(kit::Color::clear());
}

void RZBarGraph::setMode(int mode) {
  mode_ = mode == Week ? Week : Year;
  const Look look = lookFor(mode_);
  if (graphLayer_) graphLayer_->removeFromSuperview();
  graphLayer_ = kit::View::make(bounds());
  graphLayer_->setUserInteractionEnabled(false);
  const kit::Size column = imageSize(look.picture);
  double x = 10;
  for (int i = 0; i < look.columns; ++i) {
    graphLayer_->addSubview(kit::ImageView::make({x, 0, column.width, column.height}, look.picture));
    x += column.width + look.step;
  }
  addSubview(graphLayer_);
}

void RZBarGraph::setValues(std::vector<double> values) {
  if (barLayer_) barLayer_->removeFromSuperview();
  barLayer_ = kit::View::make(bounds());
  barLayer_->setUserInteractionEnabled(false);
  // The columns' pictures stay above the bars.
  if (graphLayer_)
    insertSubviewBelow(barLayer_, *graphLayer_);
  else
    addSubview(barLayer_);

  double largest = 0;
  for (double v : values) largest = std::max(largest, v);
  if (largest == 0) return;

  const Look look = lookFor(mode_);
  for (auto& label : labels_) label->removeFromSuperview();
  labels_.clear();
  const kit::Size column = imageSize(look.picture);
  double x = 10;
  // A bar for each value given, at most one a column: a column without a value has
  // nothing to read.
  const size_t count = std::min(values.size(), static_cast<size_t>(look.columns));
  for (size_t i = 0; i < count; ++i) {
    // The tallest bar stays one point short of the column, and max keeps a zero or negative value
    // from giving a negative height. With a column 100 high and a largest value of 40, a 10 gives
    // h = 24 and y = 75, so the bar ends at 99.
    const double h = std::max(0.0, values[i] / largest * column.height - 1);
    auto bar = kit::View::make({x, column.height - h - 1, column.width, h});
    bar->setBackgroundColor({0.387, 0.715, 0.273, 0.5});
    bar->setCornerRadius(look.cornerRadius);
    barLayer_->addSubview(bar);

    // The cast cuts off the fraction, so 7.9 reads 7.
    auto label = kit::Label::make({}, std::to_string(static_cast<int>(values[i])));
    label->setTextColor({0.18, 0.18, 0.18, 1});
    label->setBackgroundColor(kit::Color::clear());
    label->setTextAlignment(kit::TextAlignment::Center);
    label->setFont(kit::Font::named("Futura-CondensedMedium", look.fontSize));
    // The label is measured first because its width is needed to centre it on the column.
    label->sizeToFit();
    const kit::Size size = label->bounds().size;
    label->setFrame({x + column.width / 2 - size.width / 2, 150, size.width, size.height});
    addSubview(label);
    labels_.push_back(label);
    x += column.width + look.step;
  }
}

}  // namespace tarnwel
