/*
 * Runs the wealth overview and its menu, and the follow-us screen with its QR code. The card is
 * asked for once when the view loads, the totals each time the screen appears; both replies arrive
 * in twlNetworkResponse and are told apart by purpose. The totals reply feeds the figures, while
 * the card reply sets card_ and reloads the table. The table's sections are derived from card_ on
 * every call, so the section count, the headers, the cells and openRow have to agree on one order:
 * records, then the card if there is one, then follow us.
 */
#include "tarnwel/wealth/TWLMyManageFinancialViewController.h"
#include "kit/core/Json.h"

#include "kit/device/DeviceServices.h"
#include "kit/device/PhotoAlbum.h"
#include "kit/gfx/CairoCanvas.h"
#include "kit/gfx/TextMetrics.h"
#include "kit/testing/ScreenDump.h"
#include "kit/ui/Gesture.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/UiContext.h"
#include "tarnwel/common/TWLToast.h"
#include "tarnwel/service/TWLInterface.h"
#include "tarnwel/service/TextNumbers.h"
#include "tarnwel/service/XRURLResponse.h"
#include "tarnwel/tools/TWLTool.h"
#include "tarnwel/wealth/MyUtil.h"
#include "tarnwel/wealth/TWLMyBankCardViewController.h"
#include "tarnwel/wealth/TWLWealthCountUp.h"
#include "tarnwel/wealth/TWLWealthRecordLists.h"
#include "tarnwel/wealth/TWLWealthReplies.h"

#include <nlohmann/json.hpp>

namespace tarnwel {

namespace {

constexpr kit::Color kMmfGrey = kit::Color::rgb(129, 129, 135);

}  // namespace

bool twlAskWealthCard(TWLInterface& interface) {
  return interface.getFinancingCardList(
      Fields{{"application", "GetFinancingCardList"}, {"tradeCode", "400001"}, {"status", "1,2"}, {"bindType", "L"}});
}

// Walks from resultBean through the last element of each list. With "resultBean":[[[A,B]]] the
// result is B; an empty list on the way, or a record nested less deeply, gives nothing.
std::optional<TWLWealthCard> twlWealthCard(const std::string& data) {
  // Text that cannot be parsed becomes a JSON null, which the object test below turns away.
  const nlohmann::json parsed = kit::parseJson(data).value_or(nlohmann::json());
  // The key is tested first because operator[] on a const JSON object must not be used with a
  // missing key.
  if (!parsed.is_object() || !parsed.contains("resultBean")) return std::nullopt;
  // Three lists deep, the last of each; anything else holds no card.
  const nlohmann::json* node = &parsed["resultBean"];
  for (int depth = 0; depth < 3; ++depth) {
    if (!node->is_array() || node->empty()) return std::nullopt;
    node = &node->back();
  }
  if (!node->is_object()) return std::nullopt;
  // Filled by position: the order has to match the fields of TWLWealthCard, and as all five are
  // strings a swap would still compile.
  TWLWealthCard card{twlWealthJsonText(*node, "status"), twlWealthJsonText(*node, "statusDesc"), twlWealthJsonText(*node, "bankId"),
                     twlWealthJsonText(*node, "cardLastNumber"), twlWealthJsonText(*node, "cardNo")};
  // The last digits are the one field a card must have; the others may be empty.
  if (card.cardLastNumber.empty()) return std::nullopt;
  return card;
}

TWLMyManageFinancialViewController::TWLMyManageFinancialViewController() {
  setModuleName("FinancialManagement");
  setTitleText("我的理财");
}

void TWLMyManageFinancialViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  const kit::Size screen = kit::UiContext::current().profile().size;
  const double width = screen.width;
  view()->setBackgroundColor(kit::Color::white(240.0 / 255));
  showWaitView("请求中,请稍等...");
  twlAskWealthCard(interface());

