/*
 * Shows the user's bet records as a paged list with an all/won switch, and one record in detail.
 * Replies append to two lists in step, orders and their bet lines, and twlLotteryBetRows derives
 * the visible rows from them; each row remembers its record's position, which finds the right
 * record again when the won filter has left some out. Building the last row asks the pager for
 * more. The detail screen is handed one order with its lines before the push and works out state
 * and line texts on each appearance, before its table is reloaded.
 */
#include "tarnwel/common/TWLImages.h"
#include "kit/core/Json.h"
#include "tarnwel/lottery/TWL_Scene_MineLottery.h"

#include "kit/core/JsonValue.h"

#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/SegmentedControl.h"
#include "kit/ui/UiContext.h"
#include "tarnwel/common/TWLToast.h"
#include "tarnwel/lottery/TWLLotteryLook.h"
#include "tarnwel/lottery/TWL_LotteryUtils.h"
#include "tarnwel/service/XRURLResponse.h"

#include <charconv>

namespace tarnwel {

namespace {

constexpr kit::Color kMlRed = kit::Color::rgb(255, 0, 0);

// The integer value of a decimal text; 0 for anything else.
int64_t mlNumber(const std::string& text) {
  // The whole text must be a number that fits: "12" gives 12, while "", "12a", " 12" and an
  // overflowing value give 0. A leading minus is accepted.
  int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

std::shared_ptr<kit::Label> mlDetailLabel(const std::string& text, kit::Color color, bool right) {
  return twlLotteryLabel({15, 0, 290, 40}, text, 14, color, right);
}

}  // namespace

// Status "2" on the order outranks whatever the bet lines say. Otherwise the first line with a
// non-empty state decides for the whole order: states "" and "9" give "9". The result is empty
// when no line has one.
std::string twlLotteryOrderState(const nlohmann::json& orderInfo, const nlohmann::json& detailInfo) {
  if (twlLotteryValue(orderInfo, "getOrderStatus") == "2") return "2";
  if (!detailInfo.is_array()) return "";
  for (const nlohmann::json& line : detailInfo) {
    std::string state = twlLotteryValue(line, "award_ststus");
    if (!state.empty()) return state;
  }
  return "";
}

// Turns the state code into the text shown; a code not listed here gives an empty text.
std::string twlLotteryStateText(const std::string& state, const nlohmann::json& orderInfo) {
  if (state == "2") return "订单失效";
  if (state == "0") return "未中奖";
  if (state == "9") return "等待开奖";
  if (state == "1") {
    // The prize is told only when the record carries one; the row still shows as won.
    const nlohmann::json& award = kit::jsonvalue::field(orderInfo, "awardAmt");
    if (!kit::jsonvalue::text(award)) return "";
    // The amount is in fen and the division drops the remainder: 1250 reads as 12 yuan.
    return "中奖" + std::to_string(kit::jsonvalue::longValue(award) / 100) + "元";
  }
  return "";
}

// Whole yuan, the fraction cut off: "250" gives "2元". A text that is not a number gives "0元".
std::string twlLotteryYuanText(const std::string& fen) { return std::to_string(mlNumber(fen) / 100) + "元"; }

// Takes the first eight characters as year, month and day and ignores what follows:
// "20150312101500" gives "2015-03-12". Shorter texts give an empty date, which also keeps substr
// within range.
std::string twlLotteryDateText(const std::string& betDate) {
  if (betDate.size() < 8) return "";
  return betDate.substr(0, 4) + "-" + betDate.substr(4, 2) + "-" + betDate.substr(6, 2);
}

// Builds the rows afresh from the parallel lists, in record order. With wonOnly, a record whose
// awardAmt is missing, unreadable or not above 0 is left out.
std::vector<TWLLotteryBetRow> twlLotteryBetRows(const std::vector<nlohmann::json>& orderInfos,
                                                const std::vector<nlohmann::json>& detailInfos, bool wonOnly) {
  std::vector<TWLLotteryBetRow> rows;
  for (size_t i = 0; i < orderInfos.size(); ++i) {
    const nlohmann::json& order = orderInfos[i];
    // An order without a matching entry counts as having no bet lines.
    const nlohmann::json details = i < detailInfos.size() ? detailInfos[i] : nlohmann::json::array();
    if (wonOnly && mlNumber(twlLotteryValue(order, "awardAmt")) <= 0) continue;
    TWLLotteryBetRow row;
    const std::string game = twlLotteryValue(order, "lottery_Id");
    row.icon = game == "F001" ? "lottery_index_unionlotto" : game == "F3" ? "lottery_index_3d" : "";
    row.issue = "第" + twlLotteryValue(order, "issue") + "期";
    row.date = twlLotteryDateText(twlLotteryValue(order, "betDate"));
    row.amount = twlLotteryYuanText(twlLotteryValue(order, "orderAmount"));
    // In the won list the prize amount has already decided, so the state is fixed to "1" and the
    // order's own status is not consulted.
    row.state = wonOnly ? "1" : twlLotteryOrderState(order, details);
    row.stateText = twlLotteryStateText(row.state, order);
    // The position among the records, not the rows: if only the third record won, the won list's
    // row 0 carries record 2. didSelectRow depends on it.
    row.record = i;
    rows.push_back(std::move(row));
  }
  return rows;
}

// ---- The list.

TWL_Scene_MineLotteryViewController::TWL_Scene_MineLotteryViewController()
    : pager_([this](int offset) {
        // Runs whenever the pager wants a page. The pager is a member, so it goes with the screen
        // and the captured this stays valid for it.
        showWaitView();
        return interface().getUserLotteryBetRecord(
            Fields{{"application", "GetUserLotteryBetRecord"}, {"offset", std::to_string(offset)}});
      }) {
  setTitleText("我的彩票");
}

void TWL_Scene_MineLotteryViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  const kit::Size screen = kit::UiContext::current().profile().size;
  view()->setBackgroundColor(kTWLLotteryGrey240);
  tabs_ = kit::SegmentedControl::make({"全部", "中奖"}, {10, 77, screen.width - 20, 35});
  // Each segment shows a picture of its text in white, the widths by content.
  for (int i = 0; i < tabs_->segmentCount(); ++i)
    tabs_->setImage(imageFromImage(kit::Image(), tabs_->titleAt(i), kit::Color::white()), i);
  tabs_->setApportionsSegmentWidthsByContent(true);
  tabs_->setTintColor(kit::Color::rgb(83, 96, 115));
  tabs_->setSelectedIndex(0);
  auto weak = weakAs<TWL_Scene_MineLotteryViewController>();
  tabs_->onChange = [weak](kit::SegmentedControl& control) {
    if (auto self = weak.lock()) self->selectTab(control.selectedIndex());
  };
  view()->addSubview(tabs_);
  // Comes to 126, the same figure taken off the table's height below; change the two together or
  // the table no longer ends at the bottom edge.
  const double top = 77 + 35 + 14;
  view()->addSubview(twlLotteryLine({0, top, screen.width, 0.5}, kTWLLotteryLightGrey));
  table_ = kit::TableView::make({0, top, screen.width, screen.height - 126});
  table_->setBackgroundColor(kit::Color::white());
  table_->setDataSource(weakAs<kit::TableDataSource>());
  table_->setDelegate(weakAs<kit::TableDelegate>());
  view()->addSubview(table_);
}

// The first page starts at offset 0 and is asked for once; later pages come from the last row
// being built.
void TWL_Scene_MineLotteryViewController::viewDidAppear(bool animated) {
  TWLBaseViewController::viewDidAppear(animated);
  if (!isfirst_) return;
  isfirst_ = false;
  pager_.requestNext(0);
}

// Switching tabs filters the records already here and sends no request. The control is updated
// only if it differs, so a change that came from the control is not written back to it.
void TWL_Scene_MineLotteryViewController::selectTab(int index) {
  wonOnly_ = index == 1;
  if (tabs_ && tabs_->selectedIndex() != index) tabs_->setSelectedIndex(index);
  rebuildRows();
}

// Filter changes and new pages both come through here, so rows_ and the table always change
// together.
void TWL_Scene_MineLotteryViewController::rebuildRows() {
  rows_ = twlLotteryBetRows(orderInfos_, detailInfos_, wonOnly_);
  if (table_) table_->reloadData();
}

// The wait view goes before any return. The pager is told of the reply ahead of the success check,
// so a failed page counts as arrived too; the records and rows already shown stay as they are.
void TWL_Scene_MineLotteryViewController::twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) {
  hideWaitView();
  if (purpose != "GetUserLotteryBetRecord") return;
  // A reply without a page request running is stale: its records are here already.
  if (!pager_.replyArrived()) return;
  if (!respOK()) {
    if (!respDesc().empty()) showToast(respDesc());
    return;
  }
  nlohmann::json data = kit::parseJson(reply.value("data")).value_or(nlohmann::json());
  // Taken before the records are added below. It means that no record is held yet, so it is still
  // true after an earlier reply that brought none.
  const bool firstReply = orderInfos_.empty();
  if (!data.is_object()) {
    if (firstReply) pager_.setLast();
    rebuildRows();
    return;
  }
  // Further pages only once a reply has said they follow.
  if (data.contains("SUMMARY") && data["SUMMARY"].is_object()) {
    // Anything but "0" ends the paging, a missing isLast included.
    if (twlLotteryValue(data["SUMMARY"], "isLast") != "0") pager_.setLast();
  } else if (firstReply) {
    pager_.setLast();
  }
  if (data.contains("resultBean") && data["resultBean"].is_object() && data["resultBean"].contains("TX_RECORD_SET") &&
      data["resultBean"]["TX_RECORD_SET"].is_array()) {
    // Both lists must get one entry per pass, even for a malformed record, because the same index
    // is used for an order and its lines.
    for (const nlohmann::json& record : data["resultBean"]["TX_RECORD_SET"]) {
      // One entry per record in both lists, an empty one for what a record lacks.
      const bool object = record.is_object();
      orderInfos_.push_back(object && record.contains("orderInfo") && record["orderInfo"].is_object()
                                ? record["orderInfo"]
                                : nlohmann::json::object());
      detailInfos_.push_back(object && record.contains("detailInfo") && record["detailInfo"].is_array()
                                 ? record["detailInfo"]
                                 : nlohmann::json::array());
    }
  }
  rebuildRows();
}

