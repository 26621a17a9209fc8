// Adding a withdrawal (or payee) account: step one with the card number and the
// owner, the merchant's owner picker, and step two with bank, city and branch.
#include "kit/ui/Button.h"
#include "kit/ui/Gesture.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/TableCell.h"
#include "kit/ui/TextField.h"
#include "kit/ui/UiContext.h"
#include "kit/ui/Window.h"
#include "tarnwel/cards/TWLCardsSupport.h"
#include "tarnwel/cards/TWLWithdrawalAccountAddStepOneViewController.h"
#include "tarnwel/cards/TWLWithdrawalAccountAddStepTwoViewController.h"
#include "tarnwel/cards/TWLWithdrawalViewController.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/controls/TWLAccountSupport.h"
#include "tarnwel/controls/TWLCompletionButton.h"
#include "tarnwel/controls/TWLPaymentOutcome.h"
#include "tarnwel/models/TWLReplyRows.h"
#include "tarnwel/screen/TWLScreenRegistry.h"
#include "tarnwel/service/TWLNetwork.h"
#include "tarnwel/tools/TWLTool.h"

#include <utility>

namespace tarnwel {

using namespace cards;

namespace {

// The rows use the default size of 15; the section headings and the chosen values in step two pass
// 14.
std::shared_ptr<kit::Label> accountAddLabel(kit::Rect frame, std::string text, double size = 15) {
  auto label = kit::Label::make(frame, std::move(text));
  label->setFont(kit::Font::named("ArialMT", size));
  label->setTextColor(kDarkText);
  return label;
}

std::shared_ptr<kit::TextField> accountAddField(kit::Rect frame, std::string placeholder) {
  auto field = kit::TextField::make(frame);
  field->setPlaceholder(std::move(placeholder));
  field->setFont(kit::Font::named("ArialMT", 15));
  field->setClearButtonMode(kit::ViewMode::WhileEditing);
  return field;
}

std::shared_ptr<kit::Button> accountAddNextButton(double y) {
  auto button = TWLCompletionButton::make();
  button->setTitle("下一步");
  const kit::Rect frame = button->frame();
  button->setFrame({(screenSize().width - frame.width()) / 2, y, frame.width(), frame.height()});
  // The button starts in its incomplete colours, and each screen recolours it once its own form is
  // filled.
  account::colourMainButton(*button, false);
  return button;
}

Dictionary accountAddUser() {
  Dictionary* user = TWLTool::fetchUserInfo();
  // With no stored user the result is an empty dictionary, so callers can read keys without a null
  // test. The user type then matches neither the individual nor the merchant.
  return user ? *user : Dictionary{};
}

}  // namespace

// ---- Step one

TWLWithdrawalAccountAddStepOneViewController::TWLWithdrawalAccountAddStepOneViewController()
    : accountType_(kTWLAccountTypeWithdrawal) {}

bool TWLWithdrawalAccountAddStepOneViewController::ownerNeeded() const {
  // An individual's own withdrawal is left out: the owner there is filled in from the user's real
  // name and cannot be edited, so an empty name must not block the form.
  return accountType_ == kTWLAccountTypeTransfer || userType_ == kTWLUserTypeMerchant;
}

void TWLWithdrawalAccountAddStepOneViewController::viewDidLoad() {
  const Dictionary user = accountAddUser();
  // Read before anything is laid out, since captions, the owner field and ownerNeeded depend on
  // it. A transfer outranks the user type: a merchant adding a payee types the name like anyone
  // else.
  userType_ = textOf(user, "userType");
  const bool transfer = accountType_ == kTWLAccountTypeTransfer;
  std::string ownerPlaceholder;
  std::string numberPlaceholder = transfer ? "请输入或刷卡获取提收人卡号" : "请输入或刷卡获取提款人卡号";
  if (transfer) {
    payeeTipLabelText_ = "收款人账户信息";
    ownerPlaceholder = "请输入收款人姓名";
  } else if (userType_ == kTWLUserTypeIndividual) {
    payeeTipLabelText_ = "提款人账户信息";
    ownerPlaceholder = "请输入提款人姓名";
  } else if (userType_ == kTWLUserTypeMerchant) {
    payeeTipLabelText_ = "企业账户信息";
    ownerPlaceholder = "请选择企业开户名或法人姓名";
  }
  setModuleName(transfer ? "Service" : "Withdrawal");
  setTitleText(transfer ? "添加转账账户" : "添加提款账户");
  TWLBaseViewController::viewDidLoad();
  // Stays individual unless the merchant picks the other owner in didSelectMerchantCardOwner, so
  // transfers and individual users pass this value on to step two.
  bindCardUserType_ = kTWLUserTypeIndividual;

  const double w = screenSize().width;
  view()->setBackgroundColor(kPanelGrey);
  std::weak_ptr<TWLWithdrawalAccountAddStepOneViewController> weak =
      weakAs<TWLWithdrawalAccountAddStepOneViewController>();
  const double top = TWLCommon::navigationBarBottom();
  view()->addSubview(accountAddLabel({15, top + 5, w - 30, 30}, payeeTipLabelText_, 14));

  auto panel = whiteBand(top + 35, 90);
  // A merchant's withdrawal gets a strip of 60 at the right that opens the owner picker, and the
  // field gives up the same width. At a width of 375 the field ends at 300 and the strip starts at
  // 315.
  const bool merchantPick = !transfer && userType_ == kTWLUserTypeMerchant;
  cardOwnerTextField_ = accountAddField({15, 0, w - 30 - (merchantPick ? 60 : 0), 45}, ownerPlaceholder);
  // The name is typed just for a transfer; otherwise it is prefilled or comes from the owner
  // picker.
  cardOwnerTextField_->setEnabled(transfer);
  if (!transfer && userType_ == kTWLUserTypeIndividual) cardOwnerTextField_->setText(textOf(user, "realName"));
  if (transfer) {
    // Needed just where the owner is typed. A picked name recolours the button itself in
    // didSelectMerchantCardOwner, and a prefilled one is covered by the call at the end of this
    // method.
    cardOwnerTextField_->onEditingChanged = [weak](kit::TextField&) {
      if (auto screen = weak.lock()) screen->changeNextButtonBackground();
    };
  }
  panel->addSubview(cardOwnerTextField_);
  if (merchantPick) {
    ownerPickerStrip_ = kit::View::make({w - 60, 0, 60, 45});
    ownerPickerStrip_->addSubview(kit::ImageView::make({20, 0, 40, 45}, kit::ImageRef("common_arrow_more")));
    ownerPickerStrip_->setUserInteractionEnabled(true);
    ownerPickerStrip_->addGestureRecognizer(kit::TapGesture::make([weak](kit::TapGesture&) {
      if (auto screen = weak.lock()) screen->selectCardOwner();
    }));
    panel->addSubview(ownerPickerStrip_);
  }
  auto line = kit::View::make({15, 45, w - 15, 0.5});
  line->setBackgroundColor(account::kLineColor);
  panel->addSubview(line);
  // The field ends at w - 60, which leaves the right side free for the card swiping image at w -
  // 55.
  accountNoTextField_ = accountAddField({15, 45, w - 75, 45}, numberPlaceholder);
  accountNoTextField_->setKeyboardKind(kit::KeyboardKind::NumberPad);
  accountNoTextField_->setDelegate(accountNoDelegate_);
  // Changes reported by the delegate and by the field both lead to the button's colour; the
  // field's own handler also closes the delegate's tip once the text is empty.
  accountNoDelegate_->onChange = [weak](kit::TextField&) {
    if (auto screen = weak.lock()) screen->changeNextButtonBackground();
  };
  accountNoTextField_->onEditingChanged = [weak](kit::TextField&) {
    if (auto screen = weak.lock()) screen->accountNoChanged();
  };
  panel->addSubview(accountNoTextField_);
  swipingcardImageView_ = kit::ImageView::make({w - 55, 50, 40, 35}, kit::ImageRef("service_swipingcard"));
  swipingcardImageView_->setUserInteractionEnabled(true);
  swipingcardImageView_->addGestureRecognizer(kit::TapGesture::make([weak](kit::TapGesture&) {
    if (auto screen = weak.lock()) screen->swipeCard();
  }));
  panel->addSubview(swipingcardImageView_);
  view()->addSubview(panel);

  nextStepButton_ = accountAddNextButton(top + 150);
  nextStepButton_->onTap = [weak](kit::Button&) {
    if (auto screen = weak.lock()) screen->nextStep();
  };
  view()->addSubview(nextStepButton_);
  // Reads both fields and colours the button, so it comes after all three exist. The card number
  // is still empty here and the form starts incomplete.
  changeNextButtonBackground();
  // The guide is shown against the card swiping image, which must already be in the view.
  showFetchCardNoFromSwipingCardTip();
}

void TWLWithdrawalAccountAddStepOneViewController::changeNextButtonBackground() {
  bool complete = !accountNoTextField_->text().empty();
  if (complete && ownerNeeded()) complete = !cardOwnerTextField_->text().empty();
  // nextStep goes by this flag and not by the fields, so each change to the owner or the number
  // has to pass through this method.
  infomationCompleted_ = complete;
  account::colourMainButton(*nextStepButton_, complete);
}

void TWLWithdrawalAccountAddStepOneViewController::accountNoChanged() {
  changeNextButtonBackground();
  if (accountNoTextField_->text().empty()) accountNoDelegate_->dismissTip();
}

void TWLWithdrawalAccountAddStepOneViewController::swipeCard() {
  auto stack = navigationStack();
  if (!stack || !TWLScreenRegistry::exists()) return;
  TWLCardReadingOptions options;
  // This source asks the reading screen for a card number; the result returns through the
  // delegate, in onGetCardNoCompleted.
  options.linkSource = kTWLGetCardNo;
  options.delegate = weakAs<TWLSwipingCardViewControllerDelegate>();
  TWLScreenRegistry::current().open(*stack, false, kTWLScreenCardReading, std::move(options));
}

void TWLWithdrawalAccountAddStepOneViewController::onGetCardNoCompleted(const std::string& cardNo) {
  accountNoTextField_->setText(cardNo);
  // Called by hand so that button and tip follow the new number whether or not setText reports a
  // change.
  accountNoChanged();
}

void TWLWithdrawalAccountAddStepOneViewController::selectCardOwner() {
  auto stack = navigationStack();
  if (!stack) return;
  auto picker = std::make_shared<TWLWithdrawalMerchantCardOwnerViewController>();
  picker->setDelegate(weakAs<TWLWithdrawalMerchantCardOwnerSelectDelegate>());
  stack->push(picker, false);
}

void TWLWithdrawalAccountAddStepOneViewController::didSelectMerchantCardOwner(const std::string& name,
                                                                              const std::string& userType) {
  cardOwnerTextField_->setText(name);
  // Travels with the name to step two and into the binding request, so the two must be set
  // together.
  bindCardUserType_ = userType;
  changeNextButtonBackground();
}

void TWLWithdrawalAccountAddStepOneViewController::nextStep() {
  if (!infomationCompleted_) return;
  // The length test and step two both use this result rather than the field's text, so the number
  // that was checked is the one that gets bound.
  const std::string number = cardNumberDigits(accountNoTextField_->text());
  if (!cardNumberLengthValid(number)) {
    showToast(kTWLCardNumberLengthText);
    return;
  }
  auto stack = navigationStack();
  if (!stack) return;
  auto two = std::make_shared<TWLWithdrawalAccountAddStepTwoViewController>();
  two->setCardOwner(cardOwnerTextField_->text());
  two->setAccountNo(number);
  // Set before the push because step two chooses its titles and its final action by the account
  // type.
  two->setAccountType(accountType_);
  two->setBindCardUserType(bindCardUserType_);
  stack->push(two, false);
}

void TWLWithdrawalAccountAddStepOneViewController::showFetchCardNoFromSwipingCardTip() {
  // When no guide is shown, coverView_ keeps its earlier value instead of being cleared.
  if (auto cover = cards::showCardSwipingGuide(swipingcardImageView_)) coverView_ = cover;
}

// ---- Owner picker

TWLWithdrawalMerchantCardOwnerViewController::TWLWithdrawalMerchantCardOwnerViewController() {
  setTitleText("选择企业开户名或法人姓名");
  setModuleName("Withdrawal");
}

void TWLWithdrawalMerchantCardOwnerViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  const kit::Size screen = screenSize();
  view()->setBackgroundColor(kPanelGrey);
  const double top = TWLCommon::navigationBarBottom();
  tableView_ = kit::TableView::make({0, top, screen.width, screen.height - top});
  tableView_->setBackgroundColor(kPanelGrey);
  tableView_->setTableFooterView(kit::View::make());
  tableView_->setDataSource(weakAs<kit::TableDataSource>());
  tableView_->setDelegate(weakAs<kit::TableDelegate>());
  view()->addSubview(tableView_);
  showWaitView();
  // Sent once the table exists, because the reply reloads it.
  interface().userInfoQuery();
}

