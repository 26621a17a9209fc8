// The repayment and transfer card lists and the add-card screens.
#include "kit/ui/Alert.h"
#include "kit/core/Json.h"
#include "kit/ui/Button.h"
#include "kit/ui/Gesture.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/TextField.h"
#include "tarnwel/cards/TWLCardWrites.h"
#include "tarnwel/cards/TWLCardsSupport.h"
#include "tarnwel/cards/TWLRepaymentScenes.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/controls/TWLPaymentOutcome.h"
#include "tarnwel/models/TWLReplyRows.h"
#include "tarnwel/service/TWLInterface.h"
#include "tarnwel/tools/TWLTool.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tarnwel {
namespace {

constexpr kit::Color kRcLineGrey = kit::Color::rgb(220, 220, 220);
constexpr kit::Color kRcBlue = kit::Color::rgb(17, 127, 248);

std::string rcValue(const TWLRepaymentCardInfo& card, const std::string& key) {
  auto it = card.find(key);
  return it == card.end() ? std::string() : it->second;
}

std::string rcWithoutSpaces(std::string text) {
  std::erase(text, ' ');
  return text;
}

std::string rcUserMobile() {
  Dictionary* user = TWLTool::fetchUserInfo();
  return user ? cards::textOf(*user, "mobileNo") : "";
}

// The content of a card row: icon, bank, tail number, masked holder, arrow.
std::shared_ptr<kit::View> rcCardRow(const TWLRepaymentCardInfo& card, double width) {
  auto row = kit::View::make({0, 0, width, TWLRepaymentCardListScene::kRowHeight});
  row->setBackgroundColor(kit::Color::white());
  auto top = kit::View::make({0, 0, width, 0.5});
  top->setBackgroundColor(kRcLineGrey);
  row->addSubview(top);
  auto bottom = kit::View::make({0, TWLRepaymentCardListScene::kRowHeight - 0.5, width, 0.5});
  bottom->setBackgroundColor(kRcLineGrey);
  row->addSubview(bottom);
  row->addSubview(kit::ImageView::make({14, 11, 38, 38}, kit::ImageRef(TWLTool::fetchBankIconName(rcValue(card, "issUsers")))));
  auto bank = kit::Label::make({62, 10, 200, 20}, rcValue(card, "bankName"));
  bank->setFont(kit::Font::boldSystem(15));
  row->addSubview(bank);
  const std::string cardNo = rcValue(card, "cardNo");
  // A number shorter than four characters shows whole.
  const std::string tail = cardNo.size() > 4 ? cardNo.substr(cardNo.size() - 4) : cardNo;
  auto tailLabel = kit::Label::make({62, 30, 77, 20}, cardNo.empty() ? "" : "尾号" + tail);
  tailLabel->setFont(kit::Font::boldSystem(15));
  row->addSubview(tailLabel);
  auto holder = kit::Label::make({139, 30, 140, 20}, TWLTool::fetchFormattedUserName(rcValue(card, "cardHolderName")));
  holder->setFont(kit::Font::boldSystem(15));
  row->addSubview(holder);
  row->addSubview(kit::ImageView::make({width - 40, 0, 40, 60}, kit::ImageRef("common_arrow_more")));
  return row;
}

// The blue next buttons of these screens: grey while disabled.
std::shared_ptr<kit::Button> rcNextButton(kit::Rect frame) {
  auto button = kit::Button::make(frame);
  button->setTitle("下一步");
  button->setTitleColor(kit::Color::white());
  button->titleLabel()->setFont(kit::Font::system(16));
  button->setCornerRadius(5);
  button->setClipsToBounds(true);
  button->setBorderWidth(0.5);
  button->setBorderColor(kit::Color::white(0.85));
  button->setBackgroundImage(kit::ImageRef(TWLCommon::imageWithColor(kRcBlue)));
  button->setBackgroundImage(kit::ImageRef(TWLCommon::imageWithColor(kit::Color::rgb(10, 100, 210))),
                             kit::ControlState::Highlighted);
  button->setBackgroundImage(kit::ImageRef(TWLCommon::imageWithColor(kit::Color::white(0.75))),
                             kit::ControlState::Disabled);
  return button;
}

}  // namespace

std::string twlRepaymentFeeText(int64_t realAmt, int64_t orderAmt) {
  // Single precision, as the fee has always been shown.
  const float fee = static_cast<float>(realAmt - orderAmt) / 100.0f;
  if (fee == 0.0f) return "免手续费";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f元", static_cast<double>(fee));
  return text;
}

