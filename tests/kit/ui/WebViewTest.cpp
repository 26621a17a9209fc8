/*
 * Drives a web view whose loads stay in flight until the test calls finishLoad or failLoad, and
 * whose scripts answer what the test prepared. The delegate is asked first; an allowed page load
 * is recorded and enters the history, a refused one changes neither. The question comes during the
 * call, while the start event waits until the runtime is drained or the load is ended. Page
 * dialogs go to a handler set on the ui context, and the view keeps a record of each with its
 * answer.
 */
#include "UiFixture.h"

#include "kit/device/DeviceServices.h"
#include "kit/ui/WebView.h"

namespace kit::testing {
namespace {

// Lets through what its rule allows and logs every question and event.
struct RecordingDelegate : WebViewDelegate {
  std::function<bool(const UrlRequest&, NavigationKind)> allow = [](auto&, auto) { return true; };
  std::vector<std::string> log;
  bool webViewShouldStartLoad(WebView&, const UrlRequest& r, NavigationKind kind) override {
    log.push_back("ask " + r.url + " " + std::to_string(static_cast<int>(kind)));
    return allow(r, kind);
  }
  // The URL is read from the view when the event arrives, so the log also checks that request()
  // matches the load being reported.
  void webViewDidStartLoad(WebView& w) override { log.push_back("start " + w.request().url); }
  void webViewDidFinishLoad(WebView& w) override { log.push_back("finish " + w.request().url); }
  void webViewDidFailLoad(WebView&, const WebError& e) override {
    log.push_back("fail " + std::to_string(e.code) + " " + e.domain);
  }
};

class WebViewTest : public UiTest {
protected:
  // Members are built before this body runs, so web and delegate already exist here although they
  // are declared below.
  WebViewTest() {
    web->setDelegate(delegate);
    content->addSubview(web);
  }
  DeviceServices device;
  std::shared_ptr<WebView> web = WebView::make({0, 64, 320, 504});
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

// The log writes kinds as numbers; building the expected lines from the enum keeps them right if
// its values change.
constexpr int kLink = static_cast<int>(NavigationKind::LinkClicked);
constexpr int kOther = static_cast<int>(NavigationKind::Other);

TEST_F(WebViewTest, LoadsAreRecordedInOrderAndTheirEventsComeWhenTheTestEndsThem) {
  ASSERT_TRUE(web->loadRequest({"http://shop.test/guide.jsp", CachePolicy::ReloadIgnoringLocalAndRemoteCache}));
  EXPECT_TRUE(web->isLoading());
  // Lets the waiting start event out; until then the log holds only the question.
  runtime.drain();
  EXPECT_EQ(delegate->log, (std::vector<std::string>{"ask http://shop.test/guide.jsp " + std::to_string(kOther),
                                                     "start http://shop.test/guide.jsp"}));
  EXPECT_TRUE(web->finishLoad());
  EXPECT_FALSE(web->finishLoad()) << "nothing is in flight any more";

  // An allowed load cuts the one in flight short; a load's start is heard before its
  // end even when it ends at once.
  web->loadHtml("<p>协议</p>", "http://help.test/");
  web->navigate("http://help.test/more.html");
  EXPECT_TRUE(web->failLoad(-1009, "offline"));
  // Drops the ask, start and finish of the first load.
  delegate->log.erase(delegate->log.begin(), delegate->log.begin() + 3);
  // Both questions come before the first start: the second navigation was asked about while the
  // first start still waited. The replaced load still gets its start and then fails with -999, so
  // each start has its end.
  EXPECT_EQ(delegate->log, (std::vector<std::string>{
                               "ask http://help.test/ " + std::to_string(kOther),
                               "ask http://help.test/more.html " + std::to_string(kLink),
                               "start http://help.test/",
                               "fail -999 UrlErrorDomain",
                               "start http://help.test/more.html",
                               "fail -1009 UrlErrorDomain",
                           }));

  // The load that was cut short stays in the record.
  ASSERT_EQ(web->loads().size(), 3u);
  EXPECT_EQ(web->loads()[0].request.cachePolicy, CachePolicy::ReloadIgnoringLocalAndRemoteCache);
  // Only a load made from a string carries html; here the optional is empty.
  EXPECT_FALSE(web->loads()[0].html);
  EXPECT_EQ(web->loads()[1].html, "<p>协议</p>");
  EXPECT_EQ(web->loads()[2].navigation, NavigationKind::LinkClicked);
  EXPECT_EQ(web->loads()[2].request.cachePolicy, CachePolicy::UseProtocol);

  WebView::clearSharedCache();
  EXPECT_EQ(ui.urlCacheClears(), 1);
}

TEST_F(WebViewTest, TheDelegateVetoesNavigationsAndOtherSchemesGoToTheSystem) {
  // The shop's bridge: its own scheme is never loaded; links are allowed.
  delegate->allow = [](const UrlRequest& r, NavigationKind) { return !r.url.starts_with("orderpay:"); };
  web->loadRequest({"http://shop.test/list.jsp"});
  EXPECT_FALSE(web->navigate("orderpay://pay?id=42&amount=1"));
  // The delegate allows this one, yet the result is false: the number goes to the system's opener
  // and no page load is recorded. The scheme is matched without regard to case, as the next call
  // shows.
  EXPECT_FALSE(web->navigate("tel:95500")) << "a call is no page load";
  EXPECT_FALSE(web->navigate("TEL:95501"));
  ASSERT_EQ(web->loads().size(), 1u);
  EXPECT_EQ(web->history(), (std::vector<std::string>{"http://shop.test/list.jsp"}));
  EXPECT_EQ(device.urlOpener().dialled(), (std::vector<std::string>{"95500", "95501"}));
  EXPECT_TRUE(web->isLoading()) << "a vetoed navigation leaves the load in flight alone";

  delegate->allow = [](auto&, auto) { return false; };
  // A veto comes before the hand-over to the system, so the count of openings stays at 2.
  EXPECT_FALSE(web->navigate("tel:110"));
  EXPECT_EQ(device.urlOpener().openings().size(), 2u);
}

TEST_F(WebViewTest, BackAndForwardWalkTheHistory) {
  EXPECT_FALSE(web->canGoBack());
  EXPECT_FALSE(web->goBack());
  for (auto url : {"http://m.test/a", "http://m.test/b", "http://m.test/c"}) {
    web->navigate(url);
    web->finishLoad();
  }
  EXPECT_TRUE(web->canGoBack());
  EXPECT_FALSE(web->canGoForward());
  // Two steps back lead from c over b to a, the first entry, where going back ends.
  EXPECT_TRUE(web->goBack());
  EXPECT_TRUE(web->goBack());
  EXPECT_EQ(web->request().url, "http://m.test/a");
  EXPECT_FALSE(web->canGoBack());
  EXPECT_TRUE(web->goForward());
  EXPECT_EQ(web->request().url, "http://m.test/b");
  EXPECT_EQ(web->loads().back().navigation, NavigationKind::BackForward);
  // A reload is a new entry in the loads but goes to the same page, b.
  EXPECT_TRUE(web->reload());
  EXPECT_EQ(web->loads().back().navigation, NavigationKind::Reload);
  EXPECT_EQ(web->loads().back().request.url, "http://m.test/b");

  // A refused step back stays where it is; a new page drops the pages ahead.
  delegate->allow = [](auto&, NavigationKind kind) { return kind != NavigationKind::BackForward; };
  EXPECT_FALSE(web->goBack());
  EXPECT_EQ(web->historyIndex(), 1);
  // The current page is b at index 1, so c, which lay ahead, is dropped and d takes its place.
  web->navigate("http://m.test/d");
  EXPECT_EQ(web->history(), (std::vector<std::string>{"http://m.test/a", "http://m.test/b", "http://m.test/d"}));
  EXPECT_FALSE(web->canGoForward());
}

TEST_F(WebViewTest, ScriptsAnswerWhatTheTestScriptedAndAreRecorded) {
  web->setScriptResult("document.title", "电影票");
  web->setScriptResultForPrefix("cordova.require", "[]");
  web->setScriptResultForPrefix("cordova.require('cordova/exec').native", R"([["1","Bridge","backToParentInterface",[]]])");
  EXPECT_EQ(web->evaluateScript("document.title"), "电影票");
  // Both prefixes match this script; the more specific one, set second, answers. The next script
  // matches only the shorter.
  EXPECT_EQ(web->evaluateScript("cordova.require('cordova/exec').nativeFetchMessages()"),
            R"([["1","Bridge","backToParentInterface",[]]])");
  EXPECT_EQ(web->evaluateScript("cordova.require('x')"), "[]");
  // A script nobody prepared answers with an empty string and is still recorded.
  EXPECT_EQ(web->evaluateScript("vxlogin('a','b')"), "");
  EXPECT_EQ(web->evaluatedScripts().size(), 4u);
  EXPECT_EQ(web->evaluatedScripts().back(), "vxlogin('a','b')");
}

// Answers confirms later, as a native alert waiting for its button does.
struct LaterDialogs : WebPageDialogs {
  std::vector<std::string> alerts;
  // Holds a single answer; a second confirm would replace one still waiting.
  std::function<void(bool)> pending;
  void webAlert(WebView&, const std::string& message) override { alerts.push_back(message); }
  void webConfirm(WebView&, const std::string&, std::function<void(bool)> answer) override {
    pending = std::move(answer);
  }
  void webPrompt(WebView&, const std::string&, const std::string&,
                 std::function<void(std::optional<std::string>)> answer) override {
    // Answers at once with an empty string, which differs from the null a prompt gets when there
    // is no handler.
    answer(std::string{});
  }
};

TEST_F(WebViewTest, PageDialogsGoToTheContextHandlerAndRecordTheirAnswers) {
  // Without a handler: nothing shown, a confirm is false and a prompt is null.
  std::optional<bool> confirmed;
  web->raiseConfirm("确定删除?", [&](bool yes) { confirmed = yes; });
  EXPECT_EQ(confirmed, false);
  web->raisePrompt("姓名");
  EXPECT_FALSE(web->pageDialogs().back().text);

  auto dialogs = std::make_shared<LaterDialogs>();
  ui.setWebPageDialogs(dialogs);
  web->raiseAlert("已收藏");
  web->raiseAlert("再次提示");
  EXPECT_EQ(dialogs->alerts, (std::vector<std::string>{"已收藏", "再次提示"}));
  // Without this the false from the first confirm would still be there, and the check below could
  // not tell "no answer yet".
  confirmed.reset();
  web->raiseConfirm("确定支付?", [&](bool yes) { confirmed = yes; });
  // Tests whether the optional holds a value, not whether the answer was no.
  EXPECT_FALSE(confirmed);
  EXPECT_FALSE(web->pageDialogs().back().answered);
  dialogs->pending(true);
  dialogs->pending(false);  // only the first answer counts
  EXPECT_EQ(confirmed, true);
  EXPECT_TRUE(web->pageDialogs().back().confirmed);
  web->raisePrompt("备注", "无");
  // The handler's empty answer stands; the default "无" does not replace it.
  EXPECT_EQ(web->pageDialogs().back().text, "");
  // Two confirms, two prompts and two alerts; those raised without a handler are recorded as well.
  EXPECT_EQ(web->pageDialogs().size(), 6u);
}

}  // namespace
}  // namespace kit::testing
