/*
 * Binds a bank card as the user's wealth card, either a newly entered one with its bank, city and
 * branch, or one picked from the cards already listed. Both ways meet in bind(), which stores the
 * request in asked_ and lets outcome_ decide whether to send it or first look up an earlier
 * binding whose result is not known. outcome_ calls back into send() or the look-up set in
 * armOutcome(), and the replies return through twlNetworkResponse, sorted by purpose. sent_ holds
 * the binding that went out, and a look-up is judged against it, not against asked_.
 */
#include "tarnwel/wealth/TWLBoundBankCardViewController.h"
#include "kit/core/Json.h"

#include "kit/core/JsonValue.h"
#include "kit/ui/Button.h"
#include "kit/ui/Gesture.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/UiContext.h"
#include "tarnwel/common/TWLImages.h"
#include "tarnwel/common/TWLToast.h"
#include "tarnwel/controls/TWLCompletionButton.h"
#include "tarnwel/screen/TWLScreenRegistry.h"
#include "tarnwel/screen/TWLUserPages.h"
#include "tarnwel/service/TWLInterface.h"
#include "tarnwel/service/XRURLResponse.h"
#include "tarnwel/tools/TWLTool.h"
#include "tarnwel/wealth/MyUtil.h"
#include "tarnwel/wealth/TWLInvestmentSuccessViewController.h"
#include "tarnwel/wealth/TWLMyManageFinancialViewController.h"
#include "tarnwel/wealth/TWLWealthReplies.h"
#include "tarnwel/service/TWLReplyLog.h"

#include <nlohmann/json.hpp>

namespace tarnwel {

namespace {
constexpr kit::Color kBbcBlue = kit::Color::rgb(53, 162, 255);

// The first characters of UTF-8 text (the whole text when shorter).
std::string bbcHead(const std::string& text, size_t characters) {
  // Bytes of the form 10xxxxxx continue a character, so the count grows at lead bytes and the cut
  // never splits a character. With 4 characters asked of a text of six 3-byte ones, the fifth lead
  // byte, at offset 12, ends the loop and the first 12 bytes are returned.
  size_t at = 0, count = 0;
  for (; at < text.size(); ++at)
    if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && count++ == characters) break;
  return text.substr(0, at);
}

// A thin line: grey 232 along a block's edge, grey 240 between its rows.
constexpr double kBbcEdgeGrey = 232.0 / 255, kBbcRowGrey = 240.0 / 255;
std::shared_ptr<kit::View> bbcLine(kit::Rect frame, double grey) {
  auto line = kit::View::make(frame);
  line->setBackgroundColor(kit::Color::white(grey));
  return line;
}

// The edge lines of a white block and the lines between its rows, 13 points in.
void bbcLineBlock(kit::View& block, int rows) {
  // The inner lines divide the height evenly: a block 149 high with 3 rows gets them at about 49.7
  // and 99.3. A block of one row gets just its two edge lines.
  const double w = block.frame().size.width, h = block.frame().size.height;
  block.addSubview(bbcLine({0, 0, w, 0.5}, kBbcEdgeGrey));
  for (int i = 1; i < rows; ++i) block.addSubview(bbcLine({13, h / rows * i, w - 13, 0.5}, kBbcRowGrey));
  block.addSubview(bbcLine({0, h - 0.5, w, 0.5}, kBbcEdgeGrey));
}
}  // namespace

TWLBoundBankCardViewController::TWLBoundBankCardViewController() {
  setModuleName("FinancialManagement");
  setTitleText("绑定银行卡");
  armOutcome();
}

// Runs at construction and again from bind() once the last binding is settled. The assignment
// replaces the whole object, so the write key and both callbacks have to be set after it.
void TWLBoundBankCardViewController::armOutcome() {
  outcome_ = TWLUnknownOutcome{TWLOutcomeTexts{kTWLCardBindingUnknownTitle, kUnknownMessage, kArrivingText}};
  // A binding left not known (on an earlier screen, before a restart) makes this one
  // start not known: its first binding looks the wealth card up.
  outcome_.bindWrite("wealthBind", "card", "bind");
  // The kept detail is the card number that send() stored with the binding. Putting it back in
  // sent_ lets bound() compare the looked-up card with it even though this screen has sent nothing
  // yet.
  if (!outcome_.keptDetail().empty()) sent_.accountNo = outcome_.keptDetail();
  outcome_.send = [this] { return send(); };
  outcome_.lookUp = [this] {
    // The wait view normally goes when the reply arrives. If the request was not sent there is no
    // reply to wait for, so it is hidden here, and false tells outcome_ that no look-up is under
    // way.
    showWaitView(kCheckingText);
    const bool sent = twlAskWealthCard(interface());
    if (!sent) hideWaitView();
    return sent;
  };
}

void TWLBoundBankCardViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  const kit::Size screen = kit::UiContext::current().profile().size;
  const double w = screen.width;
  view()->setBackgroundColor(kit::Color::white(240.0 / 255));
  pickers_.bankClearsProvince = true;
  // The closures below are held by views that this screen itself holds; a strong pointer in them
  // would make a cycle and keep the screen alive after it is closed.
  auto weak = weakAs<TWLBoundBankCardViewController>();

  segments_ = kit::SegmentedControl::make({"绑定新卡", "选择已有卡"}, {60, 64, w - 120, 30});
  // Each segment shows a picture of its text in white, the widths by content.
  for (int i = 0; i < segments_->segmentCount(); ++i)
    segments_->setImage(imageFromImage(kit::Image(), segments_->titleAt(i), kit::Color::white()), i);
  segments_->setApportionsSegmentWidthsByContent(true);
  segments_->setTintColor(kBbcBlue);
  segments_->setSelectedIndex(0);
  segments_->onChange = [weak](kit::SegmentedControl& control) {
    if (auto self = weak.lock()) self->selectBankCardSegmentedControlChanged(control.selectedIndex());
  };
  view()->addSubview(segments_);

  // The segments start at 64 and are 30 high, so with a gap of 10 both panes begin at 104. They
  // share the same place, and the chosen segment decides which one is hidden.
  const double top = 64 + 30 + 10;
  newCardView_ = kit::View::make({0, top, w, screen.height - top});
  auto holder = kit::View::make({0, 0, w, 100});
  holder->setBackgroundColor(kit::Color::white());
  holder->addSubview(MyUtil::createLabel({13, 0, 120, 50}, "持卡人姓名", 16, kit::Color::black()));
  nameLabel_ = MyUtil::createLabel({130, 0, w - 143, 50}, "", 16, kit::Color::black(), kit::TextAlignment::Right);
  holder->addSubview(nameLabel_);
  cardNo_ = std::make_shared<kit::TextField>(kit::Rect{13, 50, w - 70, 50});
  cardNo_->setPlaceholder("请输入或刷卡获取卡号,仅支持本人卡");
  cardNo_->setFont(kit::Font::named("ArialMT", 16));
  cardNo_->setTextColor(kit::Color::white(1.0 / 3));
  cardNo_->setKeyboardKind(kit::KeyboardKind::NumberPad);
  cardNo_->setClearButtonMode(kit::ViewMode::WhileEditing);
  numberDelegate_ = std::make_shared<TWLCardNumberFieldDelegate>();
  // This closure is stored inside the delegate it calls, so it holds the delegate weakly; a strong
  // capture would make the delegate own itself.
  std::weak_ptr<TWLCardNumberFieldDelegate> weakDelegate = numberDelegate_;
  numberDelegate_->onChange = [weakDelegate](kit::TextField& field) {
    if (auto d = weakDelegate.lock()) d->showTip(field);
  };
  cardNo_->setDelegate(numberDelegate_);
  holder->addSubview(cardNo_);
  auto reader = MyUtil::createBtnFrame({w - 50, 60, 30, 30}, "service_swipingcard", "", "", [weak] {
    if (auto self = weak.lock()) self->swipeClicked();
  });
  holder->addSubview(reader);
  bbcLineBlock(*holder, 2);
  newCardView_->addSubview(holder);
  auto choices = kit::View::make({0, 122, w, 149});
  choices->setBackgroundColor(kit::Color::white());
  const char* titles[] = {"请选择开户银行", "请选择开户行城市", "请选择开户行支行"};
  for (int i = 0; i < 3; ++i) {
    const double y = 149.0 / 3 * i;
    auto title = MyUtil::createLabel({13, y, 110, 149.0 / 3}, titles[i], 16, kit::Color::white(2.0 / 3));
    // The tags 1, 2 and 3 stand for bank, city and branch, and reach navigateToSelect through the
    // tap. The gesture is on the title label alone; the value beside it and the arrow have none.
    title->setTag(i + 1);
    title->setUserInteractionEnabled(true);
    title->addGestureRecognizer(tagTapGesture(weak, &TWLBoundBankCardViewController::navigateToSelect));
    choices->addSubview(title);
    // Slots 0, 1 and 2 hold the bank, city and branch texts, in the order the didSelect methods
    // write them.
    values_[static_cast<size_t>(i)] = MyUtil::createLabel({120, y, w - 150, 149.0 / 3}, "", i == 1 ? 16 : 14,
                                                          kit::Color::black());
    choices->addSubview(values_[static_cast<size_t>(i)]);
    choices->addSubview(MyUtil::createImageView({w - 25, y + 18, 8, 13}, "common_arrow_more"));
  }
  bbcLineBlock(*choices, 3);
  newCardView_->addSubview(choices);
  auto bind = TWLRedCompletionButton::make();
  bind->setFrame({0, screen.height <= 480 ? 340.0 : 415.0, w, 49.5});
  bind->setTitle("确认绑定");
  bind->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->bindingButtonClick();
  };
  newCardView_->addSubview(bind);
  view()->addSubview(newCardView_);

  listView_ = kit::View::make({0, top, w, screen.height - top});
  listView_->setHidden(true);
  table_ = kit::TableView::make({0, 0, w, screen.height <= 480 ? 350.0 : 442.0});
  table_->setSeparatorStyle(kit::SeparatorStyle::None);
  // cellForRow draws its bottom line at 65.5, counting on this height, so the two must change
  // together.
  table_->setRowHeight(66);
  table_->setDataSource(weakAs<kit::TableDataSource>());
  table_->setDelegate(weakAs<kit::TableDelegate>());
  listView_->addSubview(table_);
  view()->addSubview(listView_);

  // The reply fills in the holder's name. The card list is not asked for here but when its segment
  // is chosen.
  showWaitView();
  interface().userInfoQuery();
}

