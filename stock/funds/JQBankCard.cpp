/*
 * Binds a bank card to the member's account and shows the card bound: a form gathers the card,
 * region and bank, a binding request brings a ticket, and the ticket goes back with an SMS code to
 * confirm it. Screens hand taps to their presenters, presenters ask the interactor, which goes
 * through the manager to the partner API, and wireframes build and push the screens. Wireframes
 * own screens and screens own presenters, so the presenters point back weakly. The form and the
 * SMS step share one kept record of the last confirmation, so that one whose answer was lost is
 * looked up in the profile before anything new is sent.
 */
#include "stock/funds/JQBankCard.h"

#include "kit/core/Runtime.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/TableCell.h"
#include "stock/foundation/JQAlertLook.h"
#include "stock/foundation/JQApiRequest.h"
#include "stock/foundation/JQSession.h"
#include "stock/foundation/JQSessionManager.h"
#include "stock/foundation/JQValue.h"
#include "stock/funds/JQWithdraw.h"
#include "stock/screen/JQWebViewController.h"
#include "stock/views/BundleResourceLoader.h"
#include "stock/views/JQViewUtils.h"

namespace stock {
namespace {

constexpr char bcRegionCellId[] = "ResgionSelectorCell";
constexpr char bcBankCellId[] = "BankSelectroCell";
// Told to the member when a binding request succeeds but its reply carries no ticket.
constexpr char bcServiceUnavailable[] = "服务暂时不可用，请稍后重试";

// Where the reader finds no text the result is the empty string, so a list entry with a missing
// name keeps its place in the list, with a blank name, and is not rejected.
std::string bcText(const nlohmann::json& object, std::string_view key) {
  return jqvalue::text(jqvalue::field(object, key)).value_or("");
}

// The area and bank lists pass false and so go out without reading the session's token; binding
// and confirming act for the member and pass true. Without `data` the builder is given none.
JQApiRequest bcRequest(bool withToken, const std::optional<nlohmann::json>& data = std::nullopt) {
  auto builder = JQApiRequest::newBuilder();
  builder.defaultEnv();
  if (withToken) builder.tokenEnv(JQSession::sharedInstance().currentToken());
  if (data) builder.data(*data);
  return builder.build();
}

// The one identifier serves as both names the loader is asked with. The cast gives null when the
// loader has no screen or one of another class, and the wireframes test for that before they build
// a presenter.
template <class T>
std::shared_ptr<T> bcLoad(const char* identifier) {
  return std::dynamic_pointer_cast<T>(BundleResourceLoader::shareInstance().loadViewControllerWithId(
      identifier, identifier, kChargeWithdrawResources));
}

}  // namespace

// ---- requests ----

void JQBankCardManager::findAreasWithCompletion(JQApiCallback completion) {
  jqApi_.get("/areas", bcRequest(false), std::move(completion));
}

void JQBankCardManager::findBanksInCityWithCode(const std::string& cityCode, JQApiCallback completion) {
  jqApi_.get("/banks", bcRequest(false, nlohmann::json{{"cityCode", cityCode}}), std::move(completion));
}

// Without a token this returns and the completion never runs. A caller that waits for an answer
// has to look at the token first, as sendBindeCardRequest does.
void JQBankCardManager::bindBankCardWithResqust(const JQBindCardRequest& r, JQApiCallback completion) {
  if (!JQSession::sharedInstance().currentToken()) return;
  jqApi_.post("/bankcard",
              bcRequest(true, nlohmann::json{{"cardNo", r.cardNo},
                                             {"bankCode", r.bankCode},
                                             {"bankName", r.bankName},
                                             {"province", r.province},
                                             {"city", r.city},
                                             {"mobile", r.mobile}}),
              std::move(completion));
}

// Of the four requests here this is the one that passes a lost-reply choice: a confirmation
// without an answer may have bound the card all the same, and the presenters have their own texts
// and look-up for that case.
void JQBankCardManager::advanceBindingBankCardWithTicket(const std::string& ticket, const std::string& vCode,
                                                         JQApiCallback completion) {
  jqApi_.post("/bankcard/advance", bcRequest(true, nlohmann::json{{"ticket", ticket}, {"vCode", vCode}}),
              std::move(completion), JQLostReply::CallerTells);
}

// Keeps the order of the reply; without an "items" array there are no provinces. Entries that are
// not objects are skipped, but a province whose "cities" is missing or no array is kept without
// cities, and becomes a section with a header and no rows.
std::vector<JQProvince> JQBankCardInteractor::parseAreas(const nlohmann::json& response) {
  std::vector<JQProvince> provinces;
  const nlohmann::json& items = jqvalue::field(response, "items");
  if (!items.is_array()) return provinces;
  for (const nlohmann::json& item : items) {
    if (!item.is_object()) continue;
    JQProvince province{bcText(item, "provinceCode"), bcText(item, "provinceName"), {}};
    const nlohmann::json& cities = jqvalue::field(item, "cities");
    if (cities.is_array())
      for (const nlohmann::json& city : cities)
        if (city.is_object()) province.cities.push_back({bcText(city, "cityCode"), bcText(city, "cityName")});
    provinces.push_back(std::move(province));
  }
  return provinces;
}

// The output is asked for when the reply comes, not when the request goes out, so a reply that no
// longer finds one is dropped. A refused request goes to listFindFailed, which ends the list's
// refresh indicator and leaves the old rows.
void JQBankCardInteractor::findAreas() {
  manager().findAreasWithCompletion(
      whileAlive<JQBankCardInteractor>([](JQBankCardInteractor& self, const JQApiResponse& response) {
        auto out = self.output();
        if (!out) return;
        if (!response.succeeded()) return out->listFindFailed(response.message);
        out->fetchAreas(parseAreas(response.response));
      }));
}

// The city code travels with the reply so that the output can tell which city the banks belong to.
// A successful reply without an "items" array counts as an empty list, not as a failure.
void JQBankCardInteractor::findBanksInCityWithCode(const std::string& cityCode) {
  manager().findBanksInCityWithCode(
      cityCode,
      whileAlive<JQBankCardInteractor>([cityCode](JQBankCardInteractor& self, const JQApiResponse& response) {
        auto out = self.output();
        if (!out) return;
        if (!response.succeeded()) return out->listFindFailed(response.message);
        std::vector<JQBank> banks;
        const nlohmann::json& items = jqvalue::field(response.response, "items");
        if (items.is_array())
          for (const nlohmann::json& item : items)
            if (item.is_object()) banks.push_back({bcText(item, "bankCode"), bcText(item, "bankName")});
        out->foundBanks(std::move(banks), cityCode);
      }));
}

// First step of a binding: the ticket handed to `success` has to be sent back with the SMS code in
// the second step. Failures differ by code: "NO_TOKEN" is reported at once, inside this call, a
// refusal carries the service's own code and message, and a success that lacks a ticket gives
// "NO_TICKET". Either callback may be empty.
void JQBankCardInteractor::sendBindeCardRequest(const JQBindCardRequest& request,
                                                std::function<void(const std::string&)> success, JQFailure failed) {
  // The manager drops the request silently when there is no token. Without this check the form
  // would keep its wait indicator up for an answer that never comes.
  if (!JQSession::sharedInstance().currentToken()) {
    if (failed) failed("NO_TOKEN", "登录已失效，请重新登录");
    return;
  }
  // Captures the two callbacks and not the interactor, unlike the list requests above. Whether
  // anyone is still there to be told is settled by the weak references inside the presenters'
  // callbacks.
  manager().bindBankCardWithResqust(request, [success, failed](const JQApiResponse& response) {
    if (!response.succeeded()) {
      if (failed) failed(response.code, response.message);
      return;
    }
    // An empty ticket is treated like a missing one, since the confirmation has nothing else to
    // name the binding by.
    auto ticket = jqvalue::text(jqvalue::field(response.response, "ticket"));
    if (ticket && !ticket->empty()) {
      if (success) success(*ticket);
    } else if (failed) {
      failed("NO_TICKET", bcServiceUnavailable);
    }
  });
}

void JQBankCardInteractor::advanceBindingBankCardWithTicket(const std::string& ticket, const std::string& vCode,
                                                            std::function<void(const JQBankCard&)> success,
                                                            JQFailure failed) {
  manager().advanceBindingBankCardWithTicket(ticket, vCode, [success, failed](const JQApiResponse& response) {
    if (!response.succeeded()) {
      if (failed) failed(response.code, response.message);
      return;
    }
    if (success) success(JQBankCard::parse(response.response));
  });
}

// Judges from a fresh profile whether a confirmation took effect. Say the account held card id 7
// and a card ending 1234 of bank "B1" was sent: a profile with id 9, ending 1234, bank "B1" means
// made, and `bound` is set; a profile still showing id 7 means not seen yet, even if digits and
// bank agree. A failed request or a reply without a "user" object says nothing either way and
// gives notKnown. `bound` is left untouched unless the answer is made.
JQLookedUp jqBindingLookedUp(const JQApiResponse& profile, std::optional<int32_t> cardIdBefore,
                             const JQBindCardRequest& sent,
                             std::optional<JQBankCard>& bound) {
  const nlohmann::json& user = jqvalue::field(profile.response, "user");
  if (!profile.succeeded() || !user.is_object()) return JQLookedUp::notKnown();
  const nlohmann::json& held = jqvalue::field(user, "bankCard");
  if (held.is_object()) {
    // An empty `cardIdBefore`, for an account that had no card, compares unequal to any id, so
    // then the digits and the bank decide alone.
    JQBankCard card = JQBankCard::parse(held);
    // The service may keep the number masked: its last four digits and the bank tell
    // the card sent, its id that it is not the card bound before.
    if (card.cardId != cardIdBefore && jqLastFour(card.cardNo) == jqLastFour(sent.cardNo) &&
        card.bankCode == sent.bankCode) {
      bound = card;
      return JQLookedUp::made();
    }
  }
  // Not bound (yet): a confirmation held up on its way may still bind it, and a ticket
  // confirms once, so the next confirmation sends it again.
  return JQLookedUp::notSeenYet(kJQBindNotMadeText);
}

// Looks up the confirmation noted in `kept`, for the SMS step and for the form alike. The note is
// captured as a shared pointer, so it lasts until the profile arrives, and it is read at that
// moment. `done` gets the verdict together with the card, which is empty unless the binding was
// found made.
void jqLookUpKeptBinding(std::shared_ptr<JQKeptOutcome<JQBindingSent>> kept,
                         std::function<void(JQLookedUp, std::optional<JQBankCard>)> done) {
  JQSessionManager::sharedInstance().refreshUserProfile([kept, done](const JQApiResponse& profile) {
    const JQBindingSent& sent = kept->note;
    // The note holds the last four digits and the bank code and not the whole request. These two
    // are what jqBindingLookedUp compares, so a request filled with them alone is enough, also
    // when the typed number is long gone.
    JQBindCardRequest asked;
    asked.cardNo = sent.cardLastFour;
    asked.bankCode = sent.bankCode;
    std::optional<JQBankCard> card;
    JQLookedUp found = jqBindingLookedUp(profile, sent.cardIdBefore, asked, card);
    done(std::move(found), std::move(card));
  });
}

// ---- selectors ----

void JQRegionSelectorPresenter::fetchAreas(std::vector<JQProvince> provinces) {
  // The screen is held weakly while the list waits for the main queue, so an update for a screen
  // that has gone by then falls away. The provinces are moved along, not copied.
  std::weak_ptr<JQRegionSelectorController> weak = interface;
  jqOnMain([weak, provinces = std::move(provinces)]() mutable {
    if (auto screen = weak.lock()) screen->updateProviceVOs(std::move(provinces));
  });
}

void JQRegionSelectorPresenter::listFindFailed(const std::string& message) {
  std::weak_ptr<JQRegionSelectorController> weak = interface;
  jqOnMain([weak, message] {
    if (auto screen = weak.lock()) screen->updateUIWhenListFailed(message);
  });
}

// The city code is not needed here: the wireframe makes a new presenter each time the bank list
// opens and gives it one city for its whole life.
void JQBankSelectorPresenter::foundBanks(std::vector<JQBank> banks, const std::string&) {
  std::weak_ptr<JQBankSelectorController> weak = interface;
  jqOnMain([weak, banks = std::move(banks)]() mutable {
    if (auto screen = weak.lock()) screen->updateBankVOs(std::move(banks));
  });
}

void JQBankSelectorPresenter::listFindFailed(const std::string& message) {
  std::weak_ptr<JQBankSelectorController> weak = interface;
  jqOnMain([weak, message] {
    if (auto screen = weak.lock()) screen->updateUIWhenListFailed(message);
  });
}

// Sets up the table that the region list and the bank list have in common. Both cell kinds are
// registered for either list, and the subclass dequeues the one it needs.
void JQSelectorController::viewDidLoad() {
  JQMyViewController::viewDidLoad();
  auto root = view();
  tableView_ = jqScreenTable(*root, weakAs<kit::TableDataSource>(), weakAs<kit::TableDelegate>());
  tableView_->setRowHeight(45);
  tableView_->registerCell(bcRegionCellId, [] { return std::make_shared<kit::TableCell>(kit::CellStyle::Default, bcRegionCellId); });
  tableView_->registerCell(bcBankCellId, [] { return std::make_shared<kit::TableCell>(kit::CellStyle::Default, bcBankCellId); });
  // The header belongs to the table and the table to this screen, so a strong reference in the
  // header's action would keep the screen alive for good.
  std::weak_ptr<kit::Screen> weak = weak_from_this();
  tableView_->setRefreshHeader(kit::RefreshHeader::make([weak] {
    auto self = std::dynamic_pointer_cast<JQSelectorController>(weak.lock());
    if (self && self->eventHandler) self->eventHandler->load();
  }));
  // The first load is started through the refresh header, so it takes the same way as a later
  // pull. The wireframes therefore set `eventHandler` before they push the screen.
  tableView_->refreshHeader()->beginRefreshing();
}

// Subclasses store their new data first and call this second: the reload asks them for counts and
// cells, which have to come from the new list.
void JQSelectorController::listArrived() {
  if (auto header = tableView_->refreshHeader()) header->endRefreshing();
  tableView_->reloadData();
}

void JQSelectorController::updateUIWhenListFailed(const std::string& /*message*/) {
  // The list keeps what it showed and nothing is drawn over it: the module's failure
  // toast says why. Only the pull's indicator ends.
  if (auto header = tableView_->refreshHeader()) header->endRefreshing();
}

void JQRegionSelectorController::updateProviceVOs(std::vector<JQProvince> provinces) {
  provinces_ = std::move(provinces);
  listArrived();
}

// Gives one index entry a province, in the order of the sections. sectionForIndexTitle relies on
// that: the place of an entry is the number of its section.
std::vector<std::string> JQRegionSelectorController::provinceNameFirstLetters() const {
  std::vector<std::string> letters;
  for (const JQProvince& province : provinces_) {
    const std::string& name = province.provinceName;
    // The lead byte of a UTF-8 character tells its length. "北京" starts with 0xE5, which is at
    // least 0xE0 and below 0xF0, so the first 3 bytes, "北", are taken; an ASCII name gives 1 byte.
    // Cutting at a fixed byte count would split characters. The std::min below keeps the length
    // within a name that ends early.
    size_t length = name.empty() ? 0 : (static_cast<unsigned char>(name[0]) >= 0xF0   ? 4
                                        : static_cast<unsigned char>(name[0]) >= 0xE0 ? 3
                                        : static_cast<unsigned char>(name[0]) >= 0xC0 ? 2
                                                                                      : 1);
    // A province without a name still has its entry, so entries and sections match.
    letters.push_back(name.empty() ? "#" : name.substr(0, std::min(length, name.size())));
  }
  return letters;
}

int JQRegionSelectorController::numberOfRows(kit::TableView&, int section) {
  if (section < 0 || section >= static_cast<int>(provinces_.size())) return 0;
  return static_cast<int>(provinces_[section].cities.size());
}

// at() throws for a path outside the data, so the table has to be reloaded whenever `provinces_`
// is replaced; updateProviceVOs does both together.
std::shared_ptr<kit::TableCell> JQRegionSelectorController::cellForRow(kit::TableView& table, kit::IndexPath path) {
  auto cell = table.dequeueCell(bcRegionCellId);
  cell->textLabel()->setText(provinces_.at(path.section).cities.at(path.row).cityName);
  return cell;
}

std::string JQRegionSelectorController::titleForHeader(kit::TableView&, int section) {
  return section >= 0 && section < static_cast<int>(provinces_.size()) ? provinces_[section].provinceName : "";
}

// The index and not the letter picks the section, because letters repeat: "河北" and "河南" both give
// "河", and a tap on the second of them has to reach the second section. The letter is compared as
// a check, and an entry that does not match leads to the first section.
int JQRegionSelectorController::sectionForIndexTitle(kit::TableView&, const std::string& title, int index) {
  auto letters = provinceNameFirstLetters();
  return index >= 0 && index < static_cast<int>(letters.size()) && letters[index] == title ? index : 0;
}

void JQRegionSelectorController::didSelectRow(kit::TableView& table, kit::IndexPath path) {
  table.deselectRow(path, true);
  // The row and section are checked against the present data, and a tap that no longer fits it
  // does nothing.
  if (path.section >= static_cast<int>(provinces_.size())) return;
  const JQProvince& province = provinces_[path.section];
  if (path.row >= static_cast<int>(province.cities.size())) return;
  auto presenter = std::dynamic_pointer_cast<JQRegionSelectorPresenter>(eventHandler);
  // The list does not close itself. The callback given by its opener stores the choice and then
  // has the wireframe pop the screen.
  if (presenter && presenter->selected) presenter->selected(province.cities[path.row], province);
}

void JQRegionSelectorController::viewDidLoad() {
  JQSelectorController::viewDidLoad();
  // One section a province, each under its name; the bank list has no headers.
  tableView_->setSectionHeaderHeight(30);
}

void JQBankSelectorController::updateBankVOs(std::vector<JQBank> banks) {
  banks_ = std::move(banks);
  listArrived();
}

std::shared_ptr<kit::TableCell> JQBankSelectorController::cellForRow(kit::TableView& table, kit::IndexPath path) {
  auto cell = table.dequeueCell(bcBankCellId);
  cell->textLabel()->setText(banks_.at(path.row).bankName);
  return cell;
}

void JQBankSelectorController::didSelectRow(kit::TableView& table, kit::IndexPath path) {
  table.deselectRow(path, true);
  // Checked as in the region list; the row alone is enough, since the banks stand in a single
  // section.
  if (path.row >= static_cast<int>(banks_.size())) return;
  auto presenter = std::dynamic_pointer_cast<JQBankSelectorPresenter>(eventHandler);
  if (presenter && presenter->success) presenter->success(banks_[path.row]);
}

// Ties the screen, presenter and interactor together before the push, because loading the view
// already starts the first request through `eventHandler`. If the screen cannot be loaded or
// `from` is in no navigation stack, nothing opens and `selected` is never called.
void JQRegionSelectorWireframe::presentRegionSelectorViewFormViewController(
    kit::Screen& from, JQRegionSelectorPresenter::Selected selected) {
  auto screen = bcLoad<JQRegionSelectorController>("JQRegionSelectorController");
  auto stack = from.navigationStack();
  if (!screen || !stack) return;
  auto presenter = std::make_shared<JQRegionSelectorPresenter>();
  presenter->interactor = std::make_shared<JQBankCardInteractor>();
  presenter->interactor->setOutput(presenter);
  presenter->interface = screen;
  presenter->selected = std::move(selected);
  screen->eventHandler = presenter;
  stack->push(screen, true);
  // Kept so that popRegionSelectedView can tell whether this very screen is still on top.
  regionVC = screen;
}

// Pops only while the list is the top screen. A second call, or one that comes after the person
// went back, would otherwise take away the form beneath.
void JQRegionSelectorWireframe::popRegionSelectedView() {
  if (!regionVC) return;
  if (auto stack = regionVC->navigationStack(); stack && stack->topScreen() == regionVC) stack->pop(true);
}

void JQBankSelectorWireframe::presentBankSeletedViewFromViewController(kit::Screen& from, const std::string& cityCode,
                                                                       std::function<void(const JQBank&)> success) {
  auto screen = bcLoad<JQBankSelectorController>("JQBankSelectorController");
  auto stack = from.navigationStack();
  if (!screen || !stack) return;
  auto presenter = std::make_shared<JQBankSelectorPresenter>();
  presenter->interactor = std::make_shared<JQBankCardInteractor>();
  presenter->interactor->setOutput(presenter);
  presenter->interface = screen;
  // Part of what has to be in place before the push: the banks are asked for by city.
  presenter->cityCode = cityCode;
  presenter->success = std::move(success);
  screen->eventHandler = presenter;
  stack->push(screen, true);
  bankSelectedVC = screen;
}

// Keeps the same rule as the region list: no pop unless the bank list is on top.
void JQBankSelectorWireframe::popBankSelectedView() {
  if (!bankSelectedVC) return;
  if (auto stack = bankSelectedVC->navigationStack(); stack && stack->topScreen() == bankSelectedVC) stack->pop(true);
}

// ---- the SMS step ----

void JQAdvanceBindCardPresenter::requsetBindCard() {
  // Without a screen there is nobody to enter a new code, so none is asked for.
  auto screen = interface.lock();
  if (!screen) return;
  // While a confirmation (or its lookup) is on its way, no new code is asked for: a new
  // binding request would replace the ticket of a binding that may be done already. The
  // tap is answered all the same: the screen says the binding is being checked.
  if (outcome().isBusy()) return screen->updateUIWhenBindingLookingUp(kJQBindCheckingText);
  screen->updateUIWhenPrepareToRequestBindCard();
  // The card of a lost confirmation may be bound: a new code is asked for only when the
  // profile shows it is not.
  std::weak_ptr<JQAdvanceBindCardPresenter> weak = weak_from_this();
  outcome().whenNothingInDoubt([weak] {
    if (auto self = weak.lock()) self->sendAgain();
  });
}

// Sends the form's request once more, from the copy in `requset`, to get another SMS code. The new
// ticket is stored before the screen is told, since the next confirmation reads `ticket` at the
// moment it is sent. A refusal leaves the old ticket in place and shows its message.
void JQAdvanceBindCardPresenter::sendAgain() {
  std::weak_ptr<JQAdvanceBindCardPresenter> weak = weak_from_this();
  interactor->sendBindeCardRequest(
      requset,
      [weak](const std::string& newTicket) {
        jqOnMain([weak, newTicket] {
          auto self = weak.lock();
          if (!self) return;
          self->ticket = newTicket;
          if (auto screen = self->interface.lock()) {
            screen->updateUIWhenRequestBindCardSucceeded();
            screen->countdown().start(false);
          }
        });
      },
      [weak](const std::string&, const std::string& message) {
        jqOnMain([weak, message] {
          auto self = weak.lock();
          auto screen = self ? self->interface.lock() : nullptr;
          if (screen) screen->updateUIWhenRequestBindCardFailedWithMessage(message);
        });
      });
}

// Builds the object that runs the confirmation: how to note, send and look it up, what to say, and
// whom to tell. It is made at first use because weak_from_this() gives nothing until a shared
// pointer holds the presenter, so the constructor could not do it. The callbacks capture the
// presenter weakly, as it owns `outcome_` and a strong capture would close a circle.
JQMoneyOutcome& JQAdvanceBindCardPresenter::outcome() {
  if (outcome_) return *outcome_;
  // Kept beyond the step and the application: the step opened again, also after a
  // restart, looks the card up before it confirms anything.
  sent_ = JQKeptOutcome<JQBindingSent>::named(kJQBindingKeptName);
  std::weak_ptr<JQAdvanceBindCardPresenter> weak = weak_from_this();
  JQMoneyOutcome::Road road;
  // The card bound before: a lookup finds the new one by a card id other than this.
  road.note = [weak](std::function<void(std::optional<std::string>)> done) {
    auto self = weak.lock();
    if (!self) return;
    auto user = JQUser::currentUser();
    JQBindingSent& sent = self->sent_->note;
    // The kept note may still hold the id from an earlier binding. Clearing it first makes an
    // account without a card read as having none, and not as having that old card.
    sent.cardIdBefore.reset();
    if (user && user->bankCard) sent.cardIdBefore = user->bankCard->cardId;
    // The note is written to last beyond this step, so it takes the last four digits and not the
    // whole number; the look-up compares no more than these and the bank.
    sent.cardLastFour = jqLastFour(self->requset.cardNo);
    sent.bankCode = self->requset.bankCode;
    done(std::nullopt);
  };
  // Goes past the interactor to its manager because `done` wants the whole response, not a parsed
  // card or a message. The ticket and the code are read when the request is sent, so both have to
  // be set before confirm().
  road.send = [weak](JQApiCallback done) {
    if (auto self = weak.lock())
      self->interactor->manager().advanceBindingBankCardWithTicket(self->ticket, self->vCode_, std::move(done));
  };
  road.lookUp = [weak, kept = sent_](JQMoneyOutcome::LookedUp done) {
    jqLookUpKeptBinding(kept, [weak, done](JQLookedUp found, std::optional<JQBankCard> card) {
      auto self = weak.lock();
      if (!self) return;
      // Stored before `done` is called: when the look-up found the card, `tell.made` comes without
      // a reply and takes the card from here.
      self->lookedUpCard_ = std::move(card);
      done(std::move(found));
    });
  };
  JQMoneyOutcome::Texts texts{kJQBindCheckingText, kJQBindUnknownText, kJQBindUnknownTitle, kJQBindUnknownMessage};
  auto screen = [weak] {
    auto self = weak.lock();
    return self ? self->interface.lock() : nullptr;
  };
  JQMoneyOutcome::Screen tell;
  // There are two ways to get here. When the confirmation itself was answered, `reply` is set and
  // holds the card; when a look-up found the binding made, `reply` is null and the card is the one
  // the look-up stored.
  tell.made = [weak](const JQApiResponse* reply) {
    auto self = weak.lock();
    if (!self) return;
    if (reply) return self->bound(JQBankCard::parse(reply->response));
    if (self->lookedUpCard_) self->bound(*self->lookedUpCard_);
  };
  tell.told = [screen](const std::string&, const std::string& text) {
    if (auto shown = screen()) shown->updateUIWhenRequestBindCardFailedWithMessage(text);
  };
  tell.waiting = [screen](const std::string& text) {
    if (auto shown = screen()) shown->updateUIWhenBindingLookingUp(text);
  };
  outcome_ = JQMoneyOutcome::make(std::move(road), std::move(texts), std::move(tell), sent_);
  return *outcome_;
}

void JQAdvanceBindCardPresenter::advanceBindingCardWithVcode(const std::string& vCode) {
  // No overlay while the code is confirmed; a second tap meanwhile does nothing.
  if (outcome().isBusy()) return;
  // Stored before confirm(), because `road.send` takes the code from this member.
  vCode_ = vCode;
  outcome().confirm();
}

// Shared by the two places that learn of a bound card, the SMS step and the form's look-up of an
// earlier one. The card is put into the current user at once, and the fresh profile asked for
// afterwards brings the rest.
void jqBindingBound(const JQBankCard& card) {
  // The card only: the bound flag is the opener's to set (the funds entry does) and the
  // profile's, asked again below.
  jqUpdateCurrentUser([&card](JQUser& user) { user.bankCard = card; });
  JQUser::notifyShouldBeUpdated();
}

// With "1234" bound earlier and "5678" typed now, the text says that 1234 is bound, that 5678 is
// not, and that this request was not sent. When both are "1234" the middle part is left out, since
// it would contradict the first.
std::string jqBindEarlierMadeText(const std::string& earlierLastFour, const std::string& typedLastFour) {
  std::string text = "此前提交的尾号" + earlierLastFour + "银行卡已绑定成功";
  if (typedLastFour != earlierLastFour) text += "，尾号" + typedLastFour + "未绑定";
  return text + "（本次绑卡请求未发送）";
}

void JQAdvanceBindCardPresenter::bound(const JQBankCard& card) {
  // Comes first because the opener may redraw from JQUser::currentUser() in its `success`
  // callback, as the card manager does; it has to find the new card there.
  jqBindingBound(card);
  if (auto screen = interface.lock()) screen->updateUIWhenRequestBindCardSucceeded();
  // The SMS step leaves first; then the opener hears of the card and takes the form away.
  if (auto wireframe = bindCardWireframe.lock()) wireframe->popAdvanceInterface();
  if (success) success(card);
}

void JQAdvanceBindCardController::viewDidLoad() {
  JQMyViewController::viewDidLoad();
  auto root = view();
  root->setBackgroundColor(kit::Color::white(0.96));
  vCode_ = jqFormField(*root, kJQTopBarsHeight + 10, "验证码", "请输入短信验证码", kit::KeyboardKind::NumberPad);
  // Placed from the right edge, over the code field: on a view 320 wide the button runs from 220
  // to 308 and leaves a margin of 12.
  reGetOtp_ = kit::Button::withTitle("60秒", {root->bounds().width() - 100, kJQTopBarsHeight + 17, 88, 30});
  reGetOtp_->setTitleColor(kit::Color::rgb(234, 0, 20));
  reGetOtp_->setTitleColor(kit::Color::white(0.6), kit::ControlState::Disabled);
  // The buttons belong to this screen's view, so their actions reach the screen through a weak
  // pointer and do not keep it alive.
  std::weak_ptr<kit::Screen> weak = weak_from_this();
  reGetOtp_->onTap = [weak](kit::Button&) {
    if (auto self = std::static_pointer_cast<JQAdvanceBindCardController>(weak.lock())) self->reGetVCodeAction();
  };
  root->addSubview(reGetOtp_);
  info_ = jqFormErrorLabel(*root, kJQTopBarsHeight + 60);
  confirm_ = jqFormButton(*root, kJQTopBarsHeight + 90, "确认绑定");
  confirm_->onTap = [weak](kit::Button&) {
    if (auto self = std::static_pointer_cast<JQAdvanceBindCardController>(weak.lock())) self->clickCofirm();
  };
  countdown_ = std::make_unique<JQOtpCountdown>(reGetOtp_);
  // The step opens after a binding request has succeeded, so a code has been asked for already and
  // the countdown to the next one runs from the start.
  countdown_->start();
}

void JQAdvanceBindCardController::reGetVCodeAction() {
  view()->endEditing(true);
  if (eventHandler) eventHandler->requsetBindCard();
}

void JQAdvanceBindCardController::clickCofirm() {
  view()->endEditing(true);
  if (eventHandler) eventHandler->advanceBindingCardWithVcode(vCode_->text());
}

// Called after a new code was granted and again when the card is bound; both end the wait. The
// flag tells the look-up's line from a refusal: the first is cleared here, the second is left for
// the person to read.
void JQAdvanceBindCardController::updateUIWhenRequestBindCardSucceeded() {
  // A new code went after the look-up found the card not bound: the look-up's line
  // ("正在查询银行卡...") is over and is not left standing over the new countdown.
  if (lookUpLineShown_) {
    info_->setMessage("");
    lookUpLineShown_ = false;
  }
  wait_.close();
}

void JQAdvanceBindCardController::updateUIWhenRequestBindCardFailedWithMessage(const std::string& message) {
  info_->setMessage(message);
  // The line now holds a refusal or a failure, no longer the look-up's text, so a later success
  // must not wipe it.
  lookUpLineShown_ = false;
  wait_.close();
}

void JQAdvanceBindCardController::updateUIWhenBindingLookingUp(const std::string& message) {
  info_->setMessage(message);
  lookUpLineShown_ = true;
  // May come when the wait is up already, after a tap for a new code or an earlier text of the
  // same look-up, and then just the message changes.
  if (!wait_.isShowing()) wait_.show(*view());
}

// The ticket and the request belong together: the ticket is for the confirmation, while the
// request serves to ask for another code and to note which card was sent.
void JQAdvanceBindCardWireframe::presentAdvanceBindCardViewFormViewController(kit::Screen& from,
                                                                             const std::string& ticket,
                                                                             const JQBindCardRequest& request,
                                                                             JQBindCardSuccess success) {
  auto screen = bcLoad<JQAdvanceBindCardController>("JQAdvanceBindCardController");
  auto stack = from.navigationStack();
  if (!screen || !stack) return;
  auto presenter = std::make_shared<JQAdvanceBindCardPresenter>();
  presenter->interactor = std::make_shared<JQBankCardInteractor>();
  presenter->interactor->setOutput(presenter);
  presenter->interface = screen;
  presenter->ticket = ticket;
  presenter->requset = request;
  presenter->success = std::move(success);
  // Weak, because this wireframe owns the screen and the screen owns the presenter.
  // weak_from_this() needs the wireframe to be held by a shared pointer, which the form's
  // wireframe sees to.
  presenter->bindCardWireframe = weak_from_this();
  screen->eventHandler = presenter;
  stack->push(screen, true);
  advanceVC = screen;
}

// Pops without animation, as the success callback that follows takes the form away with an
// animated pop. If another screen is on top nothing is popped, but the hold on the SMS screen is
// dropped either way.
void JQAdvanceBindCardWireframe::popAdvanceInterface() {
  if (!advanceVC) return;
  if (auto stack = advanceVC->navigationStack(); stack && stack->topScreen() == advanceVC) stack->pop(false);
  advanceVC.reset();
}

// ---- the binding form ----

std::string JQBindBandCardPresenter::checkRequest(const JQBindCardRequest& request, const std::string& provinceCode,
                                                  const std::string& cityCode) {
  // Counts characters and not bytes by leaving out UTF-8 continuation bytes (10xxxxxx). A
  // full-width digit takes three bytes and counts as one, so eleven of them pass the length test
  // for the mobile number just as eleven ASCII digits do.
  auto characters = [](const std::string& text) {
    return std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; });
  };
  // The checks run in this order and the first that fails gives the message; the empty text means
  // that the request may go out.
  if (!request.protocolAccepted) return "请阅读并同意快捷支付服务协议";
  // The codes are tested although the request carries the names of province and city:
  // showBankCardRegional sets codes and names together, so an empty code means that nothing was
  // chosen.
  if (provinceCode.empty() || cityCode.empty()) return "请选择发卡地区";
  if (request.bankCode.empty()) return "请选择发卡银行";
  if (characters(request.cardNo) < 14) return "请输入正确储蓄卡卡号";
  if (characters(request.mobile) != 11) return "请输入11位手机号码";
  return "";
}

