// Utility bills: the regions, bill types, charging units and account classes the
// service can collect for ("QueryProvince", "QueryCity", "QueryPayProject",
// "QueryPayUnit", "QueryClassId"), the bill of an account ("QueryBalance"), and the
// check of a bill order ("RequestOrder" of kBillMerchantId), which must name an open
// bill exactly and ask for its whole balance. The lists answer in the JSON text of
// `data`, the rows under `resultBean`.
#include "sim/payment/MoneyRules.h"
#include "sim/payment/PaymentService.h"

#include <array>
#include <span>

namespace sim::payment {
namespace {

// The ids in these tables are text and are compared as text with the request's fields, so a code
// has to match character for character, leading zeros included.
struct BillProvince {
  const char* provinceid;
  const char* provincename;
};
struct BillCity {
  const char* provinceid;
  const char* cityid;
  const char* cityname;
};
// A payprojectid is unique only within its city: "1" stands for both 4403 and 4401, so a lookup
// needs the cityid with it.
struct BillProject {
  const char* cityid;
  const char* payprojectid;
  const char* payprojectname;
};
struct BillClass {
  const char* payunitid;
  const char* productid;
  const char* productname;
};
// QueryBalance finds a unit by payunitid alone and takes the city and type from the row, so a
// payunitid must not repeat, even in another city.
struct BillUnit {
  const char* cityid;
  const char* payprojectid;
  const char* payunitid;
  const char* payunitname;
};

// The count is part of the type: more rows than it do not compile, and fewer leave rows of null
// pointers, which the string comparisons must not meet. Change it with the rows.
constexpr std::array<BillProvince, 2> kBillProvinces{{{"44", "广东省"}, {"11", "北京市"}}};
constexpr std::array<BillCity, 3> kBillCities{{
    {"44", "4403", "深圳市"},
    {"44", "4401", "广州市"},
    {"11", "1101", "北京市"},
}};
// Beijing collects nothing yet.
constexpr std::array<BillProject, 5> kBillProjects{{
    {"4403", "1", "水费"},
    {"4403", "2", "电费"},
    {"4403", "3", "燃气费"},
    {"4401", "1", "水费"},
    {"4401", "2", "电费"},
}};
// QueryBalance compares payunitname exactly with the name in the request, as it does the province
// and city names, so rewording one here changes which requests are accepted.
constexpr std::array<BillUnit, 6> kBillUnits{{
    {"4403", "1", "440301", "深圳市水务集团"},
    {"4403", "1", "440302", "深圳市物业代收点"},  // takes no bills: no account class
    {"4403", "2", "440311", "深圳供电局"},
    {"4403", "3", "440321", "深圳市燃气集团"},
    {"4401", "1", "440101", "广州市自来水公司"},
    {"4401", "2", "440111", "广州供电局"},
}};
// A unit without a row here still answers QueryClassId, with an empty list, but no cardid can pass
// QueryBalance for it.
constexpr std::array<BillClass, 6> kBillClasses{{
    {"440301", "44030101", "居民生活用水"},
    {"440301", "44030102", "非居民用水"},
    {"440311", "44031101", "居民生活用电"},
    {"440321", "44032101", "管道天然气"},
    {"440101", "44010101", "居民生活用水"},
    {"440111", "44011101", "居民生活用电"},
}};

inline constexpr ReplyCode kBillUnknown{"3001", "未查询到该户号的账单"};
inline constexpr ReplyCode kBillPaid{"3002", "该户号当前无欠费"};

// Returns the first match as a pointer into the table, which lives as long as the program, or
// null. Callers must name Row, because it cannot be deduced through the conversion from std::array
// to std::span.
template <class Row>
const Row* billFind(std::span<const Row> rows, auto matches) {
  for (const Row& row : rows)
    if (matches(row)) return &row;
  return nullptr;
}

// Both ids must stand in one row: "11" with "4403" finds nothing, though each exists.
const BillCity* billCity(const std::string& provinceid, const std::string& cityid) {
  return billFind<BillCity>(kBillCities,
                            [&](const BillCity& c) { return provinceid == c.provinceid && cityid == c.cityid; });
}

const BillProject* billProject(const std::string& cityid, const std::string& type) {
  return billFind<BillProject>(kBillProjects,
                               [&](const BillProject& p) { return cityid == p.cityid && type == p.payprojectid; });
}

// The province is not looked at here, so callers with a provinceid from outside pair this with
// billCity.
const BillUnit* billUnit(const std::string& cityid, const std::string& type, const std::string& payunitid) {
  return billFind<BillUnit>(kBillUnits, [&](const BillUnit& u) {
    return cityid == u.cityid && type == u.payprojectid && payunitid == u.payunitid;
  });
}

bool billClassOf(const std::string& payunitid, const std::string& productid) {
  return billFind<BillClass>(kBillClasses, [&](const BillClass& c) {
           return payunitid == c.payunitid && productid == c.productid;
         }) != nullptr;
}

std::string billRows(const nlohmann::json& rows) { return dataText({{"resultBean", rows}}); }

// The fields of a bill order's description, split at "|"; nothing unless there are
// exactly eight.
std::optional<std::array<std::string, 8>> billOrderFields(const std::string& desc) {
  std::array<std::string, 8> fields;
  size_t start = 0;
  for (size_t i = 0; i < fields.size(); ++i) {
    const size_t end = desc.find('|', start);
    const bool last = i + 1 == fields.size();
    // The last field, and no other, must have no separator after it. Seven fields fail at i = 6,
    // where none is found too early; nine fail at i = 7, where one is still found. Empty fields
    // pass and stay empty.
    if (last != (end == std::string::npos)) return std::nullopt;
    fields[i] = desc.substr(start, last ? std::string::npos : end - start);
    // After the last field end is npos and this wraps to 0, but the loop ends before start is used
    // again.
    start = end + 1;
  }
  return fields;
}

}  // namespace

// Checks the required fields first, then lets the branch of the code fill rows, and wraps them
// once at the end. Each refusal returns at once, so the success line is logged only for an
// answered query. The last branch takes whatever the others did not name, so a new code needs its
// own branch as well as its row in the map.
std::string PaymentService::billQuery(const ReceivedRequest& request, const UserRecord& user, Effects& effects) {
  const std::string& code = request.code;
  // Every field the request names must be there and not empty.
  static const std::map<std::string, std::vector<const char*>> needed = {
      {"QueryProvince", {}},
      {"QueryCity", {"provinceid"}},
      {"QueryPayProject", {"provinceid", "cityid"}},
      {"QueryPayUnit", {"provinceid", "cityid", "type"}},
      {"QueryClassId", {"provinceid", "cityid", "type", "chargecompanycode"}},
      {"QueryBalance", {"provname", "cityname", "type", "chargecompanyname", "chargecompanycode", "cardid", "account"}},
  };
  // at() throws for a code missing from the map, so only the six codes listed may be sent here.
  for (const char* name : needed.at(code)) {
    if (request.field(name).empty()) return refuse(request, kBadField, std::string("no ") + name, effects);
  }
  const std::string provinceid = request.field("provinceid");
  const std::string cityid = request.field("cityid");
  const std::string type = request.field("type");
  // Made as an array so that a query without matches answers [] and not null.
  nlohmann::json rows = nlohmann::json::array();

  if (code == "QueryProvince") {
    for (const BillProvince& p : kBillProvinces) rows.push_back({{"provinceid", p.provinceid}, {"provincename", p.provincename}});
  } else if (code == "QueryCity") {
    for (const BillCity& c : kBillCities)
      if (provinceid == c.provinceid) rows.push_back({{"provinceid", c.provinceid}, {"cityid", c.cityid}, {"cityname", c.cityname}});
    // Every province in the table has a city, so no rows means an unknown provinceid. A province
    // added without cities would be refused here too.
    if (rows.empty()) return refuse(request, kBadField, "provinceid " + provinceid, effects);
  } else if (code == "QueryPayProject") {
    // The region is checked by itself because an empty list is a valid answer here: 11/1101 is
    // known and gets no projects.
    if (!billCity(provinceid, cityid)) return refuse(request, kBadField, "region " + provinceid + "/" + cityid, effects);
    for (const BillProject& p : kBillProjects)
      if (cityid == p.cityid) rows.push_back({{"payprojectid", p.payprojectid}, {"payprojectname", p.payprojectname}});
  } else if (code == "QueryPayUnit") {
    // The type must be collected in that very city: "3" is accepted for 4403 and refused for 4401.
    if (!billCity(provinceid, cityid) || !billProject(cityid, type))
      return refuse(request, kBadField, "bill type " + type + " in " + cityid, effects);
    for (const BillUnit& u : kBillUnits)
      if (cityid == u.cityid && type == u.payprojectid)
        rows.push_back({{"payunitid", u.payunitid}, {"payunitname", u.payunitname}});
  } else if (code == "QueryClassId") {
    const std::string unit = request.field("chargecompanycode");
    if (!billCity(provinceid, cityid) || !billUnit(cityid, type, unit))
      return refuse(request, kBadField, "unit " + unit + " of type " + type + " in " + cityid, effects);
    for (const BillClass& c : kBillClasses)
      if (unit == c.payunitid) rows.push_back({{"productid", c.productid}, {"productname", c.productname}});
  } else {
    // QueryBalance: the unit, named by its code and its name in its province and city,
    // and one of its account classes.
    const std::string unitCode = request.field("chargecompanycode");
    const BillUnit* unit = billFind<BillUnit>(kBillUnits, [&](const BillUnit& u) { return unitCode == u.payunitid; });
    // Walks up from unit to city to province, for example 440301 to 4403 to 44, each step giving
    // null if the one before did. A province that is found therefore proves all three pointers,
    // and the test below relies on checking it first.
    const BillCity* city = unit ? billFind<BillCity>(kBillCities, [&](const BillCity& c) { return std::string(c.cityid) == unit->cityid; })
                                : nullptr;
    const BillProvince* province =
        city ? billFind<BillProvince>(kBillProvinces, [&](const BillProvince& p) { return std::string(p.provinceid) == city->provinceid; })
             : nullptr;
    if (!province || request.field("provname") != province->provincename || request.field("cityname") != city->cityname ||
        type != unit->payprojectid || request.field("chargecompanyname") != unit->payunitname ||
        !billClassOf(unitCode, request.field("cardid"))) {
      return refuse(request, kBadField, "unit " + unitCode + " or its region, name, type or class", effects);
    }
    const std::string account = request.field("account");
    std::optional<BillRecord> bill = store_->bill(account);
    // A bill held under another unit or class is answered like a missing one: 0755001 asked for
    // with class 44030102 gets kBillUnknown. Only a matching request goes on to learn whether the
    // bill is paid.
    if (!bill || bill->unitCode != unitCode || bill->productId != request.field("cardid"))
      return refuse(request, kBillUnknown, "account " + account, effects);
    if (!bill->paidOrderId.empty()) return refuse(request, kBillPaid, "account " + account, effects);
    // billOrderRefusal compares an order's balance field with this same yuanText result, so the
    // two must keep using one format.
    nlohmann::json row = {{"accountName", bill->accountName}, {"account", bill->account}, {"balance", yuanText(bill->balanceFen)}};
    if (!bill->contractNo.empty()) row["contractNo"] = bill->contractNo;
    rows.push_back(row);
  }
  effects.log.push_back(code + " 0000 " + user.mobileNo);
  return writeReply(code, kOk, {{"data", billRows(rows)}});
}

// Returns the refusal reply, or nothing when the order may go on. It only reads the bill: two
// orders for one open bill can both pass, and settleBill later lets just the first of them mark it
// paid.
std::optional<std::string> PaymentService::billOrderRefusal(const ReceivedRequest& request, const OrderRecord& order,
                                                            Effects& effects) {
  const std::string desc = request.field("orderDesc");
  std::optional<std::array<std::string, 8>> fields = billOrderFields(desc);
  if (!fields) return refuse(request, kOrderMismatch, "orderDesc is not eight fields", effects);
  // The names bind by position. billOrderAccount in the store also takes the third field as the
  // account, so a change of order has to be made in both places.
  const auto& [productId, balance, account, contractNo, provinceId, cityId, projectType, unitCode] = *fields;
  std::optional<BillRecord> bill = store_->bill(account);
  if (!bill) return refuse(request, kBillUnknown, "account " + account, effects);
  if (!bill->paidOrderId.empty()) return refuse(request, kBillPaid, "account " + account, effects);
  // A bill without a contract number is named "(null)" in that field, as the phones
  // write the number they were never given; an empty field names no bill.
  const std::string contractNamed = bill->contractNo.empty() ? "(null)" : bill->contractNo;
  // For account 0755001 the description must read 44030101, the yuanText of 5678, 0755001, HT0001,
  // 44, 4403, 1 and 440301, joined by "|".
  const bool named = billCity(provinceId, cityId) && billUnit(cityId, projectType, unitCode) &&
                     bill->unitCode == unitCode && bill->productId == productId && contractNamed == contractNo &&
                     balance == yuanText(bill->balanceFen);
  // The amount is checked apart from the description, since a correct balance text could come with
  // another orderAmtFen: that bill needs exactly 5678.
  if (!named || order.orderAmtFen != bill->balanceFen || order.payTool != "01")
    return refuse(request, kOrderMismatch, "order " + desc + " of " + std::to_string(order.orderAmtFen) +
                                               " fen is not the bill of " + account, effects);
  return std::nullopt;
}

}  // namespace sim::payment
