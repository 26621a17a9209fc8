/*
 * Generates a bank's branches on demand from constant tables of head offices, cities and Beijing
 * places. A search by bank and city and a look-up by id both go through allBranches, so they agree
 * on names and ids. An id is the bank, the city and the branch's position in the generated list.
 * Reordering the places, or inserting one before the end, therefore gives existing ids, including
 * those saved with bound cards, to other branches.
 */
#include "sim/payment/BankBranches.h"

#include <array>

namespace sim::payment {
namespace {

struct City {
  const char* provinceId;
  const char* provinceName;
  const char* cityId;
  const char* cityName;
  const char* shortName;  // as branch names write it
};

constexpr std::array<City, 6> kCities{{
    {"110000", "北京市", "110100", "北京市", "北京"},
    {"120000", "天津市", "120100", "天津市", "天津"},
    {"310000", "上海市", "310100", "上海市", "上海"},
    {"330000", "浙江省", "330100", "杭州市", "杭州"},
    {"440000", "广东省", "440100", "广州市", "广州"},
    {"440000", "广东省", "440300", "深圳市", "深圳"},
}};

// Beijing's branch places; 建设银行 has a branch in each, the other banks in the first five.
constexpr std::array<const char*, 30> kBeijingPlaces{
    "朝阳", "海淀", "西城", "东城", "丰台", "石景山", "通州", "顺义", "昌平", "大兴",
    "房山", "门头沟", "怀柔", "平谷", "密云", "延庆", "亦庄", "望京", "中关村", "金融街",
    "国贸", "王府井", "西单", "五道口", "上地", "回龙观", "天通苑", "方庄", "万柳", "亚运村"};
constexpr size_t kBeijingPlacesOfMostBanks = 5;
constexpr const char* kWideBeijingBank = "105";

// Each id must stay three characters long and unique: branchById cuts the first three characters
// off a branch id to find its bank.
const std::vector<HeadOffice> kHeadOffices{
    {"102", "中国工商银行"},     {"103", "中国农业银行"},   {"104", "中国银行"},         {"105", "中国建设银行"},
    {"301", "交通银行"},         {"302", "中信银行"},       {"303", "中国光大银行"},     {"304", "华夏银行"},
    {"305", "中国民生银行"},     {"306", "广发银行"},       {"307", "平安银行"},         {"308", "招商银行"},
    {"309", "兴业银行"},         {"310", "上海浦东发展银行"}, {"313", "城市商业银行"},    {"322", "农村商业银行"},
    {"402", "农村信用合作社"},   {"403", "中国邮政储蓄银行"}, {"501", "汇丰银行"},       {"502", "东亚银行"},
    {"531", "花旗银行"},         {"671", "渣打银行"},
};

std::string branchId(const HeadOffice& bank, const City& city, int number) {
  std::string serial = std::to_string(number);
  // Bank "102", city "110100" and number 1 give "102" + "1101" + "00001" = "102110100001". The
  // number may have at most five digits, since the padding length 5 - size is unsigned and would
  // wrap round.
  return bank.bankId + std::string(city.cityId).substr(0, 4) + std::string(5 - serial.size(), '0') + serial;
}

Branch makeBranch(const HeadOffice& bank, const City& city, int number, const std::string& name) {
  return Branch{branchId(bank, city, number), name, bank.bankId, city.provinceId, city.provinceName,
                city.cityId, city.cityName};
}

// Every branch of the bank in the city, numbered from 1.
std::vector<Branch> allBranches(const HeadOffice& bank, const City& city) {
  std::vector<Branch> branches;
  const std::string prefix = bank.bankName + city.shortName;
  if (std::string_view(city.cityId) == "110100") {
    // Bank 105 gets places 1 to 30 and its main office as 31; any other bank gets places 1 to 5
    // and the main office as 6.
    const size_t count = bank.bankId == kWideBeijingBank ? kBeijingPlaces.size() : kBeijingPlacesOfMostBanks;
    for (size_t i = 0; i < count; ++i)
      branches.push_back(makeBranch(bank, city, static_cast<int>(i + 1), prefix + kBeijingPlaces[i] + "支行"));
    branches.push_back(makeBranch(bank, city, static_cast<int>(count + 1), prefix + "分行营业部"));
  } else {
    branches.push_back(makeBranch(bank, city, 1, prefix + "分行营业部"));
    branches.push_back(makeBranch(bank, city, 2, prefix + "城区支行"));
  }
  return branches;
}

}  // namespace

const std::vector<HeadOffice>& headOffices() { return kHeadOffices; }

std::optional<HeadOffice> headOffice(std::string_view bankId) {
  for (const HeadOffice& bank : kHeadOffices)
    if (bank.bankId == bankId) return bank;
  return std::nullopt;
}

std::vector<Branch> branchesOf(std::string_view bankId, std::string_view provinceId, std::string_view cityId,
                               std::string_view keyword) {
  std::optional<HeadOffice> bank = headOffice(bankId);
  std::vector<Branch> found;
  if (!bank) return found;
  for (const City& city : kCities) {
    // The right-hand sides are string_views, so this compares text and not pointers. Both ids must
    // match, so a city paired with another province finds nothing.
    if (city.provinceId != provinceId || city.cityId != cityId) continue;
    for (Branch& branch : allBranches(*bank, city))
      if (branch.name.find(keyword) != std::string::npos) found.push_back(std::move(branch));
  }
  return found;
}

std::optional<Branch> branchById(std::string_view branchId) {
  // The length check comes first because substr throws when its start lies past the end.
  if (branchId.size() != 12) return std::nullopt;
  std::optional<HeadOffice> bank = headOffice(branchId.substr(0, 3));
  if (!bank) return std::nullopt;
  for (const City& city : kCities) {
    // The first four digits tell all the cities in the table apart; a new city must keep that so.
    if (std::string_view(city.cityId).substr(0, 4) != branchId.substr(3, 4)) continue;
    for (Branch& branch : allBranches(*bank, city))
      if (branch.branchId == branchId) return std::move(branch);
  }
  return std::nullopt;
}

}  // namespace sim::payment
