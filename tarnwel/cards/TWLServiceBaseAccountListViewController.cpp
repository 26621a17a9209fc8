/*
 * Shows the bank cards of one kind of list and lets the user delete one by swiping or mark one as
 * the automatic settlement card. The rows come from "GetBankCardList2": its reply refills
 * bankList_, and the table takes one section per entry. An empty list gets a picture instead, with
 * a guide laid over the window the first time. Each write is entered in changes_ before its
 * request goes out and is taken out once its outcome is known; a lost reply is left for the next
 * list answer to decide. Replies reach the code by purpose through twlNetworkResponse.
 */
#include "tarnwel/cards/TWLServiceBaseAccountListViewController.h"

#include "kit/ui/Alert.h"
#include "kit/ui/Gesture.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/UiContext.h"
#include "kit/ui/Window.h"
#include "tarnwel/cards/TWLCardWrites.h"
#include "tarnwel/cards/TWLCardsSupport.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/controls/TWLPaymentOutcome.h"
#include "tarnwel/models/TWLReplyRows.h"
#include "tarnwel/tools/TWLTool.h"

#include <algorithm>
#include <utility>

namespace tarnwel {

using namespace cards;

namespace {

constexpr kit::Color kAccountListLineGrey = kit::Color::rgb(220, 220, 220);

// A clear strip with a hairline on its lower edge, shared by headers and footers: at height 15 the
// line starts at 14.5 and is 0.5 thick.
std::shared_ptr<kit::View> accountListSpacer(double height) {
  const double width = screenSize().width;
  auto view = kit::View::make({0, 0, width, height});
  view->setBackgroundColor(kit::Color::clear());
  auto line = kit::View::make({0, height - 0.5, width, 0.5});
  line->setBackgroundColor(kAccountListLineGrey);
  view->addSubview(line);
  return view;
}

}  // namespace

TWLServiceBaseAccountListViewController::TWLServiceBaseAccountListViewController() {
  setModuleName("Service");
  setRightMenuImageName("setting_user_instructions_right");
  // changes_ asks for the list through this hook, so a look-up of a doubtful write takes the same
  // path as the first load, and its reply comes in through twlNetworkResponse.
  changes_.reload = [this] { return fetchBankCardList(); };
}

// bindType_ has to be set before the view loads: both the key for kept writes and the first
// request are made from it here.
void TWLServiceBaseAccountListViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  view()->setBackgroundColor(kPanelGrey);
  const kit::Size screen = screenSize();
  addImageView_ = kit::ImageView::make({screen.width - 79, barItemY(), 44, 44}, kit::ImageRef("service_nav_add"));
  addImageView_->setUserInteractionEnabled(true);
  // The recogniser hangs on a view this screen owns, so it holds the screen weakly; a strong
  // pointer would form a cycle and keep both alive.
  std::weak_ptr<TWLServiceBaseAccountListViewController> weak = weakAs<TWLServiceBaseAccountListViewController>();
  addImageView_->addGestureRecognizer(kit::TapGesture::make([weak](kit::TapGesture&) {
    if (auto screen = weak.lock()) screen->addMenuClicked();
  }));
  view()->addSubview(addImageView_);
  // A write left not known is kept per kind of card list, beyond this screen.
  changes_.keepUnder(twlBankCardList(bindType_));
  // Asked after keepUnder, so that the answer is compared with the writes kept for this kind of
  // list.
  fetchBankCardList();
}

// Redraws from the entries already held, without a request. The table does not exist until a first
// list with cards has arrived, hence the check here and in the other methods.
void TWLServiceBaseAccountListViewController::viewWillAppear(bool animated) {
  TWLBaseViewController::viewWillAppear(animated);
  if (tableView_) tableView_->reloadData();
}

void TWLServiceBaseAccountListViewController::viewWillDisappear(bool animated) {
  TWLBaseViewController::viewWillDisappear(animated);
  removeCovers();
}

