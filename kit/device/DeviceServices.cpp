/*
 * Creates, publishes and retires the single set of device services. The constructor claims a
 * global pointer that current() and exists() read, then wires services that depend on one another;
 * the destructor undoes the claim. Misuse (no Runtime, a second instance, current() with none)
 * prints a message and aborts.
 */
#include "kit/device/DeviceServices.h"

#include "kit/core/Runtime.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace kit {

namespace {
std::atomic<DeviceServices*> gCurrent{nullptr};
}

// Members are built before this body runs, so their constructors can't rely on current().
DeviceServices::DeviceServices() {
  if (!Runtime::exists()) {
    std::fprintf(stderr, "kit: device services need a Runtime\n");
    std::abort();
  }
  DeviceServices* expected = nullptr;
  // Claims the slot only if it is empty, checking and setting in one step.
  if (!gCurrent.compare_exchange_strong(expected, this)) {
    std::fprintf(stderr, "kit: a second DeviceServices was created while one exists\n");
    std::abort();
  }
  // The audio session records only as the person answers the microphone's question.
  setRecordPermissionAsker(&microphone_);
  // A chat app a share went to answers by opening the application.
  shareSheet_.setAnswerEntry([this](std::string url) { urlOpener_.openApplication(std::move(url)); });
}

DeviceServices::~DeviceServices() {
  // Runs before the members are destroyed, so the asker never points at a dead microphone_.
  setRecordPermissionAsker(nullptr);
  gCurrent.store(nullptr);
}

DeviceServices& DeviceServices::current() {
  DeviceServices* d = gCurrent.load();
  if (!d) {
    std::fprintf(stderr, "kit: no DeviceServices exists\n");
    std::abort();
  }
  return *d;
}

bool DeviceServices::exists() { return gCurrent.load() != nullptr; }

std::vector<PendingPresentation> DeviceServices::pending() const {
  std::vector<PendingPresentation> all;
  auto add = [&all](std::vector<PendingPresentation> more) {
    all.insert(all.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
  };
  add(location_.pending());
  add(microphone_.pending());
  add(contactsPicker_.pending());
  add(imagePicker_.pending());
  add(imageCropper_.pending());
  add(shareSheet_.pending());
  add(mailComposer_.pending());
  return all;
}

}  // namespace kit
