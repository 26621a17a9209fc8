/*
 * Runs three small web sites on the loopback address that play the partners' pages inside the
 * application: a cinema, a mall and a credit card manager, each with its own server and thread.
 * Pages hand payments over through links of special schemes or a queue of bridge messages, and the
 * cinema and the mall learn the user's mobile number from scripts posted to them. These two create
 * their orders through the callbacks in orders_. What the sites learn is shared between requests
 * under mutex_. start must succeed before the URL methods give an address.
 */
#include "sim/partnerweb/PartnerWebSite.h"

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include <cctype>
#include <chrono>
#include <cstdio>

namespace sim {
namespace {

// Works for text and for quoted attribute values, hence both kinds of quotes. It goes through the
// input once, so the ampersands it writes are not escaped again.
std::string pwEscape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// Two digits after the point: 12345 gives 123.45 and 5 gives 0.05. Meant for amounts of zero and
// up.
std::string pwYuan(int64_t fen) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld.%02lld", static_cast<long long>(fen / 100), static_cast<long long>(fen % 100));
  return text;
}

// A plus sign stays a plus sign, unlike in form decoding, which matters for Base64 text. A broken
// escape makes the whole result nullopt.
std::optional<std::string> pwPercentDecode(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both digits must lie within the text, so a lone "%4" at the end is refused; the digit checks
    // keep stoi from throwing.
    if (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
        !std::isxdigit(static_cast<unsigned char>(text[i + 2])))
      return std::nullopt;
    out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
    i += 2;
  }
  return out;
}

bool pwDigits(const std::string& text, size_t min, size_t max) {
  if (text.size() < min || text.size() > max) return false;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// Keeps the first three and last four of eleven digits: 12345678901 becomes 123****8901. Other
// lengths come back unchanged.
std::string pwMasked(const std::string& mobile) {
  return mobile.size() == 11 ? mobile.substr(0, 3) + "****" + mobile.substr(7) : mobile;
}

// The single-quoted arguments of a call "name('a','b')"; nothing unless it is exactly that.
std::optional<std::vector<std::string>> pwCallArguments(const std::string& script, const std::string& name,
                                                        size_t count) {
  // Passing both tests means the script has at least the name and two brackets, so the length
  // worked out below cannot go under zero.
  if (!script.starts_with(name + "(") || !script.ends_with(")")) return std::nullopt;
  std::string inner = script.substr(name.size() + 1, script.size() - name.size() - 2);
  std::vector<std::string> out;
  size_t i = 0;
  while (i < inner.size()) {
    if (inner[i] != '\'') return std::nullopt;
    // There are no escapes: the next quote ends the argument, so an argument cannot contain one.
    size_t end = inner.find('\'', i + 1);
    if (end == std::string::npos) return std::nullopt;
    out.push_back(inner.substr(i + 1, end - i - 1));
    i = end + 1;
    // Steps over the comma. The next turn expects a quote at once, so a blank after the comma is
    // refused.
    if (i < inner.size() && inner[i++] != ',') return std::nullopt;
  }
  if (out.size() != count) return std::nullopt;
  return out;
}

void pwHtml(httplib::Response& res, const std::string& html) { res.set_content(html, "text/html; charset=utf-8"); }

}  // namespace

// One running site. The thread works on the server next to it, so it has to be stopped and joined
// before a Site is destroyed.
struct PartnerWebSite::Site {
  httplib::Server server;
  std::thread thread;
  int port = 0;
};

PartnerWebSite::PartnerWebSite(PartnerOrderBook orders, PartnerWebOptions options)
    : orders_(std::move(orders)), options_(std::move(options)) {}

// The route handlers hold this, so the threads must have ended before the members go.
PartnerWebSite::~PartnerWebSite() { stop(); }

// Also called from the server threads, so a handler set in onLog has to cope with calls from
// several threads.
void PartnerWebSite::log(const std::string& line) const {
  if (onLog) onLog(line);
}

// Escapes the title but puts the body in as it is; whoever builds the body escapes the values in
// it.
std::string PartnerWebSite::page(const std::string& title, const std::string& body) const {
  return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + pwEscape(title) + "</title></head><body>" +
         body + "</body></html>\n";
}

