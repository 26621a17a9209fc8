#include "kit/device/DeviceServices.h"

#include "kit/core/Defaults.h"
#include "kit/core/Runtime.h"

#include "tests/kit/core/TempFolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace kit {
namespace {

TEST(DeviceServices, OneAtATimeReachableAsCurrentListingWhatWaits) {
  Runtime runtime;
  EXPECT_FALSE(DeviceServices::exists());
  {
    DeviceServices device;
    ASSERT_TRUE(DeviceServices::exists());
    EXPECT_EQ(&DeviceServices::current(), &device);
    EXPECT_TRUE(device.pending().empty());

    device.microphone().request([](bool) {});
    device.imagePicker().present({.source = ImageSource::Camera, .editing = true}, {});
    device.mailComposer().present({.subject = "意见反馈", .to = {"a@example.com"}}, {});
    auto pending = device.pending();
    // The indices below rely on the order microphone, picker, mail. It is also the order of the
    // calls above, so this test does not tell apart listing by service and listing by time.
    ASSERT_EQ(pending.size(), 3u);
    EXPECT_EQ(pending[0].kind, PresentationKind::MicrophonePermission);
    EXPECT_EQ(pending[1].kind, PresentationKind::ImagePicker);
    // No lens was named in the options, so "rear" here shows the default.
    EXPECT_EQ(pending[1].summary, "camera (rear), editing");
    EXPECT_EQ(pending[2].summary, "mail to a@example.com: \"意见反馈\"");
  }
  EXPECT_FALSE(DeviceServices::exists());
}

TEST(MicrophonePermission, OneQuestionAnswersEveryRequestAtTheNextTurn) {
  Runtime runtime;
  MicrophonePermission mic;
  std::vector<bool> replies;
  auto reply = [&](bool granted) { replies.push_back(granted); };
  mic.request(reply);
  mic.request(reply);
  // The second request joins the question already open, and one answer then replies to both.
  EXPECT_EQ(mic.pending().size(), 1u);
  ASSERT_TRUE(mic.answer(true));
  EXPECT_EQ(mic.permission(), RecordPermission::Granted);
  // The permission changes inside answer(), but the replies wait for the drain. Code that runs
  // between the two sees the new permission before any callback has run.
  EXPECT_TRUE(replies.empty());
  runtime.drain();
  EXPECT_EQ(replies, (std::vector<bool>{true, true}));

  mic.setPermission(RecordPermission::Denied);
  mic.request(reply);  // decided before: no question, the answer still comes later
  EXPECT_FALSE(mic.isAsking());
  // With no question open, answer() returns false and leaves the denial in place, as the false
  // reply below confirms.
  EXPECT_FALSE(mic.answer(true));
  EXPECT_EQ(replies.size(), 2u);
  runtime.drain();
  EXPECT_EQ(replies.back(), false);
}

TEST(PhotoAlbum, SavesOrReportsWhyNotAtTheNextTurn) {
  Runtime runtime;
  PhotoAlbum album;
  std::vector<std::optional<PhotoAlbumError>> heard;
  auto listen = [&](std::optional<PhotoAlbumError> e) { heard.push_back(e); };
  Image code = Image::solid({10, 10}, Color::black());
  album.save(code, listen);
  album.save(Image{}, listen);
  // Set after two saves are queued but before the drain. The first save still reports success, so
  // each outcome is fixed when save() is called and only its delivery is put off.
  album.setFailure(PhotoAlbumError::Denied);
  album.save(code, listen);
  EXPECT_TRUE(heard.empty());
  runtime.drain();
  EXPECT_EQ(heard, (std::vector<std::optional<PhotoAlbumError>>{std::nullopt, PhotoAlbumError::WriteFailed,
                                                                 PhotoAlbumError::Denied}));
  ASSERT_EQ(album.saved().size(), 1u);
  EXPECT_EQ(album.saved()[0], code);
}

TEST(Torch, ChangesOnlyWithATorch) {
  Torch torch;
  ASSERT_TRUE(torch.setMode(TorchMode::On));
  EXPECT_EQ(torch.mode(), TorchMode::On);
  torch.setHasTorch(false);
  // Taking the torch away also switches it off, so no mode of On outlives the hardware.
  EXPECT_EQ(torch.mode(), TorchMode::Off);
  EXPECT_FALSE(torch.setMode(TorchMode::On));
  EXPECT_EQ(torch.mode(), TorchMode::Off);
}

TEST(UrlOpener, OpensKnownSchemesAndRecordsEveryAttempt) {
  UrlOpener opener;
  struct Case {
    const char* url;
    bool openable;
  };
  // Schemes match in either case and must begin with a letter, so "1tel:" fails, as does text
  // without a colon. A space or line break anywhere in the address refuses it even under a known
  // scheme.
  const Case cases[] = {{"tel:95500", true},         {"TEL:4008-123-456", true}, {"https://example.com/a?b=1", true},
                        {"mailto:a@example.com", true}, {"weixin://app", false},   {"tel:138 0000 0000", false},
                        {"95500", false},             {"", false},               {"1tel:95500", false},
                        {"tel:\n95500", false}};
  for (const auto& c : cases) EXPECT_EQ(opener.canOpenUrl(c.url), c.openable) << c.url;

  EXPECT_TRUE(opener.openUrl("tel:95500"));
  EXPECT_FALSE(opener.openUrl("weixin://app"));
  // Added in capitals and matched by a lower-case address below, so the case of an added scheme
  // does not matter either.
  opener.addScheme("WEIXIN");
  EXPECT_TRUE(opener.openUrl("weixin://app"));
  EXPECT_TRUE(opener.openUrl("TEL:4008-123-456"));
  // Four openUrl calls give four entries, refusals included and with the address spelled as given.
  // The ten canOpenUrl queries above leave no trace.
  EXPECT_EQ(opener.openings(), (std::vector<UrlOpening>{
                                   {"tel:95500", true}, {"weixin://app", false}, {"weixin://app", true},
                                   {"TEL:4008-123-456", true}}));
  // Holds the part after the colon of opened telephone addresses, with its dashes kept and whether
  // the scheme was written "tel" or "TEL".
  EXPECT_EQ(opener.dialled(), (std::vector<std::string>{"95500", "4008-123-456"}));
  // Replaces the whole list instead of adding to it, so "tel" is no longer known.
  opener.setSchemes({"https"});
  EXPECT_FALSE(opener.canOpenUrl("tel:95500"));
}

// A share that goes to another application (a chat app) ends there: what the person
// does in it comes back, after the sheet's own completion, as the address that
// application opens this one with; an activity done here, or a cancel, brings nothing.
TEST(UrlOpener, AChatAppAnswersAShareByOpeningTheApplication) {
  Runtime runtime;
  DeviceServices device;
  std::vector<std::string> heard;
  device.urlOpener().onOpenUrl = [&](std::string_view url) {
    heard.push_back("opened with " + std::string(url));
    return url.starts_with("chat://");
  };
  auto answer = [](int code) { return "chat://resp?errCode=" + std::to_string(code); };
  // The chat activity has a fourth member that turns an answer code into a reply address. The
  // local one has none, so choosing it opens nothing afterwards.
  ShareRequest request{{ShareItem::ofText("红包")}, {{"chat.session", "会话", {}, answer}, {"local", "本地", {}}}, {}};
  auto listen = [&](ShareResult r) { heard.push_back("sheet " + r.activity); };
  struct Case {
    const char* kind;
    std::optional<std::string_view> word;  // none: cancelled on the sheet itself
    std::vector<std::string> expected;
  };
  // The words map to codes 0, -2 and -3. A word has to be known even for "local", where its code
  // then goes unused.
  const Case cases[] = {
      {"chat.session", "sent", {"sheet chat.session", "opened with chat://resp?errCode=0"}},
      {"chat.session", "cancelled", {"sheet chat.session", "opened with chat://resp?errCode=-2"}},
      {"chat.session", "failed", {"sheet chat.session", "opened with chat://resp?errCode=-3"}},
      {"local", "cancelled", {"sheet local"}},
      {"", std::nullopt, {"sheet "}},
  };
  for (const Case& c : cases) {
    heard.clear();
    device.shareSheet().present(request, listen);
    if (c.word) {
      std::optional<int> code = shareAnswerCode(*c.word);
      ASSERT_TRUE(code) << *c.word;
      // Completed is true even for "cancelled" and "failed": the sheet did hand the share over,
      // and what happened in the chat app travels in the code alone.
      ASSERT_TRUE(device.shareSheet().choose(c.kind, true, *code));
    } else {
      ASSERT_TRUE(device.shareSheet().cancel());
    }
    EXPECT_TRUE(heard.empty());
    runtime.drain();
    EXPECT_EQ(heard, c.expected) << c.kind << " " << c.word.value_or("cancel");
  }
  EXPECT_FALSE(shareAnswerCode("later"));
  // The three chat cases each add one entry; the local activity and the cancelled sheet add none.
  // Index 1 is therefore the "cancelled" case with code -2.
  ASSERT_EQ(device.urlOpener().received().size(), 3u);
  EXPECT_EQ(device.urlOpener().received()[1], (UrlOpening{"chat://resp?errCode=-2", true}));

  // An address the application does not take, or no entry at all, is recorded as not taken.
  EXPECT_FALSE(device.urlOpener().openApplication("other://x"));
  device.urlOpener().onOpenUrl = nullptr;
  EXPECT_FALSE(device.urlOpener().openApplication("chat://resp?errCode=0"));
  EXPECT_EQ(device.urlOpener().received().back(), (UrlOpening{"chat://resp?errCode=0", false}));
}

TEST(Analytics, RecordsTheStartAndPageViewsOnTheClock) {
  Runtime runtime;
  Analytics analytics;
  TimePoint t0 = runtime.now();
  analytics.start("0123456789abcdef01234567", 1, "Web");
  analytics.beginPage("首页");
  runtime.advance(3s);
  analytics.endPage("首页");
  analytics.event("share", "settings");
  EXPECT_EQ(analytics.started(), (AnalyticsStart{"0123456789abcdef01234567", 1, "Web"}));
  using Kind = AnalyticsEntry::Kind;
  // Entries take the time of their own call: the page begins at t0, while its end and the event
  // both fall after the 3 s advance.
  EXPECT_EQ(analytics.entries(), (std::vector<AnalyticsEntry>{{Kind::PageBegin, "首页", "", t0},
                                                              {Kind::PageEnd, "首页", "", t0 + 3s},
                                                              {Kind::Event, "share", "settings", t0 + 3s}}));
}

TEST(DeviceInfo, TheVendorIdentifierIsMadeOnceAndKeptForTheInstallation) {
  testing::TempFolder folder;
  std::string first;
  {
    Runtime runtime({.root = folder.path(), .seed = 1});
    DeviceInfo info;
    ASSERT_TRUE(info.vendorIdentifier());
    first = *info.vendorIdentifier();
    EXPECT_TRUE(isUuidText(first)) << first;
    // A UUID text has 8 digits, a dash, 4 digits and a dash before its third group, so index 14 is
    // the version digit, and 4 marks a random one.
    EXPECT_EQ(first[14], '4');
    EXPECT_EQ(*info.vendorIdentifier(), first);
    // Withholding the identifier does not erase it, since the next launch below finds the same
    // value again.
    info.setVendorIdentifierOffered(false);
    EXPECT_FALSE(info.vendorIdentifier());
  }
  {
    // The root folder is the same but the seed differs, so an equal identifier must have come from
    // storage and not from drawing the same numbers twice.
    Runtime runtime({.root = folder.path(), .seed = 2});  // another launch draws other numbers
    DeviceInfo info;
    EXPECT_EQ(info.vendorIdentifier(), first);
    // Stored text that is not a UUID is not handed out; a new identifier is made in its place.
    runtime.defaults().setString(DeviceInfo::kVendorIdentifierKey, "garbage");
    auto fresh = info.vendorIdentifier();
    ASSERT_TRUE(fresh);
    EXPECT_NE(*fresh, first);
    EXPECT_TRUE(isUuidText(*fresh));
  }
}

TEST(DeviceInfo, BundleIdentifierAndInterfaceAddresses) {
  testing::TempFolder folder;
  folder.write("res/Info.plist",
               "<plist><dict><key>CFBundleIdentifier</key><string>com.example.wallet</string></dict></plist>");
  Runtime runtime({.resources = folder / "res"});
  DeviceInfo info;
  EXPECT_EQ(info.bundleIdentifier(), "com.example.wallet");
  info.setBundleIdentifier("com.example.wallet.internal");
  EXPECT_EQ(info.bundleIdentifier(), "com.example.wallet.internal");
  // Clearing the override brings back the value from Info.plist, which the override had hidden but
  // not changed.
  info.setBundleIdentifier(std::nullopt);
  EXPECT_EQ(info.bundleIdentifier(), "com.example.wallet");

  EXPECT_EQ(info.interfaceAddresses().back(), (InterfaceAddress{"en0", "192.168.1.8"}));
  // In turn: a part above 255, three parts only, no interface name, an IPv6 address, and a valid
  // address followed by a null byte. The explicit length of 13 (8 + 1 + 4) keeps that null and the
  // junk in the string.
  const std::vector<InterfaceAddress> refused[] = {
      {{"en0", "10.0.0.256"}}, {{"en0", "10.0.0"}}, {{"", "10.0.0.1"}}, {{"en1", "fe80::1"}},
      {{"en0", std::string("10.0.0.1\0junk", 13)}}};
  for (const auto& list : refused) EXPECT_FALSE(info.setInterfaceAddresses(list)) << list[0].ipv4;
  // A refused list changes nothing, so the address from before is still there.
  EXPECT_EQ(info.interfaceAddresses().back(), (InterfaceAddress{"en0", "192.168.1.8"}));
  ASSERT_TRUE(info.setInterfaceAddresses({{"pdp_ip0", "10.20.30.40"}, {"en1", "172.16.0.9"}}));
  EXPECT_EQ(info.interfaceAddresses().size(), 2u);
}

TEST(BackgroundTasks, AnExpiryHandlerThatEndsItsTaskPreventsAnOverrun) {
  Runtime runtime;
  BackgroundTasks tasks;
  tasks.setLimit(60s);
  EXPECT_EQ(tasks.remaining(), Duration::max());
  BackgroundTaskId ended = tasks.begin();
  // Declared ahead of begin() because the handler captures it by reference. The handler runs much
  // later, by which time the variable holds the real id.
  BackgroundTaskId careful = 0;
  careful = tasks.begin([&] { EXPECT_TRUE(tasks.end(careful)); });
  runtime.advance(20s);
  BackgroundTaskId careless = tasks.begin();
  // The limit counts from each task's own start, and the shortest time left is reported: tasks
  // begun at 0 s have 60 - 20 = 40 s, the one just begun has 60.
  EXPECT_EQ(tasks.remaining(), 40s);
  EXPECT_TRUE(tasks.end(ended));
  EXPECT_FALSE(tasks.end(ended));
  EXPECT_FALSE(tasks.end(999));

  runtime.advance(40s);  // the careful task runs out and ends itself
  EXPECT_EQ(tasks.openCount(), 1u);
  EXPECT_TRUE(tasks.overrun().empty());
  // At 60 s just the careless task is open. It began at 20 s and so runs out at 80 s.
  EXPECT_EQ(tasks.remaining(), 20s);
  runtime.advance(20s);  // the careless one overruns
  // Begun without a handler, the task is recorded as overrun and closed for the application, which
  // is why ending it afterwards fails.
  EXPECT_EQ(tasks.overrun(), std::vector<BackgroundTaskId>{careless});
  EXPECT_EQ(tasks.openCount(), 0u);
  EXPECT_FALSE(tasks.end(careless));
}

TEST(ApplicationFlags, KeepWhatTheApplicationSets) {
  ApplicationFlags flags;
  EXPECT_TRUE(flags.keyboardToolbarEnabled());
  flags.setKeyboardToolbarEnabled(false);
  flags.setNetworkActivityVisible(true);
  flags.setBadgeNumber(-3);
  EXPECT_FALSE(flags.keyboardToolbarEnabled());
  EXPECT_TRUE(flags.networkActivityVisible());
  // The -3 set above is raised to 0, as a badge cannot be negative.
  EXPECT_EQ(flags.badgeNumber(), 0);
}

}  // namespace
}  // namespace kit