void TWLWithdrawalMerchantCardOwnerViewController::twlNetworkResponse(const XRURLResponse& reply,
                                                                      const std::string& purpose) {
  if (purpose != "UserInfoQuery") return;
  if (!respOK()) {
    showToast(respDesc());
    return;
  }
  std::optional<Dictionary> user = resultBeanObject(reply.value("data"));
  const Dictionary none;
  // The order carries meaning: didSelectRow turns row 0, the real name, into user type "00" and
  // row 1, the customer name, into "01". A reply without a readable object leaves two empty names.
  cardOwnerList_ = {textOf(user ? *user : none, "realName"), textOf(user ? *user : none, "customerName")};
  tableView_->reloadData();
}

std::shared_ptr<kit::TableCell> TWLWithdrawalMerchantCardOwnerViewController::cellForRow(kit::TableView&,
                                                                                         kit::IndexPath path) {
  auto cell = kit::TableCell::make();
  // The list holds two names; a row outside them gets an empty cell rather than an index past the
  // end.
  if (path.row >= 0 && path.row < 2) cell->textLabel()->setText(cardOwnerList_[static_cast<size_t>(path.row)]);
  return cell;
}

void TWLWithdrawalMerchantCardOwnerViewController::didSelectRow(kit::TableView&, kit::IndexPath path) {
  if (path.row < 0 || path.row > 1) return;
  const std::string name = cardOwnerList_[static_cast<size_t>(path.row)];
  // The owner is reported before this screen leaves the stack. If step one is already gone, the
  // weak pointer is empty and the screen just closes.
  if (auto d = delegate_.lock()) d->didSelectMerchantCardOwner(name, path.row == 0 ? "00" : "01");
  if (auto stack = navigationStack()) stack->pop(true);
}

