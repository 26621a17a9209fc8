/*
 * Checks what an audio session reports when an accessory is plugged or unplugged, the category
 * changes, record permission is asked for or an interruption comes. The fixture gives each test
 * its own runtime and a session whose route listener appends to two shared lists. Callbacks are
 * queued, not run inside the call that causes them, so a test acts, drains the runtime and then
 * reads what arrived. Whether the session is active, by contrast, is checked at once.
 */
#include "kit/core/Runtime.h"
#include "kit/media/AudioSession.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kit {
namespace {

class AudioSessionTest : public ::testing::Test {
protected:
  Runtime runtime;
  // Declared after the runtime because members are built in this order and destroyed in reverse: a
  // runtime is in place when the session is created, and the fixture lets go of the session first.
  std::shared_ptr<AudioSession> audio = AudioSession::create();
  std::vector<RouteChange> changes;
  std::vector<std::string> threads;

  void SetUp() override {
    audio->onRouteChange = [this](const RouteChange& change) {
      changes.push_back(change);
      // With no current queue the label is recorded as empty, which fails the later comparison
      // instead of dereferencing null.
      threads.push_back(DispatchQueue::current() ? DispatchQueue::current()->label() : "");
    };
  }
};

struct RouteCase {
  JackAccessory accessory;
  const char* name;
  bool headsetMicrophone;
  bool headphones;
  const char* firstOutputType;
};

TEST_F(AudioSessionTest, PluggingAndUnpluggingRaiseRouteChangesWithReasons) {
  const RouteCase cases[] = {
      {JackAccessory::HeadsetWithMicrophone, "HeadsetInOut", true, true, "Headphones"},
      {JackAccessory::Headphones, "Headphones", false, true, "Headphones"},
  };
  EXPECT_EQ(audio->currentRoute().name, "Speaker");
  EXPECT_FALSE(audio->currentRoute().hasHeadphones());
  // Each pass ends unplugged, so the next starts from the speaker again. The changes are cleared
  // per accessory, hence the counts 1 and 2, while the thread labels pile up over both passes and
  // are checked at the end.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    changes.clear();
    audio->jack().plug(c.accessory);
    EXPECT_TRUE(changes.empty()) << "reported on the session's queue, not in the caller";
    runtime.drain();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].reason, RouteChangeReason::NewDeviceAvailable);
    EXPECT_EQ(changes[0].previousRoute.name, "Speaker");
    EXPECT_EQ(changes[0].currentRoute, audio->currentRoute());
    auto route = audio->currentRoute();
    EXPECT_EQ(route.name, c.name);
    EXPECT_EQ(route.hasHeadsetMicrophone(), c.headsetMicrophone);
    EXPECT_EQ(route.hasHeadphones(), c.headphones);
    EXPECT_STREQ(toText(route.outputs.at(0).type), c.firstOutputType);

    audio->jack().unplug();
    runtime.drain();
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[1].reason, RouteChangeReason::OldDeviceUnavailable);
    EXPECT_EQ(changes[1].previousRoute.name, c.name);
    EXPECT_EQ(audio->currentRoute().name, "Speaker");
  }
  for (auto& t : threads) EXPECT_EQ(t, "kit.audio.session");
}

TEST_F(AudioSessionTest, SwappingAccessoriesReportsTheOldOneGoneThenTheNewOne) {
  audio->jack().plug(JackAccessory::Headphones);
  audio->jack().plug(JackAccessory::HeadsetWithMicrophone);
  runtime.drain();
  // One for the headphones, then two for the headset, as no unplug came between. Both plugs
  // precede the drain, so each change must carry the routes of its own moment, not those at
  // delivery.
  ASSERT_EQ(changes.size(), 3u);
  EXPECT_EQ(changes[1].reason, RouteChangeReason::OldDeviceUnavailable);
  EXPECT_EQ(changes[1].previousRoute.name, "Headphones");
  EXPECT_EQ(changes[2].reason, RouteChangeReason::NewDeviceAvailable);
  EXPECT_EQ(changes[2].currentRoute.name, "HeadsetInOut");
}

TEST_F(AudioSessionTest, CategoryChangeIsARouteChangeOnlyWhenTheCategoryChanges) {
  EXPECT_TRUE(audio->setCategory(AudioCategory::PlayAndRecord));
  EXPECT_TRUE(audio->setCategory(AudioCategory::PlayAndRecord));
  runtime.drain();
  // Both calls succeed, but the second names the category already set and adds no change.
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].reason, RouteChangeReason::CategoryChange);
  EXPECT_EQ(audio->category(), AudioCategory::PlayAndRecord);
}

TEST_F(AudioSessionTest, ListenerRemovedBeforeAChangeHearsNothing) {
  audio->onRouteChange = nullptr;
  audio->jack().plug(JackAccessory::HeadsetWithMicrophone);
  runtime.drain();
  EXPECT_TRUE(changes.empty());
}

TEST_F(AudioSessionTest, RecordPermissionIsAnsweredLaterOnTheMainQueueAndRemembered) {
  audio->setRecordPermissionAnswer(false);
  std::vector<std::pair<bool, bool>> answers;  // granted, on the main queue
  auto ask = [&] {
    audio->requestRecordPermission([&](bool granted) {
      answers.emplace_back(granted, DispatchQueue::current() == &runtime.mainQueue());
    });
  };
  ask();
  EXPECT_TRUE(answers.empty());
  EXPECT_EQ(audio->recordPermission(), RecordPermission::Undetermined);
  runtime.drain();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0], std::make_pair(false, true));
  EXPECT_EQ(audio->recordPermission(), RecordPermission::Denied);

  // The user is not asked again: a later request gets the first answer.
  audio->setRecordPermissionAnswer(true);
  ask();
  runtime.drain();
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_FALSE(answers[1].first);
}

TEST_F(AudioSessionTest, InterruptionDeactivatesTheSessionUntilItEnds) {
  std::vector<InterruptionPhase> phases;
  audio->onInterruption = [&](InterruptionPhase p) { phases.push_back(p); };
  ASSERT_TRUE(audio->setActive(true));
  audio->beginInterruption();
  EXPECT_FALSE(audio->isActive());
  // Refused while the interruption lasts; the same call succeeds once it has ended.
  EXPECT_FALSE(audio->setActive(true));
  audio->endInterruption();
  EXPECT_TRUE(audio->setActive(true));
  runtime.drain();
  EXPECT_EQ(phases, (std::vector<InterruptionPhase>{InterruptionPhase::Began, InterruptionPhase::Ended}));
}

}  // namespace
}  // namespace kit