// Brings up the three sites, or none: if one fails, those already running are stopped again. A
// second call restarts them on new ports.
bool PartnerWebSite::start() {
  stop();
  // Sets the routes before listening begins, so no request meets a server without them. The port
  // is bound here and not in the thread, so it is known, and a failure noticed, before the thread
  // exists.
  auto open = [](std::unique_ptr<Site>& site, auto route) {
    site = std::make_unique<Site>();
    route(site->server);
    // Each part of a page goes out as it is written, not held for the client's
    // acknowledgement of the part before (some 40 ms on a connection kept alive).
    site->server.set_tcp_nodelay(true);
    site->port = site->server.bind_to_any_port("127.0.0.1");
    if (site->port <= 0) return false;
    // The thread gets the plain pointer, since site is a reference to the owner; stop joins the
    // thread before it frees the object.
    Site* s = site.get();
    site->thread = std::thread([s] { s->server.listen_after_bind(); });
    // Waits up to ten seconds for the server to run, so that a URL given out after start can be
    // reached and a stop right after it finds a running server.
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!s->server.is_running() && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
    return s->server.is_running();
  };
  bool ok = open(movie_, [this](httplib::Server& s) { routeMovie(s); }) &&
            open(mall_, [this](httplib::Server& s) { routeMall(s); }) &&
            open(cardManager_, [this](httplib::Server& s) { routeCardManager(s); });
  if (!ok) stop();
  return ok;
}

// Can be called at any time and more than once. The numbers and ids learnt from the application
// are not cleared, so they outlast a restart.
void PartnerWebSite::stop() {
  for (auto* site : {&movie_, &mall_, &cardManager_}) {
    if (!*site) continue;
    (*site)->server.stop();
    // A site whose port could not be bound has no thread to join.
    if ((*site)->thread.joinable()) (*site)->thread.join();
    site->reset();
  }
}

// Empty while the site is not up, so callers can tell it from a real address.
std::string PartnerWebSite::movieUrl() const { return movie_ ? "http://127.0.0.1:" + std::to_string(movie_->port) : ""; }
std::string PartnerWebSite::mallUrl() const { return mall_ ? "http://127.0.0.1:" + std::to_string(mall_->port) : ""; }

std::string PartnerWebSite::cardManagerUrl() const {
  return cardManager_ ? "http://127.0.0.1:" + std::to_string(cardManager_->port) : "";
}

// Returns a copy made under the lock, as the script handler may change the number on another
// thread.
std::string PartnerWebSite::movieMobileNo() const {
  std::lock_guard lock(mutex_);
  return movieMobile_;
}

std::string PartnerWebSite::mallMobileNo() const {
  std::lock_guard lock(mutex_);
  return mallMobile_;
}

// ---- The movie site