// Handles the form's "下一步". The screen shows its wait before it calls this, so a refusal goes back
// through the method that also closes it. Nothing is sent to the service until the form passes its
// checks and no earlier confirmation is left in doubt.
void JQBindBandCardPresenter::requsetBindCard() {
  auto screen = bindCardInterface.lock();
  if (!screen) return;
  JQBindCardInterfaceVO typed = screen->gatherCardNoAndMobile();
  JQBindCardRequest request{typed.cardNo, bankCode, bankName, provinceName, cityName, typed.mobile,
                            typed.protocolAccepted};
  if (std::string refusal = checkRequest(request, provinceCode, cityCode); !refusal.empty()) {
    return screen->updateUIWhenRequestBindCardFailedWithMessage(refusal);
  }
  // A look-up that is under way reports to the screen through its own callbacks, so a further tap
  // starts nothing.
  if (earlierBinding().isBusy()) return;
  // Kept for earlierFoundBound, which names the card typed now beside the one found bound.
  typed_ = request;
  std::weak_ptr<JQBindBandCardPresenter> weak = weak_from_this();
  earlierBinding().whenNothingInDoubt([weak, request] {
    if (auto self = weak.lock()) self->sendBinding(request);
  });
}

// Reads the record that the SMS step writes, under the same name, so a confirmation whose answer
// was lost there is settled here before another card is sent. The texts differ from that step's,
// as they speak of an earlier card and not of the one in the form. Made at first use and with weak
// captures, for the same reasons as there.
JQMoneyOutcome& JQBindBandCardPresenter::earlierBinding() {
  if (earlier_) return *earlier_;
  earlierKept_ = JQKeptOutcome<JQBindingSent>::named(kJQBindingKeptName);
  std::weak_ptr<JQBindBandCardPresenter> weak = weak_from_this();
  JQMoneyOutcome::Road road;
  // The form sends no confirmation: only the earlier one is ever looked up here.
  road.send = [](JQApiCallback) {};
  road.lookUp = [weak, kept = earlierKept_](JQMoneyOutcome::LookedUp done) {
    jqLookUpKeptBinding(kept, [weak, done](JQLookedUp found, std::optional<JQBankCard> card) {
      jqOnMain([weak, card] {
        if (auto self = weak.lock()) self->earlierCard_ = card;
      });
      done(std::move(found));
    });
  };
  // A confirmation held up on its way binds its card whenever it arrives within the
  // partner's time: another card bound meanwhile would be replaced by it.
  road.mayStillArrive = kJQMayStillArrive;
  road.stillArriving = [weak](kit::TimePoint until) {
    auto self = weak.lock();
    std::string text = jqOutcomeTextAt(kJQBindEarlierStillArrivingText, until);
    // Puts the earlier card's last four digits where the text has "%1", for example "1234". The
    // text has to contain that mark: replace() throws if find() does not come upon it.
    text.replace(text.find("%1"), 2, self ? self->earlierKept_->note.cardLastFour : std::string());
    return text;
  };
  road.notArrived = kJQBindEarlierNotMadeText;
  JQMoneyOutcome::Texts texts{kJQBindEarlierCheckingText, kJQBindEarlierUnknownText, kJQBindUnknownTitle,
                              kJQBindEarlierUnknownMessage};
  auto screen = [weak] {
    auto self = weak.lock();
    return self ? self->bindCardInterface.lock() : nullptr;
  };
  JQMoneyOutcome::Screen tell;
  // The reply is ignored because `road.send` sends nothing here; what is found made comes from the
  // look-up, with its card in `earlierCard_`.
  tell.made = [weak](const JQApiResponse*) {
    if (auto self = weak.lock()) self->earlierFoundBound(self->typed_);
  };
  tell.told = [screen](const std::string&, const std::string& text) {
    if (auto shown = screen()) shown->updateUIWhenRequestBindCardFailedWithMessage(text);
  };
  tell.waiting = [screen](const std::string& text) {
    if (auto shown = screen()) shown->updateUIWhenEarlierBindingLookingUp(text);
  };
  tell.goingOn = [screen](const std::string& text) {
    if (auto shown = screen()) shown->updateUIWhenEarlierBindingLookingUp(text);
  };
  earlier_ = JQMoneyOutcome::make(std::move(road), std::move(texts), std::move(tell), earlierKept_);
  return *earlier_;
}

