// Every request of the module that changes something at the partner, end to end against
// the partner simulator over real HTTP, three ways: its reply lost (carried out, the
// answer never comes), held up on its way and arriving late (after the person was told),
// and held up and never arriving. One row per request: what the person is told, and what
// the screen shows once asked again. None is told "失败" for what may be done, none is
// left without a way on, and what must happen once happens once at most.
#include "kit/gfx/Image.h"
#include "sim/ServerFaults.h"
#include "stock/account/JQUserAccount.h"
#include "stock/foundation/JQUser.h"
#include "stock/foundation/JQValue.h"
#include "stock/market/JQStockDetail.h"
#include "stock/trade/JQTrade.h"

#include "PartnerEndToEndFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <mutex>
#include <regex>
#include <vector>

namespace stock {
namespace {

class PartnerLostWritesEndToEnd : public PartnerEndToEndFixture {};

TEST_F(PartnerLostWritesEndToEnd, EveryWriteIsToldAndShowsTheTruthWhenAskedAgain) {
  enum Way { Lost, Late, Never, Restart };
  static constexpr const char* kWays[] = {"reply lost", "held, arriving late", "held, never arriving",
                                          "held, the application closed and opened again, arriving late"};
  // One row in one way: the member, the screen worked on and what the row keeps.
  struct Run {
    const sim::PartnerSimulator* partner = nullptr;
    std::unique_ptr<Member> m;
    int32_t member = 0;
    std::optional<Selling> selling;
    std::shared_ptr<kit::Screen> screen;
    std::shared_ptr<JQOrderDetailWireframe> details;
    std::shared_ptr<void> keep;
  };
  struct Row {
    const char* request;
    const char* path;                       // lost or held
    std::function<bool(Run&)> ready;        // on the screen, about to send
    std::function<void(Run&)> send;         // the person's tap
    std::function<std::string(Run&)> told;  // what the person is told (a question left is closed)
    std::function<std::string(Run&)> again; // asked again: what the screen shows
    std::array<std::string, 3> tells;
    std::array<std::string, 3> shows;
    std::array<int, 3> carriedOut;          // how often the partner carried it out in the end
    // Held, then the application closed and opened again (the rows of writes kept in the
    // module's database): what the opened application tells before and as the same
    // write is made again (release: the held one arrives, when the row wants it to); then
    // `again` shows restartShows, and the partner carried it out restartCarriedOut times.
    std::function<std::string(Run&, const std::function<void()>& release)> afterRestart = {};
    std::string restartTells = {};
    std::string restartShows = {};
    int restartCarriedOut = 0;
  };

  options.openAllHours = true;  // buys and sales at any hour
  const std::filesystem::path outage = root / "partner-down";
  options.outageFile = outage.string();
  std::mutex logMutex;
  std::vector<std::string> log;
  auto countLogged = [&](const std::string& start, const std::string& contains) {
    std::lock_guard lock(logMutex);
    return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const std::string& line) {
      return line.starts_with(start) && line.find(contains) != std::string::npos;
    }));
  };
  // A line starting with `then` follows the last line starting with `first` in the log.
  auto loggedAfter = [&](const std::string& first, const std::string& then) {
    std::lock_guard lock(logMutex);
    auto last = std::find_if(log.rbegin(), log.rend(), [&](const std::string& line) { return line.starts_with(first); });
    return last != log.rend() && std::any_of(log.rbegin(), last, [&](const std::string& line) { return line.starts_with(then); });
  };
  auto runtimeOf = [](Run& r) -> kit::Runtime& { return *r.m->runtime; };
  // Lets answers on their way arrive and be taken (the run loop turns) for a while.
  auto pass = [&](Run& r) { PartnerEndToEndFixture::pass(runtimeOf(r)); };
  auto alertTitle = [] { return kit::Alert::shown() ? kit::Alert::shown()->title() : std::string(); };
  auto toastText = [] { return kit::Toast::shown() ? kit::Toast::shown()->text() : std::string(); };
  // The alert of an outcome not known: its title and the line given, and the person looks later.
  // A line that says from when a new request may go, with that time as "HH:mm".
  auto withoutClock = [](std::string line) {
    return std::regex_replace(line, std::regex("[0-9]{2}:[0-9]{2}"), "HH:mm");
  };
  // A pattern's line with its time as "HH:mm", as withoutClock reads the line told.
  auto clockless = [](std::string pattern) {
    if (auto mark = pattern.find("%s"); mark != std::string::npos) pattern.replace(mark, 2, "HH:mm");
    return pattern;
  };
  auto leftNotKnown = [&](const std::string& line) {
    const std::string said = alertTitle() + "：" + line;
    if (kit::Alert::shown()) kit::Alert::shown()->press(JQMoneyOutcome::kLookLater);
    return said;
  };
  // A signed-in member with a bound card (the charge screen the binding opened is closed).
  auto withACard = [&](Run& r) {
    if (!bindFromCharge(runtimeOf(r), r.m->stack, r.m->host, *r.m->entry)) return false;
    r.m->stack->popToRoot(false);
    r.m->stack->dismiss(false);
    runtimeOf(r).advance(1s);
    return true;
  };
  // A member who bought on a cheap stock, the order filled; the order's detail is open.
  auto onAFilledOrder = [&](Run& r) {
    Buyer buyer = buyerOnACheapStock(*r.partner, r.member);
    r.m = std::move(buyer.m);
    r.selling = std::move(buyer.selling);
    if (!r.m || !r.selling) return false;
    confirmBuy(*r.m, *r.selling->selector);
    if (!waitFor(runtimeOf(r), [&] { return r.m->stack->topScreen() == r.m->host; })) return false;
    JQStockOrder order = firstHeldOnceSellable(runtimeOf(r));
    if (order.orderId == 0) return false;
    r.details = std::make_shared<JQOrderDetailWireframe>();
    r.details->presentOrderDetailFormViewController(*r.m->host, order);
    r.keep = std::make_shared<JQStockOrder>(order);
    return waitFor(runtimeOf(r), [&] {
      r.screen = r.details->orderDetailController();
      return r.screen && r.details->orderDetailController()->vo();
    });
  };
  auto reopenDetail = [&](Run& r) {
    r.m->stack->popToRoot(false);
    runtimeOf(r).advance(1s);
    r.details = std::make_shared<JQOrderDetailWireframe>();
    r.details->presentOrderDetailFormViewController(*r.m->host, *std::static_pointer_cast<JQStockOrder>(r.keep));
    return waitFor(runtimeOf(r), [&] {
      auto detail = r.details->orderDetailController();
      return detail && detail->vo() && r.m->stack->topScreen() == detail;
    });
  };
  auto objectionScreen = [&](Run& r) -> std::shared_ptr<JQObjectionController> {
    auto detail = r.details->orderDetailController();
    if (!detail || !r.m->ui->window()->tap(*detail->buyObjectionButton())) return nullptr;
    std::shared_ptr<JQObjectionController> objection;
    waitFor(runtimeOf(r), [&] { return (objection = topOf<JQObjectionController>(r.m->stack)) != nullptr; });
    return objection;
  };
  auto nicknamePrompt = [&](Run& r) -> std::shared_ptr<JQTradeViewController> {
    auto tab = std::make_shared<JQTradeViewController>();
    JQTradeWireframe().configureDependenciesForViewController(tab);
    r.m->stack->push(tab, false);
    return waitFor(runtimeOf(r), [&] { return tab->setNickNameView() != nullptr; }) ? tab : nullptr;
  };
  auto setNickname = [&](Run& r, JQTradeViewController& tab) {
    tab.setNickNameView()->nickName()->setText("股海行舟");
    tab.setNickNameView()->okAction();
    waitFor(runtimeOf(r), [&] { return !tab.wait(); });
  };

  const std::vector<Row> rows = {
      {"nickname", "/member/nickName/modification",
       [&](Run& r) { return (r.screen = nicknamePrompt(r)) != nullptr; },
       [&](Run& r) { setNickname(r, *std::static_pointer_cast<JQTradeViewController>(r.screen)); },
       [&](Run& r) -> std::string {
         auto tab = std::static_pointer_cast<JQTradeViewController>(r.screen);
         return tab->setNickNameView() ? tab->setNickNameView()->errorMessage()->text() : "昵称已设置，提示关闭";
       },
       [&](Run& r) -> std::string {
         // A tab opened again asks for the name while the profile here has none; while a
         // name is kept as not known, the prompt asks the profile what became of it.
         const int profilesBefore = countLogged("GET /user/profile", "");
         auto tab = std::make_shared<JQTradeViewController>();
         JQTradeWireframe().configureDependenciesForViewController(tab);
         r.m->stack->push(tab, false);
         runtimeOf(r).advance(1s);
         // Until the prompt closes (what it says then is read at once), or a second after
         // the profile was answered.
         std::string closedWith;
         std::optional<kit::TimePoint> answered;
         waitFor(runtimeOf(r), [&] {
           if (!tab->setNickNameView()) return closedWith = toastText(), true;
           if (!answered && countLogged("GET /user/profile", " 200") > profilesBefore) answered = runtimeOf(r).now();
           return answered && runtimeOf(r).now() - *answered >= 1s;
         });
         if (!tab->setNickNameView()) return closedWith.empty() ? "不再提示设置昵称" : "提示关闭：" + closedWith;
         setNickname(r, *tab);
         return tab->setNickNameView() ? "再次设置昵称：" + tab->setNickNameView()->errorMessage()->text()
                                       : "再次设置昵称后提示关闭";
       },
       {"昵称已设置，提示关闭", clockless(kJQNickNameNotYetText), clockless(kJQNickNameNotYetText)},
       // Landed late: the prompt opened again finds it in the profile and closes, saying so.
       {"不再提示设置昵称", "提示关闭：" + jqNickNameSetText("股海行舟"), "再次设置昵称后提示关闭"},
       {1, 1, 1},
       // The prompt opened after the restart says the name may still arrive, until when;
       // another name meanwhile is not sent, told until when.
       [&](Run& r, const std::function<void()>& release) -> std::string {
         auto tab = nicknamePrompt(r);
         if (!tab) return "未提示设置昵称";
         const std::string opened = tab->setNickNameView()->errorMessage()->isHidden()
                                        ? std::string("未提示")
                                        : tab->setNickNameView()->errorMessage()->text();
         tab->setNickNameView()->nickName()->setText("另一个昵称");
         tab->setNickNameView()->okAction();
         waitFor(runtimeOf(r), [&] { return !tab->wait(); });
         const std::string said = tab->setNickNameView() ? tab->setNickNameView()->errorMessage()->text() : "提示关闭";
         release();
         return opened + "；" + said;
       },
       clockless(kJQNickNameNotYetText) + "；" + clockless(kJQNickNameEarlierStillArrivingText),
       "提示关闭：" + jqNickNameSetText("股海行舟"), 1},

      {"favourite", "/stock/favourite",
       [&](Run& r) {
         const sim::partner::StockCatalogue catalogue(options.stockCount, options.seed);
         const sim::partner::ListedStock* listed = catalogue.listedStocks().front();
         JQStock stock = JQStock::instanceWithMarket(listed->market, listed->code);
         stock.stockName = listed->name;
         r.keep = std::make_shared<JQStock>(stock);
         JQStockDetailWireframe().pushStockDetail(stock, *r.m->stack);
         return waitFor(runtimeOf(r), [&] {
           auto detail = topOf<JQStockDetailViewController>(r.m->stack);
           r.screen = detail;
           return detail && detail->btnFav() && !detail->btnFav()->isSelected();
         });
       },
       [&](Run& r) {
         r.m->ui->window()->tap(*std::static_pointer_cast<JQStockDetailViewController>(r.screen)->btnFav());
       },
       [&](Run& r) -> std::string {
         // The change's answer is lost: the partner's list is asked before the mark settles.
         waitFor(runtimeOf(r), [&] { return loggedAfter("POST /stock/favourite", "GET /favourite/stock/list 200"); });
         pass(r);
         return std::static_pointer_cast<JQStockDetailViewController>(r.screen)->btnFav()->isSelected() ? "删自选"
                                                                                                        : "加自选";
       },
       [&](Run& r) -> std::string {
         // The member's favourites asked again, as the module's next opening asks them.
         std::optional<JQApiResponse> list;
         JQStockDetailManager manager;
         manager.loadFavedStocks([&](const JQApiResponse& reply) { list = reply; });
         waitFor(runtimeOf(r), [&] { return list.has_value(); });
         if (!list || !list->succeeded()) return "自选股未取到";
         const JQStock& stock = *std::static_pointer_cast<JQStock>(r.keep);
         for (const nlohmann::json& item : list->response.value("items", nlohmann::json::array()))
           if (item.value("stockCode", "") == stock.stockCode) return "自选股中有它";
         return "自选股中没有它";
       },
       // Not in the list yet while the change may still reach the partner: the mark shows
       // what the partner holds, and words say it may still take effect.
       {"删自选", "加自选", "加自选"},
       {"自选股中有它", "自选股中有它", "自选股中没有它"},
       {1, 1, 0},
       // The stock's detail opened again looks the kept change up: not shown yet, it may
       // still arrive; the mark shows what the partner holds and the time is told.
       [&](Run& r, const std::function<void()>& release) -> std::string {
         const int listsBefore = countLogged("GET /favourite/stock/list", " 200");
         JQStockDetailWireframe().pushStockDetail(*std::static_pointer_cast<JQStock>(r.keep), *r.m->stack);
         std::shared_ptr<JQStockDetailViewController> detail;
         waitFor(runtimeOf(r), [&] {
           detail = topOf<JQStockDetailViewController>(r.m->stack);
           return detail && detail->btnFav() && countLogged("GET /favourite/stock/list", " 200") > listsBefore &&
                  !toastText().empty();
         });
         const std::string said =
             detail && detail->btnFav() ? (detail->btnFav()->isSelected() ? "删自选，" : "加自选，") + toastText() : "详情未打开";
         release();
         return said;
       },
       std::string("加自选，") + clockless(kJQFavouriteNotYetText), "自选股中有它", 1},

      {"card binding", "/bankcard/advance",
       [&](Run& r) {
         auto sms = bindingSmsStep(runtimeOf(r), r.m->stack, r.m->host, *r.m->entry);
         r.screen = sms;
         return sms != nullptr;
       },
       [&](Run& r) {
         auto sms = std::static_pointer_cast<JQAdvanceBindCardController>(r.screen);
         sms->vCode()->setText("246810");
         sms->clickCofirm();
       },
       [&](Run& r) -> std::string {
         auto sms = std::static_pointer_cast<JQAdvanceBindCardController>(r.screen);
         waitFor(runtimeOf(r), [&] {
           return topOf<JQChargeViewController>(r.m->stack) || alertTitle() == kJQBindUnknownTitle;
         });
         if (topOf<JQChargeViewController>(r.m->stack)) return "已绑定，充值页打开";
         return leftNotKnown(sms->info()->message());
       },
       [&](Run& r) -> std::string {
         // Confirmed again where the step is still up; else the charge asked for again.
         if (auto sms = topOf<JQAdvanceBindCardController>(r.m->stack)) {
           sms->clickCofirm();
         } else {
           r.m->stack->dismiss(false);
           runtimeOf(r).advance(1s);
           r.m->entry->presenterChargeInterfaceFromViewController(*r.m->host);
         }
         std::shared_ptr<JQChargeViewController> charge;
         waitFor(runtimeOf(r), [&] {
           charge = topOf<JQChargeViewController>(r.m->stack);
           return charge && charge->errorMessage()->message().starts_with("首次充值限额");
         });
         return charge ? "充值页，" + charge->bankLastCode()->text() : alertTitle();
       },
       {"已绑定，充值页打开", "绑卡结果未知：绑卡结果未知，暂未查到该卡绑定成功", "绑卡结果未知：绑卡结果未知，暂未查到该卡绑定成功"},
       {"充值页，尾号0123", "充值页，尾号0123", "充值页，尾号0123"},
       {1, 1, 1}},

      {"charge", "/charge/advance",
       [&](Run& r) {
         auto charge = bindFromCharge(runtimeOf(r), r.m->stack, r.m->host, *r.m->entry);
         if (!charge) return false;
         charge->amountTextfield()->setText("1000");
         charge->clickCharge();
         return waitFor(runtimeOf(r), [&] { return (r.screen = topOf<JQChargeAdvanceController>(r.m->stack)) != nullptr; });
       },
       [&](Run& r) {
         auto confirm = std::static_pointer_cast<JQChargeAdvanceController>(r.screen);
         confirm->verifyCodeTextField()->setText("246810");
         confirm->submitChargeConfirm();
       },
       [&](Run& r) -> std::string {
         waitFor(runtimeOf(r), [&] {
           return topOf<JQChargeSuccessController>(r.m->stack) || alertTitle() == kJQChargeUnknownTitle;
         });
         if (auto result = topOf<JQChargeSuccessController>(r.m->stack)) return result->result()->text();
         return leftNotKnown(std::static_pointer_cast<JQChargeAdvanceController>(r.screen)->errorMessage()->message());
       },
       [&](Run& r) -> std::string {
         if (!topOf<JQChargeSuccessController>(r.m->stack)) {
           runtimeOf(r).advance(10s);  // a late confirmation is credited meanwhile
           r.m->ui->window()->tap(*std::static_pointer_cast<JQChargeAdvanceController>(r.screen)->confirmBtn());
         }
         std::shared_ptr<JQChargeSuccessController> result;
         waitFor(runtimeOf(r), [&] { return (result = topOf<JQChargeSuccessController>(r.m->stack)) != nullptr; });
         return result ? result->result()->text() : alertTitle();
       },
       {"成功充值1000.00元", "充值结果未知：充值结果未知，可稍后点击确认充值重新查询",
        "充值结果未知：充值结果未知，可稍后点击确认充值重新查询"},
       {"成功充值1000.00元", "成功充值1000.00元", "成功充值1000.00元"},
       {1, 1, 1}},

      {"charge order", "/charge",
       [&](Run& r) {
         auto charge = bindFromCharge(runtimeOf(r), r.m->stack, r.m->host, *r.m->entry);
         r.screen = charge;
         if (charge) charge->amountTextfield()->setText("1000");
         return charge != nullptr;
       },
       [&](Run& r) { std::static_pointer_cast<JQChargeViewController>(r.screen)->clickCharge(); },
       [&](Run& r) -> std::string {
         auto charge = std::static_pointer_cast<JQChargeViewController>(r.screen);
         waitFor(runtimeOf(r), [&] { return topOf<JQChargeAdvanceController>(r.m->stack) || !charge->isWaiting(); });
         if (topOf<JQChargeAdvanceController>(r.m->stack)) return "验证码页打开";
         return charge->errorMessage()->message();
       },
       [&](Run& r) -> std::string {
         // Confirmed again a little later, as a person reads: a new order (the partner voids
         // one made unconfirmed before it).
         runtimeOf(r).advance(6s);
         if (!topOf<JQChargeAdvanceController>(r.m->stack))
           r.m->ui->window()->tap(*std::static_pointer_cast<JQChargeViewController>(r.screen)->confirmBtn());
         return waitFor(runtimeOf(r), [&] { return topOf<JQChargeAdvanceController>(r.m->stack) != nullptr; })
                    ? "验证码页打开"
                    : std::static_pointer_cast<JQChargeViewController>(r.screen)->errorMessage()->message();
       },
       {kJQChargeOrderUnknownText, kJQChargeOrderUnknownText, kJQChargeOrderUnknownText},
       {"验证码页打开", "验证码页打开", "验证码页打开"},
       {2, 2, 1}},

      {"withdrawal", "/withdraw",
       [&](Run& r) {
         if (!withACard(r)) return false;
         r.m->entry->presnterWithdrawInterfaceFormViewController(*r.m->host);
         if (!waitFor(runtimeOf(r), [&] { return (r.screen = topOf<JQWithdrawController>(r.m->stack)) != nullptr; }))
           return false;
         std::static_pointer_cast<JQWithdrawController>(r.screen)->amountTextfiled()->setText("100");
         return true;
       },
       [&](Run& r) { std::static_pointer_cast<JQWithdrawController>(r.screen)->confirmWithdraw(); },
       [&](Run& r) -> std::string {
         waitFor(runtimeOf(r), [&] {
           return alertTitle() == "订单提交成功" || alertTitle() == kJQWithdrawUnknownTitle;
         });
         if (alertTitle() == "订单提交成功") {
           kit::Alert::shown()->press("返回账户");
           return "订单提交成功";
         }
         return leftNotKnown(withoutClock(std::static_pointer_cast<JQWithdrawController>(r.screen)->errorMessage()->message()));
       },
       [&](Run& r) -> std::string {
         if (topOf<JQWithdrawController>(r.m->stack) == r.screen) {
           auto withdraw = std::static_pointer_cast<JQWithdrawController>(r.screen);
           withdraw->confirmWithdraw();
           waitFor(runtimeOf(r), [&] { return alertTitle() == "订单提交成功" || alertTitle() == kJQWithdrawUnknownTitle; });
           // Not in the bills and it may still arrive: the person waits the time said.
           if (alertTitle() == kJQWithdrawUnknownTitle) {
             kit::Alert::shown()->press(JQMoneyOutcome::kLookLater);
             runtimeOf(r).advance(kJQMayStillArrive);
             withdraw->confirmWithdraw();
             waitFor(runtimeOf(r), [&] { return alertTitle() == "订单提交成功"; });
           }
           if (alertTitle() == "订单提交成功") kit::Alert::shown()->press("返回账户");
         }
         // The bills asked again.
         std::optional<JQApiResponse> bills;
         JQWithdrawManager manager;
         manager.findWithdrawalBills([&](const JQApiResponse& reply) { bills = reply; });
         waitFor(runtimeOf(r), [&] { return bills.has_value(); });
         std::optional<std::vector<JQWithdrawalBill>> found = bills ? jqWithdrawalBillsOf(*bills) : std::nullopt;
         if (!found) return "账单未取到";
         return "账单中提现100.00元" + std::to_string(std::count_if(found->begin(), found->end(), [](const JQWithdrawalBill& b) {
                  return b.amountFen == 10000;
                })) + "笔";
       },
       {"订单提交成功", "提现结果未知：账单中暂未查到该笔提现，结果核实中，请勿重复提现；HH:mm后仍未查到可再次提现",
        "提现结果未知：账单中暂未查到该笔提现，结果核实中，请勿重复提现；HH:mm后仍未查到可再次提现"},
       {"账单中提现100.00元1笔", "账单中提现100.00元1笔", "账单中提现100.00元1笔"},
       {1, 1, 1}},

      {"buy", "/stock/buy",
       [&](Run& r) {
         Buyer buyer = buyerOnACheapStock(*r.partner, r.member);
         r.m = std::move(buyer.m);
         r.selling = std::move(buyer.selling);
         return r.m && r.selling;
       },
       [&](Run& r) { confirmBuy(*r.m, *r.selling->selector); },
       [&](Run& r) -> std::string {
         waitFor(runtimeOf(r), [&] { return r.m->stack->topScreen() == r.m->host || alertTitle() == kJQBuyUnknownTitle; });
         if (r.m->stack->topScreen() == r.m->host) return "买入已受理，回到账户";
         return leftNotKnown(withoutClock(toastText()));
       },
       [&](Run& r) -> std::string {
         if (r.m->stack->topScreen() == r.selling->selector) {
           runtimeOf(r).advance(2s);
           confirmBuy(*r.m, *r.selling->selector);
           waitFor(runtimeOf(r), [&] { return r.m->stack->topScreen() == r.m->host || alertTitle() == kJQBuyUnknownTitle; });
           // Not in the holdings and it may still arrive: the person waits the time said.
           if (alertTitle() == kJQBuyUnknownTitle) {
             kit::Alert::shown()->press(JQMoneyOutcome::kLookLater);
             runtimeOf(r).advance(kJQMayStillArrive);
             confirmBuy(*r.m, *r.selling->selector);
             waitFor(runtimeOf(r), [&] { return r.m->stack->topScreen() == r.m->host; });
           }
         }
         std::optional<nlohmann::json> held = heldOrders(runtimeOf(r));
         return held ? "持仓" + std::to_string(held->size()) + "笔" : "持仓未取到";
       },
       {"买入已受理，回到账户", "买入结果未知：持仓中暂未查到该笔买入，结果核实中，请勿重复买入；HH:mm后仍未查到可再次买入",
        "买入结果未知：持仓中暂未查到该笔买入，结果核实中，请勿重复买入；HH:mm后仍未查到可再次买入"},
       {"持仓1笔", "持仓1笔", "持仓1笔"},
       {1, 1, 1}},

      {"sale", "/mainOrder/%ld/sell",
       [&](Run& r) { return onAFilledOrder(r); },
       [&](Run& r) {
         std::static_pointer_cast<JQOrderDetailController>(r.screen)->clickSellOperate();
         if (kit::Alert::shown()) kit::Alert::shown()->press("确定");
       },
       [&](Run& r) -> std::string {
         waitFor(runtimeOf(r), [&] { return r.m->stack->topScreen() == r.m->host || alertTitle() == kJQSellUnknownTitle; });
         if (r.m->stack->topScreen() == r.m->host) return "卖出已受理，详情关闭";
         return leftNotKnown(toastText());
       },
       [&](Run& r) -> std::string {
         if (r.m->stack->topScreen() == r.screen) {
           std::static_pointer_cast<JQOrderDetailController>(r.screen)->clickSellOperate();
           if (kit::Alert::shown()) kit::Alert::shown()->press("确定");
           waitFor(runtimeOf(r), [&] { return r.m->stack->topScreen() == r.m->host; });
         }
         runtimeOf(r).advance(options.priceTick + 1s);
         std::optional<nlohmann::json> held = heldOrders(runtimeOf(r));
         if (!held) return "持仓未取到";
         return held->empty() || !(*held)[0].value("sellable", true) ? "订单已卖出" : "订单仍可卖出";
       },
       {"卖出已受理，详情关闭", "卖出结果未知：订单暂未显示本次卖出，结果核实中，请勿重复卖出",
        "卖出结果未知：订单暂未显示本次卖出，结果核实中，请勿重复卖出"},
       {"订单已卖出", "订单已卖出", "订单已卖出"},
       {1, 1, 1}},

      {"objection", "/objection",
       [&](Run& r) {
         if (!onAFilledOrder(r)) return false;
         auto objection = objectionScreen(r);
         if (!objection || !objection->objectionView() || objection->objectionView()->isFinished()) return false;
         objection->objectionView()->contentView()->setText("成交价与当时行情不符");
         r.screen = objection;
         return true;
       },
       [&](Run& r) {
         r.m->ui->window()->tap(*std::static_pointer_cast<JQObjectionController>(r.screen)->objectionView()->submitBtn());
       },
       [&](Run& r) -> std::string {
         waitFor(runtimeOf(r), [&] { return alertTitle() == "提示" || !toastText().empty(); });
         if (alertTitle() == "提示") {
           const std::string said = kit::Alert::shown()->message();
           kit::Alert::shown()->press("确定");
           return said;
         }
         return toastText();
       },
       [&](Run& r) -> std::string {
         // The order's detail opened again, and its buy's objection.
         if (!reopenDetail(r)) return "详情未打开";
         auto objection = objectionScreen(r);
         if (!objection || !objection->objectionView()) return "异议页未打开";
         if (objection->objectionView()->isFinished()) return "异议已提交，显示异议";
         objection->objectionView()->contentView()->setText("成交价与当时行情不符");
         r.m->ui->window()->tap(*objection->objectionView()->submitBtn());
         waitFor(runtimeOf(r), [&] { return alertTitle() == "提示"; });
         return "再次提交：" + (kit::Alert::shown() ? kit::Alert::shown()->message() : toastText());
       },
       {"异议提交成功", clockless(kJQObjectionNotYetText), clockless(kJQObjectionNotYetText)},
       {"异议已提交，显示异议", "异议已提交，显示异议", "再次提交：异议提交成功"},
       {1, 1, 1},
       // The form opened again before the held one lands tells it may still arrive;
       // submitted after it has: the kept one is looked up first and told submitted, and
       // no second goes.
       [&](Run& r, const std::function<void()>& release) -> std::string {
         if (!reopenDetail(r)) return "详情未打开";
         auto objection = objectionScreen(r);
         if (!objection || !objection->objectionView()) return "异议页未打开";
         if (objection->objectionView()->isFinished()) return "异议已显示";
         // The form says at once that the earlier submission may still arrive, until when.
         waitFor(runtimeOf(r), [&] { return !toastText().empty(); });
         const std::string opened = toastText();
         if (kit::Toast::shown()) kit::Toast::shown()->hide();
         release();
         runtimeOf(r).advance(1s);
         objection->objectionView()->contentView()->setText("成交价与当时行情不符");
         r.m->ui->window()->tap(*objection->objectionView()->submitBtn());
         waitFor(runtimeOf(r), [&] { return alertTitle() == "提示" || !toastText().empty(); });
         const std::string said = alertTitle() == "提示" ? kit::Alert::shown()->message() : toastText();
         if (kit::Alert::shown()) kit::Alert::shown()->press("确定");
         // Requests the partner received (taken or refused), the held one among them.
         return opened + "；" + said + "，提交" + std::to_string(countLogged("POST /objection 200", "")) + "次";
       },
       clockless(kJQObjectionNotYetText) + "；异议提交成功，提交1次", "异议已提交，显示异议", 1},

      {"feedback", "/feedback",
       [&](Run& r) {
         auto wireframe = std::make_shared<JQAdviceWireframe>();
         wireframe->presentAdviceInterfaceFormViewController(*r.m->host);
         r.keep = wireframe;
         if (!waitFor(runtimeOf(r), [&] { return (r.screen = topOf<JQAdviceController>(r.m->stack)) != nullptr; }))
           return false;
         std::static_pointer_cast<JQAdviceController>(r.screen)->content()->setText("希望增加港股行情");
         return true;
       },
       [&](Run& r) { std::static_pointer_cast<JQAdviceController>(r.screen)->submitUserAdvice(); },
       [&](Run& r) -> std::string {
         waitFor(runtimeOf(r), [&] { return kit::Alert::shown() != nullptr; });
         if (!kit::Alert::shown()) return "";
         const std::string said = kit::Alert::shown()->message();
         kit::Alert::shown()->press("确定");
         runtimeOf(r).advance(1s);
         return said;
       },
       [&](Run& r) -> std::string {
         if (r.m->stack->topScreen() != r.screen) return "反馈页已关闭";
         auto advice = std::static_pointer_cast<JQAdviceController>(r.screen);
         if (advice->content()->text().empty()) return "反馈内容已丢失";
         advice->submitUserAdvice();
         waitFor(runtimeOf(r), [&] { return kit::Alert::shown() != nullptr; });
         return "再次提交：" + (kit::Alert::shown() ? kit::Alert::shown()->message() : std::string());
       },
       {clockless(kJQFeedbackUnknownText), clockless(kJQFeedbackUnknownText), clockless(kJQFeedbackUnknownText)},
       {"再次提交：感谢您的意见反馈", "再次提交：感谢您的意见反馈", "再次提交：感谢您的意见反馈"},
       {2, 2, 1}},

      {"avatar", "/avatar",
       [&](Run& r) {
         auto wireframe = std::make_shared<JQUserDetailWireframe>();
         wireframe->presentUserDetailViewFromViewController(*r.m->host);
         r.keep = wireframe;
         return waitFor(runtimeOf(r),
                        [&] { return (r.screen = topOf<JQUserDetailController>(r.m->stack)) != nullptr; });
       },
       [&](Run& r) {
         std::static_pointer_cast<JQUserDetailController>(r.screen)->pictureChosen(
             kit::Image::solid({64, 64}, kit::Color::rgb(200, 40, 40)));
       },
       [&](Run& r) -> std::string {
         // The profile is asked again after a lost answer; the screen shows its avatar.
         waitFor(runtimeOf(r), [&] { return loggedAfter("POST /avatar", "GET /user/profile 200"); });
         std::string toast;
         waitFor(runtimeOf(r), [&] {
           toast = toastText();
           auto user = JQUser::currentUser();
           return !toast.empty() || (user && !user->avatar.empty());
         });
         pass(r);
         auto user = JQUser::currentUser();
         return user && !user->avatar.empty() ? "头像：新图片" : "头像：原来的，" + toast;
       },
       [&](Run& r) -> std::string {
         std::optional<JQApiResponse> profile;
         JQSessionManager::sharedInstance().refreshUserProfile([&](const JQApiResponse& reply) { profile = reply; });
         waitFor(runtimeOf(r), [&] { return profile.has_value(); });
         std::optional<nlohmann::json> user = profile ? JQSession::profileOf(profile->response) : std::nullopt;
         if (!user) return "资料未取到";
         return user->value("avatar", nlohmann::json()).is_string() &&
                        !user->value("avatar", nlohmann::json()).get<std::string>().empty()
                    ? "资料中是新头像"
                    : "资料中没有头像";
       },
       {"头像：新图片", "头像：原来的，" + clockless(kJQAvatarNotYetText), "头像：原来的，" + clockless(kJQAvatarNotYetText)},
       {"资料中是新头像", "资料中是新头像", "资料中没有头像"},
       {1, 1, 0},
       // The user detail opened again: the kept upload is looked up; another picture is
       // not sent while the earlier may still arrive, and the time is told.
       [&](Run& r, const std::function<void()>& release) -> std::string {
         auto wireframe = std::make_shared<JQUserDetailWireframe>();
         wireframe->presentUserDetailViewFromViewController(*r.m->host);
         r.keep = wireframe;
         std::shared_ptr<JQUserDetailController> detail;
         waitFor(runtimeOf(r), [&] { return (detail = topOf<JQUserDetailController>(r.m->stack)) && !toastText().empty(); });
         if (!detail) return "资料页未打开";
         const std::string opened = toastText();
         kit::Toast::shown()->hide();
         detail->pictureChosen(kit::Image::solid({64, 64}, kit::Color::rgb(40, 40, 200)));
         waitFor(runtimeOf(r), [&] { return !toastText().empty(); });
         const std::string said = opened + "；" + toastText();
         release();
         return said;
       },
       clockless(kJQAvatarNotYetText) + "；" + clockless(kJQAvatarEarlierStillArrivingText), "资料中是新头像", 1},
  };

  int32_t member = 9000;
  for (const Row& row : rows) {
    for (Way way : {Lost, Late, Never, Restart}) {
      if (way == Restart && !row.afterRestart) continue;
      SCOPED_TRACE(std::string(row.request) + ", " + kWays[way]);
      std::filesystem::remove(outage);
      std::filesystem::remove(sim::lostReplyFile(outage.string()));
      {
        std::lock_guard lock(logMutex);
        log.clear();
      }
      sim::PartnerSimulator partner(options);
      partner.onLog = [&](const std::string& line) {
        std::lock_guard lock(logMutex);
        log.push_back(line);
      };
      ASSERT_TRUE(partner.start(0)) << partner.lastError();
      // Lost replies the module-wide callbacks (the module's toast) hear: none, since each
      // of these screens tells the outcome itself ("异议提交成功" is never joined by
      // "服务暂时不可用"). Declared before the run, whose end shuts the client down.
      std::vector<std::string> heardLost;
      auto listenForLost = [&] {
        JQApi::registerGlobalApiCallback([&](const JQApiResponse& response) {
          if (!response.replyLost()) return;
          std::lock_guard lock(logMutex);
          heardLost.push_back(response.message);
        });
      };
      Run r;
      r.member = ++member;
      // The rows that buy sign in on their own; the partner is theirs to ask.
      const bool buys = std::string(row.request) == "buy" || std::string(row.request) == "sale" ||
                        std::string(row.request) == "objection";
      r.partner = &partner;
      if (!buys) {
        r.m = signIn(partner, r.member);
        ASSERT_TRUE(r.m);
      }
      ASSERT_TRUE(row.ready(r)) << "the screen is ready";
      listenForLost();

      // The request and what the partner makes of it.
      std::string method = std::string(row.path) == "/member/nickName/modification" ? "PUT "
                           : std::string(row.path) == "/mainOrder/%ld/sell"          ? "PUT "
                                                                                     : "POST ";
      const std::string start = method + (std::string(row.path) == "/mainOrder/%ld/sell" ? "/mainOrder/" : row.path);
      const std::string taken = std::string(row.path) == "/mainOrder/%ld/sell" ? "/sell 200 success" : " 200 success";
      auto carriedOut = [&] {
        std::lock_guard lock(logMutex);
        return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const std::string& line) {
          // The path exactly ("/charge/advance" is not "/charge"), then its status.
          return line.starts_with(start) && line.find(taken) != std::string::npos &&
                 (start.ends_with("/") || line.compare(start.size(), taken.size(), taken) == 0);
        }));
      };
      if (way == Lost) {
        std::ofstream(sim::lostReplyFile(outage.string())) << row.path << "\n";
      } else {
        partner.holdNextRequestOf(row.path);
      }
      row.send(r);
      const std::string told = withoutClock(row.told(r));
      EXPECT_EQ(told, row.tells[way == Restart ? Late : way]) << "told";
      EXPECT_EQ(told.find("失败"), std::string::npos) << "never 失败 for what may be done";
      std::filesystem::remove(sim::lostReplyFile(outage.string()));
      if (way == Late) {
        EXPECT_EQ(partner.releaseHeld(), 1u);
        runtimeOf(r).advance(1s);
      }
      if (way == Restart) {
        // Closed and opened again on the same home folder: nothing of the run is left but
        // the module's files; the held request stays held on its way.
        if (kit::Alert::shown()) kit::Alert::shown()->dismiss(kit::Alert::shown()->cancelButtonIndex());
        r.screen.reset();
        r.details.reset();
        r.m.reset();
        r.m = signIn(partner, r.member);
        ASSERT_TRUE(r.m);
        listenForLost();
        bool released = false;
        const std::string said = withoutClock(row.afterRestart(r, [&] {
          released = true;
          EXPECT_EQ(partner.releaseHeld(), 1u);
          runtimeOf(r).advance(1s);
        }));
        EXPECT_TRUE(released);
        EXPECT_EQ(said, row.restartTells) << "told after the restart";
        EXPECT_EQ(said.find("失败"), std::string::npos) << "never 失败 for what may be done";
      }
      EXPECT_LE(carriedOut(), 1) << "once at most before it is asked again";
      const std::string shown = row.again(r);
      EXPECT_EQ(shown, way == Restart ? row.restartShows : row.shows[way]) << "shown once asked again";
      runtimeOf(r).advance(2s);
      EXPECT_EQ(carriedOut(), way == Restart ? row.restartCarriedOut : row.carriedOut[way]) << "carried out";
      {
        std::lock_guard lock(logMutex);
        EXPECT_TRUE(heardLost.empty()) << "a lost reply told module-wide: " << heardLost.front();
      }
      if (kit::Alert::shown()) kit::Alert::shown()->dismiss(kit::Alert::shown()->cancelButtonIndex());
      if (HasFailure()) {
        std::lock_guard lock(logMutex);
        std::string lines;
        for (const std::string& line : log) lines += line + "\n";
        ADD_FAILURE() << "the partner's log:\n" << lines;
        return;
      }
    }
  }
}

