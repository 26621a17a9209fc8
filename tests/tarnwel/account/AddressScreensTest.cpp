// The delivery addresses: the list, the detail screen, the editor with its checks and
// the region picker, driven as a user does against the scripted service.
#include "kit/ui/Ui.h"
#include "tarnwel/account/TWLAddressCitySelectViewController.h"
#include "tarnwel/account/TWLAddressInfoViewController.h"
#include "tarnwel/account/TWLAddressListViewController.h"
#include "tarnwel/account/TWLAddressModifyViewController.h"
#include "tarnwel/controls/TWLPaymentGate.h"
#include "tarnwel/account/TWLUserLoginViewController.h"
#include "tarnwel/controls/TWLCompletionButton.h"
#include "tarnwel/tools/TWLTool.h"

#include "../support/ScreenApp.h"

#include <gtest/gtest.h>

#include <set>

#include <filesystem>

namespace tarnwel {
namespace {

using testing::Answer;
using testing::ReceivedRequest;
using testing::ScreenApp;

Dictionary row(std::string id, std::string name, std::string status, std::string street = "科技园南区十二号") {
  return {{"id", std::move(id)},         {"contactName", std::move(name)}, {"contactPhone", "13800138000"},
          {"postalCode", "518000"},      {"status", std::move(status)},
          {"address", "广东省|深圳市|南山区|" + street}};
}

Answer listReply(const std::vector<Dictionary>& rows) {
  nlohmann::json bean = nlohmann::json::array();
  for (const auto& r : rows) {
    nlohmann::json entry;
    for (const auto& [key, value] : r) entry[key] = value;
    bean.push_back(entry);
  }
  return Answer::ok({{"data", nlohmann::json{{"resultBean", bean}}.dump()}});
}

std::string repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

class AddressScreensTest : public ::testing::Test {
protected:
  void showRoot() {
    app.ui.window()->setRootScreen(stack);
    app.settle();
  }
  void openList(Answer firstReply) {
    showRoot();
    app.app.service->answer("GetReceivAddress", std::move(firstReply));
    list = std::make_shared<TWLAddressListViewController>();
    stack->push(list, true);
    app.settle();
  }
  std::shared_ptr<TWLAddressModifyViewController> openEditor(std::optional<TWLModelAddress> address = {}) {
    auto editor = std::make_shared<TWLAddressModifyViewController>();
    if (address) editor->setAddressInfo(*address);
    stack->push(editor, true);
    app.settle();
    return editor;
  }
  // What each row shows: name, phone, address, and "✓" for the tick.
  std::vector<std::string> rows() {
    std::vector<std::string> out;
    for (auto& cell : app.driver.visibleCells(*list->tableView())) {
      std::string shown;
      for (auto& view : cell->contentView()->subviews()) {
        if (auto label = std::dynamic_pointer_cast<kit::Label>(view)) shown += (shown.empty() ? "" : " / ") + label->text();
        if (auto image = std::dynamic_pointer_cast<kit::ImageView>(view))
          if (image->imageName() == "user_address_tick.png") shown += " ✓";
      }
      out.push_back(shown);
    }
    return out;
  }
  // Taps the region row, turns the wheels to the names and presses "确定".
  void pickRegion(const std::vector<std::string>& names) {
    auto editor = app.driver.topScreenAs<TWLAddressModifyViewController>();
    ASSERT_TRUE(app.driver.tap(*editor->addressInfoLabel()));
    app.settle();
    auto picker = app.driver.topScreenAs<TWLAddressCitySelectViewController>();
    ASSERT_TRUE(picker);
    for (size_t column = 0; column < names.size(); ++column)
      ASSERT_TRUE(app.driver.pick(*picker->locatePicker()->locatePicker(), names[column], static_cast<int>(column)));
    ASSERT_TRUE(app.driver.tapText("确定"));
    app.settle();
  }
  void type(kit::View& field, const std::string& text) { ASSERT_TRUE(app.driver.type(field, text)) << text; }
  // From the list, "+" and a new address filled in, not saved yet.
  void fillNewAddress() {
    ASSERT_TRUE(app.driver.tap(*list->rightMenuImageView()));
    app.settle();
    auto editor = app.driver.topScreenAs<TWLAddressModifyViewController>();
    ASSERT_TRUE(editor);
    type(*editor->nameTextField(), "张三");
    type(*editor->phoneTextField(), "13800138000");
    pickRegion({"广东省", "深圳市", "南山区"});
    type(*editor->postalCodeTextField(), "518000");
    type(*editor->addressDetailTextView(), "科技园南区十二号");
  }
  ReceivedRequest lastOf(const std::string& code) {
    auto sent = app.app.service->requestsFor(code);
    return sent.empty() ? ReceivedRequest{} : sent.back();
  }
  size_t sentCount(const std::string& code) { return app.app.service->requestsFor(code).size(); }
  // The address fields a request carried, in the order it carried them.
  static std::vector<std::string> addressFieldOrder(const ReceivedRequest& request) {
    static const std::set<std::string> named{"application", "contactPhone", "contactName", "address",
                                             "postalCode",  "id",           "status"};
    std::vector<std::string> order;
    for (const std::string& key : request.body.keys())
      if (named.count(key)) order.push_back(key);
    return order;
  }

