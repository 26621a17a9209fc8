#pragma once
// A partner simulator on loopback with one signed-in member, on a clock the test moves:
// the fixture the funds and strictness tests share. A test restarts the simulator on a
// state file with start(statePath()) to see what survives.
#include "sim/partner/PartnerSimulator.h"
#include "tests/sim/partner/PartnerTestClient.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>

namespace partnertest {

class MemberFixture : public ::testing::Test {
public:
  MemberFixture(int member, int64_t startSeconds, std::string folderName, bool openAllHours = false)
      : member(member), clockSeconds(startSeconds), openAllHours(openAllHours),
        folder(std::filesystem::temp_directory_path() / (std::move(folderName) + "-" + std::to_string(getpid()))) {}

  void SetUp() override { start(); }
  void TearDown() override {
    simulator.reset();
    std::filesystem::remove_all(folder);
  }
  void start(std::string statePath = "") {
    sim::PartnerSimulatorOptions options;
    options.stockCount = 100;
    options.smsCode = kSmsCode;
    options.openAllHours = openAllHours;
    options.statePath = std::move(statePath);
    options.clock = [this] { return std::chrono::system_clock::time_point(std::chrono::seconds(clockSeconds.load())); };
    simulator.reset();
    simulator = std::make_unique<sim::PartnerSimulator>(options);
    ASSERT_TRUE(simulator->start()) << simulator->lastError();
    client = std::make_unique<Client>(simulator->port(), options.salt);
    token = login(member);
  }
  std::string statePath() {
    std::filesystem::create_directories(folder);
    return (folder / "partner.sqlite").string();
  }
  Reply refresh(int memberId, const std::string& hostToken) {
    return client->send("POST", "/refresh/session",
                        json{{"memberId", memberId}, {"token", hostToken}, {"channel", "sdk_vx"}});
  }
  std::string login(int memberId) {
    Reply reply = refresh(memberId, memberToken(memberId));
    EXPECT_TRUE(reply.succeeded()) << reply.body.dump();
    return reply.succeeded() ? reply.response()["token"].get<std::string>() : "";
  }
  Reply call(const std::string& method, const std::string& path, const std::optional<json>& data = std::nullopt) {
    return client->send(method, path, data, token);
  }
  json ok(const std::string& method, const std::string& path, const std::optional<json>& data = std::nullopt) {
    Reply reply = call(method, path, data);
    EXPECT_TRUE(reply.succeeded()) << method << " " << path << " " << reply.body.dump();
    return reply.succeeded() ? reply.response() : json::object();
  }
  // Binds the card by its SMS code; its id.
  int bind(const json& card) {
    const std::string ticket = ok("POST", "/bankcard", card)["ticket"];
    return ok("POST", "/bankcard/advance", json{{"ticket", ticket}, {"vCode", kSmsCode}})["cardId"];
  }

  static constexpr char kSmsCode[] = "246810";
  const int member;
  std::atomic<int64_t> clockSeconds;
  const bool openAllHours;
  std::unique_ptr<sim::PartnerSimulator> simulator;
  std::unique_ptr<Client> client;
  std::string token;
  const std::filesystem::path folder;
};

}  // namespace partnertest