  auto top = MyUtil::createImageView({0, 64, width, 172}, "my_manage_financial_bg");
  top->addSubview(MyUtil::createLabel({30, 15, 200, 20}, "总资产（元）", 15, kit::Color::white()));
  labels_[0] = MyUtil::createLabel({30, 35, 200, 40}, "0.00", 25, kit::Color::white());
  top->addSubview(labels_[0]);
  productsLabel_ = MyUtil::createLabel({140, 48, 100, 20}, "含0只产品", 14, kit::Color::white());
  top->addSubview(productsLabel_);
  top->addSubview(MyUtil::createImageView({width / 2, 172 - 15 - 68, 1, 68}, "myManageFinancial_dividingLine"));
  // The order is shared with labels_[1] to labels_[4] and with the amounts in twlNetworkResponse;
  // a change in one place alone would put a sum under the wrong caption.
  const char* captions[] = {"理财本金（元）", "累计收益（元）", "待收本金（元）", "待收收益（元）"};
  const double column = (width - 80) / 2;
  for (int i = 0; i < 4; ++i) {
    // Even indexes go left and odd ones right, two to a line: i = 3 lands in the right column at y
    // = 84 + 45 = 129.
    const double x = i % 2 == 0 ? 30 : width / 2 + 40;
    const double y = 84 + 45.0 * (i / 2);
    top->addSubview(MyUtil::createLabel({x, y, column, 18}, captions[i], 13, kit::Color::white()));
    labels_[i + 1] = MyUtil::createLabel({x, y + 18, column, 20}, "0.00", 13, kit::Color::white());
    top->addSubview(labels_[i + 1]);
  }
  view()->addSubview(top);

  // Twenty points more in the 640 by 1136 pixel mode (320 by 568 at scale 2) alone.
  const kit::ScreenProfile& profile = kit::UiContext::current().profile();
  const bool mode640x1136 = profile.size.width * profile.scale == 640 && profile.size.height * profile.scale == 1136;
  const double tableHeight = screen.height / 2 + (mode640x1136 ? 20 : -20);
  table_ = kit::TableView::make({0, 64 + 172 + 20, width, tableHeight}, kit::TableStyle::Grouped);
  table_->setSeparatorStyle(kit::SeparatorStyle::None);
  // Four rows share half the screen less 80 points: a height of 568 gives rows of 51.
  table_->setRowHeight((screen.height / 2 - 80) / 4);
  table_->setDataSource(weakAs<kit::TableDataSource>());
  table_->setDelegate(weakAs<kit::TableDelegate>());
  view()->addSubview(table_);
  tipsLabel_ = MyUtil::createLabel({10, 64 + 172 + 20 + tableHeight + 3, width - 20, 20}, "", 10, kMmfGrey);
  view()->addSubview(tipsLabel_);
}

// Also runs on the way back from a pushed screen, so the totals are asked for again then, unlike
// the card.
void TWLMyManageFinancialViewController::viewDidAppear(bool animated) {
  TWLBaseViewController::viewDidAppear(animated);
  showWaitView();
  interface().getPersonalMoney(Fields{{"application", "GetPersonalMoney"}});
}

void TWLMyManageFinancialViewController::twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) {
  // Comes before purpose and code are looked at, so that a failed reply ends the waiting too.
  hideWaitView();
  if (purpose == "GetPersonalMoney") {
    // A failure leaves the figures of the last good reply standing.
    if (respCode() != "0000") {
      showToast(respDesc());
      return;
    }
    const TWLWealthTotals t = twlWealthTotals(reply.value("data"));
    if (productsLabel_ && labels_[0]) {
      // The count starts 10 points after the total's text, whatever its length.
      const kit::Rect total = labels_[0]->frame();
      // Measures the final amount and not the running count, so the product count does not move
      // while the digits grow. The font size has to stay that of the total's label. A text 90 wide
      // puts the count at x = 30 + 90 + 10 = 130.
      const double textWidth = kit::TextMetrics::width(formatFenAsYuan(t.totalInvestment), kit::Font::system(25));
      productsLabel_->setFrame({total.origin.x + textWidth + 10, total.maxY() - 27, 100, 20});
      productsLabel_->setText("含" + std::to_string(t.productNum) + "只产品");
    }
    // Every successful reply counts again from 0, the count under way ending.
    const int64_t amounts[5] = {t.totalInvestment, t.financingMoney, t.totalProfit, t.dueInMoney, t.dueInProfit};
    for (size_t i = 0; i < 5; ++i)
      twlWealthCountUp(counters_[i], labels_[i], amounts[i], i == 0 ? twlWealthTotalCurve() : twlWealthSumCurve());
    return;
  }
  if (purpose == "GetFinancingCardList") {
    if (respCode() != "0000") {
      // With a card already known a failure passes without a word, and the card and its row stay.
      if (!card_) showToast(respDesc());
      return;
    }
    // A successful reply without a usable record clears the card, and its row goes with the reload
    // below.
    card_ = twlWealthCard(reply.value("data"));
    // Status "1" needs no note; for any other status the service's description stands under the
    // menu.
    if (tipsLabel_) tipsLabel_->setText(card_ && card_->status != "1" ? card_->statusDesc : "");
    // Has to follow the change of card_, since the number of sections depends on it.
    if (table_) table_->reloadData();
  }
}

