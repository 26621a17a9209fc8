#pragma once
// The Bluetooth LE reader family's context: it holds the one Bluetooth reader session
// (and with it the one transport), made on first use. The application keeps one; a
// test makes a fresh one, so nothing survives from one test to the next. It needs the
// kit's Runtime (and, for a radio, the current VirtualRadio) for its whole life.
#include "reader/ble/ZidizCommunicationManagerBase.h"

#include <memory>
#include <mutex>

namespace reader {

class BleReaderContext final {
public:
  BleReaderContext() = default;
  BleReaderContext(const BleReaderContext&) = delete;
  BleReaderContext& operator=(const BleReaderContext&) = delete;

  // The session of this context, made (and its transport opened) on first use.
  std::shared_ptr<ZidizCommunicationManagerBase> getInstance() {
    std::lock_guard lock(mutex_);
    if (!session_) session_ = ZidizCommunicationManagerBase::create();
    return session_;
  }

  // A transport of the context's own, made on first use (not opened); the session
  // keeps its own transport, not this one.
  std::shared_ptr<ITBluetoothController> controller() {
    std::lock_guard lock(mutex_);
    if (!controller_) controller_ = ITBluetoothController::create();
    return controller_;
  }

private:
  std::mutex mutex_;
  std::shared_ptr<ZidizCommunicationManagerBase> session_;
  std::shared_ptr<ITBluetoothController> controller_;
};

}  // namespace reader
