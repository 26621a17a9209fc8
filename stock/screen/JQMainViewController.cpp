#include "stock/screen/JQMainViewController.h"

#include "kit/core/Defaults.h"
#include "kit/core/Runtime.h"
#include "kit/core/Timer.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/TableView.h"
#include "kit/ui/Toast.h"
#include "stock/foundation/JQApi.h"
#include "stock/foundation/JQSession.h"
#include "stock/foundation/JQSessionManager.h"
#include "stock/foundation/JQUser.h"
#include "stock/foundation/JQValue.h"
#include "stock/screen/JQScreenRoles.h"
#include "stock/views/BundleResourceLoader.h"
#include "stock/views/JQBorderView.h"
#include "stock/views/JQMoneyOutcome.h"
#include "stock/views/JQTabButton.h"
#include "stock/views/JQViewUtils.h"
#include "stock/views/JQWaitView.h"

namespace stock {
namespace {

constexpr double kTabBarHeight = 49;

kit::ImageRef marketImage(const std::string& name) {
  return BundleResourceLoader::shareInstance().imageRefNamed(name, "png", kMarketStocksResources);
}

template <class Self>
std::function<void(kit::Button&)> action(Self& self, void (Self::*method)()) {
  std::weak_ptr<kit::Screen> weak = self.weak_from_this();
  return [weak, method](kit::Button&) {
    if (auto screen = std::dynamic_pointer_cast<Self>(weak.lock())) ((*screen).*method)();
  };
}

}  // namespace

JQMainViewController::JQMainViewController(nlohmann::json interface) : interface_(std::move(interface)) {}

JQMainViewController::~JQMainViewController() {
  if (settlementObserver_ && kit::Runtime::exists()) kit::Runtime::current().notifications().removeObserver(settlementObserver_);
}

void JQMainViewController::loadView() {
  kit::Screen::loadView();
  auto root = view();
  root->setBackgroundColor(kit::Color::white(0.96));
  const kit::Rect bounds = root->bounds();
  tabBar_ = kit::View::make({0, bounds.height() - kTabBarHeight, bounds.width(), kTabBarHeight});
  tabBar_->setBackgroundColor(kit::Color::white(0.98));
  tabBar_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleTopMargin);
  root->addSubview(tabBar_);
  const nlohmann::json tabs = interface_.value("tabs", nlohmann::json::array());
  const int selected = interface_.value("selectedTab", -1);
  for (int i = 0; i < 4; ++i) {
    nlohmann::json tab = i < static_cast<int>(tabs.size()) && tabs[i].is_object() ? tabs[i] : nlohmann::json::object();
    auto button = JQTabButton::make({tab.value("x", i * 80.0), 0, 80, kTabBarHeight});
    button->setTitle(tab.value("title", ""));
    button->titleLabel()->setFont(kit::Font::system(11));
    button->setTitleColor(kit::Color::white(0.4));
    button->setTitleColor({0.918, 0, 0.078, 1}, kit::ControlState::Selected);
    if (tab.contains("image")) button->setImage(marketImage(tab["image"].get<std::string>()));
    if (tab.contains("selectedImage"))
      button->setImage(marketImage(tab["selectedImage"].get<std::string>()), kit::ControlState::Selected);
    button->setSelected(i == selected);
    tabBar_->addSubview(button);
    tabButtons_[i] = button;
  }
}

void JQMainViewController::viewDidLoad() {
  setupOperationButtons();
  std::weak_ptr<kit::Screen> weak = weak_from_this();
  for (auto& button : tabButtons_) {
    button->onTap = [weak](kit::Button& sender) {
      if (auto screen = std::dynamic_pointer_cast<JQMainViewController>(weak.lock())) screen->tabBarButtonAction(sender);
    };
  }
  if (kit::Runtime::current().defaults().boolean(kJQSettlementHasUnReaded)) settlementBtn()->setNotifing(true);
  settlementObserver_ = kit::Runtime::current().notifications().addObserver(
      JQNoti_SettlementChanged, nullptr, [weak](const kit::Notification& notification) {
        if (auto screen = std::dynamic_pointer_cast<JQMainViewController>(weak.lock()))
          screen->settlementChanged(notification);
      });
}

