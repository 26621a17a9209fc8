#pragma once
// What the collection screens and the payment to a person share: the kinds of
// collection ("merchant types") and the merchants of a kind as the payment service
// lists them, and the collection order they build for "RequestOrder" (paid by card,
// signed by hand).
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

// The kinds of a "GetMerchantType" reply's data, in its order, without merchants yet;
// nothing when the data is not a JSON object.
std::optional<std::vector<TWLCollectionMerchantType>> collectionMerchantTypes(std::string_view data);

// Gives the merchants of a "GetMerchantInfo" reply's data to the first kind whose id is
// the first merchant's `merchantTypeId` (replies come in any order). The kind's index;
// nothing when the reply holds no merchant or no kind has that id.
std::optional<size_t> collectionFillMerchants(std::vector<TWLCollectionMerchantType>& types, std::string_view data);

// The two columns of a merchant picker: the kinds, and the merchants of the kind at
// `typeRow`. Rows past a list count as none and read as "".
int collectionPickerRows(const std::vector<TWLCollectionMerchantType>& types, int typeRow, int component);
std::string collectionPickerTitle(const std::vector<TWLCollectionMerchantType>& types, int typeRow, int row,
                                  int component);
// The kind at `typeRow`, or nullptr past the list.
const TWLCollectionMerchantType* collectionTypeAt(const std::vector<TWLCollectionMerchantType>& types, int typeRow);
// The kind's merchant at the row, or nullptr past its list.
const Dictionary* collectionMerchantAt(const TWLCollectionMerchantType& type, int row);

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