// A name held up on its way, the application closed and opened again: the prompt says
// the name may still arrive, until when. Once it has landed, another name confirmed is
// sent once, as a first change is, and the prompt closes saying which name is set.
TEST_F(PartnerLostWritesEndToEnd, ANameConfirmedAfterAnEarlierLandedIsSentOnceAndTold) {
  std::mutex logMutex;
  std::vector<std::string> log;
  auto setNames = [&] {
    std::lock_guard lock(logMutex);
    return std::count_if(log.begin(), log.end(), [](const std::string& line) {
      return line.starts_with("PUT /member/nickName/modification 200 success");
    });
  };
  auto profileLookUps = [&] {
    std::lock_guard lock(logMutex);
    return std::count_if(log.begin(), log.end(),
                         [](const std::string& line) { return line.starts_with("GET /user/profile "); });
  };
  auto clockless = [](const std::string& line) {
    return std::regex_replace(line, std::regex("[0-9]{2}:[0-9]{2}"), "HH:mm");
  };
  std::string notYet = kJQNickNameNotYetText;
  notYet.replace(notYet.find("%s"), 2, "HH:mm");
  sim::PartnerSimulator partner(options);
  partner.onLog = [&](const std::string& line) {
    std::lock_guard lock(logMutex);
    log.push_back(line);
  };
  ASSERT_TRUE(partner.start(0)) << partner.lastError();
  const int32_t member = 9801;
  auto m = signIn(partner, member);
  ASSERT_TRUE(m);
  auto prompted = [&]() -> std::shared_ptr<JQTradeViewController> {
    auto tab = std::make_shared<JQTradeViewController>();
    JQTradeWireframe().configureDependenciesForViewController(tab);
    m->stack->push(tab, false);
    return waitFor(*m->runtime, [&] { return tab->setNickNameView() != nullptr; }) ? tab : nullptr;
  };
  auto confirm = [&](JQTradeViewController& tab, const std::string& name) {
    ASSERT_TRUE(tab.setNickNameView()) << "the prompt closed before " << name << " was confirmed";
    tab.setNickNameView()->nickName()->setText(name);
    tab.setNickNameView()->okAction();
    waitFor(*m->runtime, [&] { return !tab.wait(); });
  };

  auto tab = prompted();
  ASSERT_TRUE(tab);
  partner.holdNextRequestOf("/member/nickName/modification");
  confirm(*tab, "股海行舟");
  ASSERT_TRUE(tab->setNickNameView());
  EXPECT_EQ(clockless(tab->setNickNameView()->errorMessage()->text()), notYet);

  // Closed and opened again; the held name stays on its way.
  tab.reset();
  m.reset();
  m = signIn(partner, member);
  ASSERT_TRUE(m);
  const auto lookUpsBefore = profileLookUps();
  tab = prompted();
  ASSERT_TRUE(tab);
  EXPECT_FALSE(tab->setNickNameView()->errorMessage()->isHidden());
  EXPECT_EQ(clockless(tab->setNickNameView()->errorMessage()->text()), notYet) << "told at once as the prompt opens";
  EXPECT_EQ(tab->setNickNameView()->nickName()->text(), "股海行舟") << "the name on its way";

  // The prompt's own look-up, sent as it opened, is served before the earlier name lands
  // (it finds the name not there yet); else it would close the prompt on the name landed.
  ASSERT_TRUE(waitFor(*m->runtime, [&] { return profileLookUps() > lookUpsBefore; }));
  EXPECT_EQ(partner.releaseHeld(), 1u);
  m->runtime->advance(1s);
  EXPECT_EQ(setNames(), 1);
  confirm(*tab, "另一个昵称");
  EXPECT_FALSE(tab->setNickNameView()) << "the new name is set: the prompt closes";
  EXPECT_EQ(kit::Toast::shown() ? kit::Toast::shown()->text() : std::string(), jqNickNameSetText("另一个昵称"));
  EXPECT_EQ(setNames(), 2) << "the new name sent once";
  ASSERT_TRUE(JQUser::currentUser());
  EXPECT_EQ(JQUser::currentUser()->nickName, "另一个昵称");
  std::optional<JQApiResponse> profile;
  JQSessionManager::sharedInstance().refreshUserProfile([&](const JQApiResponse& reply) { profile = reply; });
  ASSERT_TRUE(waitFor(*m->runtime, [&] { return profile.has_value(); }));
  const auto held = JQSession::profileOf(profile->response);
  ASSERT_TRUE(held);
  EXPECT_EQ(held->value("nickName", ""), "另一个昵称");
}

}  // namespace
}  // namespace stock
