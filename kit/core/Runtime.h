#pragma once
// The platform's process-wide state in one object: the main run loop, the dispatch
// queues and the services built on them (user defaults, notifications, folders,
// resources, the random source, the configuration). A test creates a fresh one; the
// running application creates one on the real clock. Exactly one exists at a time.
#include "kit/core/DispatchQueue.h"
#include "kit/core/RunLoop.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kit {

class Bundle;
class Config;
class Defaults;
class Directories;
class NotificationCenter;
class Random;

struct RuntimeOptions {
  RunLoop::Mode mode = RunLoop::Mode::Virtual;
  TimePoint start = RunLoop::defaultStart();  // virtual clock only
  // Real clock only: where the clock starts, running at the host's pace from there.
  // Empty: the host's clock.
  std::optional<TimePoint> realStart{};
  unsigned concurrentWorkers = 4;             // real clock only
  // The folder the application's directories live in. Empty: a fresh folder under the
  // system's temporary folder, removed with everything in it when the Runtime ends.
  std::filesystem::path root{};
  std::filesystem::path resources{};  // the bundle's folder; empty: no resources
  // Seeds random(). Empty: a fixed seed on the virtual clock, system entropy on the real one.
  std::optional<uint64_t> seed{};
  // The configuration file. Empty: defaults and environment overrides only.
  std::filesystem::path configFile{};
};

class Runtime final {
public:
  explicit Runtime(RuntimeOptions options = {});
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  static Runtime& current();
  static bool exists();

  bool isVirtual() const { return loop_.isVirtual(); }
  TimePoint now() const { return loop_.now(); }
  RunLoop& runLoop() { return loop_; }
  DispatchQueue& mainQueue() { return main_; }
  DispatchQueue& globalQueue() { return *global_; }
  // A new serial queue with the given label.
  std::shared_ptr<DispatchQueue> serialQueue(std::string label);

  // User defaults, kept in "Preferences/defaults.json" under the library folder.
  Defaults& defaults() { return *defaults_; }
  NotificationCenter& notifications() { return *notifications_; }
  Directories& directories() { return *directories_; }
  Bundle& bundle() { return *bundle_; }
  Random& random() { return *random_; }
  const Config& config() const { return *config_; }

  // Virtual clock: runs the main queue and every work queue until all are idle.
  // Real clock: waits for the work queues to settle, then runs the main queue.
  void drain();
  // Virtual clock: drains, then moves time forward, draining after every timer.
  void advance(Duration d);
  // Virtual clock: time passes while the main thread is busy; nothing runs meanwhile, and
  // what fell due runs late at the next drain or advance.
  void jump(Duration d) { loop_.jump(d); }

private:
  RunLoop loop_;
  MainQueue main_{loop_};
  std::shared_ptr<WorkQueue> global_;
  std::mutex queuesMutex_;
  std::vector<std::weak_ptr<WorkQueue>> queues_;

  std::filesystem::path temporaryRoot_;  // removed at the end when we made it
  std::unique_ptr<Directories> directories_;
  std::unique_ptr<Defaults> defaults_;
  std::unique_ptr<NotificationCenter> notifications_;
  std::unique_ptr<Bundle> bundle_;
  std::unique_ptr<Random> random_;
  std::unique_ptr<Config> config_;
};

// Hands work to the main thread: the way results leave a background queue.
inline void dispatchToMain(DispatchQueue::Task task) { Runtime::current().mainQueue().async(std::move(task)); }

}  // namespace kit