void JQMainViewController::setupOperationButtons() {
  searchButton_ = kit::Button::make({0, 0, 44, 44});
  searchButton_->setContentHorizontalAlignment(kit::HorizontalAlignment::Left);
  searchButton_->setImage(marketImage("sousuo"));
  searchButton_->onTap = action(*this, &JQMainViewController::searchAction);
  navigationItem().leftItems = {kit::BarItem::custom(searchButton_)};

  accountButton_ = kit::Button::make({0, 0, 25, 44});
  accountButton_->setImage(marketImage("zhuanghu"));
  accountButton_->onTap = action(*this, &JQMainViewController::viewAccountAction);
  if (withCloseButton_) {
    closeButton_ = kit::Button::make({0, 0, 20, 44});
    closeButton_->setContentHorizontalAlignment(kit::HorizontalAlignment::Right);
    closeButton_->setImage(marketImage("delete"));
    closeButton_->onTap = action(*this, &JQMainViewController::closeAction);
    separator_ = JQStrongerBorderView::make({0, 0, 1, 18});
    separator_->setLeftBorderColor(kit::Color::white(0.867));
    separator_->setLeftBorderWidth(1);
    accountButton_->setContentHorizontalAlignment(kit::HorizontalAlignment::Left);
    navigationItem().rightItems = {kit::BarItem::custom(closeButton_), kit::BarItem::custom(separator_),
                                   kit::BarItem::custom(accountButton_)};
  } else {
    accountButton_->setContentHorizontalAlignment(kit::HorizontalAlignment::Right);
    navigationItem().rightItems = {kit::BarItem::custom(accountButton_)};
  }
}

void JQMainViewController::viewDidLayoutSubviews() {
  if (!tabBar_) return;
  const double width = tabBar_->bounds().width() / 4, height = tabBar_->bounds().height();
  for (auto& button : tabButtons_) {
    kit::Rect frame = button->frame();
    button->setFrame({frame.x(), frame.y(), width, height});
  }
  // Then the screen's view is laid out again, once: its own layout runs directly, not
  // through a new layout request, which would come back here and never end.
  if (auto root = view()) root->layoutSubviews();
}

void JQMainViewController::tabBarButtonAction(kit::Button& sender) {
  auto target = delegate();
  if (&sender == selectStockBtn().get()) {
    if (target) target->showSelectStockControllerFrom(*this);
  } else if (&sender == tradeBtn().get()) {
    if (target) target->showTradeControllerFrom(*this);
  } else if (&sender == settlementBtn().get()) {
    if (!target || !target->showSettlementControllerFrom(*this)) return;
    // The unread records are folded into the seen ones once: a second tap before the
    // next count adds nothing, and the next count compares with what was really shown.
    kit::Defaults& defaults = kit::Runtime::current().defaults();
    const int64_t unread = defaults.integer(kJQSettlementUnReadedCount);
    defaults.setInteger(kJQSettlementCount, defaults.integer(kJQSettlementCount) + unread);
    defaults.setInteger(kJQSettlementUnReadedCount, 0);
    defaults.setBool(kJQSettlementHasUnReaded, false);
    kit::Runtime::current().notifications().post(JQNoti_SettlementChanged, nullptr, {{"unReadCount", 0}});
  } else if (&sender == informationBtn().get()) {
    if (target) target->showInformationControllerFrom(*this);
  }
}

void JQMainViewController::settlementChanged(const kit::Notification& notification) {
  const auto& count = notification.userInfo.contains("unReadCount") ? notification.userInfo["unReadCount"]
                                                                     : nlohmann::json();
  // The count as a whole number, given as a number or as text.
  const bool unread = jqvalue::longValue(count) > 0;
  std::weak_ptr<kit::Screen> weak = weak_from_this();
  kit::dispatchToMain([weak, unread] {
    auto screen = std::dynamic_pointer_cast<JQMainViewController>(weak.lock());
    if (screen && screen->settlementBtn()) screen->settlementBtn()->setNotifing(unread);
  });
}

namespace {

// The nickname sent whose outcome is not known, kept in the module's database for the
// member from the moment it goes out until an answer, or the profile asked again,
// settles it; the next name confirmed, also after the application was opened again,
// looks the profile up first, and a prompt opened meanwhile says it is on its way.
struct JQNickNameSent {
  std::string name;    // the name sent
  std::string before;  // the name the member held when it went ("" for none)
};
void to_json(nlohmann::json& out, const JQNickNameSent& sent) { out = {{"name", sent.name}, {"before", sent.before}}; }
void from_json(const nlohmann::json& in, JQNickNameSent& sent) {
  sent.name = jqvalue::text(jqvalue::field(in, "name")).value_or("");
  sent.before = jqvalue::text(jqvalue::field(in, "before")).value_or("");
}

std::shared_ptr<JQKeptOutcome<JQNickNameSent>> mvKeptNickName() {
  return JQKeptOutcome<JQNickNameSent>::named("stock.nickname");
}

// The nickname of a profile answer, nothing when it did not come.
std::optional<std::string> mvProfileNickName(const JQApiResponse& profile) {
  std::optional<nlohmann::json> user = profile.succeeded() ? JQSession::profileOf(profile.response) : std::nullopt;
  if (!user) return std::nullopt;
  return jqvalue::text(jqvalue::field(*user, "nickName")).value_or("");
}

// The line of a name kept as not known while it may still arrive, with until when.
std::string mvNickNameNotYetLine() {
  return jqOutcomeTextAt(kJQNickNameNotYetText, mvKeptNickName()->mayArriveUntil(kit::Runtime::current().now()));
}

}  // namespace

