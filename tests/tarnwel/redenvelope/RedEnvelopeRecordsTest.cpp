// The red-envelope record lists and their details: rows and texts as built from the
// records, pages asked one at a time (a last row built again before the reply asks
// nothing twice), the tabs of the sent list, and the four detail screens.
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Ui.h"
#include "tarnwel/redenvelope/TWLRedEnvelopeScreens.h"

#include "../payment/CollectionTestSupport.h"

#include <functional>

namespace tarnwel {
namespace {

using testing::Answer;
using nlohmann::json;

// A sent lucky record: groups {status, count} and shares of the amounts (received first).
json rrcLucky(const std::vector<std::pair<std::string, std::string>>& groups, std::vector<int> shares,
              int received, const std::string& orderId = "O1") {
  // The record's own amount stays 600 whatever the shares add up to. The two are kept different on
  // purpose of the detail checks: shares of 100, 250 and 650 give a total of 10.00, while a
  // received envelope shows 6.00.
  json record = {{"merchantId", "0002000017"}, {"amount", "600"}, {"localDate", "20261212"},
                 {"orderId", orderId},         {"sponsorName", "张三"}, {"sponsor", "13800138000"}};
  record["listPackGroupBy"] = json::array();
  // The groups are independent of the shares below, so a caller must keep the counts in step:
  // {"2","3"} and {"1","2"} go with five shares, three of them received.
  for (const auto& [status, count] : groups) record["listPackGroupBy"].push_back({{"status", status}, {"count", count}});
  record["listRedPack"] = json::array();
  // The first received shares get status "2", a receiver's name and a date; the rest get "1" and
  // neither. An expired record therefore says "3" only in its groups.
  for (size_t i = 0; i < shares.size(); ++i) {
    json share = {{"amount", std::to_string(shares[i])}, {"status", static_cast<int>(i) < received ? "2" : "1"},
                  {"greets", "恭喜发财"}};
    if (static_cast<int>(i) < received) {
      share["customername"] = "李四";
      share["recvdate"] = "20261213";
    }
    record["listRedPack"].push_back(share);
  }
  return record;
}

// A normal envelope names both its sender and its one receiver, each with a name and a number, so
// tests can see that the name is preferred.
json rrcNormal(const std::string& amount = "1000") {
  return {{"merchantId", "0002000016"}, {"amount", amount},          {"localDate", "20261212"},
          {"remark", "新年好"},         {"sponsorName", "张三"},     {"sponsor", "13800138000"},
          {"customername", "王五"},     {"mobileno", "13900139000"}};
}

// The reply carries its data as JSON text, hence the dump. The last-page mark is the string "1" or
// "0", not a boolean.
std::string rrcPage(const std::vector<json>& records, bool last) {
  return json{{"summary", {{"isLast", last ? "1" : "0"}}}, {"resultBean", records}}.dump();
}

TEST(RedEnvelopeRecordsTest, ReceivedRowsAsBuilt) {
  // Two shares, of which only the second belongs to C1, the receiver the rows are built for. Its
  // sender and date differ from the first share's, so picking the wrong one shows in the title and
  // the date.
  json lucky = {{"merchantId", "0002000018"},
                {"amount", "150"},
                {"sponsor", "13800138000"},
                {"listRedPack",
                 {{{"reciever", "C9"}, {"sponsorName", "赵六"}, {"recvdate", "20261201"}},
                  {{"reciever", "C1"}, {"sponsorName", "张三"}, {"recvdate", "20261213"}}}}};
  // With C1 replaced by C8 no share matches: the title falls back to the last share's sender, and
  // the date stays empty rather than being borrowed from a share that is not the user's.
  json stranger = lucky;
  stranger["listRedPack"][1]["reciever"] = "C8";
  struct Case {
    const char* name;
    json record;
    std::string title, amount, date;
    const char* type;  // nullptr: none
  };
  // Amounts are in hundredths: "12345" gives 123.45, "29" gives 0.29 and a missing amount 0.00. A
  // sender's name loses its first character, a number its middle four digits. "2026-12" is not an
  // eight-digit date and gives an empty one. An unknown merchant gets no type, and with it neither
  // title nor date, even though its record has a localDate.
  const Case cases[] = {
      {"normal", rrcNormal("12345"), "*三的红包 (普通红包)", "123.45元", "2026-12-12", "00"},
      {"own share", lucky, "*三的红包 (拼手气红包)", "1.50元", "2026-12-13", "01"},
      {"no own share: the last share's sender, no date", stranger, "*三的红包 (拼手气红包)", "1.50元", "", "01"},
      {"no sender at all", {{"merchantId", "0002000016"}, {"amount", "29"}}, "土豪的红包 (普通红包)", "0.29元", "",
       "00"},
      {"sender by number", {{"merchantId", "0002000016"}, {"sponsor", "13800138000"}}, "138****8000的红包 (普通红包)",
       "0.00元", "", "00"},
      {"other merchant", {{"merchantId", "0009"}, {"amount", "5"}, {"localDate", "20261212"}}, "", "0.05元", "",
       nullptr},
      {"not a date", {{"merchantId", "0002000016"}, {"localDate", "2026-12"}}, "土豪的红包 (普通红包)", "0.00元", "",
       "00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TWLRedEnvelopeRow row = twlRedEnvelopeReceivedRow(c.record, "C1");
    const TWLRedEnvelopeListTexts texts = twlRedEnvelopeReceivedTexts(row);
    EXPECT_EQ(texts.title, c.title);
    EXPECT_EQ(texts.amount, c.amount);
    EXPECT_EQ(texts.date, c.date);
    EXPECT_EQ(texts.status, "已领取");
    // Presence is checked by itself, and the value is read only where a type is expected.
    EXPECT_EQ(row.contains("type"), c.type != nullptr);
    if (c.type) {
      EXPECT_EQ(row["type"], c.type);
    }
  }
  // The receiver's name is tried first, then the number, then a fixed word for the user; the three
  // lines take one source away at a time.
  EXPECT_EQ(twlRedEnvelopeReceivedRow(rrcNormal(), "C1")["minename"], "*五");
  EXPECT_EQ(twlRedEnvelopeReceivedRow({{"mobileno", "13900139000"}}, "C1")["minename"], "139****9000");
  EXPECT_EQ(twlRedEnvelopeReceivedRow(json::object(), "C1")["minename"], "本人");
}

TEST(RedEnvelopeRecordsTest, SentRowsAsBuilt) {
  struct Case {
    const char* name;
    json record;
    std::string title, status;
    bool unfinished;
  };
  // The fraction is the count of status "2" over the sum of all groups: 3 and 2 give 3/5, and 1
  // received with 2 expired gives 1/3. A group "3" makes the envelope expired, a group "1"
  // unfinished. Without groups the title has no fraction and the status is empty.
  const Case cases[] = {
      {"open", rrcLucky({{"2", "3"}, {"1", "2"}}, {100, 100, 100, 100, 200}, 3), "拼手气红包（3/5）", "未领完", true},
      {"all received", rrcLucky({{"2", "3"}}, {100, 200, 300}, 3), "拼手气红包（3/3）", "已领完", false},
      {"expired", rrcLucky({{"2", "1"}, {"3", "2"}}, {100, 200, 300}, 1), "拼手气红包（1/3）", "已过期", false},
      {"none received", rrcLucky({{"1", "3"}}, {100, 200, 300}, 0), "拼手气红包（0/3）", "未领完", true},
      {"no groups or shares", {{"merchantId", "0002000017"}, {"localDate", "20261212"}}, "拼手气红包", "", false},
      {"normal", rrcNormal(), "普通红包", "已领完", false},
      {"other merchant", {{"merchantId", "1"}, {"localDate", "20261212"}}, "", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TWLRedEnvelopeRow row = twlRedEnvelopeSentRow(c.record);
    const TWLRedEnvelopeListTexts texts = twlRedEnvelopeSentTexts(row);
    EXPECT_EQ(texts.title, c.title);
    EXPECT_EQ(texts.status, c.status);
    EXPECT_EQ(texts.date, "2026-12-12");
    // The filter is fed one row at a time, so its size says directly whether that row was kept.
    // Expired envelopes are dropped even though shares were left over.
    EXPECT_EQ(twlRedEnvelopeUnfinished({row}).size(), c.unfinished ? 1u : 0u);
  }
}

TEST(RedEnvelopeRecordsTest, LuckyDetailsAsBuilt) {
  struct Case {
    const char* name;
    json record;
    bool sent;
    std::string icon, right, remaining;
    bool hides, offers;
  };
  // Amounts are hidden while an envelope is still open, on both sides, but only the sender of an
  // open one is offered the passwords. The expired case has the same two shares left as the open
  // one and neither hides nor offers, so the group status decides, not the count.
  const Case cases[] = {
      {"sent, all received", rrcLucky({{"2", "3"}}, {100, 250, 650}, 3), true, "redenvelope_list_send_out", "全部领取",
       "", false, false},
      {"sent, open", rrcLucky({{"2", "1"}, {"1", "2"}}, {100, 250, 650}, 1), true, "redenvelope_list_send_remain",
       "有2个未领取", "2", true, true},
      {"sent, expired", rrcLucky({{"2", "1"}, {"3", "2"}}, {100, 250, 650}, 1), true, "redenvelope_list_send_overdue",
       "有2个未领取", "2", false, false},
      {"received, open", rrcLucky({{"2", "1"}, {"1", "2"}}, {100, 250, 650}, 1), false,
       "redenvelope_list_send_remain", "我领到6.00元", "", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    json record = c.record;
    // rrcLucky builds the sent kind; the received kind of the same envelope differs in its
    // merchant number.
    if (!c.sent) record["merchantId"] = "0002000018";
    const TWLRedEnvelopeRow row = c.sent ? twlRedEnvelopeSentRow(record) : twlRedEnvelopeReceivedRow(record, "C1");
    const TWLRedEnvelopeDetail d = twlRedEnvelopeDetail(row, c.sent, true);
    EXPECT_EQ(d.statusIcon, c.icon);
    EXPECT_EQ(d.rightSummary, c.right);
    EXPECT_EQ(d.hidesAmounts, c.hides);
    EXPECT_EQ(d.offersPasswords, c.offers);
    // Both directions add up the shares: 100 + 250 + 650 = 1000, shown as 10.00, and not the 600
    // of the record.
    EXPECT_EQ(d.sentSummary, "已发3个，共10.00元");
    EXPECT_EQ(d.greeting, "恭喜发财");
    if (c.sent) {
      EXPECT_EQ(d.remainingCount, c.remaining);
      EXPECT_EQ(d.amountStr, "10.00");
    }
  }
  // A share whose receiver has neither name nor number: an empty name.
  json nameless = rrcLucky({{"2", "1"}}, {150}, 1);
  // rrcLucky puts no number on its shares, so without the name nothing is left to show. The amount
  // of a line stays in hundredths, "150", while its date is already formatted.
  nameless["listRedPack"][0].erase("customername");
  const TWLRedEnvelopeDetail d = twlRedEnvelopeDetail(twlRedEnvelopeSentRow(nameless), true, true);
  ASSERT_EQ(d.lines.size(), 1u);
  EXPECT_EQ(d.lines[0].name, "");
  EXPECT_EQ(d.lines[0].amount, "150");
  EXPECT_EQ(d.lines[0].date, "2026-12-13");
}

struct RrcApp : collectiontest::PaymentApp {
  RrcApp() { signIn("13800138000"); }
  // The first page is asked for on opening, so its answer must be scripted before this call.
  // flush() brings that page in; a next page asked for by the last row waits for the clock to be
  // advanced.
  template <class List>
  std::shared_ptr<List> openList() {
    auto list = push(std::make_shared<List>());
    flush();
    return list;
  }
  // The offsets in the order in which they were sent, repeats included, so a page asked twice
  // shows up as a double entry.
  std::vector<std::string> offsets(const std::string& code) {
    std::vector<std::string> out;
    for (const auto& r : service().requestsFor(code)) out.push_back(r.field("offset"));
    return out;
  }
  // Scrolls to the list's end, which builds its last row, and lets the delay pass.
  void toEnd(kit::TableView& table) {
    (void)driver().scrollToEnd(table);
    advance(0.3);
  }
};

// Each amount follows from the record's position: from 21, five records run from "2100" to "2500".
// The last row's text thus proves which page it came from.
std::vector<json> rrcSentRecords(int from, int count) {
  std::vector<json> records;
  for (int i = 0; i < count; ++i) records.push_back(rrcNormal(std::to_string((from + i) * 100)));
  return records;
}

TEST(RedEnvelopeRecordsTest, PagesAreAskedOneAtATimeEachOnce) {
  RrcApp app;
  app.service().answer("GetRedPackRecordOut", Answer::ok({{"data", rrcPage(rrcSentRecords(1, 10), false)}}));
  auto list = app.openList<TWLRedEnvelope_Scene_Send>();
  ASSERT_EQ(list->allArray().size(), 10u);
  EXPECT_FALSE(list->list()->isHidden());
  const auto first = app.service().requestsFor("GetRedPackRecordOut");
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].field("application"), "GetRedPackRecordOut");
  EXPECT_FALSE(first[0].has("pageSize"));

  // The last row built, then built again while its page is on the way: one request.
  app.service().answer("GetRedPackRecordOut", Answer::ok({{"data", rrcPage(rrcSentRecords(11, 10), false)}}));
  // Held requests stay unanswered, which keeps the second page on its way while the rows are built
  // again.
  app.service().hold(true);
  app.toEnd(*list->list());
  ASSERT_EQ(app.service().heldCount(), 1u);
  (void)app.driver().scrollToTop(*list->list());
  app.toEnd(*list->list());
  // A reload builds the last row once more, a third occasion to ask for the page already under
  // way.
  list->list()->reloadData();
  app.advance(0.3);
  EXPECT_EQ(app.service().heldCount(), 1u);
  // Holding ends before the release, so the third page further down is answered without another
  // release.
  app.service().hold(false);
  app.service().releaseAll();
  app.flush();
  EXPECT_EQ(list->allArray().size(), 20u);

  app.service().answer("GetRedPackRecordOut", Answer::ok({{"data", rrcPage(rrcSentRecords(21, 5), true)}}));
  // The third page is marked last, so the second scroll to the end must ask for nothing.
  app.toEnd(*list->list());
  app.toEnd(*list->list());
  EXPECT_EQ(list->allArray().size(), 25u);
  // An offset is the number of records loaded plus one: 0 + 1, 10 + 1, 20 + 1.
  EXPECT_EQ(app.offsets("GetRedPackRecordOut"), (std::vector<std::string>{"1", "11", "21"}));
  EXPECT_EQ(twlRedEnvelopeSentTexts(list->contentArray().back()).amount, "25.00元");
}

TEST(RedEnvelopeRecordsTest, ARefusedPageKeepsTheRowsAndIsAskedAgain) {
  RrcApp app;
  app.service().answer("GetRedPackRecordIn", Answer::ok({{"data", rrcPage({rrcNormal()}, false)}}));
  auto list = app.openList<TWLRedEnvelope_Scene_Receive>();
  ASSERT_EQ(list->contentArray().size(), 1u);
  // The only row is the last one: the next page follows at once, and is refused.
  app.service().answer("GetRedPackRecordIn", Answer::code("9001", "系统繁忙"));
  app.advance(0.3);
  EXPECT_EQ(app.driver().toastText(), "系统繁忙");
  EXPECT_EQ(list->contentArray().size(), 1u);
  // No connection: the page is asked again too.
  app.service().answer("GetRedPackRecordIn", Answer::failure());
  // Building the last row again is what triggers another try; the failed page itself starts none.
  list->list()->reloadData();
  app.advance(0.3);
  EXPECT_EQ(list->contentArray().size(), 1u);
  app.service().answer("GetRedPackRecordIn", Answer::ok({{"data", rrcPage({rrcNormal("5")}, true)}}));
  list->list()->reloadData();
  app.advance(0.3);
  EXPECT_EQ(list->contentArray().size(), 2u);
  // Only the first page moved the offset on. The refused try, the one without a connection and the
  // one that succeeded all asked for 2.
  EXPECT_EQ(app.offsets("GetRedPackRecordIn"), (std::vector<std::string>{"1", "2", "2", "2"}));
}

TEST(RedEnvelopeRecordsTest, AnEmptyFirstPageLeavesTheListHiddenWithoutAMessage) {
  RrcApp app;
  app.service().answer("GetRedPackRecordIn", Answer::ok({{"data", rrcPage({}, true)}}));
  auto list = app.openList<TWLRedEnvelope_Scene_Receive>();
  EXPECT_TRUE(list->list()->isHidden());
  EXPECT_EQ(app.driver().toastText(), "");
  // The last-page mark is taken from the summary even when there are no records.
  EXPECT_TRUE(list->pager().isLast());
}

TEST(RedEnvelopeRecordsTest, TheUnfinishedTabKeepsPagingAfterTheLastLoadedRecord) {
  RrcApp app;
  // Three records, of which only O1 is unfinished, so the number loaded and the number shown on
  // the second tab differ.
  std::vector<json> page = {rrcLucky({{"1", "3"}}, {100, 200, 300}, 0, "O1"), rrcNormal(),
                            rrcLucky({{"2", "3"}}, {100, 200, 300}, 3, "O2")};
  app.service().answer("GetRedPackRecordOut", Answer::ok({{"data", rrcPage(page, false)}}));
  auto list = app.openList<TWLRedEnvelope_Scene_Send>();
  ASSERT_TRUE(list->rightButton());
  app.service().answer("GetRedPackRecordOut",
                       Answer::ok({{"data", rrcPage({rrcLucky({{"1", "1"}}, {100}, 0, "O3")}, true)}}));
  app.service().hold(true);
  ASSERT_TRUE(app.driver().tap(*list->rightButton()));
  EXPECT_TRUE(list->showsUnfinished());
  // The tab in use is the disabled one.
  EXPECT_FALSE(list->rightButton()->isEnabled());
  ASSERT_EQ(list->contentArray().size(), 1u);
  EXPECT_EQ(list->contentArray()[0]["orderId"], "O1");
  // The single row shown is also the last one, so it asks for the next page once the delay has
  // passed.
  app.advance(0.3);
  app.service().hold(false);
  app.service().releaseAll();
  app.flush();
  // Counted from all three loaded records, 3 + 1. Counting the one row shown would ask from 2 and
  // bring records in twice.
  EXPECT_EQ(app.offsets("GetRedPackRecordOut").back(), "4");
  ASSERT_EQ(list->contentArray().size(), 2u);
  EXPECT_EQ(list->contentArray()[1]["orderId"], "O3");
  ASSERT_TRUE(app.driver().tap(*list->leftButton()));
  // All records again: the three of the first page and O3.
  EXPECT_EQ(list->contentArray().size(), 4u);
}

TEST(RedEnvelopeRecordsTest, TheUnfinishedTabFollowsPagesThatArriveUnderTheOtherTab) {
  RrcApp app;
  std::vector<json> page = {rrcLucky({{"1", "3"}}, {100, 200, 300}, 0, "O1"), rrcNormal(),
                            rrcLucky({{"2", "3"}}, {100, 200, 300}, 3, "O2")};
  app.service().answer("GetRedPackRecordOut", Answer::ok({{"data", rrcPage(page, false)}}));
  auto list = app.openList<TWLRedEnvelope_Scene_Send>();
  app.service().hold(true);
  app.service().answer("GetRedPackRecordOut",
                       Answer::ok({{"data", rrcPage({rrcLucky({{"1", "1"}}, {100}, 0, "O3")}, true)}}));
  // The unfinished rows of the first page, then back to all before the next page comes.
  ASSERT_TRUE(app.driver().tap(*list->rightButton()));
  ASSERT_EQ(list->contentArray().size(), 1u);
  // No time passes between the two taps, so the next page is asked for and arrives while the full
  // list is shown.
  ASSERT_TRUE(app.driver().tap(*list->leftButton()));
  app.toEnd(*list->list());
  app.service().hold(false);
  app.service().releaseAll();
  app.flush();
  ASSERT_EQ(list->allArray().size(), 4u);
  EXPECT_EQ(list->contentArray().size(), 4u);
  ASSERT_TRUE(app.driver().tap(*list->rightButton()));
  // The unfinished rows have to take in the page that came meanwhile; rows kept from the first
  // visit to this tab would leave O3 out.
  ASSERT_EQ(list->contentArray().size(), 2u);
  EXPECT_EQ(list->contentArray()[0]["orderId"], "O1");
  EXPECT_EQ(list->contentArray()[1]["orderId"], "O3");
}

TEST(RedEnvelopeRecordsTest, RowsOpenTheirDetails) {
  RrcApp app;
  // One row of each kind: a normal envelope, an open lucky one, and a merchant that has no detail
  // screen.
  app.service().answer("GetRedPackRecordOut",
                       Answer::ok({{"data", rrcPage({rrcNormal(), rrcLucky({{"2", "1"}, {"1", "2"}}, {100, 250, 650},
                                                                          1, "O7"),
                                                    {{"merchantId", "1"}}},
                                                   true)}}));
  auto list = app.openList<TWLRedEnvelope_Scene_Send>();
  ASSERT_EQ(list->contentArray().size(), 3u);

  ASSERT_TRUE(app.driver().selectRow(*list->list(), {0, 0}));
  app.advance(1);
  auto normal = app.top<TWLRedEnvelope_Scene_SendNormalDetail>();
  ASSERT_TRUE(normal);
  EXPECT_EQ(normal->titleText(), "发出的红包");
  ASSERT_TRUE(normal->content());
  EXPECT_EQ(normal->content()->greeting, "新年好");
  ASSERT_EQ(normal->content()->lines.size(), 1u);
  EXPECT_EQ(normal->content()->lines[0].name, "*五");
  EXPECT_FALSE(normal->passwordButton());
  normal->backToParent();
  app.advance(1);
  EXPECT_EQ(app.stack->topScreen(), list);

  ASSERT_TRUE(app.driver().selectRow(*list->list(), {0, 1}));
  app.advance(1);
  auto lucky = app.top<TWLRedEnvelope_Scene_SendLuckyDetail>();
  ASSERT_TRUE(lucky);
  ASSERT_TRUE(lucky->passwordButton());
  // The first row of the second section, where the shares are listed. The envelope is still open,
  // so a label in place of the amount is expected somewhere inside the cell.
  auto cell = lucky->list()->cellForRow({1, 0});
  ASSERT_TRUE(cell);
  bool hidden = false;
  std::function<void(const std::shared_ptr<kit::View>&)> walk = [&](const std::shared_ptr<kit::View>& v) {
    if (auto label = std::dynamic_pointer_cast<kit::Label>(v); label && label->text() == "金额暂未公开") hidden = true;
    for (auto& child : v->subviews()) walk(child);
  };
  walk(cell);
  EXPECT_TRUE(hidden);
  // A refusal is enough here: the test is about the password screen being opened for the right
  // order, not about the passwords.
  app.service().answer("GetRedPackCheckCode", Answer::code("9001", "稍后再试"));
  ASSERT_TRUE(app.driver().tap(*lucky->passwordButton()));
  app.advance(1);
  auto passwords = app.top<TWLRedEnvelope_Scene_PaySucceed>();
  ASSERT_TRUE(passwords);
  EXPECT_EQ(passwords->sourceType(), 1);
  EXPECT_EQ(passwords->orderId(), "O7");
  EXPECT_FALSE(passwords->isWealth());

  // A row of another service opens nothing.
  while (app.stack->topScreen() != list) app.stack->pop(false);
  app.flush();
  (void)app.driver().selectRow(*list->list(), {0, 2});
  app.advance(1);
  EXPECT_EQ(app.stack->topScreen(), list);
}

TEST(RedEnvelopeRecordsTest, TheSimulatorAcceptsTheListRequests) {
  RrcApp app;
  app.useSimulator();
  app.signInToSimulator();
  auto received = app.openList<TWLRedEnvelope_Scene_Receive>();
  auto sent = app.openList<TWLRedEnvelope_Scene_Send>();
  ASSERT_EQ(app.simulatorReplies.size(), 3u);  // the sign-in and the two lists
  // Starts at 1 to pass over the reply to the sign-in.
  for (size_t i = 1; i < 3; ++i)
    EXPECT_NE(app.simulatorReplies[i].find("respCode=\"0000\""), std::string::npos) << app.simulatorReplies[i];
  EXPECT_TRUE(received->pager().isLast());
  EXPECT_TRUE(sent->pager().isLast());
  EXPECT_EQ(app.driver().toastText(), "");
}

}  // namespace
}  // namespace tarnwel
