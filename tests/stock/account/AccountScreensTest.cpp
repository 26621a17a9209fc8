// The account screens against the scripted partner API: the profile and where its
// entries lead, feedback that stays after a failure, the bills' paging and type menu,
// the message centre's dates, and the trading records' last page.
#include "kit/core/Defaults.h"
#include "kit/device/DeviceServices.h"
#include "kit/device/ImagePicker.h"
#include "kit/testing/Driver.h"
#include "kit/ui/Alert.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/RefreshControl.h"
#include "kit/ui/TextSize.h"
#include "kit/ui/Toast.h"
#include "kit/ui/Window.h"
#include "stock/views/JQMoneyOutcome.h"
#include "stock/account/JQAccountLists.h"
#include "stock/funds/JQWithdraw.h"
#include "stock/account/JQUserAccount.h"
#include "stock/facade/JQSdkFacade.h"
#include "stock/foundation/JQApi.h"
#include "stock/foundation/JQSession.h"
#include "stock/funds/JQCharge.h"
#include "stock/screen/JQNavigationController.h"
#include "stock/trade/JQOrderDetail.h"

#include "stock/views/JQViewUtils.h"

#include "../support/AccountUiFixture.h"

namespace stock {
namespace {

using nlohmann::json;
using testing::ScriptedTransport;

json asBill(int id, const char* year, const char* month, int command = 1) {
  return {{"fundOrderId", id}, {"fundCommand", command}, {"fundCommandName", "充值"}, {"amount", 10.5},
          {"orderYear", year}, {"orderMonth", month},     {"orderTime", "03-02 10:00"}, {"status", 1},
          {"statusName", "成功"}};
}

kit::HttpResponse asPage(json items, int index, int totalPage) {
  return ScriptedTransport::ok(
      {{"items", std::move(items)},
       {"pager", {{"pageIndex", index}, {"pageSize", 10}, {"totalPage", totalPage}, {"totalCount", totalPage * 10}}}});
}

class AccountScreensTest : public testing::AccountUiTest {
protected:
  std::vector<json> asked(const std::string& path) {
    std::vector<json> out;
    for (const auto& r : transport->requests("GET", path)) out.push_back(r.data);
    return out;
  }
};

TEST_F(AccountScreensTest, TheProfileShowsTheUserAndLeadsToEveryScreen) {
  auto screen = openProfile();
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->userName()->text(), "老王");
  EXPECT_EQ(screen->totalAmount()->text(), "10000.00");
  EXPECT_FALSE(screen->scroller()->refreshHeader()->isRefreshing());
  EXPECT_EQ(transport->count("GET", "/user/profile"), 1u);
  // A profile update of the session shows again.
  kit::Runtime::current().notifications().post(JQNoti_User_Updated);
  settle();
  EXPECT_EQ(transport->count("GET", "/user/profile"), 2u);

  screen->viewMessageAction();
  settle();
  EXPECT_TRUE(top<JQMessageCenterViewController>());
  stack->popToRoot(false);
  stack->push(screen, false);
  // "充值" (its action is withdrawMoney, which opens the charge) binds a card first
  // (none is bound), and so does "提现".
  screen->withdrawMoney();
  settle();
  EXPECT_TRUE(top<JQBindBankCardController>());
}

TEST_F(AccountScreensTest, UserDetailMasksTheNumbers) {
  auto detail = openFromProfile<JQUserDetailController>(&JQUserProfileController::showUserDetail);
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->moblie()->text(), "138****8000");
  EXPECT_EQ(detail->idCard()->text(), "1****************1");
  detail->setUserIcon();
  ASSERT_TRUE(detail->userSheet());
  EXPECT_EQ(detail->userSheet()->buttonTitle(0), "拍照");
  // The avatar sheet's translucent black look.
  EXPECT_TRUE(detail->userSheet()->isBlackStyle());
  ASSERT_TRUE(detail->userSheet()->press("取消"));
  // The card is bound and changed through charge and withdrawal, not from here.
  EXPECT_TRUE(top<JQUserDetailController>());
  kit::Driver driver;
  driver.layout();
  EXPECT_FALSE(driver.findText("设置银行卡"));
}

