/*
 * Shows the groups of a 双色球 order, lets the user add, change or delete them and set a multiple,
 * then saves the bets and orders them. One group is spread over betArray, typeArray and
 * betcountArray at the same index, so an edit touches all three before the table reloads and the
 * totals are worked out again. Confirming is a chain: the save's reply gives a message id, the
 * order request carries it, and the order's reply opens the next page. ordering_ spans both
 * requests, so a second confirm sends nothing meanwhile, and TWLKeptWrites notes a save whose
 * reply was not read.
 */
#include "tarnwel/lottery/TWL_Scene_DoubleColorBallBet.h"
#include "kit/core/Json.h"

#include "kit/core/Encoding.h"
#include "kit/core/JsonValue.h"
#include "kit/core/Runtime.h"
#include "kit/ui/Alert.h"
#include "kit/ui/Button.h"
#include "kit/ui/Gesture.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/TextRange.h"
#include "kit/ui/UiContext.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/common/TWLToast.h"
#include "tarnwel/controls/TWLKeptWrites.h"
#include "tarnwel/controls/TWLPaymentGate.h"
#include "tarnwel/controls/TWLPaymentOutcome.h"
#include "tarnwel/lottery/TWLLotteryLook.h"
#include "tarnwel/lottery/TWL_LotteryUtils.h"
#include "tarnwel/lottery/TWL_Scene_LotteryOrderViewController.h"
#include "tarnwel/screen/TWLScreenRegistry.h"
#include "tarnwel/service/XRURLResponse.h"
#include "tarnwel/tools/TWLTool.h"

#include <nlohmann/json.hpp>

namespace tarnwel {

namespace {

constexpr double kDbbAddPanelHeight = 60;
constexpr double kDbbBottomHeight = 85;
// Used both to measure a group's text and to lay out its label; the two must agree, or the text
// would wrap differently from the height reserved for it.
constexpr double kDbbTextWidth = 260;
constexpr kit::Color kDbbButtonBorder = kit::Color::rgb(192, 195, 204);

// Clipping is what makes the square background images follow the rounded corners; the highlighted
// image gives the pressed look.
std::shared_ptr<kit::Button> dbbAddButton(kit::Rect frame, const std::string& title) {
  auto button = kit::Button::withTitle(title, frame);
  button->setImage("lottery_list_add");
  button->setTitleColor(kTWLLotteryDarkGrey);
  button->titleLabel()->setFont(kit::Font::system(14));
  button->setBackgroundImage(TWLCommon::imageWithColor(kit::Color::white(253.0 / 255)));
  button->setBackgroundImage(TWLCommon::imageWithColor(kTWLLotteryGrey240), kit::ControlState::Highlighted);
  button->setBorderWidth(1);
  button->setBorderColor(kDbbButtonBorder);
  button->setCornerRadius(3);
  button->setClipsToBounds(true);
  return button;
}

}  // namespace

TWL_Scene_DoubleColorBallBet::TWL_Scene_DoubleColorBallBet() { setTitleText("双色球投注"); }

void TWL_Scene_DoubleColorBallBet::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  view()->setBackgroundColor(kTWLLotteryGrey240);
  initView();
}

