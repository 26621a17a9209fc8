// The web page screen: the page at the address it is given, fetched with the progress
// bar and then shown; links fetched the same way; failures to the log only; the back
// button walking the page history before it leaves, and the close button.
#include "stock/screen/JQWebViewController.h"

#include "kit/device/DeviceServices.h"
#include "kit/testing/Driver.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/Window.h"
#include "stock/screen/JQNavigationController.h"

#include "../support/StockUiFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace stock {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::ScriptedTransport;

// No slash at the end, so a path given to page() has to begin with one. The scripted transport is
// addressed by that bare path, the screen by the whole address.
constexpr char kHost[] = "http://m.partner.test";
const std::string kHelp = std::string(kHost) + "/help/help_sdk.html";

std::string page(const std::string& path) { return std::string(kHost) + path; }
// A page as the server sends it when all is well: status 200 and text/html. Failing replies are
// built in the tests themselves.
kit::HttpResponse html(std::string text) { return ScriptedTransport::reply(200, std::move(text), "text/html"); }

// Keeps a plain host screen at the bottom of the stack, so that a web page left by its back or
// close button shows as the host being on top again.
class WebPageScreenTest : public testing::StockUiTest {
protected:
  // The members declared below are already built when this body runs. The host goes in without
  // animation and the queue is drained, so the first push starts from a settled stack.
  WebPageScreenTest() {
    nav->setScreens({host}, false);
    ui.window()->setRootScreen(nav);
    driver.drain();
  }

  // Pushes a screen for the address as callers do.
  std::shared_ptr<JQWebViewController> open(const std::string& url, const std::string& title = "帮助中心") {
    auto screen = JQWebViewController::webViewControllerWithURL(url, title);
    nav->push(screen, true);
    // The second lets the push animation end and also turns the main queue. An answer scripted
    // beforehand has therefore been shown when this returns; without one the request stays
    // pending, for progressPending() and replyPending() to feed by hand.
    driver.advance(std::chrono::seconds(1));
    return screen;
  }
  // A screen showing the pages in turn: the first as it opens, the others as links tapped.
  std::shared_ptr<JQWebViewController> openShowing(const std::vector<std::string>& paths) {
    // Scripted before the screen opens, because opening sends the request.
    transport->answer("GET", paths.front(), html("<p>" + paths.front() + "</p>"));
    auto screen = open(page(paths.front()));
    for (size_t i = 1; i < paths.size(); ++i) {
      transport->answer("GET", paths[i], html("<p>" + paths[i] + "</p>"));
      // False means the web view must not load the link itself: the screen fetches it instead. The
      // drain brings that page in before the next link is tapped, so the history grows in the
      // order of the paths.
      EXPECT_FALSE(screen->webview()->navigate(page(paths[i])));
      driver.drain();
    }
    // One entry for each path, with the last one current: three paths leave the history index at
    // 2.
    EXPECT_EQ(screen->webview()->history().size(), paths.size());
    return screen;
  }
  // Lays out first, so that buttons a tap has just added are in the list. The list is a copy: take
  // a new one after a tap that may change the bar.
  std::vector<std::shared_ptr<kit::View>> leftBar() {
    driver.layout();
    return nav->navigationBar()->leftItemViews();
  }
  // Looks at the hidden flag alone; the progress value is checked apart from it.
  bool barShown(const JQWebViewController& screen) const { return !screen.progressView()->isHidden(); }

  // Members are destroyed in reverse order, so the fixture lets go of the stack and the host
  // before the driver and the device services.
  kit::DeviceServices device;
  kit::Driver driver;
  std::shared_ptr<kit::Screen> host = std::make_shared<kit::Screen>();
  std::shared_ptr<JQNavigationController> nav = std::make_shared<JQNavigationController>();
};