void PartnerWebSite::routeMovie(httplib::Server& server) {
  // In fen, so 35.50 yuan. It has to stay constexpr, because the handlers use it without capturing
  // it.
  constexpr int64_t kTicketsFen = 3550;
  server.Get("/movie_home.html", [this](const httplib::Request&, httplib::Response& res) {
    pwHtml(res, page("电影票", "<h1>本周热映</h1><p>《星河远航》 今日 19:30 幸福里影城</p>"
                              "<a href=\"/seats.html\">选座购票</a>"));
  });
  // Without a number the page offers a link that asks the application for one. The answer comes in
  // through /_kit/script, which sends the user back here with the number filled in.
  server.Get("/seats.html", [this](const httplib::Request&, httplib::Response& res) {
    std::string mobile = movieMobileNo();
    std::string who = mobile.empty() ? "<p>请填写取票手机号</p><a href=\"fetchuserinfo://get\">使用本机号码</a>"
                                     : "<p>取票手机号：" + pwEscape(mobile) + "</p>";
    pwHtml(res, page("选座", "<p>《星河远航》 5排7座、5排8座</p><p>合计：" + pwYuan(kTicketsFen) + "元</p>" + who +
                                 "<a href=\"/book.html\">确认选座</a>"));
  });
  // Each load with a number known creates another order, so reloading the page is not without
  // effect.
  server.Get("/book.html", [this](const httplib::Request&, httplib::Response& res) {
    std::string mobile = movieMobileNo();
    if (mobile.empty()) {
      pwHtml(res, page("选座", "<p>请先填写取票手机号</p><a href=\"/seats.html\">返回选座</a>"));
      return;
    }
    payment::PartnerOrderRecord order;
    order.amountFen = kTicketsFen;
    order.mobileNo = mobile;
    // 'M' marks a cinema order; the detail page checks ids for the same letter. An unset callback
    // is treated like a failed order.
    std::optional<payment::PartnerOrderRecord> made = orders_.create ? orders_.create('M', order) : std::nullopt;
    if (!made) {
      res.status = 500;
      pwHtml(res, page("出错了", "<p>下单失败</p>"));
      return;
    }
    log("movie: order " + made->orderId + " " + pwYuan(made->amountFen));
    // The payment link carries the amount in yuan, 35.50, while the mall's link carries fen. The
    // ampersand is escaped because the link sits in an attribute.
    pwHtml(res, page("订单", "<p>订单号：" + made->orderId + "</p><p>金额：" + pwYuan(made->amountFen) + "元</p>" +
                                 "<script type=\"text/x-kit-dialog\" data-kind=\"confirm\">请在15分钟内完成支付</script>" +
                                 "<a href=\"orderpay://pay?orderId=" + made->orderId + "&amp;amount=" +
                                 pwYuan(made->amountFen) + "\">去支付</a>"));
  });
  server.Get("/mo_Details.html", [this](const httplib::Request& req, httplib::Response& res) {
    const std::string id = req.get_param_value("id");
    std::optional<payment::PartnerOrderRecord> order = orders_.find ? orders_.find(id) : std::nullopt;
    // An order of the mall exists in the same book but is not shown here: its id does not begin
    // with M.
    if (!order || order->orderId.empty() || order->orderId.front() != 'M') {
      res.status = 404;
      pwHtml(res, page("订单详情", "<p>订单不存在</p>"));
      return;
    }
    pwHtml(res, page("订单详情", "<p>订单号：" + pwEscape(order->orderId) + "</p><p>金额：" + pwYuan(order->amountFen) +
                                     "元</p><p>" + (order->paidOrderId.empty() ? "未支付" : "已支付") + "</p>" +
                                     "<a href=\"/movie_home.html?utm_source=tarnwel\">返回首页</a>"));
  });
  // Takes the script the application would run in the page and acts on one call, tarnwelCallback
  // with a bare number.
  server.Post("/_kit/script", [this](const httplib::Request& req, httplib::Response& res) {
    const std::string& script = req.body;
    // Set first, so the early returns below still answer with valid JSON and no action.
    res.set_content("{}", "application/json");
    constexpr std::string_view kCall = "tarnwelCallback(";
    if (!script.starts_with(kCall) || !script.ends_with(")")) return;
    std::string number = script.substr(kCall.size(), script.size() - kCall.size() - 1);
    // A mobile number is eleven digits; anything else is not taken.
    if (!pwDigits(number, 11, 11)) {
      log("movie: tarnwelCallback refused: not a mobile number");
      return;
    }
    {
      std::lock_guard lock(mutex_);
      movieMobile_ = number;
    }
    log("movie: tarnwelCallback " + pwMasked(number));
    // Replaces the empty answer and asks the application to open the seat page, which now shows
    // the number.
    res.set_content("{\"navigate\":\"/seats.html\"}", "application/json");
  });
}

// ---- The mall

