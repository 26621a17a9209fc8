/*
 * Turns one transaction record into caption and value rows, with buttons leading to its receipt,
 * withdrawal progress or card password. The merchant id picks a field list from a static table,
 * and detailRows walks that list to build the rows. Loading has a fixed order: the rows need the
 * scroll view, and the buttons need the closing line drawn under the rows. Receipt and card
 * requests put up a wait view and come back through twlNetworkResponse, which opens a page or an
 * overlay. cellData_ feeds the rows, while transactionData_ supplies the order id and signature
 * picture, so both must be set before loading.
 */
#include "tarnwel/payment/TWLTransactionDetailViewController.h"

#include "kit/core/Dates.h"
#include "kit/core/Json.h"
#include "kit/ui/Gesture.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TextSize.h"
#include "kit/ui/UiContext.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/common/TWLToast.h"
#include "tarnwel/controls/TWLCompletionButton.h"
#include "tarnwel/models/TWLReplyRows.h"
#include "tarnwel/payment/TWLCollectionSignedPurchaseViewController.h"
#include "tarnwel/payment/TWLTransactionWithdrawalProgressViewController.h"
#include "tarnwel/screen/TWLUserPages.h"
#include "tarnwel/service/ServiceContext.h"
#include "tarnwel/service/TextNumbers.h"
#include "tarnwel/tools/TWLTool.h"

#include <algorithm>
#include <string_view>

