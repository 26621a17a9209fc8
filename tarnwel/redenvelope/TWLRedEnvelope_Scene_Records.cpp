/*
 * Implements the two paged lists of red-envelope records, received and sent, on a shared base
 * class. The first appearance asks the pager for a page, and the pager calls back into the
 * constructor's closure to send the request. twlNetworkResponse parses the reply, turns records
 * into rows through rowOf and passes them to appendRows, which updates contentArray_ and redraws
 * the table. Building the cell of the last row asks for the next page. The subclasses supply the
 * row conversion, the texts and the detail screen; the sent list also keeps all its rows apart
 * from those shown, so that its tabs can filter them.
 */
#include "tarnwel/redenvelope/TWLRedEnvelope_Scene_Records.h"

#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/UiContext.h"
#include "tarnwel/common/TWLToast.h"
#include "tarnwel/redenvelope/TWLRedEnvelope_Scene_RecordDetail.h"
#include "tarnwel/screen/TWLUserPages.h"
#include "tarnwel/service/XRURLResponse.h"

namespace tarnwel {

namespace {

constexpr kit::Color kRlsDarkGrey = kit::Color::white(1.0 / 3);
constexpr kit::Color kRlsAmountRed = kit::Color::rgb(231, 96, 74);
constexpr kit::Color kRlsDateGrey = kit::Color::rgb(170, 170, 170);
constexpr kit::Color kRlsLine = kit::Color::rgb(200, 199, 204);
constexpr kit::Color kRlsTabTitle = kit::Color::rgb(83, 96, 115);

std::shared_ptr<kit::Label> rlsLabel(kit::Rect frame, const std::string& text, double size, kit::Color color,
                                     bool right = false) {
  auto label = kit::Label::make(frame, text);
  label->setFont(kit::Font::system(size));
  label->setTextColor(color);
  if (right) label->setTextAlignment(kit::TextAlignment::Right);
  return label;
}

}  // namespace

// ---- Both lists.

TWLRedEnvelopeRecordList::TWLRedEnvelopeRecordList(std::string code, std::string title)
    : code_(std::move(code)), pager_([this](int offset) {
        // Runs when the pager asks for a page, not during construction. code_ has three jobs: it
        // selects the request, travels as the "application" field and is the purpose that replies
        // are matched against. A code other than "GetRedPackRecordIn" selects the sent records.
        showWaitView();
        const Fields fields{{"application", code_}, {"offset", std::to_string(offset)}};
        return code_ == "GetRedPackRecordIn" ? interface().getRedPackRecordIn(fields)
                                             : interface().getRedPackRecordOut(fields);
      }) {
  setModuleName("Service");
  setTitleText(std::move(title));
}

void TWLRedEnvelopeRecordList::viewDidLoad() {
  TWLBottomMenuBaseViewController::viewDidLoad();
  if (bottomMenuView()) bottomMenuView()->setHidden(true);
  const kit::Size screen = kit::UiContext::current().profile().size;
  view()->setBackgroundColor(kit::Color::white());
  list_ = kit::TableView::make({0, 64, 320, screen.height - 64});
  list_->setBackgroundColor(kit::Color::white());
  list_->setClipsToBounds(true);
  list_->setDataSource(weakAs<kit::TableDataSource>());
  list_->setDelegate(weakAs<kit::TableDelegate>());
  // Hidden until showRows runs with the first rows, so an empty or failed first page leaves a
  // plain white screen rather than an empty table.
  list_->setHidden(true);
  view()->addSubview(list_);
}

void TWLRedEnvelopeRecordList::viewDidAppear(bool animated) {
  TWLBottomMenuBaseViewController::viewDidAppear(animated);
  // Coming back from a detail screen also lands here; the flag keeps that from requesting another
  // page.
  if (!isfirst_) return;
  isfirst_ = false;
  addMore();
}

// loadedRows is virtual: the sent list counts all its rows, not the filtered ones on screen, so
// the offset stays right on either tab.
void TWLRedEnvelopeRecordList::addMore() { pager_.requestNext(loadedRows()); }

void TWLRedEnvelopeRecordList::backToParent() {
  if (auto stack = navigationStack())
    stack->dismiss(true);
  else
    dismiss(true);
}

void TWLRedEnvelopeRecordList::twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) {
  hideWaitView();
  if (purpose != code_) return;
  // A reply with no page request running is a stale one: its rows are here already.
  if (!pager_.replyArrived()) return;
  // Checked after replyArrived, so the pager has been told of the reply even when it reports a
  // failure.
  if (!respOK()) {
    showToast(respDesc());
    return;
  }
  const std::string data = reply.value("data");
  if (data.empty()) return;
  TWLRedEnvelopeRecordPage page = twlRedEnvelopeRecordPage(data);
  // Comes before the check for empty records, because a last page without rows must still end the
  // paging.
  if (page.isLast) pager_.setLast();
  if (page.records.empty()) return;
  std::vector<TWLRedEnvelopeRow> rows;
  rows.reserve(page.records.size());
  for (const auto& record : page.records) rows.push_back(rowOf(record));
  appendRows(std::move(rows));
}

