/*
 * Makes one ToolContext reachable through current() and builds its reader stack and reply reader
 * on first use. The constructor claims the slot and the destructor gives it back, so current() is
 * meant for the time between. Clients with a request under way are kept alive in a list until they
 * are released.
 */
#include "tarnwel/tools/ToolContext.h"

#include "reader/adapters/CZidizBlueToothSwiper.h"
#include "reader/adapters/ReaderContext.h"
#include "tarnwel/common/SCHttpClient.h"
#include "tarnwel/common/SoapNAL.h"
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
  // Done before the slot is released, so that code run while the readers go down can still reach
  // current().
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

// The next readerContext() call builds a new stack on the same audio session and registers the
// adapter again.
void ToolContext::closeReaders() { readerContext_.reset(); }

const std::shared_ptr<SoapNAL>& ToolContext::soapReader() {
  if (!soapReader_) soapReader_ = std::make_shared<SoapNAL>();
  return soapReader_;
}

void ToolContext::keepSoapClient(std::shared_ptr<SCHttpClient> client) {
  if (client) soapClients_.push_back(std::move(client));
}

void ToolContext::releaseSoapClient(const SCHttpClient* client) {
  // The pointer is only compared; erasing may drop the last reference and destroy the client.
  std::erase_if(soapClients_, [client](const std::shared_ptr<SCHttpClient>& kept) { return kept.get() == client; });
}

}  // namespace tarnwel
