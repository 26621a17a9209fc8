#pragma once
// What the bank-card screen tests share: an application with a plain home screen at
// the root of its navigation stack, against the scripted service or the payment
// simulator over HTTPS on loopback, and the replies the scripted service gives.
#include "tarnwel/screen/TWLBaseViewController.h"
#include "tarnwel/tools/TWLTool.h"

#include "../support/StackApp.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace tarnwel::cardstest {

using testing::Answer;
using testing::ScreenAppOptions;
using testing::backgroundOf;

class CardsHome final : public TWLBaseViewController {
public:
  CardsHome() {
    setModuleName("Main");
    setTitleText("首页");
  }
};

inline ScreenAppOptions cardsAppOptions(int simulatorPort) {
  ScreenAppOptions o;
  o.installScreens = false;
  if (simulatorPort > 0) {
    o.app.scripted = false;
    o.app.payment.port = simulatorPort;
  }
  return o;
}

class CardsApp : public testing::StackApp<CardsHome> {
public:
  explicit CardsApp(int simulatorPort = 0) : StackApp(cardsAppOptions(simulatorPort)) {}
};

// A card row as "GetBankCardList2" sends it.
inline nlohmann::json cardRow(const std::string& cardIdx, const std::string& accountNo, const std::string& bankId = "102",
                              const std::string& name = "演示用户") {
  return {{"cardIdx", cardIdx}, {"accountNo", accountNo}, {"bankId", bankId}, {"bankName", "中国工商银行"},
          {"name", name},       {"flagInfo", ""},         {"bankProvince", "北京市"}, {"bankProvinceId", "110000"},
          {"bankCity", "北京市"}, {"bankCityId", "110100"}, {"branchBankId", "102110100001"},
          {"branchBankName", "中国工商银行北京朝阳支行"}, {"remark", ""}};
}

// A reply whose data holds the rows (and the summary, when given) as JSON text.
inline Answer rowsReply(const nlohmann::json& rows, const std::string& isLast = "") {
  nlohmann::json data = {{"resultBean", rows}};
  if (!isLast.empty()) data["summary"] = {{"isLast", isLast}};
  return Answer::ok({{"data", data.dump()}});
}

inline const kit::Pixel kPurplePixel = kit::Pixel::from(kit::Color::rgb(144, 100, 207));
inline const kit::Pixel kGreyPixel = kit::Pixel::from(kit::Color::white(0.5));

}  // namespace tarnwel::cardstest
