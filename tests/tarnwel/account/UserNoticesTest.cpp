// The notices kept on the phone (shared by the home screen and the messages screen),
// the messages list with its unread dots, opening a notice, and the detail screen.
#include "kit/core/Defaults.h"
#include "kit/ui/Ui.h"
#include "tarnwel/account/TWLUserMesasgeDetailViewController.h"
#include "tarnwel/account/TWLUserMesasgeViewController.h"
#include "tarnwel/controls/TWLCircleView.h"
#include "tarnwel/models/TWLNoticeStore.h"

#include "../support/ScreenApp.h"

#include <gtest/gtest.h>

namespace tarnwel {
namespace {

using testing::Answer;
using testing::ScreenApp;

// Builds a notice as the service would send it, with no "hasRead" key; the tests below count such
// a notice as unread once it is stored.
TWLNotice notice(std::string code, std::string title, std::string effectTime = "20150312") {
  return {{"noticeCode", std::move(code)},
          {"title", std::move(title)},
          {"effectTime", std::move(effectTime)},
          {"noticeContent", "内容"}};
}

// Writes each notice as its code, with "*" after it when read, so one comparison checks order,
// duplicates and read flags together: {"3", "4*"} means 3 is unread and 4 is read.
std::vector<std::string> codes(const std::vector<TWLNotice>& list) {
  std::vector<std::string> out;
  for (const auto& n : list) out.push_back(TWLNoticeStore::codeOf(n) + (TWLNoticeStore::isUnread(n) ? "" : "*"));
  return out;
}

using Codes = std::vector<std::string>;

class NoticeStoreTest : public ::testing::Test {
protected:
  kit::Defaults& defaults() { return runtime.defaults(); }
  // The store's functions are static and work on this runtime's defaults, so it has to exist
  // before any of them is called. A new fixture is built for each test.
  kit::Runtime runtime;
};

TEST_F(NoticeStoreTest, CodesCompareAsNumbersAndEachNoticeIsKeptOnce) {
  // An empty store answers "0", not an empty string, so there is a number to compare the first
  // code with.
  EXPECT_EQ(TWLNoticeStore::maxNoticeCode(), "0");
  // The home screen puts each new notice at the front.
  auto added = TWLNoticeStore::addNotices({notice("9", "九"), notice("10", "十")}, TWLNoticeStore::Placement::Front);
  // The returned list holds just the notices that were new, in the order given. The stored list is
  // reversed because each one goes to the front in turn: 9 first, then 10 before it.
  EXPECT_EQ(codes(added), (Codes{"9", "10"}));
  EXPECT_EQ(codes(TWLNoticeStore::notices()), (Codes{"10", "9"}));
  EXPECT_EQ(TWLNoticeStore::maxNoticeCode(), "10");  // as text "9" would have stayed
  EXPECT_EQ(TWLNoticeStore::unreadCount(), 2);

  // The same notices again ("010" is notice 10), and a lower new one: only the new
  // one is kept, at the end, and the highest code stays.
  added = TWLNoticeStore::addNotices({notice("010", "十"), notice("9", "九"), notice("8", "八")},
                                     TWLNoticeStore::Placement::Back);
  EXPECT_EQ(codes(added), (Codes{"8"}));
  EXPECT_EQ(codes(TWLNoticeStore::notices()), (Codes{"10", "9", "8"}));
  EXPECT_EQ(TWLNoticeStore::maxNoticeCode(), "10");

  // A code that is no number is kept but never raises the highest code.
  TWLNoticeStore::addNotices({notice("A7", "字母")}, TWLNoticeStore::Placement::Back);
  EXPECT_EQ(TWLNoticeStore::maxNoticeCode(), "10");
  TWLNoticeStore::addNotices({notice("100", "百")}, TWLNoticeStore::Placement::Back);
  EXPECT_EQ(TWLNoticeStore::maxNoticeCode(), "100");

  // Everything is written through.
  kit::Defaults reread(defaults().file());
  // A second Defaults opened on the same file sees what was written there, not what the first one
  // holds in memory. The five entries are 10, 9, 8, A7 and 100.
  EXPECT_EQ(reread.string(kTWLPublicMaxNoticeCodeNew), "100");
  EXPECT_EQ(reread.array(kTWLPublicNoticeNew).size(), 5u);
}

TEST_F(NoticeStoreTest, ReadFlagsSurviveTheNoticeArrivingAgain) {
  TWLNoticeStore::addNotices({notice("3", "三"), notice("4", "四")}, TWLNoticeStore::Placement::Back);
  // The result tells whether a flag changed: true for the unread 4, false when it is opened again,
  // and false for 5, which is not stored.
  EXPECT_TRUE(TWLNoticeStore::markRead("4"));
  EXPECT_FALSE(TWLNoticeStore::markRead("4"));  // already read: nothing written
  EXPECT_FALSE(TWLNoticeStore::markRead("5"));
  EXPECT_EQ(codes(TWLNoticeStore::notices()), (Codes{"3", "4*"}));

  // "04" is the same number as the stored 4, so it is dropped: the stored copy keeps its place at
  // the end and its read flag, although the call asks for the front.
  TWLNoticeStore::addNotices({notice("04", "四")}, TWLNoticeStore::Placement::Front);
  EXPECT_EQ(codes(TWLNoticeStore::notices()), (Codes{"3", "4*"}));
  EXPECT_EQ(TWLNoticeStore::unreadCount(), 1);
  // Other keys the service sent stay with the notice.
  TWLNoticeStore::addNotices({{{"noticeCode", "6"}, {"title", "六"}, {"author", "运营"}}},
                             TWLNoticeStore::Placement::Back);
  EXPECT_EQ(TWLNoticeStore::notices().back().at("author"), "运营");
}

TEST_F(NoticeStoreTest, OpeningMarksEveryStoredCopyOfTheCodeAndLeavesStrangeEntriesInPlace) {
  // A list kept by an older client: two copies of notice 7 and an entry that is no
  // notice at all.
  defaults().setArray(kTWLPublicNoticeNew,
                      nlohmann::json::array({{{"noticeCode", "7"}, {"hasRead", "0"}, {"title", "a"}},
                                             "garbage",
                                             {{"noticeCode", "7"}, {"hasRead", "0"}, {"title", "b"}},
                                             {{"noticeCode", "2"}, {"hasRead", "0"}}}));
  // The garbage entry is not counted, which leaves the two copies of 7 and notice 2. Marking 7
  // flags both copies, so one unread notice remains.
  EXPECT_EQ(TWLNoticeStore::unreadCount(), 3);
  EXPECT_TRUE(TWLNoticeStore::markRead("7"));
  EXPECT_EQ(TWLNoticeStore::unreadCount(), 1);
  EXPECT_EQ(codes(TWLNoticeStore::notices()), (Codes{"7*", "7*", "2"}));

  // Notices without a code are each their own: opening one marks that one.
  TWLNoticeStore::addNotices({{{"title", "甲"}}, {{"title", "乙"}}}, TWLNoticeStore::Placement::Back);
  // Two notices without a code are not taken for duplicates of each other, so both are added: 1 +
  // 2 = 3 unread.
  EXPECT_EQ(TWLNoticeStore::unreadCount(), 3);
  const std::vector<TWLNotice> stored = TWLNoticeStore::notices();
  ASSERT_EQ(stored.back().at("title"), "乙");
  // With no code to look up, the notice itself is passed, as read back from the store. The
  // neighbour without a code must not be flagged with it.
  EXPECT_TRUE(TWLNoticeStore::markRead(stored.back()));
  EXPECT_EQ(TWLNoticeStore::unreadCount(), 2);
  // The list reads 7, 7, 2, 甲, 乙, so size - 2 = 3 is the index of 甲.
  EXPECT_TRUE(TWLNoticeStore::isUnread(TWLNoticeStore::notices()[stored.size() - 2])) << "甲 stays unread";
  EXPECT_FALSE(TWLNoticeStore::isUnread(TWLNoticeStore::notices().back()));
  // notices() leaves the strange entry out, so the raw array is checked: after the additions and
  // flag changes it must still be at index 1.
  EXPECT_EQ(defaults().array(kTWLPublicNoticeNew)[1], "garbage");

  // A stored value that is no list reads as no notices.
  defaults().setString(kTWLPublicNoticeNew, "broken");
  EXPECT_TRUE(TWLNoticeStore::notices().empty());
  EXPECT_EQ(TWLNoticeStore::unreadCount(), 0);
}

TEST(NoticeDateTest, LeadingDateIsShownWithDashes) {
  struct Case {
    // No value means the key is left out of the notice altogether, which has to give an empty
    // text.
    std::optional<std::string> effectTime;
    std::string shown;
  };
  // Below eight characters the text is shown unchanged, as with the seven of "2015031". From eight
  // on, the first eight are split 4-2-2 and the rest is dropped, so "20150312093000" gives
  // "2015-03-12".
  const Case cases[] = {
      {std::nullopt, ""},   {"2015", "2015"},         {"2015031", "2015031"},
      {"20150312", "2015-03-12"}, {"20150312093000", "2015-03-12"},
  };
  for (const Case& c : cases) {
    TWLNotice n{{"title", "t"}};
    if (c.effectTime) n["effectTime"] = *c.effectTime;
    EXPECT_EQ(noticeDateText(n), c.shown) << c.effectTime.value_or("(none)");
  }
}

class MessagesScreenTest : public ::testing::Test {
protected:
  // Notices a test wants listed from the start are stored before this call. The screen pointer is
  // kept so that the list can still be checked while a detail screen lies on top.
  void show() {
    screen = std::make_shared<TWLUserMesasgeViewController>();
    app.ui.window()->setRootScreen(kit::NavigationStack::make(screen));
    app.settle();
  }
  // The rows' titles, with "●" before those showing the unread dot.
  std::vector<std::string> rows() {
    std::vector<std::string> out;
    for (auto& cell : app.driver.visibleCells(*screen->tableView())) {
      bool dot = !app.driver.findAll<TWLCircleView>(cell.get()).empty();
      std::string title;
      // A cell also has a label for the date, so the title is recognised by its font. If the
      // title's font changes in the screen, it must change here too, or the titles come back
      // empty.
      for (auto& label : app.driver.findAll<kit::Label>(cell.get()))
        if (label->font() == kit::Font::named("ArialMT", 16)) title = label->text();
      out.push_back((dot ? "●" : "") + title);
    }
    return out;
  }

