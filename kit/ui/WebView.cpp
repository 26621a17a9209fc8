/*
 * Simulates page loading as a small state machine around a history list and a delegate. Every load
 * and navigation goes through start(), which asks the delegate, updates the history and marks the
 * load in flight; end() is the one way out, whether it finished, failed or was cancelled. A serial
 * number ties the queued did-start message to its own load. Scripts and page dialogs are separate:
 * scripts get prepared answers, and dialogs are recorded and passed to a handler.
 */
#include "kit/ui/WebView.h"

#include "kit/core/Log.h"
#include "kit/core/Runtime.h"
#include "kit/device/DeviceServices.h"
#include "kit/ui/UiContext.h"

namespace kit {

bool isWebScheme(std::string_view url) {
  std::string scheme = urlScheme(url);
  return scheme == "http" || scheme == "https" || scheme == "file" || scheme == "about" || scheme == "data";
}

// As on a phone, the page is seen only within the view: what lies past its edges is
// scrolled to, never drawn over what is around it.
WebView::WebView(Rect frame) : View(frame) {
  setBackgroundColor(Color::white());
  setClipsToBounds(true);
}

WebView::~WebView() = default;

UrlRequest WebView::request() const {
  if (index_ < 0) return {};
  return history_[static_cast<size_t>(index_)].request;
}

std::vector<std::string> WebView::history() const {
  std::vector<std::string> out;
  for (auto& e : history_) out.push_back(e.request.url);
  return out;
}

bool WebView::loadRequest(UrlRequest request) {
  return start(std::move(request), std::nullopt, NavigationKind::Other, -1);
}

bool WebView::loadHtml(std::string html, std::string baseUrl) {
  // The base address is not checked against the web schemes, because start() skips that test when
  // there is HTML text.
  UrlRequest request{baseUrl.empty() ? "about:blank" : std::move(baseUrl)};
  return start(std::move(request), std::move(html), NavigationKind::Other, -1);
}

bool WebView::navigate(std::string url, NavigationKind kind) {
  return start(UrlRequest{std::move(url)}, std::nullopt, kind, -1);
}

bool WebView::goBack() {
  if (!canGoBack()) return false;
  const Entry& e = history_[static_cast<size_t>(index_ - 1)];
  // start() takes the request and text by value, so they are copied before it can change history_,
  // which e refers into. index_ moves only if the load is allowed.
  return start(e.request, e.html, NavigationKind::BackForward, index_ - 1);
}

bool WebView::goForward() {
  if (!canGoForward()) return false;
  const Entry& e = history_[static_cast<size_t>(index_ + 1)];
  return start(e.request, e.html, NavigationKind::BackForward, index_ + 1);
}

bool WebView::reload() {
  if (index_ < 0) return false;
  const Entry& e = history_[static_cast<size_t>(index_)];
  return start(e.request, e.html, NavigationKind::Reload, index_);
}

bool WebView::start(UrlRequest request, std::optional<std::string> html, NavigationKind kind, int historyIndex) {
  // Holds the view alive while delegate callbacks run, since one of them may drop its last owner.
  auto keep = shared_from_this();
  // A refusal returns before anything changes, so the load in flight and the history stay as they
  // were.
  if (auto d = delegate_.lock(); d && !d->webViewShouldStartLoad(*this, request, kind)) return false;
  if (!html && !isWebScheme(request.url)) {
    // Not a page: the system takes it (the dialler for "tel:", mail for "mailto:"...).
    if (DeviceServices::exists())
      DeviceServices::current().urlOpener().openUrl(request.url);
    else
      logError("web view", "no device services to open \"" + request.url + "\"");
    return false;
  }
  // The old load is ended before the new one is recorded, so the delegate hears of the failure
  // while request() still gives the old page.
  if (loading_) end(WebError{WebError::kCancelled, WebError::kUrlDomain, "cancelled"});

  loads_.push_back({request, html, kind});
  if (historyIndex >= 0) {
    index_ = historyIndex;
  } else {
    // A new page drops the forward entries: at index 1 of 4, the list is cut to 2, the page is
    // added as the third and index_ becomes 2. Before the first load index_ is -1 and the cut is
    // to 0.
    history_.resize(static_cast<size_t>(index_ + 1));
    history_.push_back({std::move(request), std::move(html)});
    index_ = static_cast<int>(history_.size()) - 1;
  }
  loading_ = true;
  startPending_ = true;
  // end() raises the serial too, so a queued task whose load has ended or been replaced finds
  // another number and does nothing. Without a Runtime no task is queued, and did-start is
  // delivered by end().
  unsigned serial = ++loadSerial_;
  if (Runtime::exists()) {
    std::weak_ptr<View> weak = keep;
    Runtime::current().mainQueue().async([weak, serial] {
      auto self = std::static_pointer_cast<WebView>(weak.lock());
      if (self && self->loadSerial_ == serial) self->deliverStart();
    });
  }
  return true;
}

void WebView::deliverStart() {
  // The flag is cleared before the call, so the delegate hears did-start once per load, whether
  // the queue or end() gets here first.
  if (!startPending_) return;
  startPending_ = false;
  if (auto d = delegate_.lock()) d->webViewDidStartLoad(*this);
}

bool WebView::end(std::optional<WebError> error) {
  if (!loading_) return false;
  auto keep = shared_from_this();
  // Did-start must come before did-finish or did-fail, even when the load ends before the queued
  // task has run.
  deliverStart();
  // Cleared before the delegate is told, so a load it starts from its callback does not cancel the
  // one that has just ended.
  loading_ = false;
  ++loadSerial_;
  auto d = delegate_.lock();
  if (!d) return true;
  if (error)
    d->webViewDidFailLoad(*this, *error);
  else
    d->webViewDidFinishLoad(*this);
  return true;
}

void WebView::stopLoading() { end(WebError{WebError::kCancelled, WebError::kUrlDomain, "cancelled"}); }

bool WebView::finishLoad() { return end(std::nullopt); }

bool WebView::failLoad(int code, std::string description, std::string domain) {
  return end(WebError{code, std::move(domain), std::move(description)});
}

// ---- Scripts

void WebView::setScriptResult(std::string script, std::string result) {
  exactResults_[std::move(script)] = std::move(result);
}

void WebView::setScriptResultForPrefix(std::string prefix, std::string result) {
  prefixResults_[std::move(prefix)] = std::move(result);
}

std::string WebView::evaluateScript(const std::string& script) {
  scripts_.push_back(script);
  if (auto it = exactResults_.find(script); it != exactResults_.end()) return it->second;
  const std::string* best = nullptr;
  size_t bestLength = 0;
  // The longest match wins: for "getUserName()", the prefix "getUser" (7) beats "get" (3). The
  // test on best lets an empty prefix match as a fallback, as its length 0 is never greater than
  // bestLength.
  for (auto& [prefix, result] : prefixResults_)
    if (script.starts_with(prefix) && (!best || prefix.size() > bestLength)) {
      best = &result;
      bestLength = prefix.size();
    }
  return best ? *best : std::string{};
}

void WebView::clearSharedCache() {
  if (UiContext::exists()) UiContext::current().clearUrlCache();
}

// ---- Page dialogs

std::shared_ptr<WebPageDialogs> WebView::pageDialogHandler() const {
  if (auto own = dialogs_.lock()) return own;
  if (UiContext::exists()) return UiContext::current().webPageDialogs();
  return nullptr;
}

void WebView::raiseAlert(std::string message) {
  auto keep = shared_from_this();
  dialogsRaised_.push_back({PageDialog::Kind::Alert, message, {}, true});
  if (auto h = pageDialogHandler()) h->webAlert(*this, message);
}

void WebView::raiseConfirm(std::string message, std::function<void(bool)> onAnswer) {
  auto keep = shared_from_this();
  // The answer may come after more dialogs were added and the vector has moved its storage, so the
  // dialog is remembered by index. Entries are only appended, which keeps the index valid.
  size_t at = dialogsRaised_.size();
  dialogsRaised_.push_back({PageDialog::Kind::Confirm, message});
  std::weak_ptr<View> weak = keep;
  auto answer = [weak, at, onAnswer = std::move(onAnswer)](bool yes) {
    auto self = std::static_pointer_cast<WebView>(weak.lock());
    // A second answer, or one that comes after the view is gone, is dropped without calling
    // onAnswer.
    if (!self || self->dialogsRaised_[at].answered) return;
    self->dialogsRaised_[at].answered = true;
    self->dialogsRaised_[at].confirmed = yes;
    if (onAnswer) onAnswer(yes);
  };
  if (auto h = pageDialogHandler())
    h->webConfirm(*this, message, answer);
  else
    answer(false);
}

void WebView::raisePrompt(std::string message, std::string defaultText,
                          std::function<void(std::optional<std::string>)> onAnswer) {
  auto keep = shared_from_this();
  size_t at = dialogsRaised_.size();
  dialogsRaised_.push_back({PageDialog::Kind::Prompt, message, defaultText});
  std::weak_ptr<View> weak = keep;
  auto answer = [weak, at, onAnswer = std::move(onAnswer)](std::optional<std::string> text) {
    auto self = std::static_pointer_cast<WebView>(weak.lock());
    if (!self || self->dialogsRaised_[at].answered) return;
    self->dialogsRaised_[at].answered = true;
    // Copied into the record first, because the text is moved into onAnswer below.
    self->dialogsRaised_[at].text = text;
    if (onAnswer) onAnswer(std::move(text));
  };
  if (auto h = pageDialogHandler())
    h->webPrompt(*this, message, defaultText, answer);
  else
    answer(std::nullopt);
}

}  // namespace kit