// No answer is scripted, so the request stays pending and the screen can be looked at before the
// first byte, after one chunk and after the whole page.
TEST_F(WebPageScreenTest, OpensOnItsAddressUnderItsTitleAndShowsThePageOnceFetched) {
  auto screen = open(kHelp);
  ASSERT_EQ(driver.topScreen(), screen);
  EXPECT_EQ(nav->navigationBar()->titleLabel()->text(), "帮助中心");
  auto left = leftBar();
  ASSERT_EQ(left.size(), 1u) << "the back button alone";
  EXPECT_EQ(left[0], screen->backItem().customView);
  auto back = std::dynamic_pointer_cast<kit::Button>(left[0]);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->image().name, "back");
  EXPECT_TRUE(back->image().image.has_value()) << "found in the module's bundle";
  EXPECT_EQ(back->frame().size, (kit::Size{44, 44}));
  auto close = std::dynamic_pointer_cast<kit::Button>(screen->closeItem().customView);
  ASSERT_TRUE(close);
  EXPECT_EQ(close->image().name, "delete");
  EXPECT_TRUE(nav->navigationBar()->rightItemViews().empty());

  // The page is asked for once, as it was given; the web view waits for it under the bar.
  auto requests = transport->requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].http.url, kHelp);
  const kit::Rect bounds = screen->view()->bounds();
  EXPECT_EQ(screen->webview()->frame(), bounds);
  EXPECT_EQ(screen->progressView()->frame(), (kit::Rect{0, 64, bounds.width(), 10}));
  EXPECT_TRUE(barShown(*screen));
  // Needed for the order check below: std::find gives end() for a view that is not among the
  // siblings, and end() would also compare greater than the web view's place.
  EXPECT_EQ(screen->progressView()->superview(), screen->view());
  auto& siblings = screen->view()->subviews();
  EXPECT_GT(std::find(siblings.begin(), siblings.end(), screen->progressView()),
            std::find(siblings.begin(), siblings.end(), screen->webview()))
      << "the bar lies over the page";
  EXPECT_TRUE(screen->webview()->loads().empty());

  // The bar moves on the main queue as the bytes come; each chunk is logged.
  ::testing::internal::CaptureStderr();
  // The arguments are the size of this chunk and the length expected in all; the log line adds the
  // running total, here 1024 as well.
  ASSERT_TRUE(transport->progressPending("GET", "/help/help_sdk.html", 1024, 4096));
  EXPECT_EQ(screen->progressView()->progress(), 0) << "not before the main queue turns";
  driver.drain();
  // 1024 of 4096 bytes. The quarter is exact in binary, so comparing for equality is sound.
  EXPECT_EQ(screen->progressView()->progress(), 0.25);
  EXPECT_THAT(::testing::internal::GetCapturedStderr(),
              HasSubstr("progress: bytesWritten:1024, totalBytesWritten: 1024, totalBytesExpectedToWrite:4096\n"));

  const std::string text = "<html><body><h1>帮助中心</h1></body></html>";
  ASSERT_TRUE(transport->replyPending("GET", "/help/help_sdk.html", html(text)));
  driver.drain();
  EXPECT_FALSE(barShown(*screen));
  ASSERT_EQ(screen->webview()->loads().size(), 1u);
  EXPECT_EQ(screen->webview()->loads()[0].html, text) << "the HTML as it came";
  EXPECT_EQ(screen->webview()->request().url, kHelp) << "with the page's address as its base";
  EXPECT_EQ(screen->webview()->history(), (std::vector<std::string>{kHelp}));
  EXPECT_FALSE(driver.alert());
  EXPECT_FALSE(driver.toast());
}

