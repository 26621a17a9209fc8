/*
 * Checks the services a Runtime owns, such as folders, defaults, bundle, config, random numbers
 * and notifications, and how its options reach them. Most tests build a runtime in an inner block,
 * let it end there, and then look at what is left on disk or what a second runtime sees. The last
 * test uses a WorkQueue directly, on a run loop in real mode.
 */
#include "kit/core/Bundle.h"
#include "kit/core/Config.h"
#include "kit/core/Defaults.h"
#include "kit/core/Directories.h"
#include "kit/core/NotificationCenter.h"
#include "kit/core/Random.h"
#include "kit/core/Runtime.h"

#include "tests/kit/core/TempFolder.h"

#include <gtest/gtest.h>

#include <future>

namespace kit {
namespace {

namespace fs = std::filesystem;

TEST(RuntimeServices, AFreshRuntimeWorksInAFolderOfItsOwnAndRemovesIt) {
  // Declared outside the block so that the folder can still be looked for once the runtime that
  // made it has gone.
  fs::path root;
  {
    Runtime runtime;
    root = runtime.directories().root();
    ASSERT_FALSE(root.empty());
    EXPECT_TRUE(fs::is_directory(root));
    EXPECT_EQ(runtime.defaults().file(), root / "Library/Preferences/defaults.json");
    EXPECT_TRUE(fs::is_directory(runtime.directories().caches()));
    EXPECT_TRUE(fs::is_directory(runtime.directories().documents()));
    EXPECT_TRUE(fs::is_directory(runtime.directories().temporary()));
    runtime.defaults().setInteger("DEVICE_TYPE_KEY", 7);
    // No resources folder was given, so a lookup in the bundle finds nothing.
    EXPECT_EQ(runtime.bundle().path("Info.plist"), std::nullopt);
  }
  EXPECT_FALSE(fs::exists(root));
  Runtime next;
  EXPECT_NE(next.directories().root(), root);
  EXPECT_FALSE(next.defaults().has("DEVICE_TYPE_KEY"));  // nothing survives from one test to the next
}

TEST(RuntimeServices, DefaultsUnderAGivenRootSurviveTheRuntime) {
  testing::TempFolder folder;
  {
    Runtime runtime({.root = folder.path()});
    // The value must be in the file by the time this runtime ends, because the second one can get
    // it only from the folder.
    runtime.defaults().setString("kTWLCurrentPsamID", "P0001");
  }
  EXPECT_TRUE(fs::exists(folder / "Library/Preferences/defaults.json"));
  Runtime again({.root = folder.path()});
  EXPECT_EQ(again.defaults().string("kTWLCurrentPsamID"), "P0001");
}

TEST(RuntimeServices, OptionsReachTheServices) {
  testing::TempFolder folder;
  folder.write("res/Info.plist", "<plist><dict><key>CFBundleShortVersionString</key><string>1.0</string></dict></plist>");
  auto conf = folder.write("tarnwel.conf", "payment.host = 127.0.0.1\n");
  std::vector<int64_t> first;
  {
    Runtime runtime({.resources = folder / "res", .seed = 99, .configFile = conf});
    EXPECT_EQ(runtime.bundle().version(), "1.0");
    EXPECT_EQ(runtime.config().string("payment.host"), "127.0.0.1");
    for (int i = 0; i < 5; ++i) first.push_back(runtime.random().uniform(0, 1 << 30));
    int heard = 0;
    runtime.notifications().addObserver("ping", nullptr, [&](const Notification&) { ++heard; });
    // The count is checked straight after the post, so delivery has to happen within the call.
    runtime.notifications().post("ping");
    EXPECT_EQ(heard, 1);
  }
  // Only the seed is the same as before. Equal draws show that the other options, and the use of
  // other services, do not shift the random sequence.
  Runtime runtime({.seed = 99});
  std::vector<int64_t> second;
  for (int i = 0; i < 5; ++i) second.push_back(runtime.random().uniform(0, 1 << 30));
  EXPECT_EQ(first, second);
}

// A queue whose last holder lets go of it inside one of its own tasks (an audio queue
// disposed from its own callback) ends on that worker: the worker cannot wait for itself.
TEST(RuntimeServices, AQueueEndedByItsOwnTaskLetsItsWorkerFinish) {
  RunLoop loop(RunLoop::Mode::Real);
  auto queue = std::make_shared<WorkQueue>("ends itself", loop, 1);
  std::promise<void> ended;
  // Taken before the shared pointer is moved into the task, since queue is empty after the move
  // and can no longer be used for the call.
  WorkQueue* raw = queue.get();
  raw->async([held = std::move(queue), &ended]() mutable {
    // The task now holds the last reference, so this ends the queue on its own worker thread. The
    // closure is still running and reads ended next, so the worker must keep the task alive until
    // it returns.
    held.reset();
    ended.set_value();
  });
  // The time limit turns a worker that waits for itself into a failed check.
  EXPECT_EQ(ended.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

}  // namespace
}  // namespace kit
