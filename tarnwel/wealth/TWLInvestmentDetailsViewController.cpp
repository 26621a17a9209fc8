#include "tarnwel/wealth/TWLInvestmentDetailsViewController.h"

#include "kit/core/Runtime.h"
#include "kit/core/Timer.h"
#include "kit/device/DeviceServices.h"
#include "kit/gfx/Image.h"
#include "kit/gfx/TextMetrics.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/UiContext.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/common/TWLToast.h"
#include "tarnwel/controls/RZGoalBar.h"
#include "tarnwel/controls/TWLCompletionButton.h"
#include "tarnwel/service/TWLInterface.h"
#include "tarnwel/service/TextNumbers.h"
#include "tarnwel/service/XRURLResponse.h"
#include "tarnwel/tools/TWLTool.h"
#include "tarnwel/wealth/MyUtil.h"
#include "tarnwel/wealth/TWLFinancialTableViewCell.h"
#include "tarnwel/wealth/TWLInvestmentConfirmationViewController.h"
#include "tarnwel/wealth/TWLWealthFigures.h"
#include "tarnwel/service/ServiceContext.h"
#include "tarnwel/service/TWLReplyLog.h"

#include <algorithm>
#include <cmath>

namespace tarnwel {

namespace {
constexpr kit::Color kIdvOrange = kit::Color::rgb(250, 158, 40);
constexpr kit::Color kIdvGrey = kit::Color::rgb(129, 129, 135);

// A tab's text, line-spaced, as high as its lines at the width, from the top of the area.
std::shared_ptr<kit::Label> idvTabText(const std::string& text, double width) {
  const kit::Font font = kit::Font::named("ArialMT", 12);
  auto label = MyUtil::createLabel({0, 0, width, static_cast<double>(TWLCommon::getLabelHeightByString(text, width, font, 3))},
                                   "", 12, kIdvGrey);
  label->setNumberOfLines(0);
  label->setAttributedText(TWLCommon::stringChange(text));
  return label;
}

// The height a tab's text scrolls over: its measure at 220 points (within 1000).
double idvTabTextHeight(const kit::Label& label) {
  return std::min(kit::TextMetrics::height(label.text(), kit::Font::named("ArialMT", 12), 220), 1000.0);
}
}  // namespace

TWLInvestmentDetailsViewController::TWLInvestmentDetailsViewController()
    : pager_([this](int) { return getInvestmentRecord(); }) {
  setModuleName("FinancialManagement");
  setTitleText("投资详情");
}

void TWLInvestmentDetailsViewController::viewDidLoad() {
  if (ServiceContext::exists()) ServiceContext::current().log("redPacketFlag===" + entry_.redPacketFlag);
  TWLBaseViewController::viewDidLoad();
  const kit::Size screen = kit::UiContext::current().profile().size;
  const double width = screen.width;
  auto root = view();
  root->setBackgroundColor(kit::Color::white(240.0 / 255));
  const bool locked = entry_.fullStype == "FullLock";

  auto top = MyUtil::createImageView({0, 64, width, 205}, "investmentDetails_top_bg");
  top->addSubview(MyUtil::createLabel({15, 10, 180, 25}, entry_.productTypeStr, 16, kit::Color::white()));
  top->addSubview(MyUtil::createImageView({locked ? 210.0 : 190.0, 16, 14, 14}, "home_timeWhite_bg"));
  timeNumberLable_ = MyUtil::createLabel({(locked ? 210.0 : 190.0) + 17, 10, width - 200, 25}, "", 13,
                                         kit::Color::white());
  top->addSubview(timeNumberLable_);
  top->addSubview(MyUtil::createLabel({15, 45, 120, 20}, "预期年化收益率", 13, kit::Color::white()));
  top->addSubview(MyUtil::createLabel({15, 65, 120, 35},
                                      formatScaled(leadingInteger(entry_.expectedRateNumberStr), 2) + "%", 13,
                                      kit::Color::white()));
  top->addSubview(MyUtil::createLabel({15, 110, 60, 20}, "期限", 13, kit::Color::white()));
  top->addSubview(MyUtil::createLabel({15, 130, 80, 20}, entry_.timeLimitNumberStr, 13, kit::Color::white()));
  top->addSubview(MyUtil::createLabel({100, 110, 80, 20}, "万元收益", 13, kit::Color::white()));
  top->addSubview(MyUtil::createLabel({100, 130, 90, 20}, entry_.millionCopiesOfIncome, 13, kit::Color::white()));
  goalBar_ = RZGoalBar::make({width - 132, 40, 117, 117});
  // The ring stands on its round backdrop picture.
  goalBar_->setBackgroundPattern("investmentDetails_show");
  // The share read exactly: "0.29" is 29 per cent (a binary double times 100 gives 28).
  const DecimalReading share = readDecimal(entry_.proportionStr, 2, ExtraDigits::Truncate);
  goalBar_->setPercent(static_cast<int>(share.consumed ? share.value : 0), true);
  // The gauge shows the product's sold share: a tap must not move the figure.
  goalBar_->setAllowTap(false);
  top->addSubview(goalBar_);
  root->addSubview(top);

  const double third = width / 3;
  const double rowY = 64 + 205;
  const std::string start = std::to_string(leadingInteger(entry_.startPrice) / 100) + "元起投";
  const std::string description = entry_.productDesc.empty() ? "123" : entry_.productDesc;
  const std::string columns[] = {start, twlWealthRepaymentType(entry_.typeStateStr), description};
  auto strip = kit::View::make({0, rowY, width, 30});
  strip->setBackgroundColor(kit::Color::white());
  for (int i = 0; i < 3; ++i)
    strip->addSubview(MyUtil::createLabel({third * i, 0, third, 30}, columns[i], 11, kIdvOrange,
                                          kit::TextAlignment::Center));
  // One-point separators between the columns.
  for (int i = 1; i < 3; ++i) {
    auto separator = kit::View::make({third * i - 0.5, 5, 1, 20});
    separator->setBackgroundColor(kit::Color::white(232.0 / 255));
    strip->addSubview(separator);
  }
  root->addSubview(strip);

  auto weak = weakAs<TWLInvestmentDetailsViewController>();
  const char* tabs[] = {"融资方信息", "保障方式", "投资记录"};
  const double tabY = rowY + 35;
  for (int i = 0; i < 3; ++i) {
    auto tab = kit::Button::make({third * i, tabY, third, 35});
    tab->setTitle(tabs[i]);
    tab->setTitleColor(kit::Color::black());
    tab->titleLabel()->setFont(kit::Font::named("ArialMT", 14));
    tab->setTag(i);
    tab->setBackgroundColor(kit::Color::white());
    tab->onTap = [weak](kit::Button& tapped) {
      if (auto self = weak.lock()) self->typeStateChange(tapped.tag());
    };
    root->addSubview(tab);
  }
  underline_ = MyUtil::createImageView({0, tabY + 33, third, 2}, "investmentDetails_line");
  root->addSubview(underline_);

  const double areaY = tabY + 36;
  const double areaHeight = screen.height <= 480 ? 120 : 170;
  textScroll_ = kit::ScrollView::make({10, areaY, width - 20, areaHeight});
  financingLabel_ = idvTabText(entry_.financingInfoStr, width - 20);
  securityLabel_ = idvTabText(entry_.securityInfo, width - 20);
  securityLabel_->setHidden(true);
  textScroll_->addSubview(financingLabel_);
  textScroll_->addSubview(securityLabel_);
  // A short financing text scrolls within a fixed height, a long one over its own.
  const double financingHeight = idvTabTextHeight(*financingLabel_);
  textScroll_->setContentSize(
      {width - 20, financingHeight <= 150 ? (screen.height <= 480 ? 140.0 : 170.0) : financingHeight});
  root->addSubview(textScroll_);
  recordsView_ = kit::View::make({0, areaY, width, areaHeight});
  recordsView_->setHidden(true);
  recordTable_ = kit::TableView::make({0, 0, width, areaHeight});
  recordTable_->setRowHeight(30);
  recordTable_->setDataSource(weakAs<kit::TableDataSource>());
  recordTable_->setDelegate(weakAs<kit::TableDelegate>());
  loadMoreLable_ = MyUtil::createLabel({0, 0, width, 30}, "", 14, kIdvGrey, kit::TextAlignment::Center);
  recordTable_->setTableFooterView(loadMoreLable_);
  recordsView_->addSubview(recordTable_);
  root->addSubview(recordsView_);

  investmentButton_ = TWLRedCompletionButton::make();
  investmentButton_->setFrame({15, screen.height - 55, width - 30, 44});
  investmentButton_->setTitle("投资");
  if (locked) {
    const kit::ImageRef grey = kit::Image::solid({1, 1}, kit::Color::white(232.0 / 255));
    investmentButton_->setBackgroundImage(grey, kit::ControlState::Normal);
    investmentButton_->setBackgroundImage(grey, kit::ControlState::Highlighted);
  }
  investmentButton_->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->investmentButtonChange();
  };
  root->addSubview(investmentButton_);

