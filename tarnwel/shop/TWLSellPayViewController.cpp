/*
 * Shows the goods being checked out as table rows above a panel with the number of pieces, the
 * total and the pay button. The checkout object holds the state; a tap in a cell reports its row
 * index, the checkout changes, and productChanged redraws the figures, the button, the panel's
 * place and the table from it. The pay button sends the order request, and a successful reply
 * opens the confirmation screen with the order. The wording sent as the remark is kept between
 * request and reply.
 */
#include "tarnwel/shop/TWLSellPayViewController.h"

#include "kit/ui/Gesture.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/TextSize.h"
#include "kit/ui/UiContext.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/common/TWLToast.h"
#include "tarnwel/controls/TWLPaymentOutcome.h"
#include "tarnwel/controls/TWLCompletionButton.h"
#include "tarnwel/models/TWLModelOrder.h"
#include "tarnwel/service/Fields.h"
#include "tarnwel/service/XRURLResponse.h"
#include "tarnwel/shop/TWLSellOrderViewController.h"

namespace tarnwel {

namespace {

constexpr kit::Color kSpvGrey = kit::Color::rgb(200, 200, 200);
// The goods' name and article number, and the quantity signs.
constexpr kit::Color kSpvNameGrey = kit::Color::white(0.5);

std::shared_ptr<kit::Label> spvLabel(kit::Rect frame, double size, kit::Color colour = kit::Color::black()) {
  auto label = kit::Label::make(frame);
  label->setFont(kit::Font::named("ArialMT", size));
  label->setTextColor(colour);
  label->setBackgroundColor(kit::Color::clear());
  return label;
}

// Takes the address of the callback, not a copy, because the cell builds its views before
// cellForRow assigns the callbacks; the tap reads whatever is there at that moment. The callback
// must therefore stay at the same address as long as the view can be tapped.
std::shared_ptr<kit::ImageView> spvTappable(kit::Rect frame, kit::ImageRef image, std::function<void()>* action) {
  auto view = kit::ImageView::make(frame, std::move(image));
  view->setContentMode(kit::ContentMode::Center);
  view->setUserInteractionEnabled(true);
  // The action is the cell's member: the recogniser lives in the cell's view.
  view->addGestureRecognizer(kit::TapGesture::make([action](kit::TapGesture&) {
    // Calling an empty std::function throws, so a tap on a cell without callbacks does nothing.
    if (*action) (*action)();
  }));
  return view;
}

}  // namespace

TWLSellPayCell::TWLSellPayCell() : kit::TableCell(kit::CellStyle::Default, "HistoryCell") {
  setSelectionStyle(kit::SelectionStyle::None);
  setBackgroundColor(kit::Color::white());
  const double w = kit::UiContext::current().profile().size.width;
  const auto& content = contentView();
  mark_ = spvTappable({3, 20, 30, 30}, "sell_product_unselected", &onSelect);
  content->addSubview(mark_);
  picture_ = kit::ImageView::make({35, 5, 70, 70});
  picture_->setBackgroundColor(kit::Color::white());
  picture_->setBorderColor(kSpvGrey);
  picture_->setBorderWidth(0.5);
  picture_->setContentMode(kit::ContentMode::AspectFit);
  content->addSubview(picture_);
  name_ = spvLabel({110, 8, 180, 25}, 14, kSpvNameGrey);
  content->addSubview(name_);
  article_ = spvLabel({110, 33, 180, 25}, 14, kSpvNameGrey);
  content->addSubview(article_);
  // The minus mark, the quantity, the plus mark and the price are all centred on y 67. The first
  // three are centred 30 points apart, at x 122.5, 152.5 and 182.5, so moving one means moving its
  // neighbours.
  minus_ = spvTappable({110, 67 - 12.5, 25, 25}, kit::ImageRef("sell_minus").tinted(kSpvNameGrey), &onMinus);
  content->addSubview(minus_);
  quantity_ = kit::Label::make({122.5 + 30 - 14, 67 - 9, 28, 18});
  quantity_->setFont(kit::Font::named("ArialMT", 13.5));
  quantity_->setTextColor(kit::Color::white());
  quantity_->setBackgroundColor(kit::Color::rgb(100, 192, 252));
  quantity_->setTextAlignment(kit::TextAlignment::Center);
  quantity_->setCornerRadius(2.5);
  content->addSubview(quantity_);
  plus_ = spvTappable({110 + 60, 67 - 12.5, 25, 25}, kit::ImageRef("sell_plus").tinted(kSpvNameGrey), &onPlus);
  content->addSubview(plus_);
  price_ = spvLabel({w - 15 - 80, 67 - 10, 80, 20}, 14);
  price_->setTextAlignment(kit::TextAlignment::Right);
  content->addSubview(price_);
  line_ = kit::View::make({15, 88.5, w - 15, 0.5});
  line_->setBackgroundColor(kSpvGrey);
  content->addSubview(line_);
}

TWLSellPayViewController::TWLSellPayViewController() {
  setModuleName("Sell");
  setTitleText("结账");
}

void TWLSellPayViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  const kit::Size screen = kit::UiContext::current().profile().size;
  view()->setBackgroundColor(kit::Color::rgb(240, 240, 240));
  // Whole rows above a panel that always fits on the screen.
  const int available = std::max(1, static_cast<int>((screen.height - 64 - 138) / TWLSellPayCell::kHeight));
  // The table gets the height of the rows that fit between the 64 points above and the 138 kept
  // below, cut to whole rows and never fewer than one. A screen 480 high leaves 278 points to
  // divide by the row height.
  tableView_ = kit::TableView::make({0, 64, screen.width, available * TWLSellPayCell::kHeight});
  tableView_->setSeparatorStyle(kit::SeparatorStyle::None);
  tableView_->setBackgroundColor(kit::Color::rgb(240, 240, 240));
  tableView_->setTableFooterView(kit::View::make());
  tableView_->setDataSource(weakAs<kit::TableDataSource>());
  tableView_->setDelegate(weakAs<kit::TableDelegate>());
  view()->addSubview(tableView_);

