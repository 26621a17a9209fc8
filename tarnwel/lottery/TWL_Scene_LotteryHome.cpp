/*
 * Builds two table screens that share one banner layout and each send one query on the first
 * appearance. The home keeps the issue and end time found in its reply; they feed the row label
 * and are handed to the number picker, which opens only when both are there. The hall stores the
 * latest draw in four parallel lists that its single row is drawn from. In both, a reply is
 * checked for purpose, success and JSON shape before it touches the lists, and the table is
 * reloaded afterwards, since cells are built from those lists and members.
 */
#include "tarnwel/lottery/TWL_Scene_LotteryHome.h"
#include "kit/core/Json.h"

#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/UiContext.h"
#include "tarnwel/common/TWLToast.h"
#include "tarnwel/lottery/TWLDoubleChromosphereLotteryViewController.h"
#include "tarnwel/lottery/TWLLotteryLook.h"
#include "tarnwel/lottery/TWL_LotteryUtils.h"
#include "tarnwel/lottery/TWL_Scene_DoubleColorBall.h"
#include "tarnwel/lottery/TWL_Scene_MineLottery.h"
#include "tarnwel/service/XRURLResponse.h"

#include <nlohmann/json.hpp>

namespace tarnwel {

namespace {

constexpr double kLhBannerHeight = 120;

// The banner and the table under it, as the home and the hall both have them.
std::shared_ptr<kit::TableView> lhBannerAndTable(kit::View& root, const char* banner) {
  // The banner spans 64 to 184 and the table takes the rest of the height: on a screen 568 high it
  // is 384 high. Both are added to the root here; the caller still has to set the data source and
  // delegate on the table it gets back.
  const kit::Size screen = kit::UiContext::current().profile().size;
  root.setBackgroundColor(kit::Color::white());
  root.addSubview(kit::ImageView::make({0, 64, 320, kLhBannerHeight}, banner));
  const double top = 64 + kLhBannerHeight;
  auto table = kit::TableView::make({0, top, 320, screen.height - top});
  table->setBackgroundColor(kTWLLotteryGrey240);
  table->setSeparatorStyle(kit::SeparatorStyle::None);
  table->setClipsToBounds(true);
  root.addSubview(table);
  return table;
}

}  // namespace

// ---- The home.

TWL_Scene_LotteryHome::TWL_Scene_LotteryHome() { setTitleText("彩票"); }

void TWL_Scene_LotteryHome::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  table_ = lhBannerAndTable(*view(), "lottery_index_banner");
  table_->setDataSource(weakAs<kit::TableDataSource>());
  table_->setDelegate(weakAs<kit::TableDelegate>());
  // Made before any reply and kept as a member, so it shows this placeholder until
  // resetLotteryInfo puts the issue in, and cellForRow can place the same label whenever the row
  // is rebuilt.
  double_time_ = twlLotteryLabel({145, 15, 100, 20}, "最新期次", 13, kTWLLotteryGrey);
  auto weak = weakAs<TWL_Scene_LotteryHome>();
  auto big = [&](double x, const std::string& title, const char* picture, void (TWL_Scene_LotteryHome::*action)()) {
    auto button = kit::Button::withTitle(title, {x, 15, 140, 100});
    button->setBackgroundImage(picture);
    button->setTitleColor(kit::Color::black());
    button->titleLabel()->setFont(kit::Font::system(14));
    button->setTitleInsets({68, 0, 0, 0});
    // The screen owns the button and the button owns this callback, so a strong pointer here would
    // keep both alive for ever; with the weak one a tap after the screen is gone does nothing.
    button->onTap = [weak, action](kit::Button&) {
      if (auto self = weak.lock()) ((*self).*action)();
    };
    return button;
  };
  mine_bt_ = big(13, "我的彩票", "lottery_index_mine", &TWL_Scene_LotteryHome::mineCicked);
  lobby_bt_ = big(167, "开奖大厅", "lottery_index_notice", &TWL_Scene_LotteryHome::lobbyCicked);
}

// The flag is cleared before the query leaves, so coming back from the picker or the hall asks
// nothing again, and neither does a return after a failed query.
void TWL_Scene_LotteryHome::viewDidAppear(bool animated) {
  TWLBaseViewController::viewDidAppear(animated);
  if (!isfirst_) return;
  isfirst_ = false;
  showWaitView();
  interface().getLotteryCurrentPeriod(Fields{{"application", "GetLotteryCurrentPeriod"}});
}

