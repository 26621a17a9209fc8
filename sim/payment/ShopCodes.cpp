// The users' shops: the shop banner ("SelectPublicPic" with the empty flag), the pages
// of the own shop ("GetGoodsList", "SelectGoodLikeName") and of any shop by its id
// ("SelectShopInfo"), adding, changing and deleting own goods with their JPEG pictures,
// the check of a shop checkout order and who a paid sale credits.
#include "sim/payment/MoneyRules.h"
#include "sim/payment/PaymentService.h"
#include "sim/payment/RequestFields.h"

#include "kit/gfx/ImageCodec.h"

#include <nlohmann/json.hpp>
#include <openssl/evp.h>

namespace sim::payment {
namespace {

inline constexpr ReplyCode kShopUnknown{"5201", "该微店不存在"};
inline constexpr ReplyCode kShopBadName{"5202", "商品名称须为1到30个字"};
inline constexpr ReplyCode kShopBadPrice{"5203", "商品价格须在0.10元到20000.00元之间"};
inline constexpr ReplyCode kShopBadPicture{"5204", "商品图片无效"};
inline constexpr ReplyCode kShopGoodsUnknown{"5205", "商品不存在"};
inline constexpr ReplyCode kShopBadOrder{"5206", "订单金额超过限额"};

// Counted in characters, not bytes: 30 Chinese characters take 90 bytes in UTF-8 and still fit.
constexpr size_t kShopMaxName = 30;
// One order of goods: at most 999999.99 yuan.
constexpr int64_t kShopMaxOrderFen = 99999999;

// The shop banner: the pictures with status "4" are shown, any other is not.
struct ShopBannerPicture {
  const char* name;
  const char* status;
};
// shopBanner sends every entry along with its status and filters none out.
constexpr ShopBannerPicture kShopBanner[] = {
    {"shop-banner-open", "4"}, {"shop-banner-old", "2"}, {"shop-banner-tea", "4"}};

// "12.50" as 1250 fen: digits, a point and exactly two decimals; nothing otherwise.
std::optional<int64_t> shopPriceFen(const std::string& text) {
  const size_t point = text.find('.');
  // The point and two decimals make three characters: "12.50" has size 5 and its point at 2, and 5
  // - 2 is 3. "12.5" and ".50" are refused.
  if (point == std::string::npos || point == 0 || text.size() - point != 3) return std::nullopt;
  const std::string whole = text.substr(0, point);
  const std::string cents = text.substr(point + 1);
  // The digit checks keep std::stoll from throwing, and eight digits at most keep the sum in fen
  // far below the int64_t limit.
  if (!allDigits(whole, 1, 8) || !allDigits(cents, 2, 2)) return std::nullopt;
  return std::stoll(whole) * 100 + std::stoll(cents);
}

// Standard Base64 with padding; nothing for anything else.
std::optional<std::string> shopBase64(const std::string& text) {
  if (text.empty() || text.size() % 4 != 0) return std::nullopt;
  // EVP_DecodeBlock would itself skip white space around the text; this check refuses it
  // beforehand.
  if (text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=") != std::string::npos)
    return std::nullopt;
  std::string bytes(text.size() / 4 * 3, '\0');
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0) return std::nullopt;
  // EVP_DecodeBlock counts the padding as zero bytes, so they are cut off here: "TWE=" decodes to
  // n = 3, less 1 for the padding, which leaves the two bytes "Ma".
  const size_t padding = text.ends_with("==") ? 2 : text.ends_with("=") ? 1 : 0;
  bytes.resize(static_cast<size_t>(n) - padding);
  return bytes;
}

}  // namespace

// Made from the id alone, so the address stays the same when the goods get a new picture.
std::string PaymentService::goodsPictureUrl(const std::string& goodId) const {
  return baseUrl_ + "/goods/" + goodId + ".jpg";
}

// Takes mutex_ itself, unlike the request handlers below, which use store_ without locking it
// here.
std::optional<std::string> PaymentService::goodsJpeg(const std::string& goodId) {
  std::lock_guard lock(mutex_);
  return store_->goodsPicture(goodId);
}

std::string PaymentService::shopBanner(const ReceivedRequest& request, Effects& effects) {
  nlohmann::json list = nlohmann::json::array();
  for (const ShopBannerPicture& picture : kShopBanner) {
    list.push_back({{"goodpic", baseUrl_ + "/pictures/" + picture.name + ".png"}, {"goodstatus", picture.status}});
  }
  effects.log.push_back("SelectPublicPic 0000 shop banner");
  return writeReply(request.code, kOk, {{"data", jsonText(nlohmann::json{{"listGoods", list}})}});
}

// The common end of the own-shop lists and shopInfo. The caller decides whose shop is read and has
// checked it; this method checks only the offset.
std::string PaymentService::shopGoodsPage(const ReceivedRequest& request, const std::string& shopId,
                                          const std::string& nameContains, Effects& effects) {
  const std::string offset = request.field("offset");
  // Offsets count from 1, so "0" is refused. allDigits has to run before std::stoll, which throws
  // on empty or non-numeric text; nine digits always fit.
  if (!allDigits(offset, 1, 9) || std::stoll(offset) < 1) return refuse(request, kBadField, "offset " + offset, effects);
  std::optional<GoodsPage> page = store_->shopGoods(shopId, nameContains, std::stoll(offset), kShopPageSize);
  if (!page) return refuse(request, kSystemError, "no goods: " + store_->lastError(), effects);
  nlohmann::json list = nlohmann::json::array();
  for (const GoodsRecord& goods : page->goods) {
    list.push_back({{"goodid", goods.goodId},
                    {"goodname", goods.name},
                    {"price", yuanText(goods.priceFen)},
                    {"goodpic", goodsPictureUrl(goods.goodId)},
                    {"goodstatus", "1"}});
  }
  // The list and its summary travel as one JSON text inside the reply's data element, not as
  // nested JSON.
  const nlohmann::json data{{"listGoods", list}, {"goodSummary", {{"isLast", page->last ? "1" : "0"}}}};
  effects.log.push_back(request.code + " 0000 " + shopId + " from " + offset + ": " +
                        std::to_string(page->goods.size()) + (page->last ? ", last" : ""));
  return writeReply(request.code, kOk, {{"data", jsonText(data)}});
}

// The shop id is the mobile number in the user's record, never a request field, so these two
// requests reach only the user's own shop.
std::string PaymentService::shopGoodsList(const ReceivedRequest& request, const UserRecord& user, Effects& effects) {
  if (request.field("goodStatus") != "1") return refuse(request, kBadField, "goodStatus", effects);
  if (request.code == "GetGoodsList") {
    const std::string synFlag = request.field("synFlag");
    if (synFlag != "0" && synFlag != "1") return refuse(request, kBadField, "synFlag " + synFlag, effects);
    return shopGoodsPage(request, user.mobileNo, "", effects);
  }
  const std::string name = request.field("simpName");
  // A search needs a name here, whereas shopInfo passes an empty one on.
  if (name.empty()) return refuse(request, kBadField, "no simpName", effects);
  return shopGoodsPage(request, user.mobileNo, name, effects);
}

std::string PaymentService::shopInfo(const ReceivedRequest& request, const UserRecord&, Effects& effects) {
  const std::string shopId = request.field("shopName");
  // A malformed number is refused before the store is asked, with the same code as a number that
  // has no user.
  if (!validMobile(shopId) || !store_->userByMobile(shopId)) return refuse(request, kShopUnknown, "shop " + shopId, effects);
  return shopGoodsPage(request, shopId, request.field("simpName"), effects);
}

// Serves both adding and changing; only the code "UpdateGood" means a change. All checks come
// before the single store call at the end, so a refused request leaves the goods as they were.
std::string PaymentService::saveGoods(const ReceivedRequest& request, const UserRecord& user, Effects& effects) {
  if (request.field("goodStatus") != "1") return refuse(request, kBadField, "goodStatus", effects);
  // Filled by position, so it depends on the field order of GoodsRecord. The shop is the user's
  // own number, and the price stays 0 until the text has been checked.
  GoodsRecord goods{request.field("goodId"), user.mobileNo, request.field("goodName"), 0};
  std::optional<size_t> nameLength = characterCount(goods.name);
  // No length at all means invalid UTF-8 or a control character; it gets the same refusal as an
  // empty or overlong name.
  if (!nameLength || *nameLength == 0 || *nameLength > kShopMaxName) {
    return refuse(request, kShopBadName, "goodName", effects);
  }
  std::optional<int64_t> price = shopPriceFen(request.field("price"));
  if (!price || *price < kShopMinPriceFen || *price > kShopMaxPriceFen) {
    return refuse(request, kShopBadPrice, "price " + request.field("price"), effects);
  }
  goods.priceFen = *price;
  const bool change = request.code == "UpdateGood";
  if (change) {
    std::optional<GoodsRecord> held = store_->goods(goods.goodId);
    // Goods of another shop are answered exactly like unknown ones, so the reply does not tell
    // that the id exists.
    if (!held || held->shopId != user.mobileNo) return refuse(request, kShopGoodsUnknown, "goodId " + goods.goodId, effects);
  }
  // A change may keep its picture: the marker and the agreed digest instead of a JPEG.
  std::optional<std::string> jpeg;
  const std::string picture = request.field("goodPic");
  const std::string digest = request.field("imgSign");
  // All three conditions must hold to keep the picture. When goods are added, the marker is
  // treated as Base64 and refused, since "goodPic" has 7 characters, not a multiple of 4.
  if (!(change && picture == "goodPic" && digest == options_.unchangedPictureDigest)) {
    jpeg = shopBase64(picture);
    // The digest is taken over the decoded bytes, not the Base64 text, and must match the output
    // of md5Upper letter for letter.
    if (!jpeg || md5Upper(*jpeg) != digest) return refuse(request, kShopBadPicture, "goodPic or imgSign", effects);
    const auto* bytes = reinterpret_cast<const uint8_t*>(jpeg->data());
    // A matching digest shows only that the bytes arrived as sent; decoding shows that they are a
    // JPEG. The decoded image is dropped and the bytes received are what gets stored.
    if (!kit::decodeJpeg(std::span<const uint8_t>(bytes, jpeg->size()))) {
      return refuse(request, kShopBadPicture, "goodPic is no JPEG", effects);
    }
  }
  if (change) {
    // jpeg is empty here only when the change keeps its picture.
    if (!store_->updateGoods(goods, jpeg)) return refuse(request, kSystemError, "cannot change: " + store_->lastError(), effects);
  } else {
    // jpeg always holds a value here, because the branch that leaves it empty requires a change.
    std::optional<GoodsRecord> added = store_->addGoods(goods, *jpeg);
    if (!added) return refuse(request, kSystemError, "cannot add: " + store_->lastError(), effects);
    // The reply must carry the goodId of the record that addGoods returns, not the one in the
    // request.
    goods = *added;
  }
  effects.log.push_back(request.code + " 0000 " + user.mobileNo + " " + goods.goodId + " " + yuanText(goods.priceFen));
  return writeReply(request.code, kOk, {{"goodId", goods.goodId}});
}

std::string PaymentService::deleteGoods(const ReceivedRequest& request, const UserRecord& user, Effects& effects) {
  if (request.field("goodStatus") != "1") return refuse(request, kBadField, "goodStatus", effects);
  const std::string goodId = request.field("goodId");
  // The owner's number goes along with the id, in place of the separate ownership check that
  // saveGoods makes. Every failure is answered as unknown goods.
  if (!store_->deleteGoods(goodId, user.mobileNo)) return refuse(request, kShopGoodsUnknown, "goodId " + goodId, effects);
  effects.log.push_back("DeleteGood 0000 " + user.mobileNo + " " + goodId);
  return writeReply(request.code, kOk);
}

// A returned text is the finished refusal reply; nullopt means no objection from this check, which
// is also the answer for orders that are not shop goods.
std::optional<std::string> PaymentService::shopOrderRefusal(const ReceivedRequest& request, const OrderRecord& order,
                                                            Effects& effects) {
  if (order.merchantId != kShopMerchantId || order.productId != kShopProductId) return std::nullopt;
  // A goods collection is paid to the shop it names by its owner's mobile number; one
  // that names no mobile number is refused with every collection (mobilePaymentRefusal).
  if (!validMobile(order.orderDesc)) return std::nullopt;
  if (!store_->userByMobile(order.orderDesc)) {
    return refuse(request, kShopUnknown, "orderDesc " + order.orderDesc, effects);
  }
  // The limit itself passes: 99999999 fen is accepted, 100000000 is refused.
  if (order.orderAmtFen > kShopMaxOrderFen) return refuse(request, kShopBadOrder, "orderAmt", effects);
  if (order.payTool != "01") return refuse(request, kBadField, "payTool of a goods order", effects);
  return std::nullopt;
}

}  // namespace sim::payment