TEST_F(AccountScreensTest, AnAlbumPictureGoesUpAsJpegInBase64Lines) {
  kit::DeviceServices device;
  auto screen = openProfile();
  ASSERT_TRUE(screen);
  screen->showUserDetail();
  settle();
  auto detail = top<JQUserDetailController>();
  ASSERT_TRUE(detail);
  transport->on("POST", "/avatar", [&](const testing::RecordedRequest&) -> std::optional<kit::HttpResponse> {
    // As the service: the stored picture is in the profile from now on.
    json updated = profile;
    updated["avatar"] = "http://127.0.0.1/avatars/1.jpg";
    transport->answer("GET", "/user/profile", ScriptedTransport::ok({{"user", updated}}));
    return ScriptedTransport::ok({{"avatar", "http://127.0.0.1/avatars/1.jpg"}});
  });
  detail->setUserIcon();
  ASSERT_TRUE(detail->userSheet()->press("从相机选择"));
  settle();
  ASSERT_TRUE(device.imagePicker().supply(kit::Image::solid({300, 300}, kit::Color::rgb(20, 60, 140))));
  settle();
  auto sent = transport->requests("POST", "/avatar");
  ASSERT_EQ(sent.size(), 1u);
  const std::string lines = sent[0].data["avatarData"];
  EXPECT_EQ(lines.substr(64, 2), "\r\n");
  std::string joined = lines;
  std::erase(joined, '\r');
  std::erase(joined, '\n');
  const std::string jpeg = testing::base64Decode(joined);
  ASSERT_GT(jpeg.size(), 4u);
  EXPECT_EQ(static_cast<unsigned char>(jpeg[0]), 0xFF);
  EXPECT_EQ(static_cast<unsigned char>(jpeg[1]), 0xD8);
  // The new address reaches later readers, and the profile is asked for again.
  EXPECT_EQ(JQUser::currentUser()->avatar, "http://127.0.0.1/avatars/1.jpg");
  EXPECT_GE(transport->count("GET", "/user/profile"), 2u);

  // A refused upload leaves the new picture shown; the stored avatar stays as it was.
  transport->on("POST", "/avatar", [](const testing::RecordedRequest&) -> std::optional<kit::HttpResponse> {
    return ScriptedTransport::failure("AVATAR_INVALID", "头像格式不正确");
  });
  detail->setUserIcon();
  ASSERT_TRUE(detail->userSheet()->press("从相机选择"));
  settle();
  ASSERT_TRUE(device.imagePicker().supply(kit::Image::solid({300, 300}, kit::Color::rgb(200, 30, 30))));
  settle();
  EXPECT_EQ(transport->count("POST", "/avatar"), 2u);
  EXPECT_EQ(detail->avatarImage()->image().name, "avatar") << "the picture chosen";
  EXPECT_EQ(JQUser::currentUser()->avatar, "http://127.0.0.1/avatars/1.jpg");
}

// The upload's answer is stored and announced also when the detail has gone before it came.
TEST_F(AccountScreensTest, AnAvatarAnsweredAfterTheDetailHasGoneStillReachesTheUser) {
  auto detail = openFromProfile<JQUserDetailController>(&JQUserProfileController::showUserDetail);
  ASSERT_TRUE(detail);
  transport->on("POST", "/avatar", [&](const testing::RecordedRequest&) -> std::optional<kit::HttpResponse> {
    json updated = profile;
    updated["avatar"] = "http://127.0.0.1/avatars/2.jpg";
    transport->answer("GET", "/user/profile", ScriptedTransport::ok({{"user", updated}}));
    return ScriptedTransport::ok({{"avatar", "http://127.0.0.1/avatars/2.jpg"}});
  });
  const size_t asked = transport->count("GET", "/user/profile");
  int shouldUpdate = 0;
  auto observer = kit::Runtime::current().notifications().addObserver(
      JQNoti_User_Should_Be_Updated, nullptr, [&](const kit::Notification&) { ++shouldUpdate; });
  detail->pictureChosen(kit::Image::solid({64, 64}, kit::Color::rgb(20, 60, 140)));
  stack->pop(false);
  detail.reset();
  settle();
  kit::Runtime::current().notifications().removeObserver(observer);
  EXPECT_EQ(transport->count("POST", "/avatar"), 1u);
  EXPECT_EQ(JQUser::currentUser()->avatar, "http://127.0.0.1/avatars/2.jpg");
  EXPECT_EQ(shouldUpdate, 1);
  EXPECT_GT(transport->count("GET", "/user/profile"), asked);
}

// Each money button opens what it says: the profile's two actions lead crosswise, so
// "充值" is wired to the one that opens the charge; the assets screen has them straight.
TEST_F(AccountScreensTest, TheMoneyButtonsOpenWhatTheySay) {
  profile["bankCardBinded"] = true;
  profile["bankCard"] = {{"cardId", 7},         {"cardNo", "6222021234560123"}, {"bankName", "中国工商银行"},
                         {"bankCode", "ICBC"}, {"mobile", "13912345678"}};
  context->session().loginWithToken("partner-token", profile);
  transport->answer("GET", "/user/profile", ScriptedTransport::ok({{"user", profile}}));
  struct Case {
    bool fromAssets;
    const char* button;
    bool opensCharge;
  };
  for (const Case& c : {Case{false, "充值", true}, Case{false, "提现", false}, Case{true, "充值", true},
                        Case{true, "提现", false}}) {
    SCOPED_TRACE(std::string(c.fromAssets ? "assets " : "profile ") + c.button);
    if (stack->presentedScreen()) stack->dismiss(false);
    stack->popToRoot(false);
    auto screen = openProfile();
    ASSERT_TRUE(screen);
    if (c.fromAssets) {
      screen->showUserAccountDetail();
      settle();
      ASSERT_TRUE(top<JQUserAssetController>());
    }
    kit::Driver driver;
    driver.layout();
    ASSERT_TRUE(driver.tapText(c.button));
    settle();
    EXPECT_EQ(top<JQChargeViewController>() != nullptr, c.opensCharge);
    EXPECT_EQ(top<JQWithdrawController>() != nullptr, !c.opensCharge);
  }
}

