#include "kit/core/Runtime.h"

#include "kit/core/Bundle.h"
#include "kit/core/Config.h"
#include "kit/core/Defaults.h"
#include "kit/core/Directories.h"
#include "kit/core/Log.h"
#include "kit/core/NotificationCenter.h"
#include "kit/core/Random.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace kit {

namespace {
std::atomic<Runtime*> gCurrent{nullptr};

// A new, empty folder of our own under the system's temporary folder.
std::filesystem::path makeTemporaryRoot() {
  std::error_code ec;
  std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  if (ec) base = "/tmp";
  std::string pattern = (base / "tarnwel-XXXXXX").string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!::mkdtemp(name.data())) {
    logError("runtime", "cannot create a folder under " + base.string() + ": " + std::strerror(errno));
    return {};
  }
  return name.data();
}
}  // namespace

Runtime::Runtime(RuntimeOptions options)
    : loop_(options.mode, options.start, options.realStart),
      global_(std::make_shared<WorkQueue>("global", loop_, options.concurrentWorkers)) {
  Runtime* expected = nullptr;
  if (!gCurrent.compare_exchange_strong(expected, this)) {
    std::fprintf(stderr, "kit: a second Runtime was created while one exists\n");
    std::abort();
  }
  queues_.push_back(global_);

  // What the application writes is the person's own data: every file and folder it
  // creates (stores, user defaults, property lists, pictures, logs) is for its owner
  // only, 0600 and 0700, whichever call creates it.
  ::umask(S_IRWXG | S_IRWXO);

  std::filesystem::path root = options.root;
  if (root.empty()) root = temporaryRoot_ = makeTemporaryRoot();
  directories_ = std::make_unique<Directories>(root);
  defaults_ = std::make_unique<Defaults>(directories_->library() / "Preferences" / "defaults.json");
  notifications_ = std::make_unique<NotificationCenter>();
  bundle_ = std::make_unique<Bundle>(options.resources);
  if (options.seed) {
    random_ = std::make_unique<Random>(*options.seed);
  } else if (options.mode == RunLoop::Mode::Virtual) {
    random_ = std::make_unique<Random>(0);
  } else {
    random_ = std::make_unique<Random>();
  }
  config_ = std::make_unique<Config>(options.configFile.empty() ? Config::parse({})
                                                                : Config::load(options.configFile));
}

Runtime::~Runtime() {
  std::vector<std::shared_ptr<WorkQueue>> live;
  {
    std::lock_guard lock(queuesMutex_);
    for (auto& q : queues_)
      if (auto s = q.lock()) live.push_back(s);
  }
  for (auto& q : live) q->shutdown();
  // Queued work has stopped, so nothing writes the defaults after this last flush.
  defaults_.reset();
  if (!temporaryRoot_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(temporaryRoot_, ec);
  }
  gCurrent.store(nullptr);
}

Runtime& Runtime::current() {
  Runtime* r = gCurrent.load();
  if (!r) {
    std::fprintf(stderr, "kit: no Runtime exists\n");
    std::abort();
  }
  return *r;
}

bool Runtime::exists() { return gCurrent.load() != nullptr; }

std::shared_ptr<DispatchQueue> Runtime::serialQueue(std::string label) {
  auto q = std::make_shared<WorkQueue>(std::move(label), loop_, 1);
  std::lock_guard lock(queuesMutex_);
  std::erase_if(queues_, [](auto& w) { return w.expired(); });
  queues_.push_back(q);
  return q;
}

void Runtime::drain() {
  for (;;) {
    size_t ran = main_.drain();
    std::vector<std::shared_ptr<WorkQueue>> live;
    {
      std::lock_guard lock(queuesMutex_);
      for (auto& q : queues_)
        if (auto s = q.lock()) live.push_back(s);
    }
    // On the real clock a queue's drain serves the main queue while it waits, so a worker
    // that syncs to main meanwhile is not left waiting for this thread.
    for (auto& q : live) ran += q->drain();
    ran += main_.drain();
    // Looked at last: work handed to a queue drained earlier in this turn counts.
    if (ran == 0 && std::all_of(live.begin(), live.end(), [](auto& q) { return q->idle(); })) return;
  }
}

void Runtime::advance(Duration d) {
  drain();
  TimePoint target = loop_.now() + d;
  while (auto next = loop_.nextTimer()) {
    if (target < *next) break;
    loop_.advanceTo(*next);
    drain();
  }
  loop_.advanceTo(target);
  drain();
}

}  // namespace kit