// The wait view goes first, whatever the reply is for, so that none of the early returns below
// leaves it up.
void TWL_Scene_LotteryHome::twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) {
  hideWaitView();
  if (purpose != "GetLotteryCurrentPeriod") return;
  if (!respOK()) {
    showToast("当前期次信息查询失败");
    return;
  }
  // Text that does not parse becomes a null value, which the object check below turns away. The
  // contains checks come before the lookups because operator[] on a non-const object would insert
  // a missing key.
  nlohmann::json data = kit::parseJson(reply.value("data")).value_or(nlohmann::json());
  if (!data.is_object() || !data.contains("resultBean") || !data["resultBean"].is_array()) return;
  for (const nlohmann::json& entry : data["resultBean"]) {
    // The first entry with game F001 and status 4 is used and the loop stops there, so each list
    // gains at most one item. Issue and end time are taken independently: an entry with an issue
    // but no end time leaves sizes 1 and 0, which didSelectRow refuses.
    if (twlLotteryValue(entry, "lottery_Id") != "F001" || twlLotteryValue(entry, "status") != "4") continue;
    if (std::string issue = twlLotteryValue(entry, "issue"); !issue.empty()) issue_array_.push_back(issue);
    if (std::string end = twlLotteryValue(entry, "end_Time"); !end.empty()) end_Time_array_.push_back(end);
    break;
  }
  resetLotteryInfo();
}

// With either value missing the placeholder stays in the label and the table is not reloaded.
void TWL_Scene_LotteryHome::resetLotteryInfo() {
  if (issue_array_.empty() || end_Time_array_.empty()) return;
  double_time_->setText("第" + issue_array_.front() + "期");
  table_->reloadData();
}

void TWL_Scene_LotteryHome::mineCicked() {
  if (auto stack = navigationStack()) stack->push(std::make_shared<TWL_Scene_MineLotteryViewController>(), true);
}

void TWL_Scene_LotteryHome::lobbyCicked() {
  if (auto stack = navigationStack()) stack->push(std::make_shared<TWL_Scene_Lobby>(), true);
}

// Section 0 holds the two big buttons, section 1 the double colour ball and the remaining one the
// 3D game. The buttons and the issue label are the members made in viewDidLoad, so they keep their
// callbacks and text across reloads; the other views are made anew for each cell.
std::shared_ptr<kit::TableCell> TWL_Scene_LotteryHome::cellForRow(kit::TableView&, kit::IndexPath path) {
  auto cell = kit::TableCell::make();
  const auto& content = cell->contentView();
  if (path.section == 0) {
    cell->setSelectionStyle(kit::SelectionStyle::None);
    cell->setBackgroundColor(kTWLLotteryGrey240);
    content->addSubview(mine_bt_);
    content->addSubview(lobby_bt_);
    return cell;
  }
  cell->setSelectionStyle(kit::SelectionStyle::Gray);
  cell->setBackgroundColor(kit::Color::white());
  cell->setBorderWidth(0.5);
  cell->setBorderColor(kTWLLotteryRowBorder);
  const bool ball = path.section == 1;
  content->addSubview(kit::ImageView::make({15, 10, 50, 50}, ball ? "lottery_index_unionlotto" : "lottery_index_3d"));
  content->addSubview(twlLotteryLabel({80, 15, 60, 20}, ball ? "双色球" : "福彩3D", 16, kit::Color::black()));
  if (ball) {
    content->addSubview(double_time_);
    content->addSubview(twlLotteryLabel({145, 35, 170, 20}, "2元开启精彩生活，彩民最爱", 13, kTWLLotteryGrey));
  } else {
    content->addSubview(twlLotteryLabel({240, 0, 170, 70}, "敬请期待", 14, kTWLLotteryGrey));
  }
  return cell;
}

double TWL_Scene_LotteryHome::heightForRow(kit::TableView&, kit::IndexPath path) {
  return path.section == 0 ? 130 : 70;
}

// Section 2 answers with a notice and section 0 with nothing, as its buttons handle their own
// taps. Section 1 goes on to the picker.
void TWL_Scene_LotteryHome::didSelectRow(kit::TableView& table, kit::IndexPath path) {
  table.deselectRow(path, true);
  if (path.section == 2) {
    twlLotteryAlert("", "敬请期待", "确认");
    return;
  }
  if (path.section != 1) return;
  // Covers a tap before the reply, a failed query and a reply that lacked one of the two values.
  // Past this check front() is valid on both lists.
  if (issue_array_.empty() || end_Time_array_.empty() || issue_array_.size() != end_Time_array_.size()) {
    twlLotteryAlert("", "未能正确获得彩票信息，操作将不能继续，请退出彩票后重试！", "确认");
    return;
  }
  auto picker = std::make_shared<TWL_Scene_DoubleColorBall>();
  picker->issue = issue_array_.front();
  picker->endtime = end_Time_array_.front();
  picker->lotteryId = kTWLLotteryIdDoubleColorBall;
  if (auto stack = navigationStack()) stack->push(picker, true);
}