void JQMainViewController::viewDidAppear(bool) {
  auto user = JQUser::currentUser();
  if ((user && !user->nickName.empty()) || setNickNameView_) return;
  auto prompt = std::dynamic_pointer_cast<JQSetNickNameView>(
      BundleResourceLoader::shareInstance().loadViewWithIndex(0, "JQSetNickNameView", kMarketStocksResources));
  if (!prompt) return;
  setNickNameView_ = prompt;
  prompt->setDelegate(weakAs<JQSetNickNameViewDelegate>());
  JQViewUtils::installView(prompt, *view());
  // A name sent earlier (by another prompt, or before the application was closed) may
  // still arrive: the prompt says so at once, with until when, holding that name (the
  // same name again does no harm), and the profile is asked what became of it.
  auto kept = mvKeptNickName();
  if (!kept->unknown()) return;
  if (kept->mayStillArrive(kit::Runtime::current().now())) {
    if (prompt->nickName()->text().empty()) prompt->nickName()->setText(kept->note.name);
    prompt->showErrorCode("", mvNickNameNotYetLine());
  }
  lookUpKeptNickName();
}

JQMainViewController::NickNameKept JQMainViewController::settleKeptNickName(const std::optional<std::string>& held) {
  auto kept = mvKeptNickName();
  if (!kept->unknown()) return NickNameKept::NoneKept;
  if (!held) return NickNameKept::NotRead;
  // The profile holds the name sent, or another than the one held before it went (set
  // elsewhere meanwhile): that is the member's name now. The name held before, or none,
  // says the one sent has not arrived (yet).
  if (!held->empty() && (*held == kept->note.name || *held != kept->note.before)) {
    kept->setUnknown(false);
    return NickNameKept::Landed;
  }
  if (kept->mayStillArrive(kit::Runtime::current().now())) return NickNameKept::MayStillArrive;
  kept->setUnknown(false);
  return NickNameKept::NotTaken;
}

void JQMainViewController::watchKeptNickName() {
  const kit::TimePoint now = kit::Runtime::current().now();
  const kit::TimePoint until = mvKeptNickName()->mayArriveUntil(now);
  std::weak_ptr<kit::Screen> weak = weak_from_this();
  nickNameWatch_ = kit::Timer::singleShot(until - now + std::chrono::seconds(1), [weak] {
    if (auto screen = std::dynamic_pointer_cast<JQMainViewController>(weak.lock())) screen->lookUpKeptNickName();
  });
}

void JQMainViewController::lookUpKeptNickName() {
  if (!mvKeptNickName()->unknown()) return;
  std::weak_ptr<kit::Screen> weak = weak_from_this();
  const unsigned confirmed = nickNameConfirmed_;
  JQSessionManager::sharedInstance().refreshUserProfile([weak, confirmed](const JQApiResponse& profile) {
    std::optional<std::string> held = mvProfileNickName(profile);
    if (!kit::Runtime::exists()) return;
    kit::dispatchToMain([weak, held, confirmed] {
      auto screen = std::dynamic_pointer_cast<JQMainViewController>(weak.lock());
      // A name confirmed since this was asked tells its own outcome (and the earlier's),
      // which an older answer must not overwrite.
      if (!screen || screen->wait_ || screen->nickNameConfirmed_ != confirmed) return;
      switch (screen->settleKeptNickName(held)) {
        case NickNameKept::NoneKept:
          return;
        case NickNameKept::Landed:
          // The prompt closes on what the profile holds, not on a tap: it says so.
          return screen->nickNameAnswered(true, *held, JQApiResponse{}, true);
        case NickNameKept::NotTaken:
          if (screen->setNickNameView_) screen->setNickNameView_->showErrorCode("", kJQNickNameNotTakenText);
          return;
        case NickNameKept::MayStillArrive:
          if (screen->setNickNameView_) screen->setNickNameView_->showErrorCode("", mvNickNameNotYetLine());
          return screen->watchKeptNickName();
        case NickNameKept::NotRead:
          return screen->watchKeptNickName();
      }
    });
  });
}

