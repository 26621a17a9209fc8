#pragma once
// The wealth product list, root of the wealth tab: the user's totals in a header
// (tapped: my wealth), "账单" at the top right (the fund records), and the products page
// by page, each row leading to its detail (or the sold-out notice) and its buy button
// to the investment confirmation. A user who has not applied for the wealth service
// applies on the first visit (again on a later visit or pull when that application went
// unanswered); a user who must authenticate first is offered the authentication
// screens, which come back here. Resting at the end of the last page says so.
//
// An application whose reply was lost may have been carried out or not. The service
// answers a second application as the first, so nothing waits on the lost one: the next
// visit or pull applies again, and its answer brings the products.
//
// The screen lives as long as its tab: when it comes on top for another user, it forgets
// the earlier user's header, rows and application and asks again as when it was made;
// replies still on their way to the earlier user's requests are dropped.
//
// Pages: one request in flight; the page number advances only when a page arrived; a
// reload of page 1 while another page is on its way waits for that reply and drops it.
//
// While an application that went unanswered leaves the list empty, the list says so in
// place of the pull-up footer, and a pull down applies again.
//
// The header starts at "0.00" and keeps its figures when the totals do not come (or come
// without figures: they are not shown as 0.00); each appearance asks for them again.
#include "kit/ui/NumberAnimation.h"
#include "kit/ui/TableView.h"
#include "tarnwel/controls/RefreshHeaderAndFooterView.h"
#include "tarnwel/controls/TWLPagedList.h"
#include "tarnwel/models/TWLModelFinancialList.h"
#include "tarnwel/screen/TWLBottomMenuBaseViewController.h"
#include "tarnwel/screen/TWLShareReturnScreen.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class Label;
class RefreshHeader;
}  // namespace kit