// ---- The draw-results hall.

TWL_Scene_Lobby::TWL_Scene_Lobby() { setTitleText("开奖大厅"); }

void TWL_Scene_Lobby::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  table_ = lhBannerAndTable(*view(), "lottery_notice_banner");
  table_->setDataSource(weakAs<kit::TableDataSource>());
  table_->setDelegate(weakAs<kit::TableDelegate>());
}

// Asks once, as the home does; the row stays blank if that query fails.
void TWL_Scene_Lobby::viewDidAppear(bool animated) {
  TWLBaseViewController::viewDidAppear(animated);
  if (!isfirst_) return;
  isfirst_ = false;
  showWaitView();
  interface().getLotteryAwardNumber(Fields{{"application", "GetLotteryAwardNumber"},
                                           {"lotteryId", kTWLLotteryIdDoubleColorBall},
                                           {"queryFlag", "0"},
                                           {"offset", "1"}});
}

// Reads the first record of TX_RECORD_SET and ignores the rest. Any unexpected shape returns
// without a message and leaves the row blank.
void TWL_Scene_Lobby::twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) {
  hideWaitView();
  if (purpose != "GetLotteryAwardNumber") return;
  if (!respOK()) {
    showToast("信息查询失败");
    return;
  }
  nlohmann::json data = kit::parseJson(reply.value("data")).value_or(nlohmann::json());
  if (!data.is_object() || !data.contains("resultBean") || !data["resultBean"].is_object()) return;
  const nlohmann::json& bean = data["resultBean"];
  // The empty check must stay ahead of the [0] below: indexing past the end of a const JSON array
  // is undefined behaviour.
  if (!bean.contains("TX_RECORD_SET") || !bean["TX_RECORD_SET"].is_array() || bean["TX_RECORD_SET"].empty()) return;
  const nlohmann::json& first = bean["TX_RECORD_SET"][0];
  // The four lists grow together, one item each. cellForRow tests just info_array_ and then calls
  // front() on all four, so a push left out here would break it.
  lotteryName_array_.push_back("双色球");
  iconName_array_.push_back("lottery_index_unionlotto");
  times_array_.push_back("第" + twlLotteryValue(first, "issue") + "期");
  info_array_.push_back(twlLotteryValue(first, "award_Number"));
  table_->reloadData();
}

// The table reports one row from the start, so this also runs before the reply and then returns a
// plain cell without border or content.
std::shared_ptr<kit::TableCell> TWL_Scene_Lobby::cellForRow(kit::TableView&, kit::IndexPath) {
  auto cell = kit::TableCell::make();
  cell->setSelectionStyle(kit::SelectionStyle::Gray);
  cell->setBackgroundColor(kit::Color::white());
  if (info_array_.empty()) return cell;
  cell->setBorderWidth(0.5);
  cell->setBorderColor(kTWLLotteryRowBorder);
  const auto& content = cell->contentView();
  content->addSubview(kit::ImageView::make({15, 10, 50, 50}, iconName_array_.front()));
  content->addSubview(twlLotteryLabel({80, 15, 100, 20}, lotteryName_array_.front(), 16, kit::Color::black()));
  content->addSubview(twlLotteryLabel({145, 15, 100, 20}, times_array_.front(), 13, kTWLLotteryGrey));
  auto numbers = kit::Label::make({80, 40, 220, 20});
  numbers->setFont(kit::Font::system(16));
  numbers->setAttributedText(TWL_LotteryUtils::getFormatBetStringUltra(info_array_.front()));
  content->addSubview(numbers);
  return cell;
}

// Opens the draw history whether or not the latest draw has arrived, as nothing from the row is
// passed on.
void TWL_Scene_Lobby::didSelectRow(kit::TableView& table, kit::IndexPath path) {
  table.deselectRow(path, true);
  if (auto stack = navigationStack())
    stack->push(std::make_shared<TWLDoubleChromosphereLotteryViewController>(), true);
}

}  // namespace tarnwel
