/*
 * Shows the user's credit cards as a table with one section per card, and lets the user add, pay
 * for, renew or delete one. Each time the screen appears it asks for the add permission and the
 * card list; the answers arrive in twlNetworkResponse, which sorts them by purpose and fills flag_
 * and tableViewList_. Rows, taps and deletion all read the status in those stored records, so the
 * list must be replaced before the table is reloaded. A deletion travels from the swipe through a
 * confirmation to the service, and the row goes only once the service accepts it. Meanwhile
 * deletion_ has to be told of every outcome: sent, settled, lost, or the list answered.
 */
#include "tarnwel/auth/TWLUserCreditCardAuthenticationViewController.h"

#include "kit/core/Json.h"
#include "kit/core/JsonValue.h"
#include "kit/ui/Alert.h"
#include "kit/ui/Button.h"
#include "kit/ui/Gesture.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/UiContext.h"
#include "tarnwel/auth/TWLAuthenticationSupport.h"
#include "tarnwel/auth/TWLCreditCardSupport.h"
#include "tarnwel/auth/TWLUserCreditCardAuthenticationAccountPayViewController.h"
#include "tarnwel/auth/TWLUserCreditCardAuthenticationAddViewController.h"
#include "tarnwel/auth/TWLUserCreditCardOutcomeViewControllers.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/common/TWLImages.h"
#include "tarnwel/common/TWLToast.h"
#include "tarnwel/controls/TWLAccountSupport.h"
#include "tarnwel/controls/TWLHelpSidePanel.h"
#include "tarnwel/controls/TWLPaymentOutcome.h"
#include "tarnwel/tools/TWLTool.h"

#include <algorithm>
#include <utility>