// Each inner list is one page load with its chunks in order, all on the same screen. The running
// total has to start again with each load: the second load's first chunk logs a total of 1000, not
// 1000 on top of the 3072 before it.
TEST_F(WebPageScreenTest, TheBarShowsTheShareOfTheBytesOrOfTheLastChunkWithoutALength) {
  struct Chunk {
    int64_t bytes, expected;
    // A double, while some rows fill it from float values: 0.2f widened is not the double 0.2, so
    // the exact comparison below passes only for a share worked out in float.
    double bar;
    std::string log;
  };
  // With a length the bar shows the total so far over it: 1024 + 2048 = 3072 of 4096 is 0.75. With
  // -1 it shows the last chunk over the total so far: 1000/1000, then 3000/4000, then 1000/5000.
  // The bar can thus move backwards.
  const std::vector<std::vector<Chunk>> loads = {
      {{1024, 4096, 0.25, "bytesWritten:1024, totalBytesWritten: 1024, totalBytesExpectedToWrite:4096"},
       {2048, 4096, 0.75, "bytesWritten:2048, totalBytesWritten: 3072, totalBytesExpectedToWrite:4096"}},
      // No length from the server: the last chunk's share of the bytes so far.
      {{1000, -1, 1.0, "bytesWritten:1000, totalBytesWritten: 1000, totalBytesExpectedToWrite:-1"},
       {3000, -1, 0.75, "bytesWritten:3000, totalBytesWritten: 4000, totalBytesExpectedToWrite:-1"},
       {1000, -1, 0.2f, "bytesWritten:1000, totalBytesWritten: 5000, totalBytesExpectedToWrite:-1"}},
      // Shares are worked out in single precision.
      {{1, 3, 1.0f / 3.0f, "bytesWritten:1, totalBytesWritten: 1, totalBytesExpectedToWrite:3"}},
  };
  auto screen = open(kHelp);
  for (size_t i = 0; i < loads.size(); ++i) {
    SCOPED_TRACE(i);
    const std::string path = "/page" + std::to_string(i) + ".html";
    // On the first round this also supersedes the help page that open() asked for, which is left
    // unanswered.
    screen->loadURL(page(path));
    for (const Chunk& chunk : loads[i]) {
      ::testing::internal::CaptureStderr();
      ASSERT_TRUE(transport->progressPending("GET", path, chunk.bytes, chunk.expected));
      driver.drain();
      EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("progress: " + chunk.log + "\n"));
      EXPECT_TRUE(barShown(*screen));
      EXPECT_EQ(screen->progressView()->progress(), chunk.bar);
    }
    ASSERT_TRUE(transport->replyPending("GET", path, html("<p>" + path + "</p>")));
    driver.drain();
    // Hidden after each page, so the next round's check that the bar is shown tests that load and
    // not a leftover.
    EXPECT_FALSE(barShown(*screen));
    EXPECT_EQ(screen->webview()->request().url, page(path));
  }
}

TEST_F(WebPageScreenTest, APageThatCannotBeHadIsLoggedAndTheWebViewKeepsWhatItShowed) {
  struct Case {
    kit::HttpResponse answer;
    std::string logged;
  };
  // Two cases get no answer at all and two get an answer with an error status. The 404 carries
  // HTML of its own, which must be treated as a failure and not shown as a page.
  const std::vector<Case> cases = {
      {ScriptedTransport::timedOut(), "Error Domain=UrlErrorDomain Code=-1001 \"timed out\""},
      {kit::HttpResponse::failure(kit::HttpError::CouldNotConnect, "Connection refused"),
       "Error Domain=UrlErrorDomain Code=-1004 \"Connection refused\""},
      {ScriptedTransport::reply(404, "<h1>Not Found</h1>", "text/html"),
       "Error Domain=UrlErrorDomain Code=-1011 \"Request failed: status 404\""},
      {ScriptedTransport::reply(502, "", "text/html"),
       "Error Domain=UrlErrorDomain Code=-1011 \"Request failed: status 502\""},
  };
  // Starts with one page shown: one load and one history entry. Both counts must be the same after
  // every case.
  auto screen = openShowing({"/help/help_sdk.html"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logged);
    // The same path in each round; the answer scripted last is the one given, as the different
    // errors logged show.
    transport->answer("GET", "/help/faq.html", c.answer);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(screen->webview()->navigate(page("/help/faq.html")));
    driver.drain();
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr(c.logged + "\n"));
    EXPECT_FALSE(barShown(*screen));
    // Still the first page's load alone: nothing of the failed answer reaches the web view, not
    // even the body of the 404.
    EXPECT_EQ(screen->webview()->loads().size(), 1u);
    EXPECT_EQ(screen->webview()->history(), (std::vector<std::string>{kHelp}));
    EXPECT_FALSE(driver.alert());
    EXPECT_FALSE(driver.toast());
    EXPECT_EQ(driver.topScreen(), screen);
    // The note is null here, not just hidden, since this screen's first page did come.
    EXPECT_FALSE(screen->unavailableNote()) << "the page shown stays";
  }
}

