/*
 * Lets the user choose red and blue balls by tapping or by a random pick, shows the number of bets
 * and their cost, and passes the finished group on to a bet list. The selection lives in two lists
 * of index strings; the ball buttons mirror it, so a change touches both and then refreshes the
 * count. Confirming writes the group as text, puts it at the front of a list handed back earlier
 * if there is one, and pushes the bet list. Groups come back through delegateMethods_editRecord
 * and are used at the next appearance.
 */
#include "tarnwel/common/TWLImages.h"
#include "tarnwel/lottery/TWL_Scene_DoubleColorBall.h"

#include "kit/core/Text.h"
#include "kit/ui/ScreenProfile.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/UiContext.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/lottery/TWLLotteryLook.h"
#include "tarnwel/lottery/TWL_LotteryUtils.h"

#include <algorithm>
#include <cmath>

namespace tarnwel {

namespace {

constexpr double kDcbBandHeight = 20;
constexpr double kDcbBottomHeight = 85;
constexpr kit::Color kDcbRed = kit::Color::rgb(255, 0, 0);
constexpr kit::Color kDcbBlue = kit::Color::rgb(0, 0, 255);
// The shake animation swings the tip from -0.1 to +0.1 radian and back, 0.1 s a swing,
// three times over: six swings, after which the pick is made.
constexpr double kDcbWiggleAngle = 0.1;
constexpr int kDcbWiggleSwings = 6;
constexpr auto kDcbWiggleSwingTime = std::chrono::milliseconds(100);

// The tip's angle after the given number of swings (a share of one counts): it starts at
// -0.1, reaches +0.1 after one swing and is back at -0.1 after two, at an even pace.
double dcbWiggleAngle(double swings) {
  const double whole = std::floor(swings);
  const double part = swings - whole;
  // An odd number of finished swings means the tip is on its way back. At 1.25 swings it has done
  // a quarter of the way from +0.1 to -0.1, so the angle is 0.1 - 0.2 x 0.25 = 0.05.
  const bool back = static_cast<int64_t>(whole) % 2 == 1;
  return back ? kDcbWiggleAngle - 2 * kDcbWiggleAngle * part : -kDcbWiggleAngle + 2 * kDcbWiggleAngle * part;
}

}  // namespace

TWL_Scene_DoubleColorBall::TWL_Scene_DoubleColorBall() {
  setTitleText("双色球");
  setRightMenuText("规则");
}

std::string TWL_Scene_DoubleColorBall::bandText(const std::string& issue, const std::string& endtime) {
  // The band stays blank unless both values are there; half a sentence is not shown.
  if (issue.empty() || endtime.empty()) return "";
  // Characters 1-4, 5-6, 7-8, 9-10, 11-12 and 13-14 of the deadline with their separators,
  // whatever the characters are. A deadline shorter than 14 characters (one cut inside a
  // character included) is shown as it came.
  auto part = [&endtime](size_t from, size_t length) -> std::optional<std::string> {
    // Turns a range counted in characters into one counted in bytes, which substr needs. If any of
    // the six parts is missing, the deadline keeps the text it was given.
    auto range = kit::utf8Range(endtime, {from, length});
    if (!range) return std::nullopt;
    return endtime.substr(range->offset, range->length);
  };
  std::string deadline = endtime;
  // "abcdefghijklmn" becomes "abcd-ef-gh ij:kl:mn"; characters after the fourteenth are left out.
  if (auto y = part(0, 4), mo = part(4, 2), d = part(6, 2), h = part(8, 2), mi = part(10, 2), sec = part(12, 2);
      y && mo && d && h && mi && sec)
    deadline = *y + "-" + *mo + "-" + *d + " " + *h + ":" + *mi + ":" + *sec;
  return "第" + issue + "期  投注截止时间为" + deadline;
}

void TWL_Scene_DoubleColorBall::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  view()->setBackgroundColor(kit::Color::white());
  helpPanel_.build(view(), "doublecolorball.info");
  initView();
}

