#pragma once
// What the collection screens share: the kinds of collection ("merchant types") and
// the merchants of a kind as the payment service lists them, and the collection order
// they build for "RequestOrder" (paid by card, signed by hand).
#include "tarnwel/models/TWLModelOrder.h"
#include "tarnwel/service/Fields.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwel {

// One kind of collection: its record (`merchantType` the id, `merchantValue` the name
// shown, `merchantId` and `productId` the service identity the order uses) and, once
// they have arrived, its merchants (`merchantTypeId`, `merchantName`).
struct TWLCollectionMerchantType {
  Dictionary record;
  std::vector<Dictionary> infoList;

  std::string value(std::string_view key) const {
    auto it = record.find(key);
    return it == record.end() ? std::string() : it->second;
  }
};

// The merchant's name in its record, "" when absent.
std::string collectionMerchantName(const Dictionary& merchant);

// The collection amount typed as yuan ("12.50") in fen; nothing for a text that is not
// an amount, or for an amount that is not above zero.
std::optional<int64_t> collectionAmountFen(std::string_view yuan);

// The order of a collection of `fen` from the signed-in user for the kind's service,
// with the note as its remark.
TWLModelOrder collectionOrder(const Dictionary& type, int64_t fen, std::string remark);

// The "RequestOrder" fields of the order, in the order the service reads them.
Fields collectionOrderFields(const TWLModelOrder& order);

// The order confirmation's order: the one the service returned, with the remark and
// the hand-signature flag of the order asked for.
TWLModelOrder collectionOrderFromReply(const Dictionary& reply, const TWLModelOrder& asked);

}  // namespace tarnwel