Dictionary twlCardManagerRecord(const std::string& json) {
  return textDictionary(kit::parseJson(json).value_or(nlohmann::json()));
}

// ---- Card lists

TWLRepaymentCardListScene::TWLRepaymentCardListScene(const TWLRepaymentKind& kind) : kind_(kind) {
  setTitleText(kind.title);
  setModuleName("Service");
  setRightMenuImageName("setting_user_instructions");
  changes_.reload = [this] { return fetchCards(); };
  // A write left not known is kept per kind of card list, beyond this screen.
  changes_.keepUnder(twlBoundCardList(kind_.tradeCode));
}

void TWLRepaymentCardListScene::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  const kit::Size screen = cards::screenSize();
  view()->setBackgroundColor(cards::kPanelGrey);
  std::weak_ptr<TWLRepaymentCardListScene> weak = weakAs<TWLRepaymentCardListScene>();

  tipsImg_ = kit::ImageView::make({0, (screen.height - 510) / 2, screen.width, 510}, kit::ImageRef(kind_.welcomeImage));
  tipsImg_->setHidden(true);
  view()->addSubview(tipsImg_);

  addBt_ = kit::Button::make({0, screen.height - 50, screen.width, 50});
  addBt_->setBackgroundColor(kit::Color::white());
  addBt_->setBorderWidth(0.5);
  addBt_->setBorderColor(kRcLineGrey);
  addBt_->setImage(kit::ImageRef("add"));
  addBt_->setImageInsets({0, -15, 0, 15});
  addBt_->setTitle(kind_.addTitle);
  addBt_->setTitleColor(cards::kDarkText);
  addBt_->titleLabel()->setFont(kit::Font::system(18));
  addBt_->onTap = [weak](kit::Button&) {
    if (auto s = weak.lock()) s->addClicked();
  };
  view()->addSubview(addBt_);

  list_ = kit::TableView::make({0, kListTop, screen.width, screen.height - kListTop - 50});
  list_->setBackgroundColor(kit::Color::clear());
  list_->setSeparatorStyle(kit::SeparatorStyle::None);
  list_->setDataSource(weakAs<kit::TableDataSource>());
  list_->setDelegate(weakAs<kit::TableDelegate>());
  view()->addSubview(list_);
  helpPanel_->build(view(), kind_.helpPageId);
}

// The repayment list asks again each time it has appeared, the transfer list each time
// it is about to: either way every return from a later screen brings the cards anew.
void TWLRepaymentCardListScene::viewWillAppear(bool animated) {
  TWLBaseViewController::viewWillAppear(animated);
  if (!kind_.repayment) fetchCards();
}

void TWLRepaymentCardListScene::viewDidAppear(bool animated) {
  TWLBaseViewController::viewDidAppear(animated);
  if (kind_.repayment) fetchCards();
}

bool TWLRepaymentCardListScene::fetchCards() {
  showWaitView("查询中,请稍等...");
  return interface().getBindCardList(Fields{{"application", "GetBindCardList"}, {"cardNum", "100"}, {"tradeCode", kind_.tradeCode}});
}

void TWLRepaymentCardListScene::showTips(bool shown) {
  if (tipsImg_) tipsImg_->setHidden(!shown);
}

void TWLRepaymentCardListScene::twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) {
  if (purpose == "GetBindCardList") {
    if (!respOK()) {
      // The cards shown before stay usable, under the welcome picture.
      showTips(true);
      showToast(respDesc());
      changes_.listAnswered(false);
      return;
    }
    std::optional<std::vector<Dictionary>> rows = resultBeanRows(reply.value("data"));
    bankList_.clear();
    if (rows)
      for (const Dictionary& row : *rows) bankList_.push_back(std::make_shared<TWLRepaymentCardInfo>(row.begin(), row.end()));
    showTips(bankList_.empty());
    // A kept deletion is done once its card is no longer listed, a binding once it is.
    changes_.listLoaded([this](const TWLKeptWrite& kept) { return twlBoundCardListShows(bankList_, kept); });
    // A binding the list does not show may still arrive: said above the rows (or the
    // empty picture) until the list shows it or is asked again once it cannot.
    cards::placeCardListNote(*view(), listNote_, cards::cardBindingNote(changes_.notShown()), kListTop, list_.get(),
                             kListTop, list_.get());
    list_->reloadData();
    return;
  }
  if (purpose == "DeleteBindCard") {
    std::optional<std::string> cardNo = std::move(deletingCardNo_);
    deletingCardNo_.reset();
    if (twlReplyLost(reply)) {
      changes_.lost();
      return;
    }
    if (cardNo) changes_.settled(*cardNo);
    if (!respOK()) {
      showToast(respDesc());
      return;
    }
    // The card the request named, wherever a fetch since has put it.
    if (cardNo) std::erase_if(bankList_, [&](const auto& card) { return rcValue(*card, "cardNo") == *cardNo; });
    showTips(bankList_.empty());
    list_->reloadData();
  }
}