// ---- Step two

TWLWithdrawalAccountAddStepTwoViewController::TWLWithdrawalAccountAddStepTwoViewController()
    : accountType_(kTWLAccountTypeWithdrawal) {
  setModuleName("Withdrawal");
  setTitleText("添加提款账户");
  // The write keeper calls this when it needs the card list to find out what became of an earlier
  // write. The answer comes back as "GetBankCardList2" and ends in listLoaded or listFailed.
  writes_.reload = [this] { return askCardList(); };
}

bool TWLWithdrawalAccountAddStepTwoViewController::askCardList() {
  showWaitView("查询中,请稍等...");
  return interface().fetchBankList("01", "100");
}

void TWLWithdrawalAccountAddStepTwoViewController::sendBinding(const std::string& item) {
  // A non-empty bindingItem_ means a binding is under way. The test is repeated here, after the
  // one in nextStep, because this call may run later than the tap, once a list has been looked up.
  if (!bindingItem_.empty()) return;
  bindingItem_ = item;
  // The write is recorded before the request goes out, so that a reply finds it there to settle,
  // and a lost reply leaves it open.
  TWLKeptWrites::sending(writes_.list(), item, kTWLCardBindWhat, accountNo_);
  showWaitView();
  // Not sent (no network): nothing was bound. A request held and then not sent comes
  // back as a refusal, which settles it too.
  if (!interface().bindBankCardWithBankType("01", bankBranchId_, accountNo_, bindCardUserType_)) {
    // The exchange also empties the marker, without which later taps would be ignored.
    TWLKeptWrites::settled(writes_.list(), std::exchange(bindingItem_, std::string()));
  }
}

