/*
 * Shows investments, repayments and fund movements as paged lists that share one base class. The
 * pager's callback calls the subclass's send for a page; twlNetworkResponse reads the reply, hands
 * its rows to append and reloads the table, and cellForRow passes the stored texts to fill. Rows
 * are kept as finished strings in sections_, so each fill depends on the order in which its row
 * was built. The counter answeredPages_ and the flag morePages_ govern which page is asked for
 * next and whether scrolling may ask at all.
 */
#include "tarnwel/wealth/TWLWealthRecordLists.h"

#include "kit/core/Timer.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/SegmentedControl.h"
#include "kit/ui/UiContext.h"
#include "tarnwel/common/TWLToast.h"
#include "tarnwel/service/ServiceContext.h"
#include "tarnwel/service/TWLInterface.h"
#include "tarnwel/service/TextNumbers.h"
#include "tarnwel/service/XRURLResponse.h"
#include "tarnwel/tools/TWLTool.h"
#include "tarnwel/wealth/MyUtil.h"
#include "tarnwel/wealth/TWLWealthReplies.h"

#include <cmath>

#include <nlohmann/json.hpp>

namespace tarnwel {

namespace {

constexpr kit::Color kWrlBlue = kit::Color::rgb(53, 162, 255);
constexpr kit::Color kWrlOrange = kit::Color::rgb(250, 158, 40);
constexpr kit::Color kWrlRed = kit::Color::rgb(231, 64, 44);
constexpr kit::Color kWrlGrey = kit::Color::rgb(129, 129, 135);

// Whole fen as yuan with two decimals; text that is no amount shows as 0.00.
std::string wrlYuan(const std::string& fen) { return formatFenAsYuan(parseFen(fen).value_or(0)); }

bool wrlDigits(const std::string& text, size_t size) {
  // The length is checked as well as the digits because the caller cuts the text at fixed
  // positions.
  return text.size() == size && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A half-point light grey line along the card's bottom edge, from 10 points in.
void wrlBottomLine(kit::View& card) {
  // The line's place is worked out once from the card's frame, so the card needs its final size
  // before this call.
  const kit::Rect f = card.frame();
  auto line = kit::View::make({10, f.size.height - 0.5, f.size.width - 10, 0.5});
  line->setBackgroundColor(kit::Color::white(232.0 / 255));
  card.addSubview(line);
}

}  // namespace

TWLInvestmentRecordTexts twlInvestmentRecordTexts(const Dictionary& record) {
  TWLInvestmentRecordTexts t;
  t.name = twlWealthValue(record, "productName");
  t.money = wrlYuan(twlWealthValue(record, "fanchMoney"));
  // The return is read as a whole number of hundredths, so "850" shows as 8.50%.
  t.yield = "年化收益率：" + formatScaled(leadingInteger(twlWealthValue(record, "annualizedReturn")), 2) + "%";
  t.startDate = "计息日：" + TWLTool::switchDate(twlWealthValue(record, "startDate"));
  t.endDate = "结算日：" + TWLTool::switchDate(twlWealthValue(record, "endDate"));
  t.expectIncome = "预期收益：" + wrlYuan(twlWealthValue(record, "expectProfit")) + "元";
  t.income = "已获收益：" + wrlYuan(twlWealthValue(record, "hasProfit")) + "元";
  const std::string minTerm = twlWealthValue(record, "minTerm");
  const std::string maxTerm = twlWealthValue(record, "maxTerm");
  // Equal or half-missing bounds give a single figure, the maximum if there is one: 30 and 90 give
  // "30-90", 30 and nothing give "30".
  const std::string span = minTerm == maxTerm || minTerm.empty() || maxTerm.empty()
                               ? (maxTerm.empty() ? minTerm : maxTerm)
                               : minTerm + "-" + maxTerm;
  const std::string term = twlWealthValue(record, "term");
  // Any other term code leaves the deadline text untouched, without a label or unit.
  if (term == "D") t.deadline = "期限：" + span + "天";
  if (term == "M") t.deadline = "期限：" + span + "月";
  if (term == "Y") t.deadline = "期限：" + span + "年";
  t.status = twlWealthValue(record, "status");
  return t;
}

std::string twlPaymentPlanMonth(const std::string& date) {
  // Shorter text has no month to cut out and is shown as it came.
  if (date.size() < 6) return date;
  // A leading zero is dropped: "20240305" gives "2024年3月" and "20241105" gives "2024年11月".
  const std::string month = date[4] == '0' ? date.substr(5, 1) : date.substr(4, 2);
  return date.substr(0, 4) + "年" + month + "月";
}

std::vector<std::string> twlPaymentPlanRow(const Dictionary& record) {
  const std::string date = twlWealthValue(record, "txndate");
  // The two keys differ by a few letters: txnamount is the principal and txnamt the income. An
  // unreadable one counts as 0, so the total can still be formed.
  const int64_t principal = parseFen(twlWealthValue(record, "txnamount")).value_or(0);
  const int64_t income = parseFen(twlWealthValue(record, "txnamt")).value_or(0);
  // The order is fixed by the plan's fill: name, day, principal, income, total, status. A date of
  // "20240305" gives the day "03-05".
  return {twlWealthValue(record, "pname"),
          date.size() >= 6 ? date.substr(4, 2) + "-" + date.substr(6) : date,
          "本金：" + formatFenAsYuan(principal) + "元",
          "收益：" + formatFenAsYuan(income) + "元",
          "总计：" + formatFenAsYuan(principal + income) + "元",
          twlWealthValue(record, "staName")};
}

std::vector<std::string> twlFundRecordRow(const Dictionary& record) {
  const std::string kind = twlWealthValue(record, "accttype");
  // The kind also decides which field holds the money: sumAmount for these two codes, txAmount for
  // the rest.
  const bool repayment = kind == "H3" || kind == "D3";
  const std::string time = twlWealthValue(record, "time");
  // "20240305143015" becomes "2024-03-05 14:30:15"; a time that is not fourteen digits is shown as
  // it came.
  const std::string shown = wrlDigits(time, 14) ? time.substr(0, 4) + "-" + time.substr(4, 2) + "-" +
                                                      time.substr(6, 2) + " " + time.substr(8, 2) + ":" +
                                                      time.substr(10, 2) + ":" + time.substr(12, 2)
                                                : time;
  if (repayment) return {"回款", "-" + wrlYuan(twlWealthValue(record, "sumAmount")), shown, "回款成功"};
  return {"投资", "+" + wrlYuan(twlWealthValue(record, "txAmount")), shown, "投资成功"};
}

// ---- The pattern.

TWLWealthRecordList::TWLWealthRecordList(std::string code, std::string title, std::vector<std::string> segmentTitles,
                                         std::vector<std::string> filters, double rowHeight, double segmentWidth)
    : code_(std::move(code)),
      segmentTitles_(std::move(segmentTitles)),
      segmentWidth_(segmentWidth),
      filters_(std::move(filters)),
      rowHeight_(rowHeight),
      filter_(filters_.empty() ? std::string() : filters_.front()),
      pager_([this](int) {
        // Each new request first cancels the waiting empty picture and takes down a visible one,
        // so it does not cover rows that may arrive.
        if (emptyTimer_) emptyTimer_->invalidate();
        if (emptyPicture_) emptyPicture_->removeFromSuperview();
        showWaitView("请求中,请稍等...");
        // The page comes from the count of answered pages, not from the pager's own argument. A
        // refused page is not counted, so the next request asks for the same page again.
        return send(answeredPages_ + 1, filter_);
      }) {
  setModuleName("FinancialManagement");
  setTitleText(std::move(title));
}

void TWLWealthRecordList::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  const kit::Size screen = kit::UiContext::current().profile().size;
  view()->setBackgroundColor(kit::Color::white(240.0 / 255));
  double top = 64 + tableGap_;
  if (!segmentTitles_.empty()) {
    top = 64 + 10;
    // Across the screen less 10 points a side, or of its own width in the middle.
    const double segmentWidth = segmentWidth_ > 0 ? segmentWidth_ : screen.width - 20;
    // The control is centred: on a screen 320 points wide, a width of 148 starts at 86.
    segments_ = kit::SegmentedControl::make(segmentTitles_, {(screen.width - segmentWidth) / 2, top, segmentWidth, 29});
    segments_->setTintColor(kWrlBlue);
    segments_->setSelectedIndex(0);
    // The control belongs to this screen, so a strong reference in its callback would make the two
    // keep each other alive.
    auto weak = weakAs<TWLWealthRecordList>();
    segments_->onChange = [weak](kit::SegmentedControl& control) {
      if (auto self = weak.lock()) self->segmentAction(control.selectedIndex());
    };
    view()->addSubview(segments_);
    top += 29 + 5;
    view()->addSubview(MyUtil::createImageView({0, top, screen.width, 1}, "myManageFinancial_splitLine"));
    top += 1;
  }
  // The table fills what is left below top: from 109 with segments (74 + 34 + 1), or from 64 plus
  // the gap without them.
  table_ = kit::TableView::make({0, top, screen.width, screen.height - top},
                                segmentTitles_.empty() ? kit::TableStyle::Plain : kit::TableStyle::Grouped);
  table_->setSeparatorStyle(kit::SeparatorStyle::None);
  table_->setBackgroundColor(kit::Color::clear());
  table_->setRowHeight(rowHeight_);
  table_->setDataSource(weakAs<kit::TableDataSource>());
  table_->setDelegate(weakAs<kit::TableDelegate>());
  view()->addSubview(table_);
  // Asked for last, so the table and its data source are in place when the first reply comes.
  pager_.restart();
}

double TWLWealthRecordList::emptyPictureCentreY(double screenHeight) const {
  // Before the view has loaded there is no table, and 64 is used as its top. With a top of 109 on
  // a screen 568 high, the centre is 338.5.
  const double top = table_ ? table_->frame().origin.y : 64;
  return (top + screenHeight) / 2;
}

std::string TWLWealthRecordList::isLastText() const {
  // The log tells three states apart: the last page, more to come, and neither of them known, as
  // before the first reply.
  if (pager_.isLast()) return "1";
  return morePages_ ? "0" : "(null)";
}

void TWLWealthRecordList::writeLog(const std::string& line) {
  if (ServiceContext::exists()) ServiceContext::current().log(line);
}

std::string TWLWealthRecordList::describeSections() const {
  nlohmann::json list = nlohmann::json::array();
  for (const Section& section : sections_) {
    nlohmann::json rows = nlohmann::json::array();
    for (const auto& row : section.rows) rows.push_back(row);
    // A list without headings is its rows; one with them a heading and its rows a month.
    if (section.title.empty())
      for (auto& row : rows) list.push_back(std::move(row));
    else
      list.push_back(nlohmann::json::array({section.title, rows}));
  }
  // Bytes that are not valid UTF-8 are replaced; with the default handling dump would throw on
  // them.
  return list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool TWLWealthRecordList::showsEmptyPicture() const { return emptyPicture_ && emptyPicture_->superview(); }

void TWLWealthRecordList::segmentAction(int index) {
  // Segments and filters are matched by position, so the two lists given to the constructor must
  // keep the same order.
  if (index < 0 || static_cast<size_t>(index) >= filters_.size()) return;
  filter_ = filters_[static_cast<size_t>(index)];
  // The rows must be gone before reloadData, which makes the table ask for its counts again.
  sections_.clear();
  // Must be 0 before the pager restarts, as its callback works out the page from it; the new
  // filter then begins at page 1.
  answeredPages_ = 0;
  // The old filter's rows leave the table at once rather than with the new filter's
  // reply: when that reply is refused or lost they would otherwise stay on screen under
  // the new segment, as if they were its records.
  if (table_) table_->reloadData();
  if (emptyTimer_) emptyTimer_->invalidate();
  if (emptyPicture_) emptyPicture_->removeFromSuperview();
  pager_.restart();
  // With no page answered and no more announced, scrolling and loadMore ask for nothing until the
  // new filter's first page is in.
  morePages_ = false;
}

void TWLWealthRecordList::loadMore() {
  if (answeredPages_ == 0 && !pager_.isLast()) return;  // nothing arrived yet
  if (pager_.isLast()) {
    showToast("已是最后一页");
    return;
  }
  // The service may have marked the page neither as last nor as followed by more; then nothing is
  // asked.
  if (!morePages_) return;
  // The 10 is the pageSize each send states, so a change of one needs the other; after three pages
  // the argument is 30.
  pager_.requestNext(answeredPages_ * 10);
}

void TWLWealthRecordList::scrollViewDidScroll(kit::ScrollView& scrollView) {
  // The offset at which the content's end meets the table's lower edge: 1,650 points of content in
  // a table 459 high give 1,191.
  const double bottom = scrollView.contentSize().height - scrollView.bounds().size.height;
  const double y = scrollView.contentOffset().y;
  if (y > bottom - loadMoreZone_ && answeredPages_ > 0) logLoadMoreCheck();
  if (pager_.isLast()) {
    // Whole points are compared, so 1,191.4 still matches 1,191, while an offset pulled further
    // past the end shows no toast.
    if (std::floor(y) == std::floor(bottom) && answeredPages_ > 0) showToast("已是最后一页");
    return;
  }
  // Scrolling inside the zone can reach this many times before a reply comes, with the same
  // argument until answeredPages_ rises.
  if (y > bottom - loadMoreZone_ && answeredPages_ > 0 && morePages_) pager_.requestNext(answeredPages_ * 10);
}

void TWLWealthRecordList::twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) {
  // Comes before the early returns, so the wait view also goes when the reply is refused, stale or
  // unreadable.
  hideWaitView();
  if (purpose != code_) return;
  if (!pager_.replyArrived()) return;  // a page of the list as it was before a filter change
  // The pager has already been told of the reply, so a refusal ends the request; rows and page
  // count stay as they were.
  if (respCode() != "0000") {
    showToast(respDesc());
    return;
  }
  const std::optional<TWLWealthPage> page = twlWealthPage(reply.value("data"));
  // Data that cannot be read as a page changes neither the rows nor the page count.
  if (!page) return;
  if (page->isLast) pager_.setLast();
  morePages_ = page->morePages;
  // An empty page adds nothing and ends nothing: while the service says more follow,
  // the next scroll asks for the page after it.
  ++answeredPages_;
  if (!page->rows.empty()) append(page->rows);
  // Logged after append because two of the lists describe all their sections, the new rows
  // included.
  logPage(reply, page->rows);
  if (table_) table_->reloadData();
  if (page->allcount == "0") {
    auto weak = weakAs<TWLWealthRecordList>();
    // The timer is kept so that a segment change or a new request can cancel the picture before it
    // shows. The weak reference lets the screen go in the meantime.
    emptyTimer_ = kit::after(kit::seconds(0.1), [weak] {
      auto self = weak.lock();
      if (!self) return;
      const kit::Size screen = kit::UiContext::current().profile().size;
      // Keeps a 640 by 500 shape: a width of 320 gives 250, so the picture starts 125 points above
      // the centre.
      const double height = screen.width * 500 / 640;
      // Built on first need and put back later, with the place it was given then.
      if (!self->emptyPicture_)
        self->emptyPicture_ = MyUtil::createImageView(
            {0, self->emptyPictureCentreY(screen.height) - height / 2, screen.width, height}, "my_financial_nondata");
      self->view()->addSubview(self->emptyPicture_);
    });
  }
}

int TWLWealthRecordList::numberOfRows(kit::TableView&, int section) {
  if (section < 0 || static_cast<size_t>(section) >= sections_.size()) return 0;
  return static_cast<int>(sections_[static_cast<size_t>(section)].rows.size());
}

std::string TWLWealthRecordList::titleForHeader(kit::TableView&, int section) {
  if (section < 0 || static_cast<size_t>(section) >= sections_.size()) return {};
  return sections_[static_cast<size_t>(section)].title;
}

std::shared_ptr<kit::TableCell> TWLWealthRecordList::cellForRow(kit::TableView&, kit::IndexPath path) {
  // A fresh cell is made for each row, so fill can add its views without first removing old ones.
  auto cell = kit::TableCell::make();
  cell->setSelectionStyle(kit::SelectionStyle::None);
  cell->setBackgroundColor(kit::Color::clear());
  // A path outside the stored rows gets a blank clear cell instead of an index past the end.
  if (path.section < 0 || static_cast<size_t>(path.section) >= sections_.size()) return cell;
  const Section& section = sections_[static_cast<size_t>(path.section)];
  if (path.row < 0 || static_cast<size_t>(path.row) >= section.rows.size()) return cell;
  fill(*cell, section.rows[static_cast<size_t>(path.row)]);
  return cell;
}

// ---- Investment records.

TWLInvestmentRecordViewController::TWLInvestmentRecordViewController()
    : TWLWealthRecordList("GetInvestmentRecord", "投资记录", {"全部", "投资中", "回款中", "已结清"},
                          {"0", "1", "2", "3"}, 165) {}

bool TWLInvestmentRecordViewController::send(int page, const std::string& filter) {
  return interface().getInvestmentRecord(Fields{{"application", "GetInvestmentRecord"},
                                         {"curePage", std::to_string(page)},
                                         {"pageSize", "10"},
                                         {"type", filter},
                                         {"productId", ""}});
}

void TWLInvestmentRecordViewController::append(const std::vector<Dictionary>& records) {
  // All pages go into one section without a title, which describeSections then writes as a plain
  // list of rows.
  if (sections_.empty()) sections_.push_back({});
  for (const Dictionary& record : records) {
    const TWLInvestmentRecordTexts t = twlInvestmentRecordTexts(record);
    // The fill below reads these by position, taking the middle six in pairs; a text put in
    // between would shift the ones after it.
    sections_.back().rows.push_back(
        {t.name, t.money, t.deadline, t.yield, t.startDate, t.endDate, t.expectIncome, t.income, t.status});
  }
}

void TWLInvestmentRecordViewController::logPage(const XRURLResponse& reply, const std::vector<Dictionary>& records) {
  writeLog("investDic=" + reply.value("data"));
  writeLog("investArr=" + twlWealthDescribe(records));
}

void TWLInvestmentRecordViewController::logLoadMoreCheck() { writeLog("self.isLast=" + isLastText()); }

void TWLInvestmentRecordViewController::fill(kit::TableCell& cell, const std::vector<std::string>& texts) {
  // texts: name, amount, term, annual return, start date, settlement date, expected
  // income, income received, status.
  const double width = kit::UiContext::current().profile().size.width;
  // The card is 20 points shorter than the row height of 165, and as the cell is clear, the page's
  // grey shows between cards.
  auto card = kit::View::make({0, 0, width, 145});
  card->setBackgroundColor(kit::Color::white());
  const double left = 10, right = width / 2, half = width / 2 - 10;
  card->addSubview(MyUtil::createLabel({left, 5, half, 30}, texts[0], 17, kit::Color::black()));
  card->addSubview(MyUtil::createLabel({right, 5, half, 30}, texts[1], 14, kit::Color::black(),
                                       kit::TextAlignment::Right));
  card->addSubview(MyUtil::createImageView({10, 36, width - 20, 1}, "myManageFinancial_splitLine"));
  // Three lines a column: term, start date and expected income on the left; annual
  // return, settlement date and income received level with them on the right.
  for (int i = 0; i < 3; ++i) {
    // The lines lie at 42, 66 and 90 and take texts 2 and 3, 4 and 5, then 6 and 7.
    const double y = 42.0 + 24 * i;
    card->addSubview(MyUtil::createLabel({left, y, half, 22}, texts[2 + 2 * i], 14, kWrlGrey));
    card->addSubview(MyUtil::createLabel({right, y, half, 22}, texts[3 + 2 * i], 14, kWrlGrey,
                                         kit::TextAlignment::Right));
  }
  const std::string& status = texts[8];
  // The status stands alone on a fourth line at 114. The colour depends on an exact match, so any
  // status but the settled one is orange.
  card->addSubview(MyUtil::createLabel({right, 42.0 + 72, half, 22}, status, 14,
                                       status == "已结清" ? kWrlBlue : kWrlOrange, kit::TextAlignment::Right));
  cell.contentView()->addSubview(card);
}

// ---- Repayment plan.

TWLPaymentPlanViewController::TWLPaymentPlanViewController()
    : TWLWealthRecordList("GetPaymentRecord", "回款计划", {"未还", "已还"}, {"1", "2"}, 100, 148) {}

bool TWLPaymentPlanViewController::send(int page, const std::string& filter) {
  return interface().getPaymentRecord(Fields{{"application", "GetPaymentRecord"},
                                      {"curePage", std::to_string(page)},
                                      {"pageSize", "10"},
                                      {"status", filter}});
}

void TWLPaymentPlanViewController::append(const std::vector<Dictionary>& records) {
  // Depends on the order of arrival: only the last section is compared, so a month that comes back
  // after another gets a second heading.
  for (const Dictionary& record : records) {
    const std::string month = twlPaymentPlanMonth(twlWealthValue(record, "txndate"));
    // Records of one month one after another share its heading, across pages too.
    if (sections_.empty() || sections_.back().title != month) sections_.push_back({month, {}});
    sections_.back().rows.push_back(twlPaymentPlanRow(record));
  }
}

void TWLPaymentPlanViewController::logPage(const XRURLResponse& reply, const std::vector<Dictionary>&) {
  writeLog("dic=" + twlWealthDescribe(reply.response));
  writeLog("GetPaymentRecordDic=" + reply.value("data"));
  writeLog("paymentDataArr=" + describeSections());
}

std::shared_ptr<kit::View> TWLPaymentPlanViewController::viewForHeader(kit::TableView& table, int section) {
  auto heading = kit::View::make({0, 0, table.frame().size.width, 15});
  // Takes the text from titleForHeader, whose range check makes an unknown section an empty
  // heading.
  heading->addSubview(MyUtil::createLabel({10, 0, table.frame().size.width - 20, 15}, titleForHeader(table, section), 12,
                                          kWrlGrey));
  return heading;
}

void TWLPaymentPlanViewController::fill(kit::TableCell& cell, const std::vector<std::string>& texts) {
  const double width = kit::UiContext::current().profile().size.width;
  // As high as the row, so the cards touch and the bottom line is what parts them.
  auto card = kit::View::make({0, 0, width, 100});
  card->setBackgroundColor(kit::Color::white());
  const double half = width / 2 - 10;
  // Even texts go down the left column (name, principal, total) and odd ones down the right (day,
  // income, status).
  card->addSubview(MyUtil::createLabel({10, 8, half, 25}, texts[0], 16, kit::Color::black()));
  card->addSubview(MyUtil::createLabel({10, 38, half, 22}, texts[2], 14, kWrlGrey));
  card->addSubview(MyUtil::createLabel({10, 66, half, 22}, texts[4], 14, kit::Color::black()));
  card->addSubview(
      MyUtil::createLabel({width / 2, 8, half, 25}, texts[1], 14, kit::Color::black(), kit::TextAlignment::Right));
  card->addSubview(MyUtil::createLabel({width / 2, 38, half, 22}, texts[3], 14, kWrlGrey, kit::TextAlignment::Right));
  // Only the exact unpaid text is red; any other status, an empty one too, is blue.
  card->addSubview(MyUtil::createLabel({width / 2, 66, half, 22}, texts[5], 14,
                                       texts[5] == "未还" ? kWrlRed : kWrlBlue, kit::TextAlignment::Right));
  wrlBottomLine(*card);
  cell.contentView()->addSubview(card);
}

// ---- Fund records.

TWLFundRecordViewController::TWLFundRecordViewController()
    : TWLWealthRecordList("GetMoneyRecord", "资金记录", {}, {"0"}, 70) {
  // Both values replace the base's defaults before viewDidLoad and the scroll check read them.
  // Without segments the filter stays at "0", the first in the list.
  tableGap_ = 20;
  loadMoreZone_ = 10;
}

bool TWLFundRecordViewController::send(int page, const std::string& filter) {
  return interface().getMoneyRecord(Fields{{"application", "GetMoneyRecord"},
                                    {"curePage", std::to_string(page)},
                                    {"pageSize", "10"},
                                    {"type", filter}});
}

void TWLFundRecordViewController::append(const std::vector<Dictionary>& records) {
  // The section is made once, and later pages add to it; a reply with no rows never gets here.
  if (sections_.empty()) sections_.push_back({});
  for (const Dictionary& record : records) sections_.back().rows.push_back(twlFundRecordRow(record));
}

void TWLFundRecordViewController::logPage(const XRURLResponse& reply, const std::vector<Dictionary>&) {
  writeLog("dic=" + twlWealthDescribe(reply.response));
  writeLog("GetPersonalMoneydic=" + reply.value("data"));
  writeLog("self.dataArr=" + describeSections());
}

void TWLFundRecordViewController::fill(kit::TableCell& cell, const std::vector<std::string>& texts) {
  writeLog("fundRecordDataArr=" + describeSections());
  const double width = kit::UiContext::current().profile().size.width;
  auto card = kit::View::make({0, 0, width, 70});
  card->setBackgroundColor(kit::Color::white());
  const double half = width / 2 - 10;
  card->addSubview(MyUtil::createLabel({10, 8, half, 25}, texts[0], 16, kit::Color::black()));
  card->addSubview(MyUtil::createImageView({10, 42, 14, 14}, "transaction_date"));
  // Starts at 28, four points after the 14-point icon that begins at 10.
  card->addSubview(MyUtil::createLabel({28, 38, width - 120, 22}, texts[2], 14, kWrlGrey));
  auto amount = MyUtil::createLabel({width / 2, 8, half, 25}, texts[1], 16, kit::Color::black(),
                                    kit::TextAlignment::Right);
  // Set after createLabel, so that it replaces the font the label was made with.
  amount->setFont(kit::Font::named("Arial-BoldMT", 16));
  card->addSubview(amount);
  card->addSubview(MyUtil::createLabel({width / 2, 38, half, 22}, texts[3], 14, kWrlBlue, kit::TextAlignment::Right));
  wrlBottomLine(*card);
  cell.contentView()->addSubview(card);
}

}  // namespace tarnwel