// Builds a new cell for the row, and for the last row also sets off the next page. A position
// outside rows_ gives an empty cell.
std::shared_ptr<kit::TableCell> TWL_Scene_MineLotteryViewController::cellForRow(kit::TableView&, kit::IndexPath path) {
  auto cell = kit::TableCell::make(kit::CellStyle::Default, "HistoryCell");
  cell->setSelectionStyle(kit::SelectionStyle::Gray);
  if (path.row < 0 || static_cast<size_t>(path.row) >= rows_.size()) return cell;
  const TWLLotteryBetRow& row = rows_[static_cast<size_t>(path.row)];
  const auto& content = cell->contentView();
  if (!row.icon.empty()) content->addSubview(kit::ImageView::make({10, 10, 51, 51}, row.icon));
  content->addSubview(twlLotteryLabel({76, 12, 140, 25}, row.issue, 16, kTWLLotteryLightGrey));
  content->addSubview(twlLotteryLabel({76, 38, 140, 25}, row.date, 16, kTWLLotteryLightGrey));
  content->addSubview(twlLotteryLabel({190, 12, 60, 25}, row.amount, 18, kit::Color::black()));
  const bool won = row.state == "1";
  content->addSubview(
      twlLotteryLabel({200, 38, 105, 25}, row.stateText, 16, won ? kMlRed : kTWLLotteryLightGrey, true));
  if (won) content->addSubview(kit::ImageView::make({320 - 40, 0, 40, 40}, "lottery_mine_congratulate"));
  // The last row built: the next page follows (once; see TWLPagedList), counted in records.
  if (static_cast<size_t>(path.row) + 1 == rows_.size()) {
    auto weak = weakAs<TWL_Scene_MineLotteryViewController>();
    // The number is read when the pager calls back, not now, and comes from the records: with 20
    // records of which 3 won, the won tab still reports 20. Counting rows there would give 3. It
    // is 0 once the screen is gone.
    pager_.lastRowShown([weak] {
      auto self = weak.lock();
      return self ? static_cast<int>(self->orderInfos_.size()) : 0;
    });
  }
  return cell;
}