bool TWLWithdrawalAccountAddStepTwoViewController::transferMode() const {
  return accountType_ == kTWLAccountTypeTransfer;
}

void TWLWithdrawalAccountAddStepTwoViewController::viewDidLoad() {
  // The constructor's title and module name are those of a withdrawal; the account type is set
  // after construction, so both are chosen again here, before the base uses them.
  setModuleName(transferMode() ? "Service" : "Withdrawal");
  setTitleText(transferMode() ? "添加转账账户" : "添加提款账户");
  TWLBaseViewController::viewDidLoad();
  const double w = screenSize().width;
  const double top = TWLCommon::navigationBarBottom();
  view()->setBackgroundColor(kPanelGrey);
  view()->addSubview(accountAddLabel({15, top + 5, w - 30, 30}, transferMode() ? "收款人开户行信息" : "提款人开户行信息", 14));
  auto panel = whiteBand(top + 35, 135);
  std::weak_ptr<TWLWithdrawalAccountAddStepTwoViewController> weak =
      weakAs<TWLWithdrawalAccountAddStepTwoViewController>();
  const char* captions[] = {"选择开户银行", "选择开户行城市", "选择开户行支行"};
  // Pointers to the label members, so that the loop fills the members the selection callbacks
  // write to later.
  std::shared_ptr<kit::Label>* values[] = {&bankNameLabel_, &cityNameLabel_, &bankBranchNameLabel_};
  for (int row = 0; row < 3; ++row) {
    auto rowView = kit::View::make({0, row * 45.0, w, 45});
    // Tags run from 1 to 3 and match the cases of navigateToSelect: bank, city, branch. Reordering
    // the captions means changing those cases too.
    rowView->setTag(row + 1);
    rowView->addSubview(accountAddLabel({15, 0, 110, 45}, captions[row]));
    *values[row] = accountAddLabel({125, 0, w - 165, 45}, "", 14);
    (*values[row])->setTextAlignment(kit::TextAlignment::Right);
    rowView->addSubview(*values[row]);
    rowView->addSubview(kit::ImageView::make({w - 40, 0, 40, 45}, kit::ImageRef("common_arrow_more")));
    // The line lies at the top of the second and third row, which puts lines between the rows and
    // none above the first.
    if (row > 0) {
      auto line = kit::View::make({15, 0, w - 15, 0.5});
      line->setBackgroundColor(account::kLineColor);
      rowView->addSubview(line);
    }
    rowView->setUserInteractionEnabled(true);
    rowView->addGestureRecognizer(
        tagTapGesture(weak, &TWLWithdrawalAccountAddStepTwoViewController::navigateToSelect));
    panel->addSubview(rowView);
  }
  view()->addSubview(panel);
  nextStepButton_ = accountAddNextButton(top + 195);
  nextStepButton_->onTap = [weak](kit::Button&) {
    if (auto screen = weak.lock()) screen->nextStep();
  };
  view()->addSubview(nextStepButton_);
}

