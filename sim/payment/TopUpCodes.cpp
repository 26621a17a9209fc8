// Top-ups: the product types of a service flag ("GetShoppingCardType"), the data
// packages for a number ("GetPrepaidPhoneInfo") and the denominations of a gift card or
// game-point product ("GetGameMoney"); and the checks "RequestOrder" makes of an order
// of a top-up merchant (its price one the product lists, its description in the
// product's form).
#include "sim/payment/TopUpCatalogue.h"

#include "sim/payment/MoneyRules.h"
#include "sim/payment/PaymentService.h"
#include "sim/payment/RequestFields.h"

#include <array>

namespace sim::payment {
namespace {

// How an order of the merchant describes its top-up (the fields of orderDesc, "|"-joined).
enum class DescForm {
  ProductMobileAddress,  // gameId|amount|mobile number|supplier address
  AlipayAccount,         // 00|amount|mobile number|00
  FuelCard,              // mobile number|amount|19-digit card number|holder name
  MobileOnly,            // the mobile number alone
  DataPackage,           // volume|amount|mobile number|network type
  ProductAccount,        // gameId|amount|account|supplier address
};

// Rows with fewer than eight prices leave null pointers at the end, which typeOf skips.
struct TypeRow {
  const char* productId;
  const char* gameName;
  const char* gameId;
  const char* rate;
  std::array<const char*, 8> prices;  // "label=value", unused entries null
};

// A service with one product leaves its second row empty, so loops over types must test productId
// before building a string from it.
struct TypedService {
  const char* flag;
  const char* merchantId;
  const char* title;
  DescForm form;
  std::array<TypeRow, 2> types;  // unused entries have no productId
};

// The rate is only text for the list. Order checks don't add it: a 100 yuan shopping card is
// ordered as 10000 fen.
constexpr const char* kShoppingRate = "手续费为充值金额的1%";
constexpr const char* kNoFee = "免手续费";

// One merchant per flag. Each id is one the records' detail screen lists, so that a paid
// top-up's record shows its rows there: the phone credit as a mobile top-up, the shopping
// card as a prepaid card with a card number and password, with its fee.
const std::array<TypedService, 7> kTyped{{
    {"7", "0002000031", "购物卡充值", DescForm::ProductMobileAddress,
     {{{"0000000071", "沃尔玛购物卡", "SC7001", kShoppingRate, {"100元=100元", "200元=200元", "500元=500元"}},
       {"0000000072", "家乐福购物卡", "SC7002", kShoppingRate, {"99.5元=99.5元", "100元=100元", "300元=300元"}}}}},
    {"5", "0002000027", "支付宝充值", DescForm::AlipayAccount,
     {{{"0000000051", "支付宝账户充值", "ALI5001", kNoFee, {"50元=50元", "100元=100元", "200元=200元"}}}}},
    {"3", "0002000005", "加油卡充值", DescForm::FuelCard,
     {{{"0000000031", "中石化加油卡", "SINOPEC", kNoFee, {"100元=100元", "200元=200元", "500元=500元", "1000元=1000元"}}}}},
    {"1", "0001000001", "手机充值", DescForm::MobileOnly,
     {{{"0000000011", "全国话费充值", "MOB1001", kNoFee, {"30元=30元", "50元=50", "100元=100元"}}}}},
    {"2", "0002000019", "流量充值", DescForm::DataPackage, {{{"0000000021", "全国流量包", "FLOW2001", kNoFee, {}}}}},
    {"4", "0002000015", "Q币充值", DescForm::ProductAccount,
     {{{"0000000041", "QQ币", "QB4001", kNoFee, {"10个Q币=10元", "50个Q币=50元", "100个Q币=100元"}}}}},
    {"8", "0002000004", "游戏币充值", DescForm::ProductAccount,
     {{{"0000000081", "魔兽点卡", "GM8001", kNoFee, {"9.5元=9.5", "30元=30元"}},
       {"0000000082", "网易一卡通", "GM8002", kNoFee, {"10元=10元", "50元=50元"}}}}},
}};

// The label is what the list shows, while an order's description must carry flowValue: the package
// labelled "1G" is ordered as "1024M".
struct DataRow {
  const char* label;
  const char* parValue;
  const char* flowValue;
  const char* netType;
};
// Must equal the gameId of the data product in kTyped, because topUpOrderProblem looks up the
// packages by that product's gameId.
constexpr const char* kDataGameId = "FLOW2001";
constexpr std::array<DataRow, 3> kData{{
    {"100M", "10", "100M", "1"},
    {"500M", "19.9", "500M", "1"},
    {"1G", "30", "1024M", "1"},
}};

// Each product has a merchant id of its own, so the merchant alone settles which gameId an order
// means.
struct DenominationProduct {
  const char* gameId;
  const char* merchantId;
  const char* title;
  bool mobileTarget;  // a gift card sent to a mobile number; else a game account
  std::array<const char*, 4> values;
};
const std::array<DenominationProduct, 9> kDenominations{{
    {"CARD60261", "0002000006", "京东卡", true, {"50", "99.5", "100", "200"}},
    {"CARD60320", "0002000007", "1号店礼品卡", true, {"50", "100", "200"}},
    {"CARD60280", "0002000008", "苏宁易购卡", true, {"50", "100", "200"}},
    {"CARD60303", "0002000009", "亚马逊礼品卡", true, {"50", "100", "200"}},
    {"GAME52182", "0002000010", "完美点券", false, {"10", "30", "50"}},
    {"GAME1983", "0002000011", "世纪天成点数", false, {"10", "30", "50"}},
    {"GAME3993", "0002000012", "盛大点券", false, {"10", "30", "50"}},
    {"GAME1066", "0002000013", "光宇币", false, {"10", "30", "50"}},
    {"GAME24180", "0002000014", "波克城市(波克币)", false, {"10", "30", "50"}},
}};
// Shared by all the denomination products, since their merchant already tells them apart.
constexpr const char* kDenominationProductId = "0000000000";

// Yuan text ("100元", "99.5", "9.5") to fen; nothing unless it is whole yuan or has
// one or two decimals, with "元" allowed at the end.
std::optional<int64_t> yuanFen(std::string_view text) {
  constexpr std::string_view kYuan = "元";
  // The sign takes several bytes in UTF-8, so the suffix is cut by its byte size, not by one
  // character.
  if (text.ends_with(kYuan)) text.remove_suffix(kYuan.size());
  const size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view cents = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  // Refuses ".5" and "5." as well as a third decimal. Nine digits at most keep the sum below 10^11
  // fen, far inside int64_t.
  if (whole.empty() || whole.size() > 9 || (point != std::string_view::npos && (cents.empty() || cents.size() > 2)))
    return std::nullopt;
  int64_t fen = 0;
  for (char c : whole) {
    if (c < '0' || c > '9') return std::nullopt;
    fen = fen * 10 + (c - '0');
  }
  fen *= 100;
  // The first decimal counts tens of fen and the second single fen: "99.5" is 9900 + 5 * 10 =
  // 9950, and "19.95" would be 1900 + 90 + 5 = 1995.
  int64_t scale = 10;
  for (char c : cents) {
    if (c < '0' || c > '9') return std::nullopt;
    fen += (c - '0') * scale;
    scale /= 10;
  }
  return fen;
}

// A value that yuanFen cannot read gets 0 fen, so a new table entry must keep to the form yuanFen
// accepts.
TopUpPrice price(std::string_view label, std::string_view value) {
  return TopUpPrice{std::string(label), std::string(value), yuanFen(value).value_or(0)};
}

// Keeps empty fields: "a||b" gives three, a trailing bar adds an empty last one, and empty text
// gives a single empty field. The field count in descProblem relies on this.
std::vector<std::string> splitBars(std::string_view text) {
  std::vector<std::string> fields;
  size_t start = 0;
  while (true) {
    const size_t bar = text.find('|', start);
    fields.emplace_back(text.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
    if (bar == std::string_view::npos) return fields;
    start = bar + 1;
  }
}

// A dotted IPv4 address of a private network (10/8, 172.16/12, 192.168/16).
bool privateAddress(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t dot = text.find('.', start);
    parts.push_back(text.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  if (parts.size() != 4) return false;
  int octets[4];
  for (int i = 0; i < 4; ++i) {
    // Digits and length are checked before std::stoi, which throws on empty text or on a number
    // too large for int.
    if (!allDigits(parts[i], 1, 3)) return false;
    octets[i] = std::stoi(parts[i]);
    if (octets[i] > 255) return false;
  }
  return octets[0] == 10 || (octets[0] == 172 && octets[1] >= 16 && octets[1] <= 31) ||
         (octets[0] == 192 && octets[1] == 168);
}

// The pointer leads into the constant table and stays valid for the whole run; null means the
// merchant has no typed top-up.
const TypedService* typedByMerchant(std::string_view merchantId) {
  for (const TypedService& service : kTyped)
    if (merchantId == service.merchantId) return &service;
  return nullptr;
}

const DenominationProduct* denominationByMerchant(std::string_view merchantId) {
  for (const DenominationProduct& product : kDenominations)
    if (merchantId == product.merchantId) return &product;
  return nullptr;
}

// The row must have a productId. The data packages' row has no entries, so its prices come out
// empty.
TopUpType typeOf(const TypedService& service, const TypeRow& row) {
  TopUpType type{service.merchantId, row.productId, row.gameName, row.gameId, row.rate, {}};
  for (const char* entry : row.prices) {
    if (!entry) continue;
    const std::string_view text(entry);
    const size_t eq = text.find('=');
    // The label is the text before "=" and the value the text after it: "50元=50" shows "50元",
    // reports "50" and stands for 5000 fen.
    type.prices.push_back(price(text.substr(0, eq), text.substr(eq + 1)));
  }
  return type;
}

// A listed price, to the fen or by its whole yuan: the typed top-ups and the
// denominations order a price's whole yuan ("99.5元" is ordered as 9900 fen).
bool listed(const std::vector<TopUpPrice>& prices, int64_t fen) {
  // A 99.5 yuan price thus accepts 9950 or 9900 fen. Data packages do not come through here, so
  // their 19.9 yuan must be ordered as exactly 1990.
  for (const TopUpPrice& p : prices)
    if (p.fen == fen || wholeYuanOf(p.fen) == fen) return true;
  return false;
}

// The "|"-joined description in its form; why not, or nothing.
std::optional<std::string> descProblem(DescForm form, const std::string& gameId, int64_t fen,
                                       std::string_view orderDesc, std::string_view orderRemark,
                                       bool mobileTarget) {
  // The description must repeat the ordered amount in fen, not the listed price: a 99.5 yuan card
  // ordered as 9900 has to say "9900".
  const std::string amount = std::to_string(fen);
  // Handled before the split, as this form has a single field and would fail the count of four.
  // The remark is not compared.
  if (form == DescForm::MobileOnly) {
    return validMobile(std::string(orderDesc)) ? std::nullopt
                                                : std::optional<std::string>("orderDesc is not a mobile number");
  }
  const std::vector<std::string> f = splitBars(orderDesc);
  // Guards the indexing below. A bar inside a field, such as a holder's name, makes five fields
  // and is refused as well.
  if (f.size() != 4) return "orderDesc has " + std::to_string(f.size()) + " fields, not 4";
  switch (form) {
    case DescForm::ProductMobileAddress:
    case DescForm::ProductAccount:
      if (f[0] != gameId) return "orderDesc names product " + f[0];
      if (f[1] != amount) return "orderDesc amount " + f[1];
      // Gift cards and shopping cards go to a mobile number; for game points and Q币 any account
      // that isn't empty will do.
      if (f[2].empty() || (mobileTarget && !validMobile(f[2]))) return "orderDesc target " + f[2];
      if (f[2] != orderRemark) return "orderRemark is not the target";
      if (!privateAddress(f[3])) return "orderDesc does not end with a private address";
      return std::nullopt;
    case DescForm::AlipayAccount:
      // The remark is not compared for this form, unlike the other four-field ones.
      if (f[0] != "00" || f[3] != "00" || f[1] != amount || !validMobile(f[2])) return "orderDesc " + std::string(orderDesc);
      return std::nullopt;
    case DescForm::FuelCard:
      if (!validMobile(f[0]) || f[1] != amount) return "orderDesc mobile or amount";
      // The card number must appear both here and as the order's remark, and the two must agree
      // exactly.
      if (!allDigits(f[2], 19, 19) || f[2] != orderRemark) return "orderDesc card number";
      if (f[3].empty()) return "orderDesc has no holder name";
      return std::nullopt;
    case DescForm::DataPackage:
      if (f[1] != amount || !validMobile(f[2]) || f[2] != orderRemark) return "orderDesc amount or number";
      // Price, volume and network type must all belong to one row: "500M|1990|number|1" fits the
      // second, while "500M|1000|number|1" fits none.
      for (const DataRow& row : kData)
        if (yuanFen(row.parValue) == fen && f[0] == row.flowValue && f[3] == row.netType) return std::nullopt;
      return "orderDesc names no package of that price";
    // Already answered above; the case keeps the switch covering every form.
    case DescForm::MobileOnly: break;
  }
  return std::nullopt;
}

}  // namespace

// Builds the list afresh from the constant table at each call, so callers own what they get.
std::vector<TopUpType> topUpTypes(std::string_view flag) {
  std::vector<TopUpType> types;
  for (const TypedService& service : kTyped) {
    if (flag != service.flag) continue;
    for (const TypeRow& row : service.types)
      if (row.productId) types.push_back(typeOf(service, row));
  }
  return types;
}

std::vector<DataPackage> dataPackages(std::string_view gameId) {
  std::vector<DataPackage> packages;
  if (gameId != kDataGameId) return packages;
  for (const DataRow& row : kData) packages.push_back({price(row.label, row.parValue), row.flowValue, row.netType});
  return packages;
}

// The label joins title, value and "元", as in "京东卡99.5元", while the value stays the bare number
// "99.5".
std::vector<TopUpPrice> denominations(std::string_view gameId) {
  std::vector<TopUpPrice> found;
  for (const DenominationProduct& product : kDenominations) {
    if (gameId != product.gameId) continue;
    for (const char* value : product.values)
      if (value) found.push_back(price(std::string(product.title) + value + "元", value));
  }
  return found;
}

// The two tables share no merchant id, so the order of the lookups does not affect the answer.
std::optional<std::string> topUpMerchantName(std::string_view merchantId) {
  if (const TypedService* service = typedByMerchant(merchantId)) return service->title;
  if (const DenominationProduct* product = denominationByMerchant(merchantId)) return product->title;
  return std::nullopt;
}

// Checks the product first, then the price, then the description, and returns the first problem
// found. Prices come from the same tables as the lists, so a price added there is offered and
// accepted together.
std::optional<std::string> topUpOrderProblem(std::string_view merchantId, std::string_view productId,
                                             int64_t orderAmtFen, std::string_view orderDesc,
                                             std::string_view orderRemark, std::string_view payTool) {
  if (const TypedService* service = typedByMerchant(merchantId)) {
    for (const TypeRow& row : service->types) {
      if (!row.productId || productId != row.productId) continue;
      const TopUpType type = typeOf(*service, row);
      // A data product's own price list is empty, so its amount is looked for among the packages
      // instead; descProblem then ties that amount to a volume and network type.
      if (service->form == DescForm::DataPackage) {
        bool found = false;
        for (const DataPackage& package : dataPackages(type.gameId)) found = found || package.price.fen == orderAmtFen;
        if (!found) return "orderAmt " + std::to_string(orderAmtFen) + " is no package price";
      } else if (!listed(type.prices, orderAmtFen)) {
        return "orderAmt " + std::to_string(orderAmtFen) + " is not a price of " + row.gameName;
      }
      // Only the shopping cards demand a mobile number as their target through this flag. Forms
      // other than the two that name a product ignore it.
      return descProblem(service->form, type.gameId, orderAmtFen, orderDesc, orderRemark,
                         service->form == DescForm::ProductMobileAddress);
    }
    return "productId " + std::string(productId) + " is not a product of " + service->title;
  }
  // With any other payTool the order falls through to the end and passes unchecked, even its
  // productId and amount.
  if (const DenominationProduct* product = denominationByMerchant(merchantId); product && payTool == "01") {
    if (productId != kDenominationProductId) return "productId " + std::string(productId);
    std::vector<TopUpPrice> prices = denominations(product->gameId);
    if (!listed(prices, orderAmtFen)) return "orderAmt " + std::to_string(orderAmtFen) + " is no denomination";
    // A 京东卡 of 99.5 yuan ordered as 9900 fen needs "CARD60261|9900|mobile number|private address",
    // with the same number as the remark.
    return descProblem(DescForm::ProductAccount, product->gameId, orderAmtFen, orderDesc, orderRemark,
                       product->mobileTarget);
  }
  return std::nullopt;
}

// --- The requests -----------------------------------------------------------------

std::string PaymentService::shoppingCardTypes(const ReceivedRequest& request, const UserRecord& user,
                                              Effects& effects) {
  const std::string flag = request.field("flag");
  // Flag 9 has no row in kTyped and would be refused below, so it must be sent to repaymentModes
  // first.
  if (flag == "9") return repaymentModes(request, user, effects);
  const std::vector<TopUpType> types = topUpTypes(flag);
  if (types.empty()) return refuse(request, kBadField, "flag " + flag, effects);
  nlohmann::json list = nlohmann::json::array();
  for (const TopUpType& type : types) {
    // Starts as an explicit array so that the data packages, which have no prices here, send an
    // empty list and not null.
    nlohmann::json prices = nlohmann::json::array();
    // The field names differ between requests: onlineName and praValue here, onlinename and
    // parvalue in the two below. They are not interchangeable.
    for (const TopUpPrice& p : type.prices) prices.push_back({{"onlineName", p.label}, {"praValue", p.value}});
    list.push_back({{"merchantId", type.merchantId},
                    {"productId", type.productId},
                    {"gameName", type.gameName},
                    {"gameId", type.gameId},
                    {"rate", type.rate},
                    {"transactionValue", prices}});
  }
  effects.log.push_back("GetShoppingCardType 0000 " + user.mobileNo + " flag " + flag);
  return writeReply(request.code, kOk, {{"data", dataText({{"getRbPassOnInfo", list}})}});
}

std::string PaymentService::prepaidPhoneInfo(const ReceivedRequest& request, const UserRecord& user,
                                             Effects& effects) {
  const std::string gameId = request.field("gameId");
  const std::string phone = request.field("prepaidPhone");
  // The number is checked before the gameId, so a request with both wrong is answered with
  // kBadMobile. It does not choose the packages, which depend on the gameId alone.
  if (!validMobile(phone)) return refuse(request, kBadMobile, "prepaidPhone " + phone, effects);
  const std::vector<DataPackage> packages = dataPackages(gameId);
  if (packages.empty()) return refuse(request, kBadField, "gameId " + gameId, effects);
  nlohmann::json rows = nlohmann::json::array();
  for (const DataPackage& package : packages) {
    rows.push_back({{"onlinename", package.price.label},
                    {"parvalue", package.price.value},
                    {"flowvalue", package.flowValue},
                    {"nettype", package.netType}});
  }
  effects.log.push_back("GetPrepaidPhoneInfo 0000 " + user.mobileNo + " " + phone);
  return writeReply(request.code, kOk, {{"data", dataText({{"resultBean", rows}})}});
}

std::string PaymentService::gameMoney(const ReceivedRequest& request, const UserRecord& user, Effects& effects) {
  const std::string gameId = request.field("gameId");
  const std::vector<TopUpPrice> prices = denominations(gameId);
  // An unknown gameId is the one way to an empty list, since each product in the table has values.
  if (prices.empty()) return refuse(request, kBadField, "gameId " + gameId, effects);
  nlohmann::json rows = nlohmann::json::array();
  for (const TopUpPrice& p : prices) rows.push_back({{"onlinename", p.label}, {"parvalue", p.value}});
  effects.log.push_back("GetGameMoney 0000 " + user.mobileNo + " " + gameId);
  return writeReply(request.code, kOk, {{"data", dataText({{"resultBean", rows}})}});
}

}  // namespace sim::payment
