/*
 * Turns a page's HTML into a flat, ordered list of text lines and links, plus its title and the
 * results and dialogs carried in typed script elements. A single forward scan in parse collects
 * loose text in a buffer and flushes it as one item at block tags, before links and at the end of
 * the page. The ph helpers decode, trim and search, and keep no state between calls. Link targets
 * go through resolvePageAddress, which makes them absolute against the page's own address. Broken
 * markup never raises an error: an unclosed element or comment runs to the end of the page.
 */
#include "kit/testing/HostedPage.h"

#include <algorithm>
#include <cctype>

namespace kit {

namespace {

// Bytes are lowered one for one, so positions in the result also fit the original, which
// phAttribute relies on. The unsigned char cast matters because tolower is undefined for negative
// values, such as UTF-8 bytes in a signed char.
std::string phLower(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Decodes in one pass and never rereads its output, so "&amp;lt;" gives "&lt;" and not "<". An
// entity outside the table stays as written.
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
      // A space is only noted here and written before the next visible character, so leading and
      // trailing runs vanish: "  a  b " gives "a b".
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
  // Names are matched in the lowered copy, so name must be passed in lower case; the value is cut
  // from the original tag and keeps its case.
  std::string lowered = phLower(tag);
  for (size_t at = 0; (at = lowered.find(name, at)) != std::string::npos; at += name.size()) {
    // White space must precede the name, so looking for "type" does not stop at "data-type".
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

// Where "</NAME" starts at or after from, in any case; npos when it does not.
size_t phFindClosing(std::string_view html, size_t from, std::string_view name) {
  // The name given must be lower case, since only the page's side is lowered.
  for (size_t at = html.find("</", from); at != std::string_view::npos; at = html.find("</", at + 1)) {
    std::string_view rest = html.substr(at + 2, name.size());
    if (rest.size() == name.size() && phLower(rest) == name) return at;
  }
  return std::string_view::npos;
}

// Past the '>' that ends the tag starting at from; the end of the page when none does.
size_t phPastTag(std::string_view html, size_t from) {
  size_t gt = html.find('>', from);
  return gt == std::string_view::npos ? html.size() : gt + 1;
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
  // A colon counts as a scheme's only before any '/', '?' or '#', so "a?t=1:2" stays relative.
  // When none of those occurs, npos compares greater than the colon.
  if (colon != std::string_view::npos && ref.find_first_of("/?#") > colon) return std::string(ref);
  std::string origin = pageOrigin(base);
  // Must be tested before the single slash. Only the base's scheme with its colon is kept:
  // "https:" plus "//h/x".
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
    // Decoding comes before collapsing, so "&nbsp;" is trimmed like other spaces and a block
    // holding nothing else adds no item.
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
    // Handled ahead of tags, because a '>' inside a comment would otherwise end it early.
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
    // The content of these elements is taken whole up to the closing tag, so a '<' in a script is
    // not read as markup and none of it reaches the page's text.
    if (!ending && (name == "script" || name == "style" || name == "title")) {
      size_t end = phFindClosing(html, i, name);
      std::string_view inner = html.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i);
      i = end == std::string_view::npos ? html.size() : phPastTag(html, end);
      if (name == "title") {
        page.title = phCollapse(phEntities(inner));
      } else if (name == "script") {
        std::string type = phAttribute(tag, "type");
        // A result keeps its white space as written, while a dialog's message is collapsed.
        // Scripts of other types are dropped.
        if (type == "text/x-kit-result")
          page.results.push_back({phAttribute(tag, "data-script"), phEntities(inner)});
        else if (type == "text/x-kit-dialog")
          page.dialogs.push_back({phAttribute(tag, "data-kind"), phCollapse(phEntities(inner)),
                                  phAttribute(tag, "data-default")});
      }
      continue;
    }
    if (name == "a" && !ending) {
      // Text before the link becomes its own item first, which keeps the items in page order.
      flush();
      size_t end = phFindClosing(html, i, "a");
      std::string_view inner = html.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i);
      i = end == std::string_view::npos ? html.size() : phPastTag(html, end);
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
      // A link without words, such as one around a picture, shows its raw href. An empty href
      // resolves to the page's own address.
      if (label.empty()) label = href;
      page.items.push_back({label, resolvePageAddress(pageUrl, href)});
      continue;
    }
    // Opening and closing block tags both end a line; other tags just disappear, so "a<b>b</b>c"
    // stays one line, "abc".
    if (phBlockTag(name)) flush();
  }
  flush();
  return page;
}

}  // namespace kit