// Each switch to the second segment asks for the list afresh. The new-card pane is just hidden, so
// what was typed there is still present on the way back.
void TWLBoundBankCardViewController::selectBankCardSegmentedControlChanged(int index) {
  if (index == 1) {
    showWaitView("查询中,请稍等...");
    interface().fetchBankList("01", "100");
  }
  if (newCardView_) newCardView_->setHidden(index == 1);
  if (listView_) listView_->setHidden(index != 1);
}

// The reader screen gets this one as its delegate and hands the number back through
// onGetCardNoCompleted.
void TWLBoundBankCardViewController::swipeClicked() {
  auto stack = navigationStack();
  if (!stack) return;
  if (auto reader = TWLScreenRegistry::current().make(kTWLScreenCardReading, TWLCardReadingOptions::cardNumber(weakAs<TWLCardNumberDelegate>())))
    stack->push(reader, true);
}

void TWLBoundBankCardViewController::onGetCardNoCompleted(const std::string& cardNo) {
  // Replaces whatever was typed. The text gets the same digit extraction and length check in
  // bindingButtonClick as a number entered by hand.
  if (cardNo_) cardNo_->setText(cardNo);
}

void TWLBoundBankCardViewController::navigateToSelect(int tag) {
  auto stack = navigationStack();
  if (!stack) return;
  // A text returned by open is shown as a toast. The user's choice comes back later through one of
  // the three didSelect methods.
  if (auto toast = pickers_.open(*stack, tag, weakAs<TWLBankSelectDelegate>(), weakAs<TWLCitySelectDelegate>(),
                                 weakAs<TWLBankBranchSelectDelegate>()))
    showToast(*toast);
}

void TWLBoundBankCardViewController::didSelectBank(const Dictionary& bank) {
  // pickers_ is updated first because the label takes its text from it. City and branch are
  // emptied since they were chosen for the previous bank.
  pickers_.didSelectBank(bank);
  values_[0]->setText(pickers_.bankName);
  values_[1]->setText("");
  values_[2]->setText("");
}

void TWLBoundBankCardViewController::didSelectCity(const Dictionary& location) {
  pickers_.didSelectCity(location);
  values_[1]->setText(pickers_.cityName);
  // The branch shown belonged to the former city, so it goes; the bank stays.
  values_[2]->setText("");
}

void TWLBoundBankCardViewController::didSelectBankBranch(const Dictionary& branch) {
  pickers_.didSelectBankBranch(branch);
  values_[2]->setText(pickers_.branchName);
}