// An empty submission stays on the screen; a sent one, refused or thanked, leaves once
// its alert is confirmed.
TEST_F(AccountScreensTest, FeedbackLeavesOnceASentOnesAlertIsConfirmed) {
  auto screen = openProfile();
  ASSERT_TRUE(screen);
  auto openAdvice = [&] {
    screen->feedbackOfAdvice();
    settle();
    return top<JQAdviceController>();
  };
  auto advice = openAdvice();
  ASSERT_TRUE(advice);
  EXPECT_EQ(advice->phoneNum()->text(), "13800138000");
  advice->submitUserAdvice();
  settle();
  ASSERT_TRUE(kit::Alert::shown());
  EXPECT_EQ(kit::Alert::shown()->message(), "请输入您需要反馈的内容");
  kit::Alert::shown()->press("确定");
  settle();
  EXPECT_EQ(transport->count("POST", "/feedback"), 0u);
  EXPECT_EQ(top<JQAdviceController>(), advice);

  transport->answer("POST", "/feedback", ScriptedTransport::failure("SYSTEM_BUSY", "系统繁忙"));
  advice->content()->setText("行情刷新慢");
  advice->submitUserAdvice();
  settle();
  ASSERT_TRUE(kit::Alert::shown());
  EXPECT_EQ(kit::Alert::shown()->message(), "系统繁忙");
  kit::Alert::shown()->press("确定");
  settle();
  EXPECT_EQ(top<JQUserProfileController>(), screen);

  advice = openAdvice();
  ASSERT_TRUE(advice);
  transport->answer("POST", "/feedback", ScriptedTransport::ok());
  advice->content()->setText("  ");
  advice->submitUserAdvice();
  settle();
  EXPECT_EQ(transport->requests("POST", "/feedback").back().data,
            (json{{"mobile", "13800138000"}, {"content", "  "}}));
  EXPECT_EQ(kit::Alert::shown()->message(), "感谢您的意见反馈");
  kit::Alert::shown()->press("确定");
  settle();
  EXPECT_EQ(top<JQUserProfileController>(), screen);

  // No answer: the screen stays, told until when the one sent may still arrive.
  advice = openAdvice();
  ASSERT_TRUE(advice);
  transport->answer("POST", "/feedback", ScriptedTransport::timedOut());
  advice->content()->setText("行情刷新慢");
  const kit::TimePoint sentAt = runtime.now();
  advice->submitUserAdvice();
  settle();
  ASSERT_TRUE(kit::Alert::shown());
  EXPECT_EQ(kit::Alert::shown()->message(), jqOutcomeTextAt(kJQFeedbackUnknownText, jqMayStillArriveUntil(sentAt)));
  kit::Alert::shown()->press("确定");
  settle();
  EXPECT_EQ(top<JQAdviceController>(), advice);
}