// Called by appendRows once contentArray_ is up to date, as the reload reads the row count and the
// cells from it.
void TWLRedEnvelopeRecordList::showRows() {
  if (!list_) return;
  list_->setHidden(false);
  list_->reloadData();
}

std::shared_ptr<kit::TableCell> TWLRedEnvelopeRecordList::cellForRow(kit::TableView&, kit::IndexPath path) {
  auto cell = kit::TableCell::make();
  // A path beyond the rows gives an empty cell and, by returning here, never triggers paging.
  if (path.row < 0 || static_cast<size_t>(path.row) >= contentArray_.size()) return cell;
  cell->setSelectionStyle(kit::SelectionStyle::Gray);
  cell->setBackgroundColor(kit::Color::white());
  const TWLRedEnvelopeListTexts texts = textsOf(contentArray_[static_cast<size_t>(path.row)]);
  const auto& content = cell->contentView();
  const bool received = code_ == "GetRedPackRecordIn";
  if (!texts.title.empty())
    content->addSubview(rlsLabel({15, 5, received ? 210.0 : 200.0, 25}, texts.title, 14, kRlsDarkGrey));
  // The received list has a narrower amount column, 227 to 307, and a title that ends at 225; in
  // the sent list the amount runs from 200 to 305.
  const kit::Rect amountFrame = received ? kit::Rect{227, 5, 320 - 240, 25} : kit::Rect{200, 5, 105, 25};
  content->addSubview(rlsLabel(amountFrame, texts.amount, 16, kRlsAmountRed, true));
  if (!texts.date.empty()) {
    content->addSubview(kit::ImageView::make({15, 36, 13, 13}, "transaction_date"));
    content->addSubview(rlsLabel({33, 28, 150, 30}, texts.date, 14, kRlsDateGrey));
  }
  if (!texts.status.empty()) content->addSubview(rlsLabel({200, 28, 105, 30}, texts.status, 14, kRlsDarkGrey, true));
  // The last row built: the next page follows (once; see TWLPagedList).
  if (static_cast<size_t>(path.row) + 1 == contentArray_.size()) {
    // With 20 rows shown this is reached at row 19. The pager gets a function instead of a number,
    // so the count is read when it is called and covers rows added in between. The weak pointer
    // lets the screen go away first, in which case the count is 0.
    auto weak = weakAs<TWLRedEnvelopeRecordList>();
    pager_.lastRowShown([weak] {
      auto self = weak.lock();
      return self ? self->loadedRows() : 0;
    });
  }
  return cell;
}

void TWLRedEnvelopeRecordList::didSelectRow(kit::TableView& table, kit::IndexPath path) {
  table.deselectRow(path, true);
  if (path.row < 0 || static_cast<size_t>(path.row) >= contentArray_.size()) return;
  auto detail = detailFor(contentArray_[static_cast<size_t>(path.row)]);
  // detailFor returns null for a type it does not know; the tap then just deselects the row.
  if (!detail) return;
  if (auto stack = navigationStack()) stack->push(detail, true);
}

// ---- Received.

TWLRedEnvelope_Scene_Receive::TWLRedEnvelope_Scene_Receive()
    : TWLRedEnvelopeRecordList("GetRedPackRecordIn", "收到的红包") {}

TWLRedEnvelopeRow TWLRedEnvelope_Scene_Receive::rowOf(const nlohmann::json& record) {
  // The user's own customer id goes along with the record, which the sent list does not need.
  return twlRedEnvelopeReceivedRow(record, userInfoValue("customerId"));
}

void TWLRedEnvelope_Scene_Receive::appendRows(std::vector<TWLRedEnvelopeRow> rows) {
  // Here the rows shown are also all the rows loaded, so the base class's loadedRows can count
  // contentArray_.
  for (auto& row : rows) contentArray_.push_back(std::move(row));
  showRows();
}

TWLRedEnvelopeListTexts TWLRedEnvelope_Scene_Receive::textsOf(const TWLRedEnvelopeRow& row) const {
  return twlRedEnvelopeReceivedTexts(row);
}

std::shared_ptr<kit::Screen> TWLRedEnvelope_Scene_Receive::detailFor(const TWLRedEnvelopeRow& row) const {
  const std::string type = row.value("type", "");
  std::shared_ptr<TWLRedEnvelopeRecordDetail> detail;
  if (type == "00")
    detail = std::make_shared<TWLRedEnvelope_Scene_ReceiveNormalDetail>();
  else if (type == "01")
    detail = std::make_shared<TWLRedEnvelope_Scene_ReceiveLuckyDetail>();
  // Must happen before the screen is pushed, because the detail builds its content once, on its
  // first appearance. Type "00" opens the normal layout and "01" the lucky one.
  if (detail) detail->setPackageData(row);
  return detail;
}

// ---- Sent.