void JQMainViewController::setNickNameView(JQSetNickNameView&, const std::string& nickName) {
  ++nickNameConfirmed_;
  showWait();
  if (!mvKeptNickName()->unknown()) {
    auto user = JQUser::currentUser();
    return sendNickName(nickName, user ? user->nickName : std::string(), false);
  }
  // An earlier name's outcome is not known: the profile says first whether it is set.
  // Whatever it says of the earlier name, the name confirmed now is told its own outcome:
  // it goes once the earlier is settled, as a first change does.
  std::weak_ptr<kit::Screen> weak = weak_from_this();
  JQSessionManager::sharedInstance().refreshUserProfile([weak, nickName](const JQApiResponse& profile) {
    std::optional<std::string> held = mvProfileNickName(profile);
    if (!kit::Runtime::exists()) return;
    kit::dispatchToMain([weak, nickName, held] {
      auto screen = std::dynamic_pointer_cast<JQMainViewController>(weak.lock());
      if (!screen) return;
      const JQNickNameSent earlier = mvKeptNickName()->note;
      JQApiResponse told;
      const NickNameKept found = screen->settleKeptNickName(held);
      // The profile holds the very name confirmed now (the earlier one was this name, or
      // another prompt has settled it meanwhile): it is set, and nothing goes again.
      if (found != NickNameKept::MayStillArrive && held && !held->empty() && *held == nickName)
        return screen->nickNameAnswered(true, *held, told, true);
      switch (found) {
        case NickNameKept::Landed:
        case NickNameKept::NoneKept:
        case NickNameKept::NotTaken:
          return screen->sendNickName(nickName, held.value_or(""), true);
        case NickNameKept::MayStillArrive:
          // The same name again does no harm, whichever of the two arrives; another one
          // could be replaced by the earlier arriving late, so it is not sent.
          if (nickName == earlier.name) return screen->sendNickName(nickName, earlier.before, true);
          told.message = jqOutcomeTextAt(kJQNickNameEarlierStillArrivingText,
                                         mvKeptNickName()->mayArriveUntil(kit::Runtime::current().now()));
          screen->watchKeptNickName();
          return screen->nickNameAnswered(false, nickName, told);
        case NickNameKept::NotRead:
          told.message = JQApiResponse::writeClientError().message;
          return screen->nickNameAnswered(false, nickName, told);
      }
    });
  });
}

void JQMainViewController::sendNickName(const std::string& nickName, const std::string& before, bool tellSet) {
  auto kept = mvKeptNickName();
  kept->note = {nickName, before};
  if (!kept->sending(kit::Runtime::current().now())) {
    JQApiResponse told;
    told.message = kJQOutcomeNotKeptText;
    return nickNameAnswered(false, nickName, told);
  }
  std::weak_ptr<kit::Screen> weak = weak_from_this();
  auto answered = [weak, nickName, tellSet](bool set, const JQApiResponse& answer, std::optional<std::string> held,
                                            bool lost) {
    if (!kit::Runtime::exists()) return;
    kit::dispatchToMain([weak, nickName, tellSet, set, answer, held, lost] {
      bool done = set;
      bool tell = tellSet;
      JQApiResponse told = answer;
      auto screen = std::dynamic_pointer_cast<JQMainViewController>(weak.lock());
      if (!lost) {
        // Taken, refused, or it never went out: nothing is in doubt any more.
        mvKeptNickName()->setUnknown(false);
      } else if (screen) {
        // The profile asked again after the lost answer: the name sent there is the name
        // set (another than before: one set elsewhere, told as the name now); the name
        // before, or none, while this one may still arrive is no proof it was not.
        const NickNameKept found = screen->settleKeptNickName(held);
        done = found == NickNameKept::Landed;
        tell = tell || (done && *held != nickName);
        if (found == NickNameKept::MayStillArrive) told.message = mvNickNameNotYetLine();
        if (found == NickNameKept::NotTaken) told.message = kJQNickNameNotTakenText;
        if (found == NickNameKept::MayStillArrive || found == NickNameKept::NotRead) screen->watchKeptNickName();
      }
      if (screen) screen->nickNameAnswered(done, done && held ? *held : nickName, told, tell);
    });
  };
  JQSessionManager::sharedInstance().setNickName(nickName, [answered](const JQApiResponse& response) {
    // The shared error answers are known by their address: read it before any copy.
    if (!response.replyLost()) return answered(response.succeeded(), response, std::nullopt, false);
    // No answer came: the name may be set. The profile says whether it is; without the
    // profile, the lost answer's words say it is not known.
    JQApiResponse lost = response;
    JQSessionManager::sharedInstance().refreshUserProfile([answered, lost](const JQApiResponse& profile) {
      answered(false, lost, mvProfileNickName(profile), true);
    });
  });
}

