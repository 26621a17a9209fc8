#pragma once
// The account's paged lists: fund bills (filtered by type with a drop-down title menu,
// grouped by year and month), the message centre (grouped by date), trading records
// (filtered by status) and objection records. Every list asks one page at a time and
// moves its page on only with a successful answer, never past the last page: asking the
// last page again would show its rows twice, and moving on past a failed page would skip
// it for good.
//
// The four lists share one screen base that holds the paging, the request and the
// screen's reactions, where each list's module would otherwise repeat the same
// presenter, interactor and manager around a different request; each list keeps its own
// request, records and rows.
#include "kit/core/Runtime.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/PickerView.h"
#include "kit/ui/RefreshControl.h"
#include "kit/ui/TableCell.h"
#include "kit/ui/TableView.h"
#include "stock/foundation/JQApi.h"
#include "stock/foundation/JQPage.h"
#include "stock/screen/JQModule.h"
#include "stock/screen/JQMyViewController.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <vector>

namespace kit {
class NavigationStack;
}

namespace stock {

// A navigation-bar title that drops a list of entries down: tapping the title shows a
// picker of the entries under the bar; choosing one sets the title and reports it.
class JQDropDownMenu final : public kit::View, public kit::PickerDataSource, public kit::PickerDelegate {
public:
  JQDropDownMenu(kit::Rect frame, std::string title);
  std::string_view kind() const override { return "JQDropDownMenu"; }
  void setEntries(std::vector<std::string> entries);
  void setTitle(const std::string& title);
  const std::string& title() const { return title_; }
  // Where the list drops down (the screen's view).
  void showIn(std::weak_ptr<kit::View> host) { host_ = std::move(host); }
  void toggle();
  bool isOpen() const { return picker_ && picker_->superview(); }
  const std::shared_ptr<kit::Button>& titleButton() const { return button_; }
  std::function<void(int index)> onSelect;

  int pickerNumberOfComponents(kit::PickerView&) override { return 1; }
  int pickerNumberOfRows(kit::PickerView&, int) override { return static_cast<int>(entries_.size()); }
  std::string pickerTitleForRow(kit::PickerView&, int row, int) override { return entries_.at(row); }

private:
  std::string title_;
  std::vector<std::string> entries_;
  std::shared_ptr<kit::Button> button_;
  std::shared_ptr<kit::PickerView> picker_;
  std::weak_ptr<kit::View> host_;
};

// One request in flight, the page of the last success, and where the next one goes.
class JQListPaging final {
public:
  bool isLoading() const { return loading_; }
  const JQPage& page() const { return page_; }
  // The index to ask for a refresh (1) or the next page; nothing while a page is under
  // way or when the last page has come.
  std::optional<int32_t> begin(bool first);
  // The answer came: the page moves on to it. failed: it stays where it was.
  void succeeded(const JQPage& page);
  void failed() { loading_ = false; }
  bool isComplete() const { return isLast(page_); }
  // No page follows this one.
  static bool isLast(const JQPage& page) { return page.totalPage == 0 || page.pageIndex >= page.totalPage; }

private:
  JQPage page_ = JQPage::defaultPage();
  bool loading_ = false;
  bool started_ = false;
};

// A table screen of the account's lists: a pull-down header at once, a load-more footer
// once a page has come, and one section model the subclass fills. A page that did not come
// leaves the rows as they were and ends the spinning, so that a pull asks again; the
// module's failure toast says why.
class JQAccountListController : public JQMyViewController,
                                public kit::TableDataSource,
                                public kit::TableDelegate {
public:
  const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }
  const JQListPaging& paging() const { return paging_; }
  // Pull-down: page 1 (replacing the list when it comes).
  void refresh();
  void loadMore();
  // The header spins and page 1 comes again (after a page under way).
  void reload();

protected:
  JQAccountListController() = default;
  void viewDidLoad() override;
  // Sends the request of the page; the subclass calls arrived() or failed() on the main queue.
  virtual void request(int32_t pageIndex) = 0;
  virtual void clear() = 0;
  virtual bool isEmpty() const = 0;
  void arrived(const JQPage& page);
  // The page did not come.
  void failed();
  // What becomes of the load-more footer once a page has arrived: put on the table if it
  // has none, taken off, or left as it is.
  enum class FooterAfterPage { Keep, Remove, AsItIs };
  virtual FooterAfterPage footerAfter(const JQPage&) const { return FooterAfterPage::Keep; }
  // A failed page puts the footer back from its no-more-data state.
  virtual bool rearmsFooterOnFailure() const { return false; }
  void ensureFooter();
  // Runs the answer on the main queue while this screen exists.
  template <class Self>
  JQApiCallback onMain(std::function<void(Self&, const JQApiResponse&)> handle) {
    std::weak_ptr<kit::Screen> weak = weak_from_this();
    return [weak, handle = std::move(handle)](const JQApiResponse& response) {
      kit::dispatchToMain([weak, handle, response] {
        if (auto self = std::dynamic_pointer_cast<Self>(weak.lock())) handle(*self, response);
      });
    };
  }
  JQApi api_;
  std::shared_ptr<kit::TableView> tableView_;
  JQListPaging paging_;
  // A refresh asked for while a page was under way runs once it is done.
  bool refreshWaiting_ = false;
};