bool TWLMyManageFinancialViewController::hasCardRow() const { return card_.has_value(); }

bool TWLMyManageFinancialViewController::hasFollowUsRow() const {
  // The comparison is with one blank, not with an empty text. Without a card the row is always
  // there.
  return !card_ || (TWLTool::fetchBankAbbreviationName(card_->bankId) != " " && card_->cardLastNumber != " ");
}

// Two sections without a card, three with an ordinary one, and two again when the card replaces
// the follow-us row. Section 1 is therefore the card or follow us, depending on hasCardRow.
int TWLMyManageFinancialViewController::numberOfSections(kit::TableView&) {
  return 1 + (hasCardRow() ? 1 : 0) + (hasFollowUsRow() ? 1 : 0);
}

double TWLMyManageFinancialViewController::heightForHeader(kit::TableView&, int section) {
  // The first header has room for its line alone; the others leave 20.5 points above the line for
  // a caption.
  return section == 0 ? 1 : 21.5;
}

double TWLMyManageFinancialViewController::heightForFooter(kit::TableView&, int) { return 0.001; }

std::shared_ptr<kit::View> TWLMyManageFinancialViewController::viewForHeader(kit::TableView& table, int section) {
  const double width = kit::UiContext::current().profile().size.width;
  // Taken from heightForHeader, so that the line sits on the bottom edge of the height the table
  // is given.
  const double height = heightForHeader(table, section);
  auto header = kit::View::make({0, 0, width, height});
  // The card's section is captioned; every section has its line at the bottom.
  if (section == 1 && hasCardRow())
    header->addSubview(MyUtil::createLabel({15, 0, width - 30, height - 1}, "我的理财卡", 10, kMmfGrey));
  header->addSubview(MyUtil::createImageView({0, height - 1, width, 1}, "myManageFinancial_splitLine"));
  return header;
}

// The three rows of section 0 are matched by the icon and title arrays in cellForRow and by the
// row tests in openRow; a new row needs all of them.
int TWLMyManageFinancialViewController::numberOfRows(kit::TableView&, int section) { return section == 0 ? 3 : 1; }

std::shared_ptr<kit::TableCell> TWLMyManageFinancialViewController::cellForRow(kit::TableView& table,
                                                                               kit::IndexPath path) {
  auto cell = kit::TableCell::make();
  cell->setSelectionStyle(kit::SelectionStyle::None);
  cell->setBackgroundColor(kit::Color::white());
  const double width = kit::UiContext::current().profile().size.width;
  // The row height also sets the columns: with h = 51 the icon is 31 square and the panel starts
  // at x = 51.
  const double h = table.rowHeight();
  std::string icon, title, detail;
  if (path.section == 0) {
    static const char* icons[] = {"myManageFinancial_fundIcon", "myManageFinancial_investIcon",
                                  "myManageFinancial_paymentIcon"};
    static const char* titles[] = {"资金记录", "投资记录", "回款计划"};
    // Keeps a row outside the two arrays from being read; such a path gets a blank cell.
    if (path.row < 0 || path.row > 2) return cell;
    icon = icons[path.row];
    title = titles[path.row];
  } else if (path.section == 1 && hasCardRow()) {
    icon = TWLTool::fetchBankIconName(card_->bankId);
    title = TWLTool::fetchBankAbbreviationName(card_->bankId);
    detail = "尾号" + card_->cardLastNumber;
  } else {
    icon = "myManageFinancial_wxIcon";
    title = "关注我们";
  }
  cell->contentView()->addSubview(MyUtil::createImageView({10, 10, h - 20, h - 20}, icon));
  auto panel = kit::View::make({h, 0, width - h, h});
  panel->setBackgroundColor(kit::Color::white());
  panel->addSubview(MyUtil::createLabel({0, 0, 150, h}, title, 16, kit::Color::black()));
  panel->addSubview(MyUtil::createImageView({width - h - 30, (h - 15) / 2, 15, 15}, "myManageFinancial_toRight"));
  if (!detail.empty())
    panel->addSubview(MyUtil::createLabel({width - h - 115, (h - 20) / 2, 80, 20}, detail, 12, kMmfGrey,
                                          kit::TextAlignment::Right));
  cell->contentView()->addSubview(panel);
  // Only the card's row has a detail text, so it alone goes without the thin line at the bottom.
  if (detail.empty()) {
    auto line = kit::View::make({h, h - 0.5, width - h, 0.5});
    line->setBackgroundColor(kit::Color::rgb(232, 232, 232));
    cell->contentView()->addSubview(line);
  }
  return cell;
}