  pager_.requestNext(0);
  startTime();
}

// The countdown ticks on the main run loop. Its arithmetic touches only its own counter
// and every change it makes is to the label, which lives on the main thread: a tick
// worked out on a work queue and handed to the main queue would show the same text at
// the same moment, so where the tick runs is this system's choice, and the main run loop
// needs no hand-over of the counter between threads. Each tick reads the seconds left from
// the sale's end rather than counting ticks down: a run loop timer skips the periods a
// busy main thread missed, and a count of ticks would then show more time left than
// there is.
void TWLInvestmentDetailsViewController::startTime() {
  const int64_t seconds = leadingInteger(entry_.countDownStr);
  deadline_ = kit::Runtime::current().now() + std::chrono::seconds(seconds > 0 ? seconds : 0);
  secondsLeft_ = seconds;
  timer_ = kit::Timer::repeating(kit::seconds(1), weakAs<TWLInvestmentDetailsViewController>(),
                                 std::function<void(TWLInvestmentDetailsViewController&)>(
                                     [](TWLInvestmentDetailsViewController& self) { self.tick(); }));
  tick();  // the first tick at once
}

void TWLInvestmentDetailsViewController::tick() {
  // Whole seconds left, rounded up: a second just begun still counts.
  if (secondsLeft_ > 0) {
    const auto left = deadline_ - kit::Runtime::current().now();
    secondsLeft_ = (std::chrono::duration_cast<std::chrono::microseconds>(left).count() + 999'999) / 1'000'000;
  }
  if (secondsLeft_ <= 0) {
    if (timeNumberLable_) timeNumberLable_->setText(twlWealthCountdownText(0));
    if (timer_) timer_->invalidate();
    timer_.reset();
    return;
  }
  if (timeNumberLable_) timeNumberLable_->setText(twlWealthCountdownText(secondsLeft_));
}

bool TWLInvestmentDetailsViewController::getInvestmentRecord() {
  showWaitView();
  return interface().getInvestmentRecord(Fields{{"application", "GetInvestmentRecord"},
                                         {"curePage", std::to_string(loadedPages_ + 1)},
                                         {"pageSize", "10"},
                                         {"type", "0"},
                                         {"productId", entry_.productId}});
}

void TWLInvestmentDetailsViewController::twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) {
  hideWaitView();
  twlLogReply(respCode(), respDesc());
  if (purpose != "GetInvestmentRecord") return;
  if (!pager_.replyArrived()) return;  // no page asked: stale
  if (respCode() != "0000") {
    showToast(respDesc());
    return;
  }
  const std::optional<TWLWealthPage> page = twlWealthPage(reply.value("data"));
  if (!page) return;
  isLastData_ = page->isLast;
  if (page->rows.empty()) {
    // The list has ended; "已显示全部！" stays for the service's own last page.
    pager_.setLast();
    kit::setNetworkActivityVisible(false);
    if (loadMoreLable_) loadMoreLable_->setText("无更多数据！");
    return;
  }
  if (loadedPages_ == 0) dataList_.clear();
  ++loadedPages_;
  for (const Dictionary& row : page->rows) dataList_.push_back(TWLModeDetail::financialList(row));
  if (page->isLast) {
    pager_.setLast();
    kit::setNetworkActivityVisible(false);
    if (loadMoreLable_) loadMoreLable_->setText("");
  }
  if (recordTable_) recordTable_->reloadData();
}