// Ends the binding with the earlier card. The card typed now is not sent, since binding it would
// replace the one just found, and the message says so for both cards.
void JQBindBandCardPresenter::earlierFoundBound(const JQBindCardRequest& typed) {
  if (!earlierCard_) return;
  // A copy, because the alert's button uses the card after this call has returned, when
  // `earlierCard_` may hold the result of another look-up.
  const JQBankCard card = *earlierCard_;
  jqBindingBound(card);
  const std::string text = jqBindEarlierMadeText(jqLastFour(card.cardNo), jqLastFour(typed.cardNo));
  // The failure method is used for good news too: it puts the text into the form's message line
  // and closes the wait, while the form itself stays until the alert is answered.
  if (auto screen = bindCardInterface.lock()) screen->updateUIWhenRequestBindCardFailedWithMessage(text);
  // The person reads what became of each card before the binding ends with the one bound.
  std::weak_ptr<JQBindBandCardPresenter> weak = weak_from_this();
  alertView_ = jqAlert(kJQBindEarlierMadeTitle, text);
  alertView_->addButton("知道了", kit::DialogButtonStyle::Cancel, [weak, card] {
    auto self = weak.lock();
    auto wireframe = self ? self->bindCardWireframe.lock() : nullptr;
    if (wireframe && wireframe->success) wireframe->success(card);
  });
  alertView_->show();
}