namespace tarnwel {

namespace {

using Keys = std::vector<std::string_view>;
using Ids = std::vector<std::string_view>;

// The fields each service's records show, in row order.
struct FieldList {
  Ids merchantIds;
  // Names looked up in the record, except "currentAccount" and "defaultPayType", which detailRows
  // fills without reading the record.
  Keys keys;
};

// The order of keys matters beyond display: detailRows later edits rows by position for the
// account top-up and collection services. An id found in none of these lists gives a screen
// without rows. No id stands in two lists, and a new one should keep to that because the first
// match wins.
const FieldList kFieldLists[] = {
    {{"0001000003", "0001000004", "0001000005", "0001000006", "0002000002", "0003000001", "0005000001", "0002000004",
      "0002000027", "0002000031"},
     {"orderId", "transName", "account2", "localTime", "bizAmount", "fee", "mobileno", "payType", "account"}},
    {{"0002000003", "0002000032", "0002000001", "0002000029", "0002000021"},
     {"orderId", "transName", "account2", "localTime", "amount", "fee", "currentAccount", "payType", "account"}},
    {{"0002000005", "0002000006", "0002000007", "0002000008", "0002000009", "0002000010", "0002000011", "0002000012",
      "0002000013", "0002000014", "0002000015", "0002000019", "0002000020"},
     {"orderId", "transName", "account2", "localTime", "bizAmount", "currentAccount", "payType", "account"}},
    {{"0001000001", "0002000040"},
     {"orderId", "transName", "account2", "localTime", "amount", "currentAccount", "payType", "account"}},
    {{"0002000028"}, {"orderId", "transName", "localTime", "amount", "payType", "currentAccount"}},
    {{"0002000041"}, {"orderId", "transName", "account2", "localTime", "amount", "fee", "realityAmount"}},
    {{"0009000001"}, {"transName", "account", "localTime", "amount", "currentAccount", "defaultPayType"}},
    {{"0001000007"}, {"transName", "account", "localTime", "bizAmount", "currentAccount", "defaultPayType"}},
};

// Services whose `account2` is a mobile number.
const Ids kMobileAccountMerchants = {"0002000002", "0003000001", "0001000003", "0001000004", "0001000005",
                                         "0001000006", "0002000009", "0002000008", "0002000007", "0002000010",
                                         "0002000011", "0002000012", "0002000013", "0002000014", "0002000027"};
// Prepaid cards, bought for a mobile number.
const Ids kPrepaidCardMerchants = {"0002000020", "0002000007", "0002000008", "0002000009",
                                       "0002000006", "0002000019", "0002000031"};
// Prepaid cards whose number and password the service keeps for the buyer.
const Ids kCardPasswordMerchants = {"0002000020", "0002000007", "0002000008",
                                        "0002000009", "0002000006", "0002000031"};

constexpr const char* kCollectionMerchantId = "0002000041";
constexpr const char* kMobileTopUpMerchantId = "0001000001";
constexpr const char* kAccountTopUpMerchantId = "0002000040";
constexpr const char* kNoReceiptMerchantId = "0002000002";
// Said when a successful reply holds nothing to show.
constexpr const char* kNoSalesSlipText = "未查到该笔交易的电子收据";
constexpr const char* kNoCardPasswordText = "未查到该卡的卡密";

constexpr kit::Color kDarkGrey = kit::Color::white(1.0 / 3);
constexpr kit::Color kLightGrey = kit::Color::white(2.0 / 3);

bool contains(const Ids& ids, std::string_view id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

// The returned pointer refers into the static table, so it stays valid after the call; an unknown
// id gives null.
const Keys* fieldsOf(std::string_view merchantId) {
  for (const FieldList& list : kFieldLists)
    if (contains(list.merchantIds, merchantId)) return &list.keys;
  return nullptr;
}

std::string signedInMobileNo() { return TWLTool::fetchFormattedMobileNo(userInfoValue("mobileNo")); }

// The text of the field split at "|"; nothing when the field is missing or has no "|".
std::optional<std::pair<std::string, std::string>> captionAndValue(const Dictionary& record, std::string_view key) {
  auto it = record.find(key);
  if (it == record.end() || it->second.find('|') == std::string::npos) return std::nullopt;
  return std::pair{TWLModelTransaction::fetchLabel(it->second), TWLModelTransaction::splitString(it->second)};
}

// Unlike captionAndValue, this does not tell a missing field apart from an empty one: a missing
// key yields an empty string.
std::string valuePart(const Dictionary& record, std::string_view key) {
  auto it = record.find(key);
  return it == record.end() ? std::string() : TWLModelTransaction::splitString(it->second);
}

std::string yuanOfFen(std::string_view fen) { return formatFenAsYuan(leadingInteger(fen)); }

// Checks for a service context first, so a reply can be handled without one and the line is simply
// dropped.
void log(std::string_view line) {
  if (ServiceContext::exists()) ServiceContext::current().log(line);
}

}  // namespace

// Works on its arguments plus the signed-in user's number, and touches no view or member, so it
// can be called without a controller. Each key is either a fixed row, a field reformatted by the
// first matching branch below, or skipped.
std::vector<TWLTransactionDetailRow> TWLTransactionDetailViewController::detailRows(const Dictionary& record,
                                                                                    const std::string& merchantId,
                                                                                    const std::string& payType) {
  std::vector<TWLTransactionDetailRow> rows;
  const Keys* keys = fieldsOf(merchantId);
  if (!keys) return rows;
  const bool prepaid = contains(kPrepaidCardMerchants, merchantId);
  for (std::string_view key : *keys) {
    // The two fixed rows come before the record lookup, so they appear even when the record holds
    // no such field.
    if (key == "currentAccount") {
      rows.push_back({"支付账户", signedInMobileNo()});
      continue;
    }
    if (key == "defaultPayType") {
      rows.push_back({"支付方式", "账户支付"});
      continue;
    }
    // A skipped field moves the later rows up by one, which is why the positional edits after the
    // loop check what they find.
    auto field = captionAndValue(record, key);
    if (!field) continue;
    auto& [caption, value] = *field;
    if (key == "mobileno") {
      value = TWLTool::fetchFormattedMobileNo(value);
    } else if (merchantId == kMobileTopUpMerchantId && key == "account2") {
      // This service has its own branch because it is in neither the mobile nor the prepaid list;
      // the general account2 branch would format its number as a card number.
      caption = "充值手机号";
      value = TWLTool::fetchFormattedMobileNo(value);
    } else if (key == "account2" && contains(kMobileAccountMerchants, merchantId)) {
      // Has to come before the general account2 branch. "0002000010", for example, is in the
      // mobile list but not the prepaid one, so the later branch would treat its number as a card.
      value = TWLTool::fetchFormattedMobileNo(value);
    } else if (key == "amount" || key == "fee" || key == "bizAmount") {
      value = yuanOfFen(value);
    } else if (key == "payType") {
      // A code other than "01" or "02" keeps its row, with an empty value.
      value = value == "01" ? "刷卡支付" : value == "02" ? "账户支付" : "";
    } else if (key == "localTime") {
      // The time of day is joined to the record's separate localDate before parsing: a localTime
      // of "093005" ends up as "09:30:05" after the date. Parsing and formatting both use UTC, so
      // the clock time is not shifted. Text that does not parse leaves the row with an empty
      // value.
      auto at = kit::parseDate(valuePart(record, "localDate") + value, "yyyyMMddHHmmss", kit::TimeZone::utc());
      value = at ? kit::formatDate(*at, "yyyy-MM-dd HH:mm:ss", kit::TimeZone::utc()) : std::string();
    } else if (key == "account") {
      // For prepaid services the account is shown as a mobile number, for the rest as a card
      // number.
      value = prepaid ? TWLTool::fetchFormattedMobileNo(value) : TWLTool::fetchFormattedCardNo(value);
    } else if (key == "account2") {
      value = prepaid || merchantId == kAccountTopUpMerchantId ? TWLTool::fetchFormattedMobileNo(value)
                                                               : TWLTool::fetchFormattedCardNo(value);
    } else if (key == "realityAmount") {
      value = TWLTool::stringFenToYuanFormater(value);
    } else if (key == "status") {
      continue;
    }
    rows.push_back({std::move(caption), std::move(value)});
  }

  // This service's list ends with payType, then account. When the pay type reads "账户支付", the
  // account row after it is dropped. If the account row is already missing, the row before last
  // holds the signed-in number instead, so nothing is removed. The size check keeps the unsigned
  // subtraction from wrapping.
  if (merchantId == kAccountTopUpMerchantId && rows.size() >= 2 && rows[rows.size() - 2].value == "账户支付") {
    rows.pop_back();
  }
  if (merchantId == kCollectionMerchantId && rows.size() >= 3) {
    // With the leading fields present, index 2 is account2. The caption test guards the
    // replacement when an earlier field was skipped or the caption differs.
    if (rows[2].caption == "充值账号") rows[2] = {"收款账户", signedInMobileNo()};
    // With all seven fields present the last row is realityAmount, so pay type "02", or a record
    // without a pay type, leaves six rows.
    if (payType == "02" || payType.empty()) rows.pop_back();
  }
  return rows;
}

TWLTransactionDetailViewController::TWLTransactionDetailViewController() {
  setModuleName("Transaction");
  setTitleText("交易详情");
}

// The merchant id and pay type are read from cellData_ here once, so a record set after loading
// does not change the rows or buttons.
void TWLTransactionDetailViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  const kit::ScreenProfile& profile = kit::UiContext::current().profile();
  const kit::Size screen = profile.size;
  const double top = TWLCommon::navigationBarBottom();
  scrollView_ = kit::ScrollView::make({0, top, screen.width, screen.height - top});
  scrollView_->setBackgroundColor(kit::Color::rgb(240, 240, 240));
  scrollView_->setScrollEnabled(true);
  const kit::Size pixels = profile.pixelSize();
  // On a 640 by 1136 pixel screen the content size is left as the scroll view was made; other
  // screens get a content height of 550.
  if (!(pixels.width == 640 && pixels.height == 1136)) scrollView_->setContentSize({screen.width, 550});
  view()->addSubview(scrollView_);