// Goes from the row to its record through the stored position, so it opens the right order on
// either tab. Both values are set before the push, since the detail reads them in viewWillAppear.
void TWL_Scene_MineLotteryViewController::didSelectRow(kit::TableView& table, kit::IndexPath path) {
  table.deselectRow(path, true);
  if (path.row < 0 || static_cast<size_t>(path.row) >= rows_.size()) return;
  const size_t record = rows_[static_cast<size_t>(path.row)].record;
  if (record >= orderInfos_.size()) return;
  auto detail = std::make_shared<TWL_Scene_MineLotteryOrderViewController>();
  detail->orderInfo = orderInfos_[record];
  detail->detailInfo = record < detailInfos_.size() ? detailInfos_[record] : nlohmann::json::array();
  if (auto stack = navigationStack()) stack->push(detail, true);
}

// ---- The detail.

TWL_Scene_MineLotteryOrderViewController::TWL_Scene_MineLotteryOrderViewController() { setTitleText("订单详情"); }

void TWL_Scene_MineLotteryOrderViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  const kit::Size screen = kit::UiContext::current().profile().size;
  view()->setBackgroundColor(kTWLLotteryGrey240);
  table_ = kit::TableView::make({0, 65, screen.width, screen.height - 65});
  table_->setBackgroundColor(kTWLLotteryGrey240);
  table_->setSeparatorStyle(kit::SeparatorStyle::None);
  table_->setAllowsSelection(false);
  table_->setDataSource(weakAs<kit::TableDataSource>());
  table_->setDelegate(weakAs<kit::TableDelegate>());
  view()->addSubview(table_);
}

