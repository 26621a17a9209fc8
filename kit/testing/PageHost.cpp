/*
 * Serves web views without a browser engine, driven by repeated calls to pump. Each pass matches
 * the views it finds with their records in served_, starts a fetch for a new http(s) load or ends
 * another kind of load on the spot, and posts at most one waiting script per view. Answers arrive
 * later in callbacks, which hold weak references and compare load counts so that a late one cannot
 * alter a newer page. Both fetched and supplied HTML end in show, which replaces the tagged
 * content view inside the web view.
 */
#include "kit/testing/PageHost.h"

#include "kit/testing/ViewQuery.h"
#include "kit/ui/NavigationBar.h"

#include "kit/core/Log.h"
#include "kit/core/Runtime.h"
#include "kit/gfx/TextMetrics.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/WebView.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

namespace kit {

namespace {

std::string hostLower(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char matters: tolower is undefined for negative char values, which
  // non-ASCII bytes can be.
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

PageHost::PageHost(Driver driver, HttpClientOptions options)
    : driver_(std::move(driver)), client_(std::make_unique<HttpClient>(std::move(options))) {}

// Drops the client while served_ and alive_ still exist, so a callback run during its teardown
// finds them whole. Left to member order, they would go before it.
PageHost::~PageHost() { client_.reset(); }

bool PageHost::pump() {
  bool changed = false;
  // Forget views that have gone.
  for (auto it = served_.begin(); it != served_.end();)
    it = it->second.view.expired() ? served_.erase(it) : std::next(it);
  for (auto& view : driver_.findAll<WebView>()) {
    Served& served = served_[view.get()];
    served.view = view;
    const auto& loads = view->loads();
    // The number of loads serves as the load's identity: a count other than loadsSeen means a load
    // this host has not handled yet.
    if (view->isLoading() && loads.size() != served.loadsSeen) {
      // Updated before the cancel, so if the old fetch's callback runs, it finds another count and
      // leaves the view alone.
      served.loadsSeen = loads.size();
      if (served.fetch) client_->cancel(served.fetch);
      served.fetch = 0;
      const WebLoad& load = loads.back();
      std::string scheme = hostLower(load.request.url.substr(0, load.request.url.find(':')));
      if (load.html) {
        show(*view, HostedPage::parse(*load.html, load.request.url));
        view->finishLoad();
      } else if (scheme == "http" || scheme == "https") {
        fetch(view, served);
      } else {
        show(*view, {});
        view->finishLoad();
      }
      changed = true;
    }
    const auto& scripts = view->evaluatedScripts();
    if (!served.posting && served.scriptsPosted < scripts.size()) {
      // The counter moves on before the post is answered, so a script whose post fails is not sent
      // again.
      postScript(view, scripts[served.scriptsPosted++]);
      changed = true;
    }
  }
  return changed;
}

void PageHost::fetch(const std::shared_ptr<WebView>& view, Served& served) {
  const UrlRequest& request = view->loads().back().request;
  HttpRequest get = HttpRequest::get(request.url);
  get.timeout = request.timeout;
  std::weak_ptr<WebView> weak = view;
  std::weak_ptr<int> alive = alive_;
  size_t load = served.loadsSeen;
  std::string url = request.url;
  ++inFlight_;
  served.fetch = client_->send(std::move(get), [this, weak, alive, load, url](HttpResponse response) {
    // Must come before any use of this: alive expires with the host.
    if (alive.expired()) return;
    --inFlight_;
    auto view = weak.lock();
    if (!view) return;
    auto it = served_.find(view.get());
    if (it == served_.end() || it->second.loadsSeen != load) return;
    it->second.fetch = 0;
    // Catches a load that pump has not seen yet: if load 3 was fetched and the view has since
    // begun load 4, loadsSeen is still 3 but loads() holds 4.
    if (!view->isLoading() || view->loads().size() != load) return;  // cut short meanwhile
    if (!response.ok() || response.status < 200 || response.status >= 300) {
      // ok() can be true with a bad status: a 404 fails with -1011 and "HTTP 404", while a timeout
      // fails with -1001 and the client's message.
      int code = response.error == HttpError::TimedOut          ? -1001
                 : response.error == HttpError::CouldNotConnect ? -1004
                 : response.error == HttpError::Cancelled       ? WebError::kCancelled
                 : response.ok()                                ? -1011
                                                                : -1;
      std::string why = response.ok() ? "HTTP " + std::to_string(response.status) : response.message;
      showUnavailable(*view);
      view->failLoad(code, why);
      return;
    }
    HostedPage page = HostedPage::parse(response.body, url);
    // Set before finishLoad, so scripts evaluated in response to the load's end can already find
    // their answers.
    for (auto& r : page.results) view->setScriptResultForPrefix(r.prefix, r.result);
    show(*view, page);
    view->finishLoad();
    if (view->loads().size() != load) return;  // the delegate moved on
    for (auto& d : page.dialogs) {
      if (d.kind == "confirm")
        view->raiseConfirm(d.message);
      else if (d.kind == "prompt")
        view->raisePrompt(d.message, d.defaultText);
      else
        view->raiseAlert(d.message);
    }
  });
}

void PageHost::postScript(const std::shared_ptr<WebView>& view, const std::string& script) {
  std::string origin = pageOrigin(view->request().url);
  if (!origin.starts_with("http")) return;
  HttpRequest post{HttpMethod::Post, origin + "/_kit/script", {{"Content-Type", "text/plain; charset=utf-8"}}, script};
  post.header("X-Kit-Page", view->request().url);
  std::weak_ptr<WebView> weak = view;
  std::weak_ptr<int> alive = alive_;
  ++inFlight_;
  // Set before send, so that an answer delivered within send is not overwritten. The callback
  // clears it before looking at the status, so a failed post does not hold up later scripts.
  served_[view.get()].posting = true;
  client_->send(std::move(post), [this, weak, alive](HttpResponse response) {
    if (alive.expired()) return;
    --inFlight_;
    auto view = weak.lock();
    if (view)
      if (auto it = served_.find(view.get()); it != served_.end()) it->second.posting = false;
    if (!view || !response.ok() || response.status < 200 || response.status >= 300) return;
    // With exceptions off, malformed JSON gives a discarded value, which is_object() rejects, so
    // the page stays where it is.
    auto answer = nlohmann::json::parse(response.body, nullptr, false);
    if (answer.is_object() && answer.contains("navigate") && answer["navigate"].is_string())
      view->navigate(resolvePageAddress(view->request().url, answer["navigate"].get<std::string>()));
  });
}

void PageHost::showUnavailable(WebView& view) {
  // An empty page only removes the old content. The notice carries the same tag, so the next show
  // removes it in turn.
  show(view, {});
  auto content = View::make(view.bounds());
  content->setTag(kContentTag);
  content->setAutoresizingMask(FlexibleSize);
  content->setBackgroundColor(view.backgroundColor());
  auto label = Label::make(content->bounds(), kUnavailable);
  label->setTextAlignment(TextAlignment::Center);
  label->setTextColor(Color::rgb(90, 90, 96));
  label->setFont(Font::system(16));
  label->setAutoresizingMask(FlexibleSize);
  content->addSubview(label);
  view.addSubview(content);
}

// Measured in window coordinates, taking the deepest bar. A page from y 20 under a bar from 0 to
// 64 gives 44; a page starting at 64 gives 0, as the bar only touches it.
double PageHost::coveredTop(const WebView& view) const {
  const Rect page = view.convertTo(view.bounds(), nullptr);
  double covered = 0;
  for (const auto& bar : driver_.findAll<NavigationBar>()) {
    if (!isVisible(*bar)) continue;
    const Rect r = bar->convertTo(bar->bounds(), nullptr);
    if (r.minY() <= page.minY() + 0.5 && r.maxY() > page.minY() && r.minX() < page.maxX() && page.minX() < r.maxX())
      covered = std::max(covered, std::min(r.maxY(), page.maxY()) - page.minY());
  }
  return covered;
}

void PageHost::show(WebView& view, const HostedPage& page) {
  // A copy: removing a view changes the list.
  const std::vector<std::shared_ptr<View>> subviews = view.subviews();
  for (const auto& s : subviews)
    if (s->tag() == kContentTag) s->removeFromSuperview();
  if (page.items.empty() && page.title.empty()) return;
  Rect bounds = view.bounds();
  auto content = View::make(bounds);
  content->setTag(kContentTag);
  content->setAutoresizingMask(FlexibleSize);
  // Opaque: the page covers what the view draws for an address alone.
  content->setBackgroundColor(view.backgroundColor());
  const Font font = Font::system(15);
  // Leaves 12 points on each side: a view 320 wide gives lines of 296.
  const double width = std::max(40.0, bounds.width() - 24);
  // A page under a navigation bar starts below it, as a browser in a screen with a bar
  // insets its content, so its first lines are not hidden.
  double y = 12 + coveredTop(view);
  // Adds one label at y and moves y below it, so calls must follow reading order. A text 18 high
  // takes the minimum of 20, and y grows by 28.
  auto place = [&](const std::string& text, bool heading) {
    Font f = heading ? Font::boldSystem(17) : font;
    double h = std::max(20.0, TextMetrics::height(text, f, width));
    auto label = Label::make(Rect{12, y, width, h}, text);
    label->setFont(f);
    label->setNumberOfLines(0);
    label->setTextColor(Color::rgb(40, 40, 44));
    content->addSubview(label);
    y += h + 8;
  };
  if (!page.title.empty()) place(page.title, true);
  for (size_t i = 0; i < page.items.size(); ++i) {
    const HostedPage::Item& item = page.items[i];
    // A first heading that repeats the title is the title already shown.
    if (i == 0 && item.link.empty() && item.text == page.title) continue;
    if (item.link.empty()) {
      place(item.text, false);
      continue;
    }
    auto button = Button::make(Rect{12, y, width, 32});
    button->setTitle(item.text);
    button->setTitleColor(Color::rgb(0, 102, 204));
    button->setContentHorizontalAlignment(HorizontalAlignment::Left);
    // Weak because the button ends up inside this view: a strong pointer would form a cycle and
    // keep both alive.
    std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(view.shared_from_this());
    std::string link = item.link;
    button->onTap = [weak, link](Button&) {
      if (auto v = weak.lock()) v->navigate(link, NavigationKind::LinkClicked);
    };
    content->addSubview(button);
    y += 40;
  }
  view.addSubview(content);
}

}  // namespace kit