  // The height is the sum of the parts below: 45 for the bar with its two hairlines, a gap of 25.5
  // and the button's 43. The y of 0 is provisional; layoutPanel sets the real one.
  contentView_ = kit::View::make({0, 0, screen.width, 113.5});
  auto hairline = [&](double y) {
    auto line = kit::View::make({0, y, screen.width, 0.5});
    line->setBackgroundColor(kSpvGrey);
    contentView_->addSubview(line);
  };
  hairline(0);
  auto bar = kit::View::make({0, 0.5, screen.width, 44});
  bar->setBackgroundColor(kit::Color::white());
  contentView_->addSubview(bar);
  // Each figure and its caption are sized to their words and laid out by productChanged.
  quantityTitleLabel_ = spvLabel({}, 16);
  quantityTitleLabel_->setText("数量：");
  bar->addSubview(quantityTitleLabel_);
  quantityLabel_ = spvLabel({}, 16);
  bar->addSubview(quantityLabel_);
  totalTitleLabel_ = spvLabel({}, 16);
  totalTitleLabel_->setText("合计：");
  bar->addSubview(totalTitleLabel_);
  totalLabel_ = spvLabel({}, 16, kit::Color::rgb(255, 0, 0));
  bar->addSubview(totalLabel_);
  hairline(44.5);
  nextStepButton_ = TWLCompletionButton::make();
  nextStepButton_->setTitle("确认支付");
  // Centred across the screen: at a width of 320 it leaves 14.5 points on either side.
  nextStepButton_->setFrame({(screen.width - 291) / 2, 45 + 25.5, 291, 43});
  auto weak = weakAs<TWLSellPayViewController>();
  nextStepButton_->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->nextStep();
  };
  contentView_->addSubview(nextStepButton_);
  view()->addSubview(contentView_);
  // Needs every label, the button, the panel and the table, so it runs once all of them exist.
  productChanged();
}

void TWLSellPayViewController::layoutPanel() {
  // Directly under the last row; with five rows or more (the table scrolls, or is about to)
  // one point above the table's lower edge. A table too short for the rows keeps the panel
  // at its lower edge, on the screen.
  const int shown = static_cast<int>(tableView_->frame().height() / TWLSellPayCell::kHeight);
  const int rows = static_cast<int>(checkout_.rows().size());
  kit::Rect frame = contentView_->frame();
  // With three rows in a table that shows four, the panel sits at 64 plus three row heights; with
  // four rows in a table that shows three, the smaller number wins and it sits at the table's
  // edge. An empty checkout puts it at 64.
  frame.origin.y = rows >= 5 ? tableView_->frame().maxY() - 1 : 64 + std::min(rows, shown) * TWLSellPayCell::kHeight;
  contentView_->setFrame(frame);
}

// Measures the words as they stand, so the texts must be set first. The quantity pair runs
// rightwards from 15; the total pair is placed from the right edge back, figure first, then its
// caption. In a panel 320 wide, a total 60 wide starts at 245 and a caption 48 wide at 197.
void TWLSellPayViewController::layoutFigures() {
  auto widthOf = [](const kit::Label& label) { return kit::textWidth(label.text(), label.font()); };
  const double quantityTitle = widthOf(*quantityTitleLabel_);
  quantityTitleLabel_->setFrame({15, 0, quantityTitle, 44});
  quantityLabel_->setFrame({15 + quantityTitle, 0, widthOf(*quantityLabel_), 44});
  const double total = widthOf(*totalLabel_);
  const double totalX = contentView_->frame().width() - 15 - total;
  totalLabel_->setFrame({totalX, 0, total, 44});
  const double totalTitle = widthOf(*totalTitleLabel_);
  totalTitleLabel_->setFrame({totalX - totalTitle, 0, totalTitle, 44});
}