void TWLWithdrawalAccountAddStepTwoViewController::navigateToSelect(int row) {
  auto stack = navigationStack();
  if (!stack) return;
  if (row == 1) {
    auto banks = std::make_shared<TWLBankListViewController>();
    banks->setModuleName("Withdrawal");
    banks->setDelegate(weakAs<TWLBankSelectDelegate>());
    stack->push(banks, false);
  } else if (row == 2) {
    auto cities = std::make_shared<TWLCitySelectViewController>();
    cities->setModuleName("Withdrawal");
    cities->setTitleText("选择开户行城市");
    cities->setDelegate(weakAs<TWLCitySelectDelegate>());
    stack->push(cities, false);
  } else if (row == 3) {
    // The branch list is narrowed by bank and city, so both come first. The bank is asked for
    // before the city because choosing a bank clears the city again.
    if (bankId_.empty()) {
      showToast("请先选择开户行");
    } else if (bankProvinceId_.empty()) {
      showToast("请先选择开户行城市");
    } else {
      auto branches = std::make_shared<TWLBankBranchListViewController>();
      branches->setBankId(bankId_);
      branches->setBankProvinceId(bankProvinceId_);
      branches->setBankCityId(bankCityId_);
      branches->setModuleName("Withdrawal");
      branches->setDelegate(weakAs<TWLBankBranchSelectDelegate>());
      stack->push(branches, false);
    }
  }
}