// The request is captured by value, so the SMS step gets exactly the data the ticket was issued
// for, even if the form has been changed in the meantime. The form's wait is ended before the SMS
// step is pushed over it.
void JQBindBandCardPresenter::sendBinding(const JQBindCardRequest& request) {
  std::weak_ptr<JQBindBandCardPresenter> weak = weak_from_this();
  bindCardInteractor->sendBindeCardRequest(
      request,
      [weak, request](const std::string& newTicket) {
        jqOnMain([weak, request, newTicket] {
          auto self = weak.lock();
          if (!self) return;
          self->ticket = newTicket;
          if (auto screen = self->bindCardInterface.lock()) screen->updateUIWhenRequestBindCardSucceeded();
          if (auto wireframe = self->bindCardWireframe.lock())
            wireframe->presentAdvanceBindCardViewInterfaceWithTicket(newTicket, request);
        });
      },
      [weak](const std::string&, const std::string& message) {
        // A refusal may come of a card the account holds already (one bound while an
        // answer was lost): the profile is fetched again, so that the funds entry and
        // the card manager go by the card the service holds.
        JQUser::notifyShouldBeUpdated();
        jqOnMain([weak, message] {
          auto self = weak.lock();
          auto screen = self ? self->bindCardInterface.lock() : nullptr;
          if (screen) screen->updateUIWhenRequestBindCardFailedWithMessage(message);
        });
      });
}

