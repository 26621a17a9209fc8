/*
 * Gathers bytes from a descriptor into one buffer and hands them out as lines, while a second
 * thread only waits and reports. The reading side (take, readAvailable, addEdited, pending) works
 * on buffer_, ended_ and edited_ without a lock, so it belongs to one thread. The watcher reads no
 * bytes and shares only what mutex_ guards, wake_ and stopping_. A wake is used up by one call, so
 * it has to be asked for again afterwards.
 */
#include "kit/testing/ConsoleInput.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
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
  if (::isatty(descriptor)) {
    auto saved = std::make_unique<termios>();
    if (::tcgetattr(descriptor, saved.get()) == 0) {
      termios raw = *saved;
      // Without ICANON bytes come as they are typed, not a line at a time; VMIN 1 and VTIME 0 let
      // a read return as soon as one byte is there.
      raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
      raw.c_cc[VMIN] = 1;
      raw.c_cc[VTIME] = 0;
      if (::tcsetattr(descriptor, TCSANOW, &raw) == 0) {
        editing_ = true;
        saved_ = std::move(saved);
      }
    }
  }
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
  // Joined before the pipe is closed, since the watcher may still be polling it.
  watcher_.join();
  for (int end : stopPipe_)
    if (end >= 0) ::close(end);
  if (saved_) ::tcsetattr(descriptor_, TCSANOW, saved_.get());
}

std::string ConsoleInput::pending() const {
  const size_t end = buffer_.rfind('\n');
  return end == std::string::npos ? buffer_ : buffer_.substr(end + 1);
}

void ConsoleInput::addEdited(std::string_view bytes) {
  for (char c : bytes) {
    // Worked out afresh for each byte, as a line end among them moves it; editing keys never reach
    // back into a finished line.
    const size_t start = buffer_.rfind('\n') == std::string::npos ? 0 : buffer_.rfind('\n') + 1;
    if (c == '\x7f' || c == '\b') {
      // The last character, all of its UTF-8 bytes.
      size_t at = buffer_.size();
      while (at > start && (static_cast<unsigned char>(buffer_[at - 1]) & 0xC0) == 0x80) --at;
      // For the bytes 61 C3 A9 the loop steps over A9 and the erase starts at C3, leaving 61.
      if (at > start) buffer_.erase(at - 1);
    } else if (c == '\x15') {
      buffer_.erase(start);
    } else if (c == '\x04') {
      if (buffer_.size() == start) ended_ = true;
    } else {
      buffer_ += c == '\r' ? '\n' : c;
    }
  }
  edited_ = true;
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
    // A moved-from function has no set state, so it is emptied by hand, or the wait above could
    // end at once.
    wake_ = nullptr;
    // Runs with mutex_ held, so wake must not call wakeWhenReadable.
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
    // Also splits a line whose end lies further on: with the end at 65540, the first 65536 bytes
    // go out, then the last 4.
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
  // True sends take round its loop again; false makes it give up for now.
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
  if (editing_) addEdited(std::string_view(chunk, static_cast<size_t>(got)));
  else buffer_.append(chunk, static_cast<size_t>(got));
  return true;
}

}  // namespace kit
