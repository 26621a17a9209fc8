#include "tarnwel/wealth/TWLFinancialManagementViewController.h"

#include "kit/core/Defaults.h"
#include "kit/core/Runtime.h"
#include "kit/core/Timer.h"
#include "kit/device/DeviceServices.h"
#include "kit/ui/Alert.h"
#include "kit/ui/Button.h"
#include "kit/ui/Gesture.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/RefreshControl.h"
#include "kit/ui/UiContext.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/common/TWLToast.h"
#include "tarnwel/controls/TWLKeptWrites.h"
#include "tarnwel/controls/TWLPaymentOutcome.h"
#include "tarnwel/screen/TWLAuthenticationEntry.h"
#include "tarnwel/screen/TWLUserPages.h"
#include "tarnwel/service/ServiceContext.h"
#include "tarnwel/service/TWLInterface.h"
#include "tarnwel/service/TextNumbers.h"
#include "tarnwel/service/XRURLResponse.h"
#include "tarnwel/tools/TWLMenuTables.h"
#include "tarnwel/tools/TWLTool.h"
#include "tarnwel/wealth/MyUtil.h"
#include "tarnwel/wealth/TWLFinancialTableViewCell.h"
#include "tarnwel/wealth/TWLWealthRecordLists.h"
#include "tarnwel/wealth/TWLInvestmentConfirmationViewController.h"
#include "tarnwel/wealth/TWLInvestmentDetailsFullViewController.h"
#include "tarnwel/wealth/TWLInvestmentDetailsViewController.h"
#include "tarnwel/wealth/TWLMyManageFinancialViewController.h"
#include "tarnwel/wealth/TWLWealthCountUp.h"
#include "tarnwel/wealth/TWLWealthFigures.h"
#include "tarnwel/wealth/TWLWealthReplies.h"
#include "tarnwel/service/TWLReplyLog.h"

#include <chrono>
#include <cstdio>
#include <utility>

