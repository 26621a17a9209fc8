/*
 * Shows one red-envelope record in a table with two sections: section 0 is just a header with the
 * envelope's data, and section 1 is just the rows of receivers. The caller hands over the record
 * with setPackageData before the screen first appears. viewWillAppear then derives content_ from
 * it once, measures the greeting and reloads the table, whose callbacks read those two results.
 * The sent_ and lucky_ flags, fixed by the subclass constructors, choose the title, the header
 * layout and the way amounts are shown.
 */
#include "tarnwel/redenvelope/TWLRedEnvelope_Scene_RecordDetail.h"

#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/TextSize.h"
#include "kit/ui/UiContext.h"
#include "tarnwel/redenvelope/TWLRedEnvelope_Scene_PaySucceed.h"

namespace tarnwel {

namespace {

constexpr kit::Color kRdtBackground = kit::Color::rgb(240, 240, 240);
constexpr kit::Color kRdtDarkGrey = kit::Color::white(1.0 / 3);
constexpr kit::Color kRdtAmountRed = kit::Color::rgb(231, 96, 74);
constexpr kit::Color kRdtDateGrey = kit::Color::rgb(170, 170, 170);
constexpr kit::Color kRdtLine = kit::Color::rgb(200, 199, 204);

std::shared_ptr<kit::Label> rdtLabel(kit::Rect frame, const std::string& text, double size, kit::Color color,
                                     bool right = false) {
  auto label = kit::Label::make(frame, text);
  label->setFont(kit::Font::system(size));
  label->setTextColor(color);
  if (right) label->setTextAlignment(kit::TextAlignment::Right);
  return label;
}

std::shared_ptr<kit::View> rdtLine(kit::Rect frame) {
  auto line = kit::View::make(frame);
  line->setBackgroundColor(kRdtLine);
  return line;
}

}  // namespace

TWLRedEnvelopeRecordDetail::TWLRedEnvelopeRecordDetail(bool sent, bool lucky) : sent_(sent), lucky_(lucky) {
  setModuleName("Service");
  setTitleText(sent ? "发出的红包" : "收到的红包");
}

void TWLRedEnvelopeRecordDetail::viewDidLoad() {
  TWLBottomMenuBaseViewController::viewDidLoad();
  if (bottomMenuView()) bottomMenuView()->setHidden(true);
  const kit::Size screen = kit::UiContext::current().profile().size;
  view()->setBackgroundColor(kRdtBackground);
  list_ = kit::TableView::make({0, 64, 320, screen.height - 64});
  list_->setBackgroundColor(kRdtBackground);
  list_->setSeparatorStyle(kit::SeparatorStyle::None);
  list_->setClipsToBounds(true);
  // The table receives weak references to this controller, which itself owns the table. Until
  // content_ exists the callbacks report no rows and no header view.
  list_->setDataSource(weakAs<kit::TableDataSource>());
  list_->setDelegate(weakAs<kit::TableDelegate>());
  view()->addSubview(list_);
}

void TWLRedEnvelopeRecordDetail::viewWillAppear(bool animated) {
  TWLBottomMenuBaseViewController::viewWillAppear(animated);
  // Built once: coming back from the passwords screen shows the same content.
  if (content_) return;
  // A row set after this point no longer changes the display, since content_ is not rebuilt.
  content_ = twlRedEnvelopeDetail(packageData_, sent_, lucky_);
  // The font and size must match those of the greeting label in viewForHeader, or the text would
  // not fit its measured frame. An empty greeting counts as zero height.
  labelSize_ = content_->greeting.empty()
                   ? kit::Size{0, 0}
                   : kit::measureText(content_->greeting, kit::Font::system(14), 260).size;
  if (content_->offersPasswords) {
    // Lines the button up with the back button, or puts it at y 20 when there is none.
    const double y = backButton() ? backButton()->frame().y() : 20;
    passwordButton_ = kit::Button::make({220, y, 100, 45});
    passwordButton_->setBackgroundColor(kit::Color::clear());
    passwordButton_->setTitle("重发密码");
    passwordButton_->titleLabel()->setFont(kit::Font::system(16));
    passwordButton_->setTitleColor(kit::Color::rgb(100, 192, 252));
    auto weak = weakAs<TWLRedEnvelopeRecordDetail>();
    passwordButton_->onTap = [weak](kit::Button&) {
      if (auto self = weak.lock()) self->getPassword();
    };
    view()->addSubview(passwordButton_);
  }
  // Comes last because header height and row count depend on labelSize_ and content_, both set
  // above.
  if (list_) list_->reloadData();
}

void TWLRedEnvelopeRecordDetail::getPassword() {
  if (!content_) return;
  auto passwords = std::make_shared<TWLRedEnvelope_Scene_PaySucceed>();
  passwords->setSourceType(1);
  // The order id is read from the raw record, with an empty string if the key is missing, while
  // the amount and the remaining count come from the derived content.
  passwords->setOrderId(packageData_.value("orderId", ""));
  passwords->setAmountStr(content_->amountStr);
  passwords->setRemainingCount(content_->remainingCount);
  if (auto stack = navigationStack()) stack->push(passwords, true);
}

int TWLRedEnvelopeRecordDetail::numberOfRows(kit::TableView&, int section) {
  return section == 1 && content_ ? static_cast<int>(content_->lines.size()) : 0;
}

double TWLRedEnvelopeRecordDetail::greetingHeight() const { return labelSize_.height; }

double TWLRedEnvelopeRecordDetail::heightForHeader(kit::TableView&, int section) {
  if (section != 0) return 0;
  // The constants match the positions in viewForHeader. The bubble ends at 90 plus the greeting
  // height, and a lucky envelope adds a summary line from 100 to 116 plus that height. A greeting
  // 17 points high gives 120 for a normal envelope and 147 for a lucky one.
  return greetingHeight() + (lucky_ ? 130 : 103);
}

std::shared_ptr<kit::View> TWLRedEnvelopeRecordDetail::viewForHeader(kit::TableView& table, int section) {
  if (section != 0 || !content_) return nullptr;
  const TWLRedEnvelopeDetail& c = *content_;
  const double width = kit::UiContext::current().profile().size.width;
  const double height = heightForHeader(table, 0);
  auto header = kit::View::make({0, 0, 320, height});
  header->setBackgroundColor(kRdtBackground);
  header->addSubview(rdtLabel({15, 15, 230, 20}, c.title, 16, lucky_ ? kit::Color::black() : kRdtDarkGrey));
  if (!c.statusIcon.empty()) header->addSubview(kit::ImageView::make({width - 70, 10, 55, 30}, c.statusIcon));
  header->addSubview(kit::ImageView::make({15, 45, 13, 13}, "transaction_date"));
  // A lucky envelope gets its date label even when the date is empty; a normal one leaves it out.
  // The icon beside it is drawn in both cases.
  if (!c.date.empty() || lucky_) header->addSubview(rdtLabel({33, 45, 150, 15}, c.date, 14, kRdtDateGrey));
  // Ten points of padding above and below the text: the bubble starts at 70 and the greeting at
  // 80. Without a greeting a bubble 20 points high remains.
  const double bubbleHeight = labelSize_.height + 20;
  header->addSubview(kit::ImageView::make({15, 70, width - 30, bubbleHeight}, "redenvelope_message_bubble"));
  if (!c.greeting.empty()) {
    auto greeting = rdtLabel({37, 80, labelSize_.width, labelSize_.height}, c.greeting, 14, kit::Color::white());
    greeting->setNumberOfLines(0);
    header->addSubview(greeting);
  }
  if (lucky_) {
    const double y = 70 + bubbleHeight + 10;
    if (!c.sentSummary.empty()) header->addSubview(rdtLabel({15, y, 175, 16}, c.sentSummary, 14, kit::Color::black()));
    if (!c.rightSummary.empty())
      header->addSubview(rdtLabel({195, y, width - 210, 16}, c.rightSummary, 14, kit::Color::black(), true));
  }
  // Exactly one place draws the line between header and rows: the header for a sent lucky
  // envelope, the first row in cellForRow for the other three kinds.
  if (lucky_ && sent_) header->addSubview(rdtLine({0, height - 0.5, 320, 0.5}));
  return header;
}

std::shared_ptr<kit::TableCell> TWLRedEnvelopeRecordDetail::cellForRow(kit::TableView&, kit::IndexPath path) {
  auto cell = kit::TableCell::make();
  cell->setSelectionStyle(kit::SelectionStyle::None);
  cell->setBackgroundColor(kit::Color::white());
  // A path outside the receiver rows yields a blank white cell instead of reading past the end of
  // lines.
  if (!content_ || path.section != 1 || path.row < 0 || static_cast<size_t>(path.row) >= content_->lines.size())
    return cell;
  const TWLRedEnvelopeDetailLine& line = content_->lines[static_cast<size_t>(path.row)];
  const auto& view = cell->contentView();
  if (!line.name.empty()) view->addSubview(rdtLabel({15, 5, 200, 25}, line.name, 16, kRdtDarkGrey));
  // In a lucky envelope that hides its amounts, this text replaces the figure in every row.
  const std::string amount =
      lucky_ && content_->hidesAmounts ? std::string("金额暂未公开") : twlRedEnvelopeYuan(line.amount);
  view->addSubview(rdtLabel({200, 5, 105, 25}, amount, 16, kRdtAmountRed, true));
  if (!line.date.empty()) {
    view->addSubview(kit::ImageView::make({15, 36, 13, 13}, "transaction_date"));
    view->addSubview(rdtLabel({33, 28, 150, 30}, line.date, 14, kRdtDateGrey));
  }
  view->addSubview(rdtLabel({200, 28, 105, 30}, "已领取", 14, kRdtDarkGrey, true));
  // Lies at 59 to 59.5, just inside the 60-point row.
  view->addSubview(rdtLine({0, 59, 320, 0.5}));
  if (path.row == 0 && !(lucky_ && sent_)) view->addSubview(rdtLine({0, 0, 320, 0.5}));
  return cell;
}

}  // namespace tarnwel