namespace tarnwel {

namespace {

// The request names below are compared with the purpose passed to twlNetworkResponse, so they have
// to match the names the replies come back under.
constexpr const char* kCcListRequest = "GetAdvancedVipList";
constexpr const char* kCcPowerRequest = "GetPowerMessage";
// The add button's tap waited for whether the user may add a card, and no answer came.
constexpr const char* kPowerUnknownText = "未能查询是否可添加信用卡，请稍后重试";
constexpr const char* kCcDeleteRequest = "DeleteCreditCard";
// Shown by showPowerMessage when the service gave no text of its own.
constexpr const char* kCcDefaultPowerMessage = "亲爱的用户，您暂未达到升级标准，\r\n请再接再厉哦！";
constexpr kit::Color kCcBlue = kit::Color::rgb(17, 127, 250);
constexpr kit::Color kCcRed = kit::Color::rgb(252, 87, 87);
constexpr kit::Color kCcGrey = kit::Color::white(0.5);
// Has to equal the 60 that heightForRow returns in the header: cellForRow places the lower
// separator from this value, at 59.5.
constexpr double kCcRowHeight = 60;

// A missing key reads as empty text, so callers cannot tell it from a field that is present but
// empty.
std::string ccValue(const Dictionary& card, const char* key) {
  auto it = card.find(key);
  return it == card.end() ? std::string() : it->second;
}

// The record's status as an integer; a value that is not one reads as "other".
std::optional<int> ccStatus(const Dictionary& card) {
  const std::string text = ccValue(card, "status");
  // At most four characters, so the value stays within -999 to 9999 and the sum below cannot
  // overflow an int.
  if (text.empty() || text.size() > 4) return std::nullopt;
  size_t start = text[0] == '-' ? 1 : 0;
  // A lone minus sign has no digits and is refused.
  if (start == text.size()) return std::nullopt;
  int value = 0;
  for (size_t i = start; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    // For "-1" start is 1, the loop gives 1 and the return negates it to -1. A text such as "1.0"
    // or "+1" stops at the character that is not a digit.
    value = value * 10 + (text[i] - '0');
  }
  return start ? -value : value;
}

// An unreadable status compares unequal to 1, so such a card is never due. A status of 1 alone is
// not enough either: renewFee must be exactly "1".
bool ccRenewalDue(const Dictionary& card) { return ccStatus(card) == 1 && ccValue(card, "renewFee") == "1"; }

std::string ccJsonText(const nlohmann::json& value) { return kit::jsonvalue::anyText(value); }

std::shared_ptr<kit::Label> ccTag(double cellWidth, const char* text, kit::Color background) {
  // Keeps 8 points free at the right edge: in a cell 320 wide the tag runs from 252 to 312. It
  // takes the same height and rows as the lower right text, so a card shows one or the other.
  auto tag = kit::Label::make({cellWidth - 8 - 60, 30, 60, 26}, text);
  tag->setTextAlignment(kit::TextAlignment::Center);
  tag->setTextColor(kit::Color::white());
  tag->setFont(kit::Font::named("ArialMT", 13));
  tag->setBackgroundColor(background);
  tag->setCornerRadius(2);
  tag->setClipsToBounds(true);
  return tag;
}

}  // namespace

TWLUserCreditCardAuthenticationViewController::TWLUserCreditCardAuthenticationViewController()
    : helpPanel_(std::make_unique<TWLHelpSidePanel>()) {
  setTitleText("信用卡认证");
  setModuleName(auth::kVIPApplyModule);
  setRightMenuImageName("setting_user_instructions_right");
  // The result passed on is that of the card list request, which tells deletion_ whether a list
  // can be expected at all.
  deletion_.reload = [this] { return fetchCards(); };
  deletion_.keepUnder(kCardList);
}

// An unreadable reply gives nothing, while an empty array gives an empty list. The difference
// matters to a kept deletion: an empty list proves the card is gone, an unreadable one proves
// nothing.
std::optional<std::vector<TWLUserCreditCardAuthenticationViewController::Card>>
TWLUserCreditCardAuthenticationViewController::cardsOf(const std::string& text) {
  auto data = kit::parseJson(text);
  if (!data || !data->is_object() || !data->contains("resultBean") || !(*data)["resultBean"].is_array())
    return std::nullopt;
  std::vector<Card> cards;
  for (const auto& record : (*data)["resultBean"]) {
    // Entries that are not objects are dropped without failing the whole list, so an array of one
    // object and one number yields one card.
    if (!record.is_object()) continue;
    Card card;
    for (auto it = record.begin(); it != record.end(); ++it) card[it.key()] = ccJsonText(it.value());
    cards.push_back(std::move(card));
  }
  return cards;
}

// True when the kept id is absent, which includes an empty list.
bool TWLUserCreditCardAuthenticationViewController::listShows(const std::vector<Card>& cards, const TWLKeptWrite& kept) {
  return std::none_of(cards.begin(), cards.end(), [&](const Card& card) { return ccValue(card, "id") == kept.item; });
}

// Defined here because the header only declares TWLHelpSidePanel, and the unique_ptr needs the
// complete type to destroy it.
TWLUserCreditCardAuthenticationViewController::~TWLUserCreditCardAuthenticationViewController() = default;

// A card under review (0), refused (2 or 3), approved with no renewal due, or with an unreadable
// status is not deletable.
bool TWLUserCreditCardAuthenticationViewController::canDelete(const Card& card) {
  return ccStatus(card) == -1 || ccRenewalDue(card);
}

void TWLUserCreditCardAuthenticationViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  addflag_ = "0";
  view()->setBackgroundColor(auth::kBackgroundGrey);
  const double w = screenWidth();
  const double h = kit::UiContext::current().profile().size.height;
  // Falls back to 64 when there is no top bar, so the layout still starts at a sensible height.
  const double top = topBarView() ? topBarView()->frame().size.height : 64;
  // The callbacks hold the screen weakly, so a button owned by the view does not keep the screen
  // alive.
  auto weak = weakAs<TWLUserCreditCardAuthenticationViewController>();

