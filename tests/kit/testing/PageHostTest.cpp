/*
 * Runs PageHost against a small HTTP server on loopback and checks how it turns pages into labels
 * and buttons. A test starts a load on the web view, then calls settle, which alternates between
 * the run loop and the host until no work is left. What came of it is read from the delegate's
 * log, the recorded dialogs, the scripts the server received and the texts under the host's
 * content view. The tests at the end need neither server nor view: they check address resolution
 * and page parsing directly.
 */
#include "kit/testing/PageHost.h"

#include "../ui/UiFixture.h"
#include "kit/device/DeviceServices.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/WebView.h"

#include <httplib.h>

#include <mutex>
#include <thread>

namespace kit::testing {
namespace {

// A plain HTTP site on loopback with the pages of the test.
class PhSite final {
public:
  // The port is bound before the thread starts, so url() has the real number from then on.
  // Listening blocks, hence the thread of its own; the constructor waits up to 10 seconds for the
  // server to report that it is running.
  PhSite() {
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!server_.is_running() && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
  }
  // Stopping makes the listening call return, which lets the join finish. The join cannot be left
  // out, since destroying a joinable std::thread ends the program.
  ~PhSite() {
    server_.stop();
    thread_.join();
  }
  httplib::Server& http() { return server_; }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  // Requests are handled off the test's thread, so the list is guarded by the mutex and handed out
  // as a copy.
  std::vector<std::string> scripts() {
    std::lock_guard lock(mutex_);
    return scripts_;
  }
  void record(std::string script) {
    std::lock_guard lock(mutex_);
    scripts_.push_back(std::move(script));
  }

private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  std::vector<std::string> scripts_;
};

struct PhDelegate : WebViewDelegate {
  std::vector<std::string> log;
  void webViewDidFinishLoad(WebView& w) override { log.push_back("finish " + w.request().url); }
  void webViewDidFailLoad(WebView&, const WebError& e) override {
    log.push_back("fail " + std::to_string(e.code) + " " + e.description);
  }
};

// Answers each dialog at once: a confirm with true, a prompt with an empty string, which is an
// answer and differs from the empty optional.
struct PhDialogs : WebPageDialogs {
  std::vector<std::string> seen;
  void webAlert(WebView&, const std::string& m) override { seen.push_back("alert " + m); }
  void webConfirm(WebView&, const std::string& m, std::function<void(bool)> answer) override {
    seen.push_back("confirm " + m);
    answer(true);
  }
  void webPrompt(WebView&, const std::string& m, const std::string& d,
                 std::function<void(std::optional<std::string>)> answer) override {
    seen.push_back("prompt " + m + " [" + d + "]");
    answer("");
  }
};

class PageHostTest : public UiTest {
protected:
  PageHostTest() {
    web->setDelegate(delegate);
    content->addSubview(web);
    auto& http = site.http();
    // Packs the reading cases into one page: an entity in the title, a run of spaces and a line
    // break in the text, tags nested in a paragraph and a link, both kinds of quotes, and a plain
    // script that must not show up as text.
    http.Get("/home.html", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(
          "<html><head><title>Home &amp; more</title>"
          "<script type=\"text/x-kit-result\" data-script=\"whoAmI(\">visitor</script>"
          "<script>var ignored = 1;</script></head>"
          "<body><p>Welcome  to\n the <b>shop</b></p>"
          "<a href=\"next.html?id=5\">Next <i>page</i></a>"
          "<a href='orderpay://pay?orderId=M1&amp;amount=1'>Pay</a></body></html>",
          "text/html");
    });
    // Repeats the id in its text, so a test can see from the screen which address was really
    // requested.
    http.Get("/next.html", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content("<p>Item " + req.get_param_value("id") + "</p>"
                      "<script type=\"text/x-kit-dialog\" data-kind=\"alert\">Saved</script>"
                      "<script type=\"text/x-kit-dialog\" data-kind=\"confirm\">Sure?</script>"
                      "<script type=\"text/x-kit-dialog\" data-kind=\"prompt\" data-default=\"x\">Name?</script>",
                      "text/html");
    });
    // Records each script with the page it was sent from. Only "go()" is answered with an address
    // to navigate to; other scripts get an empty object.
    http.Post("/_kit/script", [this](const httplib::Request& req, httplib::Response& res) {
      site.record(req.body + " @ " + req.get_header_value("X-Kit-Page"));
      if (req.body == "go()")
        res.set_content("{\"navigate\":\"/next.html?id=9\"}", "application/json");
      else
        res.set_content("{}", "application/json");
    });
    ui.setWebPageDialogs(dialogs);
  }