  merchantId_ = valuePart(cellData_, "merchantId");
  payType_ = valuePart(cellData_, "payType");

  showTransactionDetail();

  // Types 0 and 1 lead to the receipt, except for the one merchant excluded here; type 2 leads to
  // the withdrawal progress. Other types get neither button.
  if ((transactionType_ == 0 || transactionType_ == 1) && merchantId_ != kNoReceiptMerchantId) {
    addButton("查看电子收据", &TWLTransactionDetailViewController::fetchSignatureInfo);
  } else if (transactionType_ == 2) {
    addButton("查看资金动态", &TWLTransactionDetailViewController::navigateToWithdrawalProgress);
  }
  if (contains(kCardPasswordMerchants, merchantId_)) {
    addButton("查看卡密", &TWLTransactionDetailViewController::showShoppingCardAccount);
  }
}

// Requires lineView_, so showTransactionDetail must have run. The action is a member function
// pointer, called on this controller when the button is tapped.
std::shared_ptr<TWLCompletionButton> TWLTransactionDetailViewController::addButton(
    const std::string& title, void (TWLTransactionDetailViewController::*action)()) {
  auto button = TWLCompletionButton::make();
  kit::Rect frame = button->frame();
  // Eight rows end at 364, the closing line at 364.5, so the button's top is at 391.
  frame.origin.y = lineView_->frame().maxY() + 26.5;
  button->setFrame(frame);
  button->setTitle(title);
  // The controller owns the button, so a strong capture in its tap handler would form a cycle and
  // keep both alive.
  std::weak_ptr<TWLTransactionDetailViewController> weak = weakAs<TWLTransactionDetailViewController>();
  button->onTap = [weak, action](kit::Button&) {
    if (auto self = weak.lock()) ((*self).*action)();
  };
  scrollView_->addSubview(button);
  buttons_.push_back(button);
  return button;
}

// Adds views without removing those of an earlier call; viewDidLoad calls it once.
void TWLTransactionDetailViewController::showTransactionDetail() {
  rows_ = detailRows(cellData_, merchantId_, payType_);
  const double width = kit::UiContext::current().profile().size.width;
  const double count = static_cast<double>(rows_.size());
  // Added before the lines and labels so that it lies behind them. With no rows its height is zero
  // and the closing line sits at the top.
  auto panel = kit::View::make({0, 0, width, count * kRowHeight});
  panel->setBackgroundColor(kit::Color::white());
  scrollView_->addSubview(panel);
  for (size_t i = 0; i < rows_.size(); ++i) {
    // A row is a 0.5 line plus a 45 high label, which makes up kRowHeight; row 2 starts at 91.
    const double y = static_cast<double>(i) * kRowHeight;
    auto line = kit::View::make({0, y, width, 0.5});
    line->setBackgroundColor(kLightGrey);
    scrollView_->addSubview(line);

    auto caption = kit::Label::make({13, y + 0.5, 120, 45}, rows_[i].caption);
    caption->setFont(kit::Font::named("ArialMT", 15));
    caption->setTextColor(kDarkGrey);
    caption->setBackgroundColor(kit::Color::clear());
    scrollView_->addSubview(caption);

    // Ends 13 from the right edge, matching the caption's left margin. At a width of 320 the
    // caption stops at 133 and the value starts at 137.
    auto value = kit::Label::make({width - 183, y + 0.5, 170, 45}, rows_[i].value);
    value->setFont(kit::Font::named("ArialMT", 15));
    value->setTextColor(kDarkGrey);
    value->setTextAlignment(kit::TextAlignment::Right);
    value->setBackgroundColor(kit::Color::clear());
    scrollView_->addSubview(value);
  }
  lineView_ = kit::View::make({0, count * kRowHeight, width, 0.5});
  lineView_->setBackgroundColor(kLightGrey);
  scrollView_->addSubview(lineView_);
}

// The wait view stays up until twlNetworkResponse receives the matching purpose.
void TWLTransactionDetailViewController::fetchSignatureInfo() {
  showWaitView();
  interface().fetchSignatureInfoWith(transactionData_.orderId, "0");
}

void TWLTransactionDetailViewController::showShoppingCardAccount() {
  showWaitView();
  interface().getCardPassword(transactionData_.orderId);
}

// The status comes from the record's "deawstatus" value as a number, and is set before the push.
// Without a navigation stack nothing opens.
void TWLTransactionDetailViewController::navigateToWithdrawalProgress() {
  auto progress = std::make_shared<TWLTransactionWithdrawalProgressViewController>();
  progress->setStatus(static_cast<int>(leadingInteger(valuePart(cellData_, "deawstatus"))));
  if (auto stack = navigationStack()) stack->push(progress, true);
}

// Replies for other purposes return before hideWaitView, so they leave the wait view alone. After
// that, a failed reply shows its own description and the data is not parsed.
void TWLTransactionDetailViewController::twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) {
  if (purpose != "GetCardPassword" && purpose != "GetSignSalesSlipInfo") return;
  hideWaitView();
  if (!respOK()) {
    showToast(respDesc());
    return;
  }
  auto data = kit::parseJson(reply.value("data"));
  // Points into data, so data has to outlive every use of it below.
  const nlohmann::json* bean = nullptr;
  if (data && data->is_object())
    if (auto it = data->find("resultBean"); it != data->end()) bean = &*it;
  // A success that carries nothing to show is told in words, so the tap never ends in silence.
  const char* nothingText = purpose == "GetCardPassword" ? kNoCardPasswordText : kNoSalesSlipText;
  // Covers data that does not parse, is not an object, or lacks the key.
  if (!bean) {
    log(purpose + ": the reply's data holds no resultBean");
    showToast(nothingText);
    return;
  }
  if (purpose == "GetCardPassword") {
    // A missing field becomes an empty string here, and showCardNo leaves out the line of an empty
    // one.
    Dictionary card = textDictionary(*bean);
    showCardNo(card["cardNo"], card["cardPassword"]);
    return;
  }
  // The slip: the first entry of the list. A reply without one opens no receipt and says so.
  if (!bean->is_array() || bean->empty() || !(*bean)[0].is_object()) {
    log(purpose + ": the reply holds no sales slip");
    showToast(nothingText);
    return;
  }
  navigateToSignedPage(TWLModelTransaction::transactionWithInfo(textDictionary((*bean)[0])));
}