  addCardButton_ = kit::Button::make({0, top, w, 48});
  addCardButton_->setTitle("添加一张本人的信用卡", kit::ControlState::Normal);
  addCardButton_->setTitleColor(kit::Color::white(), kit::ControlState::Normal);
  addCardButton_->setBackgroundImage(toImageRef(TWLCommon::imageWithColor(kit::Color::rgb(39, 154, 224))),
                                     kit::ControlState::Normal);
  addCardButton_->setBackgroundImage(toImageRef(TWLCommon::imageWithColor(kit::Color::rgb(86, 171, 244))),
                                     kit::ControlState::Highlighted);
  addCardButton_->addSubview(kit::ImageView::make({40, 12, 24, 24}, "service_nav_add2"));
  addCardButton_->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->addCardClicked();
  };
  view()->addSubview(addCardButton_);

  // Fills what the top bar and the 48 point button leave: with a screen 568 high and a bar of 64
  // it starts at 112 and is 456 high.
  creditCardTableView_ = kit::TableView::make({0, top + 48, w, h - top - 48});
  creditCardTableView_->setBackgroundColor(auth::kBackgroundGrey);
  creditCardTableView_->setSeparatorStyle(kit::SeparatorStyle::None);
  creditCardTableView_->setDataSource(weakAs<kit::TableDataSource>());
  creditCardTableView_->setDelegate(weakAs<kit::TableDelegate>());
  view()->addSubview(creditCardTableView_);

  // Added after the table so that it lies in front of it; showWelcome reveals it when a list reply
  // leaves no cards.
  welcomeImageView_ = kit::ImageView::make({(w - 190) / 2, (h - 148) / 2, 190, 148}, "user_authentication_list_tip");
  welcomeImageView_->setHidden(true);
  view()->addSubview(welcomeImageView_);

  // The panel's moved state belongs to the screen class, one flag for all its screens.
  helpPanel_->shareOpenFlag("TWLUserCreditCardAuthenticationViewController");
  helpPanel_->build(view(), "senior.info");
}

void TWLUserCreditCardAuthenticationViewController::viewDidAppear(bool animated) {
  TWLBaseViewController::viewDidAppear(animated);
  // If the request did not go out no list reply will follow, so deletion_ is told here instead of
  // in twlNetworkResponse.
  if (!fetchCards()) deletion_.listAnswered(false);
}

bool TWLUserCreditCardAuthenticationViewController::fetchCards() {
  getPowerMessage();
  // Only this request decides the return value; whether the permission request went out is not
  // reported.
  return interface().getAdvancedVipList("1", "01");
}

// Drops the request's result. addCardClicked needs to know whether an answer can come, so it sends
// the same request itself.
void TWLUserCreditCardAuthenticationViewController::getPowerMessage() {
  showWaitView();
  interface().getPowerMessage();
}

void TWLUserCreditCardAuthenticationViewController::rightMenuClicked() { helpPanel_->toggle(); }