// Works out the state and the line texts that the heights and cells below read, so it has to
// finish before the reload. Clearing lines_ first keeps the bets from being listed twice when the
// screen appears again.
void TWL_Scene_MineLotteryOrderViewController::viewWillAppear(bool animated) {
  TWLBaseViewController::viewWillAppear(animated);
  state_ = twlLotteryOrderState(orderInfo, detailInfo);
  stateText_ = twlLotteryStateText(state_, orderInfo);
  lines_.clear();
  if (detailInfo.is_array()) {
    for (const nlohmann::json& line : detailInfo) {
      // A lotterySaleId of "0" reads as "单式"; any other value, a missing one too, reads as "复式".
      lines_.push_back({TWL_LotteryUtils::getFormatBetString(twlLotteryValue(line, "code")),
                        twlLotteryValue(line, "lotterySaleId") == "0" ? "单式" : "复式",
                        twlLotteryValue(line, "invest_count"), twlLotteryValue(line, "timesCount")});
    }
  }
  if (table_) table_->reloadData();
}

// Adds up the counts of the lines: "2" and "3" give "5注". A count that is not a number adds 0.
std::string TWL_Scene_MineLotteryOrderViewController::betCountText() const {
  int64_t bets = 0;
  for (const Line& line : lines_) bets += mlNumber(line.count);
  return std::to_string(bets) + "注";
}

// The first line's multiple stands for the order. Without lines just the unit is shown.
std::string TWL_Scene_MineLotteryOrderViewController::multipleText() const {
  return (lines_.empty() ? std::string() : lines_.front().times) + "倍";
}

// Section 0 has the four order facts, section 1 the bet lines, count and multiple, and any other
// section the draw number alone.
int TWL_Scene_MineLotteryOrderViewController::numberOfRows(kit::TableView&, int section) {
  return section == 0 ? 4 : section == 1 ? 3 : 1;
}

double TWL_Scene_MineLotteryOrderViewController::linesHeight() const {
  if (lines_.empty()) return 40;
  double height = 15;
  for (const Line& line : lines_) height += TWL_LotteryUtils::getTextHeight(line.numbers, 210, 1000, 14) + 15;
  return height;
}

double TWL_Scene_MineLotteryOrderViewController::heightForRow(kit::TableView&, kit::IndexPath path) {
  return path.section == 1 && path.row == 0 ? linesHeight() : 40;
}

