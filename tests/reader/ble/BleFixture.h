#pragma once
// The phone's Bluetooth reader stack against the simulated Bluetooth reader on the
// virtual radio: a recording client of the session, a tap on the reader's transmit
// characteristic, and helpers to search, open and wait on the kit clock.
#include "kit/ble/VirtualRadio.h"
#include "kit/core/Runtime.h"
#include "kit/ble/RemotePeripheral.h"
#include "reader/HexText.h"
#include "reader/replies/ReplyFields.h"
#include "reader/ble/BleReaderContext.h"
#include "sim/reader/BleCardReader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace reader::testing {

using namespace std::chrono_literals;

// Writes everything the session's client hears as a line.
class RecordingClient final : public CommunicationCallBack, public DeviceSearchListener {
public:
  void onWaitingForCardSwipe() override { add("onWaitingForCardSwipe"); }
  void emvOperationWaitiing() override { add("emvOperationWaitiing"); }
  void onWaitingForCardPin() override { add("onWaitingForCardPin"); }
  void onICResponse(int result, const std::string& script, const std::string& data) override {
    add("onICResponse " + std::to_string(result) + " " + script + " " + data);
  }
  void onLoadParam(const std::string& hex) override { add("onLoadParam " + hex); }
  void onDeviceKind(int kind) override { add("onDeviceKind " + std::to_string(kind)); }
  void dataArrive(const ResultRecord* record, int status) override {
    if (record) last = std::make_shared<ResultRecord>(*record);
    add("dataArrive " + std::to_string(status) +
        (record ? " " + hexLower(Bytes(record->cmd)) + " " + std::to_string(record->status) : ""));
  }
  void onTimeout() override { add("onTimeout"); }
  void onError(int code, const std::string& message) override {
    add("onError " + std::to_string(code) + (message.empty() ? "" : " " + message));
  }
  void closeOk() override { add("closeOk"); }
  void onGetKsnCompleted(const std::string& ksn) override { add("onGetKsnCompleted " + ksn); }
  void onGetKsnAndVersionCompleted(const std::vector<std::string>& list) override {
    add("onGetKsnAndVersionCompleted " + (list.size() > 1 ? list[1] : ""));
  }
  void onDecodeCompleted(const std::string&, const std::string&, const std::string&, int, int, int,
                         const std::string&, const std::string& cardNumber, const std::string&, const std::string&,
                         const std::string&, const std::string&, const std::string&, int cardType,
                         const std::string&, const std::string&, const std::string&) override {
    add("onDecodeCompleted " + cardNumber + " " + std::to_string(cardType));
  }
  void didfinishICUpdate() override { add("didfinishICUpdate"); }
  void discoverOneDevice(const std::shared_ptr<kit::RemotePeripheral>& p) override {
    found.push_back(p);
    add("discoverOneDevice " + p->name());
  }
  void discoverComplete() override { add("discoverComplete"); }

  void add(std::string line) {
    std::lock_guard lock(mutex);
    lines.push_back(std::move(line));
  }
  std::vector<std::string> take() {
    std::lock_guard lock(mutex);
    return std::exchange(lines, {});
  }

  std::mutex mutex;
  std::vector<std::string> lines;
  std::vector<std::shared_ptr<kit::RemotePeripheral>> found;
  std::shared_ptr<ResultRecord> last;
};

// Sits between the radio and the simulated reader, keeping the pieces written to the
// transmit characteristic (size and write type).
class TransmitTap final : public kit::SimulatedPeripheral {
public:
  explicit TransmitTap(std::shared_ptr<sim::BleCardReader> reader) : reader(std::move(reader)) {}
  void hosted(const std::shared_ptr<kit::HostedPeripheral>& host) override { reader->hosted(host); }
  kit::AdvertisementData advertisement() const override { return reader->advertisement(); }
  std::vector<kit::SimulatedService> services() const override { return reader->services(); }
  kit::ReadAnswer read(const kit::BleUuid& s, const kit::BleUuid& c) override { return reader->read(s, c); }
  std::optional<kit::BleErrorCode> write(const kit::BleUuid& s, const kit::BleUuid& c, const kit::BleBytes& value,
                                         kit::WriteType type) override {
    if (c == sim::BleCardReader::kTransmit) {
      pieces.push_back({value.size(), type});
      written.insert(written.end(), value.begin(), value.end());
    }
    return reader->write(s, c, value, type);
  }
  void subscriptionChanged(const kit::BleUuid& s, const kit::BleUuid& c, bool on) override {
    reader->subscriptionChanged(s, c, on);
  }
  void linkStarted() override { reader->linkStarted(); }
  void linkEnded() override { reader->linkEnded(); }

  std::shared_ptr<sim::BleCardReader> reader;
  std::vector<std::pair<std::size_t, kit::WriteType>> pieces;
  std::vector<std::uint8_t> written;  // every byte written, frames back to back
};

class BleFixture : public ::testing::Test {
protected:
  kit::Runtime runtime;
  std::shared_ptr<kit::VirtualRadio> radio = kit::VirtualRadio::create();
  BleReaderContext context;
  std::shared_ptr<RecordingClient> client = std::make_shared<RecordingClient>();

  // Puts a reader on the air behind a tap.
  std::shared_ptr<TransmitTap> host(sim::BleReaderOptions options = {}) {
    auto tap = std::make_shared<TransmitTap>(std::make_shared<sim::BleCardReader>(std::move(options)));
    hosted.push_back(radio->host(tap));
    return tap;
  }

  ZidizCommunicationManagerBase& session() {
    if (!session_) {
      session_ = context.getInstance();
      session_->setCommunication(client);
    }
    return *session_;
  }

  // Searches for four seconds and returns the readers found.
  std::vector<std::shared_ptr<kit::RemotePeripheral>> search() {
    client->found.clear();
    session().searchDevices(client, 4000);
    runtime.advance(4s);
    return client->found;
  }

  // Opens the reader; the result once the open has ended (-99 while it has not).
  int open(const std::shared_ptr<kit::RemotePeripheral>& p, long timeoutMs = 15000, kit::Duration wait = 60s) {
    int result = -99;
    session().openDevice(p, client, timeoutMs, [&result](int r) { result = r; });
    for (auto waited = kit::Duration(0); result == -99 && waited < wait; waited += 100ms) runtime.advance(100ms);
    return result;
  }

  // Searches and opens the first reader found; clears what the client heard.
  void openFirst() {
    auto found = search();
    ASSERT_FALSE(found.empty());
    ASSERT_EQ(open(found.front()), 0);
    runtime.advance(1s);
    client->take();
  }

  std::vector<std::shared_ptr<kit::HostedPeripheral>> hosted;
  std::shared_ptr<ZidizCommunicationManagerBase> session_;
};

}  // namespace reader::testing