// ---- fund bills ----

struct FundeTradeOrder {
  int64_t fundOrderId = 0;
  int fundCommand = 0;
  std::string fundCommandName;
  double amount = 0;
  std::string orderYear, orderMonth, orderTime, statusName;
  int status = 0;
  static FundeTradeOrder parsepFormResponseMap(const nlohmann::json& item);
};

struct JQAccountHistoryVos {
  unsigned fundChange = 2;  // 0 income, 1 expense, 2 neither
  std::string name, time, amountInt, amountDec, statusName;
  int status = 0;
  static JQAccountHistoryVos from(const FundeTradeOrder& bill);
  kit::Color amountColor() const;
};

// Bills by year and month, in order of first appearance.
class RunningTallyListData final {
public:
  struct Month {
    std::string year, month;
    std::vector<JQAccountHistoryVos> rows;
  };
  void add(const FundeTradeOrder& bill);
  void clear() { months_.clear(); }
  const std::vector<Month>& months() const { return months_; }

private:
  std::vector<Month> months_;
};

class JQAccountHistoryCell final : public kit::TableCell {
public:
  explicit JQAccountHistoryCell(std::string identifier);
  void setTrallyVo(const JQAccountHistoryVos& vo);
  const std::shared_ptr<kit::Label>& amountInt() const { return amountInt_; }
  const std::shared_ptr<kit::Label>& amountDec() const { return amountDec_; }
  void layoutSubviews() override;

private:
  std::shared_ptr<kit::Label> name_, time_, amountInt_, amountDec_, statusName_;
};

// The query of one page of bills. toApiRequestMap leaves out every field that is 0 or
// absent; the screen sets only the bill type and the page.
struct FundTradeOrderRequest {
  int32_t billType = 0;
  std::optional<std::string> year, month;
  int32_t pageIndex = 0;
  int32_t pageSize = 0;
  nlohmann::json toApiRequestMap() const;
  void firstPage() { pageIndex = 1; }
  void nextPage() { ++pageIndex; }
};

// One page of bills as it came: its pager and its bills, in order.
struct FundTradeOrderResponse {
  JQPage page;
  std::vector<FundeTradeOrder> items;
};

class JQAccountHistoryManager final {
public:
  // GET "/fund/trade/orders" with the member's token; the answer as it comes.
  void findFundTraderOrdersWithRequest(const FundTradeOrderRequest& request, JQApiCallback completion);

private:
  JQApi api_;
};

class JQAccountHistoryInteractorInput {
public:
  virtual ~JQAccountHistoryInteractorInput() = default;
  virtual void findeFundTradeOrderWithRequest(const FundTradeOrderRequest& request) = 0;
};
class JQAccountHistoryInteractorOutput {
public:
  virtual ~JQAccountHistoryInteractorOutput() = default;
  // On the API client's queue; the page is the one that was asked for.
  virtual void fundTradeOrdersFoundWithReponse(FundTradeOrderResponse response) = 0;
  virtual void fundTradeOrdersFindFailedWithCode(const std::string& code, const std::string& message) = 0;
};

// What the presenter tells the screen, on the main queue.
class JQAccountHistoryInterface {
public:
  virtual ~JQAccountHistoryInterface() = default;
  virtual void updateUIWhenPrepareRefreshAccountHistory() {}
  virtual void updateUIWhenPrepareLoadMoreAccountHistory() {}
  virtual void updateUIWhenAccountHistoryRefreshed(const JQPage&) {}
  virtual void updateUIWhenAccountHistoryLoadedMore(const JQPage&) {}
  virtual void updateUIWhenAccountHistoryAllLoaeded() {}
  virtual void updateUIWhenAccountHistoryFindFailedWithMessage(const std::string&) {}
};