namespace tarnwel {

namespace {
constexpr int kFmlFullTag = 10001;
constexpr double kFmlHeaderHeight = 93;

// The user information says from now on that the user applied for the wealth service.
void markWealthServiceOpen() {
  if (Dictionary* info = TWLTool::fetchUserInfo()) {
    Dictionary updated = *info;
    updated["authKey"] = "Y";
    TWLTool::userInfo(updated);
  }
}
}  // namespace

TWLFinancialManagementViewController::TWLFinancialManagementViewController()
    : pager_([this](int) {
        requestedPage_ = countPage_;
        showWaitView();
        return interface().getFinancingList(std::to_string(countPage_), "10");
      }) {
  setTitleText("Varkelo挣财");
  setModuleName("FinancialManagement");
  setSelectedBottomMenuIndex(kTWLBottomMenuFinancial);
}

bool TWLFinancialManagementViewController::authKeyGiven() { return userInfoValue("authKey") == "Y"; }

void TWLFinancialManagementViewController::viewDidLoad() {
  TWLBottomMenuBaseViewController::viewDidLoad();
  if (backButton()) backButton()->setHidden(true);
  const kit::Size screen = kit::UiContext::current().profile().size;
  auto root = view();
  root->setBackgroundColor(kit::Color::white(240.0 / 255));
  auto weak = weakAs<TWLFinancialManagementViewController>();

  header_ = MyUtil::createImageView({0, 64, screen.width, kFmlHeaderHeight}, "home_top_bg");
  header_->setUserInteractionEnabled(true);
  header_->addGestureRecognizer(kit::TapGesture::make([weak](kit::TapGesture&) {
    if (auto self = weak.lock()) self->navigateToMyManageFinacialViewController();
  }));
  const double half = screen.width / 2;
  header_->addSubview(MyUtil::createLabel({0, 10, half, 20}, "总资产(元)", 13, kit::Color::white(),
                                          kit::TextAlignment::Center));
  totalAssets_ = MyUtil::createLabel({0, 30, half, 35}, "0.00", 25, kit::Color::white(),
                                    kit::TextAlignment::Center);
  header_->addSubview(totalAssets_);
  productQuantity_ =
      MyUtil::createLabel({0, 65, half, 20}, "", 13, kit::Color::rgb(250, 158, 40), kit::TextAlignment::Center);
  header_->addSubview(productQuantity_);
  header_->addSubview(MyUtil::createImageView({half, 25, 1, 44}, "home_center_line_bg"));
  header_->addSubview(MyUtil::createLabel({half, 10, half, 20}, "累计收益(元)", 13, kit::Color::white(),
                                          kit::TextAlignment::Center));
  cumulativeGain_ = MyUtil::createLabel({half, 30, half, 35}, "0.00", 25, kit::Color::white(),
                                        kit::TextAlignment::Center);
  header_->addSubview(cumulativeGain_);
  root->addSubview(header_);

  // The caption "账单" at the top right, its text against its right edge; a tap opens
  // the fund records.
  bill_ = MyUtil::createLabel({screen.width - 55, 20, 45, 44}, "账单", 14, kit::Color::black(),
                              kit::TextAlignment::Right);
  bill_->setUserInteractionEnabled(true);
  bill_->addGestureRecognizer(kit::TapGesture::make([weak](kit::TapGesture&) {
    if (auto self = weak.lock()) self->rightClicked();
  }));
  root->addSubview(bill_);

  const double top = 64 + kFmlHeaderHeight;
  table_ = kit::TableView::make({0, top, screen.width, TWLCommon::screenIsIphone4() ? 273 : 361.5});
  table_->setBackgroundColor(kit::Color::clear());
  table_->setSeparatorStyle(kit::SeparatorStyle::None);
  table_->setDataSource(weakAs<kit::TableDataSource>());
  table_->setDelegate(weakAs<kit::TableDelegate>());
  refreshView_ = RefreshHeaderAndFooterView::make({0, 0, screen.width, 0});
  refreshView_->setDelegate(weakAs<RefreshHeaderAndFooterViewDelegate>());
  table_->setTableFooterView(refreshView_);
  root->addSubview(table_);
  if (bottomMenuView()) root->bringSubviewToFront(*bottomMenuView());

  // The words (room for two lines), and the pull under them.
  lostView_ = kit::View::make({0, 30, screen.width, 66});
  lostView_->setBackgroundColor(kit::Color::clear());
  lostText_ = MyUtil::createLabel({0, 0, screen.width, 44}, kTWLWealthApplicationLostText, 15, kit::Color::white(0.4),
                                  kit::TextAlignment::Center);
  lostText_->setNumberOfLines(2);
  lostView_->addSubview(lostText_);
  lostPullText_ = MyUtil::createLabel({0, 44, screen.width, 22}, kTWLWealthPullAgainText, 13,
                                      kit::Color::white(0.6), kit::TextAlignment::Center);
  lostView_->addSubview(lostPullText_);
  lostPull_ = kit::RefreshHeader::make([weak] {
    if (auto self = weak.lock()) self->pulledAgain();
  });

  askAsWhenMade();
}

void TWLFinancialManagementViewController::askAsWhenMade() {
  if (!authKeyGiven()) applyFinancing();
  askCertification();
}

void TWLFinancialManagementViewController::askCertification() {
  // One question at a time: with one on its way (the earlier user's), the next follows
  // its reply.
  if (certificationAsking_) {
    certificationAgain_ = true;
    return;
  }
  certificationAsking_ = interface().getCertificationWithMerchantId("9175213499", "0000000001");
}

void TWLFinancialManagementViewController::applyFinancing() {
  if (application_ == Application::Applying) return;
  // A second application is answered as the first, so one whose reply was lost simply
  // goes again; nothing of it is kept. A row an earlier version kept of one is dropped.
  TWLKeptWrites::settled(kTWLWealthApplyList, "apply");
  showWaitView("请稍后...");
  application_ = interface().getApplyFinancing() ? Application::Applying : Application::NotSent;
  if (application_ == Application::Applying) return;
  // Not sent (no network): nothing reached the service; made again on the next visit or
  // pull.
  hideWaitView();
  showApplicationState();
}

bool TWLFinancialManagementViewController::resumeApplication() {
  if (application_ != Application::Lost && application_ != Application::NotSent) return false;
  applyFinancing();
  return true;
}

void TWLFinancialManagementViewController::askTotals() {
  // One at a time: two on their way could answer in either order and leave the older
  // totals shown; the one on its way brings the figures of this showing.
  if (totalsAsking_) return;
  totalsAsking_ = interface().getPersonalMoney();
}

void TWLFinancialManagementViewController::pulledAgain() {
  if (!authKeyGiven()) {
    // An application lost or not sent is made again: the tab's list lives as long as
    // the session, so without this an outage would leave it empty to the end. One the
    // service refused stays refused while the screen lives. The reply of what goes out
    // ends the pull.
    resumeApplication();
    const bool waiting = application_ == Application::Applying;
    if (!waiting && lostPull_) lostPull_->endRefreshing();
    return;
  }
  // The first page again; its reply ends the pull.
  fetchFinancialList();
  if (!pager_.isRequesting() && lostPull_) lostPull_->endRefreshing();
}

std::optional<std::string> TWLFinancialManagementViewController::emptyListText() const {
  if (!cellData_.empty()) return std::nullopt;
  switch (application_) {
    case Application::Lost: return kTWLWealthApplicationLostText;
    case Application::NotSent: return kTWLRequestNotSentOffline;
    case Application::Refused:
    case Application::None:
    case Application::Applying: break;
  }
  return std::nullopt;
}

void TWLFinancialManagementViewController::showApplicationState() {
  if (!table_ || !lostView_) return;
  const std::optional<std::string> text = emptyListText();
  if (refreshView_) refreshView_->setHidden(text.has_value());
  if (text) {
    lostText_->setText(*text);
    // One line of words, or two with the time: the pull's words right under them.
    const double wordsHeight = text->find('\n') == std::string::npos ? 22 : 44;
    const kit::Rect words = lostText_->frame();
    lostText_->setFrame({words.x(), words.y(), words.width(), wordsHeight});
    const kit::Rect pull = lostPullText_->frame();
    lostPullText_->setFrame({pull.x(), wordsHeight, pull.width(), pull.height()});
    if (!lostView_->superview()) table_->addSubview(lostView_);
    if (table_->refreshHeader() != lostPull_) table_->setRefreshHeader(lostPull_);
    return;
  }
  lostView_->removeFromSuperview();
  if (table_->refreshHeader()) {
    lostPull_->endRefreshing();
    table_->setRefreshHeader(nullptr);
  }
}

void TWLFinancialManagementViewController::viewDidAppear(bool animated) {
  TWLBottomMenuBaseViewController::viewDidAppear(animated);
  kit::Runtime::current().defaults().remove("RedPacketFlag");
  countPage_ = 1;
  if (!authKeyGiven()) {
    // An application whose answer never came, or that was not sent, is made again on
    // the next visit; one the service refused is not.
    resumeApplication();
    return;
  }
  showWaitView("请稍候...");
  askTotals();
  fetchFinancialList();
}

void TWLFinancialManagementViewController::userChanged() {
  TWLBottomMenuBaseViewController::userChanged();
  if (!table_) return;
  // Replies still on their way answer the earlier user's requests: they are dropped,
  // and what they held back follows them for the new user.
  earlierApplication_ = application_ == Application::Applying;
  earlierPage_ = pager_.isRequesting();
  earlierTotals_ = totalsAsking_;
  earlierCertification_ = certificationAsking_;
  tappedProductId_.clear();
  if (nextPageTimer_) nextPageTimer_->invalidate();
  nextPageTimer_.reset();
  reloading_ = false;
  // Nothing of the earlier user stays: his totals, the rows he was shown, how his
  // application and his first page went.
  totalAssetsCount_.stop();
  cumulativeGainCount_.stop();
  totalAssets_->setText("0.00");
  cumulativeGain_->setText("0.00");
  productQuantity_->setText("");
  cellData_.clear();
  isLastData_ = false;
  countPage_ = 1;
  application_ = earlierApplication_ ? Application::Applying : Application::None;
  table_->setContentOffset({0, 0});
  table_->reloadData();
  showApplicationState();
  // As when the screen was made; the appearance then asks for the totals and the list
  // when the new user's wealth service is open.
  askAsWhenMade();
}

void TWLFinancialManagementViewController::fetchFinancialList() {
  // Page 1 again. A page still on its way is dropped when it comes; page 1 follows it.
  // The rows shown stay until page 1 brings rows.
  countPage_ = 1;
  pager_.restart();
}

void TWLFinancialManagementViewController::loadNextPage() {
  if (!authKeyGiven()) {
    // No list before the wealth service is applied for: a pull looks a lost application
    // up (or makes one not sent).
    resumeApplication();
    if (table_ && refreshView_) refreshView_->refreshScrollViewDataSourceDidFinishedLoading(*table_);
    return;
  }
  reloading_ = true;
  const auto& footer = refreshView_ ? refreshView_->refreshFooterView() : nullptr;
  if (maxY_ == 90 && footer && footer->state() == RefreshFooterView::Loading) {
    if (nextPageTimer_) return;  // the page is already due
    auto weak = weakAs<TWLFinancialManagementViewController>();
    nextPageTimer_ = kit::after(kit::seconds(3.0), [weak] {
      if (auto self = weak.lock()) self->doneLoadingViewData();
    });
    return;
  }
  // Pulled up without having been seen near the top: nothing is asked until a later
  // pull-up.
  if (footer) {
    footer->statusLabel()->setText("");
    footer->statusLabel()->setText("上拉刷新数据");
    footer->activityView()->stopAnimating();
    footer->setState(RefreshFooterView::Loading);
  }
}

void TWLFinancialManagementViewController::doneLoadingViewData() {
  if (nextPageTimer_) nextPageTimer_->invalidate();
  nextPageTimer_.reset();
  reloading_ = false;
  // One page request at a time: with one on its way, its reply ends the pull.
  if (!pager_.isRequesting()) {
    ++countPage_;
    pager_.requestNext(0);
  }
  if (table_ && refreshView_) refreshView_->refreshScrollViewDataSourceDidFinishedLoading(*table_);
}

void TWLFinancialManagementViewController::twlNetworkResponse(const XRURLResponse& reply,
                                                              const std::string& purpose) {
  hideWaitView();
  if (purpose == "GetFinancingList") {
    handleList(reply);
  } else if (purpose == "ApplyFinancing") {
    handleApplication(reply);
  } else if (purpose == "GetPersonalMoney") {
    if (earlierTotals_) {
      // The earlier user's totals: the new user's are asked now.
      earlierTotals_ = false;
      totalsAsking_ = false;
      if (authKeyGiven()) askTotals();
      return;
    }
    handlePersonalMoney(reply);
  } else if (purpose == "GetCertification") {
    certificationAsking_ = false;
    const bool earlier = std::exchange(earlierCertification_, false);
    if (std::exchange(certificationAgain_, false)) askCertification();
    if (earlier) return;
    if (!respOK()) {
      showToast(respCode());
      return;
    }
    if (ServiceContext::exists()) ServiceContext::current().log("dic ===== " + twlWealthDescribe(reply.response));
    if (reply.value("dtOrct") == "Y") createAlert();
  } else if (purpose == "QueryWhetherBuy") {
    if (respCode() != "0000") {
      showToast(respCode());
      return;
    }
    handleWhetherBuy(reply);
  }
}

void TWLFinancialManagementViewController::handleApplication(const XRURLResponse& reply) {
  if (lostPull_) lostPull_->endRefreshing();
  if (std::exchange(earlierApplication_, false)) {
    // The earlier user's application: the new user applies now, unless his information
    // says he has.
    application_ = Application::None;
    if (!authKeyGiven()) applyFinancing();
    showApplicationState();
    return;
  }
  if (respCode() == "0000") {
    application_ = Application::None;
    markWealthServiceOpen();
    showApplicationState();
    // The first page; the header's totals wait for the next time the screen is shown.
    fetchFinancialList();
    return;
  }
  // No answer (an outage, a repeat the service says it has seen): the service may hold
  // the application or not; the next visit or pull applies again, which it answers as
  // the first. Refused: the list stays empty while the screen lives.
  application_ = twlReplyLost(reply) ? Application::Lost : Application::Refused;
  showApplicationState();
  // The service's words when it refused; a lost one is said by the empty list.
  showToast(respDesc());
}

void TWLFinancialManagementViewController::handleList(const XRURLResponse& reply) {
  twlLogReply(respCode(), respDesc());
  if (table_ && refreshView_) refreshView_->refreshScrollViewDataSourceDidFinishedLoading(*table_);
  const bool earlier = std::exchange(earlierPage_, false);
  // No page asked, one of the list as it was, or one of the earlier user's.
  if (!pager_.replyArrived() || earlier) return;
  const bool firstPage = requestedPage_ == 1;
  if (lostPull_ && firstPage) lostPull_->endRefreshing();
  const std::optional<TWLWealthPage> page =
      respCode() == "0000" ? twlWealthPage(reply.value("data")) : std::optional<TWLWealthPage>();
  if (!page) {
    // The list stays as it was; the next time the screen is shown asks for page 1 again.
    if (respCode() != "0000") showToast(respDesc());
    // A later page that did not come is asked again by the next pull: the count goes back
    // to the page before it, so its products are not skipped.
    if (!firstPage && countPage_ == requestedPage_) countPage_ = requestedPage_ - 1;
    showApplicationState();
    return;
  }
  isLastData_ = page->isLast;
  // The indicator the last row turned on stops with the last page alone: this list's
  // further pages come by pulling it up.
  if (isLastData_) kit::setNetworkActivityVisible(false);
  // An empty page leaves the rows as they were, page 1 too.
  if (page->rows.empty()) {
    showApplicationState();
    return;
  }
  if (firstPage) cellData_.clear();
  for (const Dictionary& row : page->rows) cellData_.push_back(TWLModelFinancialList::financialList(row));
  showApplicationState();
  if (table_) table_->reloadData();
}

void TWLFinancialManagementViewController::handlePersonalMoney(const XRURLResponse& reply) {
  totalsAsking_ = false;
  // A refusal leaves the figures as they were.
  if (respCode() != "0000") {
    showToast(respDesc());
    return;
  }
  const TWLWealthTotals totals = twlWealthTotals(reply.value("data"));
  // Figures the reply does not carry are not shown as 0.00; the next appearance asks again.
  if (!totals.given) return;
  if (productQuantity_) productQuantity_->setText("(含" + std::to_string(totals.productNum) + "只产品)");
  twlWealthCountUp(totalAssetsCount_, totalAssets_, totals.totalInvestment, twlWealthTotalCurve());
  twlWealthCountUp(cumulativeGainCount_, cumulativeGain_, totals.totalProfit, twlWealthSumCurve());
}

int TWLFinancialManagementViewController::numberOfRows(kit::TableView&, int) {
  return static_cast<int>(cellData_.size());
}

double TWLFinancialManagementViewController::heightForRow(kit::TableView&, kit::IndexPath path) {
  return static_cast<size_t>(path.row) + 1 == cellData_.size() ? 140 : 160;
}

std::shared_ptr<kit::TableCell> TWLFinancialManagementViewController::cellForRow(kit::TableView&,
                                                                                 kit::IndexPath path) {
  auto cell = std::make_shared<TWLFinancialTableViewCell>();
  if (path.row < 0 || static_cast<size_t>(path.row) >= cellData_.size()) return cell;
  const TWLModelFinancialList& product = cellData_[static_cast<size_t>(path.row)];
  const TWLWealthRowState state = twlWealthRowState(product);
  cell->productTypeStr = twlWealthShortName(product.financialListproductTypeStr);
  cell->expectedRateNumberStr = product.financialListExpectedRateNumber;
  cell->typeStateStr = product.financialListTypeStateStr;
  cell->startPrice = product.moneyFlowStr;
  cell->productPrice = product.productPrice;
  cell->timeNumberStr = product.countDownStr;
  if (auto term = twlWealthRowTerm(product.termType, product.financialListTimeLimitNumberStr,
                                   product.timeMaxTermNumberStr)) {
    cell->timeLimitNumberStr = term->figure;
    cell->dayStr = term->unit;
  }
  cell->proportion = state.share;
  cell->surplusStr = "剩" + TWLTool::stringRangeFormater(formatFenAsYuan(state.openFen));
  if (!state.buyable) {
    cell->surplusStr = "剩0.00";
    cell->proportion = 1;
    cell->timeNumberStr = "0";
  }
  cell->build();
  const double width = kit::UiContext::current().profile().size.width;
  auto weak = weakAs<TWLFinancialManagementViewController>();
  auto button = MyUtil::createBtnFrame({width - 79.5, 65, 62, 26},
                                       state.buyable ? "home_pay_button_bg" : "home_payFull_button_bg", "",
                                       state.buyable ? "" : "home_payFull_button_bg");
  button->setTitle(state.buyable ? "投资" : "满标");
  button->setTitleColor(kit::Color::white());
  button->titleLabel()->setFont(kit::Font::named("ArialMT", 14));
  button->setTag(state.buyable ? path.row : kFmlFullTag);
  button->onTap = [weak](kit::Button& tapped) {
    if (auto self = weak.lock()) self->payButton(tapped.tag());
  };
  cell->contentView()->addSubview(button);
  const bool lastRow = static_cast<size_t>(path.row) + 1 == cellData_.size();
  addRowSeparators(*cell, path.row == 0, lastRow);
  if (lastRow && !isLastData_) kit::setNetworkActivityVisible(true);
  return cell;
}

void TWLFinancialManagementViewController::addRowSeparators(kit::TableCell& cell, bool first, bool last) {
  // A grey band 20 points high between two hairlines under each row but the last, which
  // ends in one hairline; the first row also has one along its top.
  const double width = kit::UiContext::current().profile().size.width;
  auto add = [&](kit::Rect frame, kit::Color color) {
    auto v = kit::View::make(frame);
    v->setBackgroundColor(color);
    cell.contentView()->addSubview(v);
  };
  const kit::Color hairline = kit::Color::white(232.0 / 255);
  if (first) add({0, 0, width, 0.5}, hairline);
  if (!last) {
    add({0, 140, width, 20}, kit::Color::white(240.0 / 255));
    add({0, 159.5, width, 0.5}, hairline);
  }
  add({0, 140, width, 0.5}, hairline);
}

void TWLFinancialManagementViewController::didSelectRow(kit::TableView& table, kit::IndexPath path) {
  if (path.row < 0 || static_cast<size_t>(path.row) >= cellData_.size()) return;
  const TWLModelFinancialList& product = cellData_[static_cast<size_t>(path.row)];
  tappedProductId_ = product.productIdStr;
  tappedCountDown_.clear();
  if (auto cell = std::dynamic_pointer_cast<TWLFinancialTableViewCell>(table.cellForRow(path)))
    tappedCountDown_ = cell->cellCurTime().value_or("");
  showWaitView();
  interface().getQueryWhetherBuy(tappedProductId_);
}

void TWLFinancialManagementViewController::handleWhetherBuy(const XRURLResponse& reply) {
  // The product is found again by its id: the list may have changed since the tap.
  const TWLModelFinancialList* product = nullptr;
  for (const auto& row : cellData_)
    if (row.productIdStr == tappedProductId_) product = &row;
  auto stack = navigationStack();
  if (!product || !stack) return;
  const std::string allcount = twlWealthAllCount(reply.value("data"));
  const TWLWealthRowState state = twlWealthRowState(*product);
  auto detail = std::make_shared<TWLInvestmentDetailsViewController>();
  TWLInvestmentDetailsEntry entry = twlInvestmentDetailsEntry(*product);
  entry.countDownStr = tappedCountDown_;
  if (state.buyable) {
    detail->setEntry(std::move(entry));
    stack->push(detail, true);
    return;
  }
  const bool locked = allcount != "0" && (product->countDownStr != "0" ||
                                          parseYuanToFen(product->financialListSurplusStr).value_or(0) != 0);
  if (!locked) {
    stack->push(std::make_shared<TWLInvestmentDetailsFullViewController>(), true);
    return;
  }
  entry.fullStype = "FullLock";
  entry.proportionStr = "1";
  entry.countDownStr = "0";
  detail->setEntry(std::move(entry));
  stack->push(detail, true);
}

void TWLFinancialManagementViewController::payButton(int row) {
  if (row == kFmlFullTag || row < 0 || static_cast<size_t>(row) >= cellData_.size()) return;
  auto stack = navigationStack();
  if (!stack) return;
  auto confirmation = std::make_shared<TWLInvestmentConfirmationViewController>();
  confirmation->setEntry(twlInvestmentConfirmationEntry(cellData_[static_cast<size_t>(row)]));
  stack->push(confirmation, true);
}

void TWLFinancialManagementViewController::rightClicked() {
  if (auto stack = navigationStack()) stack->push(std::make_shared<TWLFundRecordViewController>(), true);
}

void TWLFinancialManagementViewController::navigateToMyManageFinacialViewController() {
  if (auto stack = navigationStack()) stack->push(std::make_shared<TWLMyManageFinancialViewController>(), true);
}

void TWLFinancialManagementViewController::scrollViewDidScroll(kit::ScrollView& scrollView) {
  if (refreshView_) refreshView_->refreshScrollViewDidScroll(scrollView);
  const double y = scrollView.contentOffset().y;
  if (y > 0 && y <= 90) maxY_ = 90;
  if (y < 0) maxY_ = 0;
  // Resting exactly at the end of a list whose last page has come, on every such scroll.
  const double end = scrollView.contentSize().height - scrollView.bounds().size.height;
  if (isLastData_ && scrollView.contentOffset().y == end) showToast("没有更多数据了！");
}

void TWLFinancialManagementViewController::scrollViewDidEndDragging(kit::ScrollView& scrollView, bool) {
  if (refreshView_) refreshView_->refreshScrollViewDidEndDragging(scrollView);
}

void TWLFinancialManagementViewController::scrollViewDidEndDecelerating(kit::ScrollView& scrollView) {
  char offset[64];
  std::snprintf(offset, sizeof offset, "%f", scrollView.contentOffset().y);
  if (ServiceContext::exists())
    ServiceContext::current().log(std::string("scrollViewDidEndDeceleratingcontentOffset.y:") + offset);
}

void TWLFinancialManagementViewController::refreshHeaderAndFooterDidTriggerRefresh(RefreshHeaderAndFooterView&) {
  loadNextPage();
}

bool TWLFinancialManagementViewController::refreshHeaderAndFooterDataSourceIsLoading(RefreshHeaderAndFooterView&) {
  return reloading_;
}

void TWLFinancialManagementViewController::createAlert() {
  auto alert = kit::Alert::make("为保障您的财产安全，购买理财产品前需要做实名认证（1~3个工作日）。", "");
  alert->addButton("先进去看看再说", kit::DialogButtonStyle::Cancel);
  auto weak = weakAs<TWLFinancialManagementViewController>();
  alert->addButton("去实名认证", kit::DialogButtonStyle::Default, [weak] {
    auto self = weak.lock();
    auto stack = self ? self->navigationStack() : nullptr;
    // The status screens get no power flag from here (only the user centre gives one).
    if (stack) openAuthenticationEntry(*stack, "", kTWLAuthenticationReturnWealthList);
  });
  alert->show();
}

}  // namespace tarnwel