TWLRedEnvelope_Scene_Send::TWLRedEnvelope_Scene_Send() : TWLRedEnvelopeRecordList("GetRedPackRecordOut", "我发的红包") {}

TWLRedEnvelopeRow TWLRedEnvelope_Scene_Send::rowOf(const nlohmann::json& record) {
  return twlRedEnvelopeSentRow(record);
}

void TWLRedEnvelope_Scene_Send::appendRows(std::vector<TWLRedEnvelopeRow> rows) {
  for (auto& row : rows) allArray_.push_back(std::move(row));
  // The unfinished tab follows every page, whichever tab shows when the page arrives.
  unfinishedArray_ = twlRedEnvelopeUnfinished(allArray_);
  // contentArray_ is a copy, so it has to be refreshed after each page. If 40 rows are loaded and
  // 5 of them are unfinished, the second tab shows 5 while the next offset is still 40.
  contentArray_ = showsUnfinished_ ? unfinishedArray_ : allArray_;
  showRows();
}

TWLRedEnvelopeListTexts TWLRedEnvelope_Scene_Send::textsOf(const TWLRedEnvelopeRow& row) const {
  return twlRedEnvelopeSentTexts(row);
}

std::shared_ptr<kit::Screen> TWLRedEnvelope_Scene_Send::detailFor(const TWLRedEnvelopeRow& row) const {
  const std::string type = row.value("type", "");
  std::shared_ptr<TWLRedEnvelopeRecordDetail> detail;
  if (type == "00")
    detail = std::make_shared<TWLRedEnvelope_Scene_SendNormalDetail>();
  else if (type == "01")
    detail = std::make_shared<TWLRedEnvelope_Scene_SendLuckyDetail>();
  if (detail) detail->setPackageData(row);
  return detail;
}

// Records the choice even when the buttons do not exist yet; viewForHeader calls this again after
// creating them. With unfinished true, the left button is enabled and the right one disabled.
void TWLRedEnvelope_Scene_Send::selectTab(bool unfinished) {
  showsUnfinished_ = unfinished;
  // A tab is selected while its button is disabled.
  if (leftBt_) leftBt_->setEnabled(unfinished);
  if (rightBt_) rightBt_->setEnabled(!unfinished);
}

void TWLRedEnvelope_Scene_Send::topClicked(bool unfinished) {
  selectTab(unfinished);
  if (!unfinished) {
    // Nothing is loaded yet, so contentArray_ is empty as well and needs no reload. The tab itself
    // has already switched.
    if (allArray_.empty()) return;
    contentArray_ = allArray_;
  } else {
    contentArray_ = unfinishedArray_;
  }
  if (list()) list()->reloadData();
}

// A new header view is made on each call, but the two tab buttons are created once and added to it
// again, so they keep their state across reloads.
std::shared_ptr<kit::View> TWLRedEnvelope_Scene_Send::viewForHeader(kit::TableView&, int) {
  const double width = 320;
  auto header = kit::View::make({0, 0, width, kHeaderHeight});
  header->setBackgroundColor(kit::Color::white());
  auto line = kit::View::make({0, 59.5, width, 0.5});
  line->setBackgroundColor(kRlsLine);
  header->addSubview(line);
  if (!leftBt_) {
    auto weak = weakAs<TWLRedEnvelope_Scene_Send>();
    // Gives 140 points per button: the first spans 20 to 160, and the second starts one point
    // earlier, at 159, so the two overlap by that point.
    const double buttonWidth = width / 2 - 20;
    const struct {
      const char* title;
      const char* image;
      bool unfinished;
    } tabs[] = {{"全部", "redenvelope_list_send_classify1", false},
                {"未领完", "redenvelope_list_send_classify2", true}};
    double x = 20;
    for (const auto& tab : tabs) {
      auto button = kit::Button::make({x, 14, buttonWidth, 32});
      button->setTitle(tab.title);
      button->titleLabel()->setFont(kit::Font::system(16));
      button->setBackgroundImage(kit::ImageRef(tab.image));
      // The disabled state carries the selected look, with the "_a" image and a white title,
      // because selectTab disables the button of the current tab.
      button->setBackgroundImage(kit::ImageRef(std::string(tab.image) + "_a"), kit::ControlState::Disabled);
      button->setTitleColor(kRlsTabTitle);
      button->setTitleColor(kit::Color::white(), kit::ControlState::Disabled);
      // Copied to a local so that the closure holds the value itself and does not depend on the
      // tabs array, which ends with this call.
      const bool unfinished = tab.unfinished;
      button->onTap = [weak, unfinished](kit::Button&) {
        if (auto self = weak.lock()) self->topClicked(unfinished);
      };
      (unfinished ? rightBt_ : leftBt_) = button;
      x = button->frame().maxX() - 1;
    }
    selectTab(showsUnfinished_);
  }
  header->addSubview(leftBt_);
  header->addSubview(rightBt_);
  return header;
}

}  // namespace tarnwel