// A first page that cannot be had leaves no blank screen: it says the page could not
// be opened, and a page fetched later takes its place.
TEST_F(WebPageScreenTest, AFirstPageThatCannotBeHadSaysSo) {
  transport->answer("GET", "/help/help_sdk.html", ScriptedTransport::timedOut());
  ::testing::internal::CaptureStderr();
  // The scripted failure arrives while open() advances the clock, so the capture has to begin
  // before this call.
  auto screen = open(kHelp);
  driver.drain();
  ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(screen->unavailableNote());
  EXPECT_FALSE(screen->unavailableNote()->isHidden());
  EXPECT_EQ(screen->unavailableNote()->text(), "页面无法打开");
  EXPECT_FALSE(barShown(*screen));

  transport->answer("GET", "/help/help_sdk.html", html("<p>帮助</p>"));
  // The same address again on the same screen, now with an answer that succeeds.
  screen->loadURL(kHelp);
  driver.drain();
  // The note is hidden and not taken away, so the pointer can still be followed here.
  EXPECT_TRUE(screen->unavailableNote()->isHidden());
  // One load from two attempts: the failed one gave the web view nothing.
  EXPECT_EQ(screen->webview()->loads().size(), 1u);
}

TEST_F(WebPageScreenTest, AnAddressThatIsNoWebPageIsNeverSent) {
  // Two kinds of refusal. An empty address or a scheme other than http gives -1002; an http
  // address that is malformed, with no host, with a raw space and unescaped characters or with a
  // line break, gives -1000.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "Code=-1002 \"unsupported URL\""},
      {"javascript:alert(1)", "Code=-1002 \"unsupported URL\""},
      {"file:///etc/passwd", "Code=-1002 \"unsupported URL\""},
      {"http:///help.html", "Code=-1000 \"bad URL\""},
      {page("/protocol/protocol.html?stockName=平安 银行"), "Code=-1000 \"bad URL\""},
      {page("/limit.html\r\nX-Injected: 1"), "Code=-1000 \"bad URL\""},
  };
  for (auto& [url, logged] : cases) {
    SCOPED_TRACE(url);
    ::testing::internal::CaptureStderr();
    auto screen = open(url, "查看额度");
    driver.drain();
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr(logged + "\n"));
    EXPECT_FALSE(barShown(*screen));
    EXPECT_TRUE(screen->webview()->loads().empty());
    // Without animation, so the host is on top at once and the next case opens from the same
    // start.
    nav->pop(false);
  }
  // Checked once for all the cases: each address was refused before the transport saw a request.
  EXPECT_TRUE(transport->requests().empty());
}

