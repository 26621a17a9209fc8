#include "stock/views/JQLateNews.h"

#include "kit/core/NotificationCenter.h"
#include "kit/core/Runtime.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/View.h"
#include "stock/foundation/JQAlertLook.h"
#include "stock/foundation/JQContext.h"
#include "stock/foundation/JQLog.h"
#include "stock/foundation/JQStockDBManager.h"
#include "stock/views/JQLateNewsRecord.h"
#include "stock/views/JQMoneyOutcome.h"

#include <algorithm>
#include <utility>

namespace stock {
namespace {

constexpr const char* lnKept = "JQLateNews.Kept";
// A member who never looks keeps at most this many of a kind: the newest.
constexpr size_t lnMostKept = 10;

using LnNews = JQLateNewsItem;

std::string lnName(const std::string& kind) { return "late." + kind; }

std::shared_ptr<JQStockDBManager> lnStore() {
  return JQContext::exists() ? JQContext::current().databasePointer() : nullptr;
}

// What is kept of the kind for the member; a record that cannot be read holds nothing.
std::vector<LnNews> lnRead(JQStockDBManager& store, const std::string& kind, const std::string& member) {
  std::optional<std::string> record = store.keptOutcome(lnName(kind), member);
  return record ? jqLateNewsOf(*record) : std::vector<LnNews>{};
}

void lnWrite(JQStockDBManager& store, const std::string& kind, const std::string& member,
             const std::vector<LnNews>& news) {
  if (news.empty()) {
    if (!store.forgetOutcome(lnName(kind), member)) JQ_LOG("late news not dropped: " + kind);
    return;
  }
  if (!store.keepOutcome(lnName(kind), member, jqLateNewsRecord(news))) JQ_LOG("late news not written: " + kind);
}

}  // namespace

bool jqScreenLeft(const kit::Screen& screen) {
  auto stack = screen.navigationStack();
  if (!stack) return true;
  const auto& screens = stack->screens();
  const bool onStack = std::any_of(screens.begin(), screens.end(), [&](const auto& s) { return s.get() == &screen; });
  if (!onStack) return true;
  const auto& view = stack->viewIfLoaded();
  return !view || !view->window();
}

void JQLateNews::keep(const std::string& kind, const std::string& title, const std::string& message) {
  const std::string member = jqKeptOutcomeMember();
  auto store = lnStore();
  if (member.empty() || !store) return;
  std::vector<LnNews> news = lnRead(*store, kind, member);
  news.push_back({title, message});
  if (news.size() > lnMostKept) news.erase(news.begin(), news.end() - lnMostKept);
  lnWrite(*store, kind, member, news);
  if (kit::Runtime::exists()) kit::Runtime::current().notifications().post(lnKept);
}

bool JQLateNews::isKept(const std::string& kind) {
  const std::string member = jqKeptOutcomeMember();
  auto store = lnStore();
  return !member.empty() && store && !lnRead(*store, kind, member).empty();
}

JQLateNewsTeller::JQLateNewsTeller(std::weak_ptr<kit::Screen> screen, std::vector<std::string> kinds)
    : screen_(std::move(screen)), kinds_(std::move(kinds)) {
  if (!kit::Runtime::exists()) return;
  // Kept while the screen is shown: told at once, after the step that kept it.
  observer_ = kit::Runtime::current().notifications().addObserver(lnKept, nullptr, [this](const kit::Notification&) {
    if (canTell()) tell();
  });
}

JQLateNewsTeller::~JQLateNewsTeller() {
  if (observer_ && kit::Runtime::exists()) kit::Runtime::current().notifications().removeObserver(observer_);
}

void JQLateNewsTeller::screenAppeared() {
  if (canTell()) tell();
}

bool JQLateNewsTeller::canTell() const {
  auto screen = screen_.lock();
  if (!screen || !screen->isShown() || screen->presentedScreen()) return false;
  // The top of its stack: a screen pushed over it is where the person is.
  if (auto stack = screen->navigationStack(); stack && stack->topScreen() != screen) return false;
  // One telling at a time: what comes meanwhile is told once it is closed.
  return !(alert_ && alert_->isShowing());
}

void JQLateNewsTeller::tell() {
  const std::string member = jqKeptOutcomeMember();
  auto store = lnStore();
  if (member.empty() || !store) return;
  std::vector<std::pair<std::string, size_t>> told;
  std::vector<LnNews> all;
  for (const std::string& kind : kinds_) {
    std::vector<LnNews> news = lnRead(*store, kind, member);
    if (news.empty()) continue;
    told.emplace_back(kind, news.size());
    all.insert(all.end(), news.begin(), news.end());
  }
  if (all.empty()) return;
  std::string message;
  for (const LnNews& one : all) message += (message.empty() ? "" : "\n") + one.message;
  alert_ = jqAlert(all.size() == 1 ? all.front().title : "资金变动提醒", message);
  // Dropped once the person has closed it: an application closed meanwhile tells it again.
  alert_->addButton(kDismiss, kit::DialogButtonStyle::Cancel, [member, told] {
    auto store = lnStore();
    if (!store || jqKeptOutcomeMember() != member) return;
    bool more = false;
    for (const auto& [kind, count] : told) {
      std::vector<LnNews> news = lnRead(*store, kind, member);
      news.erase(news.begin(), news.begin() + static_cast<std::ptrdiff_t>(std::min(count, news.size())));
      lnWrite(*store, kind, member, news);
      more = more || !news.empty();
    }
    // Kept while this was up: told next, once this alert has gone.
    if (more && kit::Runtime::exists()) kit::dispatchToMain([] { kit::Runtime::current().notifications().post(lnKept); });
  });
  alert_->show();
}

}  // namespace stock