// What the screen asks of its presenter.
class JQAccountHistoryModuleInterface {
public:
  virtual ~JQAccountHistoryModuleInterface() = default;
  virtual void refreshAccountHistoryWithBillType(int billType) = 0;
  virtual void nextPageAccountHistory() = 0;
  virtual int numberOfSection() const = 0;
  virtual int numberOfRowsInSection(int month) const = 0;
  virtual std::string titleForHeaderInSection(int month) const = 0;
  // Nothing where the list has no such row.
  virtual const JQAccountHistoryVos* fetchDataOfItemAtRow(int row, int month) const = 0;
};

class JQAccountHistoryInteractor final : public JQInteractor<JQAccountHistoryInteractorOutput, JQAccountHistoryManager>,
                                         public JQAccountHistoryInteractorInput {
public:
  void findeFundTradeOrderWithRequest(const FundTradeOrderRequest& request) override;
};

// Made once by the wireframe, so the bills outlive the screen: the next opening shows the
// last ones until its own first page comes, but only to the member they belong to.
class JQAccountHistoryPresenter final : public JQPresenter<JQAccountHistoryInterface, JQAccountHistoryInteractorInput>,
                                        public JQAccountHistoryModuleInterface,
                                        public JQAccountHistoryInteractorOutput,
                                        public std::enable_shared_from_this<JQAccountHistoryPresenter> {
public:
  const RunningTallyListData& listData() const { return listData_; }
  const JQPage& page() const { return page_; }
  const FundTradeOrderRequest& orderRequest() const { return orderRequest_; }
  // A new screen shows the bills: another member's (or a member that cannot be told) are
  // dropped first.
  void showTo(const std::shared_ptr<JQAccountHistoryInterface>& screen);

  // A type outside 1 to 8 asks for all bills.
  void refreshAccountHistoryWithBillType(int billType) override;
  // The page after the last that came (with the same type).
  void nextPageAccountHistory() override;
  int numberOfSection() const override { return static_cast<int>(listData_.months().size()); }
  int numberOfRowsInSection(int month) const override;
  // "3月"; a month of another year than this one carries its year ("2025年12月"), since
  // its bills are a section of their own rather than joined to this year's month.
  std::string titleForHeaderInSection(int month) const override;
  const JQAccountHistoryVos* fetchDataOfItemAtRow(int row, int month) const override;

  void fundTradeOrdersFoundWithReponse(FundTradeOrderResponse response) override;
  void fundTradeOrdersFindFailedWithCode(const std::string& code, const std::string& message) override;

private:
  void ask();
  RunningTallyListData listData_;
  JQPage page_ = JQPage::defaultPage();
  FundTradeOrderRequest orderRequest_;
  // The member whose token asked for the page under way, and the one the list is of.
  std::optional<int32_t> askedMember_, listMember_;
};

class JQAccountHistoryController final : public JQAccountListController,
                                         public JQEventHandling<JQAccountHistoryModuleInterface>,
                                         public JQAccountHistoryInterface {
public:
  static const std::vector<std::string>& titleArr();
  explicit JQAccountHistoryController(const nlohmann::json& = {}) {
    setTitle("账单");
  }
  const std::shared_ptr<JQDropDownMenu>& menu() const { return menu_; }
  // The presenter's bills (none before the module is wired).
  const RunningTallyListData& listData() const;
  int billType() const { return billType_; }
  // Menu entry i: 0 all bills, 1..8 one type; runs once a page under way is done.
  void chooseBillType(int entry);

  int numberOfSections(kit::TableView&) override;
  int numberOfRows(kit::TableView&, int section) override;
  std::shared_ptr<kit::TableCell> cellForRow(kit::TableView&, kit::IndexPath path) override;
  std::string titleForHeader(kit::TableView&, int section) override;
  // A bill opens nothing: a tap on its row has no effect.
  bool canSelectRow(kit::TableView&, kit::IndexPath) override { return false; }

  void updateUIWhenAccountHistoryRefreshed(const JQPage& page) override { arrived(page); }
  void updateUIWhenAccountHistoryLoadedMore(const JQPage& page) override { arrived(page); }
  void updateUIWhenAccountHistoryAllLoaeded() override;
  void updateUIWhenAccountHistoryFindFailedWithMessage(const std::string&) override { failed(); }

protected:
  void viewDidLoad() override;
  // Page 1 is the presenter's refresh with the chosen type, any other its next page.
  void request(int32_t pageIndex) override;
  // The list is the presenter's: a first page replaces it when it comes.
  void clear() override {}
  bool isEmpty() const override { return listData().months().empty(); }

private:
  std::shared_ptr<JQDropDownMenu> menu_;
  // The type chosen last; a pull-down asks for it again, since the menu's title still
  // names it and a list of all bills under that title would be wrong.
  int billType_ = 0;
};