void JQBindBandCardPresenter::showBankCardRegional() {
  auto wireframe = bindCardWireframe.lock();
  if (!wireframe) return;
  std::weak_ptr<JQBindBandCardPresenter> weak = weak_from_this();
  wireframe->presentBankCardRegionalInterface([weak](const JQCity& city, const JQProvince& province) {
    auto self = weak.lock();
    if (!self) return;
    self->cityCode = city.cityCode;
    self->cityName = city.cityName;
    self->provinceCode = province.provinceCode;
    self->provinceName = province.provinceName;
    // Banks are listed by city, so a bank chosen for the former city no longer counts.
    // checkRequest then refuses the form until a bank is chosen again, and showSelectedCity puts
    // the bank button back to its prompt to match.
    self->bankCode.clear();
    self->bankName.clear();
    if (auto screen = self->bindCardInterface.lock()) screen->showSelectedCity(city.cityName);
    jqOnMain([weak] {
      auto self = weak.lock();
      auto wireframe = self ? self->bindCardWireframe.lock() : nullptr;
      if (wireframe) wireframe->popFormRegionalInterface();
    });
  });
}

void JQBindBandCardPresenter::showBankCarSource() {
  auto wireframe = bindCardWireframe.lock();
  if (!wireframe) return;
  // The bank list is requested for one city, so without a city there is nothing to ask for.
  if (cityCode.empty()) {
    if (auto screen = bindCardInterface.lock()) screen->updateUIWhenRequestBindCardFailedWithMessage("请先选择发卡地区");
    return;
  }
  std::weak_ptr<JQBindBandCardPresenter> weak = weak_from_this();
  wireframe->presentSelectedBankCardInterfaceWithCityCode(cityCode, [weak](const JQBank& bank) {
    auto self = weak.lock();
    if (!self) return;
    self->bankCode = bank.bankCode;
    self->bankName = bank.bankName;
    if (auto screen = self->bindCardInterface.lock()) screen->showSelectedBank(bank.bankName);
    if (auto wireframe = self->bindCardWireframe.lock()) wireframe->popFormSelectedBankCardInterface();
  });
}

