// The audio reader session end to end: the command set, the link's transmitters, the
// kit's output and input queues, the virtual jack and the simulated reader, the
// receivers and the reply parser, on the virtual clock. Each scenario runs on the
// 4000 bit/s link and on the FSK link with 1000 bit/s replies.
#include "reader/audio/AudioReaderContext.h"

#include "../ReaderFakes.h"
#include "kit/core/Runtime.h"
#include "kit/media/AudioSession.h"
#include "reader/HexText.h"
#include "reader/ReaderResult.h"
#include "sim/reader/AudioCardReader.h"
#include "sim/reader/ReaderModem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <functional>
#include <optional>

using namespace std::chrono_literals;

namespace reader {
namespace {

using testing::RecordingListener;
using Calls = std::vector<std::string>;

struct Link {
  const char* name;
  sim::ReaderLink link;
  int mode;    // communication mode
  int volume;  // as the adapter of the mode sets it
};

const Link kFourK{"4000 bit/s, mode 2", sim::ReaderLink::FourK, 2, 95};
const Link kFourKModeOne{"4000 bit/s, mode 1", sim::ReaderLink::FourK, 1, 95};
const Link kFsk{"FSK, 1000 bit/s replies, mode 0", sim::ReaderLink::Fsk, 0, 75};

// A phone with the session open as an adapter opens it, and the simulated reader on
// its jack.
struct Phone {
  explicit Phone(const Link& l) : link(l), reader(std::make_shared<sim::AudioCardReader>(l.link)) {
    audio->jack().setInputLine({.gain = 0.6, .leadingSilence = 5ms});
    audio->jack().plug(kit::JackAccessory::HeadsetWithMicrophone, reader);
    session.setEventListener(&listener);
    session.setCommmunicatinMode(link.mode);
    session.setVloumn(link.volume);
    session.open();
    EXPECT_EQ(listener.calls, Calls{"onDevicePlugged"});
    listener.calls.clear();
  }

  // One exchange as the adapters run it.
  int exchange(const std::function<int(CommandSet&)>& command) {
    session.StopRec();
    int sent = command(session.commands());
    session.StartRec();
    return sent;
  }

