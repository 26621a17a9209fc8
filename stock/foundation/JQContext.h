#pragma once
// The stock module's process-wide objects in one place: the partner settings, the
// transport, the API client's module-wide state and channels, the session, the session
// requests, the market centre and the local stock database. Exactly one exists at a
// time and current() reaches it; tests make a fresh one after their kit::Runtime (which
// must outlive it), so nothing survives from one test to the next. Make and destroy it
// on the main thread.
#include "kit/net/Reachability.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace kit {
class Config;
class Screen;
}

namespace stock {

class JQApiShared;
class JQSession;
class JQSessionManager;
class JQStockDBManager;
class JQStockMarketCenter;
class JQTransport;

// Where the partner API lives. The application's information property list chooses
// the environment (JQ_PRODUCT true: production; false or absent: test); the
// configuration gives that environment's partner.production.* or partner.test.* host,
// port and salt (partner.host and partner.port serve both when the environment names
// none), and partner.scheme.
struct JQPartnerConfig {
  // The signing salts when the configuration names none.
  static constexpr const char* kTestSalt = "4817";
  static constexpr const char* kProductionSalt = "Kv7%";

  std::string scheme = "http";
  std::string host = "127.0.0.1";
  int port = 7030;
  std::string salt = kTestSalt;
  bool product = false;

  std::string baseUrl() const;
  static JQPartnerConfig fromConfig(const kit::Config& config, bool product = false);
};

struct JQContextOptions {
  // Empty: HTTP through kit's client.
  std::shared_ptr<JQTransport> transport{};
  // Makes the API host's reachability monitor at each start of the client. Empty:
  // connection probes of the partner host and port.
  std::function<std::shared_ptr<kit::Reachability>()> makeReachability{};
};

class JQContext final {
public:
  explicit JQContext(JQContextOptions options = {});
  ~JQContext();
  JQContext(const JQContext&) = delete;
  JQContext& operator=(const JQContext&) = delete;

  static JQContext& current();
  static bool exists();

  const JQPartnerConfig& partner() const { return partner_; }
  const std::shared_ptr<JQTransport>& transport() const { return transport_; }
  std::shared_ptr<kit::Reachability> makeReachability() const;
  const std::shared_ptr<JQApiShared>& apiShared() const { return apiShared_; }

  // The request channels every env carries (absent until set).
  std::optional<std::string> transactionChannel() const;
  std::optional<std::string> distributeChannel() const;
  void setTransactionChannel(std::optional<std::string> channel);
  void setDistributeChannel(std::optional<std::string> channel);

  JQSession& session() { return *session_; }
  JQSessionManager& sessionManager() { return *sessionManager_; }
  JQStockMarketCenter& marketCenter() { return *marketCenter_; }
  JQStockDBManager& database() { return *database_; }
  // For work that may outlive the context: hold these weakly.
  const std::shared_ptr<JQSession>& sessionPointer() const { return session_; }
  const std::shared_ptr<JQStockMarketCenter>& marketCenterPointer() const { return marketCenter_; }
  const std::shared_ptr<JQStockDBManager>& databasePointer() const { return database_; }
  // The stock search screen: built at its first opening and kept, with its keyword and
  // results, for the member it was made for (another member's login drops it).
  std::shared_ptr<kit::Screen>& searchScreen() { return searchScreen_; }
  // The banner row's height, computed by the first stock selection screen and kept for
  // the module's life (0 until then).
  double& bannerRowHeight() { return bannerRowHeight_; }

  // The module-wide single objects of the market screens (the shared index rows, the
  // search module), made on first use by their owners and dropped with the context.
  // Main thread only.
  std::shared_ptr<void>& moduleObject(const std::string& key) { return moduleObjects_[key]; }

private:
  JQPartnerConfig partner_;
  std::shared_ptr<JQTransport> transport_;
  std::function<std::shared_ptr<kit::Reachability>()> makeReachability_;
  std::shared_ptr<JQApiShared> apiShared_;

  mutable std::mutex channelsMutex_;
  std::optional<std::string> transactionChannel_;
  std::optional<std::string> distributeChannel_;

  std::shared_ptr<JQStockDBManager> database_;
  std::shared_ptr<kit::Screen> searchScreen_;
  double bannerRowHeight_ = 0;
  std::shared_ptr<JQSession> session_;
  std::shared_ptr<JQSessionManager> sessionManager_;
  std::shared_ptr<JQStockMarketCenter> marketCenter_;
  std::map<std::string, std::shared_ptr<void>> moduleObjects_;
};

}  // namespace stock
