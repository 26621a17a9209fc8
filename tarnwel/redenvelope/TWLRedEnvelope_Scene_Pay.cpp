#include "tarnwel/redenvelope/TWLRedEnvelope_Scene_Pay.h"

#include "kit/core/Defaults.h"
#include "kit/core/JsonValue.h"
#include "kit/core/Runtime.h"
#include "kit/ui/NavigationStack.h"
#include "tarnwel/redenvelope/TWLRedEnvelope_Scene_HomePage.h"
#include "tarnwel/redenvelope/TWLRedEnvelope_Scene_PaySucceed.h"
#include "tarnwel/screen/TWLScreenRegistry.h"
#include "tarnwel/screen/TWLTabStacks.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tarnwel {

// The code label stands 48 points high in its 45-point row; the password field has no
// band at its right edge (its clear button sits at the edge).
TWLRedEnvelope_Scene_Pay::TWLRedEnvelope_Scene_Pay() : TWLBalancePaymentViewController(48, false) {}

namespace {

// Envelope orders being paid: an array of [order id, kind, amount paid in fen, remark],
// the newest last.
constexpr const char* kRepOrdersKey = "RedEnvelopeOrders";
constexpr size_t kRepOrdersKept = 20;

nlohmann::json::iterator repFind(nlohmann::json& orders, const std::string& orderId) {
  // Read as outside input: an entry of another shape is no envelope of ours.
  return std::find_if(orders.begin(), orders.end(), [&](const nlohmann::json& entry) {
    return entry.is_array() && entry.size() == 4 && entry[1].is_number_integer() && entry[2].is_number_integer() &&
           kit::jsonvalue::text(entry[0]).value_or("") == orderId;
  });
}

}  // namespace

void twlRememberRedEnvelopeOrder(const TWLModelOrder& order, int sourceType) {
  if (order.orderId().empty() || !kit::Runtime::exists()) return;
  kit::Defaults& defaults = kit::Runtime::current().defaults();
  nlohmann::json orders = defaults.array(kRepOrdersKey);
  if (!orders.is_array()) orders = nlohmann::json::array();
  if (auto it = repFind(orders, order.orderId()); it != orders.end()) orders.erase(it);
  orders.push_back(nlohmann::json::array({order.orderId(), sourceType, order.realAmt(), order.orderRemark()}));
  while (orders.size() > kRepOrdersKept) orders.erase(orders.begin());
  defaults.setArray(kRepOrdersKey, std::move(orders));
  defaults.synchronize();
}

void twlForgetRedEnvelopeOrder(const std::string& orderId) {
  if (orderId.empty() || !kit::Runtime::exists()) return;
  kit::Defaults& defaults = kit::Runtime::current().defaults();
  nlohmann::json orders = defaults.array(kRepOrdersKey);
  if (!orders.is_array()) return;
  auto it = repFind(orders, orderId);
  if (it == orders.end()) return;
  orders.erase(it);
  defaults.setArray(kRepOrdersKey, std::move(orders));
  defaults.synchronize();
}

void twlRedEnvelopeFoundPaid(const std::string& orderId) {
  if (!kit::Runtime::exists() || !TWLScreenRegistry::exists() || orderId.empty()) return;
  nlohmann::json orders = kit::Runtime::current().defaults().array(kRepOrdersKey);
  if (!orders.is_array()) return;
  auto it = repFind(orders, orderId);
  if (it == orders.end()) return;
  const nlohmann::json entry = *it;
  // Shown once, whatever follows: forgotten before the screen opens.
  twlForgetRedEnvelopeOrder(orderId);
  TWLTabStacks* tabs = TWLScreenRegistry::current().tabStacks();
  const std::shared_ptr<kit::NavigationStack> stack = tabs ? tabs->mainNavigationController() : nullptr;
  // The sent screen's way out is the red-envelope home: without it on the stack there is
  // no way out of that screen, and the alert that told the payment made is all.
  auto home = stack ? stack->firstOfType<TWLRedEnvelope_Scene_HomePage>() : nullptr;
  if (!home) return;
  TWLModelOrder order;
  order.setOrderId(orderId);
  order.setRealAmt(entry[2].get<int64_t>());
  order.setOrderRemark(kit::jsonvalue::text(entry[3]));
  stack->popTo(*home, false);
  auto sent = std::make_shared<TWLRedEnvelope_Scene_PaySucceed>();
  sent->setSourceType(entry[1].get<int>());
  sent->setRequestOrder(order);
  stack->push(sent, true);
}

void TWLRedEnvelope_Scene_Pay::openSuccessScreen(kit::NavigationStack& stack, const std::string& /*tradeDesc*/) {
  if (requestOrder()) twlForgetRedEnvelopeOrder(requestOrder()->orderId());
  auto sent = std::make_shared<TWLRedEnvelope_Scene_PaySucceed>();
  sent->setSourceType(sourceType_);
  sent->setRequestOrder(requestOrder());
  stack.push(sent, true);
}

}  // namespace tarnwel
