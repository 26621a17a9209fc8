#pragma once
// The stock search: finds listed stocks in the local stock index by code, name or
// pinyin letters, lists the ten stocks last chosen from it ("最近搜索") and opens the
// chosen stock's detail. It sends nothing to the partner.
//
// The text is searched once it has rested for 1 second after the last change, when it
// is 6 characters or shorter (a longer text is not searched and the results stay). A
// search started at the first change of a burst would read only its first characters,
// and the changes after it, within the second, would start none, so the text typed
// would never be searched; waiting for the text to rest searches what was typed.
// Searches run on the module's one serial queue (one queue serves every search, rather
// than a new queue for each), and only the latest search's result is shown, so an
// older search never replaces a newer one. The screen is built once per module
// context and member and keeps its keyword and results between that member's openings;
// another member's opening builds a new, empty one.
#include "kit/core/DispatchQueue.h"
#include "kit/core/Timer.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TextField.h"
#include "stock/foundation/JQStock.h"
#include "stock/screen/JQMainViewController.h"
#include "stock/screen/JQModule.h"
#include "stock/screen/JQMyViewController.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <vector>

namespace kit {
class NavigationStack;
}

namespace stock {

// The matches of the latest search and the history as last read (main thread).
class JQStockSearchResult final {
public:
  const std::vector<JQStock>& matchedStocks() const { return matched_; }
  const std::vector<JQStock>& everSearchedStocks() const { return everSearched_; }
  void clearMatchedStocks() { matched_.clear(); }
  void addStockToMatched(JQStock stock) { matched_.push_back(std::move(stock)); }
  void clearEverSearchedStocks() { everSearched_.clear(); }
  void addStockToEverSeached(JQStock stock) { everSearched_.push_back(std::move(stock)); }

private:
  std::vector<JQStock> matched_, everSearched_;
};

class JQSearchInteractorInput {
public:
  virtual ~JQSearchInteractorInput() = default;
  // Answers with the search's number, so that only the latest one is taken.
  virtual void loadStocksWithKeyword(const std::string& keyword, uint64_t search) = 0;
  virtual void saveStockToSearchHistoryWith(int32_t market, const std::string& code) = 0;
  virtual void loadStocksEverSearched() = 0;
};

class JQSearchInteractorOutput {
public:
  virtual ~JQSearchInteractorOutput() = default;
  virtual void stocksLoaded(std::vector<JQStock> stocks, uint64_t search) = 0;
  virtual void stockEverSearchedLoaded(std::vector<JQStock> stocks) = 0;
};

class JQStockSearchViewInterface {
public:
  virtual ~JQStockSearchViewInterface() = default;
  virtual void updateUIWhenStocksLoaded() = 0;
  virtual void updateUIWhenStocksEverSearchedLoaded() = 0;
};

class JQSearchManager final {};

class JQSearchInteractor final : public JQInteractor<JQSearchInteractorOutput, JQSearchManager>,
                                 public JQSearchInteractorInput {
public:
  void loadStocksWithKeyword(const std::string& keyword, uint64_t search) override;
  void saveStockToSearchHistoryWith(int32_t market, const std::string& code) override;
  void loadStocksEverSearched() override;
};

class JQSearchPresenter final : public JQPresenter<JQStockSearchViewInterface, JQSearchInteractorInput>,
                                public JQSearchInteractorOutput,
                                public std::enable_shared_from_this<JQSearchPresenter> {
public:
  void queryStockWithKeyword(const std::string& keyword);
  void loadStocksEverSearched();
  void addStockToEverSearched(const JQStock& stock);
  void presentStockDetail(const JQStock& stock, kit::NavigationStack& navigation);

  void stocksLoaded(std::vector<JQStock> stocks, uint64_t search) override;
  void stockEverSearchedLoaded(std::vector<JQStock> stocks) override;

  const JQStockSearchResult& searchResult() const { return result_; }
  // Searches started and the number of the latest (main thread).
  uint64_t searchesStarted() const { return latest_; }

private:
  JQStockSearchResult result_;
  uint64_t latest_ = 0;
  std::shared_ptr<kit::DispatchQueue> queue_;
};

class JQStockSearchViewController final : public JQMyViewController,
                                          public JQEventHandling<JQSearchPresenter>,
                                          public JQStockSearchViewInterface,
                                          public kit::TableDataSource,
                                          public kit::TableDelegate {
public:
  explicit JQStockSearchViewController(const nlohmann::json& = {}) {}

  std::shared_ptr<JQStockSearchViewControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<JQStockSearchViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }
  // The screen it was last presented over.
  std::shared_ptr<kit::Screen> presentedFrom() const { return presentedFrom_.lock(); }
  void setPresentedFrom(std::weak_ptr<kit::Screen> from) { presentedFrom_ = std::move(from); }
  // The user leaves the search.
  void cancel();
  // The member the screen was made for (none without a stored login): its keyword,
  // results and recent searches are that member's.
  std::optional<int32_t> member() const { return member_; }
  void setMember(std::optional<int32_t> member) { member_ = member; }

  const std::shared_ptr<kit::TextField>& keyword() const { return keyword_; }
  const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }
  void keywordChanged();

  void updateUIWhenStocksLoaded() override;
  void updateUIWhenStocksEverSearchedLoaded() override;

  int numberOfSections(kit::TableView&) override { return 2; }
  int numberOfRows(kit::TableView&, int section) override;
  std::shared_ptr<kit::TableCell> cellForRow(kit::TableView&, kit::IndexPath path) override;
  std::string titleForHeader(kit::TableView&, int section) override;
  double heightForHeader(kit::TableView&, int) override { return 44; }
  std::shared_ptr<kit::View> viewForHeader(kit::TableView&, int section) override;
  // The placeholder row ("暂无搜索结果") opens nothing: only a found stock is chosen.
  bool canSelectRow(kit::TableView&, kit::IndexPath path) override;
  void didSelectRow(kit::TableView&, kit::IndexPath path) override;

protected:
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

private:
  std::weak_ptr<JQStockSearchViewControllerDelegate> delegate_;
  std::weak_ptr<kit::Screen> presentedFrom_;
  std::optional<int32_t> member_;
  std::shared_ptr<kit::TextField> keyword_;
  std::shared_ptr<kit::TableView> tableView_;
  std::shared_ptr<kit::Timer> searchTimer_;
  JQStock emptyResultHolder_;
};

class JQSearchWireframe final {
public:
  // The search screen presented over the screen given in a navigation stack of its own,
  // or nothing when it cannot be made.
  std::shared_ptr<JQStockSearchViewController> presentInViewController(
      kit::Screen& from, std::weak_ptr<JQStockSearchViewControllerDelegate> delegate);
};

}  // namespace stock