std::optional<std::string> PartnerWebSite::mallLogin(const std::string& cipher, const std::string& digest) const {
  // Undoes the sign-in from the outside in: percent encoding, Base64, triple DES, then the digest
  // over the plain text, and last the JSON fields. A failure at any of these steps gives nullopt
  // without saying which, and success gives the mobile number.
  std::optional<std::string> base64 = pwPercentDecode(cipher);
  if (!base64 || base64->empty() || base64->size() % 4 != 0) return std::nullopt;
  // The cipher travels percent-encoded: a bare "+", "/" or "=" means it was not.
  if (cipher.find_first_of("+/=") != std::string::npos) return std::nullopt;
  // Base64 turns four characters into three bytes; the check above made sure of whole groups.
  std::string bytes(base64->size() / 4 * 3, '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                          reinterpret_cast<const unsigned char*>(base64->data()), static_cast<int>(base64->size()));
  if (n < 0) return std::nullopt;
  // EVP_DecodeBlock counts padding as zero bytes, so they are taken off here: "QUI=" decodes to 3
  // and leaves 2. Left in, they would spoil the block length for the decryption.
  size_t padding = base64->ends_with("==") ? 2 : base64->ends_with("=") ? 1 : 0;
  bytes.resize(static_cast<size_t>(n) - padding);
  // OpenSSL reads 24 key bytes and 8 IV bytes through bare pointers and cannot see how long the
  // strings are, so the sizes are checked first.
  if (options_.mallKey.size() != 24 || options_.mallIv.size() != 8) return std::nullopt;

  // EVP_DecryptUpdate may need a block more than its input, so there is room to spare; the resize
  // below cuts it to the real length.
  std::string plain(bytes.size() + 16, '\0');
  int out1 = 0, out2 = 0;
  // The deleter frees the context on the early returns as well.
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  if (!ctx ||
      EVP_DecryptInit_ex(ctx.get(), EVP_des_ede3_cbc(), nullptr,
                         reinterpret_cast<const unsigned char*>(options_.mallKey.data()),
                         reinterpret_cast<const unsigned char*>(options_.mallIv.data())) != 1 ||
      EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &out1,
                        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size())) != 1 ||
      EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()) + out1, &out2) != 1)
    return std::nullopt;
  plain.resize(static_cast<size_t>(out1 + out2));

  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int mdLength = 0;
  // The digest covers the decrypted text followed by the salt, not the cipher, so it can be
  // checked only after decryption.
  const std::string salted = plain + options_.mallSalt;
  if (EVP_Digest(salted.data(), salted.size(), md, &mdLength, EVP_md5(), nullptr) != 1) return std::nullopt;
  std::string hex;
  for (unsigned i = 0; i < mdLength; ++i) {
    char two[3];
    // Lower-case hex, compared as text: a digest sent in capitals does not match.
    std::snprintf(two, sizeof two, "%02x", md[i]);
    hex += two;
  }
  if (hex != digest) return std::nullopt;
  // With exceptions turned off, broken JSON gives a value that is not an object and fails the next
  // test.
  auto json = nlohmann::json::parse(plain, nullptr, false);
  if (!json.is_object() || !json.contains("O_EXTSTRING") || !json["O_EXTSTRING"].is_string() ||
      !json.contains("O_USERID") || json.value("P_BRDID", "") != "00000001")
    return std::nullopt;
  std::string mobile = json["O_EXTSTRING"].get<std::string>();
  if (!pwDigits(mobile, 11, 11)) return std::nullopt;
  return mobile;
}