TEST_F(AccountScreensTest, BillsPageOnlyOnSuccessAndKeepTheirType) {
  auto screen = openProfile();
  ASSERT_TRUE(screen);
  int failing = 0;
  transport->on("GET", "/fund/trade/orders", [&](const testing::RecordedRequest& r) -> std::optional<kit::HttpResponse> {
    if (failing > 0) {
      --failing;
      return ScriptedTransport::failure("SYSTEM_BUSY", "系统繁忙");
    }
    const int index = r.data.value("pageIndex", 0);
    return asPage(json::array({asBill(index * 10, index == 2 ? "2025" : "2026", "3")}), index, 2);
  });
  screen->checkAccountRecords();
  settle();
  auto bills = top<JQAccountHistoryController>();
  ASSERT_TRUE(bills);
  EXPECT_EQ(asked("/fund/trade/orders"), (std::vector<json>{{{"pageIndex", 1}}}));
  failing = 1;
  bills->loadMore();
  settle();
  bills->loadMore();
  settle();
  bills->loadMore();  // the last page has come: nothing is asked
  settle();
  EXPECT_EQ(asked("/fund/trade/orders"),
            (std::vector<json>{{{"pageIndex", 1}}, {{"pageIndex", 2}}, {{"pageIndex", 2}}}));
  ASSERT_EQ(bills->listData().months().size(), 2u);  // March of two years
  EXPECT_EQ(bills->titleForHeader(*bills->tableView(), 0), "3月");
  EXPECT_EQ(bills->titleForHeader(*bills->tableView(), 1), "2025年3月");
  EXPECT_EQ(bills->tableView()->loadMoreFooter()->state(), kit::LoadMoreFooter::State::NoMoreData);
  // A bill opens nothing: its row takes no selection.
  EXPECT_FALSE(bills->tableView()->selectsRow({0, 0}));

  // The title menu is 80 points wide and, made before the screen has a bar to measure,
  // 64 high; the bar fits it to its own 44-point row, so it reaches nothing below the bar.
  // Every type's name fits beside its arrow.
  EXPECT_EQ(bills->menu()->frame().width(), 80);
  EXPECT_EQ(bills->menu()->frame().height(), 44);
  if (auto bar = bills->menu()->superview()) { EXPECT_LE(bills->menu()->frame().maxY(), bar->bounds().height()); }
  kit::Button& title = *bills->menu()->titleButton();
  for (const std::string& type : JQAccountHistoryController::titleArr())
    EXPECT_LE(kit::textWidth(type, title.titleLabel()->font()), 80 - title.contentInsets().right) << type;
  EXPECT_GE(title.contentInsets().right, 14) << "the title keeps clear of the arrow";
  title.layoutIfNeeded();
  EXPECT_GE(title.titleLabel()->frame().width(), kit::textWidth("账单", title.titleLabel()->font()));

  // "提现" asks for its type; a pull-down keeps it.
  bills->menu()->toggle();
  ASSERT_TRUE(bills->menu()->isOpen());
  bills->chooseBillType(2);
  settle();
  bills->refresh();
  settle();
  auto all = asked("/fund/trade/orders");
  EXPECT_EQ(all[all.size() - 2], (json{{"pageIndex", 1}, {"billType", 2}}));
  EXPECT_EQ(all.back(), (json{{"pageIndex", 1}, {"billType", 2}}));
}

// A second opening shows the bills of the first until its own first page comes and
// replaces them; a member signed in meanwhile never sees another member's bills.
TEST_F(AccountScreensTest, AReopenedBillsListShowsTheLastBillsToTheirMemberOnly) {
  bool held = false;
  transport->on("GET", "/fund/trade/orders", [&](const testing::RecordedRequest&) -> std::optional<kit::HttpResponse> {
    if (held) return std::nullopt;
    return asPage(json::array({asBill(1, "2026", "3")}), 1, 1);
  });
  auto screen = openProfile();
  ASSERT_TRUE(screen);
  auto reopen = [&] {
    stack->popTo(*screen, false);
    settle();
    screen->checkAccountRecords();
    settle();
    return top<JQAccountHistoryController>();
  };
  auto shown = [](JQAccountHistoryController& bills) {
    std::vector<std::string> out;
    for (int s = 0; s < bills.numberOfSections(*bills.tableView()); ++s)
      for (int r = 0; r < bills.numberOfRows(*bills.tableView(), s); ++r)
        out.push_back(bills.titleForHeader(*bills.tableView(), s));
    return out;
  };
  auto first = reopen();
  ASSERT_TRUE(first);
  EXPECT_EQ(shown(*first), std::vector<std::string>{"3月"});

  held = true;
  auto second = reopen();
  ASSERT_TRUE(second);
  ASSERT_NE(second, first);
  EXPECT_EQ(shown(*second), std::vector<std::string>{"3月"}) << "the last bills, while page 1 is under way";
  ASSERT_TRUE(transport->replyPending("GET", "/fund/trade/orders",
                                      asPage(json::array({asBill(2, "2026", "4"), asBill(3, "2026", "4")}), 1, 1)));
  settle();
  EXPECT_EQ(shown(*second), (std::vector<std::string>{"4月", "4月"})) << "page 1 replaces them";

  // Another member signs in: the kept bills are not shown, and not kept for later either.
  json other = profile;
  other["memberId"] = 1002;
  context->session().loginWithToken("other-token", other);
  auto third = reopen();
  ASSERT_TRUE(third);
  EXPECT_EQ(shown(*third), std::vector<std::string>{});
  context->session().loginWithToken("partner-token", profile);
  auto fourth = reopen();
  ASSERT_TRUE(fourth);
  EXPECT_EQ(shown(*fourth), std::vector<std::string>{});
}