void TWL_Scene_DoubleColorBall::initView() {
  const kit::Size screen = kit::UiContext::current().profile().size;
  const double top = 64;
  auto band = kit::View::make({0, top, screen.width, kDcbBandHeight});
  band->setBackgroundColor(kit::Color::rgb(170, 170, 170));
  issueLabel_ = twlLotteryLabel({10, 0, screen.width - 20, kDcbBandHeight}, "", 12, kit::Color::white());
  band->addSubview(issueLabel_);
  view()->addSubview(band);

  const double tableTop = top + kDcbBandHeight;
  // The table takes what is left between the band and the bottom bar: on a screen 568 high it
  // starts at 84 and is 568 - 84 - 85 = 399 high.
  table_ = kit::TableView::make({0, tableTop, screen.width, screen.height - tableTop - kDcbBottomHeight});
  table_->setSeparatorStyle(kit::SeparatorStyle::None);
  table_->setAllowsSelection(false);
  table_->setBackgroundColor(kTWLLotteryGrey240);
  table_->setDataSource(weakAs<kit::TableDataSource>());
  table_->setDelegate(weakAs<kit::TableDelegate>());
  view()->addSubview(table_);

  auto bottom = kit::View::make({0, screen.height - kDcbBottomHeight, screen.width, kDcbBottomHeight});
  bottom->setBackgroundColor(kit::Color::white());
  bottom->setBorderWidth(0.5);
  bottom->setBorderColor(kTWLLotteryLine);
  shakeBar_ = kit::Button::make({0, 0, screen.width, 35});
  shakeBar_->setBackgroundImage(TWLCommon::imageWithColor(kTWLLotteryGrey240));
  shakeBar_->setBorderWidth(0.5);
  shakeBar_->setBorderColor(kTWLLotteryLine);
  shakeBar_->setImage("lottery_select_shake");
  shakeBar_->setTitle("摇一摇可机选!");
  shakeBar_->setTitleColor(kTWLLotteryDarkGrey);
  shakeBar_->titleLabel()->setFont(kit::Font::system(12));
  auto weak = weakAs<TWL_Scene_DoubleColorBall>();
  // The screen holds this button, so a strong reference to the screen in the handler would form a
  // cycle and neither would be freed.
  shakeBar_->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->shakeRandomClicked();
  };
  bottom->addSubview(shakeBar_);
  auto clear = kit::Button::make({5, 37, 45, 45});
  clear->setImage("lottery_select_delete");
  clear->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->releaseResultArray();
  };
  bottom->addSubview(clear);
  countLabel_ = twlLotteryLabel({60, 42, screen.width - 140, 35}, "0注 0元", 14, kit::Color::black());
  countLabel_->setTextAlignment(kit::TextAlignment::Center);
  bottom->addSubview(countLabel_);
  auto confirm = twlLotteryConfirmButton({screen.width - 75, 42, 60, 35});
  confirm->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->confirmClicked();
  };
  bottom->addSubview(confirm);
  view()->addSubview(bottom);
}

void TWL_Scene_DoubleColorBall::viewWillAppear(bool animated) {
  TWLBaseViewController::viewWillAppear(animated);
  // The first appearance only fills the band, so issue and endtime must be set before it. Later
  // ones look for groups handed back by the bet list.
  if (isfirst_) {
    isfirst_ = false;
    issueLabel_->setText(bandText(issue, endtime));
    return;
  }
  // Back from the bet list with its groups: a new group starts empty, a changed one
  // shows its numbers.
  if (!betArray_ || !typeArray_ || !betcountArray_ || betArray_->empty() || typeArray_->empty() ||
      betcountArray_->empty())
    return;
  // Clearing comes before the index check: an index outside the list, such as -1, stands for a new
  // group and leaves the selection empty. Otherwise the old numbers would mix with those of the
  // group being edited.
  releaseResultArray();
  if (recordIndex_ < 0 || static_cast<size_t>(recordIndex_) >= betArray_->size()) return;
  std::vector<std::string> reds, blues;
  // A group whose text cannot be read leaves the selection empty as well.
  if (!twlLotterySelectionOf((*betArray_)[static_cast<size_t>(recordIndex_)], reds, blues)) return;
  for (const std::string& red : reds) {
    resultred_array_.push_back(red);
    // The indexes have passed twlLotterySelectionOf, so stoi gets a number from 0 to 32. The size
    // check covers buttons that the table has not yet had built.
    const size_t at = static_cast<size_t>(std::stoi(red));
    if (at < redball_array_.size()) showSelected(*redball_array_[at], true, true);
  }
  for (const std::string& blue : blues) {
    resultblue_array_.push_back(blue);
    const size_t at = static_cast<size_t>(std::stoi(blue));
    if (at < blueball_array_.size()) showSelected(*blueball_array_[at], false, true);
  }
  reflashResultInfo();
}

