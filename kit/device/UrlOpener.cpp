/*
 * Checks whether the device can take an address, and keeps a record of addresses going out and
 * coming in. Outgoing addresses are matched against a scheme list held in lower case; incoming
 * ones go to the application's entry, whose answer is written back into the record.
 */
#include "kit/device/UrlOpener.h"

#include "kit/core/Log.h"

#include <algorithm>

namespace kit {

namespace {
bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
std::string lowered(std::string text) {
  std::ranges::transform(text, text.begin(), lower);
  return text;
}
}  // namespace

// The first character must be a letter and the colon cannot come first, so ":5" and "5a:b" both
// give the empty text.
std::string urlScheme(std::string_view url) {
  size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0 || !isAlpha(url[0])) return {};
  for (char c : url.substr(0, colon))
    if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') return {};
  return lowered(std::string(url.substr(0, colon)));
}

bool UrlOpener::canOpenUrl(std::string_view url) const {
  // Bytes of non-ASCII text fail this test whether char is signed or unsigned.
  if (url.empty() || !std::ranges::all_of(url, [](char c) { return c > ' ' && c < 0x7f; })) return false;
  std::string scheme = urlScheme(url);
  return !scheme.empty() && std::ranges::find(schemes_, scheme) != schemes_.end();
}

bool UrlOpener::openUrl(std::string url) {
  bool opened = canOpenUrl(url);
  if (!opened) logError("open url", "the system cannot open \"" + url + "\"");
  openings_.push_back({std::move(url), opened});
  return opened;
}

bool UrlOpener::openApplication(std::string url) {
  const size_t at = received_.size();
  // Recorded before the entry runs, so addresses it brings in come later in the list. The index
  // survives the vector reallocating then; a reference would not.
  received_.push_back({url, false});
  // The entry may open another address, or be replaced, while it runs.
  auto entry = onOpenUrl;
  bool taken = entry && entry(url);
  if (!taken) logError("open url", "the application did not take \"" + url + "\"");
  received_[at].opened = taken;
  return taken;
}

void UrlOpener::setSchemes(std::vector<std::string> schemes) {
  schemes_.clear();
  for (auto& s : schemes) addScheme(std::move(s));
}

void UrlOpener::addScheme(std::string scheme) {
  scheme = lowered(std::move(scheme));
  if (std::ranges::find(schemes_, scheme) == schemes_.end()) schemes_.push_back(std::move(scheme));
}

std::vector<std::string> UrlOpener::dialled() const {
  std::vector<std::string> numbers;
  for (auto& o : openings_)
    if (o.opened && urlScheme(o.url) == "tel") numbers.push_back(o.url.substr(o.url.find(':') + 1));
  return numbers;
}

}  // namespace kit