  ScreenApp app;
  std::shared_ptr<kit::NavigationStack> stack = kit::NavigationStack::make(std::make_shared<TWLBaseViewController>());
  std::shared_ptr<TWLAddressListViewController> list;
};

TEST_F(AddressScreensTest, AnAddressIsAddedMadeDefaultEditedAndDeleted) {
  openList(Answer::code("8895", "您还没有收货地址"));
  EXPECT_EQ(app.driver.toastText(), "您还没有收货地址");
  EXPECT_TRUE(rows().empty());
  EXPECT_EQ(list->rightMenuImageView()->imageName(), "service_nav_add");

  // Add.
  ASSERT_TRUE(app.driver.tap(*list->rightMenuImageView()));
  app.settle();
  auto editor = app.driver.topScreenAs<TWLAddressModifyViewController>();
  ASSERT_TRUE(editor);
  EXPECT_TRUE(app.driver.find<kit::Label>("新建收货地址"));
  type(*editor->nameTextField(), "张三");
  type(*editor->phoneTextField(), "13800138000");
  pickRegion({"广东省", "深圳市", "南山区"});
  ASSERT_EQ(app.driver.topScreen(), editor);
  EXPECT_EQ(editor->addressInfoLabel()->text(), "广东省深圳市南山区");
  type(*editor->postalCodeTextField(), "518000");
  type(*editor->addressDetailTextView(), "科技园南区十二号");
  app.app.service->answer("SaveReceivAddress", Answer::ok());
  app.app.service->answer("GetReceivAddress", listReply({row("30", "李四", "1", "深南大道一号"), row("31", "张三", "0")}));
  ASSERT_TRUE(app.driver.tapText("保存"));
  app.app.drain();
  ReceivedRequest saved = lastOf("SaveReceivAddress");
  EXPECT_EQ(saved.field("contactName"), "张三");
  EXPECT_EQ(saved.field("contactPhone"), "13800138000");
  EXPECT_EQ(saved.field("postalCode"), "518000");
  EXPECT_EQ(saved.field("address"), "广东省|深圳市|南山区|科技园南区十二号");
  EXPECT_EQ(saved.field("status"), "0");
  EXPECT_FALSE(saved.has("id"));
  EXPECT_EQ(addressFieldOrder(saved), (std::vector<std::string>{"contactPhone", "contactName", "address", "postalCode",
                                                                "status", "application"}));
  EXPECT_EQ(app.driver.toastText(), "新增收货地址成功");
  EXPECT_EQ(app.driver.topScreen(), editor);  // a second later, back to the list
  // A second 保存 while the screen is on its way back saves nothing again.
  const size_t savesBefore = sentCount("SaveReceivAddress");
  ASSERT_TRUE(app.driver.tapText("保存"));
  app.app.drain();
  EXPECT_EQ(sentCount("SaveReceivAddress"), savesBefore);
  app.advance(1.5);
  ASSERT_EQ(app.driver.topScreen(), list);
  EXPECT_EQ(rows(), (std::vector<std::string>{"李四 / 13800138000 / 广东省 深圳市 南山区 深南大道一号 ✓",
                                              "张三 / 13800138000 / 广东省 深圳市 南山区 科技园南区十二号"}));

  // The default address offers no set-as-default button.
  app.app.service->answer("GetReceivAddress", listReply({row("30", "李四", "1", "深南大道一号"), row("31", "张三", "0")}));
  ASSERT_TRUE(app.driver.selectRow(*list->tableView(), {0, 0}));
  app.settle();
  auto info = app.driver.topScreenAs<TWLAddressInfoViewController>();
  ASSERT_TRUE(info);
  EXPECT_TRUE(info->nextStepButton()->isHidden());
  ASSERT_TRUE(app.driver.tap(*info->backButton()));
  app.settle();

  // Make the new one the default.
  ASSERT_TRUE(app.driver.selectRow(*list->tableView(), {1, 0}));
  app.settle();
  info = app.driver.topScreenAs<TWLAddressInfoViewController>();
  ASSERT_TRUE(info);
  EXPECT_EQ(info->addressInfoLabel()->text(), "广东省 深圳市 南山区");
  EXPECT_EQ(info->addressDetailTextView()->text(), "科技园南区十二号");
  EXPECT_FALSE(info->nameTextField()->isEnabled());
  EXPECT_FALSE(info->addressDetailTextView()->isEditable());
  app.app.service->answer("UpdateReceivAddress", Answer::ok());
  app.app.service->answer("GetReceivAddress", listReply({row("30", "李四", "0", "深南大道一号"), row("31", "张三", "1")}));
  ASSERT_TRUE(app.driver.tapText("设置为默认收货地址"));
  app.app.drain();
  ReceivedRequest made = lastOf("UpdateReceivAddress");
  EXPECT_EQ(made.field("id"), "31");
  EXPECT_EQ(made.field("status"), "1");
  EXPECT_EQ(made.field("address"), "广东省|深圳市|南山区|科技园南区十二号");
  EXPECT_EQ(made.field("contactName"), "张三");
  EXPECT_EQ(app.driver.toastText(), "设置默认收货地址成功");
  app.advance(1.5);
  ASSERT_EQ(app.driver.topScreen(), list);
  EXPECT_EQ(rows().at(1), "张三 / 13800138000 / 广东省 深圳市 南山区 科技园南区十二号 ✓");

  // Edit the (now default) address: the change keeps it the default and returns
  // straight to the list.
  ASSERT_TRUE(app.driver.selectRow(*list->tableView(), {1, 0}));
  app.settle();
  ASSERT_TRUE(app.driver.tapText("修改"));
  app.settle();
  editor = app.driver.topScreenAs<TWLAddressModifyViewController>();
  ASSERT_TRUE(editor);
  EXPECT_TRUE(app.driver.find<kit::Label>("修改收货地址"));
  EXPECT_EQ(editor->nameTextField()->text(), "张三");
  EXPECT_EQ(editor->addressInfoLabel()->text(), "广东省 深圳市 南山区");
  ASSERT_TRUE(app.driver.clear(*editor->addressDetailTextView()));
  type(*editor->addressDetailTextView(), "高新南一道九号");
  app.app.service->answer("UpdateReceivAddress", Answer::ok());
  app.app.service->answer("GetReceivAddress", listReply({row("30", "李四", "0", "深南大道一号"),
                                                          row("31", "张三", "1", "高新南一道九号")}));
  ASSERT_TRUE(app.driver.tapText("保存"));
  app.app.drain();
  ReceivedRequest changed = lastOf("UpdateReceivAddress");
  EXPECT_EQ(changed.field("id"), "31");
  EXPECT_EQ(addressFieldOrder(changed), (std::vector<std::string>{"application", "contactPhone", "contactName", "address",
                                                                  "postalCode", "id", "status"}));
  EXPECT_EQ(changed.field("status"), "1");
  EXPECT_EQ(changed.field("address"), "广东省|深圳市|南山区|高新南一道九号");
  EXPECT_EQ(app.driver.toastText(), "修改收货地址成功");
  app.advance(1.5);
  ASSERT_EQ(app.driver.topScreen(), list);
  EXPECT_EQ(stack->screens().size(), 2u);
  EXPECT_EQ(rows().at(1), "张三 / 13800138000 / 广东省 深圳市 南山区 高新南一道九号 ✓");

  // Delete: "取消" keeps the row; "确认" deletes the address chosen even when a list
  // reply has moved the rows meanwhile, then the list is asked for again.
  ASSERT_TRUE(list->tableView()->showDeleteConfirmation({1, 0}));
  ASSERT_TRUE(app.driver.tap(*list->tableView()->cellForRow({1, 0})->deleteConfirmationButton()));
  ASSERT_TRUE(app.driver.alert());
  EXPECT_EQ(app.driver.alert()->title(), "提示");
  EXPECT_EQ(app.driver.alert()->message(), "确认删除该地址，此操作不可逆!");
  ASSERT_TRUE(app.driver.pressAlertButton("取消"));
  EXPECT_EQ(sentCount("DeleteReceivAddress"), 0u);

  ASSERT_TRUE(list->tableView()->showDeleteConfirmation({1, 0}));
  ASSERT_TRUE(app.driver.tap(*list->tableView()->cellForRow({1, 0})->deleteConfirmationButton()));
  EXPECT_EQ(list->deletedIndex(), 1u);
  app.app.service->answer("GetReceivAddress", listReply({row("31", "张三", "1"), row("30", "李四", "0")}));
  list->queryAddress();
  app.app.drain();
  app.app.service->answer("DeleteReceivAddress", Answer::ok());
  app.app.service->answer("GetReceivAddress", Answer::code("8895", "您还没有收货地址"));
  const size_t queries = sentCount("GetReceivAddress");
  ASSERT_TRUE(app.driver.pressAlertButton("确认"));
  app.settle();
  EXPECT_EQ(lastOf("DeleteReceivAddress").field("id"), "31");
  EXPECT_EQ(sentCount("GetReceivAddress"), queries + 1);
  EXPECT_EQ(app.driver.toastText(), "您还没有收货地址");
  EXPECT_TRUE(rows().empty());
}

// A new or changed address whose answer is lost may have been taken: it is told as not
// known, not as failed, and the editor does not stay to send it again blind (a second
// copy of the address): it goes back to the list, which asks again and shows what the
// service holds.
TEST_F(AddressScreensTest, ALostSaveIsToldNotKnownAndTheListShowsWhetherItWasTaken) {
  // Saved: the lost answer of a new address.
  openList(Answer::code("8895", "您还没有收货地址"));
  fillNewAddress();
  auto editor = app.driver.topScreenAs<TWLAddressModifyViewController>();
  ASSERT_TRUE(editor);
  app.app.service->answer("SaveReceivAddress", Answer::failure());
  const size_t listed = sentCount("GetReceivAddress");
  ASSERT_TRUE(app.driver.tapText("保存"));
  app.app.drain();
  // Not known, with until when the save may still be made.
  EXPECT_EQ(app.driver.toastText(), TWLPaymentGate::untilText(TWLAddressModifyViewController::kAddUnknownText,
                                                              app.app.runtime.now()));
  EXPECT_FALSE(editor->isShowWaitView());
  // A second 保存 on the way back sends nothing.
  ASSERT_TRUE(app.driver.tapText("保存"));
  app.app.drain();
  EXPECT_EQ(sentCount("SaveReceivAddress"), 1u);
  app.app.service->answer("GetReceivAddress", listReply({row("31", "张三", "0")}));
  app.advance(1.5);
  ASSERT_EQ(app.driver.topScreen(), list);
  EXPECT_EQ(sentCount("GetReceivAddress"), listed + 1);
  EXPECT_EQ(rows(), (std::vector<std::string>{"张三 / 13800138000 / 广东省 深圳市 南山区 科技园南区十二号"}));
  EXPECT_EQ(sentCount("SaveReceivAddress"), 1u);

  // Changed: the lost answer of a change returns past the detail screen to the list.
  ASSERT_TRUE(app.driver.selectRow(*list->tableView(), {0, 0}));
  app.settle();
  ASSERT_TRUE(app.driver.tapText("修改"));
  app.settle();
  editor = app.driver.topScreenAs<TWLAddressModifyViewController>();
  ASSERT_TRUE(editor);
  ASSERT_TRUE(app.driver.clear(*editor->addressDetailTextView()));
  type(*editor->addressDetailTextView(), "高新南一道九号");
  app.app.service->answer("UpdateReceivAddress", Answer::failure());
  ASSERT_TRUE(app.driver.tapText("保存"));
  app.app.drain();
  EXPECT_EQ(app.driver.toastText(), TWLPaymentGate::untilText(TWLAddressModifyViewController::kChangeUnknownText,
                                                              app.app.runtime.now()));
  ASSERT_TRUE(app.driver.tapText("保存"));
  app.app.drain();
  EXPECT_EQ(sentCount("UpdateReceivAddress"), 1u);
  app.app.service->answer("GetReceivAddress", listReply({row("31", "张三", "0", "高新南一道九号")}));
  app.advance(1.5);
  ASSERT_EQ(app.driver.topScreen(), list);
  EXPECT_EQ(stack->screens().size(), 2u);
  EXPECT_EQ(rows(), (std::vector<std::string>{"张三 / 13800138000 / 广东省 深圳市 南山区 高新南一道九号"}));
}

// A deletion the service refuses (the address deleted elsewhere) is told in its words and
// the list is asked again, so that no row stays that the service does not hold; one that
// was never sent (held for a login the person left) is told why, and the row stays to be
// deleted again.
TEST_F(AddressScreensTest, ARefusedDeletionAsksTheListAgainAndOneNotSentKeepsTheRow) {
  struct Case {
    const char* name;
    Answer deletion;
    bool leavesLogin;  // the deletion is held for a login the person leaves
    Answer listAgain;  // the list as the service holds it afterwards
    const char* toast;
    size_t rowsAfter;
  };
  const Case cases[] = {
      {"refused, gone", Answer::code("1013", "收货地址不存在"), false, Answer::code("8895", "您还没有收货地址"),
       "您还没有收货地址", 0},
      {"held for a login that did not come", Answer::code("0001", "会话超时，请重新登录"), true,
       listReply({row("31", "张三", "1")}), "未重新登录，操作未提交，请登录后重试", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TWLTool::userInfo(Dictionary{{"mobileNo", "13800138000"}, {"token", "OLD"}});
    TWLTool::hasLogin(true);
    stack = kit::NavigationStack::make(std::make_shared<TWLBaseViewController>());
    const size_t listedBefore = sentCount("GetReceivAddress");
    openList(listReply({row("31", "张三", "1")}));
    list->commitEditing(*list->tableView(), kit::EditingStyle::Delete, {0, 0});
    app.app.service->answer("DeleteReceivAddress", c.deletion);
    app.app.service->answer("GetReceivAddress", c.listAgain);
    ASSERT_TRUE(app.driver.pressAlertButton("确认"));
    app.settle();
    if (c.leavesLogin) {
      auto login = app.driver.topScreenAs<TWLUserLoginViewController>();
      ASSERT_TRUE(login);
      ASSERT_TRUE(app.driver.tap(*login->backButton()));
      app.settle();
    }
    EXPECT_EQ(app.driver.topScreen(), list);
    EXPECT_EQ(app.driver.toastText(), c.toast);
    EXPECT_FALSE(app.driver.alert()) << "a known outcome";
    EXPECT_FALSE(list->isShowWaitView());
    // Asked again: after the refusal, or as the list came back from the login.
    EXPECT_EQ(sentCount("GetReceivAddress") - listedBefore, 2u);
    EXPECT_EQ(rows().size(), c.rowsAfter);
    EXPECT_EQ(sentCount("DeleteReceivAddress"), &c == cases ? 1u : 2u);
  }
}

// Without a network the save is not sent: the request layer's alert says so, and the
// editor adds no failure of its own under it.
TEST_F(AddressScreensTest, ASaveWithoutANetworkIsToldByTheNetworkAlertAlone) {
  openList(Answer::code("8895", "您还没有收货地址"));
  fillNewAddress();
  const size_t saves = sentCount("SaveReceivAddress");
  app.app.network->setStatus(kit::ReachabilityStatus::None);
  ASSERT_TRUE(app.driver.tapText("保存"));
  app.settle();
  EXPECT_EQ(sentCount("SaveReceivAddress"), saves);
  ASSERT_EQ(app.app.alerts->shown.size(), 1u);
  EXPECT_EQ(app.app.alerts->shown[0].message, "请检查您的网络是否可用，然后重试！");
  EXPECT_EQ(app.driver.toastText(), "");
  app.app.network->setStatus(kit::ReachabilityStatus::Wifi);
}

// A save refused for an expired session waits for the login that this brings up. When
// the person leaves that login, or another user signs in on it, the address was never
// sent. Left, the person is told why, and the editor keeps the input and saves it when
// asked again; signed in by another user, the editor goes with the first user's other
// screens, nothing of his input is sent, and the second user is told nothing of it.
TEST_F(AddressScreensTest, ASaveHeldForALoginThatDoesNotComeIsToldNotSent) {
  struct Case {
    const char* signsIn;  // nullptr: the person goes back from the login
    const char* toast;
  };
  const Case cases[] = {
      {nullptr, "未重新登录，操作未提交，请登录后重试"},
      {"13900139000", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.signsIn ? c.signsIn : "left");
    TWLTool::userInfo(Dictionary{{"mobileNo", "13800138000"}, {"token", "OLD"}});
    TWLTool::hasLogin(true);
    stack = kit::NavigationStack::make(std::make_shared<TWLBaseViewController>());
    openList(Answer::code("8895", "您还没有收货地址"));
    fillNewAddress();
    auto editor = app.driver.topScreenAs<TWLAddressModifyViewController>();
    const size_t saves = sentCount("SaveReceivAddress");
    app.app.service->answer("SaveReceivAddress", Answer::code("0001", "会话超时，请重新登录"));
    ASSERT_TRUE(app.driver.tapText("保存"));
    app.settle();
    auto login = app.driver.topScreenAs<TWLUserLoginViewController>();
    ASSERT_TRUE(login);
    if (c.signsIn) {
      app.app.service->answer("UserLogin", Answer::ok({{"mobileNo", c.signsIn}, {"token", "NEW"}, {"userName", "收款演示"}}));
      type(*login->userNameTextField(), c.signsIn);
      type(*login->userPasswordTextField(), "123456");
      ASSERT_TRUE(app.driver.tap(*login->loginButton()));
    } else {
      ASSERT_TRUE(app.driver.tap(*login->backButton()));
    }
    app.settle();
    EXPECT_EQ(app.driver.toastText(), c.toast);
    EXPECT_FALSE(editor->isShowWaitView());
    EXPECT_EQ(sentCount("SaveReceivAddress"), saves + 1);
    if (c.signsIn) {
      EXPECT_EQ(app.driver.topScreen(), stack->rootScreen());
      EXPECT_FALSE(editor->navigationStack()) << "the first user's editor went";
      app.advance(3);
      EXPECT_EQ(sentCount("SaveReceivAddress"), saves + 1);
      continue;
    }
    EXPECT_EQ(app.driver.topScreen(), editor);
    // Nothing was saved: the same input goes out when saved again.
    app.advance(3);
    app.app.service->answer("SaveReceivAddress", Answer::ok());
    ASSERT_TRUE(app.driver.tapText("保存"));
    app.settle();
    EXPECT_EQ(sentCount("SaveReceivAddress"), saves + 2);
    EXPECT_EQ(lastOf("SaveReceivAddress").field("contactName"), "张三");
  }
}

// The list asks again as it comes back into view; the session has ended, and another
// user signs in on the login this brings up. The first user's list goes with the login
// (nothing more is asked for it); the list the second user opens shows his addresses,
// never the first user's, also when his own list is refused.
TEST_F(AddressScreensTest, AnotherUserSigningInOnTheExpiryLoginSeesOnlyHisAddresses) {
  struct Case {
    const char* name;
    Answer secondUsersList;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {"the second user has addresses", listReply({row("41", "李四", "1")}),
       {"李四 / 13800138000 / 广东省 深圳市 南山区 科技园南区十二号 ✓"}},
      {"the second user has none", Answer::code("8895", "您还没有收货地址"), {}},
      {"the second user's list is refused", Answer::code("0096", "系统繁忙"), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TWLTool::userInfo(Dictionary{{"mobileNo", "13800138000"}, {"token", "OLD"}});
    TWLTool::hasLogin(true);
    stack = kit::NavigationStack::make(std::make_shared<TWLBaseViewController>());
    openList(listReply({row("31", "张三", "1")}));
    ASSERT_EQ(rows().size(), 1u);
    openEditor();
    app.app.service->answer("GetReceivAddress", Answer::code("0001", "会话超时，请重新登录"));
    stack->pop(true);
    app.settle();
    auto login = app.driver.topScreenAs<TWLUserLoginViewController>();
    ASSERT_TRUE(login);
    app.app.service->answer("UserLogin", Answer::ok({{"mobileNo", "13900139000"}, {"token", "NEW"}, {"userName", "收款演示"}}));
    app.app.service->answer("GetReceivAddress", c.secondUsersList);
    type(*login->userNameTextField(), "13900139000");
    type(*login->userPasswordTextField(), "123456");
    const size_t listed = sentCount("GetReceivAddress");
    ASSERT_TRUE(app.driver.tap(*login->loginButton()));
    app.settle();
    app.advance(3);
    EXPECT_EQ(app.driver.topScreen(), stack->rootScreen());
    EXPECT_FALSE(list->navigationStack()) << "the first user's list went";
    EXPECT_EQ(sentCount("GetReceivAddress"), listed);
    // The second user's own list.
    list = std::make_shared<TWLAddressListViewController>();
    stack->push(list, true);
    app.settle();
    EXPECT_EQ(sentCount("GetReceivAddress"), listed + 1);
    EXPECT_EQ(rows(), c.shown);
  }
}

TEST_F(AddressScreensTest, EditorChecksTheInputInOrder) {
  struct Case {
    std::string name, phone;
    bool region;
    std::string postalCode, street;
    std::string toast;  // "": sent
    std::string sentName = "张三", sentPhone = "13800138000", sentStreet = "科技园南区十二号";
  };
  const std::string ok = "";
  const std::vector<Case> cases = {
      {"张三", "13800138000", true, "518000", "科技园南区十二号", ok},
      {"", "13800138000", true, "518000", "科技园南区十二号", "请输入姓名!"},
      {"   ", "13800138000", true, "518000", "科技园南区十二号", "请输入姓名!"},
      {"Anna", "13800138000", true, "518000", "科技园南区十二号", "姓名字数应为2~16个!"},
      {"张", "13800138000", true, "518000", "科技园南区十二号", "姓名字数应为2~16个!"},
      {repeat("张", 17), "13800138000", true, "518000", "科技园南区十二号", "姓名字数应为2~16个!"},
      {repeat("张", 16), "13800138000", true, "518000", "科技园南区十二号", ok, repeat("张", 16)},
      {"阿卜杜·热合曼", "13800138000", true, "518000", "科技园南区十二号", ok, "阿卜杜·热合曼"},
      {"张 三", "138 0013 8000", true, "518000", "科技园南区十二号", ok},
      {"张三", "", true, "518000", "科技园南区十二号", "请填写电话号码!"},
      {"张三", "1380013800", true, "518000", "科技园南区十二号", "请输入正确的手机号码!"},
      {"张三", "138001380001", true, "518000", "科技园南区十二号", "请输入正确的手机号码!"},
      // Only the lengths of the phone and the postal code count.
      {"张三", "23800138000", true, "518000", "科技园南区十二号", ok, "张三", "23800138000"},
      {"张三", "1380013800a", true, "518000", "科技园南区十二号", ok, "张三", "1380013800a"},
      {"张三", "13800138000", false, "518000", "科技园南区十二号", "请选择省市区!"},
      {"张三", "13800138000", true, "", "科技园南区十二号", "请输入邮政编码"},
      {"张三", "13800138000", true, "51800", "科技园南区十二号", "请输入正确的邮政编码!"},
      {"张三", "13800138000", true, "5180000", "科技园南区十二号", "请输入正确的邮政编码!"},
      {"张三", "13800138000", true, "51800a", "科技园南区十二号", ok},
      {"张三", "13800138000", true, "518000", "科技园南", "联系地址字数应为5~50个!"},
      {"张三", "13800138000", true, "518000", "科|技|园|南", "联系地址字数应为5~50个!"},
      {"张三", "13800138000", true, "518000", "科技|园南区", ok, "张三", "13800138000", "科技园南区"},
      {"张三", "13800138000", true, "518000", "科技园南区", ok, "张三", "13800138000", "科技园南区"},
      {"张三", "13800138000", true, "518000", repeat("路", 50), ok, "张三", "13800138000", repeat("路", 50)},
      {"张三", "13800138000", true, "518000", repeat("路", 51), "联系地址字数应为5~50个!"},
  };
  showRoot();
  app.app.service->answerAlways("SaveReceivAddress", Answer::code("9001", "保存失败"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " | " + c.phone + " | " + c.postalCode + " | " + c.street);
    auto editor = openEditor();
    editor->nameTextField()->setText(c.name);
    editor->phoneTextField()->setText(c.phone);
    if (c.region) editor->didSelectCity({"广东省", std::nullopt, "深圳市", std::nullopt, "南山区", std::nullopt});
    editor->postalCodeTextField()->setText(c.postalCode);
    editor->addressDetailTextView()->setText(c.street);
    const size_t before = sentCount("SaveReceivAddress");

    ASSERT_TRUE(app.driver.tapText("保存"));
    EXPECT_EQ(app.driver.toastText(), c.toast);
    EXPECT_EQ(sentCount("SaveReceivAddress"), before + (c.toast.empty() ? 1 : 0));
    if (c.toast.empty()) {
      ReceivedRequest sent = lastOf("SaveReceivAddress");
      EXPECT_EQ(sent.field("contactName"), c.sentName);
      EXPECT_EQ(sent.field("contactPhone"), c.sentPhone);
      EXPECT_EQ(sent.field("address"), "广东省|深圳市|南山区|" + c.sentStreet);
      EXPECT_EQ(editor->addressDetailTextView()->text(), c.sentStreet);
      // A refused save leaves the editor with its input.
      app.app.drain();
      EXPECT_EQ(app.driver.toastText(), "保存失败");
      EXPECT_EQ(app.driver.topScreen(), editor);
    }
    stack->popToRoot(false);
    app.advance(3);  // the toast goes
  }
}

TEST_F(AddressScreensTest, RegionPickerReportsTheWheelsOnlyWithItsConfirmation) {
  showRoot();
  auto editor = openEditor();
  EXPECT_EQ(editor->addressInfoLabel()->text(), "省、市、区（县）");

  // Back leaves without a choice.
  ASSERT_TRUE(app.driver.tap(*editor->addressInfoLabel()));
  app.settle();
  auto picker = app.driver.topScreenAs<TWLAddressCitySelectViewController>();
  ASSERT_TRUE(picker);
  EXPECT_TRUE(app.driver.find<kit::Label>("选择省市"));
  EXPECT_EQ(picker->locatePicker()->frame(), (kit::Rect{0, 64, 320, 216}));
  EXPECT_EQ(picker->locatePicker()->locatePicker()->numberOfComponents(), 3);
  ASSERT_TRUE(app.driver.tap(*picker->backButton()));
  app.settle();
  ASSERT_EQ(app.driver.topScreen(), editor);
  EXPECT_EQ(editor->addressInfoLabel()->text(), "省、市、区（县）");
  EXPECT_TRUE(editor->cityInfo().empty());

  // "确定" without turning a wheel: the first province, city and district.
  pickRegion({});
  EXPECT_EQ(editor->addressInfoLabel()->text(), "北京市北京市东城区");
  EXPECT_EQ(editor->address(), "北京市|北京市|东城区");

  pickRegion({"浙江省", "杭州市", "西湖区"});
  EXPECT_EQ(editor->addressInfoLabel()->text(), "浙江省杭州市西湖区");
  EXPECT_EQ(editor->address(), "浙江省|杭州市|西湖区");
  EXPECT_EQ(stack->screens().size(), 2u);
}

TEST_F(AddressScreensTest, ExistingAddressWithoutIdIsSavedAsNewAndShownInTheEditor) {
  showRoot();
  TWLModelAddress address =
      TWLModelAddress::addressWithDictonary(row("", "王五", "1", "中山路八号"));
  auto editor = openEditor(address);
  EXPECT_TRUE(app.driver.find<kit::Label>("修改收货地址"));
  EXPECT_EQ(editor->cityInfo(), "广东省 深圳市 南山区");
  EXPECT_EQ(editor->postalCodeTextField()->text(), "518000");

  std::filesystem::create_directories(TARNWEL_BUILD_DIR "/screenshots");
  EXPECT_TRUE(app.driver.saveScreenshot(TARNWEL_BUILD_DIR "/screenshots/address_editor.png"));

  app.app.service->answer("SaveReceivAddress", Answer::ok());
  ASSERT_TRUE(app.driver.tapText("保存"));
  app.app.drain();
  EXPECT_EQ(sentCount("UpdateReceivAddress"), 0u);
  EXPECT_EQ(lastOf("SaveReceivAddress").field("status"), "1");
  EXPECT_EQ(lastOf("SaveReceivAddress").field("address"), "广东省|深圳市|南山区|中山路八号");
  app.advance(1.5);
  EXPECT_EQ(stack->screens().size(), 1u);
}

}  // namespace
}  // namespace tarnwel