// The guide's cover lies on the key window, not in this screen's view, so leaving the screen would
// not take it away. Both pointers are weak: a cover already tapped away may be gone, and then
// nothing happens.
void TWLServiceBaseAccountListViewController::removeCovers() {
  if (auto cover = coverView_.lock()) cover->removeFromSuperview();
  if (auto highlighted = rightHighligtMenuImageView_.lock()) highlighted->removeFromSuperview();
}

void TWLServiceBaseAccountListViewController::backToParent() {
  if (tableView_) tableView_->setEditing(false);
  TWLBaseViewController::backToParent();
}

bool TWLServiceBaseAccountListViewController::fetchBankCardList() {
  showWaitView("查询中,请稍等...");
  return interface().fetchBankList(bindType_, "100");
}

// The pointer belongs to the entry in bankList_ and may dangle once the list is refilled or the
// card erased. Callers that go on later, in a closure, copy the texts they need first.
const Dictionary* TWLServiceBaseAccountListViewController::cardAt(int section) const {
  return cardEntryAt(section).get();
}

// The section number is the index into bankList_: with three cards 0 to 2 give an entry, -1 and 3
// give null.
std::shared_ptr<Dictionary> TWLServiceBaseAccountListViewController::cardEntryAt(int section) const {
  if (section < 0 || static_cast<size_t>(section) >= bankList_.size()) return nullptr;
  return bankList_[static_cast<size_t>(section)];
}

void TWLServiceBaseAccountListViewController::twlNetworkResponse(const XRURLResponse& reply,
                                                                  const std::string& purpose) {
  if (purpose == "BankCardUnBind") {
    unbindReply(reply);
    return;
  }
  if (purpose == "BankCardBindTX") {
    bindReply(reply);
    return;
  }
  if (purpose != "GetBankCardList2") return;
  // A refused list leaves the old rows standing, but changes_ still has to hear that the question
  // was answered without a list.
  if (!respOK()) {
    showToast(respDesc());
    changes_.listAnswered(false);
    return;
  }
  // The order matters: listLoaded compares the kept writes with bankList_, so the new rows must be
  // in it, and the note needs both what listLoaded left open and the table listArrived may just
  // have made.
  listArrived(reply);
  // A kept delete is done once its card is no longer listed, a binding once it is.
  changes_.listLoaded([this](const TWLKeptWrite& kept) { return twlBankCardListShows(bankList_, kept); });
  // A binding the list does not show may still arrive: said above the rows (or the
  // empty picture) until the list shows it or is asked again once it cannot.
  const double top = TWLCommon::navigationBarBottom();
  placeCardListNote(*view(), listNote_, cardBindingNote(changes_.notShown()), top, tableView_.get(), top);
  // A second reload after the one in listArrived: listLoaded may have closed a write, which
  // changes the notes and heights of the footers.
  if (tableView_) tableView_->reloadData();
}

void TWLServiceBaseAccountListViewController::listArrived(const XRURLResponse& reply) {
  std::optional<std::vector<Dictionary>> rows = resultBeanRows(reply.value("data"));
  bankList_.clear();
  if (rows)
    for (Dictionary& row : *rows) bankList_.push_back(std::make_shared<Dictionary>(std::move(row)));
  if (bankList_.empty()) {
    showWelcomePicture();
    // The guide is put up once per kind of list; from then on the stored mark turns an empty list
    // into a toast.
    if (TWLTool::fetchBankCardBindGuideMapShownWithType(bindType_)) {
      showToast(kNoCardsText);
    } else {
      showCoverView();
      TWLTool::saveBankCardBindGuideMapShownWithType(bindType_, true);
    }
    // The table empties too: cards no longer bound are not left drawn under the picture,
    // where a tap on one would act on a card the list no longer holds.
    if (tableView_) tableView_->reloadData();
    return;
  }
  // Hidden, not removed; showWelcomePicture replaces it with a fresh, visible one if the list
  // empties again.
  if (welcomeImageView_) welcomeImageView_->setHidden(true);
  if (!tableView_) {
    const kit::Size screen = screenSize();
    tableView_ = kit::TableView::make({0, TWLCommon::navigationBarBottom(), screen.width, screen.height - 140.5});
    tableView_->setSeparatorStyle(kit::SeparatorStyle::None);
    tableView_->setBackgroundColor(kPanelGrey);
    tableView_->setTableFooterView(kit::View::make());
    tableView_->setDataSource(weakAs<kit::TableDataSource>());
    tableView_->setDelegate(weakAs<kit::TableDelegate>());
    // Index 0 puts the table beneath the views already there, such as the add button.
    view()->insertSubview(tableView_, 0);
  }
  tableView_->reloadData();
  // The hint on deleting belongs to a withdrawal list of exactly one card. cardBindTipShown_ stops
  // this screen from checking twice, the stored mark stops later screens from showing it again.
  if (bindType_ == kTWLBankCardTypeWithDrawal && bankList_.size() == 1 && !cardBindTipShown_) {
    cardBindTipShown_ = true;
    if (!TWLTool::fetchAutoCardBindGuideMapShown()) {
      showDeleteWelcome();
      TWLTool::saveAutoCardBindGuideMapShown(true);
    }
  }
}