void TWLBoundBankCardViewController::bindingButtonClick() {
  // The test reads the id in pickers_, not the label, because the id is what gets sent.
  if (!pickers_.bankBranchId || pickers_.bankBranchId->empty()) {
    showToast("请选择开户行支行");
    return;
  }
  const std::string number = cardNumberDigits(cardNo_ ? cardNo_->text() : std::string());
  if (!cardNumberLengthValid(number)) {
    showToast("卡号为15位到20位!");
    return;
  }
  // Binding is filled by position. Here and in boundClick the branch id comes second and the card
  // number third, so a change to the field order must be made in both.
  bind({userInfoValue("realName"), *pickers_.bankBranchId, number, pickers_.bankId.value_or("")});
}

void TWLBoundBankCardViewController::boundClick(int row) {
  // The row comes from a button's tag, set when its cell was built. The list may have been
  // replaced since, so the index is checked again.
  if (row < 0 || static_cast<size_t>(row) >= bankList_.size()) return;
  const Dictionary& card = bankList_[static_cast<size_t>(row)];
  bind({twlWealthValue(card, "name"), twlWealthValue(card, "branchBankId"), twlWealthValue(card, "accountNo"),
        twlWealthValue(card, "cardIdx")});
}

void TWLBoundBankCardViewController::bind(Binding binding) {
  // The last binding is settled: this one is a binding of its own, sent as any other
  // (the service refuses a second wealth card in its own words).
  if (outcome_.isDone()) armOutcome();
  // Has to be set before confirm(), which can call send() at once, and send() copies asked_. If an
  // earlier binding is looked up first, asked_ keeps this tap's values until that look-up is
  // answered.
  asked_ = std::move(binding);
  outcome_.confirm();
}

bool TWLBoundBankCardViewController::send() {
  // sent_ changes only when a binding really goes out. Say card A's result is unknown and the user
  // taps card B: during the look-up asked_ is B while sent_ still names A, and B replaces it here
  // once A is found not bound.
  sent_ = asked_;
  // Kept with the card it binds, which a later look-up looks for.
  outcome_.bindWrite("wealthBind", "card", "bind", sent_.accountNo);
  showWaitView();
  // The write has already been recorded with its card number by now, so a result lost after this
  // point can still be looked up.
  const bool sent =
      interface().getBindFinancingCard("100001", sent_.userName, sent_.bankId, "L", sent_.accountNo, sent_.cardIdx);
  if (!sent) hideWaitView();
  return sent;
}

// Judges a look-up reply against sent_, so it must run before another send() overwrites that. A
// failed reply or a code other than "0000" proves nothing and gives Unknown; answering NotPaid
// there could lead to a second binding. A good reply with no wealth card, or with a different
// number, gives NotPaid.
TWLOrderPayment TWLBoundBankCardViewController::bound(const XRURLResponse& lookUp) const {
  if (!lookUp.status || lookUp.value("respCode") != "0000") return TWLOrderPayment::Unknown;
  std::optional<TWLWealthCard> card = twlWealthCard(lookUp.value("data"));
  return card && card->cardNo == sent_.accountNo ? TWLOrderPayment::Paid : TWLOrderPayment::NotPaid;
}

void TWLBoundBankCardViewController::showSuccess() {
  if (auto stack = navigationStack()) stack->push(std::make_shared<TWLInvestmentSuccessViewController>(), true);
}

// Takes on the binding and its look-up and returns false for other purposes. An unsent look-up
// shows no toast, and neither does a binding stopped by being offline.
bool TWLBoundBankCardViewController::twlRequestNotSent(const std::string& purpose, const std::string& why) {
  if (purpose != "BindFinancingCard" && purpose != "GetFinancingCardList") return false;
  hideWaitView();
  // Nothing went out: the card may be bound again, or the look-up made again.
  outcome_.refused();
  if (why != kTWLRequestNotSentOffline && purpose == "BindFinancingCard") showToast(why);
  return true;
}