namespace tarnwel {

// What the empty list says, above the pull that tries again, after an application that
// got no answer (it may have been carried out): the tab's screen lives as long as the
// session and applies only when made, so without applying again its list would stay
// empty to the end. An application that could not be sent (no network) says
// kTWLRequestNotSentOffline and goes again the same way.
inline constexpr const char* kTWLWealthApplicationLostText = "网络异常，理财服务开通结果未知";
inline constexpr const char* kTWLWealthPullAgainText = "下拉重新加载";
// Earlier versions kept an application whose reply was lost as a not-known write under
// this list; such a row is dropped when the next application goes.
inline constexpr const char* kTWLWealthApplyList = "wealthApply";

class TWLInvestmentDetailsViewController;
class TWLInvestmentConfirmationViewController;

class TWLFinancialManagementViewController final : public TWLBottomMenuBaseViewController,
                                                   public TWLShareReturnScreen,
                                                   public kit::TableDataSource,
                                                   public kit::TableDelegate,
                                                   public RefreshHeaderAndFooterViewDelegate {
public:
  TWLFinancialManagementViewController();
  Place shareReturnPlace() const override { return Place::FinancialList; }
  kit::StatusBarStyle preferredStatusBarStyle() const override { return kit::StatusBarStyle::Default; }

  const std::vector<TWLModelFinancialList>& cellData() const { return cellData_; }
  const std::shared_ptr<kit::TableView>& financialManagementTableView() const { return table_; }
  const std::shared_ptr<kit::Label>& totalAssetsLableMoney() const { return totalAssets_; }
  const std::shared_ptr<kit::Label>& cumulativeGainMoney() const { return cumulativeGain_; }
  const std::shared_ptr<kit::Label>& productQuantityLable() const { return productQuantity_; }
  const std::shared_ptr<kit::View>& headerView() const { return header_; }
  const std::shared_ptr<kit::Label>& rightTitleLable() const { return bill_; }
  int countPage() const { return countPage_; }
  bool isLastData() const { return isLastData_; }
  bool isReloading() const { return reloading_; }

  void fetchFinancialList();
  // The pull-up past the end of the list: the next page 3 seconds later, when the list
  // was last seen scrolled down by at most 90 points; otherwise the footer waits for a
  // later pull-up.
  void loadNextPage();
  // The next page number, asked now (also after the last page: the service may have
  // more by then).
  void doneLoadingViewData();
  void payButton(int row);
  void rightClicked();
  void navigateToMyManageFinacialViewController();

  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;

  int numberOfRows(kit::TableView&, int section) override;
  std::shared_ptr<kit::TableCell> cellForRow(kit::TableView&, kit::IndexPath path) override;
  double heightForRow(kit::TableView&, kit::IndexPath path) override;
  // A 20-point band of the screen's grey above the first row.
  double heightForHeader(kit::TableView&, int) override { return 20; }
  void didSelectRow(kit::TableView&, kit::IndexPath path) override;
  void scrollViewDidScroll(kit::ScrollView& scrollView) override;
  void scrollViewDidEndDragging(kit::ScrollView& scrollView, bool decelerate) override;
  // Only writes the resting offset to the log.
  void scrollViewDidEndDecelerating(kit::ScrollView& scrollView) override;
  void refreshHeaderAndFooterDidTriggerRefresh(RefreshHeaderAndFooterView& view) override;
  bool refreshHeaderAndFooterDataSourceIsLoading(RefreshHeaderAndFooterView& view) override;

protected:
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void userChanged() override;

private:
  void addRowSeparators(kit::TableCell& cell, bool first, bool last);
  void handleList(const XRURLResponse& reply);
  void handleWhetherBuy(const XRURLResponse& reply);
  void handlePersonalMoney(const XRURLResponse& reply);
  void createAlert();
  // Applies for the wealth service, unless an application is on its way.
  void applyFinancing();
  // What the screen asks when made (or for another user): the application unless the
  // user information says it was made, and whether investing needs authentication.
  void askAsWhenMade();
  void askCertification();
  // An application lost or not sent goes again; false when there is none.
  bool resumeApplication();
  void handleApplication(const XRURLResponse& reply);
  // The totals, unless they are on their way.
  void askTotals();
  // The empty list after an application lost or not sent says so and offers a pull down
  // that tries again; otherwise the pull-up footer shows.
  void showApplicationState();
  // The pull down over that note.
  void pulledAgain();
  // What the empty list says, or nothing.
  std::optional<std::string> emptyListText() const;
  static bool authKeyGiven();

  std::vector<TWLModelFinancialList> cellData_;
  // The page to ask for: 1 whenever the list is shown, one more for each pull-up load.
  int countPage_ = 1;
  // The page the request on its way asks for.
  int requestedPage_ = 1;
  bool isLastData_ = false;
  // A pull-up has been taken and its page not yet asked for.
  bool reloading_ = false;
  // 90 once the list was seen scrolled down by more than 0 and at most 90 points, 0
  // once it was pulled down past its top.
  double maxY_ = 0;
  std::shared_ptr<kit::Timer> nextPageTimer_;
  TWLPagedList pager_;
  // The header shows figures the service gave.
  std::string tappedProductId_;
  std::string tappedCountDown_;
  std::shared_ptr<kit::TableView> table_;
  std::shared_ptr<RefreshHeaderAndFooterView> refreshView_;
  std::shared_ptr<kit::View> lostView_;
  std::shared_ptr<kit::Label> lostText_;
  std::shared_ptr<kit::Label> lostPullText_;
  std::shared_ptr<kit::RefreshHeader> lostPull_;
  std::shared_ptr<kit::View> header_;
  std::shared_ptr<kit::Label> bill_;
  std::shared_ptr<kit::Label> totalAssets_;
  std::shared_ptr<kit::Label> cumulativeGain_;
  std::shared_ptr<kit::Label> productQuantity_;
  kit::NumberAnimation totalAssetsCount_;
  kit::NumberAnimation cumulativeGainCount_;
  // The application for the wealth service: none made here (or it was answered "0000"),
  // on its way, not sent (no network), lost (no reply: it may go again as well),
  // refused.
  enum class Application { None, Applying, NotSent, Lost, Refused };
  Application application_ = Application::None;
  bool totalsAsking_ = false;
  bool certificationAsking_ = false;
  // Asked again once the reply on its way (the earlier user's) has come.
  bool certificationAgain_ = false;
  // Replies on their way when another user came: they answer the earlier user.
  bool earlierApplication_ = false;
  bool earlierTotals_ = false;
  bool earlierCertification_ = false;
  bool earlierPage_ = false;
};

}  // namespace tarnwel