class JQAccountHistoryWireframe final {
public:
  void presentAccountHistoryInterfaceFormViewController(kit::Screen& from);
  const std::shared_ptr<JQAccountHistoryPresenter>& accountHistoryPresenter() const { return accountHistoryPresenter_; }

private:
  // Made with the first opening and kept for the next ones, with its interactor and
  // manager.
  std::shared_ptr<JQAccountHistoryPresenter> accountHistoryPresenter_;
};

// ---- message centre ----

struct JQMessage {
  int64_t id = 0;
  std::string title, summary, publishDate, publishTime;
  // Whether the message was read: the list does not fill it, and no screen reads it.
  int64_t readed = 0;
  static JQMessage parse(const nlohmann::json& item);
};

// The message list's request and the count of messages not yet seen. The count is
// kept in the user defaults: "jq.msgCount" (messages already seen, written by nothing
// here), "jq.msgUnReadedCount" and "jq.msgHasUnReaded".
inline constexpr char kJQMsgCount[] = "jq.msgCount";
inline constexpr char kJQMsgUnReadedCount[] = "jq.msgUnReadedCount";
inline constexpr char kJQMsgHasUnReaded[] = "jq.msgHasUnReaded";

class JQMessageCenterManager final {
public:
  // GET "/message/list" for the member; without a logged-in member nothing is sent and
  // the completion is not called.
  void loadMessagesWithPageIndex(int32_t pageIndex, int32_t pageSize, JQApiCallback completion);
  // Asks for one message and compares the list's total with "jq.msgCount": a larger
  // total stores the difference as unread and sets the unread flag; otherwise (a failed
  // answer among them) nothing is written.
  void loadMessageUnReadedCount();
  static bool hasUnReadedMessageCount();
  static int64_t unReadedMessageCount();

private:
  JQApi api_;
};

class JQMessageCell final : public kit::TableCell {
public:
  static constexpr char kReuseIdentifier[] = "JQMessageCell";
  JQMessageCell();
  std::string_view kind() const override { return "JQMessageCell"; }
  void setMessage(const JQMessage& message);
  const std::shared_ptr<kit::Label>& msgTitle() const { return msgTitle_; }
  const std::shared_ptr<kit::Label>& msgTime() const { return msgTime_; }
  const std::shared_ptr<kit::Label>& msgBody() const { return msgBody_; }
  void layoutSubviews() override;

private:
  std::shared_ptr<kit::Label> msgTitle_, msgTime_, msgBody_;
};

class JQMessageCenterVO final {
public:
  void refreshWithMessages(std::vector<JQMessage> messages);
  void appendWithMessages(std::vector<JQMessage> messages);
  void clearMessages() { dates_.clear(), map_.clear(); }
  int dateCount() const { return static_cast<int>(dates_.size()); }
  const std::vector<std::string>& messageDates() const { return dates_; }
  const std::vector<JQMessage>& messagesOfDate(const std::string& date) const;
  // The date heading the section; nothing past the last.
  std::optional<std::string> messageDateAt(int index) const;
  // How many messages the date has; 0 for a date not listed.
  int messageCountOfDate(const std::string& date) const;
  // The message at the row of the section's date; an empty message where there is none,
  // so a table that asks in the middle of a change never reads past the list.
  const JQMessage& messageAtRow(int row, int section) const;

private:
  std::vector<std::string> dates_;
  std::map<std::string, std::vector<JQMessage>> map_;
};

// What the presenter asks of the interactor, and what the interactor tells back (on the
// API client's queue).
class JQMessageCenterInteractorInput {
public:
  virtual ~JQMessageCenterInteractorInput() = default;
  virtual void loadMessageAtPageIndex(int32_t pageIndex, int32_t pageSize) = 0;
};
class JQMessageCenterInteractorOutput {
public:
  virtual ~JQMessageCenterInteractorOutput() = default;
  // page: the answer's pager, at the index that was asked.
  virtual void messagesLoaded(std::vector<JQMessage> messages, const JQPage& page) = 0;
  virtual void messagesLoadFailed(const std::string& code, const std::string& message) = 0;
};

// What the presenter asks of the screen, on the main queue.
class JQMessageCenterViewInterface {
public:
  virtual ~JQMessageCenterViewInterface() = default;
  virtual void updateUIWhenMessagesRefreshed(const JQPage& page) = 0;
  virtual void updateUIWhenNessagesLoadedMore(const JQPage& page) = 0;
  virtual void updateUIWhenNoMoreMessages() = 0;
  // The page did not come (or was not asked, nobody being signed in): the list stays.
  virtual void updateUIWhenMessagesLoadFailed() = 0;
};

