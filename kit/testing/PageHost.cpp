#include "kit/testing/PageHost.h"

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

std::string phLower(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string phEntities(std::string_view s) {
  static const std::pair<const char*, const char*> kNamed[] = {
      {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&nbsp;", " "}};
  std::string out;
  for (size_t i = 0; i < s.size();) {
    bool replaced = false;
    if (s[i] == '&')
      for (auto& [name, text] : kNamed)
        if (s.substr(i).starts_with(name)) {
          out += text;
          i += std::string_view(name).size();
          replaced = true;
          break;
        }
    if (!replaced) out += s[i++];
  }
  return out;
}

// Runs of white space become one space; the ends are trimmed.
std::string phCollapse(std::string_view s) {
  std::string out;
  bool space = false;
  for (char c : s) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      space = !out.empty();
      continue;
    }
    if (space) out += ' ';
    space = false;
    out += c;
  }
  return out;
}

// The value of an attribute in a tag's text ("a href=\"x\" ..."); empty when absent.
std::string phAttribute(std::string_view tag, std::string_view name) {
  std::string lowered = phLower(tag);
  for (size_t at = 0; (at = lowered.find(name, at)) != std::string::npos; at += name.size()) {
    bool startsWord = at > 0 && std::isspace(static_cast<unsigned char>(lowered[at - 1]));
    size_t eq = at + name.size();
    while (eq < tag.size() && tag[eq] == ' ') ++eq;
    if (!startsWord || eq >= tag.size() || tag[eq] != '=') continue;
    size_t v = eq + 1;
    while (v < tag.size() && tag[v] == ' ') ++v;
    if (v >= tag.size()) return {};
    if (tag[v] == '"' || tag[v] == '\'') {
      size_t end = tag.find(tag[v], v + 1);
      return phEntities(tag.substr(v + 1, end == std::string_view::npos ? std::string_view::npos : end - v - 1));
    }
    size_t end = v;
    while (end < tag.size() && !std::isspace(static_cast<unsigned char>(tag[end])) && tag[end] != '>') ++end;
    return phEntities(tag.substr(v, end - v));
  }
  return {};
}

bool phBlockTag(std::string_view name) {
  static const char* kBlocks[] = {"p", "div", "br", "h1", "h2", "h3", "h4", "li", "ul", "ol", "tr", "table",
                                  "form", "section", "header", "footer", "body", "title", "button"};
  for (auto* b : kBlocks)
    if (name == b) return true;
  return false;
}

}  // namespace

std::string pageOrigin(std::string_view url) {
  size_t scheme = url.find("://");
  if (scheme == std::string_view::npos) return {};
  size_t end = url.find_first_of("/?#", scheme + 3);
  return std::string(url.substr(0, end));
}

std::string resolvePageAddress(std::string_view base, std::string_view ref) {
  if (ref.empty()) return std::string(base);
  // A scheme of its own ("http:", "orderpay:", "tel:"): as it is.
  size_t colon = ref.find(':');
  if (colon != std::string_view::npos && ref.find_first_of("/?#") > colon) return std::string(ref);
  std::string origin = pageOrigin(base);
  if (ref.starts_with("//")) {
    size_t scheme = base.find("://");
    return std::string(base.substr(0, scheme == std::string_view::npos ? 0 : scheme + 1)) + std::string(ref);
  }
  if (ref.front() == '/') return origin + std::string(ref);
  std::string_view path = base.substr(0, base.find_first_of("?#"));
  if (ref.front() == '?') return std::string(path) + std::string(ref);
  if (ref.front() == '#') return std::string(base.substr(0, base.find('#'))) + std::string(ref);
  size_t slash = path.rfind('/');
  if (slash == std::string_view::npos || slash < origin.size()) return origin + "/" + std::string(ref);
  return std::string(path.substr(0, slash + 1)) + std::string(ref);
}