int TWLInvestmentDetailsViewController::numberOfRows(kit::TableView&, int) {
  return static_cast<int>(dataList_.size());
}

std::shared_ptr<kit::TableCell> TWLInvestmentDetailsViewController::cellForRow(kit::TableView&, kit::IndexPath path) {
  auto cell = kit::TableCell::make();
  cell->setSelectionStyle(kit::SelectionStyle::None);
  if (path.row < 0 || static_cast<size_t>(path.row) >= dataList_.size()) return cell;
  const TWLModeDetail& buyer = dataList_[static_cast<size_t>(path.row)];
  const double third = kit::UiContext::current().profile().size.width / 3;
  const std::string name = buyer.customerType == "01" ? buyer.name : buyer.customerName;
  const std::string masked = TWLTool::nameStringPassword(name).value_or(name);
  const std::string amount = parseFen(buyer.price) ? formatFenAsYuan(*parseFen(buyer.price)) : "0.00";
  const std::string texts[] = {masked, amount, TWLTool::switchDate(buyer.timeStr)};
  for (int i = 0; i < 3; ++i)
    cell->contentView()->addSubview(
        MyUtil::createLabel({third * i + 10, 0, third, 30}, texts[i], 12, kit::Color::black()));
  // The buyers' last row while the list goes on: the indicator turns and the next page
  // follows, one page request at a time (a row built again before its reply asks
  // nothing twice, so no buyer is listed twice).
  if (static_cast<size_t>(path.row) + 1 == dataList_.size() && !pager_.isLast()) {
    kit::setNetworkActivityVisible(true);
    auto weak = weakAs<TWLInvestmentDetailsViewController>();
    pager_.lastRowShown([weak] {
      auto self = weak.lock();
      return self ? static_cast<int>(self->dataList_.size()) : 0;
    });
  }
  return cell;
}

