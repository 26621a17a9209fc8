#pragma once
// Usage analytics: the application starts it with its key, report policy and channel,
// marks the beginning and end of each page view and records events. Nothing leaves the
// device here; every call is recorded with the clock's time for tests to read.
#include "kit/core/Time.h"

#include <optional>
#include <string>
#include <vector>

namespace kit {

struct AnalyticsStart {
  std::string appKey{};
  int reportPolicy = 0;
  std::string channel{};
  bool operator==(const AnalyticsStart&) const = default;
};

struct AnalyticsEntry {
  enum class Kind { PageBegin, PageEnd, Event };
  Kind kind = Kind::Event;
  std::string name{};   // the page, or the event's identifier
  std::string label{};  // events only
  TimePoint at{};
  bool operator==(const AnalyticsEntry&) const = default;
};

class Analytics final {
public:
  Analytics() = default;
  Analytics(const Analytics&) = delete;
  Analytics& operator=(const Analytics&) = delete;

  void start(std::string appKey, int reportPolicy, std::string channel);
  void beginPage(std::string name);
  void endPage(std::string name);
  void event(std::string id, std::string label = {});

  const std::optional<AnalyticsStart>& started() const { return started_; }
  const std::vector<AnalyticsEntry>& entries() const { return entries_; }

private:
  void record(AnalyticsEntry::Kind kind, std::string name, std::string label);

  std::optional<AnalyticsStart> started_;
  std::vector<AnalyticsEntry> entries_;
};

}  // namespace kit
