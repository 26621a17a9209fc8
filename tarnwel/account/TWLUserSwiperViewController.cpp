/*
 * Fetches the terminals bound to the user's mobile number and shows them as a table of one section
 * per terminal. viewDidLoad builds the table, empties the list and sends the query;
 * twlNetworkResponse later adds the reply's rows and reloads. The table callbacks then read the
 * list by section number, since each section has a single row. The device kind is worked out from
 * the terminal number when a cell is made, not taken from the reply.
 */
#include "tarnwel/account/TWLUserSwiperViewController.h"

#include "tarnwel/screen/TWLUserPages.h"

#include "kit/ui/Label.h"
#include "kit/ui/TableCell.h"
#include "tarnwel/account/TWLUserSideSupport.h"
#include "tarnwel/models/TWLReplyRows.h"
#include "tarnwel/tools/TWLTool.h"

namespace tarnwel {

using namespace userside;

TWLUserSwiperViewController::TWLUserSwiperViewController() { setTitleText("我的支付设备"); }

std::string TWLUserSwiperViewController::swiper(std::string_view terminalId) {
  // Length is counted in UTF-16 units; text that cannot be converted or is too short gives "". The
  // pair is units 4 and 5 counted from zero: "00005912" yields "59". A pair not listed falls
  // through to the last name.
  auto units = kit::utf8ToUtf16(terminalId);
  if (!units || units->size() < 6) return {};
  const std::string pair = kit::utf16ToUtf8(units->substr(4, 2)).value_or("");
  if (pair == "59") return "蓝牙Drimba";
  if (pair == "29" || pair == "30") return "蓝牙POS打印机";
  if (pair == "11") return "音频Drimba";
  if (pair == "17" || pair == "41") return "音频POS打印机";
  return "迷你手机刷卡器";
}

void TWLUserSwiperViewController::setExtraCellLineHidden(kit::TableView& table) {
  auto footer = kit::View::make();
  footer->setBackgroundColor(kit::Color::clear());
  table.setTableFooterView(footer);
}

void TWLUserSwiperViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  const kit::Size screen = mainScreenSize();
  tableView_ = kit::TableView::make({0, 64, screen.width, screen.height - 64});
  tableView_->setDataSource(weakAs<kit::TableDataSource>());
  tableView_->setDelegate(weakAs<kit::TableDelegate>());
  tableView_->setBackgroundColor(panelGrey());
  view()->addSubview(tableView_);
  swiperArray_.clear();
  setExtraCellLineHidden(*tableView_);

  // Asked for once the list that takes the reply exists. No wait view.
  interface().querySwiper({{"application", "QueryBindTerminalAndCard"}, {"mobileNo", userInfoValue("mobileNo")}});
}

void TWLUserSwiperViewController::twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) {
  if (purpose != "QueryBindTerminalAndCard") return;
  hideWaitView();
  logReply(respCode(), respDesc());
  if (respCode() != "0000") {
    toast(respDesc());
    return;
  }
  auto rows = resultBeanRows(reply.value("data"));
  if (!rows) {
    log("QueryBindTerminalAndCard: the reply's data is not a JSON object");
    return;
  }
  if (rows->empty()) return;
  // Rows are appended, not replaced; the list starts empty because viewDidLoad clears it before
  // the query.
  swiperArray_.insert(swiperArray_.end(), rows->begin(), rows->end());
  if (tableView_) tableView_->reloadData();
}

std::shared_ptr<kit::View> TWLUserSwiperViewController::viewForHeader(kit::TableView&, int) {
  auto header = kit::View::make({0, 0, mainScreenSize().width, 30});
  header->setBackgroundColor(kit::Color::clear());
  return header;
}

std::shared_ptr<kit::TableCell> TWLUserSwiperViewController::cellForRow(kit::TableView&, kit::IndexPath path) {
  auto cell = kit::TableCell::make();
  // A section outside the list gets a blank cell; the sign is tested before the cast to an
  // unsigned index.
  if (path.section < 0 || static_cast<size_t>(path.section) >= swiperArray_.size()) return cell;
  const Dictionary& terminal = swiperArray_[static_cast<size_t>(path.section)];
  auto it = terminal.find("terminalId");
  const std::string terminalId = it == terminal.end() ? std::string() : it->second;
  const double width = mainScreenSize().width;

  cell->contentView()->addSubview(kit::Label::make({10, 10, 200, 30}, swiper(terminalId)));
  cell->contentView()->addSubview(kit::Label::make({10, 40, width - 10, 30}, "终端号：" + terminalId));
  // The lower line's 80 repeats kRowHeight, so the two must change together.
  for (double y : {0.0, 80.0}) {
    auto line = kit::View::make({0, y, width, 0.5});
    line->setBackgroundColor(lightGrey());
    cell->contentView()->addSubview(line);
  }
  return cell;
}

}  // namespace tarnwel