// Lays out three bands from top to bottom: the add panel, the list, and the bottom bar with the
// agreement row above the multiple, total and confirm button.
void TWL_Scene_DoubleColorBallBet::initView() {
  const kit::Size screen = kit::UiContext::current().profile().size;
  const double top = 64;
  // The tap handlers hold the screen weakly: the screen owns its view, the view owns the buttons,
  // and a strong capture would close that circle and keep the screen alive.
  auto weak = weakAs<TWL_Scene_DoubleColorBallBet>();
  auto panel = kit::View::make({0, top, screen.width, kDbbAddPanelHeight});
  panel->addSubview(twlLotteryLine({0, kDbbAddPanelHeight - 0.5, screen.width, 0.5}));
  auto manual = dbbAddButton({15, 12, 140, 35}, "再手选一注");
  manual->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->manualchoiceClicked();
  };
  auto random = dbbAddButton({screen.width - 155, 12, 140, 35}, "再机选一注");
  random->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->autochoiceClicked();
  };
  panel->addSubview(manual);
  panel->addSubview(random);
  view()->addSubview(panel);

  const double listTop = top + kDbbAddPanelHeight;
  // The list takes whatever the two fixed bands leave. On a screen 568 high it starts at 64 + 60 =
  // 124 and is 568 - 124 - 85 = 359 high, ending where the bottom bar begins.
  list_ = kit::TableView::make({0, listTop, screen.width, screen.height - listTop - kDbbBottomHeight});
  list_->setSeparatorStyle(kit::SeparatorStyle::None);
  list_->setBackgroundColor(kTWLLotteryGrey240);
  list_->setDataSource(weakAs<kit::TableDataSource>());
  list_->setDelegate(weakAs<kit::TableDelegate>());
  view()->addSubview(list_);

  auto bottom = kit::View::make({0, screen.height - kDbbBottomHeight, screen.width, kDbbBottomHeight});
  bottom->setBackgroundColor(kit::Color::white());
  bottom->setBorderWidth(0.5);
  bottom->setBorderColor(kTWLLotteryLine);
  auto agreeRow = kit::View::make({0, 0, screen.width, 35});
  agreeRow->setBackgroundColor(kTWLLotteryGrey240);
  agree_bt_ = kit::Button::make({10, 2, 30, 30});
  agree_bt_->setImage("lottery_list_agree_a");
  // Tag 0 goes with the ticked image and 1 with the unticked one, the same pairing agreeClicked
  // keeps.
  agree_bt_->setTag(0);
  agree_bt_->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->agreeClicked();
  };
  agreeRow->addSubview(agree_bt_);
  agreeRow->addSubview(twlLotteryLabel({42, 0, 90, 35}, "我已阅读并同意", 12, kTWLLotteryLightGrey));
  auto link = kit::Button::withTitle("《委托投注规则》", {128, 0, 130, 35});
  link->setTitleColor(kit::Color::rgb(18, 126, 250));
  link->titleLabel()->setFont(kit::Font::system(14));
  link->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->agreementTaped();
  };
  agreeRow->addSubview(link);
  bottom->addSubview(agreeRow);

  mulit_tf_ = kit::TextField::make({15, 45, 45, 30});
  mulit_tf_->setText("1");
  mulit_tf_->setPlaceholder("1");
  mulit_tf_->setTextAlignment(kit::TextAlignment::Center);
  mulit_tf_->setKeyboardKind(kit::KeyboardKind::NumberPad);
  mulit_tf_->setBorderWidth(1);
  mulit_tf_->setBorderColor(kDbbButtonBorder);
  mulit_tf_->setCornerRadius(6);
  // The count and price take the multiple when the field is left (or on confirm).
  mulit_tf_->setDelegate(weakAs<kit::TextFieldDelegate>());
  bottom->addSubview(mulit_tf_);
  bottom->addSubview(twlLotteryLabel({65, 45, 20, 30}, "倍", 16, kTWLLotteryDarkGrey));
  resultAmtInfo_lb_ = twlLotteryLabel({85, 42, screen.width - 170, 35}, "0注 0元", 14, kit::Color::black());
  resultAmtInfo_lb_->setTextAlignment(kit::TextAlignment::Center);
  bottom->addSubview(resultAmtInfo_lb_);
  auto confirm = twlLotteryConfirmButton({screen.width - 75, 42, 60, 35});
  confirm->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->confirmClicked();
  };
  bottom->addSubview(confirm);
  view()->addSubview(bottom);
}

// The handed-over multiple is applied on the first appearance only. Coming back from a page pushed
// on top must not overwrite what the user has typed since.
void TWL_Scene_DoubleColorBallBet::viewWillAppear(bool animated) {
  TWLBaseViewController::viewWillAppear(animated);
  if (!isfirst_) return;
  isfirst_ = false;
  // The multiple handed over shows as it is; leaving the field rewrites it.
  if (!mulitCount.empty()) mulit_tf_->setText(mulitCount);
  reflashResultInfo();
}