TEST_F(WebPageScreenTest, LinksToPagesAreFetchedWithTheBarAndOtherNavigationsGoOn) {
  auto screen = openShowing({"/help/help_sdk.html"});
  auto web = screen->webview();

  // A tapped link is not let through; the page is fetched and then shown.
  EXPECT_FALSE(web->navigate(page("/help/q1.html"), kit::NavigationKind::LinkClicked));
  // The history does not move when the link is tapped, only when its page has come.
  EXPECT_EQ(web->history(), (std::vector<std::string>{kHelp}));
  ASSERT_EQ(transport->count("GET", "/help/q1.html"), 1u);
  EXPECT_EQ(transport->requests().back().http.url, page("/help/q1.html"));
  transport->progressPending("GET", "/help/q1.html", 300, 600);
  driver.drain();
  EXPECT_TRUE(barShown(*screen));
  EXPECT_EQ(screen->progressView()->progress(), 0.5);
  transport->replyPending("GET", "/help/q1.html", html("<p>q1</p>"));
  driver.drain();
  EXPECT_FALSE(barShown(*screen));
  EXPECT_EQ(web->history(), (std::vector<std::string>{kHelp, page("/help/q1.html")}));
  EXPECT_EQ(web->loads().back().html, "<p>q1</p>");

  // A form sent, a reload and the page's own loads go on in the web view itself.
  const size_t sent = transport->requests().size();
  // True lets the web view go on by itself. Its loads end through finishLoad() and not through a
  // scripted answer.
  EXPECT_TRUE(web->navigate(page("/help/search.html?q=1"), kit::NavigationKind::FormSubmitted));
  EXPECT_EQ(web->loads().back().navigation, kit::NavigationKind::FormSubmitted);
  EXPECT_TRUE(web->finishLoad());
  EXPECT_TRUE(web->reload());
  EXPECT_TRUE(web->navigate(page("/help/frame.html"), kit::NavigationKind::Other));
  EXPECT_TRUE(web->finishLoad());
  driver.drain();
  EXPECT_FALSE(barShown(*screen)) << "no bar for what the web view loads itself";
  // The same count as before the form, the reload and the frame: none of them went through the
  // module's transport.
  EXPECT_EQ(transport->requests().size(), sent);

  // Every tapped link goes to the loader, a link to call too: it is no page the loader
  // can fetch, so it fails into the log, the page shown stays and nothing is dialled.
  ::testing::internal::CaptureStderr();
  // Refused like any tapped link and handed to the loader, where the tel scheme meets the same
  // unsupported URL error as a bad address given to open().
  EXPECT_FALSE(web->navigate("tel:4008201234", kit::NavigationKind::LinkClicked));
  driver.drain();
  EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("unsupported URL"));
  EXPECT_TRUE(device.urlOpener().dialled().empty());
  EXPECT_EQ(transport->requests().size(), sent);
  // The note may be missing or hidden; the first half of the condition keeps a null note from
  // being followed.
  EXPECT_FALSE(screen->unavailableNote() && !screen->unavailableNote()->isHidden());
}

TEST_F(WebPageScreenTest, BackStepsThroughThePageHistoryThenLeavesAndCloseAppearsOnce) {
  // On the first page the back button leaves at once.
  openShowing({"/help/help_sdk.html"});
  // at() throws on an empty bar instead of reading past its end. The list is a temporary, but it
  // lives until the whole statement is done.
  ASSERT_TRUE(driver.tap(*leftBar().at(0)));
  driver.advance(std::chrono::seconds(1));
  EXPECT_EQ(driver.topScreen(), host);

  // Three pages put the index at 2, so two taps step back to 1 and 0 and the third leaves the
  // screen.
  auto screen = openShowing({"/help/help_sdk.html", "/help/q1.html", "/help/q2.html"});
  auto web = screen->webview();
  ASSERT_EQ(leftBar().size(), 1u);
  ASSERT_TRUE(driver.tap(*leftBar().at(0)));
  EXPECT_EQ(web->historyIndex(), 1);
  // The page comes back as a history step in the web view, not as a new link.
  EXPECT_EQ(web->loads().back().navigation, kit::NavigationKind::BackForward);
  EXPECT_EQ(web->request().url, page("/help/q1.html"));
  auto left = leftBar();
  // The first step back is what brings the close button; before it the bar held the back button
  // alone.
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0], screen->backItem().customView);
  EXPECT_EQ(left[1], screen->closeItem().customView);

  ASSERT_TRUE(driver.tap(*left[0]));
  driver.advance(std::chrono::seconds(1));
  EXPECT_EQ(web->historyIndex(), 0);
  EXPECT_EQ(driver.topScreen(), screen);
  EXPECT_EQ(leftBar().size(), 2u) << "once shown, the close button stays";
  const size_t fetched = transport->requests().size();

  ASSERT_TRUE(driver.tap(*leftBar().at(0)));
  driver.advance(std::chrono::seconds(1));
  EXPECT_EQ(driver.topScreen(), host);
  EXPECT_EQ(transport->requests().size(), fetched) << "stepping back fetches nothing";

  // The close button leaves from any page.
  screen = openShowing({"/help/help_sdk.html", "/help/q1.html", "/help/q2.html"});
  ASSERT_TRUE(driver.tap(*leftBar().at(0)));
  // Place 1 exists only because the tap before it stepped back and so added the close button.
  ASSERT_TRUE(driver.tap(*leftBar().at(1)));
  driver.advance(std::chrono::seconds(1));
  EXPECT_EQ(driver.topScreen(), host);
  // The index stays at 1, so closing left at once and did not walk through the page still behind.
  // The local pointer keeps the screen alive for this look.
  EXPECT_EQ(screen->webview()->historyIndex(), 1);
}

