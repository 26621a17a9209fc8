/*
 * Fetches past draws page by page and shows them as table rows. The first appearance asks the
 * pager for offset 0; the reply is parsed in twlNetworkResponse, which appends to two parallel
 * lists and reloads the table. Building the cell of the last row tells the pager that the end is
 * in view, and the number of draws held by then serves as the next offset. The lists are only
 * appended to, so a page must not be taken in twice.
 */
#include "tarnwel/lottery/TWLDoubleChromosphereLotteryViewController.h"
#include "kit/core/Json.h"

#include "kit/ui/Label.h"
#include "kit/ui/UiContext.h"
#include "tarnwel/common/TWLToast.h"
#include "tarnwel/lottery/TWLLotteryLook.h"
#include "tarnwel/lottery/TWL_LotteryUtils.h"
#include "tarnwel/service/XRURLResponse.h"

#include <nlohmann/json.hpp>

namespace tarnwel {

TWLDoubleChromosphereLotteryViewController::TWLDoubleChromosphereLotteryViewController()
    : pager_([this](int offset) {
        showWaitView();
        return interface().getLotteryAwardNumber(Fields{{"application", "GetLotteryAwardNumber"},
                                                 {"lotteryId", kTWLLotteryIdDoubleColorBall},
                                                 {"queryFlag", "1"},
                                                 {"offset", std::to_string(offset)}});
      }) {
  setTitleText("双色球开奖");
}

void TWLDoubleChromosphereLotteryViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  const kit::Size screen = kit::UiContext::current().profile().size;
  doubleLotteryTableView_ = kit::TableView::make({0, 65, screen.width, screen.height - 65});
  doubleLotteryTableView_->setAllowsSelection(false);
  doubleLotteryTableView_->setDataSource(weakAs<kit::TableDataSource>());
  doubleLotteryTableView_->setDelegate(weakAs<kit::TableDelegate>());
  view()->addSubview(doubleLotteryTableView_);
}

void TWLDoubleChromosphereLotteryViewController::viewDidAppear(bool animated) {
  TWLBaseViewController::viewDidAppear(animated);
  // Coming back to this screen must not ask for offset 0 again: the reply would append the first
  // page a second time below the rows already held.
  if (!isfirst_) return;
  isfirst_ = false;
  pager_.requestNext(0);
}

void TWLDoubleChromosphereLotteryViewController::twlNetworkResponse(const XRURLResponse& reply,
                                                                    const std::string& purpose) {
  hideWaitView();
  if (purpose != "GetLotteryAwardNumber") return;
  // Asked before anything is read or appended, so a reply the pager turns down changes neither
  // list.
  if (!pager_.replyArrived()) return;
  if (!respOK()) {
    showToast("信息查询失败");
    return;
  }
  // The "data" value is itself JSON text. Text that does not parse becomes a null value, which the
  // object check below turns away.
  nlohmann::json data = kit::parseJson(reply.value("data")).value_or(nlohmann::json());
  if (!data.is_object()) {
    // With no rows yet, a reply without data ends the paging. Once rows are held, they and the
    // pager's end mark stay as they are.
    if (doubleChromosphereLotteryArray_.empty()) pager_.setLast();
    return;
  }
  // Further pages only once a reply has said they follow.
  if (data.contains("SUMMARY") && data["SUMMARY"].is_object()) {
    // Any value but "0" ends the list, a missing "isLast" included, since that reads as "".
    if (twlLotteryValue(data["SUMMARY"], "isLast") != "0") pager_.setLast();
  } else if (doubleChromosphereLotteryArray_.empty()) {
    pager_.setLast();
  }
  if (!data.contains("resultBean") || !data["resultBean"].is_object()) return;
  const nlohmann::json& bean = data["resultBean"];
  if (!bean.contains("TX_RECORD_SET") || !bean["TX_RECORD_SET"].is_array() || bean["TX_RECORD_SET"].empty()) return;
  for (const nlohmann::json& record : bean["TX_RECORD_SET"]) {
    // Both lists keep one entry per draw, also for a draw that lacks a value.
    doubleChromosphereLotteryArray_.push_back(twlLotteryValue(record, "award_Number"));
    // Pushed in step with the numbers: cellForRow checks the row against the numbers alone and
    // then uses it in both lists.
    mineLotteryDateArray_.push_back(twlLotteryValue(record, "issue"));
  }
  doubleLotteryTableView_->reloadData();
}

std::shared_ptr<kit::TableCell> TWLDoubleChromosphereLotteryViewController::cellForRow(kit::TableView&,
                                                                                       kit::IndexPath path) {
  auto cell = kit::TableCell::make();
  cell->setSelectionStyle(kit::SelectionStyle::None);
  const size_t row = static_cast<size_t>(path.row);
  if (path.row < 0 || row >= doubleChromosphereLotteryArray_.size()) return cell;
  const auto& content = cell->contentView();
  content->addSubview(twlLotteryLabel({15, 5, 290, 30}, "第" + mineLotteryDateArray_[row] + "期", 16,
                                      kTWLLotteryGrey));
  auto numbers = kit::Label::make({15, 35, 290, 30});
  numbers->setFont(kit::Font::system(16));
  numbers->setAttributedText(TWL_LotteryUtils::getFormatBetStringUltra(doubleChromosphereLotteryArray_[row]));
  content->addSubview(numbers);
  if (row + 1 == doubleChromosphereLotteryArray_.size()) {
    auto weak = weakAs<TWLDoubleChromosphereLotteryViewController>();
    // The count is taken when the pager calls back, not when the cell is built. With 20 draws held
    // the next request carries offset 20.
    pager_.lastRowShown([weak] {
      auto self = weak.lock();
      return self ? static_cast<int>(self->doubleChromosphereLotteryArray_.size()) : 0;
    });
  }
  return cell;
}

}  // namespace tarnwel