// The slip supplies the transaction, but the signature picture comes from transactionData_, the
// input set before this screen was pushed.
void TWLTransactionDetailViewController::navigateToSignedPage(const TWLModelTransaction& transaction) {
  auto receipt = std::make_shared<TWLCollectionSignedPurchaseViewController>();
  receipt->setSignedPurchaseType("1");
  receipt->setShowBottomMenu(false);
  receipt->setTransaction(transaction);
  receipt->setSignImageUrl(transactionData_.signPic);
  if (auto stack = navigationStack()) stack->push(receipt, true);
}

void TWLTransactionDetailViewController::showCardNo(const std::string& cardNo, const std::string& cardPassword) {
  if (cardNo.empty() && cardPassword.empty()) return;
  auto root = view();
  // The tap recognizer is made on first use and then stays on the root view. Later taps without an
  // overlay do no harm, because removeCoverView returns early. Making it once keeps recognizers
  // from piling up with repeated requests.
  if (!coverTap_) {
    std::weak_ptr<TWLTransactionDetailViewController> weak = weakAs<TWLTransactionDetailViewController>();
    coverTap_ = kit::TapGesture::make([weak](kit::TapGesture&) {
      if (auto self = weak.lock()) self->removeCoverView();
    });
    root->addGestureRecognizer(coverTap_);
  }
  // Clears an overlay still showing, so a second reply replaces it rather than stacking another on
  // top.
  removeCoverView();

  const kit::Font textFont = kit::Font::named("Arial-BoldMT", 14);
  const std::string cardText = "卡号：" + cardNo;
  const std::string passwordText = "密码：" + cardPassword;
  const double cardWidth = kit::textWidth(cardText, textFont);
  const double passwordWidth = kit::textWidth(passwordText, textFont);
  // Text starts 20 from the left, so the extra 30 leaves 10 on the right. A widest text of 200
  // gives 230, while one of 120 gives the minimum of 180.
  const double width = std::max(std::max(cardWidth, passwordWidth) + 30, 180.0);

  coverView_ = kit::View::make({0, 0, width, 100});
  coverView_->setCenter({root->bounds().midX(), root->bounds().midY()});
  coverView_->setBackgroundColor(kit::Color::black().withAlpha(0.7));
  coverView_->setCornerRadius(8);

  auto title = kit::Label::make({0, 11, width, 18}, "查看卡密");
  title->setTextAlignment(kit::TextAlignment::Center);
  title->setFont(kit::Font::named("Arial-BoldMT", 16));
  title->setTextColor(kit::Color::white());
  title->setBackgroundColor(kit::Color::clear());
  coverView_->addSubview(title);

  // Adds to coverView_, so it may be called only after that view is made. The label is returned
  // because the password's position depends on the card line's frame.
  auto styled = [&](kit::Rect frame, const std::string& text) {
    auto label = kit::Label::make(frame, text);
    label->setTextColor(kit::Color::white());
    label->setFont(textFont);
    label->setBackgroundColor(kit::Color::clear());
    coverView_->addSubview(label);
    return label;
  };
  // Used as it stands when there is no card number. Otherwise the title ends at 29, the card line
  // runs from 49 to 64, and the password runs from 74 to 89, inside the height of 100.
  double passwordY = 54;
  if (!cardNo.empty()) {
    auto card = styled({20, title->frame().maxY() + 20, cardWidth, 15}, cardText);
    passwordY = card->frame().maxY() + 10;
  }
  if (!cardPassword.empty()) styled({20, passwordY, passwordWidth, 15}, passwordText);
  // Goes on the root view rather than the scroll view, so it stays centred while the rows scroll.
  root->addSubview(coverView_);
}

// May be called with no overlay present, as both the tap handler and showCardNo do. Resetting the
// pointer makes coverView() report null once the overlay is gone.
void TWLTransactionDetailViewController::removeCoverView() {
  if (!coverView_) return;
  coverView_->removeFromSuperview();
  coverView_.reset();
}

}  // namespace tarnwel