void TWLInvestmentDetailsViewController::typeStateChange(int tag) {
  if (tag < 0 || tag > 2) return;
  tab_ = tag;
  const double third = kit::UiContext::current().profile().size.width / 3;
  if (textScroll_) textScroll_->setHidden(tag == 2);
  if (financingLabel_) financingLabel_->setHidden(tag != 0);
  if (securityLabel_) securityLabel_->setHidden(tag != 1);
  const std::shared_ptr<kit::Label>& text = tag == 0 ? financingLabel_ : securityLabel_;
  if (textScroll_ && text && tag != 2) textScroll_->setContentSize({textScroll_->frame().size.width, idvTabTextHeight(*text)});
  if (recordsView_) recordsView_->setHidden(tag != 2);
  if (underline_) {
    kit::Rect frame = underline_->frame();
    frame.origin.x = third * tag;
    underline_->setFrame(frame);
  }
}

void TWLInvestmentDetailsViewController::scrollViewDidScroll(kit::ScrollView& scrollView) {
  if (&scrollView != recordTable_.get() || !isLastData_) return;
  // Resting exactly at the end of the whole list.
  const double bottom = scrollView.contentSize().height - scrollView.bounds().size.height;
  if (std::floor(scrollView.contentOffset().y) == std::floor(bottom)) showToast("已显示全部！");
}

void TWLInvestmentDetailsViewController::investmentButtonChange() {
  if (entry_.fullStype == "FullLock") {
    showToast("已满标");
    return;
  }
  auto stack = navigationStack();
  if (!stack) return;
  auto confirmation = std::make_shared<TWLInvestmentConfirmationViewController>();
  confirmation->setEntry(twlInvestmentConfirmationEntry(entry_));
  stack->push(confirmation, true);
}

void TWLInvestmentDetailsViewController::backToParent() {
  if (auto stack = navigationStack()) stack->pop(false);
}

}  // namespace tarnwel