// What the screen asks of its presenter.
class JQMessageCenterModuleInterface {
public:
  virtual ~JQMessageCenterModuleInterface() = default;
  virtual void refreshMessages() = 0;
  virtual void loadMoreMessages() = 0;
  virtual const JQMessageCenterVO& messageVO() const = 0;
  virtual void clearMessages() = 0;
};

class JQMessageCenterInteractor final : public JQInteractor<JQMessageCenterInteractorOutput, JQMessageCenterManager>,
                                        public JQMessageCenterInteractorInput {
public:
  // Signed out, nothing is sent and the output is told it failed, so no spinner waits.
  void loadMessageAtPageIndex(int32_t pageIndex, int32_t pageSize) override;
};

class JQMessageCenterPresenter final : public JQPresenter<JQMessageCenterViewInterface, JQMessageCenterInteractorInput>,
                                       public JQMessageCenterModuleInterface,
                                       public JQMessageCenterInteractorOutput,
                                       public std::enable_shared_from_this<JQMessageCenterPresenter> {
public:
  const JQPage& page() const { return page_; }
  // Page 1 again.
  void refreshMessages() override;
  // The page after the last that came; nothing once the last has come.
  void loadMoreMessages() override;
  const JQMessageCenterVO& messageVO() const override { return messageVO_; }
  void clearMessages() override { messageVO_.clearMessages(); }
  // Both apply the answer on the main queue, so the table never reads the messages while
  // they change.
  void messagesLoaded(std::vector<JQMessage> messages, const JQPage& page) override;
  void messagesLoadFailed(const std::string& code, const std::string& message) override;

private:
  void ask(int32_t pageIndex);
  JQMessageCenterVO messageVO_;
  JQPage page_ = JQPage::defaultPage();
};

class JQMessageCenterViewController final : public JQAccountListController,
                                            public JQEventHandling<JQMessageCenterModuleInterface>,
                                            public JQMessageCenterViewInterface {
public:
  explicit JQMessageCenterViewController(const nlohmann::json& = {}) {
    setTitle("消息中心");
  }
  // The presenter's messages (none before the module is wired).
  const JQMessageCenterVO& messageVO() const;

  int numberOfSections(kit::TableView&) override { return messageVO().dateCount(); }
  int numberOfRows(kit::TableView&, int section) override;
  std::shared_ptr<kit::TableCell> cellForRow(kit::TableView&, kit::IndexPath path) override;
  double heightForRow(kit::TableView& table, kit::IndexPath path) override;
  double heightForHeader(kit::TableView&, int) override { return 40; }
  std::shared_ptr<kit::View> viewForHeader(kit::TableView& table, int section) override;

  void updateUIWhenMessagesRefreshed(const JQPage& page) override { arrived(page); }
  void updateUIWhenNessagesLoadedMore(const JQPage& page) override { arrived(page); }
  void updateUIWhenNoMoreMessages() override;
  void updateUIWhenMessagesLoadFailed() override { failed(); }

protected:
  // A failed page leaves the list as it was and puts the footer back from "no more".
  bool rearmsFooterOnFailure() const override { return true; }
  // Page 1 is the presenter's refresh, any other its next page.
  void request(int32_t pageIndex) override;
  void clear() override {
    if (auto handler = eventHandler()) handler->clearMessages();
  }
  bool isEmpty() const override { return messageVO().dateCount() == 0; }

private:
  const JQMessage& messageAt(kit::IndexPath path) const;
};

class JQMessageCenterWireframe final {
public:
  void presentMessageCenterInNavigationController(kit::NavigationStack& navigation);
};

// ---- trading and objection records ----

struct JQTradingRecordModlesItem {
  int64_t orderId = 0;
  int32_t stockMarket = 0, quantityOfBuy = 0, quantityOfHold = 0, quantityOfSell = 0, status = 0;
  int32_t amount = 0, margin = 0, holdingDays = 0, quantityOfGive = 0, statusOfDividends = 0, statusOfGive = 0;
  double amountOfSell = 0, assetsOfBuy = 0, priceOfBuy = 0, priceOfSell = 0, profit = 0, amountOfDividends = 0;
  bool sellable = false;
  std::string stockCode, stockName, statusName, orderTime, amountLabel, marginLabel, holdingDaysLabel,
      terminationDate, terminationTime;
  nlohmann::json raw;  // the order as it came, for its detail screen
  static JQTradingRecordModlesItem parse(const nlohmann::json& item);
};