void JQMainViewController::nickNameAnswered(bool set, const std::string& nickName, const JQApiResponse& answer,
                                            bool tellSet) {
  if (set) {
    if (setNickNameView_) setNickNameView_->removeFromSuperview();
    // A prompt that closes after the person was told a name was not known says which
    // name is set; a first change's own success closes it without a word.
    if (tellSet) kit::Toast::show(jqNickNameSetText(nickName), std::chrono::milliseconds(1500), kit::Toast::Position::Bottom);
    if (auto user = JQUser::currentUser()) {
      JQUser renamed = *user;
      renamed.nickName = nickName;
      JQSession::sharedInstance().setCurrentUser(std::make_shared<const JQUser>(std::move(renamed)));
    }
    setNickNameView_.reset();
  } else if (setNickNameView_) {
    setNickNameView_->showErrorCode(answer.code, answer.message);
  }
  hideWait();
}

void JQMainViewController::showWait() {
  if (wait_) hideWait();
  wait_ = JQWaitView::showInView(*view(), true);
}

void JQMainViewController::hideWait() {
  if (wait_) wait_->close();
  wait_.reset();
}

void JQMainViewController::closeAction() {
  if (auto target = delegate(); target && target->closeMainViewController(*this)) return;
  if (showMode_ != 0) return;
  if (auto stack = navigationStack()) stack->pop(true);
}

void JQMainViewController::searchAction() {
  JQScreenRoles::presentStockSearch(*this, weakAs<JQStockSearchViewControllerDelegate>());
}

void JQMainViewController::closeStockSearchViewController(kit::Screen& search) {
  if (auto presenting = search.presentingScreen()) presenting->dismiss(true);
}

void JQMainViewController::viewSelectStock() {
  if (auto target = delegate()) target->showSelectStockControllerFrom(*this);
}

void JQMainViewController::viewInformation() {
  if (auto target = delegate()) target->showInformationControllerFrom(*this);
}

namespace {
// The tag of the words of a list's empty note.
constexpr int kEmptyNoteTag = 7301;
}  // namespace

std::shared_ptr<kit::View> JQMainViewController::installEmptyNote(kit::TableView& table, const std::string& text) {
  const double width = table.bounds().width();
  auto empty = kit::View::make(table.bounds());
  empty->setBackgroundColor(kit::Color::white(0.961));
  auto label = kit::Label::make({0, 74, width, 42}, text);
  label->setNumberOfLines(2);
  label->setTag(kEmptyNoteTag);
  label->setTextAlignment(kit::TextAlignment::Center);
  label->setTextColor(kit::Color::white(0.6));
  label->setAutoresizingMask(kit::FlexibleWidth);
  empty->addSubview(label);
  empty->setHidden(true);
  table.setBackgroundView(empty);
  return empty;
}

std::shared_ptr<kit::View> JQMainViewController::installEmptyView(kit::TableView& table, const std::string& text,
                                                                  bool withLinks) {
  const double width = table.bounds().width();
  auto empty = installEmptyNote(table, text);
  if (withLinks) {
    auto link = [&](double x, const char* title, void (JQMainViewController::*method)()) {
      auto button = kit::Button::withTitle(title, {x, 124, 90, 32});
      button->setTitleColor(kit::Color::rgb(234, 0, 20));
      button->titleLabel()->setFont(kit::Font::system(14));
      button->setBorderWidth(1);
      button->setBorderColor(kit::Color::rgb(234, 0, 20));
      button->setCornerRadius(4);
      button->setAutoresizingMask(kit::FlexibleLeftMargin | kit::FlexibleRightMargin);
      button->onTap = action(*this, method);
      empty->addSubview(button);
    };
    link(width / 2 - 100, "去选股", &JQMainViewController::viewSelectStock);
    link(width / 2 + 10, "看动态", &JQMainViewController::viewInformation);
  }
  return empty;
}

void JQMainViewController::setEmptyNoteText(kit::View& empty, const std::string& text) {
  if (auto label = std::dynamic_pointer_cast<kit::Label>(empty.viewWithTag(kEmptyNoteTag))) label->setText(text);
}

void JQMainViewController::viewAccountAction() { JQScreenRoles::installUserAccount(*this); }

}  // namespace stock
