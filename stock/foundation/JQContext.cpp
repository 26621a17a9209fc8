/*
 * Owns the stock module's services and publishes them through one global pointer. The constructor
 * reads the partner settings, claims the pointer, and then creates the database, the session, the
 * session requests and the market centre; the destructor takes them down in the reverse order and
 * gives the pointer up last. A kit::Runtime must exist before the constructor runs, as the
 * settings and the database path come from it. The two channels are guarded by a mutex of their
 * own.
 */
#include "stock/foundation/JQContext.h"

#include "kit/core/Config.h"
#include "kit/core/Directories.h"
#include "kit/core/Runtime.h"
#include "stock/foundation/JQApi.h"
#include "stock/foundation/JQSession.h"
#include "stock/foundation/JQSessionManager.h"
#include "stock/foundation/JQStockDBManager.h"
#include "stock/foundation/JQStockMarketCenter.h"
#include "stock/foundation/JQTransport.h"
#include "stock/foundation/JQValue.h"
#include "kit/core/Bundle.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace stock {
namespace {

std::atomic<JQContext*> gCurrent{nullptr};

constexpr auto kProbeInterval = std::chrono::seconds(10);

}  // namespace

std::string JQPartnerConfig::baseUrl() const { return scheme + "://" + host + ":" + std::to_string(port); }

JQPartnerConfig JQPartnerConfig::fromConfig(const kit::Config& config, bool product) {
  JQPartnerConfig partner;
  partner.product = product;
  const std::string environment = product ? "partner.production." : "partner.test.";
  partner.scheme = config.string("partner.scheme", partner.scheme);
  // The most specific setting wins: in the test environment partner.test.host is taken first, then
  // partner.host, then the default of the struct. The port follows the same path, while the salt
  // has no shared setting and falls back to the environment's constant.
  partner.host = config.string(environment + "host", config.string("partner.host", partner.host));
  partner.port = static_cast<int>(config.integer(environment + "port", config.integer("partner.port", partner.port)));
  partner.salt = config.string(environment + "salt", product ? kProductionSalt : kTestSalt);
  return partner;
}

JQContext::JQContext(JQContextOptions options)
    : partner_(JQPartnerConfig::fromConfig(kit::Runtime::current().config(),
                                           jqvalue::boolValue(kit::Runtime::current().bundle().info("JQ_PRODUCT")))),
      transport_(options.transport ? std::move(options.transport) : std::make_shared<JQHttpTransport>()),
      makeReachability_(std::move(options.makeReachability)),
      apiShared_(std::make_shared<JQApiShared>()) {
  JQContext* expected = nullptr;
  // The exchange succeeds only while the pointer is null, so of two contexts made at once just one
  // gets through and the other ends the process.
  if (!gCurrent.compare_exchange_strong(expected, this)) {
    std::fprintf(stderr, "stock: a second JQContext was created while one exists\n");
    std::abort();
  }
  // The services below reach the context (and each other) through current().
  database_ = std::make_shared<JQStockDBManager>(kit::Runtime::current().directories().documents() / "stock.sqlite");
  session_ = std::make_shared<JQSession>();
  // A separate step after make_shared, because weak_from_this() gives an empty pointer while the
  // session's own constructor is still running.
  session_->startObserving();
  sessionManager_ = std::make_shared<JQSessionManager>();
  marketCenter_ = std::make_shared<JQStockMarketCenter>();
}

JQContext::~JQContext() {
  // The screen goes first, while the services it may use are still there.
  searchScreen_.reset();
  // Loops and retries still pending find their generation gone and end.
  marketCenter_->stop();
  marketCenter_.reset();
  sessionManager_.reset();
  session_.reset();
  database_.reset();
  // Cleared after the services are released, so current() does not abort if one of their
  // destructors calls it.
  gCurrent.store(nullptr);
}

JQContext& JQContext::current() {
  JQContext* context = gCurrent.load();
  if (!context) {
    std::fprintf(stderr, "stock: no JQContext exists\n");
    std::abort();
  }
  return *context;
}

bool JQContext::exists() { return gCurrent.load() != nullptr; }

std::shared_ptr<kit::Reachability> JQContext::makeReachability() const {
  // Each call makes a new monitor; the context keeps no reference to it.
  if (makeReachability_) return makeReachability_();
  kit::ProbeReachability::Options probe;
  probe.host = partner_.host;
  probe.port = static_cast<uint16_t>(partner_.port);
  probe.interval = kProbeInterval;
  return std::make_shared<kit::ProbeReachability>(probe);
}

std::optional<std::string> JQContext::transactionChannel() const {
  // The channel is copied out under the lock, so a caller's value stays the same when another
  // thread sets a new one.
  std::lock_guard lock(channelsMutex_);
  return transactionChannel_;
}

std::optional<std::string> JQContext::distributeChannel() const {
  std::lock_guard lock(channelsMutex_);
  return distributeChannel_;
}

void JQContext::setTransactionChannel(std::optional<std::string> channel) {
  std::lock_guard lock(channelsMutex_);
  transactionChannel_ = std::move(channel);
}

void JQContext::setDistributeChannel(std::optional<std::string> channel) {
  std::lock_guard lock(channelsMutex_);
  distributeChannel_ = std::move(channel);
}

}  // namespace stock