void TWLServiceBaseAccountListViewController::showWelcomePicture() {
  const kit::Size screen = screenSize();
  // Two of the pictures sit higher than centred. On a screen 667 points high the top is at 78.5 by
  // default, 40.5 for "withdrawl_welcome" and 28.5 for "service_transfer_welcome".
  double lift = welcomeImageName_ == "withdrawl_welcome" ? 38 : welcomeImageName_ == "service_transfer_welcome" ? 50 : 0;
  if (welcomeImageView_) welcomeImageView_->removeFromSuperview();
  welcomeImageView_ = kit::ImageView::make({0, (screen.height - 510) / 2 - lift, screen.width, 510},
                                           kit::ImageRef(welcomeImageName_));
  view()->addSubview(welcomeImageView_);
}

// Returns null when there is no key window to lie on; the callers then add no pictures.
std::shared_ptr<kit::View> TWLServiceBaseAccountListViewController::putUpCover() {
  auto window = kit::UiContext::current().keyWindow();
  if (!window) return nullptr;
  auto cover = kit::View::make(window->bounds());
  // A black view at alpha 0.6: the guide's pictures on it show through with it.
  cover->setBackgroundColor(kit::Color::black());
  cover->setAlpha(0.6);
  std::weak_ptr<TWLServiceBaseAccountListViewController> weak = weakAs<TWLServiceBaseAccountListViewController>();
  cover->addGestureRecognizer(kit::TapGesture::make([weak](kit::TapGesture& tap) {
    auto screen = weak.lock();
    auto tapped = tap.view();
    if (tapped && screen) {
      screen->coverViewClicked(*tapped);
    } else if (tapped) {
      // The window may keep the cover longer than the screen lives, so a tap must be able to
      // remove it without the screen.
      tapped->removeFromSuperview();
    }
  }));
  window->addSubview(cover);
  coverView_ = cover;
  return cover;
}

void TWLServiceBaseAccountListViewController::showCoverView() {
  auto cover = putUpCover();
  if (!cover) return;
  const double width = screenSize().width;
  cover->addSubview(kit::ImageView::make({width - 213, 69, 158, 73}, kit::ImageRef(promptImageName_)));
  // Drawn at the same distance from the right edge as addImageView_, so that the button seems to
  // shine through the cover; move one and the other has to follow.
  auto highlighted = kit::ImageView::make({width - 79, 20, 44, 44}, kit::ImageRef("service_nav_add"));
  cover->addSubview(highlighted);
  rightHighligtMenuImageView_ = highlighted;
}

void TWLServiceBaseAccountListViewController::showDeleteWelcome() {
  auto cover = putUpCover();
  if (!cover) return;
  const double width = screenSize().width;
  cover->addSubview(kit::ImageView::make({width - 134, 134, 129, 158}, kit::ImageRef("withdrawl_tip_delete")));
}

void TWLServiceBaseAccountListViewController::coverViewClicked(kit::View& cover) { cover.removeFromSuperview(); }

std::shared_ptr<kit::View> TWLServiceBaseAccountListViewController::viewForHeader(kit::TableView& table, int section) {
  return accountListSpacer(heightForHeader(table, section));
}

