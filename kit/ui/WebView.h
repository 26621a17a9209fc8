#pragma once
// A web view: pages loaded from an address or from HTML text, the history of pages,
// and a page's events as a test drives them. Nothing is fetched. The view records every
// load in order with its cache policy; the test finishes or fails the load in flight,
// fires the page's own navigations (a link clicked, a form sent...), scripts what the
// page answers to evaluated scripts and raises the page's alert, confirm and prompt.
//
// Every navigation, the ones from code included, asks the delegate first. An allowed
// navigation to an address that is no web page ("tel:", "mailto:", an application's
// scheme) is handed to the device's URL opener and loads nothing. An allowed load
// enters the history at once, cancels the load in flight (which fails with
// WebError::kCancelled) and starts: the delegate hears did-start at the next turn of
// the main queue (or when the test ends the load, if that comes first).
#include "kit/core/Time.h"
#include "kit/ui/View.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kit {

class WebView;

enum class CachePolicy {
  UseProtocol,
  ReloadIgnoringLocalCache,
  ReloadIgnoringLocalAndRemoteCache,
  ReturnCacheDataElseLoad,
  ReturnCacheDataDontLoad,
};

struct UrlRequest {
  std::string url{};
  CachePolicy cachePolicy = CachePolicy::UseProtocol;
  Duration timeout = seconds(60);
  bool operator==(const UrlRequest&) const = default;
};

// What caused a navigation.
enum class NavigationKind { LinkClicked, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

struct WebError {
  static constexpr int kCancelled = -999;  // a new load or stopLoading() cut the load short
  static constexpr const char* kUrlDomain = "UrlErrorDomain";
  int code = 0;
  std::string domain{kUrlDomain};
  std::string description{};
};

// One load, as the view recorded it.
struct WebLoad {
  UrlRequest request{};              // for HTML text: its base address ("about:blank" when none)
  std::optional<std::string> html{};  // the text of an HTML load
  NavigationKind navigation = NavigationKind::Other;
};

class WebViewDelegate {
public:
  virtual ~WebViewDelegate() = default;
  virtual bool webViewShouldStartLoad(WebView&, const UrlRequest&, NavigationKind) { return true; }
  virtual void webViewDidStartLoad(WebView&) {}
  virtual void webViewDidFinishLoad(WebView&) {}
  virtual void webViewDidFailLoad(WebView&, const WebError&) {}
};

// How a page's JavaScript dialogs are answered. Answers may come later (a native alert
// waiting for its button); each is taken once. Without any handler an alert shows
// nothing, a confirm answers false and a prompt answers nothing (null to the page).
class WebPageDialogs {
public:
  virtual ~WebPageDialogs() = default;
  virtual void webAlert(WebView&, const std::string& /*message*/) {}
  virtual void webConfirm(WebView&, const std::string& /*message*/, std::function<void(bool)> answer) { answer(false); }
  virtual void webPrompt(WebView&, const std::string& /*message*/, const std::string& /*defaultText*/,
                         std::function<void(std::optional<std::string>)> answer) {
    answer(std::nullopt);
  }
};

// A dialog the page raised and what it was answered.
struct PageDialog {
  enum class Kind { Alert, Confirm, Prompt };
  Kind kind = Kind::Alert;
  std::string message{};
  std::string defaultText{};           // prompts
  bool answered = false;               // alerts count as answered when shown
  bool confirmed = false;              // confirms
  std::optional<std::string> text{};   // prompts
};

class WebView final : public View {
public:
  explicit WebView(Rect frame = {});
  static std::shared_ptr<WebView> make(Rect frame = {}) { return std::make_shared<WebView>(frame); }
  ~WebView() override;
  std::string_view kind() const override { return "WebView"; }

  void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<WebViewDelegate> delegate() const { return delegate_.lock(); }
  // This view's own dialog handler; without one, the ui context's answers.
  void setPageDialogs(std::weak_ptr<WebPageDialogs> dialogs) { dialogs_ = std::move(dialogs); }

  // ---- The application's side. Each answers whether the load started.
  bool loadRequest(UrlRequest request);
  bool loadHtml(std::string html, std::string baseUrl = {});
  bool goBack();
  bool goForward();
  bool reload();
  // Cancels the load in flight: it fails with WebError::kCancelled.
  void stopLoading();
  bool canGoBack() const { return index_ > 0; }
  bool canGoForward() const { return index_ >= 0 && index_ + 1 < static_cast<int>(history_.size()); }
  bool isLoading() const { return loading_; }
  // The page shown (or loading): its request; empty before the first load.
  UrlRequest request() const;
  // Runs a script in the page; its result as the test scripted it ("" when it did not).
  std::string evaluateScript(const std::string& script);
  // Empties the URL response cache all web views share.
  static void clearSharedCache();

  // ---- The test's side.
  // Every load started, in order.
  const std::vector<WebLoad>& loads() const { return loads_; }
  // The history's addresses, oldest first, and the shown page's place in it (-1: none).
  std::vector<std::string> history() const;
  int historyIndex() const { return index_; }
  // The page navigates itself: asks the delegate, then loads (or hands the address on).
  bool navigate(std::string url, NavigationKind kind = NavigationKind::LinkClicked);
  // The load in flight ends; false when none is in flight.
  bool finishLoad();
  bool failLoad(int code, std::string description = {}, std::string domain = WebError::kUrlDomain);
  // What the page answers to a script: the answer for the exact text, else the one for
  // the longest prefix of it that has an answer.
  void setScriptResult(std::string script, std::string result);
  void setScriptResultForPrefix(std::string prefix, std::string result);
  // Every script evaluated, in order.
  const std::vector<std::string>& evaluatedScripts() const { return scripts_; }
  // The page raises a dialog; the handler answers (now or later) and the answer is
  // recorded and passed to onAnswer.
  void raiseAlert(std::string message);
  void raiseConfirm(std::string message, std::function<void(bool)> onAnswer = {});
  void raisePrompt(std::string message, std::string defaultText = {},
                   std::function<void(std::optional<std::string>)> onAnswer = {});
  const std::vector<PageDialog>& pageDialogs() const { return dialogsRaised_; }

private:
  struct Entry {
    UrlRequest request;
    std::optional<std::string> html;
  };
  bool start(UrlRequest request, std::optional<std::string> html, NavigationKind kind, int historyIndex);
  void deliverStart();
  bool end(std::optional<WebError> error);
  std::shared_ptr<WebPageDialogs> pageDialogHandler() const;

  std::weak_ptr<WebViewDelegate> delegate_;
  std::weak_ptr<WebPageDialogs> dialogs_;
  std::vector<WebLoad> loads_;
  std::vector<Entry> history_;
  int index_ = -1;
  bool loading_ = false;
  bool startPending_ = false;
  unsigned loadSerial_ = 0;
  std::map<std::string, std::string> exactResults_;
  std::map<std::string, std::string> prefixResults_;
  std::vector<std::string> scripts_;
  std::vector<PageDialog> dialogsRaised_;
};

// True for the schemes a web view shows itself: http, https, file, about and data.
bool isWebScheme(std::string_view url);

}  // namespace kit