void JQBindBandCardPresenter::showQuickPayAgrument() {
  if (auto wireframe = bindCardWireframe.lock()) wireframe->presentWebH5Agrument();
}

void JQBindBankCardController::viewDidLoad() {
  JQMyViewController::viewDidLoad();
  auto root = view();
  root->setBackgroundColor(kit::Color::white(0.96));
  const double width = root->bounds().width();
  // `y` runs down the form and each row moves it on. Counted from the bars' height, the rows start
  // at 8 for the holder, 38 card number, 83 mobile, 138 region, 183 bank, 238 agreement, 272
  // message and 300 button. A change to one step shifts what comes below it.
  double y = kJQTopBarsHeight + 8;
  // The caption in the fields' caption column, the member's nickname alone in the value column.
  jqFormCaption(*root, y, "持卡人")->setFrame({15, y, 80, 24});
  nickName_ = jqFormCaption(*root, y, "");
  nickName_->setFrame({100, y, width - 115, 24});
  if (auto user = JQUser::currentUser()) nickName_->setText(user->nickName);
  y += 30;
  cardNo_ = jqFormField(*root, y, "卡号", "请输入储蓄卡卡号", kit::KeyboardKind::NumberPad);
  y += 45;
  mobile_ = jqFormField(*root, y, "手机号", "银行预留手机号", kit::KeyboardKind::PhonePad);
  y += 55;
  std::weak_ptr<kit::Screen> weak = weak_from_this();
  auto self = [weak] { return std::static_pointer_cast<JQBindBankCardController>(weak.lock()); };
  // Draws a choice row and moves `y` on by 45, the panel's 44 and a gap of 1. It captures locals
  // by reference, so it must not be kept beyond this method; the buttons' actions use `self`,
  // which is captured by value.
  auto choice = [&](const std::string& title) {
    auto panel = jqFormPanel(*root, y, 44);
    auto button = kit::Button::withTitle(title, {15, 0, width - 30, 44});
    button->setContentHorizontalAlignment(kit::HorizontalAlignment::Left);
    button->setTitleColor(kit::Color::white(0.2));
    panel->addSubview(button);
    y += 45;
    return button;
  };
  region_ = choice("请选择发卡地区");
  region_->onTap = [self](kit::Button&) {
    if (auto s = self(); s && s->eventHandler) s->eventHandler->showBankCardRegional();
  };
  bank_ = choice("请选择发卡银行");
  bank_->onTap = [self](kit::Button&) {
    if (auto s = self(); s && s->eventHandler) s->eventHandler->showBankCarSource();
  };
  y += 10;
  // An empty box, or the box filled with a red square when ticked: drawn, not a glyph,
  // so the two states look apart in any font.
  tick_ = kit::Button::make({19, y + 4, 22, 22});
  tick_->setImage(JQViewUtils::imageRef("tick_off", JQViewUtils::imageWithColor(kit::Color::white(), {12, 12})));
  tick_->setImage(JQViewUtils::imageRef("tick_on", JQViewUtils::imageWithColor(kit::Color::rgb(234, 0, 20), {12, 12})),
                  kit::ControlState::Selected);
  tick_->setBorderWidth(1);
  tick_->setBorderColor(kit::Color::white(0.6));
  tick_->setCornerRadius(2);
  // `protocolAccepted_` is copied from the tick when the person taps it, not here, so the member's
  // initial value has to agree with the ticked box.
  tick_->setSelected(true);
  tick_->onTap = [self](kit::Button&) {
    if (auto s = self()) s->clickReadProtocolAction();
  };
  root->addSubview(tick_);
  protocolLink_ = kit::Button::withTitle("同意《快捷支付服务协议》", {45, y, width - 60, 30});
  protocolLink_->setContentHorizontalAlignment(kit::HorizontalAlignment::Left);
  protocolLink_->setTitleColor(kit::Color::rgb(36, 110, 200));
  protocolLink_->onTap = [self](kit::Button&) {
    if (auto s = self(); s && s->eventHandler) s->eventHandler->showQuickPayAgrument();
  };
  root->addSubview(protocolLink_);
  y += 34;
  errorMessage_ = jqFormErrorLabel(*root, y);
  y += 28;
  next_ = jqFormButton(*root, y, "下一步");
  next_->onTap = [self](kit::Button&) {
    if (auto s = self()) s->nextStep();
  };
  setCloseBlock([self] {
    if (auto s = self(); s && s->eventHandler) s->eventHandler->dismiss();
  });
}