std::shared_ptr<kit::View> TWLRepaymentCardListScene::viewForHeader(kit::TableView& table, int section) {
  auto header = kit::View::make({0, 0, cards::screenSize().width, heightForHeader(table, section)});
  header->setBackgroundColor(kit::Color::clear());
  return header;
}

std::optional<std::string> TWLRepaymentCardListScene::rowNote(int section) const {
  // A deletion of this card not known yet: said under its row, with until when.
  if (section < 0 || static_cast<size_t>(section) >= bankList_.size()) return std::nullopt;
  std::optional<std::string> note = changes_.rowNote(rcValue(*bankList_[static_cast<size_t>(section)], "cardNo"));
  if (!note) return std::nullopt;
  return "删除" + *note;
}

double TWLRepaymentCardListScene::heightForFooter(kit::TableView& table, int section) {
  const double plain = kit::TableDelegate::heightForFooter(table, section);
  return rowNote(section) ? plain + cards::kCardRowNoteHeight : plain;
}

std::shared_ptr<kit::View> TWLRepaymentCardListScene::viewForFooter(kit::TableView& table, int section) {
  std::optional<std::string> note = rowNote(section);
  if (!note) return nullptr;
  const double width = cards::screenSize().width;
  auto footer = kit::View::make({0, 0, width, heightForFooter(table, section)});
  footer->setBackgroundColor(kit::Color::clear());
  footer->addSubview(cards::cardRowNote(*note, width));
  return footer;
}

std::shared_ptr<kit::TableCell> TWLRepaymentCardListScene::cellForRow(kit::TableView&, kit::IndexPath path) {
  const double width = cards::screenSize().width;
  auto cell = TLSwipeForOptionsCell::make();
  cell->setFrame({0, 0, width, kRowHeight});
  cell->setupWithCellHeight(kRowHeight, true);
  cell->setSelectionStyle(kit::SelectionStyle::None);
  cell->setDelegate(weakAs<TLSwipeForOptionsCellDelegate>());
  if (path.section >= 0 && static_cast<size_t>(path.section) < bankList_.size()) {
    const TWLRepaymentCardInfo& card = *bankList_[static_cast<size_t>(path.section)];
    cell->scrollViewContentView()->addSubview(rcCardRow(card, width));
  }
  return cell;
}

void TWLRepaymentCardListScene::cellDidSelect(TLSwipeForOptionsCell& cell) {
  // A row whose delete button is fully out only slides closed.
  if (cell.scrollView()->contentOffset().x == cell.catchWidth()) {
    cell.enclosingTableViewDidScroll();
    return;
  }
  if (auto path = list_->indexPathForCell(cell)) openCard(static_cast<size_t>(path->section));
}

void TWLRepaymentCardListScene::didSelectRow(kit::TableView&, kit::IndexPath path) {
  openCard(static_cast<size_t>(path.section));
}

void TWLRepaymentCardListScene::openCard(size_t index) {
  auto stack = navigationStack();
  if (!stack || index >= bankList_.size()) return;
  std::shared_ptr<TWLRepaymentAmountScene> amount;
  if (kind_.repayment) {
    amount = std::make_shared<TWLCreditCardRepayment_Scene_Repayment>();
  } else {
    amount = std::make_shared<TWLTransfer_Scene_Repayment>();
  }
  amount->setCardInfo(bankList_[index]);
  stack->push(amount, true);
}

void TWLRepaymentCardListScene::addClicked() {
  auto stack = navigationStack();
  if (!stack) return;
  std::shared_ptr<kit::Screen> add;
  if (kind_.repayment) {
    add = std::make_shared<TWLCreditCardRepayment_Scene_AddCard>();
  } else {
    add = std::make_shared<TWLTransfer_Scene_AddCard>();
  }
  stack->push(add, true);
}