  ScreenApp app;
  std::shared_ptr<TWLUserMesasgeViewController> screen;
};

TEST_F(MessagesScreenTest, OpeningAnUnreadNoticeMarksItReadAndKeepsTheOtherFlags) {
  TWLNoticeStore::addNotices({notice("1", "一号通知"), notice("2", "二号通知"), notice("3", "三号通知")},
                             TWLNoticeStore::Placement::Back);
  TWLNoticeStore::markRead("3");
  show();
  EXPECT_EQ(app.driver.find<kit::Label>("消息")->superview(), screen->topBarView());
  EXPECT_EQ(screen->tableView()->frame(), (kit::Rect{0, 64, 320, 504}));
  ASSERT_EQ(rows(), (std::vector<std::string>{"●一号通知", "●二号通知", "三号通知"}));
  auto firstCell = app.driver.visibleCells(*screen->tableView()).front();
  auto dot = app.driver.findAll<TWLCircleView>(firstCell.get()).front();
  EXPECT_EQ(dot->frame(), (kit::Rect{15, 15, 5, 5}));  // centred on the title's middle
  EXPECT_EQ(dot->fillColor(), kit::Color::rgb(255, 0, 0));
  // The search is limited to the first cell because all three notices carry the same default date.
  EXPECT_TRUE(app.driver.find<kit::Label>("2015-03-12", kit::TextMatch::Exact, firstCell.get()));

  ASSERT_TRUE(app.driver.selectRow(*screen->tableView(), {0, 1}));
  app.settle();
  auto detail = app.driver.topScreenAs<TWLUserMesasgeDetailViewController>();
  ASSERT_TRUE(detail);
  EXPECT_FALSE(screen->navigationStack()->lastOperation().animated);
  EXPECT_EQ(detail->cellData().at("title"), "二号通知");
  // Just the opened notice changes: 1 stays unread, and 3 keeps the flag it was given before the
  // screen was shown.
  EXPECT_EQ(codes(TWLNoticeStore::notices()), (Codes{"1", "2*", "3*"}));
  EXPECT_EQ(TWLNoticeStore::unreadCount(), 1);  // what the home screen's badge counts

  ASSERT_TRUE(app.driver.tap(*detail->backButton()));
  app.settle();
  // The dot of the second row has to go on return to the same screen object, without show() being
  // called again.
  EXPECT_EQ(rows(), (std::vector<std::string>{"●一号通知", "二号通知", "三号通知"}));

  // Opening a notice already read writes nothing.
  const auto before = app.app.runtime.defaults().array(kTWLPublicNoticeNew);
  ASSERT_TRUE(app.driver.selectRow(*screen->tableView(), {0, 2}));
  app.settle();
  EXPECT_EQ(app.app.runtime.defaults().array(kTWLPublicNoticeNew), before);
}

TEST_F(MessagesScreenTest, FetchedNoticesGoToTheEndAndRaiseTheHighestCodeNumerically) {
  TWLNoticeStore::addNotices({notice("9", "旧通知")}, TWLNoticeStore::Placement::Back);
  show();
  EXPECT_TRUE(app.app.service->requests().empty());  // the list shows what is stored

  // The reply mixes forms on purpose: code 10 is a JSON number and 9 a string. Notice 9 is already
  // stored, so just 10 is added, after it.
  app.app.service->answer(
      "GetPublicNotice",
      Answer::ok({{"data", R"({"resultBean":[{"noticeCode":10,"title":"新通知","noticeContent":"正文"},)"
                           R"({"noticeCode":"9","title":"旧通知"}]})"}}));
  screen->fetchMesasgeList();
  app.settle();
  ASSERT_EQ(app.app.service->requestsFor("GetPublicNotice").size(), 1u);
  // The request carries the highest stored code, here "9". Once 10 has been stored, the next
  // request carries "10", which a comparison as text would not give.
  EXPECT_EQ(app.app.service->last().field("noticeCode"), "9");
  EXPECT_EQ(rows(), (std::vector<std::string>{"●旧通知", "●新通知"}));
  EXPECT_EQ(TWLNoticeStore::maxNoticeCode(), "10");

  app.app.service->answer("GetPublicNotice", Answer::code("9999", "系统繁忙"));
  screen->fetchMesasgeList();
  app.settle();
  EXPECT_EQ(app.app.service->last().field("noticeCode"), "10");
  // The toast joins the screen's own words and the service's description. The failed fetch leaves
  // both stored rows in the list.
  EXPECT_EQ(app.driver.toastText(), "获取消息列表失败！系统繁忙");
  EXPECT_EQ(rows().size(), 2u);
}

TEST_F(MessagesScreenTest, DetailShowsTheWholeNoticeUnderItsTitleAndDate) {
  std::string longText;
  // Forty sentences of nine characters make 360, far too many for one line of the 320-point
  // screen, so the label's height must follow from wrapping.
  for (int i = 0; i < 40; ++i) longText += "通知正文的一句话。";
  TWLNoticeStore::addNotices({{{"noticeCode", "5"}, {"title", "系统升级"}, {"effectTime", "20150401120000"},
                               {"noticeContent", longText}}},
                             TWLNoticeStore::Placement::Back);
  show();
  ASSERT_TRUE(app.driver.selectRow(*screen->tableView(), {0, 0}));
  app.settle();
  auto detail = app.driver.topScreenAs<TWLUserMesasgeDetailViewController>();
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->linespace(), 5u);
  auto title = app.driver.find<kit::Label>("系统升级");
  auto date = app.driver.find<kit::Label>("2015-04-01");
  ASSERT_TRUE(title && date);
  // With margins of 15 on both sides, the width is 320 - 30 = 290 and the right edge 305. The
  // title ends at 5 + 25 = 30, where the date begins.
  EXPECT_EQ(title->frame(), (kit::Rect{15, 5, 290, 25}));
  EXPECT_DOUBLE_EQ(date->frame().maxX(), 305);  // right-aligned with the title
  EXPECT_DOUBLE_EQ(date->frame().minY(), 30);   // directly under it
  std::shared_ptr<kit::Label> content;
  // The content is the label with attributed text, which carries the line spacing; this tells it
  // from the title and the date.
  for (auto& label : app.driver.findAll<kit::Label>(detail->scrollView().get()))
    if (label->attributedText()) content = label;
  ASSERT_TRUE(content);
  EXPECT_EQ(content->attributedText()->plainText(), longText);
  EXPECT_EQ(content->attributedText()->lineSpacing, 5);
  EXPECT_EQ(content->frame().minY(), 58);
  EXPECT_GT(content->frame().height(), 300);  // wrapped over many lines
  EXPECT_EQ(detail->scrollView()->frame(), (kit::Rect{0, 64, 320, 504}));
  // The label starts at 58, so its height plus 58 lets the scrolling end exactly at the last line
  // of text.
  EXPECT_EQ(detail->scrollView()->contentSize().height, content->frame().height() + 58);
}

}  // namespace
}  // namespace tarnwel
