#pragma once
// What the floors above the request layer keep once per application besides the
// screens: TWLTool's menu tables and flags, the card-reader stack the payment screens
// drive, and what is known of orders whose payment outcome was lost (stored with the
// application's data). The application context owns one (a test that makes a fresh
// AppContext gets a fresh one with it, over the user defaults of its Runtime); exactly
// one exists at a time and ToolContext::current() reaches it, so neither the tools nor
// the screens include the shell.
#include "tarnwel/tools/TWLOrderOutcomes.h"

#include <memory>
#include <vector>

namespace kit {
class AudioSession;
}

namespace reader {
class ReaderContext;
}

namespace tarnwel {

class SCHttpClient;
class SoapNAL;
struct ToolState;

class ToolContext final {
public:
  // The audio session the card readers on the headphone jack use. None: the session
  // that is current when the reader stack is first used, or a new one.
  explicit ToolContext(std::shared_ptr<kit::AudioSession> audioSession = nullptr);
  ~ToolContext();
  ToolContext(const ToolContext&) = delete;
  ToolContext& operator=(const ToolContext&) = delete;

  static ToolContext& current();
  static bool exists();

  // TWLTool's menu tables and flags.
  ToolState& toolState() { return *tool_; }

  // The orders whose payment outcome is, or was, not known (kept in the user defaults,
  // per user, so they outlive this context and the process).
  TWLOrderOutcomes& orderOutcomes() { return orderOutcomes_; }

  // The card-reader stack's one context (audio reader session, adapter registry with
  // the Bluetooth adapter registered, the shared adapter slot), made on first use with
  // the application's audio session. Main thread. A simulated audio reader goes into
  // readerContext().audioSession().jack(); a simulated Bluetooth reader goes on the
  // VirtualRadio that is current when the first Bluetooth search starts.
  reader::ReaderContext& readerContext();
  // Lets the reader stack go (the screens that drive it have gone first).
  void closeReaders();

  // The number-location demo's one shared reply reader, made on first use.
  const std::shared_ptr<SoapNAL>& soapReader();
  // Its clients whose request is on its way: each is kept from its sending until its reply
  // has been read (or none came), as a connection keeps its delegate, whatever became of
  // the screen that made it. Those still on their way when the context goes are dropped
  // with their requests.
  void keepSoapClient(std::shared_ptr<SCHttpClient> client);
  void releaseSoapClient(const SCHttpClient* client);
  size_t soapClientsOnTheirWay() const { return soapClients_.size(); }

private:
  std::unique_ptr<ToolState> tool_;
  TWLOrderOutcomes orderOutcomes_;
  std::shared_ptr<kit::AudioSession> audioSession_;
  std::unique_ptr<reader::ReaderContext> readerContext_;
  std::shared_ptr<SoapNAL> soapReader_;
  std::vector<std::shared_ptr<SCHttpClient>> soapClients_;
};

}  // namespace tarnwel
