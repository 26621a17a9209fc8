#pragma once
// The banks the payment service pays withdrawals out to and their branches: the
// head offices by their three-digit ids, and per head office the branches of the cities
// the service knows, each with its own twelve-digit branch id. The simulator keeps its
// own province and city codes (those of the client's city table) on purpose.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim::payment {

struct HeadOffice {
  std::string bankId;    // "102"
  std::string bankName;  // "中国工商银行"
};

struct Branch {
  std::string branchId;  // twelve digits: the head office, the city's first four digits, a number
  std::string name;
  std::string headOfficeId;
  std::string provinceId;  // "110000"
  std::string provinceName;
  std::string cityId;  // "110100"
  std::string cityName;
};

// Every head office, in the order the bank list shows them.
const std::vector<HeadOffice>& headOffices();
std::optional<HeadOffice> headOffice(std::string_view bankId);

// The branches of a head office in a city whose name holds the keyword (every branch
// for an empty one), in a fixed order.
std::vector<Branch> branchesOf(std::string_view bankId, std::string_view provinceId, std::string_view cityId,
                               std::string_view keyword);
// The branch with this id; none for an unknown id.
std::optional<Branch> branchById(std::string_view branchId);

// The demo user's withdrawal card's branch: 工商银行, 北京市.
inline constexpr const char* kDemoCardBranchId = "102110100001";

}  // namespace sim::payment
