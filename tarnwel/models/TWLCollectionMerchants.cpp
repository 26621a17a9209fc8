/*
 * Turns the service's replies into a two-level list of merchant types and their merchants, feeds a
 * two-column picker from it, and builds the order for a collection. The types must be loaded
 * first, with empty merchant lists; collectionFillMerchants then fills one type per reply. The
 * order goes out through collectionOrderFields, and collectionOrderFromReply joins the answer with
 * what was asked.
 */
#include "tarnwel/models/TWLCollectionMerchants.h"

#include "tarnwel/models/TWLReplyRows.h"
#include "tarnwel/service/TextNumbers.h"
#include "tarnwel/tools/TWLTool.h"

namespace tarnwel {

std::string collectionMerchantName(const Dictionary& merchant) {
  auto it = merchant.find("merchantName");
  return it == merchant.end() ? std::string() : it->second;
}

// No value means the rows could not be read, while an empty vector means the reply held no types.
std::optional<std::vector<TWLCollectionMerchantType>> collectionMerchantTypes(std::string_view data) {
  auto rows = resultBeanRows(data);
  if (!rows) return std::nullopt;
  std::vector<TWLCollectionMerchantType> types;
  for (Dictionary& row : *rows) types.push_back({std::move(row), {}});
  return types;
}

// Returns the index of the type that was filled. The first row's merchantTypeId decides for the
// whole reply, and the first type with that id gets all the rows, replacing its earlier list.
// Without rows or a matching type, nothing changes.
std::optional<size_t> collectionFillMerchants(std::vector<TWLCollectionMerchantType>& types, std::string_view data) {
  auto rows = resultBeanRows(data);
  if (!rows || rows->empty()) return std::nullopt;
  auto typeId = rows->front().find("merchantTypeId");
  const std::string id = typeId == rows->front().end() ? std::string() : typeId->second;
  for (size_t i = 0; i < types.size(); ++i) {
    if (types[i].value("merchantType") != id) continue;
    types[i].infoList = std::move(*rows);
    return i;
  }
  return std::nullopt;
}

// The pointer leads into the caller's vector and is valid only until that vector changes. With
// three types, rows 0 to 2 give a type, and -1 or 3 gives null.
const TWLCollectionMerchantType* collectionTypeAt(const std::vector<TWLCollectionMerchantType>& types, int typeRow) {
  if (typeRow < 0 || static_cast<size_t>(typeRow) >= types.size()) return nullptr;
  return &types[static_cast<size_t>(typeRow)];
}

const Dictionary* collectionMerchantAt(const TWLCollectionMerchantType& type, int row) {
  if (row < 0 || static_cast<size_t>(row) >= type.infoList.size()) return nullptr;
  return &type.infoList[static_cast<size_t>(row)];
}

int collectionPickerRows(const std::vector<TWLCollectionMerchantType>& types, int typeRow, int component) {
  if (component == 0) return static_cast<int>(types.size());
  const TWLCollectionMerchantType* type = collectionTypeAt(types, typeRow);
  return type ? static_cast<int>(type->infoList.size()) : 0;
}

std::string collectionPickerTitle(const std::vector<TWLCollectionMerchantType>& types, int typeRow, int row,
                                  int component) {
  // In the first column the row itself selects the type, so typeRow counts only for the merchants'
  // column.
  if (component == 0) {
    const TWLCollectionMerchantType* type = collectionTypeAt(types, row);
    return type ? type->value("merchantValue") : std::string();
  }
  const TWLCollectionMerchantType* type = collectionTypeAt(types, typeRow);
  const Dictionary* merchant = type ? collectionMerchantAt(*type, row) : nullptr;
  return merchant ? collectionMerchantName(*merchant) : std::string();
}

// Amounts of zero or less are refused like unreadable text: 12.50 yuan is 1250 fen and passes, 0
// does not.
std::optional<int64_t> collectionAmountFen(std::string_view yuan) {
  std::optional<int64_t> fen = parseYuanToFen(yuan);
  if (!fen || *fen <= 0) return std::nullopt;
  return fen;
}

TWLModelOrder collectionOrder(const Dictionary& type, int64_t fen, std::string remark) {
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
  // Stays empty when no user is stored or the user has no number; the order is still built.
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

// The request fields don't include the hand-signature flag, so it is carried over from the order
// that was asked, as is the remark; everything else comes from the reply.
TWLModelOrder collectionOrderFromReply(const Dictionary& reply, const TWLModelOrder& asked) {
  TWLModelOrder order = TWLModelOrder::orderWithDictionary(reply);
  order.setOrderRemark(asked.orderRemark());
  order.setNeedHandsign(asked.needHandsign());
  return order;
}

}  // namespace tarnwel
