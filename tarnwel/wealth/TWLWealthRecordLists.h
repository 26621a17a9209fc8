#pragma once
// The user's wealth records, three lists of one pattern: pages of ten asked one at a
// time (the next one when the list is scrolled to its end, "已是最后一页" at the very
// end), an optional filter whose change starts again at page 1 (a page of the old
// filter still on its way is dropped), and a picture when the service counts no record.
//   investment records "GetInvestmentRecord": all, investing, being repaid, settled;
//   repayment plan "GetPaymentRecord": not yet repaid, repaid; grouped by month;
//   fund records "GetMoneyRecord": each investment and repayment.
#include "kit/ui/TableView.h"
#include "tarnwel/controls/TWLPagedList.h"
#include "tarnwel/screen/TWLBaseViewController.h"
#include "tarnwel/service/Fields.h"

#include <memory>
#include <string>
#include <vector>

namespace kit {
class ImageView;
class SegmentedControl;
class Timer;
}  // namespace kit

namespace tarnwel {

// The texts of one record of each list, as the rows show them.
struct TWLInvestmentRecordTexts {
  std::string name, money, deadline, yield, startDate, endDate, expectIncome, income, status;
};
TWLInvestmentRecordTexts twlInvestmentRecordTexts(const Dictionary& record);
// Six texts: name, "MM-dd", 本金, 收益, 总计, status; and the month heading ("2015年3月").
std::vector<std::string> twlPaymentPlanRow(const Dictionary& record);
std::string twlPaymentPlanMonth(const std::string& date);
// Four texts: kind, signed amount, time, outcome.
std::vector<std::string> twlFundRecordRow(const Dictionary& record);

class TWLWealthRecordList : public TWLBaseViewController, public kit::TableDataSource, public kit::TableDelegate {
public:
  struct Section {
    std::string title;
    std::vector<std::vector<std::string>> rows;
  };

  kit::StatusBarStyle preferredStatusBarStyle() const override { return kit::StatusBarStyle::Default; }

  const std::vector<Section>& sections() const { return sections_; }
  const std::string& filter() const { return filter_; }
  const std::shared_ptr<kit::SegmentedControl>& segmentCtrl() const { return segments_; }
  const std::shared_ptr<kit::TableView>& tbView() const { return table_; }
  bool showsEmptyPicture() const;

  void segmentAction(int index);
  // The list scrolled to its end: the next page, or the end-of-list toast.
  void loadMore();
  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;

  int numberOfSections(kit::TableView&) override { return static_cast<int>(sections_.size()); }
  int numberOfRows(kit::TableView&, int section) override;
  std::string titleForHeader(kit::TableView&, int section) override;
  std::shared_ptr<kit::TableCell> cellForRow(kit::TableView&, kit::IndexPath path) override;
  // A record row only shows the record: selecting one opens nothing.
  bool canSelectRow(kit::TableView&, kit::IndexPath) override { return false; }
  void scrollViewDidScroll(kit::ScrollView& scrollView) override;

protected:
  TWLWealthRecordList(std::string code, std::string title, std::vector<std::string> segmentTitles,
                      std::vector<std::string> filters, double rowHeight, double segmentWidth = 0);
  void viewDidLoad() override;

  // The request of a page (curePage, pageSize and the filter).
  virtual bool send(int page, const std::string& filter) = 0;
  // Adds the page's records to the sections.
  virtual void append(const std::vector<Dictionary>& records) = 0;
  virtual void fill(kit::TableCell& cell, const std::vector<std::string>& texts) = 0;
  // Where the empty-list picture's vertical centre stands, from the top of the screen:
  // by default the middle of the space from the table's top to the bottom.
  virtual double emptyPictureCentreY(double screenHeight) const;
  // The console lines of an answered page: the reply, its data text and what the list
  // holds after it; each list writes its own.
  virtual void logPage(const XRURLResponse& reply, const std::vector<Dictionary>& records) = 0;
  // The console line of one load-more check at the end of the list (none by default).
  virtual void logLoadMoreCheck() {}
  // The end-of-list flag of the last answer as the console shows it: "1", "0", or
  // "(null)" when no answer said either.
  std::string isLastText() const;
  // A console line of the request layer's log.
  static void writeLog(const std::string& line);
  // The rows as the console shows them.
  std::string describeSections() const;

  std::vector<Section> sections_;
  // The table's distance under the top bar in a list without segments (one with them
  // has its table right under their line).
  double tableGap_ = 10;
  // The last points of scrolling that ask for the next page.
  double loadMoreZone_ = 20;

private:
  std::string code_;
  std::vector<std::string> segmentTitles_;
  double segmentWidth_;
  std::vector<std::string> filters_;
  double rowHeight_;
  std::string filter_;
  // Pages the service answered for the filter, with records or without; the next
  // request asks for the one after them.
  int answeredPages_ = 0;
  // The last answer said more pages follow ("0"); without the flag there is no paging.
  bool morePages_ = false;
  TWLPagedList pager_;
  std::shared_ptr<kit::SegmentedControl> segments_;
  std::shared_ptr<kit::TableView> table_;
  std::shared_ptr<kit::ImageView> emptyPicture_;
  std::shared_ptr<kit::Timer> emptyTimer_;
};

class TWLInvestmentRecordViewController final : public TWLWealthRecordList {
public:
  TWLInvestmentRecordViewController();

  // One section without a heading, closed by a 20-point footer.
  double heightForHeader(kit::TableView&, int) override { return 0; }
  double heightForFooter(kit::TableView&, int) override { return 20; }

protected:
  bool send(int page, const std::string& filter) override;
  void append(const std::vector<Dictionary>& records) override;
  void fill(kit::TableCell& cell, const std::vector<std::string>& texts) override;
  void logPage(const XRURLResponse& reply, const std::vector<Dictionary>& records) override;
  void logLoadMoreCheck() override;
};

class TWLPaymentPlanViewController final : public TWLWealthRecordList {
public:
  TWLPaymentPlanViewController();

  // Each month under a 15-point heading, its label in grey 10 points in; no footers.
  double heightForHeader(kit::TableView&, int) override { return 15; }
  std::shared_ptr<kit::View> viewForHeader(kit::TableView& table, int section) override;
  double heightForFooter(kit::TableView&, int) override { return 0; }

protected:
  bool send(int page, const std::string& filter) override;
  void append(const std::vector<Dictionary>& records) override;
  void fill(kit::TableCell& cell, const std::vector<std::string>& texts) override;
  void logPage(const XRURLResponse& reply, const std::vector<Dictionary>& records) override;
};

class TWLFundRecordViewController final : public TWLWealthRecordList {
public:
  TWLFundRecordViewController();

protected:
  bool send(int page, const std::string& filter) override;
  void append(const std::vector<Dictionary>& records) override;
  void fill(kit::TableCell& cell, const std::vector<std::string>& texts) override;
  void logPage(const XRURLResponse& reply, const std::vector<Dictionary>& records) override;
  // (screen height - 64) / 2: above the middle of the space under the top bar.
  double emptyPictureCentreY(double screenHeight) const override { return (screenHeight - 64) / 2; }
};

}  // namespace tarnwel