void TWLWithdrawalAccountAddStepTwoViewController::didSelectBank(const Dictionary& bank) {
  bankNameLabel_->setText(textOf(bank, "bankName"));
  bankId_ = textOf(bank, "bankId");
  // City and branch are cleared with their ids, even when the same bank is picked again, so a
  // branch of the former bank cannot stay behind and be bound.
  cityNameLabel_->setText("");
  bankBranchNameLabel_->setText("");
  bankProvinceId_.clear();
  bankCityId_.clear();
  bankBranchId_.clear();
  account::colourMainButton(*nextStepButton_, false);
}

void TWLWithdrawalAccountAddStepTwoViewController::didSelectCity(const Dictionary& location) {
  cityNameLabel_->setText(textOf(location, "provinceName") + " " + textOf(location, "cityName"));
  bankProvinceId_ = textOf(location, "provinceCode");
  bankCityId_ = textOf(location, "cityCode");
  // The branch depends on the city and is dropped; the bank stays. The button goes back to
  // incomplete because the branch id is what nextStep requires.
  bankBranchNameLabel_->setText("");
  bankBranchId_.clear();
  account::colourMainButton(*nextStepButton_, false);
}

void TWLWithdrawalAccountAddStepTwoViewController::didSelectBankBranch(const Dictionary& branch) {
  bankBranchNameLabel_->setText(textOf(branch, "bankName"));
  // A branch entry uses the same keys as a bank entry. Its "bankId" is the branch's id and goes to
  // bankBranchId_, while bankId_ keeps the bank's.
  bankBranchId_ = textOf(branch, "bankId");
  account::colourMainButton(*nextStepButton_, true);
}

void TWLWithdrawalAccountAddStepTwoViewController::nextStep() {
  // Testing the branch covers all three rows: it can be chosen just after bank and city, and a
  // change of either clears it.
  if (bankBranchId_.empty()) {
    showToast("请选择开户行支行");
    return;
  }
  if (transferMode()) {
    auto stack = navigationStack();
    if (!stack) return;
    auto amount = std::make_shared<TWLServiceTransferRepaymentViewController>();
    // A transfer binds nothing; the card goes straight to the amount screen. "bankName" is the
    // branch's name here, so that is what its header shows, while the three ids end up in the
    // order's remark.
    amount->setCardInfo({{"branchBankId", bankBranchId_},
                         {"bankName", bankBranchNameLabel_->text()},
                         {"accountNo", accountNo_},
                         {"name", cardOwner_},
                         {"bankCityId", bankCityId_},
                         {"bankId", bankId_}});
    stack->push(amount, false);
    return;
  }
  if (accountType_ != kTWLAccountTypeWithdrawal) return;
  // Tested before the binding is handed to the write keeper, so that being offline records no
  // write and starts no lookup of the list.
  if (!TWLNetwork::isNetworkConnected()) {
    TWLNetwork::showNetworkError();
    return;
  }
  // A second tap while a binding is under way is dropped, which keeps the card from being sent
  // twice.
  if (!bindingItem_.empty()) return;
  // The key is made from the kind of write and the card number, which ties a later answer from the
  // list to this card.
  const std::string item = twlCardWriteItem(kTWLCardBindWhat, accountNo_);
  // While an earlier write of the card list is not known, the list is looked up first;
  // this binding goes only once nothing of it is open and this card was not found bound.
  writes_.before(writes_.whileAlive([this, item] { sendBinding(item); }), item, twlTellWriteHeld);
}

