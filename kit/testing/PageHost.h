#pragma once
// The page host: what a browser engine would do for the web views of a headless run.
// It fetches each http(s) load of a web view with the kit HTTP client and finishes the
// load, or fails it when no answer comes or the status is not 2xx; it lays the page's
// text and links out inside the web view as labels and buttons, below any navigation bar
// that covers the view's top (so the screen dump, the
// PNG and the console show them, and tapping a link's button navigates the page); it
// sets the script results the page declares, posts every script the application
// evaluates in the page to "/_kit/script" of the page's origin (the answer may send the
// page elsewhere) and raises the dialogs the page declares once it has loaded.
//
// What a page declares, in its HTML:
//   <a href="ADDRESS">TEXT</a>                                  a link
//   <script type="text/x-kit-result" data-script="PREFIX">RESULT</script>
//                                   the page answers RESULT to scripts starting PREFIX
//   <script type="text/x-kit-dialog" data-kind="alert|confirm|prompt"
//           data-default="TEXT">MESSAGE</script>                 a dialog raised on load
// Other script and style elements are not shown; any other text is, one line per block.
// The answer of "/_kit/script" may be JSON {"navigate": "ADDRESS"}.
//
// Run it from the loop that settles the screen: pump() starts what is due; busy() is
// true while a fetch or a post is on its way.
#include "kit/net/HttpClient.h"
#include "kit/testing/HostedPage.h"
#include "kit/testing/Driver.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kit {

class WebView;

class PageHost final {
public:
  // Serves the web views of the driver's window; needs the Runtime.
  explicit PageHost(Driver driver = {}, HttpClientOptions options = {});
  ~PageHost();
  PageHost(const PageHost&) = delete;
  PageHost& operator=(const PageHost&) = delete;

  // Starts the fetches and posts that are due and ends loads of HTML text. True when it
  // started or ended something.
  bool pump();
  // A fetch or a script post is on its way.
  bool busy() const { return inFlight_ > 0; }
  // The tag of the view holding a page's content inside its web view.
  static constexpr int kContentTag = 0x7EB1;
  // What a page that could not be fetched shows, as the console says it.
  static constexpr const char* kUnavailable = "页面无法打开";

private:
  struct Served {
    std::weak_ptr<WebView> view;
    size_t loadsSeen = 0;
    size_t scriptsPosted = 0;
    // Scripts go one at a time, so the page sees them in the order they were evaluated.
    bool posting = false;
    HttpClient::RequestId fetch = 0;
  };
  void fetch(const std::shared_ptr<WebView>& view, Served& served);
  void show(WebView& view, const HostedPage& page);
  void showUnavailable(WebView& view);
  // How much of the web view's top a navigation bar covers.
  double coveredTop(const WebView& view) const;
  void postScript(const std::shared_ptr<WebView>& view, const std::string& script);

  Driver driver_;
  std::unique_ptr<HttpClient> client_;
  std::map<const WebView*, Served> served_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  int inFlight_ = 0;
};

}  // namespace kit
