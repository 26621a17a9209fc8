#pragma once
// One wealth product before investing: name and sale countdown, rate, term and income
// per 10,000 yuan, a ring of the sold share, the minimum, the repayment type and the
// description, three tabs (financing party, security, and the buyers page by page) and
// the buy button, which opens the investment confirmation or, for a sold-out product,
// answers "已满标". The sale countdown shows the seconds left at once and then one
// second fewer at each tick of a one-second timer, until it shows 00:00:00 and stops.
#include "kit/core/Time.h"
#include "kit/ui/TableView.h"
#include "tarnwel/controls/TWLPagedList.h"
#include "tarnwel/models/TWLModeDetail.h"
#include "tarnwel/screen/TWLBaseViewController.h"
#include "tarnwel/wealth/TWLWealthReplies.h"

#include <memory>
#include <string>
#include <vector>

namespace kit {
class Label;
class ScrollView;
class Timer;
}  // namespace kit

namespace tarnwel {

class RZGoalBar;
class TWLRedCompletionButton;

class TWLInvestmentDetailsViewController final : public TWLBaseViewController,
                                                 public kit::TableDataSource,
                                                 public kit::TableDelegate {
public:
  TWLInvestmentDetailsViewController();
  kit::StatusBarStyle preferredStatusBarStyle() const override { return kit::StatusBarStyle::Default; }

  const TWLInvestmentDetailsEntry& entry() const { return entry_; }
  void setEntry(TWLInvestmentDetailsEntry entry) { entry_ = std::move(entry); }

  const std::vector<TWLModeDetail>& dataList() const { return dataList_; }
  const std::shared_ptr<kit::Label>& timeNumberLable() const { return timeNumberLable_; }
  const std::shared_ptr<kit::Label>& loadMoreLable() const { return loadMoreLable_; }
  const std::shared_ptr<TWLRedCompletionButton>& investmentButton() const { return investmentButton_; }
  const std::shared_ptr<RZGoalBar>& goalBar() const { return goalBar_; }
  const std::shared_ptr<kit::TableView>& investmentRecordTableView() const { return recordTable_; }
  int currentTab() const { return tab_; }
  bool isCounting() const { return timer_ != nullptr; }

  void typeStateChange(int tag);
  void investmentButtonChange();
  void backToParent() override;
  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;

  int numberOfRows(kit::TableView&, int section) override;
  std::shared_ptr<kit::TableCell> cellForRow(kit::TableView&, kit::IndexPath path) override;
  // The rows only show the product's facts: selecting one opens nothing.
  bool canSelectRow(kit::TableView&, kit::IndexPath) override { return false; }
  // The buyers list resting at its very end after its last page: "已显示全部！".
  void scrollViewDidScroll(kit::ScrollView& scrollView) override;
  const std::shared_ptr<kit::Label>& financingLabel() const { return financingLabel_; }
  const std::shared_ptr<kit::Label>& securityLabel() const { return securityLabel_; }
  const std::shared_ptr<kit::ScrollView>& tabTextScrollView() const { return textScroll_; }

protected:
  void viewDidLoad() override;

private:
  void startTime();
  void tick();
  bool getInvestmentRecord();

  TWLInvestmentDetailsEntry entry_;
  std::vector<TWLModeDetail> dataList_;
  int loadedPages_ = 0;
  TWLPagedList pager_;
  // The service said its last page came (an empty page ends the list too, silently).
  bool isLastData_ = false;
  int tab_ = 0;
  std::shared_ptr<kit::Label> timeNumberLable_;
  std::shared_ptr<kit::Label> loadMoreLable_;
  std::shared_ptr<kit::Label> financingLabel_;
  std::shared_ptr<kit::Label> securityLabel_;
  std::shared_ptr<kit::View> recordsView_;
  std::shared_ptr<kit::ScrollView> textScroll_;
  std::shared_ptr<kit::TableView> recordTable_;
  std::shared_ptr<kit::ImageView> underline_;
  std::shared_ptr<RZGoalBar> goalBar_;
  std::shared_ptr<TWLRedCompletionButton> investmentButton_;
  std::shared_ptr<kit::Timer> timer_;
  // Seconds the next tick shows.
  int64_t secondsLeft_ = 0;
  kit::TimePoint deadline_{};  // the sale's end, by the run loop's clock
};

}  // namespace tarnwel