void TWLWithdrawalAccountAddStepTwoViewController::twlNetworkResponse(const XRURLResponse& reply,
                                                                      const std::string& purpose) {
  if (purpose == "GetBankCardList2") {
    hideWaitView();
    std::optional<std::vector<Dictionary>> rows;
    // A refused request and unreadable data both leave rows unset and count as a failed lookup. A
    // list with no cards in it is a valid answer and goes on to listLoaded.
    if (respOK()) rows = resultBeanRows(reply.value("data"));
    if (!rows) {
      writes_.listFailed();
      return;
    }
    std::vector<std::shared_ptr<Dictionary>> cards;
    // The entries are moved out, so rows must not be read after this loop.
    for (Dictionary& row : *rows) cards.push_back(std::make_shared<Dictionary>(std::move(row)));
    writes_.listLoaded([&](const TWLKeptWrite& kept) { return twlBankCardListShows(cards, kept); });
    return;
  }
  if (purpose != "BankCardBind") return;
  // Taken and cleared before the outcome is looked at, so that a further tap can bind again
  // whether this one was accepted, refused or lost.
  const std::string item = std::exchange(bindingItem_, std::string());
  // Read (bound or refused): final. Lost: kept until the list shows it or it can no
  // longer arrive.
  if (!twlReplyLost(reply)) TWLKeptWrites::settled(writes_.list(), item);
  // Lost is told apart before respOK is asked, because a lost reply does not say that the binding
  // was refused.
  if (twlReplyLost(reply)) {
    // The list is the service's word on whether the card was bound.
    if (!backToList([](TWLWithdrawalViewController& list) { list.bindingLost(); }))
      showToast(kTWLCardBindingUnknownTitle);
    return;
  }
  // After a refusal the screen stays open with its choices, so another branch can be picked and
  // sent.
  if (!respOK()) {
    showToast(respDesc());
    return;
  }
  // The list is fetched again on the way back, so that it shows the newly bound card.
  backToList([](TWLWithdrawalViewController& list) { list.fetchBankCardList(); });
}

bool TWLWithdrawalAccountAddStepTwoViewController::backToList(
    const std::function<void(TWLWithdrawalViewController&)>& atList) {
  auto stack = navigationStack();
  if (!stack) return false;
  // A reference into the stack, so it must not be read once setScreens has replaced the screens;
  // the method returns right after that call.
  const auto& screens = stack->screens();
  std::vector<std::shared_ptr<kit::Screen>> kept;
  // Goes from the bottom up and leaves out the top screen. Writing i + 1 < size() avoids the wrap
  // that size() - 1 would give on an empty stack.
  for (size_t i = 0; i + 1 < screens.size(); ++i) {
    kept.push_back(screens[i]);
    if (auto list = std::dynamic_pointer_cast<TWLWithdrawalViewController>(screens[i])) {
      // The list is told first and then uncovered. From Home, List, StepOne, StepTwo the stack
      // becomes Home, List; with several lists the lowest one is used.
      atList(*list);
      stack->setScreens(std::move(kept), true);
      return true;
    }
  }
  // No list lies below, and the stack is unchanged. After a lost reply the caller then shows a
  // toast in place of the list's own notice.
  return false;
}

}  // namespace tarnwel