// Each card is a section with a single row, so the section is the index into tableViewList_. A
// fresh cell is built on every call, and its content depends on the card's status.
std::shared_ptr<kit::TableCell> TWLUserCreditCardAuthenticationViewController::cellForRow(kit::TableView&,
                                                                                         kit::IndexPath path) {
  const double w = screenWidth();
  auto cell = kit::TableCell::make(kit::CellStyle::Default, "");
  cell->setBackgroundColor(kit::Color::white());
  cell->setSelectionStyle(kit::SelectionStyle::None);
  cell->addSubview(account::makeLine({0, 0, w, 0.5}));
  cell->addSubview(account::makeLine({0, kCcRowHeight - 0.5, w, 0.5}));
  // A section beyond the list gets a blank cell with its two lines rather than an out of range
  // read.
  if (path.section < 0 || static_cast<size_t>(path.section) >= tableViewList_.size()) return cell;
  const Card& card = tableViewList_[static_cast<size_t>(path.section)];

  // The short name looked up by bankId is preferred; the record's own bankName serves when the
  // lookup gives nothing.
  std::string bank = TWLTool::fetchBankAbbreviationName(ccValue(card, "bankId"));
  if (bank.empty()) bank = ccValue(card, "bankName");
  auto bankLabel = kit::Label::make({25, 4, 200, 28}, bank);
  bankLabel->setFont(kit::Font::named("Arial-BoldMT", 15));
  bankLabel->setTextColor(kCcGrey);
  cell->addSubview(bankLabel);
  auto account = kit::Label::make({25, 30, 200, 26}, TWLTool::fetchFormattedCardNo(ccValue(card, "account")));
  account->setFont(kit::Font::named("Arial-BoldMT", 15));
  account->setTextColor(kCcGrey);
  cell->addSubview(account);

  // The member is reassigned for each cell, so it refers to the label built last. It starts with
  // the service's status text, which some branches below replace.
  flagCardLable_ = kit::Label::make({w - 8 - 190, 4, 190, 28}, ccValue(card, "statusDesc"));
  flagCardLable_->setTextAlignment(kit::TextAlignment::Right);
  flagCardLable_->setFont(kit::Font::named("Arial-BoldMT", 15));
  cell->addSubview(flagCardLable_);

  // The inset is the gap to the right edge. Plain texts use 8 to line up with the status label
  // above; 18 makes room for the arrow.
  auto lowerRight = [&](const std::string& text, double rightInset) {
    auto label = kit::Label::make({w - rightInset - 190, 30, 190, 26}, text);
    label->setTextAlignment(kit::TextAlignment::Right);
    label->setFont(kit::Font::named("ArialMT", 13));
    label->setTextColor(kCcGrey);
    cell->addSubview(label);
  };
  const std::optional<int> status = ccStatus(card);
  // An unpaid card shows the payment tag in the lower right corner, so its feeDesc is not drawn.
  if (status == -1) {
    flagCardLable_->setTextColor(kCcBlue);
    cell->addSubview(ccTag(w, "去支付", kit::Color::rgb(248, 155, 59)));
  } else if (status == 0) {
    flagCardLable_->setTextColor(kCcBlue);
    lowerRight(ccValue(card, "feeDesc"), 8);
  } else if (ccRenewalDue(card)) {
    // This case has to be tested before plain status 1, since a card due for renewal also has
    // status 1 and would otherwise show as approved without its tag. The fee text moves to the
    // upper label because the tag takes the lower corner.
    flagCardLable_->setText(ccValue(card, "feeDesc"));
    flagCardLable_->setTextColor(kCcRed);
    cell->addSubview(ccTag(w, "去续费", kit::Color::rgb(90, 188, 252)));
  } else if (status == 1) {
    flagCardLable_->setText("审核通过");
    lowerRight(ccValue(card, "feeDesc"), 8);
  } else if (status == 2 || status == 3) {
    flagCardLable_->setTextColor(kCcRed);
    // In a cell 320 wide the text ends at 302 and the arrow spans 305 to 318.
    lowerRight("查看原因", 18);
    cell->addSubview(kit::ImageView::make({w - 18 + 3, 30 + 6.5, 13, 13}, "common_arrow_more"));
  }
  // A status that is unreadable or outside -1 to 3 matches no branch: the row keeps the service's
  // status text in the label's default colour.
  return cell;
}

std::shared_ptr<kit::View> TWLUserCreditCardAuthenticationViewController::viewForHeader(kit::TableView&, int section) {
  // The heights here and in viewForFooter repeat those of heightForHeader and heightForFooter;
  // change them together.
  auto header = kit::View::make({0, 0, screenWidth(), section == 0 ? 35.0 : 0.0});
  header->setBackgroundColor(auth::kBackgroundGrey);
  if (section == 0) {
    auto title = kit::Label::make({0, 0, 120, 35}, "认证纪录");
    title->setFont(kit::Font::named("Arial-BoldMT", 17));
    title->setTextAlignment(kit::TextAlignment::Center);
    header->addSubview(title);
  }
  return header;
}

std::shared_ptr<kit::View> TWLUserCreditCardAuthenticationViewController::viewForFooter(kit::TableView&, int) {
  auto footer = kit::View::make({0, 0, screenWidth(), 7.5});
  footer->setBackgroundColor(auth::kBackgroundGrey);
  return footer;
}

