/*
 * Shows the merchants of one collection kind as a radio list and turns the chosen one into a
 * collection order. viewDidLoad builds the table and asks for the merchants; the reply fills
 * tableViewList_, which the table callbacks read together with selectedIndex_. nextStep checks
 * merchant and amount, keeps the order in order_ and sends it. The order's reply is merged with
 * that kept order and handed to the confirmation screen, so dic_ and orderAmount_ must be set
 * before these steps run.
 */
#include "tarnwel/payment/TWLCollectionAddReasonViewController.h"

#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/TableCell.h"
#include "kit/ui/UiContext.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/common/TWLToast.h"
#include "tarnwel/controls/TWLPaymentOutcome.h"
#include "tarnwel/controls/TWLCompletionButton.h"
#include "tarnwel/models/TWLCollectionMerchants.h"
#include "tarnwel/models/TWLReplyRows.h"
#include "tarnwel/payment/TWLCollectionOrderViewController.h"

namespace tarnwel {

namespace {

constexpr double kLabelX = 59;
constexpr double kLabelWidth = 288;
constexpr const char* kBadAmountMessage = "收款金额无效";

// A missing key reads as empty text, so an opener that leaves out an entry causes no failure here.
std::string valueOf(const Dictionary& dictionary, const char* key) {
  auto it = dictionary.find(key);
  return it == dictionary.end() ? std::string() : it->second;
}

}  // namespace

TWLCollectionAddReasonViewController::TWLCollectionAddReasonViewController() {
  setModuleName("Collection");
  setTitleText("添加收款商户");
}

void TWLCollectionAddReasonViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  const kit::Size screen = kit::UiContext::current().profile().size;
  const double w = screen.width, h = screen.height;
  const bool small = TWLCommon::screenIsIphone4();
  // Set before the table is built, because the table's height, the row height and the cells are
  // all worked out from it.
  cellHeight_ = small ? 43 : 48;
  view()->setBackgroundColor(kit::Color::rgb(240, 240, 240));

  // Room for four rows, each with its half-point rule: 4 * 48.5 = 194 points, or 174 on the small
  // screen.
  tableView_ = kit::TableView::make({0, small ? 84 : 112.5, w, 4 * (cellHeight_ + 0.5)});
  tableView_->setSeparatorStyle(kit::SeparatorStyle::None);
  auto footer = kit::View::make();
  footer->setBackgroundColor(kit::Color::clear());
  tableView_->setTableFooterView(footer);
  tableView_->setRowHeight(cellHeight_ + 0.5);
  tableView_->setDataSource(weakAs<kit::TableDataSource>());
  tableView_->setDelegate(weakAs<kit::TableDelegate>());
  view()->addSubview(tableView_);

  nextStepButton_ = TWLCompletionButton::make();
  nextStepButton_->setFrame({(w - 291) / 2, h - 150, 291, 43});
  nextStepButton_->setTitle("下一步");
  auto weak = weakAs<TWLCollectionAddReasonViewController>();
  nextStepButton_->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->nextStep();
  };
  view()->addSubview(nextStepButton_);

  showWaitView(kWaitTitle);
  interface().fetchCollecMerchantInfoList(valueOf(dic_, "merchantType"));
}

// Calls TWLInterfaceViewController's version by name and so passes over the one of
// TWLBaseViewController. The table is still null if the view has not been loaded.
void TWLCollectionAddReasonViewController::viewWillAppear(bool animated) {
  TWLInterfaceViewController::viewWillAppear(animated);
  if (tableView_) tableView_->reloadData();
}