// Everything is answered by hand here, because the order in which the answers come is what is
// tested.
TEST_F(WebPageScreenTest, AnswersForAPageSupersededOrAScreenGoneAreDropped) {
  auto screen = open(kHelp);
  // A link tapped before the first page came: the first page's answer no longer counts.
  screen->loadURL(page("/help/q1.html"));
  // The transport still holds the first request and accepts bytes for it, so it is the screen that
  // must ignore them.
  ASSERT_TRUE(transport->progressPending("GET", "/help/help_sdk.html", 10, 100));
  ASSERT_TRUE(transport->replyPending("GET", "/help/help_sdk.html", html("<p>old</p>")));
  driver.drain();
  EXPECT_TRUE(screen->webview()->loads().empty());
  // Had the old page's 10 of 100 bytes counted, the bar would stand at 0.1.
  EXPECT_EQ(screen->progressView()->progress(), 0);
  // The old answer must not hide the bar either, as the second page is still on its way.
  EXPECT_TRUE(barShown(*screen));
  transport->replyPending("GET", "/help/q1.html", html("<p>q1</p>"));
  driver.drain();
  EXPECT_EQ(screen->webview()->history(), (std::vector<std::string>{page("/help/q1.html")}));

  // The screen leaves with a page on its way: nothing holds it, and the late answer is
  // dropped.
  screen->loadURL(page("/help/q2.html"));
  // Weak pointers, so that the test does not itself keep alive the objects whose release it
  // checks.
  std::weak_ptr<JQWebViewController> gone = screen;
  std::weak_ptr<kit::WebView> goneWeb = screen->webview();
  driver.tap(*screen->backItem().customView);
  // The stack has to finish the pop before it lets go of the screen; after that the local pointer
  // is the last one the test holds, and reset() drops it.
  driver.advance(std::chrono::seconds(1));
  ASSERT_EQ(driver.topScreen(), host);
  screen.reset();
  EXPECT_TRUE(gone.expired());
  EXPECT_TRUE(goneWeb.expired());
  ::testing::internal::CaptureStderr();
  // True shows that the request outlived the screen and took the bytes, so a callback bound to the
  // dead screen would run here if nothing stopped it.
  EXPECT_TRUE(transport->progressPending("GET", "/help/q2.html", 10, 100));
  EXPECT_TRUE(transport->replyPending("GET", "/help/q2.html", html("<p>q2</p>")));
  driver.drain();
  // Each chunk that counts is logged, so the missing line shows that the progress was dropped and
  // not merely left undrawn.
  EXPECT_THAT(::testing::internal::GetCapturedStderr(), Not(HasSubstr("progress:")));
}

}  // namespace
}  // namespace stock