HostedPage HostedPage::parse(std::string_view html, std::string_view pageUrl) {
  HostedPage page;
  std::string text;
  auto flush = [&] {
    std::string line = phCollapse(phEntities(text));
    if (!line.empty()) page.items.push_back({line});
    text.clear();
  };
  size_t i = 0;
  while (i < html.size()) {
    if (html[i] != '<') {
      text += html[i++];
      continue;
    }
    if (html.substr(i).starts_with("<!--")) {
      size_t end = html.find("-->", i);
      i = end == std::string_view::npos ? html.size() : end + 3;
      continue;
    }
    size_t close = html.find('>', i);
    if (close == std::string_view::npos) break;
    std::string_view tag = html.substr(i + 1, close - i - 1);
    i = close + 1;
    bool ending = !tag.empty() && tag.front() == '/';
    std::string_view body = ending ? tag.substr(1) : tag;
    size_t nameEnd = body.find_first_of(" \t\r\n/");
    std::string name = phLower(body.substr(0, nameEnd));
    if (!ending && (name == "script" || name == "style" || name == "title")) {
      size_t end = phLower(html.substr(i)).find("</" + name);
      std::string_view inner = html.substr(i, end == std::string::npos ? std::string_view::npos : end);
      i = end == std::string::npos ? html.size() : html.find('>', i + end) + 1;
      if (name == "title") {
        page.title = phCollapse(phEntities(inner));
      } else if (name == "script") {
        std::string type = phAttribute(tag, "type");
        if (type == "text/x-kit-result")
          page.results.push_back({phAttribute(tag, "data-script"), phEntities(inner)});
        else if (type == "text/x-kit-dialog")
          page.dialogs.push_back({phAttribute(tag, "data-kind"), phCollapse(phEntities(inner)),
                                  phAttribute(tag, "data-default")});
      }
      continue;
    }
    if (name == "a" && !ending) {
      flush();
      size_t end = phLower(html.substr(i)).find("</a");
      std::string_view inner = html.substr(i, end == std::string::npos ? std::string_view::npos : end);
      i = end == std::string::npos ? html.size() : html.find('>', i + end) + 1;
      // Tags inside the link's text are dropped.
      std::string plain;
      for (size_t k = 0; k < inner.size(); ++k) {
        if (inner[k] == '<') {
          size_t e = inner.find('>', k);
          if (e == std::string_view::npos) break;
          k = e;
          continue;
        }
        plain += inner[k];
      }
      std::string href = phAttribute(tag, "href");
      std::string label = phCollapse(phEntities(plain));
      if (label.empty()) label = href;
      page.items.push_back({label, resolvePageAddress(pageUrl, href)});
      continue;
    }
    if (phBlockTag(name)) flush();
  }
  flush();
  return page;
}

PageHost::PageHost(Driver driver, HttpClientOptions options)
    : driver_(std::move(driver)), client_(std::make_unique<HttpClient>(std::move(options))) {}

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
    if (view->isLoading() && loads.size() != served.loadsSeen) {
      served.loadsSeen = loads.size();
      if (served.fetch) client_->cancel(served.fetch);
      served.fetch = 0;
      const WebLoad& load = loads.back();
      std::string scheme = phLower(load.request.url.substr(0, load.request.url.find(':')));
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
    for (; served.scriptsPosted < scripts.size(); ++served.scriptsPosted) {
      postScript(view, scripts[served.scriptsPosted]);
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
    if (alive.expired()) return;
    --inFlight_;
    auto view = weak.lock();
    if (!view) return;
    auto it = served_.find(view.get());
    if (it == served_.end() || it->second.loadsSeen != load) return;
    it->second.fetch = 0;
    if (!view->isLoading() || view->loads().size() != load) return;  // cut short meanwhile
    if (!response.ok() || response.status < 200 || response.status >= 300) {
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
  client_->send(std::move(post), [this, weak, alive](HttpResponse response) {
    if (alive.expired()) return;
    --inFlight_;
    auto view = weak.lock();
    if (!view || !response.ok() || response.status < 200 || response.status >= 300) return;
    auto answer = nlohmann::json::parse(response.body, nullptr, false);
    if (answer.is_object() && answer.contains("navigate") && answer["navigate"].is_string())
      view->navigate(resolvePageAddress(view->request().url, answer["navigate"].get<std::string>()));
  });
}

void PageHost::showUnavailable(WebView& view) {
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
  const double width = std::max(40.0, bounds.width() - 24);
  double y = 12;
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
  for (auto& item : page.items) {
    if (item.link.empty()) {
      place(item.text, false);
      continue;
    }
    auto button = Button::make(Rect{12, y, width, 32});
    button->setTitle(item.text);
    button->setTitleColor(Color::rgb(0, 102, 204));
    button->setContentHorizontalAlignment(HorizontalAlignment::Left);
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
