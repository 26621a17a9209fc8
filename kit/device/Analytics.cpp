/*
 * Keeps usage calls in memory: the page and event calls all pass through record(), which appends
 * them in call order with the time of the current Runtime, whether or not start() came first.
 */
#include "kit/device/Analytics.h"

#include "kit/core/Runtime.h"

namespace kit {

void Analytics::start(std::string appKey, int reportPolicy, std::string channel) {
  // A second start replaces the first; entries already recorded stay.
  started_ = AnalyticsStart{std::move(appKey), reportPolicy, std::move(channel)};
}

void Analytics::beginPage(std::string name) { record(AnalyticsEntry::Kind::PageBegin, std::move(name), {}); }
void Analytics::endPage(std::string name) { record(AnalyticsEntry::Kind::PageEnd, std::move(name), {}); }
void Analytics::event(std::string id, std::string label) {
  record(AnalyticsEntry::Kind::Event, std::move(id), std::move(label));
}

void Analytics::record(AnalyticsEntry::Kind kind, std::string name, std::string label) {
  entries_.push_back({kind, std::move(name), std::move(label), Runtime::current().now()});
}

}  // namespace kit