void PartnerWebSite::routeMall(httplib::Server& server) {
  // In fen, 123.45 yuan.
  constexpr int64_t kRiceFen = 12345;
  server.Get("/membervx/guide.jsp", [this](const httplib::Request&, httplib::Response& res) {
    // The link to the cinema appears only while that site exists; start opens it before the mall.
    pwHtml(res, page("Qelmora", "<h1>Qelmora 农产品商城</h1><p>产地直供 新鲜到家</p>"
                                "<a href=\"/membervx/pro_list.jsp\">进入商城</a>" +
                                    (movie_ ? "<a href=\"" + movieUrl() + "/movie_home.html?utm_source=tarnwel\">看电影</a>"
                                            : std::string())));
  });
  server.Get("/membervx/pro_list.jsp", [this](const httplib::Request&, httplib::Response& res) {
    std::string mobile = mallMobileNo();
    std::string hello = mobile.empty() ? "<p>请登录</p>" : "<p>欢迎，" + pwMasked(mobile) + "</p>";
    pwHtml(res, page("商品列表", hello + "<p>五常有机大米 5kg " + pwYuan(kRiceFen) + "元</p>" +
                                     "<a href=\"/membervx/buy.jsp?pro=1\">购买</a>"));
  });
  // Needs a sign-in and product 1, then creates a new order at each load, like the cinema's
  // booking page.
  server.Get("/membervx/buy.jsp", [this](const httplib::Request& req, httplib::Response& res) {
    std::string mobile = mallMobileNo();
    if (mobile.empty()) {
      pwHtml(res, page("购买", "<p>请登录后购买</p><a href=\"/membervx/pro_list.jsp\">返回商品列表</a>"));
      return;
    }
    if (req.get_param_value("pro") != "1") {
      res.status = 404;
      pwHtml(res, page("购买", "<p>商品不存在</p>"));
      return;
    }
    payment::PartnerOrderRecord order;
    order.amountFen = kRiceFen;
    order.mobileNo = mobile;
    order.receiveMobileNo = mobile;
    order.receiveName = "张三";
    order.receiveAddress = "广东省深圳市南山区科技园路1号 A|B座";
    order.promotion = "0";
    order.noPromotion = pwYuan(kRiceFen);
    order.freight = "";
    // 'F' marks the mall's orders, as 'M' does the cinema's.
    std::optional<payment::PartnerOrderRecord> made = orders_.create ? orders_.create('F', order) : std::nullopt;
    if (!made) {
      res.status = 500;
      pwHtml(res, page("出错了", "<p>下单失败</p>"));
      return;
    }
    log("mall: order " + made->orderId + " " + std::to_string(made->amountFen) + " fen");
    // The link gives the amount in fen, 12345, while the page itself shows 123.45 yuan.
    pwHtml(res, page("确认订单", "<p>订单号：" + made->orderId + "</p><p>收货人：" + pwEscape(made->receiveName) + " " +
                                     pwMasked(mobile) + "</p><p>地址：" + pwEscape(made->receiveAddress) + "</p><p>金额：" +
                                     pwYuan(made->amountFen) + "元</p>" + "<a href=\"orderpay://buy?orderId=" +
                                     made->orderId + "&amp;amount=" + std::to_string(made->amountFen) + "\">立即购买</a>"));
  });
  // Acts on vxlogin with two arguments, the cipher and the digest; other scripts get the empty
  // answer and change nothing.
  server.Post("/_kit/script", [this](const httplib::Request& req, httplib::Response& res) {
    res.set_content("{}", "application/json");
    std::optional<std::vector<std::string>> args = pwCallArguments(req.body, "vxlogin", 2);
    if (!args) return;
    std::optional<std::string> mobile = mallLogin((*args)[0], (*args)[1]);
    if (!mobile) {
      log("mall: vxlogin refused: the cipher or the digest does not check out");
      return;
    }
    bool fresh = false;
    {
      std::lock_guard lock(mutex_);
      // Compared before it is overwritten. Asking for a new page on each sign-in would load the
      // list over and over if the application signs in on every load.
      fresh = mallMobile_ != *mobile;
      mallMobile_ = *mobile;
    }
    log("mall: vxlogin " + pwMasked(*mobile));
    // A page shown before the sign-in is shown again with it.
    if (fresh && req.get_header_value("X-Kit-Page").find("/membervx/pro_list.jsp") != std::string::npos)
      res.set_content("{\"navigate\":\"/membervx/pro_list.jsp\"}", "application/json");
  });
}

// ---- The card manager

