// The resources the application ships.
#include "kit/core/Bundle.h"
#include "tarnwel/service/TWLConnectionTool.h"

#include "../support/TestApp.h"

#include <gtest/gtest.h>

#include <set>

namespace tarnwel {
namespace {

bool isCode(const nlohmann::json& value) {
  if (!value.is_string()) return false;
  const auto& text = value.get_ref<const std::string&>();
  return text.size() == 6 && text.find_first_not_of("0123456789") == std::string::npos;
}

TEST(ResourcesTest, CityTableHasEveryProvinceWithItsCities) {
  kit::Bundle bundle(testing::sourceResources());
  auto table = bundle.json("Cities");
  ASSERT_TRUE(table);
  const auto& provinces = (*table)["resultBean"];
  ASSERT_TRUE(provinces.is_array());
  EXPECT_EQ(provinces.size(), 31u);  // the provinces, regions and municipalities of the mainland
  std::set<std::string> codes, provinceNames;
  for (const auto& province : provinces) {
    ASSERT_TRUE(province["provinceName"].is_string());
    ASSERT_TRUE(isCode(province["provinceCode"])) << province.dump();
    std::string prefix = province["provinceCode"].get<std::string>().substr(0, 2);
    EXPECT_TRUE(provinceNames.insert(province["provinceName"].get<std::string>()).second);
    ASSERT_TRUE(province["citys"].is_array());
    EXPECT_FALSE(province["citys"].empty());
    for (const auto& city : province["citys"]) {
      ASSERT_TRUE(city["cityName"].is_string());
      ASSERT_TRUE(isCode(city["cityCode"])) << city.dump();
      // A city's code lies within its province's.
      EXPECT_EQ(city["cityCode"].get<std::string>().substr(0, 2), prefix) << city.dump();
      EXPECT_TRUE(codes.insert(city["cityCode"].get<std::string>()).second) << city.dump();
    }
  }
  EXPECT_EQ(provinces[0]["provinceName"], "北京市");
  EXPECT_TRUE(provinceNames.count("广东省"));
  EXPECT_TRUE(codes.count("440300"));  // 深圳市
}

TEST(ResourcesTest, TheBundleNamesTheApplicationAndItsVersion) {
  kit::Bundle bundle(testing::sourceResources());
  EXPECT_EQ(bundle.identifier(), "net.tarnwel.app");
  EXPECT_EQ(bundle.version(), kTWLClientVersion);
}

}  // namespace
}  // namespace tarnwel