// Refused cards lead to the reason, and unpaid or renewable ones to the payment screen. Cards
// under review, or approved with nothing due, do not react.
void TWLUserCreditCardAuthenticationViewController::didSelectRow(kit::TableView&, kit::IndexPath path) {
  auto stack = navigationStack();
  if (!stack || path.section < 0 || static_cast<size_t>(path.section) >= tableViewList_.size()) return;
  const Card& card = tableViewList_[static_cast<size_t>(path.section)];
  const std::optional<int> status = ccStatus(card);
  if (status == 2 || status == 3) {
    auto details = std::make_shared<TWLUserAuthenticationCertificationStatusDetailsViewController>();
    details->setResonMessage(ccValue(card, "rejectReason"));
    // Receives the record's id, not the card number, which is kept under "account".
    details->setCardNum(ccValue(card, "id"));
    stack->push(details, true);
  } else if (ccRenewalDue(card) || status == -1) {
    auto pay = std::make_shared<TWLUserCreditCardAuthenticationAccountPayViewController>();
    // Only status 1 with a renewal due, or status -1, reaches this branch, so the status alone
    // tells renewal from first payment.
    pay->setIsRenewal(status == 1);
    pay->setCreditCardNo(ccValue(card, "account"));
    stack->push(pay, true);
  }
}

// canEditRow lets every row be edited, so this is where rows that may not be deleted are held
// back.
kit::EditingStyle TWLUserCreditCardAuthenticationViewController::editingStyleForRow(kit::TableView&,
                                                                                   kit::IndexPath path) {
  if (path.section < 0 || static_cast<size_t>(path.section) >= tableViewList_.size()) return kit::EditingStyle::None;
  return canDelete(tableViewList_[static_cast<size_t>(path.section)]) ? kit::EditingStyle::Delete
                                                                       : kit::EditingStyle::None;
}

void TWLUserCreditCardAuthenticationViewController::commitEditing(kit::TableView&, kit::EditingStyle style,
                                                                  kit::IndexPath path) {
  // The row stays in place: it is removed only when the service's answer to the deletion is read.
  if (style == kit::EditingStyle::Delete) showDeleteCardView(path.section);
}

void TWLUserCreditCardAuthenticationViewController::showDeleteCardView(int section) {
  if (section < 0 || static_cast<size_t>(section) >= tableViewList_.size()) return;
  const Card& card = tableViewList_[static_cast<size_t>(section)];
  // Checked again because the method is public and the list may have been replaced since the table
  // offered the deletion.
  if (!canDelete(card)) return;
  // The card is remembered by its id: the rows may change before the answer comes.
  willBeDeletedId_ = ccValue(card, "id");
  // Cancelling leaves willBeDeletedId_ set; nothing is sent, and the next confirmation overwrites
  // it.
  auto alert = kit::Alert::make("确认删除该信用卡吗？", "");
  alert->addButton("取消", kit::DialogButtonStyle::Cancel);
  auto weak = weakAs<TWLUserCreditCardAuthenticationViewController>();
  alert->addButton("确定", kit::DialogButtonStyle::Default, [weak] {
    if (auto self = weak.lock()) self->deleteCreditCard();
  });
  alert->show();
}

void TWLUserCreditCardAuthenticationViewController::deleteCreditCard() {
  if (willBeDeletedId_.empty()) return;
  // Copied because the member may be cleared or hold another card by the time the step below runs,
  // which can be after a list lookup.
  const std::string id = willBeDeletedId_;
  // While an earlier deletion of another card is not known, the list is looked up first.
  deletion_.before(id, deletion_.whileAlive([this, id] {
    // Recorded before the request goes out, so that the reply, or the failure to send just below,
    // has a kept deletion to settle.
    deletion_.sending(id, "delete");
    showWaitView();
    // Not sent (no network): nothing was deleted, and the request layer has said so.
    if (!interface().deleteCreditCard(id)) deletion_.settled(id);
  }));
}

void TWLUserCreditCardAuthenticationViewController::showWelcome(bool show) {
  // The image exists only after viewDidLoad, hence the check.
  if (welcomeImageView_) welcomeImageView_->setHidden(!show);
}