// One page of trade orders as it came.
struct JQTradingRecordModles {
  std::vector<JQTradingRecordModlesItem> items;
  std::optional<JQPage> page;
  // Reads "pager" (when no page is held yet) and the objects of "items", handing each
  // record's stock to the market centre so that its price is polled.
  void parserStockTradingRecordListWithResponse(const nlohmann::json& response);
};

class JQTradingRecordManager final {
public:
  // GET "/stock/trade/orders" with {"pageIndex", "pageSize", "orderStatus"}; the answer unchanged.
  void requestTradingRecordListResouceWithPageIndex(int32_t pageIndex, int32_t pageSize, int32_t status,
                                                    JQApiCallback completiom);

private:
  JQApi api_;
};

// What the presenter asks of the interactor, and what the interactor tells back (on the
// main queue, where the market centre is fed).
class JQTradingRecordInteractorInput {
public:
  virtual ~JQTradingRecordInteractorInput() = default;
  virtual void findTradingRecordListAtPageIndex(int32_t pageIndex, int32_t pageSize, int32_t orderStatus) = 0;
};
class JQTradingRecordInteractorOutput {
public:
  virtual ~JQTradingRecordInteractorOutput() = default;
  // models.page is the answer's pager, at the index that was asked.
  virtual void tradingRecordList(JQTradingRecordModles models) = 0;
  virtual void tradingRecordListFailed() = 0;
};

// What the presenter asks of the screen, on the main queue.
class JQTradingRecordInterface {
public:
  virtual ~JQTradingRecordInterface() = default;
  virtual void updateUIWhenFoundTradingRecordList(const JQPage& page) = 0;
  virtual void updateUIWhtenNoMoreData() = 0;
  // The page did not come: the records stay and a pull asks again.
  virtual void updateUIWhenTradingRecordListFailed() = 0;
};

// What the screen asks of its presenter.
class JQTradingRecordModuleInterface {
public:
  virtual ~JQTradingRecordModuleInterface() = default;
  virtual void refreshTradingRecordListWithOrderStatus(int32_t orderStatus) = 0;
  virtual void refreshTradingRecordList() = 0;
  virtual void loadMoreTradingRecordList() = 0;
  virtual int numberOfRowsInSection() const = 0;
  virtual const std::vector<JQTradingRecordModlesItem>& fatchDataSource() const = 0;
  virtual int32_t currentOrderStatus() const = 0;
  // Opens the order of row index over the screen.
  virtual void showOrderDetailFormViewController(kit::Screen& screen, int index) = 0;
};

class JQTradingRecordInteractor final : public JQInteractor<JQTradingRecordInteractorOutput, JQTradingRecordManager>,
                                        public JQTradingRecordInteractorInput {
public:
  void findTradingRecordListAtPageIndex(int32_t pageIndex, int32_t pageSize, int32_t orderStatus) override;
};

class JQTradingRecordWireframe;

class JQTradingRecordPresenter final : public JQPresenter<JQTradingRecordInterface, JQTradingRecordInteractorInput>,
                                       public JQTradingRecordModuleInterface,
                                       public JQTradingRecordInteractorOutput {
public:
  const JQPage& page() const { return page_; }
  void refreshTradingRecordListWithOrderStatus(int32_t orderStatus) override;
  // Page 1 of the status asked last.
  void refreshTradingRecordList() override;
  // The page after the last that came; nothing once the last has come.
  void loadMoreTradingRecordList() override;
  int numberOfRowsInSection() const override { return static_cast<int>(dataArray_.size()); }
  const std::vector<JQTradingRecordModlesItem>& fatchDataSource() const override { return dataArray_; }
  int32_t currentOrderStatus() const override { return currentOrderStatus_; }
  void showOrderDetailFormViewController(kit::Screen& screen, int index) override;
  // Page 1 replaces the records, a later page is appended.
  void tradingRecordList(JQTradingRecordModles models) override;
  void tradingRecordListFailed() override;
  std::weak_ptr<JQTradingRecordWireframe> tradingRecordWireframe;

private:
  void ask(int32_t pageIndex);
  int32_t currentOrderStatus_ = 3;
  JQPage page_ = JQPage::defaultPage();
  std::vector<JQTradingRecordModlesItem> dataArray_;
};

