#pragma once
// A loopback HTTPS server for the client's tests, with handlers that can be held
// until the test releases them.
#include "kit/core/Runtime.h"

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

namespace kit::test {

inline std::filesystem::path testKeys() { return std::filesystem::path(TARNWEL_BUILD_DIR) / "testkeys"; }

class TestServer final {
public:
  // Bounds every wait a handler does, so a broken test cannot hang the server.
  static constexpr auto kHandlerLimit = std::chrono::seconds(10);

  TestServer(const std::string& certName, const std::string& keyName, const std::string& host = "127.0.0.1")
      : server_((testKeys() / certName).c_str(), (testKeys() / keyName).c_str()) {
    server_.set_logger([this](const httplib::Request&, const httplib::Response&) {
      {
        std::lock_guard lock(mutex_);
        ++served_;
      }
      changed_.notify_all();
    });
    port_ = server_.bind_to_any_port(host);
    host_ = host;
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() is lost on a server that has not started listening yet, so the
    // constructor returns only once it listens (bounded, should the thread never run).
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (port_ > 0 && !server_.is_running() && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
  }

  ~TestServer() {
    release();
    server_.stop();
    thread_.join();
  }

  bool valid() const { return server_.is_valid() && port_ > 0; }
  httplib::Server& http() { return server_; }
  int port() const { return port_; }
  std::string url(const std::string& path) const { return "https://" + host_ + ":" + std::to_string(port_) + path; }

  // In a handler: tells the main loop a request has arrived, then waits for release().
  void hold() {
    dispatchToMain([this] { ++entered; });
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, kHandlerLimit, [this] { return released_; });
  }
  void release() {
    {
      std::lock_guard lock(mutex_);
      released_ = true;
    }
    changed_.notify_all();
  }

  // In a handler: waits until `count` handlers have arrived here; false if they never do.
  bool gather(int count) {
    std::unique_lock lock(mutex_);
    ++gathered_;
    changed_.notify_all();
    return changed_.wait_for(lock, kHandlerLimit, [&] { return gathered_ >= count; });
  }

  // Test thread: blocks until `count` responses have been written in all.
  bool waitServed(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kHandlerLimit, [&] { return served_ >= count; });
  }

  int entered = 0;  // main thread only

private:
  httplib::SSLServer server_;
  std::string host_;
  int port_ = -1;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool released_ = false;
  int gathered_ = 0;
  int served_ = 0;
};

}  // namespace kit::test
