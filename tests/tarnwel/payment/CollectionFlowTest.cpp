// Face-to-face collection from the amount to the card payment, against the payment
// simulator; the details' picker, the merchant choice and the reason editor, with the
// refusals that keep the user from an order nobody can pay.
#include "tarnwel/controls/TWLCompletionButton.h"
#include "kit/device/DeviceServices.h"
#include "tarnwel/controls/UIPlaceHolderTextView.h"
#include "tarnwel/payment/TWLCollectionAddReasonViewController.h"
#include "tarnwel/payment/TWLCollectionAddViewController.h"
#include "tarnwel/payment/TWLCollectionDescriptionViewController.h"
#include "tarnwel/payment/TWLCollectionOrderViewController.h"
#include "tarnwel/payment/TWLCollectionViewController.h"
#include "tarnwel/payment/TWLSwipingCardViewController.h"

#include "CollectionTestSupport.h"

namespace tarnwel {
namespace {

using collectiontest::elementText;
using collectiontest::PaymentApp;
using collectiontest::screenshotPath;
using collectiontest::textsOf;
using testing::Answer;

// Reads one picker column from top to bottom through the picker's own row count and titles, so the
// tests compare what the picker offers and not a list kept by the screen. A component without rows
// gives an empty vector.
std::vector<std::string> column(kit::PickerView& picker, int component) {
  std::vector<std::string> out;
  for (int row = 0; row < picker.numberOfRows(component); ++row) out.push_back(picker.titleForRow(row, component));
  return out;
}

// Wraps JSON objects, already joined by commas, in the resultBean array that the scripted replies
// carry in their data field. The rows are pasted in as they stand, so they must be valid JSON. No
// rows at all gives a list that did load but holds nothing, which the details screen treats
// differently from a failed request.
std::string bean(const std::string& rows) { return R"({"resultBean":[)" + rows + "]}"; }

TEST(CollectionFlowTest, FromTheAmountToTheCardPaymentAgainstTheSimulator) {
  PaymentApp app;
  // The simulator has to be in place before the sign-in, because the login is itself a request
  // that needs its answer.
  app.useSimulator();
  app.signInToSimulator();
  auto keypad = app.open<TWLCollectionViewController>();
  // Keys 1 to 9 sit at indexes 0 to 8, C at 9, 0 at 10 and delete at 11. So '1' taps index 0, '5'
  // index 4 and '0' index 10.
  for (char digit : std::string("1250"))
    ASSERT_TRUE(app.driver().tap(*keypad->keys()[digit == '0' ? 10 : digit - '1']));
  ASSERT_TRUE(app.driver().tap(*keypad->nextStepButton()));
  app.flush();

  auto details = app.top<TWLCollectionAddViewController>();
  ASSERT_TRUE(details);
  // The digits fill in from the right as hundredths: 1250 reads 12.50.
  EXPECT_EQ(details->orderAmount(), "12.50");
  // The kinds are asked for twice in a row, and each reply asks for every kind's merchants.
  ASSERT_EQ(app.sent("GetMerchantType").size(), 2u);
  std::vector<std::string> typeIds;
  for (const auto& request : app.sent("GetMerchantInfo")) typeIds.push_back(request.field("merchantTypeId"));
  // Three kinds and two replies make six requests. Comparing the whole list in sending order
  // catches a missing request, an extra one and a changed order.
  EXPECT_EQ(typeIds, (std::vector<std::string>{"01", "02", "03", "01", "02", "03"}));

  auto& picker = *details->rechargePricePicker();
  EXPECT_FALSE(picker.isHidden());
  EXPECT_FALSE(details->pickerMenuLabel()->isHidden());
  EXPECT_EQ(column(picker, 0), (std::vector<std::string>{"商品收款", "餐饮服务", "生活服务"}));
  EXPECT_EQ(picker.selectedRow(0), 0);
  // Row 0 of the kinds is selected at the start, so the second column holds the merchants of 商品收款.
  EXPECT_EQ(column(picker, 1), (std::vector<std::string>{"服装鞋帽", "日用百货", "数码家电"}));
  app.driver().layout();
  ASSERT_TRUE(app.driver().saveScreenshot(screenshotPath("collection_details")));

  // The second column depends on the first, so the kind has to be turned before the merchant: 快餐小吃
  // is not among the rows until 餐饮服务 is selected.
  ASSERT_TRUE(app.driver().pick(picker, "餐饮服务", 0));
  EXPECT_EQ(column(picker, 1), (std::vector<std::string>{"中式餐饮", "快餐小吃", "茶饮咖啡"}));
  ASSERT_TRUE(app.driver().pick(picker, "快餐小吃", 1));
  ASSERT_TRUE(app.driver().tapText("确认"));
  // The kind and the merchant are joined by a plain hyphen here, and the same text goes out as the
  // order's remark. The merchant-choice screen joins them with an em dash.
  EXPECT_EQ(details->valueLabel()->text(), "餐饮服务-快餐小吃");
  EXPECT_TRUE(picker.isHidden());

  ASSERT_TRUE(app.driver().tapText("下一步"));
  app.flush();
  auto orders = app.sent("RequestOrder");
  ASSERT_EQ(orders.size(), 1u);
  // The amount travels as a whole number of hundredths, so the 12.50 on the details screen is sent
  // as 1250.
  const std::pair<const char*, const char*> fields[] = {
      {"merchantId", "0003000001"},   {"productId", "0000000002"},          {"orderAmt", "1250"},
      {"orderDesc", "13800138000"},   {"orderRemark", "餐饮服务-快餐小吃"}, {"payTool", "01"},
  };
  for (const auto& [key, value] : fields) EXPECT_EQ(orders[0].field(key), value) << key;

  auto confirmation = app.top<TWLCollectionOrderViewController>();
  ASSERT_TRUE(confirmation);
  ASSERT_TRUE(confirmation->requestOrder());
  // The simulator makes up the order number, so the test keeps it and looks for the same value on
  // the confirmation and on the card-payment screen.
  const std::string orderId = confirmation->requestOrder()->orderId();
  EXPECT_FALSE(orderId.empty());
  EXPECT_EQ(confirmation->amountLabel()->text(), "12.57");  // the collection fee included
  // No payee name from the details: the receiving account stays empty; the paying
  // account is the one the service put on the order.
  EXPECT_EQ(textsOf(confirmation->valueLabels()),
            (std::vector<std::string>{orderId, "餐饮服务-快餐小吃", "", "13800138000"}));
  app.driver().layout();
  ASSERT_TRUE(app.driver().saveScreenshot(screenshotPath("collection_order")));

  ASSERT_TRUE(app.driver().tap(*confirmation->nextStepButton()));
  app.flush();
  auto card = app.top<TWLSwipingCardViewController>();
  ASSERT_TRUE(card);
  ASSERT_TRUE(card->requestOrder());
  EXPECT_EQ(card->requestOrder()->orderId(), orderId);
  // The order is handed over whole. It keeps both amounts apart: 1257 to pay and 1250 as entered,
  // the difference of 7 being the fee.
  EXPECT_EQ(card->requestOrder()->realAmt(), 1257);
  EXPECT_EQ(card->requestOrder()->orderAmt(), 1250);
  EXPECT_TRUE(card->requestOrder()->needHandsign());
  EXPECT_EQ(card->requestOrder()->orderRemark(), "餐饮服务-快餐小吃");
}

TEST(CollectionDetailsTest, ConfirmNeedsAKindAndAMerchantAndNextNeedsAModeAndAnAmount) {
  // The kinds were refused, or got no reply: the picker opens empty and confirming it
  // says the list did not load (never that the service offers none).
  for (const Answer& answer : {Answer::code("0096", "系统繁忙"), Answer::failure()}) {
    // A fresh application for each answer, so that no toast, screen or recorded request of the
    // first case reaches the second.
    PaymentApp app;
    app.signIn("13800138000");
    // Held replies keep the requests under way, which is what lets the test see the waiting view
    // before releaseAll ends it.
    app.app.app.service->hold(true);
    // The screen asks for the kinds twice on opening, so the bad answer is queued twice.
    for (int i = 0; i < 2; ++i) app.app.app.service->answer("GetMerchantType", answer);
    auto details = app.open<TWLCollectionAddViewController>();
    ASSERT_TRUE(app.driver().waitView());
    EXPECT_EQ(app.driver().waitView()->text(), "请求中,请稍等...");
    app.app.app.service->releaseAll();
    app.flush();
    EXPECT_FALSE(app.driver().waitView());
    // A failed load is silent at first. The user hears of it on confirming the empty picker.
    EXPECT_EQ(app.driver().toastText(), "");
    // With no kinds there is no request for merchants, whose replies would show the picker, so the
    // test opens it by tapping the label.
    ASSERT_TRUE(app.driver().tap(*details->valueLabel()));
    ASSERT_TRUE(app.driver().tapText("确认"));
    EXPECT_EQ(app.driver().toastText(), "交易方式未能加载，请返回后重试");
    EXPECT_EQ(details->valueLabel()->text(), "请选择交易方式");
    // A refused confirmation leaves the picker open and the label unchanged; 取消 is what closes it
    // here.
    EXPECT_FALSE(details->rechargePricePicker()->isHidden());
    ASSERT_TRUE(app.driver().tapText("取消"));
    EXPECT_TRUE(details->rechargePricePicker()->isHidden());
  }

  PaymentApp app;
  app.signIn("13800138000");
  auto& service = *app.app.app.service;
  // Both requests for the kinds get the same two kinds; each reply asks for their merchants.
  for (int i = 0; i < 2; ++i) {
    service.answer("GetMerchantType",
                   Answer::ok({{"data", bean(R"({"merchantType":"01","merchantValue":"商品收款","merchantId":"0003000001",)"
                                             R"("productId":"0000000001"},{"merchantType":"02","merchantValue":"餐饮服务",)"
                                             R"("merchantId":"0003000001","productId":"0000000002"})")}}));
  }
  for (int i = 0; i < 2; ++i) {
    // The four merchant requests go out as 01, 02, 01, 02 and take these answers in the order
    // queued. Kind 01 gets one merchant both times and kind 02 an empty list both times.
    service.answer("GetMerchantInfo", Answer::ok({{"data", bean(R"({"merchantTypeId":"01","merchantName":"服装鞋帽"})")}}));
    service.answer("GetMerchantInfo", Answer::ok({{"data", bean("")}}));
  }
  // The keypad lets nothing under 1.00 through, so the amount is set directly to reach the service
  // with zero.
  auto details = app.open<TWLCollectionAddViewController>(
      [](TWLCollectionAddViewController& s) { s.setOrderAmount("0.00"); });
  EXPECT_EQ(app.sent("GetMerchantType").size(), 2u);
  EXPECT_EQ(app.sent("GetMerchantInfo").size(), 4u);

  // A kind without merchants cannot be confirmed.
  auto& picker = *details->rechargePricePicker();
  ASSERT_TRUE(app.driver().pick(picker, "餐饮服务", 0));
  // The empty list was loaded, so confirming says that this kind has no merchants, not that
  // loading failed.
  EXPECT_EQ(picker.numberOfRows(1), 0);
  ASSERT_TRUE(app.driver().tapText("确认"));
  EXPECT_EQ(app.driver().toastText(), "该交易方式暂无可选商户");
  EXPECT_FALSE(details->merchantInfo());

  // Without a confirmed merchant the screen refuses by itself. The count of one RequestOrder
  // further down shows that this tap sent nothing.
  ASSERT_TRUE(app.driver().tapText("下一步"));
  EXPECT_EQ(app.driver().toastText(), "请选择交易方式!");

  ASSERT_TRUE(app.driver().pick(picker, "商品收款", 0));
  ASSERT_TRUE(app.driver().tapText("确认"));
  EXPECT_EQ(details->valueLabel()->text(), "商品收款-服装鞋帽");

  // The amount goes to the service as it came; the service judges it.
  service.answer("RequestOrder", Answer::code("0010", "订单金额无效"));
  ASSERT_TRUE(app.driver().tapText("下一步"));
  app.flush();
  ASSERT_EQ(app.sent("RequestOrder").size(), 1u);
  // The amount is sent as a number and not as the text without its point: 0.00 becomes "0", not
  // "000".
  EXPECT_EQ(app.sent("RequestOrder")[0].field("orderAmt"), "0");
  EXPECT_EQ(app.driver().toastText(), "生成订单失败！订单金额无效");
  // Both refusals show the same text. The clock moves on between them because a toast left over
  // from the first would satisfy the second check.
  app.advance(4);

  details->setOrderAmount("12.50");
  // The same refusal is scripted for an ordinary amount, to show that the screen stays on top and
  // a further order can be tried from it.
  service.answer("RequestOrder", Answer::code("0010", "订单金额无效"));
  ASSERT_TRUE(app.driver().tapText("下一步"));
  app.flush();
  EXPECT_EQ(app.driver().toastText(), "生成订单失败！订单金额无效");
  EXPECT_EQ(app.stack->topScreen(), details);
}

// Merchants arrive for a kind the list does not hold, or for the first kind after the
// user turned the kinds' column: the picker shows either way, and the user's kind stays.
TEST(CollectionDetailsTest, MerchantsShowThePickerAndKeepTheKindTheUserTurnedTo) {
  PaymentApp app;
  app.signIn("13800138000");
  auto& service = *app.app.app.service;
  const std::string kinds = bean(R"({"merchantType":"01","merchantValue":"商品收款","merchantId":"0003000001",)"
                                 R"("productId":"0000000001"},{"merchantType":"02","merchantValue":"餐饮服务",)"
                                 R"("merchantId":"0003000001","productId":"0000000002"})");
  service.answer("GetMerchantType", Answer::ok({{"data", kinds}}));
  service.answer("GetMerchantType", Answer::ok({{"data", kinds}}));
  // Merchants of a kind nobody listed, the second kind's, then (late) the first kind's.
  service.answer("GetMerchantInfo", Answer::ok({{"data", bean(R"({"merchantTypeId":"09","merchantName":"别处"})")}}));
  service.answer("GetMerchantInfo", Answer::ok({{"data", bean(R"({"merchantTypeId":"02","merchantName":"中式餐饮"})")}}));
  service.answer("GetMerchantInfo", Answer::ok({{"data", bean(R"({"merchantTypeId":"01","merchantName":"服装鞋帽"})")}}));
  service.answer("GetMerchantInfo", Answer::ok({{"data", bean("")}}));
  // Holding starts before the screen opens, so that its very first requests already wait.
  service.hold(true);
  auto details = app.open<TWLCollectionAddViewController>(
      [](TWLCollectionAddViewController& s) { s.setOrderAmount("12.50"); });
  auto& picker = *details->rechargePricePicker();
  // Both kinds replies, then the unknown kind's merchants: the picker shows.
  for (int i = 0; i < 3; ++i) {
    // One reply is let through at a time. Handling a kinds reply sends new merchant requests,
    // whose answers wait behind those already held; that is why the third release is the first
    // merchant reply.
    service.releaseNext();
    app.flush();
  }
  EXPECT_FALSE(picker.isHidden());
  EXPECT_FALSE(details->pickerMenuLabel()->isHidden());
  // The second kind's merchants; the user turns to that kind; then the first kind's arrive.
  service.releaseNext();
  app.flush();
  // The turn has to come before the first kind's merchants arrive, since the test is about what
  // their arrival does to the user's selection.
  ASSERT_TRUE(app.driver().pick(picker, "餐饮服务", 0));
  service.hold(false);
  service.releaseAll();
  app.flush();
  // Row 1 is 餐饮服务. A reload that went back to row 0 would show 服装鞋帽 in the second column. The last
  // reply, an empty one, does not take 中式餐饮 away either.
  EXPECT_EQ(picker.selectedRow(0), 1);
  EXPECT_EQ(column(picker, 1), (std::vector<std::string>{"中式餐饮"}));
  ASSERT_TRUE(app.driver().tapText("确认"));
  EXPECT_EQ(details->valueLabel()->text(), "餐饮服务-中式餐饮");
}

// The rule under each merchant's name: short (the label's width) or to the table's edge.
std::vector<double> ruleWidths(PaymentApp& app, kit::TableView& table) {
  std::vector<double> out;
  // The rule has to stay the last subview of the cell's content view, as it is found by position;
  // a view added after it would be measured in its place. Rows outside the visible part of the
  // table are not covered.
  for (const auto& cell : app.driver().visibleCells(table)) out.push_back(cell->contentView()->subviews().back()->frame().width());
  return out;
}

// Lists the radio pictures of the visible rows by image name. The picture is found by position, so
// it must remain an image view and the first subview of the cell's content view.
std::vector<std::string> radioImages(PaymentApp& app, kit::TableView& table) {
  std::vector<std::string> out;
  for (const auto& cell : app.driver().visibleCells(table))
    out.push_back(std::dynamic_pointer_cast<kit::ImageView>(cell->contentView()->subviews().front())->image().name);
  return out;
}

// The kind handed to the merchant-choice screen. merchantType is what the screen asks the service
// about, and merchantValue becomes the first half of the order's remark.
const Dictionary kGoods{{"merchantType", "01"},
                        {"merchantValue", "商品收款"},
                        {"merchantId", "0003000001"},
                        {"productId", "0000000001"}};

TEST(CollectionMerchantChoiceTest, ChosenMerchantNamesTheOrderWithAnEmDash) {
  PaymentApp app;
  app.useSimulator();
  app.signInToSimulator();
  auto screen = app.open<TWLCollectionAddReasonViewController>([](TWLCollectionAddReasonViewController& s) {
    // The kind is set before the screen opens, because the request for its merchants goes out on
    // opening with this merchantType.
    s.setDic(kGoods);
    s.setOrderAmount("30.00");
  });
  ASSERT_EQ(app.sent("GetMerchantInfo").size(), 1u);
  EXPECT_EQ(app.sent("GetMerchantInfo")[0].field("merchantTypeId"), "01");
  auto& table = *screen->tableView();
  // The first merchant is chosen without a tap, so the screen starts with a valid choice as soon
  // as the list has loaded.
  EXPECT_EQ(radioImages(app, table),
            (std::vector<std::string>{"collection_type_selected", "collection_type", "collection_type"}));
  // 320 is the full width of the table and 288 the short rule. The widths depend on the number of
  // rows and not on the selected one: a list of two has no short rule although it too has a first
  // row.
  EXPECT_EQ(ruleWidths(app, table), (std::vector<double>{288, 320, 320}));
  ASSERT_TRUE(app.driver().saveScreenshot(screenshotPath("collection_merchant_choice")));

  ASSERT_TRUE(app.driver().selectRow(table, {0, 2}));
  EXPECT_EQ(screen->selectedIndex(), 2u);
  // Choosing another row also takes the mark off the first, so one row is marked at a time.
  EXPECT_EQ(radioImages(app, table),
            (std::vector<std::string>{"collection_type", "collection_type", "collection_type_selected"}));
  ASSERT_TRUE(app.driver().tapText("下一步"));
  app.flush();
  ASSERT_EQ(app.sent("RequestOrder").size(), 1u);
  EXPECT_EQ(app.sent("RequestOrder")[0].field("orderRemark"), "商品收款—数码家电");
  EXPECT_EQ(app.sent("RequestOrder")[0].field("orderAmt"), "3000");
  auto confirmation = app.top<TWLCollectionOrderViewController>();
  ASSERT_TRUE(confirmation);
  // The test sets no type on the choice screen, so the confirmation is left with 0.
  EXPECT_EQ(confirmation->paySuccessfulType(), 0);
  EXPECT_EQ(confirmation->valueLabels()[1]->text(), "商品收款—数码家电");
  EXPECT_TRUE(confirmation->requestOrder()->needHandsign());
}

TEST(CollectionMerchantChoiceTest, RulesByListLengthAndNoOrderWithoutAMerchant) {
  // Covers the lengths the three-row list above leaves out: a single merchant gets the short rule,
  // two get full rules on both rows.
  const std::pair<const char*, std::vector<double>> lists[] = {
      {R"({"merchantTypeId":"01","merchantName":"A"})", {288}},
      {R"({"merchantTypeId":"01","merchantName":"A"},{"merchantTypeId":"01","merchantName":"B"})", {320, 320}},
  };
  for (const auto& [rows, widths] : lists) {
    PaymentApp app;
    app.app.app.service->answer("GetMerchantInfo", Answer::ok({{"data", bean(rows)}}));
    auto screen = app.open<TWLCollectionAddReasonViewController>(
        [](TWLCollectionAddReasonViewController& s) { s.setDic(kGoods); });
    EXPECT_EQ(ruleWidths(app, *screen->tableView()), widths) << rows;
  }

  PaymentApp app;
  // Unlike the kinds on the details screen, a refused merchant list shows the service's message at
  // once.
  app.app.app.service->answer("GetMerchantInfo", Answer::code("0012", "商户类型不存在"));
  auto screen = app.open<TWLCollectionAddReasonViewController>([](TWLCollectionAddReasonViewController& s) {
    s.setDic(kGoods);
    s.setOrderAmount("30.00");
  });
  EXPECT_EQ(app.driver().toastText(), "商户类型不存在");
  ASSERT_TRUE(app.driver().tapText("下一步"));
  EXPECT_EQ(app.driver().toastText(), "暂无可选的收款商户");
  // The refusal comes before any request: no waiting view is up and no order was sent.
  EXPECT_FALSE(app.driver().waitView());
  EXPECT_TRUE(app.sent("RequestOrder").empty());
}

// Counts how often the editor asks for the list to be read again. A count, rather than a flag,
// lets one listener serve several edits in a row and shows that a refused save adds nothing to it.
class ReasonListener final : public TWLCollectionDescriptionViewControllerDelegate {
public:
  void queryCollectionDescription() override { ++reloads; }
  int reloads = 0;
};

// Every space (U+0020) goes, wherever it stands; other characters stay.
TEST(CollectionReasonEditorTest, RemovesEverySpace) {
  // The full-width space U+3000 and the line break are kept even at the ends, so this is not a
  // trim. Text made of plain spaces becomes empty, which the editor then refuses to save.
  const std::pair<const char*, const char*> cases[] = {
      {"  午餐 两份  ", "午餐两份"}, {"a  b", "ab"}, {"\u3000a b\u3000\n", "\u3000ab\u3000\n"},
      {"   ", ""},                  {"", ""},
  };
  for (const auto& [text, kept] : cases)
    EXPECT_EQ(TWLCollectionDescriptionViewController::reasonWithoutSpaces(text), kept) << text;
}

TEST(CollectionReasonEditorTest, AddsAndUpdatesWithoutSpaces) {
  PaymentApp app;
  app.useSimulator();
  app.signInToSimulator();
  auto listener = std::make_shared<ReasonListener>();
  // Opens the editor on a text and an id. An empty id makes the save an add (VxCollecReasonAdd),
  // any other an update (VxCollecReasonUpd) of that reason.
  auto open = [&](std::string text, std::string id) {
    return app.open<TWLCollectionDescriptionViewController>([&](TWLCollectionDescriptionViewController& s) {
      s.setCustomDescription(text);
      s.setResonId(id);
      s.setDelegate(listener);
    });
  };

  // The keyboard manager is off while the editor shows and on again once it has gone.
  const auto keyboardManager = [] { return kit::DeviceServices::current().flags().keyboardManagerEnabled(); };
  // The lambda goes through current(), so the services must exist before its first call.
  ASSERT_TRUE(kit::DeviceServices::exists());

  // Blanks only: refused here, nothing sent.
  auto editor = open("", "");
  EXPECT_FALSE(keyboardManager());
  EXPECT_EQ(app.driver().firstResponder(), editor->tvContent());
  ASSERT_TRUE(app.driver().type(*editor->tvContent(), "   "));
  ASSERT_TRUE(app.driver().tap(*editor->doneButton()));
  EXPECT_EQ(app.driver().toastText(), "请输入收款说明");
  EXPECT_TRUE(app.sent("VxCollecReasonAdd").empty());

  ASSERT_TRUE(app.driver().type(*editor->tvContent(), " 午餐 两份 "));
  ASSERT_TRUE(app.driver().tap(*editor->doneButton()));
  app.flush();
  auto added = app.sent("VxCollecReasonAdd");
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(added[0].field("reason"), "午餐两份");
  EXPECT_EQ(added[0].field("status"), "01");
  // An add leaves the id field out altogether instead of sending it empty.
  EXPECT_FALSE(added[0].has("reasonId"));
  EXPECT_EQ(listener->reloads, 1);
  EXPECT_EQ(app.stack->topScreen(), app.home);
  EXPECT_TRUE(keyboardManager());
  // The add was the last request, so the simulator's last reply is its answer and carries the id
  // the simulator gave the new reason. The update below needs that id.
  const std::string reasonId = elementText(app.simulatorReplies.back(), "reasonId");
  ASSERT_FALSE(reasonId.empty());

  editor = open("午餐两份", reasonId);
  EXPECT_EQ(editor->tvContent()->text(), "午餐两份");
  // Typing adds to the text already there: 午餐两份 followed by " 加 饮料  " is saved as 午餐两份加饮料.
  ASSERT_TRUE(app.driver().type(*editor->tvContent(), " 加 饮料  "));
  ASSERT_TRUE(app.driver().tap(*editor->doneButton()));
  app.flush();
  auto updated = app.sent("VxCollecReasonUpd");
  ASSERT_EQ(updated.size(), 1u);
  EXPECT_EQ(updated[0].field("reason"), "午餐两份加饮料");
  // The spaces are removed in the text view as well, so the user sees exactly what was sent.
  EXPECT_EQ(editor->tvContent()->text(), "午餐两份加饮料");
  EXPECT_EQ(updated[0].field("reasonId"), reasonId);
  EXPECT_EQ(listener->reloads, 2);
  EXPECT_EQ(app.stack->topScreen(), app.home);

  // A reason the service does not know: its message, the screen and the text stay.
  editor = open(" 旧的 说明 ", "999999");
  // Nothing is typed here: the spaces in the text the editor was opened with are removed on saving
  // too, and they stay removed when the save is refused.
  ASSERT_TRUE(app.driver().tap(*editor->doneButton()));
  app.flush();
  // The wording belongs to the simulator, so the test checks just that there is a message.
  EXPECT_FALSE(app.driver().toastText().empty());
  EXPECT_EQ(app.stack->topScreen(), editor);
  EXPECT_EQ(editor->tvContent()->text(), "旧的说明");
  EXPECT_EQ(listener->reloads, 2);
}

// A save whose answer is lost may have been made: the editor goes back to the list,
// which is asked afresh, and nothing is sent again.
TEST(CollectionReasonEditorTest, ASaveWhoseAnswerIsLostIsNotSentAgain) {
  PaymentApp app;
  app.signIn("13800138000");
  auto listener = std::make_shared<ReasonListener>();
  auto editor = app.open<TWLCollectionDescriptionViewController>([&](TWLCollectionDescriptionViewController& s) {
    s.setCustomDescription("");
    s.setResonId("");
    s.setDelegate(listener);
  });
  ASSERT_TRUE(app.driver().type(*editor->tvContent(), "午餐"));
  // A lost answer differs from a refusal. After a refusal the text was surely not saved and the
  // editor stays open; here that is unknown, and staying would invite a second add of the same
  // reason.
  app.service().answer("VxCollecReasonAdd", Answer::failure());
  ASSERT_TRUE(app.driver().tap(*editor->doneButton()));
  app.flush();
  EXPECT_EQ(app.driver().toastText(), TWLCollectionDescriptionViewController::kSaveUnknownText);
  // The listener is told although the outcome is unknown, since reading the list again is how the
  // user finds out whether the reason is there.
  EXPECT_EQ(listener->reloads, 1);
  EXPECT_EQ(app.stack->topScreen(), app.home);
  EXPECT_EQ(app.sent("VxCollecReasonAdd").size(), 1u);
}

}  // namespace
}  // namespace tarnwel