// Section 1 needs 80 because it stacks two texts: the note from 5 to 40 and the caption from 40 to
// 80. The others hold one 40-high line.
std::shared_ptr<kit::View> TWL_Scene_MineLotteryOrderViewController::viewForHeader(kit::TableView&, int section) {
  auto header = kit::View::make({0, 0, 320, section == 1 ? 80.0 : 40.0});
  if (section == 0) {
    const std::string game = twlLotteryValue(orderInfo, "lottery_Id");
    header->addSubview(twlLotteryLabel({15, 0, 150, 40}, game == "F001" ? "双色球" : game == "F3" ? "福彩3D" : "", 14,
                                       kTWLLotteryDarkGrey));
    header->addSubview(twlLotteryLabel({155, 0, 150, 40}, "第" + twlLotteryValue(orderInfo, "issue") + "期", 14,
                                       kTWLLotteryDarkGrey, true));
  } else if (section == 1) {
    auto note = twlLotteryLabel({15, 5, 290, 35}, "万元以上奖金专人通知，万元以下奖金打入您的电子钱包账户，请注意余额。", 13,
                                kTWLLotteryLightGrey);
    note->setNumberOfLines(0);
    header->addSubview(note);
    header->addSubview(twlLotteryLabel({15, 40, 290, 40}, "投注内容", 14, kTWLLotteryDarkGrey));
  } else {
    header->addSubview(twlLotteryLabel({15, 0, 290, 40}, "开奖号码", 14, kTWLLotteryDarkGrey));
  }
  return header;
}

std::shared_ptr<kit::TableCell> TWL_Scene_MineLotteryOrderViewController::cellForRow(kit::TableView&,
                                                                                     kit::IndexPath path) {
  auto cell = kit::TableCell::make();
  cell->setSelectionStyle(kit::SelectionStyle::None);
  cell->setBackgroundColor(kit::Color::white());
  const auto& content = cell->contentView();
  content->addSubview(twlLotteryLine({0, 0, 320, 0.5}, kTWLLotteryLightGrey));
  // Puts the caption on the left and the value on the right over the same frame, so a long value
  // could run into its caption.
  auto row = [&](const std::string& caption, const std::string& value, kit::Color color) {
    content->addSubview(mlDetailLabel(caption, kTWLLotteryLightGrey, false));
    content->addSubview(mlDetailLabel(value, color, true));
  };
  if (path.section == 0) {
    switch (path.row) {
      case 0: row("订单号", twlLotteryValue(orderInfo, "orderId"), kTWLLotteryDarkGrey); break;
      case 1: row("投注时间", twlLotteryDateText(twlLotteryValue(orderInfo, "betDate")), kTWLLotteryDarkGrey); break;
      case 2: row("投注金额", twlLotteryYuanText(twlLotteryValue(orderInfo, "orderAmount")), kit::Color::black()); break;
      default: row("订单状态", stateText_, kMlRed); break;
    }
    return cell;
  }
  if (path.section == 1) {
    if (path.row == 1) {
      row("注数", betCountText(), kTWLLotteryDarkGrey);
    } else if (path.row == 2) {
      row("倍数", multipleText(), kTWLLotteryDarkGrey);
    } else {
      double y = 15;
      for (const Line& line : lines_) {
        const double height = TWL_LotteryUtils::getTextHeight(line.numbers, 210, 1000, 14);
        auto numbers = kit::Label::make({15, y, 210, height});
        numbers->setFont(kit::Font::system(14));
        numbers->setNumberOfLines(0);
        // The numbers went through getFormatBetString in viewWillAppear, so just the second
        // formatting step is applied here; the draw number further down is raw and takes both.
        numbers->setAttributedText(TWL_LotteryUtils::getFormatBetStringUltra(line.numbers));
        content->addSubview(numbers);
        content->addSubview(twlLotteryLabel({225, y, 80, 20}, line.kind + line.count + "注", 14, kTWLLotteryDarkGrey, true));
        y += height + 15;
      }
    }
    return cell;
  }
  const std::string award = twlLotteryValue(orderInfo, "awardNumber");
  if (!award.empty()) {
    auto numbers = kit::Label::make({15, 0, 290, 40});
    numbers->setFont(kit::Font::system(14));
    numbers->setAttributedText(TWL_LotteryUtils::getFormatBetStringUltra(TWL_LotteryUtils::getFormatBetString(award)));
    content->addSubview(numbers);
  } else if (state_ == "2" || state_ == "0" || state_ == "9") {
    // Without a draw number the state text stands in for it, for the void, lost and waiting
    // states. A won order or one of unknown state leaves the cell blank.
    content->addSubview(mlDetailLabel(stateText_, kTWLLotteryDarkGrey, false));
  }
  return cell;
}

}  // namespace tarnwel