void TWLRepaymentCardListScene::cellDidSelectDelete(TLSwipeForOptionsCell& cell) {
  auto path = list_->indexPathForCell(cell);
  if (!path || path->section < 0 || static_cast<size_t>(path->section) >= bankList_.size()) return;
  const std::string cardNo = rcValue(*bankList_[static_cast<size_t>(path->section)], "cardNo");
  auto alert = kit::Alert::make("", "您确认要删除吗？");
  alert->addButton("取消", kit::DialogButtonStyle::Cancel);
  std::weak_ptr<TWLRepaymentCardListScene> weak = weakAs<TWLRepaymentCardListScene>();
  alert->addButton("确认", kit::DialogButtonStyle::Default, [weak, cardNo] {
    if (auto s = weak.lock()) s->deleteCard(cardNo);
  });
  alert->show();
}

void TWLRepaymentCardListScene::deleteCard(const std::string& cardNo) {
  if (deletingCardNo_) return;  // one deletion at a time
  // While an earlier write of this list is not known, the list is looked up first.
  changes_.before(cardNo, changes_.whileAlive([this, cardNo] {
    if (deletingCardNo_) return;
    deletingCardNo_ = cardNo;
    changes_.sending(cardNo, "delete");
    showWaitView("操作中,请稍等...");
    interface().deleteBindCard(
        Fields{{"application", "DeleteBindCard"}, {"accountNo", cardNo}, {"tradeCode", kind_.tradeCode}});
  }));
}

bool TWLRepaymentCardListScene::twlRequestNotSent(const std::string& purpose, const std::string& /*why*/) {
  if (purpose == "GetBindCardList") {
    // A list that was not asked (offline as it appeared) still answers a change in doubt.
    changes_.listAnswered(false);
    return false;
  }
  if (purpose != "DeleteBindCard") return false;
  if (deletingCardNo_) changes_.settled(*deletingCardNo_);
  deletingCardNo_.reset();
  return true;
}

// ---- Adding a card

TWLRepaymentAddCardScene::TWLRepaymentAddCardScene(const TWLRepaymentKind& kind)
    : kind_(kind), writes_(std::make_unique<TWLListWrites>(twlBoundCardList(kind.tradeCode))) {
  setTitleText(kind.addTitle);
  setModuleName("Service");
  writes_->reload = [this] { return askCardList(); };
}

bool TWLRepaymentAddCardScene::askCardList() {
  showWaitView("查询中,请稍等...");
  return interface().getBindCardList(Fields{{"application", "GetBindCardList"}, {"cardNum", "100"}, {"tradeCode", kind_.tradeCode}});
}

void TWLRepaymentAddCardScene::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  const double w = cards::screenSize().width;
  view()->setBackgroundColor(cards::kPanelGrey);
  std::weak_ptr<TWLRepaymentAddCardScene> weak = weakAs<TWLRepaymentAddCardScene>();

  auto band = cards::whiteBand(93, 90.5);
  auto field = [&](double y, double width, const char* placeholder) {
    auto f = kit::TextField::make({13, y, width, 45});
    f->setPlaceholder(placeholder);
    f->setFont(kit::Font::named("ArialMT", 15));
    f->setTextColor(cards::kDarkText);
    f->setClearButtonMode(kit::ViewMode::WhileEditing);
    f->onEditingChanged = [weak](kit::TextField&) {
      if (auto s = weak.lock()) s->changeNextButtonBackground();
    };
    band->addSubview(f);
    return f;
  };
  cardNoTextField_ = field(0, w - 13 - 50, kind_.numberPlaceholder);
  cardNoTextField_->setKeyboardKind(kit::KeyboardKind::NumberPad);
  cardNoTextField_->setDelegate(numberDelegate_);
  numberDelegate_->onChange = [weak](kit::TextField&) {
    if (auto s = weak.lock()) s->changeNextButtonBackground();
  };
  readerButton_ = kit::ImageView::make({w - 45, 5, 35.5, 35}, kit::ImageRef("service_swipingcard"));
  readerButton_->setUserInteractionEnabled(true);
  readerButton_->addGestureRecognizer(kit::TapGesture::make([weak](kit::TapGesture&) {
    if (auto s = weak.lock()) s->swipeCard();
  }));
  band->addSubview(readerButton_);
  auto line = kit::View::make({13, 45, w - 13, 0.5});
  line->setBackgroundColor(kRcLineGrey);
  band->addSubview(line);
  cardOwnerTextField_ = field(45.5, w - 26, kind_.namePlaceholder);
  view()->addSubview(band);

  nextButton_ = rcNextButton({15, 93 + 90.5 + 35, w - 30, 45});
  nextButton_->onTap = [weak](kit::Button&) {
    if (auto s = weak.lock()) s->confirmClicked();
  };
  view()->addSubview(nextButton_);
  nextButton_->setEnabled(false);
  if (kind_.repayment && creditCardRepaymentSource == 1) {
    // The web app names the holder: fixed here; the number is the user's to give.
    cardOwnerTextField_->setText(cards::textOf(twlCardManagerRecord(creditCardInfoFromManagement), "cardName"));
    cardOwnerTextField_->setEnabled(false);
    nextButton_->setEnabled(true);
  }
}