// The assets refresh stores the answer's token with the profile (a new token signs the
// member in again, with its notice); the profile screen's own refresh keeps the token.
TEST_F(AccountScreensTest, TheAssetsRefreshStoresTheAnswersToken) {
  struct Case {
    const char* screen;
    std::optional<std::string> answered;
    std::string stored;
    int notices;
  };
  const Case cases[] = {
      {"assets", "fresh-token", "fresh-token", 1},
      {"assets", std::nullopt, "partner-token", 0},
      {"profile", "fresh-token", "partner-token", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.screen) + " " + c.answered.value_or("-"));
    context->session().loginWithToken("partner-token", profile);
    json answer{{"user", profile}};
    answer["user"]["totalAssets"] = "20000.00";
    if (c.answered) answer["token"] = *c.answered;
    transport->answer("GET", "/user/profile", ScriptedTransport::ok(answer));
    int notices = 0;
    auto observer = kit::Runtime::current().notifications().addObserver(
        JQNoti_User_Login, nullptr, [&](const kit::Notification&) { ++notices; });
    stack->popToRoot(false);
    auto screen = openProfile();
    ASSERT_TRUE(screen);
    if (std::string(c.screen) == "assets") {
      screen->showUserAccountDetail();
      settle();
      auto assets = top<JQUserAssetController>();
      ASSERT_TRUE(assets);
      EXPECT_EQ(assets->figures()[0].first->text(), "20000.");
    }
    kit::Runtime::current().notifications().removeObserver(observer);
    EXPECT_EQ(JQSession::sharedInstance().currentToken(), c.stored);
    EXPECT_EQ(notices, c.notices);
  }
}

TEST_F(AccountScreensTest, AChoiceDuringALoadRunsWhenItEnds) {
  auto screen = openProfile();
  ASSERT_TRUE(screen);
  screen->checkAccountRecords();  // page 1 stays pending
  settle();
  auto bills = top<JQAccountHistoryController>();
  ASSERT_TRUE(bills);
  bills->chooseBillType(1);
  settle();
  EXPECT_EQ(transport->count("GET", "/fund/trade/orders"), 1u);
  transport->replyPending("GET", "/fund/trade/orders", asPage(json::array({asBill(1, "2026", "3")}), 1, 1));
  transport->answer("GET", "/fund/trade/orders", asPage(json::array({asBill(2, "2026", "3")}), 1, 1));
  settle();
  auto all = asked("/fund/trade/orders");
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[1], (json{{"pageIndex", 1}, {"billType", 1}}));
  EXPECT_FALSE(bills->tableView()->refreshHeader()->isRefreshing());
}

TEST_F(AccountScreensTest, MessagesGroupByDateAcrossPages) {
  auto message = [](int id, const char* date) {
    return json{{"id", id}, {"title", "充值成功"}, {"summary", "您已成功充值"}, {"publishDate", date}, {"publishTime", "10:00"}};
  };
  transport->on("GET", "/message/list", [&](const testing::RecordedRequest& r) -> std::optional<kit::HttpResponse> {
    const int index = r.data.value("pageIndex", 0);
    if (index == 1) return asPage(json::array({message(1, "2026-03-02"), message(2, "2026-03-01")}), 1, 2);
    return asPage(json::array({message(3, "2026-03-01"), message(4, "2026-02-28")}), 2, 2);
  });
  auto messages = openFromProfile<JQMessageCenterViewController>(&JQUserProfileController::viewMessageAction);
  ASSERT_TRUE(messages);
  messages->loadMore();
  settle();
  EXPECT_EQ(messages->messageVO().messageDates(), (std::vector<std::string>{"2026-03-02", "2026-03-01", "2026-02-28"}));
  EXPECT_EQ(messages->numberOfRows(*messages->tableView(), 1), 2);
  // The second page's message of a date already shown joins the end of its section.
  const JQMessageCenterVO& vo = messages->messageVO();
  EXPECT_EQ(vo.messageAtRow(1, 1).id, 3);
  EXPECT_EQ(vo.messageCountOfDate("2026-03-01"), 2);
  EXPECT_FALSE(vo.messageDateAt(3));
  EXPECT_EQ(vo.messageAtRow(0, 3).id, 0) << "past the last section: no message";
  EXPECT_EQ(asked("/message/list").back(), (json{{"pageIndex", 2}, {"pageSize", 10}}));
  EXPECT_EQ(messages->tableView()->loadMoreFooter()->state(), kit::LoadMoreFooter::State::NoMoreData);
}

TEST_F(AccountScreensTest, TradingRecordsNeverAskTheLastPageAgain) {
  transport->on("GET", "/stock/trade/orders", [&](const testing::RecordedRequest& r) -> std::optional<kit::HttpResponse> {
    json item{{"orderId", 5}, {"stockMarket", 0}, {"stockCode", "600000"}, {"stockName", "浦发银行"},
              {"amountOfDividens", 1.5}, {"statusName", "已结算"}};
    return asPage(json::array({item}), r.data.value("pageIndex", 0), 1);
  });
  auto records = openFromProfile<JQTradingRecordController>(&JQUserProfileController::stockTradeRecords);
  ASSERT_TRUE(records);
  records->loadMore();
  settle();
  EXPECT_EQ(asked("/stock/trade/orders"), (std::vector<json>{{{"pageIndex", 1}, {"pageSize", 15}, {"orderStatus", 3}}}));
  ASSERT_EQ(records->records().size(), 1u);
  EXPECT_DOUBLE_EQ(records->records()[0].amountOfDividends, 1.5);
  // A tapped record opens its order's detail.
  records->didSelectRow(*records->tableView(), {0, 0});
  settle();
  EXPECT_TRUE(top<JQOrderDetailController>());
  EXPECT_EQ(transport->count("GET", "/stockOrder/5/detail"), 1u);
  stack->popTo(*records, false);
  records->chooseStatus(1);
  EXPECT_FALSE(records->tableView()->refreshHeader()->isRefreshing()) << "a menu choice stops the header at once";
  settle();
  records->refresh();
  settle();
  EXPECT_EQ(asked("/stock/trade/orders").back(), (json{{"pageIndex", 1}, {"pageSize", 10}, {"orderStatus", 1}}));
}

