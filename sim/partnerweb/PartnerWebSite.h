#pragma once
// The partner web sites the application shows in its web views, each a small plain-HTTP
// server on its own loopback port: the movie-ticket site and the farm-produce mall. The
// orders they take live in the payment service's store (an order book of functions),
// so the service checks and pays them. Pages follow the page host's conventions: links
// are anchors, the application's bridge calls are links of the shops' schemes, and the
// scripts the application runs in a page arrive at POST /_kit/script.
//
// Movie site: "/movie_home.html?utm_source=tarnwel" → "/seats.html" (the seats, a link
// "使用本机号码" to fetchuserinfo://get) → "/book.html" makes the order ("M000001", 35.50
// yuan) and links "去支付" to orderpay://pay?orderId=…&amount=…; "/mo_Details.html?id="
// tells whether the order is paid ("已支付"). "tarnwelCallback(N)" hands the site the
// user's number (digits only).
// Mall: "/membervx/guide.jsp", "/membervx/pro_list.jsp" ("欢迎，138****8000" once signed
// in), "/membervx/buy.jsp" makes the order ("F000001", 12345 fen) and links "立即购买"
// to orderpay://buy?orderId=…&amount=…; a link leads to the movie site.
// "vxlogin('c','d')" signs the user in when the cipher deciphers (triple DES, CBC, under
// the agreed key and vector) to a login text whose MD5 with the salt is the digest.
// Card manager: "/credtitCardButler/h5/index?appId=…&accessToken=…&openId=…&userName=…"
// (403 unless the token is the one the payment service issued that user for the app)
// lists the user's two credit cards; each card's page declares its bridge queue
// ("loadOrderInterface" with the card's record) for its gap:// link "去还款", and "返回"
// on the list queues "backToParentInterface".
#include "sim/payment/CreditManagerCards.h"
#include "sim/payment/PaymentStore.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace sim {

// The mall's login agreement, shared with the application's configuration.
inline constexpr const char* kDefaultMallKey = "pulonpulanpulonpulan5678";  // 24 letters and digits
inline constexpr const char* kDefaultMallIv = "90817263";                   // 8 digits
inline constexpr const char* kDefaultMallSalt = "qelmorasal";               // 10 lower-case letters

struct PartnerOrderBook {
  std::function<std::optional<payment::PartnerOrderRecord>(char prefix, payment::PartnerOrderRecord)> create;
  std::function<std::optional<payment::PartnerOrderRecord>(const std::string& orderId)> find;
};

struct PartnerWebOptions {
  std::string mallKey = kDefaultMallKey;
  std::string mallIv = kDefaultMallIv;
  std::string mallSalt = kDefaultMallSalt;
  std::string creditManagerAppId = payment::kDefaultCreditManagerAppId;
  std::string creditManagerSecret = payment::kDefaultCreditManagerSecret;
};

class PartnerWebSite final {
public:
  PartnerWebSite(PartnerOrderBook orders, PartnerWebOptions options = {});
  ~PartnerWebSite();
  PartnerWebSite(const PartnerWebSite&) = delete;
  PartnerWebSite& operator=(const PartnerWebSite&) = delete;

  // Starts the three sites on free loopback ports; false when one cannot bind.
  bool start();
  void stop();
  // "http://127.0.0.1:PORT" of each site; empty while stopped.
  std::string movieUrl() const;
  std::string mallUrl() const;
  std::string cardManagerUrl() const;

  // What the sites were told, for tests and the console.
  std::string movieMobileNo() const;
  std::string mallMobileNo() const;
  // One line per call and per refusal (a vxlogin that does not check out...).
  std::function<void(const std::string&)> onLog;

private:
  struct Site;
  void routeMovie(httplib::Server& server);
  void routeMall(httplib::Server& server);
  void routeCardManager(httplib::Server& server);
  std::string page(const std::string& title, const std::string& body) const;
  std::optional<std::string> mallLogin(const std::string& cipher, const std::string& digest) const;
  void log(const std::string& line) const;

  PartnerOrderBook orders_;
  PartnerWebOptions options_;
  std::unique_ptr<Site> movie_, mall_, cardManager_;
  mutable std::mutex mutex_;
  std::string movieMobile_, mallMobile_;
  std::string cardManagerOpenId_;  // the user the card manager last let in
  uint64_t cardManagerOrders_ = 0;  // the web app's repayment orders handed over so far
};

}  // namespace sim