void TWLMyManageFinancialViewController::didSelectRow(kit::TableView&, kit::IndexPath path) {
  openRow(path.section, path.row);
}

// Repeats the section tests of cellForRow, so that a tap opens what the row shows. A row above 2
// in section 0 leaves next empty, and nothing is pushed.
void TWLMyManageFinancialViewController::openRow(int section, int row) {
  auto stack = navigationStack();
  if (!stack) return;
  std::shared_ptr<kit::Screen> next;
  if (section == 0) {
    if (row == 0) next = std::make_shared<TWLFundRecordViewController>();
    if (row == 1) next = std::make_shared<TWLInvestmentRecordViewController>();
    if (row == 2) next = std::make_shared<TWLPaymentPlanViewController>();
  } else if (section == 1 && hasCardRow()) {
    auto cardScreen = std::make_shared<TWLMyBankCardViewController>();
    // TWLMyBankCardViewController reads these by index: 0 for the bank, 1 for the text shown, 2
    // for the full number it hands to the change screen.
    cardScreen->setBankDataArr({card_->bankId, "尾号" + card_->cardLastNumber, card_->cardNo});
    cardScreen->setMessageFlag(card_->status);
    cardScreen->setReturnMessage(card_->statusDesc);
    next = cardScreen;
  } else {
    next = std::make_shared<TWLFinancialWeiXinViewController>();
  }
  if (next) stack->push(next, true);
}

// ---- Follow us.

void TWLFinancialWeiXinViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  const double width = kit::UiContext::current().profile().size.width;
  view()->setBackgroundColor(kit::Color::white(240.0 / 255));
  auto band = kit::View::make({0, 64 + 15, width, 68});
  band->setBackgroundColor(kit::Color::white());
  band->addSubview(MyUtil::createImageView({0, 0, width, 1}, "myManageFinancial_splitLine"));
  band->addSubview(MyUtil::createImageView({12, 9, 50, 50}, "financial_logo"));
  auto name = MyUtil::createLabel({72, 14, 200, 20}, "Varkelo挣财", 15, kit::Color::black());
  name->setFont(kit::Font::named("Arial-BoldMT", 15));
  band->addSubview(name);
  band->addSubview(MyUtil::createLabel({72, 36, 200, 16}, "微信号BrisundFinance", 12, kit::Color::rgb(171, 171, 171)));
  band->addSubview(MyUtil::createImageView({0, 67, width, 1}, "myManageFinancial_splitLine"));
  view()->addSubview(band);
  qrCode_ = MyUtil::createImageView({(width - 200) / 2, 64 + 15 + 68 + 30, 200, 200}, "financial_weixin");
  qrCode_->setUserInteractionEnabled(true);
  // What a screen reader calls the code, which the picture shows without words.
  qrCode_->setAccessibilityLabel("微信二维码");
  auto weak = weakAs<TWLFinancialWeiXinViewController>();
  qrCode_->addGestureRecognizer(kit::LongPressGesture::make([weak](kit::LongPressGesture& press) {
    auto self = weak.lock();
    // Saves at the start of the press only, so the later states of the same press do not store
    // further copies.
    if (self && press.state() == kit::GestureRecognizer::State::Began) self->saveQRCodeImage();
  }));
  view()->addSubview(qrCode_);
  view()->addSubview(MyUtil::createImageView({(width - 240) / 2, 64 + 15 + 68 + 30 + 220, 240, 40},
                                             "financial_weixindescription"));
}

// Draws the view as it stands on the screen into a canvas and stores that, so the saved picture
// has the view's size, 200 by 200 pixels at scale 1. Before the view is loaded, or without device
// services, nothing happens.
void TWLFinancialWeiXinViewController::saveQRCodeImage() {
  if (!qrCode_ || !kit::DeviceServices::exists()) return;
  const kit::Rect frame = qrCode_->frame();
  kit::CairoCanvas canvas(static_cast<int>(frame.size.width), static_cast<int>(frame.size.height), 1);
  kit::drawView(*qrCode_, canvas);
  // The callback captures nothing of the screen, so the result can still be told after the screen
  // has closed.
  kit::DeviceServices::current().photoAlbum().save(canvas.image(), [](std::optional<kit::PhotoAlbumError> error) {
    showToast(error ? "图片保存失败!" : "图片已保存至相册!");
  });
}

}  // namespace tarnwel