TEST_F(AccountScreensTest, AFailedObjectionListEndsItsSpinnerAndCanBeAskedAgain) {
  transport->answer("GET", "/objections", ScriptedTransport::failure("SYSTEM_BUSY", "系统繁忙"));
  auto records = openFromProfile<JQDeclareRecordsController>(&JQUserProfileController::objectionDeclareRecords);
  ASSERT_TRUE(records);
  EXPECT_FALSE(records->tableView()->refreshHeader()->isRefreshing());
  EXPECT_FALSE(records->paging().isLoading());
  // An empty answer leaves the list empty, with nothing drawn over it and no footer.
  transport->answer("GET", "/objections", asPage(json::array(), 1, 0));
  records->reload();
  settle();
  EXPECT_EQ(transport->count("GET", "/objections"), 2u);
  EXPECT_TRUE(records->declareRecords().empty());
  EXPECT_FALSE(records->tableView()->loadMoreFooter());
}

TEST_F(AccountScreensTest, ObjectionRecordsShowTheirSideAndOpenTheirObjection) {
  transport->answer("GET", "/objections",
                    asPage(json::array({{{"objectionId", 7}, {"mainOrderNo", "JQ20260302001"}, {"tradeType", "B"},
                                         {"objectionSubmitTime", "2026-03-02 10:00:00"}},
                                        {{"objectionId", 8}, {"mainOrderNo", "JQ20260302002"}, {"tradeType", "S"},
                                         {"objectionSubmitTime", "2026-03-02 11:00:00"}, {"replyContent", "已核实"}}}),
                           1, 1));
  auto records = openFromProfile<JQDeclareRecordsController>(&JQUserProfileController::objectionDeclareRecords);
  ASSERT_TRUE(records);
  EXPECT_EQ(asked("/objections"), (std::vector<json>{{{"pageIndex", 1}, {"pageSize", 15}}}));
  ASSERT_EQ(records->declareRecords().size(), 2u);
  auto first = std::dynamic_pointer_cast<JQDeclareRecordsCell>(records->cellForRow(*records->tableView(), {0, 0}));
  auto second = std::dynamic_pointer_cast<JQDeclareRecordsCell>(records->cellForRow(*records->tableView(), {0, 1}));
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->orderNo()->text(), "JQ20260302001");
  EXPECT_EQ(first->point()->text(), "买入价");
  EXPECT_EQ(first->time()->text(), "2026-03-02 10:00:00");
  EXPECT_TRUE(first->answer()->isHidden());
  EXPECT_EQ(second->point()->text(), "卖出价");
  EXPECT_FALSE(second->answer()->isHidden());
  // The only page has come: the footer says so, and no further page is asked for.
  ASSERT_TRUE(records->tableView()->loadMoreFooter());
  records->loadMore();
  settle();
  EXPECT_EQ(transport->count("GET", "/objections"), 1u);
  records->didSelectRow(*records->tableView(), {0, 1});
  settle();
  EXPECT_TRUE(top<JQObjectionController>());
  EXPECT_EQ(transport->count("GET", "/objection/8"), 1u);
}