void TWLBoundBankCardViewController::twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) {
  // Must come before the branches: outcome_.replied() may start a look-up that shows a wait view
  // of its own, which a later hide would remove.
  hideWaitView();
  if (purpose == "GetBankCardList2") {
    if (!respOK()) {
      showToast(respDesc());
      return;
    }
    // If the page can't be read, the rows from the previous fetch stay in place and are shown
    // again.
    if (auto page = twlWealthPage(reply.value("data"))) bankList_ = page->rows;
    if (table_) table_->reloadData();
  } else if (purpose == "BindFinancingCard") {
    twlLogReply(respCode(), respDesc());
    switch (outcome_.replied(reply)) {
      case TWLOrderPayment::Paid: showSuccess(); return;
      // The wealth card is being looked up (its wait view says so).
      case TWLOrderPayment::Unknown: return;
      case TWLOrderPayment::NotPaid: showToast(respDesc()); return;
    }
  } else if (purpose == "GetFinancingCardList") {
    // A reply that comes when no look-up is running, such as a late one, is dropped so that it
    // can't settle a binding it doesn't belong to.
    if (!outcome_.isLookingUp()) return;
    // bound() is evaluated here, while sent_ still names the looked-up card; sendAfterLookUp()
    // below may go on to send asked_.
    switch (outcome_.lookedUp(bound(reply))) {
      case TWLOrderPayment::Paid: showSuccess(); return;
      case TWLOrderPayment::NotPaid:
        // A binding that looked first goes on and binds, as it was tapped to.
        if (!outcome_.sendAfterLookUp()) showToast(kNotBoundText);
        return;
      case TWLOrderPayment::Unknown: return;  // the alert: look again, or later
    }
  } else if (purpose == "UserInfoQuery") {
    if (!respOK()) {
      showToast(respDesc());
      return;
    }
    std::string name = userInfoValue("realName");
    // For a user who is not an individual, the name shown is customerName from the reply's
    // resultBean. Data that doesn't parse is treated as a JSON null.
    if (userInfoValue("userType") != kTWLUserTypeIndividual) {
      const nlohmann::json data = kit::parseJson(reply.value("data")).value_or(nlohmann::json());
      name = kit::jsonvalue::string(kit::jsonvalue::field(data, "resultBean"), "customerName");
    }
    if (nameLabel_) nameLabel_->setText(name);
  }
}

std::shared_ptr<kit::TableCell> TWLBoundBankCardViewController::cellForRow(kit::TableView&, kit::IndexPath path) {
  // A new cell is made on each call, so subviews from an earlier row never pile up. A row beyond
  // the list gets a blank cell.
  auto cell = kit::TableCell::make();
  cell->setSelectionStyle(kit::SelectionStyle::None);
  if (path.row < 0 || static_cast<size_t>(path.row) >= bankList_.size()) return cell;
  const Dictionary& card = bankList_[static_cast<size_t>(path.row)];
  const double w = kit::UiContext::current().profile().size.width;
  cell->contentView()->addSubview(MyUtil::createImageView({14, 11, 38, 38}, TWLTool::fetchBankIconName(twlWealthValue(card, "bankId"))));
  cell->contentView()->addSubview(
      MyUtil::createLabel({60, 8, 150, 25}, bbcHead(twlWealthValue(card, "bankName"), 4), 15, kit::Color::black()));
  const std::string account = twlWealthValue(card, "accountNo");
  // An account "1234567890" shows as "尾号7890"; one of four characters or fewer is shown whole.
  auto tail = MyUtil::createLabel({60, 34, 150, 22}, "尾号" + (account.size() > 4 ? account.substr(account.size() - 4) : account),
                                  14, kit::Color::rgb(129, 129, 135));
  // Overrides the regular ArialMT that createLabel has just set.
  tail->setFont(kit::Font::named("Arial-BoldMT", 14));
  cell->contentView()->addSubview(tail);
  auto weak = weakAs<TWLBoundBankCardViewController>();
  auto choose = kit::Button::make({w - 90, 18, 80, 30});
  choose->setTitle("选择绑定");
  choose->setTitleColor(kBbcBlue);
  choose->titleLabel()->setFont(kit::Font::named("Arial-BoldMT", 14));
  // The tag carries the row to boundClick, which looks the card up in bankList_ at tap time.
  choose->setTag(path.row);
  choose->onTap = [weak](kit::Button& tapped) {
    if (auto self = weak.lock()) self->boundClick(tapped.tag());
  };
  cell->contentView()->addSubview(choose);
  // The list's lines: one along its top, and under each row one from the name's column,
  // or across under the last row.
  if (path.row == 0) cell->contentView()->addSubview(bbcLine({0, 0, w, 1}, kBbcEdgeGrey));
  // With three cards, row 2 is the last, since 2 + 1 equals the size.
  const bool last = static_cast<size_t>(path.row) + 1 == bankList_.size();
  cell->contentView()->addSubview(last ? bbcLine({0, 65.5, w, 0.5}, kBbcEdgeGrey)
                                       : bbcLine({60, 65.5, w - 60, 0.5}, kBbcRowGrey));
  return cell;
}

}  // namespace tarnwel
