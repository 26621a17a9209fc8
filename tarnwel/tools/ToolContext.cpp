#include "tarnwel/tools/ToolContext.h"

#include "reader/adapters/CZidizBlueToothSwiper.h"
#include "reader/adapters/ReaderContext.h"
#include "tarnwel/service/CurrentInstance.h"
#include "tarnwel/tools/ToolState.h"

namespace tarnwel {

namespace {
using ToolSlot = CurrentInstance<ToolContext>;
constexpr const char* kToolFamily = "ToolContext";
}  // namespace

ToolContext::ToolContext(std::shared_ptr<kit::AudioSession> audioSession)
    : tool_(std::make_unique<ToolState>()), audioSession_(std::move(audioSession)) {
  ToolSlot::claim(this, kToolFamily);
}

ToolContext::~ToolContext() {
  closeReaders();
  ToolSlot::release();
}

ToolContext& ToolContext::current() { return ToolSlot::get(kToolFamily); }

bool ToolContext::exists() { return ToolSlot::exists(); }

reader::ReaderContext& ToolContext::readerContext() {
  if (!readerContext_) {
    readerContext_ = std::make_unique<reader::ReaderContext>(audioSession_);
    // The front end creates the Bluetooth adapter by its class name.
    reader::registerBlueToothSwiper(*readerContext_);
  }
  return *readerContext_;
}

void ToolContext::closeReaders() { readerContext_.reset(); }

}  // namespace tarnwel