TEST_F(AccountScreensTest, TheUnreadMessageCountComparesTheTotalWithTheMessagesSeen) {
  struct Case {
    const char* name;
    std::optional<int64_t> seen;  // "jq.msgCount"; none: absent
    kit::HttpResponse answer;
    int64_t unread;
    bool flagged;
  };
  const Case cases[] = {
      {"none seen, 10 in all", std::nullopt, asPage(json::array(), 1, 1), 10, true},
      {"3 seen, 10 in all", 3, asPage(json::array(), 1, 1), 7, true},
      {"all seen", 10, asPage(json::array(), 1, 1), 0, false},
      {"nothing at all", std::nullopt, asPage(json::array(), 1, 0), 0, false},
      {"a failed answer", 2, ScriptedTransport::failure("SYSTEM_BUSY", "系统繁忙"), 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kit::Defaults& defaults = runtime.defaults();
    defaults.remove(kJQMsgCount);
    defaults.remove(kJQMsgUnReadedCount);
    defaults.remove(kJQMsgHasUnReaded);
    if (c.seen) defaults.setInteger(kJQMsgCount, *c.seen);
    transport->answer("GET", "/message/list", c.answer);
    JQMessageCenterManager manager;
    manager.loadMessageUnReadedCount();
    settle();
    EXPECT_EQ(asked("/message/list").back(), (json{{"pageIndex", 1}, {"pageSize", 1}}));
    EXPECT_EQ(JQMessageCenterManager::unReadedMessageCount(), c.unread);
    EXPECT_EQ(JQMessageCenterManager::hasUnReadedMessageCount(), c.flagged);
  }
  // Without a member nothing is asked.
  context->session().logout();
  const size_t before = transport->count("GET", "/message/list");
  JQMessageCenterManager().loadMessageUnReadedCount();
  settle();
  EXPECT_EQ(transport->count("GET", "/message/list"), before);
}

TEST_F(AccountScreensTest, AMessageSummaryWrapsBelowItsTitleAndTime) {
  const std::string longSummary(120, 'x');
  transport->answer("GET", "/message/list",
                    asPage(json::array({{{"id", 1}, {"title", "充值成功"}, {"summary", longSummary},
                                         {"publishDate", "2026-03-02"}, {"publishTime", "10:00"}}}),
                           1, 1));
  auto messages = openFromProfile<JQMessageCenterViewController>(&JQUserProfileController::viewMessageAction);
  ASSERT_TRUE(messages);
  ui.window()->layoutIfNeeded();
  auto cell = std::dynamic_pointer_cast<JQMessageCell>(messages->tableView()->cellForRow({0, 0}));
  ASSERT_TRUE(cell);
  cell->layoutIfNeeded();
  EXPECT_EQ(cell->msgTitle()->text(), "充值成功");
  EXPECT_EQ(cell->msgTime()->text(), "10:00");
  const kit::Rect title = cell->msgTitle()->frame(), time = cell->msgTime()->frame(), body = cell->msgBody()->frame();
  EXPECT_GE(time.minY(), title.maxY());
  EXPECT_GE(body.minY(), time.maxY()) << "the summary starts below the title and the time";
  EXPECT_GT(body.height(), 20) << "it wraps";
  EXPECT_LE(body.maxY(), cell->bounds().height()) << "inside its row";
}

TEST_F(AccountScreensTest, ObjectionRowsAre100PointsAndAFailedBillsListEndsItsSpinner) {
  transport->answer("GET", "/objections",
                    asPage(json::array({{{"objectionId", 7}, {"mainOrderNo", "JQ20260302001"}, {"tradeType", "B"}}}), 1, 1));
  transport->answer("GET", "/fund/trade/orders", ScriptedTransport::failure("SYSTEM_BUSY", "系统繁忙"));
  auto records = openFromProfile<JQDeclareRecordsController>(&JQUserProfileController::objectionDeclareRecords);
  ASSERT_TRUE(records);
  ASSERT_TRUE(records->tableView()->cellForRow({0, 0}));
  EXPECT_EQ(records->tableView()->rectForRow({0, 0}).height(), 100);
  stack->pop(false);
  settle();
  auto screen = top<JQUserProfileController>();
  ASSERT_TRUE(screen);
  screen->checkAccountRecords();
  settle();
  auto bills = top<JQAccountHistoryController>();
  ASSERT_TRUE(bills);
  // The bills were not had: the list stays empty, with no words of its own, and a pull
  // may ask again.
  EXPECT_EQ(bills->numberOfSections(*bills->tableView()), 0);
  EXPECT_FALSE(bills->tableView()->refreshHeader()->isRefreshing());
  EXPECT_FALSE(bills->paging().isLoading());
}

// Messages exist but the first page could not be had: the spinning ends, the empty list
// has no words of its own, and a pull brings them.
TEST_F(AccountScreensTest, AFailedFirstPageOfMessagesEndsItsSpinnerAndAPullBringsThem) {
  transport->answer("GET", "/message/list", ScriptedTransport::timedOut());
  auto messages = openFromProfile<JQMessageCenterViewController>(&JQUserProfileController::viewMessageAction);
  ASSERT_TRUE(messages);
  EXPECT_FALSE(messages->tableView()->refreshHeader()->isRefreshing());
  EXPECT_EQ(messages->messageVO().dateCount(), 0);
  transport->answer("GET", "/message/list",
                    asPage(json::array({{{"id", 1}, {"title", "充值成功"}, {"summary", "您已成功充值"},
                                         {"publishDate", "2026-03-02"}, {"publishTime", "10:00"}}}),
                           1, 1));
  messages->tableView()->refreshHeader()->beginRefreshing();
  settle();
  EXPECT_EQ(messages->messageVO().dateCount(), 1);
}

// The partner refuses the member's token: every account screen open (the profile, the
// assets, the withdrawal) clears the member's figures under the module's toast, nothing
// of the login is kept, and the next login asks again and shows the new figures. A
// refusal of a token already replaced by a new login changes nothing.
TEST_F(AccountScreensTest, AnEndedTokenClearsTheFiguresUntilTheNextLogin) {
  profile["bankCardBinded"] = true;
  profile["bankCard"] = {{"cardId", 7}, {"cardNo", "6222021234560123"}, {"bankName", "中国工商银行"}, {"bankCode", "ICBC"}};
  context->session().loginWithToken("partner-token", profile);
  transport->answer("GET", "/user/profile", ScriptedTransport::ok({{"user", profile}}));
  auto screen = openProfile();
  ASSERT_TRUE(screen);
  screen->showUserAccountDetail();
  settle();
  auto assets = top<JQUserAssetController>();
  ASSERT_TRUE(assets);
  assets->clickWithdraw();
  settle();
  auto withdraw = top<JQWithdrawController>();
  ASSERT_TRUE(withdraw);
  auto shown = [&] {
    return std::vector<std::string>{screen->userName()->text(), screen->totalAmount()->text(),
                                    screen->availableAmount()->text(), assets->figures()[1].first->text(),
                                    assets->figures()[1].second->text(), withdraw->availableAmount()->text()};
  };
  EXPECT_EQ(shown(), (std::vector<std::string>{"老王", "10000.00", "10000.00", "10000.", "00", "10000.00"}));

  transport->answer("GET", "/user/profile", ScriptedTransport::failure("TOKEN_INVALID", "登录已失效，请重新登录"));
  assets->updateUserBalanceDetail();
  settle();
  EXPECT_EQ(shown(), std::vector<std::string>(6, ""));
  EXPECT_FALSE(JQUser::currentUser());
  EXPECT_FALSE(JQSession::sharedInstance().currentToken());
  EXPECT_FALSE(JQSession::sharedInstance().hasUserLogined());

  // The next login: each screen asks again and shows what the partner holds now.
  json now = profile;
  now["availableBalance"] = "9900.00";
  now["totalAssets"] = "9900.00";
  transport->answer("GET", "/user/profile", ScriptedTransport::ok({{"user", now}}));
  const size_t asked = transport->count("GET", "/user/profile");
  context->session().loginWithToken("partner-token-2", now);
  settle();
  EXPECT_GE(transport->count("GET", "/user/profile"), asked + 2);
  EXPECT_EQ(shown(), (std::vector<std::string>{"老王", "9900.00", "9900.00", "9900.", "00", "9900.00"}));

  // A late refusal of the old token leaves the new login alone.
  context->session().tokenEnded("partner-token");
  settle();
  EXPECT_EQ(JQSession::sharedInstance().currentToken(), "partner-token-2");
  EXPECT_EQ(screen->availableAmount()->text(), "9900.00");
}

// An upload whose answer was lost may still land: a new picture chosen meanwhile asks
// the profile first and is not sent while the earlier can still arrive (it would replace
// the new one), saying until when; once the profile shows the earlier picture landed,
// the next one goes.
TEST_F(AccountScreensTest, ANewAvatarWaitsForAnEarlierUploadInDoubt) {
  auto detail = openFromProfile<JQUserDetailController>(&JQUserProfileController::showUserDetail);
  ASSERT_TRUE(detail);
  auto choose = [&] {
    detail->pictureChosen(kit::Image::solid({64, 64}, kit::Color::rgb(200, 40, 40)));
    settle();
  };
  transport->answer("POST", "/avatar", ScriptedTransport::timedOut());
  const kit::TimePoint sentAt = runtime.now();
  choose();
  EXPECT_EQ(transport->count("POST", "/avatar"), 1u);
  ASSERT_TRUE(kit::Toast::shown());
  EXPECT_EQ(kit::Toast::shown()->text(), jqOutcomeTextAt(kJQAvatarNotYetText, jqMayStillArriveUntil(sentAt)));
  runtime.advance(std::chrono::seconds(2));

  choose();
  EXPECT_EQ(transport->count("POST", "/avatar"), 1u) << "not sent while the first may land";
  ASSERT_TRUE(kit::Toast::shown());
  EXPECT_TRUE(kit::Toast::shown()->text().starts_with("上次头像设置结果未知")) << kit::Toast::shown()->text();
  runtime.advance(std::chrono::seconds(2));

  json landed = profile;
  landed["avatar"] = "http://127.0.0.1/avatars/1.jpg";
  transport->answer("GET", "/user/profile", ScriptedTransport::ok({{"user", landed}}));
  transport->answer("POST", "/avatar", ScriptedTransport::ok({{"avatar", "http://127.0.0.1/avatars/2.jpg"}}));
  choose();
  EXPECT_EQ(transport->count("POST", "/avatar"), 2u) << "the earlier has landed";
}

}  // namespace
}  // namespace stock