// Distinguishes three states of flag_: unset means not yet answered and asks, "0" opens the add
// screen, and anything else, empty text included, shows the refusal.
void TWLUserCreditCardAuthenticationViewController::addCardClicked() {
  if (!flag_) {
    // Whether the user may add a card is not known (its answer has not come, or was
    // lost): ask again rather than say the user does not qualify, and carry this tap on
    // to what the answer decides.
    addAwaitingFlag_ = true;
    showWaitView();
    // When nothing was sent the waiting tap is dropped; otherwise the next answer, perhaps from a
    // later appearance of the screen, would act on this old tap.
    if (!interface().getPowerMessage()) addAwaitingFlag_ = false;
    return;
  }
  if (flag_ != "0") {
    showPowerMessage();
    return;
  }
  auto stack = navigationStack();
  if (!stack) return;
  auto add = std::make_shared<TWLUserCreditCardAuthenticationAddViewController>();
  add->setModuleName(auth::kVIPApplyModule);
  add->setAddflag1(addflag_);
  add->setCardID("0");
  add->setIsRenewal(false);
  stack->push(add, true);
}

void TWLUserCreditCardAuthenticationViewController::showPowerMessage() {
  // Takes down an overlay still showing, so that repeated calls do not stack covers that a single
  // tap could not clear.
  removePowerMessage();
  const double w = screenWidth();
  const double h = kit::UiContext::current().profile().size.height;
  powerCoverView_ = kit::View::make({0, 0, w, h});
  powerCoverView_->setBackgroundColor(kit::Color::white(1.0 / 3));  // dark grey
  powerCoverView_->setAlpha(0.7);
  // The cover goes in first so that the message box added later lies in front of it.
  view()->addSubview(powerCoverView_);

  messageView_ = kit::View::make({(w - 280) / 2, (h - 120) / 2, 280, 120});
  messageView_->setBackgroundColor(auth::kBackgroundGrey);
  messageView_->setCornerRadius(8);
  // The default is stored in the member, so unableUpgradeMessage() returns it too until the next
  // successful answer overwrites it.
  if (unableUpgradeMessage_.empty()) unableUpgradeMessage_ = kCcDefaultPowerMessage;
  const kit::Font font = kit::Font::named("Arial-BoldMT", 16);
  powerMessageLabel_ = kit::Label::make({10, 20, 260, 40});
  powerMessageLabel_->setFont(font);
  powerMessageLabel_->setTextAlignment(kit::TextAlignment::Center);
  powerMessageLabel_->setTextColor(auth::kTextDarkGrey);
  // The line count is worked out from the label's own width of 260 and its font; changing either
  // there means changing it here.
  powerMessageLabel_->setNumberOfLines(TWLCommon::getLabelNumberlinesByString(unableUpgradeMessage_, 260, font));
  powerMessageLabel_->setAttributedText(TWLCommon::stringChange(unableUpgradeMessage_));
  messageView_->addSubview(powerMessageLabel_);
  messageView_->addSubview(account::makeLine({0, 120 - 40, 280, 0.5}));
  // A label acts as the button. It starts at 80.5, right below the 0.5 line at 80, and its 39.5
  // points end exactly at the box's height of 120.
  auto known = kit::Label::make({0, 80.5, 280, 39.5}, "我知道了");
  known->setFont(kit::Font::named("Arial-BoldMT", 18));
  known->setTextColor(kCcBlue);
  known->setTextAlignment(kit::TextAlignment::Center);
  known->setUserInteractionEnabled(true);
  auto weak = weakAs<TWLUserCreditCardAuthenticationViewController>();
  known->addGestureRecognizer(kit::TapGesture::make([weak](kit::TapGesture&) {
    if (auto self = weak.lock()) self->removePowerMessage();
  }));
  messageView_->addSubview(known);
  view()->addSubview(messageView_);
}

// Can be called with no overlay showing: the pointers are reset after removal, so a second call
// does nothing.
void TWLUserCreditCardAuthenticationViewController::removePowerMessage() {
  if (powerCoverView_) powerCoverView_->removeFromSuperview();
  if (messageView_) messageView_->removeFromSuperview();
  powerCoverView_ = nullptr;
  messageView_ = nullptr;
}