JQBindCardInterfaceVO JQBindBankCardController::gatherCardNoAndMobile() const {
  return {cardNo_->text(), mobile_->text(), protocolAccepted_};
}

// The look-up goes on, so the wait stays up. It is normally showing since nextStep and is opened
// here only if it is not.
void JQBindBankCardController::updateUIWhenEarlierBindingLookingUp(const std::string& message) {
  errorMessage_->setMessage(message);
  if (!wait_.isShowing()) wait_.show(*view());
}

void JQBindBankCardController::showSelectedCity(const std::string& name) {
  region_->setTitle("发卡地区：" + name);
  // Goes with the presenter, which has just cleared the bank: the button must not go on showing
  // one that would not be sent.
  bank_->setTitle("请选择发卡银行");
}

void JQBindBankCardController::showSelectedBank(const std::string& name) { bank_->setTitle("发卡银行：" + name); }

// Refusals by the form's own checks, failures of the request and the outcome of an earlier binding
// all end here, and the wait ends with them.
void JQBindBankCardController::updateUIWhenRequestBindCardFailedWithMessage(const std::string& message) {
  errorMessage_->setMessage(message);
  wait_.close();
}

void JQBindBankCardController::nextStep() {
  view()->endEditing(true);
  // Shown before the presenter is called, as its checks may refuse at once and close the wait
  // again. The other way round, a refused form would be left under a wait that nothing ends.
  wait_.show(*view());
  if (eventHandler) eventHandler->requsetBindCard();
}

void JQBindBankCardController::clickReadProtocolAction() {
  tick_->setSelected(!tick_->isSelected());
  protocolAccepted_ = tick_->isSelected();
}

void JQBindBankCardWireframe::presentBindBankCardViewFromViewController(kit::Screen& from, JQBindCardSuccess onSuccess,
                                                                        std::function<void()> back) {
  auto screen = bcLoad<JQBindBankCardController>("JQBindBankCardController");
  auto stack = from.navigationStack();
  if (!screen || !stack) return;
  auto presenter = std::make_shared<JQBindBandCardPresenter>();
  presenter->bindCardWireframe = weak_from_this();
  presenter->bindCardInterface = screen;
  // Copied here because `back` is moved into the wireframe's own member at the end.
  presenter->failed = back;
  presenter->bindCardInteractor = std::make_shared<JQBankCardInteractor>();
  presenter->bindCardInteractor->setOutput(presenter);
  screen->eventHandler = presenter;
  stack->push(screen, true);
  bindCardVC = screen;
  // The wireframe's `success` is what both ends of a binding use: the SMS step gets a copy of it,
  // and the alert about an earlier card calls it directly. Each opening of the form replaces it.
  success = std::move(onSuccess);
  failed = std::move(back);
}

// Takes away the top screen without checking which one it is, so the form has to be on top by
// then. After a confirmed binding that holds because bound() removes the SMS step before it calls
// `success`.
void JQBindBankCardWireframe::popBindBankCardInterface() {
  if (!bindCardVC) return;
  if (auto stack = bindCardVC->navigationStack()) stack->pop(true);
}

// Made at first use and kept, because it remembers the pushed list that popRegionSelectedView
// checks for.
JQRegionSelectorWireframe& JQBindBankCardWireframe::regionWireframe() {
  if (!regionWireframe_) regionWireframe_ = std::make_unique<JQRegionSelectorWireframe>();
  return *regionWireframe_;
}

JQBankSelectorWireframe& JQBindBankCardWireframe::bankSelectedWireframe() {
  if (!bankSelectedWireframe_) bankSelectedWireframe_ = std::make_unique<JQBankSelectorWireframe>();
  return *bankSelectedWireframe_;
}

void JQBindBankCardWireframe::presentBankCardRegionalInterface(JQRegionSelectorPresenter::Selected selected) {
  if (bindCardVC) regionWireframe().presentRegionSelectorViewFormViewController(*bindCardVC, std::move(selected));
}

void JQBindBankCardWireframe::presentSelectedBankCardInterfaceWithCityCode(const std::string& cityCode,
                                                                            std::function<void(const JQBank&)> selected) {
  if (bindCardVC) bankSelectedWireframe().presentBankSeletedViewFromViewController(*bindCardVC, cityCode, std::move(selected));
}

// `success` is passed as a copy and stays here, since the person may go back and open the SMS step
// again with another ticket. The step's wireframe is a shared pointer because its presenter refers
// to it through weak_from_this().
void JQBindBankCardWireframe::presentAdvanceBindCardViewInterfaceWithTicket(const std::string& ticket,
                                                                            const JQBindCardRequest& request) {
  if (!bindCardVC) return;
  if (!advaceWireframe_) advaceWireframe_ = std::make_shared<JQAdvanceBindCardWireframe>();
  advaceWireframe_->presentAdvanceBindCardViewFormViewController(*bindCardVC, ticket, request, success);
}

void JQBindBankCardWireframe::presentWebH5Agrument() {
  if (!bindCardVC) return;
  auto stack = bindCardVC->navigationStack();
  if (!stack || stack->screens().empty()) return;
  stack->push(JQWebViewController::webViewControllerWithURL(jqPartnerPage("/protocol/bindcard.html"), "快捷支付服务协议"), true);
}

// ---- the card manager ----

