/*
 * Makes an order from a reply by looking each key up through two static helpers, one for texts and
 * one for fen amounts, and passing the results to the setters.
 */
#include "tarnwel/models/TWLModelOrder.h"

#include "kit/core/Runtime.h"
#include "tarnwel/service/TextNumbers.h"

namespace tarnwel {

// The date is taken from the runtime's clock, so an order built from a reply carries the time it
// was read, not a time sent by the service.
TWLModelOrder::TWLModelOrder() : payDate_(kit::Runtime::current().now()) {}

std::string TWLModelOrder::getStringValueFromDictonary(const Dictionary& dictionary, std::string_view key,
                                                       std::string_view fallback) {
  auto it = dictionary.find(key);
  return it == dictionary.end() ? std::string(fallback) : it->second;
}

int64_t TWLModelOrder::getIntValueFromDictonary(const Dictionary& dictionary, std::string_view key,
                                                int64_t /*fallback*/) {
  auto it = dictionary.find(key);
  if (it == dictionary.end()) return 0;
  return leadingInteger(it->second);
}

TWLModelOrder TWLModelOrder::orderWithDictionary(const Dictionary& reply) {
  TWLModelOrder order;
  order.setPartner(getStringValueFromDictonary(reply, "partnerId", ""));
  order.setPayTool(getStringValueFromDictonary(reply, "payTool", ""));
  order.setRealAmt(getIntValueFromDictonary(reply, "realAmt", 0));
  order.setOrderAmt(getIntValueFromDictonary(reply, "orderAmt", 0));
  order.setMerchantId(getStringValueFromDictonary(reply, "merchantId", ""));
  order.setMerchantName(getStringValueFromDictonary(reply, "merchantName", ""));
  order.setMobileNo(getStringValueFromDictonary(reply, "mobileNo", ""));
  order.setOrderRemark(getStringValueFromDictonary(reply, "orderRemark", ""));
  order.setOrderId(getStringValueFromDictonary(reply, "orderId", ""));
  order.setOrderDesc(getStringValueFromDictonary(reply, "orderDesc", ""));
  // An absent id arrives here as the text "", not as none, so the setter stores "" and its default
  // of zeros does not apply. The fee code is not set from the reply and stays "".
  order.setProductId(getStringValueFromDictonary(reply, "productId", ""));
  return order;
}

}  // namespace tarnwel
