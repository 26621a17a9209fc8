#include "kit/testing/ConsoleInput.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace kit {

namespace {
// A line longer than this without its end is handed over as it stands, so a flood
// without line breaks cannot grow the buffer without bound.
constexpr size_t kLongestLine = 64 * 1024;
}  // namespace

std::unique_ptr<ConsoleInput> ConsoleInput::fromDescriptor(int descriptor) {
  return std::unique_ptr<ConsoleInput>(new ConsoleInput(descriptor));
}

ConsoleInput::ConsoleInput(int descriptor) : descriptor_(descriptor) {
  if (::pipe2(stopPipe_, O_CLOEXEC) != 0) stopPipe_[0] = stopPipe_[1] = -1;
  watcher_ = std::thread([this] { watch(); });
}

ConsoleInput::~ConsoleInput() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  asked_.notify_all();
  if (stopPipe_[1] >= 0) {
    [[maybe_unused]] auto written = ::write(stopPipe_[1], "x", 1);
  }
  watcher_.join();
  for (int end : stopPipe_)
    if (end >= 0) ::close(end);
}

void ConsoleInput::wakeWhenReadable(std::function<void()> wake) {
  {
    std::lock_guard lock(mutex_);
    wake_ = std::move(wake);
  }
  asked_.notify_all();
}

void ConsoleInput::watch() {
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      asked_.wait(lock, [this] { return stopping_ || wake_; });
      if (stopping_) return;
    }
    pollfd watched[2] = {{descriptor_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    int ready = ::poll(watched, stopPipe_[0] >= 0 ? 2 : 1, -1);
    if (ready < 0 && errno == EINTR) continue;
    // Under the lock: once wakeWhenReadable has taken the wake back, it is not called.
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    if (!wake_) continue;
    std::function<void()> wake = std::move(wake_);
    wake_ = nullptr;
    wake();
  }
}

std::optional<std::string> ConsoleInput::take() {
  for (;;) {
    const size_t end = buffer_.find('\n');
    if (end != std::string::npos && end <= kLongestLine) {
      std::string line = buffer_.substr(0, end);
      buffer_.erase(0, end + 1);
      return line;
    }
    if (buffer_.size() >= kLongestLine) {
      std::string line = buffer_.substr(0, kLongestLine);
      buffer_.erase(0, kLongestLine);
      return line;
    }
    if (ended_) {
      if (buffer_.empty()) return std::nullopt;
      std::string line;
      line.swap(buffer_);
      return line;
    }
    if (!readAvailable()) return std::nullopt;
  }
}

bool ConsoleInput::readAvailable() {
  pollfd watched{descriptor_, POLLIN, 0};
  int ready = ::poll(&watched, 1, 0);
  if (ready < 0 && errno == EINTR) return true;
  if (ready == 0) return false;
  char chunk[4096];
  ssize_t got = ready < 0 ? -1 : ::read(descriptor_, chunk, sizeof chunk);
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) return errno == EINTR;
  // The end of the input, or one that cannot be read any more: no line comes from it.
  if (got <= 0) {
    ended_ = true;
    return true;
  }
  buffer_.append(chunk, static_cast<size_t>(got));
  return true;
}

}  // namespace kit
