// The stock partner's JSON replies: the answer envelope, then its payload read as every
// kind of record the module takes from it (a stock's detail, an order, a page, minute
// and daily series), item by item where it is a list.
#include "kit/core/Json.h"
#include "stock/foundation/JQApiResponse.h"
#include "stock/foundation/JQPage.h"
#include "stock/foundation/JQStock.h"
#include "stock/foundation/JQStockOrder.h"
#include "stock/foundation/JQStockSeries.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

void readAsEveryRecord(const nlohmann::json& value) {
  stock::JQStockDetail::parseFromApiResponse(value);
  stock::JQStockOrder::parseFromResponse(value);
  stock::JQPage::parseFromResponse(value);
  stock::JQStockMinuteData::parseFromResponse(value);
  stock::JQStockDailyData::parseFromResponse(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto parsed = kit::parseJson(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!parsed) return 0;
  auto answer = stock::JQApiResponse::fromApiResponse(*parsed);
  answer.succeeded();
  readAsEveryRecord(answer.response);
  if (answer.response.is_structured())
    for (const auto& item : answer.response) {
      readAsEveryRecord(item);
      if (item.is_structured())
        for (const auto& inner : item) readAsEveryRecord(inner);
    }
  return 0;
}