void PartnerWebSite::routeCardManager(httplib::Server& server) {
  // The call whose result the page supplies ready-made; it names the queue element in its
  // attribute.
  constexpr std::string_view kFetch = "cordova.require('cordova/exec').nativeFetchMessages()";
  // The page's bridge queue, answered to the application's fetch of it.
  auto queue = [kFetch](const nlohmann::json& messages) {
    // The messages are escaped so that a closing tag inside the data cannot end the element early.
    return "<script type=\"text/x-kit-result\" data-script=\"" + pwEscape(std::string(kFetch)) + "\">" +
           pwEscape(messages.dump()) + "</script>";
  };
  // Answers 403 unless the request carries a matching app id, open id and token, or carries
  // neither app id nor token and a user was let in before. The status doubles as the flag that the
  // page below is not to be built.
  server.Get("/credtitCardButler/h5/index", [this, queue](const httplib::Request& req, httplib::Response& res) {
    const std::string appId = req.get_param_value("appId"), token = req.get_param_value("accessToken"),
                      openId = req.get_param_value("openId");
    if (!req.has_param("appId") && !req.has_param("accessToken")) {
      // Back from a card page within the app: the user let in last.
      std::lock_guard lock(mutex_);
      if (cardManagerOpenId_.empty()) res.status = 403;
    } else if (appId != options_.creditManagerAppId || openId.empty() ||
               token != payment::creditManagerToken(options_.creditManagerSecret, appId, openId)) {
      res.status = 403;
    }
    if (res.status == 403) {
      log("card manager: refused: the app id or the access token does not check out");
      pwHtml(res, page("信用卡管家", "<p>访问令牌无效</p>"));
      return;
    }
    if (!openId.empty()) {
      std::lock_guard lock(mutex_);
      cardManagerOpenId_ = openId;
      log("card manager: " + openId + " let in");
    }
    const std::string name = req.get_param_value("userName");
    std::string body = "<h1>信用卡管家</h1>" + (name.empty() ? std::string() : "<p>欢迎，" + pwEscape(name) + "</p>");
    for (size_t i = 0; i < std::size(payment::kCreditManagerCards); ++i) {
      const auto& card = payment::kCreditManagerCards[i];
      // Made a string for the substr; the page shows the last four digits, so a card number needs
      // at least four.
      const std::string number = card.cardNumber;
      body += "<a href=\"/credtitCardButler/h5/card?i=" + std::to_string(i) + "\">" + pwEscape(card.bankName) +
              " 尾号" + number.substr(number.size() - 4) + "</a>";
    }
    // One message without arguments: callback id, service, action, argument list. The link then
    // tells the application to fetch the queue.
    body += queue(nlohmann::json::array({{"cb0", "CardManager", "backToParentInterface", nlohmann::json::array()}})) +
            "<a href=\"gap://ready\">返回</a>";
    pwHtml(res, page("信用卡管家", body));
  });
  server.Get("/credtitCardButler/h5/card", [this, queue](const httplib::Request& req, httplib::Response& res) {
    {
      std::lock_guard lock(mutex_);
      if (cardManagerOpenId_.empty()) res.status = 403;
    }
    const std::string i = req.get_param_value("i");
    // The digit test comes first and keeps stoul from throwing on an empty or odd value. A 403 set
    // above takes precedence, so a user not let in does not learn which cards exist.
    if (res.status != 403 && (!pwDigits(i, 1, 1) || std::stoul(i) >= std::size(payment::kCreditManagerCards)))
      res.status = 404;
    if (res.status == 403 || res.status == 404) {
      pwHtml(res, page("信用卡管家", res.status == 403 ? "<p>访问令牌无效</p>" : "<p>卡片不存在</p>"));
      return;
    }
    const auto& card = payment::kCreditManagerCards[std::stoul(i)];
    // Each hand-over is a repayment order of the web app's own, numbered in turn, for
    // the card's bill.
    uint64_t serial = 0;
    {
      std::lock_guard lock(mutex_);
      // Counted up and read under one lock, so two requests at once get different numbers. Each
      // load of the page uses one up.
      serial = ++cardManagerOrders_;
    }
    char orderId[32];
    // Fourteen digits with leading zeros: the first is CM00000000000001. Even a full 64-bit number
    // fits the buffer.
    std::snprintf(orderId, sizeof orderId, "CM%014llu", static_cast<unsigned long long>(serial));
    // Travels to the application as the argument of loadOrderInterface. These orders do not go
    // through orders_.
    const nlohmann::json record = {{"cardNumber", card.cardNumber}, {"cardName", card.cardName},
                                   {"bankName", card.bankName},     {"paymentMoney", card.paymentMoney},
                                   {"orderId", orderId}};
    log(std::string("card manager: order ") + orderId + " for " + card.paymentMoney + " yuan");
    pwHtml(res, page("信用卡详情", "<p>" + pwEscape(card.bankName) + "</p><p>卡号：" + pwEscape(card.cardNumber) +
                                       "</p><p>持卡人：" + pwEscape(card.cardName) + "</p>" +
                                       queue(nlohmann::json::array(
                                           {{"cb1", "CardManager", "loadOrderInterface", nlohmann::json::array({record})}})) +
                                       "<a href=\"gap://ready\">去还款</a><a href=\"/credtitCardButler/h5/index\">返回卡片列表</a>"));
  });
  // This site takes nothing from scripts, so it answers with an empty object whatever is posted.
  server.Post("/_kit/script", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("{}", "application/json");
  });
}

}  // namespace sim
