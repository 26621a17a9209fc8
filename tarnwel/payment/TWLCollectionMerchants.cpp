/*
 * Carries a collection from typed amount to confirmed order. The amount is checked and converted
 * to fen, combined with a kind's record into a card order, and flattened into request fields. The
 * service's reply then becomes a new order that takes two values from the one asked for.
 */
#include "tarnwel/payment/TWLCollectionMerchants.h"

#include "tarnwel/tools/TWLTool.h"
#include "tarnwel/tools/TextNumbers.h"

namespace tarnwel {

std::string collectionMerchantName(const Dictionary& merchant) {
  auto it = merchant.find("merchantName");
  return it == merchant.end() ? std::string() : it->second;
}

std::optional<int64_t> collectionAmountFen(std::string_view yuan) {
  std::optional<int64_t> fen = parseYuanToFen(yuan);
  // "12.50" gives 1250, while "0.00" parses but is rejected here.
  if (!fen || *fen <= 0) return std::nullopt;
  return fen;
}

TWLModelOrder collectionOrder(const Dictionary& type, int64_t fen, std::string remark) {
  // A key missing from the record yields an empty string instead of failing.
  auto value = [&type](const char* key) {
    auto it = type.find(key);
    return it == type.end() ? std::string() : it->second;
  };
  TWLModelOrder order;
  order.setAllowPayTools({kTWLOrderPayToolCard});
  order.setPayTool(kTWLOrderPayToolCard);
  order.setMerchantId(value("merchantId"));
  order.setProductId(value("productId"));
  order.setMerchantName("当面收款");
  order.setOrderAmt(fen);
  order.setOrderRemark(std::move(remark));
  // Stays empty when nobody is signed in or the user record has no number.
  std::string mobileNo;
  if (const Dictionary* user = TWLTool::fetchUserInfo())
    if (auto it = user->find("mobileNo"); it != user->end()) mobileNo = it->second;
  order.setOrderDesc(mobileNo);
  order.setNeedHandsign(true);
  return order;
}

Fields collectionOrderFields(const TWLModelOrder& order) {
  return Fields{{"application", "RequestOrder"},
                {"merchantId", order.merchantId()},
                {"productId", order.productId()},
                {"orderAmt", std::to_string(order.orderAmt())},
                {"orderDesc", order.orderDesc()},
                {"orderRemark", order.orderRemark()},
                {"payTool", order.payTool()}};
}

TWLModelOrder collectionOrderFromReply(const Dictionary& reply, const TWLModelOrder& asked) {
  TWLModelOrder order = TWLModelOrder::orderWithDictionary(reply);
  // The request does not carry the hand-signature flag, so it has to be copied from the order
  // asked for; the remark is likewise kept as entered.
  order.setOrderRemark(asked.orderRemark());
  order.setNeedHandsign(asked.needHandsign());
  return order;
}

}  // namespace tarnwel