std::shared_ptr<kit::Button> TWL_Scene_DoubleColorBall::ballButton(int index, bool red) {
  // Seven balls to a row, 43 points apart, starting at 15. Index 8 is column 1 of row 1, so it
  // sits at (58, 58).
  auto ball = kit::Button::make({static_cast<double>(index % 7 * 43 + 15), static_cast<double>(index / 7 * 43 + 15), 32, 32});
  ball->setTitle(std::to_string(index + 1));
  ball->titleLabel()->setFont(kit::Font::system(14));
  // The tag is the ball's index; ballClicked turns it back into the text kept in the selection
  // lists.
  ball->setTag(index);
  showSelected(*ball, red, false);
  auto weak = weakAs<TWL_Scene_DoubleColorBall>();
  ball->onTap = [weak, red](kit::Button& button) {
    if (auto self = weak.lock()) self->ballClicked(button, red);
  };
  return ball;
}

// Changes the look of the button alone. The caller must update the selection list itself, or the
// count will not match what is lit.
void TWL_Scene_DoubleColorBall::showSelected(kit::Button& ball, bool red, bool selected) {
  const char* image = red ? (selected ? "lottery_select_red_a" : "lottery_select_red")
                          : (selected ? "lottery_select_blue_a" : "lottery_select_blue");
  ball.setBackgroundImage(image);
  ball.setTitleColor(selected ? kit::Color::white() : (red ? kDcbRed : kDcbBlue));
  ball.setSelected(selected);
}

std::shared_ptr<kit::TableCell> TWL_Scene_DoubleColorBall::cellForRow(kit::TableView&, kit::IndexPath path) {
  auto cell = kit::TableCell::make();
  cell->setSelectionStyle(kit::SelectionStyle::None);
  cell->setBackgroundColor(kTWLLotteryGrey240);
  const auto& content = cell->contentView();
  if (path.row == 0) {
    auto hint = kit::Label::make({15, 0, 290, 20});
    hint->setFont(kit::Font::system(12));
    kit::AttributedText text;
    text.append("至少选择6个", kit::Color::black()).append("红球", kDcbRed).append("，1个", kit::Color::black());
    text.append("蓝球", kDcbBlue);
    hint->setAttributedText(text);
    content->addSubview(hint);
  } else if (path.row == 1) {
    // The buttons are built once and kept, while the cell is new at each call. Building them anew
    // would lose their selected look and leave the handlers' selection without matching buttons.
    if (redball_array_.empty())
      for (int i = 0; i < kTWLLotteryRedBalls; ++i) redball_array_.push_back(ballButton(i, true));
    for (const auto& ball : redball_array_) content->addSubview(ball);
  } else {
    content->addSubview(twlLotteryLine({0, 0, 320, 0.5}));
    if (blueball_array_.empty())
      for (int i = 0; i < kTWLLotteryBlueBalls; ++i) blueball_array_.push_back(ballButton(i, false));
    for (const auto& ball : blueball_array_) content->addSubview(ball);
  }
  return cell;
}

double TWL_Scene_DoubleColorBall::heightForRow(kit::TableView&, kit::IndexPath path) {
  // The heights follow from the grid. 33 reds take five rows and end at 15 + 4 x 43 + 32 = 219,
  // within 235; 16 blues take three rows and end at 133, within 140.
  return path.row == 0 ? 20 : path.row == 1 ? 235 : 140;
}

void TWL_Scene_DoubleColorBall::ballClicked(kit::Button& ball, bool red) {
  std::vector<std::string>& selection = red ? resultred_array_ : resultblue_array_;
  const std::string index = std::to_string(ball.tag());
  auto at = std::find(selection.begin(), selection.end(), index);
  // Tested before the limit, so that a chosen red can still be taken back when 16 are selected.
  // Blues need no limit, having just 16 buttons.
  if (at != selection.end()) {
    selection.erase(at);
    showSelected(ball, red, false);
  } else if (red && resultred_array_.size() >= static_cast<size_t>(kTWLLotteryMaxReds)) {
    twlLotteryAlert("", "最多选择16个红球", "确定");
    // Nothing was selected, so the count stands as it is.
    return;
  } else {
    selection.push_back(index);
    showSelected(ball, red, true);
  }
  reflashResultInfo();
}