int64_t TWL_Scene_DoubleColorBallBet::multiple() const {
  // The field's integer value: its leading digits, 0 for none. The field holds at most
  // two digits, so this is 0 to 99.
  if (!mulit_tf_) return 1;
  int64_t value = 0;
  for (char c : mulit_tf_->text()) {
    if (c < '0' || c > '9' || value > kTWLLotteryMaxMultiple) break;
    value = value * 10 + (c - '0');
  }
  return value;
}

// The amount in fen for all groups with the multiple applied; the label, the save and the order
// all take it from here, so they agree as long as the field and the groups stay unchanged.
int64_t TWL_Scene_DoubleColorBallBet::totalFen() const { return twlLotteryTotalFen(betcountArray, multiple()); }

void TWL_Scene_DoubleColorBallBet::reflashResultInfo() {
  // The number of bets is found by pricing the groups at multiple 1 and dividing by the price of
  // one bet. Groups of 1 and 6 bets at 200 fen give 1400 fen, so 7 bets; with a multiple of 3 the
  // label still counts 7 bets but shows 4200 / 100 = 42 yuan.
  betcount_ = twlLotteryTotalFen(betcountArray, 1) / kTWLLotteryBetPriceFen;
  if (resultAmtInfo_lb_) resultAmtInfo_lb_->setText(twlLotteryCountText(betcount_, totalFen() / 100));
}

// Hands every group and the multiple's text to the picker, then pops to it. The index says what
// the picker is to do: -1 adds a group, 0 or more changes that row. If the picker is gone nothing
// happens, not even the pop.
void TWL_Scene_DoubleColorBallBet::backToPicker(int64_t index) {
  auto picker = delegate.lock();
  if (!picker) return;
  picker->delegateMethods_editRecord(index, betArray, typeArray, betcountArray, mulit_tf_ ? mulit_tf_->text() : "1");
  if (auto stack = navigationStack()) stack->pop(true);
}

void TWL_Scene_DoubleColorBallBet::manualchoiceClicked() {
  // Checked before leaving, so the user is not sent to pick a group the list has no room for.
  if (betArray.size() >= static_cast<size_t>(kTWLLotteryMaxGroups)) {
    twlLotteryAlert("", "最多只能添加十组彩票", "确认");
    return;
  }
  backToPicker(-1);
}

void TWL_Scene_DoubleColorBallBet::autochoiceClicked() {
  if (betArray.size() >= static_cast<size_t>(kTWLLotteryMaxGroups)) {
    twlLotteryAlert("", "最多只能添加十组彩票", "确认");
    return;
  }
  const TWLLotteryPick pick = twlLotteryRandomPick();
  // The random group goes to the front of all three arrays, so it shows as the first row and the
  // indexes stay matched. One blue and a plain set of reds make a single bet, hence type \"0\" and
  // count \"1\".
  betArray.insert(betArray.begin(), twlLotteryBetText(pick.reds, {pick.blue}));
  typeArray.insert(typeArray.begin(), "0");
  betcountArray.insert(betcountArray.begin(), "1");
  if (list_) list_->reloadData();
  reflashResultInfo();
}

// The row comes from the tapped button's tag, which cellForRow set. Removing row 1 of 3 turns old
// row 2 into row 1, so the table has to reload to give the remaining buttons their new tags. The
// type and count arrays are checked on their own because they may be shorter than betArray.
void TWL_Scene_DoubleColorBallBet::deleteClicked(int row) {
  if (row < 0 || static_cast<size_t>(row) >= betArray.size()) return;
  betArray.erase(betArray.begin() + row);
  if (static_cast<size_t>(row) < typeArray.size()) typeArray.erase(typeArray.begin() + row);
  if (static_cast<size_t>(row) < betcountArray.size()) betcountArray.erase(betcountArray.begin() + row);
  if (list_) list_->reloadData();
  reflashResultInfo();
}