std::shared_ptr<kit::TableCell> TWLCollectionAddReasonViewController::cellForRow(kit::TableView& table,
                                                                                 kit::IndexPath path) {
  auto cell = kit::TableCell::make();
  cell->contentView()->setBackgroundColor(kit::Color::clear());
  // The sign is tested before the cast, since a negative row would turn into a huge size_t. A row
  // outside the list gets an empty cell.
  if (path.row < 0 || static_cast<size_t>(path.row) >= tableViewList_.size()) return cell;
  const size_t row = static_cast<size_t>(path.row);
  const size_t count = tableViewList_.size();

  auto radio = kit::ImageView::make({14, (cellHeight_ - 18) / 2, 18.5, 18},
                                    row == selectedIndex_ ? "collection_type_selected" : "collection_type");
  cell->contentView()->addSubview(radio);

  auto label = kit::Label::make({kLabelX, 0, kLabelWidth, cellHeight_}, collectionMerchantName(tableViewList_[row]));
  label->setFont(kit::Font::system(17));
  label->setTextColor(kit::Color::rgb(85, 85, 85));
  cell->contentView()->addSubview(label);

  // The last two rows' rules run to the table's edge; a single row keeps the short one.
  const bool wide = count > 1 && row + 2 >= count;
  auto rule = kit::View::make({kLabelX, cellHeight_, wide ? table.frame().width() : kLabelWidth, 0.5});
  rule->setBackgroundColor(kit::Color::white(0.5));
  cell->contentView()->addSubview(rule);
  return cell;
}

void TWLCollectionAddReasonViewController::didSelectRow(kit::TableView& table, kit::IndexPath path) {
  if (path.row < 0 || static_cast<size_t>(path.row) >= tableViewList_.size()) return;
  selectedIndex_ = static_cast<size_t>(path.row);
  // The whole table is redrawn, because the row that loses the mark changes as well as the one
  // that gains it.
  table.reloadData();
}

void TWLCollectionAddReasonViewController::nextStep() {
  // Also catches the empty list, where selectedIndex_ is 0 and so is the size.
  if (selectedIndex_ >= tableViewList_.size()) {
    showToast(kNoMerchantMessage);
    return;
  }
  // Checked before the wait view goes up, so an amount that cannot be turned into fen shows a
  // toast and sends nothing.
  std::optional<int64_t> fen = collectionAmountFen(orderAmount_);
  if (!fen) {
    showToast(kBadAmountMessage);
    return;
  }
  showWaitView(kWaitTitle);
  // An em dash joins the kind and the merchant.
  const std::string remark =
      valueOf(dic_, "merchantValue") + "\xE2\x80\x94" + collectionMerchantName(tableViewList_[selectedIndex_]);
  // Kept as a member because the reply handler needs it to build the confirmed order.
  order_ = collectionOrder(dic_, *fen, remark);
  interface().requestOrder(collectionOrderFields(*order_));
}

void TWLCollectionAddReasonViewController::twlNetworkResponse(const XRURLResponse& reply,
                                                              const std::string& purpose) {
  if (purpose == "GetMerchantInfo") {
    if (!respOK()) {
      showToast(respDesc());
      return;
    }
    auto rows = resultBeanRows(reply.value("data"));
    if (!rows) return;  // not a list: the one shown stays
    tableViewList_ = std::move(*rows);
    // A shorter list can leave the choice past its end: with index 4 and three new rows it goes
    // back to the first. An index that still fits is kept, even if another merchant now stands
    // there.
    if (selectedIndex_ >= tableViewList_.size()) selectedIndex_ = 0;
    if (tableView_) tableView_->reloadData();
  } else if (purpose == "RequestOrder") {
    // order_ is dereferenced below, so a reply without a kept order takes the failure path. A lost
    // reply gets its own text instead of the failure message, as it does not tell whether the
    // order was made.
    if (!respOK() || !order_) {
      showToast(twlReplyLost(reply) ? std::string(kTWLOrderUnknownText) : "生成订单失败！" + respDesc());
      return;
    }
    auto confirmation = std::make_shared<TWLCollectionOrderViewController>();
    confirmation->setRequestOrder(collectionOrderFromReply(reply.response, *order_));
    // Outside a navigation stack the confirmation is simply dropped.
    if (auto stack = navigationStack()) stack->push(confirmation, false);
  }
}

}  // namespace tarnwel