// The strip takes its height from heightForFooter, which asks the same rowNote, so the room for a
// note and the note itself come and go together.
std::shared_ptr<kit::View> TWLServiceBaseAccountListViewController::viewForFooter(kit::TableView& table, int section) {
  auto footer = accountListSpacer(heightForFooter(table, section));
  if (std::optional<std::string> note = rowNote(section)) footer->addSubview(cardRowNote(*note, screenSize().width));
  return footer;
}

double TWLServiceBaseAccountListViewController::heightForFooter(kit::TableView&, int section) {
  return rowNote(section) ? kFooterHeight + kCardRowNoteHeight : kFooterHeight;
}

std::optional<std::string> TWLServiceBaseAccountListViewController::rowNote(int section) const {
  // A change of this card not known yet: said under its row, with until when.
  const Dictionary* card = cardAt(section);
  if (!card) return std::nullopt;
  // A delete is entered in changes_ under the bare cardIdx, and the same key finds its note here;
  // that is why the text is led by the word for deleting.
  std::optional<std::string> note = changes_.rowNote(textOf(*card, "cardIdx"));
  if (!note) return std::nullopt;
  return "删除" + *note;
}

std::shared_ptr<kit::TableCell> TWLServiceBaseAccountListViewController::cellForRow(kit::TableView&,
                                                                                     kit::IndexPath path) {
  const double width = screenSize().width;
  auto cell = TLSwipeForOptionsCell::make();
  cell->setFrame({0, 0, width, kRowHeight});
  cell->setupWithCellHeight(kRowHeight, true);
  cell->setSelectionStyle(kit::SelectionStyle::None);
  cell->contentView()->setBackgroundColor(kit::Color::clear());
  cell->setDelegate(weakAs<TLSwipeForOptionsCellDelegate>());
  const Dictionary* card = cardAt(path.section);
  // A section without a card still gets a valid, blank cell.
  if (!card) return cell;
  const auto& surface = cell->scrollViewContentView();
  surface->addSubview(bankCardRowContent(*card, width));
  return cell;
}

// A tap reported by the cell is passed on as a row selection. The section is looked up at that
// moment because a delete moves the later cards up by one.
void TWLServiceBaseAccountListViewController::cellDidSelect(TLSwipeForOptionsCell& cell) {
  if (!tableView_) return;
  if (auto path = tableView_->indexPathForCell(cell)) didSelectRow(*tableView_, *path);
}

void TWLServiceBaseAccountListViewController::cellDidSelectDelete(TLSwipeForOptionsCell& cell) {
  // One delete at a time: unbindingCardIdx_ is set from sending until the reply or the refusal to
  // send.
  if (!tableView_ || unbindingCardIdx_) return;
  auto path = tableView_->indexPathForCell(cell);
  const Dictionary* card = path ? cardAt(path->section) : nullptr;
  if (!card) return;
  const std::string cardIdx = textOf(*card, "cardIdx");
  // While an earlier write of this list is not known, the list is looked up first.
  changes_.before(cardIdx, changes_.whileAlive([this, cardIdx] {
    // Asked again because the closure may run after a look-up of the list, and another delete may
    // have started meanwhile.
    if (unbindingCardIdx_) return;
    unbindingCardIdx_ = cardIdx;
    // Entered before the request, so that twlRequestNotSent and unbindReply find something to
    // settle.
    changes_.sending(cardIdx, "delete");
    showWaitView("操作中,请稍等...");
    interface().unbindBankCard(cardIdx);
  }));
}

bool TWLServiceBaseAccountListViewController::twlRequestNotSent(const std::string& purpose, const std::string& /*why*/) {
  if (purpose != "BankCardUnBind") return false;
  // A delete that did not go out changed nothing, so it is settled, not lost. Without the reset
  // below, the guard in cellDidSelectDelete would refuse every further delete.
  if (unbindingCardIdx_) changes_.settled(*unbindingCardIdx_);
  unbindingCardIdx_.reset();
  return true;
}