void JQCardManagerController::viewDidLoad() {
  JQMyViewController::viewDidLoad();
  auto root = view();
  root->setBackgroundColor(kit::Color::white(0.96));
  const double width = root->bounds().width();
  // The row is built empty and its parts are kept, so that showCard can fill it now and again
  // after the card has changed.
  JQCardRow card = jqFormCardRow(*root, kJQTopBarsHeight + 15, {});
  bankName_ = card.bankName;
  bankLastCode_ = card.lastCode;
  std::weak_ptr<kit::Screen> weak = weak_from_this();
  auto self = [weak] { return std::static_pointer_cast<JQCardManagerController>(weak.lock()); };
  limit_ = kit::Button::withTitle("查看额度", {width - 115, kJQTopBarsHeight + 90, 100, 30});
  limit_->setTitleColor(kit::Color::rgb(36, 110, 200));
  limit_->onTap = [self](kit::Button&) {
    if (auto s = self()) s->checkBankCardAmountLimit();
  };
  root->addSubview(limit_);
  change_ = jqFormButton(*root, kJQTopBarsHeight + 140, "更换银行卡");
  change_->onTap = [self](kit::Button&) {
    if (auto s = self()) s->changeBankCard();
  };
  showCard();
}

// Reads the current user afresh and is given no card. After a binding it therefore shows the new
// one only because jqBindingBound has updated the user beforehand.
void JQCardManagerController::showCard() {
  auto user = JQUser::currentUser();
  if (!user || !user->bankCard) {
    bankName_->setTitle(" 尚未绑定银行卡");
    bankLastCode_->setText("");
    return;
  }
  bankName_->setTitle(" " + user->bankCard->bankName);
  bankName_->setImage(jqBankLogo(user->bankCard->bankCode));
  bankLastCode_->setText("尾号" + jqLastFour(user->bankCard->cardNo));
}

void JQCardManagerController::updateUI() {
  std::weak_ptr<kit::Screen> weak = weak_from_this();
  jqOnMain([weak] {
    if (auto self = std::static_pointer_cast<JQCardManagerController>(weak.lock())) self->showCard();
  });
}

void JQCardManagerController::checkBankCardAmountLimit() {
  if (eventHandler) eventHandler->showBankCardAmountLimit();
}

void JQCardManagerController::changeBankCard() {
  if (eventHandler) eventHandler->changeBankCard();
}

void JQCardManagerPresenter::showBankCardAmountLimit() {
  if (auto wireframe = cardManagerWireframe.lock()) wireframe->presentBankCardAmountLimitInterface();
}

// The card can be changed only while the account holds nothing, neither available nor frozen. With
// an available balance of "0.00" and a frozen one of "12.50" the second is above zero, so the
// alert comes up in place of the form. Without a current user there are no balances to go by, and
// the form opens.
void JQCardManagerPresenter::changeBankCard() {
  auto user = JQUser::currentUser();
  const bool holdsMoney =
      user && (jqLeadingNumber(user->availableBalance) > 0 || jqLeadingNumber(user->freezeBalance) > 0);
  if (holdsMoney) {
    alertView_ = jqAlert("提示",
                         "为确保资金安全，您必须把账户内已有资金提现至当前银行卡后，方可更换银行卡( "
                         "含：可用余额&冻结保证金 )");
    std::weak_ptr<JQCardManagerPresenter> weak = weak_from_this();
    alertView_->addButton("去提现", kit::DialogButtonStyle::Destructive, [weak] {
      auto self = weak.lock();
      if (!self) return;
      // The opener's own way out goes first when it has set one. The wireframe below sets just
      // `bankManagerBlock`, which leads to the withdrawal.
      if (self->chargeCloseBlock) {
        self->chargeCloseBlock();
      } else if (self->bankManagerBlock) {
        self->bankManagerBlock();
      }
    });
    // The presenter holds the alert and the queued call refers to it weakly, so an alert that was
    // replaced or dropped in between is not shown.
    std::weak_ptr<kit::Alert> alert = alertView_;
    jqOnMain([alert] {
      if (auto shown = alert.lock()) shown->show();
    });
    return;
  }
  auto wireframe = cardManagerWireframe.lock();
  if (!wireframe) return;
  std::weak_ptr<JQCardManagerPresenter> weak = weak_from_this();
  // The first callback runs after a binding and redraws the card before it takes the form away;
  // the second runs when the form is closed without one and just takes it away.
  wireframe->presentBindCardInterfaceWithBindCardSuccess(
      [weak](const JQBankCard&) {
        auto self = weak.lock();
        if (!self) return;
        if (auto screen = self->cardManagerInterface.lock()) screen->updateUI();
        if (auto wf = self->cardManagerWireframe.lock()) wf->popBindBankCardInterface();
      },
      [weak] {
        auto self = weak.lock();
        auto wf = self ? self->cardManagerWireframe.lock() : nullptr;
        if (wf) wf->popBindBankCardInterface();
      });
}

void JQCardManagerWireframe::presentBindCardInterfaceWithBindCardSuccess(
    std::function<void(const JQBankCard&)> success, std::function<void()> close) {
  if (!cardManagerVC) return;
  bindCardWireframe().presentBindBankCardViewFromViewController(*cardManagerVC, std::move(success), std::move(close));
}

void JQCardManagerWireframe::popBindBankCardInterface() { bindCardWireframe().popBindBankCardInterface(); }

void JQCardManagerWireframe::presentBankCardManagerViewfromeViewContrer(kit::Screen& from) {
  auto screen = bcLoad<JQCardManagerController>("JQCardManagerController");
  auto stack = from.navigationStack();
  if (!screen || !stack) return;
  auto presenter = std::make_shared<JQCardManagerPresenter>();
  presenter->cardManagerInterface = screen;
  presenter->cardManagerWireframe = weak_from_this();
  // Neither opener gives "去提现" a target: it leads to the withdrawal, the one way money
  // leaves the account so that the card can be changed.
  std::weak_ptr<JQCardManagerWireframe> weak = weak_from_this();
  // The wireframe owns the screen, the screen its presenter and the presenter this block, so a
  // strong capture would keep all of them alive.
  presenter->bankManagerBlock = [weak] {
    if (auto self = weak.lock()) self->presentWithdrawInterface();
  };
  screen->eventHandler = presenter;
  stack->push(screen, true);
  cardManagerVC = screen;
}

void JQCardManagerWireframe::presentWithdrawInterface() {
  if (!cardManagerVC) return;
  auto stack = cardManagerVC->navigationStack();
  if (!stack) return;
  // If the card manager was opened from a withdrawal, that screen is further down the stack: the
  // person is led back to it, and no second withdrawal is put on top.
  for (const auto& screen : stack->screens()) {
    if (std::dynamic_pointer_cast<JQWithdrawController>(screen)) {
      stack->popTo(*screen, true);
      // Leaves the loop at once, as the pop has changed the stack that the loop walks through.
      return;
    }
  }
  // Held as a member because the close callback below refers to it weakly; a local one would be
  // gone before the withdrawal is closed.
  if (!withdrawWireframe_) withdrawWireframe_ = std::make_shared<JQWithdrawWireframe>();
  std::weak_ptr<JQWithdrawWireframe> weak = withdrawWireframe_;
  withdrawWireframe_->presentWithdrawViewFromViewController(*cardManagerVC, [weak] {
    if (auto frame = weak.lock()) frame->dissmissWithdrawInterface([] {});
  });
}

void JQCardManagerWireframe::presentBankCardAmountLimitInterface() {
  if (!cardManagerVC) return;
  auto stack = cardManagerVC->navigationStack();
  if (!stack || stack->screens().empty()) return;
  stack->push(JQWebViewController::webViewControllerWithURL(jqPartnerPage("/limit.html"), "查看额度"), true);
}

// Held by a shared pointer since the form's wireframe hands itself to its presenter through
// weak_from_this(). The same object serves the opening and the later pop, as it remembers which
// form it pushed.
JQBindBankCardWireframe& JQCardManagerWireframe::bindCardWireframe() {
  if (!bindCardWireframe_) bindCardWireframe_ = std::make_shared<JQBindBankCardWireframe>();
  return *bindCardWireframe_;
}

}  // namespace stock