// Handles the list, the permission and the deletion replies in turn; a reply with any other
// purpose changes nothing here.
void TWLUserCreditCardAuthenticationViewController::twlNetworkResponse(const XRURLResponse& reply,
                                                                       const std::string& purpose) {
  if (purpose == kCcListRequest) {
    // A failed list keeps the rows already shown and leaves a kept deletion undecided.
    if (!respOK()) {
      showToast(respDesc());
      deletion_.listAnswered(false);
      return;
    }
    std::optional<std::vector<Card>> cards = cardsOf(reply.value("data"));
    // An unreadable list empties the table as an empty one does. Moving the vector out leaves the
    // optional itself filled, so the test of cards further down still tells the two apart.
    tableViewList_ = cards ? std::move(*cards) : std::vector<Card>();
    // Has to follow the assignment, because the table counts its sections from tableViewList_.
    creditCardTableView_->reloadData();
    showWelcome(tableViewList_.empty());
    // A kept deletion is done once its card is no longer listed; a list that could not be
    // read shows nothing of it.
    if (!cards) {
      deletion_.listAnswered(false);
    } else {
      deletion_.listLoaded([this](const TWLKeptWrite& kept) { return listShows(tableViewList_, kept); });
    }
  } else if (purpose == kCcPowerRequest) {
    // Cleared on every answer, failures included, so one tap is carried on at most once.
    const bool carryOn = std::exchange(addAwaitingFlag_, false);
    if (!respOK()) {
      // A tap waiting for the answer hears that it did not come, in words, rather than
      // nothing (a lost answer has no words of the service's).
      showToast(carryOn && twlReplyLost(reply) ? kPowerUnknownText : respDesc());
      // flag_ keeps its earlier value; if it was never set, the next tap on add asks again.
      return;
    }
    // A successful answer without the flag is no permission to add: it reads as a
    // flag other than "0".
    auto data = kit::parseJson(reply.value("data"));
    const bool fields = data && data->is_object();
    // A missing FLAG is stored as empty text, not left unset, so a tap then gets the refusal
    // instead of another request.
    flag_ = fields && data->contains("FLAG") ? ccJsonText((*data)["FLAG"]) : std::string();
    unableUpgradeMessage_ = fields && data->contains("RMS") ? ccJsonText((*data)["RMS"]) : std::string();
    // The add button was tapped before the flag was known: the tap goes where the flag says.
    if (carryOn) addCardClicked();
  } else if (purpose == kCcDeleteRequest) {
    // The id in the request is the one really sent; the remembered id stands in only when the
    // request carries none.
    const std::string sentId = reply.request.value("id").empty() ? willBeDeletedId_ : reply.request.value("id");
    // With no reply the card may or may not be deleted, so the row stays and deletion_ keeps the
    // case open until a list decides it.
    if (twlReplyLost(reply)) {
      willBeDeletedId_.clear();
      deletion_.lost();
      return;
    }
    // Any reply that was read settles the deletion, a refusal too, since the outcome is then
    // known.
    deletion_.settled(sentId);
    if (!respOK()) {
      showToast(respDesc());
      return;
    }
    // The card sent, wherever the latest list put it (or nowhere, when a list reply
    // already left it out).
    const std::string id = reply.request.value("id").empty() ? willBeDeletedId_ : reply.request.value("id");
    auto gone = std::find_if(tableViewList_.begin(), tableViewList_.end(),
                             [&](const Card& card) { return ccValue(card, "id") == id; });
    if (gone != tableViewList_.end()) {
      // The position is taken before the erase, which invalidates the iterator. The record leaves
      // the list before the table drops the section, so that both agree on the count: removing the
      // third card deletes section 2.
      const int section = static_cast<int>(gone - tableViewList_.begin());
      tableViewList_.erase(gone);
      creditCardTableView_->deleteSections({section});
    }
    willBeDeletedId_.clear();
    // Only the add permission is asked for again; the rows are already right without a new list.
    getPowerMessage();
  }
}

}  // namespace tarnwel