void TWL_Scene_DoubleColorBallBet::agreeClicked() {
  agreed_ = !agreed_;
  agree_bt_->setTag(agreed_ ? 0 : 1);
  agree_bt_->setImage(agreed_ ? "lottery_list_agree_a" : "lottery_list_agree");
}

// Opens the agreement text as a help page, with an empty text if none could be fetched. It is
// presented from the navigation stack when there is one, otherwise from this screen.
void TWL_Scene_DoubleColorBallBet::agreementTaped() {
  auto page = TWLScreenRegistry::current().make(kTWLScreenHelpPage, std::string("投注委托协议"),
                                               TWLTool::fetchUserInstruction("lotteryagreement.info").value_or(""));
  if (!page) return;
  if (auto stack = navigationStack())
    stack->present(page, true);
  else
    present(page, true);
}

bool TWL_Scene_DoubleColorBallBet::textFieldShouldChange(kit::TextField& field, kit::TextRange range,
                                                         const std::string& replacement) {
  // While the field holds fewer than two characters every change is taken; at two or
  // more only one that covers exactly one character (deleting or replacing one).
  if (kit::utf16Length(field.text()) >= 2 && range.length != 1) return false;
  // And the field never holds more than two digits, whatever is pasted: the order's
  // total (groups x bets x multiple x 200 fen) is sent as a signed 32-bit number, which
  // a longer or signed multiple would carry past its range or below zero.
  std::optional<std::string> next = kit::replaceUtf16(field.text(), range, replacement);
  // The size is in bytes, which equals characters for plain digits. With \"12\" in the field,
  // replacing the \"2\" by \"34\" passes the one-character test above but gives \"134\", three
  // bytes, and is refused. An empty result is let through so that the field can be cleared while
  // typing.
  if (!next || next->size() > 2) return false;
  return std::all_of(next->begin(), next->end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Rewrites the field as a plain number, with 1 standing in when twlLotteryMultiple gives no value.
// Must run before totals are taken for an order, since multiple() reads the field as it stands and
// gives 0 for an empty one.
void TWL_Scene_DoubleColorBallBet::normaliseMultiple() {
  if (!mulit_tf_) return;
  std::optional<int> value = twlLotteryMultiple(mulit_tf_->text());
  mulit_tf_->setText(std::to_string(value.value_or(1)));
}

void TWL_Scene_DoubleColorBallBet::textFieldDidEndEditing(kit::TextField&) {
  normaliseMultiple();
  reflashResultInfo();
}

void TWL_Scene_DoubleColorBallBet::confirmClicked() {
  // Leaving the field puts the keyboard away. The multiple is still normalised below, because the
  // field may hold a handed-over text that was never edited.
  if (mulit_tf_ && mulit_tf_->isFirstResponder()) mulit_tf_->resignFirstResponder();
  normaliseMultiple();
  reflashResultInfo();
  if (betArray.empty()) {
    twlLotteryAlert("", "请至少选择1注号码投注", "确认");
    return;
  }
  if (!agreed_) {
    twlLotteryAlert("", "只有同意委托协议才能投注", "确认");
    return;
  }
  // A save or an order request is still out; a second one could record or order the same bets
  // twice.
  if (ordering_) return;
  saveLotteryBetOrder();
}

// The digest gives a short key of fixed length for the whole bet text. Equal bets give an equal
// key, which is how an earlier save of them is found again.
std::string twlLotteryBetItem(const std::string& bets) { return "bets:" + kit::md5HexUpper(bets); }

// Takes one of three ways: order bets already saved, ask or hold back when an earlier save of the
// same bets has an unknown outcome, or save them afresh. Call it only with ordering_ clear.
void TWL_Scene_DoubleColorBallBet::saveLotteryBetOrder() {
  nlohmann::json groups = nlohmann::json::array();
  const std::string times = std::to_string(multiple());
  for (size_t i = 0; i < betArray.size(); ++i) {
    const std::string count = i < betcountArray.size() ? betcountArray[i] : "0";
    groups.push_back({{"investType", "0"},
                      {"investCount", count},
                      {"money", std::to_string(twlLotteryTotalFen({count}, 1))},
                      {"lotterySaleId", i < typeArray.size() ? typeArray[i] : "1"},
                      {"timesCount", times},
                      {"code", twlLotteryBetCode(betArray[i])}});
  }
  // The identity of the order: issue, total and every group. Changing the multiple, a number or
  // the order of the groups makes it a different text, so neither the saved message id nor an
  // earlier kept save is matched to it.
  const std::string bets = issue + "|" + std::to_string(totalFen()) + "|" + groups.dump();
  // These very bets were saved, and their order's reply was lost: they are ordered again
  // under the message id they were saved with.
  if (!savedMessageId_.empty() && bets == savedBets_) {
    ordering_ = true;
    createOrder(savedMessageId_);
    return;
  }
  const std::string item = twlLotteryBetItem(bets);
  if (std::optional<TWLKeptWrite> kept = TWLKeptWrites::find(kBetList, item)) {
    // The same bets saved before with no reply read, which may still be carried out: not
    // saved again (it would leave a second bet record); told until when.
    if (TWLKeptWrites::mayStillArrive(*kept)) {
      auto alert = kit::Alert::make(kSaveHeldTitle, TWLKeptWrites::untilText(kSaveHeldText, *kept));
      alert->addButton("确定", kit::DialogButtonStyle::Cancel, [] {});
      alert->show();
      return;
    }
    // It can no longer arrive, but whether it was saved cannot be learnt: the bet records
    // list paid bets only. Saving again is never done blind: the person is told a second,
    // unpaid record may be left, and decides. Until a save's reply is read the earlier
    // stays kept, and the same bets ask again.
    auto alert = kit::Alert::make(kSaveHeldTitle, kSaveAgainText);
    alert->addButton("取消", kit::DialogButtonStyle::Cancel, [] {});
    auto weak = weakAs<TWL_Scene_DoubleColorBallBet>();
    alert->addButton(kSaveAgainButton, kit::DialogButtonStyle::Default, [weak, bets, item, groups] {
      auto self = weak.lock();
      // Asked again here because time passes while the alert is open: the screen may be gone or
      // another request may have started.
      if (!self || self->ordering_) return;
      TWLKeptWrites::settled(kBetList, item);
      self->sendLotteryBetOrder(bets, item, groups.dump());
    });
    alert->show();
    return;
  }
  sendLotteryBetOrder(bets, item, groups.dump());
}

void TWL_Scene_DoubleColorBallBet::sendLotteryBetOrder(const std::string& bets, const std::string& item,
                                                       const std::string& betData) {
  // Raised before anything is sent, then replaced below by whether the request went out.
  ordering_ = true;
  showWaitView();
  savedBets_ = bets;
  // The old id belongs to the previous bets. Cleared here, it cannot be paired with the new
  // savedBets_ before this save's own reply brings an id.
  savedMessageId_.clear();
  savingItem_ = item;
  // Noted before the request goes out, so that a reply that is lost still leaves a trace for the
  // next confirm to find.
  TWLKeptWrites::sending(kBetList, item, "save");
  ordering_ = interface().saveLotteryBetOrder(Fields{{"application", "SaveLotteryBetOrder"},
                                                     {"issue", issue},
                                                     {"lotteryId", lotteryId},
                                                     {"totalAmt", std::to_string(totalFen())},
                                                     {"betData", betData}});
}

// Second step of the chain, reached from a fresh save's reply or directly when the saved id is
// still held. Expects totalFen() to be that of the saved bets.
void TWL_Scene_DoubleColorBallBet::createOrder(const std::string& messageId) {
  showWaitView();
  TWLModelOrder order;
  order.setAllowPayTools({kTWLOrderPayToolCard});
  order.setPayTool(kTWLOrderPayToolCard);
  order.setMerchantId("0004000002");
  order.setMerchantName("彩票订单");
  order.setProductId("0000000000");
  order.setOrderAmt(totalFen());
  order.setOrderRemark("");
  // The message id travels as the order's description; it is what ties the order to the saved
  // bets.
  order.setOrderDesc(messageId);
  order.setNeedHandsign(false);
  // Kept because the reply's order takes its needHandsign from here.
  order_ = order;
  // Without a network nothing goes out (the alert says so): 确定 may be tapped again.
  ordering_ = interface().requestOrder(Fields{{"merchantId", order.merchantId()},
                                  {"productId", order.productId()},
                                  {"orderAmt", std::to_string(order.orderAmt())},
                                  {"orderDesc", order.orderDesc()},
                                  {"orderRemark", order.orderRemark()},
                                  {"payTool", order.payTool()}});
}

// Moves the chain on by purpose: a good save leads to createOrder, a good order to the order page.
// ordering_ stays set between the two steps and is released wherever the chain stops.
void TWL_Scene_DoubleColorBallBet::twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) {
  hideWaitView();
  if (purpose == "SaveLotteryBetOrder") {
    // Taken and emptied in one step, so the item of this save cannot be settled again by a later
    // callback.
    const std::string item = std::exchange(savingItem_, std::string());
    const bool lost = twlReplyLost(reply);
    // Read (saved or refused): final. Lost: kept as not known while it may still arrive.
    if (!lost) TWLKeptWrites::settled(kBetList, item);
    if (!respOK()) {
      ordering_ = false;
      // A saving that may have been made is no failure; it costs nothing either way.
      if (!lost) {
        showToast("福彩投注订单请求失败");
      } else if (std::optional<TWLKeptWrite> kept = TWLKeptWrites::find(kBetList, item)) {
        showToast(TWLKeptWrites::untilText(kSaveUnknownText, *kept));
      } else {
        showToast(TWLPaymentGate::untilText(kSaveUnknownText, kit::Runtime::current().now()));
      }
      return;
    }
    const nlohmann::json data = kit::parseJson(reply.value("data")).value_or(nlohmann::json());
    const std::string messageId = kit::jsonvalue::string(kit::jsonvalue::field(data, "resultBean"), "messageId");
    if (messageId.empty()) {
      ordering_ = false;
      return;
    }
    // Remembered before ordering: if the order's reply is lost, the next confirm with unchanged
    // bets goes straight to createOrder instead of saving a second record.
    savedMessageId_ = messageId;
    createOrder(messageId);
    return;
  }
  if (purpose == "RequestOrder") {
    ordering_ = false;
    if (!respOK()) {
      // A lost order may have been made, unpaid: the saved bets are ordered again next
      // time. A refusal (the issue closed, say) ends with them.
      const bool lost = twlReplyLost(reply);
      if (!lost) savedMessageId_.clear();
      showToast(lost ? kOrderUnknownText : "彩票订单生成请求失败");
      return;
    }
    // The order is made, so the id is used up. Confirming the same bets after coming back starts a
    // new save and a new order.
    savedMessageId_.clear();
    TWLModelOrder made = TWLModelOrder::orderWithDictionary(reply.response);
    made.setNeedHandsign(order_ ? order_->needHandsign() : false);
    auto next = std::make_shared<TWL_Scene_LotteryOrderViewController>();
    next->setRequestOrder(made);
    next->lotteryName = "双色球";
    if (auto stack = navigationStack()) stack->push(next, true);
  }
}

// Undoes what was set up for a request that never left. Returns false for purposes this screen
// does not send, leaving them to the caller. savedMessageId_ is untouched, so after an unsent
// order request the saved bets can still be ordered.
bool TWL_Scene_DoubleColorBallBet::twlRequestNotSent(const std::string& purpose, const std::string& why) {
  if (purpose != "SaveLotteryBetOrder" && purpose != "RequestOrder") return false;
  // Nothing went out (without a network the request layer's alert has said so).
  hideWaitView();
  ordering_ = false;
  // A save that never went out cannot arrive later, so its note is dropped; otherwise the next
  // confirm would hold the bets back as possibly saved.
  if (purpose == "SaveLotteryBetOrder") TWLKeptWrites::settled(kBetList, std::exchange(savingItem_, std::string()));
  if (why != kTWLRequestNotSentOffline)
    showToast((purpose == "RequestOrder" ? std::string("彩票订单生成请求失败") : "福彩投注订单请求失败") + "，" + why);
  return true;
}

// Builds a row from the top down: numbers, then the type and bet count, then a dividing line. Each
// offset hangs on the measured text height, so rows grow with the number of balls.
std::shared_ptr<kit::TableCell> TWL_Scene_DoubleColorBallBet::cellForRow(kit::TableView&, kit::IndexPath path) {
  auto cell = kit::TableCell::make();
  cell->setSelectionStyle(kit::SelectionStyle::Gray);
  cell->setBackgroundColor(kit::Color::white());
  // An index outside the list gets a blank cell, matching the height of 0 from heightForRow.
  if (path.row < 0 || static_cast<size_t>(path.row) >= betArray.size()) return cell;
  const size_t row = static_cast<size_t>(path.row);
  const std::string& text = betArray[row];
  const double height = TWL_LotteryUtils::getTextHeight(text, kDbbTextWidth, 100, 18);
  const auto& content = cell->contentView();
  if (row == 0) content->addSubview(twlLotteryLine({0, 0, 320, 0.5}));
  auto numbers = kit::Label::make({15, 10, kDbbTextWidth, height});
  numbers->setFont(kit::Font::system(18));
  numbers->setNumberOfLines(0);
  numbers->setAttributedText(TWL_LotteryUtils::getFormatBetStringUltra(text));
  content->addSubview(numbers);
  auto remove = kit::Button::make({320 - 40, 5, 32, 32});
  remove->setBackgroundImage("lottery_list_delete");
  // Carries the row to deleteClicked; it holds good only until the groups change, which is why
  // each change reloads the table.
  remove->setTag(path.row);
  auto weak = weakAs<TWL_Scene_DoubleColorBallBet>();
  remove->onTap = [weak](kit::Button& button) {
    if (auto self = weak.lock()) self->deleteClicked(button.tag());
  };
  content->addSubview(remove);
  // A missing type reads as \"1\", the same fallback the save uses, so the row shows what would be
  // sent. A missing count likewise reads as \"0\".
  const std::string type = row < typeArray.size() ? typeArray[row] : "1";
  content->addSubview(
      twlLotteryLabel({15, 10 + height + 5, 120, 15}, type == "0" ? "单式投注" : "复式投注", 12, kTWLLotteryLightGrey));
  content->addSubview(twlLotteryLabel({320 - 135, 10 + height + 5, 120, 15},
                                      (row < betcountArray.size() ? betcountArray[row] : "0") + "注", 12,
                                      kTWLLotteryLightGrey, true));
  // Closes the row exactly: the line starts at height + 34.5 and is 0.5 thick, so it ends at
  // height + 35, the value heightForRow returns. For a text 44 high that is 78.5 to 79.
  content->addSubview(twlLotteryLine({0, 10 + height + 24.5, 320, 0.5}));
  return cell;
}

// Must measure with the same width, limit and font size as cellForRow, and add the same 35: 10
// above the text, 5 between, 15 for the small labels and 5 below.
double TWL_Scene_DoubleColorBallBet::heightForRow(kit::TableView&, kit::IndexPath path) {
  if (path.row < 0 || static_cast<size_t>(path.row) >= betArray.size()) return 0;
  return TWL_LotteryUtils::getTextHeight(betArray[static_cast<size_t>(path.row)], kDbbTextWidth, 100, 18) + 35;
}

// Tapping a row opens its group for change. The highlight is taken off first, so the row does not
// stay grey if the picker is gone and the screen remains.
void TWL_Scene_DoubleColorBallBet::didSelectRow(kit::TableView& table, kit::IndexPath path) {
  table.deselectRow(path, true);
  if (path.row < 0 || static_cast<size_t>(path.row) >= betArray.size()) return;
  backToPicker(path.row);
}

}  // namespace tarnwel
