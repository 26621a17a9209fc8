#pragma once
// The process's log lines. Every part writes through here: the kit's own error lines (a
// corrupt stored file, a malformed resource), the application's request lines, the stock
// module's and the reader stack's diagnostics. They go to standard error unless a host
// has put a sink in place (the terminal run sends them to its log file, masked), one
// whole line at a time, from any thread.
#include <functional>
#include <string_view>

namespace kit {

using LogSink = std::function<void(std::string_view line)>;

// One line, without its line break.
void logLine(std::string_view line);
// "kit <component>: <message>".
void logError(std::string_view component, std::string_view message);

// Puts a sink in place for its lifetime; the one before comes back when it ends.
class LogSinkScope final {
public:
  explicit LogSinkScope(LogSink sink);
  ~LogSinkScope();
  LogSinkScope(const LogSinkScope&) = delete;
  LogSinkScope& operator=(const LogSinkScope&) = delete;

private:
  LogSink previous_;
};

}  // namespace kit