  Link link;
  kit::Runtime runtime;
  std::shared_ptr<kit::AudioSession> audio = kit::AudioSession::create();
  std::shared_ptr<sim::AudioCardReader> reader;
  RecordingListener listener;
  AudioReaderContext context{audio};
  vcom& session = context.getInstance();
};

int getKsn(CommandSet& c) { return c.Request_GetKsn(); }
int getVt(CommandSet& c) { return c.Request_VT(); }

// Eight bytes of KSN and ten of hardware serial number, or (read by a reader in
// mode 1 or 2) an eleven-byte KSN and the seven-byte version "V2.1.07".
const std::vector<std::uint8_t> kKsnData = testing::hexBytes("0102030405060708 aabbcc 56322e312e3037");
const std::string kIdentified11 = "0102030405060708aabbcc";

Calls ksnReports(const Link& link) {
  if (link.mode == 0) return {"dataArrive record 0"};
  return {"onGetKsnCompleted " + kIdentified11, "onGetKsnAndVersionCompleted " + kIdentified11 + " V2.1.07"};
}

TEST(Vcom, GetKsnIsAnsweredParsedAndReported) {
  for (const Link& link : {kFourK, kFsk}) {
    SCOPED_TRACE(link.name);
    Phone phone(link);
    phone.reader->answer(0x02, 0x00, {{.status = 0x00, .data = kKsnData}});
    ASSERT_EQ(phone.exchange(getKsn), 0);
    phone.runtime.advance(2s);

    ASSERT_EQ(phone.reader->commands().size(), 1u);
    EXPECT_EQ(phone.reader->commands()[0].record.main, 0x02);
    EXPECT_EQ(phone.listener.calls, ksnReports(link));
    // The reply ends the exchange: recording stops and its time-out never comes.
    EXPECT_FALSE(phone.session.recorder().isRunning());
    phone.runtime.advance(10s);
    EXPECT_EQ(phone.listener.calls, ksnReports(link));

    auto frame = phone.reader->sent().at(0).frame;
    auto kept = phone.session.retdata();
    ASSERT_GE(kept.size(), frame.size());
    EXPECT_TRUE(std::equal(frame.begin(), frame.end(), kept.begin()));
    // Its text is as long as the 1000 bit/s receiver's last frame: none after a KSN
    // request answered at 4000 bit/s.
    EXPECT_EQ(phone.session.GetKsnRetData(), link.link == sim::ReaderLink::Fsk ? hexLower(frame) : "");
    if (link.mode == 0) {
      const ResultRecord& r = phone.listener.records.at(0);
      EXPECT_EQ(hexLower(Bytes(r.ksn).first(size_t(r.ksnLen))), "0102030405060708");
      EXPECT_EQ(hexLower(Bytes(r.hardSerialNo).first(size_t(r.hardSerialNoLen))), "aabbcc56322e312e3037");
    }
  }
}

// The helpers over the last reply: the extended KSN's two fields, its text, and its
// head cleared. An interruption is recorded and changes nothing on the link.
TEST(Vcom, ReturnedDataHelpersAndInterruptions) {
  Phone phone(kFourK);
  std::array<std::uint8_t, 8> ksn{};
  std::array<std::uint8_t, 10> hardNo{};
  EXPECT_FALSE(phone.session.GetExtKsnRetData(ksn, hardNo));  // no reply yet
  phone.audio->beginInterruption();
  phone.runtime.drain();
  EXPECT_TRUE(phone.session.interruptionBegan());
  phone.reader->answer(0x02, 0x00, {{.status = 0x00, .data = kKsnData}});
  ASSERT_EQ(phone.exchange(getKsn), 0);
  phone.runtime.advance(2s);
  ASSERT_EQ(phone.listener.calls, ksnReports(kFourK));

  ASSERT_TRUE(phone.session.GetExtKsnRetData(ksn, hardNo));
  EXPECT_EQ(hexLower(ksn), "0102030405060708");
  EXPECT_EQ(hexLower(hardNo), "aabbcc56322e312e3037");
  EXPECT_EQ(phone.session.GetKsnRetData(), "");  // no 1000 bit/s frame since the KSN request
  auto cleared = phone.session.SetNullToRetData();
  ASSERT_GE(cleared.size(), 25u);
  EXPECT_TRUE(std::all_of(cleared.begin(), cleared.begin() + 25, [](std::uint8_t b) { return b == 0; }));
  EXPECT_EQ(cleared, phone.session.retdata());
}

TEST(Vcom, SilentReaderTimesOutOnTheCommandsOwnTime) {
  struct Case {
    Link link;
    std::function<int(CommandSet&)> command;
    kit::Duration timeout;
    Calls reports;
  } cases[] = {
      {kFourK, getKsn, 3s, {"onError -3 命令获取失败"}},
      {kFsk, getKsn, 3s, {"onError -3 命令获取失败"}},
      {kFourK, getVt, 4s, {"onTimeout"}},
      {kFourKModeOne, getVt, 4s, {"dataArrive none -3"}},
      {kFsk, getVt, 4s, {"dataArrive none -3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link.name);
    Phone phone(c.link);
    phone.reader->misbehave(sim::ReplyFault::NoAnswer);
    ASSERT_EQ(phone.exchange(c.command), 0);
    phone.runtime.advance(c.timeout - 1ms);
    EXPECT_EQ(phone.reader->commands().size(), 1u);
    EXPECT_EQ(phone.listener.calls, Calls{});
    phone.runtime.advance(1ms);
    EXPECT_EQ(phone.listener.calls, c.reports);
    phone.runtime.advance(10s);
    EXPECT_EQ(phone.listener.calls, c.reports);
  }
}

TEST(Vcom, ReaderPulledOutMidCommandIsReported) {
  for (const Link& link : {kFourK, kFsk}) {
    SCOPED_TRACE(link.name);
    Phone phone(link);
    phone.reader->answer(0x02, 0x00, {{.status = 0x00, .data = kKsnData, .delay = 1s}});
    ASSERT_EQ(phone.exchange(getKsn), 0);
    phone.runtime.advance(100ms);
    phone.audio->jack().unplug();
    phone.runtime.advance(5s);
    EXPECT_EQ(phone.listener.calls, (Calls{"onDeviceUnPlugged", "onError -3 命令获取失败"}));
    EXPECT_FALSE(phone.session.micIn());
    EXPECT_EQ(phone.session.hasHeadset(), 0);

    // Without a reader nothing is sent.
    phone.listener.calls.clear();
    EXPECT_EQ(phone.exchange(getKsn), -1);
    Calls refused = {"onError -2 耳机未插入", "onError -2 耳机未插入"};
    if (link.mode != 2) refused.insert(refused.begin(), "dataArrive none -2");
    EXPECT_EQ(phone.listener.calls, refused);

    phone.listener.calls.clear();
    phone.audio->jack().plug(kit::JackAccessory::HeadsetWithMicrophone, phone.reader);
    phone.runtime.drain();
    EXPECT_EQ(phone.listener.calls, Calls{"onDevicePlugged"});
    EXPECT_TRUE(phone.session.micIn());
    EXPECT_EQ(phone.session.hasHeadset(), 1);
  }
}

// A reply frame whose check byte is right but whose data length claims five bytes
// where two follow, played into the phone's input as the reader would send it.
kit::PcmClip lyingReply(const Link& link) {
  std::vector<std::uint8_t> frame = testing::hexBytes("6d 0008 00 0200 00 0005 6162");
  std::uint8_t check = 0;
  for (auto b : frame) check ^= b;
  frame.push_back(check);
  const bool fourK = link.link == sim::ReaderLink::FourK;
  kit::PcmClip clip;
  clip.sampleRate = fourK ? 32000 : 8000;
  clip.samples = sim::squareWave({}, frame, clip.sampleRate, fourK ? sim::kFourKTones : sim::kThousandTones,
                                 {.leadingSilence = 300ms, .level = 20000});
  return clip;
}

TEST(Vcom, DamagedRepliesAndStatusSequences) {
  struct Case {
    const char* name;
    Link link;
    std::function<void(Phone&)> script;
    std::function<int(CommandSet&)> command;
    Calls reports;
    std::function<void(const Phone&)> check = {};
  };
  auto reply = [](sim::ReaderReply r) {
    return [r](Phone& p) { p.reader->answer(0x02, 0x00, {r}); };
  };
  const Calls ksnFailed = {"onError -3 命令获取失败"};
  auto statusOnly = [](const Phone& p) { EXPECT_EQ(p.listener.records.at(0).status, 0x0A); };
  // Waits for the card (80), then answers with the card number and tracks (00) later
  // than the command's own time-out: the first reply has stopped it.
  auto waitThenAnswer = [](Phone& p) {
    p.reader->answer(0x02, 0x93, {{.status = 0x80}, {.status = 0x00, .data = testing::hexBytes("08 03112233 024455"), .delay = 3s}});
  };
  auto controlOperation = [](CommandSet& c) {
    return c.Request_ExtCtrlConOper(3, 1, 1, 1, 0, {}, {}, {}, 2);
  };
  auto cardRead = [](const Phone& p) {
    const ResultRecord& r = p.listener.records.at(0);
    EXPECT_EQ(hexLower(Bytes(r.cardno).first(size_t(r.cardnoLen))), "112233");
    EXPECT_EQ(hexLower(Bytes(r.trackPlaintext).first(size_t(r.trackPlaintextLen))), "4455");
  };
  auto malformed = [](const Phone& p) { EXPECT_EQ(p.listener.records.at(0).rawLen, 12); };
  auto inject = [](Phone& p) {
    p.reader->misbehave(sim::ReplyFault::NoAnswer);
    p.audio->jack().playIntoInput(lyingReply(p.link));
  };

  const Case cases[] = {
      {"bad check byte", kFourK, reply({.data = kKsnData, .fault = sim::ReplyFault::BadCheckByte}), getKsn, ksnFailed},
      {"bad check byte", kFsk, reply({.data = kKsnData, .fault = sim::ReplyFault::BadCheckByte}), getKsn, ksnFailed},
      // Both receivers get past the noise: the 4000 bit/s one starts afresh at the
      // preamble, the 1000 bit/s one loses the noise's first bits while it settles on
      // the burst, so the 'm' among them is never read as a mark.
      {"noise before the frame", kFourK, reply({.data = kKsnData, .fault = sim::ReplyFault::NoiseBeforeFrame}),
       getKsn, ksnReports(kFourK)},
      {"noise before the frame", kFsk, reply({.data = kKsnData, .fault = sim::ReplyFault::NoiseBeforeFrame}), getKsn,
       ksnReports(kFsk)},
      {"reader's own time-out", kFourK, reply({.status = 0x01}), getKsn, {"onTimeout"}},
      {"reader's own time-out", kFsk, reply({.status = 0x01}), getKsn, {"onTimeout"}},
      {"status 0A", kFourK, reply({.status = 0x0A}), getKsn, {"dataArrive record 0"}, statusOnly},
      {"status 0A", kFsk, reply({.status = 0x0A}), getKsn, {"dataArrive record 0"}, statusOnly},
      {"80 then 00", kFourK, waitThenAnswer, controlOperation, {"onWaitingForCardSwipe", "dataArrive record 0"},
       cardRead},
      {"80 then 00", kFsk, waitThenAnswer, controlOperation, {"onWaitingForCardSwipe", "dataArrive record 0"},
       cardRead},
      {"checked frame with a lying length", kFourK, inject, getKsn, {"dataArrive record -1"}, malformed},
      {"checked frame with a lying length", kFsk, inject, getKsn, {"dataArrive record -1"}, malformed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ", " + c.link.name);
    Phone phone(c.link);
    c.script(phone);
    ASSERT_EQ(phone.exchange(c.command), 0);
    phone.runtime.advance(12s);
    EXPECT_EQ(phone.reader->commands().size(), 1u);
    EXPECT_EQ(phone.listener.calls, c.reports);
    if (c.check) c.check(phone);
  }
}

}  // namespace
}  // namespace reader