void TWLRepaymentAddCardScene::changeNextButtonBackground() {
  nextButton_->setEnabled(!busy_ && !cardNoTextField_->text().empty() && !cardOwnerTextField_->text().empty());
  if (cardNoTextField_->text().empty()) numberDelegate_->dismissTip();
}

void TWLRepaymentAddCardScene::setBusy(bool busy) {
  busy_ = busy;
  changeNextButtonBackground();
}

void TWLRepaymentAddCardScene::swipeCard() { twlReadCardNumber(*this, weakAs<TWLCardNumberDelegate>(), true); }

void TWLRepaymentAddCardScene::onGetCardNoCompleted(const std::string& cardNo) {
  cardNoTextField_->setText(cardNo);
  changeNextButtonBackground();
}

void TWLRepaymentAddCardScene::confirmClicked() {
  cardNoTextField_->resignFirstResponder();
  cardOwnerTextField_->resignFirstResponder();
  if (busy_ || cardNoTextField_->text().empty() || cardOwnerTextField_->text().empty()) return;
  const std::string number = cardNumberDigits(cardNoTextField_->text());
  if (!cardNumberLengthValid(number)) {
    showToast(kTWLCardNumberLengthText);
    return;
  }
  // A name of blanks only goes as it is (empty): the service refuses it in its own words.
  const std::string name = rcWithoutSpaces(cardOwnerTextField_->text());
  // What the tap took is what is queried or confirmed, and then bound.
  takenCardNo_ = number;
  takenName_ = name;
  if (!kind_.repayment) {
    if (!confirmPanel_) {
      confirmPanel_ = MyConfirmPanel::make();
      confirmPanel_->setDelegate(weakAs<MyConfirmPanel_Delegate>());
    }
    confirmPanel_->setContent(takenCardNo_, takenName_);
    confirmPanel_->show();
    return;
  }
  setBusy(true);
  interface().fetchCreditInfoWithAccountNo(takenCardNo_, takenName_, rcUserMobile());
}

void TWLRepaymentAddCardScene::delegateMethods_MyConfirmPanel_confirm() {
  if (busy_) return;
  cardInfo_ = {{"cardNo", takenCardNo_}, {"cardHolderName", takenName_}};
  setBusy(true);
  bind();
}

void TWLRepaymentAddCardScene::bind() {
  const std::string item = twlCardWriteItem(kTWLCardBindWhat, takenCardNo_);
  // While an earlier write of the kind's card list is not known, the list is looked up
  // first; this binding goes only once nothing of it is open and this card was not found
  // bound. Held, Next is free again (nothing went).
  writes_->before(writes_->whileAlive([this] { sendBinding(); }), item,
                  [this](const std::vector<TWLKeptWrite>& notKnown, bool loaded) {
                    hideWaitView();
                    setBusy(false);
                    twlTellWriteHeld(notKnown, loaded);
                  });
}

void TWLRepaymentAddCardScene::sendBinding() {
  if (!bindingItem_.empty()) return;
  bindingItem_ = twlCardWriteItem(kTWLCardBindWhat, takenCardNo_);
  TWLKeptWrites::sending(writes_->list(), bindingItem_, kTWLCardBindWhat, takenCardNo_);
  showWaitView("请稍候...");
  if (!interface().bindCreditCard(Fields{{"application", "BindCreditCard"},
                                         {"accountNo", takenCardNo_},
                                         {"userName", takenName_},
                                         {"merchantId", kTWLRepaymentBindMerchantId},
                                         {"productId", "0000000000"},
                                         {"tradeCode", kind_.tradeCode}})) {
    // Not sent (no network): nothing was bound; the request layer has said so.
    TWLKeptWrites::settled(writes_->list(), std::exchange(bindingItem_, std::string()));
    hideWaitView();
    setBusy(false);
  }
}