class JQTradingRecordController final : public JQAccountListController,
                                        public JQEventHandling<JQTradingRecordModuleInterface>,
                                        public JQTradingRecordInterface {
public:
  static const std::vector<std::string>& statusNames();
  explicit JQTradingRecordController(const nlohmann::json& = {}) {
    setTitle("交易记录");
  }
  const std::shared_ptr<JQDropDownMenu>& menu() const { return menu_; }
  // The presenter's records (none before the module is wired).
  const std::vector<JQTradingRecordModlesItem>& records() const;
  // The status the menu names.
  int orderStatus() const { return orderStatus_; }
  void chooseStatus(int entry);
  // The market centre polled new prices: the rows follow them.
  void stockPriceUpdated() { tableView_->reloadData(); }

  int numberOfRows(kit::TableView&, int) override;
  std::shared_ptr<kit::TableCell> cellForRow(kit::TableView&, kit::IndexPath path) override;
  void didSelectRow(kit::TableView&, kit::IndexPath path) override;

  void updateUIWhenFoundTradingRecordList(const JQPage& page) override { arrived(page); }
  void updateUIWhtenNoMoreData() override;
  void updateUIWhenTradingRecordListFailed() override { failed(); }

protected:
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  // Page 1 is the presenter's refresh with the status the menu names, any other its next page.
  void request(int32_t pageIndex) override;
  void clear() override {}
  bool isEmpty() const override { return records().empty(); }

private:
  std::shared_ptr<JQDropDownMenu> menu_;
  int orderStatus_ = 3;
  uint64_t priceObserver_ = 0;
};

class JQOrderDetailWireframe;
class JQObjectionWireframe;
class JQOrderDetailVO;
class JQDeclareRecordsWireframe;

class JQTradingRecordWireframe final : public std::enable_shared_from_this<JQTradingRecordWireframe> {
public:
  // Builds a new module each time, starting from all orders.
  void presenterStrockTraderRecordsInterfaceFormViewController(kit::Screen& from);
  // Opens the order's detail over the records screen.
  void presentOrderDetail(kit::Screen& from, const JQTradingRecordModlesItem& item);
  // The module shown last.
  std::shared_ptr<JQTradingRecordPresenter> tradingRecordPresenter;

private:
  std::shared_ptr<JQOrderDetailWireframe> orderDetailWf_;
};

struct JQDeclareRecordsModelsItem {
  int64_t objectionId = 0;
  std::string mainOrderNo, tradeType, objectionSubmitTime, objectionContent, replyTime, replyContent;
  bool answered = false;
  static JQDeclareRecordsModelsItem parse(const nlohmann::json& item);
};

// One objection: its order number, which price it questions, when it was raised, and a
// marker once the service has answered.
class JQDeclareRecordsCell final : public kit::TableCell {
public:
  static constexpr char kReuseIdentifier[] = "JQDeclareRecordsCell";
  JQDeclareRecordsCell();
  void setItem(const JQDeclareRecordsModelsItem& item);
  const JQDeclareRecordsModelsItem& item() const { return item_; }
  const std::shared_ptr<kit::Label>& orderNo() const { return orderNo_; }
  const std::shared_ptr<kit::Label>& point() const { return point_; }
  const std::shared_ptr<kit::Label>& time() const { return time_; }
  const std::shared_ptr<kit::Label>& answer() const { return answer_; }

protected:
  void layoutSubviews() override;

private:
  JQDeclareRecordsModelsItem item_;
  std::shared_ptr<kit::Label> orderNo_, point_, time_, answer_;
};

// One page of objections as it came.
struct JQDeclareRecordsModels {
  std::vector<JQDeclareRecordsModelsItem> items;
};

class JQDeclareRecordsManager final {
public:
  // GET "/objections" with {"pageIndex", "pageSize"}; the answer unchanged.
  void requestDeclareRecordsListWithPageIndex(int32_t pageIndex, int32_t pageSize, JQApiCallback completion);

private:
  JQApi api_;
};

// What the presenter asks of the interactor, and what the interactor tells back (on the
// API client's queue).
class JQDeclareRecordsInteractorInput {
public:
  virtual ~JQDeclareRecordsInteractorInput() = default;
  virtual void requestDeclareRecordListWithPageIndex(int32_t pageIndex, int32_t pageSize) = 0;
};
class JQDeclareRecordsInteractorOutput {
public:
  virtual ~JQDeclareRecordsInteractorOutput() = default;
  // page: the answer's pager, at the index that was asked.
  virtual void loadDeclareRecordsListWithModels(JQDeclareRecordsModels models, const JQPage& page) = 0;
  virtual void loadDeclareRecordsListFailed() = 0;
};

// What the presenter asks of the screen, on the main queue.
class JQDeclareRecordsInterface {
public:
  virtual ~JQDeclareRecordsInterface() = default;
  virtual void updateUIWhenDeclareRecordsLoaded(const JQPage& page) = 0;
  virtual void updateUIWhenNothingLoaded() = 0;
  virtual void updateUIWhenSomethingLoaded() = 0;
  virtual void updateUIWhenNoMoreDeclareRecords() = 0;
  // The page did not come: the records stay and a pull asks again.
  virtual void updateUIWhenDeclareRecordsLoadFailed() = 0;
};

