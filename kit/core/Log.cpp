/*
 * Sends each line to the current sink, or to standard error when none is set. One mutex guards
 * both the sink and the output.
 */
#include "kit/core/Log.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <utility>

namespace kit {

namespace {

std::mutex& sinkMutex() {
  static std::mutex mutex;
  return mutex;
}

LogSink& currentSink() {
  static LogSink sink;
  return sink;
}

}  // namespace

void logLine(std::string_view line) {
  // Held while the sink runs, so a sink must not log through here itself: the mutex is not
  // recursive.
  std::lock_guard lock(sinkMutex());
  if (const LogSink& sink = currentSink()) {
    sink(line);
    return;
  }
  std::string whole(line);
  whole += '\n';
  std::fwrite(whole.data(), 1, whole.size(), stderr);
  std::fflush(stderr);
}

void logError(std::string_view component, std::string_view message) {
  std::string line = "kit ";
  line += component;
  line += ": ";
  line += message;
  logLine(line);
}

// Scopes must end in the reverse order of their creation, since each restores the sink it found.
LogSinkScope::LogSinkScope(LogSink sink) {
  std::lock_guard lock(sinkMutex());
  previous_ = std::exchange(currentSink(), std::move(sink));
}

LogSinkScope::~LogSinkScope() {
  std::lock_guard lock(sinkMutex());
  currentSink() = std::move(previous_);
}

}  // namespace kit