  // Pumps the host and turns the loop until nothing is on its way.
  void settle() {
    // Draining first lets queued work reach the host before it is pumped. If a fetch is under way,
    // the loop runs until it ends, for 10 seconds at most; if none is and the pump started
    // nothing, all is settled. The limit of 50 turns ends the wait for a page that keeps starting
    // new work.
    for (int i = 0; i < 50; ++i) {
      runtime.drain();
      bool started = host.pump();
      if (host.busy()) runtime.runLoop().runUntil([this] { return !host.busy(); }, std::chrono::seconds(10));
      else if (!started) return;
    }
  }
  std::vector<std::string> shownTexts() {
    std::vector<std::string> out;
    for (auto& holder : web->subviews()) {
      // Only the host's own container is read, so views the application put on the web view are
      // left out. Texts come in subview order, which the tests compare as reading order.
      if (holder->tag() != PageHost::kContentTag) continue;
      for (auto& v : holder->subviews()) {
        if (auto l = std::dynamic_pointer_cast<Label>(v)) out.push_back(l->text());
        if (auto b = std::dynamic_pointer_cast<Button>(v)) out.push_back(b->title());
      }
    }
    return out;
  }

  DeviceServices device;
  PhSite site;
  Driver driver;
  // The host takes the driver by reference, so the driver must be declared before it: members are
  // built in this order and destroyed in reverse.
  PageHost host{driver};
  std::shared_ptr<WebView> web = WebView::make({0, 64, 320, 504});
  std::shared_ptr<PhDelegate> delegate = std::make_shared<PhDelegate>();
  std::shared_ptr<PhDialogs> dialogs = std::make_shared<PhDialogs>();
};

TEST_F(PageHostTest, FetchesAPageShowsItsTextAndLinksAndFollowsATappedLink) {
  // A view of the application's own on the page (a progress bar) stays through the loads.
  auto bar = View::make({0, 0, 320, 2});
  web->addSubview(bar);
  web->loadRequest({site.url("/home.html")});
  settle();
  ASSERT_EQ(delegate->log, (std::vector<std::string>{"finish " + site.url("/home.html")}));
  EXPECT_EQ(shownTexts(), (std::vector<std::string>{"Home & more", "Welcome to the shop", "Next page", "Pay"}));
  // The declared result answers the application's script.
  EXPECT_EQ(web->evaluateScript("whoAmI('a')"), "visitor");

  ASSERT_TRUE(driver.tapText("Next page"));
  settle();
  // The relative link replaces the last part of the page's path, so "next.html?id=5" on /home.html
  // becomes /next.html?id=5.
  EXPECT_EQ(web->request().url, site.url("/next.html?id=5"));
  EXPECT_EQ(web->loads().back().navigation, NavigationKind::LinkClicked);
  EXPECT_EQ(shownTexts(), (std::vector<std::string>{"Item 5"}));
  EXPECT_EQ(bar->superview().get(), web.get());
  // Its dialogs came up once it had loaded, each answered once.
  EXPECT_EQ(dialogs->seen, (std::vector<std::string>{"alert Saved", "confirm Sure?", "prompt Name? [x]"}));
  ASSERT_EQ(web->pageDialogs().size(), 3u);
  EXPECT_TRUE(web->pageDialogs()[1].confirmed);

  // A link of another scheme is handed to the system, and the page stays.
  web->goBack();
  settle();
  ASSERT_TRUE(driver.tapText("Pay"));
  settle();
  EXPECT_EQ(web->request().url, site.url("/home.html"));
}

TEST_F(PageHostTest, AFailedFetchFailsTheLoadAndSaysThePageCannotOpen) {
  struct Case {
    std::string url;
    std::string failure;
  };
  const Case cases[] = {
      {site.url("/missing.html"), "fail -1011 HTTP 404"},
      {"http://127.0.0.1:1/none.html", "fail -1004"},
  };
  for (const auto& c : cases) {
    // A good page is loaded before each failure, so the notice has real content to replace.
    // Clearing the log then leaves just the failing load's entry.
    web->loadRequest({site.url("/home.html")});
    settle();
    delegate->log.clear();
    web->loadRequest({c.url});
    settle();
    ASSERT_EQ(delegate->log.size(), 1u) << c.url;
    // Only the beginning is compared: an HTTP status gives a fixed text, while the failed
    // connection is checked by its code alone.
    EXPECT_TRUE(delegate->log[0].starts_with(c.failure)) << delegate->log[0];
    EXPECT_EQ(shownTexts(), std::vector<std::string>{PageHost::kUnavailable}) << c.url;
  }
}

TEST_F(PageHostTest, EvaluatedScriptsArePostedToThePagesOriginAndMayNavigate) {
  web->loadRequest({site.url("/home.html")});
  settle();
  // Both scripts are evaluated before the host is pumped again. They must arrive in order and both
  // name the home page, because the navigation follows only from the answer to the second.
  web->evaluateScript("tell(1)");
  web->evaluateScript("go()");
  settle();
  EXPECT_EQ(site.scripts(), (std::vector<std::string>{"tell(1) @ " + site.url("/home.html"),
                                                       "go() @ " + site.url("/home.html")}));
  EXPECT_EQ(web->request().url, site.url("/next.html?id=9"));
  EXPECT_EQ(shownTexts(), (std::vector<std::string>{"Item 9"}));
}