// What the screen asks of its presenter.
class JQDeclareRecordsModuleInterface {
public:
  virtual ~JQDeclareRecordsModuleInterface() = default;
  virtual void loadDeclareRecordeListAtFristPage() = 0;
  virtual void loadMoreDeclareRecordeList() = 0;
  virtual const std::vector<JQDeclareRecordsModelsItem>& fetchDataSource() const = 0;
  virtual void showUserDeclareDetailAtIndex(int index) = 0;
};

class JQDeclareRecordsInteractor final : public JQInteractor<JQDeclareRecordsInteractorOutput, JQDeclareRecordsManager>,
                                         public JQDeclareRecordsInteractorInput {
public:
  void requestDeclareRecordListWithPageIndex(int32_t pageIndex, int32_t pageSize) override;
};

class JQDeclareRecordsPresenter final : public JQPresenter<JQDeclareRecordsInterface, JQDeclareRecordsInteractorInput>,
                                        public JQDeclareRecordsModuleInterface,
                                        public JQDeclareRecordsInteractorOutput,
                                        public std::enable_shared_from_this<JQDeclareRecordsPresenter> {
public:
  const JQPage& page() const { return page_; }
  void loadDeclareRecordeListAtFristPage() override;
  // The page after the last that came; nothing once the last has come.
  void loadMoreDeclareRecordeList() override;
  const std::vector<JQDeclareRecordsModelsItem>& fetchDataSource() const override { return declareRecords_; }
  // Opens the objection of row index, the buy's or the sale's by its side.
  void showUserDeclareDetailAtIndex(int index) override;
  // Applied on the main queue, where the table reads the records.
  void loadDeclareRecordsListWithModels(JQDeclareRecordsModels models, const JQPage& page) override;
  void loadDeclareRecordsListFailed() override;
  std::weak_ptr<JQDeclareRecordsWireframe> declareWireframe;

private:
  void ask(int32_t pageIndex);
  JQPage page_ = JQPage::defaultPage();
  std::vector<JQDeclareRecordsModelsItem> declareRecords_;
};

class JQDeclareRecordsController final : public JQAccountListController,
                                         public JQEventHandling<JQDeclareRecordsModuleInterface>,
                                         public JQDeclareRecordsInterface {
public:
  explicit JQDeclareRecordsController(const nlohmann::json& = {}) {
    setTitle("申报记录");
  }
  // The presenter's records (none before the module is wired).
  const std::vector<JQDeclareRecordsModelsItem>& declareRecords() const;

  int numberOfRows(kit::TableView&, int) override { return static_cast<int>(declareRecords().size()); }
  std::shared_ptr<kit::TableCell> cellForRow(kit::TableView&, kit::IndexPath path) override;
  double heightForRow(kit::TableView&, kit::IndexPath) override { return 100; }
  void didSelectRow(kit::TableView&, kit::IndexPath path) override;

  void updateUIWhenDeclareRecordsLoaded(const JQPage& page) override { arrived(page); }
  // The footer goes with a list that has no records at all.
  void updateUIWhenNothingLoaded() override { tableView_->setLoadMoreFooter(nullptr); }
  void updateUIWhenSomethingLoaded() override {}
  void updateUIWhenNoMoreDeclareRecords() override;
  void updateUIWhenDeclareRecordsLoadFailed() override { failed(); }

protected:
  void viewDidLoad() override;
  // Page 1 is the presenter's first page, any other its next page.
  void request(int32_t pageIndex) override;
  void clear() override {}
  bool isEmpty() const override { return declareRecords().empty(); }
  // The footer comes with the first records; a list that has none at all loses it.
  FooterAfterPage footerAfter(const JQPage& page) const override {
    if (!declareRecords().empty()) return FooterAfterPage::Keep;
    return page.totalCount == 0 ? FooterAfterPage::Remove : FooterAfterPage::AsItIs;
  }
};

class JQDeclareRecordsWireframe final : public std::enable_shared_from_this<JQDeclareRecordsWireframe> {
public:
  // Builds a new module each time: the list starts empty.
  void presentDeclareRecordsInterfaceFormViewController(kit::Screen& from);
  // Opens the objection on the records screen.
  void presentDeclareRecordsDetailWithStockOrder(std::shared_ptr<JQOrderDetailVO> vo);

private:
  std::weak_ptr<JQDeclareRecordsController> declareRecordsVC_;
  std::shared_ptr<JQObjectionWireframe> objectionWireframe_;
};

}  // namespace stock