bool TWLRepaymentAddCardScene::twlRequestNotSent(const std::string& purpose, const std::string& why) {
  if (purpose == "GetBindCardList") {
    hideWaitView();
    writes_->listFailed();
    return false;
  }
  if (purpose != "QueryCreditInfo" && purpose != "BindCreditCard") return false;
  if (purpose == "BindCreditCard" && !bindingItem_.empty())
    TWLKeptWrites::settled(writes_->list(), std::exchange(bindingItem_, std::string()));
  // Never sent, so nothing was bound: Next may go again. Without a network the request
  // layer's alert has said so; a request held for a login that did not come is told here.
  hideWaitView();
  setBusy(false);
  if (why != kTWLRequestNotSentOffline) showToast(why);
  return true;
}

void TWLRepaymentAddCardScene::twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) {
  if (purpose == "QueryCreditInfo") {
    if (!respOK()) {
      setBusy(false);
      showToast("获取信息失败！" + respDesc());
      return;
    }
    cardInfo_ = {{"cardNo", takenCardNo_}, {"cardHolderName", takenName_}};
    if (!reply.value("bankName").empty()) cardInfo_["bankName"] = reply.value("bankName");
    if (!reply.value("bankId").empty()) {
      cardInfo_["issUsers"] = reply.value("bankId");
      cardInfo_["bankId"] = reply.value("bankId");
    }
    bind();
    return;
  }
  if (purpose == "GetBindCardList") {
    hideWaitView();
    std::optional<std::vector<Dictionary>> rows;
    if (respOK()) rows = resultBeanRows(reply.value("data"));
    if (!rows) {
      writes_->listFailed();
      return;
    }
    std::vector<std::shared_ptr<Dictionary>> cards;
    for (Dictionary& row : *rows) cards.push_back(std::make_shared<Dictionary>(std::move(row)));
    writes_->listLoaded([&](const TWLKeptWrite& kept) { return twlBoundCardListShows(cards, kept); });
    return;
  }
  if (purpose != "BindCreditCard") return;
  setBusy(false);
  // Read (bound or refused): final. Lost: kept until the list shows it or it can no
  // longer arrive.
  if (const std::string item = std::exchange(bindingItem_, std::string()); !item.empty() && !twlReplyLost(reply))
    TWLKeptWrites::settled(writes_->list(), item);
  if (twlReplyLost(reply)) {
    bindingLost();
    return;
  }
  if (!respOK()) {
    showToast(respDesc());
    return;
  }
  auto stack = navigationStack();
  if (!stack) return;
  std::shared_ptr<TWLRepaymentAmountScene> amount;
  if (kind_.repayment) {
    amount = std::make_shared<TWLCreditCardRepayment_Scene_Repayment>();
    amount->creditCardRepaymentSource = creditCardRepaymentSource;
    amount->creditCardInfoFromManagement = creditCardInfoFromManagement;
  } else {
    amount = std::make_shared<TWLTransfer_Scene_Repayment>();
  }
  amount->setCardInfo(cardInfo_);
  stack->push(amount, true);
}

void TWLRepaymentAddCardScene::bindingLost() {
  auto stack = navigationStack();
  if (!stack) return;
  // The card may be bound or not, and binding it again blind is no answer: the list of
  // the kind is the service's word. Back to the one below (a card-manager hand-over has
  // none: a new list takes this screen's place), which asks for the cards as it appears
  // and then tells the person that the result is not known.
  std::vector<std::shared_ptr<kit::Screen>> kept;
  std::shared_ptr<TWLRepaymentCardListScene> list;
  for (const auto& screen : stack->screens()) {
    if (screen.get() == this) break;
    kept.push_back(screen);
    auto candidate = std::dynamic_pointer_cast<TWLRepaymentCardListScene>(screen);
    if (candidate && candidate->kind().repayment == kind_.repayment) {
      list = std::move(candidate);
      break;
    }
  }
  if (!list) {
    if (kind_.repayment) {
      list = std::make_shared<TWLCreditCardRepayment_Scene_Home>();
    } else {
      list = std::make_shared<TWLTransfer_Scene_Home>();
    }
    kept.push_back(list);
  }
  list->bindingLost();
  stack->setScreens(std::move(kept), true);
}

}  // namespace tarnwel
