#pragma once
// "选择支行": the branches of one bank in one city, a page at a time as the last row
// comes into view ("GetBankBranch" from the number of rows held; the service decides
// the page size and marks the last page), narrowed by a keyword from the search bar.
// A tap hands the branch's row, whole, to the delegate and goes back.
//
// Each search starts a listing of its own: the all-shown mark and footer are reset, a
// reply that belongs to another listing (another keyword, or rows since added) is
// dropped, and one page request is on its way at a time.
//
// The status bar's network activity indicator turns from the first further page asked
// for until the last page has come, as the picker was made to show it.
#include "kit/ui/SearchBar.h"
#include "kit/ui/TableView.h"
#include "tarnwel/screen/TWLBaseViewController.h"
#include "tarnwel/service/Fields.h"

#include <memory>
#include <string>
#include <vector>

namespace kit {
class Label;
class Timer;
}  // namespace kit

namespace tarnwel {

class TWLBankBranchSelectDelegate {
public:
  virtual ~TWLBankBranchSelectDelegate() = default;
  // The branch's row: bankName, the branch's own bankId, and whatever else was sent.
  virtual void didSelectBankBranch(const Dictionary& branch) = 0;
};

class TWLBankBranchListViewController final : public TWLBaseViewController,
                                              public kit::TableDataSource,
                                              public kit::TableDelegate,
                                              public kit::SearchBarDelegate {
public:
  static constexpr const char* kLoadingText = "加载中......";
  static constexpr const char* kAllShownText = "已全部显示";
  // How long after the last row showed the next page is asked for.
  static constexpr double kAddMoreDelaySeconds = 0.2;

  TWLBankBranchListViewController();

  void setDelegate(std::weak_ptr<TWLBankBranchSelectDelegate> delegate) { delegate_ = std::move(delegate); }
  void setBankId(std::string id) { bankId_ = std::move(id); }
  void setBankProvinceId(std::string id) { bankProvinceId_ = std::move(id); }
  void setBankCityId(std::string id) { bankCityId_ = std::move(id); }
  const std::string& bankId() const { return bankId_; }
  const std::string& bankProvinceId() const { return bankProvinceId_; }
  const std::string& bankCityId() const { return bankCityId_; }
  const std::string& condition() const { return condition_; }
  bool allProductsShown() const { return allProductsShown_; }
  bool isPageRequested() const { return pageInFlight_; }
  const std::vector<Dictionary>& bankList() const { return bankList_; }
  const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<kit::SearchBar>& searchBar() const { return searchBar_; }
  const std::shared_ptr<kit::Label>& loadingMoreLabel() const { return loadingMoreLabel_; }

  // The first page of the listing without a keyword.
  void fetchBankCardList();
  // The next page of the current listing.
  void addMore();
  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;

  int numberOfRows(kit::TableView&, int) override { return static_cast<int>(bankList_.size()); }
  std::shared_ptr<kit::TableCell> cellForRow(kit::TableView&, kit::IndexPath path) override;
  double heightForRow(kit::TableView&, kit::IndexPath) override { return 40; }
  void didSelectRow(kit::TableView&, kit::IndexPath path) override;
  void searchBarSearchButtonClicked(kit::SearchBar& bar) override;
  void searchBarCancelButtonClicked(kit::SearchBar& bar) override;

protected:
  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;

private:
  void sendPage();

  std::weak_ptr<TWLBankBranchSelectDelegate> delegate_;
  std::string bankId_;
  std::string bankProvinceId_;
  std::string bankCityId_;
  std::string condition_;
  bool allProductsShown_ = false;
  bool pageInFlight_ = false;
  std::vector<Dictionary> bankList_;
  std::shared_ptr<kit::TableView> tableView_;
  std::shared_ptr<kit::SearchBar> searchBar_;
  std::shared_ptr<kit::Label> loadingMoreLabel_;
  std::shared_ptr<kit::Timer> addMoreTimer_;
};

}  // namespace tarnwel