void TWLServiceBaseAccountListViewController::unbindReply(const XRURLResponse& reply) {
  std::optional<std::string> cardIdx = std::move(unbindingCardIdx_);
  // Moving from an optional leaves it engaged, so it must be reset by hand, or the next delete
  // would be taken for one still running.
  unbindingCardIdx_.reset();
  // With the reply lost the row stays: the card may or may not be gone, and the list has to tell.
  if (twlReplyLost(reply)) {
    changes_.lost();
    return;
  }
  // A refusal settles the write as well, since the service has answered and the outcome is known.
  if (cardIdx) changes_.settled(*cardIdx);
  if (!respOK()) {
    showToast(respDesc());
    return;
  }
  if (!cardIdx) return;
  // Matched by cardIdx, not by section, as the list may have been refilled since the tap.
  std::erase_if(bankList_, [&](const auto& card) { return textOf(*card, "cardIdx") == *cardIdx; });
  if (tableView_) tableView_->reloadData();
}

void TWLServiceBaseAccountListViewController::cellDidSelectBind(TLSwipeForOptionsCell& cell) {
  if (!tableView_) return;
  auto path = tableView_->indexPathForCell(cell);
  const Dictionary* card = path ? cardAt(path->section) : nullptr;
  if (!card) return;
  // Copied out of the entry, because the list may change while the alert is open.
  const std::string accountNo = textOf(*card, "accountNo");
  auto alert = kit::Alert::make("绑定自动清算卡",
                                "您正设置" + bankShortName(*card) + "账户：\r\n" + TWLTool::fetchFormattedCardNo(accountNo) +
                                    "\r\n为自动清算账户，\r\n请确认曾用此账户进行过成功提现，\r\n一旦绑定，无法更换，\r\n如需帮助请详询客服。");
  alert->addButton("取 消", kit::DialogButtonStyle::Cancel);
  std::weak_ptr<TWLServiceBaseAccountListViewController> weak = weakAs<TWLServiceBaseAccountListViewController>();
  alert->addButton("确认绑定", kit::DialogButtonStyle::Default, [weak, accountNo] {
    if (auto screen = weak.lock()) screen->markSettlementCard(accountNo);
  });
  alert->show();
}

// Runs after the user's yes in the alert. settlingItem_ lets one marking run at a time, apart from
// the guard for deletes, and is checked again inside the closure for the same reason as there.
void TWLServiceBaseAccountListViewController::markSettlementCard(const std::string& accountNo) {
  if (settlingItem_) return;
  const std::string item = twlCardWriteItem(kTWLCardSettleWhat, accountNo);
  // While an earlier write of this list is not known, the list is looked up first.
  changes_.before(item, changes_.whileAlive([this, item, accountNo] {
    if (settlingItem_) return;
    settlingItem_ = item;
    changes_.sending(item, kTWLCardSettleWhat, accountNo);
    // There may be no stored user; customerId and mobileNo then go out as empty texts.
    Dictionary* user = TWLTool::fetchUserInfo();
    showWaitView("操作中,请稍等...");
    // Not sent (no network): nothing was marked, and the request layer has said so. A
    // request held and then not sent comes back as a refusal, which settles it too.
    if (!interface().bindBankCardTXWithAccountNo(accountNo, user ? textOf(*user, "customerId") : "",
                                                 user ? textOf(*user, "mobileNo") : "")) {
      changes_.settled(item);
      settlingItem_.reset();
    }
  }));
}

void TWLServiceBaseAccountListViewController::bindReply(const XRURLResponse& reply) {
  // Taken and cleared in one step, so that each way out below, the lost reply included, leaves the
  // next marking free to start.
  std::optional<std::string> item = std::exchange(settlingItem_, std::nullopt);
  // Lost: the mark may have been made; the list, asked again, is the service's word.
  if (twlReplyLost(reply)) {
    changes_.lost(TWLListChangeInDoubt::kCardBinding);
    return;
  }
  if (item) changes_.settled(*item);
  if (!respOK()) {
    showToast(respDesc());
    return;
  }
  if (tableView_) tableView_->reloadData();
}

}  // namespace tarnwel