// The one place that brings the screen in line with the checkout; whatever changes the checkout
// has to call it afterwards.
void TWLSellPayViewController::productChanged() {
  quantityLabel_->setText(std::to_string(checkout_.pieces()));
  totalLabel_->setText("¥" + twlShopYuan(checkout_.totalFen()));
  layoutFigures();
  // Only the colours follow this: an incomplete checkout gives the same grey for both states, so a
  // press shows nothing. The button still receives taps, which is why nextStep asks again.
  const bool active = checkout_.completed();
  const kit::Color normal = active ? kit::Color::rgb(144, 100, 207) : kit::Color::rgb(190, 190, 190);
  const kit::Color pressed = active ? kit::Color::rgb(131, 88, 193) : kit::Color::rgb(190, 190, 190);
  nextStepButton_->setBackgroundImage(kit::ImageRef(TWLCommon::imageWithColor(normal), ""));
  nextStepButton_->setBackgroundImage(kit::ImageRef(TWLCommon::imageWithColor(pressed), ""),
                                      kit::ControlState::Highlighted);
  layoutPanel();
  tableView_->reloadData();
}

std::shared_ptr<kit::TableCell> TWLSellPayViewController::cellForRow(kit::TableView&, kit::IndexPath path) {
  // A new cell is made for each request, so no callback or pending picture from another row can be
  // left in it.
  auto cell = TWLSellPayCell::make();
  const auto& rows = checkout_.rows();
  // An index outside the rows gets a bare cell without callbacks, whose marks do nothing when
  // tapped.
  if (path.row < 0 || static_cast<size_t>(path.row) >= rows.size()) return cell;
  const size_t index = static_cast<size_t>(path.row);
  const TWLShopCheckout::Row& row = rows[index];
  cell->productSelectedImageView()->setImage(row.selected ? "sell_product_selected" : "sell_product_unselected");
  pictures_->load(cell->productImageView(), row.goods.picture);
  cell->productNameLabel()->setText(row.goods.name);
  cell->productArticleNumberLabel()->setText("货号 " + row.goods.goodId);
  cell->productQuantityLabel()->setText(std::to_string(row.quantity));
  cell->productPriceLabel()->setText("¥ " + twlShopYuan(row.goods.priceFen));
  // The last row has no line under it, as the panel brings its own hairline: of three rows, index
  // 2 hides it.
  cell->separationLineView()->setHidden(index + 1 == rows.size());
  auto weak = weakAs<TWLSellPayViewController>();
  // The callbacks carry the row's index, which stays right only while the rows keep their order;
  // productChanged reloads the table after each change. The screen is held weakly because it owns
  // the table that holds the cells.
  cell->onSelect = [weak, index] {
    if (auto self = weak.lock()) self->selectProduct(index);
  };
  cell->onMinus = [weak, index] {
    if (auto self = weak.lock()) self->reduceProductQuantity(index);
  };
  cell->onPlus = [weak, index] {
    if (auto self = weak.lock()) self->increaseProductQuantity(index);
  };
  return cell;
}

void TWLSellPayViewController::selectProduct(size_t row) {
  // The checkout may refuse a change by returning false, and then nothing is redrawn. The two
  // quantity methods below follow the same rule.
  if (checkout_.toggle(row)) productChanged();
}

void TWLSellPayViewController::increaseProductQuantity(size_t row) {
  if (checkout_.increase(row)) productChanged();
}

void TWLSellPayViewController::reduceProductQuantity(size_t row) {
  if (checkout_.decrease(row)) productChanged();
}

// Sends nothing unless the checkout is complete and within the limit; an incomplete one is passed
// over silently, while a total over the limit is explained in a toast.
void TWLSellPayViewController::nextStep() {
  if (!checkout_.completed()) return;
  if (checkout_.overLimit()) {
    showToast("合计金额不得超过" + twlShopYuan(kTWLMaxProductPriceTotalFen) + "元!");
    return;
  }
  showWaitView("请求中,请稍等...");
  // Kept as sent, so the confirmation later shows the description that belongs to the order even
  // if the checkout has changed since.
  orderRemark_ = checkout_.description();
  // The amount goes out as whole fen, so 12.50 yuan is sent as "1250"; the yuan form is for
  // display only. The shop's id travels as the order description, the field the confirmation
  // screen shows as the receiver.
  interface().requestOrder(Fields{{"merchantId", kTWLShopMerchantId},
                                  {"productId", kTWLShopProductId},
                                  {"orderAmt", std::to_string(checkout_.totalFen())},
                                  {"orderDesc", shopID_},
                                  {"orderRemark", orderRemark_},
                                  {"payTool", kTWLOrderPayToolCard}});
}

void TWLSellPayViewController::twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) {
  if (purpose != "RequestOrder") return;
  if (!respOK()) {
    // A lost reply leaves open whether the order was made, so it gets its own text instead of the
    // failure message with the service's description.
    showToast(twlReplyLost(reply) ? std::string(kTWLOrderUnknownText) : "生成订单失败！" + respDesc());
    return;
  }
  TWLModelOrder order = TWLModelOrder::orderWithDictionary(reply.response);
  // The remark and the signature flag are added to the order built from the reply before it is
  // handed over, because the confirmation screen reads the order as soon as it loads.
  order.setOrderRemark(orderRemark_);
  order.setNeedHandsign(true);
  auto confirm = std::make_shared<TWLSellOrderViewController>();
  confirm->setRequestOrder(order);
  if (auto stack = navigationStack()) stack->push(confirm, true);
}

}  // namespace tarnwel
