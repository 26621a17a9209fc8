// The parts of the simulated partner outside the market: the members' data kept in the
// state file between runs, and the plain pages and banner pictures of the partner's
// site.
#include "sim/partner/PartnerService.h"

#include "kit/gfx/CairoCanvas.h"
#include "kit/gfx/ImageCodec.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace sim::partner {
namespace {

using nlohmann::json;

// The pages of the partner's site by name: title and body text.
struct SitePage {
  const char* name;
  const char* title;
  const char* body;
};
constexpr SitePage kSitePages[] = {
    {"help", "帮助中心", "沛立炒股为您提供沪深两市股票的行情浏览与实盘交易。如有疑问，请致电客服 400-000-0000。"},
    {"invest-agreement", "投资协议", "本协议由您与沛立炒股平台订立，约定实盘方案的出资、风控与结算规则。"},
    {"trade-rules", "交易规则", "交易时间为交易日 09:30-11:30、13:00-15:00；买入以 100 股为一手。"},
    {"card-agreement", "银行卡绑定协议", "您同意将本人名下银行卡绑定至沛立炒股账户，用于充值与提现。"},
    {"limits", "银行限额说明", "各银行单笔与单日充值限额以银行公布为准。"},
    {"profile", "个人主页", "这里展示您的交易记录与收益。"},
    {"weixin", "关注微信", "在微信中搜索公众号“沛立炒股”并关注，即可收到交易与资金提醒。"},
    {"banner1", "新手指南", "三步开始：设置昵称，选择股票，选择实盘方案。"},
    {"banner2", "沛众热买", "看看沛众会员正在买入的股票。"},
    {"banner3", "交易规则", "交易时间为交易日 09:30-11:30、13:00-15:00。"},
};

std::string partnerHtmlEscape(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::optional<int> partnerPixels(const QueryFields& query, const char* key) {
  auto it = query.find(key);
  if (it == query.end() || it->second.empty() || it->second.size() > 4 ||
      it->second.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  int value = std::stoi(it->second);
  if (value < 1 || value > 4096) return std::nullopt;
  return value;
}

}  // namespace

std::optional<Answer> PartnerService::servePage(std::string_view path, const QueryFields& query) {
  {
    std::lock_guard lock(mutex_);
    if (auto picture = serveAvatar(path)) return picture;
  }
  constexpr std::string_view kPages = "/pages/";
  constexpr std::string_view kPictures = "/pictures/banner";
  // The module's help, agreement, rules, card and limit pages, under the paths it asks for.
  static constexpr std::pair<std::string_view, std::string_view> kAliases[] = {
      {"/help/help_sdk.html", "help"},
      {"/protocol/protocol.html", "invest-agreement"},
      {"/protocol/rule.html", "trade-rules"},
      {"/protocol/bindcard.html", "card-agreement"},
      {"/limit.html", "limits"},
      {"/spread/weixin.html", "weixin"},
  };
  std::string_view alias;
  for (const auto& [aliasPath, name] : kAliases) {
    if (path == aliasPath) alias = name;
  }
  if (!alias.empty() || (path.starts_with(kPages) && path.ends_with(".html"))) {
    std::string_view name = !alias.empty() ? alias : path.substr(kPages.size(), path.size() - kPages.size() - 5);
    for (const SitePage& page : kSitePages) {
      if (name != page.name) continue;
      const std::string title = partnerHtmlEscape(page.title);
      Answer answer;
      answer.contentType = "text/html; charset=UTF-8";
      answer.content = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
                       "content=\"width=device-width\"><title>" +
                       title + "</title></head>\n<body><h1>" + title + "</h1><p>" + partnerHtmlEscape(page.body) +
                       "</p></body></html>\n";
      return answer;
    }
    return std::nullopt;
  }
  if (path.starts_with(kPictures) && path.size() == kPictures.size() + 5 && path.ends_with(".png")) {
    const char digit = path[kPictures.size()];
    if (digit < '1' || digit > '3') return std::nullopt;
    // The picture is drawn at the size asked for: a coloured field with the banner's title.
    const int width = partnerPixels(query, "width").value_or(640);
    const int height = partnerPixels(query, "height").value_or(258);
    static constexpr kit::Color kColours[] = {kit::Color::rgb(234, 0, 20), kit::Color::rgb(255, 140, 0),
                                              kit::Color::rgb(36, 110, 200)};
    static constexpr const char* kTitles[] = {"新手指南", "沛众热买", "交易规则"};
    const int index = digit - '1';
    kit::CairoCanvas canvas(width, height);
    canvas.setFillColor(kColours[index]);
    canvas.fillRect({0, 0, static_cast<double>(width), static_cast<double>(height)});
    const double size = std::max(12.0, height / 5.0);
    canvas.drawText(kTitles[index], kit::Rect{0, (height - size * 1.2) / 2, static_cast<double>(width), size * 1.2},
                    kit::Font::boldSystem(size), kit::Color::white(), kit::TextAlignment::Center);
    kit::Bytes png = kit::encodePng(canvas.image());
    if (png.empty()) return std::nullopt;
    Answer answer;
    answer.contentType = "image/png";
    answer.content.assign(png.begin(), png.end());
    return answer;
  }
  return std::nullopt;
}

json PartnerService::stateJson() const {
  json members = json::array();
  for (const auto& [id, member] : members_) {
    json favourites = json::array();
    for (const StockKey& key : member.favourites) favourites.push_back(json{{"stockMarket", key.market}, {"stockCode", key.code}});
    members.push_back(json{{"memberId", member.memberId},
                           {"userId", member.userId},
                           {"nickName", member.nickName},
                           {"availableFen", member.availableFen},
                           {"frozenFen", member.frozenFen},
                           {"favourites", std::move(favourites)},
                           {"funds", fundsStateJson(member)}});
  }
  json orders = json::array();
  auto seconds = [](std::chrono::system_clock::time_point at) {
    return std::chrono::duration_cast<std::chrono::seconds>(at.time_since_epoch()).count();
  };
  for (const auto& [id, order] : orders_) {
    orders.push_back(json{{"orderId", order.orderId},
                          {"memberId", order.memberId},
                          {"wfdSchemeId", order.wfdSchemeId},
                          {"stockMarket", order.stock->market},
                          {"stockCode", order.stock->code},
                          {"quantityOfBuy", order.quantityOfBuy},
                          {"priceOfBuyFen", order.priceOfBuyFen},
                          {"quantityOfHold", order.quantityOfHold},
                          {"quantityOfSell", order.quantityOfSell},
                          {"priceOfSellFen", order.priceOfSellFen},
                          {"status", order.status},
                          {"sellable", order.sellable},
                          {"boughtAt", seconds(order.boughtAt)},
                          {"soldAt", seconds(order.soldAt)},
                          {"marginFen", order.marginFen},
                          {"feeFen", order.feeFen},
                          {"reasonOfSell", order.reasonOfSell},
                          {"terminationDay", order.terminationDay},
                          {"buyFilled", order.buyFilled},
                          {"partnerProfitFen", order.partnerProfitFen},
                          {"investorProfitFen", order.investorProfitFen},
                          {"filledAt", seconds(order.filledAt)},
                          {"settledAt", seconds(order.settledAt)},
                          {"buyObjectionId", order.buyObjectionId},
                          {"sellObjectionId", order.sellObjectionId}});
  }
  json objections = json::array();
  for (const auto& [id, objection] : objections_) {
    objections.push_back(json{{"objectionId", objection.objectionId},
                              {"memberId", objection.memberId},
                              {"orderId", objection.orderId},
                              {"tradeType", objection.tradeType},
                              {"content", objection.content},
                              {"submittedAt", seconds(objection.submittedAt)}});
  }
  return json{{"version", 1},
              {"members", std::move(members)},
              {"orders", std::move(orders)},
              {"objections", std::move(objections)},
              {"nextUserId", nextUserId_},
              {"nextOrderId", nextOrderId_},
              {"nextObjectionId", nextObjectionId_}};
}

void PartnerService::loadState() {
  if (options_.statePath.empty() || !std::filesystem::exists(options_.statePath)) return;
  std::ifstream in(options_.statePath, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::optional<json> state = in ? parseJson(text.str()) : std::nullopt;
  auto fail = [&](const std::string& why) {
    stateError_ = options_.statePath + ": " + why;
    members_.clear();
    orders_.clear();
    objections_.clear();
  };
  if (!state || !state->is_object() || state->value("version", 0) != 1) return fail("not a state file of this simulator");
  try {
    for (const json& entry : state->at("members")) {
      Member member;
      member.memberId = entry.at("memberId").get<int32_t>();
      member.userId = entry.at("userId").get<int32_t>();
      member.nickName = entry.at("nickName").get<std::string>();
      // Files written before balances were kept hold none: the opening balance then.
      member.availableFen = entry.value("availableFen", member.availableFen);
      member.frozenFen = entry.value("frozenFen", member.frozenFen);
      for (const json& key : entry.at("favourites")) {
        member.favourites.push_back(StockKey{key.at("stockMarket").get<int>(), key.at("stockCode").get<std::string>()});
      }
      loadFundsState(member, entry);
      if (member.memberId <= 0) return fail("a member id is not positive");
      members_[member.memberId] = std::move(member);
    }
    for (const json& entry : state->at("orders")) {
      Order order;
      order.orderId = entry.at("orderId").get<int64_t>();
      order.memberId = entry.at("memberId").get<int32_t>();
      order.wfdSchemeId = entry.at("wfdSchemeId").get<int32_t>();
      order.stock = catalogue_.find(entry.at("stockMarket").get<int>(), entry.at("stockCode").get<std::string>());
      if (!order.stock) return fail("an order names a stock this catalogue does not list (another seed?)");
      order.quantityOfBuy = entry.at("quantityOfBuy").get<int32_t>();
      order.priceOfBuyFen = entry.at("priceOfBuyFen").get<int64_t>();
      order.quantityOfHold = entry.at("quantityOfHold").get<int32_t>();
      order.quantityOfSell = entry.at("quantityOfSell").get<int32_t>();
      order.priceOfSellFen = entry.at("priceOfSellFen").get<int64_t>();
      order.status = entry.at("status").get<int>();
      order.sellable = entry.at("sellable").get<bool>();
      order.boughtAt = std::chrono::system_clock::time_point(std::chrono::seconds(entry.at("boughtAt").get<int64_t>()));
      order.soldAt = std::chrono::system_clock::time_point(std::chrono::seconds(entry.at("soldAt").get<int64_t>()));
      order.marginFen = entry.value("marginFen", int64_t{0});
      order.feeFen = entry.value("feeFen", int64_t{0});
      order.reasonOfSell = entry.value("reasonOfSell", 0);
      order.terminationDay = entry.value("terminationDay", int64_t{0});
      // Older files knew only held orders, bought at once.
      order.buyFilled = entry.value("buyFilled", order.status != 1000);
      order.partnerProfitFen = entry.value("partnerProfitFen", int64_t{0});
      order.investorProfitFen = entry.value("investorProfitFen", int64_t{0});
      order.filledAt = std::chrono::system_clock::time_point(std::chrono::seconds(entry.value("filledAt", int64_t{0})));
      order.settledAt = std::chrono::system_clock::time_point(std::chrono::seconds(entry.value("settledAt", int64_t{0})));
      order.buyObjectionId = entry.value("buyObjectionId", 0);
      order.sellObjectionId = entry.value("sellObjectionId", 0);
      orders_[order.orderId] = order;
    }
    for (const json& entry : state->value("objections", json::array())) {
      Objection objection;
      objection.objectionId = entry.at("objectionId").get<int32_t>();
      objection.memberId = entry.at("memberId").get<int32_t>();
      objection.orderId = entry.at("orderId").get<int64_t>();
      objection.tradeType = entry.at("tradeType").get<std::string>();
      objection.content = entry.at("content").get<std::string>();
      objection.submittedAt =
          std::chrono::system_clock::time_point(std::chrono::seconds(entry.at("submittedAt").get<int64_t>()));
      objections_[objection.objectionId] = objection;
    }
    nextObjectionId_ = std::max(nextObjectionId_, state->value("nextObjectionId", 1));
    nextUserId_ = std::max(nextUserId_, state->at("nextUserId").get<int32_t>());
    nextOrderId_ = std::max(nextOrderId_, state->at("nextOrderId").get<int64_t>());
  } catch (const json::exception& error) {
    return fail(std::string("unreadable: ") + error.what());
  }
}

void PartnerService::saveState() {
  // A file that could not be read is left as it is: nothing in it is lost.
  if (options_.statePath.empty() || !stateError_.empty()) return;
  const std::string temporary = options_.statePath + ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << stateJson().dump(1) << "\n";
    if (!out.flush()) {
      if (onLog) onLog("state: cannot write " + temporary);
      return;
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, options_.statePath, error);
  if (error && onLog) onLog("state: cannot replace " + options_.statePath + ": " + error.message());
}

}  // namespace sim::partner