TEST_F(PageHostTest, ANewLoadCutsTheFetchInFlightShortAndHtmlTextLoadsAtOnce) {
  web->loadRequest({site.url("/home.html")});
  // One pump starts the fetch without turning the loop, so it is still on its way when the HTML
  // text replaces it. The log then holds the cancelled load first and the finished one second.
  host.pump();
  web->loadHtml("<p>Local</p><a href=\"/next.html?id=2\">On</a>", site.url("/"));
  settle();
  ASSERT_EQ(delegate->log.size(), 2u);
  EXPECT_TRUE(delegate->log[0].starts_with("fail -999"));
  // The base address counts as the page's address but is not fetched: the server has no handler
  // for "/", so a fetch would have failed.
  EXPECT_EQ(delegate->log[1], "finish " + site.url("/"));
  EXPECT_EQ(shownTexts(), (std::vector<std::string>{"Local", "On"}));
}

// A page whose heading repeats its title (as every help page does) shows it once, as
// its heading.
TEST_F(PageHostTest, AHeadingThatRepeatsTheTitleIsShownOnce) {
  web->loadHtml("<html><head><title>提款说明</title></head><body><h1>提款说明</h1><p>次日到账</p></body></html>",
                site.url("/"));
  settle();
  EXPECT_EQ(shownTexts(), (std::vector<std::string>{"提款说明", "次日到账"}));
}

// A web view laid over the whole screen under a navigation bar: the page starts below the
// bar, so its first line is not hidden behind it; a web view below the bar starts at its top.
TEST_F(PageHostTest, APageUnderANavigationBarStartsBelowIt) {
  // Gives the top edge of the first item on the page, converted out of the nested views so that it
  // can be compared with the bar's bottom edge at 64, or -1 when there is no content.
  auto firstTop = [this] {
    for (auto& holder : web->subviews())
      if (holder->tag() == PageHost::kContentTag && !holder->subviews().empty())
        return holder->subviews().front()->convertTo(holder->subviews().front()->bounds(), nullptr).minY();
    return -1.0;
  };
  web->loadHtml("<p>第一条</p>", site.url("/"));
  settle();
  EXPECT_LT(firstTop(), 64 + 20) << "right under the bar, as before";
  auto bar = std::make_shared<NavigationBar>(Rect{0, 0, 320, 64});
  content->addSubview(bar);
  // The web view now starts at 0 and the bar covers its first 64 points. The page is loaded again
  // so that it is laid out for the new frame and the bar.
  web->setFrame({0, 0, 320, 568});
  web->loadHtml("<p>第一条</p>", site.url("/"));
  settle();
  EXPECT_GE(firstTop(), 64);
}

TEST(PageAddressTest, LinksResolveAgainstThePage) {
  struct Case {
    const char* base;
    const char* ref;
    const char* want;
  };
  // A relative name replaces what follows the last slash and drops the old query, while a bare
  // query keeps the path. A base without a path gets a slash, an address with its own scheme is
  // left alone, and one starting with two slashes takes only the scheme from the base.
  const Case cases[] = {
      {"http://h:8/a/b.html?x=1", "c.html", "http://h:8/a/c.html"},
      {"http://h:8/a/b.html", "/d?e=1", "http://h:8/d?e=1"},
      {"http://h:8/a/b.html?x=1", "?y=2", "http://h:8/a/b.html?y=2"},
      {"http://h:8", "c.html", "http://h:8/c.html"},
      {"http://h:8/a", "gap://open?x=/y", "gap://open?x=/y"},
      {"http://h:8/a", "//o:9/p", "http://o:9/p"},
  };
  for (const auto& c : cases) EXPECT_EQ(resolvePageAddress(c.base, c.ref), c.want) << c.base << " + " << c.ref;
  EXPECT_EQ(pageOrigin("http://h:8/a?b"), "http://h:8");
  // An address with no host has no origin, which is given as an empty string.
  EXPECT_EQ(pageOrigin("about:blank"), "");
}

// Pages cut off inside a closing tag end the reading, as far as they go; one such page
// used to send the reader back to its first byte for good.
TEST(HostedPageReadTest, APageCutInsideAClosingTagIsReadToItsEnd) {
  struct Case {
    const char* html;
    std::vector<std::string> texts;
  };
  // The cut falls inside "</a" and inside "</SCRIPT", and the last case never closes its
  // paragraph. Text read up to the cut is kept, a script's body is never shown as text, and tag
  // names match in either case.
  const Case cases[] = {
      {"<p>Before</p><a href=\"/x\">Go</a", {"Before", "Go"}},
      {"<p>Before</p><script type=\"text/x-kit-result\" data-script=\"f\">1</SCRIPT", {"Before"}},
      {"<P>One</P><A HREF='/y'>Two</A><p>Three", {"One", "Two", "Three"}},
  };
  for (const auto& c : cases) {
    const HostedPage page = HostedPage::parse(c.html, "http://h:8/");
    std::vector<std::string> texts;
    for (const auto& item : page.items) texts.push_back(item.text);
    EXPECT_EQ(texts, c.texts) << c.html;
  }
}

}  // namespace
}  // namespace kit::testing