void TWL_Scene_DoubleColorBall::reflashResultInfo() {
  // Seven reds and two blues make 7 x 2 = 14 bets, shown as 28 yuan. Below six reds or without a
  // blue the count is 0.
  betcount_ = twlLotteryBetCount(static_cast<int>(resultred_array_.size()), static_cast<int>(resultblue_array_.size()));
  // The label does not exist until initView has run.
  if (countLabel_) countLabel_->setText(twlLotteryCountText(betcount_, betcount_ * 2));
}

void TWL_Scene_DoubleColorBall::releaseResultArray() {
  for (const auto& ball : redball_array_) showSelected(*ball, true, false);
  for (const auto& ball : blueball_array_) showSelected(*ball, false, false);
  resultred_array_.clear();
  resultblue_array_.clear();
  reflashResultInfo();
}

void TWL_Scene_DoubleColorBall::shakeRandomClicked() {
  // The overlay is built at the first shake and kept; wiggleStopped merely takes it off the
  // screen.
  if (!shakeView_) {
    // Over the application frame: the screen below the status bar.
    const kit::Size screen = kit::UiContext::current().profile().size;
    const double top = kit::ScreenProfile::statusBarHeight;
    shakeView_ = kit::View::make({0, top, screen.width, screen.height - top});
    shakeView_->setBackgroundColor(kit::Color::black().withAlpha(0.6));
    // The tip at its own size, centred.
    const kit::Size tipSize = imageSize(kit::ImageRef("lottery_select_tip"));
    auto tip = kit::ImageView::make({(screen.width - tipSize.width) / 2, (screen.height - top - tipSize.height) / 2,
                                     tipSize.width, tipSize.height},
                                    "lottery_select_tip");
    // The tag by which the tip is found again at later shakes, when this block is skipped.
    tip->setTag(1000);
    shakeView_->addSubview(tip);
  }
  view()->addSubview(shakeView_);
  // A shake while the tip still swings starts the swinging anew; the swinging it
  // replaces ends there, unfinished, and ends as any other does (below).
  const bool replacing = wiggle_.isRunning();
  std::weak_ptr<kit::View> tip = shakeView_->viewWithTag(1000);
  auto weak = weakAs<TWL_Scene_DoubleColorBall>();
  // The animated value is the number of swings done, rising evenly from 0 to 6 in 0.6 s. Reaching
  // 6 marks the end, where the tip is straightened and the pick is made.
  wiggle_.start(0, kDcbWiggleSwings, kDcbWiggleSwingTime * kDcbWiggleSwings, kit::TimingCurve::linear(),
                [weak, tip](double swings) {
    // The screen may be gone before the animation ends; then there is nothing to pick for.
    auto self = weak.lock();
    if (!self) return;
    auto shown = tip.lock();
    if (swings < kDcbWiggleSwings) {
      if (shown) shown->setTransform(kit::Transform::rotation(dcbWiggleAngle(swings)));
      return;
    }
    if (shown) shown->setTransform(kit::Transform::identity());
    self->wiggleStopped();
  });
  // The replaced swinging makes its pick now, and the new one makes another when it ends. As
  // getRandomNumber clears the selection first, the later pick is the one that stays.
  if (replacing) wiggleStopped();
}

void TWL_Scene_DoubleColorBall::wiggleStopped() {
  // The swinging has stopped: the overlay goes and the pick is made.
  if (shakeView_) shakeView_->removeFromSuperview();
  getRandomNumber();
}

void TWL_Scene_DoubleColorBall::getRandomNumber() {
  // Without this the six reds and one blue would be added to whatever was chosen by hand.
  releaseResultArray();
  const TWLLotteryPick pick = twlLotteryRandomPick();
  for (const std::string& red : pick.reds) {
    resultred_array_.push_back(red);
    const size_t at = static_cast<size_t>(std::stoi(red));
    // The selection is set even if the button is not there; only the highlight depends on it.
    if (at < redball_array_.size()) showSelected(*redball_array_[at], true, true);
  }
  resultblue_array_.push_back(pick.blue);
  const size_t blue = static_cast<size_t>(std::stoi(pick.blue));
  if (blue < blueball_array_.size()) showSelected(*blueball_array_[blue], false, true);
  reflashResultInfo();
}

void TWL_Scene_DoubleColorBall::confirmClicked() {
  // Checked before the count, which would be 0 for such a selection.
  if (resultred_array_.size() < static_cast<size_t>(kTWLLotteryMinReds) || resultblue_array_.empty()) {
    twlLotteryAlert("提示", "至少要选择6个红球和一个蓝球", "我知道了");
    return;
  }
  reflashResultInfo();
  // 16 reds make 8008 combinations: with one blue that passes, with two it is 16016 and is
  // refused.
  if (betcount_ > kTWLLotteryMaxBetsPerGroup) {
    twlLotteryAlert("", "单次投注最多2万元", "确定");
    return;
  }
  // Up to here the lists are in the order of tapping or drawing. They are put in number order,
  // which keeps the same balls selected.
  resultred_array_ = TWL_LotteryUtils::sortArray(resultred_array_);
  resultblue_array_ = TWL_LotteryUtils::sortArray(resultblue_array_);
  const std::string text = twlLotteryBetText(resultred_array_, resultblue_array_);
  const std::string type =
      twlLotteryGroupType(static_cast<int>(resultred_array_.size()), static_cast<int>(resultblue_array_.size()));
  const std::string count = std::to_string(betcount_);

  auto bet = std::make_shared<TWL_Scene_DoubleColorBallBet>();
  // Held weakly, since this screen stays below the bet list on the stack and must not be owned by
  // it.
  bet->delegate = weakAs<DoubleColorBallBet_Delegate>();
  bet->issue = issue;
  bet->lotteryId = lotteryId;
  // A list handed back (not emptied by an earlier confirm) takes the group; otherwise
  // the group starts a new list alone.
  if (betArray_ && typeArray_ && betcountArray_ && !betArray_->empty() && betArray_->size() == typeArray_->size() &&
      betArray_->size() == betcountArray_->size()) {
    // An edited group is taken out at its old place and returns at the front. With groups A, B, C
    // and index 1 the result is new, A, C; with index -1 nothing is removed and it is new, A, B,
    // C.
    if (recordIndex_ >= 0 && static_cast<size_t>(recordIndex_) < betArray_->size()) {
      const auto at = static_cast<std::ptrdiff_t>(recordIndex_);
      // The three lists describe the same groups by position, so each removal and insertion is
      // done in all of them.
      betArray_->erase(betArray_->begin() + at);
      typeArray_->erase(typeArray_->begin() + at);
      betcountArray_->erase(betcountArray_->begin() + at);
    }
    betArray_->insert(betArray_->begin(), text);
    typeArray_->insert(typeArray_->begin(), type);
    betcountArray_->insert(betcountArray_->begin(), count);
    // The bet list gets its own copies, which have to be made before the lists here are cleared.
    bet->betArray = *betArray_;
    bet->typeArray = *typeArray_;
    bet->betcountArray = *betcountArray_;
    bet->mulitCount = mulitCount_;
    // Empty lists mark the groups as handed on. If the user returns without an edit call,
    // viewWillAppear leaves the selection alone and the next confirm starts a new list.
    betArray_->clear();
    typeArray_->clear();
    betcountArray_->clear();
    // The multiple went along with the groups, so a later new list starts from one again.
    mulitCount_ = "1";
  } else {
    bet->betArray = {text};
    bet->typeArray = {type};
    bet->betcountArray = {count};
    bet->mulitCount = mulitCount_;
  }
  if (auto stack = navigationStack()) stack->push(bet, true);
}

void TWL_Scene_DoubleColorBall::rightMenuClicked() { helpPanel_.open(); }

// Just stores what it is given; the numbers are shown by the next viewWillAppear, so the call has
// to come before this screen reappears. The index names the group to edit, and one outside the
// list asks for a new group.
void TWL_Scene_DoubleColorBall::delegateMethods_editRecord(int64_t index, std::vector<std::string> betArray,
                                                           std::vector<std::string> typeArray,
                                                           std::vector<std::string> betcountArray, std::string multi) {
  betArray_ = std::move(betArray);
  typeArray_ = std::move(typeArray);
  betcountArray_ = std::move(betcountArray);
  recordIndex_ = index;
  mulitCount_ = std::move(multi);
}

}  // namespace tarnwel
